// The bevel editor's window: presses on the bevel copies edit the style's bevels through the
// drawing tools, keys write back and maximise, the border moves and resizes the inset.

#include "app/vector/lumi_scene_view_profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/vector/bevel_editor_host.h"
#include "app/vector/lumi_profile_viewer.h"
#include "app/vector/profile_curve_editor.h"
#include "app/views/library_scene.h"
#include "app/views/tool_numbers.h"
#include "core/alert_message.h"
#include "materials/material_x.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/profile_i.h"
#include "objects/profile_l.h"
#include "project/lumi_scene_manager.h"
#include "project/object_scrap.h"
#include "project/user_bevel_libraries.h"
#include "scene/camera_x.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "scene/undo_history.h"
#include "tests/geometry/curve_builders.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/scoped_object_scrap.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"
#include "toolkit/vl_drag_ctl.h"
#include "toolkit/vl_event.h"

namespace lumi_scene_view_profile_test {

using namespace curve_builders;
using namespace tool_numbers;

std::string rectText(const vlRect& r) {
    return std::to_string(r.left()) + " " + std::to_string(r.top()) + " " +
           std::to_string(r.right()) + " " + std::to_string(r.bottom());
}

class CountingHost : public BevelEditorHost {
  public:
    bool askCopyLockedBevel(const char*) override {
        ++questions;
        return false;
    }
    bool askBevelName(std::string&) override { return false; }
    void tellUser(const char*) override {}
    void bevelEdited() override { ++edits; }
    int questions = 0;
    int edits = 0;
};

// A 200 x 200 bevel view whose camera shows x -100..100 and y -50..150: one unit a pixel, world
// (x, y) at pixel (100 + x, 150 - y). The selected object's style bevels with the profile
// "bevel", an open line (0, 0) (10, 50) (0, 100); its perimeter copy shows the middle anchor
// at (-30, 50), pixel (70, 100), and the hole copy (the hole follows the perimeter) at (30, 50).
class ProfileViewTest : public ff_test::TempHomeTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempHomeTest::SetUp());
        started_program::start();
        ASSERT_EQ(loadBuiltinContent(), 0);
        ff_test::alerts().clear();
        setAlertMessageHandler(ff_test::recordAlert);
        manager_.setScene(buildDefaultScene("Untitled", true));
        manager_.fixUpProjectScene();
        setSceneManager(&manager_);
        scene_ = manager_.scene();
        setUndoDepth(scene_, 30);
        auto* camera = new CameraX(scene_, LumiSceneViewProfile::kCameraName);
        camera->setProjection(CameraProjection::orthographic);
        camera->setOrthoWidth(200.0);
        camera->setAspect(1.0);
        camera->setMode(CameraMode::lookAt);
        camera->setEye(Vector3{0.0, 50.0, 100.0});
        camera->setTarget(Vector3{0.0, 50.0, 0.0});
        camera->setClip(1.0, 1000.0);
        bevel_ = new ProfileI(scene_, "bevel");
        bevel_->profilePort()->setOutline(
            outlineOf({shapeOf({linear({{0, 0}, {10, 50}, {0, 100}})})}));
        auto* face = new ProfileI(scene_, "face");
        face->profilePort()->setOutline(outlineOf({square(0, 0, 200)}));
        style_ = new ObjectXStyle(scene_, "style", ObjectXStyle::kAllParts);
        style_->setPerimProfile("bevel");
        object_ = new ObjectX(scene_, "x");
        object_->setFace("face");
        object_->setStyle("style");
        scene_->addToSelection(object_, false, false, false);
        view_ = std::make_unique<LumiSceneViewProfile>(vlRect(0, 0, 200, 200), nullptr);
        view_->setInsetContainer(vlRect(0, 0, 400, 400));
        view_->editor().setHost(&host_);
        view_->setVectorTool(kArrow, 44);
        view_->setViewMembers(DynArray<NameHandle>());
        // The framing fits the bevels; the tests want the camera as set.
        camera->setOrthoWidth(200.0);
        camera->setEye(Vector3{0.0, 50.0, 100.0});
        camera->setTarget(Vector3{0.0, 50.0, 0.0});
    }
    void TearDown() override {
        view_.reset();
        setSceneManager(nullptr);
        setAlertMessageHandler(nullptr);
        TempHomeTest::TearDown();
    }

    static vlEvent mouse(int x, int y) {
        vlEvent e;
        e.point = vlPoint(x, y);
        return e;
    }
    static vlEvent key(uint32_t code, bool typed, bool shift = false, bool alt = false) {
        vlEvent e;
        e.key = code;
        e.typed = typed;
        e.shift = shift;
        e.alt = alt;
        return e;
    }
    // Points in the view's own pixels at the press (a moved inset's events stay relative to
    // where it is; one step keeps them simple).
    void drag(vlPoint from, vlPoint to, int steps = 4) {
        vlEvent down = mouse(from.x(), from.y());
        view_->onMouseDown(down);
        for (int step = 1; step <= steps; ++step) {
            vlEvent move = mouse(from.x() + (to.x() - from.x()) * step / steps,
                                 from.y() + (to.y() - from.y()) * step / steps);
            view_->onMouseMove(move);
        }
        vlEvent up = mouse(to.x(), to.y());
        view_->onMouseUp(up);
    }
    Vector2 bevelPoint(Profile* profile) const {
        return profile->outline()->shapes[0].baseCurves[0].points[1].position();
    }
    int undoLevels() const {
        const UndoHistory* history = scene_->existingUndoHistory();
        return history != nullptr ? history->position() : 0;
    }

    LumiSceneManager manager_;
    SceneX* scene_ = nullptr;
    ProfileI* bevel_ = nullptr;
    ObjectXStyle* style_ = nullptr;
    ObjectX* object_ = nullptr;
    CountingHost host_;
    std::unique_ptr<LumiSceneViewProfile> view_;
};

TEST_F(ProfileViewTest, ShowsTheCopiesOfTheSelectedObjectsBevels) {
    EXPECT_EQ(view_->className(), "LumiSceneViewVector");
    EXPECT_EQ(view_->cameraName(), "|VectorEdgeCam");
    EXPECT_TRUE(view_->isBevelEditor());
    ASSERT_TRUE(view_->showsBevelCopies());
    ASSERT_EQ(view_->shownProfiles().count(), 2);
    EXPECT_STREQ(view_->shownProfiles()[0]->name(), "__VelTempPerimProfile");
    EXPECT_STREQ(view_->shownProfiles()[1]->name(), "__VelTempHoleProfile");

    // Both copies are drawn, in a border as wide as the grip band.
    const RenderView& rv = view_->renderView();
    EXPECT_EQ(rv.editedBevel, view_->shownProfiles()[0]);
    EXPECT_EQ(rv.editedHoleBevel, view_->shownProfiles()[1]);
    EXPECT_EQ(rv.showViewBorder, 1);
    EXPECT_EQ(rv.wideBorder, 1);
    EXPECT_EQ(rv.borderWidth, LumiSceneViewProfile::kFrameWidth);

    // Lying, the copies are made again one above the other.
    view_->setProfileFlag(false);
    EXPECT_FALSE(view_->profileFlag());
    ASSERT_EQ(view_->shownProfiles().count(), 2);
    EXPECT_NEAR(bevelPoint(view_->shownProfiles()[0]).y, 30.0, 1e-9);

    // Reloading drops what the copies held and the view's selection in them.
    Profile* lying = view_->shownProfiles()[0];
    lying->outline()->shapes[0].selected = 1;
    lying->outline()->shapes[0].selectAllPoints(nullptr, true);
    view_->rebuildSelectionLists();
    ASSERT_TRUE(view_->hasSelection());
    view_->reloadTempProfiles();
    EXPECT_FALSE(view_->hasSelection());
    EXPECT_EQ(view_->selectedPoints().count(), 0);

    // Nothing selected: no copies, and the view holds none of the old ones.
    scene_->clearSelection(false);
    view_->setViewMembers(DynArray<NameHandle>());
    EXPECT_TRUE(view_->showsNoBevelCopies());
    EXPECT_EQ(view_->shownProfiles().count(), 0);
    EXPECT_EQ(rv.editedHoleBevel, nullptr);
    EXPECT_EQ(scene_->findProfile("__VelTempPerimProfile"), nullptr);

    // Before the scene is replaced the view lets go of everything in it.
    scene_->addToSelection(object_, false, false, false);
    view_->setViewMembers(DynArray<NameHandle>());
    view_->dropCopies();
    EXPECT_EQ(view_->shownProfiles().count(), 0);
    EXPECT_EQ(scene_->findProfile("__VelTempPerimProfile"), nullptr);
}

// A drag of the perimeter copy's anchor with the Arrow reshapes the style's bevel (and the hole
// copy that follows it) with one undo level for the press.
TEST_F(ProfileViewTest, DraggingABevelPointReshapesTheStyleBevel) {
    const int before = undoLevels();
    drag(vlPoint(70, 100), vlPoint(50, 90));
    EXPECT_EQ(undoLevels(), before + 1);
    const Vector2 p = bevelPoint(bevel_);
    EXPECT_NEAR(p.x, 30.0, 1e-9);
    EXPECT_NEAR(p.y, 60.0, 1e-9);
    Profile* hole = view_->editor().holeCopy();
    ASSERT_NE(hole, nullptr);
    EXPECT_NEAR(bevelPoint(hole).x, 50.0, 1e-9);

    // With the top anchor taken into the selection by a band, arrow keys nudge both by 1, 10
    // with Shift, 0.1 with Alt, and each key is written back.
    drag(vlPoint(40, 40), vlPoint(95, 115));
    EXPECT_EQ(undoLevels(), before + 2);
    ASSERT_TRUE(view_->frame().shown);

    const struct {
        bool shift, alt;
        double step;
    } nudges[] = {{false, false, 1.0}, {true, false, 10.0}, {false, true, 0.1}};
    double y = 60.0;
    for (const auto& n : nudges) {
        SCOPED_TRACE(n.step);
        vlEvent up = key(kKeyUp, false, n.shift, n.alt);
        EXPECT_TRUE(view_->onKeyDown(up));
        y += n.step;
        EXPECT_NEAR(bevelPoint(bevel_).y, y, 1e-9);
    }

    // Delete takes both anchors out of the bevel.
    vlEvent del = key(kKeyDelete, false);
    EXPECT_TRUE(view_->onKeyDown(del));
    EXPECT_EQ(bevel_->outline()->shapes[0].baseCurves[0].points.count(), 1);
}

// Anchors snap to where the layout puts the bevels' ends: side by side the ends sit at x -20
// and 20 and the lines across at y 0 and 100; stacked the lines across are x 0 and 100. A drag
// of the perimeter's middle anchor near an end lands on it.
TEST_F(ProfileViewTest, AnchorsSnapToTheLaidOutBevels) {
    AnchorSnapTargets upright;
    view_->anchorSnapTargets(upright);
    const std::vector<Vector2> ends = {{-20, 0}, {-20, 100}, {20, 0}, {20, 100}};
    ASSERT_EQ(upright.ends.size(), ends.size());
    for (size_t i = 0; i < ends.size(); ++i) {
        EXPECT_NEAR(upright.ends[i].x, ends[i].x, 1e-9) << i;
        EXPECT_NEAR(upright.ends[i].y, ends[i].y, 1e-9) << i;
    }
    ASSERT_EQ(upright.across.size(), 2u);
    EXPECT_FALSE(upright.across[0].vertical);
    EXPECT_NEAR(upright.across[0].at, 0.0, 1e-9);
    EXPECT_NEAR(upright.across[1].at, 100.0, 1e-9);
    ASSERT_EQ(upright.through.size(), 2u);
    EXPECT_TRUE(upright.through[0].vertical);
    EXPECT_NEAR(upright.through[0].at, -20.0, 1e-9);
    EXPECT_NEAR(upright.through[1].at, 20.0, 1e-9);

    // The middle anchor (-30, 50) dropped at (-22, 97) lands on the top end (-20, 100), which
    // is the bevel's own (0, 100).
    drag(vlPoint(70, 100), vlPoint(78, 53));
    EXPECT_NEAR(bevelPoint(bevel_).x, 0.0, 1e-9);
    EXPECT_NEAR(bevelPoint(bevel_).y, 100.0, 1e-9);

    view_->setProfileFlag(false);
    AnchorSnapTargets lying;
    view_->anchorSnapTargets(lying);
    ASSERT_EQ(lying.across.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(lying.across[i].vertical) << i;
        EXPECT_NEAR(std::fabs(lying.across[i].at), 100.0 * static_cast<double>(i), 1e-9) << i;
        EXPECT_FALSE(lying.through[i].vertical) << i;
    }
}

// A freehand stroke over the perimeter side adds a shape to the style's bevel at the release and
// tells the panels.
TEST_F(ProfileViewTest, APencilStrokeAddsAShapeToTheBevel) {
    view_->setVectorTool(kPencil, 50);
    const int before = undoLevels();
    const int edits = host_.edits;
    drag(vlPoint(40, 140), vlPoint(60, 60), 8);
    EXPECT_EQ(bevel_->outline()->shapes.count(), 2);
    EXPECT_GT(host_.edits, edits);
    EXPECT_EQ(undoLevels(), before + 1);
}

// The border band moves the inset and never reaches the tools; backquote maximises it and
// brings the placement back.
TEST_F(ProfileViewTest, BorderDragsAndBackquoteMaximises) {
    view_->setPlacement(0.5, 1.0, 0.5, 1.0);
    vlRect r;
    view_->bounds(&r);
    EXPECT_EQ(rectText(r), "200 200 400 400");
    const int before = undoLevels();
    // A press on the band is a border drag until its release: the canvas under the inset asks.
    vlEvent down = mouse(2, 100);
    view_->onMouseDown(down);
    EXPECT_TRUE(view_->draggedByBorder());
    vlEvent up = mouse(2, 100);
    view_->onMouseUp(up);
    EXPECT_FALSE(view_->draggedByBorder());
    // The left edge band, dragged 150 pixels left: the inset moves, still touching the bottom.
    drag(vlPoint(2, 100), vlPoint(-148, 100), 1);
    EXPECT_EQ(undoLevels(), before);
    EXPECT_NEAR(view_->placementLeft(), 0.125, 1e-9);
    EXPECT_NEAR(view_->placementRight(), 0.625, 1e-9);
    EXPECT_DOUBLE_EQ(bevelPoint(bevel_).x, 10.0);

    vlEvent backquote = key('`', true);
    EXPECT_TRUE(view_->onKeyDown(backquote));
    EXPECT_TRUE(view_->placement().maximised());
    view_->bounds(&r);
    EXPECT_EQ(rectText(r), "0 0 400 400");
    // The stored placement stays the one before.
    EXPECT_NEAR(view_->placementLeft(), 0.125, 1e-9);
    EXPECT_TRUE(view_->onKeyDown(backquote));
    EXPECT_FALSE(view_->placement().maximised());
    EXPECT_NEAR(view_->placement().shownRight(), 0.625, 1e-9);
}

// A press on a built-in bevel asks for a copy; "No" leaves the bevel as it was and the press
// ends there.
TEST_F(ProfileViewTest, PressOnALockedBevelDeclinedChangesNothing) {
    auto* wavey = new ProfileL(scene_, "Wavey");
    wavey->setLibIdx(106);
    ASSERT_EQ(wavey->loadFromLibrary(), 0);
    style_->setPerimProfile("Wavey");
    view_->setViewMembers(DynArray<NameHandle>());
    const int before = undoLevels();
    const Vector2 waveyBefore = wavey->outline()->shapes[0].baseCurves[0].points[0].position();
    Profile* copy = view_->editor().perimCopy();
    ASSERT_NE(copy, nullptr);
    const Vector2 first = copy->outline()->shapes[0].baseCurves[0].points[0].position();
    vlPoint at;
    view_->worldToView(&at, Vector3{first.x, first.y, 0.0}, nullptr);
    drag(at, vlPoint(at.x() - 20, at.y()));
    EXPECT_EQ(host_.questions, 1);
    EXPECT_EQ(undoLevels(), before);
    EXPECT_EQ(style_->perimProfile(), wavey);
    const Vector2 waveyAfter = wavey->outline()->shapes[0].baseCurves[0].points[0].position();
    EXPECT_DOUBLE_EQ(waveyAfter.x, waveyBefore.x);
    EXPECT_DOUBLE_EQ(waveyAfter.y, waveyBefore.y);
}

// Copy, Duplicate, Cut and Paste work on the shapes of the bevel copies and reach the style's
// bevel; without an edited object there is nothing to paste into.
TEST_F(ProfileViewTest, EditCommandsWorkOnTheBevelShapes) {
    ff_test::ScopedObjectScrap own;
    CompositeCurve2& shape = view_->editor().perimCopy()->outline()->shapes[0];
    shape.selected = 1;
    shape.selectAllPoints(nullptr, true);
    view_->rebuildSelectionLists();
    ASSERT_TRUE(view_->hasSelection());
    ASSERT_TRUE(view_->copy());
    EXPECT_EQ(objectScrap()->curveScrap().size(), 1u);
    EXPECT_TRUE(view_->canPaste());

    const int before = undoLevels();
    EXPECT_TRUE(view_->duplicate());
    EXPECT_EQ(undoLevels(), before + 1);
    ASSERT_EQ(bevel_->outline()->shapes.count(), 2);
    EXPECT_TRUE(view_->paste(0, 0));
    EXPECT_EQ(bevel_->outline()->shapes.count(), 3);

    // Cut takes the selected shape out of the bevel and keeps it for pasting.
    CompositeCurve2& first = view_->editor().perimCopy()->outline()->shapes[0];
    view_->clearSelection(false);
    first.selected = 1;
    first.selectAllPoints(nullptr, true);
    view_->rebuildSelectionLists();
    EXPECT_TRUE(view_->cut());
    EXPECT_EQ(bevel_->outline()->shapes.count(), 2);
    EXPECT_EQ(objectScrap()->curveScrap().size(), 1u);

    scene_->clearSelection(false);
    view_->setViewMembers(DynArray<NameHandle>());
    EXPECT_FALSE(view_->paste(0, 0));
}

// Six docks of which dock 0 holds a material.
class FakeDocks : public MaterialDockService {
  public:
    MaterialX* draggedMaterial(vlDragCtl& drag) override {
        return static_cast<MaterialX*>(drag.dragPayload());
    }
    bool dockHolds(int dock, const MaterialX* material) override {
        return material != nullptr && docks[dock] == material;
    }
    bool dockEmpty(int dock) override { return docks[dock] == nullptr; }
    void showDockMaterial(int dock, MaterialX* material) override { docks[dock] = material; }
    void emptyDock(int dock) override { docks[dock] = nullptr; }
    MaterialX* docks[kDockCount] = {};
};

// A swatch (kind 1, carrying a material) or a dock (kind 2) being dragged.
class MaterialDrag : public vlDragCtl {
  public:
    MaterialDrag(int32_t commandId, int32_t kind, MaterialX* material)
        : vlDragCtl(vlRect(0, 0, 10, 10), nullptr, "drag", commandId, kind), material_(material) {}
    void* dragPayload() override { return material_; }

  private:
    MaterialX* material_;
};

// A swatch's material rides in the first empty dock while it is over the view and leaves it
// again; a dock's drag puts the split editor into its material mode until the drop; without an
// extruded object selected nothing is taken.
TEST_F(ProfileViewTest, MaterialsDraggedOverTheBevels) {
    FakeDocks docks;
    setMaterialDockService(&docks);
    auto* held = new MaterialX(scene_, "held");
    auto* fresh = new MaterialX(scene_, "fresh");
    docks.docks[0] = held;
    vlEvent at = mouse(70, 100);

    MaterialDrag swatch(900, kMaterialSwatchDrag, fresh);
    ASSERT_TRUE(view_->dragEnter(&swatch, at));
    EXPECT_EQ(view_->materialDrag().dragDock(), 1);
    EXPECT_EQ(docks.docks[1], fresh);
    bool outline = true;
    EXPECT_TRUE(view_->dragOver(&swatch, at, &outline));
    EXPECT_FALSE(outline);
    EXPECT_TRUE(view_->dragLeave(&swatch, at));
    EXPECT_EQ(docks.docks[1], nullptr);
    EXPECT_EQ(view_->materialDrag().usedDock(), -1);

    MaterialDrag dock(MaterialDockService::kFirstDockId + 3, kMaterialDockDrag, nullptr);
    ProfileCurveEditor* splits = view_->splitEditor();
    ASSERT_NE(splits, nullptr);
    ASSERT_TRUE(view_->dragEnter(&dock, at));
    EXPECT_EQ(splits->mode(), 2);
    EXPECT_TRUE(view_->drop(&dock, at));
    EXPECT_EQ(splits->mode(), 1);
    EXPECT_FALSE(view_->materialDrag().active());

    // A dock id outside the six, and any drag without an extruded object, are refused.
    MaterialDrag stray(MaterialDockService::kFirstDockId + 6, kMaterialDockDrag, nullptr);
    EXPECT_FALSE(view_->dragEnter(&stray, at));
    EXPECT_FALSE(view_->drop(&stray, at));
    scene_->clearSelection(false);
    EXPECT_FALSE(view_->dragEnter(&swatch, at));
    EXPECT_FALSE(view_->dragEnter(&dock, at));
    EXPECT_EQ(docks.docks[1], nullptr);
    setMaterialDockService(nullptr);
}

}  // namespace lumi_scene_view_profile_test
