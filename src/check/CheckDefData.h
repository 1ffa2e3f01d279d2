#pragma once

// The state behind each definition object of this folder: its records and what its getters
// answer from, built from the file's description, and the positions of its getters' lookups.

#include <cadxmlcfg/check/CheckItemDef.h>
#include <cadxmlcfg/check/EntLogicDef.h>

#include "core/Definition.h"
#include "core/Descriptions.h"

struct CCheckItemDef::Data {
    cadxmlcfg::core::Definition<CheckType> def{cadxmlcfg::describe::Checks()};
    std::size_t byTitle = cadxmlcfg::core::LookupAt(def.File(), "getCheckType");
    std::size_t allTitle = cadxmlcfg::core::LookupAt(def.File(), "getAllCheckType");
};

struct CEntLogicDef::Data {
    cadxmlcfg::core::Definition<LogicItem> def{cadxmlcfg::describe::Logic()};
    std::size_t byId = cadxmlcfg::core::LookupAt(def.File(), "getLogicItem");
    std::size_t allId = cadxmlcfg::core::LookupAt(def.File(), "getAllLogicID");
};
