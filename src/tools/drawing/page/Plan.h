#pragma once

// A drawing's plan as the page draws it: the figures of its entities gathered as the check reads
// them, layer by layer, then written as inline SVG whose coordinates are whole numbers of a view
// box a million units across. Entities without a finding are drawn together, one path per layer
// and style; an entity with a finding is an element of its own, marked by its worst severity.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <cadxmlcfg/tools/Checker.h>
#include "tools/drawing/Entity.h"
#include "tools/drawing/Judge.h"
#include "tools/report/Markup.h"

namespace cadxmlcfg::tools::drawing::page {

/// How an entity is drawn: its colour (or the neutral one) and its line type's dashes.
struct Stroke {
    bool neutral = true;  ///< ByBlock, or a colour not known
    unsigned rgb = 0;
    const char* dashes = "";  ///< an SVG dash array; "" solid

    bool operator<(const Stroke& o) const {
        return std::tie(neutral, rgb, dashes) < std::tie(o.neutral, o.rgb, o.dashes);
    }
};

/// Figures in the drawing's coordinates: parts of points, each a dot, an open line or a ring.
struct Shape {
    std::vector<double> xy;
    /// Per part: its number of points times 2, plus 1 when it is closed.
    std::vector<std::uint32_t> parts;
};

class Plan {
  public:
    /// The drawing's layers and the standard's, which give the colour and line type of what is
    /// drawn ByLayer.
    Plan(const std::vector<DrawingLayer>& layers, StandardView& view);

    /// Adds the entity's figure: drawn with the others of its layer and stroke, or, when worst
    /// is given (its findings' worst severity), as an element of its own. Returns that
    /// element's number, or npos when it has none (no finding, or no figure to draw).
    std::size_t Add(const DrawingEntity& entity, const Severity* worst);
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    /// The points of the figures drawn, those with a finding counted twice (outlined too).
    std::size_t Points() const { return m_points; }

    /// The layer toggles: one labelled checkbox per layer drawn.
    void WriteToggles(report::Markup& html) const;
    /// The plan as an svg element of class "plan".
    void WriteSvg(report::Markup& html) const;

  private:
    struct Layer {
        std::string name;
        Stroke stroke;          ///< what ByLayer gives
        std::string lineType;   ///< the line type ByLayer gives; "" none
        std::size_t drawn = 0;  ///< entities drawn
        std::vector<std::size_t> groups, marks;
    };
    struct Group {
        Stroke stroke;
        bool dots = false;
        Shape figure;
    };
    struct Mark {
        Stroke stroke;
        Severity severity = Severity::Note;
        std::string handle;
        bool dots = false;
        Shape figure;
    };

    std::size_t LayerOf(const std::string& name);
    Stroke StrokeOf(const DrawingEntity& entity, const Layer& layer) const;
    void Extend(const Shape& figure, std::size_t fromPoint);

    const std::vector<DrawingLayer>& m_layers;
    StandardView& m_view;
    std::vector<Layer> m_layerList;
    std::map<std::string, std::size_t> m_layerIndex;
    std::vector<Group> m_groups;
    std::map<std::tuple<std::size_t, Stroke, bool>, std::size_t> m_groupIndex;
    std::vector<Mark> m_marks;
    Shape m_scratch;
    double m_minX = 0, m_minY = 0, m_maxX = 0, m_maxY = 0;
    bool m_any = false;
    std::size_t m_points = 0;
};

}  // namespace cadxmlcfg::tools::drawing::page
