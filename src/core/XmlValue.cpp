/*
 * Reads single values from XML elements, with a default for what is absent, and collects strings
 * without duplicates.
 */
#include "core/XmlValue.h"

CComString GetXmlValue(const CXMLElementPtr& element, int isAttribute, const CComString& key,
                       const CComString& def) {
    if (!element) return def;
    if (isAttribute) return CXMLUtil::GetAttrAsStringNoCase(element, key, def);
    const CXMLElementPtr child = CXMLUtil::FindNode(element, key.c_str(), nullptr, 1, 0);
    return child ? CXMLUtil::GetText(child) : def;
}

void AddUnique(_StringVectorImpl<CComString>& list, const CComString& value) {
    for (const CComString& s : list) {
        // The spelling added first is kept: adding "ROAD" after "Road" changes nothing.
        if (s.CompareNoCase(value) == 0) return;
    }
    list.push_back(value);
}
