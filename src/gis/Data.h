#pragma once

// The state behind each definition object of this folder: its records and its keys, one
// Definition built by one load.

#include <cadxmlcfg/gis/CADtoGISDef.h>
#include <cadxmlcfg/gis/GisEntAttrDef.h>
#include <cadxmlcfg/gis/GisLayerDef.h>

#include "core/Definition.h"

/// What a CGisLayerDef holds: its records and the keys its getters answer from.
struct CGisLayerDef::Data {
    using ByCode = cadxmlcfg::core::Index<&LayerItem::Code>;
    using AllCode = cadxmlcfg::core::Listing<&LayerItem::Code>;
    cadxmlcfg::core::Definition<LayerItem, ByCode, AllCode> def;
};

/// What a CGisEntAttrDef holds: its records and the keys its getters answer from.
struct CGisEntAttrDef::Data {
    using ByID = cadxmlcfg::core::Index<&AttrEnt::ID>;
    using AllID = cadxmlcfg::core::Listing<&AttrEnt::ID>;
    cadxmlcfg::core::Definition<AttrEnt, ByID, AllID> def;
};

/// What a CCADtoGISDef holds: its records and the keys its getters answer from.
struct CCADtoGISDef::Data {
    using ByEntity = cadxmlcfg::core::Index<&CADToGISLayerItem::CADEntityCode>;
    using ByGisLayer = cadxmlcfg::core::Index<&CADToGISLayerItem::GISLayerCode>;
    using AllEntity = cadxmlcfg::core::Listing<&CADToGISLayerItem::CADEntityCode>;
    cadxmlcfg::core::Definition<CADToGISLayerItem, ByEntity, ByGisLayer, AllEntity> def;
};
