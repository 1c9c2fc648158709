#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/dyn_array.h"

// One interned name. An entry pointer serves as the interned name itself: one entry per name in a
// table, its text at `name` (= `key`).
struct NameEntry {
    static constexpr int kMaxName = 255;

    const char* key;     // points at `name`
    void* value;         // the named member or keyword handler; may be null
    int32_t refCount;    // handles, registrations and forward links
    NameEntry* next;     // next (older) entry of the same listing bucket
    NameEntry* forward;  // the entry that replaced this one on rename, or null

    // Table bookkeeping, not part of the name's meaning.
    NameEntry* prev;      // previous (newer) entry of the same listing bucket
    NameEntry* hashNext;  // next entry of the same lookup slot
    uint64_t foldedHash;  // hash of the name with ASCII letters lower-cased
    int32_t bucket;       // listing bucket: NameTable::bucketOf(name, bucketCount())
    uint8_t length;       // of the name, at most 255
    uint8_t sizeClass;    // room for the name: 16 << sizeClass bytes
    bool linked;          // in the table (false once renamed away)

    // Zero-terminated. Only the room of the entry's size class is there (the table allocates
    // entries to fit their names), so the text is never written past its terminator.
    char name[kMaxName + 1];
};

// Hash table of reference-counted names. Names longer than 255 bytes are cut to 255 (never inside
// a UTF-8 sequence) before they are hashed, stored or looked up.
//
// Two views of the same entries:
// - lookup slots, keyed by a strong hash of the whole name (ASCII case folded, so that names that
//   differ only in case share a chain); the slot array grows with the entries, starting small, so
//   that thousands of small keyword tables stay cheap and a table of a million names stays fast;
// - listing buckets, which fix the order of iteration and which names match without exact case:
//   bucketOf(name, bucketCount()) for the bucket count given at construction, newest first within
//   a bucket. A table with few non-empty listing buckets keeps only those (a sorted list); one
//   with many keeps an array of all of them.
class NameTable {
  public:
    explicit NameTable(int bucketCount);
    ~NameTable();
    NameTable(const NameTable&) = delete;
    NameTable& operator=(const NameTable&) = delete;

    // Finds or inserts the name and adds one reference; a non-null value replaces the stored one.
    // The only operation that may run on several threads at once (it takes a lock of its own).
    NameEntry* intern(const char* name, void* value);
    // Drops one reference; true while the entry lives on.
    bool release(NameEntry* entry);
    // Moves the name to newName; handles follow through the old entry's forward link.
    int rename(NameEntry* entry, const char* newName);
    // How many renames the table has made: an index of names taken from handles into the table
    // is stale once this moves on.
    uint64_t renameCount() const { return renames_; }
    // Without exactCase, names differing only in case match when they share the query's listing
    // bucket.
    bool contains(const char* name, bool exactCase, bool requireValue) const;
    // Exact lookup without a reference and without the lock, for keyword dispatch. Safe as long as
    // nobody interns into, releases from or renames in this same table meanwhile.
    NameEntry* find(const char* name) const;
    int count() const { return count_; }
    // Iteration: listing bucket by listing bucket, newest first within a bucket. Interning or
    // releasing during an iteration may skip or repeat entries.
    NameEntry* first();
    NameEntry* next();

    int bucketCount() const { return bucketCount_; }
    // The listing bucket a name falls into in a table of bucketCount buckets.
    static int bucketOf(const char* name, int bucketCount);
    // The name as it is stored: cut to at most 255 bytes into `out`; returns its length.
    static int cutName(const char* name, char (&out)[NameEntry::kMaxName + 1]);
    // True when cutName would shorten the name.
    static bool isTooLong(const char* name);

  private:
    friend class NameHandle;  // frees renamed-away entries as handles move past them

    struct ListingBucket {
        int32_t bucket;
        NameEntry* head;  // newest entry
    };

    NameEntry* internLocked(const char* name, void* value);
    NameEntry* lookup(const char* text, size_t length, uint64_t folded) const;
    void link(NameEntry* entry);
    void unlink(NameEntry* entry);
    void growSlots();
    // Index in listing_ of the bucket, or of where it would be inserted.
    size_t listingIndex(int32_t bucket) const;
    NameEntry* listingHead(int32_t bucket) const;
    // Makes head (null for none) the newest entry of the bucket.
    void setListingHead(int32_t bucket, NameEntry* head);
    // The first non-empty listing bucket after `after`, or -1.
    int32_t nextListingBucket(int32_t after) const;
    NameEntry* newEntry(size_t length);
    // Returns an entry that is in no chain to the table's store.
    void freeEntry(NameEntry* entry);

    int bucketCount_;
    int count_ = 0;
    std::vector<NameEntry*> slots_;       // power-of-two size, empty until the first name
    std::vector<ListingBucket> listing_;  // non-empty listing buckets, ascending, while few
    std::vector<NameEntry*> dense_;       // every listing bucket's head, once there are many
    // Entries are carved, just big enough for their names, from blocks that double in size
    // (small tables stay small); freed entries are reused by size class; all goes with the table.
    static constexpr int kSizeClasses = 5;
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    size_t blockUsed_ = 0;
    size_t blockSize_ = 0;
    NameEntry* freeEntries_[kSizeClasses] = {};
    int32_t iterBucket = -1;
    int32_t iterPos = -1;
    // Where next() stands, valid while the table has not changed since (changes_ == iterAt_).
    NameEntry* iterEntry_ = nullptr;
    uint64_t changes_ = 0;
    uint64_t iterAt_ = 0;
    uint64_t renames_ = 0;
};
