/*
 * Converts rotations between quaternions, 3x3 matrices and rotation vectors, and measures signed
 * angles about an axis. The conversions work with half the rotation angle: the vector part holds
 * the axis times its sine, w its cosine. rotate goes through toMatrix3, so it builds a matrix on
 * every call.
 */
#include "core/quaternion.h"

#include <algorithm>
#include <cmath>

Quaternion Quaternion::fromMatrix3(const Matrix3& a) {
    const double* m = a.m;
    const double tr = m[0] + m[4] + m[8];
    // Divide by a large component to keep the result accurate: w, x or y once its test passes,
    // otherwise the largest of the four (z when nothing else is larger).
    const double cand[4] = {tr, 2.0 * m[0] - tr, 2.0 * m[4] - tr, 2.0 * m[8] - tr};
    // For a rotation matrix, cand[k] + 1 is four times the square of w, x, y or z, so r below is
    // twice the chosen component. A half turn about z has the diagonal -1, -1, 1: the candidates
    // are -1, -1, -1 and 3, pick stays 3, r = 2, and halving gives (0, 0, 1, 0).
    int pick = 3;
    if (cand[0] >= 0.5) {
        pick = 0;
    } else if (cand[1] >= 0.5) {
        pick = 1;
    } else if (cand[2] >= 0.5) {
        pick = 2;
    } else {
        for (int k = 0; k < 3; ++k) {
            if (cand[k] > cand[pick]) pick = k;
        }
    }
    const double r = std::sqrt(std::max(cand[pick] + 1.0, 0.0));
    if (r == 0.0) return Quaternion{};
    Quaternion q;
    switch (pick) {
        case 0:
            q = {(m[7] - m[5]) / r, (m[2] - m[6]) / r, (m[3] - m[1]) / r, r};
            break;
        case 1:
            q = {r, (m[1] + m[3]) / r, (m[2] + m[6]) / r, (m[7] - m[5]) / r};
            break;
        case 2:
            q = {(m[1] + m[3]) / r, r, (m[5] + m[7]) / r, (m[2] - m[6]) / r};
            break;
        default:
            q = {(m[2] + m[6]) / r, (m[5] + m[7]) / r, r, (m[3] - m[1]) / r};
            break;
    }
    q.x *= 0.5;
    q.y *= 0.5;
    q.z *= 0.5;
    q.w *= 0.5;
    return q;
}

Quaternion Quaternion::fromRotationVector(const Vector3& v) {
    const double h = v.length() / 2.0;
    // sin(h) / h, by its series near 0.
    const double k = std::fabs(h) < 1e-5 ? 1.0 - h * h / 6.0 : std::sin(h) / h;
    // v has length 2h, so v * k / 2 is the unit axis times sin(h). The series term left out of k
    // is below 1e-22, too small for a double near 1.
    return {v.x * k / 2.0, v.y * k / 2.0, v.z * k / 2.0, std::cos(h)};
}

Matrix3 Quaternion::toMatrix3() const {
    return {{x * x + w * w - y * y - z * z, 2 * x * y - 2 * w * z, 2 * x * z + 2 * w * y,
             2 * x * y + 2 * w * z, w * w - x * x + y * y - z * z, 2 * y * z - 2 * w * x,
             2 * x * z - 2 * w * y, 2 * y * z + 2 * w * x, z * z + w * w - x * x - y * y}};
}

Vector3 Quaternion::rotate(const Vector3& v) const {
    return Matrix3::transformColumn(toMatrix3(), v);
}

Vector3 Quaternion::toRotationVector() const {
    const Vector3 axis{x, y, z};
    const double s = axis.length();
    if (s == 0.0) return {};
    // atan2 needs only the ratio of s to w, so the quaternion need not have unit length. A
    // negative w gives an angle above pi.
    return axis * (2.0 * std::atan2(s, w) / s);
}

double angleAboutAxis(const Vector3& a, const Vector3& b, const Vector3& axis) {
    const Vector3 pa = a - axis * Vector3::dot(a, axis);
    const Vector3 pb = b - axis * Vector3::dot(b, axis);
    // Both arguments carry the factor |pa| |pb|, which cancels, so neither vector need be
    // normalised. From x to y about z the result is +pi/2; swapping a and b flips the sign.
    return std::atan2(Vector3::dot(Vector3::cross(pa, pb), axis), Vector3::dot(pa, pb));
}
