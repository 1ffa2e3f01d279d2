/*
 * Looks up layers and attribute values by name, settles a layer's colour, and turns an entity's
 * plain coordinates into a GDAL geometry. The lookups ignore letter case and give a pointer into
 * the caller's data, or nullptr. Figure builds a new geometry, which the caller owns.
 */
#include "tools/drawing/Entity.h"

#include <cpl_string.h>
#include <ogr_geometry.h>

namespace cadxmlcfg::tools::drawing {

// The first match wins. The pointer goes stale once the vector is changed or destroyed.
const DrawingLayer* FindLayer(const std::vector<DrawingLayer>& layers, const std::string& name) {
    for (const DrawingLayer& l : layers)
        if (EQUAL(l.name.c_str(), name.c_str())) return &l;
    return nullptr;
}

// A true colour goes before the colour number. Without one, rgb is written even when the number
// lies outside 1 to 255 and the result is false, so check the result before using it.
bool LayerColour(const LayerFacts& layer, unsigned& rgb) {
    if (layer.trueColour) {
        rgb = layer.rgb & 0xffffffu;
        return true;
    }
    rgb = ColourRgb(layer.colour);
    return layer.colour >= 1 && layer.colour <= 255;
}

// Defaulted here and not in the header, where OGRGeometry is only declared: the unique_ptr needs
// the complete type to delete it.
DrawingEntity::DrawingEntity() = default;
DrawingEntity::~DrawingEntity() = default;
DrawingEntity::DrawingEntity(DrawingEntity&&) noexcept = default;
DrawingEntity& DrawingEntity::operator=(DrawingEntity&&) noexcept = default;

const std::string* DrawingEntity::Value(const std::string& attributeCode) const {
    for (const auto& [code, value] : values)
        if (EQUAL(code.c_str(), attributeCode.c_str())) return &value;
    return nullptr;
}

std::unique_ptr<OGRGeometry> Figure(const EntityFacts& entity) {
    const std::vector<Point>& points = entity.coordinates;
    if (points.empty()) return nullptr;
    // One z other than 0 makes the whole figure 3D, so that no height is lost.
    bool flat = true;
    for (const Point& p : points) flat = flat && p.z == 0;
    if (points.size() == 1)
        return flat ? std::make_unique<OGRPoint>(points[0].x, points[0].y)
                    : std::make_unique<OGRPoint>(points[0].x, points[0].y, points[0].z);
    auto line = std::make_unique<OGRLineString>();
    std::vector<Point> path = points;
    // Closing compares x and y only. A closed (0,0), (4,0), (4,3) gets a fourth point (0,0); a
    // path that already returns to its start gets none.
    if (entity.closed && (path.front().x != path.back().x || path.front().y != path.back().y))
        path.push_back(path.front());
    for (const Point& p : path) {
        if (flat)
            line->addPoint(p.x, p.y);
        else
            line->addPoint(p.x, p.y, p.z);
    }
    return line;
}

}  // namespace cadxmlcfg::tools::drawing
