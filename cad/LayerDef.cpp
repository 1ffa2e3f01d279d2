/*
 * Reads layers in either of two XML layouts and answers lookups by layer ID and by group. Load
 * gives m_Data a function that inspects the root element and returns the reader for the layers.
 */
#include <cadxmlcfg/cad/LayerDef.h>

#include <cadxmlcfg/core/SplitString.h>

int CLayerDef::Load(CComString path) {
    return m_Data.Load(path, "CADLayerSet.Root", [](const CXMLElementPtr& root) {
        const int form = CXMLUtil::GetAttrAsStringNoCase(root, "IsAttr", "false").GetBool()
                             ? kAttribute
                             : kChildElement;
        // Captures form by value because the reader is used after the enclosing function has
        // returned.
        return [form](const CXMLElementPtr& e, LayerItem& r) {
            r.LayerID = GetXmlValue(e, form, "LayerID", "");
            r.LayerName = GetXmlValue(e, form, "LayerName", "");
            r.GroupName = GetXmlValue(e, form, "GroupName", "");
            SplitBarList(r.EntType, GetXmlValue(e, form, "EntType", ""));
            // Read from a child element in both layouts, unlike the other fields.
            r.IsClose = GetXmlValue(e, kChildElement, "IsClose", "").GetBool() ? 1 : 0;
            r.Color = GetXmlValue(e, form, "Color", "").GetInteger();
            r.LineType = GetXmlValue(e, form, "LineType", "");
            r.LineWidth = GetXmlValue(e, form, "LineWidth", "").GetInteger();
        };
    });
}

CComString CLayerDef::getLayerName(const CComString& id) const {
    const LayerItem* last = m_Data.Find<ByIDLast>(id);
    return last ? last->LayerName : CComString();
}

int CLayerDef::getLayerByGroup(const CComString& group, _StringVectorImpl<CComString>& ids) const {
    // Not loaded leaves ids untouched, while an unknown group empties it.
    if (!IsLoad()) return 0;
    const _StringVectorImpl<CComString>* members = m_Data.Keyed<ByGroup>().Find(group);
    if (members)
        ids = *members;
    else
        ids.clear();
    return 1;
}
