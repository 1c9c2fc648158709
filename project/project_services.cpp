#include "project/project_services.h"

#include "materials/images/image_file.h"
#include "project/lumi_scene_manager.h"
#include "project/missing_picture_locator.h"
#include "scene/undo_services.h"

namespace project_services_detail {

// Undo and redo of the program's scene reach it through the scene manager.
class SceneManagerScene : public CurrentSceneSource {
  public:
    SceneX* currentScene() const override {
        LumiSceneManager* manager = sceneManager();
        return manager != nullptr ? manager->scene() : nullptr;
    }
};

}  // namespace project_services_detail

void registerProjectServices() {
    static project_services_detail::SceneManagerScene current;
    setCurrentSceneSource(&current);
    ImageFile::setDefaultLocator(locateMissingImage);
}
