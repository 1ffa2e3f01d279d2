/*
 * Reads a flat list of rules: Load hands ReadLogicItem to m_Data, and the reader takes each key as
 * text, unconverted, with an empty string as the default.
 */
#include <cadxmlcfg/check/EntLogicDef.h>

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
    return m_Data.Load(path, "CADLogicSet.Root", ReadLogicItem);
}
