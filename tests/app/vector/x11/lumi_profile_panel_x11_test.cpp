/*
 * Drives a LumiProfilePanel in a real X window and checks its toolbar, tool switching, mouse
 * gestures, material drags and drawing. The fixture builds scene, camera, window and panel in that
 * order, and the tests then call the handlers (onCommand, onMouseDown, dragEnter, onIdle) directly
 * instead of sending X events. Most pointer positions on the profile are given in profile units
 * and turned into viewer pixels by pixelOf, which reads the camera and viewport at the time of the
 * call. Results are read back from the shared state: the style's intervals, the camera, the undo
 * position, the draw counter and, in the last test, the screen.
 */
#include "app/vector/lumi_profile_panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/vector/lumi_profile_viewer.h"
#include "app/vector/profile_curve_editor.h"
#include "app/views/view_manipulator.h"
#include "geometry/composite_curve2.h"
#include "materials/material_x.h"
#include "platform/draw/canvas.h"
#include "platform/window/native_window.h"
#include "project/panel_registry.h"
#include "render/gl/gl_context_family.h"
#include "scene/camera_x.h"
#include "scene/undo_checkpoints.h"
#include "tests/support/bevel_view_scene.h"
#include "tests/support/current_scene.h"
#include "tests/support/started_program.h"
#include "tests/toolkit/x11/xvfb_fixture.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/vl_drag_ctl.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_picture.h"
#include "toolkit/vl_resource_bitmaps.h"

namespace lumi_profile_panel_x11_test {

// The call runs during static initialisation, so it comes before the fixture opens its first
// window.
XvfbEnvironment* gServer = xvfbEnvironment();

using bevel_view_scene::BevelViewScene;

constexpr int kWidth = 300;
constexpr int kHeight = 250;

// The bevel scene (one open shape (0, 0) - (10, 50) - (0, 100), split at the corner on both
// sides) as the current scene, its object selected and a "profile_cam" like the one a new scene
// has, and the Material Splits panel in a shown window, refreshed and given the style.
class ProfilePanelTest : public ::testing::Test {
  protected:
    // A failed ASSERT here skips the test body but still runs TearDown, which copes because panel
    // and host are then null and resetting them does nothing.
    void SetUp() override {
        started_program::start();
        std::string why;
        ASSERT_TRUE(loadGLExtensions(&why)) << why;
        // The address of this pointer was handed to the current-scene scope while it was still
        // null, so the assignment has to come before anything that asks for the current scene.
        scene = &s.scene;
        camera = new CameraX(&s.scene, "profile_cam");
        camera->setProjection(CameraProjection::orthographic);
        camera->setOrthoWidth(200.0);
        camera->setMode(CameraMode::lookAt);
        // Eye and target differ only in z, so the view is not tilted and world x and y map
        // straight to pixels, as pixelOf assumes. The y of 50 is the middle of the profile, which
        // runs from 0 to 100.
        camera->setEye(Vector3{0.0, 50.0, 500.0});
        camera->setTarget(Vector3{0.0, 50.0, 0.0});
        camera->setClip(1.0, 1000.0);
        s.scene.select(s.object, false);
        host = std::make_unique<vlWindow>(vlRect(40, 40, 40 + kWidth, 40 + kHeight), nullptr,
                                          "splits", true, false, false, false, false, false, false);
        ASSERT_EQ(host->create(), 0);
        // X maps a window asynchronously, so a create() that returned 0 does not yet mean that the
        // window can be drawn in. The panel is built only once it can.
        ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(host->handle()); }));
        panel = std::make_unique<LumiProfilePanel>(vlRect(0, 0, kWidth, kHeight), host.get());
        panel->show();
        panel->refreshPanel();
        panel->setObject(s.style);
        pumpFor(50);
    }
    void TearDown() override {
        // The key override is global to the process, so it is cleared here to keep a simulated key
        // from reaching the next test.
        plat::setKeyStateOverride(nullptr);
        // The panel was built with the window as its parent, so it goes first. The events of both
        // closings are then handled before the GL contexts go.
        panel.reset();
        host.reset();
        pumpFor(20);
        destroyGLContexts();
    }

    LumiProfileToolbar* toolbar() const { return panel->toolbar(); }
    ProfileCurveEditor* editor() const { return toolbar()->editor(); }
    // The viewer pixel of a profile point as shown (X = x on the hole side).
    vlPoint pixelOf(double x, double y) const {
        double left = 0.0;
        double right = 0.0;
        double bottom = 0.0;
        double top = 0.0;
        // The bounds are relative to the camera's target, which is why the target is subtracted
        // from x and added to top below.
        camera->orthoBounds(left, right, bottom, top);
        const Vector3 t = camera->target();
        const IntQuad& v = editor()->viewport();
        // For example, with bounds of -100 to 100, a target x of 0 and a viewport 300 wide, x = 10
        // gives (10 + 100) / 200 * 300 = 165.
        const double sx = (x - t.x - left) / (right - left) * (v.right - v.left);
        // Pixel rows grow downwards while world y grows upwards, so the distance is measured from
        // the top edge, t.y + top. With a target y of 50, bounds of -70 to 70 and 210 rows, y =
        // 100 gives (120 - 100) / 140 * 210 = 30.
        const double sy = (t.y + top - y) / (top - bottom) * (v.bottom - v.top);
        // Rounding can move the point by up to half a pixel, so checks on positions taken from a
        // click need a tolerance.
        return vlPoint(static_cast<int32_t>(std::lround(sx)),
                       static_cast<int32_t>(std::lround(sy)));
    }
    vlEvent mouseAt(const vlPoint& p) const {
        vlEvent event;
        event.point = p;
        return event;
    }
    // Press and release fall on the same pixel, so the gesture contains no drag.
    void clickAt(const vlPoint& p) {
        vlEvent event = mouseAt(p);
        panel->viewer()->onMouseDown(event);
        panel->viewer()->onMouseUp(event);
    }
    // Only the undo position is returned and the redo count is dropped. Tests compare two
    // readings, so the starting depth does not matter.
    int undoDepth() {
        int position = 0;
        int redo = 0;
        undoState(&s.scene, position, redo);
        return position;
    }
    // The list is the style's own, not a copy, so later edits show through it. Shape 0 must have
    // an entry on the hole side; its list starts with two intervals, divided at the corner.
    DynArray<MaterialInterval>& holeIntervals() {
        return s.style->holeProperties().entryForShape(0)->intervals;
    }

    // Declaration order matters from here on: the later members point into the scene or at the
    // scene pointer, and members are destroyed in reverse, so the scope ends before what it refers
    // to.
    BevelViewScene s;
    SceneX* scene = nullptr;
    current_scene::ScopedCurrentScene current{&scene};
    CameraX* camera = nullptr;
    std::unique_ptr<vlWindow> host;
    std::unique_ptr<LumiProfilePanel> panel;
};

TEST_F(ProfilePanelTest, TheToolbarHoldsItsFiveButtons) {
    struct Case {
        int index;
        int32_t id;
        int x;
        // In the order normal, down, down with hover, matching the three pictureIdAt checks below.
        int32_t pictures[3];
        const char* tooltip;
    };
    // The rows do not run from left to right: zoom at x 120 stands to the right of dolly at 96.
    // With a width of 24, track (72 to 96), dolly (96 to 120) and zoom touch, while 12 pixels
    // separate visibility, split and track.
    const Case cases[] = {
        {LumiProfileToolbar::kVisibility,
         10428,
         0,
         {168, 174, 174},
         "Turn the visibility of Splits on or off"},
        {LumiProfileToolbar::kSplit, 10432, 36, {178, 179, 179}, "Create or move a Split"},
        {LumiProfileToolbar::kTrack, 10429, 72, {171, 189, 189}, "Move the profile side to side."},
        {LumiProfileToolbar::kZoom,
         10430,
         120,
         {170, 190, 190},
         "Click to zoom in, Option/Alt click to zoom out.\r\rDouble click to Fit All."},
        {LumiProfileToolbar::kDolly,
         10431,
         96,
         {119, 120, 120},
         "Move the profile bigger or smaller\rby dragging up or down."},
    };
    EXPECT_STREQ(toolbar()->name(), "Profile Toolbar");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        vlPictureButton* button = toolbar()->button(c.index);
        EXPECT_EQ(button->commandId(), c.id);
        vlRect r;
        button->bounds(&r);
        EXPECT_EQ(r.left(), c.x);
        EXPECT_EQ(r.top(), 5);
        EXPECT_EQ(r.width(), 24);
        EXPECT_EQ(r.height(), 22);
        EXPECT_EQ(button->pictureIdAt(vlPictureButton::kNormal), c.pictures[0]);
        EXPECT_EQ(button->pictureIdAt(vlPictureButton::kDown), c.pictures[1]);
        EXPECT_EQ(button->pictureIdAt(vlPictureButton::kDownHover), c.pictures[2]);
        // A picture id nothing draws leaves the button blank on the screen.
        for (int32_t picture : c.pictures)
            EXPECT_TRUE(pictureForResource(picture)->hasPixels()) << "picture " << picture;
        // The tooltip starts with its title (the toolkit shows each "\r" as a line break).
        std::string title = c.tooltip;
        for (char& ch : title)
            if (ch == '\r') ch = '\n';
        // Searching backwards from position 0 can only match at the very start, so this is a
        // starts-with test that allows more text after the title.
        EXPECT_EQ(std::string(button->tooltipText()).rfind(title, 0), 0u) << button->tooltipText();
    }
    // Fitting the profiles hangs on this, since a zoom command with value 1 is what asks for it.
    EXPECT_TRUE(toolbar()->button(LumiProfileToolbar::kZoom)->reportsDoubleClick());
    // The fixture has chosen no tool, so these are the panel's starting states: splits visible and
    // the split button current.
    EXPECT_TRUE(toolbar()->button(LumiProfileToolbar::kVisibility)->isDown());
    EXPECT_EQ(toolbar()->currentButton(), toolbar()->button(LumiProfileToolbar::kSplit));
    EXPECT_STREQ(panel->description(),
                 "This is where you assign materials\rto different parts of an object");
}

TEST_F(ProfilePanelTest, ToolsSelectTheirButtonKindAndMode) {
    struct Case {
        int tool;
        int button;
        // 0 when the curve editor handles the mouse, 1 when the camera manipulator does; it
        // decides which of the two modes is checked.
        int kind;
        int mode;  // the editor's, or the manipulator's
    };
    // Camera tools alternate with editor tools, so every row has to change both the button and the
    // kind, and a selection left over from the row before would fail. Tools 0, 1 and 2 share the
    // split button and differ only in editor mode, which is the tool plus 1.
    const Case cases[] = {
        {3, LumiProfileToolbar::kDolly, 1, ViewManipulator::kDolly},
        {0, LumiProfileToolbar::kSplit, 0, 1},
        {4, LumiProfileToolbar::kTrack, 1, ViewManipulator::kTrack},
        {1, LumiProfileToolbar::kSplit, 0, 2},
        {5, LumiProfileToolbar::kZoom, 1, ViewManipulator::kZoom},
        {2, LumiProfileToolbar::kSplit, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        panel->setTool(c.tool);
        EXPECT_EQ(panel->toolKind(), c.kind);
        EXPECT_EQ(panel->currentTool(), c.tool);
        EXPECT_EQ(toolbar()->currentButton(), toolbar()->button(c.button));
        EXPECT_TRUE(toolbar()->button(c.button)->isDown());
        if (c.kind == 0) {
            EXPECT_EQ(editor()->mode(), c.mode);
        } else {
            EXPECT_EQ(toolbar()->manipulator()->mode(), c.mode);
            EXPECT_EQ(toolbar()->manipulator()->targetKind(), ViewManipulator::kTargetCamera);
        }
    }
    // Tool 7 only selects the split button.
    panel->setTool(4);
    panel->setTool(7);
    EXPECT_EQ(toolbar()->currentButton(), toolbar()->button(LumiProfileToolbar::kSplit));
    EXPECT_FALSE(toolbar()->button(LumiProfileToolbar::kTrack)->isDown());
    EXPECT_EQ(panel->toolKind(), 1);
    EXPECT_EQ(toolbar()->manipulator()->mode(), ViewManipulator::kTrack);
}

TEST_F(ProfilePanelTest, TheVisibilityButtonSwitchesSplitsAndSnappingTogether) {
    constexpr int kBoth = ProfileCurveEditor::kSnapToPoints | ProfileCurveEditor::kSplitsVisible;
    vlEvent command;
    command.id = LumiProfileToolbar::kVisibilityId;
    // The button starts down, so a single command turns the splits off and clears both flags.
    toolbar()->onCommand(command);
    EXPECT_FALSE(toolbar()->button(LumiProfileToolbar::kVisibility)->isDown());
    EXPECT_EQ(editor()->flags() & kBoth, 0);
    // The split button shows them again.
    panel->setTool(4);
    command.id = LumiProfileToolbar::kSplitId;
    toolbar()->onCommand(command);
    EXPECT_TRUE(toolbar()->button(LumiProfileToolbar::kVisibility)->isDown());
    EXPECT_EQ(editor()->flags() & kBoth, kBoth);
    EXPECT_EQ(panel->toolKind(), 0);
    EXPECT_EQ(editor()->mode(), 1);
}

TEST_F(ProfilePanelTest, ADoubleClickOnZoomSelectsItAndFitsTheProfiles) {
    // Five times the fixture's width and off centre, so fitting has to both narrow the view and
    // move it.
    camera->setOrthoWidth(1000.0);
    camera->setTarget(Vector3{300.0, 300.0, 0.0});
    vlEvent command;
    command.id = LumiProfileToolbar::kZoomId;
    // A value of 1 marks the command as a double click.
    command.value = 1;
    toolbar()->onCommand(command);
    EXPECT_EQ(panel->currentTool(), LumiProfileToolbar::kZoomTool);
    EXPECT_LT(camera->orthoWidth(), 1000.0);
    // The profiles run from y 0 to 100, so a fitted view is centred on 50.
    EXPECT_NEAR(camera->target().y, 50.0, 1e-6);
}

TEST_F(ProfilePanelTest, APanelFortyOnePixelsHighHidesTheViewer) {
    // The toolbar takes rows 0 to 40, so a height of 41 leaves the viewer nothing. At 42 it gets
    // the single row from 41 to 42 and must be shown again.
    panel->layout(kWidth, 41);
    EXPECT_TRUE(panel->viewer()->isHidden());
    panel->layout(kWidth, 42);
    EXPECT_FALSE(panel->viewer()->isHidden());
    vlRect r;
    panel->viewer()->bounds(&r);
    EXPECT_EQ(r.top(), 41);
    EXPECT_EQ(r.bottom(), 42);
}

TEST_F(ProfilePanelTest, AClickInTheViewerSplitsTheEdgeWithOneUndoLevel) {
    // The release tells the style swatches the edited style.
    struct Swatches : ProjectPanel {
        // The comparison adds 1 for the swatch refresh and 0 for any other step, so unrelated
        // steps do not disturb the count.
        void run(PanelStep step, int) override { told += step == PanelStep::refreshStyleSwatch; }
        int told = 0;
    } swatches;
    registerProjectPanel(kObjectStyleSwatchesPanel, &swatches);
    const int depth = undoDepth();
    // The point (5, 25) is halfway along the lower edge from (0, 0) to (10, 50). Both edges are
    // equally long, so that is a quarter of the whole outline, and the first interval should end
    // at 0.25.
    clickAt(pixelOf(5.0, 25.0));
    // The panel is a local object, so it is taken out of the registry before the ASSERT below can
    // leave the test early.
    registerProjectPanel(kObjectStyleSwatchesPanel, nullptr);
    EXPECT_EQ(swatches.told, 1);
    ASSERT_EQ(holeIntervals().count(), 3);
    EXPECT_NEAR(holeIntervals()[0].end, 0.25, 0.02);
    EXPECT_EQ(undoDepth(), depth + 1);
    EXPECT_FALSE(panel->viewer()->buttonDown());
    // A double click ends a gesture as a release does.
    vlEvent event = mouseAt(pixelOf(5.0, 75.0));
    panel->viewer()->onMouseDown(event);
    panel->viewer()->onDoubleClick(event);
    EXPECT_FALSE(panel->viewer()->buttonDown());
    EXPECT_EQ(holeIntervals().count(), 4);
}

TEST_F(ProfilePanelTest, SpaceHeldAtThePressMovesTheProfileUntilTheRelease) {
    for (bool control : {false, true}) {
        SCOPED_TRACE(control);
        // Only the space key reads as held; every other key reads as up.
        plat::setKeyStateOverride([](uint32_t key) { return key == plat::key::kSpace; });
        // Read afresh in each pass, because the first pass has already moved the camera.
        const Vector3 before = camera->target();
        const double width = camera->orthoWidth();
        vlEvent event = mouseAt(vlPoint(100, 100));
        event.control = control;
        panel->viewer()->onMouseDown(event);
        EXPECT_TRUE(panel->viewer()->switchedByKeys());
        EXPECT_EQ(panel->currentTool(), control ? LumiProfileToolbar::kBiggerSmallerTool
                                                : LumiProfileToolbar::kSideToSideTool);
        vlEvent move = mouseAt(vlPoint(140, 60));
        move.control = control;
        panel->viewer()->onMouseMove(move);
        // Space is let go before the button, so the return to the split tool has to come from the
        // release and not from the state of the key.
        plat::setKeyStateOverride(nullptr);
        panel->viewer()->onMouseUp(move);
        EXPECT_EQ(panel->currentTool(), LumiProfileToolbar::kSplitTool);
        // The 500 is the eye's z from SetUp. Adding it to the width lets the check notice a change
        // of size made through either the ortho width or the eye's distance.
        if (control)
            EXPECT_NE(camera->orthoWidth() + camera->eye().z, width + 500.0);
        else
            EXPECT_NE(camera->target().x, before.x);
        EXPECT_EQ(holeIntervals().count(), 2);  // the editor never saw the gesture
    }
}

// A drag from dock 3 of the Material Docks panel.
class DockDrag : public vlDragCtl {
  public:
    // The dock number travels in the control id, as an offset from kFirstDockId. It is not checked
    // here, which lets a test build a drag from a dock that does not exist.
    DockDrag(vlWindow* parent, int dock)
        : vlDragCtl(vlRect(0, 0, 10, 10), parent, "dock", MaterialDockService::kFirstDockId + dock,
                    kMaterialDockDrag) {}
};

TEST_F(ProfilePanelTest, ADockDroppedOnTheFrontLabelGivesTheFrontFaceItsSlot) {
    DockDrag dock(host.get(), 3);
    // The front label's hit centre: 17.5 pixels below the front row (y 0) at X = -16.5.
    double left = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    double top = 0.0;
    camera->orthoBounds(left, right, bottom, top);
    // World units per pixel. Label offsets are fixed in pixels, so they are multiplied by this
    // before pixelOf turns them back into pixels.
    const double unit = (top - bottom) / (editor()->viewport().bottom - editor()->viewport().top);
    vlEvent event = mouseAt(pixelOf(-16.5, -17.5 * unit));
    ASSERT_TRUE(panel->viewer()->dragEnter(&dock, event));
    EXPECT_EQ(panel->currentTool(), LumiProfileToolbar::kLabelTool);
    EXPECT_EQ(editor()->labelKind(), ProfileCurveEditor::kFrontLabel);
    // Starts true so that the false seen afterwards proves dragOver wrote to it.
    bool outline = true;
    EXPECT_TRUE(panel->viewer()->dragOver(&dock, event, &outline));
    EXPECT_FALSE(outline);
    EXPECT_TRUE(panel->viewer()->drop(&dock, event));
    EXPECT_EQ(s.style->frontMtlIdx(), 3);
    // The label tool lasts only as long as the drag; the drop brings back the tool that was
    // current before.
    EXPECT_EQ(panel->currentTool(), LumiProfileToolbar::kSplitTool);

    // A dock id outside the six docks is refused.
    DockDrag stray(host.get(), 6);
    EXPECT_FALSE(panel->viewer()->dragEnter(&stray, event));
    EXPECT_FALSE(panel->viewer()->drop(&stray, event));
}

// Six docks; dock 0 holds "held", the others are empty. Records what was shown and emptied.
class FakeDocks : public MaterialDockService {
  public:
    // The cast from void* is valid only when the payload began as a MaterialX*, as it does in
    // SwatchDrag.
    MaterialX* draggedMaterial(vlDragCtl& drag) override {
        return static_cast<MaterialX*>(drag.dragPayload());
    }
    // Null is never held, so an empty dock does not count as a match for a drag without a
    // material. The dock must lie in 0 to kDockCount - 1.
    bool dockHolds(int dock, const MaterialX* material) override {
        return material != nullptr && docks[dock] == material;
    }
    bool dockEmpty(int dock) override { return docks[dock] == nullptr; }
    void showDockMaterial(int dock, MaterialX* material) override {
        docks[dock] = material;
        ++shown;
    }
    void emptyDock(int dock) override { docks[dock] = nullptr; }
    MaterialX* docks[kDockCount] = {};
    int shown = 0;
};

// A swatch carrying a material.
class SwatchDrag : public vlDragCtl {
  public:
    SwatchDrag(vlWindow* parent, MaterialX* material)
        : vlDragCtl(vlRect(0, 0, 10, 10), parent, "swatch", 900, kMaterialSwatchDrag),
          material_(material) {}
    void* dragPayload() override { return material_; }

  private:
    // Borrowed: the drag source never deletes it, so two drags may carry the same material.
    MaterialX* material_;
};

TEST_F(ProfilePanelTest, ASwatchTakesTheFirstEmptyDockUntilItLeavesAndKeepsItWhenDropped) {
    FakeDocks docks;
    setMaterialDockService(&docks);
    auto* held = new MaterialX(&s.scene, "held");
    auto* fresh = new MaterialX(&s.scene, "fresh");
    docks.docks[0] = held;
    SwatchDrag swatch(host.get(), fresh);
    // No label is needed to enter: the dock is taken as soon as the drag comes in, wherever the
    // pointer is.
    vlEvent nowhere = mouseAt(vlPoint(5, 5));
    ASSERT_TRUE(panel->viewer()->dragEnter(&swatch, nowhere));
    // Dock 0 is occupied by the other material, so the first empty one is 1. Leaving must empty it
    // again, since only the drag had filled it.
    EXPECT_EQ(panel->viewer()->dragDock(), 1);
    EXPECT_EQ(docks.docks[1], fresh);
    panel->viewer()->dragLeave(&swatch, nowhere);
    EXPECT_EQ(docks.docks[1], nullptr);
    // A material a dock holds already stays there after leaving.
    SwatchDrag heldSwatch(host.get(), held);
    ASSERT_TRUE(panel->viewer()->dragEnter(&heldSwatch, nowhere));
    EXPECT_EQ(panel->viewer()->dragDock(), 0);
    panel->viewer()->dragLeave(&heldSwatch, nowhere);
    EXPECT_EQ(docks.docks[0], held);

    // Dropped on the hole side's lower interval label: the interval takes dock 1.
    CompositeCurve2 upward(s.bevel->outline()->shapes[0]);
    Vector2 n;
    // The lower interval covers fractions 0 to 0.5, so 0.25 is its middle. The call also fills n,
    // the normal there, from which the label's offset is measured.
    const Vector2 middle = upward.pointAtFraction(false, 0.25, &n);
    double left = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    double top = 0.0;
    camera->orthoBounds(left, right, bottom, top);
    const double unit = (top - bottom) / (editor()->viewport().bottom - editor()->viewport().top);
    // The label's hit centre lies 9.5 pixels from the edge against the normal and then 8 pixels
    // further down, both converted to world units.
    const Vector2 centre = middle - n * (9.5 * unit) - Vector2{0.0, 8.0 * unit};
    vlEvent onLabel = mouseAt(pixelOf(centre.x, centre.y));
    // The earlier leave emptied dock 1, so the same swatch gets it again.
    ASSERT_TRUE(panel->viewer()->dragEnter(&swatch, onLabel));
    EXPECT_TRUE(panel->viewer()->dragOver(&swatch, onLabel, nullptr));
    EXPECT_EQ(editor()->labelKind(), ProfileCurveEditor::kIntervalLabel);
    EXPECT_TRUE(panel->viewer()->drop(&swatch, onLabel));
    // A drop keeps the dock filled where a leave would empty it, because the interval now refers
    // to the dock by number. The upper interval keeps its material 2.
    EXPECT_EQ(docks.docks[1], fresh);
    EXPECT_EQ(holeIntervals()[0].material, 1);
    EXPECT_EQ(holeIntervals()[1].material, 2);
    EXPECT_EQ(panel->viewer()->usedDock(), -1);
    // The fake docks are a local object, so the service is unset before they go out of scope.
    setMaterialDockService(nullptr);
}

TEST_F(ProfilePanelTest, ARedrawIsOwedUntilIdleAndMovesNeedAPress) {
    LumiProfileViewer* viewer = panel->viewer();
    const int drawn = viewer->drawCount();
    // Asking for a redraw only marks it as owed; the count rises in onIdle, and by exactly one.
    viewer->redraw();
    EXPECT_TRUE(viewer->drawPending());
    EXPECT_EQ(viewer->drawCount(), drawn);
    viewer->onIdle();
    EXPECT_FALSE(viewer->drawPending());
    EXPECT_EQ(viewer->drawCount(), drawn + 1);
    // A move without a press changes nothing.
    const Vector3 target = camera->target();
    // With this tool a drag would shift the camera's target, so a move wrongly taken for a drag
    // would show in the checks below.
    panel->setTool(LumiProfileToolbar::kSideToSideTool);
    vlEvent move = mouseAt(vlPoint(200, 20));
    viewer->onMouseMove(move);
    EXPECT_EQ(camera->target().x, target.x);
    EXPECT_EQ(camera->target().y, target.y);
}

// A drawing asked for while another viewer draws is owed, not dropped: the view is drawn at the
// next idle.
TEST_F(ProfilePanelTest, ADrawWhileAnotherViewerDrawsIsOwedUntilIdle) {
    LumiProfileViewer* viewer = panel->viewer();
    // Settles any drawing still owed from the fixture, so that the counts below belong to this
    // test alone.
    viewer->onIdle();
    const int drawn = viewer->drawCount();
    {
        // Stands in for another viewer in the middle of drawing. It must end before the onIdle
        // below, or that drawing would be put off as well.
        LumiProfileViewer::DrawingScope another;
        EXPECT_EQ(viewer->drawProfile(), -1);
        EXPECT_TRUE(viewer->drawPending());
        EXPECT_EQ(viewer->drawCount(), drawn);
    }
    viewer->onIdle();
    EXPECT_FALSE(viewer->drawPending());
    EXPECT_EQ(viewer->drawCount(), drawn + 1);
}

TEST_F(ProfilePanelTest, TheViewerDrawsTheProfiles) {
    LumiProfileViewer* viewer = panel->viewer();
    ASSERT_EQ(viewer->drawProfile(), 0);
    pumpFor(100);
    vlRect r;
    viewer->bounds(&r);
    int x = 0;
    int y = 0;
    // The capture works in screen coordinates, so the view's own position on the screen is needed
    // first.
    plat::screenPosition(viewer->handle(), &x, &y);
    plat::Surface shot(1, 1);
    ASSERT_TRUE(plat::captureScreen(x, y, r.width(), r.height(), &shot));
    // The picture is written only when the variable is set and plays no part in the checks.
    if (const char* out = std::getenv("FF_PROFILE_VIEWER_PNG")) shot.writePng(out);
    // The hole profile's corner at (10, 50) is drawn: some pixel near it differs from the
    // background in the corner of the view.
    const plat::Rgb background = shot.pixel(1, 1);
    // The capture starts at the view's top left corner, so viewer pixels index it directly.
    const vlPoint corner = pixelOf(10.0, 50.0);
    int differing = 0;
    // A square of 7 by 7 pixels allows for rounding in pixelOf and for a line drawn a pixel or two
    // off.
    for (int dy = -3; dy <= 3; ++dy) {
        for (int dx = -3; dx <= 3; ++dx) {
            const plat::Rgb c = shot.pixel(corner.x() + dx, corner.y() + dy);
            differing += c.r != background.r || c.g != background.g || c.b != background.b;
        }
    }
    EXPECT_GT(differing, 0);
}

}  // namespace lumi_profile_panel_x11_test
