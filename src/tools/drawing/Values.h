#pragma once

// What the values of a field of the standard mean to the drawing features, as the descriptions
// say: what the check of a drawing judges by and what its page draws by.

#include <string>

#include <cadxmlcfg/core/Description.h>

namespace cadxmlcfg::tools::drawing {

/// The values of a field of a file (the file by its short name, "entities"); none when the
/// descriptions give it no values.
const cadxmlcfg::ValueDescription& ValuesOf(const char* file, const char* field);
/// Whether a colour number, line type or weight stands for its layer's, or its block's.
bool FollowsOf(const cadxmlcfg::ValueDescription& values, const std::string& text,
               cadxmlcfg::ValueTerm::Follows whose);
/// A colour number of the palette, which GDAL renders as a colour of its own.
bool PaletteColour(const cadxmlcfg::ValueDescription& values, long n);

}  // namespace cadxmlcfg::tools::drawing
