/*
 * Turns the layer file into records: Load passes ReadLayer to m_Data, and ReadLayer passes
 * ReadEntry to ReadElements to fill EntItems.
 */
#include <cadxmlcfg/cad/LayerToEntDef.h>

namespace {

void ReadEntry(const CXMLElementPtr& e, CLayerToEntDef::EntItem& r) {
    r.EntId = GetXmlValue(e, kChildElement, "EntId", "");
    // Assigned for every entry, so the header's initial 1 is overwritten even when the key is
    // absent.
    r.SelectKey = GetXmlValue(e, kChildElement, "SelectKey", "").GetInteger();
}

void ReadLayer(const CXMLElementPtr& e, CLayerToEntDef::LayerEntItem& r) {
    r.LayerID = GetXmlValue(e, kAttribute, "LayerID", "");
    cadxmlcfg::core::ReadElements(e, r.EntItems, ReadEntry);
}

}  // namespace

int CLayerToEntDef::Load(CComString path) {
    return m_Data.Load(path, "CADLayerToEntSet.Root", ReadLayer);
}
