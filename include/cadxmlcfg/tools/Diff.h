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
    std::string query;  ///< the query's name, as CADXmlCfg spells it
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

/// Compares two standards file by file, and the answers of the queries that join files for
/// every key either standard has.
/// Records' lines are known for the files whose loading happens in this call.
CADXMLCFG_TOOLS_API StandardDiff Compare(cadxmlcfg::Standard& older, cadxmlcfg::Standard& newer);

/// The body of `cadcfg diff`: compares the standards of two directories and writes the result
/// to out as text for people or as JSON (format "text" or "json"). Returns 0 when they are
/// equal, 1 when they differ, 2 when the comparison could not run (err says why).
CADXMLCFG_TOOLS_API int RunDiff(const std::string& oldDir, const std::string& newDir,
                                const std::string& format, std::string& out, std::string& err);

}  // namespace diff
}  // namespace cadxmlcfg::tools
