// Every rule against its fixture in examples/broken, and the sample standard against all rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "CheckerTesting.h"
#include "support/TempDir.h"

using checker_testing::Check;
using checker_testing::Describe;
using checker_testing::Finding;
using checker_testing::Findings;

namespace {

// The fixture name is joined on as it is, so it must be a bare directory name. The check and the
// test for an absent file both use this path, and so look at the same directory.
std::string Broken(const std::string& fixture) {
    return testing_support::SourceDir() + "/examples/broken/" + fixture;
}

// Each fixture directory with every finding it must give: the file, the line and the rule. The
// fixtures hold only the files they need; the others are reported missing, with the links into
// them not checked, and nothing else may be reported.
const std::map<std::string, std::vector<Finding>>& Expected() {
    static const std::map<std::string, std::vector<Finding>> expected{
        {"file-missing", {{"CADLayerSet.xml", 0, "file-missing"}}},
        {"not-well-formed", {{"CADLogicSet.xml", 6, "not-well-formed"}}},
        {"wrong-root", {{"CADEntSet.xml", 3, "wrong-root"}, {"CADLayerSet.xml", 3, "wrong-root"}}},
        {"bad-encoding",
         {{"CADEntSet.xml", 6, "bad-encoding"}, {"CADLayerSet.xml", 4, "bad-encoding"}}},
        {"misdeclared-encoding", {{"CADLayerSet.xml", 4, "misdeclared-encoding"}}},
        {"dangling-link",
         {{"CADEntSet.xml", 14, "dangling-link"},
          {"CADEntSet.xml", 16, "dangling-link"},
          {"CADLayerToEntSet.xml", 10, "dangling-link"},
          {"CADtoGISDef.xml", 15, "dangling-link"},
          {"CADtoGISDef.xml", 21, "dangling-link"},
          {"CADtoGISDef.xml", 22, "dangling-link"},
          {"GISLayerDef.xml", 12, "dangling-link"}}},
        {"dangling-command-entity", {{"CADCmdEntIDMap.xml", 11, "dangling-link"}}},
        {"dangling-command-layer", {{"CADCmdEntIDMap.xml", 13, "dangling-link"}}},
        {"dangling-subject-member", {{"CADEntSubjectSet.xml", 6, "dangling-link"}}},
        {"dangling-cad-attribute", {{"CADtoGISDef.xml", 14, "dangling-link"}}},
        {"dangling-layer-list", {{"CADLayerToEntSet.xml", 10, "dangling-link"}}},
        {"link-disagrees",
         {{"CADCmdEntIDMap.xml", 12, "link-disagrees"},
          {"CADLayerToEntSet.xml", 9, "link-disagrees"}}},
        {"advisory-link", {{"CADLogicSet.xml", 11, "advisory-link"}}},
        {"unknown-value",
         {{"CADLayerSet.xml", 5, "unknown-value"},
          {"CADLayerSet.xml", 5, "unknown-value"},
          {"GISAttDef.xml", 11, "unknown-value"}}},
        {"unused-vocabulary", {{"GISAttDef.xml", 7, "unused-vocabulary"}}},
        {"list-separator", {{"CADEntSet.xml", 6, "list-separator"}}},
        {"domain-not-of-type", {{"GISAttDef.xml", 8, "domain-not-of-type"}}},
        {"default-refused",
         {{"GISAttDef.xml", 9, "default-refused"}, {"GISAttDef.xml", 16, "default-refused"}}},
        {"reversed-range", {{"GISAttDef.xml", 8, "reversed-range"}}},
        {"reversed-extent", {{"GISLayerDef.xml", 6, "reversed-extent"}}},
        {"repeated-nature-pair", {{"CADtoGISDef.xml", 15, "repeated-nature-pair"}}},
        {"unchecked-links",
         {{"CADLayerSet.xml", 0, "unchecked-links"}, {"CADLayerSet.xml", 5, "not-well-formed"}}},
        {"unreachable-record",
         {{"CADEntAttrSet.xml", 6, "unreachable-record"},
          {"CADEntSet.xml", 9, "unreachable-record"},
          {"CADLayerSet.xml", 6, "unreachable-record"}}},
        {"duplicate-layer-name",
         {{"GISLayerDef.xml", 10, "duplicate-layer-name"},
          {"GISLayerDef.xml", 15, "duplicate-layer-name"}}},
        {"duplicate-attr-code", {{"GISAttDef.xml", 9, "duplicate-attr-code"}}},
        {"merged-in-listing",
         {{"CADLayerSet.xml", 10, "merged-in-listing"},
          {"CADLogicSet.xml", 7, "merged-in-listing"}}},
        {"blank-around-id",
         {{"CADEntSet.xml", 6, "blank-around-id"}, {"CADEntSet.xml", 13, "blank-around-id"}}},
        {"key-in-wrong-form",
         {{"CADCheckItemSet.xml", 5, "key-in-wrong-form"},
          {"CADEntAttrSet.xml", 5, "key-in-wrong-form"},
          {"CADEntSubjectSet.xml", 5, "key-in-wrong-form"},
          {"CADLayerSet.xml", 5, "key-in-wrong-form"},
          {"CADLayerSet.xml", 6, "key-in-wrong-form"},
          {"CADLogicSet.xml", 5, "key-in-wrong-form"},
          {"CADtoGISDef.xml", 7, "key-in-wrong-form"}}},
        {"unknown-key",
         {{"CADEntSet.xml", 6, "unknown-key"},
          {"CADEntSet.xml", 7, "unknown-key"},
          {"CADtoGISDef.xml", 10, "unknown-key"}}},
        {"repeated-key", {{"CADEntSet.xml", 7, "repeated-key"}}},
        {"missing-id",
         {{"CADLayerToEntSet.xml", 6, "missing-id"}, {"CADLogicSet.xml", 4, "missing-id"}}},
        {"not-a-number",
         {{"CADEntSet.xml", 5, "not-a-number"},
          {"CADEntSet.xml", 7, "not-a-number"},
          {"GISLayerDef.xml", 6, "not-a-number"},
          {"GISLayerDef.xml", 9, "not-a-number"}}},
        {"not-a-boolean",
         {{"CADEntAttrSet.xml", 7, "not-a-boolean"},
          {"CADEntSet.xml", 6, "not-a-boolean"},
          {"CADEntSet.xml", 8, "not-a-boolean"}}},
    };
    return expected;
}

}  // namespace

// Reports that come merely from files a fixture leaves out are dropped first. What remains must
// equal the table row for row, so an extra finding fails as much as a lost one.
TEST(Fixtures, EachGivesExactlyItsFindings) {
    for (const auto& [fixture, rows] : Expected()) {
        const cadxmlcfg::tools::CheckReport report = Check(Broken(fixture));
        // A check that did not run ends the whole test here and leaves later fixtures untried,
        // whereas a mismatch in the findings is recorded and the loop goes on.
        ASSERT_TRUE(report.ran) << fixture << ": " << report.error;
        std::vector<Finding> expected = rows, got;
        std::set<std::string> expectedFiles;
        // These are the files named by any row, whatever its rule. A file-missing report for one
        // of them is kept, as for CADLayerSet.xml in the file-missing fixture, so a fixture file
        // that gets lost shows up as a mismatch.
        for (const Finding& f : rows) expectedFiles.insert(f.file);
        for (const Finding& f : Findings(report)) {
            const bool absent =
                !std::filesystem::exists(std::filesystem::path(Broken(fixture)) / f.file);
            if (f.rule == "file-missing" && !expectedFiles.count(f.file)) continue;
            if (f.rule == "unchecked-links" && absent) continue;
            got.push_back(f);
        }
        // Only the expected rows are sorted, so the table may list them in any order. The other
        // side keeps the order in which Findings() returns them, which must therefore be the
        // sorted one.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected) << "fixture " << fixture << "\nexpected:\n"
                                 << Describe(expected) << "got:\n"
                                 << Describe(got) << cadxmlcfg::tools::FormatText(report);
    }
}

// No check is run here. The table stands as proof that a rule is shown, which holds as long as the
// test above passes.
TEST(Fixtures, EveryRuleIsShown) {
    // file-unreadable needs a file the tests make unreadable (checks_test.cpp).
    std::set<std::string> shown{"file-unreadable"};
    for (const auto& [fixture, rows] : Expected())
        for (const Finding& f : rows) shown.insert(f.rule);
    // The loop goes over the checker's own rule list, so a new rule fails here until a fixture row
    // names it.
    for (const cadxmlcfg::tools::RuleInfo& rule : cadxmlcfg::tools::Rules())
        EXPECT_TRUE(shown.count(rule.id)) << "no fixture shows rule " << rule.id;
}

TEST(Fixtures, SampleStandardAndItsVariantsAreClean) {
    const std::string examples = testing_support::SourceDir() + "/examples/";
    const cadxmlcfg::tools::CheckReport sample = Check(examples + "cfg");
    ASSERT_TRUE(sample.ran) << sample.error;
    EXPECT_TRUE(sample.diagnostics.empty()) << cadxmlcfg::tools::FormatText(sample);
    // The file count shows that the lack of findings comes from files that were read. It has to
    // change along with the number of files in the sample.
    EXPECT_EQ(sample.filesRead, 11u);
    EXPECT_FALSE(sample.failed);

    // The sample with the files of examples/variants, the other layouts, in place of its own.
    testing_support::TempDir dir;
    // The order matters: cfg fills the directory, then variants replaces the files of the same
    // name. In reverse the sample would overwrite the variants. Without overwrite_existing,
    // copy_file throws at the first name already there. It also throws on a subdirectory, so both
    // sources must stay flat.
    for (const char* from : {"cfg", "variants"})
        for (const auto& entry : std::filesystem::directory_iterator(examples + from))
            std::filesystem::copy_file(entry.path(), dir.File(entry.path().filename().string()),
                                       std::filesystem::copy_options::overwrite_existing);
    const cadxmlcfg::tools::CheckReport variants = Check(dir.path());
    ASSERT_TRUE(variants.ran) << variants.error;
    EXPECT_TRUE(variants.diagnostics.empty()) << cadxmlcfg::tools::FormatText(variants);
}
