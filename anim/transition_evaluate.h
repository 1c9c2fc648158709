#pragma once

#include "geometry/curve2.h"

// The ease curve of a transition's element motion, from the sequence settings' three ease
// percentages (applied x 0.0099): a chain of cubic Bezier segments over the unit square with an
// ease-in of startEase, an ease-out of endEase and a middle whose steepness easeAmount sets.
// Empty when neither ease is above 0.
void buildTransitionEaseCurve(Curve2& curve, double startEase, double endEase, double easeAmount);

// The eased element time at t: the curve's y at parameter t (t clamped to [0, 1]).
double easedTime(const Curve2& curve, double t);

// The share of a window [startPercent, endPercent] (percent of t) reached at t: 0 before it, 1
// after it, and 0 for a window shorter than 1e-5.
double windowShare(double t, double startPercent, double endPercent);
