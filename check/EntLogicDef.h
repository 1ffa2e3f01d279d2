#pragma once

#include <cadxmlcfg/core/Definition.h>

class CADXmlCfg;

/// The logic rules of the drawing check, read from "CADLogicSet.xml".
class CEntLogicDef {
  public:
    /// One rule; every field holds the text of the key of the same name.
    class LogicItem {
      public:
        CComString ID;
        CComString LogicType;
        CComString Element1;
        CComString Element2;
        CComString Weightiness;
        CComString Message;
    };

    int IsLoad() const { return m_Data.IsLoad(); }
    /// Reads the rules from the file at path (document element "CADLogicSet.Root"); 1 once
    /// loaded, at once and without reading when already loaded.
    int Load(CComString path);

    /// First rule whose ID equals id, letter case counting.
    int getLogicItem(const CComString& id, LogicItem& item) const {
        return m_Data.CopyFound<ByID>(id, item);
    }
    /// The distinct rule IDs in file order, letter case ignored.
    int getAllLogicID(_StringVectorImpl<CComString>& ids) const {
        return m_Data.CopyListing<AllID>(ids);
    }

  private:
    friend class CADXmlCfg;
    friend struct cadxmlcfg::core::Access;
    using ByID = cadxmlcfg::core::Index<&LogicItem::ID>;
    using AllID = cadxmlcfg::core::Listing<&LogicItem::ID>;
    cadxmlcfg::core::Definition<LogicItem, ByID, AllID> m_Data;
};
