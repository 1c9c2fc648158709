#pragma once

#include "core/dyn_array.h"
#include "core/vector2.h"
#include "core/vector3.h"
#include "geometry/line2.h"
#include "geometry/point_grid.h"
#include "geometry/point_range_tree.h"
#include "geometry/prec_link_index.h"

namespace poly_shape2_detail {
struct WorkBound;
}

// One entry of a precedence list: a vertex and the entry that follows it on its loop.
struct PrecEntry {
    int vertexID = -1;  // index into vertices; -1 marks a deleted entry
    int next = -1;      // following entry of the loop; -1 when there is none
};

// Closed loops as one list per loop of points.
using PointLoopList = DynArray<DynArray<Vector2>>;

// A set of closed 2D loops (outlines and holes) held as a precedence list, so that loops
// can be cut, bridged and consumed in place: entries are only marked deleted, re-linked and
// appended, never removed one by one.
class PolyShape2 {
  public:
    PolyShape2() = default;

    // Empties prec, vertices and normals; the grid is left as it is.
    void clear();
    // False when any entry's next is not below the entry count.
    bool isValid() const;

    // Appends one closed loop; normals holds one per point or is empty.
    void addLoop(const DynArray<Vector2>& points, const DynArray<Vector2>& pointNormals);
    // Reverses the loop through start; a loop that does not close is left unchanged.
    void reverseLoop(int start);
    // Links entry a to entry b by a pair of duplicated entries: joins two loops into one or
    // splits one loop into two.
    void insertBridge(int a, int b);
    // Lowest live entry whose next is entry, or -1.
    int findPredecessor(int entry) const;

    // Hands out the vertex IDs of the next loop and deletes its entries, at most maxCount
    // at a time (the rest on the next call on this shape); 1 while something was found,
    // 0 when no live entry is left.
    int extractLoop(DynArray<int>& out, int maxCount);
    // The same for the loop through start; always 1.
    int extractLoopFrom(int start, DynArray<int>& out, int maxCount);

    // 1 when the vertex lies inside the loop through start, else 0.
    int loopContainsPoint(int start, int vertex) const;
    // 1 when the loop turns clockwise (y up) or is broken, else 0.
    int loopIsClockwise(int start) const;
    // Reverses loops so that outer loops run counter-clockwise and holes clockwise.
    void orientLoops();
    // One start entry per loop (in discovery order) and each loop's nesting depth;
    // orients as orientLoops when orient is set.
    void findLoops(DynArray<int>& starts, DynArray<int>& depths, bool orient);

    // Grids the vertices of the live entries (50 x 50 cells, compact for a few) for
    // extractConvexPolygon.
    void buildVertexGrid();
    // Cuts one convex polygon of at most maxVertices vertex IDs off the loops; 1 when one
    // was produced, 0 when none is left or the work bound is spent, -1 on a corrupt list.
    // From buildVertexGrid on, the shape may change only through the member functions
    // (extractLoop included) until the triangulation is done: the indexes behind the ear test
    // and the bridging follow those changes, not edits of prec or vertices from outside.
    int extractConvexPolygon(DynArray<int>& out, int maxVertices);

    // Scales all vertices about the centre of their bounds so that the larger extent
    // becomes 2 * halfSize; the centre goes to centre, and to the origin with toOrigin.
    void scaleAboutCentre(Vector3& centre, double halfSize, bool toOrigin);

    // Debug dump of vertices and live edges, written only when the environment variable
    // FACETFORGE_DUMP_LOOPS is set; 0.
    int dumpLoops() const;

    // --- union, cleanup and cuts (poly_shape2_union.cpp, poly_shape2_cuts.cpp) ---
    // Entries whose vertices lie within tolerance of each other share the lower vertex;
    // repeated vertices along a loop are dropped. Does nothing when second > 0; 0.
    int mergeCloseVertices(double tolerance, double second);
    // Drops vertices nearer than tolerance to the line through their neighbours; 0.
    int removeCollinear(double tolerance);
    // Replaces the loops by the boundary of the region they cover, compacting the list; 0.
    int resolveOverlaps();
    // Cuts back every convex doubled corner sharper than angle (degrees) by pullBack; 0.
    int spikeCorners(double angle, double pullBack);
    // One point list per loop; -1 when a loop runs into a deleted entry, else 0.
    int toPointLoops(PointLoopList& out) const;
    // Replaces target's loops by the lists, each with its loopNormals; 0.
    static int fromPointLoops(const PointLoopList& loops, PolyShape2& target);
    // One normal per point of a closed list, to the right of travel.
    static void loopNormals(const DynArray<Vector2>& points, DynArray<Vector2>& out);
    // Keeps points more than minDistance apart and drops loops left too small; 0.
    static int thinPointLoops(PointLoopList& loops, double minDistance, bool doubleLastKept);

    // Cuts every loop crossed by the line into pieces on either side; 0, or -1 when the
    // crossings do not pair up.
    int cutAlongLine(const Line2& line);
    // Adds a vertex where an edge crosses the line, without cutting; 0.
    int splitAlongLine(const Line2& line);
    // Cuts (mode 0) or splits (other modes) along every grid line across the shape; 0, or
    // -1 when a line fails or an axis would need more than 1000 lines.
    int cutToGrid(double stepX, double stepY, double offsetX, double offsetY, int mode);
    // Keeps of each loop the part within the bearings startAngle..endAngle (degrees, 0
    // along +y, 90 along +x) about the centre of the bounds, closed through the centre; 0,
    // or -1 and nothing changed for angles that are not finite.
    int cutToSector(double startAngle, double endAngle);
    // --- end of union, cleanup and cuts ---

    PointGrid grid;                     // vertices of the live entries, for the ear test
    DynArray<int> gridEntries{0, 10};   // prec entry of each gridded point
    DynArray<PrecEntry> prec{0, 20};    // the precedence list
    DynArray<Vector2> vertices{0, 20};  // vertex positions; only appended to while worked on
    DynArray<Vector2> normals{0, 20};   // one normal per vertex, or empty

  private:
    // Where a partly handed-out loop resumes; kept per shape so that shapes worked on by
    // different threads or callers never continue each other's loops.
    int resumeEntry_ = -1;
    bool resumePending_ = false;
    // Vertex of each gridded point: a vertex stays visible to the ear test while any entry
    // names it, also one appended by bridging after the grid was built.
    DynArray<int> gridVertexIDs_{0, 10};
    // For each entry, an entry at or after it such that every entry between is deleted.
    // Deleted entries stay deleted, so the scans of extractConvexPolygon jump over the runs
    // that earlier calls consumed, and a long loop costs linear, not quadratic, time.
    // Reset with the grid.
    DynArray<int> deadRuns_{0, 20};
    // Entries whose chain ended at its third vertex, which turned the wrong way: for entry e the
    // entries that followed it then, at 2e and 2e + 1 (-1 when unknown). Such a chain depends on
    // nothing but those three vertices, so while the same two follow, every later pass over e ends
    // the same way and is skipped, at the same cost in work steps. Reset with the grid.
    DynArray<int> deadEnds_{0, 20};
    // Every entry below this one is deleted or a known dead end (valid as isDeadEnd checks it), so
    // the scan for the next chain starts here instead of at 0: a long run of dead ends (points on
    // one line) was walked again for every piece. Lowered to the predecessor of every entry whose
    // link changes, and to 0 by any other change of the list. Reset with the grid.
    int scanFrom_ = 0;
    // Scratch lists of extractConvexPolygon, kept between calls.
    DynArray<int> chain_{0, 64};
    DynArray<Vector2> chainEdgeEnds_{0, 64};
    DynArray<int> candidates_{0, 64};
    DynArray<int> entryScratch_{0, 16};
    // The ear test's candidates are the gridded points in the grid cells under the triangle's
    // bounds, taken in the grid's order. The tree finds those near the triangle without visiting
    // whole cells; each point's cell and the per-cell counts keep the grid's order and cost.
    // The tree holds each distinct position once (a site): a vertex named by many entries, or
    // many vertices on one spot, would otherwise list thousands of points at a triangle's corner
    // for every ear test, although points on a corner never stop an ear.
    PointRangeTree gridTree_;
    bool treeBuilt_ = false;
    DynArray<Vector2> sitePoints_{0, 10};  // position of each site
    DynArray<int> siteOf_{0, 10};          // site of each gridded point, -1 for a NaN position
    // Gridded points of site s at siteItems_[siteStart_[s] ..siteStart_[s + 1]), the shown ones
    // first (siteShown_[s] of them); slotOf_ is each point's place there.
    DynArray<int> siteStart_{0, 10};
    DynArray<int> siteItems_{0, 10};
    DynArray<int> siteShown_{0, 10};
    DynArray<int> slotOf_{0, 10};
    DynArray<int> sitesFound_{0, 64};            // scratch of the tree's queries
    DynArray<Vector2> gridPoints_{0, 10};        // position of each gridded point
    DynArray<unsigned char> itemHidden_{0, 10};  // gridded points out of the search
    DynArray<int> gridCellOf_{0, 10};            // grid cell of each gridded point

    // Reverse links of prec, kept through the triangulation; emptied by every other change of
    // the links, and rebuilt on the next extractConvexPolygon.
    PrecLinkIndex links_;
    DynArray<int> gridItemOf_{0, 10};               // gridded point of each entry, -1 for none
    DynArray<int> itemsOfVertexStart_{0, 10};       // gridded points of vertex v: itemsOfVertex_
    DynArray<int> itemsOfVertex_{0, 10};            // [start[v], start[v + 1])
    DynArray<unsigned char> vertexBridged_{0, 10};  // vertex named by an entry added since
    int lateNoted_ = 0;  // entries whose vertex has been marked in vertexBridged_ when added late

    // Gridded points in the cells of a range.
    int pointsInCells(const PointGrid::CellRange& range) const;
    // Any change of links other than the triangulation's own.
    void linksChanged() {
        links_.reset();
        deadEnds_.setCount(0);
        scanFrom_ = 0;
    }
    // True when a chain from the live entry e is known to end at its third vertex (see deadEnds_).
    bool isDeadEnd(int e) const;
    // Notes that the chain e, n1, n2 ended at n2 for its turn alone.
    void noteDeadEnd(int e, int n1, int n2);
    // insertBridge through the link index.
    void bridge(int a, int b);
    // Marks the vertices of entries appended since the grid was built.
    void noteLateEntries(int firstLate);
    // Takes a gridded point out of the ear test's search or puts it back.
    void showItem(int item, bool shown);
    // Builds gridTree_ over the sites of the gridded points, with sites of hidden points only
    // hidden.
    void buildGridTree();
    // An entry used up by the triangulation: its gridded point leaves the ear test's search
    // unless bridging has given its vertex another entry.
    void entryUsed(int entry);
    // A gridded point at the vertex of entry: its own, or for an entry added by bridging one of
    // its vertex; -1 for none.
    int gridItemNaming(int entry) const;
    // Of the live entries naming the vertex of entry, the one whose corner faces d.
    int entryFacing(int entry, const Vector2& d, DynArray<int>& scratch);
    // True when direction d from the vertex of entry e points into the corner it encloses.
    bool cornerContains(int e, const Vector2& d);

    // The pairwise part of mergeCloseVertices: each pair of entries whose vertices lie within
    // tolerance, in sweep order, gives the higher vertex ID of the two the lower one.
    void mergeClosePairs(double tolerance);

    // The lowest entry from `from` on that is not deleted, or the entry count.
    int firstLiveFrom(int from, poly_shape2_detail::WorkBound& work);
};
