#pragma once

#include <vector>

#include <cadxmlcfg/core/Definition.h>

class CADXmlCfg;

/// The map from CAD entity codes to GIS layers and from CAD attributes to GIS fields, read from
/// "CADtoGISDef.xml". Lookups count letter case.
class CCADtoGISDef {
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

    int IsLoad() const { return m_Data.IsLoad(); }
    /// Reads the map from the file at path (document element "CADToGISLayerTemplet").
    int Load(CComString path);

    /// First record whose CADEntityCode equals code, letter case counting.
    int getCADToGISLayerItem(const CComString& code, CADToGISLayerItem& item) const {
        return m_Data.CopyFound<ByEntity>(code, item);
    }
    /// First record whose GISLayerCode equals code, letter case counting.
    int getCADToGISLayerItemByLayerCode(const CComString& code, CADToGISLayerItem& item) const {
        return m_Data.CopyFound<ByGisLayer>(code, item);
    }
    /// The same as getCADToGISLayerItemByLayerCode.
    int getCADToGISLayerItemFE(const CComString& code, CADToGISLayerItem& item) const {
        return getCADToGISLayerItemByLayerCode(code, item);
    }
    /// The distinct CAD entity codes in file order, letter case ignored.
    int getAllCADEntityCode(_StringVectorImpl<CComString>& codes) const {
        return m_Data.CopyListing<AllEntity>(codes);
    }

  private:
    friend class CADXmlCfg;
    friend struct cadxmlcfg::core::Access;
    using ByEntity = cadxmlcfg::core::Index<&CADToGISLayerItem::CADEntityCode>;
    using ByGisLayer = cadxmlcfg::core::Index<&CADToGISLayerItem::GISLayerCode>;
    using AllEntity = cadxmlcfg::core::Listing<&CADToGISLayerItem::CADEntityCode>;
    cadxmlcfg::core::Definition<CADToGISLayerItem, ByEntity, ByGisLayer, AllEntity> m_Data;
};
