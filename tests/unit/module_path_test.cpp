// How the cfg directory and a definition file's path are made from the module's location. In
// this program the module is the test executable itself (it links the library's objects).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/ModulePath.h"

namespace {

namespace fs = std::filesystem;

TEST(ModulePath, ModuleDirectoryIsThatOfTheFileHoldingTheHandle) {
    ASSERT_NE(g_hModuleInstance, nullptr) << "start-up stores the module handle";
    const fs::path exeDir = fs::canonical("/proc/self/exe").parent_path();
    EXPECT_TRUE(fs::equivalent(GetModuleDir(g_hModuleInstance).str(), exeDir));
    EXPECT_TRUE(fs::equivalent(GetModuleDir(nullptr).str(), exeDir))
        << "a null handle names the running executable";
}

TEST(ModulePath, JoinsWithOneSeparatorAndKeepsBackslashesInsideNames) {
    const std::string exeDir = GetModuleDir(nullptr).str();
    ASSERT_FALSE(exeDir.empty());
    ASSERT_NE(exeDir.back(), '/');
    const struct {
        const char* relative;
        const char* expected;
    } cases[] = {
        {"cfg/a.xml", "/cfg/a.xml"},
        {"/cfg/a.xml/", "/cfg/a.xml"},
        {"//cfg/a.xml", "/cfg/a.xml"},
        {"\\cfg/a.xml", "/cfg/a.xml"},      // leading separators of either kind go
        {"cfg/a.xml\\", "/cfg/a.xml\\"},    // a trailing backslash is part of the name
        {"cfg\\/a.xml//", "/cfg\\/a.xml"},  // only trailing "/" go
    };
    for (const auto& c : cases)
        EXPECT_EQ(JoinModulePath(nullptr, c.relative).str(), exeDir + c.expected) << c.relative;
}

TEST(ModulePath, CfgDirectoryLosesOnlyTrailingSlashes) {
    const struct {
        const char* dir;
        const char* expected;
    } cases[] = {
        {"/srv/std", "/srv/std/L.xml"},
        {"/srv/std///", "/srv/std/L.xml"},
        {"/srv/std\\", "/srv/std\\/L.xml"},
        {"/srv/std\\//", "/srv/std\\/L.xml"},
        {"/", "/L.xml"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(::setenv("CADXMLCFG_DIR", c.dir, 1), 0);
        EXPECT_EQ(GetCfgFilePath("\\/L.xml").str(), c.expected) << c.dir;
    }
    ::unsetenv("CADXMLCFG_DIR");
    EXPECT_EQ(GetCfgFilePath("L.xml").str(), GetModuleDir(g_hModuleInstance).str() + "/cfg/L.xml");
}

}  // namespace
