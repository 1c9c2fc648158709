#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "project/libraries/lumi_style.h"

class NameHandle;
class NameTable;

// The records of one swatch bin, in list order, with the bin's grid: every record in the bin has
// a cell (row, column); the list finds free cells, closes gaps and keeps itself in reading order
// (a cell precedes another when its row is smaller, or the rows are equal and its column is).
// The list owns its records.
class StyleList {
  public:
    explicit StyleList(int columnCount) : columnCount_(columnCount > 0 ? columnCount : 1) {}
    // Its records know the list that holds them: a move hands them to the new list.
    StyleList(const StyleList&) = delete;
    StyleList& operator=(const StyleList&) = delete;
    StyleList(StyleList&& other) noexcept : columnCount_(other.columnCount_) {
        *this = std::move(other);
    }
    StyleList& operator=(StyleList&& other) noexcept;

    int count() const { return static_cast<int>(records_.size()); }
    LumiStyle* at(int i) const { return records_[static_cast<size_t>(i)].get(); }
    int rowCount() const { return rowCount_; }
    int columnCount() const { return columnCount_; }
    int selectedCount() const { return selectedCount_; }

    // The first record whose name equals the handle's, byte for byte ("" for an empty handle);
    // its index goes to indexOut when given.
    LumiStyle* find(const NameHandle& handle, int* indexOut = nullptr) const;
    // The same by name text.
    LumiStyle* findName(const char* name, int* indexOut = nullptr) const;
    // The record at the cell, or none.
    LumiStyle* positionUsed(int row, int column) const;
    // The first cell of the used rows without a record, else the start of a new row.
    void firstFreePosition(int& row, int& column) const;
    // Puts the record into the bin at the cell ((-2, -2): the first free one, or the cell of a
    // same-named record already in the bin). An occupant of a given cell leaves the bin. A
    // same-named record already listed keeps its place and takes over the record's handle: the
    // record is not added and stays the caller's (a record the list takes is marked listed). The
    // record that the list now holds under the name.
    LumiStyle* place(LumiStyle* record, int row, int column);
    // place for a record made for the list: when a same-named record is listed already, the new
    // one is deleted. The record the list holds under the name.
    LumiStyle* placeNew(LumiStyle* record, int row, int column);
    // Takes one record out by identity and deletes it.
    void remove(LumiStyle* record);
    // Takes one record out by identity and hands it back (none when not listed); a record no
    // list holds is not searched for.
    std::unique_ptr<LumiStyle> release(LumiStyle* record);

    void updateRowCount();
    // Closes every gap of the bin keeping the order, then sortByPosition.
    void compact();
    // Records in the bin first in reading order, as far as their cells follow one another.
    void sortByPosition();
    // The cell after the last occupied one in reading order.
    void cellAfterLast(int& row, int& column) const;
    // The record first in the list and at (0, 0), the other records of the bin laid out after it
    // in list order; a same-named record is dropped.
    void moveToFront(LumiStyle* record);
    // Between these two, moveToFront only notes each move (a record new to the list joins it at
    // once, a same-named one goes at once, the moved record counts as in the bin) and the list
    // is laid out once at the end, as the moves one by one would have left it: a library's
    // loader moves every swatch it reads. Meanwhile names are looked up through an index and a
    // record placed at a free cell waits for its cell until the end.
    void beginFrontMoves();
    void endFrontMoves();
    // A listed record took another name, so the name index is built again at the next look-up
    // (a member renamed in its name table is noticed without it).
    void namesChanged() { byNameValid_ = false; }
    // Between these two (they nest), placing at the first free cell costs no walk of the bin:
    // names are looked up through the index and the first free cell is kept as the bin fills.
    // Every placement is the one made outside them. A project's reader places each swatch
    // record it reads.
    void beginPlacements();
    void endPlacements();

    // base, or base followed by ".N" with the smallest N from 1, that no listed record is named.
    std::string freeName(const char* base) const;

    // Without extend only the record (if any) stays selected, as the primary selection; with
    // extend the record's selection toggles.
    void select(LumiStyle* record, bool extend);

    // Deletes every record (clear keeps the list's storage).
    void clear();
    void deleteAll();

  private:
    friend class LumiStyle;

    // The record's cell was (oldRow, oldColumn) before it moved.
    void recordMoved(const LumiStyle& record, int oldRow, int oldColumn);
    bool indexing() const { return batching_ || placing_ > 0; }
    int64_t key(int row, int column) const {
        return static_cast<int64_t>(row) * columnCount_ + column;
    }
    int indexOf(const LumiStyle* record) const;
    // The records of each name in list order, while front moves are noted: records are only
    // appended or taken out then, so the first of a name stays the first in the list.
    void indexRecord(LumiStyle* record);
    void unindexRecord(const LumiStyle* record);
    LumiStyle* findIndexed(const char* name) const;
    // The name tables the index's records name their members in, with the renames each had made
    // when the index took them: a rename since makes the index stale.
    void noteTable(const NameTable* table) const;
    void forgetTable(const NameTable* table) const;
    bool tablesRenamed() const;
    // While placements are batched: how many records stand in each row and in each cell of the
    // grid, built at the first need and then kept up as records come, go and move.
    void ensureGrid() const;
    void countCell(int row, int column, int delta) const;

    std::vector<std::unique_ptr<LumiStyle>> records_;
    int rowCount_ = 0;
    int columnCount_;
    int selectedCount_ = 0;
    // The moves noted since beginFrontMoves, and each record's latest one.
    bool batching_ = false;
    std::vector<LumiStyle*> frontMoves_;
    std::unordered_map<const LumiStyle*, size_t> lastMove_;
    mutable std::unordered_map<std::string, std::vector<LumiStyle*>> byName_;
    mutable bool byNameValid_ = false;
    struct IndexedTable {
        const NameTable* table;
        uint64_t renames;
        int records;
    };
    mutable std::vector<IndexedTable> indexedTables_;
    // Placements batched (nesting depth) and the grid they keep.
    int placing_ = 0;
    mutable bool gridValid_ = false;
    mutable std::vector<uint32_t> rowUse_;
    mutable std::vector<uint32_t> cellUse_;
    mutable int highestRow_ = -1;
    // Every cell of the grid before it is taken.
    mutable size_t freeCursor_ = 0;
};
