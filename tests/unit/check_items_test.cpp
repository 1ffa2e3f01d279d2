#include <gtest/gtest.h>

#include <cadxmlcfg/cadxmlcfg.h>

#include <string>
#include <vector>

#include "support/RecordPrint.h"
#include "support/TempDir.h"

namespace {

using testing_support::Show;

int LoadXml(CCheckItemDef& def, const std::string& xml) {
    testing_support::TempDir dir;
    return def.Load(dir.Write("CADCheckItemSet.xml", xml));
}

// "Title" is an attribute of a check type (its name matched ignoring letter case) and a child
// element of an item; every element child of a type is an item, whatever its tag.
TEST(CheckItemDef, ReadsEachKeyInItsOwnForm) {
    CCheckItemDef def;
    ASSERT_EQ(LoadXml(def, R"(<?xml version="1.0"?>
<CADCheckItemSet.Root>
  <!-- between records -->
  <Type Title="Layers">
    <Item><Title>Layer names</Title><Command>CHKLAYER</Command><CommandParam>-all</CommandParam></Item>
    loose text
    <Other><Command>C2</Command></Other>
    <!-- inside a type -->
  </Type>
  <Type TITLE="Upper"/>
  <Type><Title>Child title</Title></Type>
  <Type Title="Wrong form"><Item Title="T" Command="X"><CommandParam> p </CommandParam></Item></Type>
  <Type Title=""><Item><Title/><Command></Command></Item></Type>
  <?pi ignored?>
</CADCheckItemSet.Root>)"),
              1);
    const std::vector<std::string> expected = {
        "Title=Layers Items=[{Title=Layer names Cmd=CHKLAYER Param=-all},{Title= Cmd=C2 Param=}]",
        "Title=Upper Items=[]",
        // The "Title" child is not the type's title but an item of its own, with no keys.
        "Title= Items=[{Title= Cmd= Param=}]",
        // Item keys written as attributes are not read; texts are not trimmed.
        "Title=Wrong form Items=[{Title= Cmd= Param= p }]",
        "Title= Items=[{Title= Cmd= Param=}]",
    };
    EXPECT_EQ(testing_support::ShowEach(def.Items()), expected);
}

// The lookup counts letter case and takes the first match; the listing ignores case.
TEST(CheckItemDef, LookupCountsCaseListingIgnoresIt) {
    CCheckItemDef def;
    ASSERT_EQ(LoadXml(def, R"(<CADCheckItemSet.Root>
  <T Title="A"><I><Title>a1</Title></I></T>
  <T Title="a"><I><Title>a2</Title></I></T>
  <T Title="A"><I><Title>a3</Title></I><I><Title>a4</Title></I></T>
  <T Title="B"/>
</CADCheckItemSet.Root>)"),
              1);
    struct Row {
        const char* key;
        int found;
        std::vector<std::string> itemTitles;
    };
    const Row rows[] = {
        {"A", 1, {"a1"}}, {"a", 1, {"a2"}}, {"B", 1, {}},  {"b", 0, {}},
        {" A", 0, {}},    {"A ", 0, {}},    {"a1", 0, {}}, {"", 0, {}},
    };
    for (const Row& row : rows) {
        CCheckItemDef::CheckType out;
        out.Title = "before";
        out.CheckItems.resize(2);
        out.CheckItems[0].Title = "stale";
        ASSERT_EQ(def.getCheckType(row.key, out), row.found) << "key [" << row.key << "]";
        if (!row.found) {
            EXPECT_EQ(out.Title.str(), "before") << "key [" << row.key << "]";
            EXPECT_EQ(out.CheckItems.size(), 2u) << "key [" << row.key << "]";
            continue;
        }
        EXPECT_EQ(out.Title.str(), row.key);
        std::vector<std::string> titles;
        for (const auto& item : out.CheckItems) titles.push_back(item.Title.str());
        EXPECT_EQ(titles, row.itemTitles) << "key [" << row.key << "]";
    }

    _StringVectorImpl<CComString> list{"stale"};
    EXPECT_EQ(def.getAllCheckType(list), 1);
    EXPECT_EQ(Show(list), "['A','B']");
}

}  // namespace
