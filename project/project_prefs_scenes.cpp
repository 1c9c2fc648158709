#include "project/project_prefs_scenes.h"

#include <new>

#include "project/user_bevel_libraries.h"
#include "scene/preview_scenes.h"
#include "scene/scene_x.h"

namespace project_prefs_scenes_detail {

// The scene, owned; a scene that could not be made leaves nothing half built.
std::unique_ptr<SceneX> made(SceneX* scene) {
    if (scene == nullptr) throw std::bad_alloc();
    return std::unique_ptr<SceneX>(scene);
}

}  // namespace project_prefs_scenes_detail

using namespace project_prefs_scenes_detail;

ProjectPrefsScenes::ProjectPrefsScenes() = default;
ProjectPrefsScenes::~ProjectPrefsScenes() = default;

bool ProjectPrefsScenes::initialize() {
    auto balls = made(buildMaterialPreviewScene("renderBalls", nullptr, true));
    auto direction = made(buildDirectionIconScene("direction", nullptr));
    auto objectStyle = made(buildObjectStylePreviewScene("oStyleScene", nullptr));
    ballPreviewScene_ = std::move(balls);
    directionPreviewScene_ = std::move(direction);
    objectStylePreviewScene_ = std::move(objectStyle);
    // Read once: a later first use of the libraries finds them read and keeps what was drawn.
    userBevelLibraries().loadOnce();
    return true;
}

ProjectPrefsScenes& projectPrefsScenes() {
    static ProjectPrefsScenes scenes;
    return scenes;
}
