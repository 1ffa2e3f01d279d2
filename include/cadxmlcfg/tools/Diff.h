#pragma once

#include <cadxmlcfg/tools/Export.h>
#include <cstddef>
#include <string>
#include <vector>

#include <cadxmlcfg/core/Description.h>
#include <cadxmlcfg/facade/Standard.h>

namespace cadxmlcfg::tools {
namespace diff {

/// One field whose value differs between the two versions of a record, as the file spells it
/// (FieldValue::Spelled); a nested list differs as a whole when any nested record does.
struct FieldChange {
    std::string field;
    std::string before;
    std::string after;
};

/// One record added, removed or changed. Records are matched by the file's key (the field of its
/// first find-one lookup), compared as that lookup compares; records with equal keys are
/// matched in file order.
struct RecordChange {
    enum class Kind { Added, Removed, Changed };
    Kind kind;
    std::string key;           ///< the key as the newer version spells it (older when removed)
    std::size_t oldIndex = 0;  ///< position in the older file (not for Added)
    std::size_t newIndex = 0;  ///< position in the newer file (not for Removed)
    long oldLine = 0;          ///< the record's line in the older file; 0 when unknown or Added
    long newLine = 0;          ///< the record's line in the newer file; 0 when unknown or Removed
    std::vector<FieldChange> fields;  ///< Changed only, in description order
};

/// What changed in one definition file.
struct FileDiff {
    const cadxmlcfg::FileDescription* file = nullptr;
    bool oldLoaded = false;
    bool newLoaded = false;
    std::string oldMessage;             ///< why the older file did not load; empty when it loaded
    std::string newMessage;             ///< why the newer file did not load; empty when it loaded
    std::vector<RecordChange> changes;  ///< removed and changed in older order, then added
};

/// A query whose answer for one key changed: an entity code whose layer, GIS layer or GIS
/// fields differ, and the like.
struct QueryChange {
    std::string query;  ///< the query's name, as CADXmlCfg spells it (or the mapping's getter)
    std::string key;
    std::string before;  ///< the answer in words; empty when the query found nothing
    std::string after;
};

struct CADXMLCFG_TOOLS_API StandardDiff {
    std::vector<FileDiff> files;  ///< the eleven, in the descriptions' order
    std::vector<QueryChange> queries;
    /// True when no record and no answer differs (files not loaded on both sides are equal; a
    /// file loaded on one side only differs, even when it holds no record).
    bool Equal() const;
};

/// Compares two standards file by file, and for every key either standard has the answers of
/// the queries of one key that join files (by their descriptions: those that follow a link, or
/// that a link of their key's file names as its user), and the GIS layer each entity becomes.
/// Records' lines are known for the files whose loading happens in this call.
CADXMLCFG_TOOLS_API StandardDiff Compare(cadxmlcfg::Standard& older, cadxmlcfg::Standard& newer);

/// The standards of two directories compared, each read by a standard of its own.
struct DirectoryDiff {
    /// False when a directory cannot be read as a standard (see error); diff is then empty.
    bool ran = false;
    std::string error;
    StandardDiff diff;
};
/// Compares the standards of the directories oldDir and newDir; a name that is no directory
/// stops it before anything is read, with what to give in its place.
CADXMLCFG_TOOLS_API DirectoryDiff CompareDirectories(const std::string& oldDir,
                                                     const std::string& newDir);

/// For people: what was compared with what (the names oldName and newName), then file by
/// file the records added (+), removed (-) and changed (~) with their lines and fields, the
/// answers that change, and a one-line summary. Keys and values are quoted where they hold
/// blanks at an end or characters that would forge a line.
CADXMLCFG_TOOLS_API std::string FormatText(const StandardDiff& diff, const std::string& oldName,
                                           const std::string& newName);
/// One JSON document: {"files": [{file, name, oldLoaded, newLoaded, added, removed, changed,
/// oldMessage/newMessage when not loaded}], "queries": [{query, key, before, after}],
/// "equal"}, indented, ending in a line feed.
CADXMLCFG_TOOLS_API std::string FormatJson(const StandardDiff& diff);

/// The body of `cadcfg diff`: CompareDirectories, then FormatText or FormatJson (format "text"
/// or "json") into out. Returns 0 when they are equal, 1 when they differ, 2 when the
/// comparison could not run (err says why).
CADXMLCFG_TOOLS_API int RunDiff(const std::string& oldDir, const std::string& newDir,
                                const std::string& format, std::string& out, std::string& err);

}  // namespace diff
}  // namespace cadxmlcfg::tools
