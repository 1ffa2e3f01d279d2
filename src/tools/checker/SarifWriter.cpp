#include "tools/checker/SarifWriter.h"

#include <nlohmann/json.hpp>

namespace cadxmlcfg::tools {

namespace {

using Json = nlohmann::ordered_json;

// A part of the log as it reads at its depth: two spaces a level, the first line's indent
// written by the caller. Texts quoted from a file may hold bytes that are not UTF-8; they must
// not stop the output.
std::string Dumped(const Json& j, std::size_t depth) {
    const std::string text = j.dump(2, ' ', false, Json::error_handler_t::replace);
    const std::string indent(depth * 2, ' ');
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        out += c;
        if (c == '\n') out += indent;
    }
    return out;
}

Json ArtifactLocation(const std::string& uri, long index) {
    Json location = {{"uri", uri}};
    if (index >= 0) location["index"] = index;
    return location;
}

Json Physical(const std::string& uri, long index, long line, long column) {
    Json physical = {{"artifactLocation", ArtifactLocation(uri, index)}};
    if (line > 0) {
        physical["region"] = {{"startLine", line}};
        if (column > 0) physical["region"]["startColumn"] = column;
    }
    return physical;
}

// The results lie in the one run of the log's runs: four levels deep.
constexpr std::size_t kResultDepth = 4;

}  // namespace

const char* ToolVersion() {
#ifdef CADCFG_VERSION
    return CADCFG_VERSION;
#else
    return "0";
#endif
}

SarifWriter::SarifWriter(std::ostream& out, const std::vector<RuleInfo>& rules) : m_out(out) {
    Json list = Json::array();
    for (const RuleInfo& r : rules) {
        const std::string level = SeverityName(r.severity);
        const std::string prefix = level + ": ";
        Json rule = {{"id", r.id},
                     {"name", r.id},
                     {"shortDescription",
                      {{"text", r.summary.compare(0, prefix.size(), prefix) == 0
                                    ? r.summary.substr(prefix.size())
                                    : r.summary}}}};
        if (!r.help.empty()) rule["help"] = {{"text", r.help}};
        rule["defaultConfiguration"] = {{"level", level}};
        list.push_back(std::move(rule));
        m_ruleIds.push_back(r.id);
    }
    const Json driver = {{"name", "cadcfg"},
                         {"version", ToolVersion()},
                         {"semanticVersion", ToolVersion()},
                         {"rules", std::move(list)}};
    m_out << "{\n  \"$schema\": \"https://json.schemastore.org/sarif-2.1.0.json\",\n"
             "  \"version\": \"2.1.0\",\n  \"runs\": [\n    {\n      \"tool\": {\n"
             "        \"driver\": "
          << Dumped(driver, kResultDepth) << "\n      },\n"
          << "      \"columnKind\": \"unicodeCodePoints\",\n      \"results\": [";
}

void SarifWriter::Add(const Diagnostic& d, const std::vector<LogicalLocation>& logical,
                      const std::vector<std::pair<std::string, std::string>>& properties) {
    Json result = {{"ruleId", d.rule}};
    for (std::size_t i = 0; i < m_ruleIds.size(); ++i)
        if (m_ruleIds[i] == d.rule) result["ruleIndex"] = i;
    result["level"] = SeverityName(d.severity);
    result["message"] = {{"text", d.message}};
    long index = -1;
    const std::string uri = Uri(d.file, index);
    Json location = {{"physicalLocation", Physical(uri, index, d.line, d.column)}};
    if (!logical.empty()) {
        Json places = Json::array();
        for (const LogicalLocation& l : logical) {
            Json place = {{"name", l.name}};
            if (!l.fullyQualifiedName.empty()) place["fullyQualifiedName"] = l.fullyQualifiedName;
            place["kind"] = l.kind;
            places.push_back(std::move(place));
        }
        location["logicalLocations"] = std::move(places);
    }
    result["locations"] = Json::array({std::move(location)});
    if (!d.related.empty()) {
        Json related = Json::array();
        for (std::size_t i = 0; i < d.related.size(); ++i) {
            const Location& l = d.related[i];
            long at = -1;
            const std::string in = Uri(l.file, at);
            related.push_back({{"id", i + 1},
                               {"physicalLocation", Physical(in, at, l.line, l.column)},
                               {"message", {{"text", l.message}}}});
        }
        result["relatedLocations"] = std::move(related);
    }
    if (!properties.empty()) {
        Json bag = Json::object();
        for (const auto& [key, value] : properties) bag[key] = value;
        result["properties"] = std::move(bag);
    }
    m_out << (m_results++ ? ",\n" : "\n") << std::string(kResultDepth * 2, ' ')
          << Dumped(result, kResultDepth);
}

std::string SarifWriter::Uri(const std::string& file, long& index) const {
    const std::string uri = SarifUri(file);
    for (std::size_t i = 0; i < m_artifacts.size(); ++i)
        if (m_artifacts[i] == uri) index = static_cast<long>(i);
    return uri;
}

void SarifWriter::Artifact(const std::string& file) {
    long index = -1;
    const std::string uri = Uri(file, index);
    if (index < 0) m_artifacts.push_back(uri);
}

void SarifWriter::Notify(const std::string& file, const std::string& message) {
    m_notes.emplace_back(file, message);
}

void SarifWriter::Finish(bool ran, const std::string& error) {
    if (m_finished) return;
    m_finished = true;
    Json invocation = {{"executionSuccessful", ran && m_notes.empty()}};
    Json notes = Json::array();
    for (const auto& [file, message] : m_notes) {
        long index = -1;
        const std::string uri = Uri(file, index);
        notes.push_back(
            {{"level", "error"},
             {"message", {{"text", message}}},
             {"locations",
              Json::array({{{"physicalLocation",
                             {{"artifactLocation", ArtifactLocation(uri, index)}}}}})}});
    }
    if (!ran && (m_notes.empty() || !error.empty()))
        notes.push_back({{"level", "error"}, {"message", {{"text", error}}}});
    if (!notes.empty()) invocation["toolExecutionNotifications"] = std::move(notes);
    m_out << (m_results ? "\n      ],\n" : "],\n");
    if (!m_artifacts.empty()) {
        Json artifacts = Json::array();
        for (const std::string& uri : m_artifacts)
            artifacts.push_back({{"location", {{"uri", uri}}}});
        m_out << "      \"artifacts\": " << Dumped(artifacts, kResultDepth - 1) << ",\n";
    }
    m_out << "      \"invocations\": [\n        " << Dumped(invocation, kResultDepth)
          << "\n      ]\n    }\n  ]\n}\n";
    m_out.flush();
}

}  // namespace cadxmlcfg::tools
