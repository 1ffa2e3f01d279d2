// The findings' three forms as they are written, finding by finding: each ends as one document
// (also when the run stops after some findings), the DXF line where it is known, and the SARIF
// log written by the same writer as the standard checker's.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <cadxmlcfg/tools/Checker.h>
#include <cadxmlcfg/tools/FindingWriter.h>

#include "DrawingTesting.h"

namespace {

using cadxmlcfg::tools::drawing::DrawingDiagnostic;
using cadxmlcfg::tools::drawing::DrawingReport;
using cadxmlcfg::tools::drawing::FindingWriter;
using nlohmann::json;

// Feeds hand-made findings through a FindingWriter into a string and checks the JSON, SARIF and
// text that come out, without reading a drawing. Made() builds a finding, Sample() holds the three
// that the tests share, and Written() adds the first few through Findings, which counts them, and
// then calls Finish() to end the document. The tests compare the result with Sample() by position,
// so its order and the expected values have to change together. A run marked as not ran exercises
// the ending that carries an error.
DrawingDiagnostic Made(const std::string& rule, const std::string& handle, const std::string& layer,
                       long line) {
    DrawingDiagnostic d;
    d.file = "sheet.dxf";
    d.line = line;
    // Taken from the rule table rather than passed in, so a sample's severity follows its rule:
    // layer-colour is a warning, no-code an error.
    d.severity = cadxmlcfg::tools::drawing::RuleSeverity(rule);
    d.rule = rule;
    // With both handle and layer empty the message ends in a space, which is why the text form
    // below shows two spaces before [unreadable-entity].
    d.message = "what is wrong with " + (handle.empty() ? layer : handle);
    d.handle = handle;
    d.layer = layer;
    return d;
}

// An entity's finding at a known line, a layer's at none, one about neither (GDAL skipped an
// entity it could not place).
const std::vector<DrawingDiagnostic>& Sample() {
    // Built once and kept for the life of the process, so the returned reference stays valid. A
    // line of 0 means that the line is not known.
    static const std::vector<DrawingDiagnostic> findings{
        Made("layer-colour", "", "RIVERS", 0),
        Made("no-code", "1A", "ROADS", 120),
        Made("unreadable-entity", "", "", 0),
    };
    return findings;
}

// The sample's findings written in a form, the run ended as given.
std::string Written(const std::string& format, std::size_t findings, bool ran) {
    // Declared before the writer, so the stream is destroyed after the writer that was made with
    // it.
    std::ostringstream out;
    const std::unique_ptr<FindingWriter> writer = FindingWriter::Make(format, out);
    DrawingReport report;
    report.drawing = "sheet.dxf";
    report.ran = ran;
    if (!ran) report.error = "cannot write out.gpkg: disk full";
    // Counts into report.summary while passing findings to the writer, which is how Finish() can
    // print totals that nothing else here fills in.
    cadxmlcfg::tools::drawing::Findings counted(report.summary, {}, writer.get());
    // The count must not exceed the three entries of Sample(), because the index is not checked.
    for (std::size_t i = 0; i < findings; ++i) counted.Add(Sample()[i]);
    // Must come after the last Add() and before the string is read: the summary or the reason for
    // stopping is known only from the report.
    writer->Finish(report);
    return out.str();
}

TEST(FindingWriter, JsonGivesTheLineWhereKnownElseNull) {
    const json list = json::parse(Written("json", 3, true));
    // Stops the test on a wrong count, since the loop uses the list's size to index Sample().
    ASSERT_EQ(list.size(), 3u);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const DrawingDiagnostic& d = Sample()[i];
        EXPECT_EQ(list[i].at("rule"), d.rule);
        EXPECT_EQ(list[i].at("handle"), d.handle);
        EXPECT_EQ(list[i].at("layer"), d.layer);
        EXPECT_EQ(list[i].at("line"), d.line ? json(d.line) : json(nullptr)) << list[i];
        EXPECT_EQ(list[i].at("column"), nullptr);
        EXPECT_EQ(list[i].at("severity"), cadxmlcfg::tools::SeverityName(d.severity));
    }
    // A completed run without findings is an empty array, which differs from the error object of a
    // run that failed.
    EXPECT_EQ(json::parse(Written("json", 0, true)), json::array());
}

TEST(FindingWriter, SarifIsTheCheckersLogWithLogicalLocationsAndTheLine) {
    const json log = json::parse(Written("sarif", 3, true));
    const json& run = log.at("runs").at(0);
    const json& driver = run.at("tool").at("driver");
    // An empty report from the standard checker serves as the reference, so name and version are
    // compared with its own output instead of copied constants.
    const json checker =
        json::parse(cadxmlcfg::tools::FormatSarif(cadxmlcfg::tools::CheckReport{}));
    const json& checkerDriver = checker.at("runs").at(0).at("tool").at("driver");
    EXPECT_EQ(driver.at("version"), checkerDriver.at("version"));
    // Two empty versions would be equal too, so the comparison above is not enough alone.
    EXPECT_FALSE(driver.at("version").get<std::string>().empty());
    EXPECT_EQ(driver.at("name"), checkerDriver.at("name"));

    // Each rule with the level its summary names.
    const std::vector<cadxmlcfg::tools::RuleInfo>& rules =
        cadxmlcfg::tools::drawing::DrawingRules();
    ASSERT_EQ(driver.at("rules").size(), rules.size());
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const json& rule = driver.at("rules")[i];
        EXPECT_EQ(rule.at("id"), rules[i].id);
        const std::string level = rule.at("defaultConfiguration").at("level");
        // The level must be the very prefix of the summary: for "error" the summary has to begin
        // with "error: ".
        EXPECT_EQ(rules[i].summary.rfind(level + ": ", 0), 0u) << rules[i].id << " " << level;
        // The description is the summary without that prefix, so putting the level back in front
        // must give the summary exactly.
        EXPECT_EQ(level + ": " + rule.at("shortDescription").at("text").get<std::string>(),
                  rules[i].summary);
    }

    const json& results = run.at("results");
    ASSERT_EQ(results.size(), 3u);
    const struct {
        json region;  // null: none
        json logical;
    } expected[] = {
        {nullptr, json::array({{{"name", "RIVERS"}, {"kind", "namespace"}}})},
        {{{"startLine", 120}},
         json::array({{{"name", "1A"}, {"fullyQualifiedName", "ROADS/1A"}, {"kind", "object"}}})},
        {nullptr, nullptr},
    };
    for (std::size_t i = 0; i < results.size(); ++i) {
        const json& r = results[i];
        SCOPED_TRACE(r.dump());
        EXPECT_EQ(r.at("ruleId"), Sample()[i].rule);
        // ruleIndex points into the driver's rules, which were shown above to follow the order of
        // DrawingRules(), so the same index must lead to the same id here.
        EXPECT_EQ(rules.at(r.at("ruleIndex").get<std::size_t>()).id, Sample()[i].rule);
        const json& where = r.at("locations").at(0);
        const json& physical = where.at("physicalLocation");
        EXPECT_EQ(physical.at("artifactLocation").at("uri"), "sheet.dxf");
        // An absent region is mapped to null to match the table. The contains() test comes first
        // because operator[] on a const json must not be given a missing key.
        EXPECT_EQ(physical.contains("region") ? physical["region"] : json(nullptr),
                  expected[i].region);
        EXPECT_EQ(where.contains("logicalLocations") ? where["logicalLocations"] : json(nullptr),
                  expected[i].logical);
        // Both properties are present even when empty, so the third finding still carries an empty
        // handle and an empty layer.
        EXPECT_EQ(r.at("properties"),
                  json({{"handle", Sample()[i].handle}, {"layer", Sample()[i].layer}}));
    }
    EXPECT_TRUE(run.at("invocations").at(0).at("executionSuccessful").get<bool>());
}

TEST(FindingWriter, TextIsALineAFindingThenTheSummary) {
    const std::string text = Written("text", 3, true);
    // The whole text is compared, so spacing and order count too. The entity figures are 0 because
    // no drawing was read, and the tallies do not follow the order in which the findings were
    // added.
    EXPECT_EQ(text,
              "sheet.dxf::RIVERS: warning: what is wrong with RIVERS [layer-colour]\n"
              "sheet.dxf:1A:ROADS: error: what is wrong with 1A [no-code]\n"
              "sheet.dxf::: error: what is wrong with  [unreadable-entity]\n"
              "sheet.dxf: 0 entities read, 0 coded, 0 clean\n"
              "  unreadable-entity: 1\n"
              "  no-code: 1\n"
              "  layer-colour: 1\n"
              "2 errors, 1 warning\n");
    // With nothing found, the tallies and totals give way to a single closing sentence.
    EXPECT_EQ(Written("text", 0, true),
              "sheet.dxf: 0 entities read, 0 coded, 0 clean\nno problems found\n");
}

// An export can fail after findings went out (the disk fills): whatever was written, the
// document ends whole and says why the run stopped.
TEST(FindingWriter, ARunThatStopsAfterSomeFindingsStillEndsItsDocument) {
    const std::string error = "cannot write out.gpkg: disk full";
    const json alone = json::parse(Written("json", 0, false));
    // When nothing was written before the failure, the document is the bare error object, not an
    // array around it.
    EXPECT_EQ(alone, json({{"error", error}, {"exit", 2}}));
    const json list = json::parse(Written("json", 2, false));
    // Two findings plus the error object, which comes last in the array that was already begun.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].at("rule"), "no-code");
    EXPECT_EQ(list[2], json({{"error", error}, {"exit", 2}}));

    // Covers a stop before the first finding and one after two: SARIF keeps its results array in
    // both, and the reason goes into the invocation.
    for (std::size_t findings : {0u, 2u}) {
        const json log = json::parse(Written("sarif", findings, false));
        const json& run = log.at("runs").at(0);
        EXPECT_EQ(run.at("results").size(), findings);
        const json& invocation = run.at("invocations").at(0);
        EXPECT_FALSE(invocation.at("executionSuccessful").get<bool>());
        EXPECT_EQ(invocation.at("toolExecutionNotifications").at(0).at("message").at("text"),
                  error);
    }
    // Text: the lines that went out, no summary (the error goes to standard error).
    EXPECT_EQ(Written("text", 1, false),
              "sheet.dxf::RIVERS: warning: what is wrong with RIVERS [layer-colour]\n");
}

}  // namespace
