/*
 * Holds one program-wide animation pointer that the setter replaces and the getter returns.
 */
#include "scene/scene_animation.h"

namespace scene_animation_detail {

SceneAnimation*& registered() {
    static SceneAnimation* animation = nullptr;
    return animation;
}

}  // namespace scene_animation_detail

SceneAnimation* sceneAnimation() {
    return scene_animation_detail::registered();
}

// The replaced animation is not deleted; passing null unregisters it.
void setSceneAnimation(SceneAnimation* animation) {
    scene_animation_detail::registered() = animation;
}
