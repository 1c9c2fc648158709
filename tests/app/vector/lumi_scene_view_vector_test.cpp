#include "app/vector/lumi_scene_view_vector.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/views/tool_numbers.h"
#include "core/alert_message.h"
#include "objects/object_x.h"
#include "objects/profile_i.h"
#include "project/lumi_scene_manager.h"
#include "scene/camera_x.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "scene/undo_history.h"
#include "tests/geometry/curve_builders.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/started_program.h"
#include "toolkit/vl_event.h"

namespace lumi_scene_view_vector_test {

using namespace tool_numbers;
using curve_builders::linear;
using curve_builders::outlineOf;
using curve_builders::shapeOf;
using curve_builders::square;

// A tool that counts its calls per phase and, on a press, remembers what the view found.
class RecordingTool : public VectorTool {
  public:
    void run(LumiSceneViewVector& view, const VectorToolCall& call) override {
        ++calls[call.phase];
        lastSubTool = call.subTool;
        lastShift = call.shift;
        lastAlt = call.alt;
        if (call.phase == kPhasePress) pressKind = view.hit().kind;
    }
    int calls[3] = {0, 0, 0};
    int lastSubTool = -1;
    bool lastShift = false;
    bool lastAlt = false;
    int pressKind = -1;
};

// A program scene seen through an orthographic camera 100 units wide in a 100 x 100 view: one
// unit a pixel, world (0, 0) at pixel (50, 50), y up.
class VectorViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        ff_test::alerts().clear();
        setAlertMessageHandler(ff_test::recordAlert);
        manager_.setScene(buildDefaultScene("Untitled", true));
        manager_.fixUpProjectScene();
        setSceneManager(&manager_);
        scene_ = manager_.scene();
        auto* camera = new CameraX(scene_, "drawCam");
        camera->setProjection(CameraProjection::orthographic);
        camera->setOrthoWidth(100.0);
        camera->setAspect(1.0);
        camera->setMode(CameraMode::lookAt);
        camera->setEye(Vector3{0.0, 0.0, 100.0});
        camera->setTarget(Vector3{0.0, 0.0, 0.0});
        camera->setClip(1.0, 1000.0);
        view_ =
            std::make_unique<LumiSceneViewVector>(vlRect(0, 0, 100, 100), nullptr, 7, "drawCam");
    }
    void TearDown() override {
        view_.reset();
        setSceneManager(nullptr);
        setAlertMessageHandler(nullptr);
    }

    // An extruded object whose face outline holds the shapes; selected in the scene.
    ObjectX* addObject(const char* name, const std::vector<CompositeCurve2>& shapes,
                       double outlineAngle = 0.0) {
        const std::string face = std::string(name) + "-face";
        auto* profile = new ProfileI(scene_, face.c_str());
        InputProfile2 outline = outlineOf(shapes);
        outline.rotAngle = outlineAngle;
        profile->profilePort()->setOutline(outline);
        auto* object = new ObjectX(scene_, name);
        object->setFace(face.c_str());
        object->setStyle("defaultObjXStyle");
        scene_->addToSelection(object, false, false, false);
        return object;
    }
    InputProfile2& outlineOfObject(ObjectX* object) { return *object->outlineProfile()->outline(); }
    int undoLevels() const {
        const UndoHistory* history = scene_->existingUndoHistory();
        return history != nullptr ? history->position() : 0;
    }
    vlEvent mouse(int x, int y, bool shift = false, bool alt = false) {
        vlEvent e;
        e.point = vlPoint(x, y);
        e.shift = shift;
        e.alt = alt;
        return e;
    }
    RecordingTool* installArrow() {
        auto tool = std::make_unique<RecordingTool>();
        RecordingTool* raw = tool.get();
        view_->setToolHandler(kArrow, std::move(tool));
        return raw;
    }

    LumiSceneManager manager_;
    SceneX* scene_ = nullptr;
    std::unique_ptr<LumiSceneViewVector> view_;
};

CompositeCurve2 preset(ShapePreset type, double x, double y, double w, double h, double angle) {
    CompositeCurve2 shape;
    shape.shapeType = type;
    shape.shapeX = x;
    shape.shapeY = y;
    shape.shapeWidth = w;
    shape.shapeHeight = h;
    shape.rotAngle = angle;
    shape.rebuildShape();
    return shape;
}

// What the frame encloses for each tool class and selection.
TEST_F(VectorViewTest, SelectionFrameCases) {
    enum class Setup { oneAnchor, twoAnchors, roundRect, twoOutlines, twoPresets };
    const struct {
        const char* what;
        Setup setup;
        int tool, subTool;
        double a, b;  // anchor gap; rotation; outline angles
        bool shown;
        double width, height, angle;
        bool parameters;
    } cases[] = {
        {"one anchor, Pen", Setup::oneAnchor, kPen, 45, 0, 0, false, 0, 0, 0, false},
        {"one anchor, CurveSelect", Setup::oneAnchor, kArrow, 43, 0, 0, true, 4, 4, 0, false},
        {"anchors 0.5e-6 apart", Setup::twoAnchors, kPen, 45, 0.5e-6, 0, false, 0, 0, 0, false},
        {"anchors 1e-5 apart", Setup::twoAnchors, kPen, 45, 1e-5, 0, true, 1e-5, 0, 0, false},
        {"round rect at 30", Setup::roundRect, kArrow, 43, 30, 0, true, 20, 10, 30, true},
        {"round rect, Pen", Setup::roundRect, kPen, 45, 30, 0, true, -1, -1, 0, true},
        {"10.000 and 10.005", Setup::twoOutlines, kArrow, 42, 10.0, 10.005, true, -1, -1, 10,
         false},
        {"10 and 10.02", Setup::twoOutlines, kArrow, 42, 10.0, 10.02, true, -1, -1, 0, false},
        {"star and star", Setup::twoPresets, kArrow, 43, 7, 7, true, -1, -1, 0, true},
        {"star and gear", Setup::twoPresets, kArrow, 43, 7, 9, true, -1, -1, 0, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scene_->clearSelection(false);
        const std::string name = "obj" + std::to_string(n++);
        switch (c.setup) {
            case Setup::oneAnchor:
            case Setup::twoAnchors: {
                ObjectX* object =
                    addObject(name.c_str(), {shapeOf({linear({{0, 0}, {c.a, 0}, {10, 10}})})});
                CompositeCurve2& shape = outlineOfObject(object).shapes[0];
                shape.selected = 1;
                shape.baseCurves[0].points[0].selected = 1;
                if (c.setup == Setup::twoAnchors) shape.baseCurves[0].points[1].selected = 1;
                break;
            }
            case Setup::roundRect: {
                ObjectX* object =
                    addObject(name.c_str(), {preset(ShapePreset::ROUND_RECT, 5, 5, 20, 10, c.a)});
                outlineOfObject(object).shapes[0].selected = 1;
                break;
            }
            case Setup::twoOutlines:
                addObject(name.c_str(), {square(0, 0, 10)}, c.a);
                addObject((name + "b").c_str(), {square(20, 0, 10)}, c.b);
                break;
            case Setup::twoPresets: {
                ObjectX* object = addObject(
                    name.c_str(),
                    {preset(static_cast<ShapePreset>(static_cast<int>(c.a)), 0, 0, 10, 10, 0),
                     preset(static_cast<ShapePreset>(static_cast<int>(c.b)), 20, 0, 10, 10, 0)});
                outlineOfObject(object).shapes[0].selected = 1;
                outlineOfObject(object).shapes[1].selected = 1;
                break;
            }
        }
        view_->setVectorTool(c.tool, c.subTool);
        view_->updateSelectionFrame(true);
        const SelectionFrame& frame = view_->frame();
        EXPECT_EQ(frame.shown, c.shown);
        if (!c.shown) continue;
        if (c.width >= 0) {
            EXPECT_NEAR(frame.width, c.width, 1e-9);
            EXPECT_NEAR(frame.height, c.height, 1e-9);
        }
        EXPECT_NEAR(frame.angle, c.angle, 1e-9);
        EXPECT_EQ(frame.parametersShown, c.parameters);
    }
}

// The turned frame of a rotated preset stands round the shape: its corners are the shape's
// corners turned about its position.
TEST_F(VectorViewTest, TurnedFrameCornersFollowTheShape) {
    ObjectX* object = addObject("r", {preset(ShapePreset::ROUND_RECT, 5, 5, 20, 10, 30)});
    outlineOfObject(object).shapes[0].selected = 1;
    view_->setVectorTool(kArrow, 43);
    view_->updateSelectionFrame(true);
    const SelectionFrame& frame = view_->frame();
    ASSERT_TRUE(frame.shown);
    const Vector3 corner =
        Matrix4::transformPoint(frame.matrix, Vector3{frame.boxMax.x, frame.boxMax.y, 0.0});
    const double a = 30.0 * M_PI / 180.0;
    EXPECT_NEAR(corner.x, 5 + 10 * std::cos(a) - 5 * std::sin(a), 1e-9);
    EXPECT_NEAR(corner.y, 5 + 10 * std::sin(a) + 5 * std::cos(a), 1e-9);
    EXPECT_NEAR(frame.pivot.x, 5.0, 1e-9);
    EXPECT_NEAR(frame.pivot.y, 5.0, 1e-9);
}

// A press hands the tool the hit; moves up to 4 pixels keep it a click, 5 make it a drag; the
// Arrow tool takes one undo snapshot at the first drag event and none after.
TEST_F(VectorViewTest, ClickDragThresholdAndOneSnapshotPerPress) {
    addObject("a", {square(0, 0, 10)});
    RecordingTool* arrow = installArrow();
    view_->setVectorTool(kArrow, 42);
    const struct {
        int dx, dy;
        bool dragged;
    } moves[] = {{4, 4, false}, {5, 0, true}, {0, -5, true}, {-4, 3, false}};
    for (const auto& m : moves) {
        SCOPED_TRACE(testing::Message() << m.dx << "," << m.dy);
        const int before = undoLevels();
        vlEvent down = mouse(20, 20);
        view_->onMouseDown(down);
        for (int step = 1; step <= 2; ++step) {
            vlEvent move = mouse(20 + m.dx * step / 2, 20 + m.dy * step / 2);
            view_->onMouseMove(move);
        }
        vlEvent up = mouse(20 + m.dx, 20 + m.dy);
        view_->onMouseUp(up);
        EXPECT_EQ(view_->dragged(), m.dragged);
        EXPECT_EQ(undoLevels(), before + 1);
    }
    EXPECT_EQ(arrow->calls[kPhasePress], 4);
    EXPECT_EQ(arrow->calls[kPhaseDrag], 8);
    EXPECT_EQ(arrow->calls[kPhaseRelease], 4);
}

// Which tools snapshot at the first drag event: never the Pencil or a view tool, not an Alt
// copy-drag of the frame, the Pen only with a scene selection.
TEST_F(VectorViewTest, FirstDragSnapshotByTool) {
    ObjectX* object = addObject("a", {square(0, 0, 40)});
    const struct {
        int tool;
        bool alt;
        bool selected;
        int snapshots;
    } cases[] = {
        {kArrow, false, true, 1}, {kPencil, false, true, 0}, {kPen, false, true, 1},
        {kPen, false, false, 0},  {kCorner, false, true, 1}, {kArrow, true, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tool << (c.alt ? " alt" : ""));
        scene_->clearSelection(false);
        if (c.selected) scene_->addToSelection(object, false, false, false);
        view_->setVectorTool(kArrow, 42);
        view_->updateSelectionFrame(true);
        view_->setVectorTool(c.tool, c.tool == kArrow ? 42 : 45);
        const int before = undoLevels();
        // Inside the object's frame, away from its handles: (55, 45) is world (5, 5).
        vlEvent down = mouse(55, 45, false, c.alt);
        view_->onMouseDown(down);
        vlEvent move = mouse(70, 45, false, c.alt);
        view_->onMouseMove(move);
        view_->onMouseMove(move);
        view_->onMouseUp(move);
        EXPECT_EQ(view_->dragKind(), c.selected ? kHitMove : kHitNone);
        EXPECT_EQ(undoLevels() - before, c.snapshots);
    }
}

// Arrow keys move the selected points by 1, with Shift 10, with Alt 0.1 (both: 1); Alt keeps the
// pivot where it was. Each press is one undo level.
TEST_F(VectorViewTest, ArrowKeysNudgeTheSelection) {
    ObjectX* object = addObject("a", {square(0, 0, 10)});
    CompositeCurve2& shape = outlineOfObject(object).shapes[0];
    shape.selected = 1;
    for (CurvePoint2& p : shape.baseCurves[0].points)
        p.selected = 1;
    view_->setVectorTool(kArrow, 44);
    view_->updateSelectionFrame(true);
    ASSERT_TRUE(view_->frame().shown);
    const struct {
        uint32_t key;
        bool shift, alt;
        double dx, dy;
        bool pivotMoves;
    } cases[] = {
        {kKeyRight, false, false, 1, 0, true},
        {kKeyUp, true, false, 0, 10, true},
        {kKeyLeft, false, true, -0.1, 0, false},
        {kKeyDown, true, true, 0, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const CurvePoint2 before = shape.baseCurves[0].points[0];
        const Vector3 pivot = view_->frame().pivot;
        const int levels = undoLevels();
        vlEvent key;
        key.key = c.key;
        key.shift = c.shift;
        key.alt = c.alt;
        EXPECT_TRUE(view_->onKeyDown(key));
        EXPECT_NEAR(shape.baseCurves[0].points[0].x - before.x, c.dx, 1e-12);
        EXPECT_NEAR(shape.baseCurves[0].points[0].y - before.y, c.dy, 1e-12);
        EXPECT_NEAR(view_->frame().pivot.x - pivot.x, c.pivotMoves ? c.dx : 0.0, 1e-12);
        EXPECT_NEAR(view_->frame().pivot.y - pivot.y, c.pivotMoves ? c.dy : 0.0, 1e-12);
        EXPECT_EQ(undoLevels(), levels + 1);
    }
}

// A press finds points before curves, and the frame's handles by their kinds.
TEST_F(VectorViewTest, PressFindsPointsCurvesAndHandles) {
    ObjectX* object = addObject("a", {square(0, -20, 40)});
    RecordingTool* arrow = installArrow();
    view_->setVectorTool(kArrow, 42);
    const struct {
        int x, y;
        bool point;
        bool shape;
        int kind;
    } cases[] = {
        {50, 70, true, true, kHitCornerMinXMinY},  // world (0, -20): an anchor and a corner
        {70, 70, false, true, kHitEdgeMinY},       // (20, -20): on the curve, mid edge
        {55, 60, false, false, kHitMove},          // (5, -10): inside the frame
        {70, 50, false, false, kHitPivot},         // (20, 0): the pivot in the middle
        {70, 15, false, false, kHitRotate},        // 15 pixels above the top edge
        {95, 95, false, false, kHitNone},          // outside everything
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        view_->updateSelectionFrame(true);
        ASSERT_TRUE(view_->frame().shown);
        vlEvent press = mouse(c.x, c.y);
        view_->onMouseDown(press);
        const VectorHit& hit = view_->hit();
        EXPECT_EQ(hit.point != nullptr, c.point);
        EXPECT_EQ(hit.shape != nullptr, c.shape);
        if (c.shape) EXPECT_EQ(hit.object, object);
        EXPECT_EQ(hit.kind, c.kind);
        EXPECT_EQ(arrow->pressKind, c.kind);
        EXPECT_EQ(view_->dragKind(), c.kind);
        view_->onMouseUp(press);
    }
}

}  // namespace lumi_scene_view_vector_test
