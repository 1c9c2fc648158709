/*
 * Builds, composes and inverts row-vector maps by splitting each into its 3x3 part and offset,
 * working on those with the matrix and vector types, and packing the result again through from().
 */
#include "core/rigid_map3.h"

RigidMap3 RigidMap3::identity() {
    return from(Matrix3::identity(), {});
}

RigidMap3 RigidMap3::from(const Matrix3& r, const Vector3& t) {
    RigidMap3 out;
    for (int k = 0; k < 9; ++k)
        out.m[k] = r.m[k];
    out.m[9] = t.x;
    out.m[10] = t.y;
    out.m[11] = t.z;
    return out;
}

Matrix3 RigidMap3::rotation() const {
    Matrix3 r;
    for (int k = 0; k < 9; ++k)
        r.m[k] = m[k];
    return r;
}

Vector3 RigidMap3::apply(const Vector3& p) const {
    return Matrix3::transform(rotation(), p) + translation();
}

// (p * Ra + ta) * Rb + tb equals p * (Ra * Rb) + (ta * Rb + tb), so a's offset goes through the
// whole of b.
RigidMap3 RigidMap3::multiply(const RigidMap3& a, const RigidMap3& b) {
    return from(Matrix3::multiply(a.rotation(), b.rotation()), b.apply(a.translation()));
}

RigidMap3 RigidMap3::multiplyIgnoringTranslation(const RigidMap3& a, const RigidMap3& b) {
    return from(Matrix3::multiply(a.rotation(), b.rotation()), b.translation());
}

RigidMap3 RigidMap3::multiply(const RigidMap3& a, const Matrix3& b) {
    return from(Matrix3::multiply(a.rotation(), b), Matrix3::transform(b, a.translation()));
}

// Solving q = p * R + t gives p = q * R' - t * R', with R' the transpose. That holds only for a
// rotation: a map scaling by 2 would come back scaling by 2, not by 0.5.
RigidMap3 RigidMap3::inverseOfRigid(const RigidMap3& a) {
    const Matrix3 rt = Matrix3::transposeOf(a.rotation());
    return from(rt, -Matrix3::transform(rt, a.translation()));
}
