#pragma once

#include <vector>

#include <cadxmlcfg/core/Export.h>
#include <cadxmlcfg/core/Held.h>
#include <cadxmlcfg/foundation/StringVector.h>

namespace cadxmlcfg {
class Standard;
}

/// The catalogue of entity types, read from "CADEntSet.xml". Lookups count letter case.
class CADXMLCFG_API CEntDef {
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

    CEntDef();
    CEntDef(const CEntDef& other);
    CEntDef& operator=(const CEntDef& other);
    ~CEntDef();

    /// The records in file order, as read; empty until loaded.
    const std::vector<EntItem>& Items() const;

    /// 1 once a Load has read the file; a loaded object never changes.
    int IsLoad() const;
    /// Reads the entity types from the file at path (document element "CADEntSet.Root").
    int Load(CComString path);

    /// First entity whose Code equals code, letter case counting.
    int getEntItemByCode(const CComString& code, EntItem& item) const;
    /// The same as getEntItemByCode.
    int getEntItem(const CComString& code, EntItem& item) const;
    /// First entity whose Des equals des, letter case counting.
    int getEntItemByName(const CComString& des, EntItem& item) const;
    /// The distinct entity codes in file order, letter case ignored.
    int getAllEntCode(_StringVectorImpl<CComString>& codes) const;

  private:
    friend class cadxmlcfg::Standard;
    struct Data;
    cadxmlcfg::Held<Data> m_Data;
};
