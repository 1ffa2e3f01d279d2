/*
 * Judges one drawing from its header to its last entity and fills the caller's report. Findings
 * collect in two lists, one for layers and one for entities, which are joined at the end, so layer
 * findings come first although the entity counts in them are known last. Findings of ignored rules
 * are dropped before they reach the report.
 */
#include "Walk.h"

#include <map>
#include <utility>
#include <vector>

namespace cadcfg::drawing {

void Walk(StandardView& view, DrawingReader& reader, const std::set<std::string>& ignored,
          DrawingReport& report, const std::function<bool(DrawingEntity&, Verdict&)>& each) {
    const std::string& drawing = report.drawing;
    std::vector<DrawingDiagnostic> layers, entities;
    // The layers the standard lacks, in the order entities name them, with their entity counts.
    std::vector<std::pair<std::string, std::size_t>> undefined;
    // Maps a layer name to its index in undefined: entities on layers A, B, A leave A at index 0
    // with count 2 and B at index 1 with count 1.
    std::map<std::string, std::size_t> undefinedAt;
    const bool undefinedIgnored = ignored.count("undefined-layer") != 0;

    auto keep = [&](std::vector<DrawingDiagnostic>& into, DrawingDiagnostic d) {
        if (!ignored.count(d.rule)) into.push_back(std::move(d));
    };
    for (DrawingDiagnostic& d : JudgeLayers(view, reader.Header(), drawing))
        keep(layers, std::move(d));
    auto readErrors = [&] {
        for (const std::string& message : reader.TakeReadErrors())
            keep(entities, Finding("unreadable-entity", drawing, "", "",
                                   "GDAL skipped an entity: " + message));
    };

    DrawingEntity entity;
    Verdict verdict;
    while (reader.Next(entity)) {
        // Taken before this entity's findings are added, so the list stays in reading order; the
        // call after the loop picks up errors met after the last entity.
        readErrors();
        ++report.summary.entities;
        JudgeEntity(view, reader, drawing, entity, verdict);
        if (entity.codeFrom != DrawingEntity::CodeFrom::None) ++report.summary.coded;
        if (!verdict.layerDefined) {
            auto [at, added] = undefinedAt.emplace(entity.layer, undefined.size());
            if (added) undefined.emplace_back(entity.layer, 0);
            ++undefined[at->second].second;
        }
        std::size_t kept = 0;
        for (DrawingDiagnostic& d : verdict.findings) {
            if (ignored.count(d.rule)) continue;
            entities.push_back(std::move(d));
            ++kept;
        }
        // An undefined layer is reported once per layer after the loop, so kept alone does not
        // show it and the layer is tested too.
        if (kept == 0 && (verdict.layerDefined || undefinedIgnored)) ++report.summary.clean;
        if (each && !each(entity, verdict)) break;
    }
    readErrors();

    for (const auto& [name, count] : undefined)
        keep(layers, Finding("undefined-layer", drawing, "", name,
                             "layer \"" + name +
                                 "\" is not in CADLayerSet.xml (by LayerName or "
                                 "LayerID); " +
                                 std::to_string(count) +
                                 (count == 1 ? " entity is" : " entities are") + " on it"));
    // Replaces earlier diagnostics, whereas the summary counts are only incremented and so
    // continue from what the caller passed in.
    report.diagnostics = std::move(layers);
    report.diagnostics.insert(report.diagnostics.end(), std::make_move_iterator(entities.begin()),
                              std::make_move_iterator(entities.end()));
    for (const DrawingDiagnostic& d : report.diagnostics) ++report.summary.perRule[d.rule];
}

}  // namespace cadcfg::drawing
