/*
 * Adds the report subcommand to the drawing group and runs it: the options are checked, the paths
 * turned into a set of drawings, and that set handed with the judging options to WriteDrawingPage,
 * which does the checking and writing. Run relies on the members that CLI11 fills while parsing,
 * so it belongs after the parse. The exit code is then put together from the path errors and the
 * reports that come back.
 */
#include "cadcfg/PageCommand.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <set>

#include <cadxmlcfg/tools/DrawingBatch.h>
#include <cadxmlcfg/tools/DrawingPage.h>

#include "cadcfg/DrawingCommands.h"
#include "cadcfg/Print.h"

namespace cadcfg {

using namespace cadxmlcfg::tools;
using namespace cadxmlcfg::tools::drawing;

namespace {

// Kept apart from 1, which means that the page was written but something failed.
constexpr int kCannotRun = 2;

int Fail(const std::string& message) {
    Err("cadcfg: drawing report: " + message + "\n");
    return kCannotRun;
}

}  // namespace

PageCommand::PageCommand(CLI::App& drawing) {
    m_report = drawing.add_subcommand(
        "report",
        "Checks the drawings as `drawing check` does and writes them as one HTML page: per "
        "drawing its counts, its plan with each layer's colours and line types and a toggle per "
        "layer, every entity with a finding marked on it, and the findings as a table whose "
        "rows show their entity on the plan; with several drawings, an overview first. Exit 0 "
        "clean, 1 with errors (with --strict, warnings too), 2 when nothing was written.");
    m_report->add_option("DRAWING", m_paths, "The drawings (DXF), and folders searched for them")
        ->required();
    m_report
        ->add_option("-o,--output", m_output,
                     "The page to write (drawing-report.html); an existing PAGE only when it is "
                     "an earlier page of cadcfg drawing report")
        ->type_name("PAGE");
    m_report->add_flag("--overwrite", m_overwrite,
                       "Write over an existing PAGE that is no earlier page (never over a "
                       "drawing, or a file named as a file of the standard)");
    // The true adds -j, whose value reaches the page writer as options.jobs.
    m_judging.AddTo(*m_report, true);
}

bool PageCommand::Parsed() const { return m_report->parsed(); }

int PageCommand::Run(cadxmlcfg::Standard& standard) {
    // Checked before the paths are searched, so a bad option ends the run without touching a
    // drawing.
    if (const std::string refused = m_judging.Refused(); !refused.empty()) return Fail(refused);
    const DrawingSet set = FindDrawings(m_paths);
    // A path that names no drawing is an error of the run, as in a batch check; the others
    // are shown all the same.
    for (const std::string& e : set.errors) Err("cadcfg: drawing report: " + e + "\n");
    if (set.drawings.empty()) return Fail("no drawing to show.");

    PageOptions options;
    options.drawings = set.drawings;
    options.output = m_output;
    options.overwrite = m_overwrite;
    options.jobs = m_judging.jobs;
    options.encoding = m_judging.encoding;
    options.convention.xdataApp = m_judging.app;
    options.ignored = m_judging.Ignored();
    // Hands over the tool's own wording of options, so that messages made in the library name
    // flags such as --overwrite.
    options.words = &OptionFlag;
    options.progress = [](const DrawingReport& report) {
        const std::string line = FormatSummaryLine(report);
        // Exactly one newline ends the line, whether or not the formatter supplied it.
        Out(!line.empty() && line.back() == '\n' ? line : line + "\n");
        // Piped output is block buffered; without the flush, progress would show up late and in
        // lumps.
        std::fflush(stdout);
    };
    const PageWritten written = WriteDrawingPage(standard, options);
    if (!written.written) {
        using Refusal = PageWritten::Refusal;
        // Errors about the output file are given "-o" in front so the user sees which option to
        // change. Unwritable, NoDrawing and Standard keep their text as it came, and NotAPage gets
        // a whole new message naming --overwrite.
        std::string error = written.error;
        if (written.refusal == Refusal::NotAPage)
            error = "-o " + m_output +
                    ": it exists and is no page of cadcfg drawing report; --overwrite replaces "
                    "it, or name another file";
        else if (written.refusal != Refusal::Unwritable && written.refusal != Refusal::NoDrawing &&
                 written.refusal != Refusal::Standard)
            error = "-o " + error;
        return Fail(error);
    }
    std::size_t entities = 0, findings = 0;
    // Starts at 1 when a path failed, so a run with one bad path and otherwise clean drawings does
    // not end as 0 even though its page was written.
    int exit = set.errors.empty() ? 0 : 1;
    for (const DrawingReport& r : written.reports) {
        entities += r.summary.entities;
        findings += r.summary.Findings();
        exit = WorseExit(exit, BatchExitCode(r, m_judging.strict));
    }
    // Megabytes are decimal: 2500000 bytes print as 2.5 MB.
    std::printf("wrote %s (%.1f MB): %zu %s, %zu entities, %zu findings, in %.1f s\n",
                m_output.c_str(), static_cast<double>(written.bytes) / 1e6, written.reports.size(),
                written.reports.size() == 1 ? "drawing" : "drawings", entities, findings,
                written.seconds);
    return exit;
}

}  // namespace cadcfg
