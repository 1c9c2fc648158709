#include "app/vector/vector_drawing_tools.h"

#include "app/vector/arrow_tool.h"
#include "app/vector/frame_double_click.h"
#include "app/vector/text_corner_tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/views/tool_numbers.h"
#include "core/alert_message.h"
#include "exchange/lumi_object_manager.h"
#include "objects/object_x.h"
#include "objects/profile_i.h"
#include "project/lumi_scene_manager.h"
#include "project/project_undo.h"
#include "scene/camera_x.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "scene/undo_history.h"
#include "tests/geometry/curve_builders.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/started_program.h"
#include "timeline/timeline_rows.h"
#include "timeline/track_manager.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_event.h"

namespace vector_drawing_tools_test {

using namespace tool_numbers;

// A program scene seen through an orthographic camera 100 units wide in a 100 x 100 view: one
// unit a pixel, world (0, 0) at pixel (50, 50), y up. The view has the drawing tools.
class DrawingToolsTest : public ::testing::Test {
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
        for (int tool : {kPen, kPencil, kShape})
            view_->setToolHandler(tool, makeVectorDrawingTool(tool));
    }
    void TearDown() override {
        view_.reset();
        setSceneManager(nullptr);
        setAlertMessageHandler(nullptr);
    }

    ObjectX* addObject(const char* name, const std::vector<CompositeCurve2>& shapes) {
        const std::string face = std::string(name) + "-face";
        auto* profile = new ProfileI(scene_, face.c_str());
        profile->profilePort()->setOutline(curve_builders::outlineOf(shapes));
        auto* object = new ObjectX(scene_, name);
        object->setFace(face.c_str());
        object->setStyle("defaultObjXStyle");
        scene_->addToSelection(object, false, false, false);
        return object;
    }
    int undoLevels() const {
        const UndoHistory* history = scene_->existingUndoHistory();
        return history != nullptr ? history->position() : 0;
    }
    // What Ctrl+Z does.
    void undo() { undoProject(manager_); }
    // World (x, y) as a view pixel.
    static vlPoint pixel(double x, double y) {
        return vlPoint(static_cast<int32_t>(50 + x), static_cast<int32_t>(50 - y));
    }
    vlEvent at(double x, double y, bool shift = false, bool alt = false, bool control = false) {
        vlEvent e;
        e.point = pixel(x, y);
        e.shift = shift;
        e.alt = alt;
        e.control = control;
        return e;
    }
    void click(double x, double y) {
        vlEvent e = at(x, y);
        view_->onMouseDown(e);
        view_->onMouseUp(e);
    }
    void drag(Vector2 from, Vector2 to, bool shift = false, bool alt = false,
              bool control = false) {
        vlEvent down = at(from.x, from.y, shift, alt, control);
        view_->onMouseDown(down);
        vlEvent half = at((from.x + to.x) / 2, (from.y + to.y) / 2, shift, alt, control);
        view_->onMouseMove(half);
        vlEvent end = at(to.x, to.y, shift, alt, control);
        view_->onMouseMove(end);
        view_->onMouseUp(end);
    }
    // The outline of the newest object of the scene.
    InputProfile2* newestOutline() {
        for (int i = scene_->objectCount() - 1; i >= 0; --i) {
            auto* object = dynamic_cast<ObjectX*>(scene_->object(i));
            if (object != nullptr && object->outlineProfile() != nullptr) {
                return object->outlineProfile()->outline();
            }
        }
        return nullptr;
    }

    LumiSceneManager manager_;
    SceneX* scene_ = nullptr;
    std::unique_ptr<LumiSceneViewVector> view_;
};

// Anchors at distinct places (joined curve ends repeat one).
int anchorCount(const CompositeCurve2& shape) {
    std::vector<Vector2> seen;
    for (const Curve2& c : shape.baseCurves) {
        for (const CurvePoint2& p : c.points) {
            if (p.pType != CurvePoint2::ANCHOR) continue;
            bool known = false;
            for (const Vector2& q : seen)
                known = known || (std::fabs(q.x - p.x) < 1e-9 && std::fabs(q.y - p.y) < 1e-9);
            if (!known) seen.push_back(p.position());
        }
    }
    return static_cast<int>(seen.size());
}

TEST_F(DrawingToolsTest, PenClicksMakeAnObjectAndTheFirstAnchorClosesIt) {
    view_->setVectorTool(kPen, 45);
    const int objectsBefore = scene_->objectCount();
    click(-20, -20);
    click(20, -20);
    click(0, 20);
    EXPECT_EQ(scene_->objectCount(), objectsBefore + 1);
    InputProfile2* outline = newestOutline();
    ASSERT_NE(outline, nullptr);
    ASSERT_EQ(outline->shapes.count(), 1);
    CompositeCurve2& shape = outline->shapes[0];
    EXPECT_FALSE(shape.isClosed());
    ASSERT_NE(shape.firstAnchor(), nullptr);
    ASSERT_NE(shape.lastAnchor(), nullptr);
    EXPECT_DOUBLE_EQ(shape.lastAnchor()->x, 0.0);
    EXPECT_DOUBLE_EQ(shape.lastAnchor()->y, 20.0);
    EXPECT_EQ(anchorCount(shape), 3);

    click(-20, -20);
    ASSERT_EQ(outline->shapes.count(), 1);
    shape.updateLinks();
    EXPECT_TRUE(shape.isClosed());
    EXPECT_EQ(anchorCount(shape), 3);
}

TEST_F(DrawingToolsTest, PenClickOnAnotherPointAddsNothing) {
    view_->setVectorTool(kPen, 45);
    click(-20, -20);
    click(20, -20);
    InputProfile2* outline = newestOutline();
    ASSERT_NE(outline, nullptr);
    const int before = anchorCount(outline->shapes[0]);
    click(20, -20);  // the last anchor: selected for dragging, nothing appended
    EXPECT_EQ(anchorCount(outline->shapes[0]), before);
    EXPECT_FALSE(outline->shapes[0].isClosed());
}

struct ShapeCase {
    const char* name;
    int subTool;
    bool alt, control;
    double width, height, x, y;
    ShapePreset after;
};

TEST_F(DrawingToolsTest, ShapeDragDrawsIntoTheSelectedOutlineAndUndoesInOneStep) {
    const ShapeCase cases[] = {
        {"rectangle", 56, false, false, 10, 5, -5, 2.5, ShapePreset::CUSTOM},
        {"Alt", 56, true, false, 20, 10, 0, 0, ShapePreset::CUSTOM},
        {"Alt+Ctrl", 56, true, true, 20, 10, -10, 5, ShapePreset::CUSTOM},
        {"circle", 58, false, false, 10, 10, -5, 5, ShapePreset::CUSTOM},
        {"star", 61, false, false, 10, 5, -5, 2.5, ShapePreset::STAR},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A first drag with nothing selected makes the object the case draws into.
        view_->clearSelection(false);
        scene_->clearSelection(false);
        view_->setVectorTool(kShape, 56);
        drag({30, 30}, {40, 40});
        ASSERT_EQ(view_->selectedProfiles().count(), 1);
        Profile* target = view_->selectedProfiles()[0];
        const int levels = undoLevels();
        const int objects = scene_->objectCount();
        view_->setVectorTool(kShape, c.subTool);
        drag({0, 0}, {-10, 5}, false, c.alt, c.control);
        EXPECT_EQ(scene_->objectCount(), objects) << "drawn into the selected outline";
        InputProfile2& outline = *target->outline();
        ASSERT_EQ(outline.shapes.count(), 2);
        const CompositeCurve2& drawn = outline.shapes[1];
        EXPECT_DOUBLE_EQ(drawn.shapeWidth, c.width);
        EXPECT_DOUBLE_EQ(drawn.shapeHeight, c.height);
        EXPECT_DOUBLE_EQ(drawn.shapeX, c.x);
        EXPECT_DOUBLE_EQ(drawn.shapeY, c.y);
        EXPECT_EQ(drawn.shapeType, c.after);
        EXPECT_EQ(outline.shapes[0].selected, 0);
        if (c.after == ShapePreset::STAR) {
            EXPECT_EQ(drawn.presetParams[0], 5);
            EXPECT_TRUE(view_->frame().parametersShown);
        } else {
            EXPECT_FALSE(view_->selectedPoints().isEmpty());
            for (CurvePoint2* p : view_->selectedPoints())
                EXPECT_NE(p->selected, 0);
        }
        ASSERT_EQ(view_->selectedShapes().count(), 1);
        EXPECT_EQ(view_->selectedShapes()[0], &outline.shapes[1]);
        EXPECT_EQ(view_->vectorTool(), kShape);
        // One snapshot for the whole gesture; one undo takes the shape away.
        EXPECT_EQ(undoLevels(), levels + 1);
        view_->clearSelection(false);
        undo();
        InputProfile2* restored = newestOutline();
        ASSERT_NE(restored, nullptr);
        EXPECT_EQ(restored->shapes.count(), 1);
    }
}

TEST_F(DrawingToolsTest, ShapeTakesAnyMoveAsADrag) {
    ObjectX* object = addObject("a", {});
    view_->selectedProfiles().append(object->outlineProfile());
    view_->setVectorTool(kShape, 56);
    vlEvent down = at(0, 0);
    view_->onMouseDown(down);
    vlEvent move = at(2, -1);  // 2 pixels: below the view's drag threshold
    view_->onMouseMove(move);
    view_->onMouseUp(move);
    InputProfile2& outline = *object->outlineProfile()->outline();
    ASSERT_EQ(outline.shapes.count(), 1);
    EXPECT_DOUBLE_EQ(outline.shapes[0].shapeWidth, 2);
    EXPECT_DOUBLE_EQ(outline.shapes[0].shapeHeight, 1);
}

// The new object takes the gesture's only undo level (the object manager's).
TEST_F(DrawingToolsTest, ShapeWithoutASelectedOutlineDrawsIntoANewObject) {
    view_->setVectorTool(kShape, 58);
    const int objects = scene_->objectCount();
    const int levels = undoLevels();
    drag({0, 0}, {-10, 5});
    ASSERT_EQ(scene_->objectCount(), objects + 1);
    EXPECT_EQ(undoLevels(), levels + 1);
    InputProfile2* outline = newestOutline();
    ASSERT_NE(outline, nullptr);
    ASSERT_EQ(outline->shapes.count(), 1);
    EXPECT_EQ(outline->shapes[0].shapeType, ShapePreset::CUSTOM);
    EXPECT_DOUBLE_EQ(outline->shapes[0].shapeWidth, 10);
    ASSERT_EQ(view_->selectedProfiles().count(), 1);
    EXPECT_EQ(view_->selectedProfiles()[0]->outline(), outline);
}

// The program's object manager keeps the objects on tracks, as the application sets it up.
class TrackedDrawingTest : public DrawingToolsTest {
  protected:
    void SetUp() override {
        DrawingToolsTest::SetUp();
        tracks_.setSceneSource([this] { return scene_; });
        tracks_.setTimelineControl(&rows_);
        objectManager()->setTrackManager(&tracks_);
    }
    void TearDown() override {
        objectManager()->setTrackManager(nullptr);
        tracks_.setTimelineControl(nullptr);
        DrawingToolsTest::TearDown();
    }
    LumiMultiTrackControl rows_;
    LumiTrackManager tracks_;
};

// One Ctrl+Z takes away both the drawn shape and the object made for it; redo brings them back.
TEST_F(TrackedDrawingTest, OneUndoRemovesTheShapeAndTheObjectMadeForIt) {
    // The second shape is drawn away from the first, which the redo brought back.
    const struct {
        int subTool;
        double x;
    } cases[] = {{56, -20}, {58, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subTool);
        view_->rebuildProfileList();
        view_->rebuildSelectionLists();
        view_->clearSelection(false);
        scene_->clearSelection(true);
        view_->setVectorTool(kShape, c.subTool);
        const int objects = scene_->objectCount();
        drag({c.x, 0}, {c.x - 10, 5});
        // The new object, and the node of its new track.
        ASSERT_EQ(scene_->objectCount(), objects + 2);
        InputProfile2* drawn = newestOutline();
        ASSERT_NE(drawn, nullptr);
        ASSERT_EQ(drawn->shapes.count(), 1);
        std::string made;
        for (int i = objects; i < scene_->objectCount(); ++i) {
            if (dynamic_cast<ObjectX*>(scene_->object(i)) != nullptr)
                made = scene_->object(i)->name();
        }
        ASSERT_FALSE(made.empty());
        EXPECT_EQ(undoProject(manager_), kUndoResultContent);
        EXPECT_EQ(scene_->objectCount(), objects);
        EXPECT_EQ(scene_->findObject(made.c_str()), nullptr);
        // What the timeline's and the drawing panel's refresh after an undo do.
        tracks_.rebuildTimeline();
        view_->rebuildProfileList();
        view_->rebuildSelectionLists();
        EXPECT_TRUE(view_->selectedProfiles().isEmpty());

        EXPECT_EQ(redoProject(manager_), kUndoResultContent);
        tracks_.rebuildTimeline();
        ASSERT_EQ(scene_->objectCount(), objects + 2);
        auto* again = dynamic_cast<ObjectX*>(scene_->findObject(made.c_str()));
        ASSERT_NE(again, nullptr);
        ASSERT_NE(again->outlineProfile(), nullptr);
        EXPECT_EQ(again->outlineProfile()->outline()->shapes.count(), 1);
    }
}

TEST_F(DrawingToolsTest, PencilDragAddsOneFittedShapeWithOneSnapshot) {
    ObjectX* object = addObject("a", {});
    view_->selectedProfiles().append(object->outlineProfile());
    view_->setVectorTool(kPencil, 50);
    const int levels = undoLevels();
    vlEvent down = at(-30, 0);
    view_->onMouseDown(down);
    for (int i = 0; i <= 60; ++i) {
        vlEvent move = at(-30 + i, 10.0 * std::sin(i * 0.1));
        view_->onMouseMove(move);
    }
    vlEvent up = at(30, 0);
    view_->onMouseUp(up);
    InputProfile2& outline = *object->outlineProfile()->outline();
    ASSERT_EQ(outline.shapes.count(), 1);
    EXPECT_FALSE(outline.shapes[0].baseCurves.isEmpty());
    EXPECT_EQ(outline.shapes[0].selected, 1);
    EXPECT_EQ(undoLevels(), levels + 1);
}

// A shelf that keeps the Pencil and reports its tightness control.
class PencilShelf : public VectorToolShelf {
  public:
    int tool() const override { return kPencil; }
    int subTool() const override { return 50; }
    bool selectTool(int, int, bool) override { return true; }
    void setCursor(int, int) override {}
    int pencilTightness() const override { return tightness; }
    int tightness = 50;
};

// The Pencil reads the shelf's tightness at the release: a tight stroke keeps more anchors than a
// loose one of the same drag.
TEST_F(DrawingToolsTest, PencilTakesTheShelfsTightness) {
    PencilShelf shelf;
    view_->setToolShelf(&shelf);
    int anchors[2] = {0, 0};
    const int settings[2] = {0, 100};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(settings[k]);
        ObjectX* object = addObject(k == 0 ? "loose" : "tight", {});
        view_->clearSelection(false);
        view_->selectedProfiles().append(object->outlineProfile());
        view_->setVectorTool(kPencil, 50);
        shelf.tightness = settings[k];
        vlEvent down = at(-40, 0);
        view_->onMouseDown(down);
        for (int i = 0; i <= 80; ++i) {
            vlEvent move = at(-40 + i, 20.0 * std::sin(i * 0.15));
            view_->onMouseMove(move);
        }
        vlEvent up = at(40, 0);
        view_->onMouseUp(up);
        const InputProfile2& outline = *object->outlineProfile()->outline();
        ASSERT_EQ(outline.shapes.count(), 1);
        anchors[k] = anchorCount(outline.shapes[0]);
    }
    view_->setToolShelf(nullptr);
    EXPECT_LT(anchors[0], anchors[1]);
}

TEST_F(DrawingToolsTest, BevelEditorWithoutProfilesRefusesWithTheAlert) {
    view_->setBevelEditor(true);
    view_->setShownProfiles(DynArray<Profile*>(), DynArray<Object*>());
    view_->setVectorTool(kShape, 56);
    drag({0, 0}, {-10, 5});
    ASSERT_EQ(ff_test::alerts().size(), 1u);
    EXPECT_EQ(ff_test::alerts()[0], kNoEditableObjectsText);
}

// Answers the Transform dialog with a move of (3, 4), a turn of 90 degrees and a scale of 2 on x,
// and records which parts it offered.
class AnsweringDialog : public TransformDialogRunner {
  public:
    bool run(const char*, vlRect&, NodeTransform& values, TransformOffer offer) override {
        offers.push_back(offer);
        values.setTranslate(3, 4, 0);
        values.setRotate(0, 0, 90);
        values.setScale(2, 1, 1);
        return accept;
    }
    bool accept = true;
    std::vector<TransformOffer> offers;
};

class FrameDoubleClickTest : public DrawingToolsTest {
  protected:
    void SetUp() override {
        DrawingToolsTest::SetUp();
        setTransformDialogRunner(&dialog);
        object = addObject("a", {curve_builders::square(-10, -10, 20)});
        view_->rebuildProfileList();
        view_->setVectorTool(kArrow, 43);
        selectAll();
    }
    void TearDown() override {
        setTransformDialogRunner(nullptr);
        DrawingToolsTest::TearDown();
    }
    void selectAll() {
        view_->clearSelection(false);
        CompositeCurve2& shape = object->outlineProfile()->outline()->shapes[0];
        shape.selected = 1;
        shape.selectAllPoints(nullptr, true);
        view_->rebuildSelectionLists();
        view_->updateSelectionFrame(true);
    }
    // The hit test's answer for a double-click on a frame part.
    // The double-click's first click comes before it: a new press, a new undo snapshot.
    void hitFramePart(int kind) {
        vlEvent first = at(-49, 49);
        view_->onMouseDown(first);
        view_->onMouseUp(first);
        selectAll();
        view_->clearHit();
        view_->hit().kind = kind;
    }
    Vector2 firstAnchor() {
        return object->outlineProfile()->outline()->shapes[0].firstAnchor()->position();
    }

    AnsweringDialog dialog;
    ObjectX* object = nullptr;
    NumericTransform numeric;
};

TEST_F(FrameDoubleClickTest, FramePartChoosesWhatTheDialogOffers) {
    ASSERT_TRUE(view_->frame().shown);
    struct Case {
        int kind;
        bool opens, move, rotate, scale;
    };
    const Case cases[] = {{kHitMove, true, true, true, true},
                          {kHitCornerMaxXMaxY, true, false, false, true},
                          {kHitPivot, true, true, false, false},
                          {kHitRotate, true, false, true, false},
                          {kHitNone, false, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        selectAll();
        hitFramePart(c.kind);
        const size_t before = dialog.offers.size();
        const int levels = undoLevels();
        EXPECT_EQ(transformFrameNumerically(*view_, numeric), c.opens);
        ASSERT_EQ(dialog.offers.size() - before, c.opens ? 1u : 0u);
        EXPECT_EQ(undoLevels() - levels, c.opens ? 1 : 0);
        if (!c.opens) continue;
        EXPECT_EQ(dialog.offers.back().move, c.move);
        EXPECT_EQ(dialog.offers.back().rotate, c.rotate);
        EXPECT_EQ(dialog.offers.back().scale, c.scale);
    }
}

TEST_F(FrameDoubleClickTest, AcceptedMoveMovesThePointsAndCancelChangesNothing) {
    hitFramePart(kHitPivot);
    const Vector2 before = firstAnchor();
    const Vector3 pivot = view_->frame().pivot;
    ASSERT_TRUE(transformFrameNumerically(*view_, numeric));
    EXPECT_NEAR(firstAnchor().x, before.x + 3, 1e-9);
    EXPECT_NEAR(firstAnchor().y, before.y + 4, 1e-9);
    EXPECT_NEAR(view_->frame().pivot.x, pivot.x + 3, 1e-9);

    dialog.accept = false;
    selectAll();
    hitFramePart(kHitMove);
    const int levels = undoLevels();
    const Vector2 moved = firstAnchor();
    EXPECT_FALSE(transformFrameNumerically(*view_, numeric));
    EXPECT_EQ(undoLevels(), levels);
    EXPECT_EQ(firstAnchor().x, moved.x);
    EXPECT_EQ(firstAnchor().y, moved.y);
}

// Double-clicks reach the view as the toolkit sends them: a click, then the double-click in place
// of the second press, then its release; the real Arrow tool handles the clicks.
class ViewDoubleClickTest : public FrameDoubleClickTest {
  protected:
    void SetUp() override {
        FrameDoubleClickTest::SetUp();
        view_->setToolHandler(kArrow, makeVectorDrawingTool(kArrow));
    }
    void doubleClick(vlPoint point) {
        vlEvent e;
        e.point = point;
        view_->onMouseDown(e);
        view_->onMouseUp(e);
        view_->onDoubleClick(e);
        view_->onMouseUp(e);
    }
};

// The square spans (-10, -10) to (10, 10) with its pivot at the centre; the rotation handle hangs
// above the top edge. Each accepted dialog is one undo level; a cancelled one none.
TEST_F(ViewDoubleClickTest, FramePartUnderThePointerChoosesTheDialog) {
    struct Case {
        const char* where;
        vlPoint point;
        bool opens, move, rotate, scale;
    };
    const Case cases[] = {{"inside", pixel(-5, 9), true, true, true, true},
                          {"corner", pixel(10, 10), true, false, false, true},
                          {"pivot", pixel(0, 0), true, true, false, false},
                          {"rotation handle", pixel(0, 22), true, false, true, false},
                          {"elsewhere", pixel(40, -40), false, false, false, false}};
    const InputProfile2 square = *object->outlineProfile()->outline();
    for (const bool accept : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.where) + (accept ? " accepted" : " cancelled"));
            dialog.accept = accept;
            view_->clearSelection(false);
            *object->outlineProfile()->outline() = square;
            selectAll();
            const size_t offered = dialog.offers.size();
            const Vector2 before = firstAnchor();
            const int levels = undoLevels();
            doubleClick(c.point);
            ASSERT_EQ(dialog.offers.size() - offered, c.opens ? 1u : 0u);
            EXPECT_EQ(undoLevels() - levels, c.opens && accept ? 1 : 0);
            const bool moved = std::fabs(firstAnchor().x - before.x) > 1e-9 ||
                               std::fabs(firstAnchor().y - before.y) > 1e-9;
            EXPECT_EQ(moved, c.opens && accept);
            if (!c.opens) continue;
            EXPECT_EQ(dialog.offers.back().move, c.move);
            EXPECT_EQ(dialog.offers.back().rotate, c.rotate);
            EXPECT_EQ(dialog.offers.back().scale, c.scale);
        }
    }
}

// A refused double-click (the zoom tool) acts as a plain release and opens nothing.
TEST_F(ViewDoubleClickTest, ZoomToolOpensNoDialog) {
    view_->setVectorTool(kZoom, 0);
    vlEvent e;
    e.point = pixel(5, -5);
    EXPECT_FALSE(view_->onDoubleClick(e));
    EXPECT_TRUE(dialog.offers.empty());
}

class ArrowToolTest : public DrawingToolsTest {
  protected:
    void SetUp() override {
        DrawingToolsTest::SetUp();
        view_->setToolHandler(kArrow, makeVectorDrawingTool(kArrow));
    }
    void TearDown() override {
        setModalDialogHook(nullptr);
        DrawingToolsTest::TearDown();
    }
    // An object whose outline is one open polyline (-20,-20) (20,-20) (20,20).
    InputProfile2& openPolyline() {
        object = addObject(
            "open",
            {curve_builders::shapeOf({curve_builders::linear({{-20, -20}, {20, -20}, {20, 20}})})});
        view_->rebuildProfileList();
        return *object->outlineProfile()->outline();
    }
    ObjectX* object = nullptr;
};

TEST_F(ArrowToolTest, DraggingAPointMovesItWithOneSnapshot) {
    InputProfile2& outline = openPolyline();
    view_->setVectorTool(kArrow, 44);
    const int levels = undoLevels();
    drag({20, -20}, {26, -12});
    const Curve2& c = outline.shapes[0].baseCurves[0];
    bool found = false;
    for (const CurvePoint2& p : c.points)
        found = found || (p.x == 26 && p.y == -12);
    EXPECT_TRUE(found);
    EXPECT_EQ(undoLevels(), levels + 1);
}

// A rubber band only selects: with each of the Arrow's sub-tools it takes no undo level, whether
// it catches the outline or nothing (it took a level that Undo gave back unchanged).
TEST_F(ArrowToolTest, ARubberBandSelectsWithoutAnUndoLevel) {
    openPolyline();
    const struct {
        int subTool;
        Vector2 from, to;
        bool catches;
    } cases[] = {
        {42, {-45, 45}, {45, -45}, true},
        {43, {-45, 45}, {45, -45}, true},
        {42, {-45, 45}, {-30, 30}, false},
        {44, {-45, 45}, {-30, 30}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("sub-tool " + std::to_string(c.subTool) + (c.catches ? "" : ", nothing"));
        view_->setVectorTool(kArrow, c.subTool);
        view_->clearSelection(false);
        const int levels = undoLevels();
        drag(c.from, c.to);
        EXPECT_EQ(!view_->selectedShapes().isEmpty() || !view_->selectedPoints().isEmpty(),
                  c.catches);
        EXPECT_EQ(undoLevels(), levels);
    }
}

// Dropping the last anchor on the first asks to close; only a pressed "Close Curve" closes, an
// alert that could not be shown (-1) declines.
TEST_F(ArrowToolTest, ClosingAsksAndOnlyConsentCloses) {
    struct Case {
        int answer;  // 0: no answer hook, the alert cannot be shown
        bool closed;
    };
    for (const Case c : {Case{0, false}, Case{2, false}, Case{1, true}}) {
        SCOPED_TRACE(c.answer);
        int asked = 0;
        if (c.answer != 0) {
            setModalDialogHook([&asked, &c](vlModalDialog& dialog) {
                ++asked;
                dialog.press(c.answer);
            });
        } else {
            setModalDialogHook(nullptr);
        }
        InputProfile2& outline = openPolyline();
        view_->setVectorTool(kArrow, 44);
        // The last anchor dropped 2 pixels from the first.
        drag({20, 20}, {-18, -20});
        CompositeCurve2& shape = outline.shapes[0];
        shape.updateLinks();
        EXPECT_EQ(shape.isClosed(), c.closed);
        EXPECT_EQ(asked, c.answer != 0 ? 1 : 0);
        scene_->clearSelection(false);
        view_->clearSelection(false);
    }
}

// A drawing pen pressed on a selected outline of the other kind asks first: "Yes" converts the
// outline in one undo level and keeps the anchors where they are, "No" leaves it and takes the
// pen of its kind. On its own kind the pen asks nothing.
TEST_F(ArrowToolTest, PenAsksToConvertAnOutlineOfTheOtherKind) {
    struct Case {
        int pen;
        bool automatic;  // the outline's kind before the press
        int answer;
        const char* asked;  // none: no question
        bool automaticAfter;
        int penAfter;
        int levels;
    };
    const Case cases[] = {
        {45, true, 1, kAutoToBezierQuestion, false, 45, 1},
        {45, true, 2, kAutoToBezierQuestion, true, 49, 0},
        {49, false, 1, kBezierToAutoQuestion, true, 49, 1},
        {49, false, 2, kBezierToAutoQuestion, false, 45, 0},
        {49, true, 1, nullptr, true, 49, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pen << " answer " << c.answer);
        std::vector<std::string> asked;
        setModalDialogHook([&](vlModalDialog& dialog) {
            asked.push_back(dialog.itemText(11));
            dialog.press(c.answer);
        });
        InputProfile2& outline = openPolyline();
        object->outlineProfile()->setAutoHandle(c.automatic);
        outline.shapes[0].selected = 1;
        std::vector<Vector2> anchors;
        for (const Curve2& curve : outline.shapes[0].baseCurves)
            for (const CurvePoint2& p : curve.points)
                if (p.pType == CurvePoint2::ANCHOR) anchors.push_back(p.position());
        view_->setVectorTool(kPen, c.pen);
        const int levels = undoLevels();
        click(0, -20);  // on the curve between two anchors
        if (c.asked == nullptr) {
            EXPECT_TRUE(asked.empty());
        } else {
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0], c.asked);
            EXPECT_EQ(outline.autoHandle != 0, c.automaticAfter);
            EXPECT_EQ(view_->vectorTool(), kPen);
            EXPECT_EQ(view_->vectorSubTool(), c.penAfter);
            EXPECT_EQ(undoLevels(), levels + c.levels);
            size_t k = 0;
            for (const Curve2& curve : outline.shapes[0].baseCurves) {
                for (const CurvePoint2& p : curve.points) {
                    if (p.pType != CurvePoint2::ANCHOR || k >= anchors.size()) continue;
                    EXPECT_NEAR(p.x, anchors[k].x, 1e-9);
                    EXPECT_NEAR(p.y, anchors[k].y, 1e-9);
                    ++k;
                }
            }
            EXPECT_EQ(k, anchors.size());
        }
        if (c.levels == 1) {
            undo();
            EXPECT_EQ(object->outlineProfile()->outline()->autoHandle != 0, c.automatic);
        }
        scene_->clearSelection(false);
        view_->clearSelection(false);
        deleteSceneMember(object);
        view_->rebuildProfileList();
    }
}

TEST_F(ArrowToolTest, CurveSelectPressOnAShapeMovesItWithTheFrame) {
    InputProfile2& outline = openPolyline();
    view_->setVectorTool(kArrow, 43);
    drag({0, -20}, {10, -15});
    const CurvePoint2* first = outline.shapes[0].firstAnchor();
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->x, -10, 1e-9);
    EXPECT_NEAR(first->y, -15, 1e-9);
    EXPECT_EQ(outline.shapes[0].selected, 1);
}

// The frame round an object selected at object level is made again when the shelf turns to the
// point sub-tool: with no point selected there is none, and a press on an anchor inside where it
// stood drags that anchor alone, in one undo level (the frame kept from the object level named no
// points, so the drag moved nothing and took a level).
TEST_F(ArrowToolTest, TheFrameFollowsTheSubToolSoAnAnchorInsideItDrags) {
    // The last anchor stands inside the object's frame, away from its handles and pivot.
    object = addObject("hook", {curve_builders::shapeOf({curve_builders::linear(
                                   {{-20, -20}, {20, -20}, {20, 20}, {-10, 10}})})});
    view_->rebuildProfileList();
    InputProfile2& outline = *object->outlineProfile()->outline();
    // Selected as a command selects it (Convert Text To Outlines): the object, not its points.
    view_->setVectorTool(kArrow, 42);
    scene_->addToSelection(object, false, false, false);
    view_->updateSelectionFrame(true);
    ASSERT_TRUE(view_->frame().shown) << "no frame round the selected object";
    view_->setVectorTool(kArrow, 44);
    view_->toolChanged(true, false);
    const int levels = undoLevels();
    // To a place clear of the lines the anchors snap to.
    drag({-10, 10}, {-7, 13});
    bool found = false;
    for (const CurvePoint2& p : outline.shapes[0].baseCurves[0].points)
        found = found || (p.x == -7 && p.y == 13);
    EXPECT_TRUE(found) << "the anchor did not follow the drag";
    const CurvePoint2* first = outline.shapes[0].firstAnchor();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->position(), (Vector2{-20, -20})) << "the whole outline moved";
    EXPECT_EQ(undoLevels(), levels + 1);
}

// Gives the Text tool one square of text outline at the click.
class SquareText : public TextOutlineSource {
  public:
    bool textOutlines(double x, double y, DynArray<CompositeCurve2>& out) override {
        out.append(curve_builders::square(x, y, 4));
        return true;
    }
};

TEST_F(ArrowToolTest, TextOutlinesGoIntoTheOneSelectedOutline) {
    SquareText text;
    setTextOutlineSource(&text);
    view_->setToolHandler(kText, makeVectorDrawingTool(kText));
    view_->setVectorTool(kText, 65);
    struct Case {
        int selected;
        const char* alert;
        int shapesAdded;
    };
    const Case cases[] = {
        {0, kTextNoObjectText, 0}, {2, kTextTooManyObjectsText, 0}, {1, nullptr, 1}};
    ObjectX* a = addObject("a", {curve_builders::square(-40, -40, 5)});
    ObjectX* b = addObject("b", {curve_builders::square(30, 30, 5)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        ff_test::alerts().clear();
        view_->clearSelection(false);
        if (c.selected >= 1) view_->selectedProfiles().append(a->outlineProfile());
        if (c.selected >= 2) view_->selectedProfiles().append(b->outlineProfile());
        const int before = a->outlineProfile()->outline()->shapes.count();
        click(0, 0);
        if (c.alert != nullptr) {
            ASSERT_EQ(ff_test::alerts().size(), 1u);
            EXPECT_EQ(ff_test::alerts()[0], c.alert);
        } else {
            EXPECT_TRUE(ff_test::alerts().empty());
        }
        InputProfile2& outline = *a->outlineProfile()->outline();
        EXPECT_EQ(outline.shapes.count() - before, c.shapesAdded);
        if (c.shapesAdded > 0) {
            EXPECT_EQ(outline.shapes.fromEnd(0)->selected, 1);
            ASSERT_EQ(view_->selectedShapes().count(), 1);
            EXPECT_EQ(view_->selectedShapes()[0], outline.shapes.fromEnd(0));
        }
    }
    setTextOutlineSource(nullptr);
}

TEST_F(ArrowToolTest, CornerDragSetsTheRadiusAndAClickAppliesItAgain) {
    InputProfile2& outline = openPolyline();
    view_->setToolHandler(kCorner, makeVectorDrawingTool(kCorner));
    view_->setVectorTool(kCorner, 53);
    // Press the middle anchor, drag 10 units away: a round corner of radius 10.
    drag({20, -20}, {20, -10});
    const CurvePoint2* middle = nullptr;
    for (const CurvePoint2& p : outline.shapes[0].baseCurves[0].points) {
        if (p.x == 20 && p.y == -20) middle = &p;
    }
    ASSERT_NE(middle, nullptr) << "the corner drag leaves the anchor in place";
    EXPECT_EQ(middle->pCornerType, CurvePoint2::ROUND);
    EXPECT_DOUBLE_EQ(middle->pCornerRadius, 10.0);
    // Dragged back to within 5 pixels of the anchor: no corner.
    for (Vector2 p : {Vector2{20, -20}, Vector2{20, -14}, Vector2{20, -17}}) {
        vlEvent e = at(p.x, p.y);
        if (p.y == -20) {
            view_->onMouseDown(e);
        } else {
            view_->onMouseMove(e);
        }
    }
    vlEvent up = at(20, -17);
    view_->onMouseUp(up);
    EXPECT_EQ(middle->pCornerType, CurvePoint2::NONE);
    EXPECT_EQ(middle->pCornerRadius, 0.0);
    // A radius of 8, then a click on the first anchor gives it that radius.
    drag({20, -20}, {28, -20});
    EXPECT_DOUBLE_EQ(middle->pCornerRadius, 8.0);
    click(-20, -20);
    const CurvePoint2* first = nullptr;
    for (const CurvePoint2& p : outline.shapes[0].baseCurves[0].points) {
        if (p.x == -20 && p.y == -20) first = &p;
    }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->pCornerType, CurvePoint2::ROUND);
    EXPECT_DOUBLE_EQ(first->pCornerRadius, 8.0);
}

// A double-click with the Pen on the last anchor of the open shape closes it; with the Arrow's
// point selection on a middle anchor of the selected shape it deletes that anchor.
TEST_F(ArrowToolTest, DoubleClickClosesWithThePenAndDeletesWithTheArrow) {
    NumericTransform numeric;
    view_->setVectorTool(kPen, 45);
    click(-30, 30);
    click(0, 40);
    click(30, 30);
    InputProfile2* outline = newestOutline();
    ASSERT_NE(outline, nullptr);
    view_->hitTest(pixel(30, 30));
    EXPECT_TRUE(editByDoubleClick(*view_, numeric));
    outline->shapes[0].updateLinks();
    EXPECT_TRUE(outline->shapes[0].isClosed());

    InputProfile2& open = openPolyline();
    view_->clearSelection(false);
    open.shapes[0].selected = 1;
    view_->selectedProfiles().append(object->outlineProfile());
    view_->rebuildSelectionLists();
    view_->setVectorTool(kArrow, 44);
    vlEvent first = at(20, -20);
    view_->onMouseDown(first);  // the double-click's first click
    view_->onMouseUp(first);
    open.shapes[0].selected = 1;
    view_->hitTest(pixel(20, -20));
    const int levels = undoLevels();
    EXPECT_TRUE(editByDoubleClick(*view_, numeric));
    EXPECT_EQ(anchorCount(open.shapes[0]), 2);
    EXPECT_EQ(undoLevels(), levels + 1);
}

TEST_F(ArrowToolTest, AltDragOfTheFrameMovesACopy) {
    InputProfile2& outline = openPolyline();
    view_->setVectorTool(kArrow, 43);
    drag({0, -20}, {10, -15}, false, true);
    ASSERT_EQ(outline.shapes.count(), 2);
    EXPECT_NEAR(outline.shapes[0].firstAnchor()->x, -20, 1e-9);
    EXPECT_NEAR(outline.shapes[1].firstAnchor()->x, -10, 1e-9);
    EXPECT_NEAR(outline.shapes[1].firstAnchor()->y, -15, 1e-9);
    EXPECT_TRUE(view_->repeatAvailable());
}

// Each of the frame's eight handles scales the selection away from the opposite corner or edge:
// dragged outwards, the frame grows on that side only.
TEST_F(ArrowToolTest, FrameHandlesGrowTheirOwnSide) {
    struct Case {
        const char* handle;
        Vector2 from, to;
        double xMin, xMax, yMin, yMax;  // the outline's bounds after the drag
    };
    const Case cases[] = {
        {"min x, max y", {-20, 20}, {-26, 26}, -26, 20, -20, 26},
        {"max x, max y", {20, 20}, {26, 26}, -20, 26, -20, 26},
        {"min x, min y", {-20, -20}, {-26, -26}, -26, 20, -26, 20},
        {"max x, min y", {20, -20}, {26, -26}, -20, 26, -26, 20},
        {"max y", {0, 20}, {0, 26}, -20, 20, -20, 26},
        {"max x", {20, 0}, {26, 0}, -20, 26, -20, 20},
        {"min x", {-20, 0}, {-26, 0}, -26, 20, -20, 20},
        {"min y", {0, -20}, {0, -26}, -20, 20, -26, 20},
    };
    InputProfile2& outline = openPolyline();
    const InputProfile2 start = outline;
    view_->setVectorTool(kArrow, 43);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handle);
        object->outlineProfile()->profilePort()->setOutline(start);
        scene_->clearSelection(false);
        view_->clearSelection(false);
        view_->rebuildProfileList();
        view_->updateSelectionFrame(true);
        click(0, -20);  // selects the curve: its frame is the square -20 .. 20
        ASSERT_TRUE(view_->frame().shown);
        drag(c.from, c.to);
        InputProfile2& now = *object->outlineProfile()->outline();
        double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
        for (const Curve2& curve : now.shapes[0].baseCurves) {
            for (const CurvePoint2& p : curve.points) {
                lo[0] = std::min(lo[0], p.x);
                hi[0] = std::max(hi[0], p.x);
                lo[1] = std::min(lo[1], p.y);
                hi[1] = std::max(hi[1], p.y);
            }
        }
        EXPECT_NEAR(lo[0], c.xMin, 1e-9);
        EXPECT_NEAR(hi[0], c.xMax, 1e-9);
        EXPECT_NEAR(lo[1], c.yMin, 1e-9);
        EXPECT_NEAR(hi[1], c.yMax, 1e-9);
    }
}

// Duplicate right after a copy-drag repeats the drag's step on a new copy, one undo level each
// time and as often as asked; after any click in between it copies in place instead.
TEST_F(ArrowToolTest, DuplicateRepeatsTheCopyDragUntilSomethingElseIsDone) {
    InputProfile2& outline = openPolyline();
    view_->setVectorTool(kArrow, 43);
    drag({0, -20}, {10, -15}, false, true);
    ASSERT_EQ(outline.shapes.count(), 2);
    for (int copy = 2; copy <= 3; ++copy) {
        SCOPED_TRACE(copy);
        const int levels = undoLevels();
        ASSERT_TRUE(view_->duplicate());
        EXPECT_EQ(undoLevels(), levels + 1);
        ASSERT_EQ(outline.shapes.count(), copy + 1);
        EXPECT_NEAR(outline.shapes[copy].firstAnchor()->x, -20 + 10 * copy, 1e-9);
        EXPECT_NEAR(outline.shapes[copy].firstAnchor()->y, -20 + 5 * copy, 1e-9);
        // The copy alone is the selection; the one before it stays where it was.
        EXPECT_EQ(outline.shapes[copy].selected, 1);
        EXPECT_EQ(outline.shapes[copy - 1].selected, 0);
        EXPECT_NEAR(outline.shapes[copy - 1].firstAnchor()->x, -20 + 10 * (copy - 1), 1e-9);
        EXPECT_TRUE(view_->repeatAvailable());
    }
    click(10, -5);  // on the last copy: it stays the selection
    EXPECT_FALSE(view_->repeatAvailable());
    const int shapes = outline.shapes.count();
    ASSERT_TRUE(view_->duplicate());
    ASSERT_EQ(outline.shapes.count(), shapes + 1);
    EXPECT_NEAR(outline.shapes[shapes].firstAnchor()->x,
                outline.shapes[shapes - 1].firstAnchor()->x, 1e-9);
}

// A rubber band over one end anchor: at curve level only the shape it caught is selected, at
// object level its whole outline; the other object stays unselected, and a band over empty space
// lets go of everything.
TEST_F(ArrowToolTest, RubberBandSelectsCaughtShapesOrWholeOutlines) {
    using curve_builders::square;
    ObjectX* a = addObject("a", {square(-40, -40, 10), square(-40, 20, 10)});
    ObjectX* b = addObject("b", {square(20, 20, 10)});
    view_->rebuildProfileList();
    InputProfile2& first = *a->outlineProfile()->outline();
    InputProfile2& other = *b->outlineProfile()->outline();
    struct Case {
        int subTool;
        bool secondShapeOfA;
    };
    for (const Case c : {Case{43, false}, Case{42, true}}) {
        SCOPED_TRACE(c.subTool);
        view_->setVectorTool(kArrow, c.subTool);
        scene_->clearSelection(true);
        view_->clearSelection(false);
        drag({-45, -45}, {-36, -36});
        EXPECT_EQ(first.shapes[0].selected, 1);
        EXPECT_EQ(first.shapes[1].selected != 0, c.secondShapeOfA);
        EXPECT_EQ(other.shapes[0].selected, 0);
        ASSERT_EQ(view_->selectedProfiles().count(), 1);
        EXPECT_EQ(view_->selectedProfiles()[0], a->outlineProfile());
        EXPECT_TRUE(scene_->isSelected(a));
        EXPECT_FALSE(scene_->isSelected(b));

        drag({0, -45}, {10, -30});
        EXPECT_TRUE(view_->selectedShapes().isEmpty());
        EXPECT_EQ(first.shapes[0].selected, 0);
        EXPECT_EQ(first.shapes[1].selected, 0);
    }
}

// A Control-drag on an anchor of an outline with automatic handles sets the anchor's tightness
// from the drag turned by -45 degrees (100 pixels a unit), snapping to 0 below 0.05; the anchor
// stays where it is and the press takes one undo level.
TEST_F(ArrowToolTest, ControlDragOnAnAnchorSetsItsTightness) {
    struct Case {
        Vector2 by;  // world units, one pixel each
        double tightness;
    };
    const double t0 = CurvePoint2::kDefaultTightness;
    const Case cases[] = {{{30, 30}, t0 + 60 / std::sqrt(2.0) * 0.01},
                          {{-20, -20}, t0 - 40 / std::sqrt(2.0) * 0.01},
                          {{-21, -21}, 0.0},
                          {{30, -30}, t0}};
    InputProfile2& outline = openPolyline();
    outline.autoHandle = 1;
    view_->setVectorTool(kArrow, 44);
    // The anchors at (20, -20): where the drag starts, and where it must stay.
    const auto middle = [&outline] {
        std::vector<CurvePoint2*> found;
        for (Curve2& curve : outline.shapes[0].baseCurves) {
            for (CurvePoint2& p : curve.points) {
                if (p.pType == CurvePoint2::ANCHOR && p.x == 20 && p.y == -20) found.push_back(&p);
            }
        }
        return found;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.by.x);
        for (CurvePoint2* p : middle())
            p->pPointTightness = t0;
        click(-45, 45);  // lets go of the last case's anchor and its frame
        const int levels = undoLevels();
        drag({20, -20}, {20 + c.by.x, -20 + c.by.y}, false, false, true);
        const std::vector<CurvePoint2*> after = middle();
        ASSERT_FALSE(after.empty());
        for (const CurvePoint2* p : after)
            EXPECT_NEAR(p->pPointTightness, c.tightness, 1e-9);
        EXPECT_EQ(undoLevels(), levels + 1);
        EXPECT_TRUE(ff_test::alerts().empty());
    }
}

// A dragged anchor that comes within 5 pixels of (0, 0) or (0, 100) lands on it.
TEST_F(ArrowToolTest, DraggedAnchorSnapsOntoTheBevelEndPoints) {
    struct Case {
        Vector2 to, landed;
    };
    const Case cases[] = {{{3, -2}, {0, 0}}, {{-4, 45}, {-4, 45}}, {{10, 10}, {10, 10}}};
    InputProfile2& outline = openPolyline();
    view_->setVectorTool(kArrow, 44);
    Vector2 from{20, -20};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to.x);
        click(-45, 45);
        drag(from, c.to);
        bool found = false;
        for (const CurvePoint2& p : outline.shapes[0].baseCurves[0].points) {
            found =
                found || (std::fabs(p.x - c.landed.x) < 1e-9 && std::fabs(p.y - c.landed.y) < 1e-9);
        }
        EXPECT_TRUE(found);
        from = c.landed;
    }
}

// A smooth joint at (0, 0): handle (-10, 0) before it, (10, 0) after it. Dragging the handle after
// it turns the pair about the anchor, keeping the other handle's length; after an Alt-press the
// other handle stays where it is.
TEST_F(ArrowToolTest, HandleDragsTurnSmoothPairsAndAltBreaksThem) {
    using curve_builders::cubic;
    for (bool alt : {false, true}) {
        SCOPED_TRACE(alt);
        scene_->clearSelection(false);
        object = addObject(alt ? "broken" : "smooth",
                           {curve_builders::shapeOf({cubic({-30, 0}, {-20, 0}, {-10, 0}, {0, 0}),
                                                     cubic({0, 0}, {10, 0}, {20, 10}, {30, 10})})});
        view_->rebuildProfileList();
        InputProfile2& outline = *object->outlineProfile()->outline();
        view_->clearSelection(false);
        outline.shapes[0].selected = 1;
        view_->selectedProfiles().append(object->outlineProfile());
        view_->rebuildSelectionLists();
        view_->setVectorTool(kArrow, 44);
        drag({10, 0}, {0, 10}, false, alt);
        const CurvePoint2& before = outline.shapes[0].baseCurves[0].points[2];
        const CurvePoint2& after = outline.shapes[0].baseCurves[1].points[1];
        const CurvePoint2& anchor = outline.shapes[0].baseCurves[1].points[0];
        EXPECT_NEAR(after.x, 0, 1e-9);
        EXPECT_NEAR(after.y, 10, 1e-9);
        EXPECT_NEAR(anchor.x, 0, 1e-9);
        EXPECT_NEAR(anchor.y, 0, 1e-9);
        EXPECT_NEAR(before.x, alt ? -10 : 0, 1e-9);
        EXPECT_NEAR(before.y, alt ? 0 : -10, 1e-9);
    }
}

// PenSubtract deletes the anchor under the press, one undo level; PenAdd puts a new one on the
// curve under the press.
TEST_F(ArrowToolTest, PenSubtractAndPenAddChangeTheAnchors) {
    InputProfile2& outline = openPolyline();
    view_->clearSelection(false);
    outline.shapes[0].selected = 1;
    view_->selectedProfiles().append(object->outlineProfile());
    view_->rebuildSelectionLists();
    view_->setVectorTool(kPen, 46);
    click(0, -20);
    EXPECT_EQ(anchorCount(outline.shapes[0]), 4);
    view_->setVectorTool(kPen, 47);
    const int levels = undoLevels();
    click(20, -20);
    EXPECT_EQ(anchorCount(outline.shapes[0]), 3);
    EXPECT_EQ(undoLevels(), levels + 1);
}

// A Shape click without a drag selects the curve under the pointer and leaves the Shape tool in
// force; nothing is drawn.
TEST_F(ArrowToolTest, ShapeClickSelectsTheCurveUnderThePointer) {
    InputProfile2& outline = openPolyline();
    view_->clearSelection(false);
    view_->setVectorTool(kShape, 56);
    click(0, -20);
    EXPECT_EQ(outline.shapes.count(), 1);
    EXPECT_EQ(outline.shapes[0].selected, 1);
    EXPECT_EQ(view_->vectorTool(), kShape);
    EXPECT_EQ(view_->vectorSubTool(), 56);
}

// After placing an anchor, a drag of the Bezier pen pulls its handles: the incoming one mirrors
// the pointer about the anchor, which stays.
TEST_F(DrawingToolsTest, BezierPenDragPullsTheNewAnchorsHandles) {
    view_->setVectorTool(kPen, 45);
    click(-20, -20);
    drag({20, -20}, {30, -10});
    InputProfile2* outline = newestOutline();
    ASSERT_NE(outline, nullptr);
    const CompositeCurve2& shape = outline->shapes[0];
    EXPECT_EQ(anchorCount(shape), 2);
    bool anchorStays = false, mirrored = false;
    for (const Curve2& c : shape.baseCurves) {
        for (const CurvePoint2& p : c.points) {
            anchorStays =
                anchorStays || (p.pType == CurvePoint2::ANCHOR && p.x == 20 && p.y == -20);
            mirrored = mirrored || (p.pType != CurvePoint2::ANCHOR && std::fabs(p.x - 10) < 1e-9 &&
                                    std::fabs(p.y + 30) < 1e-9);
        }
    }
    EXPECT_TRUE(anchorStays);
    EXPECT_TRUE(mirrored);
}

}  // namespace vector_drawing_tools_test
