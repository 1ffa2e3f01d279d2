// Without CADXMLCFG_DIR the definition files are looked up in the cfg directory beside the
// library's own module file, and the accessor loads the sample standard copied there.

#include <errno.h>
#include <gtest/gtest.h>

#include <cadxmlcfg/cadxmlcfg.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The directory of the libcadxmlcfg.so mapped into this process, as the kernel names it.
fs::path MappedLibraryDir() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const std::size_t at = line.find('/');
        if (at != std::string::npos && line.find("/libcadxmlcfg.so") != std::string::npos)
            return fs::path(line.substr(at)).parent_path();
    }
    return {};
}

std::vector<std::string> Ids(const CEntLogicDef& def) {
    std::vector<std::string> ids;
    for (const CEntLogicDef::LogicItem& r : def.Items()) ids.push_back(r.ID.str());
    return ids;
}

class LocationDefault : public testing::Test {
  protected:
    static void SetUpTestSuite() { ::unsetenv("CADXMLCFG_DIR"); }
};

// The cfg directory that the accessors read, as the library reports it.
fs::path CfgDir() { return fs::path(cadxmlcfg::CfgFilePath("x").str()).parent_path(); }

TEST_F(LocationDefault, TheCfgDirectoryIsBesideTheBuiltLibrary) {
    const fs::path mapped = MappedLibraryDir();
    ASSERT_FALSE(mapped.empty());
    const fs::path cfg = CfgDir();
    EXPECT_EQ(cfg.filename(), "cfg");
    EXPECT_TRUE(fs::equivalent(cfg.parent_path(), mapped)) << cfg << " vs " << mapped;
    // The build places the library in lib/ beside this test's bin/.
    const fs::path exeDir = fs::canonical(program_invocation_name).parent_path();
    EXPECT_TRUE(fs::equivalent(cfg.parent_path(), exeDir.parent_path() / "lib")) << cfg;
}

TEST_F(LocationDefault, PathsJoinTheCfgDirectoryWithOneSeparator) {
    const std::string expected = CfgDir().string() + "/CADLogicSet.xml";
    for (const char* name :
         {"CADLogicSet.xml", "/CADLogicSet.xml", "\\CADLogicSet.xml", "//\\\\/CADLogicSet.xml"})
        EXPECT_EQ(cadxmlcfg::CfgFilePath(name).str(), expected) << name;

    ::setenv("CADXMLCFG_DIR", "", 1);
    EXPECT_EQ(cadxmlcfg::CfgFilePath("CADLogicSet.xml").str(), expected) << "empty means not set";
    ::unsetenv("CADXMLCFG_DIR");
}

TEST_F(LocationDefault, AccessorLoadsTheSampleBesideTheLibrary) {
    const std::string sample = cadxmlcfg::CfgFilePath("CADLogicSet.xml").str();
    ASSERT_TRUE(fs::is_regular_file(sample)) << sample;
    CEntLogicDef direct;
    ASSERT_EQ(direct.Load(sample.c_str()), 1);
    ASSERT_FALSE(direct.Items().empty());

    CEntLogicDef& facade = CADXmlCfg::LogicDef();
    EXPECT_EQ(facade.IsLoad(), 1);
    EXPECT_EQ(Ids(facade), Ids(direct));
    EXPECT_EQ(&CADXmlCfg::LogicDef(), &facade) << "one object per process";

    // A definition object of the host's own, loaded from elsewhere, shares nothing with it.
    testing_support::TempDir dir;
    CEntLogicDef own;
    ASSERT_EQ(own.Load(dir.Write("CADLogicSet.xml",
                                 "<CADLogicSet.Root><Logic ID='host-only'/></CADLogicSet.Root>")
                           .c_str()),
              1);
    CEntLogicDef::LogicItem item;
    EXPECT_EQ(own.getLogicItem("host-only", item), 1);
    EXPECT_EQ(CADXmlCfg::LogicDef().getLogicItem("host-only", item), 0);
    EXPECT_EQ(own.getLogicItem(Ids(direct).front().c_str(), item), 0);
    EXPECT_EQ(Ids(CADXmlCfg::LogicDef()), Ids(direct));
}

}  // namespace
