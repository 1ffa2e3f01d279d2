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

void WriteLine(std::ostream& out, const DrawingDiagnostic& d) {
    out << d.file << ':' << d.handle << ':' << d.layer << ": " << SeverityName(d.severity) << ": "
        << d.message << " [" << d.rule << "]\n";
}

Json FindingObject(const DrawingDiagnostic& d) {
    return Json{{"file", d.file},
                {"handle", d.handle},
                {"layer", d.layer},
                {"line", Known(d.line)},
                {"column", Known(d.column)},
                {"severity", SeverityName(d.severity)},
                {"rule", d.rule},
                {"message", d.message}};
}

// An entity is an object within its layer; a layer's own finding names the layer.
void AddResult(SarifWriter& log, const DrawingDiagnostic& d) {
    std::vector<LogicalLocation> logical;
    if (!d.handle.empty())
        logical.push_back({d.handle, d.layer + "/" + d.handle, "object"});
    else if (!d.layer.empty())
        logical.push_back({d.layer, "", "namespace"});
    log.Add(d, logical, {{"handle", d.handle}, {"layer", d.layer}});
}

class TextWriter : public FindingWriter {
  public:
    explicit TextWriter(std::ostream& out) : m_out(out) {}
    void Add(const DrawingDiagnostic& d) override { WriteLine(m_out, d); }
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
    void Add(const DrawingDiagnostic& d) override { Item(FindingObject(d)); }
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
    void Add(const DrawingDiagnostic& d) override { AddResult(m_log, d); }
    void Finish(const DrawingReport& report) override { m_log.Finish(report.ran, report.error); }

  private:
    SarifWriter m_log;
};

std::string Count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The one description of a drawing's object in a batch, for json and jsonl.
Json DrawingObject(const DrawingRun& run, int exit, bool exports) {
    const DrawingReport& r = run.report;
    const DrawingSummary& s = r.summary;
    Json object = {{"drawing", r.drawing}, {"ran", r.ran}};
    if (!r.ran) object["error"] = r.error;
    object["exit"] = exit;
    object["summary"] = {{"entities", s.entities}, {"coded", s.coded},          {"clean", s.clean},
                         {"errors", s.errors},     {"warnings", s.warnings},    {"notes", s.notes},
                         {"perRule", s.perRule},   {"passedOver", s.passedOver}};
    if (exports) {
        Json layers = Json::array();
        for (const GisLayerCount& g : r.gisLayers)
            layers.push_back({{"code", g.code},
                              {"name", g.name},
                              {"exported", g.exported},
                              {"refused", g.refused}});
        object["gisLayers"] = std::move(layers);
        if (!r.unwritten.empty()) object["unwritten"] = r.unwritten;
    }
    Json findings = Json::array();
    for (const DrawingDiagnostic& d : run.findings) findings.push_back(FindingObject(d));
    object["findings"] = std::move(findings);
    return object;
}

class BatchText : public BatchWriter {
  public:
    explicit BatchText(std::ostream& out) : m_out(out) {}
    void Add(const DrawingRun& run, int) override {
        for (const DrawingDiagnostic& d : run.findings) WriteLine(m_out, d);
        const DrawingReport& r = run.report;
        if (!r.ran)
            m_out << FormatSummaryLine(r);
        else if (!r.unwritten.empty())
            m_out << r.drawing << ": " << r.unwritten << "\n";
        m_out.flush();
        m_reports.push_back(r);
    }
    void Finish() override {
        m_out << FormatBatchSummary(m_reports);
        m_out.flush();
    }

  private:
    std::ostream& m_out;
    std::vector<DrawingReport> m_reports;
};

class BatchJson : public BatchWriter {
  public:
    BatchJson(std::ostream& out, bool exports, bool lines)
        : m_out(out), m_exports(exports), m_lines(lines) {}
    void Add(const DrawingRun& run, int exit) override {
        const Json object = DrawingObject(run, exit, m_exports);
        if (m_lines)
            m_out << object.dump(-1, ' ', false, Json::error_handler_t::replace) << "\n";
        else
            m_out << (m_items++ ? ",\n  " : "[\n  ") << Nested(object);
        m_out.flush();
    }
    void Finish() override {
        if (!m_lines) m_out << (m_items ? "\n]\n" : "[]\n");
        m_out.flush();
    }

  private:
    std::ostream& m_out;
    bool m_exports, m_lines;
    std::size_t m_items = 0;
};

class BatchSarif : public BatchWriter {
  public:
    explicit BatchSarif(std::ostream& out) : m_log(out, DrawingRules()) {}
    void Add(const DrawingRun& run, int) override {
        const DrawingReport& r = run.report;
        m_log.Artifact(r.drawing);
        for (const DrawingDiagnostic& d : run.findings) AddResult(m_log, d);
        if (!r.ran) m_log.Notify(r.drawing, r.error);
    }
    void Finish() override { m_log.Finish(true, std::string()); }

  private:
    SarifWriter m_log;
};

}  // namespace

std::unique_ptr<BatchWriter> BatchWriter::Make(const std::string& format, std::ostream& out,
                                               bool exports) {
    if (format == "json" || format == "jsonl")
        return std::make_unique<BatchJson>(out, exports, format == "jsonl");
    if (format == "sarif") return std::make_unique<BatchSarif>(out);
    return std::make_unique<BatchText>(out);
}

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
