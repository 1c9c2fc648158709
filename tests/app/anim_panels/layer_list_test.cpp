/*
 * Tests the layer list panel from single rows up to whole gestures. The first group builds
 * LumiLayer trees by hand and checks order, ids, layout and labels without a scene. The others run
 * on the LayerListTest fixture: they put spheres on tracks, open the list over the scene, act on
 * it with presses, drags, keys or command ids, and then compare the row outline, the parents in
 * the scene, the undo count and the last alert. Pointer positions come from row bounds, so rows
 * must be laid out before they are pointed at, and a test that goes on after a drop rebuilds the
 * rows first.
 */
#include "app/anim_panels/layer_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "anim/pose_settings.h"
#include "core/dyn_array.h"
#include "core/matrix4.h"
#include "objects/object_x.h"
#include "objects/primitive_settings.h"
#include "platform/draw/canvas.h"
#include "render/output/batch_queue.h"
#include "scene/scene_loader.h"
#include "tests/app/anim_panels/layer_list_fixture.h"
#include "tests/exchange/character_text.h"
#include "text/character_objects.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_tooltip.h"

namespace layer_list_test {

using layer_list_fixture::LayerListTest;

// --- the row tree ---

std::unique_ptr<LumiLayer> namedRow(const char* name) {
    // The name is set straight on the row, so trees made of these rows need neither a scene nor a
    // list.
    auto row = std::make_unique<LumiLayer>(LumiLayer::RenderQueue);
    row->nameText = name;
    return row;
}

// Joins the names of the direct children with nothing between them, so one-letter names turn the
// child order into a short string to compare. Grandchildren are not visited.
std::string childNames(const LumiLayer& parent) {
    std::string out;
    for (const auto& c : parent.children())
        out += c->nameText;
    return out;
}

// The new row lands at index insertAfter + 1, held within the number of children: -1 puts it
// first, 1 puts it at index 2 ("abxc"), and 7 ends up last. kAppend also means last and is
// therefore a different value from -1.
TEST(LayerRowTree, AddChildPlacesAfterTheIndexClampedToTheChildren) {
    struct Case {
        int insertAfter;
        const char* expected;
    };
    const Case cases[] = {
        {LumiLayer::kAppend, "abcx"},
        {-1, "xabc"},
        {0, "axbc"},
        {1, "abxc"},
        {2, "abcx"},
        {7, "abcx"},
    };
    for (const Case& k : cases) {
        // A fresh parent for each case, since a row added by an earlier case would shift the
        // indexes of the next one.
        LumiLayer parent(LumiLayer::RenderQueue);
        for (const char* n : {"a", "b", "c"})
            parent.addChild(namedRow(n), LumiLayer::kAppend, false);
        parent.addChild(namedRow("x"), k.insertAfter, false);
        EXPECT_EQ(childNames(parent), k.expected) << "after " << k.insertAfter;
    }
}

// assignIds takes the next free id from the counter, moves it on by 16 per row and visits a row
// before its children. Handing the same counter to the second tree continues the numbering there:
// the first row gets 0, its child 16, the second tree 32, and the counter stops at 48 for three
// rows.
TEST(LayerRowTree, IdsAreBlocksOfSixteenInPreOrder) {
    LumiLayer first(LumiLayer::ObjectList);
    first.addChild(std::make_unique<LumiLayer>(LumiLayer::ObjectList), LumiLayer::kAppend, false);
    LumiLayer second(LumiLayer::ObjectList);
    int counter = 0;
    first.assignIds(counter);
    second.assignIds(counter);
    EXPECT_EQ(first.commandId(), 0);
    EXPECT_EQ(first.child(0)->commandId(), 16);
    EXPECT_EQ(second.commandId(), 32);
    EXPECT_EQ(counter, 48);
    // A control's id is the row's plus its offset: the second row's lock is 36.
    EXPECT_EQ(second.commandId() + LumiLayer::kLockSub, 36);
}

// An open row counts itself and its children, 1 + 3 = 4, while a closed one counts 1 whatever it
// holds. The last argument of layoutSubtree parks the row itself: it gets the park coordinate and
// uses no height, so its children start at the top.
TEST(LayerRowTree, ClosedRowsCountOnceAndParkedRowsLeaveTheirChildrenInPlace) {
    LumiLayer parent(LumiLayer::ObjectList);
    for (int i = 0; i < 3; ++i)
        parent.addChild(std::make_unique<LumiLayer>(LumiLayer::ObjectList), LumiLayer::kAppend,
                        false);
    parent.setOpen(true);
    EXPECT_EQ(parent.shownRowCount(true), 4);
    // y goes in as the top of the first row and comes back as the end of the last one. With the
    // parent parked, three children of 20 pixels take it from 0 to 60.
    int y = 0;
    parent.layoutSubtree(0, y, 0, 200, true);
    EXPECT_EQ(parent.bounds().left(), LumiLayer::kParkCoordinate);
    EXPECT_EQ(parent.child(0)->bounds().top(), 0);
    EXPECT_EQ(parent.child(2)->bounds().top(), 40);
    // Parking takes the parent off the screen but not out of the tree, so the child keeps its
    // depth of 2.
    EXPECT_EQ(parent.child(2)->depth(), 2);
    EXPECT_EQ(y, 60);

    parent.setOpen(false);
    EXPECT_EQ(parent.shownRowCount(true), 1);
    // Laid out again, closed and not parked: the parent alone takes its 20 pixels and the children
    // are no longer shown.
    y = 0;
    parent.layoutSubtree(0, y, 0, 200, false);
    EXPECT_EQ(y, 20);
    EXPECT_FALSE(parent.child(1)->isShown());
}

// Each level indents by three spaces, so level 1 gives three before "a" and level 2 six before
// "b". A name of 300 characters must come back uncut.
TEST(LayerRowTree, IndentedNamesAreWholeStrings) {
    const std::string longName(300, 'n');
    // Two calls in one expression: each result stands on its own.
    EXPECT_EQ(LumiLayer::indentedName("a", 1) + LumiLayer::indentedName("b", 2), "   a      b");
    EXPECT_EQ(LumiLayer::indentedName(longName, 0), longName);
}

// The label is the project name, then the file name without its folder, in brackets. The output
// type decides the extension and whether a frame number "_0000" is put in; 99 comes out as a plain
// .mov. The variable index follows in parentheses unless it is -1, so index 0 is still written.
TEST(LayerRowTree, QueueRowLabelsNameTheOutputFile) {
    struct Case {
        int outputType;
        int variableIndex;
        const char* label;
    };
    const Case cases[] = {
        {8, 2, "proj    [movie_0000.jpg]    (2)"},
        {8, -1, "proj    [movie_0000.jpg]"},
        {4, -1, "proj    [movie.avi]"},
        {10, 0, "proj    [movie_0000.png]    (0)"},
        {99, -1, "proj    [movie.mov]"},
    };
    for (const Case& k : cases) {
        LumiLayer row(LumiLayer::RenderQueue);
        row.nameText = "proj";
        auto item = std::make_unique<RenderItemUnit>();
        item->outputPath.assignNormalized("/home/u/out/movie");
        item->outputType = k.outputType;
        item->variableIndex = k.variableIndex;
        row.setRenderItem(std::move(item));
        EXPECT_EQ(row.label(), k.label);
        // Selecting the row must also reach the render item it owns, because the item carries a
        // selected flag of its own.
        row.setSelectedFlag(true);
        EXPECT_TRUE(row.renderItem()->selected);
    }
}

// --- the list: rows, layout, scrolling ---

TEST_F(LayerListTest, TrackRowsNestTheMembersUnderTheirHead) {
    // In the outline the dots give the depth of a row. C is the fourth row in pre-order, so it
    // starts at 3 * 20 = 60 pixels and its id is 3 * 16 = 48.
    abc();
    EXPECT_EQ(outline(), "Objects .A .B .C");
    EXPECT_TRUE(rowOf(a)->isShown());
    EXPECT_EQ(rowOf(c)->bounds().top(), 60);
    EXPECT_EQ(rowOf(c)->commandId(), 48);
    EXPECT_TRUE(list->rowAt(0)->trackHead);
}

// Rows are 20 pixels high, so ten fit into the 200 pixels. Up to ten rows both range and page are
// 0; beyond that the page is 10 and the maximum is the number of rows that do not fit: 11 - 10 =
// 1, 25 - 10 = 15.
TEST_F(LayerListTest, ScrollRangeFollowsTheShownRows) {
    open();
    struct Case {
        int rows;
        int max;
        int page;
    };
    // A list 222 high has 200 pixels of rows above its strip.
    const Case cases[] = {{0, 0, 0}, {10, 0, 0}, {11, 1, 10}, {25, 15, 10}};
    for (const Case& k : cases) {
        // The cases share one list, so its rows are removed first; otherwise the counts would add
        // up.
        list->deleteRows();
        list->setBounds(vlRect(0, 0, 300, 222));
        for (int i = 0; i < k.rows; ++i)
            list->appendRow(LumiLayer::ObjectList);
        list->updateScrollRange();
        EXPECT_EQ(list->scrollMax(), k.max) << k.rows;
        EXPECT_EQ(list->scrollPage(), k.page) << k.rows;
    }
}

// --- the drag protocol ---

TEST_F(LayerListTest, DragOverSidesFollowThePointer) {
    // dragOverRow is called directly, with x and y measured from the target row's own corner. It
    // returns whether a drop is possible and leaves the side on the target: dropAbove, dropInto,
    // or neither of them for below.
    abc();
    LumiLayer* head = list->rowAt(0);
    struct Case {
        const char* what;
        int y;
        bool accepted;
        bool above;
        bool into;
    };
    // A member row over a member row: top 6 pixels above, last 5 below, into between.
    const Case rows[] = {
        {"top", 0, true, true, false},  {"5", 5, true, true, false},
        {"6", 6, true, false, true},    {"14", 14, true, false, true},
        {"15", 15, true, false, false}, {"bottom", 19, true, false, false},
    };
    for (const Case& k : rows) {
        LumiLayer* target = rowOf(c);
        EXPECT_EQ(list->dragOverRow(*rowOf(a), *target, 150, k.y), k.accepted) << k.what;
        EXPECT_EQ(target->dropAbove, k.above) << k.what;
        EXPECT_EQ(target->dropInto, k.into) << k.what;
    }
    // A member over a head row: always into.
    EXPECT_TRUE(list->dragOverRow(*rowOf(a), *head, 150, 2));
    EXPECT_TRUE(head->dropInto);
    // Left of the name area nothing is accepted.
    EXPECT_FALSE(list->dragOverRow(*rowOf(a), *rowOf(c), 10, 10));
    // The last case of the table was accepted on this same row, so the refusal has to take away
    // what that one left.
    EXPECT_FALSE(rowOf(c)->dropMarkShown);
}

// A track's head may be dropped above or below another head but never into it, and the row's 20
// pixels are split in half: y 10 is above, 11 is below.
TEST_F(LayerListTest, TrackHeadsMoveOnlyBesideHeadsAndObjectTracksNotAboveCameraTracks) {
    a = sphere("A", 0);
    b = sphere("B", 10);
    objectTrack("First", {a});
    objectTrack("Second", {b});
    std::vector<SceneMember*> none;
    manager.newTrack("Camera Track", none, AnimTrack::kCameraTrack, true, false, false, false, -1);
    open();
    LumiLayer* first = rowOf(scene->findObject("First"));
    LumiLayer* second = rowOf(scene->findObject("Second"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    LumiLayer* camera = nullptr;
    // The camera track's row is found by its flag: of the three heads it is the one that is not an
    // object track. Member rows must not match either, or camera would end up as the wrong row.
    for (int i = 0; i < list->rowCount(false); ++i) {
        if (!list->rowAt(i)->objectTrack) camera = list->rowAt(i);
    }
    ASSERT_NE(camera, nullptr);
    // Upper half above, lower half below.
    EXPECT_TRUE(list->dragOverRow(*second, *first, 150, 10));
    EXPECT_TRUE(first->dropAbove);
    EXPECT_TRUE(list->dragOverRow(*second, *first, 150, 11));
    EXPECT_FALSE(first->dropAbove);
    EXPECT_FALSE(first->dropInto);
    // A head over a member row shows nothing.
    EXPECT_FALSE(list->dragOverRow(*second, *rowOf(a), 150, 10));
    // Above a camera track's head is refused, below it accepted.
    EXPECT_FALSE(list->dragOverRow(*second, *camera, 150, 3));
    EXPECT_FALSE(camera->dropMarkShown);
    EXPECT_TRUE(list->dragOverRow(*second, *camera, 150, 15));
}

// A press becomes a drag once the pointer is more than four pixels away along either axis, in
// either direction. The state is read before the release, because the release ends the gesture.
TEST_F(LayerListTest, FourPixelsAreAClickAndFiveADrag) {
    abc();
    struct Case {
        int dx;
        int dy;
        bool drag;
    };
    const Case cases[] = {{4, 0, false}, {0, 4, false}, {5, 0, true}, {0, 5, true}, {-5, 0, true}};
    for (const Case& k : cases) {
        // Selected again for each case, so the press always lands on a row that is already
        // selected, whatever the gesture before it did.
        select({b});
        const vlPoint at = nameOf(rowOf(b));
        press(at);
        moveTo(vlPoint(at.x() + k.dx, at.y() + k.dy));
        EXPECT_EQ(list->dragging(), k.drag) << k.dx << "," << k.dy;
        release(vlPoint(at.x() + k.dx, at.y() + k.dy));
        // A click on the selected row makes it the only selection (at the release).
        if (!k.drag) {
            EXPECT_EQ(scene->selectionCount(), 1);
        }
    }
}

// An unselected row is selected at the press, without waiting for the release. A press on a
// selected row has to wait, since it may be the start of dragging the whole selection.
TEST_F(LayerListTest, APressOnAnUnselectedRowSelectsItAtOnce) {
    abc();
    select({a});
    press(nameOf(rowOf(c)));
    EXPECT_TRUE(c->isSelected());
    EXPECT_FALSE(a->isSelected());
    release(nameOf(rowOf(c)));
    EXPECT_TRUE(c->isSelected());
}

TEST_F(LayerListTest, ShiftClickSelectsTheShownRowsBetweenWithTheirSubtrees) {
    // D is placed after C on the track, so after the drop there is a shown row beyond the clicked
    // range to prove that the range stops in time.
    a = sphere("A", 0);
    b = sphere("B", 10);
    c = sphere("C", 20);
    ObjectP* d = sphere("D", 30);
    ObjectP* inner = sphere("Inner", 40);
    objectTrack("Objects", {a, b, c, d, inner});
    scene->clearSelection(false);
    open();
    // "Inner" dragged into C.
    select({inner});
    drag(nameOf(rowOf(inner)), nameOf(rowOf(c)));
    rebuild();
    // Opening C makes Inner a shown row, and layoutRows then gives the rows their places. Without
    // that step the clicks below would aim at the old positions.
    rowOf(c)->setOpen(true);
    list->layoutRows();
    select({});
    // Shown rows: 0 Objects, 1 A, 2 B, 3 C, 4 Inner, 5 D.
    ASSERT_EQ(outline(), "Objects .A .B .C ..Inner .D") << alert();
    ASSERT_EQ(list->shownIndexOf(rowOf(b)), 2);
    // The plain click on B sets the start of the range at shown row 2, and the Shift click ends it
    // at row 3. Inner is row 4, outside the range by its index, and is selected because it belongs
    // to C's subtree.
    click(nameOf(rowOf(b)));
    click(nameOf(list->shownRowAt(3)), true);
    std::vector<std::string> selected;
    for (int i = 0; i < scene->selectionCount(); ++i)
        selected.emplace_back(scene->selected(i)->name());
    // Sorted, so the check is about which members are selected and not about the order in which
    // they were picked.
    std::sort(selected.begin(), selected.end());
    // C's subtree comes with it.
    EXPECT_EQ(selected, (std::vector<std::string>{"B", "C", "Inner"}));
    EXPECT_FALSE(a->isSelected());
    EXPECT_FALSE(d->isSelected());
}

TEST_F(LayerListTest, RowsAboveASelectedRowArePartlySelected) {
    // Dropping C into B gives three levels, Objects, B and C, so a selection at the bottom has two
    // rows above it to mark.
    abc();
    select({c});
    drag(nameOf(rowOf(c)), nameOf(rowOf(b)));
    ASSERT_EQ(parentName(c), "B") << alert();
    rebuild();
    struct Case {
        std::vector<SceneMember*> selection;
        bool headPartly;
        bool bPartly;
    };
    const Case cases[] = {
        {{c}, true, true}, {{b}, true, false}, {{a}, true, false}, {{}, false, false}};
    // partlySelected belongs to rows above a selected one, not to the selected row itself. With C
    // selected both the head and B have it; with B selected only the head does. C has no children,
    // so it stays unmarked throughout.
    for (const Case& k : cases) {
        select(k.selection);
        EXPECT_EQ(list->rowAt(0)->partlySelected, k.headPartly);
        EXPECT_EQ(rowOf(b)->partlySelected, k.bPartly);
        EXPECT_FALSE(rowOf(c)->partlySelected);
    }
}

// --- drops, grouping and their undo levels ---

TEST_F(LayerListTest, ControlDragOntoANameMakesAGroupNullThere) {
    abc();
    // The world placements are kept from before the drop, since the new parents change the local
    // transforms and only the world ones can be compared.
    const Matrix4 worldA = a->worldMatrix();
    const Matrix4 worldB = b->worldMatrix();
    const int before = undoLevels();
    select({a, b});
    // The last argument holds the control key down during the drag. B is selected too and goes
    // along, although the pointer takes hold of A alone.
    drag(nameOf(rowOf(a)), nameOf(rowOf(c)), true);
    auto* group = dynamic_cast<ObjectP*>(scene->findObject("Group.1"));
    ASSERT_NE(group, nullptr) << alert();
    EXPECT_EQ(group->primitiveType(), kPrimitiveNull);
    EXPECT_EQ(parentName(group), "C");
    EXPECT_EQ(parentName(a), "Group.1");
    EXPECT_EQ(parentName(b), "Group.1");
    EXPECT_EQ(outline(), "Objects .C ..Group.1 ...A ...B");
    // Nobody moved on screen; the pivot stands at the centre of what the group holds.
    for (int i = 0; i < 16; ++i) {
        // The world matrix is now worked out through C and the new null, so it is compared with a
        // small tolerance and not bit by bit.
        EXPECT_NEAR(a->worldMatrix().m[i], worldA.m[i], 1e-9);
        EXPECT_NEAR(b->worldMatrix().m[i], worldB.m[i], 1e-9);
    }
    // Setting the scene to its frame again keeps them there.
    manager.updateAnimation(-1, true, 0, true);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a->worldMatrix().m[i], worldA.m[i], 1e-9) << "evaluated";
    const Matrix4 g = group->worldMatrix();
    // Sending the origin through the group's world matrix gives the place of its pivot in the
    // world.
    EXPECT_NEAR(Matrix4::transformPoint(g, {0, 0, 0}).x, -25.0, 1e-9);
    EXPECT_NEAR(Matrix4::transformPoint(g, {0, 0, 0}).y, 15.0, 1e-9);
    // Making the null and moving two objects under it must be taken back by a single Undo.
    EXPECT_EQ(undoLevels(), before + 1);

    // Again: the next free number.
    rebuild();
    select({c});
    LumiLayer* head = list->rowAt(0);
    ASSERT_NE(head, nullptr);
    // E is created after the track and its rows were made, so the rows have to be rebuilt before E
    // can be a drop target.
    ObjectP* e = sphere("E", 90);
    manager.expandObjectInItsTrack(e);
    rebuild();
    select({c});
    if (rowOf(e) != nullptr) {
        // C still holds Group.1, so that name is taken and the null made here has to be Group.2.
        drag(nameOf(rowOf(c)), nameOf(rowOf(e)), true);
        EXPECT_NE(scene->findObject("Group.2"), nullptr) << alert();
    }
}

TEST_F(LayerListTest, RefusedDropsChangeNothingAndTakeNoUndoLevel) {
    abc();
    // C is made A's child; dragging A into C would loop.
    select({c});
    drag(nameOf(rowOf(c)), nameOf(rowOf(a)));
    ASSERT_EQ(parentName(c), "A") << alert();
    rebuild();
    // C now lies inside A, and a closed row shows no children. A has to be opened and laid out for
    // C's name to be a place to drop on.
    rowOf(a)->setOpen(true);
    list->layoutRows();
    // Counted after the first, accepted drop, so that the comparison at the end is about the
    // refused one alone.
    const int before = undoLevels();
    select({a});
    // The alert text is emptied first, so the message compared below can only come from this drop.
    alert().clear();
    drag(nameOf(rowOf(a)), nameOf(rowOf(c)));
    EXPECT_EQ(alert(),
              "\rChanging the hierarchy in this way would create\ran infinite loop, so it is not "
              "allowed.");
    EXPECT_EQ(parentName(c), "A");
    EXPECT_EQ(undoLevels(), before);
}

TEST_F(LayerListTest, AnAcceptedDropIsOneUndoLevelThatRestoresTheHierarchy) {
    abc();
    // Moving B is one step for the user, and the undo count has to say the same.
    const int before = undoLevels();
    select({b});
    drag(nameOf(rowOf(b)), nameOf(rowOf(c)));
    EXPECT_EQ(parentName(b), "C");
    EXPECT_EQ(undoLevels(), before + 1);
    DynArray<SceneMember*> restored(0, 10);
    // A negative result stops the test here, because the checks after it would say nothing about
    // an undo that did not happen.
    ASSERT_GE(undoStep(scene.get(), restored), 0);
    // The program sets the scene to its frame after an undo: the poses put B back.
    manager.updateAnimation(-1, true, 0, true);
    // B is looked up by name in the scene after the undo, so the check does not rest on the
    // pointer taken before it.
    EXPECT_EQ(parentName(scene->findObject("B")), "Objects");
}

// A text dropped into a null: Undo gives back the scene as it was written before the drop and Redo
// the scene of the drop. A level of copies of the objects and tracks brought the letters back
// beside the outlines their text still held, under new outline names, each step anew.
TEST_F(LayerListTest, UndoAndRedoOfATextDroppedIntoANullGiveBackTheWrittenScene) {
    Object* textNull = ObjectP::createNullObject(scene.get(), "T", 1);
    TextBlock* block = text_scene::makeCharacterText(*scene, u"ab");
    ASSERT_NE(block, nullptr);
    Object* null = ObjectP::createNullObject(scene.get(), "Null.1", 0);
    ASSERT_NE(objectTrack("Objects", {textNull, null}), nullptr);
    scene->clearSelection(false);
    open();
    // The scene is evaluated at its frame before the first save, just as it is after Undo and
    // Redo, so the files are compared in the same state.
    manager.updateAnimation(-1, true, 0, true);
    // Set once before the first save, so the four files are written under the same setting.
    scene->setWriteAll(true);
    // mkdtemp writes the folder's real name over the X's, so this has to be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/ff_drop_undo_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    int saves = 0;
    // Saves the scene to a new file and returns its bytes. Files are numbered from 1: before the
    // drop, after it, after Undo and after Redo. When a comparison fails, both sides can still be
    // opened.
    const auto written = [&] {
        const std::string file = std::string(folder) + "/" + std::to_string(++saves) + ".vlscene";
        EXPECT_EQ(writeSceneFile(file.c_str(), scene.get()), 0);
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Selected before the first save, so a change of selection cannot make the saved files differ.
    select({textNull});
    const std::string before = written();
    drag(nameOf(rowOf(textNull)), nameOf(rowOf(null)));
    ASSERT_EQ(parentName(textNull), "Null.1") << alert();
    const std::string dropped = written();
    DynArray<SceneMember*> restored(0, 10);
    ASSERT_GE(undoStep(scene.get(), restored), 0);
    manager.updateAnimation(-1, true, 0, true);
    EXPECT_TRUE(written() == before) << "undo; see " << folder << "/" << saves;
    ASSERT_GE(redoStep(scene.get(), restored), 0);
    manager.updateAnimation(-1, true, 0, true);
    EXPECT_TRUE(written() == dropped) << "redo; see " << folder << "/" << saves;
    // The folder is removed only when nothing failed; otherwise the messages above would point at
    // files that are gone.
    if (!HasFailure()) std::filesystem::remove_all(folder);
}

// Two refusals of the same command: members of different tracks, and an empty selection. Each has
// its own text, and the first must leave neither a null nor an undo level behind.
TEST_F(LayerListTest, GroupingAcrossTracksIsRefused) {
    a = sphere("A", 0);
    b = sphere("B", 10);
    objectTrack("First", {a});
    objectTrack("Second", {b});
    open();
    select({a, b});
    const int before = undoLevels();
    list->command(LumiLayerList::kGroupId, 0);
    EXPECT_EQ(alert(), "You cannot group objects on different tracks.");
    EXPECT_EQ(scene->findObject("Group.1"), nullptr);
    EXPECT_EQ(undoLevels(), before);
    scene->clearSelection(false);
    list->command(LumiLayerList::kGroupId, 0);
    EXPECT_EQ(alert(), "No objects are selected.\r\rSelect some objects and try again.");
}

TEST_F(LayerListTest, GroupThenUngroupPutsTheChildrenBackAndDeletesTheGroupNull) {
    // The command makes a group null, a different primitive type from the plain null of a control
    // drag, and puts it where the first grouped row stood.
    abc();
    const Matrix4 worldA = a->worldMatrix();
    select({a, b});
    const int before = undoLevels();
    list->command(LumiLayerList::kGroupId, 0);
    auto* group = dynamic_cast<ObjectP*>(scene->findObject("Group.1"));
    ASSERT_NE(group, nullptr) << alert();
    EXPECT_EQ(group->primitiveType(), kPrimitiveGroupNull);
    EXPECT_EQ(parentName(a), "Group.1");
    EXPECT_EQ(outline(), "Objects .Group.1 ..A ..B .C");
    // Like the control drag, creating the null and moving both objects count as one level.
    EXPECT_EQ(undoLevels(), before + 1);
    // Evaluating the frame reads the poses again. If grouping had changed only the objects and not
    // their poses, A would move away here.
    manager.updateAnimation(-1, true, 0, true);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a->worldMatrix().m[i], worldA.m[i], 1e-9) << "grouped";

    // Ungroup works on the selected group itself, not on its children. They go back under the
    // track's node in their old order, and their places in the world must survive this direction
    // too.
    select({group});
    list->command(LumiLayerList::kUngroupId, 0);
    EXPECT_EQ(scene->findObject("Group.1"), nullptr);
    EXPECT_EQ(parentName(a), "Objects");
    EXPECT_EQ(parentName(b), "Objects");
    EXPECT_EQ(outline(), "Objects .A .B .C");
    manager.updateAnimation(-1, true, 0, true);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a->worldMatrix().m[i], worldA.m[i], 1e-9) << "ungrouped";
}

// Grouping letters of a text that moves them word by word asks first: Cancel changes nothing,
// OK animates the text letter by letter again and groups the letters, in one undo level.
TEST_F(LayerListTest, GroupingLettersOfAWordAnimatedTextAsksToAnimateThemByCharacter) {
    // The text's own null comes first, as the text command makes it.
    Object* textNull = ObjectP::createNullObject(scene.get(), "T", 1);
    TextBlock* block = text_scene::makeCharacterText(*scene, u"ab cd");
    ASSERT_NE(block, nullptr);
    // Mode 4 moves the text by words, and the confirmed grouping below must turn it into 5, by
    // character.
    block->setAnimateBy(4);
    ASSERT_NE(objectTrack("Text", {textNull}), nullptr);
    std::vector<ObjectX*> letters;
    collectCharObjects(*block, letters);
    // "ab cd" has four letters besides the space, so at least four objects are expected before the
    // first two are used.
    ASSERT_GE(letters.size(), 4u);
    open();
    std::vector<std::string> asked;
    int answer = 2;
    // Stands in for the user: it notes the text of item 11 and presses the button held in answer.
    // Both are captured by reference, so changing answer later decides the next dialog without a
    // new hook.
    setModalDialogHook([&](vlModalDialog& d) {
        asked.push_back(d.itemText(11));
        d.press(answer);
    });
    const int before = undoLevels();
    select({letters[0], letters[1]});
    list->groupSelected();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0],
              "\rThis will revert T to Animate By Character.\r\rNo existing groups will be "
              "removed.");
    // After Cancel the text keeps its word mode, no level is added and no null appears, which
    // shows that the question comes before the first change.
    EXPECT_EQ(block->animateBy(), 4);
    EXPECT_EQ(undoLevels(), before);
    EXPECT_EQ(scene->findObject("Group.1"), nullptr);
    answer = 1;
    // The same two letters are selected again, so the second try differs from the first in its
    // answer alone.
    select({letters[0], letters[1]});
    list->groupSelected();
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(block->animateBy(), 5);
    EXPECT_EQ(undoLevels(), before + 1);
    // The hook refers to local variables of this test, so it is taken out before they end.
    setModalDialogHook(nullptr);
}

TEST_F(LayerListTest, DeleteAsksFirstAndNoKeepsEverything) {
    abc();
    std::string asked;
    // Button 2 declines and 1 confirms. The hook reads the variable when a dialog opens, so it can
    // be changed between the two commands.
    int answer = 2;
    setModalDialogHook([&](vlModalDialog& d) {
        asked = d.itemText(11);
        d.press(answer);
    });
    select({c});
    list->command(LumiLayerList::kDeleteId, 0);
    EXPECT_EQ(asked, "\rWould you like to delete the current selection?");
    EXPECT_NE(scene->findObject("C"), nullptr);
    answer = 1;
    // C is not selected again: declining has to leave the selection as it was, or this second
    // command would have nothing to delete.
    list->command(LumiLayerList::kDeleteId, 0);
    EXPECT_EQ(scene->findObject("C"), nullptr);
}

// Undo and Redo of each rename take the name the rename gave: a level of the typed name had Undo
// rename the member that held it (B became C's old name), and one of typed bytes that a name
// cannot hold found no member to rename back. A name that begins with two underscores would leave
// the member out of every save.
TEST_F(LayerListTest, RenamingKeepsLongNamesWholeAndMakesTakenNamesUnique) {
    abc();
    const std::string longName(120, 'q');
    struct Case {
        std::string typed;
        std::string expected;
    };
    // A taken name gets a number at its end; "Objects" is taken by the track's own node. In
    // "__Hidden" only the second underscore is replaced, which is enough to break the pair, and
    // quotation marks become underscores. The name of 120 characters must stay whole.
    const Case cases[] = {{longName, longName},       {"B", "B1"},
                          {"Objects", "Objects1"},    {"__Hidden", "_-Hidden"},
                          {"Say \"Hi\"", "Say _Hi_"}, {"Fresh", "Fresh"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed.substr(0, 10));
        // The row is looked up from the member in each pass, because a rename, Undo and Redo have
        // happened since the last one.
        LumiLayer* row = list->rowForMember(c);
        // Each case ends with a Redo, so C begins the next one under the name the last case gave.
        // Undo must return to that name and not to "C".
        const std::string previous = c->name();
        const int before = undoLevels();
        // The typed text stays in the row until commitRenames, which takes it over for the list.
        // The name is adjusted and the undo level made at that point.
        row->beginNameEdit();
        row->setEditText(k.typed);
        list->commitRenames();
        EXPECT_EQ(std::string(c->name()), k.expected);
        EXPECT_EQ(undoLevels(), before + 1);
        DynArray<SceneMember*> restored(0, 10);
        ASSERT_GE(undoStep(scene.get(), restored), 0);
        EXPECT_EQ(std::string(c->name()), previous);
        // The members that already had the typed names must still be found under them after the
        // undo.
        EXPECT_NE(scene->findMember("B"), nullptr);
        EXPECT_NE(scene->findMember("Objects"), nullptr);
        ASSERT_GE(redoStep(scene.get(), restored), 0);
        EXPECT_EQ(std::string(c->name()), k.expected);
    }
    // An edit that changes nothing renames nothing.
    LumiLayer* row = list->rowForMember(c);
    const int before = undoLevels();
    row->beginNameEdit();
    list->commitRenames();
    EXPECT_EQ(undoLevels(), before);
}

TEST_F(LayerListTest, IconsWriteTheNodeFlagsWithOneUndoLevelAndReachTheOtherSelectedRows) {
    abc();
    // A and B are both selected, so pressing A's icon has to act on B as well, while C shows that
    // an unselected row is left out.
    select({a, b});
    const int before = undoLevels();
    LumiLayer* row = rowOf(a);
    // Icons lie at fixed distances from the row's left edge: 5 pixels in is the visibility icon,
    // 25 pixels in, further below, is the lock.
    const vlPoint eye(row->bounds().left() + 5, row->bounds().top() + 5);
    press(eye);
    release(eye);
    EXPECT_FALSE(a->isVisible(false));
    EXPECT_FALSE(b->isVisible(false));
    EXPECT_TRUE(c->isVisible(false));
    // Two members changed, but by one press, so there is one level to undo.
    EXPECT_EQ(undoLevels(), before + 1);
    // The lock of an unselected row reaches it alone.
    LumiLayer* rowC = rowOf(c);
    const vlPoint lock(rowC->bounds().left() + 25, rowC->bounds().top() + 5);
    click(lock);
    EXPECT_TRUE(c->isLocked(false));
    EXPECT_FALSE(a->isLocked(false));
}

}  // namespace layer_list_test

namespace layer_list_test {

TEST_F(LayerListTest, TheDeleteKeyOnTheQueueAsksAndRemovesTheSelectedItems) {
    open(LumiLayerList::RenderQueue);
    for (const char* name : {"first", "second", "third"}) {
        LumiLayer* row = list->appendRow(LumiLayer::RenderQueue);
        row->nameText = name;
        row->setRenderItem(std::make_unique<RenderItemUnit>());
    }
    // The rows were appended by hand, so they need a layout before nameOf can give a point to
    // click.
    list->layoutRows();
    std::string asked;
    int answer = 2;
    setModalDialogHook([&](vlModalDialog& d) {
        asked = d.itemText(11);
        d.press(answer);
    });
    // In the queue the selection is kept in the render items, so the click is checked there and
    // not in the scene.
    click(nameOf(list->rowAt(1)));
    EXPECT_TRUE(list->rowAt(1)->renderItem()->selected);
    vlEvent del;
    // The key code that the list takes as Delete.
    del.key = 1046;
    list->onKeyDown(del);
    EXPECT_EQ(asked,
              "\rWould you like to delete the selected render items?\r\rThis cannot be undone.");
    EXPECT_EQ(list->rowCount(false), 3);
    // The item is still selected after the refusal, so the same key asks again and this time
    // removes it. "third" then moves up from index 2 to 1.
    answer = 1;
    list->onKeyDown(del);
    ASSERT_EQ(list->rowCount(false), 2);
    EXPECT_EQ(list->rowAt(1)->nameText, "third");
    // Nothing selected: nothing asked.
    asked.clear();
    list->onKeyDown(del);
    EXPECT_EQ(asked, "");
}

}  // namespace layer_list_test

namespace layer_list_test {

TEST_F(LayerListTest, TrackHeadsFollowTheWarpTrackRules) {
    a = sphere("A", 0);
    objectTrack("First", {a});
    std::vector<SceneMember*> none;
    manager.newTrack("Camera Track", none, AnimTrack::kCameraTrack, true, false, false, false, -1);
    AnimTrack* warp =
        manager.newTrack("Warp", none, AnimTrack::kWarpTrack, true, false, false, false, -1);
    ASSERT_NE(warp, nullptr);
    open(LumiLayerList::TrackLayers);
    LumiLayer* warpRow = nullptr;
    LumiLayer* cameraRow = nullptr;
    // Both rows are found by their flags, not by index: the camera track is the one that is
    // neither an object nor a warp track.
    for (int i = 0; i < list->rowCount(false); ++i) {
        LumiLayer* r = list->rowAt(i);
        if (r->isWarpTrack()) warpRow = r;
        if (!r->objectOrWarpTrack) cameraRow = r;
    }
    ASSERT_NE(warpRow, nullptr);
    ASSERT_NE(cameraRow, nullptr);
    // A warp track's head is one level in and cannot be soloed.
    EXPECT_EQ(warpRow->level(), warpRow->depth() + 1);
    EXPECT_FALSE(warpRow->icon(LumiLayer::kTrackSoloSub).enabled);

    // The warp track right after the camera track is refused, with no undo level.
    for (AnimTrack* t : manager.sceneTracks())
        t->setActive(t == warp);
    const int before = undoLevels();
    std::vector<LumiLayer*> moving;
    // Here the selected rows follow the active tracks. The warp track alone was made active, so
    // its row must be the only one collected.
    list->collectSelectedRows(moving, false);
    ASSERT_EQ(moving, std::vector<LumiLayer*>{warpRow});
    // The two false arguments stand for neither above nor into, which means below the camera
    // track. checkDrop returns a reason when it refuses and nothing when the drop may go ahead.
    const auto refusal = list->checkDrop(moving, cameraRow, false, false);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(*refusal, LumiLayerList::DropRefusal::WarpTracksHere);
    // The drop command reads the side from the target row, where a drag would have left it. Both
    // flags are cleared to ask for the place below, the same one that checkDrop was asked about.
    cameraRow->dropAbove = false;
    cameraRow->dropInto = false;
    list->command(cameraRow->commandId(), LumiLayerList::kDropBeside);
    EXPECT_EQ(alert(),
              "\rYou cannot move Warp Tracks here.\r\rWarp Tracks can be moved below Object "
              "Tracks and below other Warp Tracks.");
    EXPECT_EQ(undoLevels(), before);
}

// A track layer's visibility and lock icons explain themselves as the Object List's rows do; its
// track solo icon has a text of its own, about tracks and the 3D Preview panel.
TEST_F(LayerListTest, TrackLayerIconsShowTwoPartTooltips) {
    a = sphere("A", 0);
    objectTrack("First", {a});
    open(LumiLayerList::TrackLayers);
    LumiLayer* row = list->rowAt(0);
    ASSERT_NE(row, nullptr);
    // A bare Object List row serves as the source of the expected texts, so the track layer is
    // compared with what such a row really says.
    const LumiLayer objectRow(LumiLayer::ObjectList);
    const std::string editorSolo = objectRow.icon(LumiLayer::kEditorSoloSub).tooltipBody;
    const struct {
        int sub;
        const char* title;
        std::string body;
    } cases[] = {
        {LumiLayer::kVisibilitySub, "Object Visibility",
         objectRow.icon(LumiLayer::kVisibilitySub).tooltipBody},
        {LumiLayer::kLockSub, "2D and 3D Lock", objectRow.icon(LumiLayer::kLockSub).tooltipBody},
        {LumiLayer::kTrackSoloSub, "Track Solo and Ghosting",
         row->icon(LumiLayer::kTrackSoloSub).tooltipBody},
    };
    for (const auto& icon : cases) {
        SCOPED_TRACE(icon.title);
        ASSERT_TRUE(row->icon(icon.sub).shown);
        ASSERT_FALSE(icon.body.empty());
        // An icon's place is relative to its row, so the row's corner is added, plus two pixels to
        // be inside the icon and not on its edge.
        const vlRect place = row->icon(icon.sub).place;
        list->showIconTooltipAt(row->bounds().left() + place.left() + 2,
                                row->bounds().top() + place.top() + 2);
        EXPECT_EQ(list->tooltipText(), composeTooltip(icon.title, icon.body));
    }
    const std::string solo = row->icon(LumiLayer::kTrackSoloSub).tooltipBody;
    EXPECT_NE(solo, editorSolo);
    EXPECT_TRUE(solo.starts_with("Solo makes all objects invisible except\r")) << solo;
    EXPECT_NE(solo.find("than one track can be soloed at a time."), std::string::npos) << solo;
    EXPECT_NE(solo.find("soloing in the\r3D Preview panel."), std::string::npos) << solo;
    EXPECT_TRUE(solo.ends_with("\rthe creation of the 3D objects.")) << solo;
    // Off the icons, on the name, there is no tooltip.
    list->showIconTooltipAt(nameOf(row).x(), nameOf(row).y());
    EXPECT_STREQ(list->tooltipText(), "");
}

}  // namespace layer_list_test
namespace layer_list_test {
TEST_F(LayerListTest, GroupingChildrenOfAnObjectKeepsThemInPlace) {
    // The selected objects are already children of C. The new null must go under C as well and not
    // up to the track, and grouping must not move them.
    abc();
    select({a, b});
    drag(nameOf(rowOf(a)), nameOf(rowOf(c)));
    ASSERT_EQ(parentName(a), "C");
    rebuild();
    rowOf(c)->setOpen(true);
    list->layoutRows();
    // Taken after the first drop, so the comparison covers the grouping alone.
    const Matrix4 worldA = a->worldMatrix();
    select({a, b});
    list->command(LumiLayerList::kGroupId, 0);
    EXPECT_EQ(parentName(a), "Group.1");
    EXPECT_EQ(parentName(scene->findObject("Group.1")), "C");
    manager.updateAnimation(-1, true, 0, true);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a->worldMatrix().m[i], worldA.m[i], 1e-9);
}
}  // namespace layer_list_test

namespace layer_list_test {

TEST_F(LayerListTest, SweepingAnIconCarriesItsStateOverTheRowsPassed) {
    abc();
    struct Case {
        const char* what;
        SceneMember* pressed;
        int toRow;  // the shown row the pointer ends on
        bool aVisible;
        bool bVisible;
        bool cVisible;
    };
    // Shown rows: 0 Objects, 1 A, 2 B, 3 C.
    const Case cases[] = {
        {"down two", a, 3, false, false, false},
        {"down one", a, 2, false, false, true},
        {"up one", c, 2, true, false, false},
        {"no sweep", b, 2, true, false, true},
    };
    for (const Case& k : cases) {
        for (ObjectP* o : {a, b, c})
            o->setVisible(true);
        // The members were changed behind the list's back, so the rows are refreshed before the
        // press decides which state to carry.
        list->refreshRows();
        const LumiLayer* row = rowOf(k.pressed);
        const vlPoint eye(row->bounds().left() + 5, row->bounds().top() + 5);
        press(eye);
        // x stays in the icon's column and only the row changes.
        moveTo(vlPoint(eye.x(), list->shownRowAt(k.toRow)->bounds().top() + 5));
        release(vlPoint(eye.x(), list->shownRowAt(k.toRow)->bounds().top() + 5));
        EXPECT_EQ(a->isVisible(false), k.aVisible) << k.what;
        EXPECT_EQ(b->isVisible(false), k.bVisible) << k.what;
        EXPECT_EQ(c->isVisible(false), k.cVisible) << k.what;
    }
}

}  // namespace layer_list_test

namespace layer_list_test {

TEST_F(LayerListTest, DoubleClickOnTheNameRenamesInPlaceWithTypedKeys) {
    abc();
    LumiLayer* row = rowOf(b);
    // On the icons a double click is a click: no rename starts.
    vlEvent onIcon = mouse(vlPoint(row->bounds().left() + 5, row->bounds().top() + 5));
    EXPECT_FALSE(list->onDoubleClick(onIcon));
    EXPECT_FALSE(row->editingName());
    vlEvent onName = mouse(nameOf(row));
    list->onDoubleClick(onName);
    ASSERT_TRUE(row->editingName());
    // The edit starts with the present name, so the first key below has a "B" to delete.
    EXPECT_EQ(row->editText(), "B");
    const int before = undoLevels();
    // Key 8 deletes the last character and is not marked as typed. From "B" the text goes to "",
    // "R", "Ro", "Rod", "Rodx" and back to "Rod".
    for (uint32_t key : {8u, uint32_t('R'), uint32_t('o'), uint32_t('d'), uint32_t('x'), 8u}) {
        vlEvent k;
        k.key = key;
        k.typed = key != 8u;
        list->onKeyDown(k);
    }
    EXPECT_EQ(row->editText(), "Rod");
    vlEvent enter;
    // 13 commits the edit as a single undo level, however many keys were typed; 27, further below,
    // drops it.
    enter.key = 13;
    list->onKeyDown(enter);
    EXPECT_FALSE(row->editingName());
    EXPECT_EQ(std::string(b->name()), "Rod");
    EXPECT_EQ(undoLevels(), before + 1);
    // Escape leaves the name as it was.
    list->onDoubleClick(onName);
    vlEvent z;
    z.key = 'z';
    z.typed = true;
    list->onKeyDown(z);
    vlEvent escape;
    escape.key = 27;
    list->onKeyDown(escape);
    EXPECT_EQ(std::string(b->name()), "Rod");
    EXPECT_EQ(undoLevels(), before + 1);
}

}  // namespace layer_list_test

namespace layer_list_test {

TEST_F(LayerListTest, ArrowKeysStepTheSelectionAndAClickBelowTheRowsClearsIt) {
    abc();
    struct Case {
        uint32_t key;
        bool shift;
        std::vector<std::string> selected;
    };
    // From B: Up to A, Down to C; with Shift the selection grows.
    const Case cases[] = {
        {1038, false, {"A"}},
        {1040, false, {"C"}},
        {1040, true, {"B", "C"}},
    };
    for (const Case& k : cases) {
        // Each key starts from B alone, the middle one of the three, so there is a neighbour on
        // both sides.
        select({b});
        vlEvent e;
        e.key = k.key;
        e.shift = k.shift;
        list->onKeyDown(e);
        std::vector<std::string> names;
        for (int i = 0; i < scene->selectionCount(); ++i)
            names.emplace_back(scene->selected(i)->name());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, k.selected) << k.key << (k.shift ? " shift" : "");
    }
    select({a, c});
    // The head and its three members take 4 * 20 = 80 pixels, so y 300 is well below the last row.
    click(vlPoint(150, 300));
    EXPECT_EQ(scene->selectionCount(), 0);
}

}  // namespace layer_list_test

namespace layer_list_test {

TEST_F(LayerListTest, AnObjectDroppedIntoAnotherTrackJoinsIt) {
    a = sphere("A", 0);
    b = sphere("B", 10);
    AnimTrack* first = objectTrack("First", {a});
    AnimTrack* second = objectTrack("Second", {b});
    open();
    ASSERT_EQ(manager.trackOfObject(a), first);
    select({a});
    // The row of a track's head is found through the scene node that has the track's name.
    LumiLayer* head = rowOf(scene->findObject("Second"));
    ASSERT_NE(head, nullptr);
    drag(nameOf(rowOf(a)), nameOf(head));
    // Two records have to agree after the drop: the parent in the scene and the track the manager
    // gives for the object.
    EXPECT_EQ(parentName(a), "Second") << alert();
    EXPECT_EQ(manager.trackOfObject(a), second);
    // Setting the scene to its frame keeps it there.
    manager.updateAnimation(-1, true, 0, true);
    EXPECT_EQ(parentName(a), "Second");
}

}  // namespace layer_list_test

namespace layer_list_test {

TEST_F(LayerListTest, QueueRowsArePaintedWithoutMembersTheSelectedOneDarkRed) {
    // Two queue rows are painted into a surface of their own and single pixels are read back. Rows
    // are 20 high, so y 10 is in the first row and y 30 in the second, the selected one.
    open(LumiLayerList::RenderQueue);
    for (int status : {0, 2}) {
        LumiLayer* row = list->appendRow(LumiLayer::RenderQueue);
        row->nameText = "proj";
        auto item = std::make_unique<RenderItemUnit>();
        item->outputPath.assignNormalized("/tmp/movie");
        item->renderStatus = status;
        row->setRenderItem(std::move(item));
    }
    list->layoutRows();
    list->rowAt(1)->setSelectedFlag(true);
    plat::Surface surface(300, 400);
    plat::Canvas canvas(&surface);
    list->paint(canvas);
    EXPECT_TRUE(surface.pixel(150, 10) == (plat::Rgb{0xEE, 0xEE, 0xEE}));
    EXPECT_TRUE(surface.pixel(150, 30) == (plat::Rgb{0x99, 0x20, 0x1F}));
    // Below the rows the list's own colour; the strip at the bottom.
    EXPECT_TRUE(surface.pixel(150, 200) == (plat::Rgb{0x7E, 0x7E, 0x7E}));
    EXPECT_TRUE(surface.pixel(20, 390) == (plat::Rgb{0xBF, 0xBF, 0xBF}));
    // The output button shows a dark gear with a light hole in its middle.
    const LumiLayer& first = *list->rowAt(0);
    // The place is relative to the row, so the middle of the icon is the row's left edge plus the
    // mean of the icon's two sides.
    const vlRect& place = first.icon(LumiLayer::kOutputSub).place;
    const int cx = first.bounds().left() + (place.left() + place.right()) / 2;
    const int cy = first.bounds().top() + LumiLayer::kRowHeight / 2;
    // Four pixels beside the centre lies on the body of the gear, the centre itself in its hole.
    // Brightness is the sum of the three channels, so each limit is three times the value for a
    // single channel.
    const plat::Rgb tooth = surface.pixel(cx + 4, cy);
    const plat::Rgb hole = surface.pixel(cx, cy);
    EXPECT_LT(tooth.r + tooth.g + tooth.b, 3 * 0x50);
    EXPECT_GT(hole.r + hole.g + hole.b, 3 * 0x90);
}

// Each status of a queued project shows its own mark in its cell: a green check mark for a
// rendered one (a short stroke down to the corner low on the left, a long one up to the top
// right), a red exclamation mark for an error, a white arrow pointing right while rendering, a
// circle filled on its left half for a stopped one; no mark borrows another's colour.
TEST_F(LayerListTest, EachRenderStatusShowsItsOwnMark) {
    // One row per status, appended in the order of the array, so row i shows statuses[i] in the
    // single painting that the loop then measures.
    open(LumiLayerList::RenderQueue);
    const int32_t statuses[] = {kRenderNotRendered, kRenderNotQueued, kRenderedOK,
                                kRenderedError,     kRenderedPartial, kRenderRendering};
    for (int32_t status : statuses) {
        LumiLayer* row = list->appendRow(LumiLayer::RenderQueue);
        row->nameText = "proj";
        auto item = std::make_unique<RenderItemUnit>();
        item->renderStatus = status;
        row->setRenderItem(std::move(item));
    }
    list->layoutRows();
    plat::Surface surface(300, 400);
    plat::Canvas canvas(&surface);
    list->paint(canvas);
    for (int i = 0; i < static_cast<int>(std::size(statuses)); ++i) {
        const int32_t status = statuses[i];
        SCOPED_TRACE(status);
        const LumiLayer& row = *list->rowAt(i);
        const vlRect& cell = row.icon(LumiLayer::kStatusSub).place;
        const int top = row.bounds().top();
        const int middle = cell.left() + cell.width() / 2;
        // The cell's pixels by colour: green, red, white; dark ones left and right of its middle.
        int green = 0, red = 0, white = 0, darkLeft = 0, darkRight = 0;
        // The start values lie one line outside the cell, so the first green pixel replaces both.
        int lowX = 0, lowY = top - 1, highX = 0, highY = top + LumiLayer::kRowHeight;
        for (int y = top; y < top + LumiLayer::kRowHeight; ++y) {
            for (int x = cell.left(); x < cell.right(); ++x) {
                const plat::Rgb p = surface.pixel(x, y);
                if (p.r >= 0xF0 && p.g >= 0xF0 && p.b >= 0xF0) ++white;
                // Dark means a channel sum below 240. Such pixels are counted by side of the
                // cell's middle, to tell a half-filled circle from a full one.
                if (p.r + p.g + p.b < 3 * 0x50) (x < middle ? darkLeft : darkRight)++;
                if (p.r >= p.g + 80 && p.r >= p.b + 80) ++red;
                // A pixel is green when that channel leads both others by at least 80. Others
                // leave the loop here, so the counts for white, dark and red have to come before
                // this line.
                if (p.g < p.r + 80 || p.g < p.b + 80) continue;
                ++green;
                // The scan runs down the lines and from left to right, and the comparison is
                // strict. So lowX is the leftmost green pixel of the lowest green line, and highX
                // that of the topmost one.
                if (y > lowY) {
                    lowX = x;
                    lowY = y;
                }
                if (y < highY) {
                    highX = x;
                    highY = y;
                }
            }
        }
        // Comparing two truth values checks both directions: the rendered row must have enough
        // green, and the rows of other statuses must not.
        EXPECT_EQ(green > 20, status == kRenderedOK);
        EXPECT_EQ(red > 10, status == kRenderedError);
        EXPECT_EQ(white > 10, status == kRenderRendering);
        if (status == kRenderedPartial) {
            EXPECT_GT(darkLeft, 2 * darkRight) << "the left half is not the filled one";
        }
        if (status == kRenderRendering) {
            EXPECT_GT(darkLeft + darkRight, 10) << "the arrow has no edge to show on the cell";
        }
        // The lowest green point must be in the left half, the highest within three pixels of the
        // right edge, and at least eight lines must lie between them. A mirrored or flat check
        // mark would fail.
        if (status == kRenderedOK) {
            EXPECT_LT(lowX - cell.left(), cell.width() / 2) << "the corner is not on the left";
            EXPECT_GE(highX - cell.left(), cell.width() - 3) << "the long stroke ends short";
            EXPECT_GE(lowY - highY, 8) << "the long stroke does not rise";
        }
    }
}

}  // namespace layer_list_test

namespace layer_list_test {

TEST_F(LayerListTest, CommandsForRowsThatAreNotThereDoNothing) {
    abc();
    const int before = undoLevels();
    const std::string outlineBefore = outline();
    // Ids past the last row, each control offset and value, and a value meaning "none".
    for (int sub = 0; sub < LumiLayer::idsPerRow; ++sub) {
        for (int value : {0, -100, -102, 3, -3, 14, 15, -10000}) {
            // With 16 ids per row this addresses a row at index 40, while the list has four. The
            // loop goes through each control offset of that absent row.
            list->command(16 * 40 + sub, value);
            list->command(999999, value);
        }
    }
    EXPECT_EQ(outline(), outlineBefore);
    EXPECT_EQ(undoLevels(), before);
    // An empty list takes row commands without rows.
    list->deleteRows();
    // Id 3 would belong to a control of the first row, which has just been deleted.
    list->command(3, 0);
    list->command(LumiLayerList::kDeleteId, 1);
    EXPECT_EQ(list->rowCount(false), 0);
}

}  // namespace layer_list_test

namespace layer_list_test {

TEST_F(LayerListTest, APressOnATrackLayerSelectsItsTrackAndNode) {
    a = sphere("A", 0);
    b = sphere("B", 10);
    AnimTrack* first = objectTrack("First", {a});
    AnimTrack* second = objectTrack("Second", {b});
    open(LumiLayerList::TrackLayers);
    ASSERT_EQ(list->rowCount(false), 2);
    // Track layers never show their objects.
    EXPECT_EQ(list->rowCount(true), 2);
    press(nameOf(list->rowAt(1)));
    release(nameOf(list->rowAt(1)));
    // A press has to bring three things into step: the active track, the selected node in the
    // scene and the selected row. The other track loses its active state unless Shift is held.
    EXPECT_TRUE(second->isActive());
    EXPECT_FALSE(first->isActive());
    EXPECT_TRUE(scene->findObject("Second")->isSelected());
    EXPECT_TRUE(list->rowAt(1)->isSelected());
    // Shift adds the other track.
    press(nameOf(list->rowAt(0)), true);
    release(nameOf(list->rowAt(0)));
    EXPECT_TRUE(first->isActive());
    EXPECT_TRUE(second->isActive());
}

// Three rows dropped into another object over four poses, each pose with its own placements: the
// poses' caches and the hierarchy as the saved scene shows them, against the file such a drop
// wrote before (FF_UPDATE_GOLDEN=1 writes it afresh).
TEST_F(LayerListTest, ADropOverSeveralPosesSavesTheKnownScene) {
    const std::string golden = std::string(FF_TEST_DATA_DIR) + "/timeline/drop_over_poses.vlscene";
    // New poses take their seeds from the clock: a fixed one, given back at the end.
    struct FixedTicks : AnimTickSource {
        // kept is initialised before the constructor body runs, so it holds the earlier source
        // when this one is put in. The destructor gives it back even if an ASSERT leaves the test
        // early. Copying is ruled out because the end of a copy would restore the source too soon.
        const AnimTickSource* kept = animTickSource();
        FixedTicks() { setAnimTickSource(this); }
        ~FixedTicks() override { setAnimTickSource(kept); }
        FixedTicks(const FixedTicks&) = delete;
        FixedTicks& operator=(const FixedTicks&) = delete;
        int64_t tickMillis() const override { return 4'000'000'123; }
    } ticks;
    manager.setSceneFrameStart(0);
    manager.setSceneFrameEnd(80);
    std::vector<SceneMember*> members;
    std::vector<Object*> objects;
    for (const char* name : {"A", "B", "C", "D", "E", "F"}) {
        // The spheres stand 20 apart along their first coordinate, from 0 for A to 100 for F.
        ObjectP* o = sphere(name, 20.0 * static_cast<double>(objects.size()), 5.0);
        members.push_back(o);
        objects.push_back(o);
    }
    ASSERT_NE(objectTrack("Objects", members), nullptr);
    manager.rebuildTimeline();
    for (int p = 1; p < 4; ++p) {
        // The row is fetched in each pass, after the previous insertion and repair have changed
        // the sequence.
        LumiTrackControl* row = manager.trackRowAt(0);
        ASSERT_NE(row, nullptr);
        // With the pose that is there from the start this makes four, beginning at frames 0, 20,
        // 40 and 60; the inserted ones end at 29, 49 and 69.
        manager.insertPose(row, p * 20, p * 20 + 9, -1, false);
        manager.repairSegmentSequence();
    }
    manager.recomputeTracks(nullptr);
    // Each pose moves and turns the objects its own way.
    for (int p = 0; p < 4; ++p) {
        // The order matters: go to the pose's frame, change the objects, then write them into the
        // pose with adjustAtPose. Evaluating a frame after the change but before that call would
        // put the pose's old placements back.
        manager.updateAnimation(p * 20, true, 0, true);
        for (size_t i = 0; i < objects.size(); ++i) {
            NodeTransform& t = objects[i]->localTransform();
            // x and y are shifted from where the pose has them, z and the rotation are set
            // outright. For pose 2 and D (index 3) that is x + 6, y - 3, z 14 and a rotation of
            // 23, 8, 0, so no two objects turn alike within a pose.
            t.setTranslate(t.translate().x + p * 3.0, t.translate().y - static_cast<double>(i),
                           p * 7.0);
            t.setRotate(p * 10.0 + static_cast<double>(i), p * 4.0, 0.0);
        }
        manager.adjustAtPose(false, true, false, &objects, nullptr, false);
    }
    // Back to the first pose, so the drop is made at a known frame and has to carry over to the
    // other three.
    manager.updateAnimation(0, true, 0, true);
    open();
    select({objects[1], objects[3], objects[4]});
    ASSERT_NE(rowOf(objects[2]), nullptr);
    // B is the one taken hold of, but D and E are selected as well and must follow it into C.
    drag(nameOf(rowOf(objects[1])), nameOf(rowOf(objects[2])));
    for (const char* name : {"B", "D", "E"})
        EXPECT_EQ(parentName(scene->findObject(name)), "C") << name;
    // Frame 45 is inside the third pose, 40 to 49, so the scene is saved at a pose other than the
    // one the drop was made in.
    manager.updateAnimation(45, true, 0, true);

    char folder[] = "/tmp/ff_drop_poses_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string out = std::string(folder) + "/dropped.vlscene";
    scene->setWriteAll(true);
    ASSERT_EQ(writeSceneFile(out.c_str(), scene.get()), 0);
    auto readAll = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Copied before the golden file is read, so a run that updates it compares the new file with
    // itself.
    if (std::getenv("FF_UPDATE_GOLDEN") != nullptr)
        std::filesystem::copy_file(out, golden, std::filesystem::copy_options::overwrite_existing);
    const std::string expected = readAll(golden);
    // A file that cannot be opened reads as an empty string, so this tells a missing golden file
    // from one that differs.
    ASSERT_FALSE(expected.empty()) << golden << " is missing";
    EXPECT_TRUE(readAll(out) == expected) << "differs from " << golden << "; see " << out;
    // On a difference the folder stays, so the written scene can be compared with the golden one.
    if (readAll(out) == expected) std::filesystem::remove_all(folder);
}

}  // namespace layer_list_test
