#pragma once

// What a report knows about a standard before it writes the page: each file's records with their
// lines and the keys absent from them, the id of every record, where each link leads and which
// records link to each, where each finding belongs and what changed since an older version.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <cadxmlcfg/core/Description.h>
#include <cadxmlcfg/facade/Standard.h>

#include <cadxmlcfg/tools/Checker.h>
#include <cadxmlcfg/tools/Diff.h>
#include <cadxmlcfg/tools/Report.h>

namespace cadxmlcfg::tools {
namespace report {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

/// A record of one of the files, or none.
struct RecordRef {
    std::size_t file = kNone;
    std::size_t record = kNone;
    bool found() const { return record != kNone; }
    bool operator==(const RecordRef& o) const { return file == o.file && record == o.record; }
};

/// How one link of a file is followed, worked out once.
struct LinkPlan {
    const cadxmlcfg::FieldDescription* field = nullptr;  ///< in the level that holds the link
    std::size_t target = kNone;
    /// The target's find-one lookup on the target field, comparing as the link; or null, when
    /// the records are scanned.
    const cadxmlcfg::LookupDescription* lookup = nullptr;
    const cadxmlcfg::FieldDescription* targetField = nullptr;
    /// For a nested target: the link of the within field.
    const cadxmlcfg::LinkDescription* within = nullptr;
};

/// One definition file as the page shows it.
struct FileView {
    const cadxmlcfg::FileDescription* description = nullptr;
    cadxmlcfg::Standard::LoadState state;
    bool heard = false;     ///< its loading was heard: the lines are known
    bool switchOn = false;  ///< the document element's IsAttr
    /// The level its nested records were read as (the switch may choose it), or nullptr.
    const cadxmlcfg::LevelDescription* nested = nullptr;
    /// The field of the first find-one lookup: what names a record in messages and ids.
    const cadxmlcfg::FieldDescription* keyField = nullptr;
    std::string prefix;           ///< of its records' ids
    std::vector<LinkPlan> plans;  ///< one per link of the description
    /// Per field of the records and of the nested records: the link from it, or null.
    std::vector<const cadxmlcfg::LinkDescription*> recordLinks, nestedLinks;
    /// The fields the search matches a record by (those its lookups answer from): of the record
    /// itself and of its nested records.
    std::vector<const cadxmlcfg::FieldDescription*> searchFields, nestedSearchFields;

    std::vector<const void*> records;
    std::vector<long> lines;  ///< per record; 0 when unknown
    std::vector<std::vector<long>> nestedLines;
    /// The fields whose keys the record's element lacks (bit i: field i), nested records too.
    std::vector<std::uint64_t> absent;
    std::vector<std::vector<std::uint64_t>> nestedAbsent;
    std::vector<std::string> ids;
    std::unordered_map<const void*, std::size_t> indexOf;
    /// Per record: the records whose links lead to it.
    std::vector<std::vector<RecordRef>> usedBy;

    /// Per record: findings at the record itself, and (nested index, finding) at its nested
    /// records; findings at the file.
    std::vector<std::vector<std::size_t>> findings;
    std::vector<std::vector<std::pair<std::size_t, std::size_t>>> nestedFindings;
    std::vector<std::size_t> fileFindings;

    const diff::FileDiff* changes = nullptr;
    std::vector<const diff::RecordChange*> change;  ///< per record: added or changed, or null
    std::vector<const diff::RecordChange*> removed;

    bool loaded() const { return state.loaded; }
    std::size_t count() const { return records.size(); }
    std::string Key(std::size_t record) const;
};

/// A finding with the place it is shown at.
struct Placed {
    const Diagnostic* diagnostic = nullptr;
    std::size_t file = kNone;  ///< the file of its path, or none of the eleven
    std::size_t record = kNone;
    std::size_t nested = kNone;
    std::string id;
};

/// The text of a field of a record, as the file spells it.
std::string FieldText(const cadxmlcfg::FieldDescription& field, const void* record);

// Nested in an exported class, it would be exported with it: its insides stay in the library.
struct __attribute__((visibility("hidden"))) Report::Impl {
    cadxmlcfg::Standard& standard;
    std::vector<FileView> files;  ///< in the descriptions' order

    bool checked = false;
    CheckReport checks;
    std::vector<Placed> findings;

    cadxmlcfg::Standard* older = nullptr;
    bool compared = false;
    diff::StandardDiff changes;
    std::string olderName;

    explicit Impl(cadxmlcfg::Standard& standard);

    /// The file of that short name, or kNone.
    std::size_t FileIndex(const char* name) const;
    /// The record of file t that a find-one lookup on field, comparing as compare, answers key
    /// with; none when the file did not load.
    std::size_t Find(std::size_t t, const char* field, cadxmlcfg::Compare compare,
                     const CComString& key) const;
    /// The record of file t whose key is key, as its first find-one lookup finds it.
    std::size_t FindByKey(std::size_t t, const CComString& key) const;
    /// Where link of file f leads from holder: record i of f, or one of its nested records
    /// when the link is nested. For a nested target, the record among whose nested records the
    /// key was found.
    RecordRef Follow(std::size_t f, const cadxmlcfg::LinkDescription& link, std::size_t i,
                     const void* holder) const;
    /// The first link of file f that leads from its records to file target, or nullptr.
    const cadxmlcfg::LinkDescription* LinkTo(std::size_t f, const char* target) const;
    /// The first record of file source whose links lead to record r, or none.
    RecordRef FirstUser(RecordRef r, std::size_t source) const;

    void Place(const CheckReport& report);
    /// For a field no lookup answers from: the first record of each text of the field (folded
    /// to lower case when compared ignoring case), built on first use.
    mutable std::unordered_map<std::string, std::unordered_map<std::string, std::size_t>> scans;

    void Attach(const diff::StandardDiff& diff);
};

}  // namespace report
}  // namespace cadxmlcfg::tools
