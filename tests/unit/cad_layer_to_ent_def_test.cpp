#include <gtest/gtest.h>

#include <cadxmlcfg/cadxmlcfg.h>

#include <string>

#include "support/TempDir.h"

namespace {

using List = _StringVectorImpl<CComString>;
using LayerEnt = CLayerToEntDef::LayerEntItem;

// "ID:[EntId/SelectKey,...]"
std::string Show(const LayerEnt& r) {
    std::string s = r.LayerID.str() + ":[";
    for (std::size_t i = 0; i < r.EntItems.size(); ++i) {
        s += (i ? "," : "") + r.EntItems[i].EntId.str() + "/" +
             std::to_string(r.EntItems[i].SelectKey);
    }
    return s + "]";
}

std::string Show(const List& list) {
    std::string s = "[";
    for (std::size_t i = 0; i < list.size(); ++i) s += (i ? ",'" : "'") + list[i].str() + "'";
    return s + "]";
}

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
    const Row rows[] = {
        // The first of two records with one identifier, with its own entries only.
        {"L1", "L1:[E1/2,E2/0,/0,E1/-4]"},
        {"l1", "l1:[E3/3]"},
        // An identifier written as a child element is not read, and that element is an entry.
        {"", ":[/0]"},
        {"L5", nullptr},
        {"L6", "L6:[]"},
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
    List ids{"stale"};
    EXPECT_EQ(def.getAllLayerID(ids), 1);
    EXPECT_EQ(Show(ids), "['L1','','L6']");
}

}  // namespace
