#pragma once

#include <cadxmlcfg/foundation/StringArray.h>
#include <cadxmlcfg/foundation/StringVector.h>

namespace cadxmlcfg {
namespace facade {

/// Empties the array (keeping its growth setting) and appends every string of values in order.
inline void ReplaceArray(CStringArray& array, const _StringVectorImpl<CComString>* values) {
    array.SetSize(0);
    if (!values) return;
    for (const CComString& v : *values) array.Add(CString(v));
}

inline CComString Key(const CString& s) { return CComString(s.str()); }

}  // namespace facade
}  // namespace cadxmlcfg
