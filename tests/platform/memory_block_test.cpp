#include "platform/memory_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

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

}  // namespace memory_block_test
