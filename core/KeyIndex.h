#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>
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
using KeySet = std::unordered_set<std::string, KeyHash, KeyEqual>;

template <class Value>
KeyMap<Value> MakeKeyMap(Case mode, std::size_t buckets = 0) {
    return KeyMap<Value>(buckets, KeyHash{mode}, KeyEqual{mode});
}

template <class T>
struct FieldOf;
template <class R, class F>
struct FieldOf<F R::*> {
    using Record = R;
    using Type = F;
};

/// The record a find-one getter answers with, found by its key field in constant time: the
/// position of the first (or last) record whose field equals the key under the comparison.
template <auto Field, Case Mode = Case::Exact, Pick Which = Pick::First>
class Index {
  public:
    using Record = typename FieldOf<decltype(Field)>::Record;

    Index() : m_positions(MakeKeyMap<std::size_t>(Mode)) {}
    explicit Index(const std::vector<Record>& items)
        : m_positions(MakeKeyMap<std::size_t>(Mode, items.size())) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            const auto placed = m_positions.emplace((items[i].*Field).str(), i);
            if (Which == Pick::Last && !placed.second) placed.first->second = i;
        }
    }

    /// The position of the answering record, or nullptr.
    const std::size_t* Find(const CComString& key) const {
        const auto it = m_positions.find(key.str());
        return it == m_positions.end() ? nullptr : &it->second;
    }

    friend void swap(Index& a, Index& b) noexcept { a.m_positions.swap(b.m_positions); }

  private:
    KeyMap<std::size_t> m_positions;
};

/// The distinct values of one field in order of first appearance, letter case ignored, each as
/// written at its first appearance: what a list-all getter answers.
template <auto Field>
class Listing {
  public:
    using Record = typename FieldOf<decltype(Field)>::Record;

    Listing() = default;
    explicit Listing(const std::vector<Record>& items) {
        KeySet seen(items.size(), KeyHash{Case::IgnoreAscii}, KeyEqual{Case::IgnoreAscii});
        for (const Record& r : items) {
            if (seen.insert((r.*Field).str()).second) m_values.push_back(r.*Field);
        }
    }

    const _StringVectorImpl<CComString>& Values() const { return m_values; }

    friend void swap(Listing& a, Listing& b) noexcept { a.m_values.swap(b.m_values); }

  private:
    _StringVectorImpl<CComString> m_values;
};

/// For each value of a key field (under the comparison), the value field of every record that
/// has it, in file order and with repeats: what a filtered list getter answers.
template <auto KeyField, auto ValueField, Case Mode = Case::IgnoreAscii>
class Groups {
  public:
    using Record = typename FieldOf<decltype(KeyField)>::Record;

    Groups() : m_members(MakeKeyMap<_StringVectorImpl<CComString>>(Mode)) {}
    explicit Groups(const std::vector<Record>& items)
        : m_members(MakeKeyMap<_StringVectorImpl<CComString>>(Mode)) {
        for (const Record& r : items) m_members[(r.*KeyField).str()].push_back(r.*ValueField);
    }

    /// The members of the group, or nullptr when no record has that key.
    const _StringVectorImpl<CComString>* Find(const CComString& key) const {
        const auto it = m_members.find(key.str());
        return it == m_members.end() ? nullptr : &it->second;
    }

    friend void swap(Groups& a, Groups& b) noexcept { a.m_members.swap(b.m_members); }

  private:
    KeyMap<_StringVectorImpl<CComString>> m_members;
};

/// Appends to list each of values that the list does not yet hold, letter case ignored, in
/// order: AddUnique of every value, in time linear in the two lists.
void AppendUnique(_StringVectorImpl<CComString>& list, const _StringVectorImpl<CComString>& values);

}  // namespace core
}  // namespace cadxmlcfg
