// A definition file that is there but invalid (another document element, then not
// well-formed, then a directory in its place) leaves the definition unloaded, silently, and is
// tried again on every accessor call; the corrected file loads on the next call.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cadxmlcfg/cadxmlcfg.h>

#include <cstdlib>
#include <string>

#include "support/TempDir.h"

namespace {

TEST(AccessorRetry, InvalidFileCorrectedOnDiskLoadsOnTheNextCall) {
    testing_support::TempDir dir;
    ASSERT_EQ(::setenv("CADXMLCFG_DIR", dir.path().c_str(), 1), 0);
    const std::string path = dir.File("CADLogicSet.xml");
    CEntLogicDef::LogicItem item;
    _StringVectorImpl<CComString> ids{"kept"};

    const auto expectUnloaded = [&](const char* stage) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        for (int call = 0; call < 2; ++call) {
            EXPECT_EQ(CADXmlCfg::LogicDef().IsLoad(), 0) << stage;
            EXPECT_EQ(CADXmlCfg::LogicDef().getLogicItem("L1", item), 0) << stage;
            EXPECT_EQ(CADXmlCfg::LogicDef().getAllLogicID(ids), 0) << stage;
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << stage;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << stage;
        ASSERT_EQ(ids.size(), 1u) << stage;
        EXPECT_EQ(ids[0], "kept") << stage;
    };

    dir.Write("CADLogicSet.xml", "<CADLogicSet><Logic ID='L1'/></CADLogicSet>");
    expectUnloaded("wrong document element");
    dir.Write("CADLogicSet.xml", "<CADLogicSet.Root><Logic ID='L1'/>");
    expectUnloaded("not well-formed");
    ASSERT_EQ(::unlink(path.c_str()), 0);
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    expectUnloaded("a directory");
    ASSERT_EQ(::rmdir(path.c_str()), 0);

    dir.Write("CADLogicSet.xml",
              "<CADLogicSet.Root><Logic ID='L1'/><Logic ID='L2'/></CADLogicSet.Root>");
    EXPECT_EQ(CADXmlCfg::LogicDef().IsLoad(), 1);
    EXPECT_EQ(CADXmlCfg::LogicDef().getLogicItem("L1", item), 1);
    EXPECT_EQ(CADXmlCfg::LogicDef().getAllLogicID(ids), 1);
    EXPECT_EQ(ids.size(), 2u) << "the records of the corrected file only";
}

}  // namespace
