#pragma once

// The state behind each definition object of this folder: its records and its keys, one
// Definition built by one load.

#include <cadxmlcfg/check/CheckItemDef.h>
#include <cadxmlcfg/check/EntLogicDef.h>

#include "core/Definition.h"

/// What a CCheckItemDef holds: its records and the keys its getters answer from.
struct CCheckItemDef::Data {
    using ByTitle = cadxmlcfg::core::Index<&CheckType::Title>;
    using AllTitle = cadxmlcfg::core::Listing<&CheckType::Title>;
    cadxmlcfg::core::Definition<CheckType, ByTitle, AllTitle> def;
};

/// What a CEntLogicDef holds: its records and the keys its getters answer from.
struct CEntLogicDef::Data {
    using ByID = cadxmlcfg::core::Index<&LogicItem::ID>;
    using AllID = cadxmlcfg::core::Listing<&LogicItem::ID>;
    cadxmlcfg::core::Definition<LogicItem, ByID, AllID> def;
};
