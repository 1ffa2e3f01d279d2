#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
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
    /// The files whose switch chooses the form of their keys ("CADLayerSet.xml") with
    /// IsAttr="true" (those keys as attributes), else without it (as child elements).
    bool layerAttributeForm = true;
    /// The files whose switch chooses the layout of their nested records ("CADEntAttrSet.xml")
    /// with IsAttr="true" (the attribute layout), else without it (the element layout).
    bool entAttrAttributeLayout = false;
    /// The faults sprinkled in as the description below says (repeated, missing and other-case
    /// keys, links that name nothing or another letter case); without them every key and name is
    /// its record's own, every link names its target as written, the records of a file name the
    /// target's in turn (each layer has entities), a link whose record must agree with the one
    /// that links names one that does (an entity listed under a layer is drawn on it), and values
    /// are of their vocabularies, and no nested list is empty.
    bool faults = true;
};

/// The file names of the eleven definitions, in the order of cadxmlcfg::Descriptions().
const std::vector<std::string>& StandardFileNames();

/// Writes the eleven files of a synthetic but well-formed standard into dir (created when
/// missing) and returns their total size in bytes.
///
/// Each file is written from its description: its document element, the "IsAttr" switch as the
/// shape chooses, one element a record (named after its level's noun, "AttributeSet") with
/// every field of its level in the field's form (an attribute, a child element, or as the switch
/// says; a key that two fields share written once), and the nested records in their container
/// or as the record's children. Values follow the field's conversion: codes and names in words
/// (Chinese and English, now and then with characters to escape) for texts, small numbers,
/// coordinates, flags in several spellings, bar lists; now and then a field is left out.
///
/// The fields that lookups key on, and those that name their record, hold keys like those of a
/// real standard ("JMD_000123", "E3100123", names in words): about one record in thirty repeats
/// an earlier record's key exactly, about one in thirty repeats it in other letter case and a
/// few records have no key at all; the key of a group, or of a lookup whose records share it by
/// design, is shared by two records in a row. Nested keys are the same in every record, now and
/// then the record's first in other letter case. A field that a link names takes values of the
/// target's field: usually one as written (for a key, that of the target's record at the same
/// position), now and then in other letter case, now and then one that no record has. About one
/// record in forty has an empty nested list. The same shape always gives the same files.
std::uintmax_t WriteStandard(const std::string& dir, const StandardShape& shape);

/// The description of a definition class: the file whose records are of the class's record class.
template <class Def>
const cadxmlcfg::FileDescription& DescriptionOf() {
    using Record = typename std::decay_t<decltype(std::declval<const Def&>().Items())>::value_type;
    static const cadxmlcfg::FileDescription& file = []() -> const cadxmlcfg::FileDescription& {
        for (const cadxmlcfg::FileDescription* f : cadxmlcfg::Descriptions())
            if (f->record == cadxmlcfg::LevelOf<Record>()) return *f;
        throw std::logic_error(std::string("no description reads the records of ") +
                               typeid(Def).name());
    }();
    return file;
}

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

    /// Loads all eleven, each from the file its description names; true when every one of them
    /// loaded.
    bool Load(const std::string& dir);
};

}  // namespace testing_support
