#pragma once

// What stops a long run from the outside: a program that exports a drawing holds a StopSignals
// while it runs and passes StopSignals::Caught as ExportOptions::stopped, so that Ctrl-C or a
// kill undoes the export instead of leaving half of it behind.

#include <signal.h>

#include <cadxmlcfg/tools/Export.h>

namespace cadxmlcfg::tools::drawing {

/// While one lives, SIGINT, SIGTERM and SIGHUP do not end the process but are recorded, for an
/// export to stop at its next step and undo what it did; a signal the process was started to
/// ignore (nohup) stays ignored. The handlers before are restored when it goes (an inner one's
/// before the outer one's), and the record is cleared.
class CADXMLCFG_TOOLS_API StopSignals {
  public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    /// The first of those signals received since the record was last cleared, else 0.
    static int Caught();

  private:
    struct sigaction m_before[3];
    bool m_installed[3] = {};
};

}  // namespace cadxmlcfg::tools::drawing
