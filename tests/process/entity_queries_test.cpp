// The entity and attribute queries over one small standard, loaded from a directory of the
// test's own.

#include <gtest/gtest.h>

#include <cadxmlcfg/cadxmlcfg.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {

const char* const kEnts = R"(<CADEntSet.Root>
  <Ent><Code>E1</Code><Des>Road</Des><LayerID>l1</LayerID><AttributeID>A1</AttributeID></Ent>
  <Ent><Code>e1</Code><Des>road</Des><LayerID>L2</LayerID><AttributeID>A2</AttributeID></Ent>
  <Ent><Code>E2</Code><Des>Rail</Des><LayerID>L9</LayerID></Ent>
  <Ent><Code>E1</Code><Des>Road again</Des><LayerID>L2</LayerID></Ent>
  <Ent><Code>E3</Code><Des>Hedge</Des><LayerID>L1</LayerID></Ent>
</CADEntSet.Root>)";

const char* const kLayers = R"(<CADLayerSet.Root>
  <Layer><LayerID>L1</LayerID><LayerName>Roads</LayerName></Layer>
  <Layer><LayerID>L2</LayerID><LayerName>Water</LayerName></Layer>
  <Layer><LayerID>l1</LayerID><LayerName>Later roads</LayerName></Layer>
</CADLayerSet.Root>)";

const char* const kLayerEnts = R"(<CADLayerToEntSet.Root>
  <Layer LayerID="T1">
    <Ent><EntId>E1</EntId></Ent><Ent><EntId>X9</EntId></Ent><Ent><EntId>E2</EntId></Ent>
    <Ent><EntId>e1</EntId></Ent><Ent><EntId>E1</EntId></Ent><Ent><EntId>E1 </EntId></Ent>
  </Layer>
  <Layer LayerID="T2"><Ent><EntId>X1</EntId></Ent><Ent><EntId>x2</EntId></Ent></Layer>
  <Layer LayerID="T3"/>
  <Layer LayerID="T1"><Ent><EntId>E3</EntId></Ent></Layer>
)";

// A layer of many entries, known and unknown in turn: the answer keeps their order over any
// number of them.
const char* const kLongLayerCycle[] = {"E1", "X9", "E2", "E3", "e1"};
constexpr int kLongLayerEntries = 53;

std::string LayerEnts() {
    std::string xml = kLayerEnts;
    xml += "  <Layer LayerID=\"T4\">";
    for (int i = 0; i < kLongLayerEntries; ++i)
        xml += std::string("<Ent><EntId>") + kLongLayerCycle[i % 5] + "</EntId></Ent>";
    return xml + "</Layer>\n</CADLayerToEntSet.Root>";
}

const char* const kAttrs = R"(<CADEntAttrSet.Root>
  <Set ID="A1">
    <Attr ID="F1"><AttrName>first</AttrName></Attr>
    <Attr ID="F2"><AttrName>second</AttrName></Attr>
    <Attr ID="f1"><AttrName>third</AttrName></Attr>
  </Set>
  <Set ID="a1"><Attr ID="F1"><AttrName>other set</AttrName></Attr></Set>
  <Set ID="A0"/>
</CADEntAttrSet.Root>)";

// Fills the configuration directory before any test reaches an accessor.
class EntityStandard : public ::testing::Environment {
  public:
    void SetUp() override {
        m_dir.Write("CADEntSet.xml", kEnts);
        m_dir.Write("CADLayerSet.xml", kLayers);
        m_dir.Write("CADLayerToEntSet.xml", LayerEnts());
        m_dir.Write("CADEntAttrSet.xml", kAttrs);
        ::setenv("CADXMLCFG_DIR", m_dir.path().c_str(), 1);
    }

  private:
    testing_support::TempDir m_dir;
};
::testing::Environment* const entityStandard =
    ::testing::AddGlobalTestEnvironment(new EntityStandard);

std::string Show(const CStringArray& a) {
    std::string s = "[";
    for (int i = 0; i < a.GetSize(); ++i) s += (i ? ",'" : "'") + a.GetAt(i).str() + "'";
    return s + "]";
}

std::string Names(const std::vector<CEntAttrDef::AttrItem>& items) {
    std::string s = "[";
    for (std::size_t i = 0; i < items.size(); ++i) s += (i ? "," : "") + items[i].AttrName.str();
    return s + "]";
}

TEST(EntityQueries, SingleValuesByCodeAndDescription) {
    using Query = int (*)(CString, CString&);
    struct Row {
        const char* query;
        Query run;
        const char* key;
        const char* answer;  // nullptr for a miss
    };
    const Row rows[] = {
        {"getEntityDesByCode", CADXmlCfg::getEntityDesByCode, "E1", "Road"},
        {"getEntityDesByCode", CADXmlCfg::getEntityDesByCode, "e1", "road"},
        {"getEntityDesByCode", CADXmlCfg::getEntityDesByCode, "E1 ", nullptr},
        {"getEntityDesByCode", CADXmlCfg::getEntityDesByCode, "E9", nullptr},
        {"getEntityCodeByDes", CADXmlCfg::getEntityCodeByDes, "road", "e1"},
        {"getEntityCodeByDes", CADXmlCfg::getEntityCodeByDes, "ROAD", nullptr},
        {"getEntityCodeByDes", CADXmlCfg::getEntityCodeByDes, "Road again", "E1"},
        {"getCadAttrCodebyCode", CADXmlCfg::getCadAttrCodebyCode, "E1", "A1"},
        {"getCadAttrCodebyCode", CADXmlCfg::getCadAttrCodebyCode, "E2", ""},
        {"getCadAttrCodebyCode", CADXmlCfg::getCadAttrCodebyCode, "e2", nullptr},
        // The entity match counts letter case, the layer match ignores it and takes the first.
        {"getEntityLayerByCode", CADXmlCfg::getEntityLayerByCode, "E1", "Roads"},
        {"getEntityLayerByCode", CADXmlCfg::getEntityLayerByCode, "e1", "Water"},
        {"getEntityLayerByCode", CADXmlCfg::getEntityLayerByCode, "E3", "Roads"},
        {"getEntityLayerByCode", CADXmlCfg::getEntityLayerByCode, "E2", nullptr},
        {"getEntityLayerByCode", CADXmlCfg::getEntityLayerByCode, "e3", nullptr},
    };
    for (const Row& row : rows) {
        CString out = "untouched";
        const int rc = row.run(row.key, out);
        const std::string label = std::string(row.query) + "(\"" + row.key + "\")";
        EXPECT_EQ(rc, row.answer ? 1 : 0) << label;
        EXPECT_EQ(out.str(), row.answer ? row.answer : "untouched") << label;
    }
}

TEST(EntityQueries, AllCodesReplaceTheArray) {
    CStringArray codes;
    codes.Add("stale");
    EXPECT_EQ(CADXmlCfg::getCurEntityClass(codes), 1);
    EXPECT_EQ(Show(codes), "['E1','E2','E3']");
}

TEST(EntityQueries, EntityTypesOfALayerComeInParallelArrays) {
    struct Row {
        const char* layer;
        int rc;
        std::string codes;
        std::string descriptions;
    };
    std::string longCodes = "[", longDescriptions = "[";
    for (int i = 0; i < kLongLayerEntries; ++i) {
        const std::string code = kLongLayerCycle[i % 5];
        if (code == "X9") continue;
        const std::string des = code == "E1"   ? "Road"
                                : code == "E2" ? "Rail"
                                : code == "E3" ? "Hedge"
                                               : "road";
        longCodes += (longCodes.size() > 1 ? ",'" : "'") + code + "'";
        longDescriptions += (longDescriptions.size() > 1 ? ",'" : "'") + des + "'";
    }
    longCodes += "]";
    longDescriptions += "]";
    const Row rows[] = {
        // Unknown entries are skipped; an entity listed twice comes twice; only the first
        // record of a layer counts.
        {"T1", 1, "['E1','E2','e1','E1']", "['Road','Rail','road','Road']"},
        {"T2", 1, "[]", "[]"},
        {"T3", 1, "[]", "[]"},
        {"t1", 0, "[]", "[]"},
        {"", 0, "[]", "[]"},
        {"T4", 1, longCodes, longDescriptions},
    };
    for (const Row& row : rows) {
        CStringArray codes, descriptions;
        codes.Add("stale");
        descriptions.Add("stale");
        descriptions.Add("stale");
        EXPECT_EQ(CADXmlCfg::getEntityTypeByLayer(row.layer, codes, descriptions), row.rc)
            << row.layer;
        EXPECT_EQ(Show(codes), row.codes) << row.layer;
        EXPECT_EQ(Show(descriptions), row.descriptions) << row.layer;
    }
}

TEST(EntityQueries, AttributeDefinitionsOfASetAreAppended) {
    std::vector<CEntAttrDef::AttrItem> items(1);
    items[0].AttrName = "caller's";
    EXPECT_EQ(CADXmlCfg::getEntityAttrDefByCode("A1", items), 1);
    EXPECT_EQ(Names(items), "[caller's,first,second,third]");
    EXPECT_EQ(CADXmlCfg::getEntityAttrDefByCode("A1", items), 1);
    EXPECT_EQ(Names(items), "[caller's,first,second,third,first,second,third]");
    EXPECT_EQ(CADXmlCfg::getEntityAttrDefByCode("A0", items), 1);
    EXPECT_EQ(items.size(), 7u);
    for (const char* miss : {"a0", "A9", "A1 ", ""}) {
        EXPECT_EQ(CADXmlCfg::getEntityAttrDefByCode(miss, items), 0) << miss;
        EXPECT_EQ(items.size(), 7u) << miss;
    }
}

TEST(EntityQueries, FieldDefinitionIsTheLastMatchIgnoringLetterCase) {
    struct Row {
        const char* set;
        const char* attr;
        const char* name;  // nullptr for a miss
    };
    const Row rows[] = {
        {"A1", "F1", "third"},     {"A1", "f1", "third"}, {"A1", "F2", "second"},
        {"a1", "f1", "other set"}, {"A1", "F3", nullptr}, {"A0", "F1", nullptr},
        {"A9", "F1", nullptr},     {"A1", "", nullptr},
    };
    for (const Row& row : rows) {
        CEntAttrDef::AttrItem item;
        item.AttrName = "untouched";
        const int rc = CADXmlCfg::getFieldAttrDef(row.set, row.attr, item);
        const std::string label = std::string(row.set) + "/" + row.attr;
        EXPECT_EQ(rc, row.name ? 1 : 0) << label;
        EXPECT_EQ(item.AttrName, row.name ? row.name : "untouched") << label;
    }
}

}  // namespace
