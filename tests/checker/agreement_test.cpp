// What the checker claims about the fixtures is what the library's own getters do.
#include <gtest/gtest.h>

#include <cadxmlcfg/cadxmlcfg.h>

#include "support/TempDir.h"

namespace {

std::string Fixture(const std::string& path) {
    return testing_support::SourceDir() + "/examples/broken/" + path;
}

}  // namespace

TEST(Agreement, DanglingLinksMissInTheLibrary) {
    CLayerDef layers;
    CEntAttrDef sets;
    CLayerToEntDef entries;
    CEntDef entities;
    ASSERT_EQ(layers.Load(Fixture("dangling-link/CADLayerSet.xml")), 1);
    ASSERT_EQ(sets.Load(Fixture("dangling-link/CADEntAttrSet.xml")), 1);
    ASSERT_EQ(entities.Load(Fixture("dangling-link/CADEntSet.xml")), 1);
    CLayerDef::LayerItem layer;
    CEntAttrDef::AttrEnt set;
    CEntDef::EntItem entity;
    EXPECT_EQ(layers.getLayerItem("jmd", layer), 1);      // not reported: case is ignored
    EXPECT_EQ(layers.getLayerItem("JTSS", layer), 0);     // reported
    EXPECT_EQ(sets.getAttrEnt("ATT_JMD", set), 1);        // not reported
    EXPECT_EQ(sets.getAttrEnt("att_jmd", set), 0);        // reported, with the case hint
    EXPECT_EQ(entities.getEntItem("310101", entity), 1);  // the entry 310101: not reported
    EXPECT_EQ(entities.getEntItem("310102", entity), 0);  // the entry 310102: reported
}

TEST(Agreement, UnreachableRecordsAreNeverAnswered) {
    CLayerDef layers;
    ASSERT_EQ(layers.Load(Fixture("unreachable-record/CADLayerSet.xml")), 1);
    CLayerDef::LayerItem layer;
    ASSERT_EQ(layers.getLayerItem("jmd", layer), 1);
    EXPECT_EQ(layer.LayerName.str(), "Settlements");        // the second layer is never found
    EXPECT_EQ(layers.getLayerName("JMD").str(), "Houses");  // the first one's name never

    CEntAttrDef sets;
    ASSERT_EQ(sets.Load(Fixture("unreachable-record/CADEntAttrSet.xml")), 1);
    CEntAttrDef::AttrEnt set;
    ASSERT_EQ(sets.getAttrEnt("ATT_JMD", set), 1);
    ASSERT_EQ(set.AttrItems.size(), 2u);
    EXPECT_EQ(set.AttrItems[1].AttrName.str(), "Storeys");  // what getFieldAttrDef answers
}

TEST(Agreement, ForeignEncodingsAreRefused) {
    CEntDef entities;
    EXPECT_EQ(entities.Load(Fixture("bad-encoding/CADEntSet.xml")), 0);
    CLayerDef layers;
    EXPECT_EQ(layers.Load(Fixture("bad-encoding/CADLayerSet.xml")), 0);
    CLayerDef misdeclared;
    ASSERT_EQ(misdeclared.Load(Fixture("misdeclared-encoding/CADLayerSet.xml")), 1);
    CLayerDef::LayerItem layer;
    ASSERT_EQ(misdeclared.getLayerItem("JMD", layer), 1);
    EXPECT_NE(layer.LayerName.str(), "居民");  // garbled, as the warning says
}

TEST(Agreement, NewLinksMissAsTheLibraryDoes) {
    cadxmlcfg::Standard attributes(Fixture("dangling-cad-attribute").c_str());
    CEntAttrDef::AttrItem item;
    EXPECT_EQ(attributes.getFieldAttrDef("ATT_JMD", "floors", item), 1);  // not reported
    EXPECT_EQ(attributes.getFieldAttrDef("ATT_JMD", "HEIGHT", item), 0);  // reported

    cadxmlcfg::Standard lists(Fixture("dangling-layer-list").c_str());
    CStringArray codes, descriptions;
    EXPECT_EQ(lists.getEntityTypeByLayer("JTSS", codes, descriptions), 0);  // reported
    EXPECT_EQ(lists.getEntityTypeByLayer("JMD", codes, descriptions), 1);

    cadxmlcfg::Standard layers(Fixture("dangling-command-layer").c_str());
    CLayerDef::LayerItem layer;
    EXPECT_EQ(layers.getLayerDefByCode("jmd", layer), 1);  // not reported: case is ignored
    EXPECT_EQ(layers.getLayerDefByCode("JTS", layer), 0);  // reported
}

TEST(Agreement, AnEntityListedUnderAnotherLayerIsDrawnOnItsOwn) {
    cadxmlcfg::Standard standard(Fixture("link-disagrees").c_str());
    CStringArray codes, descriptions;
    ASSERT_EQ(standard.getEntityTypeByLayer("JMD", codes, descriptions), 1);
    bool listed = false;
    for (int i = 0; i < codes.GetSize(); ++i) listed = listed || codes[i] == CString("410101");
    EXPECT_TRUE(listed);  // offered among the types of JMD
    CEntDef::EntItem entity;
    ASSERT_EQ(standard.EntDef().getEntItemByCode("410101", entity), 1);
    EXPECT_EQ(entity.LayerID.str(), "JTSS");  // but on JTSS by its own LayerID
}
