#pragma once

// An entity and a layer as the judgement takes them: the facts any producer gives, and what a
// reader of a drawing file knows beside them (where the file gives them, what it could not
// decode, the figure as GDAL gives it).

#include <memory>
#include <string>
#include <vector>

#include <cadxmlcfg/tools/Drawing.h>

class OGRGeometry;

namespace cadxmlcfg::tools::drawing {

/// A layer of the drawing's layer table.
struct DrawingLayer : LayerFacts {
    /// What is wrong with its name where the drawing's encoding refuses some of its bytes
    /// ("is not valid CP1252: ..."), or "".
    std::string undecodable;
};

/// The layer of that name (letter case ignored, as CAD programs compare layer names), or
/// nullptr.
const DrawingLayer* FindLayer(const std::vector<DrawingLayer>& layers, const std::string& name);

/// The colour number's red, green and blue as GDAL's DXF driver renders it (0xRRGGBB).
unsigned ColourRgb(int colour);
/// The first colour number of that rendering, or 0 when none has it (a true colour).
int ColourNumber(unsigned rgb);

/// The colour a layer gives, as red, green and blue; false when it gives none.
bool LayerColour(const LayerFacts& layer, unsigned& rgb);

/// One entity as the standard sees it.
struct DrawingEntity : EntityFacts {
    long line = 0;  ///< the DXF line where it begins; 0 when not known
    /// Why its colour is not known, where the reader knows better than the colour number
    /// (unless trueColour); "" otherwise.
    std::string colourUnknown;
    /// What of its texts the drawing's encoding does not decode (they come with `?` in place of
    /// the bytes it refuses), or "".
    std::string undecodable;
    /// The figure as GDAL gives it, which stands for coordinates and closed when set.
    std::unique_ptr<OGRGeometry> geometry;

    DrawingEntity();
    ~DrawingEntity();
    DrawingEntity(DrawingEntity&&) noexcept;
    DrawingEntity& operator=(DrawingEntity&&) noexcept;

    /// The value of a CAD attribute (its code compared ignoring letter case), or nullptr.
    const std::string* Value(const std::string& attributeCode) const;
};

/// The figure of the facts as GDAL holds one: nullptr for no point, a point, else a line
/// string (ending where it began when closed).
std::unique_ptr<OGRGeometry> Figure(const EntityFacts& entity);

}  // namespace cadxmlcfg::tools::drawing
