#include <gtest/gtest.h>

#include <vector>

#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "scene/undo_history.h"
#include "scene/undo_slot.h"

namespace undo_history_test {

// Fills the next level with a marker in its argument, as a recorder would.
void record(UndoHistory& history, int marker) {
    const int at = history.push();
    ASSERT_GE(at, 0);
    history.setSlot(at, 4, marker, new SceneX);
    history.advance();
}

std::vector<int> undoableMarkers(const UndoHistory& history) {
    std::vector<int> markers;
    for (int i = 0; i < history.position(); ++i)
        markers.push_back(history.slot(i)->argument);
    return markers;
}

bool allEmptyFrom(const UndoHistory& history, int first) {
    for (int i = first; i <= history.depth(); ++i) {
        if (!history.slot(i)->isEmpty()) return false;
    }
    return true;
}

TEST(UndoHistory, FreshHistoryAndSceneWithoutOne) {
    SceneX scene;
    int position = -1;
    int redoCount = -1;
    undoState(&scene, position, redoCount);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(redoCount, 0);
    clearUndoHistory(&scene);
    // Neither asking for the state nor clearing creates a history.
    EXPECT_EQ(scene.existingUndoHistory(), nullptr);

    UndoHistory* history = scene.undoHistory();
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(scene.undoHistory(), history);
    EXPECT_EQ(history->depth(), 30);
    EXPECT_EQ(history->position(), 0);
    EXPECT_EQ(history->redoCount(), 0);
    // Thirty levels and the spare, all empty records of kind 3.
    ASSERT_NE(history->slot(30), nullptr);
    EXPECT_EQ(history->slot(31), nullptr);
    EXPECT_EQ(history->slot(-1), nullptr);
    EXPECT_EQ(history->spare(), history->slot(30));
    EXPECT_EQ(history->slot(0)->kind, 3);
    EXPECT_TRUE(allEmptyFrom(*history, 0));
}

TEST(UndoHistory, AFullHistoryDropsItsOldestLevel) {
    UndoHistory history;
    for (int step = 0; step < 31; ++step)
        record(history, step);
    EXPECT_EQ(history.position(), 30);
    const std::vector<int> markers = undoableMarkers(history);
    ASSERT_EQ(markers.size(), 30u);
    EXPECT_EQ(markers.front(), 1);
    EXPECT_EQ(markers.back(), 30);
    EXPECT_TRUE(history.spare()->isEmpty());
}

TEST(UndoHistory, ANewStepDropsTheRedoLevels) {
    UndoHistory history;
    for (int step = 0; step < 4; ++step)
        record(history, step);
    // Two steps undone, as undoStep leaves them.
    for (int i = 0; i < 2; ++i) {
        history.retreat();
        history.addRedo();
    }
    record(history, 9);
    EXPECT_EQ(history.redoCount(), 0);
    EXPECT_EQ(undoableMarkers(history), (std::vector<int>{0, 1, 9}));
    EXPECT_TRUE(allEmptyFrom(history, 3));
}

TEST(UndoHistory, SettingTheDepth) {
    struct Case {
        int depth;
        int expectDepth;
        int expectPosition;  // after three recorded steps and the new depth
    };
    const Case cases[] = {
        {30, 30, 3},                              // the same depth keeps the history
        {10, 10, 0},                              // another one empties it
        {45, 45, 0},                              // growing too
        {0, 0, 0},                                // no levels at all
        {-5, 0, 0},                               //
        {2000000000, UndoHistory::kMaxDepth, 0},  // a preference value is bounded
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        SceneX scene;
        UndoHistory* history = scene.undoHistory();
        for (int step = 0; step < 3; ++step)
            record(*history, step);
        setUndoDepth(&scene, c.depth);
        EXPECT_EQ(history->depth(), c.expectDepth);
        EXPECT_EQ(history->position(), c.expectPosition);
        EXPECT_EQ(history->redoCount(), 0);
        if (c.expectDepth == 0) {
            EXPECT_EQ(history->push(), -1);
            EXPECT_EQ(history->spare(), nullptr);
        } else {
            EXPECT_TRUE(allEmptyFrom(*history, c.expectPosition));
        }
    }
}

TEST(UndoHistory, ClearEmptiesEveryRecord) {
    UndoHistory history;
    for (int step = 0; step < 3; ++step)
        record(history, step);
    history.retreat();
    history.addRedo();
    history.setSlot(history.depth(), 0, 1, new SceneX);
    history.clear();
    EXPECT_EQ(history.position(), 0);
    EXPECT_EQ(history.redoCount(), 0);
    EXPECT_TRUE(allEmptyFrom(history, 0));
}

TEST(UndoHistory, RecordsReplaceWhatTheyHeldAndStayInRange) {
    // Run under the sanitizer build, a replaced or refused snapshot that leaked would show.
    UndoHistory history;
    history.setSlot(0, 0, 1, new SceneX);
    history.setSlot(0, 3, 0, new SceneX);
    EXPECT_EQ(history.slot(0)->kind, 3);
    history.setSlot(31, 0, 1, new SceneX);
    history.setSlot(-1, 0, 1, new SceneX);
    UndoSlot* first = history.slot(0);
    history.swapSlots(0, 31);
    EXPECT_EQ(history.slot(0), first);
    history.swapSlots(0, 30);
    EXPECT_EQ(history.spare(), first);
    SceneX* kept = history.releaseSlot(30);
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(history.spare()->isEmpty());
    delete kept;
}

TEST(UndoHistory, NothingRecordsOrClearsWhileAStepIsApplied) {
    UndoHistory history;
    record(history, 1);
    history.setApplying(true);
    EXPECT_EQ(history.push(), -1);
    history.clear();
    history.setDepth(5);
    EXPECT_EQ(history.position(), 1);
    EXPECT_EQ(history.depth(), 30);
    history.setApplying(false);
    EXPECT_EQ(history.push(), 1);
}

// A scene stays changed through levels dropped for anything but a save: the close question must
// still ask after a swatch removal's purge or a new depth took the steps away.
TEST(UndoHistory, DroppedStepsKeepTheSceneChangedUntilCleared) {
    enum class Loss { none, clear, drop, newDepth, sameDepth };
    struct Case {
        const char* name;
        int steps;
        bool undoOne;  // the last step undone, so that only a redo step is left with one step
        Loss loss;
        bool changed;
    };
    const Case cases[] = {
        {"nothing done", 0, false, Loss::none, false},
        {"a step", 1, false, Loss::none, true},
        {"a step undone", 1, true, Loss::none, true},
        {"a step, saved", 2, false, Loss::clear, false},
        {"steps dropped", 2, false, Loss::drop, true},
        {"a redo step dropped", 1, true, Loss::drop, true},
        {"nothing done, dropped", 0, false, Loss::drop, false},
        {"steps, a new depth", 2, false, Loss::newDepth, true},
        {"steps, the same depth", 2, false, Loss::sameDepth, true},
        {"nothing done, a new depth", 0, false, Loss::newDepth, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneX scene;
        UndoHistory* history = scene.undoHistory();
        for (int step = 0; step < c.steps; ++step)
            record(*history, step);
        if (c.undoOne) {
            history->retreat();
            history->addRedo();
        }
        switch (c.loss) {
            case Loss::none:
                break;
            case Loss::clear:
                clearUndoHistory(&scene);
                break;
            case Loss::drop:
                dropUndoLevels(&scene);
                break;
            case Loss::newDepth:
                setUndoDepth(&scene, 12);
                break;
            case Loss::sameDepth:
                setUndoDepth(&scene, UndoHistory::kDefaultDepth);
                break;
        }
        EXPECT_EQ(sceneChangedSinceSave(&scene), c.changed);
        if (c.loss == Loss::drop || c.loss == Loss::newDepth) {
            EXPECT_EQ(history->position(), 0);
            EXPECT_EQ(history->redoCount(), 0);
            EXPECT_TRUE(allEmptyFrom(*history, 0));
        }
        // A second drop keeps what the first knew; only a save or a close lets it go.
        dropUndoLevels(&scene);
        EXPECT_EQ(sceneChangedSinceSave(&scene), c.changed);
        clearUndoHistory(&scene);
        EXPECT_FALSE(sceneChangedSinceSave(&scene));
    }
    SceneX without;
    EXPECT_FALSE(sceneChangedSinceSave(&without));
    dropUndoLevels(&without);
    EXPECT_EQ(without.existingUndoHistory(), nullptr);
    EXPECT_FALSE(sceneChangedSinceSave(nullptr));
}

}  // namespace undo_history_test
