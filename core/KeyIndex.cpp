/*
 * Hashes and compares strings either byte for byte or ignoring ASCII letter case, and merges lists
 * on that basis. Both functors share Fold, because a hash set finds a key only if equal keys also
 * hash alike.
 */
#include <cadxmlcfg/core/KeyIndex.h>

namespace cadxmlcfg {
namespace core {

namespace {
unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }
}  // namespace

std::size_t KeyHash::operator()(const std::string& s) const noexcept {
    if (mode == Case::Exact) return std::hash<std::string>()(s);
    // FNV-1a over the folded bytes.
    std::size_t h = 1469598103934665603ull;
    // "AB" and "ab" both feed the bytes of "ab" into the hash.
    for (const char c : s) {
        h ^= Fold(static_cast<unsigned char>(c));
        h *= 1099511628211ull;
    }
    return h;
}

bool KeyEqual::operator()(const std::string& a, const std::string& b) const noexcept {
    if (mode == Case::Exact) return a == b;
    // Folding maps one byte to one byte, so strings of different lengths cannot match.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Fold(static_cast<unsigned char>(a[i])) != Fold(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

void AppendUnique(_StringVectorImpl<CComString>& list,
                  const _StringVectorImpl<CComString>& values) {
    KeySet seen(list.size() + values.size(), KeyHash{Case::IgnoreAscii},
                KeyEqual{Case::IgnoreAscii});
    // Seeding with list's own strings keeps values already there from being appended; duplicates
    // within list stay.
    for (const CComString& s : list) seen.insert(s.str());
    for (const CComString& v : values) {
        if (seen.insert(v.str()).second) list.push_back(v);
    }
}

}  // namespace core
}  // namespace cadxmlcfg
