#pragma once

// A 2D range; a default box is empty (min above max) so the first include sets
// it.
struct Box2 {
    double xMin = 1e20;
    double xMax = -1e20;
    double yMin = 1e20;
    double yMax = -1e20;

    // Min and max are tested independently so one point into an empty box sets
    // both.
    void include(double x, double y) {
        if (x < xMin) xMin = x;
        if (x > xMax) xMax = x;
        if (y < yMin) yMin = y;
        if (y > yMax) yMax = y;
    }

    bool operator==(const Box2& o) const = default;
};
