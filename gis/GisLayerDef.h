#pragma once

#include <cadxmlcfg/core/Definition.h>
#include <cadxmlcfg/foundation/String.h>

class CADXmlCfg;

/// The GIS layer templates, read from "GISLayerDef.xml". Lookups count letter case.
class CGisLayerDef {
  public:
    /// One GIS layer.
    class LayerItem {
      public:
        CComString Code;
        CComString Des;
        CComString LayerName;
        CComString LayerAlias;
        double MinX = 0.0;
        double MinY = 0.0;
        double MaxX = 0.0;
        double MaxY = 0.0;
        int HasAttribute = 0;
        CComString AttrCode;
        int LayerType = 0;
    };

    int IsLoad() const { return m_Data.IsLoad(); }
    /// Reads the GIS layers from the file at path (document element "GISTemplet").
    int Load(CComString path);

    /// First GIS layer whose Code equals code, letter case counting.
    int getLayerItem(const CComString& code, LayerItem& item) const {
        return m_Data.CopyFound<ByCode>(code, item);
    }
    /// AttrCode of the first GIS layer whose Code equals code, letter case counting.
    int getLayerAttrCode(const CComString& code, CString& attrCode) const;
    /// The distinct GIS layer codes in file order, letter case ignored.
    int getAllLayerID(_StringVectorImpl<CComString>& codes) const {
        return m_Data.CopyListing<AllCode>(codes);
    }

  private:
    friend class CADXmlCfg;
    friend struct cadxmlcfg::core::Access;
    using ByCode = cadxmlcfg::core::Index<&LayerItem::Code>;
    using AllCode = cadxmlcfg::core::Listing<&LayerItem::Code>;
    cadxmlcfg::core::Definition<LayerItem, ByCode, AllCode> m_Data;
};
