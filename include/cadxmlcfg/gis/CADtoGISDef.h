#pragma once

#include <vector>

#include <cadxmlcfg/core/Export.h>
#include <cadxmlcfg/core/Held.h>
#include <cadxmlcfg/foundation/StringVector.h>

namespace cadxmlcfg {
class Standard;
}

/// The map from CAD entity codes to GIS layers and from CAD attributes to GIS fields, read from
/// "CADtoGISDef.xml". Lookups count letter case.
class CADXMLCFG_API CCADtoGISDef {
  public:
    /// One pair of a CAD attribute and a GIS field.
    class AttrItem {
      public:
        CComString CADAttCode;
        CComString CADAttName;
        int IsNatrueAttr = 0;
        CComString GISAttCode;
        CComString GISAttName;
    };
    /// One mapping record: a CAD entity code, its GIS layer and its attribute pairs.
    class CADToGISLayerItem {
      public:
        CComString CADEntityCode;
        CComString GISLayerCode;
        CComString GISLayerName;
        int HasAttribute = 0;
        std::vector<AttrItem> Attributes;
    };

    CCADtoGISDef();
    CCADtoGISDef(const CCADtoGISDef& other);
    CCADtoGISDef& operator=(const CCADtoGISDef& other);
    ~CCADtoGISDef();

    /// The records in file order, as read; empty until loaded.
    const std::vector<CADToGISLayerItem>& Items() const;

    int IsLoad() const;
    /// Reads the map from the file at path (document element "CADToGISLayerTemplet").
    int Load(CComString path);

    /// First record whose CADEntityCode equals code, letter case counting.
    int getCADToGISLayerItem(const CComString& code, CADToGISLayerItem& item) const;
    /// First record whose GISLayerCode equals code, letter case counting.
    int getCADToGISLayerItemByLayerCode(const CComString& code, CADToGISLayerItem& item) const;
    /// The same as getCADToGISLayerItemByLayerCode.
    int getCADToGISLayerItemFE(const CComString& code, CADToGISLayerItem& item) const;
    /// The distinct CAD entity codes in file order, letter case ignored.
    int getAllCADEntityCode(_StringVectorImpl<CComString>& codes) const;

  private:
    friend class cadxmlcfg::Standard;
    struct Data;
    cadxmlcfg::Held<Data> m_Data;
};
