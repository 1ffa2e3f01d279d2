/*
 * Makes text fit to stand in markup, and builds the ids that elements and links share.
 * AppendEscaped does the escaping on a string the caller owns, and Escaped wraps it for callers
 * that want a new one. AnchorId asks WideCharacter whether the bytes at a position form a whole
 * UTF-8 character and writes a byte as hex where they do not. The functions share no state that
 * changes.
 */
#include "tools/report/Html.h"

#include <cstddef>

namespace cadxmlcfg::tools {
namespace report {

void AppendEscaped(std::string& out, std::string_view text) {
    // Start of the run not yet copied. Runs go out in one piece: for "a<b" the "a" is appended,
    // then the reference, plain becomes 2, and the last append adds "b".
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* reference = nullptr;
        switch (text[i]) {
            case '&':
                reference = "&amp;";
                break;
            case '<':
                reference = "&lt;";
                break;
            case '>':
                reference = "&gt;";
                break;
            case '"':
                reference = "&quot;";
                break;
            case '\'':
                reference = "&#39;";
                break;
            default:
                continue;
        }
        out.append(text, plain, i - plain);
        out += reference;
        plain = i + 1;
    }
    out.append(text, plain, text.size() - plain);
}

std::string Escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendEscaped(out, text);
    return out;
}

namespace {

// The length of the well-formed UTF-8 character beyond ASCII at text[i], or 0.
std::size_t WideCharacter(std::string_view text, std::size_t i) {
    // Plain char may be signed, and bytes from 0x80 up would then compare as negative.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        // A higher second byte would pass U+10FFFF, the last code point.
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // Checked before the following bytes are read, so a character cut off at the end of the text
    // yields 0.
    if (i + length > text.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return length;
}

}  // namespace

std::string AnchorId(std::string_view prefix, std::string_view key) {
    static const char hex[] = "0123456789ABCDEF";
    std::string id;
    id.reserve(prefix.size() + 1 + key.size());
    id.append(prefix);
    id += '-';
    // The loop header does not advance i; each branch moves past what it wrote.
    for (std::size_t i = 0; i < key.size();) {
        const unsigned char c = static_cast<unsigned char>(key[i]);
        // Neither "-" nor "~" is plain, so prefix "layer" and key "A-1" give "layer-A~2D1", and a
        // "~" in the key cannot pass for an escape.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '_' || c == '.';
        if (plain) {
            id += key[i++];
            continue;
        }
        if (const std::size_t wide = c >= 0x80 ? WideCharacter(key, i) : 0) {
            id.append(key, i, wide);
            i += wide;
            continue;
        }
        // Only one byte is consumed here, so the scan tries again at the very next byte of a
        // malformed sequence.
        id += '~';
        id += hex[c >> 4];
        id += hex[c & 0xF];
        ++i;
    }
    return id;
}

std::string Slug(std::string_view noun) {
    std::string slug;
    for (const char c : noun) {
        if (c >= 'A' && c <= 'Z')
            slug += static_cast<char>(c - 'A' + 'a');
        else if (c == ' ')
            slug += '-';
        else
            slug += c;
    }
    return slug;
}

}  // namespace report
}  // namespace cadxmlcfg::tools
