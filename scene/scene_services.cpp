/*
 * Holds the single hook table, built empty at the first call.
 */
#include "scene/scene_services.h"

SceneServices& sceneServices() {
    static SceneServices services;
    return services;
}
