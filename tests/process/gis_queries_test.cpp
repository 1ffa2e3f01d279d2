// The ten GIS queries over one small standard, loaded from a directory of the test's own.

#include <gtest/gtest.h>

#include <cadxmlcfg/cadxmlcfg.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {

const char* const kGisLayers = R"(<GISTemplet>
  <L><Code>L01</Code><Des>roads</Des><HasAttribute>1</HasAttribute><AttrCode>S1</AttrCode></L>
  <L><Code>L02</Code><Des>no attr code</Des></L>
  <L><Code>L03</Code><Des>flag off</Des><HasAttribute>0</HasAttribute><AttrCode>S1</AttrCode></L>
  <L><Code>L04</Code><AttrCode>S9</AttrCode></L>
  <L><Code>L05</Code><AttrCode>S0</AttrCode></L>
  <L><Code>L06</Code><AttrCode>s1</AttrCode></L>
  <L><Code>L01</Code><Des>second L01</Des><AttrCode>S0</AttrCode></L>
</GISTemplet>)";

const char* const kGisAttrs = R"(<GISAttributeTemplet>
  <Set ID="S1">
    <A><AttrCode>FC1</AttrCode><AttrName>Name</AttrName></A>
    <A><AttrCode>fc1</AttrCode><AttrName>Second</AttrName></A>
    <A><AttrCode>FC2</AttrCode><AttrName>NAME</AttrName></A>
    <A><AttrCode>FC3</AttrCode><AttrName>Width</AttrName></A>
  </Set>
  <Set ID="S0"/>
  <Set><A><AttrCode>NOID</AttrCode><AttrName>Unnamed</AttrName></A></Set>
  <Set ID="S1"><A><AttrCode>LATE</AttrCode><AttrName>Late</AttrName></A></Set>
</GISAttributeTemplet>)";

const char* const kMapping = R"(<CADToGISLayerTemplet>
  <M><CADEntityCode>E1</CADEntityCode><GISLayerCode>G1</GISLayerCode>
    <Attributes>
      <P><CADAttCode>C1</CADAttCode><IsNatrueAttr>1</IsNatrueAttr><GISAttCode>GF1</GISAttCode></P>
      <P><CADAttCode>C1b</CADAttCode><IsNatrueAttr>0</IsNatrueAttr><GISAttCode>gf1</GISAttCode></P>
      <P><CADAttCode>C2</CADAttCode><IsNatrueAttr>0</IsNatrueAttr><GISAttCode>GF2</GISAttCode></P>
      <P><CADAttCode>C3</CADAttCode><IsNatrueAttr>-7</IsNatrueAttr><GISAttCode>GF3</GISAttCode></P>
      <P><CADAttCode>C4</CADAttCode><GISAttCode>GF4</GISAttCode></P>
      <P><CADAttCode>C5</CADAttCode><IsNatrueAttr>yes</IsNatrueAttr><GISAttCode>GF5</GISAttCode></P>
      <P><CADAttCode></CADAttCode><IsNatrueAttr>2</IsNatrueAttr><GISAttCode>GF6</GISAttCode></P>
    </Attributes>
  </M>
  <M><CADEntityCode>E2</CADEntityCode><GISLayerCode>G1</GISLayerCode>
    <Attributes>
      <P><CADAttCode>C9</CADAttCode><IsNatrueAttr>1</IsNatrueAttr><GISAttCode>GF9</GISAttCode></P>
      <P><CADAttCode>C2x</CADAttCode><IsNatrueAttr>1</IsNatrueAttr><GISAttCode>GF2</GISAttCode></P>
    </Attributes>
  </M>
  <M><CADEntityCode>E3</CADEntityCode><GISLayerCode>G3</GISLayerCode><HasAttribute>1</HasAttribute></M>
  <M><CADEntityCode>E1</CADEntityCode><GISLayerCode>G4</GISLayerCode>
    <Attributes><P><CADAttCode>later E1</CADAttCode></P></Attributes>
  </M>
</CADToGISLayerTemplet>)";

// Fills the configuration directory before any test reaches an accessor.
class GisStandard : public ::testing::Environment {
  public:
    void SetUp() override {
        m_dir.Write("GISLayerDef.xml", kGisLayers);
        m_dir.Write("GISAttDef.xml", kGisAttrs);
        m_dir.Write("CADtoGISDef.xml", kMapping);
        ::setenv("CADXMLCFG_DIR", m_dir.path().c_str(), 1);
    }

  private:
    testing_support::TempDir m_dir;
};
::testing::Environment* const gisStandard = ::testing::AddGlobalTestEnvironment(new GisStandard);

std::vector<std::string> FieldCodes(const std::vector<CGisEntAttrDef::AttrItem>& items) {
    std::vector<std::string> out;
    for (const auto& item : items) out.push_back(item.AttrCode.str());
    return out;
}

std::vector<std::string> PairCodes(const std::vector<CCADtoGISDef::AttrItem>& pairs) {
    std::vector<std::string> out;
    for (const auto& p : pairs) out.push_back(p.CADAttCode.str());
    return out;
}

// Layer code matches count case and take the first layer; an empty AttrCode still answers.
TEST(GisQueries, LayerRecordAndAttrCode) {
    struct Row {
        const char* code;
        const char* des;  // nullptr: not found
        const char* attrCode;
    };
    const Row rows[] = {
        {"L01", "roads", "S1"},    {"L02", "no attr code", ""}, {"L03", "flag off", "S1"},
        {"l01", nullptr, nullptr}, {"L01 ", nullptr, nullptr},  {"", nullptr, nullptr},
        {"G1", nullptr, nullptr},
    };
    for (const Row& row : rows) {
        const std::string label = std::string("code [") + row.code + "]";
        CGisLayerDef::LayerItem layer;
        layer.Des = "before";
        CString attrCode("before");
        const int found = row.des ? 1 : 0;
        EXPECT_EQ(CADXmlCfg::getGisLayerDef(row.code, layer), found) << label;
        EXPECT_EQ(CADXmlCfg::code2AttrCode(row.code, attrCode), found) << label;
        EXPECT_EQ(layer.Des.str(), found ? row.des : "before") << label;
        EXPECT_EQ(attrCode.str(), found ? row.attrCode : "before") << label;
        if (found) {
            EXPECT_EQ(layer.Code.str(), row.code) << label;
        }
    }
}

// The layer's AttrCode names a set (matched with case counting, first set); HasAttribute is not
// consulted; on success the caller's vector is replaced, on failure it is left as it was.
TEST(GisQueries, LayerAttributeDefinitions) {
    struct Row {
        const char* code;
        int found;
        std::vector<std::string> fields;
    };
    const Row rows[] = {
        {"L01", 1, {"FC1", "fc1", "FC2", "FC3"}},
        {"L03", 1, {"FC1", "fc1", "FC2", "FC3"}},
        {"L05", 1, {}},
        {"L02", 1, {"NOID"}},  // empty AttrCode finds the set without an ID
        {"L04", 0, {}},        // AttrCode names no set
        {"L06", 0, {}},        // AttrCode differs from the set's ID in case
        {"l01", 0, {}},
        {"L99", 0, {}},
    };
    for (const Row& row : rows) {
        const std::string label = std::string("code [") + row.code + "]";
        std::vector<CGisEntAttrDef::AttrItem> items(2);
        items[0].AttrCode = "stale";
        EXPECT_EQ(CADXmlCfg::getGisLayerAttrDef(row.code, items), row.found) << label;
        const std::vector<std::string> untouched = {"stale", ""};
        EXPECT_EQ(FieldCodes(items), row.found ? row.fields : untouched) << label;
    }
}

// The set is matched with case counting; the field inside it ignoring case, first in order.
TEST(GisQueries, FieldCodeAndNameWithinASet) {
    struct Row {
        const char* setId;
        const char* probe;
        const char* codeByName;  // nullptr: 0
        const char* nameByCode;  // nullptr: 0
    };
    const Row rows[] = {
        {"S1", "Name", "FC1", nullptr},   {"S1", "NAME", "FC1", nullptr},
        {"S1", "name", "FC1", nullptr},   {"S1", "FC1", nullptr, "Name"},
        {"S1", "fc1", nullptr, "Name"},   {"S1", "fc2", nullptr, "NAME"},
        {"S1", "width", "FC3", nullptr},  {"S1", "Late", nullptr, nullptr},
        {"S1", "Nam", nullptr, nullptr},  {"S1", "", nullptr, nullptr},
        {"s1", "Name", nullptr, nullptr}, {"s1", "FC1", nullptr, nullptr},
        {"", "unnamed", "NOID", nullptr}, {"", "noid", nullptr, "Unnamed"},
        {"S0", "Name", nullptr, nullptr}, {"S9", "FC1", nullptr, nullptr},
    };
    for (const Row& row : rows) {
        const std::string label = std::string("set [") + row.setId + "] probe [" + row.probe + "]";
        CString code("before"), name("before");
        EXPECT_EQ(CADXmlCfg::getGisFieldCodeByName(row.setId, row.probe, code),
                  row.codeByName ? 1 : 0)
            << label;
        EXPECT_EQ(CADXmlCfg::getGisFieldNameByCode(row.setId, row.probe, name),
                  row.nameByCode ? 1 : 0)
            << label;
        EXPECT_EQ(code.str(), row.codeByName ? row.codeByName : "before") << label;
        EXPECT_EQ(name.str(), row.nameByCode ? row.nameByCode : "before") << label;
    }
}

TEST(GisQueries, EntityAttributeMap) {
    struct Row {
        const char* code;
        int found;
        std::vector<std::string> pairs;
    };
    const Row rows[] = {
        {"E1", 1, {"C1", "C1b", "C2", "C3", "C4", "C5", ""}},  // the first E1 record only
        {"E2", 1, {"C9", "C2x"}},
        {"E3", 1, {}},
        {"e1", 0, {}},
        {"G1", 0, {}},
        {"", 0, {}},
    };
    for (const Row& row : rows) {
        const std::string label = std::string("code [") + row.code + "]";
        std::vector<CCADtoGISDef::AttrItem> pairs(1);
        pairs[0].CADAttCode = "stale";
        EXPECT_EQ(CADXmlCfg::getEntityGISAttrMap(row.code, pairs), row.found) << label;
        EXPECT_EQ(PairCodes(pairs), row.found ? row.pairs : std::vector<std::string>{"stale"})
            << label;
    }
}

// Both look the record up by its GIS layer code, case counting, first record in file order.
TEST(GisQueries, GisLayerCodeAndItsFirstCadEntity) {
    struct Row {
        const char* code;
        const char* cadEntity;  // nullptr: not found
    };
    const Row rows[] = {
        {"G1", "E1"},    {"G3", "E3"},     {"G4", "E1"},  {"g1", nullptr},
        {"E1", nullptr}, {"G1 ", nullptr}, {"", nullptr},
    };
    for (const Row& row : rows) {
        const std::string label = std::string("code [") + row.code + "]";
        CString gisLayer("before"), cadEntity("before");
        const int found = row.cadEntity ? 1 : 0;
        EXPECT_EQ(CADXmlCfg::getGISLayerCode(row.code, gisLayer), found) << label;
        EXPECT_EQ(CADXmlCfg::CAD2GisLayer(row.code, cadEntity), found) << label;
        EXPECT_EQ(gisLayer.str(), found ? row.code : "before") << label;
        EXPECT_EQ(cadEntity.str(), found ? row.cadEntity : "before") << label;
    }
}

// Only the first record of a GIS layer is searched; within it, the first pair whose GIS field
// code equals the probe ignoring case answers both queries.
TEST(GisQueries, CadFieldAndNatureFlagOfAGisField) {
    struct Row {
        const char* layer;
        const char* field;
        const char* cadCode;  // nullptr: 0
        int natural;
    };
    const Row rows[] = {
        {"G1", "GF1", "C1", 1},     // nonzero flag
        {"G1", "gf1", "C1", 1},     // the first of two codes differing in case
        {"G1", "GF2", "C2", 0},     // flag 0, though a later record maps GF2 with 1
        {"G1", "GF3", "C3", 1},     // negative is nonzero
        {"G1", "GF4", "C4", 0},     // no IsNatrueAttr element
        {"G1", "GF5", "C5", 0},     // flag text that is no number
        {"G1", "gf6", "", 1},       // an empty CAD code is still an answer
        {"G1", "GF9", nullptr, 0},  // only the second record of G1 maps it
        {"G1", "GFX", nullptr, 0}, {"G1", "", nullptr, 0},
        {"g1", "GF1", nullptr, 0},  // the layer code counts case
        {"G3", "GF1", nullptr, 0},  // a record without pairs
        {"G9", "GF1", nullptr, 0},  // no record for the layer
        {"E1", "GF1", nullptr, 0},  // a CAD entity code is not a GIS layer code
    };
    for (const Row& row : rows) {
        const std::string label =
            std::string("layer [") + row.layer + "] field [" + row.field + "]";
        CString cadCode("before");
        EXPECT_EQ(CADXmlCfg::getCadFCodeByGisFCode(row.layer, row.field, cadCode),
                  row.cadCode ? 1 : 0)
            << label;
        EXPECT_EQ(cadCode.str(), row.cadCode ? row.cadCode : "before") << label;
        EXPECT_EQ(CADXmlCfg::IsGisFieldNatrueAttr(row.layer, row.field), row.natural) << label;
    }
}

}  // namespace
