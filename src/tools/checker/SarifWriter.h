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
    /// A file the run looked at, as an entry of the run's artifacts (written at its end); the
    /// results and notifications in that file then name it by its index. A log without any
    /// names its files by their uri alone.
    void Artifact(const std::string& file);
    /// An error of the run about one of its files (an artifact): a notification of the
    /// invocation, which then did not succeed.
    void Notify(const std::string& file, const std::string& message);
    /// Ends the log with its artifacts and its invocation: whether the run succeeded, and why
    /// not when it did not (error; with notes of Notify, only where not empty) or the files it
    /// could not read (Notify).
    void Finish(bool ran, const std::string& error);

  private:
    /// Where a file of a result or a notification lies: its uri, and its artifact's index.
    std::string Uri(const std::string& file, long& index) const;

    std::ostream& m_out;
    std::vector<std::string> m_artifacts;                      // their uris, in order
    std::vector<std::pair<std::string, std::string>> m_notes;  // file, message
    std::vector<std::string> m_ruleIds;
    std::size_t m_results = 0;
    bool m_finished = false;
};

/// The tool's version, as the SARIF log gives it.
const char* ToolVersion();

}  // namespace cadxmlcfg::tools
