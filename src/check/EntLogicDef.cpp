#include <cadxmlcfg/check/EntLogicDef.h>

#include "check/CheckDefData.h"
#include "core/DescriptionLines.h"

const cadxmlcfg::FileDescription& cadxmlcfg::describe::Logic() {
    using namespace cadxmlcfg::core;
    using R = CEntLogicDef::LogicItem;
    constexpr Form C = Form::ChildElement;
    static const LevelDescription rule = Level<R>(
        "logic rule", {Text<&R::ID>("ID", Form::Attribute), Text<&R::LogicType>("LogicType", C),
                       Text<&R::Element1>("Element1", C), Text<&R::Element2>("Element2", C),
                       Text<&R::Weightiness>("Weightiness", C), Text<&R::Message>("Message", C)});
    static const FileDescription file{
        "logic",
        "CADLogicSet.xml",
        "CADLogicSet.Root",
        ClassName<CEntLogicDef>(),
        "Logic rules",
        FileDescription::Switch::None,
        &rule,
        {FindOne("getLogicItem", "ID", Compare::Exact), Listing("getAllLogicID", "ID")},
        // The library never reads the elements; hosts that apply the rules take them for entity
        // codes.
        {{false, "Element1", "entities", false, "Code", Compare::Exact, nullptr, nullptr,
          "a host that applies {} finds no entity of that code in a drawing", true},
         {false, "Element2", "entities", false, "Code", Compare::Exact, nullptr, nullptr,
          "a host that applies {} finds no entity of that code in a drawing", true}},
        {{false, "ID"}}};
    return file;
}

CEntLogicDef::CEntLogicDef() = default;
CEntLogicDef::CEntLogicDef(const CEntLogicDef& other) = default;
CEntLogicDef& CEntLogicDef::operator=(const CEntLogicDef& other) = default;
CEntLogicDef::~CEntLogicDef() = default;

int CEntLogicDef::IsLoad() const { return m_Data->def.IsLoad(); }
int CEntLogicDef::Load(CComString path) { return m_Data->def.Load(path); }
const std::vector<CEntLogicDef::LogicItem>& CEntLogicDef::Items() const {
    return m_Data->def.Items();
}

int CEntLogicDef::getLogicItem(const CComString& id, LogicItem& item) const {
    return m_Data->def.CopyFound(m_Data->byId, id, item);
}

int CEntLogicDef::getAllLogicID(_StringVectorImpl<CComString>& ids) const {
    return m_Data->def.CopyListing(m_Data->allId, ids);
}
