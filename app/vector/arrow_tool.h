#pragma once

// The Arrow tool (tool 13) of the vector view: selects objects (42), shapes (43) or points (44)
// by click and rubber band, drags points, moves, scales and rotates the selection with the
// frame, and asks before closing or joining when an end anchor is dropped on another end.

#include <array>

#include "app/vector/lumi_scene_view_vector.h"
#include "core/dyn_array.h"
#include "core/matrix4.h"
#include "core/vector2.h"

// The questions of a dropped end anchor.
inline constexpr const char* kCloseCurveQuestion = "\rWould you like to close this curve?";
inline constexpr const char* kJoinCurvesQuestion = "\rWould you like to join these curves?";

class ArrowTool : public VectorTool {
  public:
    void run(LumiSceneViewVector& view, const VectorToolCall& call) override;
    bool pressMadeABand() const override { return band_; }

  private:
    void press(LumiSceneViewVector& view, const VectorToolCall& call);
    void drag(LumiSceneViewVector& view, const VectorToolCall& call);
    void release(LumiSceneViewVector& view, const VectorToolCall& call);
    void pressPoint(LumiSceneViewVector& view, const VectorToolCall& call);
    void dragFrame(LumiSceneViewVector& view, const VectorToolCall& call);
    void dragPoints(LumiSceneViewVector& view, const VectorToolCall& call);
    // The handle group's drags: moving the group, a preset parameter, or over the convert button.
    void dragPresetHandle(LumiSceneViewVector& view, const VectorToolCall& call);
    // The dragged points found again from their flags after the selected outlines were given
    // new point storage; each start is where the point lies now less what the drag moved it by.
    void refindDraggedPoints(LumiSceneViewVector& view, const Vector2& moved);
    // Sets the pressed anchors' tightness from the drag; no point moves.
    void dragTightness(LumiSceneViewVector& view);
    // The rubber band's selection at the level of sub-tool sub.
    void selectInBand(LumiSceneViewVector& view, bool shift, int sub);
    // The close or join question after an end anchor was dropped; true when it joined.
    bool askToJoin(LumiSceneViewVector& view, const VectorToolCall& call);

    bool frameDrag_ = false;
    bool frameStarted_ = false;
    bool pointDrag_ = false;
    bool anchorPressed_ = false;
    bool band_ = false;
    bool moved_ = false;
    bool tightnessDrag_ = false;
    double startTightness_ = 0.0;
    Matrix4 startBox_ = Matrix4::identity();
    std::array<double, 4> startParameters_{-1.0, -1.0, -1.0, -1.0};
    DynArray<CurvePoint2*> draggedPoints_{0, 8};
    DynArray<Vector2> startPositions_{0, 8};
    AnchorSnapTargets snapTargets_;
    DynArray<Vector2> snapAnchors_{0, 8};
};
