#pragma once

#include "core/vector3.h"

// A 3x3 matrix of nine doubles stored row by row. As with Matrix4, vectors are rows:
// transform(m, v) = v * M = (m0 x + m3 y + m6 z, m1 x + m4 y + m7 z, m2 x + m5 y + m8 z), and
// the rotations below have the layout of Matrix4's 3x3 part.
struct Matrix3 {
    double m[9];

    double& operator()(int row, int col) { return m[row * 3 + col]; }
    double operator()(int row, int col) const { return m[row * 3 + col]; }
    Vector3 row(int i) const { return {m[i * 3], m[i * 3 + 1], m[i * 3 + 2]}; }
    void setRow(int i, const Vector3& v);

    static Matrix3 identity();
    static Matrix3 transposeOf(const Matrix3& a);
    static Matrix3 multiply(const Matrix3& a, const Matrix3& b);
    // a^T * b and a * b^T.
    static Matrix3 multiplyTransposedLeft(const Matrix3& a, const Matrix3& b);
    static Matrix3 multiplyTransposedRight(const Matrix3& a, const Matrix3& b);
    static Vector3 transform(const Matrix3& a, const Vector3& v);
    // M * v with v as a column.
    static Vector3 transformColumn(const Matrix3& a, const Vector3& v);

    double determinant() const;
    double sumOfSquares() const;
    // 0, or -1 for a zero determinant (the matrix is then left as it was).
    static int inverseOf(const Matrix3& a, Matrix3& out);
    int invert();
    // Inverse of a symmetric matrix by cofactors (only six are formed) or by elimination.
    static int inverseSymmetric(const Matrix3& a, Matrix3& out);
    static int inverseSymmetricByElimination(const Matrix3& a, Matrix3& out);
    // The x with x * M = b (row vectors, as transform); -1 for a singular matrix.
    static int solve(const Matrix3& a, const Vector3& b, Vector3& x);
    // Pulls the rows back toward unit length and toward each other's perpendicular (a cheap
    // correction for drift, not an exact orthonormalisation).
    void reorthonormalize();

    // Right-handed rotation by angle radians about a unit axis.
    static Matrix3 rotationAboutAxis(const Vector3& axis, double angle);
    static Matrix3 rotationAboutAxis(const Vector3& axis, double cosine, double sine);
    // Angle in [0, pi] and unit axis of a rotation; the x axis for no rotation.
    double rotationAngleAndAxis(Vector3& axis) const;
    // Rotation with a * M = b for unit vectors.
    static Matrix3 rotationBetween(const Vector3& a, const Vector3& b);
};

// Index (0, 1, 2) of the component of largest magnitude; the first on ties.
int largestAbsComponent(const Vector3& v);
// v turned by angle radians about the unit axis.
Vector3 rotateAboutAxis(const Vector3& v, const Vector3& axis, double angle);
// v * cos(theta) + u * sin(theta) with theta = |r| and u = r / theta; v for a zero r.
Vector3 turnByRotationVector(const Vector3& v, const Vector3& r);
// a + (b - a) t, computed from the nearer end so that t = 1 gives b exactly.
Vector3 lerpFromNearerEnd(const Vector3& a, const Vector3& b, double t);
