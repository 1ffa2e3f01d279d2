// getGisLayerAttrDef reaches the GIS attribute sets only once its layer was found, so a query
// for a layer that is missing leaves "GISAttDef.xml" unread. A definition file is read once, at
// its first load, so whether a rewrite of the file is seen tells whether it had been loaded.

#include <gtest/gtest.h>

#include <cadxmlcfg/cadxmlcfg.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {

std::string AttrSet(const std::string& field) {
    return "<GISAttributeTemplet><Set ID='S1'><A><AttrCode>" + field +
           "</AttrCode></A></Set></GISAttributeTemplet>";
}

std::vector<std::string> FieldCodes(const std::vector<CGisEntAttrDef::AttrItem>& items) {
    std::vector<std::string> out;
    for (const auto& item : items) out.push_back(item.AttrCode.str());
    return out;
}

TEST(GisAttrLoadOrder, AttributeSetsAreReadOnlyAfterTheLayerIsFound) {
    testing_support::TempDir dir;
    ASSERT_EQ(::setenv("CADXMLCFG_DIR", dir.path().c_str(), 1), 0);
    dir.Write("GISAttDef.xml", AttrSet("V1"));
    std::vector<CGisEntAttrDef::AttrItem> items(1);
    items[0].AttrCode = "stale";

    // No layer file yet: no layer, so the attribute sets must stay unread.
    EXPECT_EQ(CADXmlCfg::getGisLayerAttrDef("L1", items), 0);

    // The layers load, but the layer asked for is not among them.
    dir.Write("GISLayerDef.xml",
              "<GISTemplet><L><Code>L1</Code><AttrCode>S1</AttrCode></L></GISTemplet>");
    EXPECT_EQ(CADXmlCfg::getGisLayerAttrDef("L2", items), 0);
    EXPECT_EQ(CADXmlCfg::getGisLayerAttrDef("l1", items), 0);
    EXPECT_EQ(FieldCodes(items), std::vector<std::string>{"stale"});

    // Had any call above loaded the sets, V1 would answer here.
    dir.Write("GISAttDef.xml", AttrSet("V2"));
    EXPECT_EQ(CADXmlCfg::getGisLayerAttrDef("L1", items), 1);
    EXPECT_EQ(FieldCodes(items), std::vector<std::string>{"V2"});

    // The observation holds: once loaded, a rewrite is no longer seen.
    dir.Write("GISAttDef.xml", AttrSet("V3"));
    EXPECT_EQ(CADXmlCfg::getGisLayerAttrDef("L1", items), 1);
    EXPECT_EQ(FieldCodes(items), std::vector<std::string>{"V2"});
}

}  // namespace
