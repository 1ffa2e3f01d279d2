#pragma once

// The lookups and listings exactly as first described, without any index: every find-one
// getter a linear scan of the records in file order that copies the whole matching record,
// every listing a loop of AddUnique that compares each identifier with all those already
// listed, and every facade query a scan that copies the found record before reading it.
//
// They answer from the same records as the library (their Items()), so the benchmarks
// time them beside the indexed getters on the same data and the equivalence test compares the
// two answers.

#include <vector>

#include <cadxmlcfg/cadxmlcfg.h>

namespace literal {

using List = _StringVectorImpl<CComString>;

/// How a scan compares the key with the field.
enum class Match { Exact, NoCase };

inline bool Equal(const CComString& key, const CComString& field, Match match) {
    return (match == Match::Exact ? key.Compare(field) : key.CompareNoCase(field)) == 0;
}

template <class Def>
const auto& Records(const Def& def) {
    return def.Items();
}

/// The first record, in file order, whose field equals the key, copied whole into out.
template <class Def, class Record>
int FindFirst(const Def& def, CComString Record::*field, Match match, const CComString& key,
              Record& out) {
    if (!def.IsLoad()) return 0;
    for (const Record& r : Records(def)) {
        if (Equal(key, r.*field, match)) {
            out = r;
            return 1;
        }
    }
    return 0;
}

/// The value field of the last record whose key field equals the key; empty when none.
template <class Def, class Record>
CComString LastValue(const Def& def, CComString Record::*keyField, Match match,
                     const CComString& key, CComString Record::*valueField) {
    CComString result;
    if (!def.IsLoad()) return result;
    for (const Record& r : Records(def)) {
        if (Equal(key, r.*keyField, match)) result = r.*valueField;
    }
    return result;
}

/// Appends value unless the list already holds it, letter case ignored.
inline void AddUnique(List& list, const CComString& value) {
    for (const CComString& s : list) {
        if (s.CompareNoCase(value) == 0) return;
    }
    list.push_back(value);
}

/// AddUnique of the field of every record, in file order, onto what the list holds.
template <class Def, class Record>
int AppendAll(const Def& def, CComString Record::*field, List& list) {
    if (!def.IsLoad()) return 0;
    for (const Record& r : Records(def)) literal::AddUnique(list, r.*field);
    return 1;
}

/// The list-all convention: the list emptied, then AddUnique of every record's field.
template <class Def, class Record>
int ListAll(const Def& def, CComString Record::*field, List& list) {
    if (!def.IsLoad()) return 0;
    list.clear();
    return AppendAll(def, field, list);
}

/// The value field of every record whose key field equals the key, in file order and with
/// repeats, in place of what the list held.
template <class Def, class Record>
int Filter(const Def& def, CComString Record::*keyField, Match match, const CComString& key,
           CComString Record::*valueField, List& list) {
    if (!def.IsLoad()) return 0;
    list.clear();
    for (const Record& r : Records(def)) {
        if (Equal(key, r.*keyField, match)) list.push_back(r.*valueField);
    }
    return 1;
}

/// CGisLayerDef::getLayerAttrCode: the AttrCode of the first layer whose Code equals the key.
inline int LayerAttrCode(const CGisLayerDef& def, const CComString& key, CString& out) {
    if (!def.IsLoad()) return 0;
    for (const CGisLayerDef::LayerItem& r : Records(def)) {
        if (key.Compare(r.Code) == 0) {
            out = CString(r.AttrCode);
            return 1;
        }
    }
    return 0;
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

/// The facade queries, each as a scan that copies the record it needs into a local record.
namespace facade {

inline CComString Key(const CString& s) { return CComString(s.str()); }

inline void FillArray(CStringArray& array, const List& values) {
    array.SetSize(0);
    for (const CComString& v : values) array.Add(CString(v));
}

inline int getAllLayerGroup(const Defs& d, CStringArray& groups) {
    List local;
    ListAll(d.layers, &CLayerDef::LayerItem::GroupName, local);
    FillArray(groups, local);
    return 1;
}

inline int getLayerByGroup(const Defs& d, const CString& group, CStringArray& layers) {
    List local;
    Filter(d.layers, &CLayerDef::LayerItem::GroupName, Match::NoCase, Key(group),
           &CLayerDef::LayerItem::LayerID, local);
    FillArray(layers, local);
    return 1;
}

inline int getLayerDefByName(const Defs& d, const CString& name, CLayerDef::LayerItem& layer) {
    return FindFirst(d.layers, &CLayerDef::LayerItem::LayerName, Match::NoCase, Key(name), layer);
}

inline int getLayerDefByCode(const Defs& d, const CString& code, CLayerDef::LayerItem& layer) {
    return FindFirst(d.layers, &CLayerDef::LayerItem::LayerID, Match::NoCase, Key(code), layer);
}

inline int getEntityDesByCode(const Defs& d, const CString& code, CString& des) {
    CEntDef::EntItem ent;
    if (!FindFirst(d.ents, &CEntDef::EntItem::Code, Match::Exact, Key(code), ent)) return 0;
    des = CString(ent.Des);
    return 1;
}

inline int getEntityCodeByDes(const Defs& d, const CString& des, CString& code) {
    CEntDef::EntItem ent;
    if (!FindFirst(d.ents, &CEntDef::EntItem::Des, Match::Exact, Key(des), ent)) return 0;
    code = CString(ent.Code);
    return 1;
}

inline int getCadAttrCodebyCode(const Defs& d, const CString& code, CString& attrCode) {
    CEntDef::EntItem ent;
    if (!FindFirst(d.ents, &CEntDef::EntItem::Code, Match::Exact, Key(code), ent)) return 0;
    attrCode = CString(ent.AttributeID);
    return 1;
}

inline int getEntityLayerByCode(const Defs& d, const CString& code, CString& layerName) {
    CEntDef::EntItem ent;
    if (!FindFirst(d.ents, &CEntDef::EntItem::Code, Match::Exact, Key(code), ent)) return 0;
    CLayerDef::LayerItem layer;
    if (!FindFirst(d.layers, &CLayerDef::LayerItem::LayerID, Match::NoCase, ent.LayerID, layer))
        return 0;
    layerName = CString(layer.LayerName);
    return 1;
}

inline int getCurEntityClass(const Defs& d, CStringArray& codes) {
    List local;
    ListAll(d.ents, &CEntDef::EntItem::Code, local);
    FillArray(codes, local);
    return 1;
}

inline int getEntityTypeByLayer(const Defs& d, const CString& layer, CStringArray& codes,
                                CStringArray& descriptions) {
    codes.SetSize(0);
    descriptions.SetSize(0);
    CLayerToEntDef::LayerEntItem entries;
    if (!FindFirst(d.layerToEnts, &CLayerToEntDef::LayerEntItem::LayerID, Match::Exact, Key(layer),
                   entries))
        return 0;
    for (const CLayerToEntDef::EntItem& entry : entries.EntItems) {
        CEntDef::EntItem ent;
        if (!FindFirst(d.ents, &CEntDef::EntItem::Code, Match::Exact, entry.EntId, ent)) continue;
        codes.Add(CString(ent.Code));
        descriptions.Add(CString(ent.Des));
    }
    return 1;
}

inline int getEntityAttrDefByCode(const Defs& d, const CString& setId,
                                  std::vector<CEntAttrDef::AttrItem>& items) {
    CEntAttrDef::AttrEnt set;
    if (!FindFirst(d.entAttrs, &CEntAttrDef::AttrEnt::ID, Match::Exact, Key(setId), set)) return 0;
    for (const CEntAttrDef::AttrItem& a : set.AttrItems) items.push_back(a);
    return 1;
}

inline int getFieldAttrDef(const Defs& d, const CString& setId, const CString& attrId,
                           CEntAttrDef::AttrItem& item) {
    CEntAttrDef::AttrEnt set;
    if (!FindFirst(d.entAttrs, &CEntAttrDef::AttrEnt::ID, Match::Exact, Key(setId), set)) return 0;
    int found = 0;
    for (const CEntAttrDef::AttrItem& a : set.AttrItems) {
        if (attrId.CompareNoCase(a.ID) == 0) {
            item = a;
            found = 1;
        }
    }
    return found;
}

inline int getGisLayerDef(const Defs& d, const CString& code, CGisLayerDef::LayerItem& layer) {
    return FindFirst(d.gisLayers, &CGisLayerDef::LayerItem::Code, Match::Exact, Key(code), layer);
}

inline int code2AttrCode(const Defs& d, const CString& code, CString& attrCode) {
    return LayerAttrCode(d.gisLayers, Key(code), attrCode);
}

inline int getGisLayerAttrDef(const Defs& d, const CString& code,
                              std::vector<CGisEntAttrDef::AttrItem>& items) {
    CGisLayerDef::LayerItem layer;
    if (!FindFirst(d.gisLayers, &CGisLayerDef::LayerItem::Code, Match::Exact, Key(code), layer))
        return 0;
    CGisEntAttrDef::AttrEnt set;
    if (!FindFirst(d.gisAttrs, &CGisEntAttrDef::AttrEnt::ID, Match::Exact, layer.AttrCode, set))
        return 0;
    items = set.AttrItems;
    return 1;
}

inline int getGisFieldCodeByName(const Defs& d, const CString& setId, const CString& name,
                                 CString& code) {
    CGisEntAttrDef::AttrEnt set;
    if (!FindFirst(d.gisAttrs, &CGisEntAttrDef::AttrEnt::ID, Match::Exact, Key(setId), set))
        return 0;
    for (const CGisEntAttrDef::AttrItem& a : set.AttrItems) {
        if (name.CompareNoCase(a.AttrName) == 0) {
            code = CString(a.AttrCode);
            return 1;
        }
    }
    return 0;
}

inline int getGisFieldNameByCode(const Defs& d, const CString& setId, const CString& code,
                                 CString& name) {
    CGisEntAttrDef::AttrEnt set;
    if (!FindFirst(d.gisAttrs, &CGisEntAttrDef::AttrEnt::ID, Match::Exact, Key(setId), set))
        return 0;
    for (const CGisEntAttrDef::AttrItem& a : set.AttrItems) {
        if (code.CompareNoCase(a.AttrCode) == 0) {
            name = CString(a.AttrName);
            return 1;
        }
    }
    return 0;
}

inline int getEntityGISAttrMap(const Defs& d, const CString& code,
                               std::vector<CCADtoGISDef::AttrItem>& pairs) {
    CCADtoGISDef::CADToGISLayerItem record;
    if (!FindFirst(d.cadToGis, &CCADtoGISDef::CADToGISLayerItem::CADEntityCode, Match::Exact,
                   Key(code), record))
        return 0;
    pairs = record.Attributes;
    return 1;
}

// The first mapping record whose GISLayerCode equals the code, copied whole.
inline int MappingOfLayer(const Defs& d, const CString& code,
                          CCADtoGISDef::CADToGISLayerItem& record) {
    return FindFirst(d.cadToGis, &CCADtoGISDef::CADToGISLayerItem::GISLayerCode, Match::Exact,
                     Key(code), record);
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

inline int getCadFCodeByGisFCode(const Defs& d, const CString& code, const CString& fieldCode,
                                 CString& cadAttCode) {
    CCADtoGISDef::CADToGISLayerItem record;
    if (!MappingOfLayer(d, code, record)) return 0;
    for (const CCADtoGISDef::AttrItem& p : record.Attributes) {
        if (fieldCode.CompareNoCase(p.GISAttCode) == 0) {
            cadAttCode = CString(p.CADAttCode);
            return 1;
        }
    }
    return 0;
}

inline int IsGisFieldNatrueAttr(const Defs& d, const CString& code, const CString& fieldCode) {
    CCADtoGISDef::CADToGISLayerItem record;
    if (!MappingOfLayer(d, code, record)) return 0;
    for (const CCADtoGISDef::AttrItem& p : record.Attributes) {
        if (fieldCode.CompareNoCase(p.GISAttCode) == 0) return p.IsNatrueAttr != 0 ? 1 : 0;
    }
    return 0;
}

}  // namespace facade
}  // namespace literal
