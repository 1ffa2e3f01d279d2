// The check an editor keeps up to date file by file: the same findings as a whole check, from
// files on disk or from buffers in their place, with the links between files judged again after
// any one file changes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "CheckerTesting.h"
#include "support/TempDir.h"
#include "tools/checker/LiveCheck.h"

using checker_testing::Describe;
using checker_testing::Findings;

namespace {

std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Every fixture, read from disk and again with each file given as bytes, reports what the
// whole check reports.
TEST(LiveCheck, GivesTheWholeChecksFindingsFromFilesAndFromBuffers) {
    const std::filesystem::path examples = testing_support::SourceDir() + "/examples";
    std::vector<std::filesystem::path> dirs{examples / "cfg"};
    for (const auto& e : std::filesystem::directory_iterator(examples / "broken"))
        dirs.push_back(e.path());
    for (const auto& dir : dirs) {
        SCOPED_TRACE(dir.string());
        const auto whole = Findings(checker_testing::Check(dir.string()));
        cadxmlcfg::tools::CheckOptions options;
        options.cfgDir = dir.string();
        cadxmlcfg::tools::detail::LiveCheck live(options);
        EXPECT_EQ(Findings(live.Report()), whole) << Describe(Findings(live.Report()));
        for (const cadxmlcfg::FileDescription* file : cadxmlcfg::Descriptions()) {
            const std::filesystem::path path = dir / file->fileName;
            if (!std::filesystem::is_regular_file(path)) continue;
            const std::string bytes = Slurp(path);
            const std::string_view view = bytes;
            live.Read(*file, &view);
        }
        EXPECT_EQ(Findings(live.Report()), whole) << Describe(Findings(live.Report()));
    }
}

// A layer renamed in a buffer: the entity that names it dangles, and stops dangling when the
// buffer is put back, while the entity file itself is never read again.
TEST(LiveCheck, ABufferOfOneFileChangesTheLinksOfAnother) {
    testing_support::TempDir dir;
    const std::filesystem::path sample = testing_support::SourceDir() + "/examples/cfg";
    for (const auto& e : std::filesystem::directory_iterator(sample))
        dir.Write(e.path().filename().string(), Slurp(e.path()));
    cadxmlcfg::tools::CheckOptions options;
    options.cfgDir = dir.path();
    cadxmlcfg::tools::detail::LiveCheck live(options);
    const auto clean = Findings(live.Report());
    const cadxmlcfg::FileDescription& layers = *cadxmlcfg::FindDescription("layers");
    const std::string original = Slurp(sample / layers.fileName);
    std::string renamed = original;
    const std::size_t at = renamed.find("KZD");
    ASSERT_NE(at, std::string::npos);
    renamed.replace(at, 3, "KZX");
    std::string_view view = renamed;
    live.Read(layers, &view);
    bool dangles = false;
    for (const auto& f : Findings(live.Report()))
        dangles = dangles || (f.rule == "dangling-link" && f.file != layers.fileName);
    EXPECT_TRUE(dangles) << Describe(Findings(live.Report()));
    view = original;
    live.Read(layers, &view);
    EXPECT_EQ(Findings(live.Report()), clean);
}

}  // namespace
