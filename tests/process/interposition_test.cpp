// A host may define functions whose names and signatures are those of the library's own helpers.
// The library never calls them: its answers stay what they are in a host without them.

#include <gtest/gtest.h>

#include <cadxmlcfg/cadxmlcfg.h>

#include <cstdlib>
#include <string>

// The host's own functions, with the exact signatures of two helpers inside the library, doing
// something else entirely. Were the library to bind to them, every list of entity types and
// every definition file path would come out wrong.
int SplitString(const CComString&, const CComString&, _StringVectorImpl<CComString>& list) {
    list.assign(1, CComString("host"));
    return 1;
}
CComString GetCfgFilePath(const CComString&) { return CComString("/nonexistent/host.xml"); }

namespace {

TEST(Interposition, TheLibraryUsesItsOwnHelpers) {
    ::unsetenv("CADXMLCFG_DIR");
    // The host's functions are live in this program.
    _StringVectorImpl<CComString> mine;
    ASSERT_EQ(SplitString("a|b", "|", mine), 1);
    ASSERT_EQ(mine.size(), 1u);

    // The sample's layer KZD lists two entity types, split from "INSERT|POINT".
    CLayerDef::LayerItem layer;
    ASSERT_EQ(CADXmlCfg::getLayerDefByCode("KZD", layer), 1) << "the cfg path is the library's";
    ASSERT_EQ(layer.EntType.size(), 2u);
    EXPECT_EQ(layer.EntType[0].str(), "INSERT");
    EXPECT_EQ(layer.EntType[1].str(), "POINT");
    EXPECT_NE(cadxmlcfg::CfgFilePath("CADLayerSet.xml").str(), "/nonexistent/host.xml");
}

}  // namespace
