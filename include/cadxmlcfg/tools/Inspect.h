#pragma once

// What a standard holds, as its author looks at it: the definitions by the names people give
// them, whether each file loaded and why not, the identifiers a definition lists, and its
// records, and the answers of its queries, each written for people or as JSON (`cadcfg status`,
// `list`, `show`, `dump`, `query`).

#include <cadxmlcfg/tools/Export.h>
#include <cstddef>
#include <string>
#include <vector>

#include <cadxmlcfg/core/Description.h>
#include <cadxmlcfg/core/QueryDescription.h>
#include <cadxmlcfg/facade/Standard.h>

#include <cadxmlcfg/tools/Output.h>

namespace cadxmlcfg::tools {

/// The description named by short name, class name or file name, letter case ignored; nullptr
/// when none is.
CADXMLCFG_TOOLS_API const cadxmlcfg::FileDescription* FindDefinition(const std::string& name);
/// "layers (CLayerDef, CADLayerSet.xml), entities (...), ...": the names a user may give.
CADXMLCFG_TOOLS_API std::string DefinitionNames();
/// "layers, entities, ...": the short names alone.
CADXMLCFG_TOOLS_API std::string ShortNames();

/// The directory standard reads its files from: the path of its first file without the file's
/// name ("." when that path names no directory).
CADXMLCFG_TOOLS_API std::string StandardDirectory(const cadxmlcfg::Standard& standard);

/// The lookup that lists a definition's identifiers: the file's first listing (nullptr when it
/// has none).
CADXMLCFG_TOOLS_API const cadxmlcfg::LookupDescription* ListingOf(
    const cadxmlcfg::FileDescription& file);
/// The lookup that finds one record by key: the first find-one among the file's records, on
/// the field the listing lists when one does (nullptr when the file has none).
CADXMLCFG_TOOLS_API const cadxmlcfg::LookupDescription* FindOneOf(
    const cadxmlcfg::FileDescription& file);

/// A name as a placeholder in a usage text: "LayerID" and "layerId" give "LAYER-ID",
/// "CADEntityCode" gives "CAD-ENTITY-CODE".
CADXMLCFG_TOOLS_API std::string Placeholder(const std::string& name);

/// What a load of a definition file came to, in words: a token for JSON ("loaded", "missing",
/// "unreadable", "not-well-formed", "wrong-root", "not-loaded"), the words for people (with the
/// line, column and reason where known), and what to do about it.
struct LoadWords {
    std::string token;
    std::string text;
    std::string remedy;
};
CADXMLCFG_TOOLS_API LoadWords WordsOfLoad(const cadxmlcfg::FileDescription& file,
                                          const cadxmlcfg::Standard::LoadState& load);

/// One definition file of a standard: where it is read from, how its load went, and how many
/// records it holds (0 when it did not load).
struct FileStatus {
    const cadxmlcfg::FileDescription* file = nullptr;
    std::string path;
    cadxmlcfg::Standard::LoadState load;
    std::size_t records = 0;
};
/// The eleven files of standard in the descriptions' order, each loaded.
CADXMLCFG_TOOLS_API std::vector<FileStatus> Status(cadxmlcfg::Standard& standard);
/// Text: a line a file, "FILE  PATH  STATE (N records)", in aligned columns. JSON: an array of
/// {definition, class, file, path, state, [line, column, reason, foundRoot, expectedRoot],
/// records}.
CADXMLCFG_TOOLS_API std::string FormatStatus(const std::vector<FileStatus>& files, Output output);

/// A definition loaded to show its records (its file read at most once), and the level its
/// nested records were read as: the file's switch may choose the layout.
struct LoadedDefinition {
    const cadxmlcfg::FileDescription* file = nullptr;
    cadxmlcfg::Standard::LoadState state;
    const cadxmlcfg::LevelDescription* nested = nullptr;
};
CADXMLCFG_TOOLS_API LoadedDefinition LoadDefinition(cadxmlcfg::Standard& standard,
                                                    const cadxmlcfg::FileDescription& file);

/// The identifiers the definition's listing returns, in its order (none without a listing).
CADXMLCFG_TOOLS_API std::vector<std::string> ListKeys(cadxmlcfg::Standard& standard,
                                                      const cadxmlcfg::FileDescription& file);
/// Text: an identifier a line. JSON: an array of strings.
CADXMLCFG_TOOLS_API std::string FormatKeys(const std::vector<std::string>& keys, Output output);
/// What to suggest when a key finds nothing: " Did you mean \"ID\"?" for the identifier it
/// differs from only in letter case (where lookup counts it) or in blanks at its ends, else
/// empty.
CADXMLCFG_TOOLS_API std::string NearMiss(const cadxmlcfg::LookupDescription& lookup,
                                         const std::string& key,
                                         const std::vector<std::string>& ids);

/// One record of the loaded definition. JSON: an object of its fields by name in description
/// order, then its nested records under the level's nested field; a record that is a text is a
/// string. Text: a "Field: value" line per field, lists of texts as [a, b], lists of records as
/// indented items that begin with "- "; texts that are empty, have blanks at either end or hold
/// control characters are quoted, so that the blanks can be seen.
CADXMLCFG_TOOLS_API std::string FormatRecord(const LoadedDefinition& definition, const void* record,
                                             Output output);
/// Every record of the loaded definition in file order, as FormatRecord writes one (JSON: an
/// array of them; text: items that begin with "- ").
CADXMLCFG_TOOLS_API std::string FormatRecords(cadxmlcfg::Standard& standard,
                                              const LoadedDefinition& definition, Output output);

/// "getEntityLayerByCode ENTITY-CODE": the query's name and a placeholder for each argument.
CADXMLCFG_TOOLS_API std::string QueryUsage(const cadxmlcfg::QueryDescription& query);
/// What the query answered to args (QueryDescription::Ask): its result, and when that is 1 its
/// out-parameters by name, texts as strings, lists as arrays, records as FormatRecord writes
/// them. Text: "result: N", then a "name: value" line per out-parameter. JSON: {query,
/// arguments (by name), result, out}.
CADXMLCFG_TOOLS_API std::string FormatAnswer(const cadxmlcfg::QueryDescription& query,
                                             const std::vector<std::string>& args,
                                             const cadxmlcfg::QueryAnswer& answer, Output output);

}  // namespace cadxmlcfg::tools
