// The judgement of entities given as facts, as a host asks for it: the same judgement as the
// check of a drawing, with the findings of ignored rules dropped.

#include <utility>

#include <cadxmlcfg/tools/Drawing.h>
#include "tools/drawing/Judge.h"

namespace cadxmlcfg::tools::drawing {

// Nested in an exported class, it would be exported with it: its insides stay in the library.
struct __attribute__((visibility("hidden"))) EntityJudge::Impl {
    // The three options are moved out one by one. The ignored rules stay here and are not passed
    // to the judgement, which therefore works the same whatever is ignored.
    Impl(cadxmlcfg::Standard& standard, JudgeOptions options)
        : view(standard),
          ignored(std::move(options.ignored)),
          judgement(view, std::move(options.convention), std::move(options.drawing)) {}

    // Drops the findings of ignored rules and keeps the others in their order.
    std::vector<DrawingDiagnostic> Kept(std::vector<DrawingDiagnostic> findings) const {
        std::vector<DrawingDiagnostic> out;
        for (DrawingDiagnostic& d : findings)
            if (!ignored.count(d.rule)) out.push_back(std::move(d));
        return out;
    }

    // Must stay declared above judgement: members are initialised in the order of declaration, and
    // judgement is built from view.
    StandardView view;
    std::set<std::string> ignored;
    Judgement judgement;
    // Empty while the standard can be used. Otherwise SetLayers, Judge and UndefinedLayers return
    // empty results without touching the judgement.
    std::string error;
};

EntityJudge::EntityJudge(cadxmlcfg::Standard& standard, JudgeOptions options)
    : m_impl(std::make_unique<Impl>(standard, std::move(options))) {
    m_impl->view.Ready(m_impl->error);
}

EntityJudge::~EntityJudge() = default;

const std::string& EntityJudge::Error() const { return m_impl->error; }

std::vector<DrawingDiagnostic> EntityJudge::SetLayers(const std::vector<LayerFacts>& layers) {
    if (!m_impl->error.empty()) return {};
    std::vector<DrawingLayer> drawn;
    drawn.reserve(layers.size());
    for (const LayerFacts& layer : layers) {
        drawn.emplace_back();
        // Only the facts are copied; undecodable stays empty, as a host hands over texts already
        // decoded.
        static_cast<LayerFacts&>(drawn.back()) = layer;
    }
    return m_impl->Kept(m_impl->judgement.Layers(std::move(drawn)));
}

// With an error set, the verdict comes back with judged still unset, which tells it from an entity
// without findings.
EntityVerdict EntityJudge::Judge(const EntityFacts& entity) {
    EntityVerdict out;
    if (!m_impl->error.empty()) return out;
    DrawingEntity drawn;
    static_cast<EntityFacts&>(drawn) = entity;
    Verdict verdict;
    m_impl->judgement.Entity(drawn, verdict);
    out.judged = true;
    out.findings = m_impl->Kept(std::move(verdict.findings));
    out.code = verdict.code;
    out.layerDefined = verdict.layerDefined;
    if (verdict.target) out.gisLayer = verdict.target->code;
    // Not affected by ignored rules: an entity can be unexportable with no finding left to say
    // why.
    out.exportable = verdict.exportable;
    // Fields, set and values run in parallel by index. With fields A, B, C and set true, false,
    // true, the host gets A and C. The size check covers a verdict whose set is shorter than the
    // fields.
    if (verdict.target)
        for (std::size_t i = 0; i < verdict.target->fields.size(); ++i)
            if (i < verdict.set.size() && verdict.set[i])
                out.values.emplace_back(verdict.target->fields[i].code, verdict.values[i]);
    return out;
}

std::vector<DrawingDiagnostic> EntityJudge::UndefinedLayers() const {
    if (!m_impl->error.empty()) return {};
    return m_impl->Kept(m_impl->judgement.UndefinedLayers());
}

}  // namespace cadxmlcfg::tools::drawing
