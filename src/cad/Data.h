#pragma once

// The state behind each definition object of this folder: its records and its keys, one
// Definition built by one load.

#include <cadxmlcfg/cad/CadSubjectDef.h>
#include <cadxmlcfg/cad/CmdEntIdMapDef.h>
#include <cadxmlcfg/cad/EntAttrDef.h>
#include <cadxmlcfg/cad/EntDef.h>
#include <cadxmlcfg/cad/LayerDef.h>
#include <cadxmlcfg/cad/LayerToEntDef.h>

#include "core/Definition.h"

/// What a CLayerDef holds: its records and the keys its getters answer from.
struct CLayerDef::Data {
    using Case = cadxmlcfg::core::Case;
    using Pick = cadxmlcfg::core::Pick;
    using ByID = cadxmlcfg::core::Index<&LayerItem::LayerID, Case::IgnoreAscii>;
    using ByIDLast = cadxmlcfg::core::Index<&LayerItem::LayerID, Case::IgnoreAscii, Pick::Last>;
    using ByName = cadxmlcfg::core::Index<&LayerItem::LayerName, Case::IgnoreAscii>;
    using AllID = cadxmlcfg::core::Listing<&LayerItem::LayerID>;
    using AllGroup = cadxmlcfg::core::Listing<&LayerItem::GroupName>;
    using ByGroup = cadxmlcfg::core::Groups<&LayerItem::GroupName, &LayerItem::LayerID>;
    cadxmlcfg::core::Definition<LayerItem, ByID, ByIDLast, ByName, AllID, AllGroup, ByGroup> def;
};

/// What a CEntDef holds: its records and the keys its getters answer from.
struct CEntDef::Data {
    using ByCode = cadxmlcfg::core::Index<&EntItem::Code>;
    using ByDes = cadxmlcfg::core::Index<&EntItem::Des>;
    using AllCode = cadxmlcfg::core::Listing<&EntItem::Code>;
    cadxmlcfg::core::Definition<EntItem, ByCode, ByDes, AllCode> def;
};

/// What a CEntAttrDef holds: its records and the keys its getters answer from.
struct CEntAttrDef::Data {
    using ByID = cadxmlcfg::core::Index<&AttrEnt::ID>;
    using AllID = cadxmlcfg::core::Listing<&AttrEnt::ID>;
    cadxmlcfg::core::Definition<AttrEnt, ByID, AllID> def;
};

/// What a CLayerToEntDef holds: its records and the keys its getters answer from.
struct CLayerToEntDef::Data {
    using ByID = cadxmlcfg::core::Index<&LayerEntItem::LayerID>;
    using AllID = cadxmlcfg::core::Listing<&LayerEntItem::LayerID>;
    cadxmlcfg::core::Definition<LayerEntItem, ByID, AllID> def;
};

/// What a CCadSubjectDef holds: its records and the keys its getters answer from.
struct CCadSubjectDef::Data {
    using ByID = cadxmlcfg::core::Index<&CadSubject::ID>;
    using AllID = cadxmlcfg::core::Listing<&CadSubject::ID>;
    cadxmlcfg::core::Definition<CadSubject, ByID, AllID> def;
};

/// What a CCmdEntIdMapDef holds: its records and the keys its getters answer from.
struct CCmdEntIdMapDef::Data {
    using Case = cadxmlcfg::core::Case;
    using ByEntId = cadxmlcfg::core::Index<&CmdMapItem::EntId>;
    using ByCommand = cadxmlcfg::core::Index<&CmdMapItem::Command, Case::IgnoreAscii>;
    using AllCommand = cadxmlcfg::core::Listing<&CmdMapItem::Command>;
    cadxmlcfg::core::Definition<CmdMapItem, ByEntId, ByCommand, AllCommand> def;
};
