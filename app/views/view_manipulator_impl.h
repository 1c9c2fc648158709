#pragma once

// Helpers shared by the view manipulator's source files; not part of its interface.

#include "app/views/view_manipulator.h"
#include "core/matrix4.h"

class DAGNode;
class LumiSceneManager;
class LumiTrackManager;
class SceneX;

struct ViewManipulator::Impl {
    // The starts, as bits of started_.
    enum Start : uint32_t {
        kStartMove = 1,      // object track or dolly: base points, origins, move axes
        kStartTurn = 2,      // object tumble, roll and scale: world matrices and pivot
        kStartRollAxis = 4,  // object roll along its own axis
        kStartScale = 8,     // object scale: each member's own rotation
        kStartCameraTrack = 16,
        kStartCameraDolly = 32,
        kStartCameraTumble = 64,
        kStartCameraRoll = 128,
    };
    // Where each start keeps its state, so that one start never overwrites another's. Camera
    // gestures: list slots of their own. Object gestures: per member i the move axes at i, the
    // first member's own tumble axes at n and its roll axis at n + 1 (n members).
    static constexpr int kCameraTrackSlot = 0;
    static constexpr int kCameraDollySlot = 1;
    static constexpr int kCameraLookAtSlot = 2;
    static constexpr int kCameraRollSlot = 3;
    static constexpr int kCameraSlots = 4;

    // The scene the camera belongs to, or none.
    static SceneX* scene(const ViewManipulator& vm);
    static LumiTrackManager* trackManager();
    // The member as a node when it is an object, light or camera (the only members the gestures
    // move), else none.
    static DAGNode* movable(SceneMember* member);
    // The node's parent's world matrix; the identity without a parent.
    static Matrix4 parentWorld(DAGNode* node);
    // True when a camera gesture on the main camera must be refused: the camera animation is not
    // locked and the current frame lies inside a transition of its track.
    static bool mainCameraOffPose(const ViewManipulator& vm);
    // True when the camera has a track with segments and no pose answers for the current frame.
    static bool cameraOffPose(LumiTrackManager& tracks, const Camera* camera);
    // True when the track manager answers that every member is an object the animation puts
    // back at the current frame, whatever the gesture does to it.
    static bool animationPutsBack(const ViewManipulator& vm);
    // One undo level before a gesture's first change: every animation track of the main scene,
    // then the camera (objectsToo clear) or the manipulated members.
    static void checkpoint(ViewManipulator& vm, bool objectsToo);
    // The rotation and scale gestures: member i's world matrix becomes baseWorld[i] x m.
    static void applyWorld(ViewManipulator& vm, int i, const Matrix4& m);
    // The common pivot of the members; fills baseWorld with their world matrices.
    static Vector3 selectionPivot(ViewManipulator& vm);
    // The filters of the press: text nulls give way to their characters, top-level primitives
    // and members carried by a selected parent are dropped.
    static void filterMembers(ViewManipulator& vm, SceneX& scene);
    // Sizes the per-member lists for the members, so that the drags never grow them.
    static void sizeLists(ViewManipulator& vm, int n);
    // The object under window point (x, y) of the view through the picker, which maps a pixel
    // grid of at least two pixels each way growing right and up; none for a smaller view.
    static Object* pickAt(ViewManipulator& vm, double x, double y, bool renderAspect);
    // The release paths.
    static void zoom(ViewManipulator& vm);
    static void click(ViewManipulator& vm, bool groupMode, int32_t* groupResult, bool alt,
                      bool extend, bool renderAspect);
    static void selectRectangle(ViewManipulator& vm, bool groupMode, int32_t* groupResult, bool alt,
                                bool extend, bool renderAspect);
    static void commit(ViewManipulator& vm);
};
