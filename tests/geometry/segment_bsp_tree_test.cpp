#include "geometry/segment_bsp_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace segment_bsp_tree_test {

struct Seg {
    int tag;
    Vector2 start;
    Vector2 end;
};

SegmentBspTree build(const std::vector<Seg>& segs) {
    SegmentBspTree tree;
    for (const Seg& s : segs)
        tree.insert(s.tag, s.start, s.end);
    return tree;
}

Vector2 endOf(const SegmentBspNode& node) {
    return node.line.p + node.line.d;
}

double distToSegment(const Vector2& a, const Vector2& b, const Vector2& q) {
    const Line2 line(a, b);
    const double t = line.projectParam(q);
    if (t < 0.0) return (q - a).length();
    if (t > 1.0) return (q - b).length();
    return std::fabs(line.signedDistance(q));
}

void expectPiece(const SegmentBspNode& node, int tag, Vector2 start, Vector2 end) {
    EXPECT_EQ(node.tag, tag);
    EXPECT_NEAR(node.line.p.x, start.x, 1e-12);
    EXPECT_NEAR(node.line.p.y, start.y, 1e-12);
    EXPECT_NEAR(endOf(node).x, end.x, 1e-12);
    EXPECT_NEAR(endOf(node).y, end.y, 1e-12);
}

TEST(SegmentBspNode, MadeFromSegmentOrZeroed) {
    const SegmentBspNode made(7, {1, 2}, {4, 6});
    EXPECT_EQ(made.tag, 7);
    EXPECT_EQ(made.front, -1);
    EXPECT_EQ(made.back, -1);
    EXPECT_EQ(made.line.p, (Vector2{1, 2}));
    EXPECT_EQ(made.line.d, (Vector2{3, 4}));

    const SegmentBspNode zero;
    EXPECT_EQ(zero.tag, 0);
    EXPECT_EQ(zero.front, -1);
    EXPECT_EQ(zero.back, -1);
    EXPECT_EQ(zero.line.p, (Vector2{}));
    EXPECT_EQ(zero.line.d, (Vector2{}));
    EXPECT_EQ(zero.line.n, (Vector2{}));
    EXPECT_EQ(zero.line.c, 0.0);
}

TEST(SegmentBspTree, EmptyTreeFindsNothing) {
    const SegmentBspTree tree;
    int tag = 42;
    EXPECT_FALSE(tree.nearest({0, 0}, 1e9, tag));
    EXPECT_EQ(tag, 42);
    EXPECT_EQ(tree.nearestBelow(1e9, 0, {0, 0}, tag), 0);
    EXPECT_EQ(tag, 42);
}

TEST(SegmentBspTree, AddNodeAppendsCopies) {
    SegmentBspTree tree;
    EXPECT_EQ(tree.addNode(SegmentBspNode(3, {0, 0}, {1, 0})), 0);
    EXPECT_EQ(tree.addNode(SegmentBspNode()), 1);
    ASSERT_EQ(tree.nodes().count(), 2);
    EXPECT_EQ(tree.nodes()[0].tag, 3);
}

// Placement of the second segment relative to a root along the x axis.
TEST(SegmentBspTree, SidesOfTheRootLine) {
    struct Case {
        const char* name;
        Vector2 start, end;
        int frontNode, backNode;  // index of the child on each side, -1 none
    };
    const Case cases[] = {
        {"above", {0, 1}, {1, 2}, 1, -1},
        {"below", {0, -1}, {1, -2}, -1, 1},
        {"on the line goes back", {2, 0}, {3, 0}, -1, 1},
        {"parallel above", {0, 1}, {5, 1}, 1, -1},
        {"parallel below", {0, -1}, {5, -1}, -1, 1},
        {"touching from below", {0, -1}, {0, 0}, -1, 1},
        {"crossing", {0, -1}, {0, 1}, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SegmentBspTree tree = build({{1, {-1, 0}, {1, 0}}, {2, c.start, c.end}});
        EXPECT_EQ(tree.nodes()[0].front, c.frontNode);
        EXPECT_EQ(tree.nodes()[0].back, c.backNode);
    }
}

TEST(SegmentBspTree, CrossingSegmentIsSplitFrontPieceFirst) {
    // Upwards: start behind, end in front.
    SegmentBspTree up = build({{1, {-1, 0}, {1, 0}}, {5, {0, -1}, {0, 1}}});
    ASSERT_EQ(up.nodes().count(), 3);
    EXPECT_EQ(up.nodes()[0].front, 1);
    EXPECT_EQ(up.nodes()[0].back, 2);
    expectPiece(up.nodes()[1], 5, {0, 0}, {0, 1});
    expectPiece(up.nodes()[2], 5, {0, -1}, {0, 0});

    // Downwards: start in front.
    SegmentBspTree down = build({{1, {-1, 0}, {1, 0}}, {6, {0, 3}, {0, -1}}});
    ASSERT_EQ(down.nodes().count(), 3);
    expectPiece(down.nodes()[1], 6, {0, 3}, {0, 0});
    expectPiece(down.nodes()[2], 6, {0, 0}, {0, -1});
}

TEST(SegmentBspTree, SplitPiecesDescendIntoExistingChildren) {
    // Children on both sides exist; each piece of the crossing segment is
    // placed below them, the front piece (and its nodes) first.
    SegmentBspTree tree = build({{1, {-10, 0}, {10, 0}},
                                 {2, {-10, 5}, {10, 5}},
                                 {3, {-10, -5}, {10, -5}},
                                 {4, {0, -8}, {0, 8}}});
    const auto& n = tree.nodes();
    ASSERT_EQ(n.count(), 7);
    // Front piece (0,0)-(0,8) crosses y=5: its front part (0,5)-(0,8), then its back part.
    expectPiece(n[3], 4, {0, 5}, {0, 8});
    expectPiece(n[4], 4, {0, 0}, {0, 5});
    // Back piece (0,-8)-(0,0) crosses y=-5.
    expectPiece(n[5], 4, {0, -5}, {0, 0});
    expectPiece(n[6], 4, {0, -8}, {0, -5});
    EXPECT_EQ(n[1].front, 3);
    EXPECT_EQ(n[1].back, 4);
    EXPECT_EQ(n[2].front, 5);
    EXPECT_EQ(n[2].back, 6);
}

TEST(SegmentBspTree, ShortRootDropsEveryLaterSegment) {
    SegmentBspTree tree;
    tree.insert(1, {0, 0}, {0.03, 0});  // squared length 0.0009
    ASSERT_EQ(tree.nodes().count(), 1);
    tree.insert(2, {0, 1}, {5, 1});
    tree.insert(3, {0, -1}, {5, -4});
    EXPECT_EQ(tree.nodes().count(), 1);
    int tag = 0;
    EXPECT_TRUE(tree.nearest({0, 0.5}, 10, tag));
    EXPECT_EQ(tag, 1);

    // Just above the limit the root splits as usual.
    SegmentBspTree ok;
    ok.insert(1, {0, 0}, {0.0317, 0});
    ok.insert(2, {0, 1}, {5, 1});
    EXPECT_EQ(ok.nodes().count(), 2);
}

TEST(SegmentBspTree, ZeroLengthBackPieceBlocksLaterSegments) {
    // Starts on the root line and runs into the front: the back piece has zero length.
    SegmentBspTree tree = build({{1, {-1, 0}, {1, 0}}, {2, {0, 0}, {0, 2}}});
    const auto& n = tree.nodes();
    ASSERT_EQ(n.count(), 3);
    expectPiece(n[1], 2, {0, 0}, {0, 2});
    expectPiece(n[2], 2, {0, 0}, {0, 0});
    EXPECT_EQ(n[0].back, 2);
    // Anything reaching the zero-length node is dropped; the front still takes segments.
    tree.insert(3, {-5, -3}, {5, -3});
    EXPECT_EQ(tree.nodes().count(), 3);
    tree.insert(4, {3, 1}, {4, 1});
    EXPECT_EQ(tree.nodes().count(), 4);
}

TEST(SegmentBspTree, InsertBelowStartsAtTheGivenNode) {
    SegmentBspTree tree = build({{1, {-1, 0}, {1, 0}}, {2, {-1, 2}, {1, 2}}});
    // Below node 1 alone the segment is behind y=2, though in front of the root.
    tree.insertBelow(1, 3, {-1, 1}, {1, 1});
    ASSERT_EQ(tree.nodes().count(), 3);
    EXPECT_EQ(tree.nodes()[1].back, 2);
    EXPECT_EQ(tree.nodes()[0].back, -1);
    // Indices outside the tree insert nothing.
    tree.insertBelow(-1, 4, {0, 0}, {1, 1});
    tree.insertBelow(3, 4, {0, 0}, {1, 1});
    EXPECT_EQ(tree.nodes().count(), 3);
}

TEST(SegmentBspTree, NonFiniteInputIsDroppedOrFindsNothing) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    SegmentBspTree tree;
    tree.insert(9, {nan, 0}, {1, 1});
    EXPECT_EQ(tree.nodes().count(), 0);
    tree.insert(1, {0, 0}, {10, 0});
    tree.insert(9, {0, 1}, {inf, 1});
    tree.insert(9, {0, nan}, {1, 1});
    EXPECT_EQ(tree.nodes().count(), 1);
    int tag = 42;
    EXPECT_FALSE(tree.nearest({nan, 1}, 100, tag));
    EXPECT_FALSE(tree.nearest({5, 1}, nan, tag));
    EXPECT_EQ(tag, 42);
    EXPECT_TRUE(tree.nearest({5, 1}, inf, tag));
    EXPECT_EQ(tag, 1);
}

TEST(SegmentBspTree, NearestOfTwoParallelSegments) {
    const SegmentBspTree tree = build({{1, {0, 0}, {10, 0}}, {2, {0, 5}, {10, 5}}});
    struct Case {
        Vector2 point;
        double maxDistance;
        bool found;
        int tag;
    };
    const Case cases[] = {
        {{5, 1}, 100, true, 1},       {{5, 4}, 100, true, 2}, {{5, 1}, 0.5, false, -7},
        {{5, 1}, 1.0, false, -7},  // exactly at maxDistance is not found
        {{5, 1}, 1.0000001, true, 1}, {{5, 9}, 100, true, 2}, {{5, -3}, 100, true, 1},
        {{5, 2.5}, 100, true, 1},  // a tie: the root is met first and keeps it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.point.x << "," << c.point.y << " max " << c.maxDistance);
        int tag = -7;
        EXPECT_EQ(tree.nearest(c.point, c.maxDistance, tag), c.found);
        EXPECT_EQ(tag, c.tag);
    }
}

TEST(SegmentBspTree, BeyondTheEndMeasuresToTheEnd) {
    // (14, 1) is 1 from the line of tag 1 but 5 from its end; tag 2's line is 2 away.
    const SegmentBspTree tree = build({{1, {0, 0}, {10, 0}}, {2, {12, 3}, {16, 3}}});
    int tag = 0;
    EXPECT_TRUE(tree.nearest({14, 1}, 100, tag));
    EXPECT_EQ(tag, 2);
    EXPECT_FALSE(tree.nearest({-3, 4}, 5.0, tag));  // 5 from the start, exactly
    EXPECT_TRUE(tree.nearest({-3, 4}, 5.001, tag));
    EXPECT_EQ(tag, 1);
}

TEST(SegmentBspTree, NearestBelowSearchesOnlyTheSubtree) {
    const SegmentBspTree tree = build({{1, {0, 0}, {10, 0}}, {2, {0, 5}, {10, 5}}});
    int tag = -1;
    // From node 1, tag 2 is the only candidate even for a point on the root.
    EXPECT_EQ(tree.nearestBelow(100, 1, {5, 0}, tag), 1);
    EXPECT_EQ(tag, 2);
    tag = -1;
    EXPECT_EQ(tree.nearestBelow(4.0, 1, {5, 0}, tag), 0);
    EXPECT_EQ(tag, -1);
    EXPECT_EQ(tree.nearestBelow(100, 2, {5, 0}, tag), 0);
    EXPECT_EQ(tree.nearestBelow(100, -1, {5, 0}, tag), 0);
    EXPECT_EQ(tag, -1);
}

// Every node's subtrees lie on their side of its line: front pieces at or in
// front of it, back pieces at or behind it.
void expectSidesHold(const SegmentBspTree& tree) {
    const auto& n = tree.nodes();
    for (int i = 0; i < n.count(); ++i) {
        for (int side = 0; side < 2; ++side) {
            std::vector<int> todo{side == 1 ? n[i].front : n[i].back};
            while (!todo.empty()) {
                const int k = todo.back();
                todo.pop_back();
                if (k < 0) continue;
                ASSERT_LT(k, n.count());
                ASSERT_GT(k, i);  // children are appended after their parent
                for (const Vector2& q : {n[k].line.p, endOf(n[k])}) {
                    const double s = n[i].line.signedDistance(q);
                    if (side == 1) {
                        EXPECT_GT(s, -1e-9);
                    } else {
                        EXPECT_LT(s, 1e-9);
                    }
                }
                todo.push_back(n[k].front);
                todo.push_back(n[k].back);
            }
        }
    }
}

// Drawn from the raw generator so the sets are the same with every library.
double uniform(std::mt19937& rng, double lo, double hi) {
    return lo + (hi - lo) * (static_cast<double>(rng()) / 4294967296.0);
}

TEST(SegmentBspTree, RandomSetsMatchBruteForce) {
    struct Case {
        unsigned seed;
        double span;     // starts in [-span, span]
        double reach;    // end - start in [-reach, reach]
        bool dropsNone;  // no short node arises, so every segment is kept whole
    };
    const Case cases[] = {
        {1, 50, 100, false},  // long, much-crossed segments: many splits and drops
        {7, 50, 100, false},
        {2, 500, 4, true},  // sparse short segments
        {99, 500, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        std::mt19937 rng(c.seed);
        std::vector<Seg> segs;
        for (int i = 0; i < 300; ++i) {
            const Vector2 start{uniform(rng, -c.span, c.span), uniform(rng, -c.span, c.span)};
            const Vector2 delta{uniform(rng, -c.reach, c.reach), uniform(rng, -c.reach, c.reach)};
            segs.push_back({i, start, start + delta});
        }
        const SegmentBspTree tree = build(segs);
        const auto& n = tree.nodes();
        ASSERT_GE(n.count(), static_cast<int>(segs.size()));
        expectSidesHold(tree);

        // Each piece lies on its own segment, and the pieces of one segment add
        // up to no more than it (all of it when nothing was dropped).
        std::vector<double> pieceLength(segs.size(), 0.0);
        bool anyShort = false;
        for (const SegmentBspNode& node : n) {
            ASSERT_GE(node.tag, 0);
            ASSERT_LT(node.tag, 300);
            const Seg& s = segs[static_cast<size_t>(node.tag)];
            EXPECT_LT(distToSegment(s.start, s.end, node.line.p), 1e-9);
            EXPECT_LT(distToSegment(s.start, s.end, endOf(node)), 1e-9);
            pieceLength[static_cast<size_t>(node.tag)] += node.line.length();
            anyShort = anyShort || node.line.lengthSquared() < 0.001;
        }
        EXPECT_EQ(anyShort, !c.dropsNone);
        for (size_t i = 0; i < segs.size(); ++i) {
            const double whole = (segs[i].end - segs[i].start).length();
            EXPECT_LE(pieceLength[i], whole + 1e-9);
            if (c.dropsNone) {
                EXPECT_NEAR(pieceLength[i], whole, 1e-9);
            }
        }

        // Queries against every stored piece, and against the segments as given
        // when none was dropped.
        const double qspan = c.span * 1.4;
        for (int q = 0; q < 300; ++q) {
            const Vector2 point{uniform(rng, -qspan, qspan), uniform(rng, -qspan, qspan)};
            const double maxDistance = q % 3 == 0 ? 2.0 : 1e9;
            double best = maxDistance;
            for (const SegmentBspNode& node : n)
                best = std::min(best, distToSegment(node.line.p, endOf(node), point));
            int tag = -1;
            const bool found = tree.nearest(point, maxDistance, tag);
            EXPECT_EQ(found, best < maxDistance);
            if (!found) {
                EXPECT_EQ(tag, -1);
                continue;
            }
            double ofTag = 1e300;
            for (const SegmentBspNode& node : n) {
                if (node.tag == tag)
                    ofTag = std::min(ofTag, distToSegment(node.line.p, endOf(node), point));
            }
            EXPECT_NEAR(ofTag, best, 1e-9);
            if (c.dropsNone) {
                double given = maxDistance;
                for (const Seg& s : segs)
                    given = std::min(given, distToSegment(s.start, s.end, point));
                EXPECT_NEAR(given, best, 1e-9);
            }
        }
    }
}

TEST(SegmentBspTree, DeepTreeNeedsNoDeepCallStack) {
    // A chain of back children, each segment one unit below the last, far
    // deeper than a recursive walk could go.
    SegmentBspTree tree;
    const int count = 1000000;
    for (int i = 0; i < count; ++i) {
        const double y = -static_cast<double>(i);
        SegmentBspNode node(i, {0, y}, {1, y});
        node.back = i + 1 < count ? i + 1 : -1;
        tree.addNode(node);
    }
    int tag = -1;
    EXPECT_TRUE(tree.nearest({0.5, -(count - 1) - 0.25}, 1.0, tag));
    EXPECT_EQ(tag, count - 1);
    // A segment below all of them descends the whole chain.
    tree.insert(-4, {0, -static_cast<double>(count)}, {1, -static_cast<double>(count)});
    EXPECT_EQ(tree.nodes()[count - 1].back, count);
    // One crossing every line splits at each node down the chain.
    tree.insert(-5, {0.5, 1}, {0.5, -static_cast<double>(count) - 1});
    EXPECT_EQ(tree.nodes().count(), 2 * count + 3);
    EXPECT_TRUE(tree.nearest({0.6, -100.5}, 1.0, tag));
    EXPECT_EQ(tag, -5);
}

}  // namespace segment_bsp_tree_test
