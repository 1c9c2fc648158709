// Both vector views in their stand-in host window on a real X server, driven by xdotool: the Pen
// draws and closes an outline, arrow keys nudge it, and a drag in the bevel view reshapes the
// style's bevel and the object's mesh.

#include "app/vector/vector_views_host.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>

#include "app/vector/bevel_editor_host.h"
#include "app/views/library_scene.h"
#include "app/views/tool_numbers.h"
#include "core/alert_message.h"
#include "geometry/curve_point2.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/profile_i.h"
#include "platform/window/native_window.h"
#include "project/lumi_scene_manager.h"
#include "render/gl/gl_context_family.h"
#include "scene/camera_x.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "scene/undo_history.h"
#include "tests/geometry/curve_builders.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/started_program.h"
#include "tests/support/vector_views_scene.h"
#include "tests/toolkit/x11/xvfb_fixture.h"
#include "toolkit/vl_event.h"

namespace vector_views_host_x11_test {

using namespace tool_numbers;
using namespace vector_views_scene;

XvfbEnvironment* gServer = xvfbEnvironment();

std::string xid(const vlWindow& w) {
    return std::to_string(plat::nativeWindowId(w.handle()));
}

// The window's pixels as a PNG to look at.
void saveShot(const vlWindow& window, int width, int height, const std::string& name) {
    pumpFor(200);
    int x = 0;
    int y = 0;
    plat::screenPosition(window.handle(), &x, &y);
    plat::Surface shot(1, 1);
    ASSERT_TRUE(plat::captureScreen(x, y, width, height, &shot));
    // Named per process: test programs of two builds may run at once.
    const std::string stem = "/tmp/" + name + "_" + std::to_string(getpid());
    const std::string ppm = stem + ".ppm";
    {
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n" << width << " " << height << "\n255\n";
        for (int py = 0; py < height; ++py) {
            for (int px = 0; px < width; ++px) {
                const plat::Rgb c = shot.pixel(px, py);
                out << static_cast<char>(c.r) << static_cast<char>(c.g) << static_cast<char>(c.b);
            }
        }
    }
    EXPECT_EQ(runTool("convert " + ppm + " " + stem + ".png"), 0);
}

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

// The host is 400 x 400; the drawing camera shows 400 units across, so world (x, y) is pixel
// (200 + x, 200 - y). The bevel view is the inset at the bottom right.
TEST(VectorViewsHostWindow, PenNudgeAndBevelDrag) {
    ASSERT_NO_FATAL_FAILURE(startRecordingAlerts());
    LumiSceneManager manager;
    openDefaultProject(manager);
    // A failed check ends the test early: the program's slots must not keep the test's objects.
    struct Released {
        ~Released() {
            setSceneManager(nullptr);
            setAlertMessageHandler(nullptr);
        }
    } released;
    SceneX* scene = manager.scene();
    orthoCamera(scene, VectorViewsHost::kDrawingCamera, 400.0, 0.0, 0.0);
    orthoCamera(scene, LumiSceneViewProfile::kCameraName, 200.0, 0.0, 50.0);
    auto* bevel = new ProfileI(scene, "test bevel");
    bevel->profilePort()->setOutline(curve_builders::outlineOf(
        {curve_builders::shapeOf({curve_builders::linear({{0, 0}, {10, 50}, {0, 100}})})}));
    RememberingShelf shelf;
    QuietHost quiet;
    {
        VectorViewsHost host(vlRect(0, 0, 400, 400), &shelf);
        ASSERT_EQ(host.createViews(), 0);
        ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(host.handle()); }));
        LumiSceneViewVector& drawing = *host.drawingView();
        LumiSceneViewProfile& profile = *host.profileView();
        profile.editor().setHost(&quiet);
        pumpFor(200);
        const std::string dw = xid(drawing);

        // The window takes the keyboard as a window manager gives it: the server's focus may
        // still be where an earlier window of this process left it.
        ASSERT_EQ(runTool("xdotool windowfocus --sync " + xid(host)), 0);
        // P chooses the Bezier pen; three clicks make an object with three anchors.
        ASSERT_EQ(runTool("xdotool mousemove --window " + dw + " 100 100"), 0);
        pumpFor(100);
        ASSERT_EQ(runTool("xdotool key p"), 0);
        ASSERT_TRUE(pumpUntil([&] { return shelf.tool() == kPen; }));
        EXPECT_EQ(shelf.subTool(), 45);
        const int objectsBefore = scene->objectCount();
        for (const char* at : {"60 160", "160 160", "110 60"}) {
            ASSERT_EQ(runTool("xdotool mousemove --window " + dw + " " + at + " click 1"), 0);
            pumpFor(150);
        }
        ASSERT_EQ(scene->objectCount(), objectsBefore + 1);
        auto* object = dynamic_cast<ObjectX*>(scene->object(scene->objectCount() - 1));
        ASSERT_NE(object, nullptr);
        ASSERT_NE(object->outlineProfile(), nullptr);
        InputProfile2* outline = object->outlineProfile()->outline();
        ASSERT_EQ(outline->shapes.count(), 1);
        EXPECT_FALSE(outline->shapes[0].isClosed());
        EXPECT_EQ(anchorCount(outline->shapes[0]), 3);
        // A click on the first anchor closes the outline.
        ASSERT_EQ(runTool("xdotool mousemove --window " + dw + " 60 160 click 1"), 0);
        pumpFor(200);
        ASSERT_EQ(outline->shapes.count(), 1);
        outline->shapes[0].updateLinks();
        EXPECT_TRUE(outline->shapes[0].isClosed());
        EXPECT_EQ(anchorCount(outline->shapes[0]), 3);
        saveShot(host, 400, 400, "ff_vector_host_pen");

        // O chooses whole curves; a click on the outline's bottom edge selects it, and the arrow
        // keys move it by 1, with Shift 10, with Alt 0.1.
        ASSERT_EQ(runTool("xdotool key o"), 0);
        ASSERT_TRUE(pumpUntil([&] { return shelf.tool() == kArrow && shelf.subTool() == 43; }));
        ASSERT_EQ(runTool("xdotool mousemove --window " + dw + " 110 160 click 1"), 0);
        pumpFor(200);
        ASSERT_GT(drawing.selectedShapes().count(), 0);
        const struct {
            const char* keys;
            double dy;
        } nudges[] = {{"Up", 1.0}, {"shift+Up", 10.0}, {"alt+Up", 0.1}};
        for (const auto& n : nudges) {
            SCOPED_TRACE(n.keys);
            const double y = outline->shapes[0].firstAnchor()->y;
            ASSERT_EQ(runTool(std::string("xdotool key ") + n.keys), 0);
            pumpFor(200);
            EXPECT_NEAR(outline->shapes[0].firstAnchor()->y - y, n.dy, 1e-9);
        }

        // The object's style bevels with the test bevel; a drag of its middle anchor in the
        // bevel view reshapes the bevel and the object's mesh.
        ObjectXStyle* style = object->style();
        ASSERT_NE(style, nullptr);
        style->setPerimProfile("test bevel");
        host.run(PanelStep::setStyle, 0);
        ASSERT_TRUE(profile.showsBevelCopies());
        Box3 meshBefore;
        object->boundsAtQuality(meshBefore, 1);
        Profile* copy = profile.editor().perimCopy();
        ASSERT_NE(copy, nullptr);
        const Vector2 middle = copy->outline()->shapes[0].baseCurves[0].points[1].position();
        vlPoint at;
        profile.worldToView(&at, Vector3{middle.x, middle.y, 0.0}, nullptr);
        double unitsPerPixel = profile.unitsPerPixel();
        ASSERT_GT(unitsPerPixel, 0.0);
        ASSERT_EQ(runTool("xdotool key a"), 0);
        ASSERT_TRUE(pumpUntil([&] { return shelf.subTool() == 44; }));
        const std::string pw = xid(profile);
        const int toX = at.x() - static_cast<int>(std::lround(10.0 / unitsPerPixel));
        ASSERT_EQ(runTool("xdotool mousemove --window " + pw + " " + std::to_string(at.x()) + " " +
                          std::to_string(at.y()) + " mousedown 1"),
                  0);
        pumpFor(100);
        for (int x = at.x() - 2; x >= toX; x -= 2) {
            ASSERT_EQ(runTool("xdotool mousemove --window " + pw + " " + std::to_string(x) + " " +
                              std::to_string(at.y())),
                      0);
            pumpFor(30);
        }
        ASSERT_EQ(runTool("xdotool mouseup 1"), 0);
        pumpFor(300);
        const Vector2 moved = bevel->outline()->shapes[0].baseCurves[0].points[1].position();
        EXPECT_GT(moved.x, 15.0);
        EXPECT_NEAR(moved.y, 50.0, 2.0 * unitsPerPixel);
        Box3 meshAfter;
        object->boundsAtQuality(meshAfter, 1);
        EXPECT_FALSE(meshAfter.xMin == meshBefore.xMin && meshAfter.xMax == meshBefore.xMax &&
                     meshAfter.yMin == meshBefore.yMin && meshAfter.yMax == meshBefore.yMax &&
                     meshAfter.zMin == meshBefore.zMin && meshAfter.zMax == meshBefore.zMax);
        saveShot(host, 400, 400, "ff_vector_host_bevel");

        // The backquote typed over the bevel view maximises it over the whole drawing view and
        // brings it back.
        ASSERT_EQ(runTool("xdotool mousemove --window " + pw + " 60 60"), 0);
        pumpFor(100);
        ASSERT_EQ(runTool("xdotool key grave"), 0);
        ASSERT_TRUE(pumpUntil([&] { return profile.placement().maximised(); }));
        vlRect r;
        profile.bounds(&r);
        EXPECT_EQ(r.width(), 400);
        EXPECT_EQ(r.height(), 400);
        saveShot(host, 400, 400, "ff_vector_host_maximised");
        ASSERT_EQ(runTool("xdotool key grave"), 0);
        ASSERT_TRUE(pumpUntil([&] { return !profile.placement().maximised(); }));
        profile.bounds(&r);
        EXPECT_EQ(r.left(), 260);
        EXPECT_EQ(r.width(), 140);

        // A project closing lets go of the scene: the copies go.
        host.run(PanelStep::clearContents, 0);
        EXPECT_EQ(scene->findProfile(BevelProfileEditor::kPerimCopyName), nullptr);
        EXPECT_EQ(profile.shownProfiles().count(), 0);
        profile.editor().setHost(nullptr);
    }
}

// A Pencil stroke dragged with the mouse becomes a fitted outline of a new object, and the Arrow
// choosing whole curves moves it by a drag inside its frame; each gesture is one undo level. With
// the space bar held a drag moves the camera and leaves the outline alone.
TEST(VectorViewsHostWindow, PencilStrokeThenArrowMove) {
    ASSERT_NO_FATAL_FAILURE(startRecordingAlerts());
    LumiSceneManager manager;
    openDefaultProject(manager);
    SceneX* scene = manager.scene();
    orthoCamera(scene, VectorViewsHost::kDrawingCamera, 400.0, 0.0, 0.0);
    orthoCamera(scene, LumiSceneViewProfile::kCameraName, 200.0, 0.0, 50.0);
    RememberingShelf shelf;
    QuietHost quiet;
    {
        VectorViewsHost host(vlRect(0, 0, 400, 400), &shelf);
        ASSERT_EQ(host.createViews(), 0);
        ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(host.handle()); }));
        LumiSceneViewVector& drawing = *host.drawingView();
        host.profileView()->editor().setHost(&quiet);
        pumpFor(200);
        const std::string dw = xid(drawing);
        const auto undoLevels = [&] {
            const UndoHistory* history = scene->existingUndoHistory();
            return history != nullptr ? history->position() : 0;
        };

        // N chooses the Pencil; a wavy drag from pixel (40, 120) to (200, 120) draws.
        ASSERT_EQ(runTool("xdotool mousemove --window " + dw + " 100 100"), 0);
        pumpFor(100);
        ASSERT_EQ(runTool("xdotool key n"), 0);
        ASSERT_TRUE(pumpUntil([&] { return shelf.tool() == kPencil; }));
        const int objectsBefore = scene->objectCount();
        const int levelsBefore = undoLevels();
        std::string stroke = "xdotool mousemove --window " + dw + " 40 120 mousedown 1";
        for (int x = 44; x <= 200; x += 4) {
            const int y = 120 + static_cast<int>(std::lround(15.0 * std::sin(x / 25.0)));
            stroke += " mousemove --window " + dw + " " + std::to_string(x) + " " +
                      std::to_string(y) + " sleep 0.01";
        }
        stroke += " mouseup 1";
        ASSERT_EQ(runTool(stroke), 0);
        pumpFor(300);
        ASSERT_EQ(scene->objectCount(), objectsBefore + 1);
        EXPECT_EQ(undoLevels(), levelsBefore + 1);
        auto* object = dynamic_cast<ObjectX*>(scene->object(scene->objectCount() - 1));
        ASSERT_NE(object, nullptr);
        ASSERT_NE(object->outlineProfile(), nullptr);
        InputProfile2* outline = object->outlineProfile()->outline();
        ASSERT_EQ(outline->shapes.count(), 1);
        const CurvePoint2* first = outline->shapes[0].firstAnchor();
        ASSERT_NE(first, nullptr);
        // The stroke starts at the first move, pixel (44, 135): world (-156, 65).
        EXPECT_NEAR(first->x, -156.0, 2.0);
        EXPECT_NEAR(first->y, 65.0, 2.0);
        EXPECT_GT(anchorCount(outline->shapes[0]), 1);
        saveShot(host, 400, 400, "ff_vector_host_pencil");

        // O chooses whole curves; a click on the stroke (at pixel (100, 109)) selects it, and a
        // drag from inside its frame (away from the pivot in its middle) moves it 40 pixels to the
        // right and 20 down.
        ASSERT_EQ(runTool("xdotool key o"), 0);
        ASSERT_TRUE(pumpUntil([&] { return shelf.tool() == kArrow && shelf.subTool() == 43; }));
        ASSERT_EQ(runTool("xdotool mousemove --window " + dw + " 100 109 click 1"), 0);
        pumpFor(200);
        ASSERT_GT(drawing.selectedShapes().count(), 0);
        ASSERT_TRUE(drawing.frame().shown);
        const Vector2 start = outline->shapes[0].firstAnchor()->position();
        const int levelsBeforeMove = undoLevels();
        std::string move = "xdotool mousemove --window " + dw + " 80 125 mousedown 1";
        for (int step = 1; step <= 10; ++step) {
            move += " mousemove --window " + dw + " " + std::to_string(80 + 4 * step) + " " +
                    std::to_string(125 + 2 * step) + " sleep 0.02";
        }
        move += " mouseup 1";
        ASSERT_EQ(runTool(move), 0);
        pumpFor(300);
        const Vector2 moved = outline->shapes[0].firstAnchor()->position();
        EXPECT_NEAR(moved.x - start.x, 40.0, 1e-6);
        EXPECT_NEAR(moved.y - start.y, -20.0, 1e-6);
        EXPECT_EQ(undoLevels(), levelsBeforeMove + 1);
        saveShot(host, 400, 400, "ff_vector_host_pencil_moved");

        // With space held the same drag moves the drawing's camera instead (the view's camera
        // navigation, with its own undo levels): the outline stays where it is.
        auto* camera = dynamic_cast<CameraX*>(scene->findCamera(VectorViewsHost::kDrawingCamera));
        ASSERT_NE(camera, nullptr);
        const Vector3 target = camera->target();
        ASSERT_EQ(runTool("xdotool mousemove --window " + dw + " 80 135 keydown space"), 0);
        pumpFor(200);
        std::string pan = "xdotool mousedown 1";
        for (int step = 1; step <= 10; ++step)
            pan += " mousemove --window " + dw + " " + std::to_string(80 + 4 * step) +
                   " 135 sleep 0.02";
        pan += " mouseup 1 keyup space";
        ASSERT_EQ(runTool(pan), 0);
        pumpFor(300);
        EXPECT_NEAR(outline->shapes[0].firstAnchor()->x, moved.x, 1e-9);
        EXPECT_NEAR(outline->shapes[0].firstAnchor()->y, moved.y, 1e-9);
        EXPECT_GT(std::fabs(camera->target().x - target.x), 1.0);
        EXPECT_FALSE(drawing.spaceNavigation());
        EXPECT_EQ(drawing.vectorTool(), kArrow);
        host.profileView()->editor().setHost(nullptr);
    }
    setSceneManager(nullptr);
    setAlertMessageHandler(nullptr);
}

}  // namespace vector_views_host_x11_test
