#pragma once

#include <cstddef>
#include <new>

namespace cadxmlcfg {
namespace core {

/// Memory for the large arrays a loaded definition keeps (its records, its index tables).
///
/// Blocks of 2 MiB and more are mapped on their own, aligned to 2 MiB, and the system is asked
/// to back them with huge pages where it can. A lookup in a large standard touches a slot of an
/// index and then a record, each somewhere in tens of megabytes: with small pages nearly every
/// lookup misses the address translation caches, with huge pages a whole table stays mapped in
/// them. Smaller blocks come from operator new, as usual.
namespace bulk {
void* Allocate(std::size_t bytes);
void Free(void* block, std::size_t bytes) noexcept;
/// The bytes of the blocks mapped on their own and not yet freed, in the whole process.
std::size_t Mapped() noexcept;
}  // namespace bulk

template <class T>
struct BulkAllocator {
    using value_type = T;

    BulkAllocator() = default;
    template <class U>
    BulkAllocator(const BulkAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(bulk::Allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { bulk::Free(p, n * sizeof(T)); }

    template <class U>
    bool operator==(const BulkAllocator<U>&) const noexcept {
        return true;
    }
    template <class U>
    bool operator!=(const BulkAllocator<U>&) const noexcept {
        return false;
    }
};

}  // namespace core
}  // namespace cadxmlcfg
