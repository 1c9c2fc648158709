#include "platform/memory_block.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

namespace plat {

std::uint64_t physicalMemoryBytes() noexcept {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

namespace {

// Mappings start on, and are sized in, the huge-page step of x86-64 and arm64 kernels, so that
// the kernel can back them with huge pages from the first byte.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t mappingBytes(std::size_t size) {
    return (size + kHugePage - 1) / kHugePage * kHugePage;
}

void adviseHugePages(void* address, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    // Only speed depends on it: a kernel without huge pages keeps the small ones.
    madvise(address, bytes, MADV_HUGEPAGE);
#else
    (void)address;
    (void)bytes;
#endif
}

// A mapping of bytes (a multiple of kHugePage) on a huge-page boundary, zero-filled, advised for
// huge pages unless it is to keep the system's small ones; null when the memory cannot be had.
unsigned char* mapPages(std::size_t bytes, bool smallPages) {
    // One spare huge page of room, trimmed from both ends once the aligned start is known.
    const std::size_t span = bytes + kHugePage;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(std::uintptr_t{kHugePage} - 1);
    const std::size_t head = aligned - start;
    const std::size_t tail = span - head - bytes;
    if (head > 0) munmap(raw, head);
    if (tail > 0) munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    auto* p = reinterpret_cast<unsigned char*>(aligned);
    if (!smallPages) adviseHugePages(p, bytes);
    return p;
}

// Mappings of freed large blocks, kept for the next ones. Pages written once are cheap to write
// again, while fresh ones cost a fault each on first write (and, in a virtual machine, the host's
// own work behind it); a picture loaded, rendered or resampled over and over would pay that
// every time. The pool holds at most kBudget bytes and kMaxKept mappings; the oldest go first.
// Mappings of small pages (scratch lists') serve only scratch lists again, so that a large block
// read long afterwards keeps its huge pages.
class RetainedMappings {
  public:
    static RetainedMappings& instance() {
        // Never destroyed: blocks in static objects may be freed after it would have been.
        static auto* pool = new RetainedMappings;
        return *pool;
    }

    // A kept mapping of exactly bytes (a larger one is trimmed to it) and of the kind of pages
    // asked for; null when none fits.
    unsigned char* take(std::size_t bytes, bool smallPages) {
        std::lock_guard<std::mutex> hold(lock_);
        std::size_t best = count_;
        for (std::size_t i = 0; i < count_; ++i) {
            if (kept_[i].smallPages == smallPages && kept_[i].bytes >= bytes &&
                (best == count_ || kept_[i].bytes < kept_[best].bytes))
                best = i;
        }
        if (best == count_) return nullptr;
        const Mapping found = kept_[best];
        std::move(kept_ + best + 1, kept_ + count_, kept_ + best);
        --count_;
        total_ -= found.bytes;
        if (found.bytes > bytes) munmap(found.data + bytes, found.bytes - bytes);
        return found.data;
    }

    // Keeps the mapping, or unmaps it when it is larger than the whole budget. A kept mapping's
    // pages serve the next block only while the system has memory to spare: under pressure it
    // takes them back instead of swapping them out (nothing else returns the pool while the
    // program runs).
    void give(unsigned char* data, std::size_t bytes, bool smallPages) {
        Mapping dropped[kMaxKept + 1];
        std::size_t droppedCount = 0;
#ifdef MADV_FREE
        if (bytes <= kBudget) madvise(data, bytes, MADV_FREE);
#endif
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (bytes <= kBudget) {
                while (count_ > 0 && (count_ == kMaxKept || total_ + bytes > kBudget)) {
                    dropped[droppedCount++] = kept_[0];
                    total_ -= kept_[0].bytes;
                    std::move(kept_ + 1, kept_ + count_, kept_);
                    --count_;
                }
                kept_[count_++] = {data, bytes, smallPages};
                total_ += bytes;
            } else {
                dropped[droppedCount++] = {data, bytes, smallPages};
            }
        }
        for (std::size_t i = 0; i < droppedCount; ++i)
            munmap(dropped[i].data, dropped[i].bytes);
    }

    std::size_t total() {
        std::lock_guard<std::mutex> hold(lock_);
        return total_;
    }

    void releaseAll() {
        while (unmapOldest()) {
        }
    }

  private:
    struct Mapping {
        unsigned char* data = nullptr;
        std::size_t bytes = 0;
        bool smallPages = false;
    };
    static constexpr std::size_t kBudget = std::size_t{1} << 30;
    // A ray structure's build alone drops about ten large lists.
    static constexpr std::size_t kMaxKept = 16;

    bool unmapOldest() {
        Mapping oldest;
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (count_ == 0) return false;
            oldest = kept_[0];
            total_ -= oldest.bytes;
            std::move(kept_ + 1, kept_ + count_, kept_);
            --count_;
        }
        munmap(oldest.data, oldest.bytes);
        return true;
    }

    std::mutex lock_;
    Mapping kept_[kMaxKept];
    std::size_t count_ = 0;
    std::size_t total_ = 0;
};

// A mapping of bytes, kept or new; fresh tells whether it is known to read as zeros.
unsigned char* acquireMapping(std::size_t bytes, bool& fresh, bool smallPages = false) {
    unsigned char* p = RetainedMappings::instance().take(bytes, smallPages);
    fresh = p == nullptr;
    return p != nullptr ? p : mapPages(bytes, smallPages);
}

}  // namespace

MemoryBlock::~MemoryBlock() {
    free();
}

MemoryBlock::MemoryBlock(MemoryBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)),
      locks_(std::exchange(other.locks_, 0)) {}

MemoryBlock& MemoryBlock::operator=(MemoryBlock&& other) noexcept {
    if (this != &other) {
        free();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, 0);
        locks_ = std::exchange(other.locks_, 0);
    }
    return *this;
}

bool MemoryBlock::allocate(std::size_t size, bool zeroFill) {
    free();
    if (size > kMaxSize) return false;
    if (size >= kMappedFrom) {
        const std::size_t bytes = mappingBytes(size);
        bool fresh = false;
        data_ = acquireMapping(bytes, fresh);
        if (data_ == nullptr) return false;
        // Fresh pages are zeros already; writing them would only fault them in early.
        if (zeroFill && !fresh) std::memset(data_, 0, size);
        mapped_ = bytes;
        size_ = size;
        return true;
    }
    // A zero-byte block is still a block; keep one byte so its address is valid.
    const std::size_t bytes = size == 0 ? 1 : size;
    void* p = zeroFill ? std::calloc(bytes, 1) : std::malloc(bytes);
    if (!p) return false;
    data_ = static_cast<unsigned char*>(p);
    size_ = size;
    return true;
}

void MemoryBlock::releaseRetainedMemory() noexcept {
    RetainedMappings::instance().releaseAll();
}

void MemoryBlock::free() noexcept {
    if (mapped_ > 0)
        RetainedMappings::instance().give(data_, mapped_, false);
    else
        std::free(data_);
    data_ = nullptr;
    size_ = 0;
    mapped_ = 0;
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
    return resizeTo(newSize, true);
}

bool MemoryBlock::resizeForOverwrite(std::size_t newSize) {
    return resizeTo(newSize, false);
}

bool MemoryBlock::resizeTo(std::size_t newSize, bool clearGained) {
    // Moving a block that someone holds an address into would leave that address
    // dangling.
    if (!data_ || locks_ > 0 || newSize > kMaxSize) return false;
    if (mapped_ > 0 && newSize >= kMappedFrom) {
        // The kernel moves the pages without copying them; pages gained are fresh zeros.
        const std::size_t bytes = mappingBytes(newSize);
        if (bytes != mapped_) {
            void* p = mremap(data_, mapped_, bytes, MREMAP_MAYMOVE);
            if (p == MAP_FAILED) return false;
            data_ = static_cast<unsigned char*>(p);
            if (bytes > mapped_) adviseHugePages(data_ + mapped_, bytes - mapped_);
        }
        // Bytes left over from a shrink within the old mapping are cleared again.
        const std::size_t keptMapping = std::min(mapped_, bytes);
        if (clearGained && newSize > size_ && keptMapping > size_)
            std::memset(data_ + size_, 0, std::min(newSize, keptMapping) - size_);
        mapped_ = bytes;
        size_ = newSize;
        return true;
    }
    if (mapped_ > 0 || newSize >= kMappedFrom) {
        // Between the heap and a mapping: a new block of the other kind, the bytes copied over.
        MemoryBlock moved;
        if (!moved.allocate(newSize)) return false;
        const std::size_t kept = std::min(size_, newSize);
        std::memcpy(moved.data_, data_, kept);
        if (clearGained && newSize > kept) std::memset(moved.data_ + kept, 0, newSize - kept);
        *this = std::move(moved);
        return true;
    }
    const std::size_t bytes = newSize == 0 ? 1 : newSize;
    void* p = std::realloc(data_, bytes);
    if (!p) return false;
    data_ = static_cast<unsigned char*>(p);
    if (clearGained && newSize > size_) std::memset(data_ + size_, 0, newSize - size_);
    size_ = newSize;
    return true;
}

void* allocateWorkingMemory(std::size_t bytes) noexcept {
    if (bytes > MemoryBlock::kMaxSize) return nullptr;
    if (bytes < MemoryBlock::kMappedFrom) return std::malloc(bytes == 0 ? 1 : bytes);
    bool fresh = false;
    return acquireMapping(mappingBytes(bytes), fresh);
}

void freeWorkingMemory(void* data, std::size_t bytes) noexcept {
    if (data == nullptr) return;
    if (bytes < MemoryBlock::kMappedFrom) {
        std::free(data);
        return;
    }
    RetainedMappings::instance().give(static_cast<unsigned char*>(data), mappingBytes(bytes),
                                      false);
}

namespace {

// Scratch lists from this size on are mappings of their own, so that they keep small pages where
// the heap would give them its huge ones; below MemoryBlock::kMappedFrom they are not kept.
constexpr std::size_t kScratchMappedFrom = std::size_t{256} << 10;

std::size_t smallMappingBytes(std::size_t bytes) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

}  // namespace

void* allocateScratchMemory(std::size_t bytes) noexcept {
    if (bytes > MemoryBlock::kMaxSize) return nullptr;
    if (bytes < kScratchMappedFrom) return std::malloc(bytes == 0 ? 1 : bytes);
    if (bytes < MemoryBlock::kMappedFrom) {
        void* p = mmap(nullptr, smallMappingBytes(bytes), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return p != MAP_FAILED ? p : nullptr;
    }
    bool fresh = false;
    return acquireMapping(mappingBytes(bytes), fresh, true);
}

void freeScratchMemory(void* data, std::size_t bytes) noexcept {
    if (data == nullptr) return;
    if (bytes < kScratchMappedFrom) {
        std::free(data);
        return;
    }
    if (bytes < MemoryBlock::kMappedFrom) {
        munmap(data, smallMappingBytes(bytes));
        return;
    }
    RetainedMappings::instance().give(static_cast<unsigned char*>(data), mappingBytes(bytes), true);
}

std::size_t retainedMappingBytes() noexcept {
    return RetainedMappings::instance().total();
}

}  // namespace plat
