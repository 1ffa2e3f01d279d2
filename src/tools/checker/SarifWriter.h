#pragma once

// A SARIF 2.1.0 log of one run, written as its results come: the standard's checker and the
// drawing check write theirs through it, and a log of many results never waits whole in memory.

#include <cstddef>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <cadxmlcfg/tools/Checker.h>

namespace cadxmlcfg::tools {

/// A place that is not a line of a file: an entity of a drawing, a layer.
struct LogicalLocation {
    std::string name;
    std::string fullyQualifiedName;  ///< none when empty
    std::string kind;                ///< "object", "namespace", ...
};

class SarifWriter {
  public:
    /// Writes the head of the log to out: the tool with its version and its rules (each
    /// summary "SEVERITY: what it finds", with the help when a rule has one).
    SarifWriter(std::ostream& out, const std::vector<RuleInfo>& rules);
    SarifWriter(const SarifWriter&) = delete;
    SarifWriter& operator=(const SarifWriter&) = delete;

    /// One result: the finding's rule, level, message and file (with its line and column where
    /// known), its related locations, and the logical locations and string properties given.
    void Add(const Diagnostic& finding, const std::vector<LogicalLocation>& logical = {},
             const std::vector<std::pair<std::string, std::string>>& properties = {});
    /// Ends the log with its invocation: whether the run succeeded, and why not when it did not.
    void Finish(bool ran, const std::string& error);

  private:
    std::ostream& m_out;
    std::vector<std::string> m_ruleIds;
    std::size_t m_results = 0;
    bool m_finished = false;
};

/// The tool's version, as the SARIF log gives it.
const char* ToolVersion();

}  // namespace cadxmlcfg::tools
