#include "project/camera_view_manager.h"

#include "project/lumi_scene_manager.h"
#include "scene/camera.h"
#include "scene/standard_view.h"

namespace camera_view_manager_detail {

// The current scene's first camera, or none.
Camera* currentCamera() {
    LumiSceneManager* scenes = sceneManager();
    return scenes != nullptr ? scenes->mainCamera() : nullptr;
}

}  // namespace camera_view_manager_detail

using namespace camera_view_manager_detail;

LumiCameraView::LumiCameraView(const Camera* camera, const char* viewName)
    : name(viewName != nullptr ? viewName : "tempname") {
    if (camera != nullptr) captureFrom(*camera);
}

void LumiCameraView::captureFrom(const Camera& camera) {
    char type[16] = {};
    camera.lensType(type, sizeof type);
    lensType = type;
    capturePlacement(camera);
    orthoWidth = camera.orthoWidth();
    lens = camera.lens();
}

bool LumiCameraManager::refreshCurrentView() {
    const Camera* camera = currentCamera();
    if (camera == nullptr) return false;
    if (!current_) current_.emplace(nullptr, kCurrentViewName);
    current_->captureFrom(*camera);
    return true;
}

void LumiCameraManager::resetCurrentView() {
    current_.reset();
}

void LumiCameraManager::restoreCurrentView() {
    Camera* camera = currentCamera();
    if (camera == nullptr || !current_) return;
    const LumiCameraView& view = *current_;
    camera->setLensType(view.lensType.c_str());
    view.applyPlacement(*camera);
    camera->setOrthoWidth(view.orthoWidth);
    // The lens type text stands for the projection and lens it was recorded with.
    setCameraLensType(camera, view.lensType.c_str());
    refreshCurrentView();
}

void LumiCameraManager::setCameraView(int view) {
    setCameraStandardView(currentCamera(), view, false, false, false, false);
}
