#include <cadxmlcfg/check/CheckItemDef.h>

#include "check/CheckDefData.h"
#include "core/DescriptionLines.h"

const cadxmlcfg::FileDescription& cadxmlcfg::describe::Checks() {
    using namespace cadxmlcfg::core;
    using T = CCheckItemDef::CheckType;
    using I = CCheckItemDef::CheckItem;
    constexpr Form C = Form::ChildElement;
    static const LevelDescription item =
        Level<I>("check item", {Text<&I::Title>("Title", C), Text<&I::Command>("Command", C),
                                Text<&I::CommandParam>("CommandParam", C)});
    static const LevelDescription type = Nesting<&T::CheckItems>(
        "check type", {Text<&T::Title>("Title", Form::Attribute)}, "CheckItems", &item);
    static const FileDescription file{
        "checks",
        "CADCheckItemSet.xml",
        "CADCheckItemSet.Root",
        ClassName<CCheckItemDef>(),
        "Check items",
        FileDescription::Switch::None,
        &type,
        {FindOne("getCheckType", "Title", Compare::Exact), Listing("getAllCheckType", "Title")},
        {},
        {{false, "Title"}}};
    return file;
}

CCheckItemDef::CCheckItemDef() = default;
CCheckItemDef::CCheckItemDef(const CCheckItemDef& other) = default;
CCheckItemDef& CCheckItemDef::operator=(const CCheckItemDef& other) = default;
CCheckItemDef::~CCheckItemDef() = default;

int CCheckItemDef::IsLoad() const { return m_Data->def.IsLoad(); }
int CCheckItemDef::Load(CComString path) { return m_Data->def.Load(path); }
const std::vector<CCheckItemDef::CheckType>& CCheckItemDef::Items() const {
    return m_Data->def.Items();
}

int CCheckItemDef::getCheckType(const CComString& title, CheckType& type) const {
    return m_Data->def.CopyFound(m_Data->byTitle, title, type);
}

int CCheckItemDef::getAllCheckType(_StringVectorImpl<CComString>& titles) const {
    return m_Data->def.CopyListing(m_Data->allTitle, titles);
}
