#pragma once

#include <cadxmlcfg/core/Definition.h>

class CADXmlCfg;

/// The map from drawing commands to entity types, read from "CADCmdEntIDMap.xml".
class CCmdEntIdMapDef {
  public:
    /// One map entry.
    class CmdMapItem {
      public:
        CComString EntId;
        CComString Command;
        CComString EntLayer;
    };

    /// 1 once a Load has read the file; a loaded object never changes.
    int IsLoad() const { return m_Data.IsLoad(); }
    /// Reads the map from the file at path (document element "CmdMapInfo.Root").
    int Load(CComString path);

    /// First entry whose EntId equals id, letter case counting.
    int getCmdItemByEntId(const CComString& id, CmdMapItem& item) const {
        return m_Data.CopyFound<ByEntId>(id, item);
    }
    /// First entry whose Command equals command, letter case ignored.
    int GetItemByCmdName(const CComString& command, CmdMapItem& item) const {
        return m_Data.CopyFound<ByCommand>(command, item);
    }
    /// Adds to commands, without emptying it, each distinct command name in file order that it
    /// does not hold yet, letter case ignored.
    int GetAllCmdName(_StringVectorImpl<CComString>& commands) const;

  private:
    friend class CADXmlCfg;
    friend struct cadxmlcfg::core::Access;
    using Case = cadxmlcfg::core::Case;
    using ByEntId = cadxmlcfg::core::Index<&CmdMapItem::EntId>;
    using ByCommand = cadxmlcfg::core::Index<&CmdMapItem::Command, Case::IgnoreAscii>;
    using AllCommand = cadxmlcfg::core::Listing<&CmdMapItem::Command>;
    cadxmlcfg::core::Definition<CmdMapItem, ByEntId, ByCommand, AllCommand> m_Data;
};
