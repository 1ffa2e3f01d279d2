#pragma once

#include <vector>

#include <cadxmlcfg/foundation/String.h>

/// MFC-style array of CString.
class CStringArray {
  public:
    int GetSize() const { return static_cast<int>(m_items.size()); }
    int GetCount() const { return GetSize(); }
    int GetUpperBound() const { return GetSize() - 1; }
    const CString& GetAt(int i) const { return m_items.at(static_cast<std::size_t>(i)); }
    CString& operator[](int i) { return m_items.at(static_cast<std::size_t>(i)); }
    const CString& operator[](int i) const { return m_items.at(static_cast<std::size_t>(i)); }
    /// Appends and returns the new element's index.
    int Add(const CString& s) {
        m_items.push_back(s);
        return GetUpperBound();
    }
    /// Grows with empty strings or shrinks to n elements; a growBy other than -1 is kept.
    void SetSize(int n, int growBy = -1) {
        if (growBy != -1) m_growBy = growBy;
        m_items.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    void RemoveAll() { m_items.clear(); }
    int GetGrowBy() const { return m_growBy; }

  private:
    std::vector<CString> m_items;
    int m_growBy = -1;
};
