#pragma once

// The drawing commands of cadcfg: `cadcfg drawing check PATH...` and
// `cadcfg export PATH... -o OUT`, added to the tool's command line in one place.

#include <set>
#include <string>
#include <vector>

#include <cadxmlcfg/tools/Options.h>

namespace CLI {
class App;
}
namespace cadxmlcfg {
class Standard;
}

namespace cadcfg {

/// An option of the drawing commands as the library's messages mention it, in the tool's words:
/// its flag ("--overwrite"), then the value given ("-o out.gpkg").
std::string OptionFlag(cadxmlcfg::tools::Option option, const std::string& value);

/// What every command that judges drawings takes (--xdata-app, --encoding, --ignore, --strict,
/// and -j where drawings run side by side), added to a command and checked in one place.
struct JudgingOptions {
    std::string app = "CADXMLCFG", encoding;
    std::vector<std::string> ignored;
    bool strict = false;
    unsigned jobs = 0;  ///< 0: the machine's cores

    /// Adds them to command, -j too when withJobs.
    void AddTo(CLI::App& command, bool withJobs);
    /// What is wrong with them, in the tool's words; "" when nothing.
    std::string Refused() const;
    std::set<std::string> Ignored() const { return {ignored.begin(), ignored.end()}; }
};

class DrawingCommands {
  public:
    /// Adds the commands and their options to app.
    explicit DrawingCommands(CLI::App& app);

    /// One of them is on the command line.
    bool Parsed() const;
    /// `cadcfg drawing`, which more drawing commands join.
    CLI::App& Group() const { return *m_drawing; }
    /// The command takes --format sarif (drawing check does).
    bool TakesSarif() const;
    /// The command takes --format jsonl (drawing check and export do).
    bool TakesJsonLines() const;
    /// Runs the command on the standard; format is the tool's --format (text, json, jsonl or
    /// sarif). One drawing: exit 0 clean, 1 findings that fail, 2 could not run. Several, or a
    /// folder: the worst of the drawings' (BatchExitCode), 2 when the batch could not run.
    int Run(cadxmlcfg::Standard& standard, const std::string& format);

  private:
    /// One drawing, its findings written as they are made.
    int RunOne(cadxmlcfg::Standard& standard, const std::string& format);
    /// The drawings of the paths run as a batch (batch false: the one drawing, in the form of
    /// a batch, with the exit of one drawing).
    int RunMany(cadxmlcfg::Standard& standard, const std::string& format, bool batch);

    CLI::App* m_drawing = nullptr;
    CLI::App* m_check = nullptr;
    CLI::App* m_export = nullptr;
    std::vector<std::string> m_paths;
    std::string m_output, m_driver = "GPKG", m_srs;
    JudgingOptions m_judging;
    bool m_listRules = false, m_overwrite = false, m_quiet = false;
};

}  // namespace cadcfg
