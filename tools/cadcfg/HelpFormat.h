#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace CLI {
class Formatter;
}

namespace cadcfg {

/// The width to write for: the terminal's when standard output is one, else $COLUMNS when it
/// is a number, else 80; never under 40.
std::size_t OutputWidth();

/// CLI11's formatter with every description, usage line and footer wrapped at width, and a
/// first column that leaves the descriptions room on a narrow terminal.
std::shared_ptr<CLI::Formatter> HelpFormatter(std::size_t width);

}  // namespace cadcfg
