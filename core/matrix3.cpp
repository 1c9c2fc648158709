/*
 * Does 3x3 matrix algebra in double precision: products, inverses, linear solves and rotations to
 * and from an axis and angle, with a few vector helpers at the end. Entries are stored row by row,
 * and transform multiplies the vector as a row from the left, so transforming by a product a b
 * applies a first. The rotation builders are laid out for that convention. The inverting and
 * solving functions return -1 for a singular matrix and leave their output as it was, so callers
 * must test the result before using it.
 */
#include "core/matrix3.h"

#include <algorithm>
#include <cmath>

#include "core/matrix4.h"

void Matrix3::setRow(int i, const Vector3& v) {
    m[i * 3] = v.x;
    m[i * 3 + 1] = v.y;
    m[i * 3 + 2] = v.z;
}

Matrix3 Matrix3::identity() {
    return {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
}

Matrix3 Matrix3::transposeOf(const Matrix3& a) {
    Matrix3 r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            r(i, j) = a(j, i);
    }
    return r;
}

Matrix3 Matrix3::multiply(const Matrix3& a, const Matrix3& b) {
    Matrix3 r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            r(i, j) = a(i, 0) * b(0, j) + a(i, 1) * b(1, j) + a(i, 2) * b(2, j);
    }
    return r;
}

Matrix3 Matrix3::multiplyTransposedLeft(const Matrix3& a, const Matrix3& b) {
    return multiply(transposeOf(a), b);
}

Matrix3 Matrix3::multiplyTransposedRight(const Matrix3& a, const Matrix3& b) {
    return multiply(a, transposeOf(b));
}

// Row vector times matrix. A quarter turn about z, {0,1,0, -1,0,0, 0,0,1}, takes (1,0,0) to
// (0,1,0).
Vector3 Matrix3::transform(const Matrix3& a, const Vector3& v) {
    const double* e = a.m;
    return {e[0] * v.x + e[3] * v.y + e[6] * v.z, e[1] * v.x + e[4] * v.y + e[7] * v.z,
            e[2] * v.x + e[5] * v.y + e[8] * v.z};
}

// Matrix times column vector, which equals transform with the transpose. For a rotation it turns
// the opposite way: the same quarter turn takes (1,0,0) to (0,-1,0).
Vector3 Matrix3::transformColumn(const Matrix3& a, const Vector3& v) {
    const double* e = a.m;
    return {e[0] * v.x + e[1] * v.y + e[2] * v.z, e[3] * v.x + e[4] * v.y + e[5] * v.z,
            e[6] * v.x + e[7] * v.y + e[8] * v.z};
}

double Matrix3::determinant() const {
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
           m[2] * (m[3] * m[7] - m[4] * m[6]);
}

double Matrix3::sumOfSquares() const {
    double s = 0.0;
    for (double v : m)
        s += v * v;
    return s;
}

// Adjugate divided by determinant. Just an exact zero is refused, so a nearly singular matrix
// still gives an inverse with very large entries.
int Matrix3::inverseOf(const Matrix3& a, Matrix3& out) {
    const double det = a.determinant();
    if (det == 0.0) return -1;
    const double k = 1.0 / det;
    const double* e = a.m;
    out = {{(e[4] * e[8] - e[5] * e[7]) * k, (e[2] * e[7] - e[1] * e[8]) * k,
            (e[1] * e[5] - e[2] * e[4]) * k, (e[5] * e[6] - e[3] * e[8]) * k,
            (e[0] * e[8] - e[2] * e[6]) * k, (e[2] * e[3] - e[0] * e[5]) * k,
            (e[3] * e[7] - e[4] * e[6]) * k, (e[1] * e[6] - e[0] * e[7]) * k,
            (e[0] * e[4] - e[1] * e[3]) * k}};
    return 0;
}

int Matrix3::invert() {
    Matrix3 r;
    if (inverseOf(*this, r) != 0) return -1;
    *this = r;
    return 0;
}

// Reads the diagonal and the upper triangle alone; entries below the diagonal are ignored and
// taken to mirror those above. Six cofactors are enough because the inverse is symmetric too.
int Matrix3::inverseSymmetric(const Matrix3& a, Matrix3& out) {
    const double* e = a.m;
    const double c00 = e[4] * e[8] - e[5] * e[5];
    const double c01 = e[2] * e[5] - e[1] * e[8];
    const double c02 = e[1] * e[5] - e[2] * e[4];
    const double c11 = e[0] * e[8] - e[2] * e[2];
    const double c12 = e[1] * e[2] - e[0] * e[5];
    const double c22 = e[0] * e[4] - e[1] * e[1];
    const double det = e[0] * c00 + e[1] * c01 + e[2] * c02;
    if (det == 0.0) return -1;
    const double k = 1.0 / det;
    out = {{c00 * k, c01 * k, c02 * k, c01 * k, c11 * k, c12 * k, c02 * k, c12 * k, c22 * k}};
    return 0;
}

// Reads all nine entries and does not rely on symmetry. The work is done in w, so out may be the
// same matrix as a.
int Matrix3::inverseSymmetricByElimination(const Matrix3& a, Matrix3& out) {
    // Gauss-Jordan on the augmented matrix with partial pivoting.
    double w[3][6];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            w[i][j] = a(i, j);
            w[i][j + 3] = i == j ? 1.0 : 0.0;
        }
    }
    for (int k = 0; k < 3; ++k) {
        // The largest entry in the column becomes the pivot, which limits rounding error and moves
        // a zero off the diagonal: {0,1,0, 1,0,0, 0,0,1} needs its first two rows swapped before
        // the division.
        int p = k;
        for (int i = k + 1; i < 3; ++i) {
            if (std::fabs(w[i][k]) > std::fabs(w[p][k])) p = i;
        }
        if (w[p][k] == 0.0) return -1;
        if (p != k) std::swap(w[p], w[k]);
        const double inv = 1.0 / w[k][k];
        for (double& v : w[k])
            v *= inv;
        for (int i = 0; i < 3; ++i) {
            if (i == k) continue;
            // Copied first, because the loop below overwrites w[i][k] with zero while later
            // columns still need the factor.
            const double f = w[i][k];
            for (int j = 0; j < 6; ++j)
                w[i][j] -= f * w[k][j];
        }
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            out(i, j) = w[i][j + 3];
    }
    return 0;
}

// Finds the x with transform(a, x) = b, so x is a row vector here; for a column system pass the
// transpose.
int Matrix3::solve(const Matrix3& a, const Vector3& b, Vector3& x) {
    Matrix3 inv;
    if (inverseOf(a, inv) != 0) return -1;
    x = transform(inv, b);
    return 0;
}

void Matrix3::reorthonormalize() {
    Vector3 r[3] = {row(0), row(1), row(2)};
    // One step towards unit length without a square root, using 1/sqrt(d) ≈ 1 - (d - 1) / 2: a
    // squared length of 1.02 gives the factor 0.99. It suits rows already close to unit length; a
    // squared length of 3 would give the factor 0.
    for (Vector3& v : r)
        v = v * (1.0 - (Vector3::dot(v, v) - 1.0) / 2.0);
    // Both rows of a pair give up half their overlap, measured on this copy, so the result does
    // not depend on the order of the rows.
    const Vector3 s[3] = {r[0], r[1], r[2]};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (i != j) r[i] = r[i] - s[j] * (Vector3::dot(s[i], s[j]) / 2.0);
        }
    }
    for (int i = 0; i < 3; ++i)
        setRow(i, r[i]);
}

Matrix3 Matrix3::rotationAboutAxis(const Vector3& axis, double angle) {
    return rotationAboutAxis(axis, std::cos(angle), std::sin(angle));
}

// The axis must have unit length, and c and s must be the cosine and sine of one angle.
Matrix3 Matrix3::rotationAboutAxis(const Vector3& a, double c, double s) {
    const double t = 1.0 - c;
    return {{t * a.x * a.x + c, t * a.x * a.y + s * a.z, t * a.x * a.z - s * a.y,
             t * a.x * a.y - s * a.z, t * a.y * a.y + c, t * a.y * a.z + s * a.x,
             t * a.x * a.z + s * a.y, t * a.y * a.z - s * a.x, t * a.z * a.z + c}};
}

double Matrix3::rotationAngleAndAxis(Vector3& axis) const {
    // The trace of a rotation is 1 + 2 cos(angle). Without the clamp, rounding slightly past 1
    // would make acos return NaN.
    const double cosine = std::clamp((m[0] + m[4] + m[8] - 1.0) / 2.0, -1.0, 1.0);
    const double angle = std::acos(cosine);
    // The antisymmetric part holds 2 sin(angle) times the axis.
    const Vector3 v{m[5] - m[7], m[6] - m[2], m[1] - m[3]};
    double len = 0.0;
    const Vector3 n = v.normalized(&len);
    if (len > 1e-9) {
        axis = n;
    } else if (cosine > 0.0) {
        // Without a turn every axis fits, so x is chosen.
        axis = {1.0, 0.0, 0.0};
    } else {
        // A half turn: the axis comes from the symmetric part, M = 2 a a^T - I.
        const int k = m[0] >= m[4] && m[0] >= m[8] ? 0 : (m[4] >= m[8] ? 1 : 2);
        Vector3 a;
        // In a half turn the diagonal holds 2 a² - 1, so the largest entry marks the largest
        // component, which keeps the divisor below away from zero. With the diagonal -1, 1, -1, k
        // is 1 and the axis is y.
        a[k] = std::sqrt(std::max((m[k * 4] + 1.0) / 2.0, 0.0));
        for (int j = 0; j < 3; ++j) {
            if (j != k) a[j] = m[k * 3 + j] / (2.0 * a[k]);
        }
        axis = a.normalized();
    }
    return angle;
}

Matrix3 Matrix3::rotationBetween(const Vector3& a, const Vector3& b) {
    const Matrix4 r = Matrix4::rotationBetween(a, b);
    Matrix3 out;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            out(i, j) = r(i, j);
    }
    return out;
}

// Ties go to the lower index: (2,-2,1) gives 0.
int largestAbsComponent(const Vector3& v) {
    const double ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    if (ax >= ay && ax >= az) return 0;
    return ay >= az ? 1 : 2;
}

// Expects a unit axis. The part along it stays, and the rest turns in the plane across it, in the
// same sense as transform with rotationAboutAxis.
Vector3 rotateAboutAxis(const Vector3& v, const Vector3& axis, double angle) {
    const Vector3 along = axis * Vector3::dot(v, axis);
    const Vector3 across = v - along;
    return along + across * std::cos(angle) + Vector3::cross(axis, v) * std::sin(angle);
}

// r is the direction to turn towards, not the axis, and its length is the angle: (1,0,0) with r =
// (0, pi/2, 0) gives (0,1,0). Length is kept when v is a unit vector and r is perpendicular to it.
Vector3 turnByRotationVector(const Vector3& v, const Vector3& r) {
    const double theta = r.length();
    if (theta == 0.0) return v;
    return v * std::cos(theta) + r * (std::sin(theta) / theta);
}

// Starting from the nearer end gives exactly b at t = 1. From 1e16 to 1, a + (b - a) would round
// to 0.
Vector3 lerpFromNearerEnd(const Vector3& a, const Vector3& b, double t) {
    if (t >= 0.5) return b + (a - b) * (1.0 - t);
    return a + (b - a) * t;
}
