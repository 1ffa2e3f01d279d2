#pragma once

// The encodings of a drawing's texts: the code pages that $DWGCODEPAGE names, and a decoder
// that says which bytes it could not decode instead of passing them on.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cadxmlcfg::tools::drawing {

/// The iconv name of a $DWGCODEPAGE value (ANSI_936, dos932, GB2312, ISO8859-1...; letter case,
/// `_`, `-` and blanks ignored), or "" when the table does not know it.
std::string CodepageEncoding(const std::string& codepage);

/// True when iconv can decode the encoding into UTF-8.
bool KnownEncoding(const std::string& encoding);

/// True when every byte of the text is ASCII (the same in every encoding a drawing has).
bool Ascii(std::string_view text);
/// True when the text is well-formed UTF-8 (no overlong forms, surrogates or code points past
/// U+10FFFF).
bool ValidUtf8(const std::string& text);
/// The text with each byte that is not part of well-formed UTF-8 replaced by `?`.
std::string ReplaceInvalidUtf8(const std::string& text);

/// Texts of one encoding into UTF-8.
class Decoder {
  public:
    explicit Decoder(const std::string& encoding);
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    const std::string& Encoding() const { return m_encoding; }
    /// True when every byte of the text is part of a character of the encoding.
    bool Valid(const std::string& raw);
    /// The text in UTF-8, each byte that is not part of a character replaced by `?`; lossy is
    /// set when one was.
    std::string Decode(const std::string& raw, bool& lossy);

  private:
    std::string m_encoding;
    bool m_utf8;
    void* m_iconv;  // iconv_t, or (iconv_t)-1 when the encoding is unknown
};

/// A common code page of CJK drawings in which a text that its own encoding refuses is valid.
struct LikelyCodepage {
    const char* name;      ///< as people call it: GBK, Shift-JIS, Big5, EUC-KR
    const char* codepage;  ///< as $DWGCODEPAGE names it
    const char* encoding;  ///< as --encoding takes it
};
/// The code pages of that list, other than the one it is written in, in which raw is valid.
std::vector<LikelyCodepage> LikelyCodepages(const std::string& raw, const std::string& encoding);

}  // namespace cadxmlcfg::tools::drawing
