#pragma once

// A text as an editor holds it, in UTF-8, by lines, with the places of the language server
// protocol (lines from 0, characters in UTF-16 code units) turned into byte offsets and back.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cadxmlcfg::tools::lsp {

struct Position {
    long line = 0;       ///< from 0
    long character = 0;  ///< UTF-16 code units from the start of the line
};

struct Range {
    Position start, end;
};

class Text {
  public:
    Text() : Text(std::string()) {}
    explicit Text(std::string utf8);

    const std::string& Utf8() const { return m_text; }
    /// How many lines it has (a text without a line end has one).
    long LineCount() const { return static_cast<long>(m_starts.size()); }
    /// Line n, counted from 1 as the checker counts, without its line end; empty past the end.
    std::string_view Line(long n) const;
    /// The byte offset of the start of line n (from 1); the end of the text past the end.
    std::size_t LineStart(long n) const;

    /// The byte offset of a position, clamped to its line (and to the text).
    std::size_t Offset(Position p) const;
    /// The position of a byte offset.
    Position At(std::size_t offset) const;
    /// The position of column column (from 1; 0 for the line's start) of line n (from 1), as the
    /// checker places findings: columns count characters, as the XML reader counts them.
    Position At(long n, long column) const;
    /// The range of bytes [from, to).
    Range Span(std::size_t from, std::size_t to) const { return {At(from), At(to)}; }

  private:
    std::string m_text;
    std::vector<std::size_t> m_starts;  ///< of each line
};

}  // namespace cadxmlcfg::tools::lsp
