#include <cadxmlcfg/cad/LayerToEntDef.h>

#include "cad/Data.h"

namespace {

void ReadEntry(const CXMLElementPtr& e, CLayerToEntDef::EntItem& r) {
    r.EntId = GetXmlValue(e, kChildElement, "EntId", "");
    r.SelectKey = GetXmlValue(e, kChildElement, "SelectKey", "").GetInteger();
}

void ReadLayer(const CXMLElementPtr& e, CLayerToEntDef::LayerEntItem& r) {
    r.LayerID = GetXmlValue(e, kAttribute, "LayerID", "");
    cadxmlcfg::core::ReadElements(e, r.EntItems, ReadEntry);
}

}  // namespace

int CLayerToEntDef::Load(CComString path) {
    return m_Data->def.Load(path, "CADLayerToEntSet.Root", ReadLayer);
}

CLayerToEntDef::CLayerToEntDef() = default;
CLayerToEntDef::CLayerToEntDef(const CLayerToEntDef& other) = default;
CLayerToEntDef& CLayerToEntDef::operator=(const CLayerToEntDef& other) = default;
CLayerToEntDef::~CLayerToEntDef() = default;

int CLayerToEntDef::IsLoad() const { return m_Data->def.IsLoad(); }

const std::vector<CLayerToEntDef::LayerEntItem>& CLayerToEntDef::Items() const {
    return m_Data->def.Items();
}

int CLayerToEntDef::getLayerItem(const CComString& id, LayerEntItem& item) const {
    return m_Data->def.CopyFound<Data::ByID>(id, item);
}

int CLayerToEntDef::getAllLayerID(_StringVectorImpl<CComString>& ids) const {
    return m_Data->def.CopyListing<Data::AllID>(ids);
}
