/*
 * Turns the text of drawings into UTF-8 and judges which encoding it may be in. CodepageEncoding
 * maps a code page name to an iconv encoding, a Decoder converts text from such an encoding and
 * reports whether anything was lost, and LikelyCodepages tries raw text with a few East Asian
 * decoders. Pure ASCII is passed through unconverted, and UTF-8 is checked by the code here, not
 * by iconv. A Decoder reuses one iconv descriptor with its conversion state, so two threads must
 * not share one.
 */
#include "tools/drawing/CodePages.h"

#include <iconv.h>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace cadxmlcfg::tools::drawing {

namespace {

// $DWGCODEPAGE as CAD programs write it, upper case without `_`, `-` and blanks, and the iconv
// encoding of each. The R2007 and later formats are UTF-8 whatever this says (ReadHeader).
const struct {
    // Compared exactly with the normalised name, so a key holding a lower case letter or a
    // separator would never match.
    const char* key;
    const char* encoding;
} kCodepages[] = {
    // Windows code pages
    {"ANSI874", "CP874"},
    {"ANSI932", "CP932"},
    {"ANSI936", "CP936"},
    {"ANSI949", "CP949"},
    {"ANSI950", "CP950"},
    {"ANSI1250", "CP1250"},
    {"ANSI1251", "CP1251"},
    {"ANSI1252", "CP1252"},
    {"ANSI1253", "CP1253"},
    {"ANSI1254", "CP1254"},
    {"ANSI1255", "CP1255"},
    {"ANSI1256", "CP1256"},
    {"ANSI1257", "CP1257"},
    {"ANSI1258", "CP1258"},
    {"ANSI1361", "JOHAB"},
    {"ANSI54936", "GB18030"},
    // DOS code pages
    {"DOS437", "CP437"},
    {"DOS737", "CP737"},
    {"DOS775", "CP775"},
    {"DOS850", "CP850"},
    {"DOS852", "CP852"},
    {"DOS855", "CP855"},
    {"DOS857", "CP857"},
    {"DOS860", "CP860"},
    {"DOS861", "CP861"},
    {"DOS862", "CP862"},
    {"DOS863", "CP863"},
    {"DOS864", "CP864"},
    {"DOS865", "CP865"},
    {"DOS866", "CP866"},
    {"DOS869", "CP869"},
    {"DOS932", "CP932"},
    {"DOS936", "CP936"},
    {"DOS949", "CP949"},
    {"DOS950", "CP950"},
    // ISO 8859
    {"ISO88591", "ISO-8859-1"},
    {"ISO88592", "ISO-8859-2"},
    {"ISO88593", "ISO-8859-3"},
    {"ISO88594", "ISO-8859-4"},
    {"ISO88595", "ISO-8859-5"},
    {"ISO88596", "ISO-8859-6"},
    {"ISO88597", "ISO-8859-7"},
    {"ISO88598", "ISO-8859-8"},
    {"ISO88599", "ISO-8859-9"},
    {"ISO885910", "ISO-8859-10"},
    {"ISO885913", "ISO-8859-13"},
    {"ISO885914", "ISO-8859-14"},
    {"ISO885915", "ISO-8859-15"},
    {"ISO885916", "ISO-8859-16"},
    // by the name of the character set (the Windows code page that holds it)
    {"GB2312", "CP936"},
    {"GBK", "CP936"},
    {"GB18030", "GB18030"},
    {"BIG5", "CP950"},
    {"KSC5601", "CP949"},
    {"JOHAB", "JOHAB"},
    {"SHIFTJIS", "CP932"},
    {"SJIS", "CP932"},
    {"MACINTOSH", "MACINTOSH"},
    {"MACROMAN", "MACINTOSH"},
    {"UTF8", "UTF-8"},
};

// LikelyCodepages answers in this order. It compares the encoding as exact text to leave out the
// one in use, so the spelling here has to agree with kCodepages.
const LikelyCodepage kLikely[] = {
    {"GBK", "ANSI_936", "CP936"},
    {"Shift-JIS", "ANSI_932", "CP932"},
    {"Big5", "ANSI_950", "CP950"},
    {"EUC-KR", "ANSI_949", "CP949"},
};

// The length of the well-formed UTF-8 character at text[i], or 0 when there is none.
std::size_t Utf8Char(const std::string& text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80) return 1;
    std::size_t n;
    unsigned lowest, cp;
    // 0xc0 and 0xc1 could only begin overlong forms, and bytes from 0xf5 only values above
    // 0x10ffff, so neither is accepted as a first byte.
    if (c >= 0xc2 && c <= 0xdf) {
        n = 2, lowest = 0x80, cp = c & 0x1fu;
    } else if (c >= 0xe0 && c <= 0xef) {
        n = 3, lowest = 0x800, cp = c & 0x0fu;
    } else if (c >= 0xf0 && c <= 0xf4) {
        n = 4, lowest = 0x10000, cp = c & 0x07u;
    } else {
        return 0;
    }
    // A character cut off by the end of the text is refused here, which also keeps the loop below
    // within the text.
    if (i + n > text.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xc0) != 0x80) return 0;
        // Each following byte adds six bits: 0xc3 0xa9 starts with 3 and gives (3 << 6) | 0x29 =
        // 0xe9.
        cp = (cp << 6) | (byte(i + k) & 0x3fu);
    }
    // Refuses overlong forms and surrogates: 0xe0 0x80 0x80 gives 0, below the 0x800 that three
    // bytes must reach.
    if (cp < lowest || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
    return n;
}

}  // namespace

// ansi_1252 and ANSI-1252 both become ANSI1252 and give CP1252; a name without a row gives an
// empty string.
std::string CodepageEncoding(const std::string& codepage) {
    std::string key;
    for (unsigned char c : codepage)
        if (c != '_' && c != '-' && c != ' ' && c != '\t')
            key += static_cast<char>(std::toupper(c));
    for (const auto& row : kCodepages)
        if (key == row.key) return row.encoding;
    return std::string();
}

bool KnownEncoding(const std::string& encoding) {
    if (encoding.empty()) return false;
    // Opening a converter is how iconv is asked whether it knows a name; the descriptor is closed
    // again at once.
    const iconv_t cd = ::iconv_open("UTF-8", encoding.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    ::iconv_close(cd);
    return true;
}

bool Ascii(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

bool ValidUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = Utf8Char(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string ReplaceInvalidUtf8(const std::string& text) {
    if (Ascii(text) || ValidUtf8(text)) return text;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = Utf8Char(text, i);
        if (n == 0) {
            out += '?';
            ++i;
        } else {
            out.append(text, i, n);
            i += n;
        }
    }
    return out;
}

// The value -1 is what iconv_open returns on failure, and it also stands for UTF-8, which needs no
// descriptor. An unknown encoding does not throw; it shows when Decode sets lossy. m_iconv is
// computed from m_utf8, so the class must declare m_utf8 first.
Decoder::Decoder(const std::string& encoding)
    : m_encoding(encoding),
      m_utf8(encoding == "UTF-8"),
      m_iconv(m_utf8 ? reinterpret_cast<void*>(-1)
                     : reinterpret_cast<void*>(::iconv_open("UTF-8", encoding.c_str()))) {}

Decoder::~Decoder() {
    if (m_iconv != reinterpret_cast<void*>(-1)) ::iconv_close(static_cast<iconv_t>(m_iconv));
}

// Runs the whole conversion and keeps only whether it lost anything.
bool Decoder::Valid(const std::string& raw) {
    if (Ascii(raw)) return true;
    if (m_utf8) return ValidUtf8(raw);
    bool lossy = false;
    Decode(raw, lossy);
    return !lossy;
}

std::string Decoder::Decode(const std::string& raw, bool& lossy) {
    lossy = false;
    if (Ascii(raw)) return raw;
    if (m_utf8) {
        std::string out = ReplaceInvalidUtf8(raw);
        lossy = out != raw;
        return out;
    }
    // Without a converter the text can only be made valid UTF-8, and it counts as lossy even if
    // nothing had to be replaced.
    if (m_iconv == reinterpret_cast<void*>(-1)) {
        lossy = true;
        return ReplaceInvalidUtf8(raw);
    }
    // The descriptor may still hold state from an earlier text, so it is reset before this one.
    const iconv_t cd = static_cast<iconv_t>(m_iconv);
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    char buffer[1024];
    char* in = const_cast<char*>(raw.data());
    std::size_t inLeft = raw.size();
    while (inLeft > 0) {
        char* to = buffer;
        std::size_t toLeft = sizeof buffer;
        const std::size_t done = ::iconv(cd, &in, &inLeft, &to, &toLeft);
        // iconv moves in and to forward even when it stops early, so what it converted before the
        // stop is kept.
        out.append(buffer, static_cast<std::size_t>(to - buffer));
        if (done != static_cast<std::size_t>(-1)) continue;
        // The buffer was full: the next round goes on from in with an empty one, and nothing is
        // lost.
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL (a character cut at the end): one byte is lost, and said to be.
        lossy = true;
        out += '?';
        ++in;
        --inLeft;
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    // A call without input writes out what the converter still holds back; without it the end of
    // the text could be missing.
    char* to = buffer;
    std::size_t toLeft = sizeof buffer;
    ::iconv(cd, nullptr, nullptr, &to, &toLeft);
    out.append(buffer, static_cast<std::size_t>(to - buffer));
    return out;
}

// Lists the code pages that decode the text without loss. That makes them possible, not certain:
// several may fit, and pure ASCII fits them all.
std::vector<LikelyCodepage> LikelyCodepages(const std::string& raw, const std::string& encoding) {
    // One decoder per code page and thread, opened on first use.
    thread_local std::unique_ptr<Decoder> decoders[sizeof kLikely / sizeof kLikely[0]];
    std::vector<LikelyCodepage> out;
    for (std::size_t i = 0; i < sizeof kLikely / sizeof kLikely[0]; ++i) {
        if (encoding == kLikely[i].encoding) continue;
        if (!decoders[i]) decoders[i] = std::make_unique<Decoder>(kLikely[i].encoding);
        if (decoders[i]->Valid(raw)) out.push_back(kLikely[i]);
    }
    return out;
}

}  // namespace cadxmlcfg::tools::drawing
