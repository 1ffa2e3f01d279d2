#pragma once

// Many drawings in one run: the drawings that files and folders name, run side by side on a
// machine's cores, each drawing's findings handed on whole and in the order the drawings were
// named, and the lines that sum up the run.

#include <cadxmlcfg/tools/Export.h>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <cadxmlcfg/tools/Drawing.h>
#include <cadxmlcfg/tools/Options.h>

namespace cadxmlcfg::tools::drawing {

/// The drawings that paths name, and the paths that name none.
struct DrawingSet {
    /// In the order of the paths: a file as given (whatever its name); for a folder, the files
    /// below it (its subfolders too; a symbolic link to a folder is not followed) whose names
    /// end in .dxf, or in .dwg where GDAL has a driver that reads DWG (letter case ignored),
    /// sorted by path. A drawing named twice is run once, where it first comes.
    std::vector<std::string> drawings;
    /// "PATH: why" for each path that is neither a file nor a folder, or a folder without a
    /// drawing.
    std::vector<std::string> errors;
};
CADXMLCFG_TOOLS_API DrawingSet FindDrawings(const std::vector<std::string>& paths);

/// The drawings run at once when the caller asks for no number: the machine's cores.
CADXMLCFG_TOOLS_API unsigned DefaultJobs();

/// One drawing's run as a batch hands it on.
struct DrawingRun {
    std::size_t index = 0;  ///< its place among the drawings
    DrawingReport report;
    /// Its findings in the order the run made them (those of ignored rules are not there).
    std::vector<DrawingDiagnostic> findings;
};

struct BatchOptions {
    unsigned jobs = 0;  ///< drawings run at once; 0: DefaultJobs()
    /// Asked before each drawing starts: a non-zero answer (a signal's number) starts no more.
    std::function<int()> stopped;
};

/// Runs run(index, sink) for each of the drawings, up to options.jobs at once on threads of its
/// own, each run's findings into the sink it is given; and calls done with each run, from the
/// calling thread and one at a time, in the order of the drawings, as soon as it and every run
/// before it are over. A run that throws is a run that did not run (ran false, the exception's
/// message as its error); a drawing the batch was stopped before is handed on as not run
/// either, its error saying so and its signal set. Returns when every run has been handed on;
/// when done throws, no more runs start, and the exception leaves once those running are over.
CADXMLCFG_TOOLS_API void RunBatch(
    const std::vector<std::string>& drawings, const BatchOptions& options,
    const std::function<DrawingReport(std::size_t, FindingSink&)>& run,
    const std::function<void(DrawingRun&)>& done);

/// Whether the standard holds what a drawing is judged by (the five definitions must load):
/// false with the reason when not, and then no drawing of a batch can run.
CADXMLCFG_TOOLS_API bool JudgesDrawings(cadxmlcfg::Standard& standard, std::string& error);

/// Where a batch export writes each drawing's output in a folder: FOLDER/<the drawing's file
/// name without its extension>, plus the format's extension for a format that writes one
/// dataset (.gpkg, .sqlite, .gdb), or as a folder of the layers' files for one that writes a
/// file a layer. Empty with error set when the format is not one the export writes, or when
/// two drawings would get the same output (letter case ignored), naming both.
CADXMLCFG_TOOLS_API std::vector<std::string> BatchOutputs(const std::vector<std::string>& drawings,
                                                          const std::string& folder,
                                                          const std::string& format,
                                                          std::string& error,
                                                          const OptionWords& words = {});

/// What the tool exits with after one drawing: 128 + N when a signal stopped it, 2 when it did
/// not run or (an export) wrote nothing, 1 when it found errors (with strict, warnings too),
/// else 0.
CADXMLCFG_TOOLS_API int ExitCode(const DrawingReport& report, bool strict);
/// What a drawing of a batch adds to the batch's exit: as ExitCode, except that a drawing that
/// did not run or wrote nothing is that drawing's error (1), not the run's: the others ran. (A
/// batch exits 2 only when it could not run at all: its standard, its options, no drawing.)
CADXMLCFG_TOOLS_API int BatchExitCode(const DrawingReport& report, bool strict);
/// The worse of two exit codes: a signal's, then 2, then 1, then 0.
CADXMLCFG_TOOLS_API int WorseExit(int a, int b);

/// The line that sums up one drawing of a batch: "DRAWING: N entities, N errors, N warnings"
/// (and notes, and the features exported, where there are), or "DRAWING: not run: why" (the
/// error without the drawing's name where it begins with it).
CADXMLCFG_TOOLS_API std::string FormatSummaryLine(const DrawingReport& report);
/// The end of a batch's text: a summary line per drawing, in their order, then the total:
/// "total: N drawings, N entities, N errors, N warnings" (and notes, and the drawings not run).
CADXMLCFG_TOOLS_API std::string FormatBatchSummary(const std::vector<DrawingReport>& reports);

}  // namespace cadxmlcfg::tools::drawing
