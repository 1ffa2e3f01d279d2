// The layer queries while "CADLayerSet.xml" is missing or invalid, and the load that follows
// once it is right: every query tries the file again.

#include <gtest/gtest.h>

#include <cadxmlcfg/cadxmlcfg.h>

#include <cstdlib>
#include <string>

#include "support/TempDir.h"

namespace {

std::string Show(const CStringArray& a) {
    std::string s = "[";
    for (int i = 0; i < a.GetSize(); ++i) s += (i ? ",'" : "'") + a.GetAt(i).str() + "'";
    return s + "]";
}

// What every query answers while the layers cannot be loaded.
void ExpectNoLayers(const std::string& label) {
    CStringArray groups;
    groups.Add("stale");
    EXPECT_EQ(CADXmlCfg::getAllLayerGroup(groups), 1) << label;
    EXPECT_EQ(groups.GetSize(), 0) << label;
    CStringArray ids;
    ids.Add("stale");
    EXPECT_EQ(CADXmlCfg::getLayerByGroup("G", ids), 1) << label;
    EXPECT_EQ(ids.GetSize(), 0) << label;
    CLayerDef::LayerItem layer;
    layer.LayerName = "untouched";
    EXPECT_EQ(CADXmlCfg::getLayerDefByCode("L1", layer), 0) << label;
    EXPECT_EQ(CADXmlCfg::getLayerDefByName("Roads", layer), 0) << label;
    EXPECT_EQ(layer.LayerName, "untouched") << label;
    EXPECT_EQ(layer.Color, -1) << label;
    EXPECT_EQ(CADXmlCfg::LayerDef().IsLoad(), 0) << label;
}

TEST(LayerQueriesUnloaded, ListsAnswerEmptyUntilTheFileLoads) {
    testing_support::TempDir dir;
    ASSERT_EQ(::setenv("CADXMLCFG_DIR", dir.path().c_str(), 1), 0);
    ExpectNoLayers("file missing");
    dir.Write("CADLayerSet.xml", "<CADLayerSet.Root><Layer><LayerID>L1</LayerID></Layer>");
    ExpectNoLayers("not well-formed");
    dir.Write("CADLayerSet.xml", "<CADEntSet.Root/>");
    ExpectNoLayers("other document element");

    dir.Write("CADLayerSet.xml", R"(<CADLayerSet.Root>
  <Layer><LayerID>L1</LayerID><LayerName>Roads</LayerName><GroupName>G</GroupName></Layer>
  <Layer><LayerID>L1</LayerID><LayerName>Again</LayerName><GroupName>g</GroupName></Layer>
</CADLayerSet.Root>)");
    CStringArray ids;
    EXPECT_EQ(CADXmlCfg::getLayerByGroup("G", ids), 1);
    EXPECT_EQ(Show(ids), "['L1','L1']");
    CStringArray groups;
    EXPECT_EQ(CADXmlCfg::getAllLayerGroup(groups), 1);
    EXPECT_EQ(Show(groups), "['G']");

    // Loaded for good: a changed file is not read again.
    dir.Write("CADLayerSet.xml", "<CADLayerSet.Root/>");
    CLayerDef::LayerItem layer;
    EXPECT_EQ(CADXmlCfg::getLayerDefByName("again", layer), 1);
    EXPECT_EQ(layer.LayerID, "L1");
}

}  // namespace
