#pragma once

#include <cadxmlcfg/core/Definition.h>

class CADXmlCfg;

/// The catalogue of entity types, read from "CADEntSet.xml". Lookups count letter case.
class CEntDef {
  public:
    /// One entity type.
    class EntItem {
      public:
        CComString Code;
        CComString Des;
        _StringVectorImpl<CComString> EntType;
        CComString LayerID;
        int ColorIndex = -1;
        int IsClose = 0;
        CComString LineType;
        int LineWidth = -1;
        int GlobeWidth = -1;
        int HasHatch = 0;
        CComString Thickness;
        CComString AttributeFun;
        CComString AttributeID;
        CComString Ent;
    };

    /// 1 once a Load has read the file; a loaded object never changes.
    int IsLoad() const { return m_Data.IsLoad(); }
    /// Reads the entity types from the file at path (document element "CADEntSet.Root").
    int Load(CComString path);

    /// First entity whose Code equals code, letter case counting.
    int getEntItemByCode(const CComString& code, EntItem& item) const {
        return m_Data.CopyFound<ByCode>(code, item);
    }
    /// The same as getEntItemByCode.
    int getEntItem(const CComString& code, EntItem& item) const {
        return getEntItemByCode(code, item);
    }
    /// First entity whose Des equals des, letter case counting.
    int getEntItemByName(const CComString& des, EntItem& item) const {
        return m_Data.CopyFound<ByDes>(des, item);
    }
    /// The distinct entity codes in file order, letter case ignored.
    int getAllEntCode(_StringVectorImpl<CComString>& codes) const {
        return m_Data.CopyListing<AllCode>(codes);
    }

  private:
    friend class CADXmlCfg;
    friend struct cadxmlcfg::core::Access;
    using ByCode = cadxmlcfg::core::Index<&EntItem::Code>;
    using ByDes = cadxmlcfg::core::Index<&EntItem::Des>;
    using AllCode = cadxmlcfg::core::Listing<&EntItem::Code>;
    cadxmlcfg::core::Definition<EntItem, ByCode, ByDes, AllCode> m_Data;
};
