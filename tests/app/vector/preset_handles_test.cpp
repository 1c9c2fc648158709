// The handle group of selected preset shapes in the drawing view: its parameter handles, the
// group's own drag and the convert button, driven through the Arrow tool with synthetic mouse
// events and the undo depth as the oracle.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/vector/lumi_scene_view_vector.h"
#include "app/vector/vector_drawing_tools.h"
#include "app/views/tool_numbers.h"
#include "core/alert_message.h"
#include "objects/object_x.h"
#include "objects/profile_i.h"
#include "objects/profile_t.h"
#include "project/lumi_scene_manager.h"
#include "render/gl/selection_marks.h"
#include "scene/camera_x.h"
#include "scene/default_scene.h"
#include "scene/render_view.h"
#include "scene/scene_x.h"
#include "scene/undo_history.h"
#include "tests/geometry/curve_builders.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/started_program.h"
#include "toolkit/vl_event.h"

namespace preset_handles_test {

using namespace tool_numbers;

// A 600 x 600 view of an orthographic camera 600 units wide: one unit a pixel, world (0, 0) at
// pixel (300, 300), y up. One selected STAR (5 points, valley 0.5) centred at (-180, 100),
// 40 x 40, at curve level, so the handle group hangs from the frame's corner (-160, 120).
class PresetHandlesTest : public ::testing::Test {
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
        camera->setOrthoWidth(600.0);
        camera->setAspect(1.0);
        camera->setMode(CameraMode::lookAt);
        camera->setEye(Vector3{0.0, 0.0, 100.0});
        camera->setTarget(Vector3{0.0, 0.0, 0.0});
        camera->setClip(1.0, 1000.0);
        view_ =
            std::make_unique<LumiSceneViewVector>(vlRect(0, 0, 600, 600), nullptr, 7, "drawCam");
        view_->setToolHandler(kArrow, makeVectorDrawingTool(kArrow));
        view_->setVectorTool(kArrow, 43);
    }
    void TearDown() override {
        view_.reset();
        setSceneManager(nullptr);
        setAlertMessageHandler(nullptr);
    }

    static CompositeCurve2 star(double x, double y) {
        CompositeCurve2 shape;
        shape.shapeType = ShapePreset::STAR;
        shape.shapeX = x;
        shape.shapeY = y;
        shape.shapeWidth = 40.0;
        shape.shapeHeight = 40.0;
        shape.presetParams[0] = 5.0;
        shape.presetParams[1] = 0.5;
        shape.rebuildShape();
        return shape;
    }
    // The object's outline holds the shapes, all selected.
    InputProfile2& addSelected(const std::vector<CompositeCurve2>& shapes) {
        auto* profile = new ProfileI(scene_, "face");
        profile->profilePort()->setOutline(curve_builders::outlineOf(shapes));
        object_ = new ObjectX(scene_, "stars");
        object_->setFace("face");
        object_->setStyle("defaultObjXStyle");
        scene_->addToSelection(object_, false, false, false);
        InputProfile2& outline = *object_->outlineProfile()->outline();
        for (CompositeCurve2& shape : outline.shapes)
            shape.selected = 1;
        view_->updateSelectionFrame(true);
        return outline;
    }
    // The outline's first shape a fresh selected star again.
    void reset(InputProfile2& outline) {
        outline.shapes[0] = star(-180, 100);
        outline.shapes[0].selected = 1;
        view_->updateSelectionFrame(true);
    }
    int undoLevels() const {
        const UndoHistory* history = scene_->existingUndoHistory();
        return history != nullptr ? history->position() : 0;
    }
    static vlPoint pixel(const Vector3& world) {
        return vlPoint(static_cast<int32_t>(std::lround(300 + world.x)),
                       static_cast<int32_t>(std::lround(300 - world.y)));
    }
    // Where the drawing puts slider k's knob (or, with a fraction, that place on its bar).
    Vector3 knob(int k, double fraction = -1.0) {
        view_->syncEditingView();
        const RenderView& rv = view_->renderView();
        const Vector3 p = sliderPoint(k, rv, fraction < 0.0 ? rv.sliderValues[k] : fraction, false);
        return Vector3{p.x + rv.panelOffsetX, p.y + rv.panelOffsetY, 0.0};
    }
    // The convert button's corner: the caption corner of the row after the last slider.
    Vector3 buttonCorner(int lastSlider) {
        view_->syncEditingView();
        const RenderView& rv = view_->renderView();
        const Vector3 p = sliderPoint(lastSlider + 1, rv, 0.0, true);
        return Vector3{p.x + rv.panelOffsetX, p.y + rv.panelOffsetY, 0.0};
    }
    void press(const vlPoint& at) {
        vlEvent e;
        e.point = at;
        view_->onMouseDown(e);
    }
    void dragTo(const vlPoint& to, bool release = true) {
        vlEvent e;
        e.point = to;
        view_->onMouseMove(e);
        if (release) view_->onMouseUp(e);
    }
    void click(const vlPoint& at) {
        press(at);
        dragTo(at);
    }

    LumiSceneManager manager_;
    SceneX* scene_ = nullptr;
    ObjectX* object_ = nullptr;
    std::unique_ptr<LumiSceneViewVector> view_;
};

int pointCount(const CompositeCurve2& shape) {
    int n = 0;
    for (const Curve2& curve : shape.baseCurves)
        n += curve.points.count();
    return n;
}

// Each parameter handle follows the pointer: 150 pixels across the whole range, stopping at 0
// and 1; the shape is rebuilt from the new value (the point count changes the curves) and the
// drag is one undo level.
TEST_F(PresetHandlesTest, ParameterHandleDragSetsTheParameter) {
    const struct {
        int slider;  // 1 to 4
        int dx;      // pixels right
        double expected;
    } cases[] = {
        {2, 30, 0.7}, {2, -30, 0.3}, {2, 300, 1.0},           {2, -200, 0.0},
        {3, 75, 0.5}, {4, 15, 0.1},  {1, 75, 2.0 / 35 + 0.5}, {1, -150, 0.0},
    };
    InputProfile2& outline = addSelected({star(-180, 100)});
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "slider " << c.slider << " by " << c.dx);
        reset(outline);
        ASSERT_TRUE(view_->frame().parametersShown);
        double before[kPresetParamCount];
        outline.shapes[0].getPresetSliders(before, nullptr);
        const int points = pointCount(outline.shapes[0]);
        const int levels = undoLevels();
        const Vector3 from = knob(c.slider);
        press(pixel(from));
        EXPECT_EQ(view_->hit().kind, kHitPresetParam1 + c.slider - 1);
        dragTo(pixel(Vector3{from.x + c.dx, from.y + 3, 0.0}));
        CompositeCurve2& shape = outline.shapes[0];
        EXPECT_EQ(shape.shapeType, ShapePreset::STAR);
        double after[kPresetParamCount];
        shape.getPresetSliders(after, nullptr);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(after[i], i == c.slider - 1 ? c.expected : before[i], 1e-9) << i;
        }
        // The frame's handles show the new value; the other parameters kept theirs.
        EXPECT_NEAR(view_->frame().parameters[c.slider - 1], c.expected, 1e-9);
        EXPECT_EQ(undoLevels(), levels + 1);
        if (c.slider == 1 && c.dx > 0) {
            EXPECT_GT(pointCount(shape), points);  // more star points
        }
    }
}

// Two selected stars: a handle drag sets the parameter of both; a star and a gear show no
// handle group, so a press there is no handle.
TEST_F(PresetHandlesTest, HandleDragEditsEverySelectedShapeOfTheSamePreset) {
    InputProfile2& outline = addSelected({star(-180, 100), star(-180, 40)});
    ASSERT_TRUE(view_->frame().parametersShown);
    const Vector3 from = knob(2);
    press(pixel(from));
    dragTo(pixel(Vector3{from.x + 45, from.y, 0.0}));
    for (int s = 0; s < 2; ++s) {
        double values[kPresetParamCount];
        outline.shapes[s].getPresetSliders(values, nullptr);
        EXPECT_NEAR(values[1], 0.8, 1e-9) << s;
    }
    CompositeCurve2 gear;
    gear.shapeType = ShapePreset::GEAR;
    gear.shapeX = 50.0;
    gear.shapeY = 50.0;
    gear.shapeWidth = 20.0;
    gear.shapeHeight = 20.0;
    gear.presetParams[0] = 8.0;
    gear.rebuildShape();
    gear.selected = 1;
    outline.shapes.append(gear);
    view_->updateSelectionFrame(true);
    EXPECT_FALSE(view_->frame().parametersShown);
    view_->syncEditingView();
    EXPECT_EQ(view_->renderView().showConvertToPaths, 0);
    EXPECT_EQ(view_->renderView().sliderValues[1], -1.0);
}

// The parts of the group by hit kind; dragging the title strip moves the group in whole pixels,
// at most 100 right and 50 up or down, and the handles are found at their new places.
TEST_F(PresetHandlesTest, GroupPartsAndItsMove) {
    addSelected({star(-180, 100)});
    const RenderView& rv = view_->renderView();
    view_->syncEditingView();
    const std::vector<PanelBox> boxes = panelBoxes(rv);
    const Vector3 strip{(boxes[0].from.x + boxes[0].to.x) / 2,
                        (boxes[0].from.y + boxes[0].to.y) / 2, 0.0};
    const Vector3 body{boxes[2].to.x - 4, boxes[2].to.y + 4, 0.0};  // low right corner inside
    const Vector3 corner = buttonCorner(4);
    const struct {
        const char* what;
        Vector3 at;
        int kind;
    } parts[] = {
        {"title strip", strip, kHitPresetGroup},
        {"first knob", knob(1), kHitPresetParam1},
        {"fourth knob", knob(4), kHitPresetParam1 + 3},
        {"convert button", Vector3{corner.x + 8, corner.y + 10, 0.0}, kHitPresetConvert},
        {"body", body, kHitPresetArea},
        {"outside the group", Vector3{boxes[2].to.x + 30, strip.y, 0.0}, kHitNone},
    };
    for (const auto& part : parts) {
        SCOPED_TRACE(part.what);
        view_->hitTest(pixel(part.at));
        EXPECT_EQ(view_->hit().kind, part.kind);
    }
    // The press outside let go of the frame.
    view_->updateSelectionFrame(false);
    const struct {
        int dx, dy;  // pixels, y up
        int offsetX, offsetY;
    } moves[] = {{20, 10, 20, 10}, {300, 80, 100, 50}, {-40, -90, 0, -50}};
    for (const auto& m : moves) {
        SCOPED_TRACE(testing::Message() << m.dx << "," << m.dy);
        view_->frame().handleOffsetX = 0;
        view_->frame().handleOffsetY = 0;
        const int levels = undoLevels();
        const Vector3 grip = Vector3{strip.x, strip.y, 0.0};
        press(pixel(grip));
        ASSERT_EQ(view_->hit().kind, kHitPresetGroup);
        dragTo(pixel(Vector3{grip.x + m.dx, grip.y + m.dy, 0.0}));
        EXPECT_EQ(view_->frame().handleOffsetX, m.offsetX);
        EXPECT_EQ(view_->frame().handleOffsetY, m.offsetY);
        EXPECT_EQ(undoLevels(), levels);  // nothing of the scene changed
        // The knobs went with the group.
        view_->hitTest(pixel(knob(2)));
        EXPECT_EQ(view_->hit().kind, kHitPresetParam1 + 1);
    }
}

// A click on the convert button turns the preset into a plain outline with all its points
// selected, one undo level; a press that leaves the button before the release converts nothing.
TEST_F(PresetHandlesTest, ConvertButtonMakesAPlainOutline) {
    InputProfile2& outline = addSelected({star(-180, 100)});
    for (bool leave : {true, false}) {
        SCOPED_TRACE(leave ? "left the button" : "released on it");
        reset(outline);
        const Vector3 corner = buttonCorner(4);
        const Vector3 on{corner.x + 8, corner.y + 10, 0.0};
        const int levels = undoLevels();
        press(pixel(on));
        ASSERT_EQ(view_->hit().kind, kHitPresetConvert);
        EXPECT_TRUE(view_->frame().buttonArmed);
        if (leave) {
            dragTo(pixel(Vector3{on.x + 60, on.y - 40, 0.0}));
            EXPECT_EQ(outline.shapes[0].shapeType, ShapePreset::STAR);
            EXPECT_TRUE(view_->frame().parametersShown);
        } else {
            dragTo(pixel(on));
            CompositeCurve2& shape = outline.shapes[0];
            EXPECT_EQ(shape.shapeType, ShapePreset::CUSTOM);
            EXPECT_FALSE(view_->frame().parametersShown);
            EXPECT_EQ(undoLevels(), levels + 1);
            int points = 0;
            for (const Curve2& curve : shape.baseCurves) {
                for (const CurvePoint2& p : curve.points) {
                    EXPECT_EQ(p.selected, 1);
                    ++points;
                }
            }
            EXPECT_GT(points, 10);
        }
        EXPECT_FALSE(view_->frame().buttonArmed);
    }
}

}  // namespace preset_handles_test
