#pragma once

#include <vector>

#include <cadxmlcfg/core/Definition.h>

class CADXmlCfg;

/// The attribute sets of entity types, read from "CADEntAttrSet.xml".
class CEntAttrDef {
  public:
    /// One attribute definition of a set.
    class AttrItem {
      public:
        CComString ID;
        CComString AttrEName;
        CComString AttrName;
        CComString AttrType;
        int AttrLen = -1;
        CComString DefaultValue;
        int IsMust = 0;
        int IsOnly = 0;
        int IsNull = 1;
    };
    /// One attribute set.
    class AttrEnt {
      public:
        CComString ID;
        std::vector<AttrItem> AttrItems;
    };

    /// 1 once a Load has read the file; a loaded object never changes.
    int IsLoad() const { return m_Data.IsLoad(); }
    /// Reads the sets from the file at path (document element "CADEntAttrSet.Root", whose
    /// "IsAttr" selects the attribute layout or the element layout of the attributes).
    int Load(CComString path);

    /// First set whose ID equals id, letter case counting.
    int getAttrEnt(const CComString& id, AttrEnt& ent) const {
        return m_Data.CopyFound<ByID>(id, ent);
    }
    /// The distinct set IDs in file order, letter case ignored.
    int getAllAttrEntID(_StringVectorImpl<CComString>& ids) const {
        return m_Data.CopyListing<AllID>(ids);
    }

  private:
    friend class CADXmlCfg;
    friend struct cadxmlcfg::core::Access;
    using ByID = cadxmlcfg::core::Index<&AttrEnt::ID>;
    using AllID = cadxmlcfg::core::Listing<&AttrEnt::ID>;
    cadxmlcfg::core::Definition<AttrEnt, ByID, AllID> m_Data;
};
