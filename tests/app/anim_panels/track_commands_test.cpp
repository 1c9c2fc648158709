/*
 * Sends command events to a timeline panel over a small scene and checks what each command leaves
 * behind. A test places tracks and opens the panel, selects bars, rows or objects, issues the
 * command, then reads the result from the manager's tracks, the rows, the alert text and the
 * number of undo levels. Tracks must exist before the panel opens or the panel must be refreshed,
 * since rows and menu ids follow the tracks. A refused command is expected to leave both the
 * tracks and the undo levels as they were.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/anim_panels/layer_list.h"
#include "app/anim_panels/layer_list_row.h"
#include "app/anim_panels/track_commands.h"
#include "app/panels/lumi_object_list_panel.h"
#include "core/dyn_array.h"
#include "core/matrix4.h"
#include "exchange/lumi_object_manager.h"
#include "objects/object_p.h"
#include "scene/camera_x.h"
#include "tests/app/anim_panels/timeline_fixture.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/vl_alert.h"

namespace track_commands_test {

using timeline_fixture::TimelinePanelTest;
namespace tc = track_commands;

// The helpers reach commands through the panel's own event handler, so each test covers the
// dispatch as well as the command.
class TrackCommands : public TimelinePanelTest {
  protected:
    // Positions of the two submenu items.
    static constexpr int kMoveItem = 7;
    // Positions count from zero and include the separator: the three Add items are 0 to 2,
    // Duplicate 3, Delete 4, the separator 5, Reset 6, so the submenus stand at 7 and 8. An item
    // added above them shifts both constants.
    static constexpr int kSelectItem = 8;
    // A menu choice arrives under the menu's id with the chosen item's id in the value. The
    // buttons tested further down differ: they send their command directly as the event's id.
    void command(int32_t item) {
        vlEvent e;
        e.id = tc::kMenuId;
        e.value = item;
        e.kind = 22;
        panel->onCommand(e);
    }
    // Selects on the controls themselves, without a mouse event, and clears nothing first. Calls
    // therefore add up, which the paste cases use to select bars one at a time, and none of them
    // takes an undo level.
    void selectBars(int row, std::vector<int> bars) {
        for (int b : bars)
            area().rows().row(row)->segmentControl(b)->select(true);
    }
    // The refresh must follow the undo step, because the rows have to be matched to the restored
    // tracks before a test reads them again. A positive result means that something was undone.
    int undo() {
        DynArray<SceneMember*> list(4, 4);
        const int code = undoStep(scene.get(), list);
        panel->refreshPanel();
        return code;
    }
    // Texts and ids of a menu's items, "text=id" joined by "|".
    static std::string items(vlMenu& menu) {
        std::string out;
        // Separators and submenu entries are listed too, with whatever id they carry, so one
        // string comparison covers the order, the texts and the ids together.
        for (int i = 0; i < menu.itemCount(); ++i) {
            std::string text;
            menu.textAt(i, &text);
            if (!out.empty()) out += '|';
            out += text + "=" + std::to_string(menu.itemAt(i)->id);
        }
        return out;
    }
    int trackCount() const { return static_cast<int>(manager.sceneTracks().size()); }
};

TEST_F(TrackCommands, TheMenuListsItsItemsInOrderWithRowIdsFromTheRowIndex) {
    new CameraX(scene.get(), "cam");
    track("Cam", "P0-29", AnimTrack::kCameraTrack);
    track("Ball", "P0-29");
    track("Lamp", "P0-29", AnimTrack::kLightTrack);
    track("Cube", "P0-29");
    open();
    vlMenu& menu = *panel->trackCommandsMenu();
    EXPECT_EQ(items(menu),
              "Add Camera Track=10032|Add Light Track=10033|Add Warp Track=10034|"
              "Duplicate Track=10037|Delete Track=10039|---=9999|Reset Track=10038|"
              "Move Objects To Track=-12345|Select All Segments=-12345|"
              "Flip Selected Segments=10041");
    // Only object tracks can take objects; the ids count every row.
    EXPECT_EQ(items(*menu.submenuAt(kMoveItem)),
              "Ball=11001|Cube=11003|---=9999|New Object Track=10036");
    // Every kind of track can be selected, so the four rows give 12000 to 12003 without a gap,
    // where the move list skips from 11001 to 11003 over the lamp in row 2.
    EXPECT_EQ(items(*menu.submenuAt(kSelectItem)),
              "Cam=12000|Ball=12001|Lamp=12002|Cube=12003|---=9999|All Tracks=10040");
}

TEST_F(TrackCommands, WithoutTracksTheSubmenusHoldOnlyTheirLastItem) {
    open();
    vlMenu& menu = *panel->trackCommandsMenu();
    EXPECT_EQ(items(*menu.submenuAt(kMoveItem)), "---=9999|New Object Track=10036");
    EXPECT_EQ(items(*menu.submenuAt(kSelectItem)), "---=9999|All Tracks=10040");
    // With no rows there is nothing to select, and the command ends quietly instead of raising a
    // notice.
    command(tc::kAllTracks);
    EXPECT_EQ(alert(), "");
}

TEST_F(TrackCommands, OnlyOneCameraTrackIsAllowed) {
    new CameraX(scene.get(), "cam");
    track("Ball", "P0-29");
    open();
    command(tc::kAddCameraTrack);
    ASSERT_EQ(trackCount(), 2);
    // The camera track's row goes first, and the menu follows the new rows.
    EXPECT_EQ(manager.sceneTrackAt(0)->trackType(), AnimTrack::kCameraTrack);
    EXPECT_EQ(area().rows().row(0)->track(), manager.sceneTrackAt(0));
    // Ball was row 0 and is now row 1, so its id must have become 11001. A menu kept from before
    // the command would still offer 11000, which now means the camera's row.
    EXPECT_EQ(panel->trackCommandsMenu()->submenuAt(kMoveItem)->itemAt(0)->id, 11001);
    EXPECT_EQ(undoLevels(), 1);
    EXPECT_EQ(alert(), "");

    // Refused even when the first one is locked; nothing else changes.
    manager.sceneTrackAt(0)->setLockState(2);
    command(tc::kAddCameraTrack);
    EXPECT_EQ(alert(), "\rOnly one camera track is allowed.");
    EXPECT_EQ(trackCount(), 2);
    EXPECT_EQ(undoLevels(), 1);

    // The refused second command took no level, so this single undo reaches the first one and
    // removes the camera track.
    EXPECT_GT(undo(), 0);
    EXPECT_EQ(trackCount(), 1);
}

TEST_F(TrackCommands, EachLightTrackGetsTheNextFreeNumber) {
    track("Ball", "P0-29");
    open();
    command(tc::kAddLightTrack);
    command(tc::kAddLightTrack);
    ASSERT_EQ(trackCount(), 3);
    // The scene member and the track's displayed name carry the same number. The second command
    // has to see the first light to arrive at 2.
    EXPECT_NE(scene->findMember("Light.1"), nullptr);
    EXPECT_NE(scene->findMember("Light.2"), nullptr);
    EXPECT_STREQ(manager.sceneTrackAt(1)->displayName(), "Light Track.1");
    EXPECT_STREQ(manager.sceneTrackAt(2)->displayName(), "Light Track.2");
    EXPECT_EQ(manager.sceneTrackAt(2)->trackType(), AnimTrack::kLightTrack);
    EXPECT_EQ(undoLevels(), 2);
}

TEST_F(TrackCommands, FlippingReversesTheSelectedRunKeepingItsSpan) {
    struct Case {
        const char* spans;
        std::vector<int> selected;
        const char* flipped;  // "" when refused
    };
    // The lengths are reversed while the run keeps its first and last frame. In the first case 30,
    // 10 and 20 frames become 20, 10 and 30 from frame 0, giving 0-19, 20-29 and 30-59. The third
    // case has equal ends, so its spans look the same afterwards and only the segment order shows
    // the flip. The last two start and end with different types and are refused.
    const Case cases[] = {
        {"P0-29 T30-39 P40-59", {0, 1, 2}, "P0-19 T20-29 P30-59"},
        {"P0-9 T10-19 P20-49 T50-59 P60-69", {2, 3, 4}, "P0-9 T10-19 P20-29 T30-39 P40-69"},
        {"P0-29 T30-39 P40-59 T60-69", {1, 2, 3}, "P0-29 T30-39 P40-59 T60-69"},
        {"P0-29 T30-39 P40-59", {0, 1}, ""},
        {"P0-29 T30-39 P40-59", {1, 2}, ""},
    };
    for (const Case& c : cases) {
        SetUp();
        track("Ball", c.spans);
        open();
        selectBars(0, c.selected);
        // Taken before the command so that the flip can be recognised by the segment's identity
        // and not just by its frames.
        const AnimTrackSegment* firstSelected = manager.sceneTrackAt(0)->segmentAt(c.selected[0]);
        command(tc::kFlipSelectedSegments);
        if (*c.flipped == '\0') {
            EXPECT_EQ(alert(),
                      "\rThe selected segments cannot be flipped.\r\rMake sure that the selection "
                      "starts and ends with segments of the same type.")
                << c.spans;
            EXPECT_EQ(spans(0), c.spans);
            EXPECT_EQ(undoLevels(), 0) << c.spans;
        } else {
            EXPECT_EQ(alert(), "") << c.spans;
            EXPECT_EQ(spans(0), c.flipped) << c.spans;
            // The first selected segment now stands in the last selected place: the segments
            // themselves change places. This is checked before the undo, which puts the order
            // back.
            EXPECT_EQ(manager.sceneTrackAt(0)->segmentAt(c.selected.back()), firstSelected);
            EXPECT_EQ(undoLevels(), 1) << c.spans;
            undo();
            EXPECT_EQ(spans(0), c.spans);
        }
        TearDown();
    }
}

TEST_F(TrackCommands, SelectAllSegmentsSelectsOneRowOrEveryRowInOneUndoLevel) {
    track("Ball", "P0-29 T30-39 P40-59");
    track("Cube", "P0-9");
    open();
    selectBars(1, {0});
    // Cube's bar was selected by hand beforehand, so the expected 0 in row 1 shows that the
    // command replaces the selection and doesn't add to it.
    command(tc::kSelectRowBase + 0);
    // Writes one digit for each bar and a space after each row, so "111 0 " means that Ball's
    // three bars are selected and Cube's single bar is not. The inner loop relies on a null
    // control after the last bar.
    auto selectedPattern = [this] {
        std::string out;
        for (int r = 0; r < area().rows().rowCount(); ++r) {
            const LumiTrackControl* row = area().rows().row(r);
            for (int b = 0; row->segmentControl(b) != nullptr; ++b)
                out += row->segmentControl(b)->isSelected() ? '1' : '0';
            out += ' ';
        }
        return out;
    };
    EXPECT_EQ(selectedPattern(), "111 0 ");
    EXPECT_EQ(undoLevels(), 1);
    command(tc::kAllTracks);
    EXPECT_EQ(selectedPattern(), "111 1 ");
    EXPECT_EQ(undoLevels(), 2);
    // An id from a menu built for more rows selects nothing and takes no level.
    command(tc::kSelectRowBase + 7);
    EXPECT_EQ(selectedPattern(), "111 1 ");
    EXPECT_EQ(undoLevels(), 2);
}

TEST_F(TrackCommands, AWarpTrackNeedsAnObjectTrackAtOrAboveTheSelectedRow) {
    track("Ball", "P0-29");
    track("Cube", "P0-29");
    open();
    // No track is active yet, so there is no row from which to look upwards for an object track.
    command(tc::kAddWarpTrack);
    EXPECT_EQ(alert(),
              "\rWarp Tracks are added to Object Tracks.\r\rSelect an Object Track and try again.");
    EXPECT_EQ(trackCount(), 2);
    EXPECT_EQ(undoLevels(), 0);

    alert().clear();
    manager.sceneTrackAt(0)->setActive(true);
    command(tc::kAddWarpTrack);
    ASSERT_EQ(trackCount(), 3);
    EXPECT_EQ(manager.sceneTrackAt(1)->trackType(), AnimTrack::kWarpTrack);
    EXPECT_EQ(undoLevels(), 1);
    // A second one goes after the first warp track of the same object track.
    for (AnimTrack* t : manager.sceneTracks())
        t->setActive(false);
    // All flags were cleared just before, so Ball alone decides where the new track goes. The
    // order becomes Ball, two warp tracks, then Cube, pushed from row 2 to row 3.
    manager.sceneTrackAt(0)->setActive(true);
    command(tc::kAddWarpTrack);
    ASSERT_EQ(trackCount(), 4);
    EXPECT_EQ(manager.sceneTrackAt(2)->trackType(), AnimTrack::kWarpTrack);
    EXPECT_STREQ(manager.sceneTrackAt(3)->displayName(), "Cube");
}

// Delete Track, once the question is answered: the track, its row, its node and objects go, and
// the Object List shows rows for what is left only (rows kept for the deleted objects would
// name and draw freed objects).
TEST_F(TrackCommands, DeleteTrackRebuildsTheObjectListsRows) {
    int asked = 0;
    // Answers the question in place of a user, who would otherwise be waited for. The hook holds a
    // reference to the local counter, so it has to be removed before the test ends.
    setModalDialogHook([&](vlModalDialog& dialog) {
        ++asked;
        dialog.press(1);
    });
    // The source is a callback that looks up the fixture's scene at each call. It captures the
    // fixture, so it must be taken out again at the end of the test.
    objectManager()->setSceneSource([this] { return scene.get(); });
    for (const char* name : {"Ball", "Cube"}) {
        std::vector<SceneMember*> members = {ObjectP::createSphere(scene.get(), name, 10.0)};
        manager.newTrack((std::string(name) + " Track").c_str(), members, AnimTrack::kObjectTrack,
                         true, false, true, true, -1);
    }
    open();
    LumiObjectListPanel objectList(vlRect(0, 0, 320, 600), nullptr, &manager);
    objectList.rebuildLayers(false);
    // A row without an item is written as "(gone)", so a leftover row shows up in the text even
    // when it no longer has a name.
    const auto names = [&objectList] {
        std::vector<LumiLayer*> rows;
        objectList.layerList()->forEachRow(rows);
        std::string out;
        for (LumiLayer* row : rows)
            out += (row->item() != nullptr ? std::string(row->item()->name()) : "(gone)") + " ";
        return out;
    };
    const std::string before = names();
    ASSERT_NE(before.find("Cube"), std::string::npos) << before;
    // Any earlier selection is dropped first, so that Cube's bar in row 1 is the only thing that
    // tells the command which track to delete.
    manager.clearTimelineSelection(nullptr);
    selectBars(1, {0});
    command(tc::kDeleteTrack);
    setModalDialogHook(nullptr);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(trackCount(), 1);
    EXPECT_EQ(scene->findObject("Cube"), nullptr);
    // The list is not rebuilt here by hand. The names can only be right if the command itself made
    // the list renew its rows.
    const std::string after = names();
    EXPECT_EQ(after.find("Cube"), std::string::npos) << after;
    EXPECT_EQ(after.find("(gone)"), std::string::npos) << after;
    EXPECT_NE(after.find("Ball"), std::string::npos) << after;
    objectManager()->setSceneSource(nullptr);
    objectManager()->resetSelectionCache();
}

TEST_F(TrackCommands, ResetWithoutASelectedRowSaysSoAndChangesNothing) {
    track("Ball", "P0-29 T30-39 P40-59");
    open();
    // Having a track is not enough: no row was selected after opening, and the command stops at
    // that check before it records an undo level.
    command(tc::kResetTrack);
    EXPECT_EQ(alert(), "No Tracks are selected.\r\rSelect a Track and try again.");
    EXPECT_EQ(spans(0), "P0-29 T30-39 P40-59");
    EXPECT_EQ(undoLevels(), 0);
}

TEST_F(TrackCommands, MovingObjectsNeedsANonTrackObjectSelected) {
    track("Ball", "P0-29");
    open();
    // Only the track's node is selected: it does not count.
    scene->toggleSelect(scene->findObject("Ball"), false, false);
    // The objects are checked before the new track is made, so the refusal leaves no empty track
    // behind.
    command(tc::kNewObjectTrack);
    EXPECT_EQ(alert(), "\rFirst select some (non-track) objects, then use this command.");
    EXPECT_EQ(trackCount(), 1);
    EXPECT_EQ(undoLevels(), 0);
}

TEST_F(TrackCommands, PasteGivesSettingsOnlyToMatchingSegments) {
    // Rows: 0 the camera, 1 an object track; bars P0-29 T30-39 P40-59 on both.
    struct Bar {
        int row;
        int bar;
    };
    // Copied and target bars are paired in order, and the descriptions show which settings
    // arrived: "p0 t1 p0" means that bar 2 received those of bar 0. The notice appears when a pair
    // differs in kind or when the two counts differ.
    struct Case {
        const char* name;
        std::vector<Bar> copied;
        std::vector<Bar> targets;
        std::string labels;  // row 1's labels afterwards
        bool notice;
        int levels;
    };
    // An undo level is taken only when at least one pair fits. With bar 2 copied and bars 0 and 1
    // selected, bar 0 becomes p2, bar 1 has no partner, and the result is one level plus the
    // notice. When the very first pair fails there is the notice but no level.
    const Case cases[] = {
        {"pose on pose", {{1, 0}}, {{1, 2}}, "p0 t1 p0", false, 1},
        {"transition on transition", {{1, 1}}, {{1, 1}}, "p0 t1 p2", false, 1},
        {"camera on object", {{0, 0}}, {{1, 0}}, "p0 t1 p2", true, 0},
        {"pose on transition", {{1, 0}}, {{1, 1}}, "p0 t1 p2", true, 0},
        {"more copied than selected", {{1, 0}, {1, 1}}, {{1, 2}}, "p0 t1 p0", true, 1},
        {"fewer copied than selected", {{1, 2}}, {{1, 0}, {1, 1}}, "p2 t1 p2", true, 1},
        // The camera pose pastes onto the camera, then the camera transition stops the paste.
        {"stops at the first mismatch", {{0, 0}, {0, 1}}, {{0, 2}, {1, 1}}, "p0 t1 p2", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        new CameraX(scene.get(), "cam");
        track("Cam", "P0-29 T30-39 P40-59", AnimTrack::kCameraTrack);
        track("Ball", "P0-29 T30-39 P40-59");
        const char* labels[] = {"p0", "t1", "p2"};
        for (int t = 0; t < 2; ++t)
            for (int k = 0; k < 3; ++k)
                manager.sceneTrackAt(t)->segmentAt(k)->setDescription(
                    (std::string(t == 0 ? "cam-" : "") + labels[k]).c_str());
        open();
        for (const Bar& b : c.copied)
            selectBars(b.row, {b.bar});
        // The same selection serves first as the source and then as the target, so the copy must
        // be made before the selection is cleared and set anew.
        ASSERT_TRUE(area().copy());
        manager.selectRowSegments(-1, false);
        for (const Bar& b : c.targets)
            selectBars(b.row, {b.bar});
        alert().clear();
        // The result is true even in the cases where nothing fits. It tells that copies and
        // targets were there, not that settings changed.
        EXPECT_TRUE(area().paste(0, 0));
        std::string got;
        for (const AnimTrackSegment* seg : manager.sceneTrackAt(1)->segments())
            got += std::string(got.empty() ? "" : " ") + seg->description();
        EXPECT_EQ(got, c.labels);
        // Only the last case copies two bars beginning on the camera's row. There the first pair
        // stays pasted although the second one stops the run.
        const bool cameraPasted = c.copied.size() == 2 && c.copied[0].row == 0;
        EXPECT_STREQ(manager.sceneTrackAt(0)->segmentAt(2)->description(),
                     cameraPasted ? "cam-p0" : "cam-p2");
        EXPECT_EQ(alert() == tc::kScrapMismatch, c.notice) << alert();
        // Pasting passes on settings only; the frames of the target bars stay as they are.
        EXPECT_EQ(spans(1), "P0-29 T30-39 P40-59");
        EXPECT_EQ(undoLevels(), c.levels);
        // The targets stay selected.
        for (const Bar& b : c.targets)
            EXPECT_TRUE(area().rows().row(b.row)->segmentControl(b.bar)->isSelected());
        TearDown();
    }
}

TEST_F(TrackCommands, PasteWithoutCopiesOrWithoutASelectionDoesNothing) {
    track("Ball", "P0-29 T30-39 P40-59");
    open();
    EXPECT_FALSE(area().copy());
    EXPECT_FALSE(area().canPaste());
    EXPECT_FALSE(area().paste(0, 0));
    selectBars(0, {0});
    ASSERT_TRUE(area().copy());
    EXPECT_TRUE(area().canPaste());
    manager.selectRowSegments(-1, false);
    // The copy is still held, but without a target bar the paste returns false and, unlike a
    // mismatch, gives no notice.
    EXPECT_FALSE(area().paste(0, 0));
    EXPECT_EQ(alert(), "");
    EXPECT_EQ(undoLevels(), 0);
}

TEST(WarpTargetInverse, ASingularTargetGivesTheIdentity) {
    struct Case {
        const char* name;
        Matrix4 m;
        bool singular;
    };
    Matrix4 flat = Matrix4::identity();
    // Element 5 is the second one on the diagonal, the scale of y. At zero the determinant is zero
    // too, and no inverse exists.
    flat.m[5] = 0.0;  // y squashed to nothing
    const Case cases[] = {
        {"translation", Matrix4::translationMatrix(1, 2, 3), false},
        {"rotation", Matrix4::fromEuler(0.0, 0.0, -90.0, "xyz"), false},
        {"flattened", flat, true},
        {"zero", Matrix4{}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Matrix4 inverse = tc::inverseOrIdentity(c.m);
        if (c.singular) {
            // Compared exactly, as the identity itself is the fallback. The product check below
            // must be skipped here, since a singular matrix times the identity gives the singular
            // matrix back.
            EXPECT_EQ(inverse, Matrix4::identity());
            continue;
        }
        const Matrix4 product = Matrix4::multiply(c.m, inverse);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(product.m[i], Matrix4::identity().m[i], 1e-12) << i;
    }
}

TEST_F(TrackCommands, ANewWarpTrackIsAimedAtItsObjectTrackInTheSameUndoLevel) {
    track("Ball", "P0-29");
    open();
    // The frame is set before the command because the aim records the current frame: 12 here, and
    // 20 when the button is pressed later.
    panel->setCurrentFrame(12, false);
    manager.sceneTrackAt(0)->setActive(true);
    command(tc::kAddWarpTrack);
    ASSERT_EQ(trackCount(), 2);
    AnimTrack* warpTrack = manager.sceneTrackAt(1);
    ASSERT_NE(warpTrack->warpInstance(), nullptr);
    EXPECT_TRUE(warpTrack->warpInstance()->hasTarget);
    EXPECT_EQ(warpTrack->warpInstance()->targetFrame, 12.0);
    EXPECT_EQ(undoLevels(), 1);

    // The button aims again in a level of its own; without a warp row it does nothing.
    vlEvent e;
    e.id = tc::kSetWarpTarget;
    e.kind = 22;
    panel->setCurrentFrame(20, false);
    panel->onCommand(e);
    EXPECT_EQ(warpTrack->warpInstance()->targetFrame, 20.0);
    EXPECT_EQ(undoLevels(), 2);
    // Selecting Ball's row takes the selection away from the warp track, so the same event now
    // finds nothing to aim and the level count stays at 2.
    manager.selectTrackRows(area().rows().row(0), 1, false, false);
    panel->onCommand(e);
    EXPECT_EQ(undoLevels(), 2);
    EXPECT_EQ(alert(), "");
}

TEST_F(TrackCommands, ReverseArchNeedsATransitionAndItsObjects) {
    track("Ball", "P0-29 T30-39 P40-59");
    open();
    // The transition alone meets only half of the condition. No object is selected, so the command
    // asks for both and records nothing.
    selectBars(0, {1});
    vlEvent e;
    e.id = tc::kReverseArch;
    e.kind = 22;
    panel->onCommand(e);
    EXPECT_EQ(alert(),
              "\rPlease select a Transition and some objects associated with that Transition.");
    EXPECT_EQ(undoLevels(), 0);
}

TEST_F(TrackCommands, SelectedObjectsMoveToTheChosenOrANewObjectTrack) {
    ObjectP* a = ObjectP::createSphere(scene.get(), "A", 10.0);
    ObjectP* b = ObjectP::createSphere(scene.get(), "B", 10.0);
    std::vector<SceneMember*> first{a, b};
    manager.newTrack("Left", first, AnimTrack::kObjectTrack, true, false, true, true, -1);
    ObjectP* c = ObjectP::createSphere(scene.get(), "C", 10.0);
    std::vector<SceneMember*> second{c};
    manager.newTrack("Right", second, AnimTrack::kObjectTrack, true, false, true, true, -1);
    open();
    ASSERT_EQ(trackCount(), 2);
    ASSERT_EQ(manager.trackOfObject(a), manager.sceneTrackAt(0));
    // Setting up the tracks may already have taken levels, so the checks below count from here and
    // not from zero.
    const int before = undoLevels();

    scene->clearSelection(false);
    scene->toggleSelect(a, false, false);
    // The row index is added to the base id, so this names row 1, the track Right. B stays in row
    // 0, which shows that only the selected object moves.
    command(tc::kMoveToRowBase + 1);
    EXPECT_EQ(alert(), "");
    EXPECT_EQ(manager.trackOfObject(a), manager.sceneTrackAt(1));
    EXPECT_EQ(manager.trackOfObject(b), manager.sceneTrackAt(0));
    EXPECT_TRUE(a->isSelected());
    EXPECT_EQ(undoLevels(), before + 1);

    // A is still selected after its move. Without this clearing it would go along with B into the
    // new track.
    scene->clearSelection(false);
    scene->toggleSelect(b, false, false);
    command(tc::kNewObjectTrack);
    AnimTrack* made = manager.trackOfObject(b);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, manager.sceneTrackAt(1));
    EXPECT_EQ(made->trackType(), AnimTrack::kObjectTrack);
    EXPECT_EQ(undoLevels(), before + 2);
}

}  // namespace track_commands_test
