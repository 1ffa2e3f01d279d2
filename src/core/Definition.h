#pragma once

#include <atomic>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/KeyIndex.h"
#include "core/XmlValue.h"

namespace cadxmlcfg {
namespace core {

/// Visits the element children of parent in document order, skipping text, comments and
/// processing instructions, and appends one value per element, filled by read(element, value).
/// The tag names of the elements are not examined.
template <class Container, class Read>
void ReadElements(const CXMLElementPtr& parent, Container& out, Read&& read) {
    const CXMLNodeListPtr children = CXMLUtil::_GetChildNodes(parent);
    if (!children) return;
    const long count = CXMLUtil::_GetNodeListCount(children);
    long elements = 0;
    for (long i = 0; i < count; ++i) {
        if (CXMLUtil::GetNodeType(CXMLUtil::_GetNodeListItem(children, i)) == 1) ++elements;
    }
    out.reserve(out.size() + static_cast<std::size_t>(elements));
    for (long i = 0; i < count; ++i) {
        const CXMLElementPtr node = CXMLUtil::_GetNodeListItem(children, i);
        if (CXMLUtil::GetNodeType(node) != 1) continue;
        typename Container::value_type value{};
        read(node, value);
        out.push_back(std::move(value));
    }
}

/// The state every definition object shares: the loaded flag, the records of its file in file
/// order, and what each getter needs to answer without scanning (the Keys: indexes, listings,
/// groups), all built by one load and replaced only together.
///
/// Loading is all or nothing: the records and keys are built aside and take the place of the
/// old ones only once the whole file was read, so an exception (an allocation failure) leaves
/// the object exactly as it was. The flag is set last and read with acquire order, so a reader
/// that sees it set sees every record.
template <class Record, class... Keys>
class Definition {
  public:
    Definition() = default;
    Definition(const Definition& other)
        : m_bLoad(other.IsLoad()), m_Items(other.m_Items), m_Keys(other.m_Keys) {}
    Definition& operator=(const Definition& other) {
        if (this != &other) {
            Definition copy(other);
            Swap(copy);
        }
        return *this;
    }
    ~Definition() = default;

    int IsLoad() const { return m_bLoad.load(std::memory_order_acquire); }

    /// The common load procedure. A loaded object returns 1 at once. Otherwise the document at
    /// path is read; when it is well-formed and its document element is rootName, each element
    /// child of the document element becomes one record, filled by the reader, and the object
    /// is loaded. The reader is either read(recordElement, record), or a function of the
    /// document element that returns such a reader (for files whose document element selects
    /// the form of their keys).
    template <class Reader>
    int Load(const CComString& path, const char* rootName, Reader&& reader) {
        if (IsLoad()) return 1;
        Records<Record> records;
        {
            const CXMLDocPtr doc = CXMLUtil::LoadXMLDoc(path, "");
            if (!doc || !CXMLUtil::IsTagName(doc, rootName)) return 0;
            const CXMLElementPtr root = CXMLUtil::GetRootNode(doc);
            if constexpr (std::is_invocable_v<Reader&, const CXMLElementPtr&, Record&>) {
                ReadElements(root, records, reader);
            } else {
                ReadElements(root, records, reader(root));
            }
        }  // The document is freed here, before the keys take their memory.
        std::tuple<Keys...> keys{Keys{records}...};
        m_Items.swap(records);
        SwapKeys(keys, std::index_sequence_for<Keys...>());
        m_bLoad.store(1, std::memory_order_release);
        return 1;
    }

    /// The record that the Key answers with, or nullptr (also when not loaded).
    template <class Key>
    const Record* Find(const CComString& key) const {
        if (!IsLoad()) return nullptr;
        return std::get<Key>(m_Keys).Find(m_Items, key);
    }

    /// Copies the record that the Key answers with into out and returns 1; 0 with out untouched
    /// when there is none.
    template <class Key>
    int CopyFound(const CComString& key, Record& out) const {
        const Record* found = Find<Key>(key);
        if (!found) return 0;
        out = *found;
        return 1;
    }

    /// The list-all convention: 0 with list untouched when not loaded; else list replaced by
    /// the Key's listing and 1.
    template <class Key>
    int CopyListing(_StringVectorImpl<CComString>& list) const {
        if (!IsLoad()) return 0;
        list = std::get<Key>(m_Keys).Values();
        return 1;
    }

    template <class Key>
    const Key& Keyed() const {
        return std::get<Key>(m_Keys);
    }

    /// The records in file order; empty until loaded.
    const Records<Record>& Items() const { return m_Items; }

  private:
    void Swap(Definition& other) noexcept {
        m_Items.swap(other.m_Items);
        SwapKeys(other.m_Keys, std::index_sequence_for<Keys...>());
        const int mine = m_bLoad.load(std::memory_order_relaxed);
        m_bLoad.store(other.m_bLoad.load(std::memory_order_relaxed), std::memory_order_release);
        other.m_bLoad.store(mine, std::memory_order_relaxed);
    }

    template <std::size_t... I>
    void SwapKeys(std::tuple<Keys...>& other, std::index_sequence<I...>) noexcept {
        using std::swap;
        (swap(std::get<I>(m_Keys), std::get<I>(other)), ...);
    }

    std::atomic<int> m_bLoad{0};
    Records<Record> m_Items;
    std::tuple<Keys...> m_Keys;
};

}  // namespace core
}  // namespace cadxmlcfg
