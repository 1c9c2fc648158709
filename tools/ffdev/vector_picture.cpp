#include "tools/ffdev/vector_picture.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "app/vector/bevel_editor_host.h"
#include "app/vector/vector_views_host.h"
#include "app/views/tool_numbers.h"
#include "geometry/composite_curve2.h"
#include "geometry/curve2.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/profile_i.h"
#include "platform/draw/canvas.h"
#include "platform/window/message.h"
#include "platform/window/native_window.h"
#include "project/lumi_scene_manager.h"
#include "render/gl/gl_context_family.h"
#include "scene/camera_x.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "toolkit/vl_loop.h"
#include "tools/ffdev/output_files.h"

namespace vector_picture_detail {

using namespace tool_numbers;

// The shelf of the picture: the Arrow choosing whole curves.
class PictureShelf : public VectorToolShelf {
  public:
    int tool() const override { return kArrow; }
    int subTool() const override { return 43; }
    bool selectTool(int, int, bool) override { return false; }
    void setCursor(int, int) override {}
};

// The bevels of the picture are the scene's own: nothing is asked.
class QuietHost : public BevelEditorHost {
  public:
    bool askCopyLockedBevel(const char*) override { return false; }
    bool askBevelName(std::string&) override { return false; }
    void tellUser(const char*) override {}
};

void pump(const std::function<bool()>& done, int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        plat::Message m;
        while (plat::peekMessage(&m, true))
            plat::dispatchMessage(m);
        runIdleTasks();
        if (done()) return;
        plat::waitMessage(10);
    }
}

void orthoCamera(SceneX* scene, const char* name, double width, double cx, double cy) {
    auto* camera = new CameraX(scene, name);
    camera->setProjection(CameraProjection::orthographic);
    camera->setOrthoWidth(width);
    camera->setAspect(1.0);
    camera->setMode(CameraMode::lookAt);
    camera->setEye(Vector3{cx, cy, 1000.0});
    camera->setTarget(Vector3{cx, cy, 0.0});
    camera->setClip(1.0, 5000.0);
}

CompositeCurve2 presetShape(ShapePreset type, double x, double y, double w, double h) {
    CompositeCurve2 shape;
    shape.shapeType = type;
    shape.shapeX = x;
    shape.shapeY = y;
    shape.shapeWidth = w;
    shape.shapeHeight = h;
    shape.presetParams[0] = 5.0;
    shape.presetParams[1] = 0.45;
    shape.rebuildShape();
    return shape;
}

// A rounded bevel: out to 12 at mid height and back, as one Bezier curve.
InputProfile2 roundBevel() {
    Curve2 curve;
    curve.type = Curve2::Bezier;
    const double points[4][2] = {{0, 0}, {16, 30}, {16, 70}, {0, 100}};
    for (int i = 0; i < 4; ++i) {
        CurvePoint2 p;
        p.x = points[i][0];
        p.y = points[i][1];
        p.pType = i == 0 || i == 3 ? CurvePoint2::ANCHOR : CurvePoint2::HANDLE_FIXED;
        curve.points.append(p);
    }
    CompositeCurve2 shape;
    shape.baseCurves.append(curve);
    shape.updateLinks();
    InputProfile2 outline;
    outline.shapes.append(shape);
    return outline;
}

}  // namespace vector_picture_detail

using namespace vector_picture_detail;

int vectorPictureCommand(int argc, char** argv) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: ffdev vector-picture OUT.png\n");
        return 2;
    }
    if (!ffdev_output::namesPngFile(argv[0])) {
        std::fprintf(stderr, "ffdev vector-picture: %s does not name a .png file\n", argv[0]);
        return 1;
    }
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || !plat::openDisplay(display)) {
        std::fprintf(stderr, "ffdev vector-picture: no X display (DISPLAY)\n");
        return 1;
    }
    std::string why;
    if (!loadGLExtensions(&why)) {
        std::fprintf(stderr, "ffdev vector-picture: no OpenGL on the display: %s\n", why.c_str());
        return 1;
    }
    constexpr int kWidth = 640;
    constexpr int kHeight = 480;
    LumiSceneManager manager;
    manager.setScene(buildDefaultScene("Untitled", true));
    manager.fixUpProjectScene();
    setSceneManager(&manager);
    SceneX* scene = manager.scene();
    orthoCamera(scene, VectorViewsHost::kDrawingCamera, kWidth, 0.0, 0.0);
    orthoCamera(scene, LumiSceneViewProfile::kCameraName, 200.0, 0.0, 50.0);
    auto* bevel = new ProfileI(scene, "round bevel");
    bevel->profilePort()->setOutline(roundBevel());
    auto* face = new ProfileI(scene, "star face");
    InputProfile2 outline;
    outline.shapes.append(presetShape(ShapePreset::STAR, -150.0, 60.0, 180.0, 180.0));
    face->profilePort()->setOutline(outline);
    auto* object = new ObjectX(scene, "Star");
    object->setFace("star face");
    object->setStyle("defaultObjXStyle");
    if (ObjectXStyle* style = object->style()) style->setPerimProfile("round bevel");
    scene->addToSelection(object, false, false, false);
    PictureShelf shelf;
    QuietHost quiet;
    bool saved = false;
    {
        VectorViewsHost host(vlRect(0, 0, kWidth, kHeight), &shelf);
        if (host.createViews() != 0) {
            std::fprintf(stderr, "ffdev vector-picture: the views could not be made\n");
            setSceneManager(nullptr);
            return 1;
        }
        host.profileView()->editor().setHost(&quiet);
        pump([&] { return plat::isViewable(host.handle()); }, 3000);
        host.run(PanelStep::setStyle, 0);
        LumiSceneViewVector& drawing = *host.drawingView();
        drawing.setVectorTool(kArrow, 43);
        object->outlineProfile()->outline()->shapes[0].selected = 1;
        drawing.updateSelectionFrame(true);
        drawing.drawEditing(true);
        host.profileView()->drawEditing(true);
        pump([] { return false; }, 500);
        int x = 0;
        int y = 0;
        plat::screenPosition(host.handle(), &x, &y);
        plat::Surface shot(1, 1);
        if (!drawing.contextError().empty()) {
            std::fprintf(stderr, "ffdev vector-picture: %s\n", drawing.contextError().c_str());
        }
        if (plat::captureScreen(x, y, kWidth, kHeight, &shot)) {
            saved = ffdev_output::writeWhole(
                argv[0], [&shot](const std::string& file) { return shot.writePng(file); });
        }
        host.profileView()->editor().setHost(nullptr);
    }
    setSceneManager(nullptr);
    if (!saved) {
        std::fprintf(stderr, "ffdev vector-picture: could not capture or write %s\n", argv[0]);
        return 1;
    }
    return 0;
}
