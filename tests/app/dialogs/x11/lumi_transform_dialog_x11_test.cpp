// The Transform dialog on a real X server, opened by a double-click on the vector drawing view's
// selection frame in its stand-in host window: typed through the server, its values move the
// outline. The dialog's picture is checked for its layout and kept as a PNG to look at.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/dialogs/lumi_stats_window.h"
#include "app/dialogs/lumi_transform_dialog.h"
#include "app/vector/numeric_transform.h"
#include "app/vector/vector_views_host.h"
#include "app/views/tool_numbers.h"
#include "exchange/lumi_object_manager.h"
#include "geometry/curve_point2.h"
#include "objects/object_x.h"
#include "objects/profile_i.h"
#include "platform/window/native_window.h"
#include "project/lumi_scene_manager.h"
#include "render/gl/gl_context_family.h"
#include "scene/camera_x.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "tests/support/background_input.h"
#include "tests/support/shown_window.h"
#include "tests/support/started_program.h"
#include "tests/support/vector_views_scene.h"
#include "tests/toolkit/x11/xvfb_fixture.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_edit_field.h"

namespace transform_dialog_x11_test {

using namespace tool_numbers;

XvfbEnvironment* gServer = xvfbEnvironment();

std::string xid(const vlWindow& w) {
    return std::to_string(plat::nativeWindowId(w.handle()));
}

void xdo(const std::string& args) {
    ASSERT_EQ(runTool("xdotool " + args), 0) << args;
}

CameraX* drawingCamera(SceneX* scene) {
    auto* camera = new CameraX(scene, VectorViewsHost::kDrawingCamera);
    camera->setProjection(CameraProjection::orthographic);
    camera->setOrthoWidth(400.0);
    camera->setAspect(1.0);
    camera->setMode(CameraMode::lookAt);
    camera->setEye(Vector3{0.0, 0.0, 1000.0});
    camera->setTarget(Vector3{0.0, 0.0, 0.0});
    camera->setClip(1.0, 5000.0);
    return camera;
}

// The dialog as the server shows it: the picture is saved, and the grey dividers and the
// buttons' faces must be where the layout puts them.
void checkPicture(const vlWindow& dialog) {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    plat::screenPosition(dialog.handle(), &x, &y);
    plat::windowBounds(dialog.handle(), nullptr, nullptr, &width, &height);
    EXPECT_EQ(width, 300);
    EXPECT_EQ(height, 167);
    plat::Surface shot(1, 1);
    ASSERT_TRUE(plat::captureScreen(x, y, width, height, &shot));
    shot.writePng(::testing::TempDir() + "ff_transform_dialog.png");
    // The dividers are 0x78 grey from y 22 to 120; beside them the dialog's face.
    for (int divider : {102, 199}) {
        for (int py : {30, 80, 115}) {
            const plat::Rgb c = shot.pixel(divider, py);
            EXPECT_EQ(c.r, 0x78) << divider << "," << py;
            EXPECT_EQ(c.g, 0x78) << divider << "," << py;
        }
        EXPECT_NE(shot.pixel(divider, 140).r, 0x78) << divider;
    }
    // The field's face is white; the face of the dialog around it is not.
    EXPECT_EQ(shot.pixel(50, 56).r, 255);
    EXPECT_NE(shot.pixel(50, 44).r, 255);
}

TEST(TransformDialogX11, DoubleClickOnTheFrameOpensItAndTypedValuesMoveTheOutline) {
    started_program::start();
    std::string why;
    ASSERT_TRUE(loadGLExtensions(&why)) << why;
    LumiSceneManager manager;
    manager.setScene(buildDefaultScene("Untitled", true));
    manager.fixUpProjectScene();
    LumiSceneManager* kept = sceneManager();
    setSceneManager(&manager);
    SceneX* scene = manager.scene();
    drawingCamera(scene);
    vector_views_scene::RememberingShelf shelf;
    resetTransformDialogPosition();
    {
        VectorViewsHost host(vlRect(0, 0, 400, 400), &shelf);
        ASSERT_EQ(host.createViews(), 0);
        ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(host.handle()); }));
        LumiSceneViewVector& drawing = *host.drawingView();
        pumpFor(200);
        const std::string dw = xid(drawing);

        // A closed triangle drawn with the pen (world (x, y) is pixel (200 + x, 200 - y)).
        xdo("mousemove --window " + dw + " 100 100");
        pumpFor(100);
        // The key goes to the focused window: on a busy machine the view may not have it yet.
        xdo("windowfocus --sync " + dw);
        xdo("key p");
        ASSERT_TRUE(pumpUntil([&] { return shelf.tool() == kPen; }));
        for (const char* at : {"60 160", "160 160", "110 60", "60 160"}) {
            xdo("mousemove --window " + dw + " " + at + " click 1");
            pumpFor(150);
        }
        auto* object = dynamic_cast<ObjectX*>(scene->object(scene->objectCount() - 1));
        ASSERT_NE(object, nullptr);
        InputProfile2* outline = object->outlineProfile()->outline();
        // Whole curves: a click on the bottom edge selects the outline in its frame.
        xdo("key o");
        ASSERT_TRUE(pumpUntil([&] { return shelf.tool() == kArrow && shelf.subTool() == 43; }));
        xdo("mousemove --window " + dw + " 110 160 click 1");
        ASSERT_TRUE(pumpUntil([&] { return drawing.frame().shown; }));
        const Vector2 before = outline->shapes[0].firstAnchor()->position();

        bool opened = false;
        setDialogHook([&](vlWindow& shown) {
            auto* dialog = dynamic_cast<LumiTransformDialog*>(&shown);
            ASSERT_NE(dialog, nullptr);
            opened = true;
            EXPECT_STREQ(shown.name(), "Transform");
            ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(shown.handle()); }));
            pumpFor(300);
            checkPicture(shown);
            dialog->field(LumiTransformDialog::kTranslateXId)->focus();
            pumpFor(100);
            EXPECT_TRUE(dialog->checkBox(LumiTransformDialog::kTranslateBoxId)->isChecked());
            // Typed while the dialog's own run reads them: 30 into translate X, Return to commit
            // the field (the focus goes back to the dialog) and Return for OK. A dialog still
            // open after 20 s is cancelled, so that the test fails rather than waits.
            background_input::start(
                "idle; xdotool key ctrl+a; xdotool type --delay 20 30; "
                "xdotool key Return; idle; xdotool key Return",
                "xdotool key --window " + xid(shown) + " Escape");
        });
        // Inside the frame, off the outline and the pivot: every part is offered.
        xdo("mousemove --window " + dw + " 90 140 click --repeat 2 --delay 60 1");
        ASSERT_TRUE(pumpUntil([&] { return opened; }, 5000));
        background_input::stopAll();
        ASSERT_TRUE(pumpUntil([&] {
            return std::abs(outline->shapes[0].firstAnchor()->x - (before.x + 30)) < 1e-6;
        }));
        EXPECT_NEAR(outline->shapes[0].firstAnchor()->y, before.y, 1e-6);
        EXPECT_NE(transformDialogPosition().x(), -10000);
        setDialogHook(nullptr);
    }
    setSceneManager(kept);
}

// The statistics window of an extruded object as the server shows it, and a real click on OK.
TEST(StatsWindowX11, ShowsTheWideLayoutAndOkEndsIt) {
    started_program::start();
    std::unique_ptr<SceneX> scene(buildDefaultScene("Untitled", true));
    LumiObjectManager manager;
    manager.setSceneSource([&scene] { return scene.get(); });
    LumiObjectManager* kept = objectManager();
    setObjectManager(&manager);
    ObjectX* object = nullptr;
    ASSERT_EQ(manager.createExtrudedObject(false, nullptr, false, nullptr, true, false, false,
                                           false, 0, 0, &object),
              0);
    scene->clearSelection(false);
    scene->addToSelection(object, true, false, false);
    manager.selectionChanged(true);
    {
        LumiStatsWindow window(vlRect(0, 0, LumiStatsWindow::kWidth, LumiStatsWindow::kHeight),
                               "Object Stats");
        bool ran = false;
        setDialogHook([&](vlWindow& shown) {
            ran = true;
            shown_window::Shot shot;
            ASSERT_NO_FATAL_FAILURE(shown_window::capture(shown, "ff_stats_window.png", &shot));
            EXPECT_EQ(shot.width, 356);
            EXPECT_EQ(shot.height, 217);
            // White field faces in the position and the final columns; the face between them.
            EXPECT_EQ(shot.picture.pixel(40, 62).r, 255);
            EXPECT_EQ(shot.picture.pixel(320, 110).r, 255);
            EXPECT_NE(shot.picture.pixel(40, 48).r, 255);
            // A click on OK while the window's own run reads it; Return (OK as well) after 20 s
            // ends a window that missed the click, and the time taken fails the test.
            background_input::start(
                "idle; xdotool mousemove --window " + xid(shown) + " 244 195 click 1",
                "xdotool key --window " + xid(shown) + " Return");
        });
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(window.runModal());
        background_input::stopAll();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
        EXPECT_TRUE(ran);
        setDialogHook(nullptr);
    }
    setObjectManager(kept);
}

}  // namespace transform_dialog_x11_test
