/*
 * Turns the colour numbers, line type names and line weights of a standard into values a page can
 * show: RGB numbers, SVG dash patterns and short texts. The three public functions are
 * independent, keep no state and answer from fixed tables or arithmetic. A colour or line type
 * they do not know gives -1 or nullptr, which the caller has to test for.
 */
#include "Palette.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace cadcfg {
namespace report {

namespace {

// A hue (degrees), a share of grey and a brightness as 0xRRGGBB: the largest channel is value,
// the smallest value * (1 - saturation).
long FromHsv(double hue, double saturation, double value) {
    // Hue 30 at full saturation and value 255 gives sector 0.5, so i is 0, f is 0.5 and rising is
    // 127.5; the result is 0xFF7F00.
    const double top = value, bottom = value * (1.0 - saturation);
    const double sector = hue / 60.0;
    // The remainder wraps hue 360 back to sector 0. Hues have to be 0 or more; AciRgb passes 0 to
    // 345.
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
    // The small addition keeps a product that should be whole, such as 255 * 2/3 = 170, from
    // dropping to 169 through rounding error.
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
    // What is left here is 0 and below or 256 and above, which includes kByBlock and kByLayer.
    if (index < 10 || index > 249) return -1;
    // Ten shades of each hue, 15 degrees apart: five brightnesses, each pure (even numbers) and
    // pale (odd numbers, a third of the way to grey).
    static const double brightness[] = {255, 189, 129, 104, 79};
    // Index 137 has shade 7, so it is pale with brightness 104, and integer division gives hue 12
    // * 15 = 180; the result is 0x456868.
    const long shade = index % 10;
    return FromHsv(static_cast<double>((index - 10) / 10) * 15.0, shade % 2 ? 1.0 / 3.0 : 1.0,
                   brightness[shade / 2]);
}

const char* DashArray(std::string_view lineType) {
    struct Pattern {
        const char* name;
        const char* dashes;  // at the base size
    };
    // The "2" names halve the lengths of the base pattern and the "X2" names double them. A dash
    // of length 0 is a dot, which SVG paints only with round or square line caps.
    static const Pattern patterns[] = {
        {"CONTINUOUS", ""},
        {"DASHED", "12 6"},
        {"HIDDEN", "6 3"},
        {"CENTER", "24 4 6 4"},
        {"PHANTOM", "24 4 4 4 4 4"},
        {"DOT", "0 4"},
        {"DASHDOT", "12 4 0 4"},
        {"DIVIDE", "12 4 0 4 0 4"},
        {"BORDER", "12 4 12 4 0 4"},
        {"DASHED2", "6 3"},
        {"HIDDEN2", "3 1.5"},
        {"CENTER2", "12 2 3 2"},
        {"PHANTOM2", "12 2 2 2 2 2"},
        {"DOT2", "0 2"},
        {"DASHDOT2", "6 2 0 2"},
        {"DIVIDE2", "6 2 0 2 0 2"},
        {"BORDER2", "6 2 6 2 0 2"},
        {"DASHEDX2", "24 12"},
        {"HIDDENX2", "12 6"},
        {"CENTERX2", "48 8 12 8"},
        {"PHANTOMX2", "48 8 8 8 8 8"},
        {"DOTX2", "0 8"},
        {"DASHDOTX2", "24 8 0 8"},
        {"DIVIDEX2", "24 8 0 8 0 8"},
        {"BORDERX2", "24 8 24 8 0 8"},
    };
    for (const Pattern& p : patterns) {
        // Equal lengths keep p.name[i] in range and stop DASHED from matching DASHED2.
        if (std::strlen(p.name) != lineType.size()) continue;
        bool same = true;
        for (std::size_t i = 0; same && i < lineType.size(); ++i) {
            char c = lineType[i];
            // Folds ASCII letters only, whatever the locale, so the names in the table have to be
            // upper case.
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            same = c == p.name[i];
        }
        if (same) return p.dashes;
    }
    return nullptr;
}

std::string LineWeightText(long weight) {
    switch (weight) {
        case -1:
            return "ByLayer";
        case -2:
            return "ByBlock";
        case -3:
            return "default";
        default:
            break;
    }
    // Other negative numbers are shown as they are, since / and % would put a minus sign in both
    // parts.
    if (weight < 0) return std::to_string(weight);
    char text[48];
    // Two padded digits keep small weights right: 5 gives "0.05 mm" and 211 gives "2.11 mm".
    std::snprintf(text, sizeof text, "%ld.%02ld mm", weight / 100, weight % 100);
    return text;
}

}  // namespace report
}  // namespace cadcfg
