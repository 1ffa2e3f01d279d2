// The indexes and precomputed listings change no answer: every find-one getter and every listing
// of every definition class, asked through the library and through a plain scan of the same
// records, gives the same return value and leaves every out-parameter the same, for keys that
// hit, keys that miss and keys in other letter case, on standards full of repeated keys. So do
// the facade's queries, checked in a child process.

#include <gtest/gtest.h>

#include <cadxmlcfg/cadxmlcfg.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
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

using literal::List;
using literal::Match;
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
template <class Records, class Field>
std::vector<std::string> KeysOf(const Records& records, Field field) {
    std::vector<std::string> keys = {"", "<no such key>"};
    for (const auto& r : records) {
        const std::string& k = (r.*field).str();
        keys.push_back(k);
        keys.push_back(SwapCase(k));
        keys.push_back(k + " ");
    }
    return keys;
}

// An out-record that no answer can equal by chance, with nested lists that a hit must replace.
template <class Def, class Record>
Record Untouched(const Def& def, CComString Record::*field) {
    const auto& records = def.Items();
    Record r = records.empty() ? Record() : records[records.size() / 2];
    r.*field = "<untouched>";
    return r;
}

// A caller's list with content of its own: a list getter that empties it must drop it, and
// GetAllCmdName, which keeps it, must not list again what it holds, here every third
// identifier in other letter case.
template <class Def, class Record>
List Previous(const Def& def, CComString Record::*field) {
    const auto& records = def.Items();
    List list = {CComString("<previous>")};
    for (std::size_t i = 0; i < records.size(); i += 3)
        list.push_back(CComString(SwapCase((records[i].*field).str())));
    return list;
}

// One getter: the keys to ask, its answer through the library on a standard, and the answer of
// the plain scan on the standard the keys were taken from.
struct Row {
    std::string name;
    std::function<std::vector<std::string>(const LoadedStandard&)> keys;
    std::function<std::string(const LoadedStandard&, const CComString&)> indexed;
    std::function<std::string(const LoadedStandard&, const CComString&)> literal;
};

template <class Def, class Record>
Row FindRow(const char* name, Def LoadedStandard::*def,
            int (Def::*getter)(const CComString&, Record&) const, CComString Record::*field,
            Match match) {
    return Row{name, [=](const LoadedStandard& s) { return KeysOf((s.*def).Items(), field); },
               [=](const LoadedStandard& s, const CComString& key) {
                   Record out = Untouched(s.*def, field);
                   const int rc = ((s.*def).*getter)(key, out);
                   return Answer(rc, out);
               },
               [=](const LoadedStandard& s, const CComString& key) {
                   Record out = Untouched(s.*def, field);
                   const int rc = literal::FindFirst(s.*def, field, match, key, out);
                   return Answer(rc, out);
               }};
}

template <class Def, class Record>
Row ListRow(const char* name, Def LoadedStandard::*def, int (Def::*getter)(List&) const,
            CComString Record::*field, bool emptiesFirst) {
    return Row{name, [](const LoadedStandard&) { return std::vector<std::string>{""}; },
               [=](const LoadedStandard& s, const CComString&) {
                   List out = Previous(s.*def, field);
                   const int rc = ((s.*def).*getter)(out);
                   return Answer(rc, out);
               },
               [=](const LoadedStandard& s, const CComString&) {
                   List out = Previous(s.*def, field);
                   const int rc = emptiesFirst ? literal::ListAll(s.*def, field, out)
                                               : literal::AppendAll(s.*def, field, out);
                   return Answer(rc, out);
               }};
}

std::vector<Row> Rows() {
    using S = LoadedStandard;
    using Layer = CLayerDef::LayerItem;
    using Ent = CEntDef::EntItem;
    using Mapping = CCADtoGISDef::CADToGISLayerItem;
    return {
        FindRow("CLayerDef::getLayerItem", &S::layers, &CLayerDef::getLayerItem, &Layer::LayerID,
                Match::NoCase),
        FindRow("CLayerDef::getLayerItemByName", &S::layers, &CLayerDef::getLayerItemByName,
                &Layer::LayerName, Match::NoCase),
        Row{"CLayerDef::getLayerName",
            [](const S& s) { return KeysOf(literal::Records(s.layers), &Layer::LayerID); },
            [](const S& s, const CComString& key) { return Answer(1, s.layers.getLayerName(key)); },
            [](const S& s, const CComString& key) {
                return Answer(1, literal::LastValue(s.layers, &Layer::LayerID, Match::NoCase, key,
                                                    &Layer::LayerName));
            }},
        ListRow("CLayerDef::getAllLayerID", &S::layers, &CLayerDef::getAllLayerID, &Layer::LayerID,
                true),
        ListRow("CLayerDef::getAllLayerGroup", &S::layers, &CLayerDef::getAllLayerGroup,
                &Layer::GroupName, true),
        Row{"CLayerDef::getLayerByGroup",
            [](const S& s) { return KeysOf(literal::Records(s.layers), &Layer::GroupName); },
            [](const S& s, const CComString& key) {
                List out = Previous(s.layers, &Layer::LayerID);
                const int rc = s.layers.getLayerByGroup(key, out);
                return Answer(rc, out);
            },
            [](const S& s, const CComString& key) {
                List out = Previous(s.layers, &Layer::LayerID);
                const int rc = literal::Filter(s.layers, &Layer::GroupName, Match::NoCase, key,
                                               &Layer::LayerID, out);
                return Answer(rc, out);
            }},

        FindRow("CEntDef::getEntItemByCode", &S::ents, &CEntDef::getEntItemByCode, &Ent::Code,
                Match::Exact),
        FindRow("CEntDef::getEntItem", &S::ents, &CEntDef::getEntItem, &Ent::Code, Match::Exact),
        FindRow("CEntDef::getEntItemByName", &S::ents, &CEntDef::getEntItemByName, &Ent::Des,
                Match::Exact),
        ListRow("CEntDef::getAllEntCode", &S::ents, &CEntDef::getAllEntCode, &Ent::Code, true),

        FindRow("CEntAttrDef::getAttrEnt", &S::entAttrs, &CEntAttrDef::getAttrEnt,
                &CEntAttrDef::AttrEnt::ID, Match::Exact),
        ListRow("CEntAttrDef::getAllAttrEntID", &S::entAttrs, &CEntAttrDef::getAllAttrEntID,
                &CEntAttrDef::AttrEnt::ID, true),

        FindRow("CLayerToEntDef::getLayerItem", &S::layerToEnts, &CLayerToEntDef::getLayerItem,
                &CLayerToEntDef::LayerEntItem::LayerID, Match::Exact),
        ListRow("CLayerToEntDef::getAllLayerID", &S::layerToEnts, &CLayerToEntDef::getAllLayerID,
                &CLayerToEntDef::LayerEntItem::LayerID, true),

        FindRow("CCadSubjectDef::getSubject", &S::subjects, &CCadSubjectDef::getSubject,
                &CCadSubjectDef::CadSubject::ID, Match::Exact),
        ListRow("CCadSubjectDef::getAllCadSubject", &S::subjects, &CCadSubjectDef::getAllCadSubject,
                &CCadSubjectDef::CadSubject::ID, true),

        FindRow("CCmdEntIdMapDef::getCmdItemByEntId", &S::commands,
                &CCmdEntIdMapDef::getCmdItemByEntId, &CCmdEntIdMapDef::CmdMapItem::EntId,
                Match::Exact),
        FindRow("CCmdEntIdMapDef::GetItemByCmdName", &S::commands,
                &CCmdEntIdMapDef::GetItemByCmdName, &CCmdEntIdMapDef::CmdMapItem::Command,
                Match::NoCase),
        ListRow("CCmdEntIdMapDef::GetAllCmdName", &S::commands, &CCmdEntIdMapDef::GetAllCmdName,
                &CCmdEntIdMapDef::CmdMapItem::Command, false),

        FindRow("CCheckItemDef::getCheckType", &S::checks, &CCheckItemDef::getCheckType,
                &CCheckItemDef::CheckType::Title, Match::Exact),
        ListRow("CCheckItemDef::getAllCheckType", &S::checks, &CCheckItemDef::getAllCheckType,
                &CCheckItemDef::CheckType::Title, true),

        FindRow("CEntLogicDef::getLogicItem", &S::logic, &CEntLogicDef::getLogicItem,
                &CEntLogicDef::LogicItem::ID, Match::Exact),
        ListRow("CEntLogicDef::getAllLogicID", &S::logic, &CEntLogicDef::getAllLogicID,
                &CEntLogicDef::LogicItem::ID, true),

        FindRow("CGisLayerDef::getLayerItem", &S::gisLayers, &CGisLayerDef::getLayerItem,
                &CGisLayerDef::LayerItem::Code, Match::Exact),
        Row{"CGisLayerDef::getLayerAttrCode",
            [](const S& s) {
                return KeysOf(literal::Records(s.gisLayers), &CGisLayerDef::LayerItem::Code);
            },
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
        ListRow("CGisLayerDef::getAllLayerID", &S::gisLayers, &CGisLayerDef::getAllLayerID,
                &CGisLayerDef::LayerItem::Code, true),

        FindRow("CGisEntAttrDef::getAttrEntItem", &S::gisAttrs, &CGisEntAttrDef::getAttrEntItem,
                &CGisEntAttrDef::AttrEnt::ID, Match::Exact),
        ListRow("CGisEntAttrDef::getAllAttrID", &S::gisAttrs, &CGisEntAttrDef::getAllAttrID,
                &CGisEntAttrDef::AttrEnt::ID, true),

        FindRow("CCADtoGISDef::getCADToGISLayerItem", &S::cadToGis,
                &CCADtoGISDef::getCADToGISLayerItem, &Mapping::CADEntityCode, Match::Exact),
        FindRow("CCADtoGISDef::getCADToGISLayerItemByLayerCode", &S::cadToGis,
                &CCADtoGISDef::getCADToGISLayerItemByLayerCode, &Mapping::GISLayerCode,
                Match::Exact),
        FindRow("CCADtoGISDef::getCADToGISLayerItemFE", &S::cadToGis,
                &CCADtoGISDef::getCADToGISLayerItemFE, &Mapping::GISLayerCode, Match::Exact),
        ListRow("CCADtoGISDef::getAllCADEntityCode", &S::cadToGis,
                &CCADtoGISDef::getAllCADEntityCode, &Mapping::CADEntityCode, true),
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

struct Case {
    const char* name;
    StandardShape shape;
};

const Case kStandards[] = {
    {"layer attributes, attribute-set elements", {300, 4, 7, true, false}},
    {"layer elements, attribute-set attributes", {250, 3, 11, false, true}},
};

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
    const auto& layers = literal::Records(d.layers);
    const auto& ents = literal::Records(d.ents);
    const auto& entAttrs = literal::Records(d.entAttrs);
    const auto& gisLayers = literal::Records(d.gisLayers);
    const auto& gisAttrs = literal::Records(d.gisAttrs);
    const auto& cadToGis = literal::Records(d.cadToGis);

    {
        CStringArray got, want;
        got.Add("<previous>");
        want.Add("<previous>");
        check("getAllLayerGroup", "", Answer(CADXmlCfg::getAllLayerGroup(got), got),
              Answer(lit::getAllLayerGroup(d, want), want));
        check("getCurEntityClass", "", Answer(CADXmlCfg::getCurEntityClass(got), got),
              Answer(lit::getCurEntityClass(d, want), want));
    }
    for (const std::string& k : KeysOf(layers, &CLayerDef::LayerItem::GroupName)) {
        CStringArray got, want;
        check("getLayerByGroup", k, Answer(CADXmlCfg::getLayerByGroup(k.c_str(), got), got),
              Answer(lit::getLayerByGroup(d, k.c_str(), want), want));
    }
    for (const std::string& k : KeysOf(layers, &CLayerDef::LayerItem::LayerName)) {
        CLayerDef::LayerItem got = Untouched(d.layers, &CLayerDef::LayerItem::LayerName);
        CLayerDef::LayerItem want = got;
        check("getLayerDefByName", k, Answer(CADXmlCfg::getLayerDefByName(k.c_str(), got), got),
              Answer(lit::getLayerDefByName(d, k.c_str(), want), want));
    }
    for (const std::string& k : KeysOf(layers, &CLayerDef::LayerItem::LayerID)) {
        CLayerDef::LayerItem got = Untouched(d.layers, &CLayerDef::LayerItem::LayerID);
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
         KeysOf(ents, &CEntDef::EntItem::Code)},
        {"getEntityCodeByDes", CADXmlCfg::getEntityCodeByDes, lit::getEntityCodeByDes,
         KeysOf(ents, &CEntDef::EntItem::Des)},
        {"getCadAttrCodebyCode", CADXmlCfg::getCadAttrCodebyCode, lit::getCadAttrCodebyCode,
         KeysOf(ents, &CEntDef::EntItem::Code)},
        {"getEntityLayerByCode", CADXmlCfg::getEntityLayerByCode, lit::getEntityLayerByCode,
         KeysOf(ents, &CEntDef::EntItem::Code)},
        {"code2AttrCode", CADXmlCfg::code2AttrCode, lit::code2AttrCode,
         KeysOf(gisLayers, &CGisLayerDef::LayerItem::Code)},
        {"getGISLayerCode", CADXmlCfg::getGISLayerCode, lit::getGISLayerCode,
         KeysOf(cadToGis, &CCADtoGISDef::CADToGISLayerItem::GISLayerCode)},
        {"CAD2GisLayer", CADXmlCfg::CAD2GisLayer, lit::CAD2GisLayer,
         KeysOf(cadToGis, &CCADtoGISDef::CADToGISLayerItem::GISLayerCode)},
    };
    for (const StringRow& row : stringRows) {
        for (const std::string& k : row.keys) {
            CString got("<untouched>"), want("<untouched>");
            check(row.name, k, Answer(row.facade(k.c_str(), got), got),
                  Answer(row.scan(d, k.c_str(), want), want));
        }
    }

    for (const std::string& k :
         KeysOf(literal::Records(d.layerToEnts), &CLayerToEntDef::LayerEntItem::LayerID)) {
        CStringArray gotCodes, gotDes, wantCodes, wantDes;
        gotCodes.Add("<previous>");
        wantCodes.Add("<previous>");
        const int gotRc = CADXmlCfg::getEntityTypeByLayer(k.c_str(), gotCodes, gotDes);
        const int wantRc = lit::getEntityTypeByLayer(d, k.c_str(), wantCodes, wantDes);
        check("getEntityTypeByLayer", k, Answer(gotRc, gotCodes, gotDes),
              Answer(wantRc, wantCodes, wantDes));
    }
    for (const std::string& k : KeysOf(entAttrs, &CEntAttrDef::AttrEnt::ID)) {
        std::vector<CEntAttrDef::AttrItem> got(1), want(1);
        check("getEntityAttrDefByCode", k,
              Answer(CADXmlCfg::getEntityAttrDefByCode(k.c_str(), got), got),
              Answer(lit::getEntityAttrDefByCode(d, k.c_str(), want), want));
    }
    for (const std::string& k : KeysOf(gisLayers, &CGisLayerDef::LayerItem::Code)) {
        CGisLayerDef::LayerItem got = Untouched(d.gisLayers, &CGisLayerDef::LayerItem::Code);
        CGisLayerDef::LayerItem want = got;
        check("getGisLayerDef", k, Answer(CADXmlCfg::getGisLayerDef(k.c_str(), got), got),
              Answer(lit::getGisLayerDef(d, k.c_str(), want), want));
        std::vector<CGisEntAttrDef::AttrItem> gotItems(1), wantItems(1);
        check("getGisLayerAttrDef", k,
              Answer(CADXmlCfg::getGisLayerAttrDef(k.c_str(), gotItems), gotItems),
              Answer(lit::getGisLayerAttrDef(d, k.c_str(), wantItems), wantItems));
    }
    for (const std::string& k : KeysOf(cadToGis, &CCADtoGISDef::CADToGISLayerItem::CADEntityCode)) {
        std::vector<CCADtoGISDef::AttrItem> got(1), want(1);
        check("getEntityGISAttrMap", k, Answer(CADXmlCfg::getEntityGISAttrMap(k.c_str(), got), got),
              Answer(lit::getEntityGISAttrMap(d, k.c_str(), want), want));
    }

    // Queries of a second key inside a found record: every nested value of every record, as
    // written and in other letter case, and one that no record has.
    const auto pairsOf = [](const auto& records, auto outer, auto nested, auto inner) {
        std::vector<std::pair<std::string, std::string>> pairs;
        for (const auto& r : records) {
            const std::string& o = (r.*outer).str();
            pairs.emplace_back(o, "<no such field>");
            pairs.emplace_back(SwapCase(o),
                               (r.*nested).empty() ? "" : ((r.*nested)[0].*inner).str());
            for (const auto& n : r.*nested) {
                pairs.emplace_back(o, (n.*inner).str());
                pairs.emplace_back(o, SwapCase((n.*inner).str()));
            }
        }
        return pairs;
    };
    for (const auto& [set, attr] :
         pairsOf(entAttrs, &CEntAttrDef::AttrEnt::ID, &CEntAttrDef::AttrEnt::AttrItems,
                 &CEntAttrDef::AttrItem::ID)) {
        CEntAttrDef::AttrItem got, want;
        got.ID = want.ID = "<untouched>";
        check("getFieldAttrDef", set + "," + attr,
              Answer(CADXmlCfg::getFieldAttrDef(set.c_str(), attr.c_str(), got), got),
              Answer(lit::getFieldAttrDef(d, set.c_str(), attr.c_str(), want), want));
    }
    using FieldQuery = int (*)(CString, CString, CString&);
    using LiteralFieldQuery =
        int (*)(const literal::Defs&, const CString&, const CString&, CString&);
    const auto fieldRows = {
        std::make_tuple(
            "getGisFieldCodeByName", FieldQuery(CADXmlCfg::getGisFieldCodeByName),
            LiteralFieldQuery(lit::getGisFieldCodeByName),
            pairsOf(gisAttrs, &CGisEntAttrDef::AttrEnt::ID, &CGisEntAttrDef::AttrEnt::AttrItems,
                    &CGisEntAttrDef::AttrItem::AttrName)),
        std::make_tuple(
            "getGisFieldNameByCode", FieldQuery(CADXmlCfg::getGisFieldNameByCode),
            LiteralFieldQuery(lit::getGisFieldNameByCode),
            pairsOf(gisAttrs, &CGisEntAttrDef::AttrEnt::ID, &CGisEntAttrDef::AttrEnt::AttrItems,
                    &CGisEntAttrDef::AttrItem::AttrCode)),
        std::make_tuple("getCadFCodeByGisFCode", FieldQuery(CADXmlCfg::getCadFCodeByGisFCode),
                        LiteralFieldQuery(lit::getCadFCodeByGisFCode),
                        pairsOf(cadToGis, &CCADtoGISDef::CADToGISLayerItem::GISLayerCode,
                                &CCADtoGISDef::CADToGISLayerItem::Attributes,
                                &CCADtoGISDef::AttrItem::GISAttCode)),
    };
    for (const auto& [name, facadeQuery, scan, pairs] : fieldRows) {
        for (const auto& [outer, inner] : pairs) {
            CString got("<untouched>"), want("<untouched>");
            check(name, outer + "," + inner,
                  Answer(facadeQuery(outer.c_str(), inner.c_str(), got), got),
                  Answer(scan(d, outer.c_str(), inner.c_str(), want), want));
        }
    }
    for (const auto& [layer, field] : pairsOf(
             cadToGis, &CCADtoGISDef::CADToGISLayerItem::GISLayerCode,
             &CCADtoGISDef::CADToGISLayerItem::Attributes, &CCADtoGISDef::AttrItem::GISAttCode)) {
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
