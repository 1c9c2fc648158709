/*
 * Keeps one counted reference per non-empty handle, with table_ and entry_ either both set or both
 * null. Copies add a reference and moves hand theirs over. Reading and comparing first go through
 * resolve, which shifts the reference from a renamed entry to its successor and so changes counts
 * even on const handles. The table must outlive its non-empty handles, since their destructors
 * call into it.
 */
#include "core/name_handle.h"

NameHandle::NameHandle(NameTable* table, const char* name, void* value) : table_(table) {
    if (table_ != nullptr) entry_ = table_->intern(name, value);
}

NameHandle::NameHandle(const NameHandle& other) : table_(other.table_) {
    if (table_ != nullptr) {
        // Resolved first, so the new reference is counted on the newest entry.
        other.resolve();
        entry_ = other.entry_;
        ++entry_->refCount;
    }
}

NameHandle::NameHandle(NameHandle&& other) noexcept : table_(other.table_), entry_(other.entry_) {
    other.table_ = nullptr;
    other.entry_ = nullptr;
}

NameHandle& NameHandle::operator=(const NameHandle& other) {
    if (this == &other) return *this;
    other.resolve();
    // The new reference is taken before the old one goes, in case both are the same entry.
    if (other.table_ != nullptr) ++other.entry_->refCount;
    release();
    table_ = other.table_;
    entry_ = other.entry_;
    return *this;
}

NameHandle& NameHandle::operator=(NameHandle&& other) noexcept {
    if (this != &other) {
        release();
        table_ = other.table_;
        entry_ = other.entry_;
        other.table_ = nullptr;
        other.entry_ = nullptr;
    }
    return *this;
}

void NameHandle::release() {
    // No resolve is needed: when the last reference to a renamed entry goes, the table also drops
    // the one its forward link held.
    if (table_ != nullptr) table_->release(entry_);
    table_ = nullptr;
    entry_ = nullptr;
}

// Example: two handles hold A, which was renamed to B, so B has one reference from the link. The
// first handle leaves A at 1 and raises B to 2; the second frees A and takes over the link's
// reference, so B stays at 2.
void NameHandle::resolve() const {
    if (table_ == nullptr) return;
    while (entry_->forward != nullptr) {
        NameEntry* old = entry_;
        NameEntry* successor = old->forward;
        if (--old->refCount <= 0) {
            // The last holder of the old entry inherits the reference its forward link held.
            table_->freeEntry(old);
        } else {
            ++successor->refCount;
        }
        entry_ = successor;
    }
}

const char* NameHandle::name() const {
    if (table_ == nullptr) return "";
    resolve();
    return entry_->name;
}

void* NameHandle::target() const {
    if (table_ == nullptr) return nullptr;
    resolve();
    return entry_->value;
}

// A table has one entry per name, so comparing pointers is enough once both are resolved. Two
// empty handles are equal.
bool NameHandle::operator==(const NameHandle& other) const {
    resolve();
    other.resolve();
    return table_ == other.table_ && entry_ == other.entry_;
}
