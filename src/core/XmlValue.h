#pragma once

#include <cadxmlcfg/foundation/StringVector.h>
#include <cadxmlcfg/foundation/XMLUtil.h>

/// Where GetXmlValue finds a key: an attribute of the element, or the text of a child element.
constexpr int kAttribute = 1;
constexpr int kChildElement = 0;

/// One key of one element: the attribute of that name (letter case ignored) when isAttribute is
/// nonzero, else the whole text of the first child element of that name (letter case counting),
/// also when that text is empty. def when the key is absent or the element is null.
CComString GetXmlValue(const CXMLElementPtr& element, int isAttribute, const CComString& key,
                       const CComString& def);

/// Appends value unless the list holds a string equal to it with letter case ignored.
void AddUnique(_StringVectorImpl<CComString>& list, const CComString& value);
