#include <gtest/gtest.h>

#include <cadxmlcfg/cadxmlcfg.h>

#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {

int LoadXml(CCheckItemDef& def, const std::string& xml) {
    testing_support::TempDir dir;
    return def.Load(dir.Write("CADCheckItemSet.xml", xml));
}

std::vector<std::string> Strings(const _StringVectorImpl<CComString>& list) {
    std::vector<std::string> out;
    for (const CComString& s : list) out.push_back(s.str());
    return out;
}

struct ItemRow {
    std::string title, command, param;
};
struct TypeRow {
    std::string title;
    std::vector<ItemRow> items;
};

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
    const std::vector<TypeRow> expected = {
        {"Layers", {{"Layer names", "CHKLAYER", "-all"}, {"", "C2", ""}}},
        {"Upper", {}},
        // The "Title" child is not the type's title but an item of its own, with no keys.
        {"", {{"", "", ""}}},
        // Item keys written as attributes are not read; texts are not trimmed.
        {"Wrong form", {{"", "", " p "}}},
        {"", {{"", "", ""}}},
    };
    const auto& types = def.Items();
    ASSERT_EQ(types.size(), expected.size());
    for (std::size_t t = 0; t < expected.size(); ++t) {
        SCOPED_TRACE("type " + std::to_string(t));
        EXPECT_EQ(types[t].Title.str(), expected[t].title);
        ASSERT_EQ(types[t].CheckItems.size(), expected[t].items.size());
        for (std::size_t i = 0; i < expected[t].items.size(); ++i) {
            const CCheckItemDef::CheckItem& got = types[t].CheckItems[i];
            EXPECT_EQ(got.Title.str(), expected[t].items[i].title) << "item " << i;
            EXPECT_EQ(got.Command.str(), expected[t].items[i].command) << "item " << i;
            EXPECT_EQ(got.CommandParam.str(), expected[t].items[i].param) << "item " << i;
        }
    }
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
    EXPECT_EQ(Strings(list), (std::vector<std::string>{"A", "B"}));
}

// A missing file, a malformed one or another document element leaves the object unloaded:
// getters answer 0 and touch nothing. A document element alone loads with no records.
TEST(CheckItemDef, UnloadedAndEmptyObjects) {
    struct Row {
        const char* what;
        const char* xml;  // nullptr: no file at all
        int loads;
    };
    const Row rows[] = {
        {"no file", nullptr, 0},
        {"malformed", "<CADCheckItemSet.Root><T Title='A'></CADCheckItemSet.Root>", 0},
        {"other root", "<CADCheckItemSet><T Title='A'/></CADCheckItemSet>", 0},
        {"root only", "<CADCheckItemSet.Root><!-- none --> text </CADCheckItemSet.Root>", 1},
    };
    for (const Row& row : rows) {
        CCheckItemDef def;
        testing_support::TempDir dir;
        const std::string path = row.xml ? dir.Write("c.xml", row.xml) : dir.File("c.xml");
        EXPECT_EQ(def.Load(path), row.loads) << row.what;
        EXPECT_EQ(def.IsLoad(), row.loads) << row.what;

        CCheckItemDef::CheckType out;
        out.Title = "before";
        EXPECT_EQ(def.getCheckType("A", out), 0) << row.what;
        EXPECT_EQ(def.getCheckType("", out), 0) << row.what;
        EXPECT_EQ(out.Title.str(), "before") << row.what;

        _StringVectorImpl<CComString> list{"kept"};
        EXPECT_EQ(def.getAllCheckType(list), row.loads) << row.what;
        EXPECT_EQ(Strings(list),
                  row.loads ? std::vector<std::string>{} : std::vector<std::string>{"kept"})
            << row.what;
    }
}

}  // namespace
