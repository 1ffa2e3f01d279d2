#include <cadxmlcfg/cad/EntAttrDef.h>

#include "cad/Data.h"

namespace {

using AttrItem = CEntAttrDef::AttrItem;

// "IsAttr" true: every key an attribute, with names of their own.
void ReadAttributeLayout(const CXMLElementPtr& e, AttrItem& r) {
    r.ID = GetXmlValue(e, kAttribute, "FieldID", "");
    r.AttrEName = GetXmlValue(e, kAttribute, "FieldName", "");
    r.AttrName = GetXmlValue(e, kAttribute, "FieldName", "");
    r.AttrType = GetXmlValue(e, kAttribute, "DataType", "");
    r.AttrLen = GetXmlValue(e, kAttribute, "AttrLen", "").GetInteger();
    r.DefaultValue = GetXmlValue(e, kAttribute, "DefaultValue", "");
    r.IsMust = GetXmlValue(e, kAttribute, "IsRequire", "FALSE").GetBool() ? 1 : 0;
    r.IsOnly = GetXmlValue(e, kAttribute, "IsReadOnly", "FALSE").GetBool() ? 1 : 0;
    r.IsNull = GetXmlValue(e, kAttribute, "IsRequire", "true").GetBool() ? 1 : 0;
}

// "IsAttr" false or absent: "ID" an attribute, the rest child elements.
void ReadElementLayout(const CXMLElementPtr& e, AttrItem& r) {
    r.ID = GetXmlValue(e, kAttribute, "ID", "");
    r.AttrEName = GetXmlValue(e, kChildElement, "AttrEName", "");
    r.AttrName = GetXmlValue(e, kChildElement, "AttrName", "");
    r.AttrType = GetXmlValue(e, kChildElement, "AttrType", "");
    r.AttrLen = GetXmlValue(e, kChildElement, "AttrLen", "").GetInteger();
    r.DefaultValue = GetXmlValue(e, kChildElement, "DefaultValue", "");
    r.IsMust = GetXmlValue(e, kChildElement, "IsMust", "FALSE").GetBool() ? 1 : 0;
    r.IsOnly = GetXmlValue(e, kChildElement, "IsOnly", "FALSE").GetBool() ? 1 : 0;
    r.IsNull = GetXmlValue(e, kChildElement, "IsNull", "true").GetBool() ? 1 : 0;
}

}  // namespace

int CEntAttrDef::Load(CComString path) {
    return m_Data->def.Load(path, "CADEntAttrSet.Root", [](const CXMLElementPtr& root) {
        const bool attributeLayout =
            CXMLUtil::GetAttrAsStringNoCase(root, "IsAttr", "false").GetBool();
        return [attributeLayout](const CXMLElementPtr& e, AttrEnt& set) {
            set.ID = GetXmlValue(e, kAttribute, "ID", "");
            cadxmlcfg::core::ReadElements(
                e, set.AttrItems, attributeLayout ? ReadAttributeLayout : ReadElementLayout);
        };
    });
}

CEntAttrDef::CEntAttrDef() = default;
CEntAttrDef::CEntAttrDef(const CEntAttrDef& other) = default;
CEntAttrDef& CEntAttrDef::operator=(const CEntAttrDef& other) = default;
CEntAttrDef::~CEntAttrDef() = default;

int CEntAttrDef::IsLoad() const { return m_Data->def.IsLoad(); }

const std::vector<CEntAttrDef::AttrEnt>& CEntAttrDef::Items() const { return m_Data->def.Items(); }

int CEntAttrDef::getAttrEnt(const CComString& id, AttrEnt& ent) const {
    return m_Data->def.CopyFound<Data::ByID>(id, ent);
}

int CEntAttrDef::getAllAttrEntID(_StringVectorImpl<CComString>& ids) const {
    return m_Data->def.CopyListing<Data::AllID>(ids);
}
