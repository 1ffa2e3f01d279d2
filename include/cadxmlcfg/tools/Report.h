#pragma once

// `cadcfg report`: the whole drawing standard of a directory as one HTML page that people read
// in a browser or on paper, with the checker's findings at the records they concern and, given
// an older version, what changed since.

#include <cadxmlcfg/tools/Export.h>
#include <cstddef>
#include <memory>
#include <string>

#include <cadxmlcfg/facade/Standard.h>

#include <cadxmlcfg/tools/Checker.h>
#include <cadxmlcfg/tools/Diff.h>

namespace cadxmlcfg::tools {
namespace report {

/// The page of one standard. Building one loads each definition with a listener, to learn the
/// line of every record; a definition loaded before is shown without lines, its findings at its
/// file. A file that did not load is never read again: its section says why.
class CADXMLCFG_TOOLS_API Report {
  public:
    explicit Report(cadxmlcfg::Standard& standard);
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    /// The checker's findings, each shown at the record whose lines hold its line.
    void AddFindings(const CheckReport& findings);
    /// What changed since older: marked on the records, removed records shown as older had
    /// them, a summary at the top. older must outlive the report.
    void AddChanges(cadxmlcfg::Standard& older, const diff::StandardDiff& changes,
                    const std::string& olderName);

    /// What the page says about where the standard comes from.
    struct Heading {
        std::string directory;
        std::string generated;  ///< when, in words
    };
    /// The page: one self-contained HTML document in UTF-8 that fetches nothing.
    std::string Html(const Heading& heading);

    /// How many records and findings the page shows.
    std::size_t RecordCount() const;
    std::size_t FindingCount() const;

    /// What the report learnt of the standard (Survey.h), for the parts that write the page.
    struct Impl;

  private:
    std::unique_ptr<Impl> m_impl;
};

/// Writes content to path through a new file beside it that then takes its name, so that path
/// holds the old content or the whole new one, never part of it. False with error set when it
/// could not.
CADXMLCFG_TOOLS_API bool WriteReplacing(const std::string& path, const std::string& content,
                                        std::string& error);

/// The line in the head of every page that says this tool wrote it: a file that has it is a
/// page that the next report may replace.
inline constexpr const char* kGeneratorMeta = "<meta name=\"generator\" content=\"cadcfg report\">";

struct ReportOptions {
    std::string output = "report.html";
    /// Replace an existing file that is no page of the tool (an earlier page is replaced
    /// anyway; a file named as a definition file never).
    bool overwrite = false;
    std::string older;        ///< the directory of an older version to compare with, or empty
    bool skipChecks = false;  ///< leave the checker's findings out (quicker on a large standard)
};

/// What writing the page came to: written or why not, and what the page holds and how long
/// each step took, in seconds.
struct ReportWritten {
    bool written = false;
    /// Why nothing was written, for a front end that says it in its own words.
    enum class Refusal { None, DefinitionFile, Folder, NotAPage, NoOlder, Unwritable };
    Refusal refusal = Refusal::None;
    /// Why nothing was written, as "PATH: why", in words that name no option of a front end.
    std::string error;
    std::size_t bytes = 0;
    std::size_t records = 0;
    std::size_t findings = 0;  ///< 0 when the checks were skipped
    double read = 0, checked = 0, compared = 0, writing = 0;
};

/// The page of standard, read from cfgDir (empty: the directory its files are read from), with
/// the checker's findings unless skipped and the changes since older, called olderName (or
/// since options.older, opened here, when older is null), written to options.output as
/// WriteReplacing writes: never as a file named as a definition file, over an existing file
/// only when it is an earlier page or with options.overwrite.
CADXMLCFG_TOOLS_API ReportWritten WriteReport(cadxmlcfg::Standard& standard,
                                              const std::string& cfgDir,
                                              const ReportOptions& options,
                                              cadxmlcfg::Standard* older = nullptr,
                                              const std::string& olderName = "");

}  // namespace report
}  // namespace cadxmlcfg::tools
