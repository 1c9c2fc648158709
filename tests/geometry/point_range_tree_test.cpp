#include "geometry/point_range_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/geometry/piece_cover_oracle.h"

// The tree is only a search aid: whatever it prunes, every shown point in the rectangle on the kept
// side of every half-plane must be listed, nothing hidden or outside the rectangle may be, and
// hints must never change the listing. Checked against a plain scan on point sets that are hard for
// it: many equal coordinates (splits with ties), duplicates, points exactly on the lines, slivers,
// points far from the origin.
namespace point_range_tree_test {

using piece_cover_oracle::TestRandom;
using Ints = std::vector<int>;
using HalfPlane = PointRangeTree::HalfPlane;

// The side test the triangulation keeps a point by, in the same floating-point form.
bool keptBy(const HalfPlane& h, const Vector2& q) {
    return (h.b.x - h.a.x) * (q.y - h.a.y) - (h.b.y - h.a.y) * (q.x - h.a.x) >= 0.0;
}

struct Query {
    double xmin, xmax, ymin, ymax;
    std::vector<HalfPlane> planes;
    Ints hints;
};

Ints sorted(const DynArray<int>& list) {
    Ints out(list.begin(), list.end());
    std::sort(out.begin(), out.end());
    return out;
}

// Checks one query against the scan; returns false after the first failure.
bool checkQuery(PointRangeTree& tree, const std::vector<Vector2>& pts,
                const std::vector<bool>& shown, const Query& q, const std::string& what) {
    DynArray<int> plain;
    DynArray<int> hinted;
    const int planeCount = static_cast<int>(q.planes.size());
    tree.query(q.xmin, q.xmax, q.ymin, q.ymax, plain, q.planes.data(), planeCount);
    tree.query(q.xmin, q.xmax, q.ymin, q.ymax, hinted, q.planes.data(), planeCount, q.hints.data(),
               static_cast<int>(q.hints.size()));
    const Ints got = sorted(plain);
    EXPECT_EQ(sorted(hinted), got) << what << ": hints changed the listing";
    EXPECT_TRUE(std::adjacent_find(got.begin(), got.end()) == got.end()) << what << ": repeats";
    std::vector<bool> listed(pts.size(), false);
    for (const int i : got) {
        EXPECT_TRUE(i >= 0 && i < static_cast<int>(pts.size())) << what;
        if (i < 0 || i >= static_cast<int>(pts.size())) return false;
        listed[i] = true;
        const Vector2& p = pts[i];
        EXPECT_TRUE(shown[i]) << what << ": hidden point " << i << " listed";
        EXPECT_TRUE(q.xmin <= p.x && p.x <= q.xmax && q.ymin <= p.y && p.y <= q.ymax)
            << what << ": point " << i << " outside the rectangle";
    }
    for (size_t i = 0; i < pts.size(); ++i) {
        const Vector2& p = pts[i];
        if (!shown[i] || std::isnan(p.x) || std::isnan(p.y)) continue;
        if (!(q.xmin <= p.x && p.x <= q.xmax && q.ymin <= p.y && p.y <= q.ymax)) continue;
        bool kept = true;
        for (const HalfPlane& h : q.planes)
            kept = kept && keptBy(h, p);
        if (kept) {
            EXPECT_TRUE(listed[i])
                << what << ": point " << i << " (" << p.x << ", " << p.y << ") missed";
        }
    }
    return !::testing::Test::HasFailure();
}

// A triangle query over three of the points, as the ear test asks it: the triangle's bounds
// widened a little, its three edges as half-planes (counter-clockwise) and its corners as hints.
Query triangleQuery(const std::vector<Vector2>& pts, int a, int b, int c, double widen) {
    Vector2 pa = pts[a];
    Vector2 pb = pts[b];
    const Vector2 pc = pts[c];
    if ((pb.x - pa.x) * (pc.y - pa.y) - (pb.y - pa.y) * (pc.x - pa.x) < 0.0) {
        std::swap(pa, pb);
        std::swap(a, b);
    }
    Query q;
    q.xmin = std::min({pa.x, pb.x, pc.x}) - widen;
    q.xmax = std::max({pa.x, pb.x, pc.x}) + widen;
    q.ymin = std::min({pa.y, pb.y, pc.y}) - widen;
    q.ymax = std::max({pa.y, pb.y, pc.y}) + widen;
    q.planes = {{pa, pb}, {pb, pc}, {pc, pa}};
    q.hints = {a, b, c};
    return q;
}

struct PointSet {
    const char* name;
    std::vector<Vector2> (*make)(TestRandom&);
};

std::vector<Vector2> scattered(TestRandom& rnd) {
    std::vector<Vector2> pts;
    for (int i = 0; i < 3000; ++i)
        pts.push_back({rnd.uniform(-50, 50), rnd.uniform(-20, 20)});
    return pts;
}

// A coarse lattice: most coordinates are shared, so medians fall among equal values.
std::vector<Vector2> lattice(TestRandom& rnd) {
    std::vector<Vector2> pts;
    for (int i = 0; i < 3000; ++i)
        pts.push_back({static_cast<double>(rnd.below(9)), static_cast<double>(rnd.below(40))});
    return pts;
}

// Whole columns at one x, duplicates, and a few far outliers.
std::vector<Vector2> columnsAndDuplicates(TestRandom& rnd) {
    std::vector<Vector2> pts;
    for (int i = 0; i < 2000; ++i)
        pts.push_back({i < 1200 ? 3.0 : 7.0, std::floor(rnd.uniform(0, 300))});
    for (int i = 0; i < 400; ++i)
        pts.push_back({5.0, 5.0});
    pts.push_back({1e9, -1e9});
    pts.push_back({-1e9, 1e9});
    return pts;
}

// Closely packed wavy curves far from the origin, as a flattened outline gives.
std::vector<Vector2> farWaves(TestRandom& rnd) {
    std::vector<Vector2> pts;
    const double shift = rnd.below(2) == 0 ? 3e6 : 1e7;
    for (int i = 0; i < 4000; ++i) {
        const double t = 2.0 * 3.141592653589793 * i / 4000;
        const double r = 10.0 + 0.5 * std::sin(200.0 * t);
        pts.push_back({shift + r * std::cos(t), shift + r * std::sin(t)});
    }
    return pts;
}

TEST(PointRangeTree, ListsWhatAScanKeeps) {
    const PointSet sets[] = {{"scattered", scattered},
                             {"lattice", lattice},
                             {"columns and duplicates", columnsAndDuplicates},
                             {"far waves", farWaves}};
    TestRandom rnd(4242);
    for (const PointSet& set : sets) {
        std::vector<Vector2> pts = set.make(rnd);
        pts.push_back({std::numeric_limits<double>::quiet_NaN(), 1.0});  // never listed
        DynArray<Vector2> input;
        for (const Vector2& p : pts)
            input.append(p);
        PointRangeTree tree;
        tree.build(input);
        std::vector<bool> shown(pts.size(), true);
        const int n = static_cast<int>(pts.size()) - 1;
        for (int round = 0; round < 300; ++round) {
            // Hide and show points as the triangulation uses them up and bridges bring them back.
            for (int k = 0; k < 20; ++k) {
                const int i = rnd.below(n);
                shown[i] = rnd.below(3) != 0;
                tree.setShown(i, shown[i]);
            }
            const std::string what = std::string(set.name) + ", round " + std::to_string(round);
            // Neighbouring points make slivers and small ears; random ones large triangles.
            const int a = rnd.below(n);
            const int b = round % 2 == 0 ? std::min(a + 1, n - 1) : rnd.below(n);
            const int c = round % 3 == 0 ? std::min(a + 2, n - 1) : rnd.below(n);
            const double widen = round % 4 == 0 ? 0.0 : rnd.uniform(0.0, 2.0);
            if (!checkQuery(tree, pts, shown, triangleQuery(pts, a, b, c, widen), what)) return;
            // A rectangle alone, and one half-plane through two points.
            Query box{pts[a].x - widen, pts[a].x + 3.0, pts[a].y - 1.0, pts[a].y + widen, {}, {}};
            if (!checkQuery(tree, pts, shown, box, what + ", rectangle")) return;
            box.planes = {{pts[b], pts[c]}};
            box.hints = {a};  // not on the kept side: a wrong hint only costs time
            if (!checkQuery(tree, pts, shown, box, what + ", half-plane")) return;
        }
    }
}

TEST(PointRangeTree, PointsOnTheLinesAndCornersAreListed) {
    // A 7 x 7 lattice: every query triangle has lattice points exactly on its edges.
    std::vector<Vector2> pts;
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            pts.push_back({static_cast<double>(x), static_cast<double>(y)});
    DynArray<Vector2> input;
    for (const Vector2& p : pts)
        input.append(p);
    PointRangeTree tree;
    tree.build(input);
    const std::vector<bool> shown(pts.size(), true);
    // Corners (0,0), (6,0), (0,6): the diagonal holds (1,5) ... (5,1).
    Query q = triangleQuery(pts, 0, 6, 42, 0.0);
    DynArray<int> out;
    tree.query(q.xmin, q.xmax, q.ymin, q.ymax, out, q.planes.data(), 3, q.hints.data(), 3);
    EXPECT_EQ(out.count(), 28);  // 7 + 6 + ... + 1 points in the closed triangle
    EXPECT_TRUE(checkQuery(tree, pts, shown, q, "lattice triangle"));
    // A degenerate triangle (three points on a line) keeps the whole line segment.
    q = triangleQuery(pts, 0, 24, 48, 0.0);
    EXPECT_TRUE(checkQuery(tree, pts, shown, q, "flat triangle"));
    // Hidden points stay out; shown again, they are back.
    for (int i = 0; i < 49; i += 2)
        tree.setShown(i, false);
    std::vector<bool> half(pts.size(), true);
    for (int i = 0; i < 49; i += 2)
        half[i] = false;
    EXPECT_TRUE(checkQuery(tree, pts, half, triangleQuery(pts, 0, 6, 42, 0.5), "half hidden"));
    for (int i = 0; i < 49; i += 2)
        tree.setShown(i, true);
    EXPECT_TRUE(checkQuery(tree, pts, shown, triangleQuery(pts, 0, 6, 42, 0.5), "shown again"));
}

TEST(PointRangeTree, EmptyAndDegenerateTrees) {
    PointRangeTree tree;
    DynArray<int> out{0, 4};
    out.append(7);
    tree.query(-1, 1, -1, 1, out);
    EXPECT_EQ(out.count(), 0);  // never built
    DynArray<Vector2> same;
    for (int i = 0; i < 100; ++i)
        same.append({2.0, 2.0});  // all in one place: one leaf however many
    tree.build(same);
    tree.query(2, 2, 2, 2, out);
    EXPECT_EQ(out.count(), 100);
    tree.query(2.5, 3, 2, 2, out);
    EXPECT_EQ(out.count(), 0);
    DynArray<Vector2> nan;
    nan.append({std::numeric_limits<double>::quiet_NaN(), 0.0});
    tree.build(nan);
    tree.query(-1e300, 1e300, -1e300, 1e300, out);
    EXPECT_EQ(out.count(), 0);
    EXPECT_EQ(tree.count(), 0);
}

}  // namespace point_range_tree_test
