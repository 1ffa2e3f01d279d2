#include <cadxmlcfg/foundation/ComString.h>

#include <locale.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/AsciiCase.h"
#include "foundation/Utf8.h"

namespace {

int CompareFolded(const std::string& a, const char* b, std::size_t blen) {
    const std::size_t n = a.size() < blen ? a.size() : blen;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = cadxmlcfg::FoldAscii(static_cast<unsigned char>(a[i]));
        const unsigned char y = cadxmlcfg::FoldAscii(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == blen) return 0;
    return a.size() < blen ? -1 : 1;
}

// Numbers in definition files are written with a decimal point whatever locale the host runs in.
locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

int ClampIndex(int i, int size) { return i < 0 ? 0 : (i > size ? size : i); }

}  // namespace

CComString& CComString::operator=(const char* text) {
    m_s.assign(text ? text : "");
    return *this;
}

CComString& CComString::operator=(const wchar_t* text) {
    std::string out;
    if (text) {
        for (const wchar_t* p = text; *p; ++p) {
            unsigned long cp = static_cast<unsigned long>(*p);
            // A 16-bit wchar_t would carry surrogate pairs; join them when they come.
            if (cp >= 0xD800 && cp <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<unsigned long>(p[1]) - 0xDC00);
                ++p;
            }
            cadxmlcfg::AppendUtf8(out, cp);
        }
    }
    m_s.swap(out);
    return *this;
}

CComString operator+(const CComString& a, const char* b) {
    return CComString(a.m_s + (b ? b : ""));
}

CComString operator+(const CComString& a, const CComString& b) { return CComString(a.m_s + b.m_s); }

int CComString::Compare(const char* text) const {
    const int r = m_s.compare(text ? text : "");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CComString::Compare(const CComString& text) const {
    const int r = m_s.compare(text.m_s);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CComString::CompareNoCase(const char* text) const {
    if (!text) text = "";
    return CompareFolded(m_s, text, std::strlen(text));
}

int CComString::CompareNoCase(const CComString& text) const {
    return CompareFolded(m_s, text.m_s.data(), text.m_s.size());
}

int CComString::Find(const CComString& what, int start) const {
    if (start < 0) start = 0;
    if (static_cast<std::size_t>(start) > m_s.size()) return -1;
    const std::size_t at = m_s.find(what.m_s, static_cast<std::size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CComString::Find(char ch, int start) const {
    if (start < 0) start = 0;
    if (static_cast<std::size_t>(start) >= m_s.size()) return -1;
    const std::size_t at = m_s.find(ch, static_cast<std::size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CComString::ReverseFind(char ch, int start) const {
    const std::size_t from = start < 0 ? std::string::npos : static_cast<std::size_t>(start);
    const std::size_t at = m_s.rfind(ch, from);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CComString::FindBeginQuot(int start) const { return Find('"', start); }

int CComString::FindEndQuot(int start) const { return Find('"', start); }

CComString CComString::Left(int count) const {
    return CComString(m_s.substr(0, static_cast<std::size_t>(ClampIndex(count, GetLength()))));
}

CComString CComString::Mid(int start) const {
    return CComString(m_s.substr(static_cast<std::size_t>(ClampIndex(start, GetLength()))));
}

CComString CComString::Mid(int start, int count) const {
    const std::size_t from = static_cast<std::size_t>(ClampIndex(start, GetLength()));
    const std::size_t n = count < 0 ? 0 : static_cast<std::size_t>(count);
    return CComString(m_s.substr(from, n));
}

CComString& CComString::TrimLeft(const char* chars, int count) {
    if (!chars) return *this;
    std::size_t n = 0;
    while (n < m_s.size() && std::strchr(chars, m_s[n]) && m_s[n] != '\0' &&
           (count < 0 || n < static_cast<std::size_t>(count)))
        ++n;
    m_s.erase(0, n);
    return *this;
}

CComString& CComString::TrimRight(char ch) {
    std::size_t n = m_s.size();
    while (n > 0 && m_s[n - 1] == ch) --n;
    m_s.erase(n);
    return *this;
}

CComString& CComString::Trim(const CComString& chars) {
    const std::size_t first = m_s.find_first_not_of(chars.m_s);
    if (first == std::string::npos) {
        m_s.clear();
        return *this;
    }
    const std::size_t last = m_s.find_last_not_of(chars.m_s);
    m_s = m_s.substr(first, last - first + 1);
    return *this;
}

CComString& CComString::Format(const char* format, ...) {
    if (!format) {
        m_s.clear();
        return *this;
    }
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        m_s.clear();
        return *this;
    }
    std::vector<char> buffer(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, again);
    va_end(again);
    m_s.assign(buffer.data(), static_cast<std::size_t>(n));
    return *this;
}

int CComString::GetInteger() const {
    errno = 0;
    const long long v = std::strtoll(m_s.c_str(), nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

double CComString::GetDouble() const {
    const locale_t c = CLocale();
    if (c == static_cast<locale_t>(nullptr)) return std::strtod(m_s.c_str(), nullptr);
    return strtod_l(m_s.c_str(), nullptr, c);
}

bool CComString::GetBool() const { return m_s == "1" || CompareNoCase("true") == 0; }
