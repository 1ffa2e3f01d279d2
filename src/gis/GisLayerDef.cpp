#include <cadxmlcfg/gis/GisLayerDef.h>

#include "gis/Data.h"

namespace {

void ReadGisLayer(const CXMLElementPtr& e, CGisLayerDef::LayerItem& r) {
    r.Code = GetXmlValue(e, kChildElement, "Code", "");
    r.Des = GetXmlValue(e, kChildElement, "Des", "");
    r.LayerName = GetXmlValue(e, kChildElement, "LayerName", "");
    r.LayerAlias = GetXmlValue(e, kChildElement, "LayerAlias", "");
    r.MinX = GetXmlValue(e, kChildElement, "MinX", "").GetDouble();
    r.MinY = GetXmlValue(e, kChildElement, "MinY", "").GetDouble();
    r.MaxX = GetXmlValue(e, kChildElement, "MaxX", "").GetDouble();
    r.MaxY = GetXmlValue(e, kChildElement, "MaxY", "").GetDouble();
    r.HasAttribute = GetXmlValue(e, kChildElement, "HasAttribute", "").GetInteger();
    r.AttrCode = GetXmlValue(e, kChildElement, "AttrCode", "");
    r.LayerType = GetXmlValue(e, kChildElement, "LayerType", "").GetInteger();
}

}  // namespace

int CGisLayerDef::Load(CComString path) {
    return m_Data->def.Load(path, "GISTemplet", ReadGisLayer);
}

int CGisLayerDef::getLayerAttrCode(const CComString& code, CString& attrCode) const {
    const LayerItem* found = m_Data->def.Find<Data::ByCode>(code);
    if (!found) return 0;
    attrCode = CString(found->AttrCode);
    return 1;
}

CGisLayerDef::CGisLayerDef() = default;
CGisLayerDef::CGisLayerDef(const CGisLayerDef& other) = default;
CGisLayerDef& CGisLayerDef::operator=(const CGisLayerDef& other) = default;
CGisLayerDef::~CGisLayerDef() = default;

int CGisLayerDef::IsLoad() const { return m_Data->def.IsLoad(); }

const std::vector<CGisLayerDef::LayerItem>& CGisLayerDef::Items() const {
    return m_Data->def.Items();
}

int CGisLayerDef::getLayerItem(const CComString& code, LayerItem& item) const {
    return m_Data->def.CopyFound<Data::ByCode>(code, item);
}

int CGisLayerDef::getAllLayerID(_StringVectorImpl<CComString>& codes) const {
    return m_Data->def.CopyListing<Data::AllCode>(codes);
}
