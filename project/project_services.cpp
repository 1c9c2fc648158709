#include "project/project_services.h"

#include "materials/images/image_file.h"
#include "project/lumi_scene_manager.h"
#include "project/missing_picture_locator.h"
#include "scene/undo_services.h"

void registerProjectServices() {
    undoServices().currentScene = [] {
        LumiSceneManager* manager = sceneManager();
        return manager != nullptr ? manager->scene() : nullptr;
    };
    ImageFile::setDefaultLocator(locateMissingImage);
}
