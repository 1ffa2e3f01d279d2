#pragma once

#include <vector>

#include <cadxmlcfg/core/Export.h>
#include <cadxmlcfg/core/Held.h>
#include <cadxmlcfg/foundation/StringVector.h>

namespace cadxmlcfg {
class Standard;
}

/// The map from drawing commands to entity types, read from "CADCmdEntIDMap.xml".
class CADXMLCFG_API CCmdEntIdMapDef {
  public:
    /// One map entry.
    class CmdMapItem {
      public:
        CComString EntId;
        CComString Command;
        CComString EntLayer;
    };

    CCmdEntIdMapDef();
    CCmdEntIdMapDef(const CCmdEntIdMapDef& other);
    CCmdEntIdMapDef& operator=(const CCmdEntIdMapDef& other);
    ~CCmdEntIdMapDef();

    /// The records in file order, as read; empty until loaded.
    const std::vector<CmdMapItem>& Items() const;

    /// 1 once a Load has read the file; a loaded object never changes.
    int IsLoad() const;
    /// Reads the map from the file at path (document element "CmdMapInfo.Root").
    int Load(CComString path);

    /// First entry whose EntId equals id, letter case counting.
    int getCmdItemByEntId(const CComString& id, CmdMapItem& item) const;
    /// First entry whose Command equals command, letter case ignored.
    int GetItemByCmdName(const CComString& command, CmdMapItem& item) const;
    /// Adds to commands, without emptying it, each distinct command name in file order that it
    /// does not hold yet, letter case ignored.
    int GetAllCmdName(_StringVectorImpl<CComString>& commands) const;

  private:
    friend class cadxmlcfg::Standard;
    struct Data;
    cadxmlcfg::Held<Data> m_Data;
};
