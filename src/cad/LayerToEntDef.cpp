#include <cadxmlcfg/cad/LayerToEntDef.h>

#include "cad/Data.h"
#include "core/Describe.h"

const cadxmlcfg::FileDescription& cadxmlcfg::describe::LayerEntities() {
    using namespace cadxmlcfg::core;
    using L = CLayerToEntDef::LayerEntItem;
    using E = CLayerToEntDef::EntItem;
    constexpr Form C = Form::ChildElement;
    static const LevelDescription entry = Level<CLayerToEntDef::EntItem>(
        "entity entry", "CLayerToEntDef::EntItem",
        {Text<&E::EntId>("EntId", C), Integer<&E::SelectKey>("SelectKey", C)});
    static const LevelDescription layer =
        Nesting<&L::EntItems>("layer", "CLayerToEntDef::LayerEntItem",
                              {Text<&L::LayerID>("LayerID", Form::Attribute)}, "EntItems", &entry);
    static const FileDescription file{
        "layer-entities",
        "CADLayerToEntSet.xml",
        "CADLayerToEntSet.Root",
        "CLayerToEntDef",
        FileDescription::Switch::None,
        &layer,
        {FindOne("getLayerItem", "LayerID", Compare::Exact), Listing("getAllLayerID", "LayerID")},
        {{true, "EntId", "entities", false, "Code", Compare::Exact, nullptr, "getEntityTypeByLayer",
          "the CAD application leaves this entry out of the layer's entity types"}},
        {{false, "LayerID"}, {true, "EntId"}}};
    return file;
}

CLayerToEntDef::CLayerToEntDef() = default;
CLayerToEntDef::CLayerToEntDef(const CLayerToEntDef& other) = default;
CLayerToEntDef& CLayerToEntDef::operator=(const CLayerToEntDef& other) = default;
CLayerToEntDef::~CLayerToEntDef() = default;

int CLayerToEntDef::IsLoad() const { return m_Data->def.IsLoad(); }
int CLayerToEntDef::Load(CComString path) { return m_Data->def.Load(path); }
const std::vector<CLayerToEntDef::LayerEntItem>& CLayerToEntDef::Items() const {
    return m_Data->def.Items();
}

int CLayerToEntDef::getLayerItem(const CComString& id, LayerEntItem& item) const {
    return m_Data->def.CopyFound(m_Data->byId, id, item);
}

int CLayerToEntDef::getAllLayerID(_StringVectorImpl<CComString>& ids) const {
    return m_Data->def.CopyListing(m_Data->allId, ids);
}
