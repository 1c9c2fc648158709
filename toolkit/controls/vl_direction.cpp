/*
 * Holds a direction as an elevation and an azimuth in degrees, converts it to and from a vector,
 * and changes it with the mouse. A press records the point and the angles of that moment. Moves
 * with the button down compute new angles from that record, while a release without movement maps
 * the press point itself, trying the snap targets first. A double click does the same mapping for
 * directions that face away. The press has to come before the move or release that belongs to it,
 * because both rely on what it stored.
 */
#include "toolkit/controls/vl_direction.h"

#include <algorithm>
#include <cmath>

#include "core/matrix4.h"
#include "core/vector3.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_event.h"

namespace {

constexpr double kDegreesPerRadian = 57.2957786667;

}  // namespace

vlDirection::vlDirection(const char* name, const vlRect& bounds, vlWindow* parent,
                         int32_t commandId, double elevation, double azimuth, bool twoAxis)
    : vlControl(bounds, parent, name, commandId) {
    initialElevation_ = elevation_ = elevation;
    initialAzimuth_ = azimuth_ = azimuth;
    twoAxis_ = twoAxis;
    create();
}

void vlDirection::resetFields() {
    vlControl::resetFields();
    twoAxis_ = false;
    initialElevation_ = initialAzimuth_ = elevation_ = azimuth_ = 0;
}

void vlDirection::angles(double* elevationOut, double* azimuthOut) const {
    if (elevationOut) *elevationOut = elevation_;
    if (azimuthOut) *azimuthOut = azimuth_;
}

void vlDirection::direction(double* xOut, double* yOut, double* zOut) const {
    directionFromAngles(xOut, yOut, zOut);
}

void vlDirection::setDirection(double x, double y, double z) {
    anglesFromDirection(x, y, z);
}

void vlDirection::setAngles(double elevation, double azimuth) {
    elevation_ = elevation;
    azimuth_ = azimuth;
    refresh();
}

// With both angles 0, the two-axis start vector (0, 0, -1) comes out as (0, 0, 1), since z is
// negated on the way out; anglesFromDirection turns that back into 0 and 0. Null outputs are
// skipped.
void vlDirection::directionFromAngles(double* xOut, double* yOut, double* zOut) const {
    Matrix4 m = twoAxis_ ? Matrix4::fromEuler(elevation_, azimuth_, 0, "zyx")
                         : Matrix4::fromEuler(0, 0, elevation_, "zyx");
    // Quarter turns give exact axes, not 6e-17 residues.
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            double& e = m(row, col);
            if (std::abs(e) < 0.0001) e = 0;
            if (std::abs(e - 1) < 0.0001) e = 1;
        }
    }
    const Vector3 p = Matrix4::transformPoint(m, twoAxis_ ? Vector3{0, 0, -1} : Vector3{0, 1, 0});
    if (xOut) *xOut = p.x;
    if (yOut) *yOut = p.y;
    if (zOut) *zOut = -p.z;
}

void vlDirection::anglesFromDirection(double x, double y, double z) {
    const double len2 = x * x + y * y + z * z;
    // Written as !(len2 > 0) so that a NaN component also ends here. A vector this short counts as
    // having no direction and gives zero angles.
    if (!(len2 > 0) || std::sqrt(len2) < 0.00001) {
        elevation_ = azimuth_ = 0;
        return;
    }
    // A zero vector stays zero when made a unit vector.
    auto unit = [](double a, double b, double c, double* ua, double* ub, double* uc) {
        const double l = std::sqrt(a * a + b * b + c * c);
        *ua = l > 0 ? a / l : 0;
        *ub = l > 0 ? b / l : 0;
        *uc = l > 0 ? c / l : 0;
    };
    double nx = 0, ny = 0, nz = 0;
    if (twoAxis_) {
        // The azimuth depends on the ground plane alone, so y is left out. acos covers just 0 to
        // 180 and the sign of x picks the half: (1, 0, 0) gives about 90, (-1, 0, 0) about 270.
        // The clamp keeps rounding from pushing the argument outside the domain of acos.
        unit(x, 0, z, &nx, &ny, &nz);
        azimuth_ = std::acos(std::clamp(nz, -1.0, 1.0)) * kDegreesPerRadian;
        if (nx < 0) azimuth_ = 360 - azimuth_;
        unit(x, y, z, &nx, &ny, &nz);
        elevation_ = 90 - std::acos(std::clamp(ny, -1.0, 1.0)) * kDegreesPerRadian;
    } else {
        unit(x, y, 0, &nx, &ny, &nz);
        elevation_ = std::acos(std::clamp(ny, -1.0, 1.0)) * kDegreesPerRadian;
        if (nx < 0) elevation_ = 360 - elevation_;
    }
}

bool vlDirection::snapToPoint(double* elevationOut, double* azimuthOut, int px, int py, int cx,
                              int cy, bool backSide) const {
    // The tolerance comes from cx for both axes. With cx = 50 it is 10, and around(p, 50) accepts
    // 41 to 61.
    const int t = cx / 5;
    constexpr double k = 0.7071;
    auto around = [t](int p, double c) { return c - t + 1 <= p && p <= c + t + 1; };
    struct Target {
        bool hit;
        double elevation, azimuth;
    };
    const Target targets[] = {
        {around(px, cx) && around(py, cy), 0, backSide ? 180.0 : 0.0},
        {around(px, cx) && py <= t, 90, 0},
        {around(px, cx) && py >= 2 * cy - t, -90, 0},
        {px <= t && around(py, cy), 0, 90},
        {px >= 2 * cx - t && around(py, cy), 0, -90},
        {around(px, cx * (1 + k)) && around(py, cy * (1 + k)), -45, -90},
        {around(px, cx * (1 - k)) && around(py, cy * (1 + k)), -45, 90},
        {around(px, cx * (1 + k)) && around(py, cy * (1 - k)), 45, -90},
        {around(px, cx * (1 - k)) && around(py, cy * (1 - k)), 45, 90},
    };
    // The first hit wins, so the table order decides where targets overlap, as they can in a
    // control much wider than high.
    for (const Target& target : targets) {
        if (!target.hit) continue;
        if (elevationOut) *elevationOut = target.elevation;
        if (azimuthOut) *azimuthOut = target.azimuth;
        return true;
    }
    return false;
}

void vlDirection::clickMapping(bool backSide) {
    vlRect r;
    clientRect(&r);
    const int hw = r.width() >> 1;
    const int hh = r.height() >> 1;
    const int cx = r.left() - 1 + hw;
    const int cy = r.top() - 1 + hh;
    if (snapToPoint(&elevation_, &azimuth_, pressX_, pressY_, cx, cy, backSide)) return;
    // A control too small to have half a width or height keeps that angle.
    if (hh > 0) elevation_ = static_cast<double>(cy - pressY_) * 90 / hh;
    // With cx = 49 and hw = 50, a press at x = 25 gives (49 - 25) * 90 / 50 = 43.2 degrees. Right
    // of the centre the azimuth is negative.
    if (hw > 0) azimuth_ = static_cast<double>(cx - pressX_) * 90 / hw;
    // Mirrors the angle to the far side and keeps its sign: 43.2 becomes 136.8, and -43.2 becomes
    // -136.8.
    if (backSide) azimuth_ = azimuth_ >= 0 ? 180 - azimuth_ : -180 - azimuth_;
}

bool vlDirection::onCommand(vlEvent& event) {
    if (event.id != 0 && event.value == 1) {
        refresh();
        notifyParent(kClick, kEventOther);
    }
    return false;
}

bool vlDirection::draw(vlEvent&) {
    vlPaintDevice paint(this);
    vlOffscreenDevice off(this);
    drawBackground(off);
    off.copyTo(&paint);
    return true;
}

bool vlDirection::onMouseDown(vlEvent& event) {
    if (isDisabled()) return false;
    // Sent before any angle changes, so the parent can still read the old values.
    notifyParent(kChangeBegins, kEventOther);
    pressX_ = event.point.x();
    pressY_ = event.point.y();
    startElevation_ = elevation_;
    startAzimuth_ = azimuth_;
    // Facing away from the viewer, horizontal drags turn the other way.
    const long long whole = static_cast<long long>(std::clamp(azimuth_, -1e15, 1e15));
    // The second % 360 brings negative angles into 0..359: -100 becomes 260, which counts as
    // facing away.
    const long long a = ((whole % 360) + 360) % 360;
    reversed_ = a >= 91 && a <= 269;
    moved_ = false;
    vlControl::onMouseDown(event);
    onMouseMove(event);
    return false;
}

bool vlDirection::onMouseMove(vlEvent& event) {
    if (isDisabled()) return false;
    const int x = event.point.x();
    const int y = event.point.y();
    if (!isPressed()) {
        hoverX_ = x;
        hoverY_ = y;
    } else {
        // Once set, this stays set until the next press, so a drag that returns to its starting
        // point is still a drag and not a click.
        moved_ = moved_ || x != pressX_ || y != pressY_;
        if (moved_) {
            const int dx = x - pressX_;
            const int dy = y - pressY_;
            if (!twoAxis_) {
                // One pixel is one degree, counted from the press and not from the last move:
                // starting at 30, a drag 50 pixels to the right gives -20.
                elevation_ = startElevation_ - dx;
            } else {
                azimuth_ = reversed_ ? startAzimuth_ + dx : startAzimuth_ - dx;
                elevation_ = std::clamp(startElevation_ - dy, -90.0, 90.0);
            }
            refresh();
            if (reportsEveryStep(event.shift)) notifyParent(kClick, kEventOther);
        }
    }
    vlControl::onMouseMove(event);
    return false;
}

bool vlDirection::onMouseUp(vlEvent& event) {
    if (isDisabled()) return false;
    const bool wasArmed = isArmed();
    if (!moved_) clickMapping(false);
    vlControl::onMouseUp(event);
    if ((!wasArmed && moved_) || (realtimeSliders() && event.shift))
        notifyParent(kClick, kEventOther);
    return false;
}

bool vlDirection::onDoubleClick(vlEvent& event) {
    if (isDisabled()) return false;
    vlControl::onDoubleClick(event);
    clickMapping(true);
    // Marks the gesture as moved, so that a release after the double click does not run
    // clickMapping(false) over the far-side angles just set.
    moved_ = true;
    refresh();
    notifyParent(kClick, kEventOther);
    return false;
}

void vlDirection::disable() {
    vlControl::disable();
    refresh();
}

void vlDirection::enable() {
    vlControl::enable();
    refresh();
}
