#include <cadxmlcfg/cad/LayerDef.h>

#include "cad/Data.h"

#include "core/SplitString.h"

int CLayerDef::Load(CComString path) {
    return m_Data->def.Load(path, "CADLayerSet.Root", [](const CXMLElementPtr& root) {
        const int form = CXMLUtil::GetAttrAsStringNoCase(root, "IsAttr", "false").GetBool()
                             ? kAttribute
                             : kChildElement;
        return [form](const CXMLElementPtr& e, LayerItem& r) {
            r.LayerID = GetXmlValue(e, form, "LayerID", "");
            r.LayerName = GetXmlValue(e, form, "LayerName", "");
            r.GroupName = GetXmlValue(e, form, "GroupName", "");
            SplitBarList(r.EntType, GetXmlValue(e, form, "EntType", ""));
            r.IsClose = GetXmlValue(e, kChildElement, "IsClose", "").GetBool() ? 1 : 0;
            r.Color = GetXmlValue(e, form, "Color", "").GetInteger();
            r.LineType = GetXmlValue(e, form, "LineType", "");
            r.LineWidth = GetXmlValue(e, form, "LineWidth", "").GetInteger();
        };
    });
}

CComString CLayerDef::getLayerName(const CComString& id) const {
    const LayerItem* last = m_Data->def.Find<Data::ByIDLast>(id);
    return last ? last->LayerName : CComString();
}

int CLayerDef::getLayerByGroup(const CComString& group, _StringVectorImpl<CComString>& ids) const {
    if (!IsLoad()) return 0;
    const _StringVectorImpl<CComString>* members = m_Data->def.Keyed<Data::ByGroup>().Find(group);
    if (members)
        ids = *members;
    else
        ids.clear();
    return 1;
}

CLayerDef::CLayerDef() = default;
CLayerDef::CLayerDef(const CLayerDef& other) = default;
CLayerDef& CLayerDef::operator=(const CLayerDef& other) = default;
CLayerDef::~CLayerDef() = default;

int CLayerDef::IsLoad() const { return m_Data->def.IsLoad(); }

const std::vector<CLayerDef::LayerItem>& CLayerDef::Items() const { return m_Data->def.Items(); }

int CLayerDef::getLayerItem(const CComString& id, LayerItem& item) const {
    return m_Data->def.CopyFound<Data::ByID>(id, item);
}

int CLayerDef::getLayerItemByName(const CComString& name, LayerItem& item) const {
    return m_Data->def.CopyFound<Data::ByName>(name, item);
}

int CLayerDef::getAllLayerID(_StringVectorImpl<CComString>& ids) const {
    return m_Data->def.CopyListing<Data::AllID>(ids);
}

int CLayerDef::getAllLayerGroup(_StringVectorImpl<CComString>& groups) const {
    return m_Data->def.CopyListing<Data::AllGroup>(groups);
}
