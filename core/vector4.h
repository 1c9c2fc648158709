#pragma once

#include <cmath>

// A 4-vector of doubles for the general 4x4 routines.
struct Vector4 {
    double x = 0.0, y = 0.0, z = 0.0, w = 0.0;

    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    static double dot(const Vector4& a, const Vector4& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // Component by component.
    static Vector4 componentProduct(const Vector4& a, const Vector4& b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
    }
    // Index of the component of largest magnitude; the first on ties.
    int largestAbsComponent() const {
        int best = 0;
        for (int i = 1; i < 4; ++i) {
            if (std::fabs((*this)[i]) > std::fabs((*this)[best])) best = i;
        }
        return best;
    }
    double length() const {
        const double l2 = dot(*this, *this);
        return l2 > 0.0 ? std::sqrt(l2) : 0.0;
    }
    // A zero vector comes back unchanged.
    Vector4 normalized() const {
        const double len = length();
        if (len == 0.0) return *this;
        const double inv = 1.0 / len;
        return {x * inv, y * inv, z * inv, w * inv};
    }

    Vector4 operator+(const Vector4& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    Vector4 operator-(const Vector4& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    Vector4 operator*(double s) const { return {x * s, y * s, z * s, w * s}; }
    bool operator==(const Vector4& o) const = default;
};
