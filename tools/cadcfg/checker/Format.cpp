/*
 * Renders a finished CheckReport as plain text, as JSON or as a SARIF log, without changing it.
 * The findings keep the order the report has them in. Text and JSON share the tally by severity,
 * while the SARIF form describes the rules it takes from Rules() and refers to them by position.
 * Both structured forms are built as ordered JSON values and go through Dump, so their keys come
 * out in the order they are written here.
 */
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>

#include "Checker.h"

namespace cadcfg {

namespace {

// Adds a plain "s" unless n is 1, so 0 gives "0 errors" and 1 gives "1 error"; a noun with another
// plural does not fit.
std::string Count(std::size_t n, const char* noun) {
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

// Indents by two blanks and leaves characters beyond ASCII unescaped. The library's default error
// handler throws on invalid UTF-8; this one writes the replacement character instead.
std::string Dump(const nlohmann::ordered_json& j) {
    // Texts quoted from a file may hold bytes that are not UTF-8; they must not stop the output.
    return j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace

namespace {

// Errors, warnings and notes.
std::array<std::size_t, 3> Counts(const CheckReport& report) {
    std::array<std::size_t, 3> counts{0, 0, 0};
    // The enumerator's value is the index, so Severity must stay in the order Error, Warning,
    // Note, and a fourth one would need a larger array.
    for (const Diagnostic& d : report.diagnostics) ++counts[static_cast<int>(d.severity)];
    return counts;
}

// An unknown column becomes null, so a consumer cannot mistake it for a position.
nlohmann::ordered_json Column(long column) {
    return column > 0 ? nlohmann::ordered_json(column) : nullptr;
}

// SARIF counts lines and columns from 1, so a 0 must not be written: an unknown line leaves out
// the whole region, and an unknown column only startColumn.
nlohmann::ordered_json Physical(const std::string& file, long line, long column) {
    nlohmann::ordered_json physical = {{"artifactLocation", {{"uri", SarifUri(file)}}}};
    if (line > 0) {
        physical["region"] = {{"startLine", line}};
        if (column > 0) physical["region"]["startColumn"] = column;
    }
    return physical;
}

// The build may define CADCFG_VERSION, which has to be a string literal to be returned here.
const char* Version() {
#ifdef CADCFG_VERSION
    return CADCFG_VERSION;
#else
    return "0";
#endif
}

}  // namespace

// A finding reads like "a.xml:12:5: error: MESSAGE [RULE]". A column is printed only after a line,
// since alone it would be taken for one. Two errors and a warning end in "2 errors, 1 warning";
// notes join the summary only if there are some.
std::string FormatText(const CheckReport& report) {
    if (!report.ran) return "cadcfg check could not run: " + report.error + "\n";
    std::string out;
    const std::array<std::size_t, 3> counts = Counts(report);
    for (const Diagnostic& d : report.diagnostics) {
        out += d.file;
        if (d.line > 0) {
            out += ":" + std::to_string(d.line);
            if (d.column > 0) out += ":" + std::to_string(d.column);
        }
        out +=
            ": " + std::string(SeverityName(d.severity)) + ": " + d.message + " [" + d.rule + "]\n";
    }
    if (report.diagnostics.empty()) return out + "no problems found\n";
    out += Count(counts[0], "error") + ", " + Count(counts[1], "warning");
    if (counts[2]) out += ", " + Count(counts[2], "note");
    return out + "\n";
}

// A report that could not run still gives a complete object, with an additional "error" key that
// is absent otherwise.
std::string FormatJson(const CheckReport& report) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Diagnostic& d : report.diagnostics) {
        // Starts as an explicit array, so a finding without related places shows [] rather than
        // null.
        nlohmann::ordered_json related = nlohmann::ordered_json::array();
        for (const Location& l : d.related)
            related.push_back({{"file", l.file},
                               {"line", l.line},
                               {"column", Column(l.column)},
                               {"message", l.message}});
        list.push_back({{"file", d.file},
                        {"line", d.line},
                        {"column", Column(d.column)},
                        {"severity", SeverityName(d.severity)},
                        {"rule", d.rule},
                        {"message", d.message},
                        {"related", related}});
    }
    const std::array<std::size_t, 3> counts = Counts(report);
    nlohmann::ordered_json out = {{"findings", list},
                                  {"summary",
                                   {{"errors", counts[0]},
                                    {"warnings", counts[1]},
                                    {"notes", counts[2]},
                                    {"filesRead", report.filesRead},
                                    {"failed", report.failed}}}};
    if (!report.ran) out["error"] = report.error;
    return Dump(out);
}

std::string SarifUri(const std::string& path) {
    std::string out = !path.empty() && path[0] == '/' ? "file://" : "";
    // The unsigned type matters: a byte from 0x80 up would be negative where char is signed, and
    // would print as more than two hex digits. The two UTF-8 bytes of "é" give "%C3%A9".
    for (unsigned char c : path) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                           c == '/';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            // Room for the percent sign, two digits and the terminating zero.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string FormatSarif(const CheckReport& report) {
    nlohmann::ordered_json rules = nlohmann::ordered_json::array();
    const std::vector<RuleInfo>& known = Rules();
    for (const RuleInfo& r : known) {
        // The summary begins with the severity, a colon and a blank, while SARIF has a field of
        // its own for the level. For "error" the cut is 5 + 2 = 7 characters.
        const std::string level = SeverityName(r.severity);
        rules.push_back({{"id", r.id},
                         {"name", r.id},
                         {"shortDescription", {{"text", r.summary.substr(level.size() + 2)}}},
                         {"help", {{"text", r.help}}},
                         {"defaultConfiguration", {{"level", level}}}});
    }
    nlohmann::ordered_json results = nlohmann::ordered_json::array();
    for (const Diagnostic& d : report.diagnostics) {
        // The library reads a braced list of name and value pairs as an object, so lists that must
        // be arrays are made with array().
        nlohmann::ordered_json result = {
            {"ruleId", d.rule},
            {"level", SeverityName(d.severity)},
            {"message", {{"text", d.message}}},
            {"locations", nlohmann::ordered_json::array(
                              {{{"physicalLocation", Physical(d.file, d.line, d.column)}}})}};
        // The index refers to the rules array built above, which has the order of Rules(). A
        // finding whose rule is not listed there gets no ruleIndex.
        for (std::size_t i = 0; i < known.size(); ++i)
            if (known[i].id == d.rule) result["ruleIndex"] = i;
        if (!d.related.empty()) {
            nlohmann::ordered_json related = nlohmann::ordered_json::array();
            for (std::size_t i = 0; i < d.related.size(); ++i) {
                const Location& l = d.related[i];
                related.push_back({{"id", i + 1},
                                   {"physicalLocation", Physical(l.file, l.line, l.column)},
                                   {"message", {{"text", l.message}}}});
            }
            result["relatedLocations"] = std::move(related);
        }
        results.push_back(std::move(result));
    }
    // Tells whether the check ran, not whether the files passed: a run with errors among its
    // findings is still successful. The reason for a failed run goes into a notification, as it
    // belongs to no file position.
    nlohmann::ordered_json invocation = {{"executionSuccessful", report.ran}};
    if (!report.ran)
        invocation["toolExecutionNotifications"] = nlohmann::ordered_json::array(
            {{{"level", "error"}, {"message", {{"text", report.error}}}}});
    nlohmann::ordered_json driver = {{"name", "cadcfg"},
                                     {"version", Version()},
                                     {"semanticVersion", Version()},
                                     {"rules", rules}};
    // The columnKind tells consumers to count startColumn in code points, not bytes or UTF-16
    // units, so the columns in the findings must be counted that way.
    nlohmann::ordered_json run = {{"tool", {{"driver", driver}}},
                                  {"columnKind", "unicodeCodePoints"},
                                  {"invocations", nlohmann::ordered_json::array({invocation})},
                                  {"results", results}};
    return Dump({{"$schema", "https://json.schemastore.org/sarif-2.1.0.json"},
                 {"version", "2.1.0"},
                 {"runs", nlohmann::ordered_json::array({run})}});
}

}  // namespace cadcfg
