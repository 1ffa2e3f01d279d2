/*
 * Answers how colour numbers, line types and line weights look. AciRgb takes a colour from fixed
 * tables or, for the hues, computes it with FromHsv. The line functions look up their terms in the
 * vocabularies of the layers description, and a term missing there gets a fallback.
 */
#include "tools/report/Palette.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace cadxmlcfg::tools {
namespace report {

namespace {

// A hue (degrees), a share of grey and a brightness as 0xRRGGBB: the largest channel is value,
// the smallest value * (1 - saturation).
long FromHsv(double hue, double saturation, double value) {
    const double top = value, bottom = value * (1.0 - saturation);
    const double sector = hue / 60.0;
    // The hue circle has six arcs of 60 degrees. In each, one channel holds top, one holds bottom
    // and the third moves between them by f. Hue 30, fully saturated at 255: i = 0, f = 0.5,
    // rising = 127.5, so 0xFF7F00.
    const int i = static_cast<int>(sector) % 6;
    const double f = sector - std::floor(sector);
    const double rising = bottom + (top - bottom) * f, falling = top - (top - bottom) * f;
    double r = 0, g = 0, b = 0;
    switch (i) {
        case 0:
            r = top, g = rising, b = bottom;
            break;
        case 1:
            r = falling, g = top, b = bottom;
            break;
        case 2:
            r = bottom, g = top, b = rising;
            break;
        case 3:
            r = bottom, g = falling, b = top;
            break;
        case 4:
            r = rising, g = bottom, b = top;
            break;
        default:
            r = top, g = bottom, b = falling;
            break;
    }
    // Channels are cut down, not rounded; the tiny addition keeps a product that lands just below
    // a whole number from losing one.
    const auto channel = [](double c) { return static_cast<long>(std::floor(c + 1e-9)); };
    return channel(r) << 16 | channel(g) << 8 | channel(b);
}

}  // namespace

long AciRgb(long index) {
    static const long named[] = {0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF,
                                 0xFF00FF, 0xFFFFFF, 0x808080, 0xC0C0C0};
    static const long greys[] = {0x333333, 0x505050, 0x696969, 0x828282, 0xBEBEBE, 0xFFFFFF};
    if (index >= 1 && index <= 9) return named[index - 1];
    if (index >= 250 && index <= 255) return greys[index - 250];
    // 1 to 9 and 250 to 255 have returned already, so this catches 0, negative numbers and those
    // from 256 up.
    if (index < 10 || index > 249) return -1;
    // Ten shades of each hue, 15 degrees apart: five brightnesses, each pure (even numbers) and
    // pale (odd numbers, a third of the way to grey).
    static const double brightness[] = {255, 189, 129, 104, 79};
    // Index 35: (35 - 10) / 10 = 2 gives hue 30; shade 5 is pale with brightness 129, so the
    // channels are 129, 107.5 and 86, which is 0x816B56.
    const long shade = index % 10;
    return FromHsv(static_cast<double>((index - 10) / 10) * 15.0, shade % 2 ? 1.0 / 3.0 : 1.0,
                   brightness[shade / 2]);
}

const cadxmlcfg::ValueDescription& LineTypes() {
    // Nothing is tested for null: the descriptions must keep a layers file whose LineType field
    // has a vocabulary.
    return *cadxmlcfg::FindDescription("layers")->Field("LineType")->values;
}

const char* DashArray(std::string_view lineType) {
    const cadxmlcfg::ValueTerm* term = LineTypes().Term(std::string(lineType));
    return term ? term->dashes : nullptr;
}

std::string LineWeightText(long weight) {
    const cadxmlcfg::ValueDescription& weights =
        *cadxmlcfg::FindDescription("layers")->Field("LineWidth")->values;
    const cadxmlcfg::ValueTerm* term = weights.Term(std::to_string(weight));
    if (term && term->label) return term->label;
    // The remainder of a negative weight would carry its own sign into the decimals, so it stays a
    // bare number. Below, 5 becomes 0.05 mm and 211 becomes 2.11 mm.
    if (weight < 0) return std::to_string(weight);
    char text[48];
    std::snprintf(text, sizeof text, "%ld.%02ld mm", weight / 100, weight % 100);
    return text;
}

}  // namespace report
}  // namespace cadxmlcfg::tools
