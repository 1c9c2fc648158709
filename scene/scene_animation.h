#pragma once

class Object;
class Scene;

// What the renderers ask of the animation: the frame a scene stands at, moving it to another
// frame, whether that moved anything, and which objects the tracks' hide, solo and fade switches
// leave undrawn. The animation library implements the frames from the scene's tracks; the
// start-up unit registers it with the switches answered by the track manager.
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
    // Whether the animation shows the object at that position of the scene's object list (not
    // hidden, faded out or left out by solo): the renderer pulls no geometry for one it does not,
    // and leaves it out of the frame unless only its fade hides it. An animation without such
    // switches shows every object.
    virtual bool isObjectShown(Scene& /*scene*/, int /*objectIndex*/) { return true; }
    // Whether the views draw the object (not hidden, faded out or left out by solo): picking skips
    // what is not drawn. An animation without such switches draws every object.
    virtual bool isObjectDrawn(Object& /*object*/) { return true; }
    // Marks the scene's objects that the hide and solo switches leave out of a render with the
    // hidden-for-render flag, and clears it on the others; the renderer puts every object's flag
    // back once its frame is made. An animation without such switches marks nothing.
    virtual void markHiddenForRender(Scene& /*scene*/) {}

  protected:
    SceneAnimation() = default;
    SceneAnimation(const SceneAnimation&) = default;
    SceneAnimation& operator=(const SceneAnimation&) = default;
};

// The animation every scene renderer uses unless given its own; none until start-up registers
// one. Main thread only.
SceneAnimation* sceneAnimation();
void setSceneAnimation(SceneAnimation* animation);
