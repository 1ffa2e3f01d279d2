// The allocator of the large arrays: blocks past the huge-page size are mapped on their own, and
// must be whole, aligned and given back whole; smaller ones come from operator new.

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <vector>

#include <cadxmlcfg/core/BulkAllocator.h>

namespace {

using cadxmlcfg::core::BulkAllocator;

constexpr std::size_t kHuge = std::size_t{2} << 20;

TEST(BulkAllocator, ArraysAroundTheHugePageSizeKeepEveryElementThroughGrowth) {
    // From a small block through mapped blocks of one, two and several huge pages, each growth
    // copying into a fresh block and giving back the old one.
    std::vector<std::uint64_t, BulkAllocator<std::uint64_t>> values;
    const std::size_t count = 3 * kHuge / sizeof(std::uint64_t) + 17;
    for (std::size_t i = 0; i < count; ++i) values.push_back(i * 2654435761u);
    ASSERT_EQ(values.size(), count);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(values.data()) % kHuge, 0u);
    for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(values[i], i * 2654435761u) << i;
    // The last byte of a block that ends just past a page boundary is writable.
    std::vector<char, BulkAllocator<char>> odd(kHuge + 1, 'x');
    odd.back() = 'y';
    EXPECT_EQ(odd.front(), 'x');
    EXPECT_EQ(odd.back(), 'y');
}

TEST(BulkAllocator, MappedBytesCountEachLargeBlockUntilItIsFreed) {
    namespace bulk = cadxmlcfg::core::bulk;
    const std::size_t before = bulk::Mapped();
    void* small = bulk::Allocate(kHuge - 1);
    EXPECT_EQ(bulk::Mapped(), before);
    void* large = bulk::Allocate(kHuge + 1);
    EXPECT_EQ(bulk::Mapped(), before + 2 * kHuge);
    bulk::Free(large, kHuge + 1);
    bulk::Free(small, kHuge - 1);
    EXPECT_EQ(bulk::Mapped(), before);
}

TEST(BulkAllocator, ImpossibleSizesThrowBadAlloc) {
    BulkAllocator<std::uint64_t> alloc;
    EXPECT_THROW(alloc.allocate(static_cast<std::size_t>(-1) / 4), std::bad_alloc);
    BulkAllocator<char> bytes;
    EXPECT_THROW(bytes.allocate(static_cast<std::size_t>(-1) - 100), std::bad_alloc);
}

}  // namespace
