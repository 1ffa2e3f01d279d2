// `cadcfg drawing check` as a process: the three forms of its findings and its exit codes.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <vector>

#include "DrawingTesting.h"

namespace {

using namespace drawing_testing;
using nlohmann::json;

// Runs the checker as a separate process through Tool() on the drawings that Drawings::Get()
// supplies, and compares its exit code and streams with what was planted in them. Faults() gives
// the planted faults as JSON with rule, handle and layer, and the text, JSON and SARIF forms are
// all held to that list. Exit code 0 means no errors, 1 means errors, or warnings under --strict,
// and 2 means the check could not run. The tests share only the fixture drawings, so their order
// does not matter.
TEST(DrawingCheckTool, TextLinesNameDrawingHandleAndLayerThenASummary) {
    const std::string drawing = Drawings::Get().Path("faults.dxf");
    const ToolRun run = Tool({"drawing", "check", drawing});
    EXPECT_EQ(run.exit, 1) << run.err;
    for (const auto& fault : json::parse(Drawings::Get().Faults())) {
        const std::string rule = fault["rule"];
        // An empty handle or layer still keeps its colon, so a finding about layer RIVERS alone
        // starts with the path and "::RIVERS: ".
        const std::string where = drawing + ":" + fault["handle"].get<std::string>() + ":" +
                                  fault["layer"].get<std::string>() + ": ";
        // The bracketed rule closes a finding's line, so the newline in the pattern ties the match
        // to the end of that line.
        std::size_t line = run.out.find("[" + rule + "]\n");
        // Has to stop the test here: from npos the backward search would start at the end of the
        // output and compare an unrelated line.
        ASSERT_NE(line, std::string::npos) << rule << "\n" << run.out;
        // Steps back to the newline before the finding. If the finding is on the first line there
        // is none, and npos + 1 wraps to 0, which is the start of the output.
        line = run.out.rfind('\n', line);
        EXPECT_EQ(run.out.compare(line + 1, where.size(), where), 0) << rule << "\n" << run.out;
        // The two spaces and the newline pin the whole tally line, so a count of 10 or a longer
        // rule name ending the same way does not match.
        EXPECT_NE(run.out.find("  " + rule + ": 1\n"), std::string::npos) << rule;
    }
    EXPECT_NE(run.out.find(drawing + ": 32 entities read, 30 coded, 17 clean\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("12 errors, 5 warnings\n"), std::string::npos) << run.out;

    const ToolRun clean = Tool({"drawing", "check", Drawings::Get().Path("sheet.dxf")});
    EXPECT_EQ(clean.exit, 0) << clean.out << clean.err;
    EXPECT_NE(clean.out.find("no problems found"), std::string::npos);
}

TEST(DrawingCheckTool, JsonAndSarifCarryTheSameFindings) {
    const std::string drawing = Drawings::Get().Path("faults.dxf");
    const json faults = json::parse(Drawings::Get().Faults());
    // A multiset, so a finding reported twice fails the comparison. The "@" separators keep an
    // empty handle distinct from an empty layer: "r@@X" against "r@X@".
    std::multiset<std::string> planted;
    for (const auto& f : faults)
        planted.insert(f["rule"].get<std::string>() + "@" + f["handle"].get<std::string>() + "@" +
                       f["layer"].get<std::string>());

    // The format option stands before the subcommand here and after the drawing in the SARIF run
    // below, so both positions have to work.
    const ToolRun asJson = Tool({"--format", "json", "drawing", "check", drawing});
    EXPECT_EQ(asJson.exit, 1);
    std::multiset<std::string> found;
    for (const auto& d : json::parse(asJson.out)) {
        EXPECT_EQ(d["file"], drawing);
        found.insert(d["rule"].get<std::string>() + "@" + d["handle"].get<std::string>() + "@" +
                     d["layer"].get<std::string>());
    }
    EXPECT_EQ(found, planted);

    const ToolRun asSarif = Tool({"drawing", "check", drawing, "--format", "sarif"});
    EXPECT_EQ(asSarif.exit, 1) << asSarif.err;
    const json log = json::parse(asSarif.out);
    EXPECT_EQ(log["version"], "2.1.0");
    const json& run = log["runs"][0];
    std::set<std::string> rules;
    for (const auto& r : run["tool"]["driver"]["rules"]) rules.insert(r["id"]);
    // The log declares the full rule table, not just the rules that fired. Collecting the ids in a
    // set makes a repeated id show up as a wrong count.
    EXPECT_EQ(rules.size(), cadxmlcfg::tools::drawing::DrawingRules().size());
    // Emptied for reuse; otherwise the JSON findings would still be in it and each would count
    // twice.
    found.clear();
    for (const auto& r : run["results"]) {
        EXPECT_TRUE(rules.count(r["ruleId"]));
        // An entity or a layer is a logical location; a finding about neither has none.
        const json& where = r.at("locations").at(0);
        const json& handle = r["properties"]["handle"];
        const json& layer = r["properties"]["layer"];
        if (handle == "" && layer == "") {
            EXPECT_FALSE(where.contains("logicalLocations")) << r;
        } else {
            // The handle takes precedence when both are set: handle 1A on layer ROADS is named 1A,
            // and the layer names the location only when the handle is empty.
            EXPECT_EQ(where.at("logicalLocations").at(0).at("name"), handle == "" ? layer : handle);
        }
        found.insert(r["ruleId"].get<std::string>() + "@" +
                     r["properties"]["handle"].get<std::string>() + "@" +
                     r["properties"]["layer"].get<std::string>());
    }
    EXPECT_EQ(found, planted);
}

TEST(DrawingCheckTool, StrictFailsOnWarningsAndIgnoreDropsRules) {
    // Without its errors the faulty sheet has warnings only.
    std::vector<std::string> args{"drawing", "check", Drawings::Get().Path("faults.dxf")};
    // A rule's summary starts with its severity, and rfind from position 0 is a prefix test, so
    // exactly the error rules are ignored.
    for (const cadxmlcfg::tools::RuleInfo& r : cadxmlcfg::tools::drawing::DrawingRules())
        if (r.summary.rfind("error:", 0) == 0) args.insert(args.end(), {"--ignore", r.id});
    const ToolRun warnings = Tool(args);
    EXPECT_EQ(warnings.exit, 0) << warnings.out << warnings.err;
    EXPECT_NE(warnings.out.find("0 errors, 5 warnings"), std::string::npos) << warnings.out;
    // Added to the same arguments, so the flag alone accounts for the exit code changing from 0 to
    // 1.
    args.push_back("--strict");
    EXPECT_EQ(Tool(args).exit, 1);
}

TEST(DrawingCheckTool, WhatCannotRunExitsTwo) {
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"drawing", "check", "/nonexistent/sheet.dxf"}, "No such file"},
        {{"drawing", "check", Drawings::Get().Path("not-a-drawing.dxf")}, "GDAL reads no drawing"},
        {{"drawing", "check", Drawings::Get().Path("sheet.dxf"), "--ignore", "no-such-rule"},
         "no such rule"},
        {{"drawing", "check"}, "name the drawing"},
    };
    for (const auto& c : cases) {
        const ToolRun run = Tool(c.args);
        EXPECT_EQ(run.exit, 2) << c.message;
        // Only a fragment of the message is compared, so the wording around it may change freely.
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    // With --format json or sarif, standard output still holds one document that says why.
    for (const std::string& missing : {std::string("/nonexistent/sheet.dxf"), std::string()}) {
        std::vector<std::string> args{"--format", "json", "drawing", "check"};
        // The empty string stands for leaving the drawing out altogether, not for passing an empty
        // argument.
        if (!missing.empty()) args.push_back(missing);
        const ToolRun asJson = Tool(args);
        EXPECT_EQ(asJson.exit, 2);
        // A run that could not start gives an object with its exit code, where a completed one
        // gives an array of findings; at() throws on an array.
        EXPECT_EQ(json::parse(asJson.out).at("exit"), 2) << asJson.out;
        // Index 1 is the value after "--format", so the second run differs from the first in
        // format alone.
        args[1] = "sarif";
        const ToolRun asSarif = Tool(args);
        EXPECT_EQ(asSarif.exit, 2);
        const json invocation = json::parse(asSarif.out).at("runs").at(0).at("invocations").at(0);
        EXPECT_FALSE(invocation.at("executionSuccessful").get<bool>()) << asSarif.out;
        EXPECT_NE(invocation.at("toolExecutionNotifications")
                      .at(0)
                      .at("message")
                      .at("text")
                      .get<std::string>()
                      .find(missing.empty() ? "name the drawing" : "No such file"),
                  std::string::npos)
            << asSarif.out;
    }
    const ToolRun rules = Tool({"drawing", "check", "--list-rules"});
    EXPECT_EQ(rules.exit, 0);
    // The two spaces after the id mark its end, so a longer id that merely begins with it does not
    // count.
    for (const cadxmlcfg::tools::RuleInfo& r : cadxmlcfg::tools::drawing::DrawingRules())
        EXPECT_NE(rules.out.find(r.id + "  "), std::string::npos) << r.id;
}

}  // namespace
