#pragma once

// How a drawing shows a colour number, a line type and a line weight of the standard.

#include <string>
#include <string_view>

namespace cadcfg {
namespace report {

/// The AutoCAD colour index numbers that are not colours of their own.
constexpr long kByBlock = 0;
constexpr long kByLayer = 256;

/// The RGB (0xRRGGBB) of AutoCAD colour index 1 to 255 on a light background, as the standard
/// palette has it: 1-9 the named colours, 10-249 twenty-four hues of ten shades each, 250-255
/// greys. Colour 7 is white on dark backgrounds and black on light ones; this answers white. -1
/// for every other number.
long AciRgb(long index);

/// The SVG stroke-dasharray that draws a line type, for the line types every CAD application
/// ships (CONTINUOUS, DASHED, HIDDEN, CENTER, PHANTOM, DOT, DASHDOT, DIVIDE, BORDER and their "2"
/// and "X2" sizes, names compared ignoring letter case): "" for a solid line, nullptr for a
/// name it does not know (drawn solid, with its name).
const char* DashArray(std::string_view lineType);

/// A line weight in hundredths of a millimetre as people read it ("0.30 mm"), or -1 ByLayer,
/// -2 ByBlock, -3 the default weight.
std::string LineWeightText(long weight);

}  // namespace report
}  // namespace cadcfg
