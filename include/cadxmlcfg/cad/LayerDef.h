#pragma once

#include <vector>

#include <cadxmlcfg/core/Export.h>
#include <cadxmlcfg/core/Held.h>
#include <cadxmlcfg/foundation/StringVector.h>

namespace cadxmlcfg {
class Standard;
}

/// The layers of the drawing standard, read from "CADLayerSet.xml". Every getter compares
/// without regard to letter case.
class CADXMLCFG_API CLayerDef {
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

    CLayerDef();
    CLayerDef(const CLayerDef& other);
    CLayerDef& operator=(const CLayerDef& other);
    ~CLayerDef();

    /// The records in file order, as read; empty until loaded.
    const std::vector<LayerItem>& Items() const;

    /// 1 once a Load has read the file; a loaded object never changes.
    int IsLoad() const;
    /// Reads the layers from the file at path (document element "CADLayerSet.Root", whose
    /// "IsAttr" selects attributes or child elements for the keys).
    int Load(CComString path);

    /// First layer whose LayerID equals id, letter case ignored.
    int getLayerItem(const CComString& id, LayerItem& item) const;
    /// First layer whose LayerName equals name, letter case ignored.
    int getLayerItemByName(const CComString& name, LayerItem& item) const;
    /// LayerName of the last layer whose LayerID equals id, letter case ignored; empty when none.
    CComString getLayerName(const CComString& id) const;
    /// The distinct layer IDs in file order, letter case ignored.
    int getAllLayerID(_StringVectorImpl<CComString>& ids) const;
    /// The distinct group names in file order, letter case ignored.
    int getAllLayerGroup(_StringVectorImpl<CComString>& groups) const;
    /// The LayerID of every layer whose GroupName equals group (letter case ignored), in file
    /// order and with repeats; 1 also when none matches.
    int getLayerByGroup(const CComString& group, _StringVectorImpl<CComString>& ids) const;

  private:
    friend class cadxmlcfg::Standard;
    struct Data;
    cadxmlcfg::Held<Data> m_Data;
};
