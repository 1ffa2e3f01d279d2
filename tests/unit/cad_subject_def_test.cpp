/*
 * Checks how CCadSubjectDef reads subjects and their member identifiers from XML. A single
 * document serves a table of lookups, each starting from a prefilled out record, and then the
 * listing of subject identifiers.
 */
#include <gtest/gtest.h>

#include <cadxmlcfg/cadxmlcfg.h>

#include <string>

#include "support/RecordPrint.h"
#include "support/TempDir.h"

namespace {

using testing_support::Show;
using List = testing_support::StringList;

TEST(CadSubjectDef, SubjectsHoldTheirMembersAndLookupsCountLetterCase) {
    testing_support::TempDir dir;
    CCadSubjectDef def;
    ASSERT_EQ(def.Load(dir.Write("CADEntSubjectSet.xml", R"(<?xml version="1.0"?>
<CADEntSubjectSet.Root>
  <Subject ID="S1">
    <M ID="E1"/><M id="E2"/><Other ID="E1"/>
    <!-- a member's identifier is only ever its attribute -->
    <M>E3</M><M><ID>E4</ID></M><M ID=""/>
  </Subject>
  <Subject ID="s1"><M ID="X"/></Subject>
  <Subject ID="S1"><M ID="Y"/></Subject>
  <Subject><ID>S9</ID></Subject>
  <Subject ID="S0"> text </Subject>
</CADEntSubjectSet.Root>
)")
                           .c_str()),
              1);
    struct Row {
        const char* key;
        const char* members;  // nullptr for a miss
    };
    // The six child elements of S1 give six members: E1 is kept twice, the tag does not matter,
    // and the three without a usable ID become empty entries.
    const Row rows[] = {
        {"S1", "['E1','E2','E1','','','']"},
        {"s1", "['X']"},
        // An identifier written as a child element is not read, and that element is a member.
        {"", "['']"},
        {"S9", nullptr},
        {"S0", "[]"},
        {"s0", nullptr},
    };
    for (const Row& row : rows) {
        CCadSubjectDef::CadSubject out;
        out.ID = "untouched";
        out.IDList = {"stale"};
        const int rc = def.getSubject(row.key, out);
        EXPECT_EQ(rc, row.members ? 1 : 0) << row.key;
        // The lookup matches exactly, so on a hit the subject's ID equals the key itself.
        EXPECT_EQ(out.ID, row.members ? row.key : "untouched") << row.key;
        EXPECT_EQ(Show(out.IDList), row.members ? row.members : "['stale']") << row.key;
    }
    // The listing discards the old content and ignores letter case, so s1 does not appear beside
    // S1.
    List ids{"stale"};
    EXPECT_EQ(def.getAllCadSubject(ids), 1);
    EXPECT_EQ(Show(ids), "['S1','','S0']");
}

}  // namespace
