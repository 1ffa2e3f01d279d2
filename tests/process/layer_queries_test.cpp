// The layer queries over one small layer set, loaded from a directory of the test's own.

#include <gtest/gtest.h>

#include <cadxmlcfg/cadxmlcfg.h>

#include <cstdlib>
#include <string>

#include "support/TempDir.h"

namespace {

// The IDs L1 and l1 differ only in case, L2 occurs twice, Traffic has three spellings and L3 has
// no group, so the rows below can tell which record answers.
const char* const kLayers = R"(<CADLayerSet.Root IsAttr="true">
  <Layer LayerID="L1" LayerName="Roads" GroupName="Traffic" EntType="Line|Arc" Color="3"/>
  <Layer LayerID="l1" LayerName="Rivers" GroupName="traffic"/>
  <Layer LayerID="L2" LayerName="Parks" GroupName="Green"/>
  <Layer LayerID="L3" LayerName="Hills"/>
  <Layer LayerID="L2" LayerName="Paths" GroupName="TRAFFIC"/>
</CADLayerSet.Root>)";

// Fills the configuration directory before any test reaches an accessor.
class LayerStandard : public ::testing::Environment {
  public:
    // GoogleTest runs this before the first test. The order matters because a layer set that has
    // loaded is not read again.
    void SetUp() override {
        m_dir.Write("CADLayerSet.xml", kLayers);
        ::setenv("CADXMLCFG_DIR", m_dir.path().c_str(), 1);
    }

  private:
    testing_support::TempDir m_dir;
};
::testing::Environment* const layerStandard =
    ::testing::AddGlobalTestEnvironment(new LayerStandard);

// The quotes keep an empty string visible: an array holding one shows as [''], an empty array as
// [].
std::string Show(const CStringArray& a) {
    std::string s = "[";
    for (int i = 0; i < a.GetSize(); ++i) s += (i ? ",'" : "'") + a.GetAt(i).str() + "'";
    return s + "]";
}

TEST(LayerQueries, ListsReplaceTheArray) {
    struct Row {
        const char* group;  // nullptr: getAllLayerGroup
        const char* expected;
    };
    // Groups are merged ignoring case, in file order and in their first spelling, with '' for L3.
    // IDs are not merged: traffic collects L1, l1 and the second L2, while Green holds the first
    // L2. An unknown group still returns 1, with an empty array.
    const Row rows[] = {
        {nullptr, "['Traffic','Green','']"},
        {"traffic", "['L1','l1','L2']"},
        {"TRAFFIC", "['L1','l1','L2']"},
        {"Green", "['L2']"},
        {"", "['L3']"},
        {"None", "[]"},
    };
    for (const Row& row : rows) {
        CStringArray array;
        // Sets a growth step of 7 without adding elements, so the last check can tell whether a
        // query kept it.
        array.SetSize(0, 7);
        array.Add("stale");
        array.Add("entries");
        const int rc = row.group ? CADXmlCfg::getLayerByGroup(row.group, array)
                                 : CADXmlCfg::getAllLayerGroup(array);
        const std::string label = row.group ? std::string("group ") + row.group : "all groups";
        EXPECT_EQ(rc, 1) << label;
        EXPECT_EQ(Show(array), row.expected) << label;
        EXPECT_EQ(array.GetGrowBy(), 7) << label << ": the growth setting is kept";
    }
}

TEST(LayerQueries, RecordsByCodeAndByNameIgnoreLetterCase) {
    struct Row {
        bool byName;
        const char* key;
        const char* found;  // "ID/Name", nullptr for a miss
    };
    // The first match wins, so l1 finds Roads and the Rivers record cannot be reached by code. The
    // second L2 answers only to its name, and Road shows that part of a name is not enough.
    const Row rows[] = {
        {false, "L1", "L1/Roads"},   {false, "l1", "L1/Roads"}, {false, "l2", "L2/Parks"},
        {false, "L9", nullptr},      {false, "", nullptr},      {true, "ROADS", "L1/Roads"},
        {true, "paths", "L2/Paths"}, {true, "Road", nullptr},   {true, "", nullptr},
    };
    for (const Row& row : rows) {
        // A record that still holds an earlier answer.
        CLayerDef::LayerItem layer;
        // A miss must leave L3/Hills in place, and a hit must overwrite it.
        ASSERT_EQ(CADXmlCfg::getLayerDefByCode("L3", layer), 1);
        const int rc = row.byName ? CADXmlCfg::getLayerDefByName(row.key, layer)
                                  : CADXmlCfg::getLayerDefByCode(row.key, layer);
        const std::string label = std::string(row.byName ? "by name " : "by code ") + row.key;
        EXPECT_EQ(rc, row.found ? 1 : 0) << label;
        EXPECT_EQ(layer.LayerID.str() + "/" + layer.LayerName.str(),
                  row.found ? row.found : "L3/Hills")
            << label;
    }
    // Color 3 and the two types split from Line|Arc exist only in the first record, which confirms
    // that l1 was answered from there.
    CLayerDef::LayerItem layer;
    ASSERT_EQ(CADXmlCfg::getLayerDefByCode("l1", layer), 1);
    ASSERT_EQ(layer.EntType.size(), 2u);
    EXPECT_EQ(layer.EntType[1], "Arc");
    EXPECT_EQ(layer.Color, 3);
}

}  // namespace
