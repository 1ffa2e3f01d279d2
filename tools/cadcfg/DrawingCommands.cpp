#include "cadcfg/DrawingCommands.h"

#include <unistd.h>

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <memory>

#include <cadxmlcfg/tools/Drawing.h>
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
    DrawingReport failed;
    failed.ran = false;
    failed.error = message;
    FindingWriter::Make(format, std::cout)->Finish(failed);
    return kCannotRun;
}

}  // namespace

std::string OptionFlag(Option option, const std::string& value) {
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
    ~ProgressBar() { Clear(); }
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;
    void operator()(double share) {
        if (share < 0) return;
        const int percent = static_cast<int>(share * 100);
        if (percent == m_percent) return;
        m_percent = percent;
        m_drawn = true;
        const int filled = percent * 30 / 100;
        Err("\r" + m_label + " [" + std::string(filled, '#') + std::string(30 - filled, ' ') +
            "] " + std::to_string(percent) + "%");
    }

    // Takes the bar off the terminal; the next share draws it again.
    void Clear() {
        if (m_drawn) Err("\r\033[K");
        m_drawn = false;
        m_percent = -1;
    }

  private:
    std::string m_label;
    int m_percent = -1;
    bool m_drawn = false;
};

// Findings on a terminal that also shows the bar: each line is written where the bar was.
class BelowTheBar : public FindingSink {
  public:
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

DrawingCommands::DrawingCommands(CLI::App& app) {
    auto common = [this](CLI::App* command) {
        command
            ->add_option("--xdata-app", m_app,
                         "The registered application whose extended data carries the entity "
                         "code and CODE=VALUE attributes (default CADXMLCFG)")
            ->type_name("NAME");
        command
            ->add_option("--encoding", m_encoding,
                         "The encoding of the drawing's texts, as iconv names it (CP936, CP932, "
                         "UTF-8...), in place of the one its header gives")
            ->type_name("NAME");
        command->add_option("--ignore", m_ignored, "Drop the findings of this rule (repeatable)")
            ->type_name("RULE");
        command->add_flag("--strict", m_strict, "Warnings fail too (exit 1)");
    };
    m_drawing = app.add_subcommand("drawing", "Drawings against the standard.");
    m_drawing->require_subcommand(1);
    m_check = m_drawing->add_subcommand(
        "check",
        "Judges every entity of a DXF drawing by the standard and prints "
        "DRAWING:HANDLE:LAYER: SEVERITY: MESSAGE [RULE] lines, then a summary (--format json: "
        "a list of diagnostics; --format sarif: SARIF 2.1.0). Exit 0 clean, 1 with errors (with "
        "--strict, warnings too), 2 when it could not run.");
    m_check->add_option("DRAWING", m_path, "The drawing (DXF)");
    common(m_check);
    m_check->add_flag("--list-rules", m_listRules, "List the rules with their ids");

    m_export = app.add_subcommand(
        "export",
        "Writes the entities of a drawing into the GIS layers of the standard: one output layer "
        "per GIS layer that receives features, named by its LayerName, with the fields of its "
        "attribute set. Prints what could not be exported as `drawing check` does, and the "
        "count per GIS layer. Exit 0 clean, 1 with errors, 2 when nothing was written (also "
        "when the drawing gives no feature to write), 128 + N when stopped by signal N "
        "(SIGINT, SIGTERM, SIGHUP), nothing written.");
    m_export->add_option("DRAWING", m_path, "The drawing (DXF)")->required();
    m_export->add_option("-o,--output", m_output, "The output dataset")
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
    common(m_export);
}

bool DrawingCommands::Parsed() const { return m_drawing->parsed() || m_export->parsed(); }

bool DrawingCommands::TakesSarif() const { return m_check->parsed(); }

int DrawingCommands::Run(cadxmlcfg::Standard& standard, const std::string& format) {
    if (m_check->parsed() && m_listRules) {
        Out(FormatRules(DrawingRules(), format == "text" ? Output::Text : Output::Json));
        return kOk;
    }
    for (const std::string& id : m_ignored) {
        bool known = false;
        for (const RuleInfo& r : DrawingRules()) known = known || r.id == id;
        if (!known)
            return Fail(format, "--ignore \"" + id + "\": no such rule. The rules are: " +
                                    RuleIds() + " (`cadcfg drawing check --list-rules`).");
    }
    if (m_path.empty()) return Fail(format, "name the drawing: `cadcfg drawing check DRAWING`.");
    if (m_app.empty()) return Fail(format, "--xdata-app needs a name.");
    const std::set<std::string> ignored(m_ignored.begin(), m_ignored.end());

    // The findings go out as they are made; the document ends when the run is over.
    const std::unique_ptr<FindingWriter> writer = FindingWriter::Make(format, std::cout);
    DrawingReport report;
    if (m_check->parsed()) {
        drawing::CheckOptions options;
        options.findings = writer.get();
        options.words = &OptionFlag;
        options.drawing = m_path;
        options.convention.xdataApp = m_app;
        options.encoding = m_encoding;
        options.ignored = ignored;
        report = CheckDrawing(standard, options);
    } else {
        ExportOptions options;
        options.drawing = m_path;
        options.output = m_output;
        options.format = m_driver;
        options.srs = m_srs;
        options.overwrite = m_overwrite;
        options.encoding = m_encoding;
        options.convention.xdataApp = m_app;
        options.ignored = ignored;
        options.findings = writer.get();
        options.words = &OptionFlag;
        ProgressBar bar("cadcfg export " + m_path);
        BelowTheBar below(*writer, bar);
        if (!m_quiet && ::isatty(STDERR_FILENO)) {
            options.progress = [&bar](double share) { bar(share); };
            if (::isatty(STDOUT_FILENO)) options.findings = &below;
        }
        const StopSignals signals;
        options.stopped = &StopSignals::Caught;
        report = ExportDrawing(standard, options);
    }
    writer->Finish(report);
    if (report.signal) {
        Err("cadcfg: " + report.error + "\n");
        return 128 + report.signal;
    }
    if (!report.ran) {
        Err("cadcfg: " + report.error + "\n");
        return kCannotRun;
    }
    if (!report.unwritten.empty()) {
        Err("cadcfg: " + report.unwritten + "\n");
        return kCannotRun;
    }
    return Fails(report, m_strict) ? kFindings : kOk;
}

}  // namespace cadcfg
