#pragma once

// Following the links of the descriptions between the records of loaded files: the records of
// a file by one field under a link's comparison, the way a nested link's within field leads to
// the record among whose nested records it looks up, what a link of one record names, and which
// records name a given one. The checker judges links with it; the language server follows them.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include <cadxmlcfg/core/Description.h>

#include "tools/checker/Internal.h"
#include "tools/text/Ascii.h"

namespace cadxmlcfg::tools {
namespace detail {

// Keys under one comparison: ignoring letter case, keys equal once their ASCII letters are
// folded are one key.
class KeyMap {
  public:
    using Map = std::unordered_map<std::string, std::size_t>;

    KeyMap(Compare mode, std::size_t buckets) : m_mode(mode), m_map(buckets) {}

    std::pair<Map::iterator, bool> emplace(const std::string& key, std::size_t value) {
        return m_map.emplace(Normal(key), value);
    }
    Map::const_iterator find(const std::string& key) const { return m_map.find(Normal(key)); }
    Map::const_iterator end() const { return m_map.end(); }

  private:
    std::string Normal(std::string key) const {
        return m_mode == Compare::IgnoreCase ? LowerAscii(key) : key;
    }

    Compare m_mode;
    Map m_map;
};

/// text without the blanks around it.
std::string Trim(const std::string& s);

// The records of a target by one field, under the link's comparison, with the letter-case and
// blank variants that make the hints.
class Targets {
  public:
    Targets(const std::vector<Record>& records, const char* field, Compare mode)
        : m_records(records),
          m_field(field),
          m_mode(mode),
          m_exact(mode, records.size()),
          m_folded(Compare::IgnoreCase, records.size()) {
        for (std::size_t i = 0; i < records.size(); ++i) {
            const std::string text = records[i].Text(field);
            m_exact.emplace(text, i);
            m_folded.emplace(Trim(text), i);
        }
    }

    /// The first record whose field equals the key.
    const Record* Find(const std::string& key) const {
        const auto it = m_exact.find(key);
        return it == m_exact.end() ? nullptr : &m_records[it->second];
    }

    /// Whether any record has a non-empty field.
    bool Any() const {
        return std::any_of(m_records.begin(), m_records.end(),
                           [&](const Record& r) { return !r.Text(m_field).empty(); });
    }

    /// Why a key that finds nothing might have been meant for a record: letter case or blanks.
    /// When only letter case keeps it from its record, meant is that record's spelling.
    std::string Hint(const std::string& key, const std::string& fileName,
                     std::string* meant = nullptr) const {
        const auto it = m_folded.find(Trim(key));
        if (it == m_folded.end()) return std::string();
        const Record& r = m_records[it->second];
        const std::string text = r.Text(m_field);
        const std::string where = fileName + " line " + std::to_string(r.LineOf(m_field));
        if (Trim(text) == Trim(key) || m_mode == Compare::IgnoreCase) {
            if (Trim(text) != text || Trim(key) != key)
                return " It matches " + Quote(text) + " (" + where +
                       ") once the blanks are removed.";
            return std::string();
        }
        // Written as the record spells it, the key finds it, unless that spelling has blanks of
        // its own to mend first.
        if (meant && Trim(text) == text) *meant = text;
        return " " + Quote(text) + " (" + where +
               ") differs only in letter case, and this link counts letter case.";
    }

  private:
    const std::vector<Record>& m_records;
    const char* m_field;
    Compare m_mode;
    KeyMap m_exact;
    KeyMap m_folded;
};

/// The checked file of that short name, and the same when it loaded, else nullptr.
const CheckedFile* Find(const std::vector<CheckedFile>& files, const char* name);
const CheckedFile* Loaded(const std::vector<CheckedFile>& files, const char* name);
/// The level of a file's nested records, as they were read.
const cadxmlcfg::LevelDescription* NestedLevel(const CheckedFile& file);
/// The links a nested link's within field follows to the record among whose nested records it
/// looks its key up: the within field's own link, then on each file reached the link toward the
/// target. Empty when the descriptions give no such way.
std::vector<const cadxmlcfg::LinkDescription*> WithinSteps(const cadxmlcfg::FileDescription& from,
                                                           const cadxmlcfg::LinkDescription& link);
/// The files a link needs loaded to be followed, in the order it reaches them.
std::vector<const char*> Needed(const cadxmlcfg::FileDescription& from,
                                const cadxmlcfg::LinkDescription& link);

/// The links between the records of a set of checked files, each target's records indexed once
/// for all the links and records that look keys up in them. The files outlive it.
class LinkIndex {
  public:
    explicit LinkIndex(const std::vector<CheckedFile>& files) : m_files(files) {}

    const std::vector<CheckedFile>& Files() const { return m_files; }

    /// The records of a file by one field under one comparison.
    const Targets& TargetsOf(const CheckedFile& file, const char* field,
                             cadxmlcfg::Compare compare);

    /// The record of each file on the way that the within field leads to from r, the last one
    /// of the link's target; empty when a step finds nothing.
    using Path = std::vector<std::pair<const CheckedFile*, const Record*>>;
    Path WithinPath(const std::vector<const cadxmlcfg::LinkDescription*>& steps, const Record& r);

    /// What a link names: the target's file and record, and for a nested target the record of
    /// the target that holds it; no record when it names nothing or a file it needs did not load.
    struct Named {
        const CheckedFile* file = nullptr;
        const Record* record = nullptr;
        const Record* owner = nullptr;
    };
    /// What link of file from names from record (a nested record for a nested link, then with
    /// the record holding it as owner).
    Named Follow(const CheckedFile& from, const cadxmlcfg::LinkDescription& link,
                 const Record& record, const Record* owner);

    /// A record whose link names another: the file, the link, the record (a nested one for a
    /// nested link, with the record holding it as owner) and what it names.
    struct Naming {
        const CheckedFile* file = nullptr;
        const cadxmlcfg::LinkDescription* link = nullptr;
        const Record* record = nullptr;
        const Record* owner = nullptr;
        Named names;
    };
    /// Every record of the loaded files whose link names target, a record of file to, or one of
    /// target's nested records; in the files' order, then the links', then the records'.
    std::vector<Naming> NamesOf(const CheckedFile& to, const Record& target);

  private:
    const std::vector<CheckedFile>& m_files;
    std::map<std::tuple<const CheckedFile*, std::string, cadxmlcfg::Compare>,
             std::unique_ptr<Targets>>
        m_targets;
};

}  // namespace detail
}  // namespace cadxmlcfg::tools
