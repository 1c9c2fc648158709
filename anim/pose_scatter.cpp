/*
 * Computes, one member at a time, the offset, rotation or bend matrix that puts an element into
 * its layout. The random steps reseed the shared generator just before they draw, so a member's
 * result follows from its own inputs and not from the members handled before it. On the ground or
 * a wall, spreadFaceRotation comes first, because spreadOnPlaneOffset needs the box as it stands
 * after that turn.
 */
#include "anim/pose_scatter.h"

#include <cmath>

#include "anim/pose_settings.h"
#include "core/random_uniform.h"

// Named rather than anonymous: the library is built in unity batches with its neighbours.
namespace pose_scatter_detail {

// A per-member seed from a double sum, truncated; values beyond the 32-bit range (or not finite)
// are clamped instead of overflowing the conversion.
int32_t scatterSeed(double value) {
    // NaN would pass both range tests below, since its comparisons are false, and casting it is
    // undefined.
    if (!std::isfinite(value)) return 0;
    const double t = std::trunc(value);
    if (t >= 2147483647.0) return 2147483647;
    if (t <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int32_t>(t);
}

// v · percent / 100, in that order.
Vector3 percentOf(const Vector3& v, double percent) {
    return {v.x * percent / 100, v.y * percent / 100, v.z * percent / 100};
}

double draw() {
    return static_cast<double>(randomUniform(0));
}

}  // namespace pose_scatter_detail

Vector3 pushOutOffset(int index, const ScatterBox& box, const Vector3& g, double size,
                      double param1, double param2) {
    using namespace pose_scatter_detail;
    Vector3 off = percentOf(box.centre() - g, size);
    if (param1 != 0) {
        // The + 1 gives member 0 with param2 0 the seed 1, not the 0 that draw() passes.
        randomUniform(scatterSeed(index + param2 + 1));
        // Scales the offset already found: size 50 moves a centre 200 units from g by 100, and
        // param1 50 with a draw of 0.5 makes that 125.
        off = off * (1 + draw() * param1 / 100);
    }
    return off;
}

Vector3 spreadFaceRotation(int32_t face, bool wall, const Vector3& current, int index,
                           double param2) {
    using namespace pose_scatter_detail;
    Vector3 rotation = current;
    // A 0 shields that component from the random turn; constrained cases set this mask, then fall
    // through to share the plain face's rotation.
    Vector3 axes{1, 1, 1};
    switch (static_cast<DistributeMenu2>(face)) {
        case DistributeMenu2::TopConstrained:
            axes = {0, 1, 0};
            [[fallthrough]];
        case DistributeMenu2::Top:
            rotation = wall ? Vector3{90, 0, 0} : Vector3{0, 0, 0};
            break;
        case DistributeMenu2::BottomConstrained:
            axes = {0, 1, 0};
            [[fallthrough]];
        case DistributeMenu2::Bottom:
            rotation = wall ? Vector3{-90, 0, 0} : Vector3{180, 0, 0};
            break;
        case DistributeMenu2::FrontConstrained:
            axes = {0, 0, 1};
            [[fallthrough]];
        case DistributeMenu2::Front:
            rotation = wall ? Vector3{0, 0, 0} : Vector3{-90, 0, 0};
            break;
        case DistributeMenu2::BackConstrained:
            axes = {0, 0, 1};
            [[fallthrough]];
        case DistributeMenu2::Back:
            rotation = wall ? Vector3{0, 180, 0} : Vector3{90, 0, 0};
            break;
        case DistributeMenu2::LeftConstrained:
            axes = {0, 1, 0};
            [[fallthrough]];
        case DistributeMenu2::Left:
            rotation = wall ? Vector3{-90, -90, -90} : Vector3{0, 0, -90};
            break;
        case DistributeMenu2::RightConstrained:
            axes = {0, 1, 0};
            [[fallthrough]];
        case DistributeMenu2::Right:
            rotation = wall ? Vector3{-90, 90, 90} : Vector3{0, 0, 90};
            break;
        default:
            break;
    }
    if (param2 != 0) {
        randomUniform(scatterSeed(param2 + index + 1));
        // All three numbers are drawn even for masked axes, so each axis keeps its place in the
        // sequence.
        const double r1 = draw();
        const double r2 = draw();
        const double r3 = draw();
        // Centred on zero: param2 40 turns by at most 20 either way, and a draw of 0.75 gives +10.
        rotation.x += axes.x * (r1 - 0.5) * param2;
        rotation.y += axes.y * (r2 - 0.5) * param2;
        rotation.z += axes.z * (r3 - 0.5) * param2;
    }
    return rotation;
}

Vector3 spreadOnPlaneOffset(int index, const ScatterBox& box, const Vector3& g, bool wall,
                            double size, double param1) {
    using namespace pose_scatter_detail;
    Vector3 d = box.centre() - g;
    if (wall)
        d.z = 0;
    else
        d.y = 0;
    Vector3 off = percentOf(d, size);
    if (param1 != 0) {
        randomUniform(scatterSeed(param1 + index + 1));
        const double a = (draw() - 0.5) * param1;
        const double b = (draw() - 0.5) * param1;
        off.x += a;
        if (wall)
            off.y += b;
        else
            off.z += b;
    }
    // The component off the plane is still 0 here, so this alone sets it: a ground box with min.y
    // -30 is raised by 30.
    if (wall)
        off.z -= box.min.z;
    else
        off.y -= box.min.y;
    return off;
}

CylinderBend wrapOnCylinder(const Vector3& position, const Vector3& g, double size, int32_t axis) {
    using namespace pose_scatter_detail;
    CylinderBend result;
    if (size == 0 || !std::isfinite(size)) return result;
    const bool aboutX = axis == static_cast<int32_t>(DistributeMenu1::XAxis);
    const double a = size * 0.01156;
    const double c3 = std::fabs(a) * std::fabs(a) * std::fabs(a);
    // The unrolled width of the layout; 2 pi R = width / a.
    const double width = (1 - c3) * (aboutX ? 1100 : 850) + c3 * 300;
    // The factor 0.3183098 is 1/pi. About Y, size 50 gives a = 0.578, width about 743.8 and radius
    // about 204.8; a member 100 units from g then turns about 28 degrees, an arc of 100.
    const double radius = width / a * 0.5 * 0.3183098;
    Matrix4 into, turn, back;
    if (aboutX) {
        const double angle = (position.y - g.y) * a * -360 / width;
        into = Matrix4::translationMatrix(0, -position.y, radius);
        turn = Matrix4::fromEuler(angle, 0, 0);
        back = Matrix4::translationMatrix(0, g.y, -radius);
    } else {
        const double angle = (position.x - g.x) * a * 360 / width;
        into = Matrix4::translationMatrix(-position.x, 0, radius);
        turn = Matrix4::fromEuler(0, angle, 0);
        back = Matrix4::translationMatrix(g.x, 0, -radius);
    }
    result.bent = true;
    // Order matters: into puts the cylinder axis at the origin, turn rotates, back returns to g.
    // Position z is not cancelled, so depth remains as extra distance from the axis.
    result.bend = Matrix4::multiply(Matrix4::multiply(into, turn), back);
    result.radius = radius;
    return result;
}
