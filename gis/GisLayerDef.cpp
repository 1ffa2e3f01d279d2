/*
 * Fills GIS layer records from XML and looks up one field of them. Load hands ReadGisLayer to
 * m_Data as the reader of one record, and getLayerAttrCode searches m_Data by Code.
 */
#include <cadxmlcfg/gis/GisLayerDef.h>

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

int CGisLayerDef::Load(CComString path) { return m_Data.Load(path, "GISTemplet", ReadGisLayer); }

// Works on the stored record through a pointer, so only AttrCode is copied, not the whole layer as
// in getLayerItem.
int CGisLayerDef::getLayerAttrCode(const CComString& code, CString& attrCode) const {
    const LayerItem* found = m_Data.Find<ByCode>(code);
    // Without a match attrCode keeps the caller's old value.
    if (!found) return 0;
    attrCode = CString(found->AttrCode);
    // A layer whose AttrCode is empty still counts as found.
    return 1;
}
