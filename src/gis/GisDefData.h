#pragma once

// The state behind each definition object of this folder: its records and what its getters
// answer from, built from the file's description, and the positions of its getters' lookups.

#include <cadxmlcfg/gis/CADtoGISDef.h>
#include <cadxmlcfg/gis/GisEntAttrDef.h>
#include <cadxmlcfg/gis/GisLayerDef.h>

#include "core/Definition.h"
#include "core/Descriptions.h"

struct CGisLayerDef::Data {
    cadxmlcfg::core::Definition<LayerItem> def{cadxmlcfg::describe::GisLayers()};
    std::size_t byCode = cadxmlcfg::core::LookupAt(def.File(), "getLayerItem");
    std::size_t allCode = cadxmlcfg::core::LookupAt(def.File(), "getAllLayerID");
};

struct CGisEntAttrDef::Data {
    cadxmlcfg::core::Definition<AttrEnt> def{cadxmlcfg::describe::GisAttrs()};
    std::size_t byId = cadxmlcfg::core::LookupAt(def.File(), "getAttrEntItem");
    std::size_t allId = cadxmlcfg::core::LookupAt(def.File(), "getAllAttrID");
    std::size_t fieldByName = cadxmlcfg::core::LookupAt(def.File(), "getGisFieldCodeByName");
    std::size_t fieldByCode = cadxmlcfg::core::LookupAt(def.File(), "getGisFieldNameByCode");
};

struct CCADtoGISDef::Data {
    cadxmlcfg::core::Definition<CADToGISLayerItem> def{cadxmlcfg::describe::CadToGis()};
    std::size_t byEntity = cadxmlcfg::core::LookupAt(def.File(), "getCADToGISLayerItem");
    std::size_t byGisLayer =
        cadxmlcfg::core::LookupAt(def.File(), "getCADToGISLayerItemByLayerCode");
    std::size_t allEntity = cadxmlcfg::core::LookupAt(def.File(), "getAllCADEntityCode");
    std::size_t pairByGisField = cadxmlcfg::core::LookupAt(def.File(), "getCadFCodeByGisFCode");
};
