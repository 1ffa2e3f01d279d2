#include "tools/checker/EncodingCheck.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <cadxmlcfg/foundation/ComString.h>

namespace cadxmlcfg::tools {
namespace detail {

namespace {

constexpr std::size_t kSampleChars = 40;

bool SameName(const std::string& a, const char* b) { return CComString(a).CompareNoCase(b) == 0; }

bool IsUtf8Name(const std::string& name) {
    return SameName(name, "UTF-8") || SameName(name, "UTF8");
}

// An encoding of two or four bytes a character.
bool IsWideName(const std::string& name) {
    for (const char* prefix :
         {"UTF-16", "UTF16", "UCS-2", "UCS2", "UTF-32", "UTF32", "UCS-4", "UCS4"})
        if (CComString(name.substr(0, std::strlen(prefix))).CompareNoCase(prefix) == 0) return true;
    return false;
}

bool IsChineseName(const std::string& name) {
    for (const char* n : {"GB18030", "GBK", "GB2312", "CP936", "EUC-CN", "X-GBK", "GB_2312-80"})
        if (SameName(name, n)) return true;
    return false;
}

// Offset of the first byte that is not part of a valid UTF-8 sequence (no overlong forms, no
// surrogates, nothing above U+10FFFF); npos when all are valid.
std::size_t FirstInvalidUtf8(const std::string& s, std::size_t from) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = from;
    while (i < n) {
        const unsigned char c = p[i];
        std::size_t len = 0;
        unsigned min = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            min = 0x10000;
        } else {
            return i;
        }
        if (i + len > n) return i;
        unsigned cp = c & (0xFF >> (len + 1));
        for (std::size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return i;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return i;
        i += len;
    }
    return std::string::npos;
}

bool HasNonAscii(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 0x80) return true;
    return false;
}

struct Decoded {
    bool opened = true;
    std::string text;                       // UTF-8 of the valid prefix (all of it when ok)
    std::size_t badAt = std::string::npos;  // offset in the input of the first invalid byte
};

Decoded Decode(const std::string& bytes, std::size_t from, const std::string& encoding) {
    Decoded d;
    if (IsUtf8Name(encoding)) {
        d.badAt = FirstInvalidUtf8(bytes, from);
        d.text =
            bytes.substr(from, d.badAt == std::string::npos ? std::string::npos : d.badAt - from);
        return d;
    }
    iconv_t cd = iconv_open("UTF-8", encoding.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        d.opened = false;
        return d;
    }
    char* in = const_cast<char*>(bytes.data()) + from;
    std::size_t inLeft = bytes.size() - from;
    char buffer[8192];
    while (inLeft > 0) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t r = iconv(cd, &in, &inLeft, &out, &outLeft);
        d.text.append(buffer, static_cast<std::size_t>(out - buffer));
        if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
            d.badAt = static_cast<std::size_t>(in - bytes.data());
            break;
        }
    }
    iconv_close(cd);
    return d;
}

std::string HexBytes(const std::string& bytes, std::size_t at) {
    std::string out;
    for (std::size_t i = at; i < bytes.size() && i < at + 4; ++i) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%s0x%02X", out.empty() ? "" : " ",
                      static_cast<unsigned char>(bytes[i]));
        out += hex;
    }
    return out;
}

// The given line (from 1) of UTF-8 text, without surrounding blanks, shortened to a readable
// length at a character boundary.
std::string LineText(const std::string& text, long line) {
    std::size_t begin = 0;
    for (long l = 1; l < line && begin != std::string::npos; ++l) {
        begin = text.find('\n', begin);
        if (begin != std::string::npos) ++begin;
    }
    if (begin == std::string::npos) return std::string();
    std::size_t end = text.find('\n', begin);
    std::string s = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    const std::size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    s = s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
    std::size_t chars = 0, cut = 0;
    for (; cut < s.size(); ++cut) {
        if ((static_cast<unsigned char>(s[cut]) & 0xC0) != 0x80 && chars++ == kSampleChars) break;
    }
    return cut < s.size() ? s.substr(0, cut) + "..." : s;
}

long FirstNonAsciiLine(const std::string& text) {
    long line = 1;
    for (unsigned char c : text) {
        if (c >= 0x80) return line;
        if (c == '\n') ++line;
    }
    return 0;
}

}  // namespace

EncodingCheck CheckEncoding(const std::string& bytes) {
    EncodingCheck check;
    std::size_t start = 0;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        check.encoding = "UTF-8";
        check.declared = true;
        start = 3;
    } else if (bytes.compare(0, 2, "\xFF\xFE") == 0) {
        check.encoding = "UTF-16LE";
        check.declared = true;
        start = 2;
    } else if (bytes.compare(0, 2, "\xFE\xFF") == 0) {
        check.encoding = "UTF-16BE";
        check.declared = true;
        start = 2;
    } else if (bytes.compare(0, 4, std::string("<\0?\0", 4)) == 0) {
        check.encoding = "UTF-16LE";
        check.declared = true;
    } else if (bytes.compare(0, 4, std::string("\0<\0?", 4)) == 0) {
        check.encoding = "UTF-16BE";
        check.declared = true;
    } else {
        check.encoding = DeclaredEncoding(bytes);
        check.declared = !check.encoding.empty();
        if (!check.declared) check.encoding = "UTF-8";
        // A declaration that reads one byte a character is not in an encoding of two or four:
        // the reader refuses the label.
        if (IsWideName(check.encoding)) {
            check.valid = false;
            check.badBytes = HexBytes(bytes, 0);
            check.line = check.column = 1;
            for (const char* other : {"UTF-8", "GB18030"}) {
                const Decoded alt = Decode(bytes, 0, other);
                if (alt.opened && alt.badAt == std::string::npos) {
                    check.readsAs = other;
                    check.sample = LineText(alt.text, 1);
                    break;
                }
            }
            return check;
        }
    }

    const Decoded decoded = Decode(bytes, start, check.encoding);
    if (!decoded.opened) {
        check.known = false;
        return check;
    }
    if (decoded.badAt == std::string::npos) {
        // Valid as declared; a Chinese declaration over UTF-8 bytes still gives garbled texts.
        if (IsChineseName(check.encoding) && HasNonAscii(bytes) &&
            FirstInvalidUtf8(bytes, 0) == std::string::npos) {
            check.looksUtf8 = true;
            const long line = FirstNonAsciiLine(bytes);
            check.line = line;
            check.sampleUtf8 = LineText(bytes, line);
            check.sampleDeclared = LineText(decoded.text, line);
        }
        return check;
    }

    check.valid = false;
    check.badBytes = HexBytes(bytes, decoded.badAt);
    check.line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < decoded.text.size(); ++i) {
        if (decoded.text[i] == '\n') {
            ++check.line;
            lineStart = i + 1;
        }
    }
    check.column = 1;
    for (std::size_t i = lineStart; i < decoded.text.size(); ++i)
        if ((static_cast<unsigned char>(decoded.text[i]) & 0xC0) != 0x80) ++check.column;

    if (check.encoding.compare(0, 6, "UTF-16") == 0) return check;
    for (const char* other : {"GB18030", "UTF-8"}) {
        if (SameName(check.encoding, other) || (IsUtf8Name(check.encoding) && IsUtf8Name(other)))
            continue;
        const Decoded alt = Decode(bytes, start, other);
        if (alt.opened && alt.badAt == std::string::npos) {
            check.readsAs = other;
            check.sample = LineText(alt.text, check.line);
            break;
        }
    }
    return check;
}

std::string DeclaredEncoding(const std::string& bytes) {
    if (bytes.compare(0, 5, "<?xml") != 0) return std::string();
    const std::size_t end = bytes.find("?>");
    if (end == std::string::npos || end > 1024) return std::string();
    const std::string decl = bytes.substr(0, end);
    std::size_t at = decl.find("encoding");
    if (at == std::string::npos) return std::string();
    at = decl.find_first_not_of(" \t\r\n", at + 8);
    if (at == std::string::npos || decl[at] != '=') return std::string();
    at = decl.find_first_not_of(" \t\r\n", at + 1);
    if (at == std::string::npos || (decl[at] != '"' && decl[at] != '\'')) return std::string();
    const std::size_t close = decl.find(decl[at], at + 1);
    if (close == std::string::npos) return std::string();
    return decl.substr(at + 1, close - at - 1);
}

}  // namespace detail
}  // namespace cadxmlcfg::tools
