/*
 * Bends, folds, twists, bulges, tapers, waves or wraps the vertices of a mesh in a frame whose
 * origin is the warp's centre. The entry point builds the matrix into that frame and its inverse,
 * gathers them with the sizes and wave settings in one context, and dispatches on the style
 * number. Each style works out its constants, then hands a small function to a shared vertex pass,
 * which turns a sample point into a warp-space matrix and carries the result back to mesh space.
 * In local mode the pass reads the untouched source mesh and accumulates one matrix per vertex;
 * otherwise it reads and overwrites the target, so successive passes build on moved positions.
 */
#include "sim/warp_deformation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "anim/sim_records.h"
#include "core/math_constants.h"
#include "geometry/packed_obj_db.h"
#include "objects/object_ports.h"
#include "scene/node_transform.h"
#include "sim/warp_unit.h"

namespace warp_deformation_detail {

// Rounded to a few decimals, so results differ slightly from those with full-precision pi. The
// degree conversion in rotationAbout uses kDegreePi instead.
constexpr double kPi = 3.1415927;
constexpr double kTwoPi = 6.2831854;
constexpr double kInvPi = 0.3183098;

// Anything other than 2 or 3 counts as x, matching component() and the axis normalisation at the
// start of the styles.
Vector3 axisVector(int axis) {
    return axis == 2 ? Vector3{0, 1, 0} : (axis == 3 ? Vector3{0, 0, 1} : Vector3{1, 0, 0});
}

double component(const Vector3& v, int axis) {
    return axis == 2 ? v.y : (axis == 3 ? v.z : v.x);
}

// A turn about one axis, equal to fromEuler with the other two angles 0 without the two
// identity turns and products it would build per vertex.
Matrix4 rotationAbout(int axis, double degrees) {
    // The callers pass degrees; cos and sin need radians.
    const double angle = degrees * kDegreePi / 180.0;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    Matrix4 r = Matrix4::identity();
    if (axis == 2) {
        // The sine signs differ from the other two axes because the cyclic order x, y, z puts z
        // before x: a positive turn about y takes z towards x and x towards -z.
        r.m[0] = c;
        r.m[2] = -s;
        r.m[8] = s;
        r.m[10] = c;
    } else if (axis == 3) {
        r.m[0] = c;
        r.m[1] = s;
        r.m[4] = -s;
        r.m[5] = c;
    } else {
        r.m[5] = c;
        r.m[6] = s;
        r.m[9] = -s;
        r.m[10] = c;
    }
    return r;
}

Matrix4 translation(const Vector3& v) {
    return Matrix4::translationMatrix(v.x, v.y, v.z);
}

// The left factor acts on a point first, so a chain such as toWarp, d, fromWarp reads in the order
// the steps happen. Swapping factors changes the deformation.
Matrix4 product(const Matrix4& a, const Matrix4& b) {
    return Matrix4::multiply(a, b);
}

Matrix4 product(const Matrix4& a, const Matrix4& b, const Matrix4& c) {
    return Matrix4::multiply(Matrix4::multiply(a, b), c);
}

// A smoothing curve: the cubic Bezier through four anchors, read as its y at parameter u.
struct SmoothingCurve {
    // With {0, 0, 1, 1} the polynomial reduces to 3u² - 2u³, which is level at both ends: at(0.25)
    // is 0.15625 and at(0.5) is 0.5. With {1, 1, 0, 0} it is the mirror image, falling from 1 to
    // 0.
    double y[4];
    double at(double u) const {
        const double v = 1.0 - u;
        return v * v * v * y[0] + 3.0 * v * v * u * y[1] + 3.0 * v * u * u * y[2] +
               u * u * u * y[3];
    }
};

// Everything one pass over the vertices needs.
struct Context {
    // The mesh and matrix members are references into the caller's data. applyWarps fills the
    // struct by position, so the order of the members must match its initialiser.
    PackedObjDB& target;
    const PackedObjDB& source;
    std::vector<Matrix4>& elements;
    Matrix4 toWarp;
    Matrix4 fromWarp;
    bool local;
    int whatToWarp;
    Vector3 pivot;
    double extentA[2];  // left, right
    double extentB[2];  // top, bottom
    bool ripple;
    int numWaves;
    int fadeWaves;
    double windowWidth;
    double windowHeight;
};

// The object as a whole moves: only the warp's effect on the pivot (and its turn) is kept.
Matrix4 rigidPart(const Matrix4& m, int whatToWarp, const Vector3& pivot) {
    // Modes other than 2 and 3 keep the whole matrix. That includes 4, where runPass has already
    // built the matrix from the pivot alone.
    if (whatToWarp != 2 && whatToWarp != 3) return m;
    // How far the warp carries the pivot; mode 2 applies just this shift, so the object keeps its
    // orientation and shape.
    const Vector3 moved = Matrix4::transformPoint(m, pivot) - pivot;
    if (whatToWarp == 2) return translation(moved);
    NodeTransform t;
    t.setTransformOrder("trs");
    t.setRotateOrder("xyz");
    // The matrix is loaded first and the setters below then replace origin, scale and translation,
    // leaving its rotation as the part that survives. Loading it later would undo them.
    t.setMatrix(m);
    t.setOrigin(0.0, 0.0, 0.0);
    t.setScale(1.0, 1.0, 1.0);
    t.setTranslate(moved.x, moved.y, moved.z);
    return t.matrix();
}

// One pass: deform(w, D) gives the warp-space matrix of the sample point w, or false to leave
// the vertex (and its element matrix) alone. Each vertex is independent of the others, so the
// result is the same whatever the number of threads.
template <typename Deform>
void runPass(const Context& c, const Deform& deform) {
    int n = c.target.vertexCount();
    // Local mode reads source vertices by the same index, so the loop stops at the shorter mesh.
    // The matrix list is sized to the target, which keeps that index in range too.
    if (c.local) n = std::min(n, c.source.vertexCount());
    // Modes 2, 3 and 4 treat the object as one piece: each vertex samples the deformation at the
    // pivot, so all get the same warp-space matrix.
    const bool geo = c.whatToWarp < 2 || c.whatToWarp > 4;
    // Taken from the context's constant pivot, so when a style runs several passes the later ones
    // sample the same point again rather than the moved pivot.
    const Vector3 pivotInWarp = Matrix4::transformPoint(c.toWarp, c.pivot);
#pragma omp parallel for schedule(static) if (n > 65536)
    for (int i = 0; i < n; ++i) {
        const Vector3 base = c.local ? c.source.vertex(i) : c.target.vertex(i);
        const Vector3 w = geo ? Matrix4::transformPoint(c.toWarp, base) : pivotInWarp;
        Matrix4 d = Matrix4::identity();
        // Returning false differs from returning true with an identity matrix: in the latter case
        // the vertex is still rewritten, in local mode from its source position and accumulated
        // matrix.
        if (!deform(w, d)) continue;
        Matrix4 m = product(c.toWarp, d, c.fromWarp);
        // The accumulated matrix comes first, so this warp acts on the result of earlier ones. The
        // sample point w still comes from the undeformed source vertex.
        if (c.local) m = product(c.elements[static_cast<size_t>(i)], m);
        m = rigidPart(m, c.whatToWarp, c.pivot);
        if (c.local) c.elements[static_cast<size_t>(i)] = m;
        c.target.setVertexPosition(i, Matrix4::transformPoint(m, base));
    }
}

// Bend (styles 2, 3): the middle 2 * Limits lies on an arc, the rest goes on straight.
void bend(const Context& c, const WarpInstance& w) {
    // Non-zero here, because both applyWarps and adventure skip an Amount of 0; the radius below
    // divides by it.
    const double k = w.Amount / 100.0;
    const int axis = w.Axis == 2 || w.Axis == 3 ? w.Axis : 1;
    const int qAxis = axis == 1 ? 2 : 1;
    const Vector3 n = axisVector(axis == 3 ? 2 : 3);
    const Vector3 t = axisVector(qAxis);
    // Keeps a positive q on its own side of the arc. A turn about y carries the arm of the arc the
    // opposite way to turns about x and z, so its sign is reversed.
    const double sigma = axis == 2 ? -1.0 : 1.0;
    const double h =
        axis == 1 ? (c.extentB[0] + c.extentB[1]) / 2.0 : (c.extentA[0] + c.extentA[1]) / 2.0;
    // h is the mean half size across the axis and divides the turn angle; with no size there is
    // nothing to bend.
    if (h == 0.0) return;
    // The radius that preserves length along the arc. With Amount 100 and h = 50, rho is about
    // 15.9 and q = 50 turns by 180 degrees, so the span from -50 to 50 closes into a full circle.
    // A negative Amount flips both radius and angle, bending the other way.
    const double rho = h * kInvPi / k;
    const bool oneSide = w.Style == 3;
    const double limits = w.Limits;
    runPass(c, [&](const Vector3& p, Matrix4& d) {
        const double q = component(p, qAxis);
        if (oneSide && (axis == 1 ? q >= 0.0 : q <= 0.0)) return true;
        double e = 0.0;
        double clamped = q;
        if (std::fabs(q) > limits) {
            e = std::fabs(q) - limits;
            clamped = q < 0.0 ? -limits : limits;
        }
        // The angle stops growing at the limit, while the translation below still removes the
        // whole of q. A vertex past the limit therefore lands at the end of the arc first.
        const Matrix4 turn = rotationAbout(axis, clamped * k * sigma * 180.0 / h);
        d = product(translation(t * -q - n * rho), turn, translation(n * rho));
        if (e > 0.0) {
            // The excess length is laid along the turned tangent, so the straight part leaves the
            // arc without a kink. The turn has no translation, so transforming t yields a
            // direction.
            const Vector3 along = Matrix4::transformPoint(turn, t);
            d = product(d, translation(along * (e * (q < 0.0 ? -1.0 : 1.0))));
        }
        return true;
    });
}

// Fold (styles 4, 5): each half turns rigidly about the warp axis.
void fold(const Context& c, const WarpInstance& w) {
    const int axis = w.Axis == 2 || w.Axis == 3 ? w.Axis : 1;
    // Amount 100 gives 90 degrees per half, turned in opposite senses so that both halves rise to
    // the same side and meet; Amount 50 leaves a right angle between them.
    const double beta = w.Amount / 100.0 * 90.0 * (axis == 2 ? -1.0 : 1.0);
    const int qAxis = axis == 1 ? 2 : 1;
    const bool oneSide = w.Style == 5;
    runPass(c, [&](const Vector3& p, Matrix4& d) {
        const double q = component(p, qAxis);
        // A vertex exactly on the fold line goes with the positive half, except in the one-sided
        // style, where it stays put.
        double angle = q >= 0.0 ? beta : -beta;
        if (oneSide && q <= 0.0) angle = 0.0;
        d = rotationAbout(axis, angle);
        return true;
    });
}

// Twist (styles 6, 7): the turn about the axis grows along it.
void twist(const Context& c, const WarpInstance& w) {
    const int axis = w.Axis == 2 || w.Axis == 3 ? w.Axis : 1;
    const bool oneSide = w.Style == 7;
    // The one-sided twist runs from 0 to twice Limits, the two-sided one from -Limits to Limits,
    // so both cover the same length.
    const double lim = oneSide ? 2.0 * w.Limits : w.Limits;
    const double h = lim / 2.0;
    if (h == 0.0) return;
    // Together with the division by h and the factor 180, this makes the turn at the limit Amount
    // * 1.8 degrees: 180 degrees for Amount 100.
    const double a = w.Amount * 0.005;
    const double r = std::fabs(w.Amount) / 50.0;
    // Half the width of the eased zone around the limit. It is widest at an Amount of 50 and
    // shrinks either way: with Smoothing 1, Amounts of 25 and 100 both give h / 2.
    const double width = r >= 1.0 ? h * w.Smoothing / r : h * w.Smoothing * r;
    const double k = lim - width;
    const SmoothingCurve curve{{0.0, 0.0, 1.0, 1.0}};
    const bool smooth = w.Smoothing > 0.0;
    auto s = [&](double u) { return smooth ? curve.at(u) : u; };
    runPass(c, [&](const Vector3& p, Matrix4& d) {
        const double q = component(p, axis);
        const double dist = std::fabs(q);
        if (oneSide && q <= -width) return false;
        const double sign = q < 0.0 ? -1.0 : 1.0;
        double angle = 0.0;
        if (dist > lim + width) {
            angle = sign * (a * lim / h * 180.0);
        } else if (dist > k) {
            // Eases from the angle at k to the final one. With Limits 100, Amount 50 and Smoothing
            // 0.5 in style 6, the zone runs from 75 to 125 and the angle from 67.5 to 90 degrees,
            // with 78.75 at 100. Without smoothing the zone is empty and the branch above takes
            // over, so the zero width is never a divisor.
            const double u = s((dist - k) / (2.0 * width));
            angle = sign * ((1.0 - u) * (k * a / h * 180.0) + u * (a * lim / h * 180.0));
        } else if (oneSide && dist < width) {
            // The one-sided start is eased over -width to width, reaching 0 at -width, where the
            // early return takes over.
            const double u = s((width - q) / (2.0 * width));
            angle = (1.0 - u) * (width * a / h * 180.0);
        } else {
            angle = q * a / h * 180.0;
        }
        if (angle == 0.0) return false;
        d = rotationAbout(axis, angle);
        return true;
    });
}

// Bulge (8) pushes away from the axis, Hump (9) along it, both inside the limits.
void bulge(const Context& c, const WarpInstance& w) {
    const int axis = w.Axis == 2 || w.Axis == 3 ? w.Axis : 1;
    const bool hump = w.Style == 9;
    const SmoothingCurve curve{{0.0, 0.0, 1.0, 1.0}};
    const double f =
        axis == 1 ? (c.extentB[0] + c.extentB[1]) / 2.0 : (c.extentA[0] + c.extentA[1]) / 2.0;
    // The bulge divides by the half size f; the hump doesn't use it.
    if (!hump && f == 0.0) return;
    const double limits = w.Limits;
    const double amount = w.Amount;
    runPass(c, [&](const Vector3& p, Matrix4& d) {
        double q = 0.0;
        if (hump)
            q = axis == 1 ? p.y : (axis == 2 ? p.x : p.length());
        else
            q = component(p, axis);
        // Written as a negated comparison so that a limit of 0 or a NaN also ends here, before the
        // division by limits.
        if (!(std::fabs(q) < limits)) return true;
        const double u = std::fabs(q) / limits;
        // 1 at the centre and 0 at the limit, so the displacement fades out smoothly.
        const double g = curve.at(1.0 - u);
        if (hump) {
            d = translation(axisVector(axis) * (amount * g));
            return true;
        }
        Vector3 across = p;
        if (axis == 1) across.x = 0.0;
        if (axis == 2) across.y = 0.0;
        if (axis == 3) across.z = 0.0;
        const double len = across.length();
        // A vertex on the axis has no outward direction, and dividing by its length would fail.
        if (len == 0.0) return true;
        // The push grows with distance from the axis up to f and is constant beyond. With Amount
        // 10, limits 100 and q = 50, a vertex at or beyond f moves by 10 * 0.866 * 0.5, about
        // 4.33.
        const double push = amount * std::min(len / f, 1.0) * std::sqrt(1.0 - u * u) * g;
        d = translation(across * (push / len));
        return true;
    });
}

// Flatten (10) scales one cross coordinate, Taper (11) both, linearly along the axis.
void flatten(const Context& c, const WarpInstance& w) {
    const int axis = w.Axis == 2 || w.Axis == 3 ? w.Axis : 1;
    const bool taper = w.Style == 11;
    const double limits = w.Limits;
    if (limits == 0.0) return;
    // Clamped at 0 so that an Amount below -100 collapses the shape instead of mirroring it.
    const double m = std::max(0.0, 1.0 + w.Amount / 100.0);
    const double sm = w.Smoothing;
    const SmoothingCurve curve{{1.0, 1.0, 0.0, 0.0}};
    const int sAxis = axis == 2 ? 1 : 2;
    const int vAxis = axis == 3 ? 1 : 3;
    const double positiveSide = axis == 2 ? c.extentA[1] : c.extentB[0];
    const double negativeSide = axis == 2 ? c.extentA[0] : c.extentB[1];
    runPass(c, [&](const Vector3& p, Matrix4& d) {
        const double q = component(p, axis);
        double s = component(p, sAxis);
        // A side given no size isn't scaled in this coordinate.
        if ((s >= 0.0 ? positiveSide : negativeSide) == 0.0) s = 0.0;
        double f = 1.0;
        if (q > limits) {
            f = m;
        } else if (q >= -limits) {
            // The scale runs from 1 at -limits to m at +limits. Smoothing acts as a switch: any
            // positive value selects the same curve. With m = 0.5 and u = 0.25 the straight
            // version gives 0.875 and the curve about 0.922.
            const double u = (q + limits) / (2.0 * limits);
            if (sm <= 0.0 || std::fabs(q) == limits) {
                f = m + (1.0 - m) * (1.0 - u);
            } else {
                const double g = curve.at(u);
                f = m * (1.0 - g) + g;
            }
        }
        // Moving by (f - 1) * s leaves the coordinate at f * s, so f = 1 means no change.
        Vector3 move = axisVector(sAxis) * ((f - 1.0) * s);
        if (taper) move = move + axisVector(vAxis) * ((f - 1.0) * component(p, vAxis));
        d = translation(move);
        return true;
    });
}

// Linear (12) and radial (13) waves along the warp axis, with or without a ripple.
void wave(const Context& c, const WarpInstance& w) {
    if (w.WaveLength == 0.0) return;
    const int axis = w.Axis == 2 || w.Axis == 3 ? w.Axis : 1;
    const bool radial = w.Style == 13;
    const int qAxis = axis == 1 ? 2 : 1;
    const double limits = w.Limits;
    // Smoothing is a share of the limits. When it is 0 the fade branches below can't be reached,
    // since points past the limit have already returned, so sw is never a zero divisor.
    const double sw = w.Smoothing * limits;
    const double length = w.WaveLength;
    const double prop = w.Propagation;
    const double amount = w.Amount;
    const Vector3 dir = axisVector(axis);
    const int waves = c.numWaves;
    const int fade = c.fadeWaves;
    const bool ripple = c.ripple;
    runPass(c, [&](const Vector3& p, Matrix4& d) {
        const double q = radial ? p.length() : component(p, qAxis);
        double shift = 0.0;
        if (!ripple) {
            if (std::fabs(q) > limits) return true;
            double ew = 1.0;
            if (std::fabs(q) > limits - sw) {
                const double g = (std::fabs(q) - (limits - sw)) / sw;
                ew = (1.0 - g) * (1.0 - g);
            }
            // Propagation counts whole wavelengths: raising it by 1 brings the wave back to the
            // same phase.
            const double theta = kTwoPi * q / length - 2.0 * kPi * prop;
            shift = -amount * std::sin(theta) * ew;
        } else {
            // A linear ripple starts at the -limits edge and travels across the full 2 * limits; a
            // radial one starts at the centre.
            const double x = radial ? q : q + limits;
            if (radial ? x > limits : (x < 0.0 || x > 2.0 * limits)) return true;
            double ew = 1.0;
            if (radial) {
                if (x > limits - sw) {
                    const double g = (x - (limits - sw)) / sw;
                    ew = (1.0 - g) * (1.0 - g);
                }
            } else if (x > 2.0 * limits - 2.0 * sw) {
                const double g = (x - (2.0 * limits - 2.0 * sw)) / (2.0 * sw);
                ew = (1.0 - g) * (1.0 - g);
            }
            // The ripple's leading edge; points it hasn't reached stay still.
            const double front = length * prop;
            if (x >= front) return true;
            const double behind = front - x;
            // Waves are numbered from 1 at the front. With length 10 and the front at 30, x = 5 is
            // 25 behind and lies in wave 3.
            const auto number = static_cast<int64_t>(behind / length + 1.0);
            if (number > waves) return true;
            double amplitude = 1.0;
            // The trailing waves fade linearly from 0.8 to 0 at the tail. In the same example with
            // 3 waves and 1 fading, x = 5 gets 0.8 * 5 / 10 = 0.4. A fade count of 0 never enters
            // here, which avoids dividing by it.
            if (number > waves - fade)
                amplitude = 0.8 * (x - (front - waves * length)) / (fade * length);
            // Eases the first fifth of a wavelength behind the front, so the surface doesn't start
            // with a jerk: halfway through it the factor is 0.25.
            if (behind < 0.2 * length) {
                const double ramp = behind / (0.2 * length);
                ew *= ramp * ramp;
            }
            const double theta = kTwoPi * x / length - 2.0 * kPi * prop;
            shift = -amount * amplitude * std::sin(theta) * ew;
        }
        d = translation(dir * shift);
        return true;
    });
}

// One of the spherify styles' two bends: about x (ax 1) or y (ax 2), over the whole object.
void extendedBend(const Context& c, const WarpInstance& w, int ax, double k, double a, double s,
                  double f, double r, const Vector3& o) {
    if (r == 0.0 || k == 0.0) return;
    const int rotAxis = ax;
    const Vector3 n = axisVector(3);
    const Vector3 t = axisVector(ax == 1 ? 2 : 1);
    const double sigma = ax == 1 ? 1.0 : -1.0;
    double h = r;
    const double rho0 = h * kInvPi / k;
    const double lambda = std::fabs(a);
    // As the amount grows to full strength, the radius blends from the plain bend's value to one
    // set by Limits; h below blends likewise from r to s * r.
    double rho = std::fabs(rho0) * (1.0 - lambda) + std::fabs(2.0 * w.Limits * f / k) * lambda;
    if (a < 0.0) rho = -rho;
    h = s * h * lambda + (1.0 - lambda) * h;
    if (h == 0.0) return;
    const bool own = w.Style == 14;
    const bool scaled = s != 1.0;
    const Matrix4 stretch = ax == 1 ? Matrix4::scaling(1.0, s, 1.0) : Matrix4::scaling(s, 1.0, 1.0);
    const bool zTurn = w.Axis == 3 && ax == 1;
    const Matrix4 turnZ = product(rotationAbout(2, -90.0 * lambda),
                                  Matrix4::translationMatrix(2.0 * w.Limits * a, 0.0, 0.0));
    runPass(c, [&](const Vector3& p, Matrix4& d) {
        const Vector3 v = own ? p - o : p;
        // q is measured after stretching, which is why the stretch matrix must go in front of the
        // translation that removes q.
        const double q = (ax == 1 ? v.y : v.x) * s;
        const Vector3 t0 = own ? t * -q - n * rho - o : t * -q - n * rho + o * (1.0 - s);
        d = product(translation(t0), rotationAbout(rotAxis, q * k * sigma * 180.0 / h),
                    translation(n * rho));
        if (scaled) d = product(stretch, d);
        if (zTurn) d = product(d, turnZ);
        return true;
    });
}

// Spherify (14, 15, 16): two bends in a row wrap the objects onto a sphere.
void spherify(const Context& c, const WarpInstance& w) {
    // Clamped because lambda is a blend weight between the flat shape and the wrapped one, and
    // needs to stay within 0 to 1.
    const double a = std::clamp(w.Amount / 100.0, -1.0, 1.0);
    const double lambda = std::fabs(a);
    const double e0 = c.extentA[0];
    const double e1 = c.extentA[1];
    const double e2 = c.extentB[0];
    const double e3 = c.extentB[1];
    const int style = w.Style;
    const double rx = style == 14 ? (e2 + e3) / 2.0 : (style == 15 ? 300.0 : c.windowHeight / 2.0);
    const double ry = style == 14 ? (e0 + e1) / 2.0 : (style == 15 ? 400.0 : c.windowWidth / 2.0);
    const Vector3 ox = style == 14 ? Vector3{0.0, -0.5 * lambda * (e3 - e2), 0.0}
                                   : Vector3{0.0, 0.5 * (e3 - e2), 0.0};
    const Vector3 oy = style == 14 ? Vector3{-0.5 * lambda * (e0 - e1), 0.0, 0.0}
                                   : Vector3{0.5 * (e0 - e1), 0.0, 0.0};
    // A radius of 0 would divide by zero: no sphere to wrap onto.
    if (rx == 0.0 || ry == 0.0) return;
    // At full strength these stretch the half sizes to Limits * pi and Limits * 2pi; at weaker
    // amounts they blend towards 1, no stretch.
    const double sx = ((1.0 - lambda) * rx + w.Limits * kPi * lambda) / rx;
    const double sy = ((1.0 - lambda) * ry + w.Limits * kTwoPi * lambda) / ry;
    if (w.Axis == 2) {
        // The first bend gets half the turn of the second: at Amount 100 a half size turns 90
        // degrees in the first and 180 in the second, giving a half circle and then a full one.
        // The order matters, as the second acts on the first one's result.
        extendedBend(c, w, 1, a / 2.0, a, sx, 0.5, rx, ox);
        extendedBend(c, w, 2, a, a, sy, 1.0, ry, oy);
    } else if (w.Axis == 1 || w.Axis == 3) {
        extendedBend(c, w, 2, a / 2.0, a, sy, 0.5, ry, oy);
        extendedBend(c, w, 1, a, a, sx, 1.0, rx, ox);
    }
}

// Declared ahead because adventure calls back into the dispatcher, which in turn calls adventure.
void deformStyle(const Context& c, const WarpInstance& w);

// Adventure (17): flatten, bend, flatten and a turn, on copies of the warp.
void adventure(const Context& c, const WarpInstance& w) {
    const double a = w.Amount / 100.0;
    const double lim = w.Limits;
    // Two linear ranges that join at Amount 25: there the steps reach -60, -13 and -40 and the
    // final turn 5 degrees from either formula. At 100 they are -75, -18, -60 and 3 degrees.
    const bool low = a <= 0.25;
    const double over = (a - 0.25) / 0.75;
    struct Step {
        int style, axis;
        double amount, limits;
    };
    const Step steps[] = {
        {10, 1, low ? -240.0 * a : -60.0 - over * 15.0, lim},
        {2, 3, low ? -52.0 * a : -13.0 - over * 5.0, 2.5 * lim},
        {10, 2, low ? -160.0 * a : -40.0 - over * 20.0, 0.375 * lim},
    };
    for (const Step& step : steps) {
        // Just these four values change; the warp frame and extents in c remain those of the
        // original warp. The styles used are 10 and 2, so the call never comes back to adventure.
        WarpInstance copy(w);
        copy.Style = step.style;
        copy.Axis = step.axis;
        copy.Amount = step.amount;
        copy.Limits = step.limits;
        if (copy.Amount != 0.0) deformStyle(c, copy);
    }
    const double angle = low ? 20.0 * a : 5.0 - 2.0 * over;
    const Matrix4 turn = product(c.toWarp, rotationAbout(3, angle), c.fromWarp);
    const int n = c.target.vertexCount();
#pragma omp parallel for schedule(static) if (n > 65536)
    for (int i = 0; i < n; ++i)
        c.target.setVertexPosition(i, Matrix4::transformPoint(turn, c.target.vertex(i)));
}

void deformStyle(const Context& c, const WarpInstance& w) {
    switch (w.Style) {
        case 2:
        case 3:
            bend(c, w);
            break;
        case 4:
        case 5:
            fold(c, w);
            break;
        case 6:
        case 7:
            twist(c, w);
            break;
        case 8:
        case 9:
            bulge(c, w);
            break;
        case 10:
        case 11:
            flatten(c, w);
            break;
        case 12:
        case 13:
            wave(c, w);
            break;
        case 14:
        case 15:
        case 16:
            spherify(c, w);
            break;
        case 17:
            adventure(c, w);
            break;
        default:
            break;
    }
}

}  // namespace warp_deformation_detail

// Applies one warp to the target, returning 0 in every case. In local mode the matrices in
// elementMatrices are updated as well, and source supplies the positions.
int applyWarps(const WarpUnit& unit, const WarpInstance& warp, PackedObjDB& target,
               const PackedObjDB& source, std::vector<Matrix4>& elementMatrices,
               const Matrix4& referenceMatrix, const Matrix4& objectMatrix, const Vector3& pivot) {
    namespace d = warp_deformation_detail;
    // Also protects the styles that divide by Amount.
    if (warp.Style == 1 || warp.Amount == 0.0) return 0;
    // 3 defers the choice to the unit; after that, 1 means local and any other value global.
    const int space = warp.GlobLoc == 3 ? unit.GlobLoc : warp.GlobLoc;
    const bool local = space == 1;

    // The warp frame: the centre at the origin, the warp axis along x, y or z.
    const Matrix4 base =
        local ? d::product(objectMatrix, Matrix4::inverseOf(referenceMatrix)) : objectMatrix;
    Matrix4 orient = Matrix4::identity();
    if (warp.Direction != 0.0 || warp.Rotation != 0.0) {
        // Direction takes the slot of the warp's own axis, so it turns the frame about that axis,
        // while Rotation tilts it about another.
        if (warp.Axis == 1)
            orient = Matrix4::fromEuler(warp.Direction, 0.0, warp.Rotation);
        else if (warp.Axis == 2)
            orient = Matrix4::fromEuler(0.0, warp.Direction, warp.Rotation);
        else
            orient = Matrix4::fromEuler(warp.Rotation, 0.0, warp.Direction);
    }
    // The centre is moved to the origin before the turn, so the frame rotates about the centre.
    const Matrix4 toWarp = d::product(base, d::translation(warp.Center * -1.0), orient);

    // One matrix per vertex of the mesh as it is now: a list left from a mesh of another size
    // would be read past its end.
    const auto count = static_cast<size_t>(std::max(0, target.vertexCount()));
    // A list of the right size is kept, so successive local warps accumulate until the caller
    // resets it.
    if (local && elementMatrices.size() != count)
        elementMatrices.assign(count, Matrix4::identity());

    // Governs the ripple and spherify settings; the extents below follow their own rule.
    const bool own = warp.OverrideWarpUnitValues;
    // The extents are replaced in pairs: one non-zero value takes both. With {0, 40} over a unit
    // of 30 and 30, the sides become 0 and 40, not 30 and 40.
    const bool pairA = warp.extents[0] != 0.0 || warp.extents[1] != 0.0;
    const bool pairB = warp.extents[2] != 0.0 || warp.extents[3] != 0.0;
    const d::Context c{
        target,
        source,
        elementMatrices,
        toWarp,
        Matrix4::inverseOf(toWarp),
        local,
        warp.WhatToWarp,
        pivot,
        {pairA ? warp.extents[0] : unit.SizeLeft, pairA ? warp.extents[1] : unit.SizeRight},
        {pairB ? warp.extents[2] : unit.SizeTop, pairB ? warp.extents[3] : unit.SizeBottom},
        own ? warp.UseRippleControls : unit.UseRippleControls,
        own ? warp.NumWaves : unit.NumWaves,
        own ? warp.FadeWaves : unit.FadeWaves,
        own ? warp.SpherifyCustomWidth : unit.SpherifyCustomWidth,
        own ? warp.SpherifyCustomHeight : unit.SpherifyCustomHeight};
    d::deformStyle(c, warp);
    return 0;
}

// Built on first use and shared afterwards; it stays const, so every caller sees the same
// defaults.
const WarpUnit& defaultWarpUnit() {
    static const WarpUnit unit;
    return unit;
}

void WarpDeformation::applyWarp(const WarpSetting& setting, PackedObjDB& mesh,
                                const PackedObjDB& source, std::vector<Matrix4>& elements,
                                const Matrix4& matrix, const Matrix4& world,
                                const Matrix4& /*local*/, const Vector3& pivot) const {
    // Settings of another type leave the mesh and the matrices untouched.
    const auto* warp = dynamic_cast<const WarpInstance*>(&setting);
    if (warp == nullptr) return;
    // The default unit is passed here, so a warp that defers its space or sizes gets the defaults.
    // matrix serves as the reference and world as the object matrix.
    applyWarps(defaultWarpUnit(), *warp, mesh, source, elements, matrix, world, pivot);
}
