#include "core/name_table.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace name_table_detail {

// Lookup slots start this small and double whenever the entries outnumber them.
constexpr size_t kFirstSlots = 8;
// Beyond this many non-empty listing buckets a table keeps all of its listing buckets in an array.
constexpr size_t kSparseListing = 64;
// Entry blocks (bytes) start this small and double up to the largest.
constexpr size_t kFirstBlock = 1024;
constexpr size_t kLargestBlock = 64 * 1024;

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        if (lowerAscii(*a) != lowerAscii(*b)) return false;
        if (*a == 0) return true;
    }
}

// Eight bytes at once with every ASCII capital turned into its small letter.
uint64_t lowerWord(uint64_t w) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    const uint64_t low7 = w & ~kHigh;
    const uint64_t atLeastA = low7 + (0x80 - 'A') * kOnes;
    const uint64_t aboveZ = low7 + (0x80 - 'Z' - 1) * kOnes;
    const uint64_t capital = (atLeastA ^ aboveZ) & ~w & kHigh;
    return w | (capital >> 2);
}

uint64_t finish(uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

// Every byte of the name (case folded) and its length reach every bit of the result.
uint64_t foldedHash(const char* text, size_t length) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ (length * 0xC2B2AE3D27D4EB4Full);
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t w = 0;
        std::memcpy(&w, text + i, 8);
        h = (h ^ lowerWord(w)) * 0x87C37B91114253D5ull;
        h ^= h >> 29;
    }
    if (i < length) {
        uint64_t w = 0;
        std::memcpy(&w, text + i, length - i);
        h = (h ^ lowerWord(w)) * 0x4CF5AD432745937Full;
    }
    return finish(h);
}

}  // namespace name_table_detail

NameTable::NameTable(int bucketCount) : bucketCount_(bucketCount >= 1 ? bucketCount : 1) {
    // A table needs one listing bucket at least: the bucket rule divides by the count.
}

NameTable::~NameTable() {
    for (int32_t b = nextListingBucket(-1); b >= 0; b = nextListingBucket(b)) {
        for (NameEntry* e = listingHead(b); e != nullptr; e = e->next) {
            e->value = nullptr;
            e->refCount = 0;
            e->forward = nullptr;
        }
    }
    // The blocks go with their entries.
}

NameEntry* NameTable::newEntry(size_t length) {
    using namespace name_table_detail;
    uint8_t sizeClass = 0;
    while ((size_t{16} << sizeClass) < length + 1)
        ++sizeClass;
    if (NameEntry* e = freeEntries_[sizeClass]) {
        freeEntries_[sizeClass] = e->next;
        return e;
    }
    constexpr size_t kAlign = alignof(NameEntry);
    const size_t bytes =
        (offsetof(NameEntry, name) + (size_t{16} << sizeClass) + kAlign - 1) / kAlign * kAlign;
    if (blockSize_ - blockUsed_ < bytes) {
        const size_t size = blockSize_ == 0 ? kFirstBlock : std::min(blockSize_ * 2, kLargestBlock);
        blocks_.reserve(blocks_.size() + 1);
        // new[] of bytes gives storage aligned for any ordinary object.
        blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
        blockSize_ = size;
        blockUsed_ = 0;
    }
    auto* e = ::new (blocks_.back().get() + blockUsed_) NameEntry;
    blockUsed_ += bytes;
    e->sizeClass = sizeClass;
    return e;
}

int NameTable::cutName(const char* name, char (&out)[NameEntry::kMaxName + 1]) {
    const char* text = name != nullptr ? name : "";
    size_t n = strnlen(text, NameEntry::kMaxName + 1);
    if (n > NameEntry::kMaxName) {
        // Too long: keep 255 bytes, backing off over at most three UTF-8 continuation bytes so
        // that no character is cut in two.
        n = NameEntry::kMaxName;
        for (int back = 0;
             back < 3 && n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80; ++back) {
            --n;
        }
    }
    std::memcpy(out, text, n);
    out[n] = 0;
    return static_cast<int>(n);
}

bool NameTable::isTooLong(const char* name) {
    return name != nullptr && strnlen(name, NameEntry::kMaxName + 1) > NameEntry::kMaxName;
}

int NameTable::bucketOf(const char* name, int bucketCount) {
    // Each character, sign-extended, is shifted left by its position mod 32 and XORed in; the
    // arithmetic is done unsigned so the shift of a negative character is well defined.
    uint32_t h = 0;
    for (uint32_t i = 0; name[i] != 0; ++i) {
        const auto c =
            static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(name[i])));
        h ^= c << (i % 32);
    }
    const auto signedHash = static_cast<int32_t>(h);
    return std::abs(signedHash % (bucketCount >= 1 ? bucketCount : 1));
}

NameEntry* NameTable::intern(const char* name, void* value) {
    NameEntry* entry = nullptr;
    bool outOfMemory = false;
    // An exception must not leave an OpenMP critical section, so it is carried past its end.
#pragma omp critical(ff_name_table_intern)
    {
        try {
            entry = internLocked(name, value);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
    }
    if (outOfMemory) throw std::bad_alloc();
    return entry;
}

NameEntry* NameTable::lookup(const char* text, size_t length, uint64_t folded) const {
    if (slots_.empty()) return nullptr;
    for (NameEntry* e = slots_[folded & (slots_.size() - 1)]; e != nullptr; e = e->hashNext) {
        if (e->foldedHash == folded && e->length == length &&
            std::memcmp(e->name, text, length) == 0) {
            return e;
        }
    }
    return nullptr;
}

NameEntry* NameTable::internLocked(const char* name, void* value) {
    char text[NameEntry::kMaxName + 1];
    const auto length = static_cast<size_t>(cutName(name, text));
    const uint64_t folded = name_table_detail::foldedHash(text, length);
    if (NameEntry* e = lookup(text, length, folded)) {
        if (value != nullptr) e->value = value;
        ++e->refCount;
        return e;
    }
    // Room first, so that running out of memory leaves the table as it was.
    if (static_cast<size_t>(count_) >= slots_.size()) growSlots();
    if (dense_.empty() && listing_.size() == listing_.capacity()) {
        listing_.reserve(listing_.size() * 2 + 4);
    }
    NameEntry* e = newEntry(length);
    std::memcpy(e->name, text, length + 1);
    e->length = static_cast<uint8_t>(length);
    e->key = e->name;
    e->value = value;
    e->refCount = 1;
    e->forward = nullptr;
    e->foldedHash = folded;
    e->bucket = bucketOf(text, bucketCount_);
    link(e);
    return e;
}

void NameTable::growSlots() {
    const size_t size = slots_.empty() ? name_table_detail::kFirstSlots : slots_.size() * 2;
    std::vector<NameEntry*> grown(size, nullptr);
    for (NameEntry* head : slots_) {
        while (head != nullptr) {
            NameEntry* following = head->hashNext;
            NameEntry*& slot = grown[head->foldedHash & (size - 1)];
            head->hashNext = slot;
            slot = head;
            head = following;
        }
    }
    slots_.swap(grown);
}

size_t NameTable::listingIndex(int32_t bucket) const {
    const auto at =
        std::lower_bound(listing_.begin(), listing_.end(), bucket,
                         [](const ListingBucket& b, int32_t wanted) { return b.bucket < wanted; });
    return static_cast<size_t>(at - listing_.begin());
}

NameEntry* NameTable::listingHead(int32_t bucket) const {
    if (!dense_.empty()) return dense_[static_cast<size_t>(bucket)];
    const size_t i = listingIndex(bucket);
    return i < listing_.size() && listing_[i].bucket == bucket ? listing_[i].head : nullptr;
}

void NameTable::setListingHead(int32_t bucket, NameEntry* head) {
    if (!dense_.empty()) {
        dense_[static_cast<size_t>(bucket)] = head;
        return;
    }
    const size_t i = listingIndex(bucket);
    const bool present = i < listing_.size() && listing_[i].bucket == bucket;
    if (head == nullptr) {
        if (present) listing_.erase(listing_.begin() + static_cast<std::ptrdiff_t>(i));
    } else if (present) {
        listing_[i].head = head;
    } else if (listing_.size() < name_table_detail::kSparseListing) {
        listing_.insert(listing_.begin() + static_cast<std::ptrdiff_t>(i),
                        ListingBucket{bucket, head});
    } else {
        // Many buckets in use: an array of all of them is cheaper than the sorted list.
        dense_.assign(static_cast<size_t>(bucketCount_), nullptr);
        for (const ListingBucket& b : listing_)
            dense_[static_cast<size_t>(b.bucket)] = b.head;
        dense_[static_cast<size_t>(bucket)] = head;
        std::vector<ListingBucket>().swap(listing_);
    }
}

int32_t NameTable::nextListingBucket(int32_t after) const {
    if (!dense_.empty()) {
        for (auto b = static_cast<size_t>(after + 1); b < dense_.size(); ++b) {
            if (dense_[b] != nullptr) return static_cast<int32_t>(b);
        }
        return -1;
    }
    const size_t i = listingIndex(after + 1);
    return i < listing_.size() ? listing_[i].bucket : -1;
}

void NameTable::link(NameEntry* e) {
    NameEntry*& slot = slots_[e->foldedHash & (slots_.size() - 1)];
    e->hashNext = slot;
    slot = e;
    // The newest entry leads its listing bucket.
    e->prev = nullptr;
    e->next = listingHead(e->bucket);
    if (e->next != nullptr) e->next->prev = e;
    setListingHead(e->bucket, e);
    e->linked = true;
    ++count_;
    ++changes_;
}

void NameTable::unlink(NameEntry* e) {
    if (!e->linked) return;
    NameEntry** link = &slots_[e->foldedHash & (slots_.size() - 1)];
    while (*link != e)
        link = &(*link)->hashNext;
    *link = e->hashNext;
    if (e->next != nullptr) e->next->prev = e->prev;
    if (e->prev != nullptr) {
        e->prev->next = e->next;
    } else {
        setListingHead(e->bucket, e->next);
    }
    e->next = nullptr;
    e->prev = nullptr;
    e->hashNext = nullptr;
    e->linked = false;
    --count_;
    ++changes_;
}

void NameTable::freeEntry(NameEntry* entry) {
    entry->value = nullptr;
    entry->refCount = 0;
    entry->forward = nullptr;
    entry->name[0] = 0;
    entry->next = freeEntries_[entry->sizeClass];
    freeEntries_[entry->sizeClass] = entry;
}

bool NameTable::release(NameEntry* entry) {
    if (entry == nullptr || entry->refCount < 1) return false;
    if (--entry->refCount > 0) return true;
    // A renamed-away entry is in no chain; it is freed all the same, together with the reference
    // its forward link holds on its successor, so that neither is leaked.
    NameEntry* successor = entry->forward;
    unlink(entry);
    freeEntry(entry);
    while (successor != nullptr && successor->refCount >= 1 && --successor->refCount == 0) {
        NameEntry* gone = successor;
        successor = gone->forward;
        unlink(gone);
        freeEntry(gone);
    }
    return false;
}

int NameTable::rename(NameEntry* entry, const char* newName) {
    if (entry == nullptr) return -1;
    // Only the newest entry of a name is in a chain and can be renamed.
    while (entry->forward != nullptr)
        entry = entry->forward;
    char text[NameEntry::kMaxName + 1];
    cutName(newName, text);
    // Renaming to the same name would forward the entry to itself, and handles would loop forever.
    if (std::strcmp(entry->name, text) == 0) return 0;
    NameEntry* successor = intern(text, entry->value);
    unlink(entry);
    entry->forward = successor;
    ++renames_;
    return 0;
}

bool NameTable::contains(const char* name, bool exactCase, bool requireValue) const {
    char text[NameEntry::kMaxName + 1];
    const auto length = static_cast<size_t>(cutName(name, text));
    if (slots_.empty()) return false;
    const uint64_t folded = name_table_detail::foldedHash(text, length);
    // Without exact case only the query's own listing bucket counts.
    const int32_t bucket = exactCase ? -1 : bucketOf(text, bucketCount_);
    for (NameEntry* e = slots_[folded & (slots_.size() - 1)]; e != nullptr; e = e->hashNext) {
        if (e->foldedHash != folded) continue;
        const bool match =
            exactCase ? e->length == length && std::memcmp(e->name, text, length) == 0
                      : e->bucket == bucket && name_table_detail::equalNoCase(e->name, text);
        if (match && (!requireValue || e->value != nullptr)) return true;
    }
    return false;
}

NameEntry* NameTable::find(const char* name) const {
    char text[NameEntry::kMaxName + 1];
    const auto length = static_cast<size_t>(cutName(name, text));
    return lookup(text, length, name_table_detail::foldedHash(text, length));
}

NameEntry* NameTable::first() {
    iterBucket = nextListingBucket(-1);
    iterPos = iterBucket >= 0 ? 0 : -1;
    iterEntry_ = iterBucket >= 0 ? listingHead(iterBucket) : nullptr;
    iterAt_ = changes_;
    return iterEntry_;
}

NameEntry* NameTable::next() {
    if (iterBucket < 0) return nullptr;
    NameEntry* e = nullptr;
    if (iterEntry_ != nullptr && iterAt_ == changes_) {
        e = iterEntry_;
    } else {
        // The table changed: find the place again by bucket and position.
        e = listingHead(iterBucket);
        if (e == nullptr) return nullptr;
        for (int i = 0; i < iterPos; ++i) {
            e = e->next;
            if (e == nullptr) {
                iterBucket = -1;
                iterPos = -1;
                iterEntry_ = nullptr;
                return nullptr;
            }
        }
    }
    iterAt_ = changes_;
    if (e->next != nullptr) {
        ++iterPos;
        iterEntry_ = e->next;
        return iterEntry_;
    }
    iterBucket = nextListingBucket(iterBucket);
    iterPos = iterBucket >= 0 ? 0 : -1;
    iterEntry_ = iterBucket >= 0 ? listingHead(iterBucket) : nullptr;
    return iterEntry_;
}
