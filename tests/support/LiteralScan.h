#pragma once

// The lookups and listings exactly as first described, without any index, each read from the
// description of its file:
//
//   - a find-one lookup: a linear scan of the records in file order that compares the key with
//     the lookup's field (through the field's text accessor) under the lookup's comparison, and
//     answers with the first match or, for a lookup that matches the last, the last; a nested
//     one scans the nested records of one record;
//   - a listing: a loop of AddUnique that compares each value of the field with all those
//     already listed;
//   - a group: a scan that lists the value field of every record whose field equals the key.
//
// Any records of a level's type can be scanned: a definition's Items(), the nested list of one
// record, a Standard's records. On a definition object the scans copy the whole matching record,
// as the plain algorithm does; so do the facade queries below, which join two files and are
// written out, each from the scans of the lookups it uses.
//
// They answer from the same records as the library, so the benchmarks time them beside the
// indexed getters on the same data and the equivalence test compares the two answers.

#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <cadxmlcfg/cadxmlcfg.h>

#include "support/StandardGenerator.h"

namespace literal {

using List = _StringVectorImpl<CComString>;
using cadxmlcfg::Compare;
using cadxmlcfg::FieldDescription;
using cadxmlcfg::FileDescription;
using cadxmlcfg::LevelDescription;
using cadxmlcfg::LookupDescription;
using testing_support::DescriptionOf;

/// No record answers.
constexpr std::size_t npos = static_cast<std::size_t>(-1);

/// The records of a definition, in file order.
template <class Def>
const auto& Records(const Def& def) {
    return def.Items();
}

/// Records of a level in file order, held in a vector of their type.
template <class Record>
struct Items {
    const std::vector<Record>& items;
    std::size_t size() const { return items.size(); }
    const void* at(std::size_t i) const { return &items[i]; }
};
template <class Record>
Items(const std::vector<Record>&) -> Items<Record>;

/// The nested records of one record of level.
struct NestedOf {
    const LevelDescription& level;
    const void* record;
    std::size_t size() const { return level.nestedCount(record); }
    const void* at(std::size_t i) const { return level.nestedAt(record, i); }
};

/// A lookup of a file with what it reads: the level it scans (the file's records, or their
/// nested records), its key field and, for a group, the field each member is.
struct Lookup {
    const FileDescription* file;
    const LookupDescription* lookup;
    const LevelDescription* level;
    const FieldDescription* field;
    const FieldDescription* value;
};

inline Lookup Resolve(const FileDescription& file, const LookupDescription& lookup) {
    const LevelDescription* level = lookup.nested ? file.record->nested : file.record;
    const FieldDescription* field = level ? level->Field(lookup.field) : nullptr;
    const FieldDescription* value =
        lookup.valueField ? file.record->Field(lookup.valueField) : nullptr;
    if (!field || !field->text || (lookup.valueField && (!value || !value->text)))
        throw std::logic_error(std::string("the lookup ") + lookup.getter + " of " + file.name +
                               " reads no text field of its level");
    return Lookup{&file, &lookup, level, field, value};
}

/// The lookup of that getter name in the file's description.
inline Lookup Resolve(const FileDescription& file, const char* getter) {
    const LookupDescription* lookup = file.Lookup(getter);
    if (!lookup)
        throw std::logic_error(std::string("no lookup ") + getter + " in " + file.fileName);
    return Resolve(file, *lookup);
}

inline bool Equal(const CComString& key, const CComString& value, Compare compare) {
    return (compare == Compare::IgnoreCase ? key.CompareNoCase(value) : key.Compare(value)) == 0;
}

/// The position of the record that a find-one lookup answers with among records: the first (or,
/// for a lookup that matches the last, the last) in file order whose field equals the key;
/// npos when none.
template <class Records>
std::size_t FindAt(const Records& records, const Lookup& l, const CComString& key) {
    std::size_t found = npos;
    for (std::size_t i = 0, n = records.size(); i < n; ++i) {
        if (!Equal(key, *l.field->text(records.at(i)), l.lookup->compare)) continue;
        found = i;
        if (l.lookup->match == cadxmlcfg::Match::First) break;
    }
    return found;
}

/// Appends value unless the list already holds it, letter case ignored.
inline void AddUnique(List& list, const CComString& value) {
    for (const CComString& s : list) {
        if (s.CompareNoCase(value) == 0) return;
    }
    list.push_back(value);
}

/// AddUnique of the lookup's field of every record, in file order, onto what the list holds.
template <class Records>
void AppendAll(const Records& records, const Lookup& l, List& list) {
    for (std::size_t i = 0, n = records.size(); i < n; ++i)
        AddUnique(list, *l.field->text(records.at(i)));
}

/// The list-all convention: 0 with the list untouched when not loaded; else the list emptied,
/// then AddUnique of every record's field, and 1.
template <class Records>
int ListAll(const Records& records, bool loaded, const Lookup& l, List& list) {
    if (!loaded) return 0;
    list.clear();
    AppendAll(records, l, list);
    return 1;
}

/// A group: 0 with the list untouched when not loaded; else, in place of what the list held,
/// the value field of every record whose field equals the key, in file order and with repeats,
/// and 1.
template <class Records>
int Filter(const Records& records, bool loaded, const Lookup& l, const CComString& key,
           List& list) {
    if (!loaded) return 0;
    list.clear();
    for (std::size_t i = 0, n = records.size(); i < n; ++i) {
        const void* r = records.at(i);
        if (Equal(key, *l.field->text(r), l.lookup->compare)) list.push_back(*l.value->text(r));
    }
    return 1;
}

// On definition objects: the lookup named by its getter in the description of the class.

/// The record that the lookup answers with, or nullptr (also when not loaded).
template <class Def>
const auto* FindRecord(const Def& def, const char* getter, const CComString& key) {
    using Record = typename std::decay_t<decltype(def.Items())>::value_type;
    const Lookup l = Resolve(DescriptionOf<Def>(), getter);
    const std::size_t at = def.IsLoad() ? FindAt(Items{def.Items()}, l, key) : npos;
    return at == npos ? static_cast<const Record*>(nullptr) : &def.Items()[at];
}

/// The record that the lookup answers with, copied whole into out: 1; else 0 with out
/// untouched.
template <class Def, class Record>
int Find(const Def& def, const char* getter, const CComString& key, Record& out) {
    const Record* found = FindRecord(def, getter, key);
    if (!found) return 0;
    out = *found;
    return 1;
}

/// The nested record, among nested (the list of one record of Def's file), that the nested
/// lookup answers with, or nullptr.
template <class Def, class Item>
const Item* FindNested(const std::vector<Item>& nested, const char* getter, const CComString& key) {
    const std::size_t at = FindAt(Items{nested}, Resolve(DescriptionOf<Def>(), getter), key);
    return at == npos ? nullptr : &nested[at];
}

template <class Def>
int ListAll(const Def& def, const char* getter, List& list) {
    return ListAll(Items{def.Items()}, def.IsLoad() != 0, Resolve(DescriptionOf<Def>(), getter),
                   list);
}

/// AddUnique of every record's field onto what the list holds: 0 with the list untouched when
/// not loaded.
template <class Def>
int AppendAll(const Def& def, const char* getter, List& list) {
    if (!def.IsLoad()) return 0;
    AppendAll(Items{def.Items()}, Resolve(DescriptionOf<Def>(), getter), list);
    return 1;
}

template <class Def>
int Filter(const Def& def, const char* getter, const CComString& key, List& list) {
    return Filter(Items{def.Items()}, def.IsLoad() != 0, Resolve(DescriptionOf<Def>(), getter), key,
                  list);
}

/// CGisLayerDef::getLayerAttrCode: the AttrCode of the GIS layer that getLayerItem finds.
inline int LayerAttrCode(const CGisLayerDef& def, const CComString& key, CString& out) {
    const CGisLayerDef::LayerItem* layer = FindRecord(def, "getLayerItem", key);
    if (!layer) return 0;
    out = CString(layer->AttrCode);
    return 1;
}

/// The eleven definition objects the facade queries read.
struct Defs {
    const CLayerDef& layers;
    const CEntDef& ents;
    const CEntAttrDef& entAttrs;
    const CLayerToEntDef& layerToEnts;
    const CGisLayerDef& gisLayers;
    const CGisEntAttrDef& gisAttrs;
    const CCADtoGISDef& cadToGis;
};

/// The facade queries, each as scans that copy the record they need into a local record.
namespace facade {

inline CComString Key(const CString& s) { return CComString(s.str()); }

inline void FillArray(CStringArray& array, const List& values) {
    array.SetSize(0);
    for (const CComString& v : values) array.Add(CString(v));
}

inline int getAllLayerGroup(const Defs& d, CStringArray& groups) {
    List local;
    ListAll(d.layers, "getAllLayerGroup", local);
    FillArray(groups, local);
    return 1;
}

inline int getLayerByGroup(const Defs& d, const CString& group, CStringArray& layers) {
    List local;
    Filter(d.layers, "getLayerByGroup", Key(group), local);
    FillArray(layers, local);
    return 1;
}

inline int getLayerDefByName(const Defs& d, const CString& name, CLayerDef::LayerItem& layer) {
    return Find(d.layers, "getLayerItemByName", Key(name), layer);
}

inline int getLayerDefByCode(const Defs& d, const CString& code, CLayerDef::LayerItem& layer) {
    return Find(d.layers, "getLayerItem", Key(code), layer);
}

inline int getEntityDesByCode(const Defs& d, const CString& code, CString& des) {
    CEntDef::EntItem ent;
    if (!Find(d.ents, "getEntItemByCode", Key(code), ent)) return 0;
    des = CString(ent.Des);
    return 1;
}

inline int getEntityCodeByDes(const Defs& d, const CString& des, CString& code) {
    CEntDef::EntItem ent;
    if (!Find(d.ents, "getEntItemByName", Key(des), ent)) return 0;
    code = CString(ent.Code);
    return 1;
}

inline int getCadAttrCodebyCode(const Defs& d, const CString& code, CString& attrCode) {
    CEntDef::EntItem ent;
    if (!Find(d.ents, "getEntItemByCode", Key(code), ent)) return 0;
    attrCode = CString(ent.AttributeID);
    return 1;
}

inline int getEntityLayerByCode(const Defs& d, const CString& code, CString& layerName) {
    CEntDef::EntItem ent;
    if (!Find(d.ents, "getEntItemByCode", Key(code), ent)) return 0;
    CLayerDef::LayerItem layer;
    if (!Find(d.layers, "getLayerItem", ent.LayerID, layer)) return 0;
    layerName = CString(layer.LayerName);
    return 1;
}

inline int getCurEntityClass(const Defs& d, CStringArray& codes) {
    List local;
    ListAll(d.ents, "getAllEntCode", local);
    FillArray(codes, local);
    return 1;
}

inline int getEntityTypeByLayer(const Defs& d, const CString& layer, CStringArray& codes,
                                CStringArray& descriptions) {
    codes.SetSize(0);
    descriptions.SetSize(0);
    CLayerToEntDef::LayerEntItem entries;
    if (!Find(d.layerToEnts, "getLayerItem", Key(layer), entries)) return 0;
    for (const CLayerToEntDef::EntItem& entry : entries.EntItems) {
        CEntDef::EntItem ent;
        if (!Find(d.ents, "getEntItemByCode", entry.EntId, ent)) continue;
        codes.Add(CString(ent.Code));
        descriptions.Add(CString(ent.Des));
    }
    return 1;
}

inline int getEntityAttrDefByCode(const Defs& d, const CString& setId,
                                  std::vector<CEntAttrDef::AttrItem>& items) {
    CEntAttrDef::AttrEnt set;
    if (!Find(d.entAttrs, "getAttrEnt", Key(setId), set)) return 0;
    for (const CEntAttrDef::AttrItem& a : set.AttrItems) items.push_back(a);
    return 1;
}

inline int getFieldAttrDef(const Defs& d, const CString& setId, const CString& attrId,
                           CEntAttrDef::AttrItem& item) {
    CEntAttrDef::AttrEnt set;
    if (!Find(d.entAttrs, "getAttrEnt", Key(setId), set)) return 0;
    const auto* found = FindNested<CEntAttrDef>(set.AttrItems, "getFieldAttrDef", Key(attrId));
    if (!found) return 0;
    item = *found;
    return 1;
}

inline int getGisLayerDef(const Defs& d, const CString& code, CGisLayerDef::LayerItem& layer) {
    return Find(d.gisLayers, "getLayerItem", Key(code), layer);
}

inline int code2AttrCode(const Defs& d, const CString& code, CString& attrCode) {
    return LayerAttrCode(d.gisLayers, Key(code), attrCode);
}

inline int getGisLayerAttrDef(const Defs& d, const CString& code,
                              std::vector<CGisEntAttrDef::AttrItem>& items) {
    CGisLayerDef::LayerItem layer;
    if (!Find(d.gisLayers, "getLayerItem", Key(code), layer)) return 0;
    CGisEntAttrDef::AttrEnt set;
    if (!Find(d.gisAttrs, "getAttrEntItem", layer.AttrCode, set)) return 0;
    items = set.AttrItems;
    return 1;
}

inline int getGisFieldCodeByName(const Defs& d, const CString& setId, const CString& name,
                                 CString& code) {
    CGisEntAttrDef::AttrEnt set;
    if (!Find(d.gisAttrs, "getAttrEntItem", Key(setId), set)) return 0;
    const auto* found =
        FindNested<CGisEntAttrDef>(set.AttrItems, "getGisFieldCodeByName", Key(name));
    if (!found) return 0;
    code = CString(found->AttrCode);
    return 1;
}

inline int getGisFieldNameByCode(const Defs& d, const CString& setId, const CString& code,
                                 CString& name) {
    CGisEntAttrDef::AttrEnt set;
    if (!Find(d.gisAttrs, "getAttrEntItem", Key(setId), set)) return 0;
    const auto* found =
        FindNested<CGisEntAttrDef>(set.AttrItems, "getGisFieldNameByCode", Key(code));
    if (!found) return 0;
    name = CString(found->AttrName);
    return 1;
}

inline int getEntityGISAttrMap(const Defs& d, const CString& code,
                               std::vector<CCADtoGISDef::AttrItem>& pairs) {
    CCADtoGISDef::CADToGISLayerItem record;
    if (!Find(d.cadToGis, "getCADToGISLayerItem", Key(code), record)) return 0;
    pairs = record.Attributes;
    return 1;
}

// The mapping record of a GIS layer, copied whole.
inline int MappingOfLayer(const Defs& d, const CString& code,
                          CCADtoGISDef::CADToGISLayerItem& record) {
    return Find(d.cadToGis, "getCADToGISLayerItemByLayerCode", Key(code), record);
}

inline int getGISLayerCode(const Defs& d, const CString& code, CString& gisLayerCode) {
    CCADtoGISDef::CADToGISLayerItem record;
    if (!MappingOfLayer(d, code, record)) return 0;
    gisLayerCode = CString(record.GISLayerCode);
    return 1;
}

inline int CAD2GisLayer(const Defs& d, const CString& code, CString& cadEntityCode) {
    CCADtoGISDef::CADToGISLayerItem record;
    if (!MappingOfLayer(d, code, record)) return 0;
    cadEntityCode = CString(record.CADEntityCode);
    return 1;
}

// The pair of the GIS layer's mapping record that getCadFCodeByGisFCode finds.
inline const CCADtoGISDef::AttrItem* PairOf(const CCADtoGISDef::CADToGISLayerItem& record,
                                            const CString& fieldCode) {
    return FindNested<CCADtoGISDef>(record.Attributes, "getCadFCodeByGisFCode", Key(fieldCode));
}

inline int getCadFCodeByGisFCode(const Defs& d, const CString& code, const CString& fieldCode,
                                 CString& cadAttCode) {
    CCADtoGISDef::CADToGISLayerItem record;
    if (!MappingOfLayer(d, code, record)) return 0;
    const CCADtoGISDef::AttrItem* pair = PairOf(record, fieldCode);
    if (!pair) return 0;
    cadAttCode = CString(pair->CADAttCode);
    return 1;
}

inline int IsGisFieldNatrueAttr(const Defs& d, const CString& code, const CString& fieldCode) {
    CCADtoGISDef::CADToGISLayerItem record;
    if (!MappingOfLayer(d, code, record)) return 0;
    const CCADtoGISDef::AttrItem* pair = PairOf(record, fieldCode);
    return pair && pair->IsNatrueAttr != 0 ? 1 : 0;
}

}  // namespace facade
}  // namespace literal
