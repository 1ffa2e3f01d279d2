#include <cadxmlcfg/cad/LayerDef.h>

#include "cad/CadDefData.h"
#include "cad/ValueMeanings.h"
#include "core/DescriptionLines.h"

const cadxmlcfg::FileDescription& cadxmlcfg::describe::Layers() {
    using namespace cadxmlcfg::core;
    using L = CLayerDef::LayerItem;
    constexpr Form S = Form::BySwitch;
    constexpr Form C = Form::ChildElement;
    constexpr Compare I = Compare::IgnoreCase;
    // A constructed LayerItem (a host's own record, which a missed lookup leaves as it was) has
    // Color and LineWidth -1; one read from the file has 0 where their key is absent, since the
    // reader assigns every key, present or not, converting an absent key's default text (the empty
    // text). Both stay: -1 tells a host that the record was never filled from a file, and a default
    // text of "-1" would change what a file without the key reads as.
    // tests/unit/record_members_test.cpp lists every field whose two defaults differ.
    static const LevelDescription layer = Obeying(
        Level<L>("layer", {Text<&L::LayerID>("LayerID", S), Text<&L::LayerName>("LayerName", S),
                           Text<&L::GroupName>("GroupName", S),
                           Means(BarList<&L::EntType>("EntType", S), describe::EntityTypes()),
                           Flag<&L::IsClose>("IsClose", C),
                           Means(Integer<&L::Color>("Color", S), describe::LayerColours()),
                           Means(Text<&L::LineType>("LineType", S), describe::LineTypes()),
                           Means(Integer<&L::LineWidth>("LineWidth", S), describe::LineWeights())}),
        {describe::EntityTypeList()});
    static const FileDescription file{
        "layers",
        "CADLayerSet.xml",
        "CADLayerSet.Root",
        ClassName<CLayerDef>(),
        "Layers",
        FileDescription::Switch::Form,
        &layer,
        {FindOne("getLayerItem", "LayerID", I), FindOne("getLayerName", "LayerID", I, Match::Last),
         FindOne("getLayerItemByName", "LayerName", I), Listing("getAllLayerID", "LayerID"),
         Listing("getAllLayerGroup", "GroupName"),
         Group("getLayerByGroup", "GroupName", "LayerID", I)},
        {},
        {{false, "LayerID"}},
        {{JoinDescription::Kind::ListedEntities, "Entity types listed"}}};
    return file;
}

CLayerDef::CLayerDef() = default;
CLayerDef::CLayerDef(const CLayerDef& other) = default;
CLayerDef& CLayerDef::operator=(const CLayerDef& other) = default;
CLayerDef::~CLayerDef() = default;

int CLayerDef::IsLoad() const { return m_Data->def.IsLoad(); }
int CLayerDef::Load(CComString path) { return m_Data->def.Load(path); }
const std::vector<CLayerDef::LayerItem>& CLayerDef::Items() const { return m_Data->def.Items(); }

int CLayerDef::getLayerItem(const CComString& id, LayerItem& item) const {
    return m_Data->def.CopyFound(m_Data->byId, id, item);
}

int CLayerDef::getLayerItemByName(const CComString& name, LayerItem& item) const {
    return m_Data->def.CopyFound(m_Data->byName, name, item);
}

CComString CLayerDef::getLayerName(const CComString& id) const {
    const LayerItem* last = m_Data->def.Find(m_Data->byIdLast, id);
    return last ? last->LayerName : CComString();
}

int CLayerDef::getAllLayerID(_StringVectorImpl<CComString>& ids) const {
    return m_Data->def.CopyListing(m_Data->allId, ids);
}

int CLayerDef::getAllLayerGroup(_StringVectorImpl<CComString>& groups) const {
    return m_Data->def.CopyListing(m_Data->allGroup, groups);
}

int CLayerDef::getLayerByGroup(const CComString& group, _StringVectorImpl<CComString>& ids) const {
    if (!IsLoad()) return 0;
    const _StringVectorImpl<CComString>* members = m_Data->def.Group(m_Data->byGroup, group);
    if (members)
        ids = *members;
    else
        ids.clear();
    return 1;
}
