#pragma once

#include <cadxmlcfg/tools/Export.h>
#include <cadxmlcfg/tools/Output.h>
#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace cadxmlcfg {
class Standard;
}

namespace cadxmlcfg::tools {

enum class Severity { Error, Warning, Note };
/// "error", "warning" or "note", as compilers print them.
CADXMLCFG_TOOLS_API const char* SeverityName(Severity severity);

/// A place in a file (lines and columns from 1; 0 when not known), with what it is to a finding.
struct Location {
    std::string file;
    long line = 0;
    long column = 0;
    std::string message;
};

/// The one mechanical mend of a finding, for an editor to offer: what stands in the file at line
/// (a key's name, or its value as the library heard it) and what replaces it. Applied, the file
/// no longer has that finding.
struct Fix {
    enum class Kind {
        RenameKey,     ///< the key named key becomes to (an attribute, or a child element's tags)
        ReplaceValue,  ///< the value of key, heard as text, becomes to
        MoveKey,       ///< the key, with its value, moves to the other form in its record
    };
    Kind kind = Kind::ReplaceValue;
    /// The line of the key (from 1), and whether it is written as an attribute (else as a child
    /// element) there.
    long line = 0;
    bool attribute = false;
    /// The key's name, to be found on the line ignoring ASCII letter case (RenameKey: written
    /// otherwise than to).
    std::string key;
    /// ReplaceValue: the value as the library heard it (entities and line ends resolved).
    std::string text = {};
    /// RenameKey: the name meant; ReplaceValue: the value meant.
    std::string to = {};
    /// MoveKey: the name of the element of the key's record, as written, and its line.
    std::string record = {};
    long recordLine = 0;
};

/// One finding: where it is (lines and columns from 1; 0 when not known), how bad, which rule,
/// the other places it names (the other record of a pair that shadow each other), and its
/// mechanical mend when it has one.
struct Diagnostic {
    std::string file;
    long line = 0;
    long column = 0;
    Severity severity;
    std::string rule;
    std::string message;
    std::vector<Location> related = {};
    /// Null when the finding has no mechanical mend (shared: findings are copied often, and few
    /// have one).
    std::shared_ptr<const Fix> fix = {};
};

struct CheckOptions {
    /// The directory that holds the eleven definition files.
    std::string cfgDir;
    /// Rule ids whose findings are dropped.
    std::set<std::string> ignored;
    /// Warnings fail the check as errors do (for CI).
    bool strict = false;
};

struct CheckReport {
    /// False when the check could not run at all (the directory is unreadable); see error.
    bool ran = true;
    std::string error;
    /// In file and line order.
    std::vector<Diagnostic> diagnostics;
    /// How many of the definition files loaded.
    std::size_t filesRead = 0;
    /// The findings fail the check: an error, or with options.strict a warning (notes never);
    /// also when the check could not run.
    bool failed = false;
};

/// Validates the drawing standard that standard reads, loading each of its definitions once;
/// options.cfgDir names its directory in the findings. What the checker says about keys it hears
/// while a definition loads: a definition that the standard loaded before is judged on its
/// records alone.
CADXMLCFG_TOOLS_API CheckReport RunChecks(cadxmlcfg::Standard& standard,
                                          const CheckOptions& options);
/// Validates the drawing standard in options.cfgDir, read by a standard of its own.
CADXMLCFG_TOOLS_API CheckReport RunChecks(const CheckOptions& options);

/// `FILE:LINE[:COLUMN]: SEVERITY: MESSAGE [RULE]` lines, then a one-line summary.
CADXMLCFG_TOOLS_API std::string FormatText(const CheckReport& report);
/// A JSON object: "findings", an array of {file, line, column, severity, rule, message,
/// related} (line 0 for the file as a whole, column null when not known; related, the other
/// places a finding names, as {file, line, column, message}), then "summary", {errors,
/// warnings, notes, filesRead, failed}; with "error" when the check could not run.
CADXMLCFG_TOOLS_API std::string FormatJson(const CheckReport& report);
/// A path as a SARIF artifact URI: relative paths stay relative, absolute ones become file URIs.
CADXMLCFG_TOOLS_API std::string SarifUri(const std::string& path);
/// A SARIF 2.1.0 log with one run: the tool's rules, the findings with their related locations,
/// and whether the run succeeded (when it could not run, the reason as a notification).
CADXMLCFG_TOOLS_API std::string FormatSarif(const CheckReport& report);

struct RuleInfo {
    /// The id, and "SEVERITY: what the rule looks for".
    std::string id, summary;
    Severity severity = Severity::Warning;
    /// What the author does about a finding.
    std::string help = {};
};
/// Every rule the checker knows, with its severity and what it looks for.
CADXMLCFG_TOOLS_API const std::vector<RuleInfo>& Rules();
/// A list of rules (Rules(), drawing::DrawingRules()). Text: an "ID  SUMMARY" line a rule.
/// JSON: an array of {id, summary}.
CADXMLCFG_TOOLS_API std::string FormatRules(const std::vector<RuleInfo>& rules, Output output);

}  // namespace cadxmlcfg::tools
