#pragma once

#include "core/name_table.h"

// A counted reference to a name in a NameTable, used instead of a pointer to the named thing:
// it follows renames (through forward links, lazily) and yields null once the thing is deleted.
class NameHandle {
  public:
    NameHandle() = default;
    // Empty with a null table, otherwise interns the name (with value) in the table.
    NameHandle(NameTable* table, const char* name, void* value = nullptr);
    NameHandle(const NameHandle& other);
    NameHandle(NameHandle&& other) noexcept;
    NameHandle& operator=(const NameHandle& other);
    NameHandle& operator=(NameHandle&& other) noexcept;
    ~NameHandle() { release(); }

    // Drops the reference; the handle becomes empty.
    void release();
    // Moves along forward links to the newest entry of the name. Every operation except release
    // does this first, so a const handle may still move (the named thing stays the same).
    void resolve() const;
    // The name, or the empty text for an empty handle.
    const char* name() const;
    // The named value; null for an empty handle or a deleted thing.
    void* target() const;
    bool operator==(const NameHandle& other) const;
    bool isEmpty() const { return table_ == nullptr; }
    NameTable* table() const { return table_; }
    NameEntry* entry() const {
        resolve();
        return entry_;
    }

  private:
    NameTable* table_ = nullptr;
    mutable NameEntry* entry_ = nullptr;
};
