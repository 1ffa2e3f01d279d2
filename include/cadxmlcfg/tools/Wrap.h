#pragma once

// Text for a terminal or a file of a given width, as the tool's help, `describe` and the
// comments of a new standard are wrapped.

#include <cadxmlcfg/tools/Export.h>
#include <cstddef>
#include <string>

namespace cadxmlcfg::tools {

/// Text wrapped at width, line by line. A wrapped line goes on under its own words: below the
/// second column of a line that has one (text after a run of two blanks, as in "  name  what"),
/// else at the line's own indent. Widths count characters, not bytes.
CADXMLCFG_TOOLS_API std::string Wrap(const std::string& text, std::size_t width);
/// One line wrapped at width, its wrapped part indented by hang.
CADXMLCFG_TOOLS_API std::string WrapHanging(const std::string& line, std::size_t width,
                                            std::size_t hang);

}  // namespace cadxmlcfg::tools
