#pragma once

#include "core/vector2.h"
#include "core/vector3.h"

// A 4x4 matrix of doubles stored row by row (element k is row k / 4, column k %
// 4). Points are row vectors, p' = p * M: rows 0-2 are the images of the axes
// and elements 12-14 the translation, so multiply(a, b) applies a first.
// Default construction leaves the elements uninitialised; Matrix4{} zeroes
// them.
struct Matrix4 {
    double m[16];

    double& operator()(int row, int col) { return m[row * 4 + col]; }
    double operator()(int row, int col) const { return m[row * 4 + col]; }

    // Construction.
    static Matrix4 identity();
    static Matrix4& identity(Matrix4& out);
    static Matrix4 zero();
    static Matrix4 scaling(double sx, double sy, double sz);
    static Matrix4 translationMatrix(double tx, double ty, double tz);
    static Matrix4 fromAxes(const Vector3& origin, const Vector3& xAxis, const Vector3& yAxis,
                            const Vector3& zAxis);
    // Angles in degrees; the order string (null for "xyz") is applied from its
    // last letter to its first, so "xyz" gives Rz * Ry * Rx.
    static Matrix4 fromEuler(double x, double y, double z, const char* order = nullptr);
    // Rotation by |v| radians about v; the identity when |v| is below 1e-5.
    static Matrix4 fromRotationVector(const Vector3& v);
    static Matrix4 rotationFromVector(const Vector3& axis, double angle);
    // Rotation taking the unit vector a onto the unit vector b (a * M = b).
    static Matrix4 rotationBetween(const Vector3& a, const Vector3& b);
    static Matrix4 fromQuaternion(double x, double y, double z, double w);
    // Mirror in the plane through p with the unit normal n.
    static Matrix4 reflection(const Vector3& p, const Vector3& n);
    // Angle in degrees about a unit axis; the transpose of fromRotationVector.
    static Matrix4 fromAxisAngle(double angle, double x, double y, double z);

    // Arithmetic.
    static Matrix4 multiply(const Matrix4& a, const Matrix4& b);
    static Matrix4 scaledBy(const Matrix4& a, double s);
    static Matrix4 scaledBy(double s, const Matrix4& a) { return scaledBy(a, s); }
    static Matrix4 sum(const Matrix4& a, const Matrix4& b);
    static Matrix4 difference(const Matrix4& a, const Matrix4& b);
    static Matrix4 negated(const Matrix4& a);
    // The inverse; a singular matrix comes back partly reduced, unreported.
    static Matrix4 inverseOf(const Matrix4& a);
    // In place; 0, or -1 when a pivot is exactly 0.
    int invert();
    static Matrix4 transposeOf(const Matrix4& a);
    // Re-orthonormalises the 3x3 part in place; returns 0.
    int orthonormalize();

    void set(const Matrix4& o) { *this = o; }
    bool operator==(const Matrix4& o) const;
    // Within 1e-5 of the identity in every element.
    bool isIdentity() const;
    // Squared difference of the 3x3 parts.
    static double distance3x3(const Matrix4& a, const Matrix4& b);
    // Rows 0-2; the zero vector for any other index.
    Vector3 row(unsigned index) const;
    Vector3 translation() const { return {m[12], m[13], m[14]}; }

    // Euler angles in degrees for one of "xyz", "xzy", "yxz", "yzx", "zxy", "zyx"
    // (null means "xyz"); any other order gives zeros.
    void toEuler(const char* order, double& x, double& y, double& z) const;
    // Pattern search moving the angles (degrees) until fromEuler matches the
    // target.
    static void refineEuler(const Matrix4& target, double& x, double& y, double& z,
                            const char* order, double tolerance);
    // One static array overwritten by every call: all sixteen elements, or with
    // only3x3 the nine of the 3x3 part packed into the first nine floats.
    const float* toFloatArray(bool only3x3) const;

    // Point transforms; none divides by a fourth coordinate.
    static Vector3 transformPoint(const Matrix4& m, const Vector3& p);
    static void transformPointF(const Matrix4& m, const float in[3], float out[3]);
    static Vector2 transformPoint2(const Matrix4& m, const Vector2& p);
    // p taken as a column vector: transformPoint with the transpose.
    static Vector3 transformColumn(const Vector3& p, const Matrix4& m);
};

// Inline: node transforms and the composers make identities on every evaluation.
inline Matrix4& Matrix4::identity(Matrix4& out) {
    for (int k = 0; k < 16; ++k)
        out.m[k] = (k % 5 == 0) ? 1.0 : 0.0;
    return out;
}

inline Matrix4 Matrix4::identity() {
    Matrix4 r;
    return identity(r);
}
