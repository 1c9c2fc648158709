#pragma once

#include <cmath>

// A position, direction or normal in space.
struct Vector3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    // 0 gives x, 1 gives y, any other index z.
    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    static Vector3 add(const Vector3& a, const Vector3& b) {
        return {a.x + b.x, a.y + b.y, a.z + b.z};
    }
    static Vector3 subtract(const Vector3& a, const Vector3& b) {
        return {a.x - b.x, a.y - b.y, a.z - b.z};
    }

    // A copy of one shared zero vector (its set-up is thread-safe as a
    // function-local static).
    static Vector3 zero() {
        static const Vector3 shared{0.0, 0.0, 0.0};
        return shared;
    }

    static double dot(const Vector3& a, const Vector3& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z;
    }
    static Vector3 cross(const Vector3& a, const Vector3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }

    // 0 when the squared length is not positive.
    double length() const {
        const double l2 = x * x + y * y + z * z;
        return l2 > 0.0 ? std::sqrt(l2) : 0.0;
    }

    // The unit vector; the length goes to *lengthOut when given. A zero vector
    // comes back unchanged, never divided by zero.
    Vector3 normalized(double* lengthOut = nullptr) const {
        const double len = length();
        if (lengthOut) *lengthOut = len;
        if (len == 0.0) return *this;
        const double inv = 1.0 / len;
        return {x * inv, y * inv, z * inv};
    }

    // The limit is 1e-6 held in single precision, as stored positions were
    // compared that way.
    static bool differs(const Vector3& a, const Vector3& b) {
        constexpr double limit = static_cast<double>(1e-6f);
        return std::fabs(a.x - b.x) >= limit || std::fabs(a.y - b.y) >= limit ||
               std::fabs(a.z - b.z) >= limit;
    }

    Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3 operator*(double s) const { return {x * s, y * s, z * s}; }
    bool operator==(const Vector3& o) const = default;
};
