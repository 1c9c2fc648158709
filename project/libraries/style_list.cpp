/*
 * Owns the records of a bin and gives them their cells. List order and cells are separate: placing
 * only appends, while moving to the front, compacting and ending a batch of front moves bring the
 * two together again. Searches by name and for free cells walk the list, or use a name index and a
 * grid of use counts that are built when needed and dropped by clearing their valid flags. Records
 * report their moves through recordMoved(). Front moves and placements can be batched between
 * begin and end calls; in a batch of front moves, waiting records get their cells only at the end.
 */
#include "project/libraries/style_list.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <unordered_map>
#include <unordered_set>

#include "core/name_handle.h"

StyleList& StyleList::operator=(StyleList&& other) noexcept {
    if (this == &other) return *this;
    records_ = std::move(other.records_);
    other.records_.clear();
    // Each record points back to its list; left as they were, these would still report moves to
    // the other list.
    for (const auto& record : records_)
        record->list_ = this;
    rowCount_ = std::exchange(other.rowCount_, 0);
    columnCount_ = other.columnCount_;
    selectedCount_ = std::exchange(other.selectedCount_, 0);
    batching_ = std::exchange(other.batching_, false);
    frontMoves_ = std::move(other.frontMoves_);
    lastMove_ = std::move(other.lastMove_);
    other.frontMoves_.clear();
    other.lastMove_.clear();
    placing_ = std::exchange(other.placing_, 0);
    // The indexes are built again when needed.
    byNameValid_ = other.byNameValid_ = false;
    gridValid_ = other.gridValid_ = false;
    return *this;
}

// Only the text counts, not the table: handles of two tables with the same name find the same
// record.
LumiStyle* StyleList::find(const NameHandle& handle, int* indexOut) const {
    return findName(handle.name(), indexOut);
}

LumiStyle* StyleList::findName(const char* name, int* indexOut) const {
    const char* wanted = name != nullptr ? name : "";
    if (indexing() && indexOut == nullptr) return findIndexed(wanted);
    for (size_t i = 0; i < records_.size(); ++i) {
        if (std::strcmp(records_[i]->name(), wanted) == 0) {
            if (indexOut != nullptr) *indexOut = static_cast<int>(i);
            return records_[i].get();
        }
    }
    if (indexOut != nullptr) *indexOut = -1;
    return nullptr;
}

LumiStyle* StyleList::findIndexed(const char* name) const {
    if (byNameValid_ && tablesRenamed()) byNameValid_ = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!byNameValid_) {
            byName_.clear();
            indexedTables_.clear();
            for (const auto& record : records_) {
                byName_[record->name()].push_back(record.get());
                noteTable(record->nameHandle().table());
            }
            byNameValid_ = true;
        }
        const auto found = byName_.find(name);
        // A miss is believed at once, so a rename has to show in a table's rename count or clear
        // byNameValid_; otherwise the record would not be found under its new name.
        if (found == byName_.end() || found->second.empty()) return nullptr;
        LumiStyle* first = found->second.front();
        // A record renamed behind the index's back: look again over a fresh index.
        if (std::strcmp(first->name(), name) == 0) return first;
        byNameValid_ = false;
    }
    return nullptr;
}

// A table already listed keeps the rename count noted with its first record. If it was noted at 5
// and stands at 6 when another record comes in, tablesRenamed() still sees the difference and the
// index is built again.
void StyleList::noteTable(const NameTable* table) const {
    if (table == nullptr) return;
    for (IndexedTable& t : indexedTables_) {
        if (t.table == table) {
            ++t.records;
            return;
        }
    }
    indexedTables_.push_back({table, table->renameCount(), 1});
}

void StyleList::forgetTable(const NameTable* table) const {
    for (size_t i = 0; i < indexedTables_.size(); ++i) {
        if (indexedTables_[i].table != table) continue;
        // No record names into it any more, so the table may go before the index does.
        if (--indexedTables_[i].records <= 0)
            indexedTables_.erase(indexedTables_.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

bool StyleList::tablesRenamed() const {
    for (const IndexedTable& t : indexedTables_)
        if (t.table->renameCount() != t.renames) return true;
    return false;
}

void StyleList::indexRecord(LumiStyle* record) {
    if (!indexing() || !byNameValid_) return;
    byName_[record->name()].push_back(record);
    noteTable(record->nameHandle().table());
}

// The record is looked up under its present name, so this has to run before the record is deleted.
// If it is not found there, it may stand under an older name; the whole index is then dropped, so
// that no pointer to it is left in use.
void StyleList::unindexRecord(const LumiStyle* record) {
    if (!indexing() || !byNameValid_) return;
    forgetTable(record->nameHandle().table());
    const auto found = byName_.find(record->name());
    if (found == byName_.end()) {
        byNameValid_ = false;
        return;
    }
    std::vector<LumiStyle*>& same = found->second;
    const auto at = std::find(same.begin(), same.end(), record);
    if (at == same.end())
        byNameValid_ = false;
    else
        same.erase(at);
}

LumiStyle* StyleList::positionUsed(int row, int column) const {
    for (const auto& record : records_)
        if (record->row() == row && record->column() == column) return record.get();
    return nullptr;
}

// While placements run, the grid counts answer; otherwise a walk of the records does. With 3
// columns and 2 used rows, a first gap at cell 4 gives row 4 / 3 = 1 and column 4 % 3 = 1; with
// all six cells taken the answer is (2, 0), the start of a new row. An empty bin gives (0, 0).
void StyleList::firstFreePosition(int& row, int& column) const {
    row = 0;
    column = 0;
    if (rowCount_ < 1) return;
    if (placing_ > 0) {
        ensureGrid();
        const size_t cells = static_cast<size_t>(rowCount_) * static_cast<size_t>(columnCount_);
        while (freeCursor_ < cells && freeCursor_ < cellUse_.size() && cellUse_[freeCursor_] > 0)
            ++freeCursor_;
        if (freeCursor_ < cells) {
            row = static_cast<int>(freeCursor_ / static_cast<size_t>(columnCount_));
            column = static_cast<int>(freeCursor_ % static_cast<size_t>(columnCount_));
        } else {
            row = rowCount_;
        }
        return;
    }
    // The cells of the used rows in reading order; cells past them are not looked at.
    const size_t cells = static_cast<size_t>(rowCount_) * static_cast<size_t>(columnCount_);
    std::vector<bool> used(cells, false);
    for (const auto& record : records_) {
        // A column past the grid would be taken for a cell of the next row: with 3 columns, (0, 4)
        // would count as cell 4, which is (1, 1).
        if (!record->inBin() || record->column() >= columnCount_) continue;
        const auto cell = static_cast<size_t>(key(record->row(), record->column()));
        if (cell < cells) used[cell] = true;
    }
    for (size_t cell = 0; cell < cells; ++cell) {
        if (!used[cell]) {
            row = static_cast<int>(cell / static_cast<size_t>(columnCount_));
            column = static_cast<int>(cell % static_cast<size_t>(columnCount_));
            return;
        }
    }
    row = rowCount_;
    column = 0;
}

// Records are told apart by name. If another record already bears this one's name, that one is
// kept, takes over the handle and is returned, and the passed record stays with the caller;
// otherwise the list owns the passed record from now on. A side of -2 asks for a free cell, but a
// record already in the bin keeps its own.
LumiStyle* StyleList::place(LumiStyle* record, int row, int column) {
    // The row count below comes from the grid then, not from a walk of the bin.
    if (placing_ > 0 && !batching_) ensureGrid();
    LumiStyle* existing = find(record->nameHandle());
    if (row >= 0 && column >= 0) {
        LumiStyle* occupant = positionUsed(row, column);
        if (occupant != nullptr && occupant != record) occupant->setBinPosition(-1, -1);
    }
    if (row == -2 || column == -2) {
        if (existing != nullptr && existing->inBin()) {
            row = existing->row();
            column = existing->column();
        } else if (batching_) {
            // The bin is laid out when the moves end; until then the record waits for a cell.
            row = -2;
            column = -2;
        } else {
            firstFreePosition(row, column);
        }
    }
    LumiStyle* listed = record;
    if (existing == nullptr) {
        records_.emplace_back(record);
        record->list_ = this;
        indexRecord(record);
        // The old cell is counted first because setBinPosition() leads to recordMoved(), which
        // takes one use off it again. Uncounted, a real old cell would go below zero.
        if (gridValid_) countCell(record->row(), record->column(), 1);
        record->setBinPosition(row, column);
    } else if (existing == record) {
        record->setBinPosition(row, column);
    } else {
        existing->setNameHandle(record->nameHandle(), nullptr);
        listed = existing;
    }
    if (batching_) return listed;
    if (gridValid_)
        rowCount_ = highestRow_ + 1;
    else
        updateRowCount();
    return listed;
}

// Ownership passes here in either case. The record may be deleted before this returns, so go on
// with the returned pointer only.
LumiStyle* StyleList::placeNew(LumiStyle* record, int row, int column) {
    LumiStyle* listed = place(record, row, column);
    if (listed != record) delete record;
    return listed;
}

int StyleList::indexOf(const LumiStyle* record) const {
    // From the back: what is taken out again is mostly what was just appended.
    for (size_t i = records_.size(); i-- > 0;)
        if (records_[i].get() == record) return static_cast<int>(i);
    return -1;
}

std::unique_ptr<LumiStyle> StyleList::release(LumiStyle* record) {
    // A record no list holds is not searched for.
    if (record == nullptr || !record->listed()) return nullptr;
    const int at = indexOf(record);
    if (at < 0) return nullptr;
    // The index and the grid are told while the record still has its name and cell. rowCount_ is
    // not lowered here, and the record keeps its own selection state, from which moveToFront()
    // adds it to the count again.
    unindexRecord(record);
    if (gridValid_) countCell(record->row(), record->column(), -1);
    std::unique_ptr<LumiStyle> taken = std::move(records_[static_cast<size_t>(at)]);
    records_.erase(records_.begin() + at);
    taken->list_ = nullptr;
    if (taken->isSelected()) --selectedCount_;
    return taken;
}

void StyleList::remove(LumiStyle* record) {
    // The pointer that release() returns is dropped at once, and this deletes the record.
    release(record);
    records_.shrink_to_fit();
}

void StyleList::updateRowCount() {
    int highest = -1;
    for (const auto& record : records_)
        highest = std::max(highest, static_cast<int>(record->row()));
    rowCount_ = highest + 1;
}

void StyleList::sortByPosition() {
    // Index i wants the record of cell i; when none stands at i or later, whatever is at i stays.
    // The list is rebuilt front to back: the remaining records keep their order.
    using Iterator = std::list<LumiStyle*>::iterator;
    std::list<LumiStyle*> remaining;
    std::unordered_map<int64_t, std::vector<Iterator>> byCell;
    std::unordered_map<LumiStyle*, std::unique_ptr<LumiStyle>> owned;
    for (auto& record : records_) {
        LumiStyle* r = record.get();
        const Iterator it = remaining.insert(remaining.end(), r);
        if (r->inBin() && r->column() < columnCount_)
            byCell[key(r->row(), r->column())].push_back(it);
        // From here until sorted is moved in, records_ holds empty pointers and the records live
        // in owned.
        owned.emplace(r, std::move(record));
    }
    std::unordered_set<LumiStyle*> taken;
    std::unordered_map<int64_t, size_t> nextOfCell;
    std::vector<std::unique_ptr<LumiStyle>> sorted;
    sorted.reserve(owned.size());
    for (int64_t i = 0; !remaining.empty(); ++i) {
        LumiStyle* chosen = nullptr;
        auto cell = byCell.find(i);
        if (cell != byCell.end()) {
            size_t& next = nextOfCell[i];
            while (next < cell->second.size() && taken.count(*cell->second[next]) != 0)
                ++next;
            if (next < cell->second.size()) {
                const Iterator it = cell->second[next];
                chosen = *it;
                remaining.erase(it);
            }
        }
        if (chosen == nullptr) {
            chosen = remaining.front();
            remaining.pop_front();
        }
        taken.insert(chosen);
        sorted.push_back(std::move(owned[chosen]));
    }
    records_ = std::move(sorted);
    byNameValid_ = false;
}

// rowCount_ has to cover every record in the bin beforehand, as it sizes the grid. With 3 columns
// and cells 0, 2 and 4 taken, the record of cell 2 goes to cell 1, which frees cell 2 for the
// record of cell 4; one row is left of two. A second record in a cell is not in the grid and so
// does not move.
void StyleList::compact() {
    // The grid of the used rows: the first record of each cell in list order.
    const size_t cells = static_cast<size_t>(rowCount_) * static_cast<size_t>(columnCount_);
    std::vector<LumiStyle*> grid(cells, nullptr);
    for (const auto& record : records_) {
        if (!record->inBin() || record->column() >= columnCount_) continue;
        LumiStyle*& slot = grid[static_cast<size_t>(key(record->row(), record->column()))];
        if (slot == nullptr) slot = record.get();
    }
    // Every cell before the cursor is taken, so the first free cell only moves forward.
    size_t freeCursor = 0;
    bool gapSeen = false;
    for (size_t cell = 0; cell < cells; ++cell) {
        LumiStyle* record = grid[cell];
        if (record == nullptr) {
            gapSeen = true;
            continue;
        }
        if (!gapSeen) continue;
        while (freeCursor < cells && grid[freeCursor] != nullptr)
            ++freeCursor;
        if (freeCursor >= cell) continue;
        grid[freeCursor] = record;
        grid[cell] = nullptr;
        record->setBinPosition(static_cast<int>(freeCursor) / columnCount_,
                               static_cast<int>(freeCursor) % columnCount_);
    }
    updateRowCount();
    sortByPosition();
}

void StyleList::cellAfterLast(int& row, int& column) const {
    int64_t last = 0;
    for (const auto& record : records_) {
        if (!record->inBin() || record->row() >= rowCount_ || record->column() >= columnCount_)
            continue;
        last = std::max(last, key(record->row(), record->column()));
    }
    const int64_t next = last + 1;
    row = static_cast<int>(next / columnCount_);
    column = static_cast<int>(next % columnCount_);
}

void StyleList::moveToFront(LumiStyle* record) {
    if (batching_) {
        LumiStyle* same = find(record->nameHandle());
        const LumiStyle* found = same;
        if (same != nullptr && same != record) {
            // frontMoves_ may still hold this pointer; without its entry here endFrontMoves()
            // passes it over, so it is not followed after the deletion.
            lastMove_.erase(same);
            release(same);
            same = nullptr;
        }
        // No listed record bears the name when none was found: then the record is not listed.
        if (same == nullptr && (found == nullptr || indexOf(record) < 0)) {
            records_.emplace_back(record);
            record->list_ = this;
            indexRecord(record);
            gridValid_ = false;
            if (record->isSelected()) ++selectedCount_;
        }
        // Its cell comes at the end; in the bin it is from now on.
        if (!record->inBin()) record->setBinPosition(0, 0);
        lastMove_[record] = frontMoves_.size();
        frontMoves_.push_back(record);
        return;
    }
    if (LumiStyle* same = find(record->nameHandle()); same != nullptr) {
        std::unique_ptr<LumiStyle> dropped = release(same);
        // The record itself is put back below; another record of the name goes for good.
        if (same == record) (void)dropped.release();
    }
    records_.emplace(records_.begin(), record);
    record->list_ = this;
    gridValid_ = false;
    if (record->isSelected()) ++selectedCount_;
    // Records in the bin are marked as waiting, so that the loop below numbers them together with
    // those already at (-2, -2); records at (-1, -1) stay out.
    for (const auto& r : records_)
        if (r->inBin()) r->setBinPosition(-2, -2);
    record->setBinPosition(0, 0);
    // The bin fills in list order after the record, so the last occupied cell is the last given.
    int64_t cell = 0;
    for (const auto& r : records_) {
        if (r->row() != -2 || r->column() != -2) continue;
        // Cell 0 belongs to the moved record, so the count goes up first: with 3 columns, the
        // third of the others gets cell 3, which is (1, 0).
        ++cell;
        r->setBinPosition(static_cast<int>(cell / columnCount_),
                          static_cast<int>(cell % columnCount_));
    }
    updateRowCount();
}

// Each batch needs its endFrontMoves(). Batches do not nest: a second call would drop the moves
// noted so far.
void StyleList::beginFrontMoves() {
    batching_ = true;
    byNameValid_ = false;
    frontMoves_.clear();
    lastMove_.clear();
}

void StyleList::endFrontMoves() {
    batching_ = false;
    byNameValid_ = false;
    gridValid_ = false;
    if (placing_ == 0) byName_.clear();
    if (frontMoves_.empty()) {
        // Nothing moved: the records that waited take free cells, as placing them would have.
        updateRowCount();
        for (const auto& r : records_) {
            if (r->row() != -2 || r->column() != -2) continue;
            int row = 0, column = 0;
            firstFreePosition(row, column);
            r->setBinPosition(row, column);
            // firstFreePosition() looks only at the used rows. With one full row, the first
            // waiting record gets (1, 0); without this update the next would get (1, 0) too
            // instead of (1, 1).
            updateRowCount();
        }
        return;
    }
    // The latest move of each record, latest first, makes the front; the others keep their order.
    std::vector<LumiStyle*> front;
    // After the moves A, B, A, lastMove_ holds 2 for A and 1 for B. Going back, 2 gives A, 1 gives
    // B and 0 is skipped, so the front is A, B.
    for (size_t i = frontMoves_.size(); i-- > 0;) {
        const auto last = lastMove_.find(frontMoves_[i]);
        if (last != lastMove_.end() && last->second == i) front.push_back(frontMoves_[i]);
    }
    std::unordered_map<const LumiStyle*, std::unique_ptr<LumiStyle>> moved;
    std::vector<std::unique_ptr<LumiStyle>> laidOut;
    laidOut.reserve(records_.size());
    for (auto& r : records_) {
        if (lastMove_.count(r.get()) != 0)
            moved.emplace(r.get(), std::move(r));
        else
            laidOut.push_back(std::move(r));
    }
    records_.clear();
    for (LumiStyle* r : front)
        if (auto it = moved.find(r); it != moved.end()) records_.push_back(std::move(it->second));
    for (auto& r : laidOut)
        records_.push_back(std::move(r));
    frontMoves_.clear();
    lastMove_.clear();
    // The bin fills in list order from (0, 0): every record in it or waiting for a cell.
    int64_t cell = 0;
    for (const auto& r : records_) {
        if (!r->inBin() && (r->row() != -2 || r->column() != -2)) continue;
        r->setBinPosition(static_cast<int>(cell / columnCount_),
                          static_cast<int>(cell % columnCount_));
        ++cell;
    }
    updateRowCount();
}

// selectedCount_ has to match the selected records in the list; release() and moveToFront() adjust
// it too. Without extend, a null record just clears the selection; with extend it changes nothing.
void StyleList::select(LumiStyle* record, bool extend) {
    if (!extend) {
        for (const auto& r : records_)
            r->deselect();
        selectedCount_ = 0;
        if (record != nullptr) {
            record->select();
            selectedCount_ = 1;
        }
        return;
    }
    if (record == nullptr) return;
    if (record->isSelected()) {
        record->deselect();
        for (const auto& r : records_) {
            if (r->selection() == LumiStyle::kPrimary) break;
            if (r->selection() == LumiStyle::kAdditional) {
                r->select();
                break;
            }
        }
        --selectedCount_;
        return;
    }
    if (selectedCount_ < 1)
        record->select();
    else
        record->selectInAddition();
    ++selectedCount_;
}

void StyleList::clear() {
    records_.clear();
    byNameValid_ = false;
    gridValid_ = false;
    rowCount_ = 0;
    selectedCount_ = 0;
}

void StyleList::deleteAll() {
    clear();
    records_.shrink_to_fit();
}

// The names are gathered once, so each try is one lookup. With "Sky" and "Sky.1" taken, base "Sky"
// gives "Sky.2"; a free base goes back unchanged.
std::string StyleList::freeName(const char* base) const {
    std::unordered_set<std::string> names;
    for (const auto& r : records_)
        names.insert(r->name());
    std::string name = base != nullptr ? base : "";
    for (int n = 1; names.count(name) != 0; ++n)
        name = std::string(base != nullptr ? base : "") + "." + std::to_string(n);
    return name;
}

void StyleList::beginPlacements() {
    // Calls may nest; only the outermost one drops the indexes, which may be out of date from a
    // time when they were not kept up.
    if (placing_++ > 0) return;
    byNameValid_ = false;
    gridValid_ = false;
}

void StyleList::endPlacements() {
    if (placing_ < 1 || --placing_ > 0) return;
    gridValid_ = false;
    rowUse_ = std::vector<uint32_t>();
    cellUse_ = std::vector<uint32_t>();
    // While a batch of front moves runs, the name index is left for endFrontMoves() to drop.
    if (batching_) return;
    byNameValid_ = false;
    byName_.clear();
    indexedTables_.clear();
}

void StyleList::ensureGrid() const {
    if (gridValid_) return;
    rowUse_.clear();
    cellUse_.clear();
    highestRow_ = -1;
    freeCursor_ = 0;
    gridValid_ = true;
    for (const auto& record : records_)
        countCell(record->row(), record->column(), 1);
}

void StyleList::countCell(int row, int column, int delta) const {
    // Rows count every record (as updateRowCount does), cells only those in the grid's columns.
    if (row < 0) return;
    const auto r = static_cast<size_t>(row);
    if (r >= rowUse_.size()) rowUse_.resize(r + 1, 0);
    rowUse_[r] = static_cast<uint32_t>(static_cast<int64_t>(rowUse_[r]) + delta);
    if (delta > 0) highestRow_ = std::max(highestRow_, row);
    // With use counts 3, 0, 1 the highest row is 2; when its only record goes, the loop passes the
    // empty row 1 and stops at 0.
    while (highestRow_ >= 0 && rowUse_[static_cast<size_t>(highestRow_)] == 0)
        --highestRow_;
    if (column < 0 || column >= columnCount_) return;
    const auto cell = static_cast<size_t>(key(row, column));
    if (cell >= cellUse_.size()) cellUse_.resize(std::max(cell + 1, cellUse_.size() * 2), 0);
    cellUse_[cell] = static_cast<uint32_t>(static_cast<int64_t>(cellUse_[cell]) + delta);
    // No free cell may lie before the cursor, as firstFreePosition() searches forward only: if the
    // cursor is at 7 and cell 4 becomes free, it goes back to 4.
    if (cellUse_[cell] == 0 && cell < freeCursor_) freeCursor_ = cell;
}

// The record has its new cell already, so the old one is passed in. When both are the same, the
// counts end as they were; at most the cursor falls back to that cell, and the next search steps
// over it.
void StyleList::recordMoved(const LumiStyle& record, int oldRow, int oldColumn) {
    if (!gridValid_) return;
    countCell(oldRow, oldColumn, -1);
    countCell(record.row(), record.column(), 1);
}
