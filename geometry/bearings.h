#pragma once

#include "core/vector2.h"

// Brings an angle into [0, 360) by whole turns in single precision (huge or infinite angles are
// reduced by fmod first, so they cannot loop).
float wrapDegrees(float v);

// Bearing in degrees of point about centre: 0 along +y, 90 along +x, in [0, 360).
// A point at the centre has the bearing 90.
double angleAbout(const Vector2& point, const Vector2& centre);

// True when angle lies on the arc from a to b, running counter-clockwise in
// bearings (increasing) for span >= 0 and the other way for span < 0; within
// 0.001 of either end counts as on it.
bool angleInArc(double angle, double a, double b, double span);

// The turn from one bearing to another in degrees, brought into (-180, 180], so that bearings on
// either side of north compare as neighbours.
double turnBetween(double from, double to);
