/*
 * Reads an XML file's first start tag straight from its bytes, giving the tag name and the
 * attributes as written, without a parser. FindWrittenRoot steps over the prolog, with DoctypeEnd
 * finding where a document type ends, then walks the tag with one forward-moving index. Each
 * quoted value goes through Value, which decodes references and uses AppendUtf8 for numeric ones.
 * No state outlives a call, and a tag that can't be read to its end yields an empty result, not a
 * partial one.
 */
#include "RootTag.h"

#include <cstdlib>
#include <cstring>

namespace cadcfg {
namespace detail {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsNameChar(char c) {
    return c != '\0' && !IsSpace(c) && std::strchr("<>/='\"!?&", c) == nullptr;
}

// Expects a code point from 1 to 0x10FFFF, which Value checks beforehand. For 0xE9 the two-byte
// branch gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
void AppendUtf8(unsigned long cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// An attribute value as the parser normalizes it: literal line breaks and tabs become spaces,
// references are replaced; a reference to another entity makes it unknown.
WrittenAttribute Value(std::string name, const std::string& raw) {
    WrittenAttribute a{std::move(name), std::string(), true};
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        // A CR LF pair counts as one line break, so it gives one space, not two.
        if (c == '\r') {
            if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
            a.value += ' ';
        } else if (c == '\n' || c == '\t') {
            a.value += ' ';
        } else if (c != '&') {
            a.value += c;
        } else {
            const std::size_t end = raw.find(';', i);
            // One unreadable reference discards the text gathered so far, but the attribute keeps
            // its name and stays in the list with known false.
            if (end == std::string::npos) return {a.name, std::string(), false};
            const std::string ref = raw.substr(i + 1, end - i - 1);
            static const char* const kPredefined[][2] = {
                {"lt", "<"}, {"gt", ">"}, {"amp", "&"}, {"quot", "\""}, {"apos", "'"}};
            bool replaced = false;
            for (const auto& p : kPredefined) {
                if (ref == p[0]) {
                    a.value += p[1];
                    replaced = true;
                }
            }
            if (!replaced && ref.size() > 1 && ref[0] == '#') {
                // Only a lowercase x marks hexadecimal; with "#X41" the decimal read stops at the
                // X and the value becomes unknown.
                const bool hex = ref[1] == 'x';
                char* stop = nullptr;
                const unsigned long cp =
                    std::strtoul(ref.c_str() + (hex ? 2 : 1), &stop, hex ? 16 : 10);
                // Rejects trailing characters, a reference without digits (read as 0) and numbers
                // too large for Unicode, including those strtoul caps on overflow.
                if (*stop != '\0' || cp == 0 || cp > 0x10FFFF)
                    return {a.name, std::string(), false};
                // Appended as is, so a line break written as &#10; survives where a literal one
                // became a space.
                AppendUtf8(cp, a.value);
                replaced = true;
            }
            if (!replaced) return {a.name, std::string(), false};
            // Resumes after the semicolon without rescanning the replacement: &amp;lt; gives the
            // text &lt;, not <.
            i = end;
        }
    }
    return a;
}

// The end of a document type declaration that starts at i: its '>' outside quotes and outside
// the internal subset, whose comments and declarations may hold either.
std::size_t DoctypeEnd(const std::string& s, std::size_t i) {
    int depth = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '"' || c == '\'') {
            const std::size_t close = s.find(c, i + 1);
            if (close == std::string::npos) return close;
            i = close + 1;
        } else if (s.compare(i, 4, "<!--") == 0) {
            const std::size_t close = s.find("-->", i + 4);
            if (close == std::string::npos) return close;
            i = close + 3;
        } else if (c == '[') {
            ++depth;
            ++i;
        } else if (c == ']') {
            --depth;
            ++i;
        } else if (c == '>' && depth <= 0) {
            // Inside the brackets depth is 1, so the '>' of an inner declaration is passed over.
            return i;
        } else {
            ++i;
        }
    }
    return std::string::npos;
}

}  // namespace

WrittenRoot FindWrittenRoot(const std::string& bytes) {
    WrittenRoot root;
    const std::string& s = bytes;
    std::size_t i = s.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    // Markup in two or four bytes a character is not read here.
    if (s.size() > i + 1 && (s[i] == '\0' || s[i + 1] == '\0')) return root;
    for (;;) {
        while (i < s.size() && IsSpace(s[i])) ++i;
        // Each branch leaves end on the construct's last character: for "<?xml?>" the search finds
        // 5, end becomes 6 and reading resumes at 7.
        std::size_t end = std::string::npos;
        if (s.compare(i, 2, "<?") == 0) {
            end = s.find("?>", i + 2);
            if (end != std::string::npos) end += 1;
        } else if (s.compare(i, 4, "<!--") == 0) {
            end = s.find("-->", i + 4);
            if (end != std::string::npos) end += 2;
        } else if (s.compare(i, 9, "<!DOCTYPE") == 0) {
            end = DoctypeEnd(s, i + 9);
        } else {
            break;
        }
        if (end == std::string::npos) return root;
        i = end + 1;
    }
    // UTF-16 bytes with a byte order mark also stop here, as their first byte is not '<'.
    if (i >= s.size() || s[i] != '<') return root;
    std::size_t n = i + 1;
    while (n < s.size() && IsNameChar(s[n])) ++n;
    if (n == i + 1) return root;
    root.name = s.substr(i + 1, n - i - 1);
    for (;;) {
        while (n < s.size() && IsSpace(s[n])) ++n;
        // From here failures return a fresh WrittenRoot, because root already holds the name and
        // perhaps attributes.
        if (n >= s.size()) return WrittenRoot();
        if (s[n] == '>' || s.compare(n, 2, "/>") == 0) break;
        const std::size_t nameStart = n;
        while (n < s.size() && IsNameChar(s[n])) ++n;
        // Also stops a '/' without '>' after it, and ensures that each pass moves forward.
        if (n == nameStart) return WrittenRoot();
        std::string name = s.substr(nameStart, n - nameStart);
        while (n < s.size() && IsSpace(s[n])) ++n;
        if (n >= s.size() || s[n] != '=') return WrittenRoot();
        ++n;
        while (n < s.size() && IsSpace(s[n])) ++n;
        if (n >= s.size() || (s[n] != '"' && s[n] != '\'')) return WrittenRoot();
        // Only the quote character that opened the value closes it, so the value may hold the
        // other kind or a '>'.
        const std::size_t close = s.find(s[n], n + 1);
        if (close == std::string::npos) return WrittenRoot();
        root.attributes.push_back(Value(std::move(name), s.substr(n + 1, close - n - 1)));
        n = close + 1;
    }
    root.found = true;
    return root;
}

}  // namespace detail
}  // namespace cadcfg
