/*
 * Loads small CAD-to-GIS mapping documents into a CCADtoGISDef and checks what comes out of them.
 * The XML text goes through a temporary file into Load; the tests then read the records through
 * Items, the lookups or the code listing. One test checks which elements become record keys and
 * attribute pairs, one how flag texts turn into integers, and one how lookups and the listing
 * treat repeated codes and letter case. Each test fills its own definition object, so the tests
 * share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cadxmlcfg/cadxmlcfg.h>

#include <string>
#include <vector>

#include "support/RecordPrint.h"
#include "support/TempDir.h"

namespace {

using Record = CCADtoGISDef::CADToGISLayerItem;

// The return expression is evaluated before dir is destroyed, so the directory object lives until
// Load has finished. Callers query def only after that, so its answers have to come from what Load
// kept in memory.
int LoadXml(CCADtoGISDef& def, const std::string& xml) {
    testing_support::TempDir dir;
    return def.Load(dir.Write("CADtoGISDef.xml", xml));
}

// Reduces the pairs to their CAD codes in stored order, so a single vector comparison checks
// count, order and content together.
std::vector<std::string> CadCodes(const std::vector<CCADtoGISDef::AttrItem>& pairs) {
    std::vector<std::string> out;
    for (const auto& p : pairs) out.push_back(p.CADAttCode.str());
    return out;
}

TEST(CADtoGISDef, ReadsRecordKeysAndPairsOfTheAttributesContainer) {
    CCADtoGISDef def;
    ASSERT_EQ(LoadXml(def, R"(<CADToGISLayerTemplet>
  <Map>
    <CADEntityCode>E1</CADEntityCode><GISLayerCode>G1</GISLayerCode>
    <GISLayerName>Roads</GISLayerName><HasAttribute>0</HasAttribute>
    <Attributes>
      text before <!-- a comment -->
      <Pair CADAttCode="attr">
        <CADAttCode>C1</CADAttCode><CADAttName>Width</CADAttName><IsNatrueAttr>1</IsNatrueAttr>
        <GISAttCode>GF1</GISAttCode><GISAttName>WIDTH</GISAttName>
      </Pair>
      <?pi skipped?>
      <Other><CADAttCode>C2</CADAttCode></Other>
      text after
    </Attributes>
    <Attributes><P><CADAttCode>second container</CADAttCode></P></Attributes>
  </Map>
  <Map CADEntityCode="E2" GISLayerCode="G2">
    <HasAttribute>1</HasAttribute>
    <Pair><CADAttCode>direct</CADAttCode></Pair>
  </Map>
  <Map><CADEntityCode>E3</CADEntityCode><Attributes> only <!-- text --> </Attributes></Map>
  <Map><CADEntityCode>E4</CADEntityCode><attributes><P/></attributes></Map>
  <Map/>
</CADToGISLayerTemplet>)"),
              1);
    const auto& maps = def.Items();
    // Every element child of the root gives a record, even the last Map with no content. The
    // assertion stops the test here because the fixed indexes below would otherwise run past the
    // end.
    ASSERT_EQ(maps.size(), 5u);

    const Record& full = maps[0];
    EXPECT_EQ(full.CADEntityCode.str(), "E1");
    EXPECT_EQ(full.GISLayerCode.str(), "G1");
    EXPECT_EQ(full.GISLayerName.str(), "Roads");
    EXPECT_EQ(full.HasAttribute, 0);
    // HasAttribute 0 does not stop the pairs; only the first container is read.
    ASSERT_EQ(CadCodes(full.Attributes), (std::vector<std::string>{"C1", "C2"}));
    const CCADtoGISDef::AttrItem& pair = full.Attributes[0];
    EXPECT_EQ(pair.CADAttName.str(), "Width");
    EXPECT_EQ(pair.IsNatrueAttr, 1);
    EXPECT_EQ(pair.GISAttCode.str(), "GF1");
    EXPECT_EQ(pair.GISAttName.str(), "WIDTH");
    // This pair comes from the element tagged Other, so the tag does not decide what counts as a
    // pair. The keys it lacks read as empty strings, and the flag as 0.
    const CCADtoGISDef::AttrItem& sparse = full.Attributes[1];
    EXPECT_EQ(sparse.CADAttName.str(), "");
    EXPECT_EQ(sparse.IsNatrueAttr, 0);
    EXPECT_EQ(sparse.GISAttCode.str(), "");
    EXPECT_EQ(sparse.GISAttName.str(), "");

    // Keys as attributes are not read; pairs directly under the record are not read.
    EXPECT_EQ(maps[1].CADEntityCode.str(), "");
    EXPECT_EQ(maps[1].GISLayerCode.str(), "");
    EXPECT_EQ(maps[1].HasAttribute, 1);
    EXPECT_TRUE(maps[1].Attributes.empty());
    // A container with only text and comments, and one whose name differs in case.
    EXPECT_TRUE(maps[2].Attributes.empty());
    EXPECT_TRUE(maps[3].Attributes.empty());
    // The empty Map still holds its place in the list, with empty codes and a flag of 0.
    EXPECT_EQ(maps[4].CADEntityCode.str(), "");
    EXPECT_EQ(maps[4].GISLayerName.str(), "");
    EXPECT_EQ(maps[4].HasAttribute, 0);
}

// Flags keep the leading integer of their text and are not reduced to 0 or 1: "5" stays 5, "-1"
// stays -1 and "2abc" gives 2. Text without a leading number, such as "true", gives 0, so a word
// cannot switch a flag on.
TEST(CADtoGISDef, IntegerFlagsFromOddTexts) {
    struct Row {
        const char* text;
        int value;
    };
    const Row rows[] = {{"1", 1},   {"0", 0},    {"-1", -1},  {"5", 5},  {"", 0},
                        {"yes", 0}, {"true", 0}, {"2abc", 2}, {" 3", 3}, {"0.9", 0}};
    std::string xml = "<CADToGISLayerTemplet>";
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const std::string t = rows[i].text;
        // The same text goes into the record's HasAttribute and the pair's IsNatrueAttr, so both
        // fields are held to one conversion. The code "r" plus the row index lets the second loop
        // fetch exactly this record.
        xml += "<M><CADEntityCode>r" + std::to_string(i) + "</CADEntityCode><HasAttribute>" + t +
               "</HasAttribute><Attributes><P><IsNatrueAttr>" + t +
               "</IsNatrueAttr></P></Attributes></M>";
    }
    xml += "</CADToGISLayerTemplet>";
    CCADtoGISDef def;
    ASSERT_EQ(LoadXml(def, xml), 1);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const std::string label = std::string("text [") + rows[i].text + "]";
        // A fresh record for each row keeps values of the previous row from satisfying the checks.
        Record r;
        ASSERT_EQ(def.getCADToGISLayerItem(CComString("r" + std::to_string(i)), r), 1) << label;
        EXPECT_EQ(r.HasAttribute, rows[i].value) << label;
        ASSERT_EQ(r.Attributes.size(), 1u) << label;
        EXPECT_EQ(r.Attributes[0].IsNatrueAttr, rows[i].value) << label;
    }
}

// Lookups from either side count letter case and answer with the first record and its own
// pairs; getCADToGISLayerItemFE answers exactly as ByLayerCode. The listing ignores case.
TEST(CADtoGISDef, LookupsCountCaseListingIgnoresIt) {
    CCADtoGISDef def;
    ASSERT_EQ(LoadXml(def, R"(<CADToGISLayerTemplet>
  <M><CADEntityCode>E1</CADEntityCode><GISLayerCode>G1</GISLayerCode>
     <Attributes><P><CADAttCode>p1</CADAttCode></P></Attributes></M>
  <M><CADEntityCode>E2</CADEntityCode><GISLayerCode>G1</GISLayerCode>
     <Attributes><P><CADAttCode>p2</CADAttCode></P></Attributes></M>
  <M><CADEntityCode>e1</CADEntityCode><GISLayerCode>g1</GISLayerCode>
     <Attributes><P><CADAttCode>p3</CADAttCode></P></Attributes></M>
  <M><CADEntityCode>E1</CADEntityCode><GISLayerCode>G9</GISLayerCode></M>
  <M CADEntityCode="E5"><GISLayerCode>G5</GISLayerCode></M>
</CADToGISLayerTemplet>)"),
              1);
    struct Row {
        const char* key;
        const char* byEntity;            // CADEntityCode found by entity code; nullptr: none
        const char* byLayer;             // CADEntityCode found by GIS layer code; nullptr: none
        std::vector<std::string> pairs;  // the pairs of the byLayer record (or byEntity one)
    };
    // G1 stands in two records and must answer with the first, hence p1 and not p2. G9 belongs to
    // the later E1 record, which has no pairs, so borrowing p1 from the first E1 would fail. The
    // empty key finds the record whose entity code is written as an XML attribute and so reads as
    // empty; by layer it finds nothing, since every record has a layer code.
    const Row rows[] = {
        {"E1", "E1", nullptr, {"p1"}}, {"e1", "e1", nullptr, {"p3"}}, {"E2", "E2", nullptr, {"p2"}},
        {"G1", nullptr, "E1", {"p1"}}, {"g1", nullptr, "e1", {"p3"}}, {"G9", nullptr, "E1", {}},
        {"", "", nullptr, {}},         {"G5", nullptr, "", {}},       {"E5", nullptr, nullptr, {}},
        {"E1 ", nullptr, nullptr, {}}, {"G", nullptr, nullptr, {}},
    };
    for (const Row& row : rows) {
        const std::string label = std::string("key [") + row.key + "]";
        Record byEntity, byLayer, byFE;
        // The marker text and three blank pairs make both outcomes visible: a miss has to leave
        // them alone, and a hit has to replace them. For G9 a hit must bring the list from three
        // pairs down to none.
        for (Record* out : {&byEntity, &byLayer, &byFE}) {
            out->CADEntityCode = "before";
            out->Attributes.resize(3);
        }
        EXPECT_EQ(def.getCADToGISLayerItem(row.key, byEntity), row.byEntity ? 1 : 0) << label;
        EXPECT_EQ(def.getCADToGISLayerItemByLayerCode(row.key, byLayer), row.byLayer ? 1 : 0)
            << label;
        EXPECT_EQ(def.getCADToGISLayerItemFE(row.key, byFE), row.byLayer ? 1 : 0) << label;
        EXPECT_EQ(byEntity.CADEntityCode.str(), row.byEntity ? row.byEntity : "before") << label;
        EXPECT_EQ(byLayer.CADEntityCode.str(), row.byLayer ? row.byLayer : "before") << label;
        // This holds for misses too, where both records still carry the marker "before".
        EXPECT_EQ(byFE.CADEntityCode.str(), byLayer.CADEntityCode.str()) << label;
        EXPECT_EQ(byFE.GISLayerCode.str(), byLayer.GISLayerCode.str()) << label;
        // No row expects a hit from both sides, so this picks the one record that was found.
        const Record& answered = row.byLayer ? byLayer : byEntity;
        if (row.byEntity || row.byLayer) {
            EXPECT_EQ(CadCodes(answered.Attributes), row.pairs) << label;
            // When only the entity lookup hits, both lists still hold their three blank pairs and
            // compare equal.
            EXPECT_EQ(CadCodes(byFE.Attributes), CadCodes(byLayer.Attributes)) << label;
        }
        if (!row.byEntity) {
            EXPECT_EQ(byEntity.Attributes.size(), 3u) << label;
        }
        if (!row.byLayer) {
            EXPECT_EQ(byLayer.Attributes.size(), 3u) << label;
            EXPECT_EQ(byFE.Attributes.size(), 3u) << label;
        }
    }

    // The entity codes in file order are E1, E2, e1, E1 and an empty one. Case-blind removal of
    // repeats keeps the first spelling, and the empty code is listed as well. The old entry
    // "stale" must be gone, so the getter replaces the caller's list instead of adding to it.
    _StringVectorImpl<CComString> list{"stale"};
    EXPECT_EQ(def.getAllCADEntityCode(list), 1);
    EXPECT_EQ(testing_support::Show(list), "['E1','E2','']");
}

}  // namespace
