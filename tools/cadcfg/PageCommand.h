#pragma once

// `cadcfg drawing report DRAWING... -o PAGE`: the drawings checked and shown as one HTML page,
// added to `cadcfg drawing`.

#include <string>
#include <vector>

#include "cadcfg/DrawingCommands.h"

namespace CLI {
class App;
}
namespace cadxmlcfg {
class Standard;
}

namespace cadcfg {

class PageCommand {
  public:
    /// Adds the command and its options to `cadcfg drawing` (DrawingCommands::Group()).
    explicit PageCommand(CLI::App& drawing);

    /// It is on the command line.
    bool Parsed() const;
    /// Writes the page and prints what it wrote. Exit 2 when nothing was written, else the
    /// worst of its drawings' as a batch check has it.
    int Run(cadxmlcfg::Standard& standard);

  private:
    CLI::App* m_report = nullptr;
    std::vector<std::string> m_paths;
    std::string m_output = "drawing-report.html";
    JudgingOptions m_judging;
    bool m_overwrite = false;
};

}  // namespace cadcfg
