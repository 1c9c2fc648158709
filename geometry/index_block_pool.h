#pragma once

#include "core/dyn_array.h"

// Block allocator of int lists that are freed all together. Lists handed out never move until the
// pool is cleared or destroyed.
class IndexBlockPool {
  public:
    static constexpr int kDefaultBlockSize = 1024;

    IndexBlockPool() = default;
    ~IndexBlockPool();
    IndexBlockPool(const IndexBlockPool&) = delete;
    IndexBlockPool& operator=(const IndexBlockPool&) = delete;

    // A list of n ints copied from source; null for n <= 0 or a null source. A list longer than a
    // block gets a block of its own, leaving the newest block's free ints for later lists.
    int* allocate(const int* source, int n);

    // Frees every block; the block size stays.
    void clear();

    int blockSize() const { return blockSize_; }
    // Sizes below 1 are ignored.
    void setBlockSize(int size);

    int blockCount() const { return blocks_.count(); }
    int freeCount() const { return freeCount_; }

  private:
    int* newBlock(int size);

    DynArray<int*> blocks_{0, 256};
    int blockSize_ = kDefaultBlockSize;
    int* nextFree_ = nullptr;  // next free int of the newest block
    int freeCount_ = 0;        // ints left in the newest block
};
