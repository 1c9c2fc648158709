#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/numbered_name.h"
#include "geometry/poly_shape2.h"
#include "tests/geometry/loop_rings.h"
#include "tests/geometry/piece_cover_oracle.h"
#include "tests/geometry/precedence_reference.h"

// The triangulation finds its ear-test candidates and bridge ends through indexes; the reference
// scans grid cells and the list. Both must cut the same pieces in the same order, hand out the same
// loops and leave the same list behind, on every kind of input, broken ones included.
namespace poly_shape2_reference_test {

using namespace loop_rings;
using piece_cover_oracle::TestRandom;
constexpr double kPi = std::numbers::pi;

struct Outcome {
    std::vector<int> results;             // each call's result
    std::vector<std::vector<int>> lists;  // each call's output list
    std::vector<int> vertexIDs;           // the list afterwards
    std::vector<int> nexts;
    int vertexCount = 0;
};

struct Options {
    int maxVertices = 4096;
    // Whole loops handed out between convex pieces, as the convex rebuild does, instead of only
    // once no piece is left.
    bool interleave = false;
    // A different vertex limit on each call (2 to 6 in turn), as callers with their own limits
    // would ask on one shape.
    bool varyLimit = false;
};

// Runs the calling order on a copy of the shape: convex pieces, then whole loops.
Outcome run(PolyShape2 shape, const Options& options, bool reference) {
    Outcome o;
    precedence_reference::Triangulator old(shape);
    if (reference)
        old.buildVertexGrid();
    else
        shape.buildVertexGrid();
    DynArray<int> out;
    const auto record = [&](int result) {
        o.results.push_back(result);
        o.lists.emplace_back(out.begin(), out.end());
    };
    int rounds = 4 * shape.prec.count() + 16;
    bool convex = true;
    int calls = 0;
    while (rounds-- > 0) {
        int result = 0;
        if (convex) {
            const int limit = options.varyLimit ? 2 + calls++ % 5 : options.maxVertices;
            result = reference ? old.extractConvexPolygon(out, limit)
                               : shape.extractConvexPolygon(out, limit);
            record(result);
            if (result == 1) continue;
            if (!options.interleave) convex = false;
        }
        result = shape.extractLoop(out, 4096);
        record(result);
        if (result == 0) break;
    }
    for (const PrecEntry& e : shape.prec) {
        o.vertexIDs.push_back(e.vertexID);
        o.nexts.push_back(e.next);
    }
    o.vertexCount = shape.vertices.count();
    return o;
}

void expectSame(const PolyShape2& shape, const std::string& what, const Options& options = {}) {
    const Outcome expected = run(shape, options, true);
    const Outcome got = run(shape, options, false);
    ASSERT_EQ(got.results.size(), expected.results.size()) << what;
    for (size_t k = 0; k < expected.results.size(); ++k) {
        ASSERT_EQ(got.results[k], expected.results[k]) << what << ", call " << k;
        ASSERT_EQ(got.lists[k], expected.lists[k]) << what << ", call " << k;
    }
    EXPECT_EQ(got.vertexIDs, expected.vertexIDs) << what;
    EXPECT_EQ(got.nexts, expected.nexts) << what;
    EXPECT_EQ(got.vertexCount, expected.vertexCount) << what;
}

PolyShape2 oriented(const std::vector<Ring>& rings) {
    PolyShape2 shape = shapeOf(rings);
    shape.orientLoops();
    return shape;
}

Ring scaled(const Ring& ring, double k, Vector2 offset = {}) {
    Ring out;
    for (const Vector2& p : ring)
        out.push_back(p * k + offset);
    return out;
}

void arc(Ring& ring, Vector2 c, double rx, double ry, double a0, double a1, int n) {
    for (int i = 0; i <= n; ++i) {
        const double a = a0 + (a1 - a0) * i / n;
        ring.push_back({c.x + rx * std::cos(a), c.y + ry * std::sin(a)});
    }
}

Ring ellipse(Vector2 c, double rx, double ry, int n) {
    Ring ring;
    arc(ring, c, rx, ry, 0.0, 2.0 * kPi * (n - 1) / n, n - 1);
    return ring;
}

// Glyph-like caps: a "B" with two counters, an "8" with a waist, an "@" nested two deep.
std::vector<Ring> glyphB(int steps) {
    Ring outer{{0.0, 0.0}};
    arc(outer, {0.5, 0.5}, 0.5, 0.5, -kPi / 2, kPi / 2, steps);
    outer.push_back({0.35, 1.0});
    arc(outer, {0.45, 1.45}, 0.45, 0.45, -kPi / 2, kPi / 2, steps);
    outer.push_back({0.0, 1.9});
    Ring lower{{0.2, 0.2}};
    arc(lower, {0.5, 0.5}, 0.3, 0.3, -kPi / 2, kPi / 2, steps * 2 / 3);
    lower.push_back({0.2, 0.8});
    Ring upper{{0.2, 1.2}};
    arc(upper, {0.45, 1.45}, 0.25, 0.25, -kPi / 2, kPi / 2, steps * 2 / 3);
    upper.push_back({0.2, 1.7});
    return {outer, lower, upper};
}

std::vector<Ring> glyph8(int steps) {
    Ring outer;
    for (int i = 0; i < steps; ++i) {
        const double t = 2.0 * kPi * i / steps;
        const double r = 1.0 - 0.5 * std::cos(2.0 * t);
        outer.push_back({1.2 * r * std::cos(t), r * std::sin(t)});
    }
    return {outer, ellipse({0.0, 0.75}, 0.3, 0.35, steps / 3),
            ellipse({0.0, -0.75}, 0.3, 0.35, steps / 3)};
}

std::vector<Ring> glyphAt(int steps) {
    return {ellipse({0, 0}, 1.0, 1.0, steps), ellipse({0, 0}, 0.8, 0.8, steps * 5 / 6),
            ellipse({0.05, 0}, 0.45, 0.5, steps / 2), ellipse({0.05, 0}, 0.25, 0.3, steps / 3)};
}

// A loop of n vertices whose radius waves `waves` times round: reflex corners all along.
Ring wavy(int n, int waves, double depth) {
    Ring ring;
    for (int i = 0; i < n; ++i) {
        const double t = 2.0 * kPi * i / n;
        const double r = 10.0 + depth * std::sin(waves * t);
        ring.push_back({r * std::cos(t), r * std::sin(t)});
    }
    return ring;
}

// A comb: teeth deep enough that most ears hold a vertex of the next tooth.
Ring comb(int teeth) {
    Ring ring{{0, 0}, {2.0 * teeth, 0}};
    for (int i = teeth - 1; i >= 0; --i) {
        ring.push_back({2.0 * i + 1.5, 10});
        ring.push_back({2.0 * i + 1.0, 0.5});
        ring.push_back({2.0 * i + 0.5, 10});
        ring.push_back({2.0 * i, 0.7});
    }
    ring.pop_back();
    return ring;
}

// A square-ish spiral band: every turn bends round the ones inside.
Ring spiral(int turns) {
    Ring inner;
    Ring outer;
    const int perTurn = 24;
    for (int i = 0; i <= turns * perTurn; ++i) {
        const double a = 2.0 * kPi * i / perTurn;
        const double r = 1.0 + a;
        inner.push_back({r * std::cos(a), r * std::sin(a)});
        outer.push_back({(r + 3.0) * std::cos(a), (r + 3.0) * std::sin(a)});
    }
    Ring ring(outer.begin(), outer.end());
    ring.insert(ring.end(), inner.rbegin(), inner.rend());
    return ring;
}

TEST(PolyShape2Reference, RandomPolygonsWithHoles) {
    TestRandom rnd(20240611);
    for (int i = 0; i < 300; ++i) {
        const auto poly = piece_cover_oracle::randomPolygon(rnd);
        for (const double k : {1.0, 0.01, 1000.0}) {
            std::vector<Ring> rings{scaled(poly.outer, k)};
            for (const Ring& h : poly.holes)
                rings.push_back(scaled(h, k));
            const std::string what = "polygon " + std::to_string(i) + " at " + std::to_string(k);
            expectSame(oriented(rings), what);
            if (i % 10 == 0) {
                expectSame(oriented(rings), what + ", triangles", Options{3, false});
                expectSame(oriented(rings), what + ", interleaved", Options{4096, true});
                // Not oriented: holes turning the same way as the outline.
                expectSame(shapeOf(rings), what + ", unoriented");
            }
        }
        if (HasFailure()) return;
    }
}

// Random loops that cross themselves, with repeated and collinear points, moved far from the
// origin: no promise about the pieces, but the same ones.
TEST(PolyShape2Reference, BrokenAndDegenerateLoops) {
    TestRandom rnd(77);
    for (int i = 0; i < 200; ++i) {
        std::vector<Ring> rings;
        const int loops = 1 + rnd.below(3);
        for (int l = 0; l < loops; ++l) {
            Ring ring;
            const int n = 3 + rnd.below(40);
            for (int k = 0; k < n; ++k) {
                if (!ring.empty() && rnd.below(8) == 0) {
                    ring.push_back(ring.back());  // repeated point
                } else if (ring.size() >= 2 && rnd.below(8) == 0) {
                    const Vector2 a = ring[ring.size() - 2];
                    const Vector2 b = ring.back();
                    ring.push_back(b + (b - a));  // collinear point
                } else {
                    // On a coarse lattice, so that ties in the ear test are common.
                    ring.push_back(
                        {static_cast<double>(rnd.below(12)), static_cast<double>(rnd.below(12))});
                }
            }
            rings.push_back(ring);
        }
        const Vector2 far{rnd.below(2) == 0 ? 0.0 : 1e7, 3e6};
        for (Ring& ring : rings)
            ring = scaled(ring, 1.0, far);
        const std::string what = numberedName("loops ", i);
        expectSame(oriented(rings), what);
        expectSame(shapeOf(rings), what + ", unoriented", Options{3 + rnd.below(5), i % 2 == 0});
        if (HasFailure()) return;
    }
}

TEST(PolyShape2Reference, GlyphLikeCaps) {
    for (const int steps : {12, 60, 120, 360}) {
        const std::string n = std::to_string(steps);
        expectSame(oriented(glyphB(steps)), "B " + n);
        expectSame(oriented(glyph8(steps)), "8 " + n);
        expectSame(oriented(glyphAt(steps)), "@ " + n);
        expectSame(oriented(glyphAt(steps)), "@ " + n + ", triangles", Options{3, false});
    }
    // A line of text in one shape: many separate glyphs side by side.
    std::vector<Ring> line;
    for (int g = 0; g < 12; ++g) {
        const std::vector<Ring> glyph = g % 3 == 0   ? glyphB(40)
                                        : g % 3 == 1 ? glyph8(90)
                                                     : glyphAt(60);
        for (const Ring& ring : glyph)
            line.push_back(scaled(ring, 1.0, {3.0 * g, 0.0}));
    }
    expectSame(oriented(line), "a line of glyphs");
}

TEST(PolyShape2Reference, ShapesThatBridgeOften) {
    expectSame(oriented({comb(60)}), "comb");
    expectSame(oriented({spiral(6)}), "spiral");
    // A plate with a lattice of holes: one bridge per hole at least.
    std::vector<Ring> plate{square(0, 0, 61)};
    for (int r = 0; r < 15; ++r)
        for (int c = 0; c < 15; ++c)
            plate.push_back(disc({4.0 * c + 2.5, 4.0 * r + 2.5}, 1.0, 5 + (r + c) % 7, 0.1 * c));
    expectSame(oriented(plate), "plate with 225 holes");
}

TEST(PolyShape2Reference, LargeLoops) {
    expectSame(oriented({wavy(10000, 200, 0.5)}), "wavy 10,000");
    expectSame(oriented({wavy(40000, 200, 0.5)}), "wavy 40,000");
    expectSame(oriented({wavy(20000, 3000, 0.3)}), "rippled 20,000");
    // Every other vertex pulled in: a bridge for nearly every second piece.
    Ring zigzag;
    for (int i = 0; i < 10000; ++i) {
        const double a = 2.0 * kPi * i / 10000;
        const double r = 10.0 + (i % 2 != 0 ? 0.3 : 0.0);
        zigzag.push_back({r * std::cos(a), r * std::sin(a)});
    }
    expectSame(oriented({zigzag}), "zigzag 10,000");
    // Fans from one start sweep the whole disc: slivers across it.
    expectSame(oriented({disc({0, 0}, 10, 20000)}), "disc 20,000");
    std::vector<Ring> disc11k{disc({0, 0}, 10, 11000)};
    disc11k.push_back(reversed(square(-1, -1, 2)));
    expectSame(oriented(disc11k), "11,000-vertex disc with a hole");
}

// Large inputs that go through the tree with many equal coordinates (its splits fall among equal
// values), the text line at full resolution, and self-crossing lattice loops, each under the
// calling patterns that reuse what earlier calls learnt about dead-end chains.
TEST(PolyShape2Reference, LargeLatticeAndGlyphInputs) {
    // A comb on the integer lattice: teeth of 1 to 9 units, gaps of 1, holes in the back.
    Ring comb{{0, 0}};
    TestRandom rnd(9001);
    const int teeth = 700;
    for (int i = 0; i < teeth; ++i) {
        const double x = 2.0 * i;
        const double h = 10.0 + 1.0 + rnd.below(9);
        comb.push_back({x + 1.0, -1.0});
        comb.push_back({x + 1.0, -h});
        comb.push_back({x + 2.0, -h});
        comb.push_back({x + 2.0, -1.0});
    }
    comb.push_back({2.0 * teeth + 1.0, 0});
    comb.push_back({2.0 * teeth + 1.0, 12});
    comb.push_back({0, 12});
    std::reverse(comb.begin(), comb.end());
    std::vector<Ring> combWithHoles{comb};
    for (int i = 0; i < 60; ++i)
        combWithHoles.push_back(reversed(square(23.0 * i + 3.0, 3.0, 2.0 + (i % 3))));
    // The text line at full resolution: hundreds of points in a grid cell.
    std::vector<Ring> line;
    for (int g = 0; g < 9; ++g) {
        const std::vector<Ring> glyph = g % 3 == 0   ? glyphB(360)
                                        : g % 3 == 1 ? glyph8(900)
                                                     : glyphAt(600);
        for (const Ring& ring : glyph)
            line.push_back(scaled(ring, 1.0, {3.0 * g, 0.0}));
    }
    // Self-crossing loops of lattice points with repeats.
    std::vector<Ring> scribble;
    for (int l = 0; l < 2; ++l) {
        Ring ring;
        for (int k = 0; k < 400; ++k)
            ring.push_back({static_cast<double>(rnd.below(30)), static_cast<double>(rnd.below(6))});
        scribble.push_back(ring);
    }
    const struct {
        const char* name;
        std::vector<Ring> rings;
    } inputs[] = {{"lattice comb", {comb}},
                  {"lattice comb with holes", combWithHoles},
                  {"glyph line", line},
                  {"lattice scribble", scribble}};
    for (const auto& input : inputs) {
        const std::string what = input.name;
        expectSame(oriented(input.rings), what);
        expectSame(oriented(input.rings), what + ", varied limits", Options{4096, false, true});
        expectSame(oriented(input.rings), what + ", interleaved, varied limits",
                   Options{4096, true, true});
        expectSame(shapeOf(input.rings), what + ", unoriented, triangles", Options{3, false});
        if (HasFailure()) return;
    }
}

// A point (x, y) of a plane tilted about two axes, stored as floats and taken back into the plane's
// own coordinates, as the convex rebuild sees a user's mesh: points on one line land a hair off it.
Vector2 throughTiltedFloats(double x, double y) {
    const float px = static_cast<float>(x);
    const float py = static_cast<float>(0.6 * y);
    const float pz = static_cast<float>(0.8 * y + 0.3 * x);
    const double k = 1.0 / std::sqrt(1.0 + 0.09);
    return {(px + 0.3 * pz) * k, 0.6 * py + 0.8 * pz - 0.3 * 0.8 * px};
}

// Polygons of no area or with long straight sides, with and without the merge of close vertices
// that the convex rebuild does first (thousands of entries then share each vertex, and thousands
// of gridded points sit on each triangle corner).
TEST(PolyShape2Reference, DegeneratePolygonsOfManyPoints) {
    // Few places, so that each holds far more points than the ear test reads straight from cells.
    const int n = 1200;
    Ring backAndForth;
    for (int k = 0; k < n; ++k) {
        const int place = k % 32 < 16 ? k % 16 : 15 - k % 16;
        backAndForth.push_back(throughTiltedFloats(1.5 * place, 1e-6 * (k % 7)));
    }
    Ring square;
    const double corners[5][2] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
    for (int side = 0; side < 4; ++side) {
        for (int k = 0; k < n / 4; ++k) {
            const double t = static_cast<double>(k) / (n / 4);
            square.push_back(throughTiltedFloats(
                corners[side][0] + t * (corners[side + 1][0] - corners[side][0]),
                corners[side][1] + t * (corners[side + 1][1] - corners[side][1])));
        }
    }
    // Every point on one of three spots, round and round.
    Ring threeSpots;
    for (int k = 0; k < n; ++k)
        threeSpots.push_back({static_cast<double>(k % 3), k % 3 == 1 ? 1.0 : 0.0});
    const struct {
        const char* name;
        Ring ring;
    } inputs[] = {{"back and forth", backAndForth},
                  {"square of straight runs", square},
                  {"three spots", threeSpots}};
    for (const auto& input : inputs) {
        for (const bool merged : {false, true}) {
            PolyShape2 shape = oriented({input.ring});
            if (merged) shape.mergeCloseVertices(0.001, 0.0);
            const std::string what = std::string(input.name) + (merged ? ", merged" : "");
            expectSame(shape, what);
            expectSame(shape, what + ", triangles", Options{3, false});
            expectSame(shape, what + ", interleaved, varied limits", Options{4096, true, true});
            if (HasFailure()) return;
        }
    }
}

}  // namespace poly_shape2_reference_test
