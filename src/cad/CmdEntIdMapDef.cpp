#include <cadxmlcfg/cad/CmdEntIdMapDef.h>

#include "cad/Data.h"

namespace {

void ReadCmdMapItem(const CXMLElementPtr& e, CCmdEntIdMapDef::CmdMapItem& r) {
    r.Command = GetXmlValue(e, kChildElement, "Command", "");
    r.EntId = GetXmlValue(e, kChildElement, "EntId", "");
    r.EntLayer = GetXmlValue(e, kChildElement, "EntLayer", "");
}

}  // namespace

int CCmdEntIdMapDef::Load(CComString path) {
    return m_Data->def.Load(path, "CmdMapInfo.Root", ReadCmdMapItem);
}

int CCmdEntIdMapDef::GetAllCmdName(_StringVectorImpl<CComString>& commands) const {
    if (!IsLoad()) return 0;
    cadxmlcfg::core::AppendUnique(commands, m_Data->def.Keyed<Data::AllCommand>().Values());
    return 1;
}

CCmdEntIdMapDef::CCmdEntIdMapDef() = default;
CCmdEntIdMapDef::CCmdEntIdMapDef(const CCmdEntIdMapDef& other) = default;
CCmdEntIdMapDef& CCmdEntIdMapDef::operator=(const CCmdEntIdMapDef& other) = default;
CCmdEntIdMapDef::~CCmdEntIdMapDef() = default;

int CCmdEntIdMapDef::IsLoad() const { return m_Data->def.IsLoad(); }

const std::vector<CCmdEntIdMapDef::CmdMapItem>& CCmdEntIdMapDef::Items() const {
    return m_Data->def.Items();
}

int CCmdEntIdMapDef::getCmdItemByEntId(const CComString& id, CmdMapItem& item) const {
    return m_Data->def.CopyFound<Data::ByEntId>(id, item);
}

int CCmdEntIdMapDef::GetItemByCmdName(const CComString& command, CmdMapItem& item) const {
    return m_Data->def.CopyFound<Data::ByCommand>(command, item);
}
