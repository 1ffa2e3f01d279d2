// The load procedure that every definition class shares, shown on the plainest of them: which
// paths and bytes are refused, silently, and which children are records. What every class
// answers unloaded, after a second Load and in copies is in definitions_test.cpp.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cadxmlcfg/check/EntLogicDef.h>

#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {

using testing_support::TempDir;

// Well formed and with the right document element, so when a load of this text is refused, its
// content cannot be the reason.
const char kTwoRules[] =
    "<CADLogicSet.Root><Logic ID='A'><LogicType>t1</LogicType></Logic>"
    "<Logic ID='B'><LogicType>t2</LogicType></Logic></CADLogicSet.Root>";

// Keeps the order of Items() and drops nothing, so comparing the result with a list checks count,
// order and duplicates at once.
std::vector<std::string> Ids(const CEntLogicDef& def) {
    std::vector<std::string> ids;
    for (const CEntLogicDef::LogicItem& r : def.Items()) ids.push_back(r.ID.str());
    return ids;
}

// Loads path into a fresh object and reports whether anything reached stdout or stderr.
struct SilentLoad {
    // What Load returned, kept apart from the later answer of IsLoad() so that a disagreement
    // between the two shows up.
    int result;
    int loaded;
    std::size_t records;
    std::string printed;
};

// The object is built before capturing starts, so only output from Load is counted. Both captures
// have to be ended here, because gtest allows one capture per stream at a time and the next call
// would abort on a leftover one. Text from stderr comes first in printed.
SilentLoad LoadSilently(const std::string& path) {
    CEntLogicDef def;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int result = def.Load(path.c_str());
    std::string printed = testing::internal::GetCapturedStderr();
    printed += testing::internal::GetCapturedStdout();
    return {result, def.IsLoad(), def.Items().size(), printed};
}

TEST(LoadProcedure, WhatIsNotAValidFileLeavesTheObjectUnloadedAndSilent) {
    TempDir dir;
    const std::string directory = dir.File("dir.xml");
    // The name ends in .xml like a real file, so a refusal cannot rest on the extension.
    ASSERT_EQ(::mkdir(directory.c_str(), 0700), 0);
    const std::string fifo = dir.File("fifo.xml");
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here. A
    // Load that simply opened the path would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string fifoLink = dir.File("fifo-link.xml");
    // Covers the same hang reached through a link, where a check of the link itself would not see
    // a FIFO.
    ASSERT_EQ(::symlink(fifo.c_str(), fifoLink.c_str()), 0);
    const std::string dangling = dir.File("dangling.xml");
    // symlink() succeeds although its target does not exist; nothing creates "nowhere", so the
    // link stays dangling.
    ASSERT_EQ(::symlink(dir.File("nowhere").c_str(), dangling.c_str()), 0);
    // Together with 500 blanks this long ID puts the unquoted ID=C more than 2500 bytes into the
    // file, behind two good records. The case then shows that records already parsed are dropped
    // when a later error ends the load.
    const std::string many(2000, 'x');
    // An array, because the text has to keep its NUL: sizeof is 39, and less the terminator 38
    // bytes are written. Building the string from the pointer alone would stop after the 18 bytes
    // of the opening tag and only repeat the malformed case.
    const char kNul[] = "<CADLogicSet.Root>\0</CADLogicSet.Root>";

    // All files are written while the table is built, so each needs its own name. The wrong
    // document elements hold a good Logic child, leaving the root name as the only ground for
    // refusal. In the encoding cases, 0xFF and 0xFE never occur in UTF-8, and 0x81 0x30 starts a
    // four-byte GB18030 sequence whose third byte cannot be 0xFF.
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"missing file", dir.File("missing.xml")},
        {"missing directory", dir.File("no/such/CADLogicSet.xml")},
        {"empty path", ""},
        {"directory", directory},
        {"FIFO without a writer", fifo},
        {"link to a FIFO", fifoLink},
        {"dangling link", dangling},
        {"character device", "/dev/null"},
        {"empty file", dir.Write("empty.xml", "")},
        {"white space only", dir.Write("blank.xml", " \n\t\n")},
        {"declaration only", dir.Write("decl.xml", "<?xml version='1.0'?>")},
        {"malformed", dir.Write("bad.xml", "<CADLogicSet.Root><Logic ID='A'>")},
        {"broken after many records",
         dir.Write("late.xml", "<CADLogicSet.Root>" + std::string(500, ' ') + "<Logic ID='" + many +
                                   "'/><Logic ID='B'/><Logic ID=C/>"
                                   "</CADLogicSet.Root>")},
        {"two document elements", dir.Write("two.xml", "<CADLogicSet.Root/><CADLogicSet.Root/>")},
        {"undeclared entity",
         dir.Write("entity.xml", "<CADLogicSet.Root><Logic ID='&nope;'/></CADLogicSet.Root>")},
        {"wrong document element",
         dir.Write("wrong.xml", "<CADLogicSet><Logic ID='A'/></CADLogicSet>")},
        {"document element in other case",
         dir.Write("case.xml", "<cadlogicset.root><Logic ID='A'/></cadlogicset.root>")},
        {"document element with a prefix",
         dir.Write("prefix.xml",
                   "<p:CADLogicSet.Root xmlns:p='urn:x'><Logic ID='A'/></p:CADLogicSet.Root>")},
        {"unknown encoding",
         dir.Write("enc.xml", "<?xml version='1.0' encoding='no-such-code'?><CADLogicSet.Root/>")},
        {"bytes the declared encoding lacks",
         dir.Write("bytes.xml",
                   "<?xml version='1.0' encoding='UTF-8'?><CADLogicSet.Root>"
                   "<Logic ID='\xFF\xFE'/></CADLogicSet.Root>")},
        {"bytes GB18030 lacks",
         dir.Write("gb.xml",
                   "<?xml version='1.0' encoding='GB18030'?><CADLogicSet.Root>"
                   "<Logic ID='\x81\x30\xFF'/></CADLogicSet.Root>")},
        {"NUL byte", dir.Write("nul.xml", std::string(kNul, sizeof kNul - 1))},
    };
    for (const auto& c : cases) {
        const SilentLoad r = LoadSilently(c.path);
        EXPECT_EQ(r.result, 0) << c.name;
        EXPECT_EQ(r.loaded, 0) << c.name;
        EXPECT_EQ(r.records, 0u) << c.name << ": a failed load keeps no record";
        EXPECT_EQ(r.printed, "") << c.name << ": failures are silent";
    }
}

TEST(LoadProcedure, UnreadableFileLeavesTheObjectUnloaded) {
    TempDir dir;
    const std::string path = dir.Write("locked.xml", kTwoRules);
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    // A privileged user such as root can read the file even with mode 0; the load would then
    // succeed and the expectations below would not apply.
    if (::access(path.c_str(), R_OK) == 0) GTEST_SKIP() << "permissions do not bind this user";
    const SilentLoad r = LoadSilently(path);
    EXPECT_EQ(r.loaded, 0);
    EXPECT_EQ(r.printed, "");
}

TEST(LoadProcedure, EveryElementChildIsARecordAndNothingElseIs) {
    const struct {
        const char* name;
        const char* xml;
        // Expected IDs in file order. An empty string is a record without an ID, while an empty
        // list means no records, yet the load must still succeed. For <a/><b><c/></b> the answer
        // is two empty strings, as c is nested and not counted.
        std::vector<std::string> ids;
    } cases[] = {
        {"document element only", "<CADLogicSet.Root/>", {}},
        {"empty document element", "<CADLogicSet.Root>\n  \n</CADLogicSet.Root>", {}},
        {"no element children",
         "<CADLogicSet.Root>text<!-- c --><?pi?><![CDATA[<Logic ID='X'/>]]></CADLogicSet.Root>",
         {}},
        {"comments, blanks and instructions between records",
         "<?xml version='1.0'?>\n<!-- head -->\n<CADLogicSet.Root>\n  <!-- one -->\n"
         "  <Logic ID='A'/>\n  <?pi data?>\n  text\n  <Logic ID='B'/>\n  <!-- end -->\n"
         "</CADLogicSet.Root>\n<!-- tail -->",
         {"A", "B"}},
        {"any tag name",
         "<CADLogicSet.Root><Logic ID='A'/><Rule ID='B'/><x:y xmlns:x='u' ID='C'/>"
         "<CADLogicSet.Root ID='D'/></CADLogicSet.Root>",
         {"A", "B", "C", "D"}},
        {"elements without keys", "<CADLogicSet.Root><a/><b><c/></b></CADLogicSet.Root>", {"", ""}},
        {"duplicates kept in file order",
         "<CADLogicSet.Root><Logic ID='A'/><Logic ID='A'/><Logic ID='a'/></CADLogicSet.Root>",
         {"A", "A", "a"}},
        {"nested records are not records",
         "<CADLogicSet.Root><Logic ID='A'><Logic ID='inner'/></Logic></CADLogicSet.Root>",
         {"A"}},
        {"a default namespace",
         "<CADLogicSet.Root xmlns='urn:x'><Logic ID='A'/></CADLogicSet.Root>",
         {"A"}},
    };
    TempDir dir;
    // Every case reuses one file name, so each file has to be loaded before the next is written.
    for (const auto& c : cases) {
        CEntLogicDef def;
        // The path returned by Write is used within this one expression, so the pointer from
        // c_str() stays valid until Load returns.
        EXPECT_EQ(def.Load(dir.Write("CADLogicSet.xml", c.xml).c_str()), 1) << c.name;
        EXPECT_EQ(def.IsLoad(), 1) << c.name;
        EXPECT_EQ(Ids(def), c.ids) << c.name;
    }
}

}  // namespace
