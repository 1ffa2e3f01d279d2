// A definition whose file is missing is tried again on every accessor call; once the file is
// there, the next call loads it, and from then on the file is never read again.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cadxmlcfg/cadxmlcfg.h>

#include <cstdlib>
#include <string>

#include "support/TempDir.h"

namespace {

TEST(AccessorRetry, MissingFileIsPickedUpOnceWritten) {
    testing_support::TempDir dir;
    ASSERT_EQ(::setenv("CADXMLCFG_DIR", dir.path().c_str(), 1), 0);
    CEntLogicDef::LogicItem item;
    item.ID = "before";

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (int call = 0; call < 3; ++call) {
        EXPECT_EQ(CADXmlCfg::LogicDef().IsLoad(), 0) << call;
        EXPECT_EQ(CADXmlCfg::LogicDef().getLogicItem("L1", item), 0) << call;
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(item.ID.str(), "before");

    dir.Write("CADLogicSet.xml",
              "<CADLogicSet.Root><Logic ID='L1'><LogicType>first</LogicType></Logic>"
              "</CADLogicSet.Root>");
    ASSERT_EQ(CADXmlCfg::LogicDef().IsLoad(), 1);
    ASSERT_EQ(CADXmlCfg::LogicDef().getLogicItem("L1", item), 1);
    EXPECT_EQ(item.LogicType.str(), "first");

    // Loaded: neither a changed nor a removed file reaches the definition.
    dir.Write("CADLogicSet.xml",
              "<CADLogicSet.Root><Logic ID='L2'><LogicType>second</LogicType></Logic>"
              "</CADLogicSet.Root>");
    EXPECT_EQ(CADXmlCfg::LogicDef().getLogicItem("L2", item), 0);
    ASSERT_EQ(::unlink(dir.File("CADLogicSet.xml").c_str()), 0);
    EXPECT_EQ(CADXmlCfg::LogicDef().IsLoad(), 1);
    EXPECT_EQ(CADXmlCfg::LogicDef().getLogicItem("L1", item), 1);
    EXPECT_EQ(item.LogicType.str(), "first");
}

}  // namespace
