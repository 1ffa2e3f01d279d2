#include <cadxmlcfg/cad/EntDef.h>

#include "cad/Data.h"

#include "core/SplitString.h"

namespace {

void ReadEntItem(const CXMLElementPtr& e, CEntDef::EntItem& r) {
    r.Code = GetXmlValue(e, kChildElement, "Code", "");
    r.Des = GetXmlValue(e, kChildElement, "Des", "");
    SplitBarList(r.EntType, GetXmlValue(e, kChildElement, "EntType", ""));
    r.LayerID = GetXmlValue(e, kChildElement, "LayerID", "");
    r.ColorIndex = GetXmlValue(e, kChildElement, "ColorIndex", "").GetInteger();
    r.IsClose = GetXmlValue(e, kChildElement, "IsClose", "").GetBool() ? 1 : 0;
    r.LineType = GetXmlValue(e, kChildElement, "LineType", "");
    r.LineWidth = GetXmlValue(e, kChildElement, "LineWidth", "").GetInteger();
    r.GlobeWidth = GetXmlValue(e, kChildElement, "GlobeWidth", "").GetInteger();
    r.HasHatch = GetXmlValue(e, kChildElement, "HasHatch", "").GetBool() ? 1 : 0;
    r.Thickness = GetXmlValue(e, kChildElement, "Thickness", "");
    r.AttributeFun = GetXmlValue(e, kChildElement, "AttributeFun", "");
    r.AttributeID = GetXmlValue(e, kChildElement, "AttributeID", "");
    r.Ent = GetXmlValue(e, kChildElement, "Ent", "");
}

}  // namespace

int CEntDef::Load(CComString path) { return m_Data->def.Load(path, "CADEntSet.Root", ReadEntItem); }

CEntDef::CEntDef() = default;
CEntDef::CEntDef(const CEntDef& other) = default;
CEntDef& CEntDef::operator=(const CEntDef& other) = default;
CEntDef::~CEntDef() = default;

int CEntDef::IsLoad() const { return m_Data->def.IsLoad(); }

const std::vector<CEntDef::EntItem>& CEntDef::Items() const { return m_Data->def.Items(); }

int CEntDef::getEntItemByCode(const CComString& code, EntItem& item) const {
    return m_Data->def.CopyFound<Data::ByCode>(code, item);
}

int CEntDef::getEntItem(const CComString& code, EntItem& item) const {
    return getEntItemByCode(code, item);
}

int CEntDef::getEntItemByName(const CComString& des, EntItem& item) const {
    return m_Data->def.CopyFound<Data::ByDes>(des, item);
}

int CEntDef::getAllEntCode(_StringVectorImpl<CComString>& codes) const {
    return m_Data->def.CopyListing<Data::AllCode>(codes);
}
