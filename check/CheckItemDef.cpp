/*
 * Fills the check types and their nested items: Load gives ReadCheckType to m_Data, and
 * ReadCheckType gives ReadCheckItem to ReadElements.
 */
#include <cadxmlcfg/check/CheckItemDef.h>

namespace {

void ReadCheckItem(const CXMLElementPtr& e, CCheckItemDef::CheckItem& r) {
    r.Title = GetXmlValue(e, kChildElement, "Title", "");
    r.Command = GetXmlValue(e, kChildElement, "Command", "");
    r.CommandParam = GetXmlValue(e, kChildElement, "CommandParam", "");
}

void ReadCheckType(const CXMLElementPtr& e, CCheckItemDef::CheckType& r) {
    // A type carries its Title as an attribute, an item as a child element.
    r.Title = GetXmlValue(e, kAttribute, "Title", "");
    cadxmlcfg::core::ReadElements(e, r.CheckItems, ReadCheckItem);
}

}  // namespace

int CCheckItemDef::Load(CComString path) {
    return m_Data.Load(path, "CADCheckItemSet.Root", ReadCheckType);
}
