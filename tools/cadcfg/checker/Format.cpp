#include <nlohmann/json.hpp>

#include <cstdio>

#include "Checker.h"

namespace cadcfg {

namespace {

std::string Count(std::size_t n, const char* noun) {
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

std::string Dump(const nlohmann::json& j) {
    // Texts quoted from a file may hold bytes that are not UTF-8; they must not stop the output.
    return j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// A path as a URI reference: relative paths stay relative, absolute ones become file URIs.
std::string PathUri(const std::string& path) {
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

}  // namespace

std::string FormatText(const CheckReport& report) {
    if (!report.ran) return "cadcfg check could not run: " + report.error + "\n";
    std::string out;
    std::size_t counts[3] = {0, 0, 0};
    for (const Diagnostic& d : report.diagnostics) {
        out += d.file;
        if (d.line > 0) {
            out += ":" + std::to_string(d.line);
            if (d.column > 0) out += ":" + std::to_string(d.column);
        }
        out +=
            ": " + std::string(SeverityName(d.severity)) + ": " + d.message + " [" + d.rule + "]\n";
        ++counts[static_cast<int>(d.severity)];
    }
    if (report.diagnostics.empty()) return out + "no problems found\n";
    out += Count(counts[0], "error") + ", " + Count(counts[1], "warning");
    if (counts[2]) out += ", " + Count(counts[2], "note");
    return out + "\n";
}

std::string FormatJson(const CheckReport& report) {
    nlohmann::json list = nlohmann::json::array();
    for (const Diagnostic& d : report.diagnostics) {
        list.push_back({{"file", d.file},
                        {"line", d.line},
                        {"column", d.column},
                        {"severity", SeverityName(d.severity)},
                        {"rule", d.rule},
                        {"message", d.message}});
    }
    return Dump(list);
}

std::string FormatSarif(const CheckReport& report) {
    nlohmann::json rules = nlohmann::json::array();
    const std::vector<RuleInfo>& known = Rules();
    for (const RuleInfo& r : known) {
        const std::string level = r.summary.substr(0, r.summary.find(':'));
        rules.push_back({{"id", r.id},
                         {"shortDescription", {{"text", r.summary.substr(level.size() + 2)}}},
                         {"defaultConfiguration", {{"level", level}}}});
    }
    nlohmann::json results = nlohmann::json::array();
    for (const Diagnostic& d : report.diagnostics) {
        nlohmann::json physical = {{"artifactLocation", {{"uri", PathUri(d.file)}}}};
        if (d.line > 0) {
            physical["region"] = {{"startLine", d.line}};
            if (d.column > 0) physical["region"]["startColumn"] = d.column;
        }
        nlohmann::json result = {
            {"ruleId", d.rule},
            {"level", SeverityName(d.severity)},
            {"message", {{"text", d.message}}},
            {"locations", nlohmann::json::array({{{"physicalLocation", physical}}})}};
        for (std::size_t i = 0; i < known.size(); ++i)
            if (known[i].id == d.rule) result["ruleIndex"] = i;
        results.push_back(std::move(result));
    }
    nlohmann::json invocation = {{"executionSuccessful", report.ran}};
    if (!report.ran)
        invocation["toolExecutionNotifications"] =
            nlohmann::json::array({{{"level", "error"}, {"message", {{"text", report.error}}}}});
    nlohmann::json run = {{"tool", {{"driver", {{"name", "cadcfg"}, {"rules", rules}}}}},
                          {"columnKind", "unicodeCodePoints"},
                          {"invocations", nlohmann::json::array({invocation})},
                          {"results", results}};
    return Dump({{"$schema", "https://json.schemastore.org/sarif-2.1.0.json"},
                 {"version", "2.1.0"},
                 {"runs", nlohmann::json::array({run})}});
}

}  // namespace cadcfg
