#pragma once

#include "core/dyn_array.h"
#include "core/vector2.h"
#include "core/vector3.h"

// Parallel arrays carried along a closed outline by the side and cap builders:
// length parameters, bisecting normals, and the cut of all of them to an
// angular sector about the outline's centre. Angles are bearings in degrees: 0
// along +y, 90 along +x.

// params gets each point's share of the outline's length (the closing edge
// counted when closed); the length goes to *totalOut when given. -1, with
// params left as cumulative lengths, when the length is 0 or less.
int outlineArcParameters(const DynArray<Vector2>& points, DynArray<double>& params, bool closed,
                         double* totalOut);

// One unit normal per point of a closed outline, bisecting its two edges on the
// right of travel (outward on a counter-clockwise loop); zero where the outline
// doubles back.
void outlineVertexNormals(const DynArray<Vector2>& points, DynArray<Vector2>& normals);

// Inserts into all five arrays one interpolated entry where the boundary ray at
// `angle` from centre crosses the outline (the first crossing found walking
// back from the end), unless the crossing lies within 0.001 of an edge's end.
// Returns 0.
int insertAngleCrossing(double angle, const Vector2& centre, DynArray<Vector2>& points,
                        DynArray<Vector2>& offsetPoints, DynArray<double>& params,
                        DynArray<Vector3>& normals, DynArray<Vector3>& tangents);

// Cuts the five arrays down to the run of the outline between the bearings
// startAngle and endAngle about the outline's bounds centre, in the outline's
// own direction, closing the run through the centre (or repeating its end
// entries when repeatedEnds). 0 when cut; -1 when the angles are equal (all
// arrays emptied), when no point lies on a boundary (arrays kept), or when the
// arrays differ in length (nothing changed).
int clipOutlineToSector(bool repeatedEnds, double startAngle, double endAngle,
                        DynArray<Vector2>& points, DynArray<Vector2>& offsetPoints,
                        DynArray<double>& params, DynArray<Vector3>& normals,
                        DynArray<Vector3>& tangents);

// How one contour of a face is cut to a lathe's sector. A hole round its outer contour's centre
// is cut about that centre and left open; the outer contour's cut faces then run from the hole's
// run ends instead of through the centre, so the cut faces cover only the region between them.
// A hole that one boundary crosses (twice) away from the centre is cut about the outer contour's
// centre too: the cut face on that boundary then runs from the centre to the hole, and on from
// the hole to the outline.
enum class SectorCut : int {
    kPie,         // about its own centre, the cut faces closed through it (or a hole's run ends)
    kOpenRun,     // a hole round its outer contour's centre: cut about that centre, left open
    kWhole,       // a hole clear of both boundaries and inside the sector: kept whole
    kNone,        // a hole clear of both boundaries and outside the sector: dropped
    kCrossedRun,  // a hole one boundary crosses twice: its part inside the sector, from the centre
    // A hole the cut cannot close: crossed by both boundaries, touched or crossed more than twice
    // by one, or one that would join an outer contour another hole already joins. Its rows are left
    // as they are and the face is not to be built.
    kRefused,
};

struct SectorPlanEntry {
    SectorCut cut = SectorCut::kPie;
    Vector2 centre{0.0, 0.0};     // where the contour is cut about
    Vector2 ownCentre{0.0, 0.0};  // the bounds centre of the contour itself
    int hole = -1;                // kPie: the kOpenRun or kCrossedRun hole closing its cut faces
    Vector2 runFirst{0.0, 0.0};   // kOpenRun: the run's first and last points
    Vector2 runLast{0.0, 0.0};
    double boundary = 0.0;        // kCrossedRun: the bearing of the boundary crossing it
    Vector2 nearCross{0.0, 0.0};  // kCrossedRun: the crossings nearer to and farther from the
    Vector2 farCross{0.0, 0.0};   // centre
};

// One entry per contour: contours are ring outlines (first point repeated at the end) with
// their nesting depths (odd for holes). True unless a hole is kRefused.
bool planSectorCuts(const DynArray<DynArray<Vector2>>& contours, const DynArray<int>& depths,
                    double startAngle, double endAngle, DynArray<SectorPlanEntry>& plan);

// What clipContourToSector did.
enum SectorClip : int {
    kSectorFailed = -1,   // as clipOutlineToSector's -1; rows kept (or emptied)
    kSectorPie = 0,       // closed through the centre, or with repeated ends
    kSectorDropped = 1,   // rows emptied: the contour lies outside the sector
    kSectorHoleEnds = 2,  // as kSectorPie, the first and last entries on the hole's run ends
    kSectorOpenRun = 3,   // an open run, no end entries
    kSectorWhole = 4,     // rows unchanged
    // As kSectorPie, the first (front) or last (back) entry on a crossed hole's far crossing.
    kSectorCrossedFront = 5,
    kSectorCrossedBack = 6,
    // A crossed hole's run, with the centre and a copy of the near crossing added in front of its
    // first entry or after its last, carrying the cut face's normal and tangent.
    kSectorCrossedRunFront = 7,
    kSectorCrossedRunBack = 8,
};

// Which ends of a cut ring are cut faces (their two end entries take the flat normals) and which
// end entries lie on the centre the contour was cut about.
struct SectorEnds {
    bool flatFront = false;
    bool flatBack = false;
    bool centreFront = false;
    bool centreBack = false;
};
SectorEnds sectorEnds(int clip);

// Cuts contour k's rows (its ring outline and the parallel arrays) as planned.
int clipContourToSector(const DynArray<SectorPlanEntry>& plan, int k, bool repeatedEnds,
                        double startAngle, double endAngle, DynArray<Vector2>& points,
                        DynArray<Vector2>& offsetPoints, DynArray<double>& params,
                        DynArray<Vector3>& normals, DynArray<Vector3>& tangents);
