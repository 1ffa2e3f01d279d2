// The entity and attribute queries while their files are missing, then as the files appear one
// by one: every query tries the files it needs again, and a join answers only when both halves
// load.

#include <gtest/gtest.h>

#include <cadxmlcfg/cadxmlcfg.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {

std::string Show(const CStringArray& a) {
    std::string s = "[";
    for (int i = 0; i < a.GetSize(); ++i) s += (i ? ",'" : "'") + a.GetAt(i).str() + "'";
    return s + "]";
}

// getEntityDesByCode, getEntityCodeByDes, getCadAttrCodebyCode, getEntityLayerByCode with
// their keys, each answer shown as "rc:out".
std::string SingleValues() {
    CString des = "-", code = "-", attr = "-", layer = "-";
    const int a = CADXmlCfg::getEntityDesByCode("E1", des);
    const int b = CADXmlCfg::getEntityCodeByDes("Road", code);
    const int c = CADXmlCfg::getCadAttrCodebyCode("E1", attr);
    const int d = CADXmlCfg::getEntityLayerByCode("E1", layer);
    return std::to_string(a) + ":" + des.str() + " " + std::to_string(b) + ":" + code.str() + " " +
           std::to_string(c) + ":" + attr.str() + " " + std::to_string(d) + ":" + layer.str();
}

TEST(EntityQueriesUnloaded, QueriesAnswerAsTheirFilesAppear) {
    testing_support::TempDir dir;
    ASSERT_EQ(::setenv("CADXMLCFG_DIR", dir.path().c_str(), 1), 0);

    // Nothing loads: the arrays are emptied, everything else is left as it was.
    EXPECT_EQ(SingleValues(), "0:- 0:- 0:- 0:-");
    CStringArray codes, descriptions;
    codes.Add("stale");
    EXPECT_EQ(CADXmlCfg::getCurEntityClass(codes), 1);
    EXPECT_EQ(codes.GetSize(), 0);
    codes.Add("stale");
    descriptions.Add("stale");
    EXPECT_EQ(CADXmlCfg::getEntityTypeByLayer("T1", codes, descriptions), 0);
    EXPECT_EQ(codes.GetSize() + descriptions.GetSize(), 0);
    std::vector<CEntAttrDef::AttrItem> items(2);
    EXPECT_EQ(CADXmlCfg::getEntityAttrDefByCode("A1", items), 0);
    EXPECT_EQ(items.size(), 2u);
    CEntAttrDef::AttrItem item;
    item.ID = "untouched";
    EXPECT_EQ(CADXmlCfg::getFieldAttrDef("A1", "F1", item), 0);
    EXPECT_EQ(item.ID, "untouched");

    // The layer's entries load, the entities do not: every entry is skipped.
    dir.Write("CADLayerToEntSet.xml", R"(<CADLayerToEntSet.Root>
  <Layer LayerID="T1"><Ent><EntId>E1</EntId></Ent></Layer>
</CADLayerToEntSet.Root>)");
    codes.Add("stale");
    EXPECT_EQ(CADXmlCfg::getEntityTypeByLayer("T1", codes, descriptions), 1);
    EXPECT_EQ(codes.GetSize() + descriptions.GetSize(), 0);

    // The entities load, the layers do not: the layer name is not found.
    dir.Write("CADEntSet.xml", R"(<CADEntSet.Root>
  <Ent><Code>E1</Code><Des>Road</Des><LayerID>L1</LayerID><AttributeID>A1</AttributeID></Ent>
</CADEntSet.Root>)");
    EXPECT_EQ(SingleValues(), "1:Road 1:E1 1:A1 0:-");
    EXPECT_EQ(CADXmlCfg::getEntityTypeByLayer("T1", codes, descriptions), 1);
    EXPECT_EQ(Show(codes) + Show(descriptions), "['E1']['Road']");
    EXPECT_EQ(CADXmlCfg::getCurEntityClass(codes), 1);
    EXPECT_EQ(Show(codes), "['E1']");

    dir.Write("CADLayerSet.xml", R"(<CADLayerSet.Root IsAttr="TRUE">
  <Layer LayerID="L1" LayerName="Roads"/>
</CADLayerSet.Root>)");
    EXPECT_EQ(SingleValues(), "1:Road 1:E1 1:A1 1:Roads");

    dir.Write("CADEntAttrSet.xml", R"(<CADEntAttrSet.Root IsAttr="true">
  <Set ID="A1"><Field FieldID="F1" FieldName="Name"/></Set>
</CADEntAttrSet.Root>)");
    EXPECT_EQ(CADXmlCfg::getEntityAttrDefByCode("A1", items), 1);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[2].AttrName, "Name");
    EXPECT_EQ(CADXmlCfg::getFieldAttrDef("A1", "f1", item), 1);
    EXPECT_EQ(item.AttrEName, "Name");
}

}  // namespace
