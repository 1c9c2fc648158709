#pragma once

#include "core/dyn_array.h"

// An item that can be ordered against another item of its own class.
class Comparable {
  public:
    virtual ~Comparable() = default;
    // -1, 0 or 1 for this before, equal to or after other; other is of the same class.
    virtual int compare(const Comparable& other) const = 0;

  protected:
    Comparable() = default;
    Comparable(const Comparable&) = default;
    Comparable& operator=(const Comparable&) = default;
};

// The distinct values among a list of items, found by one sort instead of pairwise comparison.
class UniqueComparables {
  public:
    // Fills unique (one representative per distinct value, ascending) and mapping (for every item,
    // the index of its representative). Items must be non-null; the pointers are borrowed.
    // The sort carries its own context, so builds may run on several threads at once.
    void build(DynArray<Comparable*> items);

    const DynArray<Comparable*>& unique() const { return unique_; }
    const DynArray<int>& mapping() const { return mapping_; }

  private:
    DynArray<Comparable*> unique_;
    DynArray<int> mapping_;
};
