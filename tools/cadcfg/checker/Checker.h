#pragma once

#include <set>
#include <string>
#include <vector>

namespace cadxmlcfg {
class Standard;
}

namespace cadcfg {

enum class Severity { Error, Warning, Note };
/// "error", "warning" or "note", as compilers print them.
const char* SeverityName(Severity severity);

/// One finding: where it is (lines and columns from 1; 0 when not known), how bad, which rule.
struct Diagnostic {
    std::string file;
    long line = 0;
    long column = 0;
    Severity severity;
    std::string rule;
    std::string message;
};

struct CheckOptions {
    /// The directory that holds the eleven definition files.
    std::string cfgDir;
    /// Rule ids whose findings are dropped.
    std::set<std::string> ignored;
};

struct CheckReport {
    /// False when the check could not run at all (the directory is unreadable); see error.
    bool ran = true;
    std::string error;
    /// In file and line order.
    std::vector<Diagnostic> diagnostics;
};

/// Validates the drawing standard that standard reads, loading each of its definitions once;
/// options.cfgDir names its directory in the findings. What the checker says about keys it hears
/// while a definition loads: a definition that the standard loaded before is judged on its
/// records alone.
CheckReport RunChecks(cadxmlcfg::Standard& standard, const CheckOptions& options);
/// Validates the drawing standard in options.cfgDir, read by a standard of its own.
CheckReport RunChecks(const CheckOptions& options);

/// `FILE:LINE[:COLUMN]: SEVERITY: MESSAGE [RULE]` lines, then a one-line summary.
std::string FormatText(const CheckReport& report);
/// A JSON array of {file, line, column, severity, rule, message} (line and column 0 when not
/// known); an empty array when the check could not run.
std::string FormatJson(const CheckReport& report);
/// A SARIF 2.1.0 log with one run.
std::string FormatSarif(const CheckReport& report);

struct RuleInfo {
    std::string id, summary;
};
/// Every rule the checker knows, with its severity and what it looks for.
const std::vector<RuleInfo>& Rules();

}  // namespace cadcfg
