#pragma once

#include <vector>

#include <cadxmlcfg/core/Export.h>
#include <cadxmlcfg/core/Held.h>
#include <cadxmlcfg/foundation/StringVector.h>

namespace cadxmlcfg {
class Standard;
}

/// The entity types that belong on each layer, read from "CADLayerToEntSet.xml".
class CADXMLCFG_API CLayerToEntDef {
  public:
    /// One entity entry of a layer.
    class EntItem {
      public:
        CComString EntId;
        int SelectKey = 1;
    };
    /// One layer with its entries.
    class LayerEntItem {
      public:
        CComString LayerID;
        std::vector<EntItem> EntItems;
    };

    CLayerToEntDef();
    CLayerToEntDef(const CLayerToEntDef& other);
    CLayerToEntDef& operator=(const CLayerToEntDef& other);
    ~CLayerToEntDef();

    /// The records in file order, as read; empty until loaded.
    const std::vector<LayerEntItem>& Items() const;

    /// 1 once a Load has read the file; a loaded object never changes.
    int IsLoad() const;
    /// Reads the layers from the file at path (document element "CADLayerToEntSet.Root").
    int Load(CComString path);

    /// First layer record whose LayerID equals id, letter case counting.
    int getLayerItem(const CComString& id, LayerEntItem& item) const;
    /// The distinct layer IDs in file order, letter case ignored.
    int getAllLayerID(_StringVectorImpl<CComString>& ids) const;

  private:
    friend class cadxmlcfg::Standard;
    struct Data;
    cadxmlcfg::Held<Data> m_Data;
};
