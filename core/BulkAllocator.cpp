#include <cadxmlcfg/core/BulkAllocator.h>

#include <sys/mman.h>

#include <atomic>
#include <cstdint>

namespace cadxmlcfg {
namespace core {
namespace bulk {

namespace {

constexpr std::size_t kHuge = std::size_t{2} << 20;

std::size_t Rounded(std::size_t bytes) { return (bytes + kHuge - 1) & ~(kHuge - 1); }

std::atomic<std::size_t> g_mapped{0};

}  // namespace

void* Allocate(std::size_t bytes) {
    if (bytes < kHuge) return ::operator new(bytes);
    const std::size_t size = Rounded(bytes);
    if (size < bytes || size + kHuge < size) throw std::bad_alloc();
    // Map one huge page more than needed and give back the parts outside the aligned block.
    void* mapped =
        ::mmap(nullptr, size + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kHuge - 1) & ~(kHuge - 1);
    if (aligned > start) ::munmap(mapped, aligned - start);
    const std::size_t tail = start + kHuge - aligned;
    if (tail > 0) ::munmap(reinterpret_cast<void*>(aligned + size), tail);
    void* block = reinterpret_cast<void*>(aligned);
    // Advice only: without transparent huge pages the block works the same with small pages.
    ::madvise(block, size, MADV_HUGEPAGE);
    g_mapped.fetch_add(size, std::memory_order_relaxed);
    return block;
}

void Free(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    if (bytes < kHuge) {
        ::operator delete(block);
        return;
    }
    ::munmap(block, Rounded(bytes));
    g_mapped.fetch_sub(Rounded(bytes), std::memory_order_relaxed);
}

std::size_t Mapped() noexcept { return g_mapped.load(std::memory_order_relaxed); }

}  // namespace bulk
}  // namespace core
}  // namespace cadxmlcfg
