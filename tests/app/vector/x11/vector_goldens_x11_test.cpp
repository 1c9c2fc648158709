// What the vector views and the Material Splits panel show on a real X server, against golden
// pictures kept in tests/app/vector/golden. tools/make_vector_goldens.sh draws them again, on
// purpose, by running these tests with FF_WRITE_VECTOR_GOLDENS naming the folder to write to.

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/vector/bevel_editor_host.h"
#include "app/vector/lumi_profile_panel.h"
#include "app/vector/lumi_profile_viewer.h"
#include "app/vector/vector_views_host.h"
#include "app/views/tool_numbers.h"
#include "core/alert_message.h"
#include "geometry/composite_curve2.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/profile_i.h"
#include "platform/draw/canvas.h"
#include "platform/window/native_window.h"
#include "project/lumi_scene_manager.h"
#include "render/gl/gl_context_family.h"
#include "scene/camera_x.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "tests/geometry/curve_builders.h"
#include "tests/support/bevel_view_scene.h"
#include "tests/support/current_scene.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/screen_golden.h"
#include "tests/support/started_program.h"
#include "tests/support/vector_views_scene.h"
#include "tests/toolkit/x11/xvfb_fixture.h"

namespace vector_goldens_x11_test {

using namespace tool_numbers;
using namespace vector_views_scene;

XvfbEnvironment* gServer = xvfbEnvironment();

// Why the window's rectangle on the screen does not agree with the golden picture of that name;
// empty when it does (or was written as the golden).
std::string compareWithGolden(const std::string& name, const vlWindow& window, int width,
                              int height) {
    pumpFor(200);
    int x = 0;
    int y = 0;
    plat::screenPosition(window.handle(), &x, &y);
    return screen_golden::compare(
        {"FF_WRITE_VECTOR_GOLDENS", FF_VECTOR_GOLDEN_DIR, "tools/make_vector_goldens.sh"}, name, x,
        y, width, height);
}

// The Arrow choosing whole curves.
class ArrowShelf : public VectorToolShelf {
  public:
    int tool() const override { return kArrow; }
    int subTool() const override { return 43; }
    bool selectTool(int, int, bool) override { return false; }
    void setCursor(int, int) override {}
};

// The views' host of 400 x 400 (world (x, y) at pixel (200 + x, 200 - y)): a selected star outline
// with its frame and parameter handles in the drawing view, a square with a square hole beside
// it, and the star's bevel (out to 10 at mid height) in the bevel view at the bottom right, its
// perimeter and hole copies both drawn.
TEST(VectorGoldens, DrawingAndBevelViewsLookAsTheirGoldenPictures) {
    ASSERT_NO_FATAL_FAILURE(startRecordingAlerts());
    LumiSceneManager manager;
    openDefaultProject(manager);
    SceneX* scene = manager.scene();
    orthoCamera(scene, VectorViewsHost::kDrawingCamera, 400.0, 0.0, 0.0);
    orthoCamera(scene, LumiSceneViewProfile::kCameraName, 200.0, 0.0, 50.0);
    auto* bevel = new ProfileI(scene, "golden bevel");
    bevel->profilePort()->setOutline(curve_builders::outlineOf(
        {curve_builders::shapeOf({curve_builders::linear({{0, 0}, {10, 50}, {0, 100}})})}));
    CompositeCurve2 star;
    star.shapeType = ShapePreset::STAR;
    star.shapeX = -80.0;
    star.shapeY = 40.0;
    star.shapeWidth = 160.0;
    star.shapeHeight = 160.0;
    star.presetParams[0] = 5.0;
    star.presetParams[1] = 0.45;
    star.rebuildShape();
    auto* starFace = new ProfileI(scene, "star face");
    starFace->profilePort()->setOutline(curve_builders::outlineOf({star}));
    auto* starObject = new ObjectX(scene, "Star");
    starObject->setFace("star face");
    starObject->setStyle("defaultObjXStyle");
    ASSERT_NE(starObject->style(), nullptr);
    starObject->style()->setPerimProfile("golden bevel");
    starObject->style()->setHoleProfile("golden bevel");
    auto* frameFace = new ProfileI(scene, "frame face");
    frameFace->profilePort()->setOutline(curve_builders::outlineOf(
        {curve_builders::square(-180, -180, 120), curve_builders::square(-150, -150, 60)}));
    auto* frameObject = new ObjectX(scene, "Frame");
    frameObject->setFace("frame face");
    frameObject->setStyle("defaultObjXStyle");
    scene->addToSelection(starObject, false, false, false);
    ArrowShelf shelf;
    QuietHost quiet;
    {
        VectorViewsHost host(vlRect(0, 0, 400, 400), &shelf);
        ASSERT_EQ(host.createViews(), 0);
        ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(host.handle()); }));
        LumiSceneViewVector& drawing = *host.drawingView();
        LumiSceneViewProfile& profile = *host.profileView();
        profile.editor().setHost(&quiet);
        host.run(PanelStep::setStyle, 0);
        ASSERT_TRUE(profile.showsBevelCopies());
        drawing.setVectorTool(kArrow, 43);
        starObject->outlineProfile()->outline()->shapes[0].selected = 1;
        drawing.updateSelectionFrame(true);
        ASSERT_TRUE(drawing.frame().shown);
        drawing.drawEditing(true);
        profile.drawEditing(true);
        pumpFor(300);
        EXPECT_EQ(compareWithGolden("drawing-view.png", host, 400, 400), "");
        vlRect r;
        profile.bounds(&r);
        EXPECT_EQ(compareWithGolden("bevel-profile-view.png", profile, r.width(), r.height()), "");
        profile.editor().setHost(nullptr);
    }
    setSceneManager(nullptr);
    setAlertMessageHandler(nullptr);
}

// The Material Splits panel of 300 x 250 over the bevel scene (one open shape (0, 0) - (10, 50) -
// (0, 100), split at the corner on both sides, the upper part in material 2): its toolbar and
// the viewer with both profiles and their splits.
TEST(VectorGoldens, MaterialSplitsPanelLooksAsItsGoldenPicture) {
    std::string why;
    bevel_view_scene::BevelViewScene s;
    ASSERT_TRUE(loadGLExtensions(&why)) << why;
    SceneX* scene = &s.scene;
    current_scene::ScopedCurrentScene current{&scene};
    auto* camera = new CameraX(&s.scene, "profile_cam");
    camera->setProjection(CameraProjection::orthographic);
    camera->setOrthoWidth(200.0);
    camera->setMode(CameraMode::lookAt);
    camera->setEye(Vector3{0.0, 50.0, 500.0});
    camera->setTarget(Vector3{0.0, 50.0, 0.0});
    camera->setClip(1.0, 1000.0);
    s.scene.select(s.object, false);
    {
        vlWindow host(vlRect(40, 40, 340, 290), nullptr, "splits", true, false, false, false, false,
                      false, false);
        ASSERT_EQ(host.create(), 0);
        ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(host.handle()); }));
        LumiProfilePanel panel(vlRect(0, 0, 300, 250), &host);
        panel.show();
        panel.refreshPanel();
        panel.setObject(s.style);
        pumpFor(100);
        ASSERT_EQ(panel.viewer()->drawProfile(), 0);
        EXPECT_EQ(compareWithGolden("material-splits-panel.png", host, 300, 250), "");
    }
    pumpFor(20);
    destroyGLContexts();
}

}  // namespace vector_goldens_x11_test
