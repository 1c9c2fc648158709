#pragma once

#include <vector>

#include "core/matrix4.h"
#include "scene/scene_animation.h"

// The scene's own tracks as the scene renderer's animation: the current frame is the one the
// scene's animation settings hold, and moving the scene to a frame evaluates every track there
// (each first recomputes what its edits left dirty). Moving does not change the saved current
// frame, so a render's passes leave the scene file as it was.
class TrackSceneAnimation : public SceneAnimation {
  public:
    double currentFrame(Scene& scene) override;
    void setCurrentFrame(Scene& scene, double frame) override;
    void updateAnimation(Scene& scene, double frame) override;
    bool snapshotMoved(Scene& scene) override;

  private:
    // The world placements of the scene's cameras, then its objects, at the last note.
    const Scene* noted_ = nullptr;
    std::vector<Matrix4> placements_;
};
