#pragma once

#include <vector>

#include <cadxmlcfg/core/Definition.h>

class CADXmlCfg;

/// The drawing checks the host offers, check types with their items, read from
/// "CADCheckItemSet.xml".
class CCheckItemDef {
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

    int IsLoad() const { return m_Data.IsLoad(); }
    /// Reads the check types from the file at path (document element "CADCheckItemSet.Root").
    int Load(CComString path);

    /// First check type whose Title equals title, letter case counting.
    int getCheckType(const CComString& title, CheckType& type) const {
        return m_Data.CopyFound<ByTitle>(title, type);
    }
    /// The distinct check-type titles in file order, letter case ignored.
    int getAllCheckType(_StringVectorImpl<CComString>& titles) const {
        return m_Data.CopyListing<AllTitle>(titles);
    }

  private:
    friend class CADXmlCfg;
    friend struct cadxmlcfg::core::Access;
    using ByTitle = cadxmlcfg::core::Index<&CheckType::Title>;
    using AllTitle = cadxmlcfg::core::Listing<&CheckType::Title>;
    cadxmlcfg::core::Definition<CheckType, ByTitle, AllTitle> m_Data;
};
