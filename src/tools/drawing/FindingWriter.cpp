#include <cadxmlcfg/tools/FindingWriter.h>

#include <nlohmann/json.hpp>

#include <utility>
#include <vector>

#include "tools/checker/SarifWriter.h"

namespace cadxmlcfg::tools::drawing {

namespace {

using Json = nlohmann::ordered_json;

constexpr int kCannotRun = 2;

// A part of a document as it reads one level deep, its first line's indent written by the
// caller. Texts quoted from a drawing may hold bytes that are not UTF-8; they must not stop
// the output.
std::string Nested(const Json& j) {
    const std::string text = j.dump(2, ' ', false, Json::error_handler_t::replace);
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        out += c;
        if (c == '\n') out += "  ";
    }
    return out;
}

Json Known(long n) { return n > 0 ? Json(n) : Json(nullptr); }

class TextWriter : public FindingWriter {
  public:
    explicit TextWriter(std::ostream& out) : m_out(out) {}
    void Add(const DrawingDiagnostic& d) override {
        m_out << d.file << ':' << d.handle << ':' << d.layer << ": " << SeverityName(d.severity)
              << ": " << d.message << " [" << d.rule << "]\n";
    }
    void Finish(const DrawingReport& report) override {
        if (report.ran) m_out << FormatText(report);
        m_out.flush();
    }

  private:
    std::ostream& m_out;
};

class JsonWriter : public FindingWriter {
  public:
    explicit JsonWriter(std::ostream& out) : m_out(out) {}
    void Add(const DrawingDiagnostic& d) override {
        Item(Json{{"file", d.file},
                  {"handle", d.handle},
                  {"layer", d.layer},
                  {"line", Known(d.line)},
                  {"column", Known(d.column)},
                  {"severity", SeverityName(d.severity)},
                  {"rule", d.rule},
                  {"message", d.message}});
    }
    void Finish(const DrawingReport& report) override {
        if (!report.ran) {
            const int exit = report.signal ? 128 + report.signal : kCannotRun;
            const Json error = {{"error", report.error}, {"exit", exit}};
            if (!m_items) {
                m_out << ErrorJson(report.error, exit);
                m_out.flush();
                return;
            }
            Item(error);
        }
        m_out << (m_items ? "\n]\n" : "[]\n");
        m_out.flush();
    }

  private:
    void Item(const Json& item) { m_out << (m_items++ ? ",\n  " : "[\n  ") << Nested(item); }

    std::ostream& m_out;
    std::size_t m_items = 0;
};

class SarifFindingWriter : public FindingWriter {
  public:
    explicit SarifFindingWriter(std::ostream& out) : m_log(out, DrawingRules()) {}
    void Add(const DrawingDiagnostic& d) override {
        // An entity is an object within its layer; a layer's own finding names the layer.
        std::vector<LogicalLocation> logical;
        if (!d.handle.empty())
            logical.push_back({d.handle, d.layer + "/" + d.handle, "object"});
        else if (!d.layer.empty())
            logical.push_back({d.layer, "", "namespace"});
        m_log.Add(d, logical, {{"handle", d.handle}, {"layer", d.layer}});
    }
    void Finish(const DrawingReport& report) override { m_log.Finish(report.ran, report.error); }

  private:
    SarifWriter m_log;
};

std::string Count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::unique_ptr<FindingWriter> FindingWriter::Make(const std::string& format, std::ostream& out) {
    if (format == "json") return std::make_unique<JsonWriter>(out);
    if (format == "sarif") return std::make_unique<SarifFindingWriter>(out);
    return std::make_unique<TextWriter>(out);
}

std::string FormatText(const DrawingReport& report) {
    if (!report.ran) return "cadcfg could not run: " + report.error + "\n";
    const DrawingSummary& s = report.summary;
    std::string out = report.drawing + ": " + Count(s.entities, "entity", "entities") + " read, " +
                      std::to_string(s.coded) + " coded, " + std::to_string(s.clean) + " clean\n";
    for (const RuleInfo& r : DrawingRules()) {
        auto found = s.perRule.find(r.id);
        if (found != s.perRule.end() && found->second)
            out += "  " + r.id + ": " + std::to_string(found->second) + "\n";
    }
    std::string passed;
    for (const auto& [type, count] : s.passedOver)
        passed += (passed.empty() ? "" : ", ") + type + " " + std::to_string(count);
    if (!passed.empty()) out += "  passed over by GDAL: " + passed + "\n";
    for (const GisLayerCount& g : report.gisLayers)
        out += "  " + g.name + " (" + g.code + "): " + std::to_string(g.exported) + " exported" +
               (g.refused ? ", " + std::to_string(g.refused) + " not exported" : "") + "\n";
    if (s.Findings() == 0) return out + "no problems found\n";
    out += Count(s.errors, "error", "errors") + ", " + Count(s.warnings, "warning", "warnings");
    if (s.notes) out += ", " + Count(s.notes, "note", "notes");
    return out + "\n";
}

}  // namespace cadxmlcfg::tools::drawing
