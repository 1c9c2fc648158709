/*
 * Holds one process-wide pointer, not owned, to the object that names the current scene; as a
 * function-local static it is null until set, whatever the order of start-up.
 */
#include "scene/current_scene_source.h"

namespace current_scene_source_detail {

CurrentSceneSource*& registeredSource() {
    static CurrentSceneSource* source = nullptr;
    return source;
}

}  // namespace current_scene_source_detail

CurrentSceneSource* currentSceneSource() {
    return current_scene_source_detail::registeredSource();
}

void setCurrentSceneSource(CurrentSceneSource* source) {
    current_scene_source_detail::registeredSource() = source;
}

SceneX* currentProgramScene() {
    const CurrentSceneSource* source = currentSceneSource();
    return source != nullptr ? source->currentScene() : nullptr;
}
