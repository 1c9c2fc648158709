#include "app/panels/lumi_lighting_viewer.h"

#include <algorithm>
#include <utility>

#include "app/gl_views/gl_view_windows.h"
#include "app/views/int_quad.h"
#include "app/views/light_aim_dragger.h"
#include "core/vl_rect.h"
#include "platform/window/message.h"
#include "platform/window/native_window.h"
#include "project/lumi_scene_manager.h"
#include "render/output/scene_renderer.h"
#include "scene/camera.h"
#include "scene/current_scene_source.h"
#include "scene/light.h"
#include "scene/render_view.h"
#include "scene/scene_x.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_loop.h"

namespace lumi_lighting_viewer_detail {

// One lighting preview at a time across the process: the previews share the renderer's lists.
bool gDrawing = false;

// The message a viewer posts itself for a drawing it had to keep.
constexpr uint32_t kDrawKeptMessage = plat::msg::kApp + 0x147;

class DrawingFlag {
  public:
    DrawingFlag() { gDrawing = true; }
    ~DrawingFlag() { gDrawing = false; }
    DrawingFlag(const DrawingFlag&) = delete;
    DrawingFlag& operator=(const DrawingFlag&) = delete;
};

std::function<void(LumiLightingViewer&)>& drawObserver() {
    static std::function<void(LumiLightingViewer&)> observer;
    return observer;
}

// Width over height of the client area, 1 for a view without height.
double aspectOf(int width, int height) {
    return height != 0 ? double(width) / double(height) : 1.0;
}

Camera* lightingCamera() {
    SceneX* scene = currentProgramScene();
    return scene != nullptr ? scene->findCamera(LumiLightingViewer::kCameraName) : nullptr;
}

// The camera the 3D views look through: the main camera of the scene manager, else the scene's
// first camera.
Camera* mainViewCamera(SceneX& scene) {
    if (LumiSceneManager* manager = sceneManager();
        manager != nullptr && manager->scene() == &scene)
        return manager->mainCamera();
    return scene.cameraCount() > 0 ? scene.camera(0) : nullptr;
}

}  // namespace lumi_lighting_viewer_detail

using namespace lumi_lighting_viewer_detail;

void LumiLightingViewer::setDrawObserver(std::function<void(LumiLightingViewer&)> observer) {
    drawObserver() = std::move(observer);
}

LumiLightingViewer::LumiLightingViewer(const vlRect& bounds, vlWindow* parent,
                                       LightingViewerOwner* owner)
    : vlGLWindow(parent, bounds, "LumiLightingViewer", 0, false), owner_(owner) {
    // A draw left pending by a slider of the Light Editor happens at idle.
    requestIdle(this, true);
}

LumiLightingViewer::~LumiLightingViewer() {
    if (hasContext()) deletePreviewDisplayLists(this);
    manipulator_.reset();
    // The context goes before the window does.
    destroyContext();
}

void LumiLightingViewer::requestRedraw() {
    if (!isWindowless()) markForRedraw();
}

void LumiLightingViewer::resetManipulator() {
    manipulator_.reset();
    vlRect r;
    clientRect(&r);
    const int w = r.width();
    const int h = r.height();
    Camera* camera = lightingCamera();
    if (camera != nullptr) camera->setAspect(aspectOf(w, h));
    manipulator_ = std::make_unique<LightAimDragger>(camera, IntQuad(0, w - 1, h - 1, 0));
}

void LumiLightingViewer::followCurrentScene() {
    Camera* camera = lightingCamera();
    if (manipulator_ != nullptr && manipulator_->camera() != camera)
        manipulator_->setView(camera, manipulator_->viewport());
}

bool LumiLightingViewer::draw(vlEvent&) {
    drawPreview();
    return true;
}

void LumiLightingViewer::onIdle() {
    if (drawPending_ && !gDrawing) drawPreview();
}

bool LumiLightingViewer::onOtherMessage(vlEvent& event) {
    if (event.message != kDrawKeptMessage) return vlGLWindow::onOtherMessage(event);
    drawPosted_ = false;
    if (drawPending_) drawPreview();
    return false;
}

void LumiLightingViewer::keepDrawing() {
    drawPending_ = true;
    // The idle pass clears a window's redraw flag after the drawing that is running now, so the
    // kept drawing also comes back as a message of its own.
    if (handle() != nullptr && !drawPosted_) {
        drawPosted_ = true;
        plat::postMessage(handle(), kDrawKeptMessage, 0, 0);
    }
}

int LumiLightingViewer::drawPreview() {
    if (isHidden()) return -1;
    if (gDrawing) {
        keepDrawing();
        return -1;
    }
    drawPending_ = false;
    DrawingFlag flag;
    ++drawCount_;
    if (drawObserver()) drawObserver()(*this);
    SceneX* scene = currentProgramScene();
    Camera* camera = lightingCamera();
    if (scene == nullptr || camera == nullptr) return -1;
    vlRect r;
    clientRect(&r);
    const int w = r.width();
    const int h = r.height();
    camera->setAspect(aspectOf(w, h));
    followCurrentScene();
    if (manipulator_ != nullptr) updateAimFromEyeTarget(*manipulator_, mainViewCamera(*scene));
    RenderView view;
    if (LumiSceneManager* manager = sceneManager())
        manager->sceneRenderer().setupLightingViewerView(view, std::max(1, w), std::max(1, h));
    const Light* selected = manipulator_ != nullptr ? manipulator_->light() : nullptr;
    return drawLightingPreviewInWindow(this, *scene, view, *camera, selected);
}

vlPoint LumiLightingViewer::localPoint(const vlEvent& event) const {
    vlPoint p = event.point;
    if (handle() == nullptr) {
        // A window without its own handle gets its host's coordinates.
        vlRect r;
        bounds(&r);
        p.set(p.x() - r.left(), p.y() - r.top());
    }
    return p;
}

bool LumiLightingViewer::onMouseDown(vlEvent& event) {
    if (!selectionShown_) return false;
    dragging_ = true;
    const vlPoint p = localPoint(event);
    if (manipulator_ != nullptr) manipulator_->begin(p.x(), p.y(), event.shift);
    captureMouse();
    requestRedraw();
    return false;
}

bool LumiLightingViewer::onMouseMove(vlEvent& event) {
    if (!dragging_) return false;
    const vlPoint p = localPoint(event);
    if (manipulator_ != nullptr) manipulator_->drag(p.x(), p.y());
    requestRedraw();
    // With Shift held only this view follows the drag; the release brings the rest up to date.
    if (!event.shift && owner_ != nullptr) owner_->lightTurned();
    return false;
}

bool LumiLightingViewer::onMouseUp(vlEvent&) {
    if (dragging_) requestRedraw();
    releaseMouse();
    dragging_ = false;
    if (owner_ != nullptr) owner_->lightTurned();
    return false;
}
