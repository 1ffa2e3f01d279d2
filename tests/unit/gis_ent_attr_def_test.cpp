#include <gtest/gtest.h>

#include <cadxmlcfg/cadxmlcfg.h>

#include <climits>
#include <string>
#include <vector>

#include "support/RecordPrint.h"
#include "support/TempDir.h"

namespace {

int LoadXml(CGisEntAttrDef& def, const std::string& xml) {
    testing_support::TempDir dir;
    return def.Load(dir.Write("GISAttDef.xml", xml));
}

std::vector<std::string> Codes(const std::vector<CGisEntAttrDef::AttrItem>& items) {
    std::vector<std::string> out;
    for (const auto& item : items) out.push_back(item.AttrCode.str());
    return out;
}

// "ID" is an attribute of a set, its name matched ignoring letter case; the eight keys of a
// field are child elements, and every element child of a set is a field, whatever its tag.
TEST(GisEntAttrDef, ReadsEachKeyInItsOwnForm) {
    CGisEntAttrDef def;
    ASSERT_EQ(LoadXml(def, R"(<GISAttributeTemplet>
  <Set ID="S1">
    <Attr AttrCode="attr" Length="9">
      <AttrCode>F1</AttrCode><AttrName>Name</AttrName><AttrAlias>Alias</AttrAlias>
      <DataType>String</DataType><IsNull>true</IsNull><DefaultValue>n/a</DefaultValue>
      <Domain>D1</Domain><Length>32</Length>
    </Attr>
    text <!-- comment -->
    <Other AttrCode="F2" Length="16"><AttrName>keys as attributes</AttrName></Other>
    <Bare/>
  </Set>
  <Set id="S2"/>
  <Set iD="S3"> only text <!-- and a comment --> </Set>
  <Set><ID>S4</ID></Set>
</GISAttributeTemplet>)"),
              1);
    const auto& sets = def.Items();
    ASSERT_EQ(sets.size(), 4u);
    EXPECT_EQ(sets[0].ID.str(), "S1");
    EXPECT_EQ(sets[1].ID.str(), "S2");
    EXPECT_EQ(sets[2].ID.str(), "S3");
    EXPECT_TRUE(sets[1].AttrItems.empty());
    EXPECT_TRUE(sets[2].AttrItems.empty());
    // The "ID" child element is not the identifier but a field of its own with no keys.
    EXPECT_EQ(sets[3].ID.str(), "");
    ASSERT_EQ(sets[3].AttrItems.size(), 1u);

    ASSERT_EQ(sets[0].AttrItems.size(), 3u);
    const CGisEntAttrDef::AttrItem& full = sets[0].AttrItems[0];
    EXPECT_EQ(full.AttrCode.str(), "F1");
    EXPECT_EQ(full.AttrName.str(), "Name");
    EXPECT_EQ(full.AttrAlias.str(), "Alias");
    EXPECT_EQ(full.DataType.str(), "String");
    EXPECT_EQ(full.IsNull, 1);
    EXPECT_EQ(full.DefaultValue.str(), "n/a");
    EXPECT_EQ(full.Domain.str(), "D1");
    EXPECT_EQ(full.Length, 32);

    // Missing keys store the conversion of empty text: Length 0, not the constructor's -1.
    for (const CGisEntAttrDef::AttrItem* r :
         {&sets[0].AttrItems[1], &sets[0].AttrItems[2], &sets[3].AttrItems[0]}) {
        EXPECT_EQ(r->AttrCode.str(), "");
        EXPECT_EQ(r->AttrAlias.str(), "");
        EXPECT_EQ(r->DataType.str(), "");
        EXPECT_EQ(r->IsNull, 0);
        EXPECT_EQ(r->DefaultValue.str(), "");
        EXPECT_EQ(r->Domain.str(), "");
        EXPECT_EQ(r->Length, 0);
    }
    EXPECT_EQ(sets[0].AttrItems[1].AttrName.str(), "keys as attributes");
    EXPECT_EQ(CGisEntAttrDef::AttrItem().Length, -1);
}

// IsNull is 1 exactly for the texts GetBool takes as true; Length is the leading integer.
TEST(GisEntAttrDef, FlagsAndLengthsFromOddTexts) {
    struct Row {
        const char* text;
        int isNull;
        int length;
    };
    const Row rows[] = {
        {"1", 1, 1},    {"true", 1, 0}, {"TRUE", 1, 0},
        {"True", 1, 0}, {"0", 0, 0},    {"false", 0, 0},
        {"yes", 0, 0},  {"", 0, 0},     {" 1", 0, 1},
        {"2", 0, 2},    {"-5", 0, -5},  {"12abc", 0, 12},
        {"1.9", 0, 1},  {"abc", 0, 0},  {"99999999999", 0, INT_MAX},
    };
    std::string xml = "<GISAttributeTemplet><Set ID='N'>";
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const std::string t = rows[i].text;
        xml += "<A><AttrCode>r" + std::to_string(i) + "</AttrCode><IsNull>" + t +
               "</IsNull><Length>" + t + "</Length></A>";
    }
    xml += "</Set></GISAttributeTemplet>";
    CGisEntAttrDef def;
    ASSERT_EQ(LoadXml(def, xml), 1);
    CGisEntAttrDef::AttrEnt set;
    ASSERT_EQ(def.getAttrEntItem("N", set), 1);
    ASSERT_EQ(set.AttrItems.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const std::string label = std::string("text [") + rows[i].text + "]";
        EXPECT_EQ(set.AttrItems[i].IsNull, rows[i].isNull) << label;
        EXPECT_EQ(set.AttrItems[i].Length, rows[i].length) << label;
    }
}

// The lookup counts letter case, is not trimmed and answers with the first set and its own
// fields only; the listing ignores case. An empty key finds the first set without an ID.
TEST(GisEntAttrDef, LookupCountsCaseListingIgnoresIt) {
    CGisEntAttrDef def;
    ASSERT_EQ(LoadXml(def, R"(<GISAttributeTemplet>
  <S ID="A1"><F><AttrCode>x</AttrCode></F></S>
  <S ID="a1"><F><AttrCode>y</AttrCode></F></S>
  <S ID="A1"><F><AttrCode>z</AttrCode></F><F><AttrCode>w</AttrCode></F></S>
  <S Id="B"/>
  <S><F><AttrCode>noid</AttrCode></F></S>
</GISAttributeTemplet>)"),
              1);
    struct Row {
        const char* key;
        int found;
        std::vector<std::string> codes;
    };
    const Row rows[] = {
        {"A1", 1, {"x"}}, {"a1", 1, {"y"}}, {"B", 1, {}}, {"", 1, {"noid"}},
        {"b", 0, {}},     {"A1 ", 0, {}},   {"x", 0, {}}, {"A", 0, {}},
    };
    for (const Row& row : rows) {
        const std::string label = std::string("key [") + row.key + "]";
        CGisEntAttrDef::AttrEnt out;
        out.ID = "before";
        out.AttrItems.resize(2);
        out.AttrItems[0].AttrCode = "stale";
        ASSERT_EQ(def.getAttrEntItem(row.key, out), row.found) << label;
        if (row.found) {
            EXPECT_EQ(out.ID.str(), row.key) << label;
            EXPECT_EQ(Codes(out.AttrItems), row.codes) << label;
        } else {
            EXPECT_EQ(out.ID.str(), "before") << label;
            EXPECT_EQ(Codes(out.AttrItems), (std::vector<std::string>{"stale", ""})) << label;
        }
    }

    _StringVectorImpl<CComString> list{"stale"};
    EXPECT_EQ(def.getAllAttrID(list), 1);
    EXPECT_EQ(testing_support::Show(list), "['A1','B','']");
}

}  // namespace
