#pragma once

#include <vector>

#include <cadxmlcfg/core/Export.h>
#include <cadxmlcfg/core/Held.h>
#include <cadxmlcfg/foundation/StringVector.h>

namespace cadxmlcfg {
class Standard;
}

/// The logic rules of the drawing check, read from "CADLogicSet.xml".
class CADXMLCFG_API CEntLogicDef {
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

    CEntLogicDef();
    CEntLogicDef(const CEntLogicDef& other);
    CEntLogicDef& operator=(const CEntLogicDef& other);
    ~CEntLogicDef();

    /// The records in file order, as read; empty until loaded.
    const std::vector<LogicItem>& Items() const;

    int IsLoad() const;
    /// Reads the rules from the file at path (document element "CADLogicSet.Root"); 1 once
    /// loaded, at once and without reading when already loaded.
    int Load(CComString path);

    /// First rule whose ID equals id, letter case counting.
    int getLogicItem(const CComString& id, LogicItem& item) const;
    /// The distinct rule IDs in file order, letter case ignored.
    int getAllLogicID(_StringVectorImpl<CComString>& ids) const;

  private:
    friend class cadxmlcfg::Standard;
    struct Data;
    cadxmlcfg::Held<Data> m_Data;
};
