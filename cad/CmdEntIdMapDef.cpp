/*
 * Reads map entries from child elements and lists the command names for the caller.
 */
#include <cadxmlcfg/cad/CmdEntIdMapDef.h>

namespace {

void ReadCmdMapItem(const CXMLElementPtr& e, CCmdEntIdMapDef::CmdMapItem& r) {
    r.Command = GetXmlValue(e, kChildElement, "Command", "");
    r.EntId = GetXmlValue(e, kChildElement, "EntId", "");
    r.EntLayer = GetXmlValue(e, kChildElement, "EntLayer", "");
}

}  // namespace

int CCmdEntIdMapDef::Load(CComString path) {
    return m_Data.Load(path, "CmdMapInfo.Root", ReadCmdMapItem);
}

int CCmdEntIdMapDef::GetAllCmdName(_StringVectorImpl<CComString>& commands) const {
    // Before a Load commands stays untouched; afterwards the result is 1 even if nothing was
    // added.
    if (!IsLoad()) return 0;
    cadxmlcfg::core::AppendUnique(commands, m_Data.Keyed<AllCommand>().Values());
    return 1;
}
