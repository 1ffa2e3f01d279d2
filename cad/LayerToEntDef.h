#pragma once

#include <vector>

#include <cadxmlcfg/core/Definition.h>

class CADXmlCfg;

/// The entity types that belong on each layer, read from "CADLayerToEntSet.xml".
class CLayerToEntDef {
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

    /// 1 once a Load has read the file; a loaded object never changes.
    int IsLoad() const { return m_Data.IsLoad(); }
    /// Reads the layers from the file at path (document element "CADLayerToEntSet.Root").
    int Load(CComString path);

    /// First layer record whose LayerID equals id, letter case counting.
    int getLayerItem(const CComString& id, LayerEntItem& item) const {
        return m_Data.CopyFound<ByID>(id, item);
    }
    /// The distinct layer IDs in file order, letter case ignored.
    int getAllLayerID(_StringVectorImpl<CComString>& ids) const {
        return m_Data.CopyListing<AllID>(ids);
    }

  private:
    friend class CADXmlCfg;
    friend struct cadxmlcfg::core::Access;
    using ByID = cadxmlcfg::core::Index<&LayerEntItem::LayerID>;
    using AllID = cadxmlcfg::core::Listing<&LayerEntItem::LayerID>;
    cadxmlcfg::core::Definition<LayerEntItem, ByID, AllID> m_Data;
};
