// The indexes and precomputed listings change no answer. Every lookup of every description (each
// find-one lookup of a file's records, each listing, each group), asked through a Standard and
// through the plain scan that the description gives, answers with the same record or the same
// list. Every getter of the definition classes answers as the scan of its lookup on loaded,
// copied, assigned and unloaded objects, with the same return value and out-parameters. Keys
// hit, miss and come in other letter case, on standards full of repeated keys. The facade's
// queries, which join two files, answer as the same queries written from the scans, checked in
// a child process.

#include <gtest/gtest.h>

#include <cadxmlcfg/cadxmlcfg.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "support/LiteralScan.h"
#include "support/RecordPrint.h"
#include "support/StandardGenerator.h"
#include "support/TempDir.h"

namespace {

using cadxmlcfg::FieldDescription;
using cadxmlcfg::FileDescription;
using cadxmlcfg::LookupDescription;
using literal::List;
using testing_support::DescriptionOf;
using testing_support::LoadedStandard;
using testing_support::StandardShape;
using testing_support::TempDir;

// The return value and the out-parameters of one call, every field of every value in the form
// that shows any difference.
template <class... Out>
std::string Answer(int rc, const Out&... out) {
    std::string s = "rc=" + std::to_string(rc);
    ((s += " " + testing_support::Exact(out)), ...);
    return s;
}

// The two answers from a little before their first difference, so that a long listing shows
// where it goes wrong.
std::string Difference(const std::string& got, const std::string& want) {
    std::size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
    const std::size_t from = at > 80 ? at - 80 : 0;
    const auto part = [from](const std::string& s) {
        return (from ? "..." : "") + s.substr(std::min(from, s.size()), 240);
    };
    return "\n  library: " + part(got) + "\n  scan:    " + part(want);
}

std::string SwapCase(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// What to ask for a key field: every value as written and in other letter case, each with a
// trailing blank (never a hit), the empty key and one that no record has.
template <class Records>
std::vector<std::string> KeysOf(const Records& records, const FieldDescription& field) {
    std::vector<std::string> keys = {"", "<no such key>"};
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::string& k = field.text(records.at(i))->str();
        keys.push_back(k);
        keys.push_back(SwapCase(k));
        keys.push_back(k + " ");
    }
    return keys;
}

// A caller's list with content of its own: a list getter that empties it must drop it, and
// GetAllCmdName, which keeps it, must not list again what it holds, here every third value of
// the field in other letter case.
template <class Records>
List Previous(const Records& records, const FieldDescription& field) {
    List list = {CComString("<previous>")};
    for (std::size_t i = 0; i < records.size(); i += 3)
        list.push_back(CComString(SwapCase(field.text(records.at(i))->str())));
    return list;
}

// The records of one definition of a standard, as its RecordAt gives them, and the position of
// a record among them.
class StandardRecords {
  public:
    StandardRecords(cadxmlcfg::Standard& standard, const FileDescription& file) {
        for (std::size_t i = 0, n = standard.RecordCount(file); i < n; ++i) {
            m_records.push_back(standard.RecordAt(file, i));
            m_position[m_records.back()] = i;
        }
    }
    std::size_t size() const { return m_records.size(); }
    const void* at(std::size_t i) const { return m_records[i]; }

    std::string Position(const void* record) const {
        if (!record) return "none";
        const auto it = m_position.find(record);
        return it == m_position.end() ? "a record not among the file's"
                                      : "record " + std::to_string(it->second);
    }
    std::string Position(std::size_t at) const {
        return at == literal::npos ? "none" : "record " + std::to_string(at);
    }

  private:
    std::vector<const void*> m_records;
    std::map<const void*, std::size_t> m_position;
};

struct Case {
    const char* name;
    StandardShape shape;
};

const Case kStandards[] = {
    {"layer attributes, attribute-set elements", {300, 4, 7, true, false}},
    {"layer elements, attribute-set attributes", {250, 3, 11, false, true}},
};

// Every lookup of every description of the standard in dir, through the Standard and through
// the scan of the Standard's own records; reports at most a few differences a lookup. A
// nested lookup answers only inside the facade queries, checked below with them.
void ExpectEveryLookupAnswersAsTheScan(const std::string& dir) {
    cadxmlcfg::Standard standard{CComString(dir.c_str())};
    for (const FileDescription* file : cadxmlcfg::Descriptions()) {
        const StandardRecords records(standard, *file);
        const bool loaded = standard.State(*file).loaded;
        for (const LookupDescription& lookup : file->lookups) {
            if (lookup.nested) continue;
            const literal::Lookup l = literal::Resolve(*file, lookup);
            int differences = 0;
            const auto check = [&](const std::string& key, const std::string& got,
                                   const std::string& want) {
                if (got == want) return;
                if (++differences <= 3)
                    ADD_FAILURE() << file->name << ", " << lookup.getter << "(\"" << key << "\")"
                                  << Difference(got, want);
            };
            const bool keyed = lookup.kind != LookupDescription::Kind::Listing;
            const std::vector<std::string> keys =
                keyed ? KeysOf(records, *l.field) : std::vector<std::string>{""};
            for (const std::string& k : keys) {
                const CComString key(k);
                if (lookup.kind == LookupDescription::Kind::FindOne) {
                    check(k, records.Position(standard.Find(*file, lookup, key)),
                          records.Position(literal::FindAt(records, l, key)));
                    continue;
                }
                const FieldDescription& listed = keyed ? *l.value : *l.field;
                List got = Previous(records, listed), want = got;
                const int rc = standard.List(*file, lookup, key, got);
                const int wantRc = keyed ? literal::Filter(records, loaded, l, key, want)
                                         : literal::ListAll(records, loaded, l, want);
                check(k, Answer(rc, got), Answer(wantRc, want));
            }
            EXPECT_EQ(differences, 0) << file->name << ", " << lookup.getter;
        }
    }
}

TEST(IndexEquivalence, EveryLookupOfEveryDescriptionAnswersAsThePlainScan) {
    for (const Case& c : kStandards) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        testing_support::WriteStandard(dir.path(), c.shape);
        ExpectEveryLookupAnswersAsTheScan(dir.path());
    }
    SCOPED_TRACE("no files");
    const TempDir empty;
    ExpectEveryLookupAnswersAsTheScan(empty.path());
}

// The getters of the definition classes.

// The lookup of a getter in its class's description.
template <class Def>
literal::Lookup LookupOf(const char* getter) {
    return literal::Resolve(DescriptionOf<Def>(), getter);
}

template <class Def>
std::vector<std::string> KeysFor(const Def& def, const char* getter) {
    return KeysOf(literal::Items{def.Items()}, *LookupOf<Def>(getter).field);
}

template <class Def>
List PreviousFor(const Def& def, const char* getter, bool listsValues = false) {
    const literal::Lookup l = LookupOf<Def>(getter);
    return Previous(literal::Items{def.Items()}, listsValues ? *l.value : *l.field);
}

// An out-record that no answer can equal by chance, with nested lists that a hit must replace.
template <class Def>
auto Untouched(const Def& def, const char* getter) {
    const auto& records = def.Items();
    auto r = records.empty() ? typename std::decay_t<decltype(records)>::value_type()
                             : records[records.size() / 2];
    LookupOf<Def>(getter).field->assign(&r, CComString("<untouched>"));
    return r;
}

// The getter's name in a row's name, "Class::getter".
const char* GetterIn(const char* name) { return std::strstr(name, "::") + 2; }

// One getter: the keys to ask, its answer through the library on a standard, and the answer of
// the plain scan on the standard the keys were taken from.
struct Row {
    std::string name;
    std::function<std::vector<std::string>(const LoadedStandard&)> keys;
    std::function<std::string(const LoadedStandard&, const CComString&)> indexed;
    std::function<std::string(const LoadedStandard&, const CComString&)> literal;
};

// A find-one getter and the scan of its lookup: by default the lookup of its own name.
template <class Def, class Record>
Row FindRow(const char* name, Def LoadedStandard::*def,
            int (Def::*getter)(const CComString&, Record&) const, const char* lookup = nullptr) {
    if (!lookup) lookup = GetterIn(name);
    return Row{name, [=](const LoadedStandard& s) { return KeysFor(s.*def, lookup); },
               [=](const LoadedStandard& s, const CComString& key) {
                   Record out = Untouched(s.*def, lookup);
                   const int rc = ((s.*def).*getter)(key, out);
                   return Answer(rc, out);
               },
               [=](const LoadedStandard& s, const CComString& key) {
                   Record out = Untouched(s.*def, lookup);
                   const int rc = literal::Find(s.*def, lookup, key, out);
                   return Answer(rc, out);
               }};
}

template <class Def>
Row ListRow(const char* name, Def LoadedStandard::*def, int (Def::*getter)(List&) const,
            bool emptiesFirst) {
    const char* lookup = GetterIn(name);
    return Row{name, [](const LoadedStandard&) { return std::vector<std::string>{""}; },
               [=](const LoadedStandard& s, const CComString&) {
                   List out = PreviousFor(s.*def, lookup);
                   const int rc = ((s.*def).*getter)(out);
                   return Answer(rc, out);
               },
               [=](const LoadedStandard& s, const CComString&) {
                   List out = PreviousFor(s.*def, lookup);
                   const int rc = emptiesFirst ? literal::ListAll(s.*def, lookup, out)
                                               : literal::AppendAll(s.*def, lookup, out);
                   return Answer(rc, out);
               }};
}

std::vector<Row> Rows() {
    using S = LoadedStandard;
    return {
        FindRow("CLayerDef::getLayerItem", &S::layers, &CLayerDef::getLayerItem),
        FindRow("CLayerDef::getLayerItemByName", &S::layers, &CLayerDef::getLayerItemByName),
        Row{"CLayerDef::getLayerName", [](const S& s) { return KeysFor(s.layers, "getLayerName"); },
            [](const S& s, const CComString& key) { return Answer(1, s.layers.getLayerName(key)); },
            [](const S& s, const CComString& key) {
                const auto* layer = literal::FindRecord(s.layers, "getLayerName", key);
                return Answer(1, layer ? layer->LayerName : CComString());
            }},
        ListRow("CLayerDef::getAllLayerID", &S::layers, &CLayerDef::getAllLayerID, true),
        ListRow("CLayerDef::getAllLayerGroup", &S::layers, &CLayerDef::getAllLayerGroup, true),
        Row{"CLayerDef::getLayerByGroup",
            [](const S& s) { return KeysFor(s.layers, "getLayerByGroup"); },
            [](const S& s, const CComString& key) {
                List out = PreviousFor(s.layers, "getLayerByGroup", true);
                const int rc = s.layers.getLayerByGroup(key, out);
                return Answer(rc, out);
            },
            [](const S& s, const CComString& key) {
                List out = PreviousFor(s.layers, "getLayerByGroup", true);
                const int rc = literal::Filter(s.layers, "getLayerByGroup", key, out);
                return Answer(rc, out);
            }},

        FindRow("CEntDef::getEntItemByCode", &S::ents, &CEntDef::getEntItemByCode),
        FindRow("CEntDef::getEntItem", &S::ents, &CEntDef::getEntItem, "getEntItemByCode"),
        FindRow("CEntDef::getEntItemByName", &S::ents, &CEntDef::getEntItemByName),
        ListRow("CEntDef::getAllEntCode", &S::ents, &CEntDef::getAllEntCode, true),

        FindRow("CEntAttrDef::getAttrEnt", &S::entAttrs, &CEntAttrDef::getAttrEnt),
        ListRow("CEntAttrDef::getAllAttrEntID", &S::entAttrs, &CEntAttrDef::getAllAttrEntID, true),

        FindRow("CLayerToEntDef::getLayerItem", &S::layerToEnts, &CLayerToEntDef::getLayerItem),
        ListRow("CLayerToEntDef::getAllLayerID", &S::layerToEnts, &CLayerToEntDef::getAllLayerID,
                true),

        FindRow("CCadSubjectDef::getSubject", &S::subjects, &CCadSubjectDef::getSubject),
        ListRow("CCadSubjectDef::getAllCadSubject", &S::subjects, &CCadSubjectDef::getAllCadSubject,
                true),

        FindRow("CCmdEntIdMapDef::getCmdItemByEntId", &S::commands,
                &CCmdEntIdMapDef::getCmdItemByEntId),
        FindRow("CCmdEntIdMapDef::GetItemByCmdName", &S::commands,
                &CCmdEntIdMapDef::GetItemByCmdName),
        ListRow("CCmdEntIdMapDef::GetAllCmdName", &S::commands, &CCmdEntIdMapDef::GetAllCmdName,
                false),

        FindRow("CCheckItemDef::getCheckType", &S::checks, &CCheckItemDef::getCheckType),
        ListRow("CCheckItemDef::getAllCheckType", &S::checks, &CCheckItemDef::getAllCheckType,
                true),

        FindRow("CEntLogicDef::getLogicItem", &S::logic, &CEntLogicDef::getLogicItem),
        ListRow("CEntLogicDef::getAllLogicID", &S::logic, &CEntLogicDef::getAllLogicID, true),

        FindRow("CGisLayerDef::getLayerItem", &S::gisLayers, &CGisLayerDef::getLayerItem),
        Row{"CGisLayerDef::getLayerAttrCode",
            [](const S& s) { return KeysFor(s.gisLayers, "getLayerItem"); },
            [](const S& s, const CComString& key) {
                CString out("<untouched>");
                const int rc = s.gisLayers.getLayerAttrCode(key, out);
                return Answer(rc, out);
            },
            [](const S& s, const CComString& key) {
                CString out("<untouched>");
                const int rc = literal::LayerAttrCode(s.gisLayers, key, out);
                return Answer(rc, out);
            }},
        ListRow("CGisLayerDef::getAllLayerID", &S::gisLayers, &CGisLayerDef::getAllLayerID, true),

        FindRow("CGisEntAttrDef::getAttrEntItem", &S::gisAttrs, &CGisEntAttrDef::getAttrEntItem),
        ListRow("CGisEntAttrDef::getAllAttrID", &S::gisAttrs, &CGisEntAttrDef::getAllAttrID, true),

        FindRow("CCADtoGISDef::getCADToGISLayerItem", &S::cadToGis,
                &CCADtoGISDef::getCADToGISLayerItem),
        FindRow("CCADtoGISDef::getCADToGISLayerItemByLayerCode", &S::cadToGis,
                &CCADtoGISDef::getCADToGISLayerItemByLayerCode),
        FindRow("CCADtoGISDef::getCADToGISLayerItemFE", &S::cadToGis,
                &CCADtoGISDef::getCADToGISLayerItemFE, "getCADToGISLayerItemByLayerCode"),
        ListRow("CCADtoGISDef::getAllCADEntityCode", &S::cadToGis,
                &CCADtoGISDef::getAllCADEntityCode, true),
    };
}

// Asks every key of every row of the plain scan on `reference` and of the library on each of
// `asked` (the reference itself, copies of it, objects assigned from it); reports at most a few
// differences a row.
void ExpectSameAnswers(const LoadedStandard& reference,
                       const std::vector<std::pair<const char*, const LoadedStandard*>>& asked) {
    for (const Row& row : Rows()) {
        for (const auto& [what, standard] : asked) {
            int differences = 0;
            for (const std::string& k : row.keys(reference)) {
                const CComString key(k);
                const std::string got = row.indexed(*standard, key);
                const std::string want = row.literal(reference, key);
                if (got == want) continue;
                if (++differences <= 3)
                    ADD_FAILURE() << what << ", " << row.name << "(\"" << k << "\")"
                                  << Difference(got, want);
            }
            EXPECT_EQ(differences, 0) << what << ", " << row.name;
        }
    }
}

TEST(IndexEquivalence, EveryGetterAnswersAsThePlainScanOnLoadedCopiedAndAssignedObjects) {
    for (const Case& c : kStandards) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        testing_support::WriteStandard(dir.path(), c.shape);
        TempDir other;
        testing_support::WriteStandard(other.path(), StandardShape{50, 2, 99, true, true});

        LoadedStandard loaded;
        ASSERT_TRUE(loaded.Load(dir.path()));

        // A copy answers through its own keys after its source is gone; so does an object that
        // held another standard before it was assigned.
        auto source = std::make_unique<LoadedStandard>();
        ASSERT_TRUE(source->Load(dir.path()));
        const LoadedStandard copied(*source);
        LoadedStandard assigned;
        ASSERT_TRUE(assigned.Load(other.path()));
        assigned = *source;
        source.reset();
        ExpectSameAnswers(loaded,
                          {{"loaded", &loaded}, {"copied", &copied}, {"assigned", &assigned}});
    }
}

TEST(IndexEquivalence, UnloadedObjectsAnswerAsThePlainScan) {
    const LoadedStandard unloaded;
    ExpectSameAnswers(unloaded, {{"unloaded", &unloaded}});
}

// Pairs of a record's key (of the outer lookup) and a nested record's key (of the nested
// lookup) to ask a query of a second key inside a found record: every nested value of every
// record, as written and in other letter case, and one that no record has.
template <class Def>
std::vector<std::pair<std::string, std::string>> PairsFor(const Def& def, const char* outer,
                                                          const char* nested) {
    const literal::Lookup o = LookupOf<Def>(outer), n = LookupOf<Def>(nested);
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& r : def.Items()) {
        const literal::NestedOf list{*o.level, &r};
        const std::string& key = o.field->text(&r)->str();
        pairs.emplace_back(key, "<no such field>");
        pairs.emplace_back(SwapCase(key), list.size() ? n.field->text(list.at(0))->str() : "");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string& inner = n.field->text(list.at(i))->str();
            pairs.emplace_back(key, inner);
            pairs.emplace_back(key, SwapCase(inner));
        }
    }
    return pairs;
}

// The facade's queries against the same queries written as scans over the facade's own
// records. Prints every difference and returns how many there were.
int FacadeDifferences() {
    namespace lit = literal::facade;
    const literal::Defs d{CADXmlCfg::LayerDef(),    CADXmlCfg::EntDef(),
                          CADXmlCfg::AttrDef(),     CADXmlCfg::LayerToEntDef(),
                          CADXmlCfg::GisLayerDef(), CADXmlCfg::GisEntAttrDef(),
                          CADXmlCfg::CADtoGISDef()};
    int differences = 0;
    for (const int loaded :
         {d.layers.IsLoad(), d.ents.IsLoad(), d.entAttrs.IsLoad(), d.layerToEnts.IsLoad(),
          d.gisLayers.IsLoad(), d.gisAttrs.IsLoad(), d.cadToGis.IsLoad()}) {
        if (!loaded) {
            std::fprintf(stderr, "a definition of the generated standard did not load\n");
            return 1;
        }
    }
    const auto check = [&](const char* query, const std::string& key, const std::string& got,
                           const std::string& want) {
        if (got == want) return;
        if (++differences <= 20)
            std::fprintf(stderr, "%s(%s)%s\n", query, key.c_str(), Difference(got, want).c_str());
    };

    {
        CStringArray got, want;
        got.Add("<previous>");
        want.Add("<previous>");
        check("getAllLayerGroup", "", Answer(CADXmlCfg::getAllLayerGroup(got), got),
              Answer(lit::getAllLayerGroup(d, want), want));
        check("getCurEntityClass", "", Answer(CADXmlCfg::getCurEntityClass(got), got),
              Answer(lit::getCurEntityClass(d, want), want));
    }
    for (const std::string& k : KeysFor(d.layers, "getLayerByGroup")) {
        CStringArray got, want;
        check("getLayerByGroup", k, Answer(CADXmlCfg::getLayerByGroup(k.c_str(), got), got),
              Answer(lit::getLayerByGroup(d, k.c_str(), want), want));
    }
    for (const std::string& k : KeysFor(d.layers, "getLayerItemByName")) {
        CLayerDef::LayerItem got = Untouched(d.layers, "getLayerItemByName");
        CLayerDef::LayerItem want = got;
        check("getLayerDefByName", k, Answer(CADXmlCfg::getLayerDefByName(k.c_str(), got), got),
              Answer(lit::getLayerDefByName(d, k.c_str(), want), want));
    }
    for (const std::string& k : KeysFor(d.layers, "getLayerItem")) {
        CLayerDef::LayerItem got = Untouched(d.layers, "getLayerItem");
        CLayerDef::LayerItem want = got;
        check("getLayerDefByCode", k, Answer(CADXmlCfg::getLayerDefByCode(k.c_str(), got), got),
              Answer(lit::getLayerDefByCode(d, k.c_str(), want), want));
    }

    using StringQuery = int (*)(CString, CString&);
    using LiteralStringQuery = int (*)(const literal::Defs&, const CString&, CString&);
    struct StringRow {
        const char* name;
        StringQuery facade;
        LiteralStringQuery scan;
        std::vector<std::string> keys;
    };
    const std::vector<StringRow> stringRows = {
        {"getEntityDesByCode", CADXmlCfg::getEntityDesByCode, lit::getEntityDesByCode,
         KeysFor(d.ents, "getEntItemByCode")},
        {"getEntityCodeByDes", CADXmlCfg::getEntityCodeByDes, lit::getEntityCodeByDes,
         KeysFor(d.ents, "getEntItemByName")},
        {"getCadAttrCodebyCode", CADXmlCfg::getCadAttrCodebyCode, lit::getCadAttrCodebyCode,
         KeysFor(d.ents, "getEntItemByCode")},
        {"getEntityLayerByCode", CADXmlCfg::getEntityLayerByCode, lit::getEntityLayerByCode,
         KeysFor(d.ents, "getEntItemByCode")},
        {"code2AttrCode", CADXmlCfg::code2AttrCode, lit::code2AttrCode,
         KeysFor(d.gisLayers, "getLayerItem")},
        {"getGISLayerCode", CADXmlCfg::getGISLayerCode, lit::getGISLayerCode,
         KeysFor(d.cadToGis, "getCADToGISLayerItemByLayerCode")},
        {"CAD2GisLayer", CADXmlCfg::CAD2GisLayer, lit::CAD2GisLayer,
         KeysFor(d.cadToGis, "getCADToGISLayerItemByLayerCode")},
    };
    for (const StringRow& row : stringRows) {
        for (const std::string& k : row.keys) {
            CString got("<untouched>"), want("<untouched>");
            check(row.name, k, Answer(row.facade(k.c_str(), got), got),
                  Answer(row.scan(d, k.c_str(), want), want));
        }
    }

    for (const std::string& k : KeysFor(d.layerToEnts, "getLayerItem")) {
        CStringArray gotCodes, gotDes, wantCodes, wantDes;
        gotCodes.Add("<previous>");
        wantCodes.Add("<previous>");
        const int gotRc = CADXmlCfg::getEntityTypeByLayer(k.c_str(), gotCodes, gotDes);
        const int wantRc = lit::getEntityTypeByLayer(d, k.c_str(), wantCodes, wantDes);
        check("getEntityTypeByLayer", k, Answer(gotRc, gotCodes, gotDes),
              Answer(wantRc, wantCodes, wantDes));
    }
    for (const std::string& k : KeysFor(d.entAttrs, "getAttrEnt")) {
        std::vector<CEntAttrDef::AttrItem> got(1), want(1);
        check("getEntityAttrDefByCode", k,
              Answer(CADXmlCfg::getEntityAttrDefByCode(k.c_str(), got), got),
              Answer(lit::getEntityAttrDefByCode(d, k.c_str(), want), want));
    }
    for (const std::string& k : KeysFor(d.gisLayers, "getLayerItem")) {
        CGisLayerDef::LayerItem got = Untouched(d.gisLayers, "getLayerItem");
        CGisLayerDef::LayerItem want = got;
        check("getGisLayerDef", k, Answer(CADXmlCfg::getGisLayerDef(k.c_str(), got), got),
              Answer(lit::getGisLayerDef(d, k.c_str(), want), want));
        std::vector<CGisEntAttrDef::AttrItem> gotItems(1), wantItems(1);
        check("getGisLayerAttrDef", k,
              Answer(CADXmlCfg::getGisLayerAttrDef(k.c_str(), gotItems), gotItems),
              Answer(lit::getGisLayerAttrDef(d, k.c_str(), wantItems), wantItems));
    }
    for (const std::string& k : KeysFor(d.cadToGis, "getCADToGISLayerItem")) {
        std::vector<CCADtoGISDef::AttrItem> got(1), want(1);
        check("getEntityGISAttrMap", k, Answer(CADXmlCfg::getEntityGISAttrMap(k.c_str(), got), got),
              Answer(lit::getEntityGISAttrMap(d, k.c_str(), want), want));
    }

    // Queries of a second key inside a found record: the nested lookups.
    for (const auto& [set, attr] : PairsFor(d.entAttrs, "getAttrEnt", "getFieldAttrDef")) {
        CEntAttrDef::AttrItem got, want;
        got.ID = want.ID = "<untouched>";
        check("getFieldAttrDef", set + "," + attr,
              Answer(CADXmlCfg::getFieldAttrDef(set.c_str(), attr.c_str(), got), got),
              Answer(lit::getFieldAttrDef(d, set.c_str(), attr.c_str(), want), want));
    }
    using FieldQuery = int (*)(CString, CString, CString&);
    using LiteralFieldQuery =
        int (*)(const literal::Defs&, const CString&, const CString&, CString&);
    const auto mappingPairs =
        PairsFor(d.cadToGis, "getCADToGISLayerItemByLayerCode", "getCadFCodeByGisFCode");
    const auto fieldRows = {
        std::make_tuple("getGisFieldCodeByName", FieldQuery(CADXmlCfg::getGisFieldCodeByName),
                        LiteralFieldQuery(lit::getGisFieldCodeByName),
                        PairsFor(d.gisAttrs, "getAttrEntItem", "getGisFieldCodeByName")),
        std::make_tuple("getGisFieldNameByCode", FieldQuery(CADXmlCfg::getGisFieldNameByCode),
                        LiteralFieldQuery(lit::getGisFieldNameByCode),
                        PairsFor(d.gisAttrs, "getAttrEntItem", "getGisFieldNameByCode")),
        std::make_tuple("getCadFCodeByGisFCode", FieldQuery(CADXmlCfg::getCadFCodeByGisFCode),
                        LiteralFieldQuery(lit::getCadFCodeByGisFCode), mappingPairs),
    };
    for (const auto& [name, facadeQuery, scan, pairs] : fieldRows) {
        for (const auto& [outer, inner] : pairs) {
            CString got("<untouched>"), want("<untouched>");
            check(name, outer + "," + inner,
                  Answer(facadeQuery(outer.c_str(), inner.c_str(), got), got),
                  Answer(scan(d, outer.c_str(), inner.c_str(), want), want));
        }
    }
    for (const auto& [layer, field] : mappingPairs) {
        check("IsGisFieldNatrueAttr", layer + "," + field,
              Answer(CADXmlCfg::IsGisFieldNatrueAttr(layer.c_str(), field.c_str())),
              Answer(lit::IsGisFieldNatrueAttr(d, layer.c_str(), field.c_str())));
    }
    return differences;
}

TEST(IndexEquivalenceDeathTest, FacadeQueriesAnswerAsThePlainScan) {
    // The facade's objects live as long as the process: only the child loads them.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int differences = -1;
            {
                TempDir dir;
                testing_support::WriteStandard(dir.path(), StandardShape{300, 4, 5, true, false});
                ::setenv("CADXMLCFG_DIR", dir.path().c_str(), 1);
                differences = FacadeDifferences();
            }
            std::fflush(stderr);
            std::_Exit(differences == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
