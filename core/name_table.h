#pragma once

#include <cstdint>

#include "core/dyn_array.h"

// One interned name. Its address is the address of its name text, so an entry pointer serves as
// the interned name itself.
struct NameEntry {
    static constexpr int kMaxName = 255;

    char name[kMaxName + 1];  // zero-terminated
    const char* key;          // points at `name`
    void* value;              // the named member or keyword handler; may be null
    int32_t refCount;         // handles, registrations and forward links
    NameEntry* next;          // next entry of the same bucket chain
    NameEntry* forward;       // the entry that replaced this one on rename, or null
};

// Hash table of reference-counted names. Names longer than 255 bytes are cut to 255 (never inside
// a UTF-8 sequence) before they are hashed, stored or looked up.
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
    // Without exactCase, names differing only in case match when they share the query's bucket.
    bool contains(const char* name, bool exactCase, bool requireValue) const;
    // Exact lookup without a reference and without the lock, for keyword dispatch. Safe as long as
    // nobody interns into, releases from or renames in this same table meanwhile.
    NameEntry* find(const char* name) const;
    int count() const;
    NameEntry* first();
    NameEntry* next();

    int bucketCount() const { return buckets.count(); }
    // The bucket a name falls into in a table of bucketCount buckets.
    static int bucketOf(const char* name, int bucketCount);
    // The name as it is stored: cut to at most 255 bytes into `out`; returns its length.
    static int cutName(const char* name, char (&out)[NameEntry::kMaxName + 1]);

  private:
    friend class NameHandle;  // frees renamed-away entries as handles move past them

    NameEntry* internLocked(const char* name, void* value);
    bool unlink(NameEntry* entry);
    static void freeEntry(NameEntry* entry);

    DynArray<NameEntry*> buckets;
    int32_t iterBucket = -1;
    int32_t iterPos = -1;
};
