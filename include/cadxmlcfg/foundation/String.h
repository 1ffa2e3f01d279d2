#pragma once

#include <string>

#include <cadxmlcfg/foundation/ComString.h>

typedef const char* LPCTSTR;

/// Narrow MFC-style string: the type the facade's queries take and answer in.
class CString {
  public:
    CString() = default;
    CString(const char* text) : m_s(text ? text : "") {}
    CString(const CComString& text) : m_s(text.str()) {}
    CString(std::string text) : m_s(std::move(text)) {}

    CString& operator=(const char* text) {
        m_s.assign(text ? text : "");
        return *this;
    }
    CString& operator=(const CComString& text) {
        m_s = text.str();
        return *this;
    }

    operator LPCTSTR() const { return m_s.c_str(); }
    const char* GetString() const { return m_s.c_str(); }
    const std::string& str() const { return m_s; }
    int GetLength() const { return static_cast<int>(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }

    int Compare(const char* text) const { return CComString(m_s).Compare(text); }
    /// Compares with the ASCII letters folded.
    int CompareNoCase(const char* text) const { return CComString(m_s).CompareNoCase(text); }

    friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
    friend bool operator!=(const CString& a, const CString& b) { return a.m_s != b.m_s; }
    friend bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
    friend bool operator!=(const CString& a, const char* b) { return a.Compare(b) != 0; }
    friend bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const char* a, const CString& b) { return b.Compare(a) != 0; }

  private:
    std::string m_s;
};
