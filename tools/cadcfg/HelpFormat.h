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

/// Text wrapped at width, line by line. A wrapped line goes on under its own words: below the
/// second column of a line that has one (text after a run of two blanks, as in "  name  what"),
/// else at the line's own indent. Widths count characters, not bytes.
std::string Wrap(const std::string& text, std::size_t width);
/// One line wrapped at width, its wrapped part indented by hang.
std::string WrapHanging(const std::string& line, std::size_t width, std::size_t hang);

/// CLI11's formatter with every description, usage line and footer wrapped at width, and a
/// first column that leaves the descriptions room on a narrow terminal.
std::shared_ptr<CLI::Formatter> HelpFormatter(std::size_t width);

}  // namespace cadcfg
