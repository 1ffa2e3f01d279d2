#include <cadxmlcfg/gis/GisEntAttrDef.h>

#include "gis/Data.h"

namespace {

void ReadGisAttr(const CXMLElementPtr& e, CGisEntAttrDef::AttrItem& r) {
    r.AttrCode = GetXmlValue(e, kChildElement, "AttrCode", "");
    r.AttrName = GetXmlValue(e, kChildElement, "AttrName", "");
    r.AttrAlias = GetXmlValue(e, kChildElement, "AttrAlias", "");
    r.DataType = GetXmlValue(e, kChildElement, "DataType", "");
    r.IsNull = GetXmlValue(e, kChildElement, "IsNull", "").GetBool() ? 1 : 0;
    r.DefaultValue = GetXmlValue(e, kChildElement, "DefaultValue", "");
    r.Domain = GetXmlValue(e, kChildElement, "Domain", "");
    r.Length = GetXmlValue(e, kChildElement, "Length", "").GetInteger();
}

void ReadGisAttrSet(const CXMLElementPtr& e, CGisEntAttrDef::AttrEnt& r) {
    r.ID = GetXmlValue(e, kAttribute, "ID", "");
    cadxmlcfg::core::ReadElements(e, r.AttrItems, ReadGisAttr);
}

}  // namespace

int CGisEntAttrDef::Load(CComString path) {
    return m_Data->def.Load(path, "GISAttributeTemplet", ReadGisAttrSet);
}

CGisEntAttrDef::CGisEntAttrDef() = default;
CGisEntAttrDef::CGisEntAttrDef(const CGisEntAttrDef& other) = default;
CGisEntAttrDef& CGisEntAttrDef::operator=(const CGisEntAttrDef& other) = default;
CGisEntAttrDef::~CGisEntAttrDef() = default;

int CGisEntAttrDef::IsLoad() const { return m_Data->def.IsLoad(); }

const std::vector<CGisEntAttrDef::AttrEnt>& CGisEntAttrDef::Items() const {
    return m_Data->def.Items();
}

int CGisEntAttrDef::getAttrEntItem(const CComString& id, AttrEnt& ent) const {
    return m_Data->def.CopyFound<Data::ByID>(id, ent);
}

int CGisEntAttrDef::getAllAttrID(_StringVectorImpl<CComString>& ids) const {
    return m_Data->def.CopyListing<Data::AllID>(ids);
}
