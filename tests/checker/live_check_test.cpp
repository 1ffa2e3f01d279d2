// The check an editor keeps up to date file by file: the same findings as a whole check, from
// files on disk or from buffers in their place, with the links between files judged again after
// any one file changes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "CheckerTesting.h"
#include "support/StandardGenerator.h"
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

// The mends of a report's findings, one line a finding ("-" for none).
std::string Mends(const cadxmlcfg::tools::CheckReport& report) {
    std::string out;
    for (const cadxmlcfg::tools::Diagnostic& d : report.diagnostics) {
        if (const auto& f = d.fix)
            out += std::to_string(static_cast<int>(f->kind)) + " " + std::to_string(f->line) +
                   (f->attribute ? " a " : " e ") + f->key + "|" + f->text + "|" + f->to + "|" +
                   f->record + " " + std::to_string(f->recordLine) + "\n";
        else
            out += "-\n";
    }
    return out;
}

// A synthetic standard full of findings of every kind, changed file by file as an editor
// would (keys in other letter case, a file cut short, a file removed, then each put back): after
// each change the findings, every field of them, are those of a whole check of the same files,
// with and without rules dropped and warnings failing.
TEST(LiveCheck, KeepsTheWholeChecksFindingsThroughASequenceOfChanges) {
    testing_support::TempDir dir;
    testing_support::StandardShape shape;
    shape.records = 20;
    testing_support::WriteStandard(dir.path(), shape);
    std::vector<cadxmlcfg::tools::CheckOptions> variants(2);
    for (auto& options : variants) options.cfgDir = dir.path();
    variants[1].ignored = {"dangling-link", "unknown-value"};
    variants[1].strict = true;
    std::vector<std::unique_ptr<cadxmlcfg::tools::detail::LiveCheck>> live;
    for (const auto& options : variants)
        live.push_back(std::make_unique<cadxmlcfg::tools::detail::LiveCheck>(options));

    const auto swapCase = [](std::string bytes) {
        for (std::size_t i = bytes.size() / 3; i < bytes.size() / 2; ++i) {
            char& c = bytes[i];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        return bytes;
    };
    const auto cut = [](std::string bytes) { return bytes.substr(0, bytes.size() / 2); };
    struct Step {
        const char* file;
        std::function<std::string(std::string)> change;  // none: the file is removed
    };
    const std::vector<Step> steps{{"layers", swapCase},    {"entities", swapCase},
                                  {"layers", cut},         {"gis-attrs", cut},
                                  {"cad-to-gis", nullptr}, {"layers", swapCase},
                                  {"entities", nullptr},   {"gis-attrs", swapCase}};
    std::map<std::string, std::string> original;
    for (const cadxmlcfg::FileDescription* file : cadxmlcfg::Descriptions())
        original[file->name] = Slurp(dir.File(file->fileName));
    // Every file changed in turn, then each put back as it was.
    std::vector<Step> all = steps;
    for (const Step& s : steps) all.push_back({s.file, [](std::string bytes) { return bytes; }});

    for (const Step& step : all) {
        SCOPED_TRACE(std::string(step.file) + (step.change ? " changed" : " removed"));
        const cadxmlcfg::FileDescription& file = *cadxmlcfg::FindDescription(step.file);
        const std::string path = dir.File(file.fileName);
        std::string bytes;
        if (step.change) {
            bytes = step.change(original[step.file]);
            dir.Write(file.fileName, bytes);
        } else {
            std::filesystem::remove(path);
        }
        const std::string_view view = bytes;
        for (std::size_t v = 0; v < variants.size(); ++v) {
            live[v]->Read(file, step.change ? &view : nullptr);
            const cadxmlcfg::tools::CheckReport whole = cadxmlcfg::tools::RunChecks(variants[v]);
            const cadxmlcfg::tools::CheckReport kept = live[v]->Report();
            EXPECT_EQ(cadxmlcfg::tools::FormatJson(kept), cadxmlcfg::tools::FormatJson(whole))
                << "options " << v;
            EXPECT_EQ(Mends(kept), Mends(whole)) << "options " << v;
            EXPECT_EQ(kept.failed, whole.failed);
        }
    }
}

}  // namespace
