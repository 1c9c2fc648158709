/*
 * Keeps gradient states for undo and redo, and turns the preview's zoom, angle and drags into
 * framing values. One list serves both directions: current_ splits it into levels to undo, up to
 * and including current_, and levels to redo after it. Callers push the state before they change
 * it.
 */
#include "app/dialogs/lumi_gradient_undo.h"

#include <algorithm>
#include <cmath>

#include "core/matrix4.h"
#include "materials/shaders/gradient_unit.h"

void GradientUndoHistory::push(const Gradient& gradient) {
    // With five levels and current_ at 2, three are kept and the new one becomes level 3.
    levels_.resize(static_cast<size_t>(current_ + 1));
    if (count() >= kMaxLevels) {
        levels_.erase(levels_.begin());
        --current_;
    }
    levels_.push_back(std::make_unique<Gradient>(gradient));
    current_ = count() - 1;
}

bool GradientUndoHistory::undo(Gradient& gradient) {
    if (current_ < 0 || current_ >= count()) return false;
    auto now = std::make_unique<Gradient>(gradient);
    gradient.assign(*levels_[static_cast<size_t>(current_)]);
    // The slot now holds the newer state for redo: after push(A) and a change to B, undo returns A
    // and leaves B in level 0, with current_ at -1.
    levels_[static_cast<size_t>(current_)] = std::move(now);
    --current_;
    return true;
}

bool GradientUndoHistory::redo(Gradient& gradient) {
    if (current_ + 1 >= count()) return false;
    auto now = std::make_unique<Gradient>(gradient);
    gradient.assign(*levels_[static_cast<size_t>(current_ + 1)]);
    levels_[static_cast<size_t>(current_ + 1)] = std::move(now);
    ++current_;
    return true;
}

void GradientUndoHistory::clear() {
    levels_.clear();
    current_ = -1;
}

void applyGradientPreviewFraming(GradientUnit& unit, double zoom, double angle) {
    unit.targetType = 2;
    unit.rotation = angle;
    unit.oversampling = 1;
    unit.boost = 1.0;
    const double s = std::clamp(zoom / 100.0, 0.05, 4.0);
    // (88, 71) is the centre of the 176 x 142 preview.
    double x = 88.0, y = 71.0;
    switch (unit.gradient().type) {
        case Gradient::linear: {
            unit.size = 142.0 * s;
            const Matrix4 r = Matrix4::rotationFromVector(Vector3{0, 0, 1}, angle * 0.01745329278);
            // The start lies half the ramp's length from the centre: at zoom 50 and angle 0 the
            // size is 71 and the start is (88, 35.5).
            const Vector3 p = Matrix4::transformPoint(r, Vector3{0, 71.0 * s, 0});
            x = 88.0 - p.x;
            y = 71.0 - p.y;
            break;
        }
        case Gradient::circle:
        case Gradient::square:
            unit.size = s * 0.98 * 176.0 * 0.5;
            break;
        case Gradient::triangle:
            unit.size = zoom;
            break;
        default:
            unit.size = 142.0;
            break;
    }
    unit.startPosition[0] = x;
    unit.startPosition[1] = y;
}

double gradientPreviewZoom(double pressZoom, int pressX, int x) {
    return std::clamp(pressZoom + (x - pressX), 5.0, 400.0);
}

double gradientPreviewAngle(int type, int centreX, int centreY, int x, int y) {
    const Vector3 v =
        Vector3{static_cast<double>(centreX - x), static_cast<double>(centreY - y), 0}.normalized();
    double a = std::acos(std::clamp(v.y, -1.0, 1.0)) * 57.2957786667;
    // acos covers half a turn, so the sign of v.x picks the side: a pointer right of the centre
    // gives 90, one left of it 270. Adding 180 can take the result past 360.
    if (v.x >= 0) a = 360.0 - a;
    if (type != Gradient::circle && type != Gradient::square) a += 180.0;
    return a;
}
