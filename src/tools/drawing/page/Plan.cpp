/*
 * Turns the geometry of a drawing's entities into one SVG plan and a list of layer toggles.
 * Plan::Add gathers: it flattens each geometry to points, widens the extent, finds or makes the
 * layer and works out the stroke; entities without a finding are merged into groups that look
 * alike, while one with a finding becomes a mark of its own. WriteSvg must come after the last
 * Add, since the final extent decides how coordinates map into the view box. The index Add returns
 * for a mark is written as data-mark, which ties a finding to its path.
 */
#include "tools/drawing/page/Plan.h"

#include <ogr_geometry.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include <cadxmlcfg/core/Description.h>

#include "tools/drawing/Values.h"
#include "tools/report/Palette.h"

namespace cadxmlcfg::tools::drawing::page {

namespace {

// The width and height of the whole plan in view box units: fine enough that a plan zoomed a
// thousand times over still places its lines to the pixel, short enough to write.
constexpr double kPlanUnits = 1e6;

void AddPoint(Shape& figure, double x, double y) {
    figure.xy.push_back(x);
    figure.xy.push_back(y);
}

// The figure's parts appended, curves as the line strings GDAL approximates them by; points
// that are not numbers left out.
void AddParts(const OGRGeometry* geometry, Shape& figure) {
    // Null and empty geometries add no part, and Plan::Add takes a figure without parts as nothing
    // to draw.
    if (!geometry || geometry->IsEmpty()) return;
    // Ends a part made of the points added since from. It is stored as twice the number of points,
    // plus one if closed: three points give 6 open and 7 closed, and part / 2 gives back the
    // count. A part that kept no point is not stored, because PathData::Add reads the first point
    // of each part without asking.
    const auto part = [&figure](std::size_t from, bool closed) {
        const std::size_t points = (figure.xy.size() - from) / 2;
        if (points > 0)
            figure.parts.push_back(static_cast<std::uint32_t>(points * 2 + (closed ? 1 : 0)));
    };
    // Flattening the type drops its Z and M flags, so one case serves flat and three-dimensional
    // figures; the plan uses X and Y alone.
    switch (wkbFlatten(geometry->getGeometryType())) {
        case wkbPoint: {
            const auto* p = geometry->toPoint();
            const std::size_t from = figure.xy.size();
            if (std::isfinite(p->getX()) && std::isfinite(p->getY()))
                AddPoint(figure, p->getX(), p->getY());
            part(from, false);
            return;
        }
        case wkbLineString:
        case wkbLinearRing: {
            const auto* line = geometry->toSimpleCurve();
            const std::size_t from = figure.xy.size();
            const int n = line->getNumPoints();
            for (int i = 0; i < n; ++i) {
                const double x = line->getX(i), y = line->getY(i);
                if (std::isfinite(x) && std::isfinite(y)) AddPoint(figure, x, y);
            }
            part(from, false);
            return;
        }
        case wkbPolygon: {
            for (const OGRLinearRing* ring : *geometry->toPolygon()) {
                const std::size_t from = figure.xy.size();
                // A square comes as 5 points, the last equal to the first: 4 are kept and the part
                // is stored as 9. A ring of a single point keeps it.
                const int n = ring->getNumPoints();
                // A ring ends where it began: the closing is drawn, not the point again.
                for (int i = 0; i < n - (n > 1 ? 1 : 0); ++i) {
                    const double x = ring->getX(i), y = ring->getY(i);
                    if (std::isfinite(x) && std::isfinite(y)) AddPoint(figure, x, y);
                }
                part(from, true);
            }
            return;
        }
        default:
            break;
    }
    // Multi-part types and collections are walked member by member, at whatever depth, into the
    // same figure, so one entity stays one shape of several parts.
    if (OGR_GT_IsSubClassOf(geometry->getGeometryType(), wkbGeometryCollection)) {
        for (const OGRGeometry* member : *geometry->toGeometryCollection())
            AddParts(member, figure);
        return;
    }
    // The linear form is a new geometry owned here. It is tested for curves again because one that
    // still had them would send this function round without end. A type that is neither handled
    // above nor curved adds nothing.
    if (geometry->hasCurveGeometry()) {
        const std::unique_ptr<OGRGeometry> linear(geometry->getLinearGeometry());
        if (linear && !linear->hasCurveGeometry()) AddParts(linear.get(), figure);
    }
}

using Follows = cadxmlcfg::ValueTerm::Follows;

// Whether a line type as an entity gives it stands for its layer's, or its block's.
bool LineTypeFollows(const std::string& lineType, Follows whose) {
    // Looked up on the first call and kept, since the question comes up for each entity drawn;
    // what ValuesOf refers to must therefore live as long as the program.
    static const cadxmlcfg::ValueDescription& lineTypes = ValuesOf("entities", "LineType");
    return FollowsOf(lineTypes, lineType, whose);
}

// A part of one point is stored as 2 or 3, and both halve to 1. No parts at all gives true, so Add
// asks only after it has found some.
bool AllDots(const Shape& figure, std::size_t fromPart) {
    for (std::size_t i = fromPart; i < figure.parts.size(); ++i)
        if (figure.parts[i] / 2 != 1) return false;
    return true;
}

// Parts hold counts, not positions in xy, so two figures join by appending, with nothing to
// renumber.
void AppendFigure(Shape& to, const Shape& from) {
    to.xy.insert(to.xy.end(), from.xy.begin(), from.xy.end());
    to.parts.insert(to.parts.end(), from.parts.begin(), from.parts.end());
}

void Hex(std::string& out, unsigned rgb) {
    static const char digits[] = "0123456789abcdef";
    out += '#';
    // Six digits from the highest down, leading zeros kept: 0xff gives "#0000ff". Bits above the
    // lowest 24 are ignored.
    for (int shift = 20; shift >= 0; shift -= 4) out += digits[(rgb >> shift) & 0xF];
}

// The stroke as presentation attributes, which the page's security policy allows where it
// refuses style attributes.
void StrokeAttributes(report::Markup& html, const Stroke& stroke) {
    std::string out = " stroke=\"";
    // A neutral stroke has no known colour: it is drawn grey and its rgb is not looked at.
    if (stroke.neutral)
        out += "#8c8c8c";
    else
        Hex(out, stroke.rgb);
    out += '"';
    // The pointer must not be null, as its first character is read; an empty text means a solid
    // line, which needs no attribute.
    if (*stroke.dashes) {
        out += " stroke-dasharray=\"";
        out += stroke.dashes;
        out += '"';
    }
    html.Raw(out);
}

// In path data a minus sign already separates a number from the one before, so the blank is added
// only before zero and positive ones: 12 and -5 give "12-5", 12 and 5 give "12 5".
void Int(std::string& out, long long n, bool separate) {
    if (separate && n >= 0) out += ' ';
    // A 64-bit number takes at most 20 characters with its sign, so the conversion cannot run out
    // of room.
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, n).ptr;
    out.append(buffer, static_cast<std::size_t>(end - buffer));
}

// Drawing coordinates to view box units, y downwards.
// Differences taken by halves, which never overflow, so that a drawing whose coordinates span
// more than a double holds still maps into the view box; and each number kept within it.
struct Mapping {
    double minX = 0, maxY = 0, scale = 1;  ///< scale: units per half a drawing unit
    // The cap comes before the rounding, so that even an infinite value rounds to a number that
    // fits; a value that is not a number fails the comparison and gives 0.
    static long long Unit(double v) { return v > 0 ? std::llround(std::min(v, kPlanUnits)) : 0; }
    // For x from 100 to 300 as the longer side, half the span is 100 and the scale 10000: x = 150
    // gives (75 - 50) * 10000 = 250000, a quarter of the width.
    long long X(double x) const { return Unit((x * 0.5 - minX * 0.5) * scale); }
    long long Y(double y) const { return Unit((maxY * 0.5 - y * 0.5) * scale); }
};

// Path data with relative moves: each part from where the last ended (where it began, when
// closed); a step that rounds to nothing is left out, and a part left without a step is a dot.
class PathData {
  public:
    // Only a reference is kept, so the mapping must outlive this object and be complete before the
    // first Add.
    explicit PathData(const Mapping& mapping) : m_map(mapping) {}

    // May be called repeatedly to put several figures into one path, as the halos do. Steps are
    // taken between rounded positions, not rounded one by one, so errors do not add up along a
    // long line.
    void Add(const Shape& figure) {
        std::size_t at = 0;
        for (const std::uint32_t part : figure.parts) {
            const std::size_t points = part / 2;
            long long x = m_map.X(figure.xy[at]), y = m_map.Y(figure.xy[at + 1]);
            // Only the first move of the whole path is absolute; later ones, also those of later
            // calls, count from where the pen was left.
            if (m_first) {
                m_out += 'M';
                Int(m_out, x, false);
                Int(m_out, y, true);
                m_first = false;
            } else {
                m_out += 'm';
                Int(m_out, x - m_x, false);
                Int(m_out, y - m_y, true);
            }
            const long long startX = x, startY = y;
            bool stepped = false;
            // One letter opens the run and the pairs after it need none: a closed part through
            // (0,0), (10,0) and (10,10) in view box units becomes "M0 0l10 0 0 10z".
            for (std::size_t i = 1; i < points; ++i) {
                const long long nx = m_map.X(figure.xy[at + 2 * i]);
                const long long ny = m_map.Y(figure.xy[at + 2 * i + 1]);
                if (nx == x && ny == y) continue;
                if (!stepped) m_out += 'l';
                Int(m_out, nx - x, stepped);
                Int(m_out, ny - y, true);
                stepped = true;
                x = nx;
                y = ny;
            }
            // A move alone draws nothing, whereas a segment of no length shows as a dot by its
            // round caps. A closed part that shrinks to one spot ends here too, without a closing.
            if (!stepped) {
                m_out += "h0";
            } else if (part & 1) {
                // Closing takes the pen back to the start of the part, so the next relative move
                // has to count from there.
                m_out += 'z';
                x = startX;
                y = startY;
            }
            m_x = x;
            m_y = y;
            at += 2 * points;
        }
    }
    std::string& Text() { return m_out; }

  private:
    const Mapping& m_map;
    std::string m_out;
    long long m_x = 0, m_y = 0;
    bool m_first = true;
};

const char* SeverityClass(Severity severity) {
    return severity == Severity::Error     ? "error"
           : severity == Severity::Warning ? "warning"
                                           : "note";
}

}  // namespace

Plan::Plan(const std::vector<DrawingLayer>& layers, StandardView& view)
    : m_layers(layers), m_view(view) {}

// A layer is made when the first entity to be drawn names it, so layers with nothing on the plan
// get neither group nor toggle, and the rest stand in order of first appearance. Callers get an
// index, which stays good as the list grows.
std::size_t Plan::LayerOf(const std::string& name) {
    const auto found = m_layerIndex.find(name);
    if (found != m_layerIndex.end()) return found->second;
    Layer layer;
    layer.name = name;
    // ByLayer: the drawing's layer, else the standard's.
    const DrawingLayer* own = FindLayer(m_layers, name);
    const CLayerDef::LayerItem* standard = m_view.Layer(name);
    // Colour and line type fall back separately: a layer of the drawing with a usable colour but
    // no line type takes its line type from the standard. With a colour in neither, the stroke
    // keeps its default.
    unsigned rgb = 0;
    if (own && LayerColour(*own, rgb)) {
        layer.stroke.neutral = false;
        layer.stroke.rgb = rgb;
    } else if (standard && PaletteColour(ValuesOf("layers", "Color"), standard->Color)) {
        layer.stroke.neutral = false;
        layer.stroke.rgb = ColourRgb(standard->Color);
    }
    if (own && !own->lineType.empty())
        layer.lineType = own->lineType;
    else if (standard)
        layer.lineType = standard->LineType.c_str();
    // A line type without a known dash pattern is drawn solid, while its name is kept for the
    // toggle's title.
    const char* dashes = report::DashArray(layer.lineType);
    layer.stroke.dashes = dashes ? dashes : "";
    m_layerList.push_back(std::move(layer));
    m_layerIndex.emplace(name, m_layerList.size() - 1);
    return m_layerList.size() - 1;
}

// Starts from the layer's stroke and replaces only what the entity sets itself. A true colour goes
// before the colour number; 256 keeps the layer's colour, 1 to 255 take the palette's unless
// marked unknown, and other numbers, such as 0, turn neutral.
Stroke Plan::StrokeOf(const DrawingEntity& entity, const Layer& layer) const {
    Stroke stroke = layer.stroke;
    if (entity.trueColour) {
        stroke.neutral = false;
        stroke.rgb = entity.rgb & 0xffffffu;
    } else if (entity.colour != 256) {
        const bool known =
            entity.colour >= 1 && entity.colour <= 255 && entity.colourUnknown.empty();
        stroke.neutral = !known;
        // One fixed value for unknown colours, so that strokes drawn in the same grey are not set
        // apart as group keys by an rgb nobody sees.
        stroke.rgb = known ? ColourRgb(entity.colour) : 0;
    }
    // A line type taken from the block is drawn solid rather than with the layer's dashes. An
    // empty one, or the layer's, leaves the dashes as they are.
    if (LineTypeFollows(entity.lineType, Follows::Block)) {
        stroke.dashes = "";
    } else if (!entity.lineType.empty() && !LineTypeFollows(entity.lineType, Follows::Layer)) {
        const char* dashes = report::DashArray(entity.lineType);
        stroke.dashes = dashes ? dashes : "";
    }
    return stroke;
}

void Plan::Extend(const Shape& figure, std::size_t fromPoint) {
    for (std::size_t i = fromPoint; i + 1 < figure.xy.size(); i += 2) {
        const double x = figure.xy[i], y = figure.xy[i + 1];
        // The first point sets all four bounds; starting from zero would stretch the plan of a
        // drawing that lies around 500000 all the way to the origin.
        if (!m_any) {
            m_minX = m_maxX = x;
            m_minY = m_maxY = y;
            m_any = true;
        }
        m_minX = std::min(m_minX, x);
        m_maxX = std::max(m_maxX, x);
        m_minY = std::min(m_minY, y);
        m_maxY = std::max(m_maxY, y);
    }
}

// A null worst means that the entity has no finding. The result is npos both for an entity merged
// into a group and for one with nothing to draw.
std::size_t Plan::Add(const DrawingEntity& entity, const Severity* worst) {
    // Cleared, not made anew, so that its memory serves the next entity.
    m_scratch.xy.clear();
    m_scratch.parts.clear();
    if (entity.geometry) {
        AddParts(entity.geometry.get(), m_scratch);
    } else {
        const std::unique_ptr<OGRGeometry> figure = drawing::Figure(entity);
        AddParts(figure.get(), m_scratch);
    }
    // Leaves before the layer is looked up, so that an entity without a usable point neither makes
    // an empty layer nor counts as drawn.
    if (m_scratch.parts.empty()) return npos;
    Extend(m_scratch, 0);
    const std::size_t l = LayerOf(entity.layer);
    Layer& layer = m_layerList[l];
    ++layer.drawn;
    const Stroke stroke = StrokeOf(entity, layer);
    const bool dots = AllDots(m_scratch, 0);
    // Two numbers make a point, and a mark's points count twice because WriteSvg writes its figure
    // twice, in the halo and as a path of its own: 4 points add 8 for a mark and 4 otherwise.
    m_points += m_scratch.xy.size() / (worst ? 1 : 2);
    if (worst) {
        Mark mark;
        mark.stroke = stroke;
        mark.severity = *worst;
        mark.handle = entity.handle;
        mark.dots = dots;
        mark.figure = m_scratch;
        m_marks.push_back(std::move(mark));
        layer.marks.push_back(m_marks.size() - 1);
        return m_marks.size() - 1;
    }
    // The layer is part of the key so that a toggle can hide its groups whole, and dots because
    // the class that widens them applies to an entire path.
    const auto key = std::make_tuple(l, stroke, dots);
    auto found = m_groupIndex.find(key);
    if (found == m_groupIndex.end()) {
        Group group;
        group.stroke = stroke;
        group.dots = dots;
        m_groups.push_back(std::move(group));
        layer.groups.push_back(m_groups.size() - 1);
        found = m_groupIndex.emplace(key, m_groups.size() - 1).first;
    }
    AppendFigure(m_groups[found->second].figure, m_scratch);
    return npos;
}

void Plan::WriteToggles(report::Markup& html) const {
    for (const Layer& layer : m_layerList) {
        html.Raw("<label title=\"");
        html.Number(layer.drawn);
        html.Raw(layer.drawn == 1 ? " entity" : " entities");
        if (!layer.lineType.empty()) {
            html.Raw(", ");
            html.Text(layer.lineType);
        }
        // Has to be the same text as the group's data-layer in WriteSvg, since the script pairs
        // toggle and group by comparing the two.
        html.Raw("\"><input type=\"checkbox\" class=\"layer-toggle\" data-layer=\"");
        html.Text(layer.name);
        html.Raw(
            "\" checked><svg class=\"swatch\" viewBox=\"0 0 24 8\" aria-hidden=\"true\">"
            "<line x1=\"1\" y1=\"4\" x2=\"23\" y2=\"4\"");
        StrokeAttributes(html, layer.stroke);
        html.Raw("/></svg><span>");
        html.Text(layer.name);
        html.Raw("</span></label>");
    }
}

void Plan::WriteSvg(report::Markup& html) const {
    Mapping mapping;
    // The longer side sets one scale for both directions, which keeps the proportions. A drawing
    // of 200 by 100 has a half span of 100 and a scale of 10000, so w is 1000000 and h 500000.
    const double halfSpan = std::max(m_maxX * 0.5 - m_minX * 0.5, m_maxY * 0.5 - m_minY * 0.5);
    mapping.minX = m_minX;
    mapping.maxY = m_maxY;
    mapping.scale = halfSpan > 0 ? kPlanUnits / halfSpan : 1;
    // Dividing by a minute span can give infinity, which is replaced like the zero span of a
    // single point.
    if (!std::isfinite(mapping.scale)) mapping.scale = 1;
    // At least 1 each, so that a drawing that is one level line still has a height.
    const long long w = std::max<long long>(mapping.X(m_maxX), 1);
    const long long h = std::max<long long>(mapping.Y(m_minY), 1);
    // A margin, so that what lies on the edge is drawn whole.
    const long long margin = std::max(w, h) / 50 + 1;
    // Blanks between the numbers, as a reader of the attribute expects them.
    std::string view;
    // With w = 1000000 and h = 500000 the margin is 20001 and the view box "-20001 -20001 1040002
    // 540002". The same text goes into data-home, from which the script resets the view after
    // viewBox has changed.
    for (const long long n : {-margin, -margin, w + 2 * margin, h + 2 * margin}) {
        if (!view.empty()) view += ' ';
        Int(view, n, false);
    }
    html.Raw("<svg class=\"plan\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"");
    html.Raw(view);
    html.Raw("\" data-home=\"");
    html.Raw(view);
    html.Raw("\" preserveAspectRatio=\"xMidYMid meet\" role=\"img\" aria-label=\"plan\">");
    for (const Layer& layer : m_layerList) {
        html.Raw("<g class=\"layer\" data-layer=\"");
        html.Text(layer.name);
        html.Raw("\">");
        for (const std::size_t g : layer.groups) {
            const Group& group = m_groups[g];
            html.Raw(group.dots ? "<path class=\"dots\"" : "<path");
            StrokeAttributes(html, group.stroke);
            html.Raw(" d=\"");
            PathData data(mapping);
            data.Add(group.figure);
            html.Raw(data.Text());
            html.Raw("\"/>");
        }
        // Under the entities with a finding, their outlines and the dots that mark them, one
        // path a severity; above, each entity as an element of its own.
        PathData halos[3] = {PathData(mapping), PathData(mapping), PathData(mapping)};
        // One slot for each severity, indexed by its number, so the values of Severity must stay
        // within 0 to 2.
        std::string dots[3];
        for (const std::size_t m : layer.marks) {
            const Mark& mark = m_marks[m];
            const int severity = static_cast<int>(mark.severity);
            halos[severity].Add(mark.figure);
            // The dot goes to the middle of the entity's bounds, which for an L-shaped line lies
            // off the line itself.
            long long minX = 0, minY = 0, maxX = 0, maxY = 0;
            for (std::size_t i = 0; i + 1 < mark.figure.xy.size(); i += 2) {
                const long long x = mapping.X(mark.figure.xy[i]),
                                y = mapping.Y(mark.figure.xy[i + 1]);
                if (i == 0) {
                    minX = maxX = x;
                    minY = maxY = y;
                }
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
            dots[severity] += 'M';
            Int(dots[severity], (minX + maxX) / 2, false);
            Int(dots[severity], (minY + maxY) / 2, true);
            dots[severity] += "h0";
        }
        // SVG paints in document order, so counting down puts the severity numbered 0 on top where
        // halos overlap.
        for (int severity = 2; severity >= 0; --severity) {
            // Each mark adds a dot to its severity, so no dots means no halo either.
            if (dots[severity].empty()) continue;
            const char* name = SeverityClass(static_cast<Severity>(severity));
            html.Raw("<path class=\"halo ");
            html.Raw(name);
            html.Raw("\" d=\"");
            html.Raw(halos[severity].Text());
            html.Raw("\"/><path class=\"mark ");
            html.Raw(name);
            html.Raw("\" d=\"");
            html.Raw(dots[severity]);
            html.Raw("\"/>");
        }
        for (const std::size_t m : layer.marks) {
            const Mark& mark = m_marks[m];
            PathData data(mapping);
            data.Add(mark.figure);
            html.Raw(mark.dots ? "<path class=\"finding dots " : "<path class=\"finding ");
            html.Raw(SeverityClass(mark.severity));
            html.Raw("\" data-handle=\"");
            html.Text(mark.handle);
            html.Raw("\" data-mark=\"");
            // The index runs over the marks of the whole plan, not of the layer, so it is unique
            // within the drawing's section, where the script looks it up.
            html.Number(m);
            html.Raw("\"");
            StrokeAttributes(html, mark.stroke);
            html.Raw(" d=\"");
            html.Raw(data.Text());
            html.Raw("\"/>");
        }
        html.Raw("</g>");
    }
    html.Raw("</svg>");
}

}  // namespace cadxmlcfg::tools::drawing::page
