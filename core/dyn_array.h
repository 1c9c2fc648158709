#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

// Growth rule shared by DynArray and DynString: capacities grow by about half at each step
// (10, 20, 40, 60, 90 ... for a step of 10).
namespace dyn_array_detail {

// Capacity to reserve so that `needed` items fit. A step below 1 (a string built from zero bytes,
// an array made with step 0) would divide by zero, so the container's default step stands in.
inline int grownCapacity(int64_t needed, int capacity, int growStep, int defaultStep) {
    int64_t step = growStep >= 1 ? growStep : defaultStep;
    if (capacity > 0) step *= 2;
    const int64_t n = (needed / step + 1) * step;
    if (n > std::numeric_limits<int>::max()) throw std::bad_alloc();
    return static_cast<int>(n);
}

// Step in force after storage of n items has been obtained.
inline int stepAfterReserve(int n) {
    return n < 40 ? 10 : n / 4;
}

}  // namespace dyn_array_detail

// Where a DynArray of plain items gets its storage. An item type that lives in many small arrays
// made and dropped in bursts (the points of a curve) may specialise it with a pool of its own.
template <typename T>
struct DynArrayStorage {
    static T* allocate(size_t n) { return std::allocator<T>().allocate(n); }
    static void deallocate(T* p, size_t n) noexcept { std::allocator<T>().deallocate(p, n); }
};

// Growable array. Trivially copyable items ("plain") live in raw, zero-filled storage and are
// copied bytewise; other items ("class") get every storage slot default-constructed (unless made
// whole by remake), are copied by their own assignment and all slots are destroyed when the
// storage goes.
//
// A plain array may borrow storage that something else owns (borrow): it is never freed by the
// array, is left as soon as the array needs more room, and every copy or move of a borrowing
// array makes one that owns its storage, so no array outlives the storage it borrowed by being
// moved elsewhere. The owner must outlive the borrowing array itself.
template <typename T>
class DynArray {
  public:
    static constexpr bool kPlain = std::is_trivially_copyable_v<T>;
    static constexpr int kDefaultStep = 10;

    DynArray() = default;

    // Storage of `capacity` items at once when capacity >= 1; count 0.
    DynArray(int capacity, int step) : growStep_(step) {
        if (capacity >= 1) {
            data_ = allocate(capacity);
            capacity_ = capacity;
        }
    }

    DynArray(const DynArray& other) : growStep_(other.growStep_) {
        if (other.count_ > 0) {
            T* fresh = allocateAround(other.count_, other.count_);
            fillFresh(fresh, other.count_, [&] { copyItems(fresh, other.data_, other.count_); });
            data_ = fresh;
            count_ = capacity_ = other.count_;
        }
    }

    // A borrowing array is copied, not taken: it cannot tell whether its storage's owner outlives
    // the new array (a failure to allocate the few items ends the program, as noexcept must).
    DynArray(DynArray&& other) noexcept
        : data_(other.data_),
          count_(other.count_),
          capacity_(other.capacity_),
          growStep_(other.growStep_) {
        if (other.borrowed_) [[unlikely]] {
            copyFrom(other);
            return;
        }
        other.data_ = nullptr;
        other.count_ = other.capacity_ = 0;
    }

    DynArray& operator=(const DynArray& other) { return assign(other); }

    DynArray& operator=(DynArray&& other) noexcept {
        if (other.borrowed_) [[unlikely]] {
            if (this != &other) {
                releaseStorage();
                copyFrom(other);
                growStep_ = other.growStep_;
            }
            return *this;
        }
        if (this != &other) {
            releaseStorage();
            data_ = other.data_;
            count_ = other.count_;
            capacity_ = other.capacity_;
            growStep_ = other.growStep_;
            other.data_ = nullptr;
            other.count_ = other.capacity_ = 0;
        }
        return *this;
    }

    ~DynArray() { deallocate(data_); }

    // Uses `capacity` items of storage owned elsewhere, count 0, giving up its own storage; plain
    // items only. The slots are not cleared: the caller writes those it exposes with setCount.
    void borrow(T* storage, int capacity) requires kPlain {
        releaseStorage();
        data_ = storage;
        count_ = 0;
        capacity_ = capacity;
        borrowed_ = true;
    }
    // True while the storage is borrowed.
    bool isBorrowed() const { return borrowed_; }

    // Made borrowing, as borrow then setCount(count) on a fresh array with the given step, in
    // plain stores (count at most capacity): for records built by the hundred thousand (a font's
    // curves).
    DynArray(T* storage, int capacity, int count, int step) requires kPlain {
        data_ = storage;
        count_ = count;
        capacity_ = capacity;
        growStep_ = step;
        borrowed_ = true;
    }

    // Copy with exactly other.count slots and a growth step of 128.
    static DynArray copyStep128(const DynArray& other) {
        DynArray result(other.count_, 128);
        result.appendAll(other);
        return result;
    }

    // Storage of exactly n items when n >= count and n != capacity; otherwise nothing.
    void reserve(int n) {
        if (n < count_ || n == capacity_) return;
        T* fresh = n > 0 ? allocateAround(n, count_) : nullptr;
        fillFresh(fresh, n, [&] { moveItems(fresh, data_, count_); });
        releaseStorage();
        data_ = fresh;
        capacity_ = n;
        growStep_ = dyn_array_detail::stepAfterReserve(n);
    }

    // As reserve, but plain items past the count are not zero-filled: for an array whose every
    // slot up to n the caller writes right after setCount(n) (a curve's points built whole), which
    // would otherwise be written twice.
    void reserveForOverwrite(int n) requires kPlain {
        if (n < count_ || n == capacity_) return;
        T* fresh = n > 0 ? DynArrayStorage<T>::allocate(static_cast<size_t>(n)) : nullptr;
        copyItems(fresh, data_, count_);
        releaseStorage();
        data_ = fresh;
        capacity_ = n;
        growStep_ = dyn_array_detail::stepAfterReserve(n);
    }

    // The items and storage dropped, then exactly n items made in place, each by make(slot, i),
    // which must construct item i at slot (placement new); class items only. For items built
    // whole, which would otherwise be default-made and then overwritten. Should a make throw,
    // the items made so far are destroyed and the array is left empty.
    template <typename Make>
    void remake(int n, Make make) requires(!kPlain) {
        remakeAll(n, [n, &make](T* fresh, int& made) {
            for (; made < n; ++made)
                make(fresh + made, made);
        });
    }

    // As remake, but every item is made by one call, makeAll(fresh, made), which constructs items
    // 0 to n - 1 at fresh in order (placement new), adding one to made after each: for items built
    // by a loop of the caller's own, whose state it keeps from one item to the next. Should it
    // throw, the items counted are destroyed and the array is left empty.
    template <typename MakeAll>
    void remakeAll(int n, MakeAll makeAll) requires(!kPlain) {
        // Tested here: an array remade is mostly a fresh one, and the release is a call.
        if (data_ != nullptr) releaseStorage();
        data_ = nullptr;
        count_ = capacity_ = 0;
        if (n < 1) return;
        T* fresh = DynArrayStorage<T>::allocate(static_cast<size_t>(n));
        int made = 0;
        try {
            makeAll(fresh, made);
        } catch (...) {
            destroyItems(fresh, made);
            DynArrayStorage<T>::deallocate(fresh, static_cast<size_t>(n));
            throw;
        }
        data_ = fresh;
        count_ = capacity_ = n;
        growStep_ = dyn_array_detail::stepAfterReserve(n);
    }

    // A smaller n only lowers the count; storage is never returned here.
    void setCount(int n) {
        if (n < 0) n = 0;
        growFor(n);
        count_ = n;
    }

    // An item of the array itself, which growth would move, is copied first in a call of its
    // own: with no recursion left, the common path is inlined at its callers.
    int append(const T& item) {
        if (count_ >= capacity_ && aliases(item)) [[unlikely]]
            return appendCopyOf(item);
        growFor(int64_t{count_} + 1);
        data_[count_] = item;
        return count_++;
    }

    // Removes item i, moving the later items down one place (moved, so their own storage stays
    // where it is); nothing for an index outside the array.
    void removeAt(int i) {
        if (i < 0 || i >= count_) return;
        for (int k = i; k + 1 < count_; ++k)
            data_[k] = std::move(data_[k + 1]);
        data_[count_ - 1] = T();
        --count_;
    }

    // Stores the item at i + 1 (i = -1 in front, i = count - 1 at the end); returns i + 1.
    int insertAfter(const T& item, int i) {
        if (aliases(item)) {
            T keep(item);
            return insertAfter(keep, i);
        }
        growFor(int64_t{count_} + 1);
        const int at = i + 1;
        if constexpr (kPlain) {
            std::memmove(static_cast<void*>(data_ + at + 1), static_cast<const void*>(data_ + at),
                         sizeof(T) * static_cast<size_t>(count_ - at));
        } else {
            std::move_backward(data_ + at, data_ + count_, data_ + count_ + 1);
        }
        data_[at] = item;
        ++count_;
        return at;
    }

    // Index of the new item, or -1 when an equal item is already present.
    int appendUnique(const T& item) requires std::equality_comparable<T> {
        for (int i = 0; i < count_; ++i) {
            if (data_[i] == item) return -1;
        }
        return append(item);
    }

    // Appends the other's items (the array itself is allowed); returns the old count.
    int appendAll(const DynArray& other) {
        const int old = count_;
        const int add = other.count_;
        growFor(int64_t{old} + add);
        if constexpr (kPlain) {
            if (add > 0) {
                std::memmove(static_cast<void*>(data_ + old), static_cast<const void*>(other.data_),
                             sizeof(T) * static_cast<size_t>(add));
            }
        } else {
            for (int i = 0; i < add; ++i)
                data_[old + i] = other.data_[i];
        }
        count_ = old + add;
        return old;
    }

    // Storage is replaced (taking over the other's step) only when the other does not fit with
    // room to spare; otherwise the own storage is overwritten.
    DynArray& assign(const DynArray& other) {
        if (data_ == other.data_) return *this;
        if (other.count_ >= capacity_) {
            T* fresh = other.count_ > 0 ? allocateAround(other.count_, other.count_) : nullptr;
            fillFresh(fresh, other.count_, [&] { copyItems(fresh, other.data_, other.count_); });
            releaseStorage();
            data_ = fresh;
            capacity_ = other.count_;
            growStep_ = other.growStep_;
        } else {
            copyItems(data_, other.data_, other.count_);
        }
        count_ = other.count_;
        return *this;
    }

    // Item count-1-i; the start of the storage when the array is empty.
    T* fromEnd(int i) { return count_ > 0 ? data_ + (count_ - 1 - i) : data_; }
    const T* fromEnd(int i) const { return count_ > 0 ? data_ + (count_ - 1 - i) : data_; }

    bool operator==(const DynArray& other) const requires std::equality_comparable<T> {
        if (count_ != other.count_) return false;
        for (int i = 0; i < count_; ++i) {
            if (!(data_[i] == other.data_[i])) return false;
        }
        return true;
    }

    T& operator[](int i) { return data_[i]; }
    const T& operator[](int i) const { return data_[i]; }
    int count() const { return count_; }
    int capacity() const { return capacity_; }
    int growStep() const { return growStep_; }
    bool isEmpty() const { return count_ == 0; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T* begin() { return data_; }
    T* end() { return data_ + count_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + count_; }

  private:
    // Storage of n items whose first `kept` the caller writes at once: plain items are zero-filled
    // past them only, so that no byte is written twice.
    static T* allocateAround(int n, int kept) {
        if constexpr (kPlain) {
            T* p = DynArrayStorage<T>::allocate(static_cast<size_t>(n));
            if (n > kept) {
                std::memset(static_cast<void*>(p + kept), 0,
                            sizeof(T) * static_cast<size_t>(n - kept));
            }
            return p;
        } else {
            return allocate(n);
        }
    }

    static T* allocate(int n) {
        if constexpr (kPlain) {
            T* p = DynArrayStorage<T>::allocate(static_cast<size_t>(n));
            // Zero-filled so that slots exposed by setCount never show stale heap bytes.
            std::memset(static_cast<void*>(p), 0, sizeof(T) * static_cast<size_t>(n));
            return p;
        } else {
            T* p = DynArrayStorage<T>::allocate(static_cast<size_t>(n));
            int made = 0;
            try {
                for (; made < n; ++made)
                    ::new (static_cast<void*>(p + made)) T();
            } catch (...) {
                destroyItems(p, made);
                DynArrayStorage<T>::deallocate(p, static_cast<size_t>(n));
                throw;
            }
            return p;
        }
    }

    // The first n items destroyed, the last first. Named, so that a virtual destructor is not
    // looked up per item: the items are all of type T.
    static void destroyItems(T* p, int n) noexcept {
        if constexpr (!std::is_trivially_destructible_v<T>) {
            for (int i = n; i > 0; --i)
                p[i - 1].T::~T();
        }
    }

    // Storage of n slots, every one of them made (class items).
    static void freeStorage(T* p, int n) noexcept {
        if constexpr (!kPlain) destroyItems(p, n);
        DynArrayStorage<T>::deallocate(p, static_cast<size_t>(n));
    }

    // A borrowing array is told first: a font's curves, dropped by the hundred thousand, all
    // borrow their points. Class items never borrow.
    void deallocate(T* p) {
        if constexpr (kPlain) {
            if (borrowed_) return;
        }
        if (p == nullptr) return;
        freeStorage(p, capacity_);
    }

    // Frees the storage unless it is borrowed; the array owns none after.
    void releaseStorage() {
        deallocate(data_);
        borrowed_ = false;
    }

    // An owned copy of other's items (plain items: a borrowing array's), into an array without
    // storage.
    void copyFrom(const DynArray& other) {
        data_ = nullptr;
        count_ = capacity_ = 0;
        if (other.count_ > 0) {
            T* fresh = allocateAround(other.count_, other.count_);
            fillFresh(fresh, other.count_, [&] { copyItems(fresh, other.data_, other.count_); });
            data_ = fresh;
            count_ = capacity_ = other.count_;
        }
    }

    static void copyItems(T* to, const T* from, int n) {
        if constexpr (kPlain) {
            if (n > 0) {
                std::memcpy(static_cast<void*>(to), static_cast<const void*>(from),
                            sizeof(T) * static_cast<size_t>(n));
            }
        } else {
            for (int i = 0; i < n; ++i)
                to[i] = from[i];
        }
    }

    static void moveItems(T* to, T* from, int n) {
        if constexpr (kPlain) {
            copyItems(to, from, n);
        } else {
            for (int i = 0; i < n; ++i)
                to[i] = std::move(from[i]);
        }
    }

    // Runs `fill` on storage of n items just obtained; should an item's assignment throw, the
    // storage is freed and the array stays as it was.
    template <typename Fill>
    static void fillFresh(T* fresh, int n, Fill fill) {
        if constexpr (kPlain) {
            fill();
        } else {
            try {
                fill();
            } catch (...) {
                freeStorage(fresh, n);
                throw;
            }
        }
    }

    // The check stays inline at every caller; growing, the rare case, is a call of its own.
    void growFor(int64_t needed) {
        if (needed > capacity_) [[unlikely]]
            grow(needed);
    }

    [[gnu::noinline]] void grow(int64_t needed) {
        reserve(dyn_array_detail::grownCapacity(needed, capacity_, growStep_, kDefaultStep));
    }

    [[gnu::noinline]] int appendCopyOf(const T& item) {
        T keep(item);
        growFor(int64_t{count_} + 1);
        data_[count_] = keep;
        return count_++;
    }

    // True when the item lives in this array's storage, which growth may move.
    bool aliases(const T& item) const {
        const std::less<const T*> before;
        return data_ != nullptr && !before(&item, data_) && before(&item, data_ + capacity_);
    }

    T* data_ = nullptr;
    int count_ = 0;
    int capacity_ = 0;
    int growStep_ = kDefaultStep;
    bool borrowed_ = false;  // never for class items
};
