#pragma once

#include "core/matrix3.h"
#include "core/vector3.h"

// A 3x4 map: a 3x3 matrix in doubles 0-8 and a translation in doubles 9-11, applied to row
// vectors as p * R + t.
struct RigidMap3 {
    double m[12];

    static RigidMap3 identity();
    static RigidMap3 from(const Matrix3& r, const Vector3& t);
    Matrix3 rotation() const;
    Vector3 translation() const { return {m[9], m[10], m[11]}; }
    // Column j (0-2) of the 3x3 part.
    Vector3 column(int j) const { return {m[j], m[3 + j], m[6 + j]}; }

    Vector3 apply(const Vector3& p) const;
    // a first, then b.
    static RigidMap3 multiply(const RigidMap3& a, const RigidMap3& b);
    // a's rotation alone, then b: a's translation is ignored.
    static RigidMap3 multiplyIgnoringTranslation(const RigidMap3& a, const RigidMap3& b);
    // a, then the matrix.
    static RigidMap3 multiply(const RigidMap3& a, const Matrix3& b);
    // The inverse of a rigid map (the 3x3 part a rotation): transpose and turned-back offset.
    static RigidMap3 inverseOfRigid(const RigidMap3& a);
};
