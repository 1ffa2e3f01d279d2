/*
 * Walks a DXF file as pairs of lines, a group code and its value, and hands out the entities of
 * its ENTITIES section one at a time. ReadLine serves lines from a buffer, ReadPair joins them
 * into pairs, TopLevel follows the sections, and Next gathers an entity up to the group 0 that
 * begins the following one. The state of the walk lives in m_at, which Tell and Seek save and
 * restore. Open comes first; Finish reads on to the end, so that a cut-off drawing is noticed. The
 * first problem stops the reading until a Seek.
 */
#include "tools/drawing/EntityScanner.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace cadxmlcfg::tools::drawing {

namespace {

// The size of one read. A line that fits is returned as a view into the buffer; a longer one takes
// the slower way through m_long.
constexpr std::size_t kBuffer = 256 * 1024;
// Longer lines are cut to this; no group of a drawing that GDAL reads is longer.
constexpr std::size_t kMaxLine = 64 * 1024;

void TrimRight(std::string& s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
}

std::string Trimmed(const std::string& s) {
    const std::size_t begin = s.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return std::string();
    const std::size_t end = s.find_last_not_of(" \t\r");
    return s.substr(begin, end - begin + 1);
}

// The group codes whose values are texts of the drawing's encoding.
bool TextCode(int code) {
    // 5 is left out of 1 to 9 because it holds the handle, a hexadecimal number and not a text.
    return (code >= 1 && code <= 9 && code != 5) || (code >= 300 && code <= 309) ||
           (code >= 410 && code <= 419) || (code >= 430 && code <= 439) ||
           (code >= 470 && code <= 479) || code == 999 || (code >= 1000 && code <= 1003);
}

}  // namespace

// Brings handles to one spelling so that they compare as strings: blanks and leading zeros go,
// letters become capitals. "001a0" gives "1A0"; a handle of zeros alone gives "".
std::string NormalHandle(const std::string& handle) {
    std::string out;
    for (unsigned char c : handle) {
        if (c == ' ' || c == '\t' || c == '\r' || (out.empty() && c == '0')) continue;
        out += static_cast<char>(std::toupper(c));
    }
    return out;
}

EntityScanner::EntityScanner() = default;
EntityScanner::~EntityScanner() {
    if (m_file) std::fclose(m_file);
}

// Binary mode keeps the byte offsets of Tell and Seek exact. Without an encoding the texts are
// checked as CP1252.
bool EntityScanner::Open(const std::string& path, const std::string& encoding) {
    m_file = std::fopen(path.c_str(), "rb");
    if (!m_file) return false;
    m_buffer.resize(kBuffer);
    m_decoder = std::make_unique<Decoder>(encoding.empty() ? "CP1252" : encoding);
    return true;
}

// The file itself is read ahead of the walk, so the offset is that of the buffer's start plus the
// position in it: 262144 and 100 give 262244.
EntityScanner::Mark EntityScanner::Tell() const {
    Mark mark = m_at;
    mark.offset = m_bufferOffset + static_cast<long long>(m_pos);
    return mark;
}

// The mark brings back the line number, the section and any pending pair. The buffer is emptied
// because its bytes belong to the old place, and the problem is cleared so that ReadPair reads
// again.
void EntityScanner::Seek(const Mark& mark) {
    m_at = mark;
    m_problem.clear();
    m_problemLine = 0;
    if (!m_file) return;
    std::fseek(m_file, static_cast<long>(mark.offset), SEEK_SET);
    m_bufferOffset = mark.offset;
    m_pos = m_end = 0;
    m_atEnd = false;
}

// The view points into the buffer or m_long and holds only until the next call, which may move or
// overwrite both.
bool EntityScanner::ReadLine(std::string_view& line) {
    if (!m_file) return false;
    for (;;) {
        const char* start = m_buffer.data() + m_pos;
        const std::size_t left = m_end - m_pos;
        const void* nl = std::memchr(start, '\n', left);
        // A last line without a line break still counts, but only once the file has no more bytes;
        // before that it may be just the start of a line.
        if (nl || (m_atEnd && left > 0)) {
            std::size_t n =
                nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - start) : left;
            m_pos += nl ? n + 1 : n;
            if (n > 0 && start[n - 1] == '\r') --n;
            line = std::string_view(start, std::min(n, kMaxLine));
            ++m_at.line;
            return true;
        }
        if (m_atEnd) return false;
        // Here m_pos is 0 and the buffer is full without a line break, so there is no room to read
        // more.
        if (left == m_buffer.size()) {
            // A line longer than the buffer: kept cut to its start, the rest passed over.
            m_long.assign(start, std::min(left, kMaxLine));
            // From here m_bufferOffset moves on by each block passed over, which keeps Tell right
            // after the long line.
            m_bufferOffset += static_cast<long long>(m_end);
            m_pos = m_end = 0;
            while (!m_atEnd) {
                m_end = std::fread(m_buffer.data(), 1, m_buffer.size(), m_file);
                m_atEnd = m_end == 0;
                const void* found = std::memchr(m_buffer.data(), '\n', m_end);
                if (found) {
                    m_pos = static_cast<std::size_t>(static_cast<const char*>(found) -
                                                     m_buffer.data()) +
                            1;
                    break;
                }
                m_bufferOffset += static_cast<long long>(m_end);
                m_end = 0;
            }
            line = m_long;
            ++m_at.line;
            return true;
        }
        // The start of a line at the end of the buffer moves to its front.
        std::memmove(m_buffer.data(), start, left);
        m_bufferOffset += static_cast<long long>(m_pos);
        m_pos = 0;
        m_end = left;
        const std::size_t got =
            std::fread(m_buffer.data() + left, 1, m_buffer.size() - left, m_file);
        m_end += got;
        // Only a read of no bytes marks the end; a short read just leads to another turn of the
        // loop.
        m_atEnd = got == 0;
    }
}

namespace {

// The group code of a line: an integer between blanks; false when it is none.
bool ParseCode(std::string_view line, int& code) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const bool negative = i < line.size() && line[i] == '-';
    if (negative) ++i;
    long value = 0;
    std::size_t digits = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i, ++digits)
        value = value * 10 + (line[i] - '0');
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    // No digits covers an empty line and a lone minus sign; text left after the trailing blanks,
    // as in "1 0", is refused too.
    if (digits == 0 || digits > 6 || i != line.size()) return false;
    code = static_cast<int>(negative ? -value : value);
    return true;
}

}  // namespace

bool EntityScanner::ReadPair() {
    // After a bad group code it is no longer known which lines are codes and which are values, so
    // nothing more is read.
    if (!m_problem.empty()) return false;
    std::string_view codeLine;
    if (!ReadLine(codeLine)) return false;
    if (!ParseCode(codeLine, m_at.code)) {
        SetProblem("line " + std::to_string(m_at.line) + " is no DXF group code (\"" +
                       Trimmed(std::string(codeLine.substr(0, 40))) +
                       "\"): the drawing is read no further",
                   m_at.line);
        return false;
    }
    // Reading the value may overwrite the buffer under codeLine, which is why the code is parsed
    // and quoted first. A code without a value line counts as the end of the file.
    if (!ReadLine(m_value)) return false;
    m_at.valueLine = m_at.line;
    // Copied for group 0 alone, because such a pair may be left pending past later reads or a
    // Seek, when m_value no longer holds. For other codes m_at.value is still that of an earlier
    // pair.
    if (m_at.code == 0) m_at.value = Trimmed(std::string(m_value));
    return true;
}

// The first problem is kept, since later ones mostly follow from it.
void EntityScanner::SetProblem(const std::string& problem, long line) {
    if (!m_problem.empty()) return;
    m_problem = problem;
    m_problemLine = line;
}

// The pairs outside the entities: sections open and close, and the file ends with EOF.
bool EntityScanner::TopLevel(bool stopAtEntities) {
    for (;;) {
        // A pair that Next left pending is taken before a new one is read.
        if (!m_at.have && !ReadPair()) {
            // A problem already set, such as a bad group code, explains the stop better than a
            // cut-off file does.
            if (m_problem.empty())
                SetProblem("the drawing ends at line " + std::to_string(m_at.line) +
                               (m_at.section.empty() ? std::string()
                                                     : ", inside its section " + m_at.section) +
                               ", before EOF: it was cut off",
                           m_at.line);
            m_at.eof = true;
            return false;
        }
        m_at.have = false;
        if (m_at.code != 0) {
            // A group 2 names the section only straight after SECTION's own pair or before the
            // next group 0; elsewhere it is ordinary content.
            if (m_at.expectName && m_at.code == 2) {
                m_at.section = Trimmed(std::string(m_value));
                m_at.expectName = false;
                if (stopAtEntities && m_at.section == "ENTITIES") {
                    m_at.inEntities = true;
                    return true;
                }
            }
            continue;
        }
        m_at.expectName = false;
        const bool ends = m_at.value == "EOF";
        // A section name still set at SECTION or EOF means that no ENDSEC came. The line given is
        // that of the group code, one above the value just read.
        if ((m_at.value == "SECTION" || ends) && !m_at.section.empty()) {
            SetProblem("section " + m_at.section + " has no ENDSEC: line " +
                           std::to_string(m_at.line - 1) + " " +
                           (ends ? "ends the drawing" : "begins another section"),
                       m_at.line - 1);
            m_at.eof = true;
            return false;
        }
        if (ends) {
            m_at.eof = true;
            return false;
        }
        if (m_at.value == "SECTION") {
            m_at.expectName = true;
            // Stands in until the name is read, so that a section without a name still counts as
            // open.
            m_at.section = "?";
        } else if (m_at.value == "ENDSEC") {
            m_at.section.clear();
        }
    }
}

void EntityScanner::CheckText(ScannedEntity& entity) {
    // ASCII texts, the bulk of many drawings, skip the decoder and the copy.
    if (!TextCode(m_at.code) || Ascii(m_value)) return;
    const std::string raw(m_value);
    if (m_decoder->Valid(raw)) return;
    // Every bad text is counted, but only the first is kept with its line and code, enough for one
    // finding.
    if (entity.badTexts++ == 0) {
        entity.badLine = m_at.valueLine;
        entity.badCode = m_at.code;
        entity.badRaw = raw;
    }
}

// Fills the entity with the next one of the section, or returns false when there is none left. The
// caller may pass the same object each time.
bool EntityScanner::Next(ScannedEntity& entity) {
    if (m_at.entitiesDone || m_at.eof) return false;
    if (!m_at.inEntities && !TopLevel(true)) {
        m_at.entitiesDone = true;
        return false;
    }
    for (;;) {
        if (!m_at.have && !ReadPair()) {
            m_at.entitiesDone = true;
            TopLevel(false);  // says where the file ends
            return false;
        }
        if (m_at.code == 0) break;
        m_at.have = false;  // a pair before the first entity: not one GDAL reads either
    }
    if (m_at.value == "ENDSEC" || m_at.value == "SECTION" || m_at.value == "EOF") {
        m_at.entitiesDone = true;
        m_at.inEntities = false;
        if (m_at.value == "ENDSEC") {
            m_at.have = false;
            // The name has to go with its ENDSEC, or TopLevel would report the section as unclosed
            // at the next SECTION or EOF.
            m_at.section.clear();
        }
        return false;
    }

    // Each field is set anew, so nothing of the entity before it in a reused object carries over.
    entity.type = m_at.value;
    entity.handle.clear();
    entity.line = m_at.line - 1;
    entity.colourGiven = entity.trueColourGiven = false;
    // 256 is DXF's ByLayer, which holds for an entity without a group 62.
    entity.colour = 256;
    entity.trueColour = 0;
    entity.linetype.clear();
    entity.layer.clear();
    entity.blockName.clear();
    entity.attributeTags.clear();
    entity.badTexts = 0;
    entity.badLine = 0;
    entity.badCode = 0;
    entity.badRaw.clear();
    m_at.have = false;
    const bool insert = entity.type == "INSERT";
    // Whose pairs are being read: the entity's own, those of an ATTRIB, or those of a VERTEX or
    // SEQEND. Children have layers, colours and handles too, which must not be taken for the
    // entity's.
    enum { Own, Attrib, OtherChild } part = Own;
    bool tagPending = false;
    for (;;) {
        if (!ReadPair()) {
            // The entity as far as the file goes; the walk says where it ends.
            m_at.entitiesDone = true;
            TopLevel(false);
            return true;
        }
        const int code = m_at.code;
        if (code == 0) {
            if (m_at.value == "ATTRIB" || m_at.value == "VERTEX" || m_at.value == "SEQEND") {
                part = m_at.value == "ATTRIB" ? Attrib : OtherChild;
                if (part == Attrib) {
                    // Every ATTRIB adds an entry, even one that never gives a tag, so the list
                    // keeps the order and number of the attributes.
                    entity.attributeTags.emplace_back();
                    tagPending = true;
                }
                continue;
            }
            // This group 0 begins the next entity or ends the section; it is left pending for the
            // next call.
            m_at.have = true;
            return true;
        }
        // Comes before the children are skipped, so that undecodable texts in them count as the
        // entity's.
        CheckText(entity);
        if (part == Attrib) {
            if (code == 2 && tagPending) {
                entity.attributeTags.back() = m_value;
                tagPending = false;
            }
            continue;
        }
        if (part != Own) continue;
        switch (code) {
            case 5:
                if (entity.handle.empty()) entity.handle = NormalHandle(std::string(m_value));
                break;
            case 8:
                if (entity.layer.empty()) {
                    entity.layer = m_value;
                    TrimRight(entity.layer);
                }
                break;
            case 62:
                // The first colour wins. A flag tells whether one was given, because no number, 0
                // and 256 included, could serve as a mark for none.
                if (!entity.colourGiven) {
                    entity.colourGiven = true;
                    entity.colour = std::atoi(std::string(m_value).c_str());
                }
                break;
            case 420:
                if (!entity.trueColourGiven) {
                    entity.trueColourGiven = true;
                    // Kept to 24 bits, as 0xRRGGBB: 16711680 gives 0xff0000, red.
                    entity.trueColour = static_cast<unsigned>(std::strtoul(
                                            std::string(m_value).c_str(), nullptr, 10)) &
                                        0xffffffu;
                }
                break;
            case 6:
                if (entity.linetype.empty()) {
                    entity.linetype = m_value;
                    TrimRight(entity.linetype);
                }
                break;
            case 2:
                // Group 2 names the block in an INSERT only; other entity types use it for other
                // names.
                if (insert && entity.blockName.empty()) {
                    entity.blockName = m_value;
                    TrimRight(entity.blockName);
                }
                break;
            default:
                break;
        }
    }
}

// Reads the remaining entities and throws them away, then the sections after them, so that a
// missing ENDSEC or EOF is found even when the caller stopped early.
void EntityScanner::Finish() {
    ScannedEntity rest;
    while (Next(rest)) {
    }
    if (!m_at.eof) TopLevel(false);
}

}  // namespace cadxmlcfg::tools::drawing
