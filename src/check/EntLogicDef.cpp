#include <cadxmlcfg/check/EntLogicDef.h>

#include "check/Data.h"

namespace {

void ReadLogicItem(const CXMLElementPtr& e, CEntLogicDef::LogicItem& r) {
    r.ID = GetXmlValue(e, kAttribute, "ID", "");
    r.LogicType = GetXmlValue(e, kChildElement, "LogicType", "");
    r.Element1 = GetXmlValue(e, kChildElement, "Element1", "");
    r.Element2 = GetXmlValue(e, kChildElement, "Element2", "");
    r.Weightiness = GetXmlValue(e, kChildElement, "Weightiness", "");
    r.Message = GetXmlValue(e, kChildElement, "Message", "");
}

}  // namespace

int CEntLogicDef::Load(CComString path) {
    return m_Data->def.Load(path, "CADLogicSet.Root", ReadLogicItem);
}

CEntLogicDef::CEntLogicDef() = default;
CEntLogicDef::CEntLogicDef(const CEntLogicDef& other) = default;
CEntLogicDef& CEntLogicDef::operator=(const CEntLogicDef& other) = default;
CEntLogicDef::~CEntLogicDef() = default;

int CEntLogicDef::IsLoad() const { return m_Data->def.IsLoad(); }

const std::vector<CEntLogicDef::LogicItem>& CEntLogicDef::Items() const {
    return m_Data->def.Items();
}

int CEntLogicDef::getLogicItem(const CComString& id, LogicItem& item) const {
    return m_Data->def.CopyFound<Data::ByID>(id, item);
}

int CEntLogicDef::getAllLogicID(_StringVectorImpl<CComString>& ids) const {
    return m_Data->def.CopyListing<Data::AllID>(ids);
}
