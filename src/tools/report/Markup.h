#pragma once

// The text of a page as it is written, front to back: markup, escaped text, numbers, links, cells
// and the big tables that come in chunks.

#include <charconv>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace cadxmlcfg::tools {
namespace report {

/// A page's markup being written.
class Markup {
  public:
    /// Markup as it stands.
    void Raw(std::string_view markup) { m_out.append(markup); }
    /// Text, escaped: it reads as itself in element content and in a quoted attribute value.
    void Text(std::string_view text);
    /// A text the search box matches: escaped, its ASCII letters in lower case (the script folds
    /// what is typed alike).
    void SearchKey(std::string_view text);
    /// A whole number in decimals.
    template <class Integer>
    void Number(Integer n) {
        char buffer[24];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, n).ptr;
        m_out.append(buffer, static_cast<std::size_t>(end - buffer));
    }
    /// The start of a link to the element of that id, closed by "</a>".
    void LinkTo(std::string_view id);
    /// A table cell that spans span rows (those of a record's nested records), of class cls
    /// when given.
    void Cell(std::size_t span, const char* cls = nullptr);

    /// Big tables come in chunks of about 600 rows, each a table with its own headings, which
    /// headings writes. A chunk's class c0 to c9 says how many rows it has, by 64: the browser
    /// lays out one of 64 rows or more only when it comes into view, and sizes it by its class
    /// until then.
    void StartChunks(std::function<void()> headings);
    /// Before a record of rows rows; true when it begins a new chunk.
    bool ChunkRow(std::size_t rows);
    /// Closes the last chunk.
    void EndChunks();

    void Reserve(std::size_t bytes) { m_out.reserve(bytes); }
    std::size_t Size() const { return m_out.size(); }
    /// What was written, leaving the markup empty.
    std::string Take();

  private:
    std::string m_out;
    std::function<void()> m_chunkHeadings;
    std::size_t m_chunkRows = 0;
    std::size_t m_chunkClassAt = 0;  ///< where the open chunk's size class is written
    bool m_chunkOpen = false;
};

}  // namespace report
}  // namespace cadxmlcfg::tools
