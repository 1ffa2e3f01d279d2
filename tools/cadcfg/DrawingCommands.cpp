/*
 * Defines the `drawing check` and `export` subcommands and runs whichever was parsed. The
 * constructor binds command-line options to members, so parsing has to come before Run. Run
 * settles what needs no drawing, then sends a single file to RunOne and several paths, a folder or
 * the jsonl format to RunMany. Both fill an options struct per drawing, call CheckDrawing or
 * ExportDrawing, pass findings to a writer on standard output and turn the reports into an exit
 * code. Messages and the progress bar go to standard error, which keeps standard output a readable
 * document.
 */
#include "cadcfg/DrawingCommands.h"

#include <unistd.h>

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>

#include <nlohmann/json.hpp>

#include <cadxmlcfg/tools/Drawing.h>
#include <cadxmlcfg/tools/DrawingBatch.h>
#include <cadxmlcfg/tools/FindingWriter.h>
#include <cadxmlcfg/tools/Options.h>
#include <cadxmlcfg/tools/StopSignals.h>

#include "cadcfg/Print.h"

namespace cadcfg {

using namespace cadxmlcfg::tools;
using namespace cadxmlcfg::tools::drawing;

namespace {

constexpr int kOk = 0, kFindings = 1, kCannotRun = 2;

// An error of the command: on standard error, and as the document of a run that could not run
// with --format json or sarif, so that standard output still holds one document.
int Fail(const std::string& format, const std::string& message) {
    Err("cadcfg: " + message + "\n");
    // JSON Lines gets its error object written here, on one line, with the exit code beside the
    // message; the other formats go through a FindingWriter below.
    if (format == "jsonl") {
        using Json = nlohmann::ordered_json;
        // With the replace handler, bytes that are not valid UTF-8, as a file path may hold,
        // become replacement characters; the default handler would throw.
        Out(Json({{"error", message}, {"exit", kCannotRun}})
                .dump(-1, ' ', false, Json::error_handler_t::replace) +
            "\n");
        return kCannotRun;
    }
    // A report marked as not run lets the usual writer close the document, so a failure has the
    // same form as a finished run in that format.
    DrawingReport failed;
    failed.ran = false;
    failed.error = message;
    FindingWriter::Make(format, std::cout)->Finish(failed);
    return kCannotRun;
}

}  // namespace

// Spells an option as the user would type it; both commands hand this function over as
// options.words.
std::string OptionFlag(Option option, const std::string& value) {
    // Indexed by the enumerator's number, so the order here has to follow that of Option. Number 4
    // with the value "CP936" gives "--encoding CP936"; --overwrite is a switch and drops the
    // value.
    const char* flags[] = {"-o", "--format", "--srs", "--overwrite", "--encoding"};
    const std::string flag = flags[static_cast<int>(option)];
    return option == Option::Overwrite ? flag : flag + " " + value;
}

namespace {

std::string RuleIds() {
    std::string ids;
    for (const RuleInfo& r : DrawingRules()) ids += (ids.empty() ? "" : ", ") + r.id;
    return ids;
}

// A bar on standard error that redraws itself when the share moves by a percent.
class ProgressBar {
  public:
    explicit ProgressBar(const std::string& label) : m_label(label) {}
    // Leaving the scope takes the bar away, on early returns and exceptions as well.
    ~ProgressBar() { Clear(); }
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;
    void operator()(double share) {
        // A negative share draws nothing and leaves the bar as it is.
        if (share < 0) return;
        // Truncates, so 0.426 gives 42, and further calls up to just below 0.43 are skipped by the
        // next test. This keeps frequent progress calls from flooding the terminal.
        const int percent = static_cast<int>(share * 100);
        if (percent == m_percent) return;
        Draw(percent, std::to_string(percent) + "%");
    }
    // A batch's bar: the drawings handed on so far.
    void Drawings(std::size_t done, std::size_t total) {
        // Zero drawings count as 100 percent, which avoids a division by zero. Draw is called
        // without comparing percents because the text can change while the percent stands: 1 and 2
        // of 1000 are both 0 percent.
        Draw(total ? static_cast<int>(done * 100 / total) : 100,
             std::to_string(done) + " of " + std::to_string(total) + " drawings");
    }

    // Takes the bar off the terminal; the next share draws it again.
    void Clear() {
        // The carriage return goes to the start of the line and the escape sequence erases to its
        // end. Nothing is sent unless a bar is showing, so a redirected standard error gets no
        // control characters.
        if (m_drawn) Err("\r\033[K");
        m_drawn = false;
        // Forgetting the percent makes the next share draw even when it equals the last one.
        m_percent = -1;
    }

  private:
    void Draw(int percent, const std::string& after) {
        m_percent = percent;
        m_drawn = true;
        // The bar is 30 characters wide: 37 percent fills 11 and leaves 19 blank. The percent has
        // to lie within 0 to 100, or one of the two character counts would be negative.
        const int filled = percent * 30 / 100;
        Err("\r" + m_label + " [" + std::string(filled, '#') + std::string(30 - filled, ' ') +
            "] " + after);
    }

    std::string m_label;
    int m_percent = -1;
    bool m_drawn = false;
};

// Findings on a terminal that also shows the bar: each line is written where the bar was.
class BelowTheBar : public FindingSink {
  public:
    // Keeps references only, so the sink and the bar have to outlive this object.
    BelowTheBar(FindingSink& next, ProgressBar& bar) : m_next(next), m_bar(bar) {}
    void Add(const DrawingDiagnostic& finding) override {
        m_bar.Clear();
        m_next.Add(finding);
    }

  private:
    FindingSink& m_next;
    ProgressBar& m_bar;
};

}  // namespace

// Binds the options to this object's members, which the parser fills later, so the object has to
// stay in place until parsing is done. The constructor below registers the same object with both
// check and export.
void JudgingOptions::AddTo(CLI::App& command, bool withJobs) {
    if (withJobs)
        command
            .add_option("-j,--jobs", jobs,
                        "Drawings read at once, each on a thread of its own (default: the "
                        "machine's cores)")
            ->type_name("N")
            ->check(CLI::PositiveNumber);
    command
        .add_option("--xdata-app", app,
                    "The registered application whose extended data carries the entity code "
                    "and CODE=VALUE attributes (default CADXMLCFG)")
        ->type_name("NAME");
    command
        .add_option("--encoding", encoding,
                    "The encoding of the drawings' texts, as iconv names it (CP936, CP932, "
                    "UTF-8...), in place of the one their headers give")
        ->type_name("NAME");
    command.add_option("--ignore", ignored, "Drop the findings of this rule (repeatable)")
        ->type_name("RULE");
    command.add_flag("--strict", strict, "Warnings fail too (exit 1)");
}

// Returns the reason for the first bad option, or an empty string when the options can be used.
// Rule ids are compared exactly, letter case included, and they are checked before the application
// name.
std::string JudgingOptions::Refused() const {
    for (const std::string& id : ignored) {
        bool known = false;
        for (const RuleInfo& r : DrawingRules()) known = known || r.id == id;
        if (!known)
            return "--ignore \"" + id + "\": no such rule. The rules are: " + RuleIds() +
                   " (`cadcfg drawing check --list-rules`).";
    }
    return app.empty() ? "--xdata-app needs a name." : "";
}

// The subcommand pointers kept here belong to app, so this object can't be used after app is gone.
// Both commands write into the same m_paths, m_judging and m_quiet.
DrawingCommands::DrawingCommands(CLI::App& app) {
    m_drawing = app.add_subcommand("drawing", "Drawings against the standard.");
    // `drawing` on its own is a usage error: exactly one of its subcommands has to be named.
    m_drawing->require_subcommand(1);
    m_check = m_drawing->add_subcommand(
        "check",
        "Judges every entity of DXF drawings by the standard and prints "
        "DRAWING:HANDLE:LAYER: SEVERITY: MESSAGE [RULE] lines, then a summary (--format json: "
        "a list of diagnostics; --format sarif: SARIF 2.1.0). Several drawings or a folder are "
        "a batch: the findings drawing by drawing, then a summary line per drawing and the "
        "total (--format json: an object per drawing; jsonl: one a line; sarif: one run, each "
        "drawing an artifact). Exit 0 clean, 1 with errors (with --strict, warnings too; in a "
        "batch also a drawing that could not be read, or a path that names none), 2 when it "
        "could not run, 128 + N when stopped by signal N.");
    // Not marked as required, unlike the PATH of export, because --list-rules works without a
    // drawing. Run refuses an empty list instead.
    m_check->add_option("PATH", m_paths,
                        "Drawings (DXF), and folders searched for *.dxf (letter case ignored)");
    m_judging.AddTo(*m_check, true);
    m_check->add_flag("--quiet", m_quiet, "No progress bar on standard error");
    m_check->add_flag("--list-rules", m_listRules, "List the rules with their ids");

    m_export = app.add_subcommand(
        "export",
        "Writes the entities of drawings into the GIS layers of the standard: one output layer "
        "per GIS layer that receives features, named by its LayerName, with the fields of its "
        "attribute set. Prints what could not be exported as `drawing check` does, and the "
        "count per GIS layer. Several drawings or a folder are a batch into the folder OUT: "
        "each drawing's output named after its file (OUT/NAME.gpkg, a folder OUT/NAME for the "
        "formats of a file a layer). Exit 0 clean, 1 with errors (in a batch also a drawing "
        "that could not be read or wrote nothing), 2 when nothing was written (also when the "
        "drawing gives no feature to write), 128 + N when stopped by signal N (SIGINT, "
        "SIGTERM, SIGHUP), nothing written by the exports it stopped.");
    m_export
        ->add_option("PATH", m_paths,
                     "Drawings (DXF), and folders searched for *.dxf (letter case ignored)")
        ->required();
    m_export
        ->add_option("-o,--output", m_output,
                     "The output dataset; for a batch, the folder of the outputs (made when "
                     "missing)")
        ->required()
        ->type_name("OUT");
    m_export
        ->add_option("--format", m_driver,
                     "The GDAL driver that writes it: " + OutputFormatNames() +
                         " (default GPKG, GeoPackage)")
        ->type_name("DRIVER");
    m_export->add_option("--srs", m_srs, "The coordinate system of the output, e.g. EPSG:4547")
        ->type_name("SRS");
    m_export->add_flag("--overwrite", m_overwrite,
                       "Replace an existing OUT when an earlier export wrote it: a file the "
                       "driver reads as its own, or a folder of its layers' files and nothing "
                       "else; anything else is refused");
    m_export->add_flag("--quiet", m_quiet, "No progress bar on standard error");
    m_judging.AddTo(*m_export, true);
}

bool DrawingCommands::Parsed() const { return m_drawing->parsed() || m_export->parsed(); }

bool DrawingCommands::TakesSarif() const { return m_check->parsed(); }

bool DrawingCommands::TakesJsonLines() const { return m_check->parsed() || m_export->parsed(); }

int DrawingCommands::Run(cadxmlcfg::Standard& standard, const std::string& format) {
    // Comes before the other checks, so the rules can be listed without a drawing and even when
    // --ignore names an unknown rule. Any format but text gets the JSON form.
    if (m_check->parsed() && m_listRules) {
        Out(FormatRules(DrawingRules(), format == "text" ? Output::Text : Output::Json));
        return kOk;
    }
    if (const std::string refused = m_judging.Refused(); !refused.empty())
        return Fail(format, refused);
    // Also guards the m_paths[0] below and in RunOne.
    if (m_paths.empty()) return Fail(format, "name the drawing: `cadcfg drawing check DRAWING`.");
    // One file keeps the form of one drawing; several paths or a folder are a batch.
    std::error_code ec;
    // The error_code overload returns false for a path that is missing or can't be examined
    // instead of throwing, so such a path goes on as a single drawing.
    const bool batch = m_paths.size() > 1 || std::filesystem::is_directory(m_paths[0], ec);
    // A single file in the jsonl format also takes the batch route, with batch false so that it
    // keeps the output path and exit code of one drawing.
    if (batch || format == "jsonl") return RunMany(standard, format, batch);
    return RunOne(standard, format);
}

int DrawingCommands::RunOne(cadxmlcfg::Standard& standard, const std::string& format) {
    const std::string& path = m_paths[0];
    const std::set<std::string> ignored = m_judging.Ignored();

    // The findings go out as they are made; the document ends when the run is over.
    const std::unique_ptr<FindingWriter> writer = FindingWriter::Make(format, std::cout);
    DrawingReport report;
    if (m_check->parsed()) {
        drawing::CheckOptions options;
        // The options only borrow the writer, which lives until this function returns.
        options.findings = writer.get();
        options.words = &OptionFlag;
        options.drawing = path;
        options.convention.xdataApp = m_judging.app;
        options.encoding = m_judging.encoding;
        options.ignored = ignored;
        report = CheckDrawing(standard, options);
    } else {
        ExportOptions options;
        options.drawing = path;
        options.output = m_output;
        options.format = m_driver;
        options.srs = m_srs;
        options.overwrite = m_overwrite;
        options.encoding = m_judging.encoding;
        options.convention.xdataApp = m_judging.app;
        options.ignored = ignored;
        options.findings = writer.get();
        options.words = &OptionFlag;
        ProgressBar bar("cadcfg export " + path);
        BelowTheBar below(*writer, bar);
        // The bar needs a terminal on standard error. Without one, or with --quiet,
        // options.progress stays unset and the bar never draws.
        if (!m_quiet && ::isatty(STDERR_FILENO)) {
            options.progress = [&bar](double share) { bar(share); };
            // Only when findings share the terminal with the bar must it be cleared before each of
            // them; redirected findings go straight to the writer.
            if (::isatty(STDOUT_FILENO)) options.findings = &below;
        }
        // Has to exist before the export starts, as options.stopped asks StopSignals whether a
        // signal has come.
        const StopSignals signals;
        options.stopped = &StopSignals::Caught;
        report = ExportDrawing(standard, options);
    }
    // Runs after the export's block has ended, so the bar's destructor has already cleared the
    // line before the summary is written.
    writer->Finish(report);
    // A run that was stopped or never got going is explained by error; one that ran is explained
    // by unwritten, which is empty when there is nothing to say.
    const std::string& why = report.signal || !report.ran ? report.error : report.unwritten;
    if (!why.empty()) Err("cadcfg: " + why + "\n");
    return ExitCode(report, m_judging.strict);
}

// Runs the drawings through RunBatch, one function producing each report and another taking it in.
// Refusals come first, before any drawing runs. With batch false there is one path, taken as
// given: no folder search, no output folder and no progress bar.
int DrawingCommands::RunMany(cadxmlcfg::Standard& standard, const std::string& format, bool batch) {
    namespace fs = std::filesystem;
    const bool exports = m_export->parsed();
    DrawingSet set;
    if (batch)
        set = FindDrawings(m_paths);
    else
        set.drawings = m_paths;
    // Paths that gave an error don't stop the others; they are reported here and raise the
    // starting exit code to 1 further down.
    for (const std::string& error : set.errors) Err("cadcfg: " + error + "\n");

    // What would stop every drawing stops the batch before any runs.
    std::string error;
    if (!JudgesDrawings(standard, error)) return Fail(format, error);
    if (set.drawings.empty())
        return Fail(format, "no drawing to " + std::string(exports ? "export" : "check") + ".");
    // Starts with the -o path as the only entry, which is what a single export uses; a batch
    // replaces it with one output per drawing, in the order of set.drawings.
    std::vector<std::string> outputs{m_output};
    bool madeFolder = false;
    if (exports && batch) {
        outputs = BatchOutputs(set.drawings, m_output, m_driver, error, &OptionFlag);
        if (outputs.empty()) return Fail(format, error);
        std::error_code ec;
        // symlink_status doesn't follow links, so a dangling link counts as existing and is then
        // refused by the is_directory test, which does follow them.
        if (!fs::exists(fs::symlink_status(m_output, ec))) {
            // Makes one level only, so a missing parent folder is an error. The result is
            // remembered because only a folder made here may be removed at the end.
            madeFolder = fs::create_directory(m_output, ec);
            if (ec)
                return Fail(format,
                            "-o " + m_output +
                                ": the folder of the outputs cannot be made: " + ec.message());
        } else if (!fs::is_directory(m_output, ec)) {
            return Fail(format, "-o " + m_output +
                                    ": not a folder; a batch export writes one output per "
                                    "drawing into the folder -o names");
        }
    }

    const std::set<std::string> ignored = m_judging.Ignored();
    // Stays in scope to the end of the function, past the batch, so that the last look at Caught
    // still has it in place.
    const StopSignals signals;
    BatchOptions options;
    options.jobs = m_judging.jobs;
    options.stopped = &StopSignals::Caught;
    const std::unique_ptr<BatchWriter> writer = BatchWriter::Make(format, std::cout, exports);
    ProgressBar bar(std::string("cadcfg ") + (exports ? "export" : "drawing check"));
    const bool progress = !m_quiet && batch && ::isatty(STDERR_FILENO);
    if (progress) bar.Drawings(0, set.drawings.size());

    // One path that named no drawing is enough for exit code 1, however well the drawings
    // themselves do.
    int exit = set.errors.empty() ? kOk : kFindings;
    std::size_t handed = 0;
    RunBatch(
        set.drawings, options,
        [&](std::size_t i, FindingSink& sink) {
            // This function may serve several drawings at once, so it only reads the shared
            // settings; what changes is its own options struct and the sink it was handed.
            if (exports) {
                ExportOptions o;
                o.drawing = set.drawings[i];
                // Relies on BatchOutputs giving one output per drawing at the same index; a single
                // drawing uses the -o path itself.
                o.output = outputs[batch ? i : 0];
                o.format = m_driver;
                o.srs = m_srs;
                o.overwrite = m_overwrite;
                o.encoding = m_judging.encoding;
                o.convention.xdataApp = m_judging.app;
                o.ignored = ignored;
                o.findings = &sink;
                o.words = &OptionFlag;
                o.stopped = &StopSignals::Caught;
                return ExportDrawing(standard, o);
            }
            drawing::CheckOptions o;
            o.drawing = set.drawings[i];
            o.convention.xdataApp = m_judging.app;
            o.encoding = m_judging.encoding;
            o.ignored = ignored;
            o.findings = &sink;
            o.words = &OptionFlag;
            return CheckDrawing(standard, o);
        },
        [&](DrawingRun& run) {
            const DrawingReport& report = run.report;
            // In a batch, as the help text says, a drawing that can't be read counts as 1, whereas
            // a single drawing that could not run gives 2.
            const int own = batch ? BatchExitCode(report, m_judging.strict)
                                  : ExitCode(report, m_judging.strict);
            // Keeps the worse of the two codes, so a later clean drawing can't hide an earlier
            // failure.
            exit = WorseExit(exit, own);
            bar.Clear();  // what follows is written where the bar was
            writer->Add(run, own);
            // Pushes the findings out before the message on standard error and the redrawn bar, so
            // the three appear in that order on a shared terminal.
            std::cout.flush();
            if (!report.ran)
                Err("cadcfg: " + FormatSummaryLine(report));
            else if (!report.unwritten.empty())
                Err("cadcfg: " + report.drawing + ": " + report.unwritten + "\n");
            // Counts this drawing first, then redraws the bar that was cleared above: after the
            // third of 8 it reads "3 of 8 drawings".
            if (progress) bar.Drawings(++handed, set.drawings.size());
        });
    // The closing summary needs a free line, so the bar goes first.
    bar.Clear();
    writer->Finish();
    // A signal that came while the last drawings ran stops the batch too.
    if (const int signal = StopSignals::Caught()) exit = WorseExit(exit, 128 + signal);
    std::error_code ec;
    // Leaves no empty folder behind when no export wrote anything. A folder that was there before
    // is kept even when empty, and a failed removal doesn't change the exit code.
    if (madeFolder && fs::is_empty(m_output, ec)) fs::remove(m_output, ec);
    return exit;
}

}  // namespace cadcfg
