#include "geometry/index_block_pool.h"

#include <algorithm>
#include <memory>

IndexBlockPool::~IndexBlockPool() {
    for (int* block : blocks_)
        delete[] block;
}

int* IndexBlockPool::newBlock(int size) {
    // Held by a unique_ptr until the block list has taken it, so a failed append leaks nothing.
    std::unique_ptr<int[]> block(new int[static_cast<size_t>(size)]);
    blocks_.append(block.get());
    return block.release();
}

int* IndexBlockPool::allocate(const int* source, int n) {
    if (n <= 0 || source == nullptr) return nullptr;
    int* list = nullptr;
    if (n > blockSize_) {
        list = newBlock(n);
    } else if (n > freeCount_) {
        // The tail of the previous block is abandoned.
        list = newBlock(blockSize_);
        nextFree_ = list + n;
        freeCount_ = blockSize_ - n;
    } else {
        list = nextFree_;
        nextFree_ += n;
        freeCount_ -= n;
    }
    std::copy(source, source + n, list);
    return list;
}

void IndexBlockPool::clear() {
    for (int* block : blocks_)
        delete[] block;
    blocks_ = DynArray<int*>(0, 256);
    nextFree_ = nullptr;
    freeCount_ = 0;
}

void IndexBlockPool::setBlockSize(int size) {
    if (size >= 1) blockSize_ = size;
}
