/*
 * Describes the command map, a flat list of entries tying a command to an entity code and a layer,
 * and answers lookups by either command or entity code. The description names the lookups, Data
 * turns those names into positions, and the getters search with them.
 */
#include <cadxmlcfg/cad/CmdEntIdMapDef.h>

#include "cad/CadDefData.h"
#include "core/DescriptionLines.h"

const cadxmlcfg::FileDescription& cadxmlcfg::describe::Commands() {
    using namespace cadxmlcfg::core;
    using M = CCmdEntIdMapDef::CmdMapItem;
    constexpr Form C = Form::ChildElement;
    // One level with nothing nested; all three keys are read from child elements, not attributes.
    static const LevelDescription entry =
        Level<M>("command entry", {Text<&M::Command>("Command", C), Text<&M::EntId>("EntId", C),
                                   Text<&M::EntLayer>("EntLayer", C)});
    // EntId refers to an entity's Code exactly, and EntLayer to a LayerID in any case. The EntId
    // reference also compares the entity's LayerID with the command's EntLayer, ignoring case:
    // "Road" and "ROAD" agree, "Road" and "Water" do not.
    static const FileDescription file{
        "commands",
        "CADCmdEntIDMap.xml",
        "CmdMapInfo.Root",
        ClassName<CCmdEntIdMapDef>(),
        "Command map",
        FileDescription::Switch::None,
        &entry,
        {FindOne("getCmdItemByEntId", "EntId", Compare::Exact),
         FindOne("GetItemByCmdName", "Command", Compare::IgnoreCase),
         Listing("GetAllCmdName", "Command")},
        {{false,
          "EntId",
          "entities",
          false,
          "Code",
          Compare::Exact,
          nullptr,
          "getEntItemByCode",
          "the CAD application finds no entity type for what {} draws",
          false,
          {"LayerID", "EntLayer", Compare::IgnoreCase,
           "the CAD application draws the entity on the command's layer, and a drawing check "
           "then finds it off the layer of its own LayerID"}},
         {false, "EntLayer", "layers", false, "LayerID", Compare::IgnoreCase, nullptr,
          "getLayerItem", "the CAD application finds no layer for what {} draws"}},
        {{false, "Command"}}};
    return file;
}

CCmdEntIdMapDef::CCmdEntIdMapDef() = default;
CCmdEntIdMapDef::CCmdEntIdMapDef(const CCmdEntIdMapDef& other) = default;
CCmdEntIdMapDef& CCmdEntIdMapDef::operator=(const CCmdEntIdMapDef& other) = default;
CCmdEntIdMapDef::~CCmdEntIdMapDef() = default;

int CCmdEntIdMapDef::IsLoad() const { return m_Data->def.IsLoad(); }
int CCmdEntIdMapDef::Load(CComString path) { return m_Data->def.Load(path); }
const std::vector<CCmdEntIdMapDef::CmdMapItem>& CCmdEntIdMapDef::Items() const {
    return m_Data->def.Items();
}

int CCmdEntIdMapDef::getCmdItemByEntId(const CComString& id, CmdMapItem& item) const {
    return m_Data->def.CopyFound(m_Data->byEntId, id, item);
}

// The lookup ignores case, so "line" finds an entry whose Command is "LINE".
int CCmdEntIdMapDef::GetItemByCmdName(const CComString& command, CmdMapItem& item) const {
    return m_Data->def.CopyFound(m_Data->byCommand, command, item);
}

int CCmdEntIdMapDef::GetAllCmdName(_StringVectorImpl<CComString>& commands) const {
    // When nothing is loaded the caller's vector is left untouched and 0 is returned.
    if (!IsLoad()) return 0;
    // Goes through AppendUnique rather than the CopyListing used by getAllCadSubject, so the load
    // check has to be made here by hand.
    cadxmlcfg::core::AppendUnique(commands, m_Data->def.Listing(m_Data->allCommand));
    return 1;
}
