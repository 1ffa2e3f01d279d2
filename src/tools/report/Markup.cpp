/*
 * Collects the page's markup in one growing string and cuts long tables into chunks. StartChunks
 * stores the headings, ChunkRow is called ahead of each group of rows and opens or changes tables
 * as needed, and EndChunks closes the last one. Take hands the string over.
 */
#include "tools/report/Markup.h"

#include <algorithm>
#include <utility>

#include "tools/report/Html.h"
#include "tools/text/Ascii.h"

namespace cadxmlcfg::tools {
namespace report {

namespace {
constexpr std::size_t kChunkRows = 600;
}  // namespace

void Markup::Text(std::string_view text) { AppendEscaped(m_out, text); }

void Markup::SearchKey(std::string_view text) { AppendEscaped(m_out, LowerAscii(text)); }

void Markup::LinkTo(std::string_view id) {
    Raw("<a href=\"#");
    Raw(id);
    Raw("\">");
}

void Markup::Cell(std::size_t span, const char* cls) {
    Raw("<td");
    if (cls) {
        Raw(" class=\"");
        Raw(cls);
        Raw("\"");
    }
    if (span > 1) {
        Raw(" rowspan=\"");
        Number(span);
        Raw("\"");
    }
    Raw(">");
}

void Markup::StartChunks(std::function<void()> headings) {
    m_chunkHeadings = std::move(headings);
    m_chunkRows = 0;
    m_chunkOpen = false;
}

bool Markup::ChunkRow(std::size_t rows) {
    bool opened = false;
    // Tested before the new rows are added, so a group stays whole and a chunk may pass the limit:
    // 599 rows plus a group of 50 make 649.
    if (m_chunkOpen && m_chunkRows >= kChunkRows) EndChunks();
    if (!m_chunkOpen) {
        // Its size class, a digit written once the chunk is complete.
        Raw("<div class=\"chunk c");
        // An offset rather than a pointer, because the string may move as it grows.
        m_chunkClassAt = m_out.size();
        Raw("0\"><table class=\"records\">");
        m_chunkHeadings();
        m_chunkOpen = opened = true;
    }
    m_chunkRows += rows;
    return opened;
}

void Markup::EndChunks() {
    // If no row was announced, no table was opened and nothing is written.
    if (m_chunkOpen) {
        // One step per 64 rows, capped at 9 so that it stays a single digit: 130 rows give 2, and
        // 576 or more give 9.
        m_out[m_chunkClassAt] = static_cast<char>('0' + std::min<std::size_t>(9, m_chunkRows / 64));
        Raw("</table></div>\n");
    }
    m_chunkOpen = false;
    m_chunkRows = 0;
}

std::string Markup::Take() {
    std::string out;
    // The swap leaves the writer empty and avoids copying the page.
    out.swap(m_out);
    return out;
}

}  // namespace report
}  // namespace cadxmlcfg::tools
