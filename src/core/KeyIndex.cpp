#include "core/KeyIndex.h"

#include <sys/random.h>

#include <chrono>
#include <cstdint>

#include "foundation/AsciiCase.h"

namespace cadxmlcfg {
namespace core {

namespace {

__extension__ typedef unsigned __int128 Wide;

// Both halves of the full product, folded together: every bit of either factor reaches every
// bit of the result.
std::uint64_t Mix(std::uint64_t a, std::uint64_t b) {
    const Wide product = static_cast<Wide>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

// A secret of the process. Keys come from definition files, which anyone may write: with a hash
// known in advance, a file of keys chosen to share slots would make building an index take
// time quadratic in its records.
std::uint64_t Seed() {
    static const std::uint64_t seed = [] {
        std::uint64_t s = 0;
        if (::getrandom(&s, sizeof s, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof s)) {
            s = static_cast<std::uint64_t>(
                std::chrono::steady_clock::now().time_since_epoch().count());
            s ^= reinterpret_cast<std::uintptr_t>(&s);
        }
        return s | 1;
    }();
    return seed;
}

}  // namespace

std::size_t KeyHash::operator()(const std::string& s) const noexcept {
    constexpr std::uint64_t k1 = 0xa0761d6478bd642full;
    constexpr std::uint64_t k2 = 0xe7037ed1a0b428dbull;
    const bool fold = mode == Case::IgnoreAscii;
    std::uint64_t h = Seed() ^ Mix(s.size(), k1);
    std::uint64_t word = 0;
    unsigned filled = 0;
    for (const char c : s) {
        const unsigned char b = static_cast<unsigned char>(c);
        word |= static_cast<std::uint64_t>(fold ? FoldAscii(b) : b) << (8 * filled);
        if (++filled == 8) {
            h = Mix(h ^ word, k2);
            word = 0;
            filled = 0;
        }
    }
    return static_cast<std::size_t>(Mix(h ^ word, k2 ^ Seed()));
}

bool KeyEqual::operator()(const std::string& a, const std::string& b) const noexcept {
    if (mode == Case::Exact) return a == b;
    return EqualNoCase(a, b);
}

FoldedSet::FoldedSet(std::size_t capacity) {
    // At most half the slots taken.
    unsigned bits = 3;
    while ((std::size_t{1} << bits) < 2 * capacity + 1) ++bits;
    m_slots.assign(std::size_t{1} << bits, nullptr);
    m_shift = 64 - bits;
}

bool FoldedSet::Insert(const std::string& s) {
    const std::uint64_t hash = KeyHash{Case::IgnoreAscii}(s);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t j = static_cast<std::size_t>((hash * 0x9e3779b97f4a7c15ull) >> m_shift);;
         j = (j + 1) & mask) {
        if (!m_slots[j]) {
            m_slots[j] = &s;
            return true;
        }
        if (KeyEqual{Case::IgnoreAscii}(*m_slots[j], s)) return false;
    }
}

void AppendUnique(_StringVectorImpl<CComString>& list,
                  const _StringVectorImpl<CComString>& values) {
    // Room for every value first, so that the strings the set points to in the list stay put.
    list.reserve(list.size() + values.size());
    FoldedSet seen(list.size() + values.size());
    for (const CComString& s : list) seen.Insert(s.str());
    for (const CComString& v : values) {
        if (seen.Insert(v.str())) list.push_back(v);
    }
}

}  // namespace core
}  // namespace cadxmlcfg
