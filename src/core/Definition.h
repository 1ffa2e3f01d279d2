#pragma once

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <cadxmlcfg/core/Description.h>
#include <cadxmlcfg/core/ReadListener.h>

#include "core/DefinitionReader.h"
#include "core/KeyIndex.h"

namespace cadxmlcfg {
namespace core {

/// The position of a getter's lookup in its file's description. A getter that its description
/// lacks is a fault of the library itself, found by any test: the program stops.
inline std::size_t LookupAt(const FileDescription& file, const char* getter) {
    for (std::size_t i = 0; i < file.lookups.size(); ++i)
        if (std::strcmp(file.lookups[i].getter, getter) == 0) return i;
    std::abort();
}

inline Case CaseOf(Compare c) { return c == Compare::IgnoreCase ? Case::IgnoreAscii : Case::Exact; }

/// The state every definition object shares: the loaded flag, the records of its file in file
/// order, and what each of its description's lookups needs to answer without scanning (an
/// index, a listing or groups), all built by one load and replaced only together.
///
/// Loading is all or nothing: the records and keys are built aside and take the place of the
/// old ones only once the whole file was read, so a fault anywhere in the file, or an exception
/// (an allocation failure), leaves the object exactly as it was. The flag is set last and read
/// with acquire order, so a reader that sees it set sees every record.
template <class Record>
class Definition {
  public:
    explicit Definition(const FileDescription& file) : m_file(&file) {}
    Definition(const Definition& other)
        : m_file(other.m_file),
          m_bLoad(other.IsLoad()),
          m_Items(other.m_Items),
          m_keys(other.m_keys) {}
    Definition& operator=(const Definition& other) {
        if (this != &other) {
            Definition copy(other);
            Swap(copy);
        }
        return *this;
    }
    ~Definition() = default;

    const FileDescription& File() const { return *m_file; }
    int IsLoad() const { return m_bLoad.load(std::memory_order_acquire); }

    /// The common load procedure. A loaded object returns 1 at once. Otherwise the file at path
    /// is read as the description says and, when the whole of it was read, the object is loaded.
    int Load(const CComString& path, ReadListener* listener = nullptr,
             ReadOutcome* outcome = nullptr) {
        return LoadWith(outcome, [&](RecordSink sink, ReadOutcome& why) {
            return ReadDefinition(*m_file, path, sink, listener, why);
        });
    }

    /// Load, from the file's bytes held in memory; path names the file they stand for.
    int LoadBytes(std::string_view bytes, const CComString& path, ReadListener* listener = nullptr,
                  ReadOutcome* outcome = nullptr) {
        return LoadWith(outcome, [&](RecordSink sink, ReadOutcome& why) {
            return ReadDefinition(*m_file, bytes, path, sink, listener, why);
        });
    }

    /// The record that the lookup answers with, or nullptr (also when not loaded).
    const Record* Find(std::size_t lookup, const CComString& key) const {
        if (!IsLoad()) return nullptr;
        return m_keys[lookup].index.Find(m_Items, key);
    }

    /// Copies the record that the lookup answers with into out and returns 1; 0 with out
    /// untouched when there is none.
    int CopyFound(std::size_t lookup, const CComString& key, Record& out) const {
        const Record* found = Find(lookup, key);
        if (!found) return 0;
        out = *found;
        return 1;
    }

    /// The list-all convention: 0 with list untouched when not loaded; else list replaced by
    /// the listing and 1.
    int CopyListing(std::size_t lookup, _StringVectorImpl<CComString>& list) const {
        if (!IsLoad()) return 0;
        list = m_keys[lookup].listing;
        return 1;
    }

    /// A listing itself; empty when not loaded.
    const _StringVectorImpl<CComString>& Listing(std::size_t lookup) const {
        static const _StringVectorImpl<CComString> none;
        return IsLoad() ? m_keys[lookup].listing : none;
    }

    /// The members of a group, or nullptr when no record has the key or when not loaded.
    const _StringVectorImpl<CComString>* Group(std::size_t lookup, const CComString& key) const {
        if (!IsLoad()) return nullptr;
        return m_keys[lookup].groups.Find(key);
    }

    /// The records in file order; empty until loaded.
    const std::vector<Record>& Items() const { return m_Items; }

  private:
    template <class Reading>
    int LoadWith(ReadOutcome* outcome, Reading read) {
        if (IsLoad()) return 1;
        std::vector<Record> records;
        ReadOutcome why;
        const bool done = read(RecordSink{&records, &Append}, why);
        if (outcome) *outcome = std::move(why);
        if (!done) return 0;
        std::vector<Key> keys = BuildKeys(records);
        m_Items.swap(records);
        m_keys.swap(keys);
        m_bLoad.store(1, std::memory_order_release);
        return 1;
    }

    // What one lookup of the description answers from; the kinds that the lookup is not of
    // stay empty.
    struct Key {
        Index<Record> index;
        _StringVectorImpl<CComString> listing;
        Groups<Record> groups;
    };

    static void* Append(void* records) {
        auto& list = *static_cast<std::vector<Record>*>(records);
        list.emplace_back();
        return &list.back();
    }

    std::vector<Key> BuildKeys(const std::vector<Record>& records) const {
        std::vector<Key> keys(m_file->lookups.size());
        const LevelDescription& level = *m_file->record;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const LookupDescription& l = m_file->lookups[i];
            if (l.nested) continue;
            const KeyOf field = level.Field(l.field)->text;
            switch (l.kind) {
                case LookupDescription::Kind::FindOne:
                    keys[i].index =
                        Index<Record>(records, field, CaseOf(l.compare),
                                      l.match == Match::Last ? Pick::Last : Pick::First);
                    break;
                case LookupDescription::Kind::Listing:
                    keys[i].listing = DistinctValues(records, field);
                    break;
                case LookupDescription::Kind::Group:
                    keys[i].groups = Groups<Record>(records, field, level.Field(l.valueField)->text,
                                                    CaseOf(l.compare));
                    break;
            }
        }
        return keys;
    }

    void Swap(Definition& other) noexcept {
        std::swap(m_file, other.m_file);
        m_Items.swap(other.m_Items);
        m_keys.swap(other.m_keys);
        const int mine = m_bLoad.load(std::memory_order_relaxed);
        m_bLoad.store(other.m_bLoad.load(std::memory_order_relaxed), std::memory_order_release);
        other.m_bLoad.store(mine, std::memory_order_relaxed);
    }

    const FileDescription* m_file;
    std::atomic<int> m_bLoad{0};
    std::vector<Record> m_Items;
    std::vector<Key> m_keys;
};

/// The first (or last) of a record's nested records whose field equals key under the nested
/// lookup's comparison; nullptr when none.
template <class Item>
const Item* FindAmong(const std::vector<Item>& items, const FieldDescription& field,
                      const LookupDescription& lookup, const CComString& key) {
    const Item* found = nullptr;
    for (const Item& item : items) {
        const CComString& value = *field.text(&item);
        const bool equal = lookup.compare == Compare::IgnoreCase ? key.CompareNoCase(value) == 0
                                                                 : key.Compare(value) == 0;
        if (!equal) continue;
        found = &item;
        if (lookup.match == Match::First) break;
    }
    return found;
}

}  // namespace core
}  // namespace cadxmlcfg
