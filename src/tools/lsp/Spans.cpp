#include "tools/lsp/Spans.h"

#include <algorithm>
#include <string>

namespace cadxmlcfg::tools::lsp {

namespace {

using cadxmlcfg::Form;
using detail::HeardFile;
using detail::HeardRecord;

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A byte that may go on an XML name: one beyond ASCII is taken for part of a name.
bool NameByte(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x80 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
           (u >= '0' && u <= '9') || c == '_' || c == '-' || c == '.' || c == ':';
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameNoCaseAt(std::string_view line, std::size_t at, std::string_view key) {
    if (at + key.size() > line.size()) return false;
    for (std::size_t i = 0; i < key.size(); ++i)
        if (Lower(line[at + i]) != Lower(key[i])) return false;
    return true;
}

std::size_t SkipBlanks(std::string_view line, std::size_t i) {
    while (i < line.size() && Blank(line[i])) ++i;
    return i;
}

std::optional<KeySpan> FindAttribute(std::string_view line, std::string_view key,
                                     std::size_t from) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '=') {
            // An attribute's value: nothing in it is a name.
            const std::size_t q = SkipBlanks(line, i + 1);
            if (q < line.size() && (line[q] == '"' || line[q] == '\'')) {
                const std::size_t end = line.find(line[q], q + 1);
                if (end == std::string_view::npos) return std::nullopt;
                i = end;
            }
            continue;
        }
        if (i < from || (i > 0 && NameByte(line[i - 1])) || !SameNoCaseAt(line, i, key)) continue;
        const std::size_t after = i + key.size();
        if (after < line.size() && NameByte(line[after])) continue;
        std::size_t j = SkipBlanks(line, after);
        if (j >= line.size() || line[j] != '=') continue;
        j = SkipBlanks(line, j + 1);
        if (j >= line.size() || (line[j] != '"' && line[j] != '\'')) continue;
        const std::size_t end = line.find(line[j], j + 1);
        return KeySpan{i, after, j + 1, end == std::string_view::npos ? line.size() : end};
    }
    return std::nullopt;
}

std::optional<KeySpan> FindChild(std::string_view line, std::string_view key, std::size_t from) {
    if (key.empty()) return std::nullopt;
    const std::string open = "<" + std::string(key);
    for (std::size_t at = line.find(open, from); at != std::string_view::npos;
         at = line.find(open, at + 1)) {
        const std::size_t after = at + open.size();
        if (after < line.size() && NameByte(line[after])) continue;
        KeySpan span{at + 1, after, line.size(), line.size()};
        const std::size_t gt = line.find('>', after);
        if (gt == std::string_view::npos) return span;
        if (line[gt - 1] == '/') {
            span.valueFrom = span.valueTo = gt + 1;
            return span;
        }
        span.valueFrom = gt + 1;
        const std::size_t close = line.find("</" + std::string(key), gt + 1);
        span.valueTo = close == std::string_view::npos ? line.size() : close;
        return span;
    }
    return std::nullopt;
}

// How far back from the end of a start tag its element's name is looked for.
constexpr long kTagLines = 64;

// The byte of line n where record's element name starts, searching back from the end of the
// tag, or npos.
std::size_t ElementOn(std::string_view line, const HeardRecord& r, std::size_t before) {
    const std::string open = "<" + r.element;
    for (std::size_t at = line.rfind(open, before); at != std::string_view::npos;
         at = at == 0 ? std::string_view::npos : line.rfind(open, at - 1)) {
        const std::size_t after = at + open.size();
        if (after >= line.size() || !NameByte(line[after])) return at;
    }
    return std::string_view::npos;
}

// The line and byte where a record's start tag begins (byte 0 when not found).
std::pair<long, std::size_t> TagStart(const Text& text, const HeardRecord& r) {
    if (r.element.empty() || r.line <= 0) return {r.line, 0};
    for (long n = r.line; n > 0 && n > r.line - kTagLines; --n) {
        const std::string_view line = text.Line(n);
        const std::size_t at = ElementOn(line, r, std::string_view::npos);
        if (at != std::string_view::npos) return {n, at};
    }
    return {r.line, 0};
}

std::optional<PlacedKey> PlaceIn(const Text& text, const HeardRecord& r,
                                 const cadxmlcfg::FieldDescription& field, bool switchOn,
                                 std::pair<long, std::size_t> start) {
    const detail::HeardKey& heard = r.Key(field);
    if (!heard.present) return std::nullopt;
    const Form form = WrittenForm(field.form, switchOn);
    if (form == Form::ChildElement) {
        if (const std::optional<KeySpan> span = FindKey(text.Line(heard.line), field.key, form))
            return PlacedKey{&r, &field, heard.line, *span};
        return std::nullopt;
    }
    for (long n = start.first; n <= r.line && n > 0; ++n) {
        const std::size_t from = n == start.first ? start.second : 0;
        if (const std::optional<KeySpan> span = FindKey(text.Line(n), field.key, form, from))
            return PlacedKey{&r, &field, n, *span};
    }
    return std::nullopt;
}

// Whether a record's keys may stand on line n: on its start tag, or heard there.
bool MayHold(const HeardRecord& r, long n) {
    if (n > r.line || n <= r.line - kTagLines) {
        for (const detail::HeardKey& k : r.keys)
            if (k.present && k.line == n) return true;
        return false;
    }
    return true;
}

void Collect(const Text& text, const HeardRecord& r, long n, bool switchOn,
             std::vector<PlacedKey>& out) {
    if (MayHold(r, n)) {
        const std::pair<long, std::size_t> start = TagStart(text, r);
        for (const cadxmlcfg::FieldDescription& field : r.level->fields) {
            const std::optional<PlacedKey> placed = PlaceIn(text, r, field, switchOn, start);
            if (placed && placed->line == n) out.push_back(*placed);
        }
    }
    for (const HeardRecord& nested : r.nested) Collect(text, nested, n, switchOn, out);
}

}  // namespace

Form WrittenForm(Form form, bool switchOn) {
    if (form != Form::BySwitch) return form;
    return switchOn ? Form::Attribute : Form::ChildElement;
}

std::optional<KeySpan> FindKey(std::string_view line, std::string_view key, Form form,
                               std::size_t from) {
    if (key.empty() || from > line.size()) return std::nullopt;
    return form == Form::Attribute ? FindAttribute(line, key, from) : FindChild(line, key, from);
}

TagLines StartTag(const Text& text, const HeardRecord& record) {
    return {TagStart(text, record).first, record.line};
}

std::optional<PlacedKey> Place(const Text& text, const HeardRecord& record,
                               const cadxmlcfg::FieldDescription& field, bool switchOn) {
    return PlaceIn(text, record, field, switchOn, TagStart(text, record));
}

std::vector<PlacedKey> KeysOn(const Text& text, long n, const HeardFile& heard) {
    std::vector<PlacedKey> out;
    if (n <= 0 || n > text.LineCount()) return out;
    for (const HeardRecord& r : heard.records) Collect(text, r, n, heard.switchOn, out);
    std::stable_sort(out.begin(), out.end(), [](const PlacedKey& a, const PlacedKey& b) {
        return a.span.nameFrom < b.span.nameFrom;
    });
    return out;
}

std::optional<PlacedKey> KeyAt(const Text& text, long n, const HeardFile& heard,
                               std::size_t offset) {
    for (const PlacedKey& p : KeysOn(text, n, heard)) {
        const KeySpan& s = p.span;
        if ((offset >= s.nameFrom && offset <= s.nameTo) ||
            (offset >= s.valueFrom && offset <= s.valueTo))
            return p;
    }
    return std::nullopt;
}

}  // namespace cadxmlcfg::tools::lsp
