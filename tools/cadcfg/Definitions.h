#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "Records.h"

namespace cadcfg {

/// One of the eleven definition files as the tool sees it: its names, where the library
/// reads it from, and its getters reached through the facade's accessor (which loads it).
struct Definition {
    const char* name;       ///< short name: "layers"
    const char* className;  ///< "CLayerDef"
    const char* fileName;   ///< "CADLayerSet.xml"
    const char* root;       ///< the document element the reader expects
    const char* listing;    ///< the getter that lists the identifiers
    const char* findOne;    ///< the getter that finds one record by key
    const char* keyName;    ///< what the key of findOne is, for usage texts
    bool keyIgnoresCase;    ///< how findOne compares its key

    /// Loads through the accessor; true when the definition is loaded.
    bool (*load)();
    /// The listing getter's identifiers; nullopt when the definition is not loaded.
    std::optional<std::vector<std::string>> (*list)();
    /// The record the find-one getter answers with; nullopt when none (or not loaded).
    std::optional<Json> (*find)(const std::string& key);
    /// Every record in file order, as an array of objects.
    Json (*records)();
    std::size_t (*count)();
};

/// The eleven: the CAD files, the check files, the GIS files.
const std::vector<Definition>& Definitions();

/// The definition named by short name, class name or file name, letter case ignored.
const Definition* FindDefinition(const std::string& name);

/// "layers (CLayerDef, CADLayerSet.xml), entities (...), ...": the names a user may give.
std::string DefinitionNames();

}  // namespace cadcfg
