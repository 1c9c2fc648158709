#pragma once

class Object;
class Scene;

// What the renderers ask of the animation: the frame a scene stands at, moving it to another
// frame, and whether that moved anything. The animation library implements it from the scene's
// tracks and the start-up unit registers it; the track manager's solo and hide switches come
// later.
class SceneAnimation {
  public:
    virtual ~SceneAnimation() = default;

    // The current frame of the scene.
    virtual double currentFrame(Scene& scene) = 0;
    // Sets the current frame without evaluating the tracks.
    virtual void setCurrentFrame(Scene& scene, double frame) = 0;
    // Sets the scene to a time in frames and evaluates its tracks there.
    virtual void updateAnimation(Scene& scene, double frame) = 0;
    // Notes where the cameras and objects are now; true when some moved since the last note.
    virtual bool snapshotMoved(Scene& scene) = 0;
    // Whether the animation shows the object at that position of the scene's object list.
    // Optional until the track manager is handed the scene it animates (the scene manager's
    // step): every object is shown.
    // The application shell hands the track manager its scene; until then, shown.
    virtual bool isObjectShown(Scene& /*scene*/, int /*objectIndex*/) { return true; }
    // Whether the views draw the object (not faded out, not hidden by solo): picking skips what
    // is not drawn. Optional for the same reason: every object is drawn.
    // The application shell hands the track manager its scene; until then, drawn.
    virtual bool isObjectDrawn(Object& /*object*/) { return true; }

  protected:
    SceneAnimation() = default;
    SceneAnimation(const SceneAnimation&) = default;
    SceneAnimation& operator=(const SceneAnimation&) = default;
};

// The animation every scene renderer uses unless given its own; none until start-up registers
// one. Main thread only.
SceneAnimation* sceneAnimation();
void setSceneAnimation(SceneAnimation* animation);
