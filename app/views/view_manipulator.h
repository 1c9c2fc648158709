#pragma once

#include <cstdint>
#include <memory>

#include "app/views/int_quad.h"
#include "app/views/light_aim_dragger.h"
#include "app/views/view_curve_editor.h"
#include "core/dyn_array.h"
#include "core/matrix4.h"
#include "core/vector3.h"
#include "core/vl_point.h"

class Camera;
class DAGNode;
class Object;
class Scene;
class SceneMember;
struct Box3;
struct RenderView;

// The windowless mouse logic of one 3D view: turns presses, drags and releases into edits of the
// selected objects, the aimed light or the view's camera, picks the object under the pointer and
// selects the objects inside a dragged rectangle. Every drag step is recomputed from the state
// saved at the press, so dragging back to the press point restores the press placement exactly.
//
// Window coordinates: the viewport's top lies above its bottom on screen, so top - bottom is
// negative; every formula uses the signed spans as they are. A viewport without width or height
// changes nothing.
class ViewManipulator {
  public:
    // What the mouse acts on (targetKind).
    enum TargetKind : int32_t { kTargetObjects = 0, kTargetLight = 1, kTargetCamera = 2 };
    // The manipulation modes (mode).
    enum Mode : int32_t {
        kTumble = 0,
        kRoll = 1,
        kTrack = 2,
        kDolly = 3,
        kZoom = 4,
        kPick = 5,
        kScale = 6,
        kSplit = 7
    };
    // Scaling by the press modifiers: X and Y, Z alone, all three alike.
    enum ScaleMode : int32_t { kScaleXY = 0, kScaleZ = 1, kScaleUniform = 2 };

    // The mode a tool shelf tool number selects (Tumble 4 ... Split 19; any other tool picks).
    static int32_t modeForTool(int32_t tool);
    // The target kind of a tool shelf mode: Camera 0 -> 2, Light 3 -> 1, Object 1 and Set 2 -> 0.
    static int32_t targetKindForShelfMode(int32_t shelfMode);

    // renderView may be none: the scene renderer's view of the scene manager is then used.
    ViewManipulator(RenderView* renderView, Camera* camera, const IntQuad& viewport,
                    bool keepAllSelected);
    ~ViewManipulator();
    ViewManipulator(const ViewManipulator&) = delete;
    ViewManipulator& operator=(const ViewManipulator&) = delete;

    // Full reset for a new camera: limits, target kind camera, mode track, a new light dragger
    // (aiming the scene's light 1 when the scene has more than one) and a new curve editor.
    void init(Camera* camera, const IntQuad& viewport);
    // After a resize or a camera change (camera none: keep it). Modes and lists stay.
    void setView(Camera* camera, const IntQuad& viewport);

    void setTargetKind(int32_t kind);
    int32_t targetKind() const { return targetKind_; }
    void setMode(int32_t mode);
    int32_t mode() const { return mode_; }
    Camera* camera() const { return camera_; }
    const IntQuad& viewport() const { return viewport_; }
    RenderView* renderView() const;
    // Also kept by the scene manager as its object-axis preference.
    void setObjectAxisMode(int32_t mode);
    int32_t objectAxisMode() const { return objectAxisMode_; }
    void setClickDeselects(bool on) { clickDeselects_ = on; }
    bool clickDeselects() const { return clickDeselects_; }
    void setMinDistance(double d) { minDistance_ = d; }
    double minDistance() const { return minDistance_; }
    void setMinOrthoWidth(double w) { minOrthoWidth_ = w; }
    double minOrthoWidth() const { return minOrthoWidth_; }
    // Set by the scene view while its camera is orthographic: tumble and roll then track.
    void setOrthographic(bool on) { orthographic_ = on; }
    bool orthographic() const { return orthographic_; }
    // Picking and rectangle selection consider only these objects from now on.
    void setPickFilter(const DynArray<Object*>& objects);
    // The light dragger aims the scene's light of that index (0 for an index out of range).
    void selectLightByIndex(int32_t index);

    LightAimDragger* lightDragger() const { return lightDragger_.get(); }
    // The Split tool's editor, or none when no maker is registered.
    ViewCurveEditor* curveEditor() const { return curveEditor_.get(); }

    // Press and current pointer positions, and the rubber band's corners grown by inset.
    vlPoint startPoint() const;
    vlPoint currentPoint() const;
    vlPoint bandMinCorner(int32_t inset) const;
    vlPoint bandMaxCorner(int32_t inset) const;

    // The object under a view position, or none (lights, cameras and handles are never picked).
    Object* pick(double x, double y);

    // Starts a gesture at (x, y) with the event's modifiers.
    void mouseDown(double x, double y, bool shift, bool control, bool alt);
    // One pointer move; 1 while picking (the owner draws the rubber band), else 0. direct: x and y
    // are step amounts (the nudge); movePivot moves the objects' pivots in a track or dolly;
    // axisRequest 1, 2 or 4 locks an axis.
    int32_t mouseDrag(double x, double y, bool shift, bool control, bool movePivot, bool alt,
                      bool direct, int32_t axisRequest);
    // Ends the gesture: zoom, click or rectangle selection, or commit into the animation poses.
    // groupResult (may be none) receives 0 at a click and the group number in group mode.
    void mouseUp(bool groupMode, int32_t* groupResult, bool alt, bool extend, bool renderAspect);
    // One keyboard step in direction 0 left, 1 right, 2 up, 3 down, committed like a drag.
    void nudge(int32_t direction, bool shift, bool control, bool alt);

    // The XY-plane point under window point (px, py) of an orthographic camera in a w x h view;
    // (0, 0, 0) for a perspective camera.
    static Vector3 viewPointToPlane(const Camera& camera, double w, double h, double aspect,
                                    double px, double py);

    // Gesture state, for the owner and for tests.
    int32_t activeKind() const { return activeKind_; }
    int32_t activeMode() const { return activeMode_; }
    bool moved() const { return moved_ != 0; }
    bool objectsChanged() const { return objectsChanged_; }
    bool cameraChanged() const { return cameraChanged_; }
    // The objects the gesture moved are ones the animation puts back at the frame shown (each
    // inside a transition of its track): the gesture took no undo level and changed nothing.
    bool putBackByAnimation() const { return putBack_; }
    const Vector3& pivot() const { return pivot_; }
    int32_t scaleMode() const { return scaleMode_; }
    // The members the current gesture manipulates.
    const DynArray<SceneMember*>& members() const { return members_; }

  private:
    // The gesture starts the press chooses, and the drag workers.
    DAGNode* recordMovePlacements(Box3& box, bool childBounds);
    void beginObjectTrack();
    void beginObjectDolly();
    void beginObjectTumble();
    void beginObjectRoll();
    void beginObjectScale();
    void beginCameraTrack();
    void beginCameraDolly();
    void beginCameraTumble();
    void beginCameraRoll();
    void dragObjectMove(double x, double y, bool direct, bool movePivot);
    void dragObjectTumble(double x, double y, bool direct);
    void dragObjectRoll(double x, double y, bool direct);
    void dragObjectScale(double x, double y, bool direct);
    void dragCameraTrack(double x, double y, bool direct);
    void dragCameraDolly(double x, double y, bool direct);
    void dragCameraTumble(double x, double y, bool direct);
    void dragCameraRoll(double x, double y, bool direct);

    struct Impl;
    friend struct Impl;

    RenderView* renderView_ = nullptr;
    Camera* camera_ = nullptr;
    IntQuad viewport_;
    bool keepAllSelected_ = false;
    std::unique_ptr<LightAimDragger> lightDragger_;
    std::unique_ptr<ViewCurveEditor> curveEditor_;
    DynArray<Matrix4> baseWorld_;
    // Per member: the inverse of its parent's world matrix at the press (parents never move during
    // a drag: a selected parent carries its selected children).
    DynArray<Matrix4> baseParentInverse_;
    // Per member, for the scale: its world matrix carried into its own axes at the pivot, and the
    // way back into its parent's frame; a step then costs two products per member.
    DynArray<Matrix4> scaleInto_;
    DynArray<Matrix4> scaleBack_;
    DynArray<Vector3> baseOrigins_;
    DynArray<Vector3> basePoints_;
    DynArray<Vector3> baseAngles_;
    DynArray<Vector3> axisX_;
    DynArray<Vector3> axisY_;
    Vector3 pivot_;
    double savedOrthoWidth_ = 0.0;
    double downX_ = 0.0;
    double downY_ = 0.0;
    double curX_ = 0.0;
    double curY_ = 0.0;
    int32_t moved_ = 0;
    bool shift_ = false;
    bool alt_ = false;
    bool control_ = false;
    int32_t targetKind_ = kTargetCamera;
    int32_t mode_ = kTrack;
    int32_t activeKind_ = -1;
    int32_t activeMode_ = -1;
    double minDistance_ = 1.0;
    double minOrthoWidth_ = 2.0;
    int32_t objectAxisMode_ = 0;
    // The press chose the first member's own axes (object axis mode against Alt).
    bool localAxes_ = false;
    // Which starts have saved their state in this gesture (bits of the starts' own enumeration):
    // a modifier or an axis request may switch to a worker that the press did not start, which
    // then starts at its first step instead of working from another worker's state.
    uint32_t started_ = 0;
    Vector3 cameraAxes_[3];
    int32_t scaleMode_ = kScaleXY;
    bool orthographic_ = false;
    DynArray<SceneMember*> members_;
    DynArray<Object*> pickFilter_;
    bool pickFilterOn_ = false;
    bool objectsChanged_ = false;
    bool cameraChanged_ = false;
    bool putBack_ = false;
    bool clickDeselects_ = true;
};
