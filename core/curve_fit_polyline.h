#pragma once

#include "core/dyn_array.h"
#include "core/vector2.h"

// A polyline point with s, its arc length from the first point of its polyline.
struct ArcPoint {
    double x = 0.0;
    double y = 0.0;
    double s = 0.0;
};

// The point list that the curve fitting thins, densifies and smooths.
class ArcPolyline {
  public:
    ArcPolyline() = default;

    int count() const { return points_.count(); }
    ArcPoint& operator[](int i) { return points_[i]; }
    const ArcPoint& operator[](int i) const { return points_[i]; }
    const DynArray<ArcPoint>& points() const { return points_; }

    // Appends (x, y) with s continued from the previous point.
    void append(double x, double y);
    void append(const Vector2& p) { append(p.x, p.y); }
    // Appends the record unchanged.
    void appendRecord(const ArcPoint& p) { points_.append(p); }
    // Appends n records unchanged; returns the old count.
    int appendPoints(const ArcPoint* records, int n);
    void assign(const ArcPolyline& other) { points_.assign(other.points_); }
    ArcPolyline copy() const { return *this; }
    void clear() { points_.setCount(0); }
    // Points i..j inclusive, unchanged (clipped to the list).
    ArcPolyline copyRange(int i, int j) const;
    // Points i..j with arc lengths counted again from 0.
    ArcPolyline subRange(int i, int j) const;
    void recomputeArcLength();

    // One new point between each two neighbours, on a cubic through the surrounding points.
    ArcPolyline subdivideCubic() const;
    // One midpoint between each two neighbours.
    ArcPolyline subdivideLinear() const;
    // Interior points replaced by their average over an arc-length window of the width.
    ArcPolyline smoothByWindow(double width) const;
    // Mean of the polyline over arc lengths [low, high], starting the walk at segment i.
    Vector2 windowAverage(int i, double low, double high) const;
    // Integral of segment k over its overlap with [lo, hi]; false when they do not overlap.
    bool segmentIntegral(int k, double lo, double hi, Vector2& out) const;

    // From index i, walks to the neighbour with the larger projection on the direction until
    // neither neighbour is larger; returns the index reached.
    int localExtreme(int i, const Vector2& direction) const;
    // Walking back from point i, the first point farther than distance from it, else 0.
    int lastPointWithin(int i, double distance) const;

  private:
    DynArray<ArcPoint> points_;
};

// Keeps the first point and every point farther than tolerance from the last kept one.
ArcPolyline thinPolyline(const DynArray<Vector2>& points, double tolerance);
// The polynomial in arc length through four (three) points, evaluated at arc length t.
Vector2 interpolateCubic(double t, const ArcPoint points[4]);
Vector2 interpolateQuadratic(double t, const ArcPoint points[3]);
// Turn at b on the way a -> b -> c in degrees: 0 straight on, 180 reversal.
double angleAtPoint(const Vector2& a, const Vector2& b, const Vector2& c);
