#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <sstream>

#include <cadxmlcfg/tools/Checker.h>
#include "tools/checker/SarifWriter.h"

namespace cadxmlcfg::tools {

namespace {

std::string Count(std::size_t n, const char* noun) {
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

std::string Dump(const nlohmann::ordered_json& j) {
    // Texts quoted from a file may hold bytes that are not UTF-8; they must not stop the output.
    return j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace

namespace {

// Errors, warnings and notes.
std::array<std::size_t, 3> Counts(const CheckReport& report) {
    std::array<std::size_t, 3> counts{0, 0, 0};
    for (const Diagnostic& d : report.diagnostics) ++counts[static_cast<int>(d.severity)];
    return counts;
}

nlohmann::ordered_json Column(long column) {
    return column > 0 ? nlohmann::ordered_json(column) : nullptr;
}

}  // namespace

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

std::string FormatJson(const CheckReport& report) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Diagnostic& d : report.diagnostics) {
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
    for (unsigned char c : path) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                           c == '/';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string FormatRules(const std::vector<RuleInfo>& rules, Output output) {
    if (output == Output::Text) {
        std::string text;
        for (const RuleInfo& r : rules) text += r.id + "  " + r.summary + "\n";
        return text;
    }
    nlohmann::ordered_json all = nlohmann::ordered_json::array();
    for (const RuleInfo& r : rules) all.push_back({{"id", r.id}, {"summary", r.summary}});
    return all.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::string FormatSarif(const CheckReport& report) {
    std::ostringstream out;
    SarifWriter log(out, Rules());
    for (const Diagnostic& d : report.diagnostics) log.Add(d);
    log.Finish(report.ran, report.error);
    return out.str();
}

}  // namespace cadxmlcfg::tools
