#include "project/project_services.h"

#include "project/lumi_scene_manager.h"
#include "scene/undo_services.h"

void registerProjectServices() {
    undoServices().currentScene = [] {
        LumiSceneManager* manager = sceneManager();
        return manager != nullptr ? manager->scene() : nullptr;
    };
}
