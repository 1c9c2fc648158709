/*
 * Drives a layer list through its own mouse handlers and turns the result into values a test can
 * compare. SetUp joins the track manager and the object manager to one scene; a test then calls
 * abc(), or makes its own objects and tracks and calls open(), which builds the list and fills its
 * rows from the tracks. Gestures go in through press, moveTo and release, and the outcome is read
 * back from the rows, the scene and the undo state. The list is null until open() has run, so the
 * helpers that use it must come after.
 */
#pragma once

// A started program, a scene of its own with one object track "Objects" holding the spheres A, B
// and C (under the track's null), the object and track managers on that scene, and an Object
// List layer list over it, 300 x 400 pixels.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "anim/anim_track.h"
#include "app/anim_panels/layer_list.h"
#include "core/alert_message.h"
#include "exchange/lumi_object_manager.h"
#include "objects/object_p.h"
#include "scene/camera_x.h"
#include "scene/dag_node.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "tests/support/started_program.h"
#include "timeline/timeline_rows.h"
#include "timeline/track_manager.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_event.h"

namespace layer_list_fixture {

class LayerListTest : public ::testing::Test {
  protected:
    // The object manager is reached through a free function and is not owned here, so its earlier
    // track manager is remembered for TearDown to put back.
    void SetUp() override {
        started_program::start();
        setAlertMessageHandler(captureAlert);
        alert().clear();
        scene = std::make_unique<SceneX>();
        new CameraX(scene.get(), "cam");
        setUndoDepth(scene.get(), 20);
        manager.setSceneSource([this] { return scene.get(); });
        manager.setTimelineControl(&timelineRows);
        objectManager()->setSceneSource([this] { return scene.get(); });
        previousTracks = objectManager()->trackManager();
        objectManager()->setTrackManager(&manager);
    }
    // The list goes first, while the managers and the scene it works on are still there. The
    // object manager's scene source captures this fixture, so leaving it set would keep a dangling
    // pointer after the test.
    void TearDown() override {
        list.reset();
        setModalDialogHook(nullptr);
        objectManager()->setTrackManager(previousTracks);
        objectManager()->setSceneSource(nullptr);
        objectManager()->resetSelectionCache();
        // timelineRows is declared after manager and so destroyed before it; clearing the pointer
        // keeps the manager from holding a dead control.
        manager.setTimelineControl(nullptr);
        setAlertMessageHandler(nullptr);
    }
    // A static, because the plain function captureAlert has no fixture to write to. The text
    // outlives a test, hence the clear in SetUp, and a later alert replaces an earlier one.
    static std::string& alert() {
        static std::string text;
        return text;
    }
    static void captureAlert(const char* text, vlWindow*) { alert() = text; }

    ObjectP* sphere(const char* name, double x, double y = 0.0) {
        ObjectP* s = ObjectP::createSphere(scene.get(), name, 10.0);
        s->localTransform().setTranslate(x, y, 0.0);
        return s;
    }
    AnimTrack* objectTrack(const char* name, const std::vector<SceneMember*>& objects) {
        std::vector<SceneMember*> members = objects;
        return manager.newTrack(name, members, AnimTrack::kObjectTrack, true, false, true, true,
                                -1);
    }
    // The usual scene: A, B, C in the track "Objects".
    void abc() {
        a = sphere("A", -50);
        b = sphere("B", 0, 30);
        c = sphere("C", 60);
        // A failed ASSERT returns from abc() only, leaving the list unopened while the test body
        // goes on.
        ASSERT_NE(objectTrack("Objects", {a, b, c}), nullptr);
        scene->clearSelection(false);
        open();
    }
    void open(int mode = LumiLayerList::ObjectList) {
        list = std::make_unique<LumiLayerList>(vlRect(0, 0, 300, 400), nullptr, 3, mode, &manager);
        // As the Object List answers: rearranged rows make the tracks follow.
        list->setOwnerReport([this](int value) {
            if (value == 1) list->applyRowOrder();
        });
        rebuild();
    }
    // The rows as the Object List makes them: one head row per track with its members.
    void rebuild() {
        // Old rows go first, so that repeated calls do not pile up duplicates.
        list->deleteRows();
        for (AnimTrack* t : manager.sceneTracks()) {
            auto* node = static_cast<SceneMember*>(t->trackNode().target());
            if (node == nullptr) continue;
            std::vector<Object*> members;
            t->collectMembers(members, manager.sceneCurrentFrame(), false);
            const int type = t->trackType();
            // The three type flags come out as false, true, true for an object track, true, true,
            // false for a warp track, and all false for other types.
            list->addTrackRows(node, members, true, type == AnimTrack::kWarpTrack,
                               type == AnimTrack::kObjectTrack || type == AnimTrack::kWarpTrack,
                               type == AnimTrack::kObjectTrack, list->mode());
        }
        list->refreshRows();
        // nameOf() reads row bounds, so positions must be taken after this layout; points kept
        // from before a rebuild may be stale.
        list->layoutRows();
    }
    LumiLayer* rowOf(const SceneMember* m) const { return list->rowForMember(m); }
    // The middle of a row's name area, in the list's coordinates.
    vlPoint nameOf(const LumiLayer* row, int dy = 10) const {
        return vlPoint(row->bounds().left() + 200, row->bounds().top() + dy);
    }
    static vlEvent mouse(vlPoint at, bool shift = false, bool control = false, bool alt = false) {
        vlEvent e;
        e.point.set(at.x(), at.y());
        e.shift = shift;
        e.control = control;
        e.alt = alt;
        return e;
    }
    void press(vlPoint at, bool shift = false, bool control = false) {
        vlEvent e = mouse(at, shift, control);
        list->onMouseDown(e);
    }
    void moveTo(vlPoint at, bool control = false) {
        vlEvent e = mouse(at, false, control);
        list->onMouseMove(e);
    }
    void release(vlPoint at, bool control = false) {
        vlEvent e = mouse(at, false, control);
        list->onMouseUp(e);
    }
    void click(vlPoint at, bool shift = false, bool control = false) {
        press(at, shift, control);
        release(at, control);
    }
    // A press, moves in steps to the point, and the release there.
    void drag(vlPoint from, vlPoint to, bool control = false) {
        // Going from y 10 to y 50 moves through 20, 30, 40 and 50; the fourth step lands exactly
        // on the target, where the release follows. Control counts as held throughout.
        press(from, false, control);
        for (int k = 1; k <= 4; ++k) {
            moveTo(vlPoint(from.x() + (to.x() - from.x()) * k / 4,
                           from.y() + (to.y() - from.y()) * k / 4),
                   control);
        }
        release(to, control);
    }
    // Selects through the scene instead of by clicks, replacing the earlier selection; an empty
    // vector just clears it.
    void select(const std::vector<SceneMember*>& members) {
        scene->clearSelection(false);
        for (SceneMember* m : members)
            scene->addToSelection(m, true, false, false);
        list->refreshRows();
    }
    int undoLevels() const {
        int position = 0;
        int redo = 0;
        undoState(scene.get(), position, redo);
        return position;
    }
    // An empty string stands for a null member, one that is no DAGNode, and a node without a
    // parent alike.
    std::string parentName(const SceneMember* m) const {
        auto* n = dynamic_cast<const DAGNode*>(m);
        return n != nullptr && n->parent() != nullptr ? n->parent()->name() : std::string();
    }
    // The rows' labels in display order, each child with one more dot than its parent row.
    std::string outline() const {
        std::string out;
        for (int i = 0; i < list->rowCount(false); ++i)
            outlineOf(*list->rowAt(i), 0, out);
        return out;
    }
    // Writes the row before its children, depth first: T holding A and B, with C under B, gives "T
    // .A .B ..C".
    static void outlineOf(const LumiLayer& row, int level, std::string& out) {
        if (!out.empty()) out += ' ';
        out += std::string(static_cast<size_t>(level), '.') + row.label();
        for (const auto& c : row.children())
            outlineOf(*c, level + 1, out);
    }

    std::unique_ptr<SceneX> scene;
    LumiTrackManager manager;
    LumiMultiTrackControl timelineRows;
    LumiTrackManager* previousTracks = nullptr;
    std::unique_ptr<LumiLayerList> list;
    // These three stay null unless abc() has run.
    ObjectP* a = nullptr;
    ObjectP* b = nullptr;
    ObjectP* c = nullptr;
};

}  // namespace layer_list_fixture
