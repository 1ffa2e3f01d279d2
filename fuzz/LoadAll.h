#pragma once

// Loads one file into each of the eleven definition classes and asks every getter about it,
// with the keys the records hold and with one key no record can hold. Shared by the load fuzzer
// and by the test that replays its regressions.
//
// Besides surviving, the answers must agree with the records: a find-one getter finds every
// record's key and answers with the first (or, for getLayerName, the last) record that has it,
// a list getter lists the keys once each in order of first appearance, and an unloaded object
// answers 0 and leaves every out-parameter as it was. A disagreement aborts.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

#include <cadxmlcfg/cadxmlcfg.h>

namespace load_all {

// No XML text holds U+0001, so no record can have this key.
inline const CComString& MissingKey() {
    static const CComString key("\x01");
    return key;
}

inline void Require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "load_all: %s\n", what);
    std::abort();
}

inline bool Same(const CComString& a, const CComString& b, bool ignoreCase) {
    return ignoreCase ? a.CompareNoCase(b) == 0 : a.Compare(b) == 0;
}

inline _StringVectorImpl<CComString> Sentinel() { return {CComString("sentinel")}; }

inline std::string Folded(const CComString& s) {
    std::string out = s.str();
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// The distinct keys of the records in order of first appearance, letter case ignored.
template <class Record>
_StringVectorImpl<CComString> DistinctKeys(const std::vector<Record>& records,
                                           CComString Record::*field) {
    _StringVectorImpl<CComString> keys;
    std::unordered_set<std::string> seen;
    for (const Record& r : records) {
        if (seen.insert(Folded(r.*field)).second) keys.push_back(r.*field);
    }
    return keys;
}

// The records whose keys are tried: all of a small file, about a thousand spread over a big one.
inline std::size_t Stride(std::size_t records) { return records / 1000 + 1; }

// A find-one getter: for every record's key, found, and the answer is the first record with
// that key (told apart from later ones by a second field).
template <class Def, class Record, class Get>
void CheckFind(const Def& def, CComString Record::*field, CComString Record::*other,
               bool ignoreCase, Get get) {
    const auto& records = def.Items();
    for (std::size_t i = 0; i < records.size(); i += Stride(records.size())) {
        const Record& r = records[i];
        const Record* expected = nullptr;
        for (const Record& candidate : records) {
            if (!expected && Same(candidate.*field, r.*field, ignoreCase)) expected = &candidate;
        }
        Record out;
        Require(get(def, r.*field, out) == 1, "a record's key is not found");
        Require((out.*field).Compare(expected->*field) == 0 &&
                    (out.*other).Compare(expected->*other) == 0,
                "a find-one getter answered with another record");
    }
    Record untouched;
    untouched.*field = "sentinel";
    Require(get(def, MissingKey(), untouched) == 0, "a missing key is found");
    Require((untouched.*field).Compare("sentinel") == 0, "a miss changed its out-parameter");
}

// A find-one getter of an unloaded object: 0, out-parameter untouched.
template <class Def, class Record, class Get>
void CheckFindUnloaded(const Def& def, CComString Record::*field, Get get) {
    Record out;
    out.*field = "sentinel";
    Require(get(def, CComString(""), out) == 0, "an unloaded object found a record");
    Require((out.*field).Compare("sentinel") == 0, "an unloaded object changed an out-parameter");
}

// A list getter: the distinct keys (loaded), or 0 and the list untouched (unloaded).
template <class Def, class Record, class List>
void CheckList(const Def& def, CComString Record::*field, List list) {
    _StringVectorImpl<CComString> out = Sentinel();
    const int found = list(def, out);
    if (!def.IsLoad()) {
        Require(def.Items().empty(), "an unloaded object holds records");
        Require(found == 0 && out == Sentinel(), "an unloaded list getter changed its list");
        return;
    }
    Require(found == 1, "a list getter of a loaded object answered 0");
    Require(out == DistinctKeys(def.Items(), field),
            "a list getter's keys differ from the records'");
}

template <class Def, class Record, class Get>
void CheckFindAny(const Def& def, CComString Record::*field, CComString Record::*other,
                  bool ignoreCase, Get get) {
    if (def.IsLoad())
        CheckFind(def, field, other, ignoreCase, get);
    else
        CheckFindUnloaded<Def, Record>(def, field, get);
}

inline void Layers(const CComString& path) {
    using R = CLayerDef::LayerItem;
    CLayerDef def;
    def.Load(path);
    CheckFindAny(
        def, &R::LayerID, &R::LayerName, true,
        [](const CLayerDef& d, const CComString& k, R& o) { return d.getLayerItem(k, o); });
    CheckFindAny(
        def, &R::LayerName, &R::LayerID, true,
        [](const CLayerDef& d, const CComString& k, R& o) { return d.getLayerItemByName(k, o); });
    // getLayerName answers with the name of the last layer of the identifier.
    const auto& layers = def.Items();
    for (std::size_t i = 0; i < layers.size(); i += Stride(layers.size())) {
        const R& r = layers[i];
        const R* last = nullptr;
        for (const R& candidate : def.Items()) {
            if (candidate.LayerID.CompareNoCase(r.LayerID) == 0) last = &candidate;
        }
        Require(def.getLayerName(r.LayerID) == last->LayerName, "the name of a layer");
    }
    Require(def.getLayerName(MissingKey()).IsEmpty(), "the name of a missing layer");
    CheckList(def, &R::LayerID, [](const CLayerDef& d, _StringVectorImpl<CComString>& l) {
        return d.getAllLayerID(l);
    });
    CheckList(def, &R::GroupName, [](const CLayerDef& d, _StringVectorImpl<CComString>& l) {
        return d.getAllLayerGroup(l);
    });
    // The layers of every group, in file order with repeats.
    for (std::size_t i = 0; i < layers.size(); i += Stride(layers.size())) {
        const R& g = layers[i];
        _StringVectorImpl<CComString> ids = Sentinel(), expected;
        for (const R& r : def.Items()) {
            if (r.GroupName.CompareNoCase(g.GroupName) == 0) expected.push_back(r.LayerID);
        }
        Require(def.getLayerByGroup(g.GroupName, ids) == 1 && ids == expected, "layers by group");
    }
    _StringVectorImpl<CComString> ids = Sentinel();
    const int found = def.getLayerByGroup(MissingKey(), ids);
    Require(def.IsLoad() ? found == 1 && ids.empty() : found == 0 && ids == Sentinel(),
            "layers of a missing group");
}

inline void Entities(const CComString& path) {
    using R = CEntDef::EntItem;
    CEntDef def;
    def.Load(path);
    CheckFindAny(def, &R::Code, &R::Des, false, [](const CEntDef& d, const CComString& k, R& o) {
        return d.getEntItemByCode(k, o);
    });
    CheckFindAny(def, &R::Code, &R::Des, false,
                 [](const CEntDef& d, const CComString& k, R& o) { return d.getEntItem(k, o); });
    CheckFindAny(def, &R::Des, &R::Code, false, [](const CEntDef& d, const CComString& k, R& o) {
        return d.getEntItemByName(k, o);
    });
    CheckList(def, &R::Code, [](const CEntDef& d, _StringVectorImpl<CComString>& l) {
        return d.getAllEntCode(l);
    });
}

inline void EntityAttributes(const CComString& path) {
    using R = CEntAttrDef::AttrEnt;
    CEntAttrDef def;
    def.Load(path);
    CheckFindAny(def, &R::ID, &R::ID, false, [](const CEntAttrDef& d, const CComString& k, R& o) {
        return d.getAttrEnt(k, o);
    });
    CheckList(def, &R::ID, [](const CEntAttrDef& d, _StringVectorImpl<CComString>& l) {
        return d.getAllAttrEntID(l);
    });
}

inline void LayerEntities(const CComString& path) {
    using R = CLayerToEntDef::LayerEntItem;
    CLayerToEntDef def;
    def.Load(path);
    CheckFindAny(
        def, &R::LayerID, &R::LayerID, false,
        [](const CLayerToEntDef& d, const CComString& k, R& o) { return d.getLayerItem(k, o); });
    CheckList(def, &R::LayerID, [](const CLayerToEntDef& d, _StringVectorImpl<CComString>& l) {
        return d.getAllLayerID(l);
    });
}

inline void Subjects(const CComString& path) {
    using R = CCadSubjectDef::CadSubject;
    CCadSubjectDef def;
    def.Load(path);
    CheckFindAny(
        def, &R::ID, &R::ID, false,
        [](const CCadSubjectDef& d, const CComString& k, R& o) { return d.getSubject(k, o); });
    CheckList(def, &R::ID, [](const CCadSubjectDef& d, _StringVectorImpl<CComString>& l) {
        return d.getAllCadSubject(l);
    });
}

inline void Commands(const CComString& path) {
    using R = CCmdEntIdMapDef::CmdMapItem;
    CCmdEntIdMapDef def;
    def.Load(path);
    CheckFindAny(def, &R::EntId, &R::Command, false,
                 [](const CCmdEntIdMapDef& d, const CComString& k, R& o) {
                     return d.getCmdItemByEntId(k, o);
                 });
    CheckFindAny(def, &R::Command, &R::EntId, true,
                 [](const CCmdEntIdMapDef& d, const CComString& k, R& o) {
                     return d.GetItemByCmdName(k, o);
                 });
    // GetAllCmdName adds to the list without emptying it first.
    _StringVectorImpl<CComString> names = Sentinel();
    const int found = def.GetAllCmdName(names);
    _StringVectorImpl<CComString> expected = Sentinel();
    for (const CComString& c : DistinctKeys(def.Items(), &R::Command)) {
        if (c.CompareNoCase("sentinel") != 0) expected.push_back(c);
    }
    Require(found == (def.IsLoad() ? 1 : 0) && names == expected, "command names");
}

inline void Checks(const CComString& path) {
    using R = CCheckItemDef::CheckType;
    CCheckItemDef def;
    def.Load(path);
    CheckFindAny(
        def, &R::Title, &R::Title, false,
        [](const CCheckItemDef& d, const CComString& k, R& o) { return d.getCheckType(k, o); });
    CheckList(def, &R::Title, [](const CCheckItemDef& d, _StringVectorImpl<CComString>& l) {
        return d.getAllCheckType(l);
    });
}

inline void Logic(const CComString& path) {
    using R = CEntLogicDef::LogicItem;
    CEntLogicDef def;
    def.Load(path);
    CheckFindAny(
        def, &R::ID, &R::Message, false,
        [](const CEntLogicDef& d, const CComString& k, R& o) { return d.getLogicItem(k, o); });
    CheckList(def, &R::ID, [](const CEntLogicDef& d, _StringVectorImpl<CComString>& l) {
        return d.getAllLogicID(l);
    });
}

inline void GisLayers(const CComString& path) {
    using R = CGisLayerDef::LayerItem;
    CGisLayerDef def;
    def.Load(path);
    CheckFindAny(
        def, &R::Code, &R::AttrCode, false,
        [](const CGisLayerDef& d, const CComString& k, R& o) { return d.getLayerItem(k, o); });
    // getLayerAttrCode answers with the attribute code of the first layer of the code.
    const auto& layers = def.Items();
    for (std::size_t i = 0; i < layers.size(); i += Stride(layers.size())) {
        const R& r = layers[i];
        const R* first = nullptr;
        for (const R& candidate : def.Items()) {
            if (!first && candidate.Code.Compare(r.Code) == 0) first = &candidate;
        }
        CString code("sentinel");
        Require(def.getLayerAttrCode(r.Code, code) == 1 && code == first->AttrCode.c_str(),
                "the attribute code of a GIS layer");
    }
    CString code("sentinel");
    Require(def.getLayerAttrCode(MissingKey(), code) == 0 && code == "sentinel",
            "the attribute code of a missing GIS layer");
    CheckList(def, &R::Code, [](const CGisLayerDef& d, _StringVectorImpl<CComString>& l) {
        return d.getAllLayerID(l);
    });
}

inline void GisAttributes(const CComString& path) {
    using R = CGisEntAttrDef::AttrEnt;
    CGisEntAttrDef def;
    def.Load(path);
    CheckFindAny(
        def, &R::ID, &R::ID, false,
        [](const CGisEntAttrDef& d, const CComString& k, R& o) { return d.getAttrEntItem(k, o); });
    CheckList(def, &R::ID, [](const CGisEntAttrDef& d, _StringVectorImpl<CComString>& l) {
        return d.getAllAttrID(l);
    });
}

inline void CadToGis(const CComString& path) {
    using R = CCADtoGISDef::CADToGISLayerItem;
    CCADtoGISDef def;
    def.Load(path);
    CheckFindAny(def, &R::CADEntityCode, &R::GISLayerCode, false,
                 [](const CCADtoGISDef& d, const CComString& k, R& o) {
                     return d.getCADToGISLayerItem(k, o);
                 });
    CheckFindAny(def, &R::GISLayerCode, &R::CADEntityCode, false,
                 [](const CCADtoGISDef& d, const CComString& k, R& o) {
                     return d.getCADToGISLayerItemByLayerCode(k, o);
                 });
    CheckFindAny(def, &R::GISLayerCode, &R::CADEntityCode, false,
                 [](const CCADtoGISDef& d, const CComString& k, R& o) {
                     return d.getCADToGISLayerItemFE(k, o);
                 });
    CheckList(def, &R::CADEntityCode, [](const CCADtoGISDef& d, _StringVectorImpl<CComString>& l) {
        return d.getAllCADEntityCode(l);
    });
}

/// Loads the file at path into a fresh object of each of the eleven classes and checks every
/// getter's answers against the records.
inline void LoadAndAskAll(const CComString& path) {
    Layers(path);
    Entities(path);
    EntityAttributes(path);
    LayerEntities(path);
    Subjects(path);
    Commands(path);
    Checks(path);
    Logic(path);
    GisLayers(path);
    GisAttributes(path);
    CadToGis(path);
}

}  // namespace load_all
