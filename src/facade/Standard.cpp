#include <cadxmlcfg/facade/CADXmlCfg.h>
#include <cadxmlcfg/facade/Standard.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "facade/ArrayFill.h"
#include "facade/StandardImpl.h"

namespace cadxmlcfg {

using facade::Key;
using facade::ReplaceArray;

Standard::Standard(const CComString& directory) : m_impl(new Impl(directory)) {}
Standard::~Standard() = default;

CComString Standard::PathOf(const FileDescription& file) const { return m_impl->PathOf(file); }

CLayerDef& Standard::LayerDef() { return m_impl->Loaded(m_impl->m_layers); }
CEntDef& Standard::EntDef() { return m_impl->Loaded(m_impl->m_entities); }
CEntAttrDef& Standard::AttrDef() { return m_impl->Loaded(m_impl->m_entityAttrs); }
CLayerToEntDef& Standard::LayerToEntDef() { return m_impl->Loaded(m_impl->m_layerEntities); }
CCadSubjectDef& Standard::CadSubjectDef() { return m_impl->Loaded(m_impl->m_subjects); }
CCmdEntIdMapDef& Standard::CmdEntIDMapDef() { return m_impl->Loaded(m_impl->m_commands); }
CCheckItemDef& Standard::CheckDef() { return m_impl->Loaded(m_impl->m_checks); }
CEntLogicDef& Standard::LogicDef() { return m_impl->Loaded(m_impl->m_logic); }
CGisLayerDef& Standard::GisLayerDef() { return m_impl->Loaded(m_impl->m_gisLayers); }
CGisEntAttrDef& Standard::GisEntAttrDef() { return m_impl->Loaded(m_impl->m_gisAttrs); }
CCADtoGISDef& Standard::CADtoGISDef() { return m_impl->Loaded(m_impl->m_cadToGis); }

Standard::LoadState Standard::Load(const FileDescription& file, ReadListener* listener) {
    Impl::Slot& s = m_impl->Loaded(m_impl->SlotFor(file), listener);
    std::lock_guard<std::mutex> guard(m_impl->lock);
    LoadState state = s.state;
    state.loaded = s.isLoad(s.def) != 0;
    return state;
}

Standard::LoadState Standard::LoadBytes(const FileDescription& file, std::string_view bytes,
                                        ReadListener* listener) {
    Impl::Slot& s = m_impl->Loaded(m_impl->SlotFor(file), listener, &bytes);
    std::lock_guard<std::mutex> guard(m_impl->lock);
    LoadState state = s.state;
    state.loaded = s.isLoad(s.def) != 0;
    return state;
}

Standard::LoadState Standard::State(const FileDescription& file) const {
    const Impl::Slot& s = m_impl->SlotFor(file);
    std::lock_guard<std::mutex> guard(m_impl->lock);
    LoadState state = s.state;
    state.loaded = s.isLoad(s.def) != 0;
    if (!state.tried) state.path = m_impl->PathOf(file);
    return state;
}

std::size_t Standard::RecordCount(const FileDescription& file) {
    Impl::Slot& s = m_impl->Loaded(m_impl->SlotFor(file));
    return s.count(s.def);
}

const void* Standard::RecordAt(const FileDescription& file, std::size_t i) {
    Impl::Slot& s = m_impl->Loaded(m_impl->SlotFor(file));
    return i < s.count(s.def) ? s.at(s.def, i) : nullptr;
}

const void* Standard::Find(const FileDescription& file, const LookupDescription& lookup,
                           const CComString& key) {
    Impl::Slot& s = m_impl->Loaded(m_impl->SlotFor(file));
    if (lookup.kind != LookupDescription::Kind::FindOne || lookup.nested) return nullptr;
    return s.find(s.def, static_cast<std::size_t>(&lookup - s.file->lookups.data()), key);
}

int Standard::List(const FileDescription& file, const LookupDescription& lookup,
                   const CComString& key, _StringVectorImpl<CComString>& list) {
    Impl::Slot& s = m_impl->Loaded(m_impl->SlotFor(file));
    if (lookup.kind == LookupDescription::Kind::FindOne) return 0;
    return s.list(s.def, static_cast<std::size_t>(&lookup - s.file->lookups.data()), key, list);
}

// Layer queries.

int Standard::getAllLayerGroup(CStringArray& groups) {
    const auto& def = LayerDef().m_Data->def;
    ReplaceArray(groups, def.IsLoad() ? &def.Listing(LayerDef().m_Data->allGroup) : nullptr);
    return 1;
}

int Standard::getLayerByGroup(CString group, CStringArray& ids) {
    const CLayerDef::Data& data = *LayerDef().m_Data;
    ReplaceArray(ids, data.def.Group(data.byGroup, Key(group)));
    return 1;
}

int Standard::getLayerDefByName(CString name, CLayerDef::LayerItem& layer) {
    return LayerDef().getLayerItemByName(Key(name), layer);
}

int Standard::getLayerDefByCode(CString code, CLayerDef::LayerItem& layer) {
    return LayerDef().getLayerItem(Key(code), layer);
}

// Entity and attribute queries.

int Standard::getEntityDesByCode(CString code, CString& des) {
    const CEntDef::Data& ents = *EntDef().m_Data;
    const CEntDef::EntItem* ent = ents.def.Find(ents.byCode, Key(code));
    if (!ent) return 0;
    des = CString(ent->Des);
    return 1;
}

int Standard::getEntityCodeByDes(CString des, CString& code) {
    const CEntDef::Data& ents = *EntDef().m_Data;
    const CEntDef::EntItem* ent = ents.def.Find(ents.byDes, Key(des));
    if (!ent) return 0;
    code = CString(ent->Code);
    return 1;
}

int Standard::getCadAttrCodebyCode(CString code, CString& attrCode) {
    const CEntDef::Data& ents = *EntDef().m_Data;
    const CEntDef::EntItem* ent = ents.def.Find(ents.byCode, Key(code));
    if (!ent) return 0;
    attrCode = CString(ent->AttributeID);
    return 1;
}

int Standard::getEntityLayerByCode(CString code, CString& layerName) {
    const CEntDef::Data& ents = *EntDef().m_Data;
    const CEntDef::EntItem* ent = ents.def.Find(ents.byCode, Key(code));
    if (!ent) return 0;
    const CLayerDef::Data& layers = *LayerDef().m_Data;
    const CLayerDef::LayerItem* layer = layers.def.Find(layers.byId, ent->LayerID);
    if (!layer) return 0;
    layerName = CString(layer->LayerName);
    return 1;
}

int Standard::getCurEntityClass(CStringArray& codes) {
    const CEntDef::Data& ents = *EntDef().m_Data;
    ReplaceArray(codes, ents.def.IsLoad() ? &ents.def.Listing(ents.allCode) : nullptr);
    return 1;
}

int Standard::getEntityTypeByLayer(CString layer, CStringArray& codes, CStringArray& descriptions) {
    codes.SetSize(0);
    descriptions.SetSize(0);
    const CLayerToEntDef::Data& lists = *LayerToEntDef().m_Data;
    const CLayerToEntDef::LayerEntItem* entries = lists.def.Find(lists.byId, Key(layer));
    if (!entries) return 0;
    if (entries->EntItems.empty()) return 1;
    const CEntDef::Data& ents = *EntDef().m_Data;
    for (const CLayerToEntDef::EntItem& entry : entries->EntItems) {
        const CEntDef::EntItem* found = ents.def.Find(ents.byCode, entry.EntId);
        if (!found) continue;
        codes.Add(CString(found->Code));
        descriptions.Add(CString(found->Des));
    }
    return 1;
}

int Standard::getEntityAttrDefByCode(CString setId, std::vector<CEntAttrDef::AttrItem>& items) {
    const CEntAttrDef::Data& sets = *AttrDef().m_Data;
    const CEntAttrDef::AttrEnt* set = sets.def.Find(sets.byId, Key(setId));
    if (!set) return 0;
    items.insert(items.end(), set->AttrItems.begin(), set->AttrItems.end());
    return 1;
}

int Standard::getFieldAttrDef(CString setId, CString attrId, CEntAttrDef::AttrItem& item) {
    const CEntAttrDef::Data& sets = *AttrDef().m_Data;
    const CEntAttrDef::AttrEnt* set = sets.def.Find(sets.byId, Key(setId));
    if (!set) return 0;
    const LookupDescription& lookup = sets.def.File().lookups[sets.fieldById];
    const LevelDescription& level = *sets.def.File().record->nested;
    const CEntAttrDef::AttrItem* found =
        core::FindAmong(set->AttrItems, *level.Field(lookup.field), lookup, Key(attrId));
    if (!found) return 0;
    item = *found;
    return 1;
}

// GIS conversion queries.

int Standard::getGisLayerDef(CString code, CGisLayerDef::LayerItem& layer) {
    return GisLayerDef().getLayerItem(Key(code), layer);
}

int Standard::code2AttrCode(CString code, CString& attrCode) {
    return GisLayerDef().getLayerAttrCode(Key(code), attrCode);
}

int Standard::getGisLayerAttrDef(CString code, std::vector<CGisEntAttrDef::AttrItem>& items) {
    const CGisLayerDef::Data& layers = *GisLayerDef().m_Data;
    const CGisLayerDef::LayerItem* layer = layers.def.Find(layers.byCode, Key(code));
    if (!layer) return 0;
    // The attribute sets are reached, and so loaded, only once the layer was found.
    const CGisEntAttrDef::Data& sets = *GisEntAttrDef().m_Data;
    const CGisEntAttrDef::AttrEnt* set = sets.def.Find(sets.byId, layer->AttrCode);
    if (!set) return 0;
    items = set->AttrItems;
    return 1;
}

namespace {

// A field of a GIS attribute set, found by a nested lookup of the set's file.
template <class Sets>
const CGisEntAttrDef::AttrItem* GisField(const Sets& sets, std::size_t lookupAt,
                                         const CComString& setId, const CComString& key) {
    const CGisEntAttrDef::AttrEnt* set = sets.def.Find(sets.byId, setId);
    if (!set) return nullptr;
    const LookupDescription& lookup = sets.def.File().lookups[lookupAt];
    return core::FindAmong(set->AttrItems, *sets.def.File().record->nested->Field(lookup.field),
                           lookup, key);
}

}  // namespace

int Standard::getGisFieldCodeByName(CString setId, CString name, CString& code) {
    const CGisEntAttrDef::Data& sets = *GisEntAttrDef().m_Data;
    const auto* field = GisField(sets, sets.fieldByName, Key(setId), Key(name));
    if (!field) return 0;
    code = CString(field->AttrCode);
    return 1;
}

int Standard::getGisFieldNameByCode(CString setId, CString code, CString& name) {
    const CGisEntAttrDef::Data& sets = *GisEntAttrDef().m_Data;
    const auto* field = GisField(sets, sets.fieldByCode, Key(setId), Key(code));
    if (!field) return 0;
    name = CString(field->AttrName);
    return 1;
}

int Standard::getEntityGISAttrMap(CString code, std::vector<CCADtoGISDef::AttrItem>& pairs) {
    const CCADtoGISDef::Data& map = *CADtoGISDef().m_Data;
    const CCADtoGISDef::CADToGISLayerItem* record = map.def.Find(map.byEntity, Key(code));
    if (!record) return 0;
    pairs = record->Attributes;
    return 1;
}

int Standard::getGISLayerCode(CString code, CString& gisLayerCode) {
    const CCADtoGISDef::Data& map = *CADtoGISDef().m_Data;
    const CCADtoGISDef::CADToGISLayerItem* record = map.def.Find(map.byGisLayer, Key(code));
    if (!record) return 0;
    gisLayerCode = CString(record->GISLayerCode);
    return 1;
}

int Standard::CAD2GisLayer(CString code, CString& cadEntityCode) {
    const CCADtoGISDef::Data& map = *CADtoGISDef().m_Data;
    const CCADtoGISDef::CADToGISLayerItem* record = map.def.Find(map.byGisLayer, Key(code));
    if (!record) return 0;
    cadEntityCode = CString(record->CADEntityCode);
    return 1;
}

namespace {

// The pair of a GIS layer's first mapping record whose GIS field is fieldCode.
template <class Map>
const CCADtoGISDef::AttrItem* PairOf(const Map& map, const CComString& code,
                                     const CComString& fieldCode) {
    const CCADtoGISDef::CADToGISLayerItem* record = map.def.Find(map.byGisLayer, code);
    if (!record) return nullptr;
    const LookupDescription& lookup = map.def.File().lookups[map.pairByGisField];
    return core::FindAmong(record->Attributes, *map.def.File().record->nested->Field(lookup.field),
                           lookup, fieldCode);
}

}  // namespace

int Standard::getCadFCodeByGisFCode(CString code, CString fieldCode, CString& cadAttCode) {
    const CCADtoGISDef::AttrItem* pair = PairOf(*CADtoGISDef().m_Data, Key(code), Key(fieldCode));
    if (!pair) return 0;
    cadAttCode = CString(pair->CADAttCode);
    return 1;
}

int Standard::IsGisFieldNatrueAttr(CString code, CString fieldCode) {
    const CCADtoGISDef::AttrItem* pair = PairOf(*CADtoGISDef().m_Data, Key(code), Key(fieldCode));
    return pair && pair->IsNatrueAttr != 0 ? 1 : 0;
}

}  // namespace cadxmlcfg
