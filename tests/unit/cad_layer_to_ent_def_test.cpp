/*
 * Checks how CLayerToEntDef groups entity entries under the layers read from XML. One document is
 * loaded, each key is looked up in it with a prefilled out record, and the answer is compared as
 * printed text. The identifier listing comes last.
 */
#include <gtest/gtest.h>

#include <cadxmlcfg/cadxmlcfg.h>

#include <string>

#include "support/RecordPrint.h"
#include "support/TempDir.h"

namespace {

using testing_support::Show;
using List = testing_support::StringList;
using LayerEnt = CLayerToEntDef::LayerEntItem;

TEST(LayerToEntDef, LayersHoldTheirEntriesAndLookupsCountLetterCase) {
    testing_support::TempDir dir;
    CLayerToEntDef def;
    ASSERT_EQ(def.Load(dir.Write("CADLayerToEntSet.xml", R"(<?xml version="1.0"?>
<CADLayerToEntSet.Root>
  <Layer LayerID="L1">
    <Ent><EntId>E1</EntId><SelectKey>2</SelectKey></Ent>
    <Ent><EntId>E2</EntId></Ent>
    <!-- keys as attributes are not read -->
    <Ent EntId="E9" SelectKey="5"/>
    <Ent><EntId>E1</EntId><SelectKey>-4x</SelectKey></Ent>
  </Layer>
  <Layer layerid="l1"><Other><EntId>E3</EntId><SelectKey>3</SelectKey></Other></Layer>
  <Layer LayerID="L1"><Ent><EntId>E4</EntId></Ent></Layer>
  <Layer><LayerID>L5</LayerID></Layer>
  <Layer LayerID="L6"> text only <!-- and a comment --> </Layer>
</CADLayerToEntSet.Root>
)")
                           .c_str()),
              1);
    struct Row {
        const char* key;
        const char* found;  // Show() of the answer, nullptr for a miss
    };
    // The entry with attributes only still counts, with an empty EntId and key 0, and "-4x"
    // converts to its leading -4. The layer l1 shows that neither the letter case of the attribute
    // name nor the tag of an entry matters.
    const Row rows[] = {
        // The first of two records with one identifier, with its own entries only.
        {"L1", "ID=L1 Ents=[{Ent=E1 Key=2},{Ent=E2 Key=0},{Ent= Key=0},{Ent=E1 Key=-4}]"},
        {"l1", "ID=l1 Ents=[{Ent=E3 Key=3}]"},
        // An identifier written as a child element is not read, and that element is an entry.
        {"", "ID= Ents=[{Ent= Key=0}]"},
        {"L5", nullptr},
        {"L6", "ID=L6 Ents=[]"},
        {"l6", nullptr},
        {"L1 ", nullptr},
    };
    for (const Row& row : rows) {
        LayerEnt out;
        out.LayerID = "untouched";
        out.EntItems.resize(2);
        const std::string before = Show(out);
        const int rc = def.getLayerItem(row.key, out);
        EXPECT_EQ(rc, row.found ? 1 : 0) << row.key;
        EXPECT_EQ(Show(out), row.found ? row.found : before) << row.key;
    }
    // Here l1 and the second L1 fold into the first, though the lookup tells l1 apart.
    List ids{"stale"};
    EXPECT_EQ(def.getAllLayerID(ids), 1);
    EXPECT_EQ(Show(ids), "['L1','','L6']");
}

}  // namespace
