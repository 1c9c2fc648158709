// The records of a swatch bin: free cells, placing (occupants leave the bin, same-named records
// take over the handle), gaps closed in order, the reading order restored, a library's first
// swatch moved to the front, and selection toggles; members in the bin are kept through purges.

#include "project/libraries/style_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/name_table.h"
#include "objects/object_p.h"
#include "scene/scene_x.h"
#include "tests/support/started_program.h"

namespace style_list_test {

using Cell = std::pair<int, int>;

class StyleListTest : public ::testing::Test {
  protected:
    void SetUp() override { started_program::start(); }

    LumiStyle* record(const char* name) {
        auto* r = new LumiStyle(nullptr);
        r->setNameHandle(NameHandle(&table_, name), nullptr);
        return r;
    }
    // A list of the given columns with a record per cell, named "r<row>c<column>".
    static std::string nameOf(Cell c) {
        return "r" + std::to_string(c.first) + "c" + std::to_string(c.second);
    }
    void fill(StyleList& list, const std::vector<Cell>& cells) {
        for (Cell c : cells)
            list.place(record(nameOf(c).c_str()), c.first, c.second);
    }
    static std::vector<std::string> order(const StyleList& list) {
        std::vector<std::string> out;
        for (int i = 0; i < list.count(); ++i)
            out.emplace_back(list.at(i)->name());
        return out;
    }
    static std::vector<Cell> cells(const StyleList& list) {
        std::vector<Cell> out;
        for (int i = 0; i < list.count(); ++i)
            out.emplace_back(list.at(i)->row(), list.at(i)->column());
        return out;
    }

    NameTable table_{64};
};

TEST_F(StyleListTest, FirstFreeCellAndCellAfterLast) {
    struct Case {
        int columns;
        std::vector<Cell> used;
        Cell free;
        Cell afterLast;
    };
    const Case cases[] = {
        {5, {}, {0, 0}, {0, 1}},
        {5, {{0, 0}, {0, 1}, {0, 3}}, {0, 2}, {0, 4}},
        {5, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}, {1, 0}, {1, 0}},
        {5, {{0, 0}, {1, 4}}, {0, 1}, {2, 0}},
        {1, {{0, 0}, {2, 0}}, {1, 0}, {3, 0}},
        {1, {{0, 0}, {-1, -1}}, {1, 0}, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.columns << " columns, " << c.used.size());
        StyleList list(c.columns);
        fill(list, c.used);
        Cell got;
        list.firstFreePosition(got.first, got.second);
        EXPECT_EQ(got, c.free);
        list.cellAfterLast(got.first, got.second);
        EXPECT_EQ(got, c.afterLast);
    }
}

TEST_F(StyleListTest, PlacingAskedFreeAndTakenCells) {
    StyleList list(5);
    fill(list, {{0, 0}, {0, 2}});
    EXPECT_EQ(list.rowCount(), 1);

    // (-2, -2) takes the first free cell.
    LumiStyle* a = record("a");
    EXPECT_EQ(list.place(a, -2, -2), a);
    EXPECT_EQ(Cell(a->row(), a->column()), Cell(0, 1));
    // A taken cell: its occupant stays listed but leaves the bin.
    LumiStyle* b = record("b");
    list.place(b, 0, 2);
    LumiStyle* old = list.find(NameHandle(&table_, "r0c2"));
    ASSERT_NE(old, nullptr);
    EXPECT_FALSE(old->inBin());
    EXPECT_EQ(list.count(), 4);
    // A record already in the bin keeps its cell when asked for a free one.
    EXPECT_EQ(list.place(a, -2, -2), a);
    EXPECT_EQ(Cell(a->row(), a->column()), Cell(0, 1));
    // Another record of a listed name is not added: the listed one keeps index and cell.
    std::unique_ptr<LumiStyle> twin(record("a"));
    int index = -1;
    list.find(NameHandle(&table_, "a"), &index);
    EXPECT_EQ(list.place(twin.get(), 3, 3), a);
    EXPECT_EQ(list.count(), 4);
    EXPECT_EQ(list.at(index), a);
    EXPECT_EQ(Cell(a->row(), a->column()), Cell(0, 1));
    // Rows follow the highest record.
    list.place(record("far"), 4, 0);
    EXPECT_EQ(list.rowCount(), 5);
    list.remove(list.find(NameHandle(&table_, "far")));
    EXPECT_EQ(list.count(), 4);
    list.updateRowCount();
    EXPECT_EQ(list.rowCount(), 1);
}

// The list marks what it holds, however the record came in (placed or moved to the front, one
// by one or noted): a record of a listed name is not taken, a record handed back is no longer
// listed, and a list hands out only its own records.
TEST_F(StyleListTest, ARecordIsListedWhileTheListHoldsIt) {
    for (const bool noted : {false, true}) {
        SCOPED_TRACE(noted ? "front moves noted" : "one by one");
        StyleList list(3);
        if (noted) list.beginFrontMoves();
        LumiStyle* placed = record("placed");
        EXPECT_FALSE(placed->listed());
        list.place(placed, -2, -2);
        std::unique_ptr<LumiStyle> twin(record("placed"));
        list.place(twin.get(), -2, -2);
        LumiStyle* moved = record("moved");
        list.moveToFront(moved);
        EXPECT_TRUE(placed->listed());
        EXPECT_FALSE(twin->listed());
        EXPECT_TRUE(moved->listed());

        std::unique_ptr<LumiStyle> back = list.release(placed);
        ASSERT_EQ(back.get(), placed);
        EXPECT_FALSE(placed->listed());
        EXPECT_EQ(list.release(placed), nullptr);
        EXPECT_EQ(list.release(twin.get()), nullptr);
        StyleList other(3);
        EXPECT_EQ(other.release(moved), nullptr);
        EXPECT_TRUE(moved->listed());
        if (noted) list.endFrontMoves();
        EXPECT_EQ(order(list), std::vector<std::string>{"moved"});

        // Moved to the front again, it leaves and rejoins the list: listed once still.
        list.moveToFront(moved);
        EXPECT_TRUE(moved->listed());
        EXPECT_EQ(list.count(), 1);
    }
}

TEST_F(StyleListTest, CompactClosesGapsInReadingOrder) {
    struct Case {
        int columns;
        std::vector<Cell> placed;  // in list order
        std::vector<std::string> order;
        std::vector<Cell> cells;
        int rows;
    };
    const Case cases[] = {
        {5,
         {{1, 2}, {0, 0}, {0, 3}, {-1, -1}},
         {"r0c0", "r0c3", "r1c2", "r-1c-1"},
         {{0, 0}, {0, 1}, {0, 2}, {-1, -1}},
         1},
        {1, {{3, 0}, {1, 0}}, {"r1c0", "r3c0"}, {{0, 0}, {1, 0}}, 2},
        {5, {{0, 1}, {0, 0}}, {"r0c0", "r0c1"}, {{0, 0}, {0, 1}}, 1},
        {5, {}, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.columns << " columns, " << c.placed.size());
        StyleList list(c.columns);
        fill(list, c.placed);
        list.compact();
        EXPECT_EQ(order(list), c.order);
        EXPECT_EQ(cells(list), c.cells);
        EXPECT_EQ(list.rowCount(), c.rows);
    }
}

TEST_F(StyleListTest, MoveToFrontLaysTheBinOutAfterTheRecord) {
    StyleList list(2);
    fill(list, {{0, 1}, {-1, -1}, {1, 1}, {0, 0}});
    LumiStyle* again = record("r1c1");  // a library's copy of a listed swatch
    LumiStyle* fresh = record("fresh");
    list.moveToFront(again);
    EXPECT_EQ(order(list), (std::vector<std::string>{"r1c1", "r0c1", "r-1c-1", "r0c0"}));
    EXPECT_EQ(cells(list), (std::vector<Cell>{{0, 0}, {0, 1}, {-1, -1}, {1, 0}}));
    list.moveToFront(fresh);
    EXPECT_EQ(order(list), (std::vector<std::string>{"fresh", "r1c1", "r0c1", "r-1c-1", "r0c0"}));
    EXPECT_EQ(cells(list), (std::vector<Cell>{{0, 0}, {0, 1}, {1, 0}, {-1, -1}, {1, 1}}));
    EXPECT_EQ(list.rowCount(), 2);
}

// A loader's moves noted and laid out once leave the list as the moves one by one do: records
// moved twice, library copies that replace a same-named record, records from outside the bin.
TEST_F(StyleListTest, BatchedFrontMovesEndAsOneByOne) {
    struct Case {
        int columns;
        std::vector<std::string> moves;  // a listed record's name, else a new record ("new:" name)
    };
    const Case cases[] = {
        {2, {"r1c1", "fresh", "r0c1"}},
        {2, {"r0c0", "r1c1", "r0c0", "r1c1"}},
        {2, {"r0c1", "new:r0c1", "x", "new:x", "r0c1"}},
        {1, {"r-1c-1", "y", "r0c0"}},
        {2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.columns << " columns, " << c.moves.size());
        StyleList oneByOne(c.columns);
        StyleList batched(c.columns);
        batched.beginFrontMoves();
        for (StyleList* list : {&oneByOne, &batched}) {
            fill(*list, {{0, 1}, {-1, -1}, {1, 1}, {0, 0}});
            for (const std::string& move : c.moves) {
                const bool fresh = move.rfind("new:", 0) == 0;
                const std::string name = fresh ? move.substr(4) : move;
                LumiStyle* listed = list->find(NameHandle(&table_, name.c_str()));
                list->moveToFront(fresh || listed == nullptr ? record(name.c_str()) : listed);
            }
        }
        batched.endFrontMoves();
        EXPECT_EQ(order(batched), order(oneByOne));
        EXPECT_EQ(cells(batched), cells(oneByOne));
        EXPECT_EQ(batched.rowCount(), oneByOne.rowCount());
    }
}

// A library load as the loader does it, noted and laid out once or move by move: a read record
// joins by its name and leaves again, records wait for a free cell, a listed record's member is
// renamed; every look-up on the way and the final bin agree.
TEST_F(StyleListTest, LoadStepsDuringFrontMovesAgreeWithOneByOne) {
    StyleList oneByOne(2);
    StyleList batched(2);
    batched.beginFrontMoves();
    std::vector<std::string> found[2];
    int which = 0;
    for (StyleList* list : {&oneByOne, &batched}) {
        std::vector<std::string>& seen = found[which++];
        const auto look = [&](const char* name) {
            LumiStyle* r = list->findName(name);
            seen.emplace_back(r != nullptr ? r->name() : "-");
        };
        fill(*list, {{0, 1}, {-1, -1}, {1, 1}, {0, 0}});
        // Read records: one of a listed name (the listed one takes its handle), one new.
        for (const char* name : {"r0c0", "fresh"}) {
            LumiStyle* read = record(name);
            if (list->place(read, -2, -2) == read) (void)list->release(read).release();
            delete read;
            look(name);
        }
        LumiStyle* waiting = record("waiting");
        list->place(waiting, -2, -2);
        look("waiting");
        // A listed record's member takes a free name.
        list->findName("r1c1")->setNameHandle(NameHandle(&table_, "r1c1.1"), nullptr);
        list->namesChanged();
        look("r1c1");
        look("r1c1.1");
        list->moveToFront(record("r0c1"));
        look("r0c1");
        list->moveToFront(list->findName("r1c1.1"));
        list->moveToFront(record("new"));
        look("new");
    }
    batched.endFrontMoves();
    const std::vector<std::string> expected = {"r0c0",   "-",    "waiting", "-",
                                               "r1c1.1", "r0c1", "new"};
    EXPECT_EQ(found[0], expected);
    EXPECT_EQ(found[1], expected);
    EXPECT_EQ(order(batched), order(oneByOne));
    EXPECT_EQ(cells(batched), cells(oneByOne));
    EXPECT_EQ(batched.rowCount(), oneByOne.rowCount());
}

// A file's records placed as a batch or one by one: free cells found around occupied ones and
// cells that come free on the way (a record released, moved out, evicted), same-named records,
// a record named twice, names changed through the name table or by a new handle. Every step's
// answer and the final bin agree.
TEST_F(StyleListTest, BatchedPlacementsAgreeWithOneByOne) {
    struct Side {
        explicit Side(bool batch) : batched(batch) {}
        LumiStyle* make(const char* name) {
            auto* r = new LumiStyle(nullptr);
            r->setNameHandle(NameHandle(&table, name), nullptr);
            return r;
        }
        // Places a read record as the project reader does; what the list holds under its name.
        std::string read(const char* name) {
            LumiStyle* r = make(name);
            LumiStyle* listed = list.place(r, -2, -2);
            if (listed != r) delete r;
            return std::string(listed->name()) + "@" + std::to_string(listed->row()) + "," +
                   std::to_string(listed->column());
        }
        bool batched;
        NameTable table{64};
        StyleList list{3};
        std::vector<std::string> answers;
    };
    Side oneByOne(false);
    Side batched(true);
    for (Side* side : {&oneByOne, &batched}) {
        Side& s = *side;
        std::vector<std::string>& out = s.answers;
        // Occupied cells with gaps, a record outside the bin, one past the columns.
        for (auto [name, row, column] :
             {std::tuple{"a", 0, 0}, {"b", 0, 2}, {"c", 1, 1}, {"out", -1, -1}, {"wide", 2, 5}})
            s.list.place(s.make(name), row, column);
        if (s.batched) s.list.beginPlacements();
        for (const char* name : {"n1", "n2", "a", "out", "n3"})
            out.push_back(s.read(name));
        // Cells come free: a record released, one moved out of the bin, one evicted by a record
        // moved onto its cell from elsewhere.
        delete s.list.release(s.list.findName("c")).release();
        s.list.findName("n1")->setBinPosition(-1, -1);
        s.list.place(s.list.findName("b"), 0, 0);
        for (const char* name : {"n4", "n5", "n6", "n7"})
            out.push_back(s.read(name));
        // A member renamed in its table; a record given another handle; a record named twice.
        s.table.rename(s.list.findName("n2")->nameHandle().entry(), "renamed");
        for (const char* name : {"renamed", "n2"})
            out.push_back(s.read(name));
        s.list.findName("n3")->setNameHandle(NameHandle(&s.table, "rehandled"), nullptr);
        for (const char* name : {"rehandled", "n3"})
            out.push_back(s.read(name));
        LumiStyle* twice = s.make("first");
        s.list.place(twice, -2, -2);
        twice->setNameHandle(NameHandle(&s.table, "second"), nullptr);
        s.list.place(twice, -2, -2);
        for (const char* name : {"first", "second", "n8"})
            out.push_back(s.read(name));
        if (s.batched) s.list.endPlacements();
    }
    EXPECT_EQ(batched.answers, oneByOne.answers);
    EXPECT_EQ(order(batched.list), order(oneByOne.list));
    EXPECT_EQ(cells(batched.list), cells(oneByOne.list));
    EXPECT_EQ(batched.list.rowCount(), oneByOne.list.rowCount());
    // The records found their cells around the occupied ones and in those that came free.
    const std::vector<std::string> expected = {
        "n1@0,1", "n2@1,0",    "a@0,0",      "out@-1,-1",   "n3@1,2", "n4@0,1",
        "n5@0,2", "n6@1,1",    "n7@2,0",     "renamed@1,0", "n2@2,1", "rehandled@1,2",
        "n3@2,2", "first@3,1", "second@3,0", "n8@3,2"};
    EXPECT_EQ(oneByOne.answers, expected);
}

TEST_F(StyleListTest, SelectionTogglesAndHandsOnThePrimary) {
    StyleList list(5);
    fill(list, {{0, 0}, {0, 1}, {0, 2}});
    LumiStyle* a = list.at(0);
    LumiStyle* b = list.at(1);
    LumiStyle* c = list.at(2);
    list.select(b, true);
    list.select(c, true);
    list.select(a, true);
    EXPECT_EQ(list.selectedCount(), 3);
    EXPECT_EQ(b->selection(), LumiStyle::kPrimary);
    EXPECT_EQ(c->selection(), LumiStyle::kAdditional);
    // Dropping the primary hands it to the first additional record in list order.
    list.select(b, true);
    EXPECT_EQ(a->selection(), LumiStyle::kPrimary);
    EXPECT_EQ(c->selection(), LumiStyle::kAdditional);
    EXPECT_EQ(list.selectedCount(), 2);
    list.select(c, false);
    EXPECT_EQ(list.selectedCount(), 1);
    EXPECT_FALSE(a->isSelected());
    EXPECT_EQ(c->selection(), LumiStyle::kPrimary);
    list.remove(c);
    EXPECT_EQ(list.selectedCount(), 0);
    list.select(nullptr, false);
    EXPECT_EQ(list.selectedCount(), 0);
}

TEST_F(StyleListTest, MembersInTheBinAreAlwaysKept) {
    SceneX scene("Swatches");
    auto* shown = new ObjectP(&scene, "Shown");
    StyleList list(1);
    auto* r = new LumiStyle(&scene);
    r->setNameHandle(shown->nameHandle(), nullptr);
    list.place(r, -2, -2);
    EXPECT_EQ(r->member(), shown);
    EXPECT_NE(shown->alwaysMark(), 0);
    list.place(record("other"), 0, 0);
    EXPECT_FALSE(r->inBin());
    EXPECT_EQ(shown->alwaysMark(), 0);
}

}  // namespace style_list_test
