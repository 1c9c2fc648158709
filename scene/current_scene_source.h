#pragma once

class SceneX;

// The scene manager's current scene, the one the user works on: the project library serves it
// and the start-up unit registers it (required).
class CurrentSceneSource {
  public:
    virtual ~CurrentSceneSource() = default;
    // The current scene, or none.
    virtual SceneX* currentScene() const = 0;

  protected:
    CurrentSceneSource() = default;
    CurrentSceneSource(const CurrentSceneSource&) = default;
    CurrentSceneSource& operator=(const CurrentSceneSource&) = default;
};

// The registered source, or none. Main thread.
CurrentSceneSource* currentSceneSource();
void setCurrentSceneSource(CurrentSceneSource* source);

// The registered source's current scene; none without a source or a scene.
SceneX* currentProgramScene();
