#pragma once

#include "core/matrix3.h"
#include "core/vector3.h"

// A rotation quaternion x, y, z, w (w the scalar part). Its 3x3 matrices act on column
// vectors: rotate(v) = toMatrix3() * v.
struct Quaternion {
    double x = 0.0, y = 0.0, z = 0.0, w = 1.0;

    static Quaternion fromMatrix3(const Matrix3& m);
    // Rotation by |v| radians about v.
    static Quaternion fromRotationVector(const Vector3& v);
    // Not normalised: a quaternion of length k gives the rotation scaled by k^2.
    Matrix3 toMatrix3() const;
    Vector3 rotate(const Vector3& v) const;
    // The zero vector for no rotation.
    Vector3 toRotationVector() const;
};

// Signed angle (radians) from a to b about the unit axis, measured between their components
// perpendicular to it.
double angleAboutAxis(const Vector3& a, const Vector3& b, const Vector3& axis);
