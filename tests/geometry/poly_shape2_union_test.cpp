/*
 * Checks how PolyShape2 unites overlapping loops and cleans them up: merging close vertices,
 * dropping collinear points, cutting back sharp corners, and converting to and from point loops. A
 * typical test builds a shape from rings with shapeOf, runs one operation and reads the result
 * back with loopsOf, or looks at the prec, vertices and normals arrays directly. Ring direction
 * carries meaning: counter-clockwise encloses filled area, clockwise a hole. Expected regions come
 * from corners worked out by hand or from GEOS, while the vertex merge is compared entry by entry
 * with a plain model, mergePairByPair.
 */
#include "geometry/poly_shape2.h"

#include <geos_c.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "core/random_uniform.h"
#include "geometry/interval_sweep.h"
#include "tests/geometry/loop_rings.h"

namespace poly_shape2_union_test {

using namespace loop_rings;

// Crossing points are computed, so they may be off in the last digits; the 1e-9 radius absorbs
// that while staying far below the spacing of the corners in these tests.
bool hasPoint(const Ring& ring, Vector2 p) {
    return std::any_of(ring.begin(), ring.end(),
                       [&](const Vector2& q) { return std::hypot(q.x - p.x, q.y - p.y) < 1e-9; });
}

// GEOS as the oracle of unions: polygons are built from rings (outer rings counter-clockwise,
// holes clockwise, as the shape leaves them).
class Geos {
  public:
    // The object owns one GEOS context, and every geometry it returns belongs to that context.
    // Callers must destroy those geometries while the object is alive.
    Geos() : ctx_(GEOS_init_r()) {}
    ~Geos() { GEOS_finish_r(ctx_); }
    // A copy would hold the same handle, and the two destructors would then finish one context
    // twice.
    Geos(const Geos&) = delete;
    Geos& operator=(const Geos&) = delete;

    // GEOS wants a closed ring, so the first point is written again at the end: for 4 points i
    // runs from 0 to 4 and 4 % 4 gives point 0. The ring must not be empty, because its size is
    // the divisor.
    GEOSGeometry* ring(const Ring& r) {
        GEOSCoordSequence* seq =
            GEOSCoordSeq_create_r(ctx_, static_cast<unsigned>(r.size() + 1), 2);
        for (size_t i = 0; i <= r.size(); ++i) {
            const Vector2& p = r[i % r.size()];
            GEOSCoordSeq_setXY_r(ctx_, seq, static_cast<unsigned>(i), p.x, p.y);
        }
        // The linear ring takes ownership of the sequence, so it is not destroyed here.
        return GEOSGeom_createLinearRing_r(ctx_, seq);
    }
    GEOSGeometry* polygon(const Ring& outer, const std::vector<Ring>& holes = {}) {
        std::vector<GEOSGeometry*> inner;
        for (const Ring& h : holes)
            inner.push_back(ring(h));
        // The polygon takes over the outer ring and the hole rings, but not the pointer array,
        // which the vector frees on return. Destroying the polygon therefore frees all of its
        // rings.
        return GEOSGeom_createPolygon_r(ctx_, ring(outer), inner.data(),
                                        static_cast<unsigned>(inner.size()));
    }
    // The region of rings as the shape means them: counter-clockwise rings add, clockwise
    // rings (holes) take away.
    GEOSGeometry* region(const std::vector<Ring>& rings) {
        GEOSGeometry* result = GEOSGeom_createEmptyPolygon_r(ctx_);
        // Filled rings go in during pass 0 and holes come out during pass 1, whatever their order
        // in the list. Subtracting a hole before its surrounding ring was added would have no
        // effect, and the later union would fill it. Because holes come last, the rings must not
        // include a filled island inside a hole: it would be subtracted as well.
        for (int pass = 0; pass < 2; ++pass) {
            for (const Ring& r : rings) {
                const bool hole = signedArea(r) < 0.0;
                if (hole != (pass == 1)) continue;
                // A hole is turned counter-clockwise first, since here it becomes the outer ring
                // of a polygon of its own that is then subtracted.
                GEOSGeometry* piece = polygon(hole ? reversed(r) : r);
                GEOSGeometry* next =
                    hole ? GEOSDifference_r(ctx_, result, piece) : GEOSUnion_r(ctx_, result, piece);
                // Union and difference return a new geometry and leave both operands with the
                // caller, so the piece and the previous result are freed before the result moves
                // on.
                GEOSGeom_destroy_r(ctx_, piece);
                GEOSGeom_destroy_r(ctx_, result);
                result = next;
            }
        }
        return result;
    }
    // Unlike region, this ignores direction and adds every ring as filled area. It suits the raw
    // input of a test, where no ring is meant as a hole. The caller destroys the result.
    GEOSGeometry* unite(const std::vector<Ring>& polygons) {
        GEOSGeometry* result = GEOSGeom_createEmptyPolygon_r(ctx_);
        for (const Ring& r : polygons) {
            GEOSGeometry* piece = polygon(r);
            GEOSGeometry* next = GEOSUnion_r(ctx_, result, piece);
            GEOSGeom_destroy_r(ctx_, piece);
            GEOSGeom_destroy_r(ctx_, result);
            result = next;
        }
        return result;
    }
    // Both operands stay with the caller, who also has to destroy the returned geometry.
    GEOSGeometry* unite(const GEOSGeometry* a, const GEOSGeometry* b) {
        return GEOSUnion_r(ctx_, a, b);
    }
    double area(const GEOSGeometry* g) {
        double a = 0.0;
        GEOSArea_r(ctx_, g, &a);
        return a;
    }
    // Area of the symmetric difference: 0 when two regions are the same.
    double mismatch(const GEOSGeometry* a, const GEOSGeometry* b) {
        // Two regions can have equal areas and still lie in different places, so the tests check
        // this value as well as the areas. The temporary geometry is freed here, and a and b are
        // left untouched.
        GEOSGeometry* diff = GEOSSymDifference_r(ctx_, a, b);
        const double result = area(diff);
        GEOSGeom_destroy_r(ctx_, diff);
        return result;
    }
    void destroy(GEOSGeometry* g) { GEOSGeom_destroy_r(ctx_, g); }

  private:
    GEOSContextHandle_t ctx_;
};

TEST(PolyShape2Union, OverlappingSquaresBecomeTheirOutline) {
    // The squares cover 0 to 2 and 1 to 3 on both axes and share the unit square from (1, 1) to
    // (2, 2), so the union has area 4 + 4 - 1 = 7.
    const std::vector<Ring> input = {square(0, 0, 2), square(1, 1, 2)};
    PolyShape2 shape = shapeOf(input);
    EXPECT_EQ(shape.resolveOverlaps(), 0);

    const std::vector<Ring> out = loopsOf(shape);
    ASSERT_EQ(out.size(), 1u);
    // Six corners outside the overlap and the two crossings; nothing inside the overlap.
    EXPECT_EQ(out[0].size(), 8u);
    EXPECT_TRUE(hasPoint(out[0], {2, 1}));
    EXPECT_TRUE(hasPoint(out[0], {1, 2}));
    // (1, 1) is a corner of the second square inside the first, and (2, 2) is a corner of the
    // first inside the second. Neither lies on the outline, so both have to go.
    EXPECT_FALSE(hasPoint(out[0], {1, 1}));
    EXPECT_FALSE(hasPoint(out[0], {2, 2}));
    // The input has eight entries and the crossings need two more points, while two corners
    // disappear. A count of exactly 8 shows that no deleted entries or orphaned vertices are left
    // behind in either array.
    EXPECT_EQ(shape.prec.count(), 8);  // compacted
    EXPECT_EQ(shape.vertices.count(), 8);

    Geos geos;
    GEOSGeometry* expected = geos.unite(input);
    GEOSGeometry* got = geos.region(out);
    EXPECT_NEAR(geos.area(got), geos.area(expected), 1e-12);
    EXPECT_NEAR(geos.mismatch(got, expected), 0.0, 1e-12);
    geos.destroy(expected);
    geos.destroy(got);
}

TEST(PolyShape2Union, NestedLoops) {
    struct Case {
        const char* name;
        bool holeClockwise;
        size_t loops;
        double area;
    };
    // The inner square has area 4. Drawn counter-clockwise it covers ground that is already
    // filled, so 16 remains and its edges no longer bound anything. Drawn clockwise it cancels the
    // outer square there, leaving 16 - 4 = 12 and two loops.
    const Case cases[] = {
        {"inner counter-clockwise square is swallowed", false, 1, 16.0},
        {"clockwise inner square stays a hole", true, 2, 12.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ring inner = square(1, 1, 2);
        PolyShape2 shape = shapeOf({square(0, 0, 4), c.holeClockwise ? reversed(inner) : inner});
        shape.resolveOverlaps();
        const std::vector<Ring> out = loopsOf(shape);
        ASSERT_EQ(out.size(), c.loops);
        EXPECT_NEAR(totalArea(out), c.area, 1e-12);
        // Neither case has crossings, so a loop that survives must keep its four corners without
        // extra points.
        for (const Ring& r : out)
            EXPECT_EQ(r.size(), 4u);
    }
}

TEST(PolyShape2Union, SquareWithHoleAgainstGeos) {
    // A ring overlapped by a square that covers part of the hole.
    const Ring outer = square(0, 0, 10);
    // The hole spans 3 to 7 on both axes and the patch 5.5 to 11.5 by 1.5 to 7.5. The patch fills
    // 1.5 x 4 = 6 of the hole and sticks out of the right side by 1.5 x 6 = 9, so the union has
    // area 100 - 16 + 6 + 9 = 99.
    const Ring hole = reversed(square(3, 3, 4));
    const Ring patch = square(5.5, 1.5, 6);
    PolyShape2 shape = shapeOf({outer, hole, patch});
    shape.resolveOverlaps();
    const std::vector<Ring> out = loopsOf(shape);

    Geos geos;
    // The hole is passed in the hole list, which is what makes GEOS leave it out; its direction
    // does not matter there.
    GEOSGeometry* ring = geos.polygon(outer, {reversed(hole)});
    GEOSGeometry* piece = geos.polygon(patch);
    GEOSGeometry* expected = geos.unite(ring, piece);
    GEOSGeometry* got = geos.region(out);
    EXPECT_NEAR(geos.area(got), geos.area(expected), 1e-9);
    EXPECT_NEAR(geos.mismatch(got, expected), 0.0, 1e-9);
    // The union did not take over ring and piece, so all four geometries are freed here, before
    // geos goes out of scope.
    for (GEOSGeometry* g : {ring, piece, expected, got})
        geos.destroy(g);
}

TEST(PolyShape2Union, FigureOfEightKeepsCounterClockwiseLobe) {
    // The diagonals cross at (1, 1). From there the path through (2, 2) and (2, 0) runs clockwise
    // with area -1, and the path through (0, 2) and (0, 0) runs counter-clockwise with area +1.
    // The whole loop sums to 0, so the lobes have to be judged separately; the clockwise one has
    // nothing to cut a hole from and vanishes.
    PolyShape2 shape = shapeOf({{{0, 0}, {2, 2}, {2, 0}, {0, 2}}});
    shape.resolveOverlaps();
    const std::vector<Ring> out = loopsOf(shape);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].size(), 3u);
    EXPECT_NEAR(signedArea(out[0]), 1.0, 1e-12);
    EXPECT_TRUE(hasPoint(out[0], {1, 1}));
    EXPECT_TRUE(hasPoint(out[0], {0, 0}));
    EXPECT_TRUE(hasPoint(out[0], {0, 2}));
}

// Outlines that touch at one point, from outside: two contours meeting at a corner (a CJK letter
// with drops of its water radical), or one contour passing a point twice. The merge gives both
// passes one vertex; every edge at it bounds the region, so both passes keep their edges, and
// the union says nothing of it (no debug line on standard error or output).
TEST(PolyShape2Union, LoopsTouchingAtAPointKeepEveryPiece) {
    struct Case {
        const char* name;
        std::vector<Ring> rings;
        size_t loops;  // after the union
        double area;
        Vector2 touch;
    };
    // The second pair is hypot(0.0004, 0.0003) = 0.0005 apart, inside the merge distance of 0.001.
    // The hourglass is two triangles of area 1 and stays one loop. In the last case the stroke has
    // area 4 + 0.4, its top rising 0.2 over a width of 4, and the drop is a kite with diagonals 1
    // and 1.4, giving 0.7.
    const Case cases[] = {
        {"squares meeting at a corner", {square(0, 0, 1), square(1, 1, 1)}, 2, 2.0, {1, 1}},
        {"squares meeting within the merge distance",
         {square(0, 0, 1), square(1.0004, 0.9997, 1)},
         2,
         2.0,
         {1, 1}},
        {"an hourglass drawn as one loop",
         {{{0, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}, {1, 1}}},
         1,
         2.0,
         {1, 1}},
        {"a drop touching a stroke's corner with its tip",
         {{{0, 0}, {4, 0}, {4, 1}, {2, 1.2}, {0, 1}}, {{2, 1.2}, {2.5, 2}, {2, 2.6}, {1.5, 2}}},
         2,
         4.4 + 0.7,
         {2, 1.2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PolyShape2 shape = shapeOf(c.rings);
        // The merge has to run first: it gives the touching corners one shared vertex, which is
        // the situation the union is being tested on.
        shape.mergeCloseVertices(0.001, 0.0);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(shape.resolveOverlaps(), 0);
        // Both captures are closed before the remaining checks, so that a later failure message
        // reaches the console instead of a capture buffer.
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        // Loops that touch are no fault: nothing reaches standard error.
        EXPECT_EQ(err, "");
        const std::vector<Ring> out = loopsOf(shape);
        ASSERT_EQ(out.size(), c.loops);
        // The tolerance is wider than elsewhere because merging moves a corner: in the second case
        // by 0.0005, which changes the area by about 0.00005.
        EXPECT_NEAR(totalArea(out), c.area, 1e-3);
        // Passes are counted over all loops together, so two loops touching once and one loop
        // passing the point twice both have to give 2. A count below that means one pass lost its
        // corner.
        size_t atTouch = 0;
        for (const Ring& ring : out) {
            EXPECT_GT(signedArea(ring), 0.0);
            for (const Vector2& p : ring)
                atTouch += std::hypot(p.x - c.touch.x, p.y - c.touch.y) < 1e-3 ? 1 : 0;
        }
        EXPECT_EQ(atTouch, 2u) << "the point is passed twice";
        EXPECT_TRUE(shape.isValid());
    }
}

TEST(PolyShape2Union, RandomPolygonsAgainstGeos) {
    Geos geos;
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> place(0.0, 10.0);
        std::uniform_real_distribution<double> size(2.0, 5.0);
        std::vector<Ring> input;
        // The discs get 5 to 9 as their third argument. The order in which function arguments draw
        // from the generator is up to the compiler, so the shapes for a seed can differ between
        // builds. The check does not depend on that, as GEOS receives the same input rings.
        for (int i = 0; i < 5; ++i)
            input.push_back(
                disc({place(random), place(random)}, size(random), 5 + i, place(random)));
        PolyShape2 shape = shapeOf(input);
        shape.resolveOverlaps();
        const std::vector<Ring> out = loopsOf(shape);
        GEOSGeometry* expected = geos.unite(input);
        GEOSGeometry* got = geos.region(out);
        EXPECT_NEAR(geos.area(got), geos.area(expected), 1e-9);
        EXPECT_NEAR(geos.mismatch(got, expected), 0.0, 1e-9);
        geos.destroy(expected);
        geos.destroy(got);
    }
}

TEST(PolyShape2Union, TouchingSquaresAreSeparatedTheSameWayEveryTime) {
    // The shared edge makes the separation step move points at random; the result must
    // not depend on draws made elsewhere.
    auto run = [] {
        // The squares share the side from (1, 0) to (1, 1), which they run along in opposite
        // directions. Each run builds a fresh shape, so nothing but outside state could make the
        // results differ.
        PolyShape2 shape = shapeOf({square(0, 0, 1), square(1, 0, 1)});
        shape.resolveOverlaps();
        return loopsOf(shape);
    };
    const std::vector<Ring> first = run();
    // These calls sit between the two runs on purpose: if the union carried on from the generator
    // state they leave, the second run would move its points differently.
    randomUniform(0);
    randomUniform(12345);
    const std::vector<Ring> second = run();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i], second[i]);
    // The random moves shift points slightly, so the area and the 2 by 1 outline are matched to
    // 0.01 instead of rounding error.
    EXPECT_NEAR(totalArea(first), 2.0, 0.01);
    Geos geos;
    GEOSGeometry* got = geos.region(first);
    GEOSGeometry* expected = geos.polygon({{0, 0}, {2, 0}, {2, 1}, {0, 1}});
    EXPECT_LT(geos.mismatch(got, expected), 0.01);
    geos.destroy(got);
    geos.destroy(expected);
}

TEST(PolyShape2Union, NormalsFollowTheCompaction) {
    PolyShape2 shape;
    DynArray<Vector2> points;
    DynArray<Vector2> normals;
    for (const Vector2& p : square(0, 0, 2))
        points.append(p);
    PolyShape2::loopNormals(points, normals);
    shape.addLoop(points, normals);
    // Only points is emptied by hand before the second loop; normals is left to loopNormals to
    // refill.
    points.setCount(0);
    for (const Vector2& p : square(1, 1, 2))
        points.append(p);
    PolyShape2::loopNormals(points, normals);
    shape.addLoop(points, normals);
    shape.resolveOverlaps();
    // The union removes and adds vertices, so normals has to be resized along with them. The
    // counts are compared here, not the directions.
    EXPECT_EQ(shape.normals.count(), shape.vertices.count());
    EXPECT_EQ(shape.vertices.count(), 8);
}

TEST(PolyShape2Merge, CloseVertices) {
    struct Case {
        const char* name;
        Ring ring;
        double tolerance;
        double second;
        size_t points;  // of the one loop left, 0 when none is left
    };
    // In the first row one of five points goes, leaving 4. The small triangle's points are at most
    // 0.00057 apart, so all three become one vertex and no loop is left. In the last row tolerance
    // 0 still joins points at distance 0, which turns 4 points into 3.
    const Case cases[] = {
        {"vertices 0.0005 apart are joined",
         {{0, 0}, {0.0005, 0}, {1, 0}, {1, 1}, {0, 1}},
         0.001,
         0,
         4},
        {"vertices 0.002 apart stay", {{0, 0}, {0.002, 0}, {1, 0}, {1, 1}, {0, 1}}, 0.001, 0, 5},
        {"a triangle merged into one point disappears",
         {{0, 0}, {0.0004, 0}, {0, 0.0004}},
         0.001,
         0,
         0},
        {"a positive second value does nothing",
         {{0, 0}, {0.0005, 0}, {1, 0}, {1, 1}},
         0.001,
         0.5,
         4},
        {"exact duplicates at tolerance 0", {{0, 0}, {0, 0}, {1, 0}, {1, 1}}, 0.0, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PolyShape2 shape = shapeOf({c.ring});
        EXPECT_EQ(shape.mergeCloseVertices(c.tolerance, c.second), 0);
        const std::vector<Ring> out = loopsOf(shape);
        // A vanished loop still returns 0 from the merge, and out[0] must not be touched when
        // nothing is left.
        if (c.points == 0) {
            EXPECT_TRUE(out.empty());
            continue;
        }
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].size(), c.points);
    }
}

TEST(PolyShape2Merge, MergesAcrossLoopsToTheLowerVertex) {
    // Two squares meeting at a corner within the tolerance share one vertex afterwards.
    PolyShape2 shape = shapeOf({square(0, 0, 1), square(1.0004, 1.0003, 1)});
    shape.mergeCloseVertices(0.001, 0);
    EXPECT_EQ(shape.prec[2].vertexID, 2);
    EXPECT_EQ(shape.prec[4].vertexID, 2);
}

// The merge as one pass over every pair of entries whose x ranges meet, taking vertex IDs as
// earlier pairs left them, then the removal of repeats.
void mergePairByPair(PolyShape2& s, double tolerance) {
    // An entry takes part if its index and its vertex ID are both in range; a deleted entry has a
    // negative vertex ID. The arrays are read anew at each call, so an entry deleted along the way
    // drops out at once.
    const auto named = [&s](int e) {
        return e >= 0 && e < s.prec.count() && s.prec[e].vertexID >= 0 &&
               s.prec[e].vertexID < s.vertices.count();
    };
    DynArray<Vector2> intervals;
    intervals.setCount(s.prec.count());
    for (int e = 0; e < s.prec.count(); ++e) {
        const double x = named(e) ? s.vertices[s.prec[e].vertexID].x : 0.0;
        // Unusable entries get a reversed interval instead of being skipped, so interval e still
        // stands for entry e. Intervals widened on both sides meet at up to twice the tolerance,
        // and the distance test below decides.
        intervals[e] = named(e) ? Vector2{x - tolerance, x + tolerance} : Vector2{1e20, -1e20};
    }
    IntervalSweep sweep(intervals);
    int f = -1;
    int g = -1;
    while (sweep.nextPair(f, g) == 1) {
        if (!named(f) || !named(g)) continue;
        // IDs are read afresh for each pair, which makes the outcome depend on pair order. With
        // points at 0, 0.0008 and 0.0016 and tolerance 0.001, joining the first two gives entry 1
        // vertex 0. The pair of entries 1 and 2 then compares 0 with 0.0016 and stays apart.
        const int vf = s.prec[f].vertexID;
        const int vg = s.prec[g].vertexID;
        const Vector2 d = s.vertices[vf] - s.vertices[vg];
        // The negated form also skips NaN, for which every comparison is false. The sign needs its
        // own test because squaring loses it: a tolerance of -1 would otherwise accept distances
        // up to 1.
        if (vf == vg || !(tolerance >= 0.0 && Vector2::dot(d, d) <= tolerance * tolerance))
            continue;
        // The lower vertex ID wins, and just this one entry is renamed. Other entries that share
        // the higher vertex keep it until a pair of their own comes up.
        if (vf > vg)
            s.prec[f].vertexID = vg;
        else
            s.prec[g].vertexID = vf;
    }
    // Passes repeat until one changes nothing. For a loop 0, 1, 2 whose entries all name one
    // vertex, entry 0 first skips 1, then skips 2 and links to itself, and is then deleted too, so
    // the whole loop is gone.
    for (bool changed = true; changed;) {
        changed = false;
        for (int e = 0; e < s.prec.count(); ++e) {
            while (named(e)) {
                const int n = s.prec[e].next;
                if (n < 0 || n >= s.prec.count() || s.prec[n].vertexID != s.prec[e].vertexID) break;
                s.prec[e].next = s.prec[n].next;
                s.prec[n].vertexID = -1;
                changed = true;
                if (s.prec[e].next == e) s.prec[e].vertexID = -1;
            }
        }
    }
}

TEST(PolyShape2Merge, SameAsPairByPairWhateverTheGroups) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> jitter(-0.0003, 0.0003);
    // Thousands of points on a few spots each, going back and forth.
    Ring backAndForth;
    for (int k = 0; k < 3000; ++k) {
        // The place runs from 0 up to 63 and then back down to 0, so about 47 points fall on each
        // of 64 spots 1.5 apart. Within a spot the x values differ by at most 0.0006, below the
        // 0.001 tolerance. Every third point has no jitter, so exact copies exist for the
        // tolerance 0 case, such as points 0 and 2688.
        const int place = k % 128 < 64 ? k % 64 : 63 - k % 64;
        backAndForth.push_back({1.5 * place + 0.5 * jitter(random) * (k % 3), 1e-6 * (k % 7)});
    }
    // Tight clusters round the corners of a grid, as a mesh with many copies of its corners.
    Ring clusters;
    // The grid has 9 x 5 = 45 corners with 13 or 14 points each. Two copies of a corner are at
    // most 0.00085 apart, while neighbouring corners are 0.01 apart, so clusters do not run into
    // each other.
    for (int k = 0; k < 600; ++k)
        clusters.push_back({0.01 * (k % 9) + jitter(random), 0.01 * (k / 9 % 5) + jitter(random)});
    // Points 0.0008 apart: each near its neighbours, not the ones beyond.
    Ring chain;
    for (int k = 0; k < 40; ++k)
        chain.push_back({0.0008 * k, k % 2 * 0.0001});
    // This point has the same x as chain point 20 but lies 1 away in y. Their x ranges meet, so
    // the distance test has to keep them apart.
    chain.push_back({0.016, 1.0});
    // The chain runs along the lowest row of the grid, past the corners at x = 0, 0.01, 0.02 and
    // 0.03, so clusters and chain points compete for the same merges.
    Ring clustersAndChain = clusters;
    clustersAndChain.insert(clustersAndChain.end(), chain.begin(), chain.end());
    const double inf = INFINITY;
    // Equal infinite points differ by NaN and must stay separate, whereas the two equal points at
    // 1e300 differ by 0. Opposite far points overflow to an infinite squared distance. The signed
    // zeros compare equal to plain zero.
    const Ring farAndBroken{{inf, 0},        {inf, 0},    {0, 0},          {0.0002, 0},
                            {NAN, 0},        {0, NAN},    {1e300, -1e300}, {1e300, -1e300},
                            {-1e300, 1e300}, {-0.0, 0.0}, {0.0, -0.0},     {1, 1}};
    struct Case {
        const char* name;
        std::vector<Ring> rings;
        double tolerance;
    };
    const Case cases[] = {
        {"back and forth", {backAndForth}, 0.001},
        {"clusters", {clusters, reversed(clusters)}, 0.001},
        {"a chain reaching past the tolerance", {chain}, 0.001},
        {"clusters and a chain", {clustersAndChain}, 0.001},
        {"far, infinite and NaN points", {farAndBroken}, 0.001},
        {"exact copies only", {backAndForth}, 0.0},
        {"a negative tolerance", {backAndForth}, -1.0},
        {"a tolerance that joins every spot", {backAndForth}, 200.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PolyShape2 expected = shapeOf(c.rings);
        // Entries that share vertices before the merge, and deleted ones.
        for (int e = 5; e < expected.prec.count(); e += 17)
            expected.prec[e].vertexID = expected.prec[e - 3].vertexID;
        // Deletion comes after the sharing step, so no entry copies a deleted ID. Entry 5 shares
        // the vertex of entry 2, and entry 7 is the first one deleted.
        for (int e = 7; e < expected.prec.count(); e += 23)
            expected.prec[e].vertexID = -1;
        // The copy is taken once the damage is done, so both merges start from identical lists.
        PolyShape2 got = expected;
        mergePairByPair(expected, c.tolerance);
        got.mergeCloseVertices(c.tolerance, 0.0);
        ASSERT_EQ(got.prec.count(), expected.prec.count());
        // Entries are compared one by one, links included, which is stricter than comparing
        // outlines: the same loops built from other entries would fail.
        for (int e = 0; e < got.prec.count(); ++e) {
            ASSERT_EQ(got.prec[e].vertexID, expected.prec[e].vertexID) << "entry " << e;
            ASSERT_EQ(got.prec[e].next, expected.prec[e].next) << "entry " << e;
        }
    }
}

TEST(PolyShape2Collinear, Removal) {
    struct Case {
        const char* name;
        Ring ring;
        double tolerance;
        size_t points;
    };
    // The apex of the flat triangle is 0.0005 from its base, within 0.001, so removing it leaves
    // two points and no loop. In the last row both inner points of the side go, and 5 points
    // become 3.
    const Case cases[] = {
        {"middle of a side", {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}, 0.001, 4},
        {"nearly on a side", {{0, 0}, {1, 0.0005}, {2, 0}, {2, 2}, {0, 2}}, 0.001, 4},
        {"off the side by more than the tolerance",
         {{0, 0}, {1, 0.01}, {2, 0}, {2, 2}, {0, 2}},
         0.001,
         5},
        {"a triangle stays", {{0, 0}, {2, 0}, {1, 1}}, 0.001, 3},
        {"a flat triangle collapses", {{0, 0}, {2, 0}, {1, 0.0005}}, 0.001, 0},
        {"two collinear points in a row", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 3}}, 0.001, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PolyShape2 shape = shapeOf({c.ring});
        EXPECT_EQ(shape.removeCollinear(c.tolerance), 0);
        const std::vector<Ring> out = loopsOf(shape);
        if (c.points == 0) {
            EXPECT_TRUE(out.empty());
            continue;
        }
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].size(), c.points);
    }
}

TEST(PolyShape2Spike, SharpCornerIsCutBack) {
    const double h = 10.0 * std::tan(10.0 * std::numbers::pi / 180.0);  // a 20 degree apex
    // The tip is listed twice, and the cut leaves its two new points doubled in the same way. Half
    // the apex angle is atan(h / 10) = 10 degrees, so the full 20 degrees fall below the limit of
    // 30.
    const Ring sharp = {{0, -h}, {10, 0}, {10, 0}, {0, h}};
    PolyShape2 shape = shapeOf({sharp});
    EXPECT_EQ(shape.spikeCorners(30.0, 0.5), 0);
    const std::vector<Ring> out = loopsOf(shape);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].size(), 6u);
    // a points along the edge running into the tip and b along the edge leaving it. The cuts lie
    // 0.5 before and 0.5 after the tip, near (9.508, -0.087) and (9.508, 0.087). The two tip
    // entries are replaced by four, so 4 points become 6.
    const Vector2 a = Vector2{10, h}.normalized();
    const Vector2 b = Vector2{-10, h}.normalized();
    const Vector2 first = Vector2{10, 0} - a * 0.5;
    const Vector2 second = Vector2{10, 0} + b * 0.5;
    const Ring expected = {{0, -h}, first, first, second, second, {0, h}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(out[0][i].x, expected[i].x, 1e-12) << i;
        EXPECT_NEAR(out[0][i].y, expected[i].y, 1e-12) << i;
    }
    // The rebuilt loop carries normals again.
    EXPECT_EQ(shape.normals.count(), shape.vertices.count());
}

TEST(PolyShape2Spike, RightAngleAndCrowdedCorners) {
    // A right angle is left alone.
    const Ring square90 = {{0, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2}};
    PolyShape2 plain = shapeOf({square90});
    plain.spikeCorners(30.0, 0.5);
    std::vector<Ring> out = loopsOf(plain);
    ASSERT_EQ(out.size(), 1u);
    // The comparison is exact: a corner above the limit must leave the loop untouched, its doubled
    // point included.
    EXPECT_EQ(out[0], square90);

    // Points within 0.25 of a sharp corner crowd it and go before it is cut back.
    const double h = 10.0 * std::tan(10.0 * std::numbers::pi / 180.0);
    // The added points are about 0.1 from the tip. Once they are gone the loop is the one of the
    // previous test, so the cut again gives 6 points with the outer two unchanged.
    const Ring crowded = {{0, -h}, {9.9, -0.01}, {10, 0}, {10, 0}, {9.9, 0.01}, {0, h}};
    PolyShape2 shape = shapeOf({crowded});
    shape.spikeCorners(30.0, 0.5);
    out = loopsOf(shape);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].size(), 6u);
    EXPECT_EQ(out[0][0], (Vector2{0, -h}));
    EXPECT_EQ(out[0][5], (Vector2{0, h}));
}

TEST(PolyShape2PointLoops, ThinPointLoops) {
    struct Case {
        const char* name;
        Ring ring;
        bool doubleLastKept;
        std::vector<Ring> expected;
    };
    // The distance is 0.1 for every row. In the third, the last point is 0.014 from the first, so
    // closeness is also judged across the closing link. In the fourth, every point is within 0.071
    // of the first and the loop goes. In the last, three points at least 1 apart are still too few
    // to keep the loop.
    const Case cases[] = {
        {"close point dropped",
         {{0, 0}, {0.05, 0}, {1, 0}, {1, 1}, {0, 1}},
         false,
         {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}},
        {"kept point doubled",
         {{0, 0}, {1, 0}, {1.05, 0}, {1, 1}, {0, 1}},
         true,
         {{{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}}}},
        {"last point on the first is dropped",
         {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.01, 0.01}},
         false,
         {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}},
        {"all points near the first", {{0, 0}, {0.05, 0}, {0.05, 0.05}, {0, 0.05}}, false, {}},
        {"too few points counted", {{0, 0}, {1, 0}, {1, 1}}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointLoopList loops;
        // The reference points into loops, so nothing more may be appended to loops while it is in
        // use.
        DynArray<Vector2>& loop = loops[loops.append(DynArray<Vector2>())];
        for (const Vector2& p : c.ring)
            loop.append(p);
        EXPECT_EQ(PolyShape2::thinPointLoops(loops, 0.1, c.doubleLastKept), 0);
        ASSERT_EQ(static_cast<size_t>(loops.count()), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(Ring(loops[static_cast<int>(i)].begin(), loops[static_cast<int>(i)].end()),
                      c.expected[i]);
    }
}

TEST(PolyShape2PointLoops, RoundTripAndNormals) {
    PolyShape2 shape = shapeOf({square(0, 0, 1), reversed(square(0.25, 0.25, 0.5))});
    PointLoopList loops;
    ASSERT_EQ(shape.toPointLoops(loops), 0);
    ASSERT_EQ(loops.count(), 2);

    PolyShape2 copy;
    copy.addLoop(loops[0], DynArray<Vector2>());  // replaced below
    EXPECT_EQ(PolyShape2::fromPointLoops(loops, copy), 0);
    // Four entries per square make 8. The loop added to copy beforehand would make it 12 if the
    // conversion appended instead of replacing.
    EXPECT_EQ(copy.prec.count(), 8);
    EXPECT_EQ(copy.normals.count(), 8);
    EXPECT_EQ(loopsOf(copy), loopsOf(shape));

    // Normals point to the right of travel: outward on the counter-clockwise square.
    const double r = std::sqrt(0.5);
    EXPECT_NEAR(copy.normals[0].x, -r, 1e-12);
    EXPECT_NEAR(copy.normals[0].y, -r, 1e-12);
    EXPECT_NEAR(copy.normals[2].x, r, 1e-12);
    EXPECT_NEAR(copy.normals[2].y, r, 1e-12);

    // A loop running into a deleted entry is reported.
    shape.prec[2].vertexID = -1;
    EXPECT_EQ(shape.toPointLoops(loops), -1);
    // A link past the end of the list too.
    PolyShape2 broken = shapeOf({square(0, 0, 1)});
    broken.prec[1].next = 99;
    EXPECT_EQ(broken.toPointLoops(loops), -1);
}

TEST(PolyShape2Union, DamagedListsNeverCrash) {
    // Links and vertex IDs out of range, deleted entries inside loops, points on top of
    // each other and far away: every operation must finish and stay within the arrays.
    std::mt19937 random(7);
    // The list below has 30 entries and 30 vertices, so values from -3 to -1 and from 30 to 40 are
    // out of range, both as links and as vertex IDs.
    std::uniform_int_distribution<int> pick(-3, 40);
    std::uniform_int_distribution<int> coord(-4, 4);
    testing::internal::CaptureStderr();  // the operations report what they skip
    for (int round = 0; round < 200; ++round) {
        PolyShape2 shape;
        for (int i = 0; i < 30; ++i) {
            // The points fall on a 9 by 9 grid with step 0.5, so coincident points, collinear runs
            // and overlapping edges come up often. The merge distance of 0.6 reaches direct
            // neighbours but not diagonal ones at 0.707.
            shape.vertices.append({coord(random) * 0.5, coord(random) * 0.5});
            shape.prec.append({pick(random), pick(random)});
        }
        if (round % 3 == 0) shape.vertices[0] = {1e300, -1e300};
        // Ten normals for 30 vertices: the operations must not assume that the two arrays have
        // equal length.
        if (round % 2 == 0) shape.normals.setCount(10);
        PolyShape2 copy = shape;
        copy.mergeCloseVertices(0.6, 0);
        // Restoring the copy lets the next operation see the original damage instead of a list
        // that the previous one has already cleaned.
        copy = shape;
        copy.removeCollinear(0.1);
        copy = shape;
        copy.resolveOverlaps();
        // The union is the one operation here that must also leave a valid shape; for the others
        // it is enough to return.
        EXPECT_TRUE(copy.isValid());
        copy = shape;
        copy.spikeCorners(40, 0.1);
        copy = shape;
        PointLoopList loops;
        copy.toPointLoops(loops);
        copy.cutAlongLine(Line2({0.25, 0}, {0.25, 1}));
        // This runs on the result of the cut above without a restore, so the split also meets
        // lists that another operation has changed.
        copy.splitAlongLine(Line2({0, 0.25}, {1, 0.25}));
        copy = shape;
        copy.cutToGrid(0.5, 0.5, 0.25, 0.25, round % 2);
        copy = shape;
        copy.cutToSector(20, 200);
    }
    testing::internal::GetCapturedStderr();
}

}  // namespace poly_shape2_union_test
