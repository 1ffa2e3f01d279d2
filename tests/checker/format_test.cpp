// The three outputs of the check read back: compiler-style lines, one JSON document, SARIF 2.1.0.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "CheckerTesting.h"
#include "support/TempDir.h"

namespace {

cadxmlcfg::tools::CheckReport Broken(const std::string& fixture) {
    return checker_testing::Check(testing_support::SourceDir() + "/examples/broken/" + fixture);
}

// The line ends are dropped, and a final one adds no empty entry, so two lines that each end in a
// line break give two strings. An empty line in between is kept and counted.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

TEST(Format, TextIsOneCompilerLinePerFindingThenASummary) {
    const cadxmlcfg::tools::CheckReport report = Broken("bad-encoding");
    ASSERT_FALSE(report.diagnostics.empty());
    const std::vector<std::string> lines = Lines(cadxmlcfg::tools::FormatText(report));
    // A line break inside a message would raise this count. The assertion also keeps lines[i] and
    // lines.back() below within bounds.
    ASSERT_EQ(lines.size(), report.diagnostics.size() + 1);
    // The place takes one of three forms: the file alone, file:6 or file:6:11. Its numbers start
    // at 1, so a zero must be left out and not printed, and the file name may hold no colon.
    const std::regex shape(
        R"(^[^:]+(:[1-9][0-9]*(:[1-9][0-9]*)?)?: (error|warning|note): .+ \[[a-z-]+\]$)");
    for (std::size_t i = 0; i < report.diagnostics.size(); ++i) {
        const cadxmlcfg::tools::Diagnostic& d = report.diagnostics[i];
        EXPECT_TRUE(std::regex_match(lines[i], shape)) << lines[i];
        // The place is rebuilt from the finding, and a zero line drops the column as well. The
        // comparison takes in the colon and space that follow, so a place ending in :1 cannot pass
        // for one ending in :11.
        std::string where = d.file;
        if (d.line) where += ":" + std::to_string(d.line);
        if (d.line && d.column) where += ":" + std::to_string(d.column);
        EXPECT_EQ(lines[i].compare(0, where.size() + 2, where + ": "), 0) << lines[i];
        if (i) {
            // Findings go by file name, then by line. Equal lines are allowed, and columns play no
            // part.
            const cadxmlcfg::tools::Diagnostic& prev = report.diagnostics[i - 1];
            EXPECT_TRUE(prev.file < d.file || (prev.file == d.file && prev.line <= d.line))
                << "out of order: " << lines[i];
        }
    }
    EXPECT_TRUE(std::regex_match(lines.back(), std::regex(R"(^[0-9]+ errors?, [0-9]+ warnings?$)")))
        << lines.back();
    // The encoding finding names a column.
    EXPECT_TRUE(std::regex_search(cadxmlcfg::tools::FormatText(report),
                                  std::regex(R"(CADEntSet\.xml:6:11: error)")));
    EXPECT_EQ(cadxmlcfg::tools::FormatText(cadxmlcfg::tools::CheckReport{}), "no problems found\n");
}

TEST(Format, JsonIsFindingsThenASummary) {
    cadxmlcfg::tools::CheckReport report = Broken("unreachable-record");
    // A text quoted from a file in a foreign encoding must not break the document.
    report.diagnostics.push_back(
        {"x.xml", 1, 0, cadxmlcfg::tools::Severity::Note, "r", "bad \xFF byte"});
    const nlohmann::json j = nlohmann::json::parse(cadxmlcfg::tools::FormatJson(report));
    const nlohmann::json& findings = j.at("findings");
    ASSERT_EQ(findings.size(), report.diagnostics.size());
    std::size_t related = 0, counts[3] = {0, 0, 0};
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const cadxmlcfg::tools::Diagnostic& d = report.diagnostics[i];
        const nlohmann::json& f = findings[i];
        EXPECT_EQ(f.at("file").get<std::string>(), d.file);
        EXPECT_EQ(f.at("line").get<long>(), d.line);
        // A zero column is written as null, whereas the line is a number even when it is 0.
        if (d.column > 0)
            EXPECT_EQ(f.at("column").get<long>(), d.column);
        else
            EXPECT_TRUE(f.at("column").is_null()) << f.dump();
        EXPECT_EQ(f.at("severity").get<std::string>(), cadxmlcfg::tools::SeverityName(d.severity));
        EXPECT_EQ(f.at("rule").get<std::string>(), d.rule);
        EXPECT_FALSE(f.at("message").get<std::string>().empty());
        // The sizes must agree before the loop, because operator[] on a const array does not check
        // its index.
        ASSERT_EQ(f.at("related").size(), d.related.size());
        for (std::size_t k = 0; k < d.related.size(); ++k) {
            EXPECT_EQ(f["related"][k].at("line").get<long>(), d.related[k].line);
            EXPECT_TRUE(f["related"][k].at("column").is_null());
        }
        related += d.related.size();
        // The severity's numeric value picks the counter, so the enumeration must keep errors at
        // 0, warnings at 1 and notes at 2. A further severity would need a larger array.
        ++counts[static_cast<int>(d.severity)];
    }
    EXPECT_GT(related, 0u);  // the shadowed layers name each other
    const nlohmann::json& summary = j.at("summary");
    EXPECT_EQ(summary.at("errors").get<std::size_t>(), counts[0]);
    EXPECT_EQ(summary.at("warnings").get<std::size_t>(), counts[1]);
    EXPECT_EQ(summary.at("notes").get<std::size_t>(), counts[2]);
    EXPECT_EQ(summary.at("filesRead").get<std::size_t>(), 3u);
    EXPECT_EQ(summary.at("failed").get<bool>(), report.failed);
    // The summary closes the document.
    EXPECT_EQ(std::prev(j.end()).key(), "summary");

    // This report of a run that did not take place is built by hand. Its findings must still be
    // written as an empty array, not left out, and the reason stands beside them at the top level.
    cadxmlcfg::tools::CheckReport failed;
    failed.ran = false;
    failed.failed = true;
    failed.error = "cannot read";
    const nlohmann::json none = nlohmann::json::parse(cadxmlcfg::tools::FormatJson(failed));
    EXPECT_EQ(none.at("findings"), nlohmann::json::array());
    EXPECT_EQ(none.at("error"), "cannot read");
    EXPECT_TRUE(none.at("summary").at("failed").get<bool>());
}

TEST(Format, SarifHasTheRequiredFields) {
    const cadxmlcfg::tools::CheckReport report = Broken("unreachable-record");
    const nlohmann::json log = nlohmann::json::parse(cadxmlcfg::tools::FormatSarif(report));
    EXPECT_EQ(log.at("version"), "2.1.0");
    const nlohmann::json& run = log.at("runs").at(0);
    const nlohmann::json& driver = run.at("tool").at("driver");
    EXPECT_EQ(driver.at("name"), "cadcfg");
    EXPECT_FALSE(driver.at("version").get<std::string>().empty());
    const nlohmann::json& rules = driver.at("rules");
    // The whole rule list is written, not just the rules with findings in this report.
    ASSERT_EQ(rules.size(), cadxmlcfg::tools::Rules().size());
    for (const nlohmann::json& rule : rules) {
        EXPECT_FALSE(rule.at("id").get<std::string>().empty());
        EXPECT_FALSE(rule.at("shortDescription").at("text").get<std::string>().empty());
        EXPECT_FALSE(rule.at("help").at("text").get<std::string>().empty()) << rule.at("id");
        const std::string level = rule.at("defaultConfiguration").at("level");
        EXPECT_TRUE(level == "error" || level == "warning" || level == "note") << level;
    }
    const nlohmann::json& results = run.at("results");
    ASSERT_EQ(results.size(), report.diagnostics.size());
    std::size_t related = 0;
    for (std::size_t i = 0; i < results.size(); ++i) {
        const nlohmann::json& r = results[i];
        const cadxmlcfg::tools::Diagnostic& d = report.diagnostics[i];
        EXPECT_EQ(r.at("ruleId"), d.rule);
        // ruleIndex is a position in the driver's rules array and must lead to the same id as
        // ruleId. An index out of range makes at() throw.
        EXPECT_EQ(rules.at(r.at("ruleIndex").get<std::size_t>()).at("id"), d.rule);
        EXPECT_EQ(r.at("level"), cadxmlcfg::tools::SeverityName(d.severity));
        EXPECT_FALSE(r.at("message").at("text").get<std::string>().empty());
        const nlohmann::json& loc = r.at("locations").at(0).at("physicalLocation");
        const std::string uri = loc.at("artifactLocation").at("uri");
        EXPECT_NE(uri.find(checker_testing::BaseName(d.file)), std::string::npos) << uri;
        // SARIF counts lines and columns from 1, so a zero here means there is no position to
        // compare.
        if (d.line) {
            EXPECT_EQ(loc.at("region").at("startLine").get<long>(), d.line);
            if (d.column) {
                EXPECT_EQ(loc.at("region").at("startColumn").get<long>(), d.column);
            }
        }
        // With nothing related the key is absent, unlike in the JSON output, where it is an array
        // even when empty. Moving on here keeps at() below from throwing.
        if (d.related.empty()) {
            EXPECT_FALSE(r.contains("relatedLocations"));
            continue;
        }
        const nlohmann::json& others = r.at("relatedLocations");
        ASSERT_EQ(others.size(), d.related.size());
        for (std::size_t k = 0; k < others.size(); ++k) {
            EXPECT_EQ(others[k].at("physicalLocation").at("region").at("startLine").get<long>(),
                      d.related[k].line);
            EXPECT_FALSE(others[k].at("message").at("text").get<std::string>().empty());
        }
        related += others.size();
    }
    EXPECT_GT(related, 0u);
    // Success means that the check ran, not that it found nothing: this report has findings.
    EXPECT_TRUE(run.at("invocations").at(0).at("executionSuccessful").get<bool>());
}

TEST(Format, SarifOfARunThatFailedSaysWhy) {
    const cadxmlcfg::tools::CheckReport report =
        checker_testing::Check(testing_support::SourceDir() + "/examples/no-such-directory");
    ASSERT_FALSE(report.ran);
    const nlohmann::json log = nlohmann::json::parse(cadxmlcfg::tools::FormatSarif(report));
    const nlohmann::json& run = log.at("runs").at(0);
    const nlohmann::json& invocation = run.at("invocations").at(0);
    EXPECT_FALSE(invocation.at("executionSuccessful").get<bool>());
    // The reason travels as a notification with the report's own text. Since the results are an
    // empty array here, the notification and the success flag are what set this log apart from a
    // run without findings.
    const nlohmann::json& notification = invocation.at("toolExecutionNotifications").at(0);
    EXPECT_EQ(notification.at("level"), "error");
    EXPECT_EQ(notification.at("message").at("text"), report.error);
    EXPECT_EQ(run.at("results"), nlohmann::json::array());
    EXPECT_EQ(run.at("tool").at("driver").at("rules").size(), cadxmlcfg::tools::Rules().size());
}
