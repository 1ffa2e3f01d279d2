// Many drawings in one run: the drawings that paths name, runs handed on in order whatever
// finishes first, and `cadcfg drawing check` and `cadcfg export` over a folder in each form,
// each drawing's findings those of the drawing checked alone.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <cadxmlcfg/tools/DrawingBatch.h>
#include <cadxmlcfg/tools/StopSignals.h>

#include "DrawingTesting.h"
#include "SignalledRun.h"
#include "cadcfg/DrawingCommands.h"

namespace {

using namespace drawing_testing;
using namespace cadxmlcfg::tools::drawing;
using nlohmann::json;
namespace fs = std::filesystem;

std::vector<std::string> Names(std::size_t n) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < n; ++i) names.push_back("d" + std::to_string(i) + ".dxf");
    return names;
}

// Later drawings finish first; each is still handed on in its place, whole, on the calling
// thread, and one that throws is a drawing that did not run while the others go on.
TEST(RunBatch, HandsRunsOnInOrderAndAThrowingRunIsNotRun) {
    for (const unsigned jobs : {1u, 4u}) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        const std::vector<std::string> drawings = Names(6);
        const std::thread::id caller = std::this_thread::get_id();
        std::vector<std::size_t> order;
        BatchOptions options;
        options.jobs = jobs;
        RunBatch(
            drawings, options,
            [&](std::size_t i, FindingSink& sink) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5 * (6 - i)));
                if (i == 2) throw std::runtime_error("the reader gave up");
                for (std::size_t n = 0; n < i; ++n) {
                    DrawingDiagnostic d;
                    d.file = drawings[i];
                    d.handle = std::to_string(n);
                    sink.Add(d);
                }
                DrawingReport report;
                report.drawing = drawings[i];
                return report;
            },
            [&](DrawingRun& run) {
                EXPECT_EQ(std::this_thread::get_id(), caller);
                order.push_back(run.index);
                EXPECT_EQ(run.report.drawing, drawings[run.index]);
                if (run.index == 2) {
                    EXPECT_FALSE(run.report.ran);
                    EXPECT_EQ(run.report.error, "the reader gave up");
                    EXPECT_EQ(BatchExitCode(run.report, false), 1);
                    EXPECT_EQ(ExitCode(run.report, false), 2);
                    return;
                }
                EXPECT_TRUE(run.report.ran);
                ASSERT_EQ(run.findings.size(), run.index);
                for (std::size_t n = 0; n < run.index; ++n)
                    EXPECT_EQ(run.findings[n].handle, std::to_string(n));
            });
        EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
    }
}

// A signal stops the drawings not yet started, which are handed on as not run with it; a
// caller whose hand-on throws gets its exception once the running drawings are over.
TEST(RunBatch, AStopStartsNoMoreAndAThrowingHandOnLeaves) {
    const std::vector<std::string> drawings = Names(5);
    BatchOptions options;
    options.jobs = 1;
    int asked = 0;
    options.stopped = [&] { return ++asked > 2 ? SIGINT : 0; };
    std::vector<DrawingReport> reports;
    RunBatch(
        drawings, options,
        [&](std::size_t i, FindingSink&) {
            DrawingReport report;
            report.drawing = drawings[i];
            return report;
        },
        [&](DrawingRun& run) { reports.push_back(run.report); });
    ASSERT_EQ(reports.size(), 5u);
    int exit = 0;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].ran, i < 2) << i;
        EXPECT_EQ(reports[i].signal, i < 2 ? 0 : SIGINT) << i;
        exit = WorseExit(exit, BatchExitCode(reports[i], false));
    }
    EXPECT_EQ(exit, 128 + SIGINT);
    EXPECT_NE(FormatBatchSummary(reports).find("total: 5 drawings, 0 entities, 0 errors, "
                                               "0 warnings, 3 not run\n"),
              std::string::npos)
        << FormatBatchSummary(reports);

    std::atomic<std::size_t> ran{0};
    options.stopped = nullptr;
    options.jobs = 2;
    EXPECT_THROW(RunBatch(
                     Names(50), options,
                     [&](std::size_t, FindingSink&) {
                         ++ran;
                         std::this_thread::sleep_for(std::chrono::milliseconds(2));
                         return DrawingReport();
                     },
                     [&](DrawingRun&) { throw std::runtime_error("the output is gone"); }),
                 std::runtime_error);
    EXPECT_LT(ran, 50u);
}

// A folder gives its drawings below it, sorted, whatever the letter case of .dxf, passing over
// other files and a link to a folder; a drawing named twice runs once; a path that names no
// drawing is an error of its own.
TEST(FindDrawings, FoldersFilesLinksAndMissingPaths) {
    testing_support::TempDir dir;
    fs::create_directories(dir.File("tree/sub"));
    fs::create_directories(dir.File("other"));
    fs::create_directories(dir.File("empty"));
    dir.Write("tree/b.dxf", "");
    dir.Write("tree/A.DXF", "");
    dir.Write("tree/sub/c.Dxf", "");
    dir.Write("tree/notes.txt", "");
    dir.Write("other/linked.dxf", "");
    fs::create_directory_symlink(dir.File("other"), dir.File("tree/link"));

    const DrawingSet set =
        FindDrawings({dir.File("tree/b.dxf"), dir.File("tree"), dir.File("missing.dxf"),
                      dir.File("empty"), dir.File("tree/../tree/sub/c.Dxf")});
    EXPECT_EQ(set.drawings,
              (std::vector<std::string>{dir.File("tree/b.dxf"), dir.File("tree/A.DXF"),
                                        dir.File("tree/sub/c.Dxf")}));
    ASSERT_EQ(set.errors.size(), 2u);
    EXPECT_EQ(set.errors[0], dir.File("missing.dxf") + ": no such file or folder");
    EXPECT_EQ(set.errors[1].rfind(dir.File("empty") + ": a folder without a drawing", 0), 0u)
        << set.errors[1];
    // A file is taken as given, whatever its name.
    EXPECT_EQ(FindDrawings({dir.File("tree/notes.txt")}).drawings,
              std::vector<std::string>{dir.File("tree/notes.txt")});
}

// A folder of the sample sheet, its planted-fault copy and a file that is no drawing.
class DrawingFolder {
  public:
    DrawingFolder() {
        fs::create_directory(m_dir.File("in"));
        for (const char* name : {"sheet.dxf", "faults.dxf", "not-a-drawing.dxf"})
            fs::copy_file(Drawings::Get().Path(name), m_dir.File(std::string("in/") + name));
    }
    std::string Folder() const { return m_dir.File("in"); }
    std::string Drawing(const std::string& name) const { return m_dir.File("in/" + name); }
    std::string Scratch(const std::string& name) const { return m_dir.File(name); }
    /// The drawings that run, in the batch's order.
    std::vector<std::string> Readable() const {
        return {Drawing("faults.dxf"), Drawing("sheet.dxf")};
    }

  private:
    testing_support::TempDir m_dir;
};

// What the drawing checked alone finds: the single drawing's --format json list.
json Alone(const std::string& drawing) {
    const ToolRun run = Tool({"--format", "json", "drawing", "check", drawing});
    return json::parse(run.out);
}

// The finding lines of one drawing in a text output, in order.
std::vector<std::string> LinesOf(const std::string& out, const std::string& drawing) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < out.size()) {
        std::size_t end = out.find('\n', at);
        if (end == std::string::npos) end = out.size();
        const std::string line = out.substr(at, end - at);
        if (line.rfind(drawing + ":", 0) == 0 && !line.empty() && line.back() == ']')
            lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

TEST(DrawingBatchTool, EveryFormGivesEachDrawingsFindingsAndNamesTheUnreadable) {
    const DrawingFolder folder;
    const std::string broken = folder.Drawing("not-a-drawing.dxf");
    std::map<std::string, json> alone;
    for (const std::string& d : folder.Readable()) alone[d] = Alone(d);
    ASSERT_FALSE(alone[folder.Drawing("faults.dxf")].empty());

    // Text: each drawing's lines as it alone gives them, together; the unreadable one named.
    const ToolRun text = Tool({"drawing", "check", folder.Folder(), "-j", "2"});
    EXPECT_EQ(text.exit, 1) << text.err;
    for (const std::string& d : folder.Readable()) {
        const std::vector<std::string> lines = LinesOf(text.out, d);
        EXPECT_EQ(lines, LinesOf(Tool({"drawing", "check", d}).out, d)) << d;
        if (!lines.empty()) {
            std::string block;
            for (const std::string& l : lines) block += l + "\n";
            EXPECT_NE(text.out.find(block), std::string::npos) << "not together: " << d;
        }
    }
    EXPECT_NE(text.out.find(broken + ": not run: GDAL reads no drawing"), std::string::npos)
        << text.out;
    EXPECT_NE(text.err.find(broken), std::string::npos) << text.err;
    EXPECT_NE(text.out.find(folder.Drawing("faults.dxf") +
                            ": 32 entities, 12 errors, 5 warnings\n" + broken +
                            ": not run: GDAL reads no drawing from it (it is neither a DXF nor a "
                            "DWG that GDAL can read)\n" +
                            folder.Drawing("sheet.dxf") + ": 17 entities, 0 errors, 0 warnings\n" +
                            "total: 3 drawings, 49 entities, 12 errors, 5 warnings, 1 not run\n"),
              std::string::npos)
        << text.out;

    // JSON and JSON Lines: the same objects, one per drawing in the batch's order.
    const ToolRun asJson = Tool({"--format", "json", "drawing", "check", folder.Folder()});
    const ToolRun asLines = Tool({"--format", "jsonl", "drawing", "check", folder.Folder()});
    EXPECT_EQ(asJson.exit, 1);
    EXPECT_EQ(asLines.exit, 1);
    const json objects = json::parse(asJson.out);
    json lines = json::array();
    std::size_t at = 0;
    for (std::size_t end; (end = asLines.out.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(json::parse(asLines.out.substr(at, end - at)));
    EXPECT_EQ(lines, objects);
    ASSERT_EQ(objects.size(), 3u) << asJson.out;
    // In the order of their paths: faults.dxf, not-a-drawing.dxf, sheet.dxf.
    EXPECT_EQ(objects[1]["drawing"], broken);
    EXPECT_FALSE(objects[1]["ran"].get<bool>());
    EXPECT_NE(objects[1]["error"].get<std::string>().find("GDAL reads no drawing"),
              std::string::npos);
    EXPECT_EQ(objects[1]["exit"], 1);
    EXPECT_EQ(objects[1]["findings"], json::array());
    for (const std::size_t i : {0, 2}) {
        const json& o = objects[i];
        const std::string d = folder.Readable()[i / 2];
        EXPECT_EQ(o["drawing"], d);
        EXPECT_TRUE(o["ran"].get<bool>());
        EXPECT_FALSE(o.contains("error"));
        EXPECT_FALSE(o.contains("gisLayers"));
        EXPECT_EQ(o["findings"], alone[d]) << d;
        EXPECT_EQ(
            o["summary"]["errors"].get<std::size_t>() + o["summary"]["warnings"].get<std::size_t>(),
            alone[d].size());
        EXPECT_EQ(o["exit"], alone[d].empty() ? 0 : 1);
    }

    // SARIF: one run, each drawing an artifact that its results name by index.
    const ToolRun asSarif = Tool({"--format", "sarif", "drawing", "check", folder.Folder()});
    EXPECT_EQ(asSarif.exit, 1);
    const json log = json::parse(asSarif.out);
    ASSERT_EQ(log["runs"].size(), 1u);
    const json& run = log["runs"][0];
    std::vector<std::string> artifacts;
    for (const json& a : run["artifacts"]) artifacts.push_back(a["location"]["uri"]);
    ASSERT_EQ(artifacts.size(), 3u) << run["artifacts"];
    std::map<std::string, json> results;  // by drawing, as the single list's items
    for (const json& r : run["results"]) {
        const json& where = r["locations"][0]["physicalLocation"];
        const std::size_t index = where["artifactLocation"]["index"];
        ASSERT_LT(index, artifacts.size());
        EXPECT_EQ(where["artifactLocation"]["uri"], artifacts[index]);
        results[artifacts[index]].push_back(
            {r["ruleId"], r["message"]["text"], r["properties"]["handle"], r["properties"]["layer"],
             where.contains("region") ? where["region"]["startLine"] : json(nullptr)});
    }
    for (const std::string& d : folder.Readable()) {
        json expected = json::array();
        for (const json& f : alone[d])
            expected.push_back({f["rule"], f["message"], f["handle"], f["layer"], f["line"]});
        const std::string uri = artifacts[d == folder.Drawing("faults.dxf") ? 0 : 2];
        EXPECT_NE(uri.find(fs::path(d).filename().string()), std::string::npos) << uri;
        EXPECT_EQ(results.count(uri) ? results[uri] : json::array(), expected) << d;
    }
    const json& invocation = run["invocations"][0];
    EXPECT_FALSE(invocation["executionSuccessful"].get<bool>());
    const json& note = invocation["toolExecutionNotifications"].at(0);
    EXPECT_EQ(note["locations"][0]["physicalLocation"]["artifactLocation"]["index"], 1);
    EXPECT_NE(note["message"]["text"].get<std::string>().find("GDAL reads no drawing"),
              std::string::npos);
}

TEST(DrawingBatchTool, OneJobAndFourGiveTheSameOutput) {
    const DrawingFolder folder;
    for (const std::string format : {"text", "json"}) {
        const ToolRun one =
            Tool({"--format", format, "drawing", "check", folder.Folder(), "-j", "1"});
        const ToolRun four =
            Tool({"--format", format, "drawing", "check", folder.Folder(), "--jobs", "4"});
        EXPECT_EQ(one.exit, 1);
        EXPECT_EQ(four.exit, 1);
        EXPECT_EQ(one.out, four.out) << format;
    }
}

// One file keeps the form of one drawing; JSON Lines gives it as a batch's object. What stops
// every drawing stops the batch before it runs any (exit 2); a path that names no drawing is
// the batch's error while the others run.
TEST(DrawingBatchTool, WhatRunsAndWhatCannot) {
    const DrawingFolder folder;
    const std::string sheet = folder.Drawing("sheet.dxf");
    const ToolRun lines = Tool({"--format", "jsonl", "drawing", "check", sheet});
    EXPECT_EQ(lines.exit, 0) << lines.err;
    EXPECT_EQ(lines.out.find('\n'), lines.out.size() - 1) << lines.out;
    EXPECT_EQ(json::parse(lines.out)["drawing"], sheet);
    const ToolRun unreadable =
        Tool({"--format", "jsonl", "drawing", "check", folder.Drawing("not-a-drawing.dxf")});
    EXPECT_EQ(unreadable.exit, 2);
    EXPECT_EQ(json::parse(unreadable.out)["exit"], 2);

    const ToolRun missing = Tool({"drawing", "check", sheet, folder.Scratch("nowhere")});
    EXPECT_EQ(missing.exit, 1);
    EXPECT_NE(missing.err.find(folder.Scratch("nowhere") + ": no such file or folder"),
              std::string::npos)
        << missing.err;
    EXPECT_NE(missing.out.find("total: 1 drawing, 17 entities"), std::string::npos) << missing.out;

    const StandardVariant broken("CADEntSet.xml", "<", "<<");
    const struct {
        std::vector<std::string> args;
        std::string cfg, message;
    } cases[] = {
        {{"drawing", "check", folder.Scratch("a"), folder.Scratch("b")},
         SampleStandard(),
         "no drawing to check"},
        {{"drawing", "check", folder.Folder()}, broken.Dir(), "CADEntSet.xml"},
        {{"drawing", "check", folder.Folder(), "-j", "0"}, SampleStandard(), "-j"},
        {{"export", folder.Folder(), "-o", folder.Scratch("out"), "--format", "KML"},
         SampleStandard(),
         "--format KML"},
        {{"--format", "jsonl", "status"}, SampleStandard(), "--format jsonl is for"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"--format", "json"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        if (c.args[0] == "--format") args = c.args;
        const ToolRun run = Tool(args, c.cfg);
        EXPECT_EQ(run.exit, 2) << c.message << "\n" << run.out;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        if (c.args[0] != "--format") {
            EXPECT_EQ(json::parse(run.out).at("exit"), 2) << run.out;
            // Nothing ran: no drawing's object, and no output folder.
            EXPECT_EQ(run.out.find("\"drawing\""), std::string::npos) << run.out;
        }
    }
    EXPECT_FALSE(fs::exists(folder.Scratch("out")));
}

// The layers of a dataset and their feature counts.
std::map<std::string, long long> Layers(const std::string& path) {
    std::map<std::string, long long> layers;
    GDALDatasetUniquePtr dataset = OpenDataset(path);
    if (!dataset) return layers;
    for (OGRLayer* layer : dataset->GetLayers())
        layers[layer->GetName()] = layer->GetFeatureCount();
    return layers;
}

// Each drawing's output is named after it in -o FOLDER, as its format writes it, and holds the
// layers and features its export alone writes; the unreadable drawing writes nothing and the
// others go on.
TEST(DrawingBatchTool, ExportWritesEachDrawingsOutputIntoTheFolder) {
    const DrawingFolder folder;
    std::map<std::string, std::map<std::string, long long>> alone;
    for (const std::string name : {"sheet", "faults"}) {
        const std::string out = folder.Scratch(name + "-alone.gpkg");
        const ToolRun single = Tool({"export", folder.Drawing(name + ".dxf"), "-o", out});
        EXPECT_EQ(single.exit, name == "sheet" ? 0 : 1) << single.err;
        alone[name] = Layers(out);
        EXPECT_FALSE(alone[name].empty());
    }
    const struct {
        std::string driver, format;
        std::string sheet, faults;  // the batch's outputs in its folder
    } cases[] = {
        {"GPKG", "text", "sheet.gpkg", "faults.gpkg"},
        {"ESRI Shapefile", "jsonl", "sheet", "faults"},
        {"OpenFileGDB", "json", "sheet.gdb", "faults.gdb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.driver);
        const std::string out = folder.Scratch("out-" + c.format);
        const ToolRun batch = Tool({"--format", c.format, "export", folder.Folder(), "-o", out,
                                    "--format", c.driver, "-j", "3"});
        EXPECT_EQ(batch.exit, 1) << batch.err;
        EXPECT_EQ(Listing(out), (std::vector<std::string>{c.faults, c.sheet}));
        EXPECT_EQ(Layers(out + "/" + c.sheet), alone["sheet"]);
        EXPECT_EQ(Layers(out + "/" + c.faults), alone["faults"]);
        if (c.format != "jsonl") continue;
        // The objects of an export carry each drawing's GIS layers.
        const json sheet =
            json::parse(batch.out.substr(batch.out.rfind('\n', batch.out.size() - 2) + 1));
        EXPECT_EQ(sheet["drawing"], folder.Drawing("sheet.dxf"));
        std::size_t exported = 0;
        for (const json& g : sheet["gisLayers"]) exported += g["exported"].get<std::size_t>();
        EXPECT_EQ(exported, 17u) << sheet;
    }
}

// Two drawings that would get one output are refused before anything is written.
TEST(DrawingBatchTool, ExportRefusesTwoDrawingsOfOneOutputName) {
    const DrawingFolder folder;
    fs::create_directory(folder.Scratch("other"));
    const std::string twin = folder.Scratch("other/SHEET.DXF");
    fs::copy_file(folder.Drawing("sheet.dxf"), twin);
    const ToolRun run = Tool({"export", folder.Folder(), twin, "-o", folder.Scratch("out")});
    EXPECT_EQ(run.exit, 2);
    EXPECT_NE(run.err.find(folder.Drawing("sheet.dxf") + " and " + twin), std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(folder.Scratch("out")));
}

// A batch export stopped by SIGINT ends with 130 and leaves nothing behind: the folder it made
// goes again, and one that was there keeps what it held. The child process holds the signal
// until the command runs, as if it had come while it ran.
TEST(DrawingBatchTool, ASignalStopsTheExportsAndLeavesNothing) {
    const DrawingFolder folder;
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "existing folder" : "new folder");
        const std::string out = folder.Scratch(existing ? "kept" : "made");
        if (existing) {
            fs::create_directory(out);
            std::ofstream(out + "/notes.txt") << "mine";
        }
        const int status =
            StatusAfterSignal(SIGINT, {"export", folder.Folder(), "-o", out, "--quiet"});
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 128 + SIGINT);
        if (existing)
            EXPECT_EQ(Listing(out), std::vector<std::string>{"notes.txt"});
        else
            EXPECT_FALSE(fs::exists(out));
    }
}

}  // namespace
