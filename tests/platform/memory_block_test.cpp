#include "platform/memory_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace memory_block_test {

TEST(MemoryBlockTest, LockResizeAndFree) {
    plat::MemoryBlock block;
    EXPECT_FALSE(block.isAllocated());
    EXPECT_EQ(block.lock(), nullptr);
    EXPECT_FALSE(block.unlock());
    EXPECT_FALSE(block.resize(10));

    ASSERT_TRUE(block.allocate(8, true));
    EXPECT_EQ(block.size(), 8u);
    auto* p = static_cast<unsigned char*>(block.lock());
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(p[i], 0) << i;
    std::memcpy(p, "abcdefgh", 8);
    EXPECT_EQ(block.lock(), p);  // locks nest
    EXPECT_EQ(block.lockCount(), 2);

    // A locked block may not move: its address is in use.
    EXPECT_FALSE(block.resize(100));
    EXPECT_EQ(block.size(), 8u);
    EXPECT_TRUE(block.unlock());
    EXPECT_TRUE(block.unlock());
    EXPECT_FALSE(block.unlock());

    ASSERT_TRUE(block.resize(5000000));
    p = static_cast<unsigned char*>(block.lock());
    EXPECT_EQ(std::memcmp(p, "abcdefgh", 8), 0);
    EXPECT_EQ(p[8], 0);
    EXPECT_EQ(p[4999999], 0);
    block.unlock();
    ASSERT_TRUE(block.resize(3));
    EXPECT_EQ(block.size(), 3u);
    EXPECT_EQ(std::memcmp(block.lock(), "abc", 3), 0);
    block.unlock();

    block.free();
    EXPECT_FALSE(block.isAllocated());
    EXPECT_EQ(block.size(), 0u);
}

TEST(MemoryBlockTest, EmptyAndOversizedBlocks) {
    plat::MemoryBlock block;
    ASSERT_TRUE(block.allocate(0));
    EXPECT_EQ(block.size(), 0u);
    EXPECT_NE(block.lock(), nullptr);
    block.unlock();

    EXPECT_FALSE(block.allocate(plat::MemoryBlock::kMaxSize + 1));
    EXPECT_FALSE(block.isAllocated());
    ASSERT_TRUE(block.allocate(4));
    EXPECT_FALSE(block.resize(plat::MemoryBlock::kMaxSize + 1));
    EXPECT_EQ(block.size(), 4u);
}

TEST(MemoryBlockTest, MovingHandsOverTheBlock) {
    plat::MemoryBlock a;
    ASSERT_TRUE(a.allocate(16));
    void* p = a.lock();
    plat::MemoryBlock b(std::move(a));
    EXPECT_FALSE(a.isAllocated());
    EXPECT_EQ(b.lockCount(), 1);
    EXPECT_EQ(b.lock(), p);
    plat::MemoryBlock c;
    ASSERT_TRUE(c.allocate(1));
    c = std::move(b);
    EXPECT_EQ(c.size(), 16u);
    EXPECT_FALSE(b.isAllocated());
}

// Large blocks are page mappings, and freed ones are handed to later blocks: every size change
// must keep the leading bytes and give zeros beyond them, whichever kind of memory the block moves
// between and whatever an earlier block left in the pages.
TEST(MemoryBlockTest, ResizingAcrossTheMappedSizeKeepsBytesAndZeroesTheRest) {
    constexpr std::size_t kLarge = plat::MemoryBlock::kMappedFrom;
    const std::size_t sizes[] = {
        1000,             // heap
        kLarge + 5,       // heap to mapping
        3 * kLarge + 77,  // a larger mapping
        kLarge + 1,       // shrunk within the mapping
        2 * kLarge,       // grown again: the bytes the shrink cut off must read zero
        100,              // mapping to heap
        kLarge - 1,       // the largest heap block
        kLarge,           // the smallest mapping
    };
    // A resize for overwrite keeps the same leading bytes; the rest is the caller's to write.
    for (const bool overwrite : {false, true}) {
        plat::MemoryBlock block;
        ASSERT_TRUE(block.allocate(0, true));
        std::vector<unsigned char> model;
        unsigned char pattern = 1;
        for (std::size_t size : sizes) {
            const std::size_t kept = std::min(size, model.size());
            ASSERT_TRUE(overwrite ? block.resizeForOverwrite(size) : block.resize(size)) << size;
            model.resize(size, 0);
            ASSERT_EQ(block.size(), size);
            const auto* p = static_cast<const unsigned char*>(block.lock());
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(std::memcmp(p, model.data(), overwrite ? kept : size), 0)
                << "after resizing to " << size << (overwrite ? " for overwrite" : "");
            block.unlock();
            // A new pattern over the whole block, so stale bytes would show after the next
            // resize.
            auto* w = static_cast<unsigned char*>(block.lock());
            for (std::size_t i = 0; i < size; ++i)
                w[i] = model[i] = static_cast<unsigned char>(pattern + i % 251);
            block.unlock();
            pattern = static_cast<unsigned char>(pattern + 7);
        }
    }
}

TEST(MemoryBlockTest, LargeBlocksStartAsAskedAfterOthersWereFreed) {
    constexpr std::size_t kLarge = plat::MemoryBlock::kMappedFrom;
    struct Case {
        std::size_t size;
        std::size_t earlier;  // a block of this size is written and freed first
    };
    const Case cases[] = {
        {kLarge, kLarge},             // the same mapping again
        {kLarge + 4096, 5 * kLarge},  // a part of a larger one
        {3 * kLarge, kLarge},         // none fits: fresh pages
    };
    for (const Case& c : cases) {
        {
            plat::MemoryBlock earlier;
            ASSERT_TRUE(earlier.allocate(c.earlier));
            std::memset(earlier.lock(), 0xAB, c.earlier);
        }
        plat::MemoryBlock block;
        ASSERT_TRUE(block.allocate(c.size, true)) << c.size;
        const auto* p = static_cast<const unsigned char*>(block.lock());
        std::size_t nonZero = 0;
        for (std::size_t i = 0; i < c.size; ++i)
            nonZero += p[i] != 0;
        EXPECT_EQ(nonZero, 0u) << c.size << " after " << c.earlier;
        // Every byte is usable.
        std::memset(block.lock(), 0x5A, c.size);
        block.unlock();
        block.unlock();
    }
    plat::MemoryBlock::releaseRetainedMemory();
    plat::MemoryBlock again;
    ASSERT_TRUE(again.allocate(2 * kLarge, true));
    EXPECT_EQ(static_cast<const unsigned char*>(again.lock())[2 * kLarge - 1], 0);
}

TEST(MemoryBlockTest, MovingHandsOverALargeBlock) {
    constexpr std::size_t kLarge = plat::MemoryBlock::kMappedFrom;
    plat::MemoryBlock a;
    ASSERT_TRUE(a.allocate(kLarge));
    auto* p = static_cast<unsigned char*>(a.lock());
    p[kLarge - 1] = 42;
    plat::MemoryBlock b(std::move(a));
    EXPECT_FALSE(a.isAllocated());
    plat::MemoryBlock c;
    ASSERT_TRUE(c.allocate(16));
    c = std::move(b);
    EXPECT_EQ(c.size(), kLarge);
    EXPECT_EQ(static_cast<unsigned char*>(c.lock())[kLarge - 1], 42);
    c.unlock();
    c.unlock();
    ASSERT_TRUE(c.resize(kLarge + 1));
    EXPECT_EQ(static_cast<unsigned char*>(c.lock())[kLarge - 1], 42);
}

// Working lists: a large one freed is taken again by the next of its size without fresh pages,
// small ones never enter the kept mappings, and however many large ones are freed, what stays
// kept is bounded.
TEST(MemoryBlockTest, WorkingListsReuseKeptMappingsWithinABound) {
    constexpr std::size_t kLarge = plat::MemoryBlock::kMappedFrom;
    plat::MemoryBlock::releaseRetainedMemory();
    ASSERT_EQ(plat::retainedMappingBytes(), 0u);

    void* small = plat::allocateWorkingMemory(kLarge - 1);
    ASSERT_NE(small, nullptr);
    std::memset(small, 1, kLarge - 1);
    plat::freeWorkingMemory(small, kLarge - 1);
    EXPECT_EQ(plat::retainedMappingBytes(), 0u);

    {
        std::vector<int, plat::WorkingAllocator<int>> list(3 * kLarge / sizeof(int), 7);
        EXPECT_EQ(list.back(), 7);
    }
    EXPECT_EQ(plat::retainedMappingBytes(), 3 * kLarge);
    void* first = plat::allocateWorkingMemory(3 * kLarge);
    EXPECT_EQ(plat::retainedMappingBytes(), 0u);
    plat::freeWorkingMemory(first, 3 * kLarge);
    EXPECT_EQ(plat::allocateWorkingMemory(3 * kLarge), first);
    plat::freeWorkingMemory(first, 3 * kLarge);

    // Never written, so they cost address space only.
    constexpr std::size_t kList = std::size_t{64} << 20;
    std::vector<void*> lists;
    for (int i = 0; i < 24; ++i) {
        lists.push_back(plat::allocateWorkingMemory(kList));
        ASSERT_NE(lists.back(), nullptr);
    }
    for (void* p : lists)
        plat::freeWorkingMemory(p, kList);
    EXPECT_LE(plat::retainedMappingBytes(), std::size_t{1} << 30);
    EXPECT_EQ(plat::allocateWorkingMemory(plat::MemoryBlock::kMaxSize + 1), nullptr);
    EXPECT_THROW(plat::WorkingAllocator<double>().allocate(plat::MemoryBlock::kMaxSize),
                 std::bad_alloc);
    plat::MemoryBlock::releaseRetainedMemory();
    EXPECT_EQ(plat::retainedMappingBytes(), 0u);
}

// Whether the mapping holding p is advised for huge pages (its "hg" flag in /proc/self/smaps).
bool adviseHugePagesAt(const void* p) {
    std::ifstream in("/proc/self/smaps");
    std::string line;
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    bool inside = false;
    while (std::getline(in, line)) {
        unsigned long from = 0;
        unsigned long to = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2) {
            inside = at >= from && at < to;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line.find(" hg") != std::string::npos;
        }
    }
    return false;
}

// Scratch lists keep the system's small pages, where working lists and large blocks ask for huge
// ones; a freed scratch mapping serves the next scratch list of its size, never a working list or
// block, which would then be read on small pages long afterwards.
TEST(MemoryBlockTest, ScratchListsKeepSmallPagesAndTheirMappingsApart) {
    constexpr std::size_t kLarge = 3 * plat::MemoryBlock::kMappedFrom;
    plat::MemoryBlock::releaseRetainedMemory();
    void* scratch = plat::allocateScratchMemory(kLarge);
    void* working = plat::allocateWorkingMemory(kLarge);
    ASSERT_NE(scratch, nullptr);
    ASSERT_NE(working, nullptr);
    EXPECT_FALSE(adviseHugePagesAt(scratch));
    EXPECT_TRUE(adviseHugePagesAt(working));
    std::memset(scratch, 3, kLarge);
    plat::freeScratchMemory(scratch, kLarge);
    plat::freeWorkingMemory(working, kLarge);
    EXPECT_EQ(plat::retainedMappingBytes(), 2 * kLarge);

    void* workingAgain = plat::allocateWorkingMemory(kLarge);
    EXPECT_EQ(workingAgain, working);
    plat::MemoryBlock block;
    ASSERT_TRUE(block.allocate(kLarge));
    EXPECT_NE(block.lock(), scratch);
    EXPECT_TRUE(adviseHugePagesAt(block.lock()));
    block.unlock();
    block.free();
    {
        std::vector<char, plat::ScratchAllocator<char>> list(kLarge);
        EXPECT_EQ(static_cast<void*>(list.data()), scratch);
    }
    // Smaller ones are never kept; those of a few hundred kilobytes and more keep small pages
    // too, where the heap would give them huge ones.
    const std::size_t kept = plat::retainedMappingBytes();
    for (const std::size_t size : {std::size_t{100}, plat::MemoryBlock::kMappedFrom - 1}) {
        SCOPED_TRACE(size);
        void* small = plat::allocateScratchMemory(size);
        ASSERT_NE(small, nullptr);
        std::memset(small, 5, size);
        if (size >= (std::size_t{256} << 10)) {
            EXPECT_FALSE(adviseHugePagesAt(small));
        }
        plat::freeScratchMemory(small, size);
        EXPECT_EQ(plat::retainedMappingBytes(), kept);
    }
    plat::freeWorkingMemory(workingAgain, kLarge);
    plat::MemoryBlock::releaseRetainedMemory();
    EXPECT_EQ(plat::retainedMappingBytes(), 0u);
}

// The kept mappings hold on to their pages only while the system has memory to spare: freed, a
// large block's written pages count as lazily freed, which the kernel takes back under pressure
// instead of swapping them out.
TEST(MemoryBlockTest, KeptPagesAreTheSystemsUnderPressure) {
    const auto lazyFreeKiB = [] {
        std::ifstream in("/proc/self/smaps_rollup");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("LazyFree:", 0) == 0) return std::stol(line.substr(9));
        }
        return -1L;
    };
    ASSERT_GE(lazyFreeKiB(), 0) << "/proc/self/smaps_rollup has no LazyFree line";
    constexpr std::size_t kLarge = 4 * plat::MemoryBlock::kMappedFrom;
    plat::MemoryBlock::releaseRetainedMemory();
    const long before = lazyFreeKiB();
    plat::MemoryBlock block;
    ASSERT_TRUE(block.allocate(kLarge));
    std::memset(block.lock(), 0x5A, kLarge);
    block.unlock();
    block.free();
    EXPECT_GE(lazyFreeKiB() - before, static_cast<long>(kLarge / 1024));
    // Taken again, the block is still whole and zero-filled when asked.
    ASSERT_TRUE(block.allocate(kLarge, true));
    const auto* p = static_cast<const unsigned char*>(block.lock());
    std::size_t nonZero = 0;
    for (std::size_t i = 0; i < kLarge; ++i)
        nonZero += p[i] != 0;
    EXPECT_EQ(nonZero, 0u);
    block.unlock();
    plat::MemoryBlock::releaseRetainedMemory();
}

}  // namespace memory_block_test
