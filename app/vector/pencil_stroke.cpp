/*
 * Collects world points during a drag and hands them, thinned, to a Profile as a new stroke. The
 * order is press, then drags, then finish, which empties the stroke again.
 */
#include "app/vector/pencil_stroke.h"

#include "app/vector/lumi_scene_view_vector.h"
#include "core/system_utils.h"
#include "objects/profile.h"

namespace pencil_stroke_detail {

// The fitting tolerance, in pixels.
constexpr double kFitPixels = 10.0;

}  // namespace pencil_stroke_detail

void PencilStroke::press() {
    clear();
}

void PencilStroke::clear() {
    stroke_.setCount(0);
    constrained_ = false;
}

void PencilStroke::drag(Vector2 p, bool shift) {
    // The first point is taken as it is, even with Shift, because the constraint needs stroke_[0]
    // as its origin.
    if (stroke_.isEmpty()) {
        stroke_.append(p);
        return;
    }
    if (!shift) {
        constrained_ = false;
        stroke_.append(p);
        return;
    }
    if (!constrained_) {
        origin_ = stroke_[0];
        constrained_ = true;
    }
    const Vector3 on = LumiSceneViewVector::constrainToAxes(Vector3{origin_.x, origin_.y, 0.0},
                                                            Vector3{p.x, p.y, 0.0}, 0.0);
    stroke_.append({on.x, on.y});
}

CompositeCurve2* PencilStroke::finish(Profile& target, double unitsPerPixel, double tightness) {
    CompositeCurve2* shape = nullptr;
    // An empty stroke gives null and leaves the target untouched.
    if (!stroke_.isEmpty()) {
        LumiSceneViewVector::thinStroke(stroke_, unitsPerPixel, tightness);
        // Fitting a long stroke takes seconds: the busy cursor says the program is working.
        BusyCursor busy(true, 0, 0);
        // The tolerance is in world units: at 0.5 units per pixel, 10 pixels make 5.0.
        shape =
            target.addStroke(stroke_, pencil_stroke_detail::kFitPixels * unitsPerPixel, tightness);
        restoreArrowCursor();
    }
    clear();
    return shape;
}
