#include "project/project_services.h"

#include "materials/images/image_file_locator.h"
#include "project/lumi_scene_manager.h"
#include "project/missing_picture_locator.h"
#include "scene/undo_services.h"
#include "timeline/timeline_services.h"

namespace project_services_detail {

// Undo and redo of the program's scene reach it through the scene manager.
class SceneManagerScene : public CurrentSceneSource {
  public:
    SceneX* currentScene() const override {
        LumiSceneManager* manager = sceneManager();
        return manager != nullptr ? manager->scene() : nullptr;
    }
};

// The track manager keeps the main camera in the scene manager's records; without a scene
// manager the records' own safe answers stand.
class SceneManagerCameraRecords : public SceneCameraRecords {
  public:
    void storeCameraState(Camera& camera) override {
        if (LumiSceneManager* manager = sceneManager())
            manager->storeCameraState(camera);
        else
            SceneCameraRecords::storeCameraState(camera);
    }
    void holdCameraState(Camera& camera) override {
        if (LumiSceneManager* manager = sceneManager())
            manager->holdCameraState(camera);
        else
            SceneCameraRecords::holdCameraState(camera);
    }
    void restoreCameraState(Camera& camera) override {
        if (LumiSceneManager* manager = sceneManager())
            manager->restoreCameraState(camera);
        else
            SceneCameraRecords::restoreCameraState(camera);
    }
};

}  // namespace project_services_detail

void registerProjectServices() {
    static project_services_detail::SceneManagerScene current;
    setCurrentSceneSource(&current);
    static project_services_detail::SceneManagerCameraRecords cameraRecords;
    setSceneCameraRecords(&cameraRecords);
    setImageFileLocator(&missingPictureLocator());
}
