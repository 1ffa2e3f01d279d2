#include "tools/lsp/Text.h"

#include <algorithm>

namespace cadxmlcfg::tools::lsp {

namespace {

// UTF-16 code units of the UTF-8 sequence that starts with lead (a stray byte counts as one).
long Units(unsigned char lead) { return lead >= 0xF0 ? 2 : 1; }

bool Continues(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

Text::Text(std::string utf8) : m_text(std::move(utf8)) {
    m_starts.push_back(0);
    for (std::size_t i = 0; i < m_text.size(); ++i) {
        if (m_text[i] == '\n') {
            m_starts.push_back(i + 1);
        } else if (m_text[i] == '\r') {
            if (i + 1 < m_text.size() && m_text[i + 1] == '\n') ++i;
            m_starts.push_back(i + 1);
        }
    }
}

std::size_t Text::LineStart(long n) const {
    if (n < 1) return 0;
    if (n > LineCount()) return m_text.size();
    return m_starts[static_cast<std::size_t>(n - 1)];
}

std::string_view Text::Line(long n) const {
    if (n < 1 || n > LineCount()) return {};
    const std::size_t from = LineStart(n);
    std::size_t to = n < LineCount() ? LineStart(n + 1) : m_text.size();
    while (to > from && (m_text[to - 1] == '\n' || m_text[to - 1] == '\r')) --to;
    return std::string_view(m_text).substr(from, to - from);
}

std::size_t Text::Offset(Position p) const {
    if (p.line < 0) return 0;
    if (p.line >= LineCount()) return m_text.size();
    const std::string_view line = Line(p.line + 1);
    const std::size_t start = LineStart(p.line + 1);
    long units = 0;
    std::size_t i = 0;
    while (i < line.size() && units < p.character) {
        units += Units(static_cast<unsigned char>(line[i]));
        ++i;
        while (i < line.size() && Continues(static_cast<unsigned char>(line[i]))) ++i;
    }
    return start + i;
}

Position Text::At(std::size_t offset) const {
    offset = std::min(offset, m_text.size());
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), offset);
    const std::size_t index = static_cast<std::size_t>(after - m_starts.begin()) - 1;
    Position p{static_cast<long>(index), 0};
    const std::string_view line = Line(p.line + 1);
    const std::size_t start = m_starts[index];
    const std::size_t end = std::min(offset - start, line.size());
    for (std::size_t i = 0; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (!Continues(c)) p.character += Units(c);
    }
    return p;
}

Position Text::At(long n, long column) const {
    if (n < 1) return {0, 0};
    const std::string_view line = Line(n);
    std::size_t i = 0;
    for (long skipped = 1; skipped < column && i < line.size(); ++skipped) {
        ++i;
        while (i < line.size() && Continues(static_cast<unsigned char>(line[i]))) ++i;
    }
    return At(LineStart(n) + i);
}

}  // namespace cadxmlcfg::tools::lsp
