#pragma once

// How a drawing shows a colour number, a line type and a line weight of the standard.

#include <string>
#include <string_view>

#include <cadxmlcfg/core/Description.h>

namespace cadxmlcfg::tools {
namespace report {

/// The RGB (0xRRGGBB) of AutoCAD colour index 1 to 255 on a light background, as the standard
/// palette has it: 1-9 the named colours, 10-249 twenty-four hues of ten shades each, 250-255
/// greys. Colour 7 is white on dark backgrounds and black on light ones; this answers white. -1
/// for every other number.
long AciRgb(long index);

/// The line types, as the descriptions know them.
const cadxmlcfg::ValueDescription& LineTypes();

/// The SVG stroke-dasharray that draws a line type the descriptions know (names compared
/// ignoring letter case): "" for a solid line, nullptr for a name they do not know (drawn solid,
/// with its name) and for ByLayer and ByBlock.
const char* DashArray(std::string_view lineType);

/// A line weight in hundredths of a millimetre as the descriptions show it ("0.30 mm",
/// "ByLayer"); one they do not know in millimetres all the same.
std::string LineWeightText(long weight);

}  // namespace report
}  // namespace cadxmlcfg::tools
