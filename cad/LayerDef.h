#pragma once

#include <cadxmlcfg/core/Definition.h>

class CADXmlCfg;

/// The layers of the drawing standard, read from "CADLayerSet.xml". Every getter compares
/// without regard to letter case.
class CLayerDef {
  public:
    /// One layer.
    class LayerItem {
      public:
        CComString LayerID;
        CComString LayerName;
        CComString GroupName;
        _StringVectorImpl<CComString> EntType;
        int IsClose = 0;
        int Color = -1;
        CComString LineType;
        int LineWidth = -1;
    };

    /// 1 once a Load has read the file; a loaded object never changes.
    int IsLoad() const { return m_Data.IsLoad(); }
    /// Reads the layers from the file at path (document element "CADLayerSet.Root", whose
    /// "IsAttr" selects attributes or child elements for the keys).
    int Load(CComString path);

    /// First layer whose LayerID equals id, letter case ignored.
    int getLayerItem(const CComString& id, LayerItem& item) const {
        return m_Data.CopyFound<ByID>(id, item);
    }
    /// First layer whose LayerName equals name, letter case ignored.
    int getLayerItemByName(const CComString& name, LayerItem& item) const {
        return m_Data.CopyFound<ByName>(name, item);
    }
    /// LayerName of the last layer whose LayerID equals id, letter case ignored; empty when none.
    CComString getLayerName(const CComString& id) const;
    /// The distinct layer IDs in file order, letter case ignored.
    int getAllLayerID(_StringVectorImpl<CComString>& ids) const {
        return m_Data.CopyListing<AllID>(ids);
    }
    /// The distinct group names in file order, letter case ignored.
    int getAllLayerGroup(_StringVectorImpl<CComString>& groups) const {
        return m_Data.CopyListing<AllGroup>(groups);
    }
    /// The LayerID of every layer whose GroupName equals group (letter case ignored), in file
    /// order and with repeats; 1 also when none matches.
    int getLayerByGroup(const CComString& group, _StringVectorImpl<CComString>& ids) const;

  private:
    friend class CADXmlCfg;
    friend struct cadxmlcfg::core::Access;
    using Case = cadxmlcfg::core::Case;
    using Pick = cadxmlcfg::core::Pick;
    using ByID = cadxmlcfg::core::Index<&LayerItem::LayerID, Case::IgnoreAscii>;
    using ByIDLast = cadxmlcfg::core::Index<&LayerItem::LayerID, Case::IgnoreAscii, Pick::Last>;
    using ByName = cadxmlcfg::core::Index<&LayerItem::LayerName, Case::IgnoreAscii>;
    using AllID = cadxmlcfg::core::Listing<&LayerItem::LayerID>;
    using AllGroup = cadxmlcfg::core::Listing<&LayerItem::GroupName>;
    using ByGroup = cadxmlcfg::core::Groups<&LayerItem::GroupName, &LayerItem::LayerID>;
    cadxmlcfg::core::Definition<LayerItem, ByID, ByIDLast, ByName, AllID, AllGroup, ByGroup> m_Data;
};
