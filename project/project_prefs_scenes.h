#pragma once

#include <memory>

class SceneX;

// The small scenes the preferences keep for the program's previews: the material ball of the
// material swatches ("renderBalls"), the light direction control's icon ("direction") and the
// sample object of the object style swatches ("oStyleScene"). Thumbnail renders change them;
// they are never saved. Main thread only.
class ProjectPrefsScenes {
  public:
    ProjectPrefsScenes();
    ~ProjectPrefsScenes();
    ProjectPrefsScenes(const ProjectPrefsScenes&) = delete;
    ProjectPrefsScenes& operator=(const ProjectPrefsScenes&) = delete;

    // Called once at start-up, after the libraries: builds the three scenes afresh (a scene that
    // cannot be made raises std::bad_alloc), then reads the user's bevel libraries (the edge
    // styles of "Custom Edges" and the user-drawn bevels file). True.
    bool initialize();

    // None before initialize.
    SceneX* ballPreviewScene() const { return ballPreviewScene_.get(); }
    SceneX* directionPreviewScene() const { return directionPreviewScene_.get(); }
    SceneX* objectStylePreviewScene() const { return objectStylePreviewScene_.get(); }

  private:
    std::unique_ptr<SceneX> ballPreviewScene_;
    std::unique_ptr<SceneX> directionPreviewScene_;
    std::unique_ptr<SceneX> objectStylePreviewScene_;
};

// The program's preview scenes.
ProjectPrefsScenes& projectPrefsScenes();
