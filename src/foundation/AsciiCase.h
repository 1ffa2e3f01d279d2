#pragma once

// ASCII letter case, as the library ignores it wherever it compares names and keys "ignoring
// letter case": A to Z are a to z, and every other byte (so every byte of a character beyond
// ASCII) stays what it is.

#include <cstddef>
#include <string_view>

namespace cadxmlcfg {

/// c in lower case when it is an ASCII capital letter, else c.
inline unsigned char FoldAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

/// c in upper case when it is an ASCII small letter, else c.
inline unsigned char RaiseAscii(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
}

/// Whether two texts are equal but for the case of their ASCII letters.
inline bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(static_cast<unsigned char>(a[i])) !=
            FoldAscii(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

/// The same for two NUL-terminated texts, without measuring them first.
inline bool EqualNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const unsigned char x = FoldAscii(static_cast<unsigned char>(*a));
        if (x != FoldAscii(static_cast<unsigned char>(*b))) return false;
        if (!x) return true;
    }
}

}  // namespace cadxmlcfg
