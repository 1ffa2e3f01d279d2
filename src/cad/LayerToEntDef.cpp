#include <cadxmlcfg/cad/LayerToEntDef.h>

#include "cad/CadDefData.h"
#include "core/DescriptionLines.h"

const cadxmlcfg::FileDescription& cadxmlcfg::describe::LayerEntities() {
    using namespace cadxmlcfg::core;
    using L = CLayerToEntDef::LayerEntItem;
    using E = CLayerToEntDef::EntItem;
    constexpr Form C = Form::ChildElement;
    // A constructed EntItem (a host's own record, which a missed lookup leaves as it was) has
    // SelectKey 1; one read from the file has 0 where its key is absent, since the reader assigns
    // every key, present or not, converting an absent key's default text (the empty text). Both
    // stay: 1 tells a host that the record was never filled from a file, and a default text of "1"
    // would change what a file without the key reads as. tests/unit/record_members_test.cpp lists
    // every field whose two defaults differ.
    static const LevelDescription entry = Level<E>(
        "entity entry", {Text<&E::EntId>("EntId", C), Integer<&E::SelectKey>("SelectKey", C)});
    static const LevelDescription layer = Nesting<&L::EntItems>(
        "layer", {Text<&L::LayerID>("LayerID", Form::Attribute)}, "EntItems", &entry);
    static const FileDescription file{
        "layer-entities",
        "CADLayerToEntSet.xml",
        "CADLayerToEntSet.Root",
        ClassName<CLayerToEntDef>(),
        "Entity types of each layer",
        FileDescription::Switch::None,
        &layer,
        {FindOne("getLayerItem", "LayerID", Compare::Exact), Listing("getAllLayerID", "LayerID")},
        {// The layer's entity types are asked for by the layer's own LayerID, letter case counting.
         {false, "LayerID", "layers", false, "LayerID", Compare::Exact, nullptr,
          "getEntityTypeByLayer",
          "the CAD application never offers the entity types of {}: it asks for them by the "
          "LayerID of a layer of CADLayerSet.xml"},
         {true,
          "EntId",
          "entities",
          false,
          "Code",
          Compare::Exact,
          nullptr,
          "getEntityTypeByLayer",
          "the CAD application leaves {} out of the layer's entity types",
          false,
          {"LayerID", "LayerID", Compare::IgnoreCase,
           "the CAD application offers the entity among the types of one layer "
           "(getEntityTypeByLayer) and draws it on another (getEntityLayerByCode)"}}},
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
