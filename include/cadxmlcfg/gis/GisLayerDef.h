#pragma once

#include <vector>

#include <cadxmlcfg/core/Export.h>
#include <cadxmlcfg/core/Held.h>
#include <cadxmlcfg/foundation/String.h>
#include <cadxmlcfg/foundation/StringVector.h>

namespace cadxmlcfg {
class Standard;
}

/// The GIS layer templates, read from "GISLayerDef.xml". Lookups count letter case.
class CADXMLCFG_API CGisLayerDef {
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

    CGisLayerDef();
    CGisLayerDef(const CGisLayerDef& other);
    CGisLayerDef& operator=(const CGisLayerDef& other);
    ~CGisLayerDef();

    /// The records in file order, as read; empty until loaded.
    const std::vector<LayerItem>& Items() const;

    int IsLoad() const;
    /// Reads the GIS layers from the file at path (document element "GISTemplet").
    int Load(CComString path);

    /// First GIS layer whose Code equals code, letter case counting.
    int getLayerItem(const CComString& code, LayerItem& item) const;
    /// AttrCode of the first GIS layer whose Code equals code, letter case counting.
    int getLayerAttrCode(const CComString& code, CString& attrCode) const;
    /// The distinct GIS layer codes in file order, letter case ignored.
    int getAllLayerID(_StringVectorImpl<CComString>& codes) const;

  private:
    friend class cadxmlcfg::Standard;
    struct Data;
    cadxmlcfg::Held<Data> m_Data;
};
