/*
 * Holds one pointer to the object commands, null until the setter runs; the setter replaces it
 * without deleting the old object.
 */
#include "project/scene_object_commands.h"

namespace scene_object_commands_detail {

SceneObjectCommands*& registered() {
    static SceneObjectCommands* commands = nullptr;
    return commands;
}

}  // namespace scene_object_commands_detail

SceneObjectCommands* sceneObjectCommands() {
    return scene_object_commands_detail::registered();
}

void setSceneObjectCommands(SceneObjectCommands* commands) {
    scene_object_commands_detail::registered() = commands;
}
