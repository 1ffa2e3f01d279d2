// The inputs the fuzzers once failed on, replayed through the same checks (fuzz/LoadAll.h,
// fuzz/SplitModel.h), and those checks run on the sample standard so they are known to bite.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "LoadAll.h"
#include "SplitModel.h"
#include "hostile/SampleStandard.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> FilesIn(const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(dir, ignored)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    return files;
}

const fs::path kRegressions = fs::path(testing_support::SourceDir()) / "fuzz" / "regressions";

TEST(FuzzRegressions, LoadInputsNoLongerFail) {
    for (const fs::path& file : FilesIn(kRegressions / "load")) {
        SCOPED_TRACE(file.filename().string());
        load_all::LoadAndAskAll(CComString(file.string()));
    }
}

TEST(FuzzRegressions, SplitInputsAgreeWithTheModel) {
    for (const fs::path& file : FilesIn(kRegressions / "split")) {
        SCOPED_TRACE(file.filename().string());
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        split_model::CheckInput(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    }
}

TEST(FuzzRegressions, TheLoadChecksHoldOnEveryFileOfTheSampleStandards) {
    testing_support::TempDir dir;
    ASSERT_TRUE(sample_standard::WriteAll(dir.path()));
    std::vector<fs::path> files = FilesIn(dir.path());
    for (const fs::path& f : FilesIn(fs::path(testing_support::SourceDir()) / "examples" / "cfg"))
        files.push_back(f);
    ASSERT_GE(files.size(), 11u);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        load_all::LoadAndAskAll(CComString(file.string()));
    }
}

TEST(FuzzRegressions, TheSplitModelAgreesOnTheDocumentedExamples) {
    const char* const examples[] = {"A|B|C", "A||B",        "A|B|",    "|A",  "A",       "",
                                    "|",     "A|\"B|C\"|D", "A|\"B|C", "   ", "\"|\"|\""};
    for (const char* e : examples) {
        SCOPED_TRACE(e);
        split_model::Check(e, "|");
        split_model::Check(e, "||");
        split_model::Check(e, "");
    }
    EXPECT_EQ(split_model::Split("A|\"B|C\"|D", "|"),
              (std::vector<std::string>{"A", "\"B|C\"", "D"}));
    EXPECT_EQ(split_model::Split("A|B|", "|"), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(split_model::Split("A|\"B|C", "|"), (std::vector<std::string>{"A", "\"B|C"}));
}

}  // namespace
