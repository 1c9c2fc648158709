#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace plat {

// The machine's physical memory in bytes (0 when the system does not say); budgets for what a
// file may make the program allocate follow it.
std::uint64_t physicalMemoryBytes() noexcept;

// A movable block of bytes reached through a handle. Callers lock it to get its address and
// unlock it when done; while unlocked the block may move (resize), so an address taken before a
// resize is stale afterwards. The memory command stream and the clipboard keep their data here.
//
// MemoryBlock owns its bytes and is move-only; code that only borrows a block (a command stream
// attached to a caller's block) holds a MemoryBlock* and never frees it.
//
// Large blocks (pixel stores, summed-area tables) are page mappings of their own, advised for huge
// pages: a first write to a fresh page costs a fault, and a picture of several hundred megabytes
// in small pages pays tens of thousands of them. The mappings of freed large blocks are kept (up
// to 1 GiB) for the next ones, whose pages are then written without faults.
class MemoryBlock {
  public:
    // Blocks above this size are refused instead of being handed to the allocator.
    static constexpr std::size_t kMaxSize = std::size_t{1} << 40;
    // Blocks of at least this size are page mappings.
    static constexpr std::size_t kMappedFrom = std::size_t{4} << 20;

    MemoryBlock() noexcept = default;
    ~MemoryBlock();
    MemoryBlock(MemoryBlock&& other) noexcept;
    MemoryBlock& operator=(MemoryBlock&& other) noexcept;
    MemoryBlock(const MemoryBlock&) = delete;
    MemoryBlock& operator=(const MemoryBlock&) = delete;

    // Frees a previous block, then allocates size bytes (zero-filled when asked). False when the
    // allocation fails; the object then holds no block.
    bool allocate(std::size_t size, bool zeroFill = false);
    // Frees the block; locks still held are dropped with it.
    void free() noexcept;
    // Returns the kept mappings of freed large blocks to the system.
    static void releaseRetainedMemory() noexcept;
    bool isAllocated() const noexcept { return data_ != nullptr; }

    // The block's address, counted as one more lock; null when no block is held.
    void* lock() noexcept;
    // Releases one lock; false when the block was not locked.
    bool unlock() noexcept;
    int lockCount() const noexcept { return locks_; }

    // The block's size in bytes; 0 without a block.
    std::size_t size() const noexcept { return data_ ? size_ : 0; }
    // Changes the size, keeping the leading bytes; bytes gained are zero. The block may move.
    // Fails (false, block unchanged) without a block, while the block is locked, or when the
    // memory cannot be had.
    bool resize(std::size_t newSize);
    // The same for a caller about to write the bytes gained: they are left as they are (a
    // mapping's growth then touches none of its pages).
    bool resizeForOverwrite(std::size_t newSize);

  private:
    bool resizeTo(std::size_t newSize, bool clearGained);

    unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    // Bytes of the page mapping that holds a large block; 0 for a block from the heap.
    std::size_t mapped_ = 0;
    int locks_ = 0;
};

// Memory for large working lists that a computation fills and drops again (the build of a ray
// structure): at least MemoryBlock::kMappedFrom bytes come from the same kept huge-page mappings as
// large blocks, so a build after a build writes pages that are already there, and what stays kept
// in between is the pool's, bounded for the whole process. Smaller sizes come from the heap.
// Null when the memory cannot be had; free with the size asked for.
void* allocateWorkingMemory(std::size_t bytes) noexcept;
void freeWorkingMemory(void* data, std::size_t bytes) noexcept;
// The same for lists a computation drops again before it is done (a build's own lists, read once
// or twice): fresh mappings keep the system's small pages. In a virtual machine a fresh huge page
// may cost the host's work behind each of its small pages, many times a small page's own fault,
// which lists read so few times do not repay; their kept mappings serve only such lists again.
// Lists of a few hundred kilobytes are mappings of their own too (not kept), not the heap's.
void* allocateScratchMemory(std::size_t bytes) noexcept;
void freeScratchMemory(void* data, std::size_t bytes) noexcept;
// The bytes of freed large blocks and working lists kept for reuse.
std::size_t retainedMappingBytes() noexcept;

// A standard-library allocator over one pair of the functions above (Memory::take and
// Memory::give).
template <class T, class Memory>
struct BlockAllocator {
    using value_type = T;
    BlockAllocator() noexcept = default;
    template <class U>
    BlockAllocator(const BlockAllocator<U, Memory>&) noexcept {}
    T* allocate(std::size_t n) {
        if (n > MemoryBlock::kMaxSize / sizeof(T)) throw std::bad_alloc();
        void* p = Memory::take(n * sizeof(T));
        if (p == nullptr) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) noexcept { Memory::give(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const BlockAllocator<U, Memory>&) const noexcept {
        return true;
    }
};

struct WorkingMemory {
    static void* take(std::size_t bytes) noexcept { return allocateWorkingMemory(bytes); }
    static void give(void* data, std::size_t bytes) noexcept { freeWorkingMemory(data, bytes); }
};
struct ScratchMemory {
    static void* take(std::size_t bytes) noexcept { return allocateScratchMemory(bytes); }
    static void give(void* data, std::size_t bytes) noexcept { freeScratchMemory(data, bytes); }
};
template <class T>
using WorkingAllocator = BlockAllocator<T, WorkingMemory>;
template <class T>
using ScratchAllocator = BlockAllocator<T, ScratchMemory>;

}  // namespace plat
