#pragma once

#include <vector>

#include <cadxmlcfg/core/Export.h>
#include <cadxmlcfg/core/Held.h>
#include <cadxmlcfg/foundation/StringVector.h>

namespace cadxmlcfg {
class Standard;
}

/// The drawing checks the host offers, check types with their items, read from
/// "CADCheckItemSet.xml".
class CADXMLCFG_API CCheckItemDef {
  public:
    /// One check item of a type.
    class CheckItem {
      public:
        CComString Title;
        CComString Command;
        CComString CommandParam;
    };
    /// One check type with its items.
    class CheckType {
      public:
        CComString Title;
        std::vector<CheckItem> CheckItems;
    };

    CCheckItemDef();
    CCheckItemDef(const CCheckItemDef& other);
    CCheckItemDef& operator=(const CCheckItemDef& other);
    ~CCheckItemDef();

    /// The records in file order, as read; empty until loaded.
    const std::vector<CheckType>& Items() const;

    int IsLoad() const;
    /// Reads the check types from the file at path (document element "CADCheckItemSet.Root").
    int Load(CComString path);

    /// First check type whose Title equals title, letter case counting.
    int getCheckType(const CComString& title, CheckType& type) const;
    /// The distinct check-type titles in file order, letter case ignored.
    int getAllCheckType(_StringVectorImpl<CComString>& titles) const;

  private:
    friend class cadxmlcfg::Standard;
    struct Data;
    cadxmlcfg::Held<Data> m_Data;
};
