// While the GIS definition files are missing or invalid, every GIS query answers 0 and leaves
// its out-parameters as they were; each call tries the files again, so a corrected file is
// picked up without a restart.

#include <gtest/gtest.h>

#include <cadxmlcfg/cadxmlcfg.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {

// Calls all ten queries with keys that the valid files below answer, and counts the answers
// of 1; out-parameters that a query left alone still read "before".
struct Probe {
    CGisLayerDef::LayerItem layer;
    CString attrCode{"before"}, fieldCode{"before"}, fieldName{"before"};
    CString gisLayer{"before"}, cadEntity{"before"}, cadAttCode{"before"};
    // Three default elements are a size the valid files never produce, so a query that replaces
    // either vector shows in its size alone.
    std::vector<CGisEntAttrDef::AttrItem> fields = std::vector<CGisEntAttrDef::AttrItem>(3);
    std::vector<CCADtoGISDef::AttrItem> pairs = std::vector<CCADtoGISDef::AttrItem>(3);

    Probe() { layer.Code = "before"; }

    // Adds up the ten answers, so with answers of 0 or 1 a sum of 0 means that no query answered
    // and 10 that all did. The operands of + have no fixed order of evaluation, which does no harm
    // here because each call has constant keys and writes a member of its own.
    int Run() {
        return CADXmlCfg::getGisLayerDef("L1", layer) + CADXmlCfg::code2AttrCode("L1", attrCode) +
               CADXmlCfg::getGisLayerAttrDef("L1", fields) +
               CADXmlCfg::getGisFieldCodeByName("S1", "name", fieldCode) +
               CADXmlCfg::getGisFieldNameByCode("S1", "f1", fieldName) +
               CADXmlCfg::getEntityGISAttrMap("E1", pairs) +
               CADXmlCfg::getGISLayerCode("G1", gisLayer) +
               CADXmlCfg::CAD2GisLayer("G1", cadEntity) +
               CADXmlCfg::getCadFCodeByGisFCode("G1", "gf1", cadAttCode) +
               CADXmlCfg::IsGisFieldNatrueAttr("G1", "gf1");
    }

    // IsGisFieldNatrueAttr has no out-parameter, so only the sum from Run covers it. The vectors
    // are compared by size, not by content.
    void ExpectUntouched(const std::string& phase) const {
        EXPECT_EQ(layer.Code.str(), "before") << phase;
        for (const CString* s :
             {&attrCode, &fieldCode, &fieldName, &gisLayer, &cadEntity, &cadAttCode})
            EXPECT_EQ(s->str(), "before") << phase;
        EXPECT_EQ(fields.size(), 3u) << phase;
        EXPECT_EQ(pairs.size(), 3u) << phase;
    }
};

TEST(GisQueriesUnloaded, AnswerZeroUntilTheFilesLoad) {
    testing_support::TempDir dir;
    // Must come before the first query, since the variable decides which directory the definition
    // files are read from.
    ASSERT_EQ(::setenv("CADXMLCFG_DIR", dir.path().c_str(), 1), 0);

    struct Phase {
        const char* what;
        const char* layers;  // nullptr: no file
        const char* attrs;
        const char* mapping;
    };
    // No phase here may load a file: a definition is read once, at its first successful load, so a
    // later rewrite would go unseen. The second phase is well-formed but has the wrong root, such
    // as GISLayerDef for GISTemplet; the third has the right roots, left unclosed.
    const Phase broken[] = {
        {"no files", nullptr, nullptr, nullptr},
        {"other document elements", "<GISLayerDef><L><Code>L1</Code></L></GISLayerDef>",
         "<GISAttDef><S ID='S1'/></GISAttDef>",
         "<CADtoGISDef><M><GISLayerCode>G1</GISLayerCode></M></CADtoGISDef>"},
        {"malformed", "<GISTemplet><L><Code>L1</Code></L>", "<GISAttributeTemplet><S ID='S1'>",
         "<CADToGISLayerTemplet><M>"},
    };
    for (const Phase& phase : broken) {
        // Clears what the previous phase wrote, so that a nullptr really means no file. In the
        // first phase there is nothing to remove and the failure is ignored.
        for (const char* name : {"GISLayerDef.xml", "GISAttDef.xml", "CADtoGISDef.xml"})
            std::remove(dir.File(name).c_str());
        if (phase.layers) dir.Write("GISLayerDef.xml", phase.layers);
        if (phase.attrs) dir.Write("GISAttDef.xml", phase.attrs);
        if (phase.mapping) dir.Write("CADtoGISDef.xml", phase.mapping);
        Probe probe;
        EXPECT_EQ(probe.Run(), 0) << phase.what;
        probe.ExpectUntouched(phase.what);
    }

    // The three files fit together for the keys in Run: layer L1 names set S1, which holds F1, and
    // the G1 record maps GF1 to C1 with flag 1.
    dir.Write("GISLayerDef.xml",
              "<GISTemplet><L><Code>L1</Code><AttrCode>S1</AttrCode></L></GISTemplet>");
    dir.Write("GISAttDef.xml",
              "<GISAttributeTemplet><S ID='S1'><A><AttrCode>F1</AttrCode><AttrName>Name</AttrName>"
              "</A></S></GISAttributeTemplet>");
    dir.Write("CADtoGISDef.xml",
              "<CADToGISLayerTemplet><M><CADEntityCode>E1</CADEntityCode><GISLayerCode>G1"
              "</GISLayerCode><Attributes><P><CADAttCode>C1</CADAttCode><IsNatrueAttr>1"
              "</IsNatrueAttr><GISAttCode>GF1</GISAttCode></P></Attributes></M>"
              "</CADToGISLayerTemplet>");
    Probe probe;
    EXPECT_EQ(probe.Run(), 10);
    EXPECT_EQ(probe.layer.Code.str(), "L1");
    EXPECT_EQ(probe.attrCode.str(), "S1");
    EXPECT_EQ(probe.fieldCode.str(), "F1");
    EXPECT_EQ(probe.fieldName.str(), "Name");
    EXPECT_EQ(probe.gisLayer.str(), "G1");
    EXPECT_EQ(probe.cadEntity.str(), "E1");
    EXPECT_EQ(probe.cadAttCode.str(), "C1");
    // One element means the vector was replaced; appending to the three old ones would give four.
    EXPECT_EQ(probe.fields.size(), 1u);
    EXPECT_EQ(probe.pairs.size(), 1u);
}

}  // namespace
