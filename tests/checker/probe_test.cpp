// The probe behind `cadcfg status`: the state the library would find a file in, with the
// reader's position and reason, and not a word printed by the XML reader itself.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Probe.h"
#include "support/TempDir.h"

namespace {

using State = cadcfg::FileProbe::State;

struct ProbeCase {
    const char* name;
    const char* content;  // nullptr: no file; "<dir>" or "<fifo>": that in place of the file
    State state;
    long line, column;
    const char* reason;  // part of the reason, or nullptr
    const char* foundRoot;
};

const ProbeCase kCases[] = {
    {"loaded", "<?xml version='1.0'?>\n<CADLogicSet.Root/>\n", State::Loaded, 0, 0, nullptr,
     "CADLogicSet.Root"},
    {"missing", nullptr, State::Missing, 0, 0, "No such file", ""},
    {"a directory", "<dir>", State::Unreadable, 0, 0, "directory", ""},
    {"a FIFO is refused, not waited on", "<fifo>", State::Unreadable, 0, 0, "not a regular file",
     ""},
    {"empty", "", State::NotWellFormed, 1, 1, "empty", ""},
    {"tag mismatch", "<CADLogicSet.Root>\n  <R>\n  </S>\n</CADLogicSet.Root>\n",
     State::NotWellFormed, 3, 7, "mismatch", ""},
    {"bytes not UTF-8", "<CADLogicSet.Root>\n<R ID='\xD6\xD0'/></CADLogicSet.Root>\n",
     State::NotWellFormed, 2, 8, "not valid UTF-8", ""},
    {"bytes not GB2312",
     "<?xml version='1.0' encoding='GB2312'?>\n<CADLogicSet.Root ID='\x81\x40'/>\n",
     State::NotWellFormed, 2, 23, "not valid GB2312", ""},
    {"unknown encoding", "<?xml version='1.0' encoding='NO-SUCH-9'?>\n<CADLogicSet.Root/>\n",
     State::NotWellFormed, 1, 0, "Unsupported encoding", ""},
    {"wrong root", "<CADLogicSet.root/>\n", State::WrongRoot, 0, 0, nullptr, "CADLogicSet.root"},
};

}  // namespace

TEST(Probe, States) {
    for (const ProbeCase& c : kCases) {
        testing_support::TempDir dir;
        const std::string path = dir.File("CADLogicSet.xml");
        if (c.content && std::string(c.content) == "<dir>") {
            ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
        } else if (c.content && std::string(c.content) == "<fifo>") {
            ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
        } else if (c.content) {
            dir.Write("CADLogicSet.xml", c.content);
        }
        testing::internal::CaptureStderr();
        const cadcfg::FileProbe p = cadcfg::ProbeFile(path, "CADLogicSet.Root");
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(printed, "") << c.name;
        EXPECT_EQ(p.state, c.state) << c.name << ": " << p.reason;
        EXPECT_EQ(p.path, path) << c.name;
        EXPECT_EQ(p.expectedRoot, "CADLogicSet.Root") << c.name;
        EXPECT_EQ(p.foundRoot, c.foundRoot) << c.name;
        if (c.line) {
            EXPECT_EQ(p.line, c.line) << c.name << ": " << p.reason;
        }
        if (c.column) {
            EXPECT_EQ(p.column, c.column) << c.name << ": " << p.reason;
        }
        if (c.reason) {
            EXPECT_NE(p.reason.find(c.reason), std::string::npos) << c.name << ": " << p.reason;
        }
    }
}
