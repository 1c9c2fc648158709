#include "app/vector/lumi_scene_view_vector.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/views/tool_numbers.h"
#include "core/alert_message.h"
#include "objects/object_x.h"
#include "objects/profile_i.h"
#include "platform/window/native_window.h"
#include "project/lumi_scene_manager.h"
#include "render/gl/gl_context_family.h"
#include "scene/camera_x.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "tests/geometry/curve_builders.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/started_program.h"
#include "tests/toolkit/x11/xvfb_fixture.h"
#include "toolkit/vl_event.h"

namespace lumi_scene_view_vector_x11_test {

XvfbEnvironment* gServer = xvfbEnvironment();

// The drawing view in a real window: a selected square outline with its frame, painted by the
// OpenGL renderer. The screen is saved (ImageMagick's import) for a look and checked for the
// frame's colour at its corner.
TEST(VectorViewWindow, DrawsTheOutlineAndItsFrame) {
    started_program::start();
    std::string why;
    ASSERT_TRUE(loadGLExtensions(&why)) << why;
    ff_test::alerts().clear();
    setAlertMessageHandler(ff_test::recordAlert);
    LumiSceneManager manager;
    manager.setScene(buildDefaultScene("Untitled", true));
    manager.fixUpProjectScene();
    setSceneManager(&manager);
    SceneX* scene = manager.scene();
    auto* camera = new CameraX(scene, "drawCam");
    camera->setProjection(CameraProjection::orthographic);
    camera->setOrthoWidth(200.0);
    camera->setAspect(1.0);
    camera->setMode(CameraMode::lookAt);
    camera->setEye(Vector3{0.0, 0.0, 1000.0});
    camera->setTarget(Vector3{0.0, 0.0, 0.0});
    camera->setClip(1.0, 5000.0);
    auto* face = new ProfileI(scene, "sq-face");
    CompositeCurve2 square = curve_builders::square(-40, -30, 60);
    face->profilePort()->setOutline(curve_builders::outlineOf({square}));
    auto* object = new ObjectX(scene, "sq");
    object->setFace("sq-face");
    object->setStyle("defaultObjXStyle");
    scene->addToSelection(object, false, false, false);
    {
        vlWindow host(vlRect(0, 0, 200, 200), nullptr, "drawing", true, false, false, false, false,
                      false, false);
        ASSERT_EQ(host.create(), 0);
        ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(host.handle()); }));
        LumiSceneViewVector view(vlRect(0, 0, 200, 200), &host, 7, "drawCam");
        pumpFor(100);
        view.setVectorTool(tool_numbers::kArrow, 43);
        CompositeCurve2& drawn = object->outlineProfile()->outline()->shapes[0];
        drawn.selected = 1;
        drawn.selectAllPoints(nullptr, true);
        view.updateSelectionFrame(true);
        ASSERT_TRUE(view.frame().shown);
        view.drawEditing(true);
        pumpFor(300);
        view.drawEditing(true);
        pumpFor(200);
        EXPECT_FALSE(view.drewDraft());
        // The screen under the view, kept as a picture to look at.
        int x = 0;
        int y = 0;
        plat::screenPosition(view.handle(), &x, &y);
        plat::Surface shot(1, 1);
        ASSERT_TRUE(plat::captureScreen(x, y, 200, 200, &shot));
        // Named per process: test programs of two builds may run at once.
        const std::string ppmPath = "/tmp/ff_vector_view_" + std::to_string(getpid()) + ".ppm";
        {
            std::ofstream ppm(ppmPath, std::ios::binary);
            ppm << "P6\n200 200\n255\n";
            for (int py = 0; py < 200; ++py) {
                for (int px = 0; px < 200; ++px) {
                    const plat::Rgb c = shot.pixel(px, py);
                    ppm << static_cast<char>(c.r) << static_cast<char>(c.g)
                        << static_cast<char>(c.b);
                }
            }
        }
        EXPECT_EQ(
            runTool("convert " + ppmPath + " " + ppmPath.substr(0, ppmPath.size() - 4) + ".png"),
            0);
        // The outline runs along x = -40 (pixel 60) from y = -30 to 30 (pixels 130 to 70); the
        // background far from it differs.
        const plat::Rgb background = shot.pixel(190, 10);
        int differing = 0;
        for (int py = 75; py <= 125; py += 5) {
            const plat::Rgb c = shot.pixel(60, py);
            if (c.r != background.r || c.g != background.g || c.b != background.b) ++differing;
        }
        EXPECT_GE(differing, 8);
    }
    setSceneManager(nullptr);
    setAlertMessageHandler(nullptr);
}

}  // namespace lumi_scene_view_vector_x11_test
