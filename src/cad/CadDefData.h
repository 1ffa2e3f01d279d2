/*
 * Binds each definition class to the description of its file. Constructing a Data builds the
 * Definition from a describe function, then resolves each getter's name to a position through
 * LookupAt, and the getters hand that position back to def instead of the name. In every struct
 * def comes first, because members are initialized in declaration order and each position reads
 * def.File().
 */
#pragma once

// The state behind each definition object of this folder: its records and what its getters
// answer from, built from the file's description, and the positions of its getters' lookups.

#include <cadxmlcfg/cad/CadSubjectDef.h>
#include <cadxmlcfg/cad/CmdEntIdMapDef.h>
#include <cadxmlcfg/cad/EntAttrDef.h>
#include <cadxmlcfg/cad/EntDef.h>
#include <cadxmlcfg/cad/LayerDef.h>
#include <cadxmlcfg/cad/LayerToEntDef.h>

#include "core/Definition.h"
#include "core/Descriptions.h"

struct CLayerDef::Data {
    cadxmlcfg::core::Definition<LayerItem> def{cadxmlcfg::describe::Layers()};
    std::size_t byId = cadxmlcfg::core::LookupAt(def.File(), "getLayerItem");
    // Searches the same LayerID key as byId, but its description asks for Match::Last: if two
    // layers share an id, getLayerName answers from the later one.
    std::size_t byIdLast = cadxmlcfg::core::LookupAt(def.File(), "getLayerName");
    std::size_t byName = cadxmlcfg::core::LookupAt(def.File(), "getLayerItemByName");
    std::size_t allId = cadxmlcfg::core::LookupAt(def.File(), "getAllLayerID");
    std::size_t allGroup = cadxmlcfg::core::LookupAt(def.File(), "getAllLayerGroup");
    std::size_t byGroup = cadxmlcfg::core::LookupAt(def.File(), "getLayerByGroup");
};

struct CEntDef::Data {
    cadxmlcfg::core::Definition<EntItem> def{cadxmlcfg::describe::Entities()};
    std::size_t byCode = cadxmlcfg::core::LookupAt(def.File(), "getEntItemByCode");
    // The getter is called ByName, yet its lookup compares the Des key, exactly.
    std::size_t byDes = cadxmlcfg::core::LookupAt(def.File(), "getEntItemByName");
    std::size_t allCode = cadxmlcfg::core::LookupAt(def.File(), "getAllEntCode");
};

struct CEntAttrDef::Data {
    cadxmlcfg::core::Definition<AttrEnt> def{cadxmlcfg::describe::EntityAttrs()};
    std::size_t byId = cadxmlcfg::core::LookupAt(def.File(), "getAttrEnt");
    std::size_t allId = cadxmlcfg::core::LookupAt(def.File(), "getAllAttrEntID");
    // A nested lookup: it matches the ID of an attribute inside a set, ignoring case, whereas byId
    // matches the set's own ID exactly.
    std::size_t fieldById = cadxmlcfg::core::LookupAt(def.File(), "getFieldAttrDef");
};

struct CLayerToEntDef::Data {
    cadxmlcfg::core::Definition<LayerEntItem> def{cadxmlcfg::describe::LayerEntities()};
    std::size_t byId = cadxmlcfg::core::LookupAt(def.File(), "getLayerItem");
    std::size_t allId = cadxmlcfg::core::LookupAt(def.File(), "getAllLayerID");
};

struct CCadSubjectDef::Data {
    cadxmlcfg::core::Definition<CadSubject> def{cadxmlcfg::describe::Subjects()};
    std::size_t byId = cadxmlcfg::core::LookupAt(def.File(), "getSubject");
    std::size_t allId = cadxmlcfg::core::LookupAt(def.File(), "getAllCadSubject");
};

struct CCmdEntIdMapDef::Data {
    cadxmlcfg::core::Definition<CmdMapItem> def{cadxmlcfg::describe::Commands()};
    std::size_t byEntId = cadxmlcfg::core::LookupAt(def.File(), "getCmdItemByEntId");
    // Command names match in any case, while byEntId needs the exact EntId.
    std::size_t byCommand = cadxmlcfg::core::LookupAt(def.File(), "GetItemByCmdName");
    std::size_t allCommand = cadxmlcfg::core::LookupAt(def.File(), "GetAllCmdName");
};
