#include <cadxmlcfg/check/CheckItemDef.h>

#include "check/Data.h"

namespace {

void ReadCheckItem(const CXMLElementPtr& e, CCheckItemDef::CheckItem& r) {
    r.Title = GetXmlValue(e, kChildElement, "Title", "");
    r.Command = GetXmlValue(e, kChildElement, "Command", "");
    r.CommandParam = GetXmlValue(e, kChildElement, "CommandParam", "");
}

void ReadCheckType(const CXMLElementPtr& e, CCheckItemDef::CheckType& r) {
    r.Title = GetXmlValue(e, kAttribute, "Title", "");
    cadxmlcfg::core::ReadElements(e, r.CheckItems, ReadCheckItem);
}

}  // namespace

int CCheckItemDef::Load(CComString path) {
    return m_Data->def.Load(path, "CADCheckItemSet.Root", ReadCheckType);
}

CCheckItemDef::CCheckItemDef() = default;
CCheckItemDef::CCheckItemDef(const CCheckItemDef& other) = default;
CCheckItemDef& CCheckItemDef::operator=(const CCheckItemDef& other) = default;
CCheckItemDef::~CCheckItemDef() = default;

int CCheckItemDef::IsLoad() const { return m_Data->def.IsLoad(); }

const std::vector<CCheckItemDef::CheckType>& CCheckItemDef::Items() const {
    return m_Data->def.Items();
}

int CCheckItemDef::getCheckType(const CComString& title, CheckType& type) const {
    return m_Data->def.CopyFound<Data::ByTitle>(title, type);
}

int CCheckItemDef::getAllCheckType(_StringVectorImpl<CComString>& titles) const {
    return m_Data->def.CopyListing<Data::AllTitle>(titles);
}
