#pragma once

// The Shape tool's drawing of one preset shape into an outline: the first drag appends the
// shape, later drags resize it, the release keeps it selected (plain shapes as outlines with
// their points selected). The view chooses the target outline, takes the undo checkpoint and
// reports the changed outline; this class only edits the outline and the selection lists.

#include "core/dyn_array.h"
#include "core/vector2.h"
#include "geometry/composite_curve2.h"

class Profile;
struct CurvePoint2;

struct ShapeDragModifiers {
    bool shift = false;
    bool alt = false;
    bool control = false;
};

class ShapeToolGesture {
  public:
    // True once a drag has appended the shape to the target and until the release.
    bool isDrawing() const { return appended_; }
    const CompositeCurve2& drawnShape() const { return drawn_; }

    // One drag event from world point p0 (the press) to p1. The first one starts the sub-tool's
    // preset, appends a copy to the target's outline and adds it to selectedShapes (emptied
    // first, as the edit selection starts again on the target); each one rebuilds the shape in
    // the box and copies it over that last shape. False when the target has no outline.
    bool drag(Profile& target, DynArray<CompositeCurve2*>& selectedShapes, Vector2 p0, Vector2 p1,
              int subTool, ShapeDragModifiers modifiers);

    // The release after a drag (nothing when no drag appended a shape): the drawn shape is emptied;
    // the target's last shape is the selected shape, a square, rectangle, circle or ellipse becomes
    // a plain outline, and the points of the target's selected plain shapes become the selected
    // points.
    void release(Profile& target, DynArray<CompositeCurve2*>& selectedShapes,
                 DynArray<CurvePoint2*>& selectedPoints);

    // The drawn shape emptied without touching any outline (a press, a cancelled gesture).
    void reset() {
        drawn_.clear();
        appended_ = false;
    }

  private:
    CompositeCurve2 drawn_;
    bool appended_ = false;
};
