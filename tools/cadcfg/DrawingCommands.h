#pragma once

// The drawing commands of cadcfg: `cadcfg drawing check DRAWING` and
// `cadcfg export DRAWING -o OUT`, added to the tool's command line in one place.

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
    /// Runs the command on the standard; format is the tool's --format (text, json or sarif).
    /// Exit 0 clean, 1 findings that fail, 2 could not run.
    int Run(cadxmlcfg::Standard& standard, const std::string& format);

  private:
    CLI::App* m_drawing = nullptr;
    CLI::App* m_check = nullptr;
    CLI::App* m_export = nullptr;
    std::string m_path, m_output, m_driver = "GPKG", m_srs, m_app = "CADXMLCFG", m_encoding;
    std::vector<std::string> m_ignored;
    bool m_strict = false, m_listRules = false, m_overwrite = false, m_quiet = false;
};

}  // namespace cadcfg
