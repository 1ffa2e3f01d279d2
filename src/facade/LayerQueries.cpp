/*
 * Answers the layer queries: two fill an array from a keyed list, and two leave the search to the
 * layer definition.
 */
#include <cadxmlcfg/facade/CADXmlCfg.h>
#include "cad/Data.h"
#include "facade/ArrayFill.h"
#include "gis/Data.h"

using cadxmlcfg::facade::Key;
using cadxmlcfg::facade::ReplaceArray;

int CADXmlCfg::getAllLayerGroup(CStringArray& groups) {
    const CLayerDef& layers = LayerDef();
    // Layers that did not load give an empty array, and the result is still 1.
    ReplaceArray(groups, layers.IsLoad()
                             ? &layers.m_Data->def.Keyed<CLayerDef::Data::AllGroup>().Values()
                             : nullptr);
    return 1;
}

int CADXmlCfg::getLayerByGroup(CString group, CStringArray& ids) {
    const CLayerDef& layers = LayerDef();
    // An unknown group also empties the array and returns 1, so callers must look at the array's
    // size.
    ReplaceArray(ids, layers.IsLoad()
                          ? layers.m_Data->def.Keyed<CLayerDef::Data::ByGroup>().Find(Key(group))
                          : nullptr);
    return 1;
}

int CADXmlCfg::getLayerDefByName(CString name, CLayerDef::LayerItem& layer) {
    return LayerDef().getLayerItemByName(Key(name), layer);
}

int CADXmlCfg::getLayerDefByCode(CString code, CLayerDef::LayerItem& layer) {
    return LayerDef().getLayerItem(Key(code), layer);
}
