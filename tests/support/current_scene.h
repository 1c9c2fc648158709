#pragma once

// The program's current scene for the length of a test: the scene the given pointer holds at
// each call (the test may change it). The source registered before is put back after; made
// after the program is started, so that start-up never replaces it.

#include "scene/current_scene_source.h"

namespace current_scene {

class ScopedCurrentScene : public CurrentSceneSource {
  public:
    explicit ScopedCurrentScene(SceneX* const* scene) : scene_(scene), kept_(currentSceneSource()) {
        setCurrentSceneSource(this);
    }
    ~ScopedCurrentScene() override { setCurrentSceneSource(kept_); }
    ScopedCurrentScene(const ScopedCurrentScene&) = delete;
    ScopedCurrentScene& operator=(const ScopedCurrentScene&) = delete;

    SceneX* currentScene() const override { return *scene_; }

  private:
    SceneX* const* scene_;
    CurrentSceneSource* kept_;
};

}  // namespace current_scene
