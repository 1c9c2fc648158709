#pragma once

// The Pencil tool's freehand stroke: recorded in world units while dragging (Shift keeps it on
// a horizontal, vertical or diagonal line through its first point), thinned and fitted into a
// new shape of the outline at the release.

#include "core/dyn_array.h"
#include "core/vector2.h"

class CompositeCurve2;
class Profile;

class PencilStroke {
  public:
    // A press starts an empty, unconstrained stroke.
    void press();
    // One drag event at world point p.
    void drag(Vector2 p, bool shift);
    // Release after a drag: the stroke thinned for the tightness (0..1, higher keeps more
    // points), fitted with a tolerance of 10 pixels and put into the target's outline. The shape
    // holding it, or null; the stroke is emptied either way. The caller reports the change.
    CompositeCurve2* finish(Profile& target, double unitsPerPixel, double tightness);
    void clear();

    const DynArray<Vector2>& points() const { return stroke_; }
    bool isConstrained() const { return constrained_; }

  private:
    DynArray<Vector2> stroke_{0, 256};
    bool constrained_ = false;
    Vector2 origin_{};
};
