#pragma once

#include <vector>

#include <cadxmlcfg/core/Export.h>
#include <cadxmlcfg/core/Held.h>
#include <cadxmlcfg/foundation/StringVector.h>

namespace cadxmlcfg {
class Standard;
}

/// The attribute sets of entity types, read from "CADEntAttrSet.xml".
class CADXMLCFG_API CEntAttrDef {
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

    CEntAttrDef();
    CEntAttrDef(const CEntAttrDef& other);
    CEntAttrDef& operator=(const CEntAttrDef& other);
    ~CEntAttrDef();

    /// The records in file order, as read; empty until loaded.
    const std::vector<AttrEnt>& Items() const;

    /// 1 once a Load has read the file; a loaded object never changes.
    int IsLoad() const;
    /// Reads the sets from the file at path (document element "CADEntAttrSet.Root", whose
    /// "IsAttr" selects the attribute layout or the element layout of the attributes).
    int Load(CComString path);

    /// First set whose ID equals id, letter case counting.
    int getAttrEnt(const CComString& id, AttrEnt& ent) const;
    /// The distinct set IDs in file order, letter case ignored.
    int getAllAttrEntID(_StringVectorImpl<CComString>& ids) const;

  private:
    friend class cadxmlcfg::Standard;
    struct Data;
    cadxmlcfg::Held<Data> m_Data;
};
