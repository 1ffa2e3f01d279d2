/*
 * Turns the XML of the CAD-to-GIS map into records. Load hands ReadMapping to m_Data as the reader
 * of one record, and ReadMapping hands ReadPair to ReadElements for the attribute pairs nested in
 * it.
 */
#include <cadxmlcfg/gis/CADtoGISDef.h>

namespace {

void ReadPair(const CXMLElementPtr& e, CCADtoGISDef::AttrItem& r) {
    r.CADAttCode = GetXmlValue(e, kChildElement, "CADAttCode", "");
    r.CADAttName = GetXmlValue(e, kChildElement, "CADAttName", "");
    // The key must stay spelled as it is in the definition files.
    r.IsNatrueAttr = GetXmlValue(e, kChildElement, "IsNatrueAttr", "").GetInteger();
    r.GISAttCode = GetXmlValue(e, kChildElement, "GISAttCode", "");
    r.GISAttName = GetXmlValue(e, kChildElement, "GISAttName", "");
}

void ReadMapping(const CXMLElementPtr& e, CCADtoGISDef::CADToGISLayerItem& r) {
    r.CADEntityCode = GetXmlValue(e, kChildElement, "CADEntityCode", "");
    r.GISLayerCode = GetXmlValue(e, kChildElement, "GISLayerCode", "");
    r.GISLayerName = GetXmlValue(e, kChildElement, "GISLayerName", "");
    // This flag is only stored; the pairs below are read whatever its value.
    r.HasAttribute = GetXmlValue(e, kChildElement, "HasAttribute", "").GetInteger();
    // Pairs are read only inside their "Attributes" container.
    const CXMLElementPtr pairs = CXMLUtil::FindNode(e, "Attributes", nullptr, 0, 0);
    cadxmlcfg::core::ReadElements(pairs, r.Attributes, ReadPair);
}

}  // namespace

int CCADtoGISDef::Load(CComString path) {
    return m_Data.Load(path, "CADToGISLayerTemplet", ReadMapping);
}
