#include "tools/drawing/Walk.h"

#include <map>
#include <utility>
#include <vector>

namespace cadxmlcfg::tools::drawing {

bool Findings::Add(const DrawingDiagnostic& finding) {
    if (Ignored(finding.rule)) return false;
    ++m_summary.perRule[finding.rule];
    switch (finding.severity) {
        case Severity::Error:
            ++m_summary.errors;
            break;
        case Severity::Warning:
            ++m_summary.warnings;
            break;
        case Severity::Note:
            ++m_summary.notes;
            break;
    }
    if (m_sink) m_sink->Add(finding);
    return true;
}

void Walk(StandardView& view, DrawingReader& reader, Findings& findings, DrawingReport& report,
          const std::function<bool(DrawingEntity&, Verdict&)>& each) {
    const std::string& drawing = report.drawing;
    // The layers the standard lacks, in the order entities name them, with their entity counts.
    std::vector<std::pair<std::string, std::size_t>> undefined;
    std::map<std::string, std::size_t> undefinedAt;
    const bool undefinedIgnored = findings.Ignored("undefined-layer");

    for (const DrawingDiagnostic& d : JudgeLayers(view, reader.Header(), drawing)) findings.Add(d);
    auto readErrors = [&] {
        for (const ReadError& e : reader.TakeReadErrors()) {
            DrawingDiagnostic d = Finding("unreadable-entity", drawing, e.handle, e.layer,
                                          "GDAL skipped an entity: " + e.message);
            d.line = e.line;
            findings.Add(d);
        }
    };

    DrawingEntity entity;
    Verdict verdict;
    bool more = true;
    while (more && reader.Next(entity)) {
        readErrors();
        JudgeEntity(view, reader, drawing, entity, verdict);
        if (entity.codeFrom != DrawingEntity::CodeFrom::None) ++report.summary.coded;
        if (!verdict.layerDefined) {
            auto [at, added] = undefinedAt.emplace(entity.layer, undefined.size());
            if (added) undefined.emplace_back(entity.layer, 0);
            ++undefined[at->second].second;
        }
        more = !each || each(entity, verdict);
        std::size_t kept = 0;
        for (const DrawingDiagnostic& d : verdict.findings) kept += findings.Add(d);
        if (kept == 0 && (verdict.layerDefined || undefinedIgnored)) ++report.summary.clean;
    }
    readErrors();
    for (const DrawingDiagnostic& d : JudgeEnd(reader, drawing)) findings.Add(d);
    report.summary.entities = reader.EntitiesRead();
    for (const auto& [type, seen] : reader.PassedOver())
        report.summary.passedOver[type] = seen.first;

    for (const auto& [name, count] : undefined) {
        DrawingDiagnostic d = Finding(
            "undefined-layer", drawing, "", name,
            "layer \"" + name + "\" is not in CADLayerSet.xml (by LayerName or LayerID); " +
                std::to_string(count) + (count == 1 ? " entity is" : " entities are") + " on it");
        // The layer's entry in the layer table, where it has one.
        if (const DrawingLayer* layer = reader.Header().Layer(name)) d.line = layer->line;
        findings.Add(d);
    }
}

}  // namespace cadxmlcfg::tools::drawing
