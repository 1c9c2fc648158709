#include "app/vector/lumi_scene_view_vector.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "app/vector/vector_drawing_tools.h"
#include "app/views/tool_numbers.h"
#include "core/alert_message.h"
#include "core/box2.h"
#include "materials/images/image_file.h"
#include "materials/images/image_map.h"
#include "materials/material_channel_color.h"
#include "materials/material_mapping.h"
#include "materials/material_stack.h"
#include "materials/material_x.h"
#include "materials/shaders/shader_block.h"
#include "materials/shaders/shader_image.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/profile.h"
#include "objects/profile_i.h"
#include "objects/profile_t.h"
#include "platform/window/message.h"
#include "platform/window/native_window.h"
#include "project/lumi_scene_manager.h"
#include "project/object_scrap.h"
#include "project/project_undo.h"
#include "scene/camera_x.h"
#include "scene/default_scene.h"
#include "scene/group.h"
#include "scene/object_services.h"
#include "scene/scene_x.h"
#include "scene/undo_history.h"
#include "tests/geometry/curve_builders.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/scoped_object_scrap.h"
#include "tests/support/started_program.h"
#include "tests/support/text_command_stream.h"
#include "text/text_block.h"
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
        // The view on its own: the program's tools stay out unless a test installs one.
        programTools_ = vectorToolMaker();
        setVectorToolMaker(nullptr);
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
        setVectorToolMaker(programTools_);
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
    VectorToolMaker programTools_ = nullptr;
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

// The same curves and preset placement, to rounding.
void expectSameGeometry(CompositeCurve2& a, CompositeCurve2& b) {
    EXPECT_NEAR(a.shapeX, b.shapeX, 1e-9);
    EXPECT_NEAR(a.shapeY, b.shapeY, 1e-9);
    EXPECT_NEAR(a.shapeWidth, b.shapeWidth, 1e-9);
    EXPECT_NEAR(a.shapeHeight, b.shapeHeight, 1e-9);
    EXPECT_NEAR(a.rotAngle, b.rotAngle, 1e-9);
    ASSERT_EQ(a.baseCurves.count(), b.baseCurves.count());
    for (int c = 0; c < a.baseCurves.count(); ++c) {
        ASSERT_EQ(a.baseCurves[c].points.count(), b.baseCurves[c].points.count());
        for (int p = 0; p < a.baseCurves[c].points.count(); ++p) {
            EXPECT_NEAR(a.baseCurves[c].points[p].x, b.baseCurves[c].points[p].x, 1e-9);
            EXPECT_NEAR(a.baseCurves[c].points[p].y, b.baseCurves[c].points[p].y, 1e-9);
        }
    }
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

// Arrow keys on a straight outline with automatic handles: the first nudge turns its curves into
// Bezier curves with new point storage, and every later nudge still moves the anchors (through
// the points that stay) with the pivot going along.
TEST_F(VectorViewTest, ArrowKeysNudgeAStraightOutlineWithAutomaticHandles) {
    ObjectX* object = addObject("a", {square(0, 0, 10)});
    InputProfile2& outline = outlineOfObject(object);
    outline.autoHandle = 1;
    outline.shapes[0].selected = 1;
    outline.shapes[0].selectAllPoints(nullptr, true);
    view_->setVectorTool(kArrow, 44);
    view_->updateSelectionFrame(true);
    ASSERT_TRUE(view_->frame().shown);
    const Vector3 pivot = view_->frame().pivot;
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        vlEvent key;
        key.key = kKeyRight;
        EXPECT_TRUE(view_->onKeyDown(key));
        const CurvePoint2* first = outline.shapes[0].firstAnchor();
        ASSERT_NE(first, nullptr);
        EXPECT_NEAR(first->x, step, 1e-9);
        EXPECT_NEAR(first->y, 0.0, 1e-9);
        EXPECT_NEAR(view_->frame().pivot.x - pivot.x, step, 1e-9);
        EXPECT_NEAR(view_->frame().pivot.y - pivot.y, 0.0, 1e-9);
    }
}

// A lone anchor selected with the Pen has no frame; the arrow keys still move it.
TEST_F(VectorViewTest, ArrowKeysNudgeALoneAnchorWithoutAFrame) {
    ObjectX* object = addObject("a", {square(0, 0, 10)});
    CompositeCurve2& shape = outlineOfObject(object).shapes[0];
    shape.selected = 1;
    shape.baseCurves[0].points[0].selected = 1;
    view_->setVectorTool(kPen, 45);
    view_->updateSelectionFrame(true);
    ASSERT_FALSE(view_->frame().shown);
    const CurvePoint2 before = shape.baseCurves[0].points[0];
    vlEvent key;
    key.key = kKeyRight;
    key.shift = true;
    EXPECT_TRUE(view_->onKeyDown(key));
    EXPECT_NEAR(shape.baseCurves[0].points[0].x - before.x, 10.0, 1e-12);
    EXPECT_NEAR(shape.baseCurves[0].points[0].y - before.y, 0.0, 1e-12);
}

// Undo takes an arrow-key nudge back whole and Redo gives it again, with the points selected or
// the whole object: the moved points live in the object's outline, which the nudge's level must
// hold besides the object (it once held the object alone, and Undo left the outline moved).
TEST_F(VectorViewTest, UndoAndRedoOfANudgeReachTheOutline) {
    const struct {
        const char* name;
        int subTool;
        uint32_t key;
        bool shift;
        double dx, dy;
    } cases[] = {
        {"points", 44, kKeyRight, false, 1, 0},
        {"points, Shift", 44, kKeyUp, true, 0, 10},
        {"object", 42, kKeyLeft, true, -10, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "nudged " + std::to_string(&c - cases);
        ObjectX* object = addObject(name.c_str(), {square(0, 0, 10)});
        InputProfile2& outline = outlineOfObject(object);
        outline.shapes[0].selected = 1;
        outline.shapes[0].selectAllPoints(nullptr, true);
        view_->setVectorTool(kArrow, c.subTool);
        view_->updateSelectionFrame(true);
        const std::string face = object->outlineProfile()->name();
        const auto left = [this, &face]() -> Vector2 {
            auto* profile = dynamic_cast<Profile*>(scene_->findProfile(face.c_str()));
            if (profile == nullptr) return {-1000.0, -1000.0};
            Box2 bounds;
            profile->outlineBounds(bounds, false);
            return {bounds.xMin, bounds.yMin};
        };
        vlEvent key;
        key.key = c.key;
        key.shift = c.shift;
        ASSERT_TRUE(view_->onKeyDown(key));
        EXPECT_NEAR(left().x, c.dx, 1e-9);
        EXPECT_NEAR(left().y, c.dy, 1e-9);
        ASSERT_GE(undoProject(manager_), 0);
        EXPECT_NEAR(left().x, 0.0, 1e-9) << "Undo left the outline moved";
        EXPECT_NEAR(left().y, 0.0, 1e-9) << "Undo left the outline moved";
        ASSERT_GE(redoProject(manager_), 0);
        EXPECT_NEAR(left().x, c.dx, 1e-9);
        EXPECT_NEAR(left().y, c.dy, 1e-9);
        scene_->clearSelection(false);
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
        if (c.shape) {
            EXPECT_EQ(hit.object, object);
        }
        EXPECT_EQ(hit.kind, c.kind);
        EXPECT_EQ(arrow->pressKind, c.kind);
        EXPECT_EQ(view_->dragKind(), c.kind);
        view_->onMouseUp(press);
    }
}

TEST(VectorViewConstraints, ShiftConstraintCases) {
    const struct {
        double px, py, ratio;
        double x, y;
    } cases[] = {
        {7, 0, 0, 7, 0},     // straight across stays
        {0, -6, 0, 0, -6},   // straight above or below stays
        {4, 2, 0, 4, 0},     // slope exactly 2: horizontal
        {1, 3, 0, 0, 3},     // steep: vertical
        {1, 2, 0, 2, 2},     // exactly 0.5: the diagonal, along y
        {-3, 2, 0, -3, 3},   // the diagonal along x, keeping the sign of y
        {4, -3, 0, 4, -4},   //
        {2, 1, 2, -2, 1},    // with a ratio: onto x = -r * y
        {-2, -3, 2, -4, 2},  //
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.px << "," << c.py << " r" << c.ratio);
        const Vector3 out =
            LumiSceneViewVector::constrainToAxes(Vector3{0, 0, 0}, Vector3{c.px, c.py, 5}, c.ratio);
        EXPECT_DOUBLE_EQ(out.x, c.x);
        EXPECT_DOUBLE_EQ(out.y, c.y);
        EXPECT_EQ(out.z, 0.0);
    }
    const vlPoint pixel =
        LumiSceneViewVector::constrainToAxes(vlPoint(10, 10), vlPoint(30, 12), 0.0);
    EXPECT_EQ(pixel.x(), 30);
    EXPECT_EQ(pixel.y(), 10);
}

// Dragged anchors snap in order: a line across records, an end point records and moves on to
// the next anchor, a line through the ends records and ends the tests; the last record wins.
TEST(VectorViewConstraints, AnchorSnapOrder) {
    AnchorSnapTargets targets;
    targets.ends = {{-20, 0}, {-20, 100}, {20, 0}, {20, 100}};
    targets.across = {{false, 0.0}, {false, 100.0}};
    targets.through = {{true, -20.0}, {true, 20.0}};
    const struct {
        const char* what;
        std::vector<Vector2> anchors;
        bool snaps;
        Vector2 correction;
    } cases[] = {
        {"end point", {{-21, 98}}, true, {-1, -2}},
        {"line across", {{-40, 3}}, true, {0, 3}},
        {"end beats the line across", {{-18, 2}}, true, {2, 2}},
        {"line through", {{-23, 60}}, true, {-3, 0}},
        {"at the tolerance", {{-25, 50}}, true, {-5, 0}},
        {"beyond it", {{-25.01, 50}}, false, {0, 0}},
        {"far from all", {{-40, 60}}, false, {0, 0}},
        {"the last record wins", {{-21, 98}, {-40, 3}}, true, {0, 3}},
        {"a line through ends the tests", {{-23, 60}, {-21, 98}}, true, {-3, 0}},
        {"after an end the next anchor", {{-21, 98}, {-40, 60}}, true, {-1, -2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DynArray<Vector2> anchors;
        for (const Vector2& a : c.anchors)
            anchors.append(a);
        Vector2 correction{0.0, 0.0};
        EXPECT_EQ(targets.correction(anchors, 5.0, &correction), c.snaps);
        EXPECT_NEAR(correction.x, c.correction.x, 1e-9);
        EXPECT_NEAR(correction.y, c.correction.y, 1e-9);
    }
}

TEST(VectorViewConstraints, DirectionKeepsTheDistanceAndNeverGoesBehind) {
    const Vector3 origin{1, 1, 0};
    const Vector3 ahead =
        LumiSceneViewVector::constrainToDirection(origin, Vector3{2, 1, 0}, Vector3{1, 6, 0});
    EXPECT_NEAR(ahead.x, 6.0, 1e-12);
    EXPECT_NEAR(ahead.y, 1.0, 1e-12);
    const Vector3 behind =
        LumiSceneViewVector::constrainToDirection(origin, Vector3{2, 1, 0}, Vector3{-4, 1, 0});
    EXPECT_NEAR(behind.x, 1.0001, 1e-12);
    EXPECT_NEAR(behind.y, 1.0, 1e-12);
}

TEST(VectorViewConstraints, ThinStrokeKeepsEndsAndSpacing) {
    auto stroke = [](int n) {
        DynArray<Vector2> points;
        for (int i = 0; i < n; ++i)
            points.append(Vector2{double(i), 0.0});
        return points;
    };
    const struct {
        int n;
        double tightness;
        std::vector<double> xs;
    } cases[] = {
        {1, 1.0, {0}},          // too short to thin
        {5, 1.0, {0, 2, 4}},    // spacing 1: a point 1 from the last kept goes
        {5, 0.95, {0, 1, 4}},   // spacing 2
        {25, 0.0, {0, 2, 24}},  // spacing 21, counted from the end back
        {3, 0.0, {0, 2}},       // the ends stay however close
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " t" << c.tightness);
        DynArray<Vector2> points = stroke(c.n);
        LumiSceneViewVector::thinStroke(points, 1.0, c.tightness);
        std::vector<double> xs;
        for (int i = 0; i < points.count(); ++i)
            xs.push_back(points[i].x);
        EXPECT_EQ(xs, c.xs);
    }
}

// A frame drag recomputes from the press: every step, and a step back to no change restores
// the outlines exactly.
TEST_F(VectorViewTest, FrameDragRecomputesFromThePress) {
    ObjectX* object =
        addObject("a", {square(0, 0, 10), preset(ShapePreset::STAR, 30, 0, 10, 10, 0)});
    InputProfile2 before = outlineOfObject(object);
    const struct { int tool, subTool; } levels[] = {{kArrow, 42}, {kArrow, 43}, {kArrow, 44}};
    for (const auto& level : levels) {
        SCOPED_TRACE(level.subTool);
        InputProfile2& outline = outlineOfObject(object);
        for (CompositeCurve2& shape : outline.shapes) {
            shape.selected = 1;
            shape.selectAllPoints(nullptr, true);
        }
        view_->setVectorTool(level.tool, level.subTool);
        view_->updateSelectionFrame(true);
        ASSERT_TRUE(view_->frame().shown);
        view_->setDragKind(kHitCornerMaxXMaxY);
        view_->applyTransform(Matrix4::scaling(2.0, 1.0, 1.0), 0.0, Vector3{0, 0, 0}, false, true);
        // Scaled along the frame's x from the frame's origin (the unturned world origin).
        EXPECT_NEAR(outline.shapes[0].baseCurves[0].points[1].x, 20.0, 1e-9);
        EXPECT_NEAR(outline.shapes[1].shapeX, 60.0, 1e-9);
        EXPECT_NEAR(outline.shapes[1].shapeWidth, 20.0, 1e-9);
        view_->setDragKind(kHitMove);
        view_->applyTransform(Matrix4::translationMatrix(3.0, -2.0, 0.0), 0.0, Vector3{3, -2, 0},
                              false, false);
        EXPECT_NEAR(outline.shapes[0].baseCurves[0].points[0].x, 3.0, 1e-9);
        EXPECT_NEAR(outline.shapes[0].baseCurves[0].points[0].y, -2.0, 1e-9);
        EXPECT_NEAR(outline.shapes[1].shapeX, 33.0, 1e-9);
        view_->applyTransform(Matrix4::identity(), 0.0, Vector3{0, 0, 0}, false, false);
        ASSERT_EQ(outline.shapes.count(), before.shapes.count());
        for (int k = 0; k < outline.shapes.count(); ++k) {
            expectSameGeometry(outline.shapes[k], before.shapes[k]);
        }
        view_->clearSelection(true);
    }
}

// A straight outline with automatic handles becomes Bezier curves, with new point storage, when
// the drag first recomputes its handles: the frame drag at point level keeps moving the anchors
// from the press (it must not write through the points it gathered before).
TEST_F(VectorViewTest, FrameDragOfAStraightOutlineWithAutomaticHandles) {
    ObjectX* object = addObject("a", {square(0, 0, 10)});
    InputProfile2& outline = outlineOfObject(object);
    outline.autoHandle = 1;
    outline.shapes[0].selected = 1;
    outline.shapes[0].selectAllPoints(nullptr, true);
    view_->setVectorTool(kArrow, 44);
    view_->updateSelectionFrame(true);
    ASSERT_TRUE(view_->frame().shown);
    view_->setDragKind(kHitMove);
    view_->applyTransform(Matrix4::identity(), 0.0, Vector3{0, 0, 0}, false, true);
    for (const double dx : {3.0, 7.0, 1.0}) {
        SCOPED_TRACE(dx);
        view_->applyTransform(Matrix4::translationMatrix(dx, -2.0, 0.0), 0.0, Vector3{dx, -2, 0},
                              false, false);
        view_->updateSelectionFrame(false);
        const CurvePoint2* first = outline.shapes[0].firstAnchor();
        ASSERT_NE(first, nullptr);
        EXPECT_NEAR(first->x, dx, 1e-9);
        EXPECT_NEAR(first->y, -2.0, 1e-9);
    }
}

// Duplicating at curve level copies the selected shapes into their outline; the copies become
// the selection and the frame stays where it was.
TEST_F(VectorViewTest, DuplicateCopiesSelectedShapesUnderTheSameFrame) {
    ObjectX* object = addObject("a", {square(0, 0, 10), square(20, 0, 10)});
    InputProfile2& outline = outlineOfObject(object);
    outline.shapes[1].selected = 1;
    view_->setVectorTool(kArrow, 43);
    view_->updateSelectionFrame(true);
    const Vector3 pivot = view_->frame().pivot;
    EXPECT_TRUE(view_->duplicateSelection());
    ASSERT_EQ(outline.shapes.count(), 3);
    EXPECT_EQ(outline.shapes[1].selected, 0);
    EXPECT_EQ(outline.shapes[2].selected, 1);
    expectSameGeometry(outline.shapes[2], outline.shapes[1]);
    ASSERT_EQ(view_->selectedShapes().count(), 1);
    EXPECT_EQ(view_->selectedShapes()[0], &outline.shapes[2]);
    EXPECT_EQ(view_->frame().pivot.x, pivot.x);
}

// Deleting selected points: kept joined the path stays one shape; otherwise it breaks there.
TEST_F(VectorViewTest, DeleteSelectedPointsKeepsOrBreaksThePath) {
    for (bool keepJoined : {true, false}) {
        SCOPED_TRACE(keepJoined);
        scene_->clearSelection(false);
        ObjectX* object = addObject(keepJoined ? "joined" : "broken",
                                    {shapeOf({linear({{0, 0}, {10, 0}, {20, 0}, {30, 0}})})});
        InputProfile2& outline = outlineOfObject(object);
        outline.shapes[0].selected = 1;
        outline.shapes[0].baseCurves[0].points[1].selected = 1;
        view_->setVectorTool(kArrow, 44);
        view_->updateSelectionFrame(true);
        EXPECT_TRUE(view_->deleteSelectedPoints(nullptr, keepJoined));
        EXPECT_EQ(outline.shapes.count(), keepJoined ? 1 : 2);
        int points = 0;
        for (CompositeCurve2& shape : outline.shapes) {
            for (Curve2& curve : shape.baseCurves)
                points += curve.points.count();
        }
        EXPECT_EQ(points, 3);
    }
}

// A frame move of a text's first character carries the block's origin along once, and a turn
// turns it about the centre.
TEST_F(VectorViewTest, FinishTransformMovesTheTextBlockOnce) {
    auto* block = new TextBlock(scene_, "words");
    block->setOrigin(Vector3{1, 2, 0});
    auto* face = new ProfileT(scene_, "words-0", block, 0);
    face->setOutline(outlineOf({square(0, 0, 10)}));
    auto* character = new ObjectX(scene_, "w");
    character->setFace("words-0");
    character->setStyle("defaultObjXStyle");
    scene_->addToSelection(character, false, false, false);
    face->selectShapes(nullptr, false);
    view_->finishTransform(Vector3{0, 0, 0}, Vector3{5, -3, 0}, Vector3{0, 0, 0}, true, false);
    EXPECT_NEAR(block->origin().x, 6.0, 1e-12);
    EXPECT_NEAR(block->origin().y, -1.0, 1e-12);
    face->outline()->rotAngle = 90.0;
    view_->finishTransform(Vector3{0, 0, 0}, Vector3{0, 0, 0}, Vector3{0, 0, 0}, false, true);
    EXPECT_NEAR(block->origin().x, 1.0, 1e-12);
    EXPECT_NEAR(block->origin().y, 6.0, 1e-12);
    EXPECT_DOUBLE_EQ(block->textRotation(), 90.0);
}

// A tool shelf that takes every tool; Track can be refused.
class FakeShelf : public VectorToolShelf {
  public:
    int tool() const override { return tool_; }
    int subTool() const override { return subTool_; }
    bool selectTool(int tool, int subTool, bool) override {
        if (tool == tool_numbers::kTrack && refuseTrack) return false;
        if (tool_ >= 0) remembered[tool_] = subTool_;
        tool_ = tool;
        subTool_ = subTool != -1 ? subTool : remembered[tool];
        return true;
    }
    void setCursor(int tool, int subTool) override { cursor = {tool, subTool}; }
    int tool_ = tool_numbers::kArrow;
    int subTool_ = 42;
    bool refuseTrack = false;
    std::pair<int, int> cursor{-1, -1};
    // The sub-tool each tool had last.
    std::map<int, int> remembered{{tool_numbers::kArrow, 42},
                                  {tool_numbers::kPen, 45},
                                  {tool_numbers::kCorner, 53},
                                  {tool_numbers::kShape, 55},
                                  {tool_numbers::kText, 64}};
};

// Letters pick tools; "c", "p", "s" and "v" cycle sub-tools only in their own tool.
TEST_F(VectorViewTest, ToolKeysPickAndCycle) {
    FakeShelf shelf;
    view_->setToolShelf(&shelf);
    const struct {
        std::string keys;
        int tool, subTool;
    } cases[] = {
        {"a", kArrow, 44},     {"o", kArrow, 43},         {"n", kPencil, 50},
        {"v", kArrow, 42},     {"vv", kArrow, 43},        {"vvvv", kArrow, 42},
        {"p", kPen, 45},       {"pp", kPen, 49},          {"pppppp", kPen, 45},
        {"s", kShape, 55},     {"sssssssss", kShape, 63}, {"ssssssssss", kShape, 55},
        {"c", kCorner, 53},    {"cc", kCorner, 54},       {"ccc", kCorner, 52},
        {"cccc", kCorner, 53}, {"t", kText, 64},          {"tt", kText, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        FakeShelf fresh;
        fresh.subTool_ = 44;
        view_->setToolShelf(&fresh);
        view_->toolChanged(false, true);
        for (char k : c.keys) {
            vlEvent key;
            key.key = static_cast<uint32_t>(k);
            key.typed = true;
            EXPECT_TRUE(view_->onKeyDown(key));
        }
        EXPECT_EQ(view_->vectorTool(), c.tool);
        EXPECT_EQ(view_->vectorSubTool(), c.subTool);
    }
    view_->setToolShelf(&shelf);
    shelf.refuseTrack = true;
    vlEvent m;
    m.key = 'm';
    m.typed = true;
    view_->onKeyDown(m);
    EXPECT_EQ(view_->vectorTool(), kHand);
    view_->setToolShelf(nullptr);
}

// Held modifiers switch tools for a while over the view, and letting go goes back.
TEST_F(VectorViewTest, TemporarySwitchesFollowTheModifiers) {
    FakeShelf shelf;
    view_->setToolShelf(&shelf);
    view_->onMouseEnter(vlPoint(10, 10));
    uint32_t held = 0;
    plat::setKeyStateOverride([&held](uint32_t k) {
        return (k == plat::key::kShift && (held & 1)) || (k == plat::key::kAlt && (held & 2)) ||
               (k == plat::key::kControl && (held & 4));
    });
    const struct {
        int tool, subTool;
        std::vector<std::pair<uint32_t, std::pair<int, int>>> steps;  // held keys -> tool in force
    } cases[] = {
        {kPen, 46, {{1, {kPen, 47}}, {0, {kPen, 46}}}},
        {kPen, 47, {{1, {kPen, 46}}, {0, {kPen, 47}}}},
        {kPen, 45, {{2, {kPen, 48}}, {0, {kPen, 45}}}},
        {kArrow, 44, {{2, {kPen, 48}}, {0, {kArrow, 44}}}},
        {kArrow, 42, {{2, {kArrow, 42}}, {0, {kArrow, 42}}}},
        {kPencil, 50, {{4, {kArrow, 44}}, {0, {kPencil, 50}}}},
        {kPencil, 50, {{5, {kArrow, 43}}, {0, {kPencil, 50}}}},
        {kPen, 45, {{4, {kArrow, 44}}, {5, {kPen, 47}}, {4, {kArrow, 44}}, {0, {kPen, 45}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tool << "/" << c.subTool);
        shelf.tool_ = c.tool;
        shelf.subTool_ = c.subTool;
        held = 0;
        view_->toolChanged(false, true);
        for (const auto& step : c.steps) {
            held = step.first;
            view_->onIdle();
            EXPECT_EQ(view_->vectorTool(), step.second.first) << "held " << held;
            EXPECT_EQ(view_->vectorSubTool(), step.second.second) << "held " << held;
        }
        EXPECT_EQ(view_->returnSubTool(), -1);
    }
    plat::setKeyStateOverride({});
    view_->setToolShelf(nullptr);
}

// Delete keeps the path joined, Alt+Delete breaks it; with the Corner tool it only takes the
// corner rounding off. Each is one undo level.
TEST_F(VectorViewTest, DeleteKeyByToolAndAlt) {
    const struct {
        int tool, subTool;
        bool alt;
        int shapes, points;
    } cases[] = {
        {kArrow, 44, false, 1, 3},
        {kArrow, 44, true, 2, 3},
        {kCorner, 53, false, 1, 4},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        scene_->clearSelection(false);
        ObjectX* object = addObject(("d" + std::to_string(n++)).c_str(),
                                    {shapeOf({linear({{0, 0}, {10, 0}, {20, 0}, {30, 0}})})});
        InputProfile2& outline = outlineOfObject(object);
        outline.shapes[0].selected = 1;
        CurvePoint2& corner = outline.shapes[0].baseCurves[0].points[1];
        corner.selected = 1;
        corner.pCornerType = CurvePoint2::ROUND;
        corner.pCornerRadius = 2.0;
        view_->setVectorTool(c.tool, c.subTool);
        view_->updateSelectionFrame(true);
        const int levels = undoLevels();
        vlEvent key;
        key.key = kKeyDelete;
        key.alt = c.alt;
        EXPECT_TRUE(view_->onKeyDown(key));
        EXPECT_EQ(undoLevels(), levels + 1);
        ASSERT_EQ(outline.shapes.count(), c.shapes);
        int points = 0;
        for (CompositeCurve2& shape : outline.shapes) {
            for (Curve2& curve : shape.baseCurves)
                points += curve.points.count();
        }
        EXPECT_EQ(points, c.points);
        if (c.tool == kCorner) {
            EXPECT_EQ(outline.shapes[0].baseCurves[0].points[1].pCornerType, CurvePoint2::NONE);
            EXPECT_EQ(outline.shapes[0].baseCurves[0].points[1].pCornerRadius, 0.0);
        }
    }
}

// The Text tool is refused in the bevel editor with its message, and nothing else happens.
TEST_F(VectorViewTest, TextToolRefusedInTheBevelEditor) {
    RecordingTool* arrow = installArrow();
    view_->setBevelEditor(true);
    view_->setVectorTool(kText, 65);
    vlEvent press = mouse(50, 50);
    view_->onMouseDown(press);
    view_->onMouseUp(press);
    EXPECT_EQ(ff_test::alerts(),
              std::vector<std::string>{"\rThe Text tool is unavailable in the Bevel Editor."});
    EXPECT_EQ(arrow->calls[kPhasePress], 0);
    view_->setBevelEditor(false);
}

// The drawing tools ask the object manager for a new object to draw into; the view then shows
// its outline.
TEST_F(VectorViewTest, CreatesAVectorObjectToDrawInto) {
    scene_->clearSelection(false);
    const int objects = scene_->objectCount();
    ASSERT_TRUE(view_->createVectorObjectForDrawing(true, false));
    EXPECT_EQ(scene_->objectCount(), objects + 1);
    EXPECT_TRUE(view_->selectionChanged());
    int shown = 0;
    for (int i = 0; i < view_->shownProfiles().count(); ++i) {
        if (view_->shownProfiles()[i] != nullptr) ++shown;
    }
    EXPECT_GE(shown, 1);
}

// A drag 30 pixels left of the view scrolls by 30 pixels' worth at every move until the pointer
// comes back; the press point moves with the canvas.
TEST_F(VectorViewTest, DragOutsideScrollsTheCanvas) {
    view_->setVectorTool(kPencil, 50);
    Camera* camera = scene_->findCamera("drawCam");
    ASSERT_NE(camera, nullptr);
    vlEvent down = mouse(20, 50);
    view_->onMouseDown(down);
    const struct {
        int x, y;
        double eyeX, eyeY;
        int pressX, pressY;
    } steps[] = {
        {-30, 50, -30, 0, 50, 50},
        {-30, 50, -60, 0, 80, 50},
        {50, 50, -60, 0, 80, 50},
        {50, 110, -90, -10, 110, 40},  // below: x keeps its offset and scrolls too
    };
    for (const auto& step : steps) {
        vlEvent move = mouse(step.x, step.y);
        view_->onMouseMove(move);
        EXPECT_NEAR(camera->eye().x, step.eyeX, 1e-9);
        EXPECT_NEAR(camera->eye().y, step.eyeY, 1e-9);
        EXPECT_NEAR(camera->target().x, step.eyeX, 1e-9);
        EXPECT_EQ(view_->pressPoint().x(), step.pressX);
        EXPECT_EQ(view_->pressPoint().y(), step.pressY);
    }
    view_->onMouseUp(down);
}

// Runs a shell command and gives back what it printed.
std::string runCommand(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr)
            out += buffer;
        pclose(pipe);
    }
    return out;
}

// A picture of w x h pixels made with ImageMagick (tools/deps.sh) and checked with identify.
std::string makePicture(const std::string& folder, int w, int h) {
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    const std::string path = folder + "/trace_" + size + ".png";
    runCommand("convert -size " + size + " xc:gray50 " + path + " 2>&1");
    EXPECT_EQ(runCommand("identify -format %wx%h " + path + " 2>&1"), size)
        << "convert and identify (imagemagick) make the tracing pictures: " << path;
    return path;
}

// A new picture spans 200 units along its longer side, the other side cut to whole units, and
// sits centred; a press on it with the Arrow makes it the selection with the frame round it.
TEST_F(VectorViewTest, TracingImageFitsAndIsPicked) {
    char folder[] = "/tmp/ff_trace_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const struct {
        int w, h;
        double fw, fh;
    } cases[] = {
        {400, 100, 200, 50}, {100, 400, 50, 200}, {200, 200, 200, 200}, {300, 700, 85, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        const std::string path = makePicture(folder, c.w, c.h);
        view_->setTracingImage(path.c_str(), true, false, true);
        int w = 0;
        int h = 0;
        view_->tracingImageSize(&w, &h);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        const Matrix4& placement = view_->tracingPlacement();
        EXPECT_NEAR(placement(0, 0) * c.w, c.fw, 1e-9);
        EXPECT_NEAR(placement(1, 1) * c.h, c.fh, 1e-9);
        EXPECT_EQ(placement.translation().x, 0.0);
        EXPECT_EQ(placement.translation().y, 0.0);
    }
    // The last picture (85 x 200 units round the origin): a press at world (20, 30), next to
    // an outline that stays when the picture goes.
    addObject("beside", {square(60, 60, 5)});
    scene_->clearSelection(false);
    view_->setVectorTool(kArrow, 42);
    vlEvent press = mouse(70, 20);
    view_->onMouseDown(press);
    view_->onMouseUp(press);
    EXPECT_TRUE(view_->hit().tracingImage);
    EXPECT_EQ(view_->hit().kind, kHitMove);
    EXPECT_TRUE(view_->transformsTracingImage());
    EXPECT_TRUE(view_->frame().shown);
    EXPECT_NEAR(view_->frame().width, 300.0, 1e-9);
    // Delete with it selected removes only the picture.
    const int objects = scene_->objectCount();
    vlEvent del;
    del.key = kKeyDelete;
    view_->onKeyDown(del);
    EXPECT_FALSE(view_->transformsTracingImage());
    int w = -1;
    int h = -1;
    view_->tracingImageSize(&w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(scene_->objectCount(), objects);
    // Locking a selected picture releases it.
    const std::string path = makePicture(folder, 40, 40);
    view_->setTracingImage(path.c_str(), true, false, true);
    view_->onMouseDown(press);
    view_->onMouseUp(press);
    ASSERT_TRUE(view_->transformsTracingImage());
    view_->setTracingImage(path.c_str(), true, true, false);
    EXPECT_FALSE(view_->transformsTracingImage());
    std::filesystem::remove_all(folder);
}

TEST(VectorViewFitting, PictureWithoutPixelsIsNotFitted) {
    double w = -1.0;
    double h = -1.0;
    EXPECT_FALSE(LumiSceneViewVector::fittedImageSize(0, 0, &w, &h));
    EXPECT_FALSE(LumiSceneViewVector::fittedImageSize(10, 0, &w, &h));
    EXPECT_EQ(w, -1.0);
    EXPECT_TRUE(LumiSceneViewVector::fittedImageSize(1, 1000, &w, &h));
    EXPECT_EQ(w, 0.0);
    EXPECT_EQ(h, 200.0);
}

// What the renderer draws of the editing: the frame with its matrix, corners and pivot, the
// preset's handles, the points at point level only, and the corner marks with the Corner tool.
TEST_F(VectorViewTest, EditingStateReachesTheRenderer) {
    ObjectX* object = addObject("r", {preset(ShapePreset::ROUND_RECT, 5, 5, 20, 10, 30)});
    outlineOfObject(object).shapes[0].selected = 1;
    const struct {
        int tool, subTool;
        int frame, points, corner, cornerType;
    } cases[] = {
        {kArrow, 43, 1, 1, 0, -1},
        {kArrow, 42, 1, 0, 0, -1},
        {kCorner, 54, 1, 1, 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subTool);
        FakeShelf shelf;
        shelf.tool_ = c.tool;
        shelf.subTool_ = c.subTool;
        view_->setToolShelf(&shelf);
        view_->toolChanged(false, true);
        view_->updateSelectionFrame(true);
        const RenderView& rv = view_->renderView();
        EXPECT_EQ(rv.is2DView, 1);
        EXPECT_EQ(rv.showEditedShape, c.frame);
        EXPECT_EQ(rv.showCurvePoints, c.points);
        EXPECT_EQ(rv.cornerToolActive, c.corner);
        EXPECT_EQ(rv.cornerToolType, c.cornerType);
        const SelectionFrame& frame = view_->frame();
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(rv.editedShapeMatrix.m[k], frame.matrix.m[k]);
        EXPECT_EQ(rv.editedShapeCorners[3][0], frame.boxMax.x);
        EXPECT_EQ(rv.editedShapeCorners[3][1], frame.boxMax.y);
        EXPECT_EQ(rv.editedShapePivot[0], frame.pivot.x);
        // A rounded rectangle offers its roundness on the drawing's first slider (slot 1).
        EXPECT_EQ(rv.sliderValues[1], frame.parameters[0]);
        EXPECT_NE(rv.sliderValues[1], -1.0);
        EXPECT_EQ(rv.sliderValues[2], -1.0);
        EXPECT_EQ(rv.showConvertToPaths, 1);
    }
    view_->setToolShelf(nullptr);
}

// Fitting the view to the drawing shows every outline; with selectedOnly only the selected
// points are fitted.
TEST_F(VectorViewTest, FrameOutlinesShowsTheDrawing) {
    addObject("near", {square(0, 0, 10)});
    ObjectX* far = addObject("far", {square(300, 200, 10)});
    view_->frameOutlines(false, nullptr);
    auto inside = [this](double x, double y) {
        vlPoint p;
        view_->worldToView(&p, Vector3{x, y, 0.0}, nullptr);
        return p.x() >= 0 && p.x() < 100 && p.y() >= 0 && p.y() < 100;
    };
    EXPECT_TRUE(inside(0, 0));
    EXPECT_TRUE(inside(310, 210));
    CompositeCurve2& shape = outlineOfObject(far).shapes[0];
    shape.selected = 1;
    shape.selectAllPoints(nullptr, true);
    scene_->clearSelection(false);
    scene_->addToSelection(far, false, false, false);
    view_->setVectorTool(kArrow, 44);
    view_->updateSelectionFrame(true);
    view_->frameOutlines(true, nullptr);
    EXPECT_TRUE(inside(305, 205));
    EXPECT_FALSE(inside(0, 0));
}

// A window that records the points its mouse handlers get.
class RecordingInset : public vlWindow {
  public:
    RecordingInset()
        : vlWindow(vlRect(60, 60, 90, 90), nullptr, "inset", true, false, false, true, false, false,
                   false) {}
    bool onMouseDown(vlEvent& e) override { return record('d', e); }
    bool onMouseMove(vlEvent& e) override { return record('m', e); }
    bool onMouseUp(vlEvent& e) override { return record('u', e); }
    bool record(char what, const vlEvent& e) {
        log += what + std::to_string(e.point.x()) + "," + std::to_string(e.point.y()) + " ";
        return true;
    }
    std::string log;
};

// A press on the inset goes to the inset alone (no hit test, no tool, no snapshot), and so do
// its drags and its release, with points relative to the inset's corner.
TEST_F(VectorViewTest, PressOnTheInsetGoesToTheInsetOnly) {
    addObject("a", {square(0, 0, 40)});
    RecordingTool* arrow = installArrow();
    view_->setVectorTool(kArrow, 42);
    RecordingInset inset;
    view_->setInsetView(&inset);
    const int levels = undoLevels();
    vlEvent down = mouse(60, 90);  // the inset's corner: edges count
    view_->onMouseDown(down);
    EXPECT_TRUE(view_->insetHasPress());
    vlEvent move = mouse(95, 70);  // outside the inset: still its drag
    view_->onMouseMove(move);
    view_->onMouseUp(move);
    EXPECT_EQ(inset.log, "d0,30 m35,10 u35,10 ");
    EXPECT_EQ(arrow->calls[kPhasePress] + arrow->calls[kPhaseDrag] + arrow->calls[kPhaseRelease],
              0);
    EXPECT_EQ(undoLevels(), levels);
    EXPECT_FALSE(view_->insetHasPress());
    // A press beside it is the view's.
    vlEvent beside = mouse(55, 45);
    view_->onMouseDown(beside);
    view_->onMouseUp(beside);
    EXPECT_EQ(arrow->calls[kPhasePress], 1);
    view_->setInsetView(nullptr);
}

// The selection fits the tool: curve level takes the selected shapes whole (all shapes of an
// outline with none selected), object level every shape of the selected objects.
TEST_F(VectorViewTest, SelectionMatchesTheToolClass) {
    ObjectX* some = addObject("some", {square(0, 0, 10), square(20, 0, 10)});
    ObjectX* none = addObject("none", {square(0, 40, 10), square(20, 40, 10)});
    outlineOfObject(some).shapes[1].selected = 1;
    FakeShelf shelf;
    view_->setToolShelf(&shelf);
    const struct {
        int tool, subTool;
        int shapes, points;
    } cases[] = {{kArrow, 43, 3, 15}, {kArrow, 42, 4, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subTool);
        view_->setVectorTool(c.tool, c.subTool);
        view_->matchSelectionToTool();
        EXPECT_EQ(view_->selectedProfiles().count(), 2);
        EXPECT_EQ(view_->selectedShapes().count(), c.shapes);
        EXPECT_EQ(view_->selectedPoints().count(), c.points);
    }
    EXPECT_EQ(outlineOfObject(none).shapes[0].selected, 1);
    view_->setToolShelf(nullptr);
}

// Copy at curve level puts the selected shapes on the scrap, which Paste then offers.
TEST_F(VectorViewTest, CopyPutsSelectedShapesOnTheScrap) {
    ObjectX* object = addObject("a", {square(0, 0, 10), square(20, 0, 10)});
    outlineOfObject(object).shapes[1].selected = 1;
    view_->setVectorTool(kArrow, 43);
    view_->updateSelectionFrame(true);
    ff_test::ScopedObjectScrap own;
    EXPECT_FALSE(view_->pasteCurvesOnNewLayer());
    EXPECT_TRUE(view_->copy());
    ASSERT_EQ(objectScrap()->curveScrap().size(), 1u);
    EXPECT_TRUE(view_->canPaste());
    EXPECT_EQ(objectScrap()->curveScrap()[0].baseCurves[0].points[0].x, 20.0);
}

// Drawing while a track is soloed needs the soloed object selected.
TEST_F(VectorViewTest, SoloedTracksNeedASoloedSelection) {
    ObjectX* soloed = addObject("soloed", {square(0, 0, 10)});
    ObjectX* other = addObject("other", {square(20, 0, 10)});
    const struct {
        bool solo;
        ObjectX* selected;
        bool allowed;
    } cases[] = {
        {false, nullptr, true}, {true, soloed, true}, {true, other, false}, {true, nullptr, false}};
    for (const auto& c : cases) {
        soloed->setEditorSolo(c.solo);
        scene_->clearSelection(false);
        if (c.selected != nullptr) scene_->addToSelection(c.selected, false, false, false);
        ff_test::alerts().clear();
        EXPECT_EQ(view_->checkSoloDrawing(), c.allowed);
        EXPECT_EQ(ff_test::alerts().size(), c.allowed ? 0u : 1u);
    }
    ASSERT_EQ(ff_test::alerts().size(), 1u);
    EXPECT_EQ(ff_test::alerts()[0],
              "Select a soloed track to draw on, or turn off soloing before drawing.");
    soloed->setEditorSolo(false);
}

// Deleting all the points of one object and some of another: the first object goes, the second
// stays selected with the ends of its now open path selected to draw on from.
TEST_F(VectorViewTest, DeletingWholeAndPartOutlines) {
    ObjectX* whole = addObject("whole", {square(0, 0, 10)});
    ObjectX* part = addObject("part", {shapeOf({linear({{0, 40}, {10, 40}, {20, 40}, {30, 40}})})});
    CompositeCurve2& all = outlineOfObject(whole).shapes[0];
    all.selected = 1;
    all.selectAllPoints(nullptr, true);
    CompositeCurve2& some = outlineOfObject(part).shapes[0];
    some.selected = 1;
    some.baseCurves[0].points[1].selected = 1;
    view_->setVectorTool(kArrow, 44);
    view_->updateSelectionFrame(true);
    const int objects = scene_->objectCount();
    view_->deleteSelection(false);
    EXPECT_EQ(scene_->findObject("whole"), nullptr);
    EXPECT_EQ(scene_->objectCount(), objects - 1);
    ASSERT_EQ(scene_->findObject("part"), part);
    EXPECT_TRUE(scene_->isSelected(part));
    InputProfile2& left = outlineOfObject(part);
    ASSERT_EQ(left.shapes.count(), 2);
    // The last anchors of the open paths are selected.
    EXPECT_EQ(left.shapes[0].lastAnchor()->selected, 1);
    EXPECT_EQ(left.shapes[1].lastAnchor()->selected, 1);
    // Esc empties the view's selection along with the scene's.
    vlEvent escape;
    escape.key = 27;
    escape.typed = true;
    view_->onKeyDown(escape);
    EXPECT_EQ(view_->selectedProfiles().count(), 0);
    EXPECT_EQ(left.shapes[0].selected, 0);
    EXPECT_EQ(left.shapes[0].lastAnchor()->selected, 0);
    EXPECT_FALSE(view_->frame().shown);
}

// A text's characters move together at object level: one selected character of a linked text
// frames all the characters under the text's group, a frame drag moves them all and one Ctrl+Z
// brings them all back; characters of a text that is not linked (2) stand alone.
TEST_F(VectorViewTest, LinkedTextCharactersShareTheFrame) {
    const struct {
        int linked;
        int profiles;
        double minX, maxX;
    } cases[] = {{1, 3, 0.0, 50.0}, {2, 1, 20.0, 30.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.linked);
        const std::string name = "words" + std::to_string(c.linked);
        auto* block = new TextBlock(scene_, name.c_str());
        block->setIsLinked(c.linked);
        auto* group = new Group(scene_, (name + "-text").c_str());
        std::vector<ObjectX*> characters;
        for (int i = 0; i < 3; ++i) {
            const std::string face = name + "-" + std::to_string(i);
            auto* profile = new ProfileT(scene_, face.c_str(), block, i);
            profile->setOutline(outlineOf({square(20.0 * i, 0, 10)}));
            const std::string objectName = name + "-char" + std::to_string(i);
            auto* character = new ObjectX(scene_, objectName.c_str());
            character->setFace(face.c_str());
            character->setStyle("defaultObjXStyle");
            character->setParentByName(group->name());
            characters.push_back(character);
        }
        ASSERT_EQ(characters[1]->parent(), group);
        scene_->clearSelection(false);
        scene_->addToSelection(characters[1], false, false, false);
        view_->setToolHandler(kArrow, makeVectorDrawingTool(kArrow));
        view_->setVectorTool(kArrow, 42);
        view_->updateSelectionFrame(true);
        EXPECT_EQ(view_->selectedProfiles().count(), c.profiles);
        EXPECT_NEAR(view_->frame().boxMin.x, c.minX, 1e-9);
        EXPECT_NEAR(view_->frame().boxMax.x, c.maxX, 1e-9);
        if (c.linked != 1) continue;
        // A drag inside the frame moves every character by (0, 10); Ctrl+Z takes them back.
        const int levels = undoLevels();
        vlEvent down = mouse(65, 45);
        view_->onMouseDown(down);
        ASSERT_EQ(view_->hit().kind, kHitMove);
        vlEvent half = mouse(65, 40);
        view_->onMouseMove(half);
        vlEvent end = mouse(65, 35);
        view_->onMouseMove(end);
        view_->onMouseUp(end);
        EXPECT_EQ(undoLevels(), levels + 1);
        for (ObjectX* character : characters) {
            Box2 bounds;
            character->outlineProfile()->outlineBounds(bounds, false);
            EXPECT_NEAR(bounds.yMin, 10.0, 1e-9) << character->name();
        }
        std::vector<std::string> faces;
        for (ObjectX* character : characters)
            faces.emplace_back(character->outlineProfile()->name());
        undoProject(manager_);
        // The undo puts the outlines back anew: they are found by name.
        for (const std::string& face : faces) {
            auto* profile = dynamic_cast<Profile*>(scene_->findProfile(face.c_str()));
            ASSERT_NE(profile, nullptr) << face;
            Box2 bounds;
            profile->outlineBounds(bounds, false);
            EXPECT_NEAR(bounds.yMin, 0.0, 1e-9) << face;
        }
    }
}

// A release brings a lathe's meshes up to date: its outline was swept in place, so its ports are
// marked to be made again; a plain extrusion's are left to their own stamps.
TEST_F(VectorViewTest, ReleaseMarksALathesMeshesStale) {
    auto* lathe = new ObjectXStyle(scene_, "latheStyle", ObjectXStyle::kAllParts);
    ASSERT_EQ(text_command_stream::readInto(*lathe, "extrusionStyle ExtrusionLumiLong\n"), 0);
    ASSERT_TRUE(lathe->isLathe());
    ObjectX* swept = addObject("swept", {square(0, 0, 10)});
    swept->setStyle("latheStyle");
    ObjectX* plain = addObject("plain", {square(30, 0, 10)});
    const int qualities[] = {kQualityPreview2D, kQualityPreview, kQualityRender};
    for (ObjectX* object : {swept, plain}) {
        for (int q : qualities)
            object->dynGeometry(q, nullptr);
    }
    installArrow();
    vlEvent click = mouse(80, 80);
    view_->onMouseDown(click);
    view_->onMouseUp(click);
    for (int q : qualities) {
        SCOPED_TRACE(q);
        EXPECT_TRUE(swept->geometryPort(q).dirty());
        EXPECT_TRUE(swept->facePort(q).dirty());
        EXPECT_FALSE(plain->geometryPort(q).dirty());
    }
}

// After a tool made an object, a release that never moved selects with a plain Arrow click
// (modifiers dropped); a drag does not.
TEST_F(VectorViewTest, ReselectAfterCreateReplaysAPlainClick) {
    RecordingTool* arrow = installArrow();
    for (bool drag : {false, true}) {
        SCOPED_TRACE(drag);
        view_->setVectorTool(kShape, 58);
        vlEvent down = mouse(20, 20, true, true);
        view_->onMouseDown(down);
        vlEvent up = mouse(drag ? 40 : 20, 20, true, true);
        view_->onMouseMove(up);
        const int presses = arrow->calls[kPhasePress];
        view_->reselectAfterCreate(up, kPhaseRelease, 58);
        EXPECT_EQ(arrow->calls[kPhasePress], presses + (drag ? 0 : 1));
        if (!drag) {
            EXPECT_EQ(view_->vectorTool(), kArrow);
            EXPECT_EQ(arrow->lastSubTool, 42);
            EXPECT_FALSE(arrow->lastShift);
            EXPECT_FALSE(arrow->lastAlt);
        }
        view_->onMouseUp(up);
    }
}

// Trace gives each selected object a copy of its material showing the picture, projected flat
// where the picture lies: the placement's translation in percent of the picture's size. Each
// object gets its own material, image file and image map; one undo level for the command.
TEST_F(VectorViewTest, TraceProjectsThePictureOntoEachSelectedObject) {
    char folder[] = "/tmp/ff_trace_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = makePicture(folder, 400, 100);
    view_->setTracingImage(path.c_str(), true, false, true);
    // Fitted to 200 x 50 units, then moved to (50, 20).
    Matrix4 placement = view_->tracingPlacement();
    placement(3, 0) = 50.0;
    placement(3, 1) = 20.0;
    view_->setTracingPlacement(placement);
    ObjectX* first = addObject("first", {square(0, 0, 10)});
    ObjectX* second = addObject("second", {square(30, 0, 10)});
    const int materials = scene_->materialCount();
    const int maps = scene_->imageMapCount();
    const int levels = undoLevels();
    ASSERT_TRUE(view_->applyTracingImageMaterial());
    EXPECT_EQ(undoLevels(), levels + 1);
    EXPECT_EQ(scene_->materialCount(), materials + 2);
    // One map of the picture for both, no background's: every layer of a picture shows it
    // through one map once saved and opened again, and a map of each letter's own was dropped by
    // the save after that.
    EXPECT_EQ(scene_->imageMapCount(), maps + 1);
    ASSERT_NE(scene_->findMaterial("Trace Material.1"), nullptr);
    // The picture keeps one file, which an opened project would merge a copy into.
    int files = 0;
    for (int i = 0; i < scene_->imageFileCount(); ++i) {
        const auto* file = dynamic_cast<const ImageFile*>(scene_->imageFile(i));
        files += file != nullptr && std::string(file->path().c_str()) == path ? 1 : 0;
    }
    EXPECT_EQ(files, 1);
    ASSERT_NE(scene_->findImageMap("Trace ImageMap.1"), nullptr);
    std::vector<std::string> names;
    for (ObjectX* object : {first, second}) {
        SCOPED_TRACE(object->name());
        auto* stack = dynamic_cast<MaterialStack*>(object->materialStack(0, true));
        ASSERT_NE(stack, nullptr);
        const MaterialStackItem* item = stack->item(0);
        ASSERT_NE(item, nullptr);
        names.emplace_back(item->materialName());
        EXPECT_EQ(item->mappingStyle, kMappingPlanarZ);
        EXPECT_TRUE(item->applySpread);
        EXPECT_EQ(item->tilingStyle, kTilingRepeat);
        EXPECT_EQ(item->applyWidth, 400.0);
        EXPECT_EQ(item->applyHeight, 100.0);
        const Vector3 moved = item->transform().translate();
        EXPECT_NEAR(moved.x, 12.5, 1e-9);  // 50 units of 400 pixels
        EXPECT_NEAR(moved.y, 20.0, 1e-9);  // 20 units of 100 pixels
        EXPECT_NEAR(item->transform().scale().x, 0.5, 1e-9);
        // The material reaches the picture through a map and file of its own, apart from the
        // view's.
        int w = 0;
        int h = 0;
        ASSERT_TRUE(item->imageSize(w, h, 0));
        EXPECT_EQ(w, 400);
        EXPECT_EQ(h, 100);
        auto* drawn = dynamic_cast<MaterialStack*>(object->drawMaterialStack(0, true));
        ASSERT_NE(drawn, nullptr);
        EXPECT_STREQ(drawn->item(0)->materialName(), item->materialName());
        EXPECT_EQ(drawn->item(0)->mappingStyle, kMappingPlanarZ);
    }
    // Each copy's colour layer names the picture by its path, which is all a saved project keeps
    // of it (a layer saved with no path shows nothing once opened again), and shows the traced
    // map.
    for (const char* material : {"Trace Material.1", names.back().c_str()}) {
        SCOPED_TRACE(material);
        auto* copy = dynamic_cast<MaterialX*>(scene_->findMaterial(material));
        ASSERT_NE(copy, nullptr);
        ASSERT_GT(copy->colorChannel(0).layerCount(), 0);
        auto* layer = dynamic_cast<ShaderImage*>(copy->colorChannel(0).layerAt(0)->rgbShader());
        ASSERT_NE(layer, nullptr);
        EXPECT_STREQ(layer->path().c_str(), path.c_str());
        ASSERT_NE(layer->imageMap(), nullptr);
        EXPECT_STREQ(layer->imageMap()->name(), "Trace ImageMap.1");
    }
    // Both objects share the default style, so its stack names the second copy; the first copy
    // is still in the scene under its own name.
    EXPECT_NE(names.back(), "Trace Material.1");
    EXPECT_NE(scene_->findMaterial(names.back().c_str()), nullptr);
    // Traced again, the letters show the picture through the same map.
    const int traced = scene_->imageMapCount();
    ASSERT_TRUE(view_->applyTracingImageMaterial());
    EXPECT_EQ(scene_->imageMapCount(), traced);
    std::filesystem::remove_all(folder);
}

// Undo takes a Trace back whole: the material and its projection live in the object's style,
// which the level must hold besides the object. Redo traces the object again.
TEST_F(VectorViewTest, UndoAndRedoOfTraceReachTheStyle) {
    char folder[] = "/tmp/ff_trace_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = makePicture(folder, 40, 30);
    view_->setTracingImage(path.c_str(), true, false, true);
    new ObjectXStyle(scene_, "ownStyle", ObjectXStyle::kAllParts);
    ObjectX* object = addObject("traced", {square(0, 0, 10)});
    object->setStyle("ownStyle");
    const auto top = [object]() -> MaterialStackItem* {
        auto* stack = dynamic_cast<MaterialStack*>(object->materialStack(0, true));
        return stack != nullptr ? stack->item(0) : nullptr;
    };
    ASSERT_NE(top(), nullptr);
    const std::string material = top()->materialName();
    const int mapping = top()->mappingStyle;
    ASSERT_NE(mapping, kMappingPlanarZ);
    ASSERT_TRUE(view_->applyTracingImageMaterial());
    ASSERT_STREQ(top()->materialName(), "Trace Material.1");
    ASSERT_GE(undoProject(manager_), 0);
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->materialName(), material);
    EXPECT_EQ(top()->mappingStyle, mapping);
    ASSERT_GE(redoProject(manager_), 0);
    ASSERT_NE(top(), nullptr);
    EXPECT_STREQ(top()->materialName(), "Trace Material.1");
    EXPECT_EQ(top()->mappingStyle, kMappingPlanarZ);
    EXPECT_NE(scene_->findMaterial("Trace Material.1"), nullptr);
    std::filesystem::remove_all(folder);
}

// Trace refuses without a selection, a shown picture or a loaded one, changing nothing; the
// view's "." key then explains what it needs.
TEST_F(VectorViewTest, TraceRefusesWithoutSelectionOrPicture) {
    char folder[] = "/tmp/ff_trace_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = makePicture(folder, 40, 30);
    const struct {
        const char* what;
        bool selected;
        const char* picture;
        bool shown;
    } cases[] = {{"nothing selected", false, "picture", true},
                 {"picture hidden", true, "picture", false},
                 {"no picture", true, nullptr, true},
                 {"file not found", true, "/nonexistent/trace.png", true}};
    ObjectX* object = addObject("traced", {square(0, 0, 10)});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scene_->clearSelection(false);
        if (c.selected) scene_->addToSelection(object, false, false, false);
        const char* picture = c.picture;
        if (picture != nullptr && std::string(picture) == "picture") picture = path.c_str();
        view_->setTracingImage(picture, c.shown, false, true);
        const int materials = scene_->materialCount();
        const int levels = undoLevels();
        EXPECT_FALSE(view_->applyTracingImageMaterial());
        EXPECT_EQ(scene_->materialCount(), materials);
        EXPECT_EQ(undoLevels(), levels);
        ff_test::alerts().clear();
        vlEvent dot;
        dot.key = '.';
        dot.typed = true;
        view_->onKeyDown(dot);
        ASSERT_EQ(ff_test::alerts().size(), 1u);
        EXPECT_EQ(ff_test::alerts()[0],
                  "Make sure you have a background image loaded in the Object Drawing Panel.\r\r"
                  "Then select outlines in the drawing window and try again.");
    }
    std::filesystem::remove_all(folder);
}

}  // namespace lumi_scene_view_vector_test
