#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <cadxmlcfg/foundation/StringVector.h>

namespace cadxmlcfg {
namespace core {

/// How a getter compares its key with a record field.
enum class Case { Exact, IgnoreAscii };
/// Which of several matching records a getter answers with, in file order.
enum class Pick { First, Last };

/// Hashing and equality under one comparison; with IgnoreAscii, strings equal under
/// CComString::CompareNoCase are equal keys.
struct KeyHash {
    Case mode = Case::Exact;
    std::size_t operator()(const std::string& s) const noexcept;
};
struct KeyEqual {
    Case mode = Case::Exact;
    bool operator()(const std::string& a, const std::string& b) const noexcept;
};

template <class Value>
using KeyMap = std::unordered_map<std::string, Value, KeyHash, KeyEqual>;

template <class Value>
KeyMap<Value> MakeKeyMap(Case mode, std::size_t buckets = 0) {
    return KeyMap<Value>(buckets, KeyHash{mode}, KeyEqual{mode});
}

/// The key field of a record, type-erased: what the description's field gives.
using KeyOf = const CComString* (*)(const void* record);

/// The record a find-one getter answers with, found by its key field in constant time: the
/// position of the first (or last) record whose field equals the key under the comparison.
///
/// An open-addressing table of record positions, each beside a tag of its key's hash. It holds
/// no copy of any key: a probe compares the key with the field of the records it was built
/// from, so a lookup touches one slot and the record it answers with.
template <class Record>
class Index {
  public:
    Index() = default;
    Index(const std::vector<Record>& items, KeyOf key, Case mode, Pick which)
        : m_key(key), m_mode(mode) {
        if (items.size() >= UINT32_MAX) throw std::length_error("cadxmlcfg index too long");
        // At most two slots in three taken, so probe sequences stay short.
        unsigned bits = 3;
        while ((std::size_t{1} << bits) < items.size() + items.size() / 2 + 1) ++bits;
        m_slots.assign(std::size_t{1} << bits, Slot{});
        m_shift = 64 - bits;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const std::string& k = Key(items[i]);
            const std::uint64_t hash = KeyHash{m_mode}(k);
            for (std::size_t j = Home(hash);; j = Next(j)) {
                Slot& slot = m_slots[j];
                if (slot.at == 0) {
                    slot = Slot{Tag(hash), static_cast<std::uint32_t>(i + 1)};
                    break;
                }
                if (Holds(items, slot, hash, k)) {
                    if (which == Pick::Last) slot.at = static_cast<std::uint32_t>(i + 1);
                    break;
                }
            }
        }
    }

    /// The answering record among items, the records the index was built from; nullptr when
    /// none has the key.
    const Record* Find(const std::vector<Record>& items, const CComString& key) const {
        if (m_slots.empty()) return nullptr;
        const std::uint64_t hash = KeyHash{m_mode}(key.str());
        for (std::size_t j = Home(hash);; j = Next(j)) {
            const Slot& slot = m_slots[j];
            if (slot.at == 0) return nullptr;
            if (Holds(items, slot, hash, key.str())) return &items[slot.at - 1];
        }
    }

  private:
    // A record position plus one (0: an empty slot) and the low bits of its key's hash.
    struct Slot {
        std::uint32_t tag = 0;
        std::uint32_t at = 0;
    };

    const std::string& Key(const Record& r) const { return m_key(&r)->str(); }
    static std::uint32_t Tag(std::uint64_t hash) { return static_cast<std::uint32_t>(hash); }
    // Fibonacci hashing: the high bits of the product, whatever the quality of the low bits.
    std::size_t Home(std::uint64_t hash) const {
        return static_cast<std::size_t>((hash * 0x9e3779b97f4a7c15ull) >> m_shift);
    }
    std::size_t Next(std::size_t j) const { return (j + 1) & (m_slots.size() - 1); }
    bool Holds(const std::vector<Record>& items, const Slot& slot, std::uint64_t hash,
               const std::string& key) const {
        return slot.tag == Tag(hash) && KeyEqual{m_mode}(Key(items[slot.at - 1]), key);
    }

    std::vector<Slot> m_slots;
    KeyOf m_key = nullptr;
    Case m_mode = Case::Exact;
    unsigned m_shift = 64;
};

/// A set of strings that live elsewhere, equal when equal with the ASCII letters folded. It
/// keeps pointers, so the strings must not move while it is in use; it allocates once.
class FoldedSet {
  public:
    /// A set for up to capacity strings.
    explicit FoldedSet(std::size_t capacity);
    /// False when the set already holds a string equal to s; otherwise adds s and returns true.
    bool Insert(const std::string& s);

  private:
    std::vector<const std::string*> m_slots;
    unsigned m_shift;
};

/// The distinct values of one field in order of first appearance, letter case ignored, each as
/// written at its first appearance: what a list-all getter answers.
template <class Record>
_StringVectorImpl<CComString> DistinctValues(const std::vector<Record>& items, KeyOf field) {
    _StringVectorImpl<CComString> values;
    FoldedSet seen(items.size());
    for (const Record& r : items) {
        const CComString& value = *field(&r);
        if (seen.Insert(value.str())) values.push_back(value);
    }
    return values;
}

/// For each value of a key field (under the comparison), the value field of every record that
/// has it, in file order and with repeats: what a filtered list getter answers.
///
/// The groups lie in one array in order of first appearance, each spelled as at its first
/// record, and are found through an Index; the members of each group are copied in one run,
/// group after group, so that the strings of one group lie together in memory.
template <class Record>
class Groups {
  public:
    Groups() = default;
    Groups(const std::vector<Record>& items, KeyOf keyField, KeyOf valueField, Case mode) {
        // The group of each record, and where each group's records start in byGroup.
        std::vector<std::uint32_t> groupOf(items.size());
        std::vector<std::size_t> start;
        {
            auto seen = MakeKeyMap<std::uint32_t>(mode, items.size());
            for (std::size_t i = 0; i < items.size(); ++i) {
                const auto found = seen.emplace(keyField(&items[i])->str(),
                                                static_cast<std::uint32_t>(start.size()));
                if (found.second) start.push_back(0);
                groupOf[i] = found.first->second;
                ++start[groupOf[i]];
            }
        }
        std::size_t total = 0;
        for (std::size_t& s : start) total += std::exchange(s, total);
        std::vector<std::uint32_t> byGroup(items.size());
        {
            std::vector<std::size_t> next = start;
            for (std::size_t i = 0; i < items.size(); ++i)
                byGroup[next[groupOf[i]]++] = static_cast<std::uint32_t>(i);
        }
        start.push_back(items.size());
        m_groups.resize(start.size() - 1);
        for (std::size_t g = 0; g + 1 < start.size(); ++g) {
            Group& group = m_groups[g];
            group.key = *keyField(&items[byGroup[start[g]]]);
            group.members.reserve(start[g + 1] - start[g]);
            for (std::size_t k = start[g]; k < start[g + 1]; ++k)
                group.members.push_back(*valueField(&items[byGroup[k]]));
        }
        m_index = Index<Group>(m_groups, &GroupKey, mode, Pick::First);
    }

    /// The members of the group, or nullptr when no record has that key.
    const _StringVectorImpl<CComString>* Find(const CComString& key) const {
        const Group* group = m_index.Find(m_groups, key);
        return group ? &group->members : nullptr;
    }

  private:
    struct Group {
        CComString key;
        _StringVectorImpl<CComString> members;
    };
    static const CComString* GroupKey(const void* g) { return &static_cast<const Group*>(g)->key; }

    std::vector<Group> m_groups;
    Index<Group> m_index;
};

/// Appends to list each of values that the list does not yet hold, letter case ignored, in
/// order: AddUnique of every value, in time linear in the two lists.
void AppendUnique(_StringVectorImpl<CComString>& list, const _StringVectorImpl<CComString>& values);

}  // namespace core
}  // namespace cadxmlcfg
