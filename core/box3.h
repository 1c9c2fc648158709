#pragma once

#include <array>

#include "core/vector3.h"

// An axis-aligned 3D range; a default box is empty (min 1e20, max -1e20 on
// every axis) so the first include or unite sets it.
struct Box3 {
    double xMin = 1e20;
    double xMax = -1e20;
    double yMin = 1e20;
    double yMax = -1e20;
    double zMin = 1e20;
    double zMax = -1e20;

    static Box3 fromCorners(const Vector3& lo, const Vector3& hi) {
        return {lo.x, hi.x, lo.y, hi.y, lo.z, hi.z};
    }

    void include(const Vector3& p) {
        if (p.x < xMin) xMin = p.x;
        if (p.x > xMax) xMax = p.x;
        if (p.y < yMin) yMin = p.y;
        if (p.y > yMax) yMax = p.y;
        if (p.z < zMin) zMin = p.z;
        if (p.z > zMax) zMax = p.z;
    }

    // Strict comparisons, so an empty other box changes nothing.
    void unite(const Box3& o) {
        if (o.xMin < xMin) xMin = o.xMin;
        if (o.xMax > xMax) xMax = o.xMax;
        if (o.yMin < yMin) yMin = o.yMin;
        if (o.yMax > yMax) yMax = o.yMax;
        if (o.zMin < zMin) zMin = o.zMin;
        if (o.zMax > zMax) zMax = o.zMax;
    }

    // Covers the other box in x and y and flattens z to 0..0 (the flat views of a
    // profile).
    void uniteXY(const Box3& o) {
        if (o.xMin < xMin) xMin = o.xMin;
        if (o.xMax > xMax) xMax = o.xMax;
        if (o.yMin < yMin) yMin = o.yMin;
        if (o.yMax > yMax) yMax = o.yMax;
        zMin = 0.0;
        zMax = 0.0;
    }

    Vector3 center() const {
        return {(xMin + xMax) / 2.0, (yMin + yMax) / 2.0, (zMin + zMax) / 2.0};
    }

    // x varies fastest, then y, then z.
    std::array<Vector3, 8> corners() const {
        std::array<Vector3, 8> c;
        for (int i = 0; i < 8; ++i) {
            c[i] = {(i & 1) ? xMax : xMin, (i & 2) ? yMax : yMin, (i & 4) ? zMax : zMin};
        }
        return c;
    }

    bool operator==(const Box3& o) const = default;
};
