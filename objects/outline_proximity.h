#pragma once

#include <cstdint>

#include "core/dyn_array.h"
#include "core/vector2.h"
#include "core/vector3.h"
#include "geometry/line2.h"
#include "geometry/vector3f.h"

// 2D helpers for offsetting a closed outline (vertex i joined to vertex (i + 1) mod n), and small
// 3D measures. They keep no state.

// The line of the edge ending at vertex i, stepping back past zero-length edges (at most n);
// when every edge has zero length, the last line tried. A default line for an empty outline.
Line2 previousEdgeLine(const DynArray<Vector2>& outline, int i);
// The line of the edge starting at vertex i, stepping forward past zero-length edges.
Line2 nextEdgeLine(const DynArray<Vector2>& outline, int i);

// Whether point lies closer than d to the edge from vertex i to vertex (i + 1) mod n. Edges with
// a squared length below 0.001 are never near anything; false for i outside the outline.
bool pointNearEdge(const DynArray<Vector2>& outline, int i, const Vector2& point, double d);
// The first edge near the point, into edge; false (edge untouched) when there is none.
bool findEdgeNearPoint(const Vector2& point, const DynArray<Vector2>& outline, double d, int& edge);
// The last point of the segment a-b (found by bisection to 0.001 of its length) still at least d
// from every edge. edge gets the index after the edge that stopped the walk, and is left as the
// caller set it when none did.
void clearancePointOnSegment(const DynArray<Vector2>& outline, const Vector2& a, const Vector2& b,
                             double d, Vector2& point, int& edge);

// The edges of a closed outline sorted into a grid of cells for closeness tests at one distance
// d: it answers exactly as findEdgeNearPoint and clearancePointOnSegment over the whole outline
// do, but tests only the edges whose box grown by d covers the point's cell. The outline must
// outlive the grid and stay unchanged. Outlines with coordinates that are not finite, a d that is
// not a positive finite number, or edges spread so that cells would hold most of them, keep a
// single cell (every edge tested, as the plain functions do).
class EdgeProximityGrid {
  public:
    EdgeProximityGrid(const DynArray<Vector2>& outline, double d);

    // The lowest-numbered edge near the point, into edge; false (edge untouched) when there is
    // none. Same answer as findEdgeNearPoint (point, outline, d, edge).
    bool findEdgeNearPoint(const Vector2& point, int& edge) const;
    // Same answer as clearancePointOnSegment (outline, a, b, d, point, edge).
    void clearancePointOnSegment(const Vector2& a, const Vector2& b, Vector2& point,
                                 int& edge) const;
    int cellCount() const { return nx_ * ny_; }

    // An edge's box grown by d: no point outside it is near the edge.
    struct GrownBox {
        double xMin = 0.0;
        double xMax = 0.0;
        double yMin = 0.0;
        double yMax = 0.0;
    };

  private:
    int cellX(double x) const;
    int cellY(double y) const;
    // Sorts the edges into an nx by ny grid over a width by height box from (x0_, y0_), unless
    // that takes more than budget entries.
    bool fill(int nx, int ny, double width, double height, int64_t budget);

    const DynArray<Vector2>& outline_;
    double d_ = 0.0;
    bool never_ = false;  // no point is near any edge (d not above 0)
    double x0_ = 0.0;
    double y0_ = 0.0;
    double perX_ = 1.0;  // cells per unit
    double perY_ = 1.0;
    int nx_ = 1;
    int ny_ = 1;
    DynArray<int> cellStart_;   // per cell its first entry in cellEdges_, then the entry count
    DynArray<int> cellEdges_;   // edge numbers, ascending within each cell
    DynArray<GrownBox> boxes_;  // per edge; empty when no point is ever near
};

// True when x, y and z each differ by less than 1e-6.
bool vector3fNearlyEqual(const Vector3f& a, const Vector3f& b);
// Half the length of (b - a) x (c - a); 0 when that is not positive.
double triangleArea3D(const Vector3& a, const Vector3& b, const Vector3& c);
// Sum of the fan triangles from the first point; 0 for fewer than three points.
double fanArea3D(const DynArray<Vector3>& points);
