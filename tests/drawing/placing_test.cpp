// Where `cadcfg export` puts its output: what --overwrite may replace, the names -o refuses, an
// export stopped or failed at any step, signals, and the staging folders killed exports leave.
// Each case compares the whole folder around the output before and after.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include <cadxmlcfg/tools/StopSignals.h>

#include "DrawingTesting.h"
#include "SignalledRun.h"
#include "cadcfg/DrawingCommands.h"
#include "tools/drawing/Placing.h"

namespace {

using namespace drawing_testing;
using cadxmlcfg::tools::drawing::DrawingReport;
using cadxmlcfg::tools::drawing::ExportOptions;
using cadxmlcfg::tools::drawing::Placement;
namespace fs = std::filesystem;

// Every file and folder under dir by relative path: a file's content, "<dir>", or "-> target".
std::map<std::string, std::string> Snapshot(const std::string& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        const std::string name = fs::relative(e.path(), dir).string();
        out[name] = e.is_symlink()     ? "-> " + fs::read_symlink(e.path()).string()
                    : e.is_directory() ? "<dir>"
                                       : ReadFile(e.path().string());
    }
    return out;
}

// The snapshot without the names that start with prefix.
std::map<std::string, std::string> Without(std::map<std::string, std::string> names,
                                           const std::string& prefix) {
    for (auto at = names.begin(); at != names.end();)
        at = at->first.rfind(prefix, 0) == 0 ? names.erase(at) : std::next(at);
    return names;
}

// A dataset of the driver at path with one point layer named layer, whose one feature's NAME
// is the layer's name.
void WriteDataset(const std::string& driver, const std::string& path, const std::string& layer) {
    GDALAllRegister();
    GDALDriver* d = GetGDALDriverManager()->GetDriverByName(driver.c_str());
    ASSERT_NE(d, nullptr) << driver;
    CPLPushErrorHandler(CPLQuietErrorHandler);  // a GeoPackage named otherwise is warned of
    GDALDatasetUniquePtr dataset(d->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    CPLPopErrorHandler();
    ASSERT_TRUE(dataset) << path;
    OGRLayer* l = dataset->CreateLayer(layer.c_str(), nullptr, wkbPoint, nullptr);
    ASSERT_NE(l, nullptr);
    OGRFieldDefn field("NAME", OFTString);
    ASSERT_EQ(l->CreateField(&field), OGRERR_NONE);
    OGRFeature feature(l->GetLayerDefn());
    feature.SetField(0, layer.c_str());
    feature.SetGeometryDirectly(new OGRPoint(1, 2));
    ASSERT_EQ(l->CreateFeature(&feature), OGRERR_NONE);
}

DrawingReport Export(const std::string& output, const std::string& format, bool overwrite,
                     std::function<int()> stopped = nullptr,
                     const std::string& drawing = Drawings::Get().Path("sheet.dxf")) {
    cadxmlcfg::Standard standard{CComString(SampleStandard())};
    ExportOptions options;
    options.words = &cadcfg::OptionFlag;
    options.drawing = drawing;
    options.output = output;
    options.format = format;
    options.overwrite = overwrite;
    options.stopped = std::move(stopped);
    return cadxmlcfg::tools::drawing::ExportDrawing(standard, options);
}

void MakeDir(const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path; }

// --overwrite replaces a file the driver opens as its own, or a folder of its layers' files and
// nothing else; anything else stays as it is, with a reason.
TEST(ExportPlacing, OverwriteReplacesOnlyWhatAnEarlierExportWrote) {
    const std::string shp = "ESRI Shapefile";
    const struct {
        const char* what;
        std::string format, output;
        bool overwrite;
        std::function<void(const testing_support::TempDir&)> setup;
        std::string refusal;       // empty: the export replaces or writes the output
        std::string drawing = "";  // in the folder; empty: the sample sheet
    } cases[] = {
        {"a new output", "GPKG", "new.gpkg", true, [](auto&) {}, ""},
        {"an earlier GeoPackage", "GPKG", "old.gpkg", true,
         [](auto& dir) { WriteDataset("GPKG", dir.File("old.gpkg"), "Old"); }, ""},
        {"an earlier GeoPackage without --overwrite", "GPKG", "old.gpkg", false,
         [](auto& dir) { WriteDataset("GPKG", dir.File("old.gpkg"), "Old"); }, "--overwrite"},
        {"a text file", "GPKG", "notes.gpkg", true,
         [](auto& dir) { dir.Write("notes.gpkg", "my notes\n"); }, "does not open"},
        {"a GeoPackage where a Shapefile folder is asked for", shp, "shapes", true,
         [](auto& dir) { WriteDataset("GPKG", dir.File("shapes"), "Old"); }, "does not open"},
        {"a folder of other files", "GPKG", "work", true,
         [](auto& dir) {
             MakeDir(dir.File("work"));
             dir.Write("work/a.txt", "mine\n");
         },
         "holding a.txt"},
        {"an earlier Shapefile folder", shp, "shapes", true,
         [&](auto& dir) { WriteDataset(shp, dir.File("shapes"), "Old"); }, ""},
        {"a Shapefile folder with a note in it", shp, "shapes", true,
         [&](auto& dir) {
             WriteDataset(shp, dir.File("shapes"), "Old");
             dir.Write("shapes/README.txt", "mine\n");
         },
         "holding README.txt"},
        {"a Shapefile folder with a folder in it", shp, "shapes", true,
         [&](auto& dir) {
             WriteDataset(shp, dir.File("shapes"), "Old");
             MakeDir(dir.File("shapes/sub.shp"));
         },
         "not a file"},
        {"an empty folder", shp, "shapes", true, [](auto& dir) { MakeDir(dir.File("shapes")); },
         "empty folder"},
        {"a folder of GeoPackages where one GeoPackage is written", "GPKG", "packs", true,
         [](auto& dir) {
             MakeDir(dir.File("packs"));
             WriteDataset("GPKG", dir.File("packs/a.gpkg"), "Old");
         },
         "wrote a file"},
        {"a symbolic link to an earlier GeoPackage", "GPKG", "link.gpkg", true,
         [](auto& dir) {
             WriteDataset("GPKG", dir.File("old.gpkg"), "Old");
             ASSERT_EQ(::symlink("old.gpkg", dir.File("link.gpkg").c_str()), 0);
         },
         "symbolic link"},
        {"the drawing itself", "GPKG", "sheet.dxf", true,
         [](auto& dir) { fs::copy_file(Drawings::Get().Path("sheet.dxf"), dir.File("sheet.dxf")); },
         "is the drawing", "sheet.dxf"},
        {"the folder of the drawing", shp, "shapes", true,
         [](auto& dir) {
             MakeDir(dir.File("shapes"));
             fs::copy_file(Drawings::Get().Path("sheet.dxf"), dir.File("shapes/sheet.dxf"));
         },
         "holds it", "shapes/sheet.dxf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempDir dir;
        c.setup(dir);
        const auto before = Snapshot(dir.path());
        const std::string output = dir.File(c.output);
        const std::string drawing =
            c.drawing.empty() ? Drawings::Get().Path("sheet.dxf") : dir.File(c.drawing);
        const DrawingReport report = Export(output, c.format, c.overwrite, nullptr, drawing);
        if (!c.refusal.empty()) {
            EXPECT_FALSE(report.ran);
            EXPECT_NE(report.error.find(c.refusal), std::string::npos) << report.error;
            EXPECT_EQ(Snapshot(dir.path()), before);
            continue;
        }
        ASSERT_TRUE(report.ran) << report.error;
        // Beside the output nothing changed; the output is the new one, whole.
        EXPECT_EQ(Without(Snapshot(dir.path()), c.output), Without(before, c.output));
        GDALDatasetUniquePtr dataset = OpenDataset(output);
        ASSERT_TRUE(dataset);
        EXPECT_STREQ(dataset->GetDriver()->GetDescription(), c.format.c_str());
        EXPECT_EQ(dataset->GetLayerCount(), 10);
        EXPECT_EQ(dataset->GetLayerByName("Old"), nullptr);
    }
}

// The tool says so too, with exit 2, for an output it must not replace.
TEST(ExportPlacing, TheToolRefusesWithExitTwoAndSaysWhatToDo) {
    testing_support::TempDir dir;
    MakeDir(dir.File("work"));
    dir.Write("work/a.txt", "mine\n");
    const ToolRun run =
        Tool({"export", Drawings::Get().Path("sheet.dxf"), "-o", dir.File("work"), "--overwrite"});
    EXPECT_EQ(run.exit, 2) << run.out << run.err;
    EXPECT_NE(run.err.find("replaces only what an earlier GPKG export wrote"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("name another output"), std::string::npos) << run.err;
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"work"});
    EXPECT_EQ(Listing(dir.File("work")), std::vector<std::string>{"a.txt"});
}

// Names that are the current folder or one above it, however written, are no output.
TEST(ExportPlacing, NamesOfTheCurrentFolderOrAFolderAboveItAreRefused) {
    testing_support::TempDir dir;
    MakeDir(dir.File("work"));
    MakeDir(dir.File("work/x"));
    ASSERT_EQ(::symlink(".", dir.File("work/here").c_str()), 0);
    ASSERT_EQ(::symlink("..", dir.File("work/up").c_str()), 0);
    const std::string here = fs::canonical(dir.File("work")).string();
    const struct {
        std::string output;
        const char* refusal;  // nullptr: accepted
    } cases[] = {
        {".", "current folder"},       {"..", "current folder"},   {"x/..", "current folder"},
        {"x/../..", "current folder"}, {"./", "current folder"},   {"../", "current folder"},
        {".//", "current folder"},     {here, "current folder"},   {here + "/..", "current folder"},
        {"/", "current folder"},       {"here", "current folder"}, {"up", "current folder"},
        {"out/", "trailing '/'"},      {"", "name the output"},    {"out.gpkg", nullptr},
        {"x/out.gpkg", nullptr},       {"x/../out.gpkg", nullptr}, {"../out.gpkg", nullptr},
    };
    const fs::path before = fs::current_path();
    fs::current_path(dir.File("work"));
    for (const auto& c : cases) {
        SCOPED_TRACE("-o " + c.output);
        Placement placement;
        std::string error;
        const bool accepted =
            placement.Check(c.output, "GPKG", true, Drawings::Get().Path("sheet.dxf"), error);
        EXPECT_EQ(accepted, c.refusal == nullptr) << error;
        if (c.refusal) {
            const std::string said = cadxmlcfg::tools::Spelled(error, &cadcfg::OptionFlag);
            EXPECT_NE(said.find(c.refusal), std::string::npos) << said;
        }
    }
    fs::current_path(before);
    // And an export named so writes nothing, anywhere.
    const auto snapshot = Snapshot(dir.path());
    const ToolRun run = Tool({"export", Drawings::Get().Path("sheet.dxf"), "-o",
                              dir.File("work/x/.."), "--overwrite", "--format", "ESRI Shapefile"});
    EXPECT_EQ(run.exit, 2) << run.out << run.err;
    EXPECT_EQ(Snapshot(dir.path()), snapshot);
}

// An export asked to stop (as a signal asks) at any of its steps, from before the staging
// folder is made to the move into place, leaves the folder as it was, the earlier output whole.
TEST(ExportPlacing, StoppedAtAnyStepItLeavesTheFolderAsItWas) {
    // How often the export asks, on the sample sheet: once before staging, at each entity,
    // after the dataset is closed and before each move into place.
    int asked = 0;
    {
        testing_support::TempDir dir;
        ASSERT_TRUE(Export(dir.File("count.gpkg"), "GPKG", false, [&] {
                        ++asked;
                        return 0;
                    }).ran);
    }
    ASSERT_GT(asked, 4);
    for (const bool earlier : {false, true}) {
        for (const int at : {1, 2, asked / 2, asked - 1, asked}) {
            SCOPED_TRACE((earlier ? "over an earlier output, stopped at " : "stopped at ") +
                         std::to_string(at) + " of " + std::to_string(asked));
            testing_support::TempDir dir;
            if (earlier) WriteDataset("GPKG", dir.File("out.gpkg"), "Old");
            dir.Write("other.txt", "mine\n");
            const auto before = Snapshot(dir.path());
            int n = 0;
            const DrawingReport report = Export(dir.File("out.gpkg"), "GPKG", earlier,
                                                [&] { return ++n == at ? SIGTERM : 0; });
            EXPECT_FALSE(report.ran);
            EXPECT_EQ(report.signal, SIGTERM);
            EXPECT_NE(report.error.find("nothing written"), std::string::npos) << report.error;
            EXPECT_EQ(Snapshot(dir.path()), before);
        }
    }
}

// An output of several files beside each other is moved in one file at a time: stopped between
// any two, the files moved go back and the earlier ones are whole again.
TEST(ExportPlacing, AnOutputOfSeveralFilesIsPutBackWholeWhenStoppedBetweenThem) {
    const std::vector<std::string> files{"m.dat", "m.id", "m.map", "m.tab"};
    for (int at = 1; at <= static_cast<int>(files.size()) + 1; ++at) {
        SCOPED_TRACE("stopped before move " + std::to_string(at));
        testing_support::TempDir dir;
        WriteDataset("MapInfo File", dir.File("m.tab"), "Old");
        ASSERT_EQ(Listing(dir.path()), files);
        const auto before = Snapshot(dir.path());
        Placement placement;
        std::string error;
        ASSERT_TRUE(placement.Check(dir.File("m.tab"), "MapInfo File", true, "", error)) << error;
        ASSERT_TRUE(placement.Stage(error)) << error;
        WriteDataset("MapInfo File", placement.Staged(), "New");
        int n = 0, signal = 0;
        const bool placed = placement.Place([&] { return ++n == at ? SIGINT : 0; }, signal, error);
        EXPECT_EQ(placed, at > static_cast<int>(files.size())) << error;
        if (placed) {
            EXPECT_EQ(Listing(dir.path()).size(), files.size() + 1);  // and the staging folder
            GDALDatasetUniquePtr dataset = OpenDataset(dir.File("m.tab"));
            ASSERT_TRUE(dataset);
            OGRFeatureUniquePtr feature(dataset->GetLayer(0)->GetNextFeature());
            ASSERT_TRUE(feature);
            EXPECT_STREQ(feature->GetFieldAsString("NAME"), "New");
        } else {
            EXPECT_EQ(signal, SIGINT);
            EXPECT_EQ(Without(Snapshot(dir.path()), ".cadcfg-export-"), before);
        }
    }
    // Gone with the placement: the staging folder, and in it what was replaced.
    testing_support::TempDir dir;
    {
        WriteDataset("MapInfo File", dir.File("m.tab"), "Old");
        Placement placement;
        std::string error;
        ASSERT_TRUE(placement.Check(dir.File("m.tab"), "MapInfo File", true, "", error));
        ASSERT_TRUE(placement.Stage(error));
        WriteDataset("MapInfo File", placement.Staged(), "New");
        int signal = 0;
        ASSERT_TRUE(placement.Place(nullptr, signal, error)) << error;
    }
    EXPECT_EQ(Listing(dir.path()), files);
}

// Where the folder changes while the files move (someone else's file or folder appears where
// the third one goes), the moves are undone as for a stop: the files moved go back, and what
// appeared stays.
TEST(ExportPlacing, AMoveThatFailsIsUndone) {
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "over an earlier output" : "a new output");
        testing_support::TempDir dir;
        if (earlier) WriteDataset("MapInfo File", dir.File("m.tab"), "Old");
        auto before = Snapshot(dir.path());
        Placement placement;
        std::string error;
        ASSERT_TRUE(placement.Check(dir.File("m.tab"), "MapInfo File", true, "", error)) << error;
        ASSERT_TRUE(placement.Stage(error)) << error;
        WriteDataset("MapInfo File", placement.Staged(), "New");
        // The moves go m.tab, m.dat, m.id, m.map.
        int n = 0, signal = 0;
        const bool placed = placement.Place(
            [&] {
                if (++n == 3 && earlier) {
                    ::unlink(dir.File("m.id").c_str());
                    MakeDir(dir.File("m.id"));
                } else if (n == 3) {
                    dir.Write("m.id", "someone else's");
                }
                return 0;
            },
            signal, error);
        EXPECT_FALSE(placed);
        EXPECT_EQ(signal, 0);
        EXPECT_NE(error.find(dir.File("m.id")), std::string::npos) << error;
        before["m.id"] = earlier ? "<dir>" : "someone else's";
        EXPECT_EQ(Without(Snapshot(dir.path()), ".cadcfg-export-"), before);
    }
}

// A file the driver writes beside the output replaces only a file of an earlier export that
// the output replaces too: never one of somebody else's beside a new output.
TEST(ExportPlacing, FilesBesideANewOutputAreNeverReplaced) {
    for (const bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite ? "with --overwrite" : "without --overwrite");
        testing_support::TempDir dir;
        dir.Write("m.dat", "my own data\n");
        const auto before = Snapshot(dir.path());
        Placement placement;
        std::string error;
        ASSERT_TRUE(placement.Check(dir.File("m.tab"), "MapInfo File", overwrite, "", error));
        ASSERT_TRUE(placement.Stage(error));
        WriteDataset("MapInfo File", placement.Staged(), "New");
        int signal = 0;
        EXPECT_FALSE(placement.Place(nullptr, signal, error));
        EXPECT_NE(error.find("m.dat"), std::string::npos) << error;
        EXPECT_EQ(Without(Snapshot(dir.path()), ".cadcfg-export-"), before);
    }
}

// SIGINT, SIGTERM and SIGHUP during an export stop it: it undoes what it did and the process
// ends with 128 + the signal. A child process sends the signal to itself from the export's
// progress, so nothing depends on timing.
TEST(ExportPlacing, ASignalStopsTheExportWhichLeavesNothing) {
    const struct {
        int signal;
        bool ignoredBefore;  // as under nohup: it stays ignored and the export goes on
        int exit;
    } cases[] = {
        {SIGINT, false, 130},
        {SIGTERM, false, 143},
        {SIGHUP, false, 129},
        {SIGHUP, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(::strsignal(c.signal)) + (c.ignoredBefore ? ", ignored" : ""));
        testing_support::TempDir dir;
        WriteDataset("GPKG", dir.File("out.gpkg"), "Old");
        const auto before = Snapshot(dir.path());
        const std::string sheet = Drawings::Get().Path("sheet.dxf");
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(c.signal, c.ignoredBefore ? SIG_IGN : SIG_DFL);
            int exit = 1;
            {
                const cadxmlcfg::tools::drawing::StopSignals signals;
                cadxmlcfg::Standard standard{CComString(SampleStandard())};
                ExportOptions options;
                options.drawing = sheet;
                options.output = dir.File("out.gpkg");
                options.overwrite = true;
                options.stopped = &cadxmlcfg::tools::drawing::StopSignals::Caught;
                options.progress = [&](double) { std::raise(c.signal); };
                const DrawingReport report =
                    cadxmlcfg::tools::drawing::ExportDrawing(standard, options);
                exit = report.signal ? 128 + report.signal : report.ran ? 0 : 1;
            }
            // The handler before is back once the export is over.
            struct sigaction now {};
            ::sigaction(c.signal, nullptr, &now);
            if (now.sa_handler != (c.ignoredBefore ? SIG_IGN : SIG_DFL)) exit = 3;
            ::_exit(exit);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), c.exit);
        if (c.exit != 0) {
            EXPECT_EQ(Snapshot(dir.path()), before);
        } else {
            EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"out.gpkg"});
            GDALDatasetUniquePtr dataset = OpenDataset(dir.File("out.gpkg"));
            ASSERT_TRUE(dataset);
            EXPECT_EQ(dataset->GetLayerByName("Old"), nullptr);
        }
    }
}

// The export command ends with 128 + the signal. Its child process holds the signal until the
// command runs, as if it had come while the command ran, and the export meets it at its first
// step.
TEST(ExportPlacing, TheExportCommandExitsWith128AndTheSignal) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signal));
        testing_support::TempDir dir;
        WriteDataset("GPKG", dir.File("out.gpkg"), "Old");
        const auto before = Snapshot(dir.path());
        const std::string sheet = Drawings::Get().Path("sheet.dxf");
        const int status = StatusAfterSignal(
            signal, {"export", sheet, "-o", dir.File("out.gpkg"), "--overwrite", "--quiet"});
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        EXPECT_EQ(Snapshot(dir.path()), before);
    }
}

// A killed export's staging folder carries its process id and host; the next export beside it
// removes it once that process is gone, putting back what it had moved aside, and touches no
// one else's.
TEST(ExportPlacing, StagingFoldersOfGoneProcessesAreSweptAndNoOtherOnes) {
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string own = cadxmlcfg::tools::drawing::StagingPrefix();
    const std::string host = own.substr(own.find('-', std::strlen(".cadcfg-export-")) + 1);
    auto staging = [&](pid_t pid, const std::string& h) {
        return ".cadcfg-export-" + std::to_string(pid) + "-" + h;
    };
    testing_support::TempDir dir;
    const struct {
        std::string name;
        bool folder, swept;
    } cases[] = {
        {staging(gone, host) + "a1B2c3", true, true},
        {staging(::getppid(), host) + "a1B2c3", true, false},   // its process runs
        {staging(gone, "elsewhere-") + "a1B2c3", true, false},  // another host's
        {staging(gone, host) + "a1B2c3d", true, false},         // not a name of ours
        {staging(gone, host) + "b1B2c3", false, false},         // a file
        {".cadcfg-export-a1B2c3", true, false},
        {"notes.txt", false, false},
    };
    for (const auto& c : cases) {
        if (c.folder) {
            MakeDir(dir.File(c.name));
            dir.Write(c.name + "/out.gpkg", "partial");
        } else {
            dir.Write(c.name, "mine\n");
        }
    }
    // A gone export that had moved the earlier output aside gives it back, unless its new one
    // took the name.
    const std::string restoring = staging(gone, host) + "r1B2c3";
    MakeDir(dir.File(restoring));
    MakeDir(dir.File(restoring + "/.cadcfg-replaced"));
    dir.Write(restoring + "/.cadcfg-replaced/earlier.gpkg", "the earlier output");
    dir.Write(restoring + "/.cadcfg-replaced/taken.gpkg", "replaced already");
    dir.Write("taken.gpkg", "the new output");

    Placement placement;
    std::string error;
    ASSERT_TRUE(placement.Check(dir.File("out.gpkg"), "GPKG", false, "", error)) << error;
    ASSERT_TRUE(placement.Stage(error)) << error;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fs::exists(dir.File(c.name)), !c.swept);
    }
    EXPECT_FALSE(fs::exists(dir.File(restoring)));
    EXPECT_EQ(ReadFile(dir.File("earlier.gpkg")), "the earlier output");
    EXPECT_EQ(ReadFile(dir.File("taken.gpkg")), "the new output");
    // Its own staging folder carries this process's id.
    const std::string mine = fs::path(placement.Staged()).parent_path().filename().string();
    EXPECT_EQ(mine.rfind(own, 0), 0u) << mine;
    EXPECT_NE(own.find("-" + std::to_string(::getpid()) + "-"), std::string::npos);
}

// A drawing that gives no feature to write: no file, exit 2, and why, after the findings.
TEST(ExportPlacing, AnExportWithoutAFeatureWritesNoFileAndSaysWhy) {
    const StandardVariant polygons("GISLayerDef.xml", "<LayerType>1</LayerType>",
                                   "<LayerType>3</LayerType>", "<Code>TERP</Code>");
    const struct {
        const char* drawing;
        std::string cfg, why, finding;
    } cases[] = {
        {"colours.dxf", SampleStandard(), "no entity of the drawing has a code", "[no-code]"},
        {"no-elevation.dxf", polygons.Dir(), "every entity meant for a GIS layer was refused",
         "[geometry-mismatch]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drawing);
        testing_support::TempDir dir;
        const ToolRun run =
            Tool({"export", Drawings::Get().Path(c.drawing), "-o", dir.File("out.gpkg")}, c.cfg);
        EXPECT_EQ(run.exit, 2) << run.out << run.err;
        EXPECT_NE(run.err.find("nothing written: " + c.why), std::string::npos) << run.err;
        EXPECT_NE(run.out.find(c.finding), std::string::npos) << run.out;
        EXPECT_TRUE(Listing(dir.path()).empty());
    }
}

}  // namespace
