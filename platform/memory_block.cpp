#include "platform/memory_block.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace plat {

MemoryBlock::~MemoryBlock() {
    free();
}

MemoryBlock::MemoryBlock(MemoryBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      locks_(std::exchange(other.locks_, 0)) {}

MemoryBlock& MemoryBlock::operator=(MemoryBlock&& other) noexcept {
    if (this != &other) {
        free();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        locks_ = std::exchange(other.locks_, 0);
    }
    return *this;
}

bool MemoryBlock::allocate(std::size_t size, bool zeroFill) {
    free();
    if (size > kMaxSize) return false;
    // A zero-byte block is still a block; keep one byte so its address is valid.
    const std::size_t bytes = size == 0 ? 1 : size;
    void* p = zeroFill ? std::calloc(bytes, 1) : std::malloc(bytes);
    if (!p) return false;
    data_ = static_cast<unsigned char*>(p);
    size_ = size;
    return true;
}

void MemoryBlock::free() noexcept {
    std::free(data_);
    data_ = nullptr;
    size_ = 0;
    locks_ = 0;
}

void* MemoryBlock::lock() noexcept {
    if (!data_) return nullptr;
    ++locks_;
    return data_;
}

bool MemoryBlock::unlock() noexcept {
    if (!data_ || locks_ == 0) return false;
    --locks_;
    return true;
}

bool MemoryBlock::resize(std::size_t newSize) {
    // Moving a block that someone holds an address into would leave that address
    // dangling.
    if (!data_ || locks_ > 0 || newSize > kMaxSize) return false;
    const std::size_t bytes = newSize == 0 ? 1 : newSize;
    void* p = std::realloc(data_, bytes);
    if (!p) return false;
    data_ = static_cast<unsigned char*>(p);
    if (newSize > size_) std::memset(data_ + size_, 0, newSize - size_);
    size_ = newSize;
    return true;
}

}  // namespace plat
