#pragma once

#include <vector>

#include <cadxmlcfg/core/Definition.h>

class CADXmlCfg;

/// The GIS attribute-set templates, read from "GISAttDef.xml".
class CGisEntAttrDef {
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

    int IsLoad() const { return m_Data.IsLoad(); }
    /// Reads the sets from the file at path (document element "GISAttributeTemplet").
    int Load(CComString path);

    /// First set whose ID equals id, letter case counting.
    int getAttrEntItem(const CComString& id, AttrEnt& ent) const {
        return m_Data.CopyFound<ByID>(id, ent);
    }
    /// The distinct set IDs in file order, letter case ignored.
    int getAllAttrID(_StringVectorImpl<CComString>& ids) const {
        return m_Data.CopyListing<AllID>(ids);
    }

  private:
    friend class CADXmlCfg;
    friend struct cadxmlcfg::core::Access;
    using ByID = cadxmlcfg::core::Index<&AttrEnt::ID>;
    using AllID = cadxmlcfg::core::Listing<&AttrEnt::ID>;
    cadxmlcfg::core::Definition<AttrEnt, ByID, AllID> m_Data;
};
