#pragma once

namespace plat {
class MemoryBlock;
}

// Keeps a movable memory block locked for the length of a scope. Resource data (compiled into the
// program) is never moved and needs no unlocking.
class vlHandleLocker {
  public:
    explicit vlHandleLocker(plat::MemoryBlock* block);
    // Resource data: a fixed address that is only borrowed.
    explicit vlHandleLocker(const void* resourceData);
    virtual ~vlHandleLocker();
    vlHandleLocker(const vlHandleLocker&) = delete;
    vlHandleLocker& operator=(const vlHandleLocker&) = delete;

    // Clears the fields without unlocking.
    virtual void forget();
    virtual void* lock();
    virtual void unlock();
    void* pointer() const { return pointer_; }

  private:
    plat::MemoryBlock* block_ = nullptr;
    const void* resource_ = nullptr;
    void* pointer_ = nullptr;
    bool isResource_ = false;
};
