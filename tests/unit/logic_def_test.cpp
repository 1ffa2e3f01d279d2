/*
 * Checks how loaded rules are looked up by ID and how their IDs are listed. The fixture writes one
 * rule file and loads it anew for each of its tests, which then only query the object. The two
 * queries treat letter case differently: lookup needs an exact match and takes the first, while
 * the listing merges IDs that differ only in case. A separate test loads a GB18030 file and
 * expects UTF-8 from both the lookup key and the message.
 */
#include <gtest/gtest.h>

#include <cadxmlcfg/check/EntLogicDef.h>

#include <string>
#include <vector>

#include "support/RecordPrint.h"
#include "support/TempDir.h"

namespace {

using testing_support::Show;
using testing_support::TempDir;
using Item = CEntLogicDef::LogicItem;

const char kRules[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<CADLogicSet.Root>
  <Logic ID="R1">
    <LogicType>Connect</LogicType>
    <Element1>410101</Element1>
    <Element2>410102</Element2>
    <Weightiness>3.50</Weightiness>
    <Message> ends must meet </Message>
  </Logic>
  <!-- differs from R1 only in letter case -->
  <Rule id="r1"><LogicType>lower</LogicType></Rule>
  <Logic iD="R2"><Message>no weight</Message></Logic>
  <Logic ID="R1"><LogicType>second R1</LogicType></Logic>
  <Logic LogicType="as attribute"><ID>as child</ID><Weightiness></Weightiness></Logic>
  <Logic ID=""><LogicType>second empty</LogicType></Logic>
</CADLogicSet.Root>
)";

// Each field gets its own non-empty text, so a field that was left over, cleared or swapped shows
// up in the output of Show().
Item Sentinel() {
    Item r;
    r.ID = "s-id";
    r.LogicType = "s-type";
    r.Element1 = "s-e1";
    r.Element2 = "s-e2";
    r.Weightiness = "s-w";
    r.Message = "s-m";
    return r;
}

class LogicDefTest : public testing::Test {
  protected:
    // A fatal failure here keeps the test body from running, so the tests can rely on a loaded
    // def.
    void SetUp() override { ASSERT_EQ(def.Load(dir.Write("CADLogicSet.xml", kRules).c_str()), 1); }
    TempDir dir;
    CEntLogicDef def;
};

TEST_F(LogicDefTest, LookupTakesTheFirstRuleWithExactlyThatID) {
    const struct {
        const char* key;
        const char* rule;  // Show() of the answer, nullptr: no rule
    } cases[] = {
        {"R1", "ID=R1 Type=Connect E1=410101 E2=410102 Weight=3.50 Msg= ends must meet "},
        {"r1", "ID=r1 Type=lower E1= E2= Weight= Msg="},
        {"R2", "ID=R2 Type= E1= E2= Weight= Msg=no weight"},
        // Keys in the wrong form are not read; a rule without ID is found by the empty key.
        {"", "ID= Type= E1= E2= Weight= Msg="},
        {"as child", nullptr},
        {"R", nullptr},
        {"R1 ", nullptr},
        {" R1", nullptr},
        {"r2", nullptr},
    };
    for (const auto& c : cases) {
        // Refilled for every key. A hit must overwrite all fields, even those the rule lacks: R2
        // has no LogicType and has to give an empty one, not "s-type".
        Item item = Sentinel();
        const int found = def.getLogicItem(c.key, item);
        EXPECT_EQ(found, c.rule ? 1 : 0) << "[" << c.key << "]";
        EXPECT_EQ(Show(item), c.rule ? c.rule : Show(Sentinel()))
            << "[" << c.key << "]: a miss leaves the out-record as it was";
    }
}

TEST_F(LogicDefTest, ListingHoldsEachIDOnceIgnoringCase) {
    // Starts with old entries to show that the call replaces the list. Of the seven rules, r1 and
    // the second R1 fold into R1 and the two empty IDs into one, leaving three entries in file
    // order.
    _StringVectorImpl<CComString> ids{"stale", "R1"};
    EXPECT_EQ(def.getAllLogicID(ids), 1);
    std::vector<std::string> got;
    for (const CComString& s : ids) got.push_back(s.str());
    EXPECT_EQ(got, (std::vector<std::string>{"R1", "R2", ""}));
}

TEST(LogicDef, Gb18030FileIsReadAsUtf8) {
    // "测试" and "规则" in GB18030; the rule is then found by its UTF-8 identifier.
    const std::string bytes =
        "<?xml version='1.0' encoding='GB18030'?>\n<CADLogicSet.Root>"
        "<Logic ID='\xB2\xE2\xCA\xD4'><Message>\xB9\xE6\xD4\xF2</Message></Logic>"
        "</CADLogicSet.Root>";
    TempDir dir;
    CEntLogicDef def;
    ASSERT_EQ(def.Load(dir.Write("CADLogicSet.xml", bytes).c_str()), 1);
    Item item;
    // The four GB18030 bytes of the ID become six in UTF-8, so the key matches only if attribute
    // values were converted; the message checks the same for element text.
    ASSERT_EQ(def.getLogicItem("\xE6\xB5\x8B\xE8\xAF\x95", item), 1);
    EXPECT_EQ(item.Message.str(), "\xE8\xA7\x84\xE5\x88\x99");
}

}  // namespace
