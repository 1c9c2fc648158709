// The track area's layer column: a layer list of track layers beside the rows, one per row,
// built from the rows' tracks, selecting, reordering and scrolling with them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/anim_panels/layer_list.h"
#include "core/dyn_array.h"
#include "exchange/lumi_object_manager.h"
#include "objects/object_p.h"
#include "project/panel_registry.h"
#include "tests/app/anim_panels/timeline_fixture.h"
#include "timeline/track_manager.h"

namespace track_area_layers_test {

using timeline_fixture::TimelinePanelTest;

class TrackLayers : public TimelinePanelTest {
  protected:
    void SetUp() override {
        TimelinePanelTest::SetUp();
        objectManager()->setSceneSource([this] { return scene.get(); });
        previousTracks = objectManager()->trackManager();
        objectManager()->setTrackManager(&manager);
    }
    void TearDown() override {
        panel.reset();
        objectManager()->setTrackManager(previousTracks);
        objectManager()->setSceneSource(nullptr);
        objectManager()->resetSelectionCache();
        TimelinePanelTest::TearDown();
    }
    LumiLayerList& column() { return *area().layerList(); }
    // An object track animating new spheres of the names, made as the Object menu makes one.
    AnimTrack* objectTrack(const char* name, const std::vector<const char*>& objects) {
        std::vector<SceneMember*> members;
        for (const char* o : objects)
            members.push_back(ObjectP::createSphere(scene.get(), o, 10.0));
        return manager.newTrack(name, members, AnimTrack::kObjectTrack, true, false, true, true,
                                -1);
    }
    // The middle of a layer's name, in the column's coordinates.
    static vlPoint nameOf(const LumiLayer& row, int dy = 10) {
        return vlPoint(row.bounds().left() + 120, row.bounds().top() + dy);
    }
    static vlEvent at(vlPoint p, bool shift = false) {
        vlEvent e;
        e.point.set(p.x(), p.y());
        e.shift = shift;
        return e;
    }
    // The layers' labels top to bottom.
    std::string layers() {
        std::string out;
        for (int i = 0; i < column().rowCount(false); ++i)
            out += (out.empty() ? "" : " ") + column().rowAt(i)->label();
        return out;
    }
    // The rows' tracks by their shown names, top to bottom.
    std::string rowNames() {
        std::string out;
        for (int i = 0; i < area().rows().rowCount(); ++i)
            out += (out.empty() ? "" : " ") +
                   std::string(area().rows().row(i)->track()->displayName());
        return out;
    }
    static SceneMember* nodeOf(const AnimTrack* t) {
        return static_cast<SceneMember*>(t->trackNode().target());
    }

    LumiTrackManager* previousTracks = nullptr;
};

TEST_F(TrackLayers, EachRowHasATrackLayerOfItsTrackBesideIt) {
    track("Camera", "P0-29", AnimTrack::kCameraTrack);
    open();
    AnimTrack* logo = objectTrack("Logo", {"L1", "L2"});
    ASSERT_NE(logo, nullptr);
    // A track named without the suffix, whose node carries another name.
    AnimTrack* sign = track("Sign", "P0-9");
    nodeOf(sign)->setName("Old sign");
    sign->setName("Sign");
    // An object track without a node gets a null of its name; a light track none, and no layer.
    auto* bare = new AnimTrack(scene.get(), "Bare_AnimTrack", AnimTrack::kObjectTrack);
    auto* lamp = new AnimTrack(scene.get(), "Lamp_AnimTrack", AnimTrack::kLightTrack);
    area().rebuild();

    EXPECT_EQ(sign->name(), std::string("Sign_AnimTrack"));
    EXPECT_EQ(nodeOf(sign)->name(), std::string("Sign"));
    ASSERT_NE(nodeOf(bare), nullptr);
    EXPECT_EQ(nodeOf(bare), scene->findObject("Bare"));
    EXPECT_EQ(nodeOf(lamp), nullptr);

    const LumiMultiTrackControl& rows = area().rows();
    ASSERT_EQ(rows.rowCount(), 5);
    EXPECT_FALSE(column().hasScrollBar());
    EXPECT_FALSE(column().hasButtonStrip());
    // One layer per row with a node, in the rows' order, each at its row's height; the lamp's
    // row, the last, has none.
    ASSERT_EQ(column().rowCount(false), 4);
    EXPECT_EQ(column().rowCount(true), 4);
    vlRect place;
    column().bounds(&place);
    EXPECT_EQ(place.left(), 5);
    EXPECT_EQ(place.top(), LumiTrackArea::kRowsTop);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const LumiLayer& layer = *column().rowAt(i);
        EXPECT_EQ(layer.kind(), LumiLayer::TrackLayers);
        EXPECT_TRUE(layer.trackHead);
        EXPECT_EQ(layer.item(), nodeOf(rows.row(i)->track()));
        EXPECT_EQ(place.top() + layer.bounds().top(), area().rowTop(i));
        EXPECT_EQ(layer.bounds().height(), LumiTrackArea::kRowHeight);
    }
    EXPECT_EQ(rows.row(4)->track(), lamp);
    EXPECT_EQ(layers(), "Camera Logo Sign Bare");
    // The track's objects hang under its layer, never opened out.
    const LumiLayer& logoLayer = *column().rowAt(1);
    ASSERT_EQ(logoLayer.children().size(), 2u);
    EXPECT_EQ(logoLayer.children()[0]->label(), "L1");
    EXPECT_EQ(logoLayer.children()[1]->label(), "L2");
    EXPECT_TRUE(logoLayer.twirlHidden());
    // The camera's layer takes no drops and has no visibility or solo icon.
    const LumiLayer& camera = *column().rowAt(0);
    EXPECT_FALSE(camera.dropEnabled);
    EXPECT_FALSE(camera.icon(LumiLayer::kVisibilitySub).shown);
    EXPECT_FALSE(camera.icon(LumiLayer::kTrackSoloSub).shown);
    EXPECT_TRUE(logoLayer.icon(LumiLayer::kVisibilitySub).shown);
    EXPECT_TRUE(logoLayer.icon(LumiLayer::kTrackSoloSub).shown);
}

TEST_F(TrackLayers, NewAndDeletedTracksBringTheColumnInLine) {
    open();
    objectTrack("First", {"A"});
    objectTrack("Second", {"B"});
    // The panel's update after the command that made them.
    panel->updatePanel();
    EXPECT_EQ(layers(), "First Second");
    manager.deleteTracks(area().rows().row(0), false, false);
    area().onIdle();
    EXPECT_EQ(rowNames(), "Second");
    EXPECT_EQ(layers(), "Second");
}

TEST_F(TrackLayers, AClickOnALayerSelectsItsTrackRowAndNode) {
    AnimTrack* first = objectTrack("First", {"A"});
    AnimTrack* second = objectTrack("Second", {"B"});
    open();
    ASSERT_EQ(column().rowCount(false), 2);
    const int before = undoLevels();
    vlEvent e = at(nameOf(*column().rowAt(1)));
    column().onMouseDown(e);
    column().onMouseUp(e);
    EXPECT_TRUE(second->isActive());
    EXPECT_FALSE(first->isActive());
    EXPECT_TRUE(nodeOf(second)->isSelected());
    EXPECT_FALSE(nodeOf(first)->isSelected());
    EXPECT_TRUE(column().rowAt(1)->isSelected());
    EXPECT_FALSE(column().rowAt(0)->isSelected());
    // The object panels follow the new selection; a selection takes no undo level.
    EXPECT_EQ(objectManager()->currentObject(), nodeOf(second));
    EXPECT_EQ(undoLevels(), before);
    // Shift adds the other track.
    vlEvent shifted = at(nameOf(*column().rowAt(0)), true);
    column().onMouseDown(shifted);
    column().onMouseUp(shifted);
    EXPECT_TRUE(first->isActive());
    EXPECT_TRUE(second->isActive());

    // Any report of a changed layer has the object panels read the scene's selection afresh.
    scene->select(nodeOf(first), true);
    area().sendCommand(LumiTrackArea::kLayerListId, 0, 22);
    EXPECT_EQ(objectManager()->currentObject(), nodeOf(first));
}

// A click on the area's own background, below the rows or beside them under the ruler, lets go
// of every selected object, row and bar, and takes no undo level; a press that ends on a row does
// nothing.
TEST_F(TrackLayers, AClickOnTheBackgroundDeselectsObjectsRowsAndBars) {
    AnimTrack* first = objectTrack("First", {"A"});
    AnimTrack* second = objectTrack("Second", {"B"});
    open();
    ASSERT_EQ(area().rows().rowCount(), 2);
    const vlPoint belowRows(600, area().rowTop(2) + 10);
    const vlPoint besideRuler(100, 26);
    const vlPoint onRow(area().barRect(1, 0).right() + 20, area().rowTop(1) + 10);
    for (const vlPoint& where : {belowRows, besideRuler}) {
        SCOPED_TRACE(where.x());
        manager.selectSegment(area().rows().row(0)->segmentControl(0), true, false, true);
        manager.selectTrackRows(area().rows().row(1), 0, true, false);
        scene->select(nodeOf(second), true);
        ASSERT_TRUE(first->segmentAt(0)->isSelected());
        ASSERT_TRUE(second->isActive());
        const int before = undoLevels();

        vlEvent down = at(where);
        area().onMouseDown(down);
        vlEvent strayUp = at(onRow);
        area().onMouseUp(strayUp);
        EXPECT_TRUE(second->isActive()) << "a press that ends on a row deselected";

        area().onMouseDown(down);
        area().onMouseUp(down);
        EXPECT_FALSE(first->segmentAt(0)->isSelected());
        EXPECT_FALSE(area().rows().row(0)->segmentControl(0)->isSelected());
        EXPECT_FALSE(first->isActive());
        EXPECT_FALSE(second->isActive());
        EXPECT_EQ(scene->selectionCount(), 0);
        EXPECT_EQ(objectManager()->currentObject(), nullptr);
        EXPECT_EQ(undoLevels(), before);
    }
}

TEST_F(TrackLayers, DraggingALayerReordersTracksRowsAndObjectsInOneUndoLevel) {
    objectTrack("First", {"A"});
    objectTrack("Second", {"B"});
    objectTrack("Third", {"C"});
    open();
    ASSERT_EQ(layers(), "First Second Third");
    const int before = undoLevels();
    // The third layer, dragged onto the top half of the first.
    vlEvent down = at(nameOf(*column().rowAt(2)));
    column().onMouseDown(down);
    for (const int y : {45, 30, 15, 3}) {
        vlEvent move = at(vlPoint(nameOf(*column().rowAt(2)).x(), y));
        column().onMouseMove(move);
    }
    vlEvent up = at(vlPoint(nameOf(*column().rowAt(2)).x(), 3));
    column().onMouseUp(up);
    area().onIdle();

    EXPECT_EQ(layers(), "Third First Second");
    EXPECT_EQ(rowNames(), "Third First Second");
    std::string tracks;
    for (AnimTrack* t : manager.sceneTracks())
        tracks += (tracks.empty() ? "" : " ") + std::string(t->displayName());
    EXPECT_EQ(tracks, "Third First Second");
    // The layers' nodes, each followed by its objects, lead the scene's objects in the column's
    // order.
    std::string objects;
    for (int i = 0; i < 6 && i < scene->objectCount(); ++i)
        objects += (objects.empty() ? "" : " ") + std::string(scene->object(i)->name());
    EXPECT_EQ(objects, "Third C First A Second B");
    // The bars' rows still line up with the layers.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(column().rowAt(i)->item(), nodeOf(area().rows().row(i)->track())) << i;
    EXPECT_EQ(undoLevels(), before + 1);

    DynArray<SceneMember*> list(4, 4);
    ASSERT_GE(undoStep(scene.get(), list), 0);
    panel->refreshPanel();
    EXPECT_EQ(rowNames(), "First Second Third");
    EXPECT_EQ(layers(), "First Second Third");
}

TEST_F(TrackLayers, TheColumnScrollsWithTheRows) {
    for (int i = 0; i < 14; ++i)
        track(("T" + std::to_string(i)).c_str(), "P0-9");
    open();
    const int visible = area().visibleRowCount();
    ASSERT_GT(visible, 0);
    ASSERT_GT(14 - 3, visible);
    const auto topLayer = [this] {
        vlRect place;
        column().bounds(&place);
        for (int i = 0; i < column().rowCount(false); ++i)
            if (column().rowAt(i)->bounds().top() + place.top() == LumiTrackArea::kRowsTop)
                return column().rowAt(i)->label();
        return std::string("none");
    };
    struct Step {
        const char* what;
        int first;     // the row the step asks for (-1: one wheel notch towards the user)
        int expected;  // the first row shown afterwards
    };
    const Step steps[] = {
        {"scrolled to row 1", 1, 1},
        {"one notch down", -1, 2},
        {"one notch down over the column", -2, 3},
        {"past the end", 99, 14 - visible},
        {"back to the top", 0, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.first == -1)
            area().onMouseWheel(0.0, 1.0F);
        else if (s.first == -2)
            column().onMouseWheel(0.0, 1.0F);
        else
            area().scrollToRow(s.first);
        EXPECT_EQ(area().firstVisibleRow(), s.expected);
        EXPECT_EQ(topLayer(), "T" + std::to_string(s.expected));
    }
}

TEST_F(TrackLayers, ALayerRenameLandsBeforeTheTrackManagerChangesTheRowSelection) {
    AnimTrack* first = objectTrack("First", {"A"});
    AnimTrack* second = objectTrack("Second", {"B"});
    open();
    LumiLayer& layer = *column().rowAt(0);
    layer.beginNameEdit();
    layer.setEditText("Title");
    ASSERT_TRUE(layer.editingName());
    manager.selectTrackRows(area().rows().row(1), 0, false, true);
    EXPECT_STREQ(nodeOf(first)->name(), "Title");
    EXPECT_TRUE(second->isActive());
    EXPECT_FALSE(column().rowAt(0)->editingName());
    // The rename is one undo level of its own.
    DynArray<SceneMember*> list(4, 4);
    ASSERT_GE(undoStep(scene.get(), list), 0);
    EXPECT_EQ(scene->findObject("Title"), nullptr);
    EXPECT_EQ(scene->findObject("First"), nodeOf(first));
}

}  // namespace track_area_layers_test

namespace track_area_layers_test {

// While the project's objects are animated as one set the column keeps every track layer out of
// sight: no row stands beside the bars and a press in the column finds none.
TEST_F(TrackLayers, ASetOfObjectsLeavesTheColumnEmpty) {
    objectTrack("Logo", {"L1"});
    manager.setSetMode(true);
    open();
    ASSERT_GE(column().rowCount(false), 1);
    for (int i = 0; i < column().rowCount(false); ++i) {
        const LumiLayer& layer = *column().rowAt(i);
        EXPECT_EQ(layer.bounds().top(), LumiLayer::kParkCoordinate) << i;
    }
    EXPECT_EQ(column().rowAtPoint(60, 10), nullptr);
    EXPECT_GE(area().rows().rowCount(), 1);
}

}  // namespace track_area_layers_test

namespace track_area_layers_test {

// A project closing lets the column go of its scene before the scene is deleted: the next
// project's rebuild then starts from an empty column, with nothing of the old scene touched.
TEST_F(TrackLayers, AClosingProjectEmptiesTheColumnBeforeItsSceneGoes) {
    objectTrack("Logo", {"L1"});
    open();
    ASSERT_EQ(column().rowCount(false), 1);
    column().rowAt(0)->beginNameEdit();
    column().rowAt(0)->setEditText("Renamed");
    ProjectPanel* hook = projectPanel(kTimelinePanel);
    ASSERT_NE(hook, nullptr);
    hook->run(PanelStep::reset, 0);
    EXPECT_EQ(column().rowCount(false), 0);
    // An open rename is dropped with the scene, not written into it.
    EXPECT_NE(scene->findObject("Logo"), nullptr);
    EXPECT_EQ(scene->findObject("Renamed"), nullptr);

    objectManager()->resetSelectionCache();
    // The next project: its rebuild, then a track of its own.
    scene = std::make_unique<SceneX>();
    panel->refreshPanel();
    EXPECT_EQ(column().rowCount(false), 0);
    objectTrack("Title", {"T1"});
    panel->updatePanel();
    EXPECT_EQ(layers(), "Title");
}

}  // namespace track_area_layers_test
