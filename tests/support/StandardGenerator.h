#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <cadxmlcfg/cadxmlcfg.h>

namespace testing_support {

/// The shape of a synthetic drawing standard.
struct StandardShape {
    /// Top-level records in each of the eleven files (layers, entity types, attribute sets, ...).
    std::size_t records = 1000;
    /// Nested entries of each record that has a nested list (attributes of a set, entries of a
    /// layer, members of a subject, items of a check type, pairs of a mapping record).
    std::size_t nested = 4;
    /// Varies which records repeat an earlier key and which earlier key they repeat.
    std::uint32_t seed = 1;
    /// "CADLayerSet.xml" with IsAttr="true" (keys as attributes) or in the child-element form.
    bool layerAttributeForm = true;
    /// "CADEntAttrSet.xml" in the attribute layout (IsAttr="true") or the element layout.
    bool entAttrAttributeLayout = false;
};

/// The eleven definition files of a standard, in the order the facade declares their objects.
const std::vector<std::string>& StandardFileNames();

/// Writes the eleven files of a synthetic but well-formed standard into dir (created when
/// missing) and returns their total size in bytes.
///
/// Keys look like those of a real standard ("JMD_000123" layers, "E3100123" entity codes,
/// Chinese and English names), and the files link as a real standard does: entities name
/// layers (now and then in other letter case, now and then one that does not exist), layers
/// list entity codes, mapping records name GIS layers and GIS layers name attribute sets.
/// About one record in thirty repeats an earlier record's key exactly, about one in thirty
/// repeats it in other letter case, a few records have no key at all and about one in forty
/// has an empty nested list; nested lists hold such repeats too. The same shape always gives the
/// same files.
std::uintmax_t WriteStandard(const std::string& dir, const StandardShape& shape);

/// One object of each definition class, loaded from the files of one directory: the same
/// objects the facade holds, but as many sets of them as a test or benchmark needs.
struct LoadedStandard {
    CLayerDef layers;
    CCheckItemDef checks;
    CEntLogicDef logic;
    CEntAttrDef entAttrs;
    CEntDef ents;
    CLayerToEntDef layerToEnts;
    CCmdEntIdMapDef commands;
    CCADtoGISDef cadToGis;
    CGisEntAttrDef gisAttrs;
    CGisLayerDef gisLayers;
    CCadSubjectDef subjects;

    /// Loads all eleven; true when every one of them loaded.
    bool Load(const std::string& dir);
};

}  // namespace testing_support
