// The three outputs of the check read back: compiler-style lines, one JSON document, SARIF 2.1.0.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "CheckerTesting.h"
#include "support/TempDir.h"

namespace {

cadcfg::CheckReport Broken(const std::string& fixture) {
    return checker_testing::Check(testing_support::SourceDir() + "/examples/broken/" + fixture);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

TEST(Format, TextIsOneCompilerLinePerFindingThenASummary) {
    const cadcfg::CheckReport report = Broken("bad-encoding");
    ASSERT_FALSE(report.diagnostics.empty());
    const std::vector<std::string> lines = Lines(cadcfg::FormatText(report));
    ASSERT_EQ(lines.size(), report.diagnostics.size() + 1);
    const std::regex shape(
        R"(^[^:]+(:[1-9][0-9]*(:[1-9][0-9]*)?)?: (error|warning|note): .+ \[[a-z-]+\]$)");
    for (std::size_t i = 0; i < report.diagnostics.size(); ++i) {
        const cadcfg::Diagnostic& d = report.diagnostics[i];
        EXPECT_TRUE(std::regex_match(lines[i], shape)) << lines[i];
        std::string where = d.file;
        if (d.line) where += ":" + std::to_string(d.line);
        if (d.line && d.column) where += ":" + std::to_string(d.column);
        EXPECT_EQ(lines[i].compare(0, where.size() + 2, where + ": "), 0) << lines[i];
        if (i) {
            const cadcfg::Diagnostic& prev = report.diagnostics[i - 1];
            EXPECT_TRUE(prev.file < d.file || (prev.file == d.file && prev.line <= d.line))
                << "out of order: " << lines[i];
        }
    }
    EXPECT_TRUE(std::regex_match(lines.back(), std::regex(R"(^[0-9]+ errors?, [0-9]+ warnings?$)")))
        << lines.back();
    // The encoding finding names a column.
    EXPECT_TRUE(
        std::regex_search(cadcfg::FormatText(report), std::regex(R"(CADEntSet\.xml:6:11: error)")));
    EXPECT_EQ(cadcfg::FormatText(cadcfg::CheckReport{}), "no problems found\n");
}

TEST(Format, JsonParsesBack) {
    cadcfg::CheckReport report = Broken("dangling-link");
    // A text quoted from a file in a foreign encoding must not break the document.
    report.diagnostics.push_back({"x.xml", 1, 2, cadcfg::Severity::Note, "r", "bad \xFF byte"});
    const nlohmann::json j = nlohmann::json::parse(cadcfg::FormatJson(report));
    ASSERT_TRUE(j.is_array());
    ASSERT_EQ(j.size(), report.diagnostics.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
        const cadcfg::Diagnostic& d = report.diagnostics[i];
        EXPECT_EQ(j[i].at("file").get<std::string>(), d.file);
        EXPECT_EQ(j[i].at("line").get<long>(), d.line);
        EXPECT_EQ(j[i].at("column").get<long>(), d.column);
        EXPECT_EQ(j[i].at("severity").get<std::string>(), cadcfg::SeverityName(d.severity));
        EXPECT_EQ(j[i].at("rule").get<std::string>(), d.rule);
        EXPECT_FALSE(j[i].at("message").get<std::string>().empty());
    }
    cadcfg::CheckReport failed;
    failed.ran = false;
    failed.error = "cannot read";
    EXPECT_EQ(nlohmann::json::parse(cadcfg::FormatJson(failed)), nlohmann::json::array());
}

TEST(Format, SarifHasTheRequiredFields) {
    const cadcfg::CheckReport report = Broken("bad-encoding");
    const nlohmann::json log = nlohmann::json::parse(cadcfg::FormatSarif(report));
    EXPECT_EQ(log.at("version"), "2.1.0");
    const nlohmann::json& run = log.at("runs").at(0);
    const nlohmann::json& driver = run.at("tool").at("driver");
    EXPECT_EQ(driver.at("name"), "cadcfg");
    const nlohmann::json& rules = driver.at("rules");
    ASSERT_EQ(rules.size(), cadcfg::Rules().size());
    const nlohmann::json& results = run.at("results");
    ASSERT_EQ(results.size(), report.diagnostics.size());
    for (std::size_t i = 0; i < results.size(); ++i) {
        const nlohmann::json& r = results[i];
        const cadcfg::Diagnostic& d = report.diagnostics[i];
        EXPECT_EQ(r.at("ruleId"), d.rule);
        EXPECT_EQ(rules.at(r.at("ruleIndex").get<std::size_t>()).at("id"), d.rule);
        EXPECT_EQ(r.at("level"), cadcfg::SeverityName(d.severity));
        EXPECT_FALSE(r.at("message").at("text").get<std::string>().empty());
        const nlohmann::json& loc = r.at("locations").at(0).at("physicalLocation");
        const std::string uri = loc.at("artifactLocation").at("uri");
        EXPECT_NE(uri.find(checker_testing::BaseName(d.file)), std::string::npos) << uri;
        if (d.line) {
            EXPECT_EQ(loc.at("region").at("startLine").get<long>(), d.line);
            if (d.column) {
                EXPECT_EQ(loc.at("region").at("startColumn").get<long>(), d.column);
            }
        }
    }
    for (const nlohmann::json& rule : rules) {
        const std::string level = rule.at("defaultConfiguration").at("level");
        EXPECT_TRUE(level == "error" || level == "warning" || level == "note") << level;
    }
    EXPECT_TRUE(run.at("invocations").at(0).at("executionSuccessful").get<bool>());
}
