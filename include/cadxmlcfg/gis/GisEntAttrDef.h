#pragma once

#include <vector>

#include <cadxmlcfg/core/Export.h>
#include <cadxmlcfg/core/Held.h>
#include <cadxmlcfg/foundation/StringVector.h>

namespace cadxmlcfg {
class Standard;
}

/// The GIS attribute-set templates, read from "GISAttDef.xml".
class CADXMLCFG_API CGisEntAttrDef {
  public:
    /// One GIS attribute (field) of a set.
    class AttrItem {
      public:
        CComString AttrCode;
        CComString AttrName;
        CComString AttrAlias;
        CComString DataType;
        int IsNull = 0;
        CComString DefaultValue;
        CComString Domain;
        int Length = -1;
    };
    /// One attribute set.
    class AttrEnt {
      public:
        CComString ID;
        std::vector<AttrItem> AttrItems;
    };

    CGisEntAttrDef();
    CGisEntAttrDef(const CGisEntAttrDef& other);
    CGisEntAttrDef& operator=(const CGisEntAttrDef& other);
    ~CGisEntAttrDef();

    /// The records in file order, as read; empty until loaded.
    const std::vector<AttrEnt>& Items() const;

    int IsLoad() const;
    /// Reads the sets from the file at path (document element "GISAttributeTemplet").
    int Load(CComString path);

    /// First set whose ID equals id, letter case counting.
    int getAttrEntItem(const CComString& id, AttrEnt& ent) const;
    /// The distinct set IDs in file order, letter case ignored.
    int getAllAttrID(_StringVectorImpl<CComString>& ids) const;

  private:
    friend class cadxmlcfg::Standard;
    struct Data;
    cadxmlcfg::Held<Data> m_Data;
};
