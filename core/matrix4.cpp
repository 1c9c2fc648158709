/*
 * Builds, combines, inverts and applies 4x4 matrices that act on row vectors, so a product read
 * from left to right lists the transforms in the order they act. The arithmetic returns new
 * matrices, while invert and orthonormalize change the object they are called on. fromEuler chains
 * single-axis rotations, toEuler undoes that with a closed form for each of six orders, and
 * refineEuler searches for the angles numerically through EulerError, which holds the partial
 * products of the same chain. The only state kept between calls is the static buffer of
 * toFloatArray.
 */
#include "core/matrix4.h"

#include "core/math_constants.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace matrix4_detail {

// Degree conversions keep the short literal so stored angles round-trip as they
// always have.

double toRadians(double degrees) {
    // fromEuler and toEuler both convert through this pair, so the exact value of kDegreePi
    // cancels when angles are made into a matrix and read back.
    return degrees * kDegreePi / 180.0;
}
double toDegrees(double radians) {
    return radians * 180.0 / kDegreePi;
}

// The angle is in radians. Row 1 is the image of the y axis, (0, c, s), so a positive angle turns
// y toward z; likewise rotationY turns z toward x and rotationZ turns x toward y.
Matrix4 rotationX(double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    Matrix4 r = Matrix4::identity();
    r.m[5] = c;
    r.m[6] = s;
    r.m[9] = -s;
    r.m[10] = c;
    return r;
}

Matrix4 rotationY(double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    Matrix4 r = Matrix4::identity();
    r.m[0] = c;
    r.m[2] = -s;
    r.m[8] = s;
    r.m[10] = c;
    return r;
}

Matrix4 rotationZ(double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    Matrix4 r = Matrix4::identity();
    r.m[0] = c;
    r.m[1] = s;
    r.m[4] = -s;
    r.m[5] = c;
    return r;
}

// Rounding can push a sine read from a matrix just past 1, where asin gives NaN. A NaN passes
// through, since both comparisons are false.
double clampUnit(double v) {
    return v < -1.0 ? -1.0 : (v > 1.0 ? 1.0 : v);
}

}  // namespace matrix4_detail

Matrix4 Matrix4::zero() {
    return Matrix4{};
}

Matrix4 Matrix4::scaling(double sx, double sy, double sz) {
    Matrix4 r = identity();
    r.m[0] = sx;
    r.m[5] = sy;
    r.m[10] = sz;
    return r;
}

Matrix4 Matrix4::translationMatrix(double tx, double ty, double tz) {
    Matrix4 r = identity();
    r.m[12] = tx;
    r.m[13] = ty;
    r.m[14] = tz;
    return r;
}

Matrix4 Matrix4::fromAxes(const Vector3& origin, const Vector3& xAxis, const Vector3& yAxis,
                          const Vector3& zAxis) {
    // A point (x, y, z) maps to origin + x * xAxis + y * yAxis + z * zAxis. The axes are stored as
    // given, so scale or skew in them stays in the matrix.
    return {{xAxis.x, xAxis.y, xAxis.z, 0.0, yAxis.x, yAxis.y, yAxis.z, 0.0, zAxis.x, zAxis.y,
             zAxis.z, 0.0, origin.x, origin.y, origin.z, 1.0}};
}

Matrix4 Matrix4::fromEuler(double x, double y, double z, const char* order) {
    if (!order) order = "xyz";
    const double ax = matrix4_detail::toRadians(x), ay = matrix4_detail::toRadians(y),
                 az = matrix4_detail::toRadians(z);
    Matrix4 r = identity();
    // The last letter turns the point first; an unknown letter ends the walk.
    for (std::size_t i = std::strlen(order); i-- > 0;) {
        // "xyz" builds Rz, then Rz * Ry, then Rz * Ry * Rx; "x?z" stops at the question mark and
        // gives Rz alone. The cast matters because tolower is undefined for negative characters
        // other than EOF.
        const int c = std::tolower(static_cast<unsigned char>(order[i]));
        if (c == 'x') {
            r = multiply(r, matrix4_detail::rotationX(ax));
        } else if (c == 'y') {
            r = multiply(r, matrix4_detail::rotationY(ay));
        } else if (c == 'z') {
            r = multiply(r, matrix4_detail::rotationZ(az));
        } else {
            break;
        }
    }
    return r;
}

Matrix4 Matrix4::fromRotationVector(const Vector3& v) {
    const double n2 = v.x * v.x + v.y * v.y + v.z * v.z;
    // The negated form also sends a NaN length to the identity, and a zero vector never reaches
    // the divisions by n.
    if (!(n2 > 0.0)) return identity();
    const double n = std::sqrt(n2);
    if (n < 1e-5) return identity();
    const double ax = v.x / n, ay = v.y / n, az = v.z / n;
    // Rodrigues' formula laid out for row vectors: v = (0, 0, pi/2) gives c = 0, s = 1, t = 1, so
    // row 0 is (0, 1, 0) and x turns to y, as in rotationZ.
    const double c = std::cos(n), s = std::sin(n), t = 1.0 - c;
    Matrix4 r = identity();
    r.m[0] = t * ax * ax + c;
    r.m[1] = t * ax * ay + s * az;
    r.m[2] = t * ax * az - s * ay;
    r.m[4] = t * ax * ay - s * az;
    r.m[5] = t * ay * ay + c;
    r.m[6] = t * ay * az + s * ax;
    r.m[8] = t * ax * az + s * ay;
    r.m[9] = t * ay * az - s * ax;
    r.m[10] = t * az * az + c;
    return r;
}

Matrix4 Matrix4::rotationFromVector(const Vector3& axis, double angle) {
    // The length of this product equals the angle only for a unit axis. A negative angle reverses
    // the vector, which describes the same turn.
    return fromRotationVector(axis * angle);
}

Matrix4 Matrix4::rotationBetween(const Vector3& a, const Vector3& b) {
    Matrix4 r = identity();
    const double e = Vector3::dot(a, b);
    // This branch divides by 1 + e, which vanishes as a and b become opposite; the limit keeps it
    // at 1e-6 or more. Both vectors must have unit length for e to be the cosine between them.
    if (std::fabs(e) <= 0.999999) {
        // b x a rather than a x b, because the matrix acts on rows. For a = (1, 0, 0) and b = (0,
        // 1, 0): e = 0, v = (0, 0, -1), h = 1, and row 0 comes out as (0, 1, 0), which is b.
        const Vector3 v = Vector3::cross(b, a);
        const double h = 1.0 / (1.0 + e);
        // These products were held in single precision; keeping that keeps stored
        // results.
        const double hx = static_cast<float>(h * v.x);
        const double hz = static_cast<float>(h * v.z);
        const double hxy = static_cast<float>(hx * v.y);
        const double hxz = static_cast<float>(hx * v.z);
        const double hyz = static_cast<float>(hz * v.y);
        r.m[0] = e + hx * v.x;
        r.m[1] = hxy - v.z;
        r.m[2] = hxz + v.y;
        r.m[4] = hxy + v.z;
        r.m[5] = e + h * v.y * v.y;
        r.m[6] = hyz - v.x;
        r.m[8] = hxz - v.y;
        r.m[9] = hyz + v.x;
        r.m[10] = e + hz * v.z;
        return r;
    }
    // Nearly parallel or opposite: reflect twice through the axis least aligned
    // with b.
    Vector3 axis;
    // The smallest component of a unit vector is at most about 0.577 in magnitude, so the chosen
    // axis is well away from b and from a, and the squared lengths of u and w used as divisors
    // stay clear of zero.
    if (std::fabs(b.x) < std::fabs(b.y)) {
        if (std::fabs(b.x) < std::fabs(b.z)) {
            axis.x = 1.0;
        } else {
            axis.z = 1.0;
        }
    } else if (std::fabs(b.y) < std::fabs(b.z)) {
        axis.y = 1.0;
    } else {
        axis.z = 1.0;
    }
    const Vector3 u = axis - b;
    const Vector3 w = axis - a;
    const double c1 = 2.0 / Vector3::dot(u, u);
    const double c2 = 2.0 / Vector3::dot(w, w);
    const double c3 = c1 * c2 * Vector3::dot(u, w);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // The product of the reflections I - c2 w w^T and I - c1 u u^T: the first takes a to
            // the axis, the second takes the axis to b. Two mirrors make a proper rotation, so
            // exact opposites work too.
            r.m[i * 4 + j] = -c1 * u[i] * u[j] - c2 * w[i] * w[j] + c3 * w[i] * u[j];
        }
        r.m[i * 5] += 1.0;
    }
    return r;
}

// Expects a unit quaternion; nothing is normalised here. The signs are those of fromAxisAngle,
// opposite to fromRotationVector: x = y = 0 and z = w = sqrt(0.5) give m[1] = -1, so
// transformPoint takes x to -y while transformColumn takes it to +y.
Matrix4 Matrix4::fromQuaternion(double x, double y, double z, double w) {
    Matrix4 r = identity();
    r.m[0] = 1.0 - 2.0 * (y * y + z * z);
    r.m[1] = 2.0 * (x * y - w * z);
    r.m[2] = 2.0 * (x * z + w * y);
    r.m[4] = 2.0 * (x * y + w * z);
    r.m[5] = 1.0 - 2.0 * (x * x + z * z);
    r.m[6] = 2.0 * (y * z - w * x);
    r.m[8] = 2.0 * (x * z - w * y);
    r.m[9] = 2.0 * (y * z + w * x);
    r.m[10] = 1.0 - 2.0 * (x * x + y * y);
    return r;
}

Matrix4 Matrix4::reflection(const Vector3& p, const Vector3& n) {
    Matrix4 r = identity();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            r.m[i * 4 + j] = (i == j ? 1.0 : 0.0) - 2.0 * n[i] * n[j];
    }
    // This translation keeps points of the plane in place. For the plane z = 3 with n = (0, 0, 1),
    // d is 6 and a point at z = 5 goes to -5 + 6 = 1.
    const double d = 2.0 * Vector3::dot(p, n);
    r.m[12] = d * n.x;
    r.m[13] = d * n.y;
    r.m[14] = d * n.z;
    return r;
}

// Unlike fromRotationVector, this does not normalise the axis, so one whose length is not 1 can
// give a matrix that is no rotation.
Matrix4 Matrix4::fromAxisAngle(double angle, double x, double y, double z) {
    const double theta = angle * kDegreesToRadians;
    const double c = std::cos(theta), s = std::sin(theta), t = 1.0 - c;
    Matrix4 r = identity();
    r.m[0] = t * x * x + c;
    r.m[1] = t * x * y - s * z;
    r.m[2] = t * x * z + s * y;
    r.m[4] = t * x * y + s * z;
    r.m[5] = t * y * y + c;
    r.m[6] = t * y * z - s * x;
    r.m[8] = t * x * z - s * y;
    r.m[9] = t * y * z + s * x;
    r.m[10] = t * z * z + c;
    return r;
}

// Order matters: multiply(scaling(2, 2, 2), translationMatrix(1, 0, 0)) takes (1, 0, 0) to (3, 0,
// 0), the swapped product to (4, 0, 0). The result has its own storage, so it may be assigned back
// to a or b.
Matrix4 Matrix4::multiply(const Matrix4& a, const Matrix4& b) {
    Matrix4 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i * 4 + j] = a.m[i * 4] * b.m[j] + a.m[i * 4 + 1] * b.m[4 + j] +
                             a.m[i * 4 + 2] * b.m[8 + j] + a.m[i * 4 + 3] * b.m[12 + j];
        }
    }
    return r;
}

Matrix4 Matrix4::scaledBy(const Matrix4& a, double s) {
    Matrix4 r;
    for (int k = 0; k < 16; ++k)
        r.m[k] = a.m[k] * s;
    return r;
}

Matrix4 Matrix4::sum(const Matrix4& a, const Matrix4& b) {
    Matrix4 r;
    for (int k = 0; k < 16; ++k)
        r.m[k] = a.m[k] + b.m[k];
    return r;
}

Matrix4 Matrix4::difference(const Matrix4& a, const Matrix4& b) {
    Matrix4 r;
    for (int k = 0; k < 16; ++k)
        r.m[k] = a.m[k] - b.m[k];
    return r;
}

Matrix4 Matrix4::negated(const Matrix4& a) {
    Matrix4 r;
    for (int k = 0; k < 16; ++k)
        r.m[k] = -a.m[k];
    return r;
}

Matrix4 Matrix4::inverseOf(const Matrix4& a) {
    Matrix4 r = a;
    r.invert();
    return r;
}

int Matrix4::invert() {
    // Gauss-Jordan with partial pivoting; only an exactly zero pivot counts as
    // singular.
    Matrix4 w = *this;
    // w is reduced to the identity while each row operation is repeated on *this, which starts as
    // the identity and ends as the inverse. On failure *this holds a half-built result, so a
    // caller that needs the old values must keep a copy.
    identity(*this);
    for (int k = 0; k < 4; ++k) {
        int p = k;
        for (int i = k + 1; i < 4; ++i) {
            if (std::fabs(w.m[i * 4 + k]) > std::fabs(w.m[p * 4 + k])) p = i;
        }
        if (w.m[p * 4 + k] == 0.0) return -1;
        if (p != k) {
            for (int j = 0; j < 4; ++j) {
                std::swap(w.m[p * 4 + j], w.m[k * 4 + j]);
                std::swap(m[p * 4 + j], m[k * 4 + j]);
            }
        }
        // Saved before the loop, which overwrites the pivot at j = k; f below is saved for the
        // same reason.
        const double inv = 1.0 / w.m[k * 4 + k];
        for (int j = 0; j < 4; ++j) {
            w.m[k * 4 + j] *= inv;
            m[k * 4 + j] *= inv;
        }
        for (int i = 0; i < 4; ++i) {
            if (i == k) continue;
            const double f = w.m[i * 4 + k];
            for (int j = 0; j < 4; ++j) {
                w.m[i * 4 + j] -= f * w.m[k * 4 + j];
                m[i * 4 + j] -= f * m[k * 4 + j];
            }
        }
    }
    return 0;
}

Matrix4 Matrix4::transposeOf(const Matrix4& a) {
    Matrix4 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            r.m[i * 4 + j] = a.m[j * 4 + i];
    }
    return r;
}

// Row 0 keeps its direction, row 1 becomes row 2 x row 0, and row 2 is rebuilt from those two. The
// old row 1 is not read, so mirrored axes come out right-handed. The translation and elements 3, 7
// and 11 stay as they were.
int Matrix4::orthonormalize() {
    const Vector3 r0 = row(0).normalized();
    const Vector3 r1 = Vector3::cross(row(2).normalized(), r0);
    const Vector3 r2 = Vector3::cross(r0, r1);
    const Vector3 rows[3] = {r0, r1, r2};
    for (int i = 0; i < 3; ++i) {
        m[i * 4] = rows[i].x;
        m[i * 4 + 1] = rows[i].y;
        m[i * 4 + 2] = rows[i].z;
    }
    m[15] = 1.0;
    return 0;
}

bool Matrix4::operator==(const Matrix4& o) const {
    // The comparison is exact: 0.0 equals -0.0, and a matrix holding a NaN differs even from
    // itself.
    for (int k = 0; k < 16; ++k) {
        if (m[k] != o.m[k]) return false;
    }
    return true;
}

bool Matrix4::isIdentity() const {
    for (int k = 0; k < 16; ++k) {
        // The multiples of 5 (0, 5, 10, 15) are the diagonal. The negated test below makes a NaN
        // element fail.
        const double want = (k % 5 == 0) ? 1.0 : 0.0;
        if (!(std::fabs(m[k] - want) <= 1e-5)) return false;
    }
    return true;
}

double Matrix4::distance3x3(const Matrix4& a, const Matrix4& b) {
    double d = 0.0;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const double e = a.m[i * 4 + j] - b.m[i * 4 + j];
            d += e * e;
        }
    }
    return d;
}

Vector3 Matrix4::row(unsigned index) const {
    if (index > 2) return Vector3::zero();
    return {m[index * 4], m[index * 4 + 1], m[index * 4 + 2]};
}

void Matrix4::toEuler(const char* order, double& x, double& y, double& z) const {
    char key[4] = {'x', 'y', 'z', 0};
    if (order) {
        // Letters in capitals name the same order as in fromEuler.
        int i = 0;
        // Only the first three letters are read. A shorter order leaves a key that matches no case
        // below, so the angles stay zero.
        for (; i < 3 && order[i]; ++i) {
            key[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(order[i])));
        }
        key[i] = 0;
    }
    // Below this cosine of the middle angle the outer axes coincide (gimbal
    // lock).
    constexpr double kLock = 0.001;
    double ax = 0.0, ay = 0.0, az = 0.0;
    // Each case takes the middle angle from the one element that is plus or minus its sine, then
    // the outer two from pairs sharing the middle cosine, which is not negative and cancels in
    // atan2. For "xyz" row 2 is (sin y, -cos y sin x, cos y cos x), hence elements 8, 9 and 10.
    if (std::strcmp(key, "xyz") == 0) {
        ay = std::asin(matrix4_detail::clampUnit(m[8]));
        if (std::fabs(std::cos(ay)) < kLock) {
            // In lock only a combination of the outer angles is determined, so one stays 0 and the
            // other takes the whole turn: here x = 0, which makes m[1] = sin z and m[5] = cos z.
            az = std::atan2(m[1], m[5]);
        } else {
            ax = std::atan2(-m[9], m[10]);
            az = std::atan2(-m[4], m[0]);
        }
    } else if (std::strcmp(key, "xzy") == 0) {
        az = std::asin(matrix4_detail::clampUnit(-m[4]));
        if (std::fabs(std::cos(az)) < kLock) {
            // With y = 0, m[1] and m[2] are sin z times the cosine and sine of x. sin z is near 1
            // or -1, and dividing by it restores the signs that atan2 needs.
            const double s = std::sin(az);
            ax = std::atan2(m[2] / s, m[1] / s);
        } else {
            ax = std::atan2(m[6], m[5]);
            ay = std::atan2(m[8], m[0]);
        }
    } else if (std::strcmp(key, "yxz") == 0) {
        ax = std::asin(matrix4_detail::clampUnit(-m[9]));
        if (std::fabs(std::cos(ax)) < kLock) {
            ay = std::atan2(-m[2], m[0]);
        } else {
            ay = std::atan2(m[8], m[10]);
            az = std::atan2(m[1], m[5]);
        }
    } else if (std::strcmp(key, "yzx") == 0) {
        az = std::asin(matrix4_detail::clampUnit(m[1]));
        if (std::fabs(std::cos(az)) < kLock) {
            ay = std::atan2(m[8], m[10]);
        } else {
            ax = std::atan2(-m[9], m[5]);
            ay = std::atan2(-m[2], m[0]);
        }
    } else if (std::strcmp(key, "zxy") == 0) {
        ax = std::asin(matrix4_detail::clampUnit(m[6]));
        if (std::fabs(std::cos(ax)) < kLock) {
            ay = std::atan2(m[8], m[0]);
        } else {
            ay = std::atan2(-m[2], m[10]);
            az = std::atan2(-m[4], m[5]);
        }
    } else if (std::strcmp(key, "zyx") == 0) {
        ay = std::asin(matrix4_detail::clampUnit(-m[2]));
        if (std::fabs(std::cos(ay)) < kLock) {
            const double s = std::sin(ay);
            ax = std::atan2(m[4] / s, m[8] / s);
        } else {
            ax = std::atan2(m[6], m[10]);
            az = std::atan2(m[1], m[0]);
        }
    }
    x = matrix4_detail::toDegrees(ax);
    y = matrix4_detail::toDegrees(ay);
    z = matrix4_detail::toDegrees(az);
}

namespace matrix4_detail {

// The 3x3 part of a rotation about one axis, as rotationX/Y/Z build it.
struct Rotation3 {
    double m[9];
};

Rotation3 axisRotation(int axis, double degrees) {
    const double angle = toRadians(degrees);
    const double c = std::cos(angle), s = std::sin(angle);
    if (axis == 0) return {{1.0, 0.0, 0.0, 0.0, c, s, 0.0, -s, c}};
    if (axis == 1) return {{c, 0.0, -s, 0.0, 1.0, 0.0, s, 0.0, c}};
    return {{c, s, 0.0, -s, c, 0.0, 0.0, 0.0, 1.0}};
}

// The 3x3 part of multiply for matrices whose fourth row and column are those of the identity:
// the same sums in the same order, without the terms that only add a zero.
Rotation3 multiply3(const Rotation3& a, const Rotation3& b) {
    Rotation3 r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r.m[i * 3 + j] =
                a.m[i * 3] * b.m[j] + a.m[i * 3 + 1] * b.m[3 + j] + a.m[i * 3 + 2] * b.m[6 + j];
        }
    }
    return r;
}

double distance3(const Matrix4& target, const Rotation3& r) {
    double d = 0.0;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const double e = target.m[i * 4 + j] - r.m[i * 3 + j];
            d += e * e;
        }
    }
    return d;
}

// distance3x3(target, fromEuler(angles, order)) for the pattern search, which asks it thousands of
// times for angles that differ from the current ones in one axis. It keeps the current rotations
// and the products of the leading ones, so a trial costs one sine and cosine and the products
// from the first place its axis acts. Every element equals fromEuler's but perhaps for the sign of
// a zero (fromEuler starts from the identity and adds the fourth column's zero terms), which no
// squared difference can tell, so the search takes the same steps.
class EulerError {
  public:
    // Keeps a reference to target, which must outlive this object. order must not be null;
    // refineEuler replaces a null beforehand.
    EulerError(const Matrix4& target, const char* order, const double* angles) : target_(target) {
        // The walk of fromEuler: from the last letter to the first, ending at an unknown one.
        for (std::size_t i = std::strlen(order); i-- > 0;) {
            const int c = std::tolower(static_cast<unsigned char>(order[i]));
            if (c != 'x' && c != 'y' && c != 'z') break;
            axes_.push_back(c - 'x');
        }
        // updatePrefixes writes by index, so the vector needs its full size first.
        prefix_.resize(axes_.size());
        for (int axis = 0; axis < 3; ++axis)
            rotations_[axis] = axisRotation(axis, angles[axis]);
        updatePrefixes();
    }

    double current() const {
        // With no usable letters the rotation is the identity, as in fromEuler, and prefix_ has no
        // last element to read.
        if (axes_.empty())
            return distance3(target_, {{1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0}});
        return distance3(target_, prefix_.back());
    }

    // The error with angle `axis` at `degrees` and the others current.
    double trial(int axis, double degrees) const {
        std::size_t first = 0;
        while (first < axes_.size() && axes_[first] != axis)
            ++first;
        if (first == axes_.size()) return current();
        const Rotation3 turned = axisRotation(axis, degrees);
        // For "xyz" axes_ is {2, 1, 0}: a trial of y finds first = 1 and forms prefix_[0] * turned
        // * rotations_[0]. A letter that occurs again must get the trial rotation there too, hence
        // the choice in the loop.
        Rotation3 r = first == 0 ? turned : multiply3(prefix_[first - 1], turned);
        for (std::size_t k = first + 1; k < axes_.size(); ++k)
            r = multiply3(r, axes_[k] == axis ? turned : rotations_[axes_[k]]);
        return distance3(target_, r);
    }

    // Must follow each accepted move, or later trials would multiply by the old rotation.
    void set(int axis, double degrees) {
        rotations_[axis] = axisRotation(axis, degrees);
        updatePrefixes();
    }

  private:
    void updatePrefixes() {
        for (std::size_t k = 0; k < axes_.size(); ++k)
            prefix_[k] =
                k == 0 ? rotations_[axes_[0]] : multiply3(prefix_[k - 1], rotations_[axes_[k]]);
    }

    const Matrix4& target_;
    std::vector<int> axes_;
    Rotation3 rotations_[3];
    std::vector<Rotation3> prefix_;  // products of the first k + 1 turns
};

}  // namespace matrix4_detail

void Matrix4::refineEuler(const Matrix4& target, double& x, double& y, double& z, const char* order,
                          double tolerance) {
    if (!order) order = "xyz";
    double angles[3] = {x, y, z};
    matrix4_detail::EulerError errors(target, order, angles);
    double error = errors.current();
    // In degrees, so about 3.14 at first; 19 halvings bring it below 1e-5. The tolerance is
    // compared with a sum of squared element differences, not with an angle.
    double step = kDegreePi;
    for (int iteration = 0; iteration < 1000; ++iteration) {
        if (error < tolerance || step < 1e-5) break;
        // Candidates in the order x+, x-, y+, y-, z+, z-; a later one wins only
        // when better.
        int pick = -1;
        double best = error;
        for (int c = 0; c < 6; ++c) {
            const double e = errors.trial(c / 2, angles[c / 2] + ((c % 2 == 0) ? step : -step));
            if (e < best) {
                best = e;
                pick = c;
            }
        }
        if (pick < 0) {
            step *= 0.5;
        } else {
            // pick / 2 is the axis and pick % 2 the sign: pick = 3 means y minus step.
            angles[pick / 2] += (pick % 2 == 0) ? step : -step;
            errors.set(pick / 2, angles[pick / 2]);
        }
        error = best;
    }
    // Written back however the loop ended, so these are the best angles found even if the
    // tolerance was not met. The search is local, and its result depends on the starting angles.
    x = angles[0];
    y = angles[1];
    z = angles[2];
}

const float* Matrix4::toFloatArray(bool only3x3) const {
    static float buffer[16];
    if (only3x3) {
        static constexpr int kIndices[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
        // Entries 9 to 15 of the buffer keep what an earlier call left there.
        for (int i = 0; i < 9; ++i)
            buffer[i] = static_cast<float>(m[kIndices[i]]);
    } else {
        for (int k = 0; k < 16; ++k)
            buffer[k] = static_cast<float>(m[k]);
    }
    return buffer;
}

Vector3 Matrix4::transformPoint(const Matrix4& a, const Vector3& p) {
    const double* e = a.m;
    // The fourth coordinate is taken as 1, which is what adds elements 12 to 14; a direction
    // passed here would be shifted as well.
    return {p.x * e[0] + p.y * e[4] + p.z * e[8] + e[12],
            p.x * e[1] + p.y * e[5] + p.z * e[9] + e[13],
            p.x * e[2] + p.y * e[6] + p.z * e[10] + e[14]};
}

void Matrix4::transformPointF(const Matrix4& a, const float in[3], float out[3]) {
    // r is complete before out is written, so in and out may be the same array.
    const Vector3 r = transformPoint(a, {in[0], in[1], in[2]});
    out[0] = static_cast<float>(r.x);
    out[1] = static_cast<float>(r.y);
    out[2] = static_cast<float>(r.z);
}

Vector2 Matrix4::transformPoint2(const Matrix4& a, const Vector2& p) {
    const Vector3 r = transformPoint(a, {p.x, p.y, 0.0});
    return {r.x, r.y};
}

Vector3 Matrix4::transformColumn(const Vector3& p, const Matrix4& a) {
    const double* e = a.m;
    // Elements 3, 7 and 11 act as the translation here and 12 to 14 are not read. For a pure
    // rotation this applies the inverse turn.
    return {e[0] * p.x + e[1] * p.y + e[2] * p.z + e[3],
            e[4] * p.x + e[5] * p.y + e[6] * p.z + e[7],
            e[8] * p.x + e[9] * p.y + e[10] * p.z + e[11]};
}
