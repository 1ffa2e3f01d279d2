#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include <cadxmlcfg/core/Export.h>

/// Narrow text with value semantics. Narrow text is UTF-8; every key, value, path and identifier
/// of the library is one of these.
class CADXMLCFG_API CComString {
  public:
    CComString() = default;
    CComString(const char* text) : m_s(text ? text : "") {}
    CComString(const char* text, std::size_t length) : m_s(text ? text : "", text ? length : 0) {}
    CComString(char ch, int count) : m_s(count > 0 ? static_cast<std::size_t>(count) : 0, ch) {}
    CComString(std::string text) : m_s(std::move(text)) {}

    CComString& operator=(const char* text);
    /// Stores the wide text converted to UTF-8; a null pointer gives the empty text.
    CComString& operator=(const wchar_t* text);

    /// The text, terminated by a zero byte.
    operator const char*() const { return m_s.c_str(); }
    const char* c_str() const { return m_s.c_str(); }
    const std::string& str() const { return m_s; }

    friend CADXMLCFG_API CComString operator+(const CComString& a, const char* b);
    friend CADXMLCFG_API CComString operator+(const CComString& a, const CComString& b);

    int GetLength() const { return static_cast<int>(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }

    /// 0 when equal, letter case counting; negative or positive as the first difference says.
    int Compare(const char* text) const;
    int Compare(const CComString& text) const;
    /// 0 when equal with the ASCII letters folded; other bytes compare as they are.
    int CompareNoCase(const char* text) const;
    int CompareNoCase(const CComString& text) const;

    /// Index of the first occurrence at or after start, -1 when none.
    int Find(const CComString& what, int start = 0) const;
    int Find(char ch, int start = 0) const;
    /// Index of the last occurrence of ch at or before start (-1: anywhere), -1 when none.
    int ReverseFind(char ch, int start = -1) const;
    /// Index of the first double quote at or after start, -1 when none. The double quote both
    /// opens and closes a quoted section.
    int FindBeginQuot(int start) const;
    int FindEndQuot(int start) const;

    CComString Left(int count) const;
    CComString Mid(int start) const;
    CComString Mid(int start, int count) const;

    /// Removes up to count leading characters found in chars (-1: all of them), in place.
    CComString& TrimLeft(const char* chars, int count = -1);
    /// Removes every trailing occurrence of ch, in place.
    CComString& TrimRight(char ch);
    /// Removes every leading and trailing character found in chars, in place.
    CComString& Trim(const CComString& chars);

    /// Formatted print into the string, replacing its text.
    CComString& Format(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;

    /// The leading decimal integer as strtol reads it, saturated to 32 bits; 0 when there is none.
    int GetInteger() const;
    /// The leading decimal number as strtod reads it in the "C" locale; 0.0 when there is none.
    double GetDouble() const;
    /// True for "true" in any letter case and for "1"; false for every other text.
    bool GetBool() const;

    friend bool operator==(const CComString& a, const CComString& b) { return a.m_s == b.m_s; }
    friend bool operator!=(const CComString& a, const CComString& b) { return a.m_s != b.m_s; }
    friend bool operator==(const CComString& a, const char* b) { return a.Compare(b) == 0; }
    friend bool operator!=(const CComString& a, const char* b) { return a.Compare(b) != 0; }
    friend bool operator==(const char* a, const CComString& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const char* a, const CComString& b) { return b.Compare(a) != 0; }
    friend bool operator<(const CComString& a, const CComString& b) { return a.m_s < b.m_s; }

  private:
    std::string m_s;
};

template <>
struct std::hash<CComString> {
    std::size_t operator()(const CComString& s) const noexcept {
        return std::hash<std::string>()(s.str());
    }
};
