/*
 * Takes the lock (or borrows the resource's address) in the constructor and gives it back in the
 * destructor; a non-null pointer_ is what tells unlock() that there is something to release.
 */
#include "toolkit/vl_handle_locker.h"

#include "platform/memory_block.h"

vlHandleLocker::vlHandleLocker(plat::MemoryBlock* block) : block_(block) {
    lock();
}

vlHandleLocker::vlHandleLocker(const void* resourceData)
    : resource_(resourceData), isResource_(true) {
    lock();
}

vlHandleLocker::~vlHandleLocker() {
    unlock();
}

// With pointer_ null the destructor's unlock() returns at once, so a block locked here stays
// locked.
void vlHandleLocker::forget() {
    block_ = nullptr;
    resource_ = nullptr;
    pointer_ = nullptr;
}

void* vlHandleLocker::lock() {
    if (resource_ != nullptr) {
        pointer_ = const_cast<void*>(resource_);
    } else if (block_ != nullptr && block_->isAllocated()) {
        // One lock per locker: a second lock() does not stack another.
        if (pointer_ == nullptr) pointer_ = block_->lock();
    }
    return pointer_;
}

void vlHandleLocker::unlock() {
    if (pointer_ == nullptr) return;
    if (!isResource_ && block_ != nullptr) block_->unlock();
    pointer_ = nullptr;
}
