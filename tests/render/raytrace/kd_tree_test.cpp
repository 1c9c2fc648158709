#include "render/raytrace/kd_tree.h"

#include <gtest/gtest.h>

#include <new>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>
#include <set>
#include <vector>

namespace kd_tree_test {

// Trees over plain boxes.
struct Boxes {
    std::vector<KdBox> boxes;
};

void boxExtent(void* context, int item, KdBox& out) {
    out = static_cast<Boxes*>(context)->boxes[static_cast<size_t>(item)];
}

bool boxClip(void* context, int item, const KdBox& child, KdBox& out) {
    const KdBox& own = static_cast<Boxes*>(context)->boxes[static_cast<size_t>(item)];
    for (int a = 0; a < 3; ++a) {
        out.min[a] = std::max(own.min[a], child.min[a]);
        out.max[a] = std::min(own.max[a], child.max[a]);
        if (out.min[a] > out.max[a]) return false;
    }
    return true;
}

KdBox box(double x0, double y0, double z0, double x1, double y1, double z1) {
    KdBox b;
    b.min[0] = x0;
    b.min[1] = y0;
    b.min[2] = z0;
    b.max[0] = x1;
    b.max[1] = y1;
    b.max[2] = z1;
    return b;
}

void build(KdTree& tree, Boxes& boxes) {
    tree.setObjects(&boxes, nullptr, 0);
    ASSERT_TRUE(tree.build(static_cast<int>(boxes.boxes.size()), boxExtent, boxClip));
}

// The items the traversal reports, without a hit ever being taken.
std::set<int> visited(const KdTree& tree, const Vector3& origin, const Vector3& direction) {
    std::set<int> items;
    tree.traverse(origin, direction, 0.0, false, [&](int32_t item, double&) {
        items.insert(item);
        return false;
    });
    return items;
}

// The node box of every node, from the root down.
std::vector<KdBox> nodeBoxes(const KdTree& tree) {
    const std::vector<KdNode>& nodes = tree.nodes();
    std::vector<KdBox> boxes(nodes.size(), tree.rootBox());
    for (size_t i = 0; i < nodes.size(); ++i) {
        const KdNode& n = nodes[i];
        if (n.kind == 3) continue;
        if (n.left >= 0) {
            boxes[static_cast<size_t>(n.left)] = boxes[i];
            boxes[static_cast<size_t>(n.left)].max[n.kind] = n.split;
        }
        if (n.right >= 0) {
            boxes[static_cast<size_t>(n.right)] = boxes[i];
            boxes[static_cast<size_t>(n.right)].min[n.kind] = n.split;
        }
    }
    return boxes;
}

TEST(KdTreeTest, ASingleItemIsALeafRoot) {
    Boxes boxes{{box(0, 0, 0, 1, 2, 3)}};
    KdTree tree;
    build(tree, boxes);
    ASSERT_EQ(tree.nodes().size(), 1u);
    EXPECT_EQ(tree.nodes()[0].kind, 3);
    ASSERT_EQ(tree.nodes()[0].right, 1);
    EXPECT_EQ(tree.leafItems(tree.nodes()[0])[0], 0);
    EXPECT_EQ(tree.rootBox().max[2], 3.0);
    EXPECT_DOUBLE_EQ(tree.totalCost(), KdTree::kItemCost);
}

TEST(KdTreeTest, NoItemsGiveNoTree) {
    KdTree tree;
    EXPECT_FALSE(tree.build(0, boxExtent, boxClip));
    EXPECT_TRUE(tree.empty());
    EXPECT_TRUE(visited(tree, {0, 0, 0}, {1, 0, 0}).empty());
}

TEST(KdTreeTest, EveryItemIsListedInEveryLeafItsBoxOverlaps) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0.0, 100.0);
    std::uniform_real_distribution<double> s(0.0, 3.0);
    for (int n : {2, 10, 200, 3000}) {
        Boxes boxes;
        for (int i = 0; i < n; ++i) {
            const double x = u(rng);
            const double y = u(rng);
            const double z = u(rng);
            // Every fifth box is flat on one axis, as axis-aligned polygons are.
            const double dz = i % 5 == 0 ? 0.0 : s(rng);
            boxes.boxes.push_back(box(x, y, z, x + s(rng), y + s(rng), z + dz));
        }
        KdTree tree;
        build(tree, boxes);
        EXPECT_LE(tree.depth(), KdTree::kDepthLimit);
        const std::vector<KdBox> cells = nodeBoxes(tree);
        const std::vector<KdNode>& nodes = tree.nodes();
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i].kind != 3) continue;
            const KdBox& cell = cells[i];
            std::set<int> listed(tree.leafItems(nodes[i]),
                                 tree.leafItems(nodes[i]) + nodes[i].right);
            for (int item = 0; item < n; ++item) {
                const KdBox& b = boxes.boxes[static_cast<size_t>(item)];
                // An overlap with area (not just a touching face) must be listed.
                bool overlaps = true;
                int flatAxes = 0;
                for (int a = 0; a < 3; ++a) {
                    const double lo = std::max(b.min[a], cell.min[a]);
                    const double hi = std::min(b.max[a], cell.max[a]);
                    if (lo > hi) overlaps = false;
                    if (lo == hi) ++flatAxes;
                }
                if (!overlaps || flatAxes >= 1) continue;
                EXPECT_TRUE(listed.count(item)) << "n " << n << " item " << item << " leaf " << i;
            }
        }
    }
}

// The tree's quality: boxes that only touch (a row, a slab and a block of unit cubes, as the
// elements of a tiled mesh) are split at their shared faces, each cube listed in exactly one
// leaf. Ends before starts at one position is what keeps a cube that ends on a split plane out
// of the cell beyond it; rays would still hit with it in both.
TEST(KdTreeTest, TouchingBoxesAreEachListedInOneLeaf) {
    const struct { int nx, ny, nz; } grids[] = {{16, 1, 1}, {8, 8, 1}, {6, 6, 6}};
    for (const auto& g : grids) {
        SCOPED_TRACE(testing::Message() << g.nx << " x " << g.ny << " x " << g.nz);
        Boxes boxes;
        for (int z = 0; z < g.nz; ++z) {
            for (int y = 0; y < g.ny; ++y) {
                for (int x = 0; x < g.nx; ++x)
                    boxes.boxes.push_back(box(x, y, z, x + 1, y + 1, z + 1));
            }
        }
        KdTree tree;
        build(tree, boxes);
        std::vector<int> leaves(boxes.boxes.size(), 0);
        int inner = 0;
        for (const KdNode& node : tree.nodes()) {
            if (node.kind != 3) {
                ++inner;
                // Every split lies on a face shared by cubes.
                EXPECT_EQ(node.split, std::floor(node.split));
                continue;
            }
            for (int k = 0; k < node.right; ++k)
                ++leaves[static_cast<size_t>(tree.leafItems(node)[k])];
        }
        EXPECT_GT(inner, 0);
        for (size_t item = 0; item < leaves.size(); ++item)
            EXPECT_EQ(leaves[item], 1) << "cube " << item;
    }
}

TEST(KdTreeTest, EmptySpaceIsCutOffWithAnAbsentChild) {
    // Two small boxes far apart in a long row: the sweep cuts empty space away, leaving nodes
    // with one child.
    Boxes boxes{{box(0, 0, 0, 1, 1, 1), box(99, 0, 0, 100, 1, 1)}};
    KdTree tree;
    build(tree, boxes);
    int oneSided = 0;
    for (const KdNode& n : tree.nodes()) {
        if (n.kind != 3 && (n.left < 0 || n.right < 0)) ++oneSided;
    }
    EXPECT_GT(oneSided, 0);
    // Rays through the cut-off space meet nothing; rays through the boxes meet them.
    EXPECT_TRUE(visited(tree, {50, 0.5, -5}, {0, 0, 1}).empty());
    EXPECT_EQ(visited(tree, {0.5, 0.5, -5}, {0, 0, 1}), std::set<int>{0});
    EXPECT_EQ(visited(tree, {99.5, 0.5, -5}, {0, 0, 1}), std::set<int>{1});
}

TEST(KdTreeTest, FlatItemsInASplitPlaneGoToTheSideOfTheMiddle) {
    // Many small boxes on both sides of x = 1 in the lower half and of x = 9 in the upper half,
    // with a flat box lying in each plane.
    Boxes boxes;
    for (int i = 0; i < 20; ++i) {
        boxes.boxes.push_back(box(0, i, 0, 0.9, i + 0.9, 1));
        boxes.boxes.push_back(box(9.1, i, 0, 10, i + 0.9, 1));
    }
    boxes.boxes.push_back(box(1, 0, 0, 1, 20, 1));  // flat in x at 1 (lower half)
    boxes.boxes.push_back(box(9, 0, 0, 9, 20, 1));  // flat in x at 9 (upper half)
    const int lowFlat = 40;
    const int highFlat = 41;
    KdTree tree;
    build(tree, boxes);
    const std::vector<KdBox> cells = nodeBoxes(tree);
    const std::vector<KdNode>& nodes = tree.nodes();
    // Whether a leaf under the node lists the item.
    auto holds = [&](auto& self, int32_t node, int item) -> bool {
        if (node < 0) return false;
        const KdNode& n = nodes[static_cast<size_t>(node)];
        if (n.kind == 3) {
            const int32_t* items = tree.leafItems(n);
            return std::find(items, items + n.right, item) != items + n.right;
        }
        return self(self, n.left, item) || self(self, n.right, item);
    };
    int checked = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const KdNode& n = nodes[i];
        if (n.kind != 0) continue;
        for (int item : {lowFlat, highFlat}) {
            const double x = boxes.boxes[static_cast<size_t>(item)].min[0];
            if (n.split != x || !holds(holds, static_cast<int32_t>(i), item)) continue;
            const bool lower = !(x > (cells[i].min[0] + cells[i].max[0]) / 2.0);
            EXPECT_EQ(holds(holds, n.left, item), lower) << "node " << i;
            EXPECT_EQ(holds(holds, n.right, item), !lower) << "node " << i;
            ++checked;
        }
    }
    EXPECT_GE(checked, 2);
    // A ray along y inside either plane still meets the flat box.
    EXPECT_TRUE(visited(tree, {1, -5, 0.5}, {0, 1, 0}).count(lowFlat));
    EXPECT_TRUE(visited(tree, {9, -5, 0.5}, {0, 1, 0}).count(highFlat));
}

TEST(KdTreeTest, TraversalVisitsEveryBoxTheRayCrosses) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(0.0, 50.0);
    std::uniform_real_distribution<double> s(0.1, 4.0);
    Boxes boxes;
    for (int i = 0; i < 1500; ++i) {
        const double x = u(rng);
        const double y = u(rng);
        const double z = u(rng);
        boxes.boxes.push_back(box(x, y, z, x + s(rng), y + s(rng), z + s(rng)));
    }
    KdTree tree;
    build(tree, boxes);
    std::normal_distribution<double> g(0.0, 1.0);
    for (int r = 0; r < 500; ++r) {
        const Vector3 origin{u(rng), u(rng), u(rng)};
        Vector3 direction{g(rng), g(rng), g(rng)};
        // Some rays run along an axis.
        if (r % 7 == 0) direction = {0.0, r % 2 == 0 ? 1.0 : -1.0, 0.0};
        direction = direction.normalized();
        const std::set<int> seen = visited(tree, origin, direction);
        for (int item = 0; item < static_cast<int>(boxes.boxes.size()); ++item) {
            double entry = 0.0;
            double exit = 0.0;
            const KdBox& b = boxes.boxes[static_cast<size_t>(item)];
            if (!rayHitsKdBox(b, origin, direction, entry, exit)) continue;
            if (!(exit > std::max(entry, 0.0))) continue;  // grazing only
            EXPECT_TRUE(seen.count(item)) << "ray " << r << " item " << item;
        }
    }
}

TEST(KdTreeTest, AnAxisRayInASplitPlaneVisitsBothSides) {
    Boxes boxes;
    for (int i = 0; i < 8; ++i) {
        boxes.boxes.push_back(box(0, i, 0, 1, i + 1, 1));
        boxes.boxes.push_back(box(1, i, 0, 2, i + 1, 1));
    }
    KdTree tree;
    build(tree, boxes);
    bool splitAtOne = false;
    for (const KdNode& n : tree.nodes())
        splitAtOne |= n.kind == 0 && n.split == 1.0;
    ASSERT_TRUE(splitAtOne);
    const std::set<int> seen = visited(tree, {1.0, -1.0, 0.5}, {0.0, 1.0, 0.0});
    EXPECT_EQ(seen.size(), 16u);
}

TEST(KdTreeTest, TheWalkStopsAtTheNearestHitAndHonoursALimit) {
    // A row of unit boxes along x; each reports a hit at its own near face.
    Boxes boxes;
    for (int i = 0; i < 50; ++i)
        boxes.boxes.push_back(box(2.0 * i, 0, 0, 2.0 * i + 1, 1, 1));
    KdTree tree;
    build(tree, boxes);
    auto walk = [&](double limit, bool given, int& calls) {
        int nearest = -1;
        calls = 0;
        tree.traverse({-1, 0.5, 0.5}, {1, 0, 0}, limit, given, [&](int32_t item, double& d) {
            ++calls;
            const double t = 2.0 * item + 1.0;
            if (t > d) return false;
            d = t;
            nearest = item;
            return true;
        });
        return nearest;
    };
    int calls = 0;
    EXPECT_EQ(walk(0.0, false, calls), 0);
    EXPECT_LT(calls, 10);
    EXPECT_EQ(walk(0.5, true, calls), -1);  // before the first box
    EXPECT_EQ(calls, 0);
}

// A ray walked with a limit: what each item was handed and whether the walk met one.
struct LimitCase {
    const char* what;
    Vector3 origin;
    Vector3 direction;
    double limit;
    bool given;
    std::vector<double> handed;  // the distance each call was handed, in item order
    bool hit;
};

TEST(KdTreeTest, AOneLeafTreeWalksItsRootBoxAndHandsEachItemTheCurrentLimit) {
    // Three items in one box: no split pays, so the root is the one leaf. Item i reports a hit
    // at its own distance, taken when it is not beyond the distance it is handed.
    Boxes boxes{{box(0, 0, 0, 1, 1, 1), box(0, 0, 0, 1, 1, 1), box(0, 0, 0, 1, 1, 1)}};
    KdTree tree;
    build(tree, boxes);
    ASSERT_EQ(tree.nodes().size(), 1u);
    ASSERT_EQ(tree.nodes()[0].kind, 3);
    const double hitAt[3] = {3.0, 2.0, 4.0};
    const LimitCase cases[] = {
        {"unlimited: each item sees the nearest so far",
         {-1, 0.5, 0.5},
         {1, 0, 0},
         0.0,
         false,
         {DBL_MAX, 3.0, 2.0},
         true},
        {"a limit before the first hit",
         {-1, 0.5, 0.5},
         {1, 0, 0},
         2.5,
         true,
         {2.5, 2.5, 2.0},
         true},
        {"a limit before the box", {-1, 0.5, 0.5}, {1, 0, 0}, 0.5, true, {}, false},
        {"outside the slab of a zero component", {-1, 2.0, 0.5}, {1, 0, 0}, 0.0, false, {}, false},
        {"the box behind the origin", {2, 0.5, 0.5}, {1, 0, 0}, 0.0, false, {}, false},
        {"from inside the box", {0.5, 0.5, 0.5}, {0, 0, -1}, 0.0, false, {DBL_MAX, 3.0, 2.0}, true},
        {"a limit within the box from inside",
         {0.5, 0.5, 0.5},
         {0, 0, 1},
         0.25,
         true,
         {0.25, 0.25, 0.25},
         false},
    };
    for (const LimitCase& c : cases) {
        std::vector<double> handed;
        const bool hit =
            tree.traverse(c.origin, c.direction, c.limit, c.given, [&](int32_t item, double& d) {
                handed.push_back(d);
                const double t = hitAt[item];
                if (t > d) return false;
                d = t;
                return true;
            });
        EXPECT_EQ(handed, c.handed) << c.what;
        EXPECT_EQ(hit, c.hit) << c.what;
    }
}

TEST(KdTreeTest, ATreeOfOneItemHandsItTheLimitWithinItsBoxAndForgetsItWhenRebuilt) {
    // One object's scene: the item is the context's index 7, met at distance 3.
    Boxes one{{box(0, 0, 0, 1, 1, 1)}};
    const int32_t index[1] = {7};
    KdTree tree;
    tree.setObjects(&one, index, 1);
    ASSERT_TRUE(tree.build(1, boxExtent, boxClip));
    // A cast at the scene goes to the item's context index straight away.
    EXPECT_EQ(tree.soleContextIndex(), 7);
    const LimitCase cases[] = {
        {"unlimited", {-1, 0.5, 0.5}, {1, 0, 0}, 0.0, false, {DBL_MAX}, true},
        {"a limit beyond the hit", {-1, 0.5, 0.5}, {1, 0, 0}, 3.5, true, {3.5}, true},
        {"a limit before the hit", {-1, 0.5, 0.5}, {1, 0, 0}, 2.5, true, {2.5}, false},
        {"a limit before the box", {-1, 0.5, 0.5}, {1, 0, 0}, 0.5, true, {}, false},
        {"outside the slab of a zero component", {-1, 2.0, 0.5}, {1, 0, 0}, 0.0, false, {}, false},
        {"the box behind the origin", {2, 0.5, 0.5}, {1, 0, 0}, 0.0, false, {}, false},
        {"from inside the box", {0.5, 0.5, 0.5}, {0, 0, -1}, 0.0, false, {DBL_MAX}, true},
    };
    for (const LimitCase& c : cases) {
        std::vector<double> handed;
        const bool hit =
            tree.traverse(c.origin, c.direction, c.limit, c.given, [&](int32_t item, double& d) {
                EXPECT_EQ(item, 7) << c.what;
                handed.push_back(d);
                if (3.0 > d) return false;
                d = 3.0;
                return true;
            });
        EXPECT_EQ(handed, c.handed) << c.what;
        EXPECT_EQ(hit, c.hit) << c.what;
    }
    // The same tree over two items side by side walks both.
    Boxes two{{box(0, 0, 0, 1, 1, 1), box(0, 0, 0, 1, 1, 1)}};
    tree.setObjects(&two, nullptr, 0);
    ASSERT_TRUE(tree.build(2, boxExtent, boxClip));
    EXPECT_EQ(tree.soleContextIndex(), -1);
    EXPECT_EQ(visited(tree, {-1, 0.5, 0.5}, {1, 0, 0}), (std::set<int>{0, 1}));
    // Back to one item, and a build that fails after it: no item is the tree's sole one then.
    Boxes alone{{box(0, 0, 0, 1, 1, 1)}};
    tree.setObjects(&alone, index, 1);
    ASSERT_TRUE(tree.build(1, boxExtent, boxClip));
    EXPECT_EQ(tree.soleContextIndex(), 7);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(tree.build(
        1, [](void*, int, KdBox&) { throw std::bad_alloc(); }, boxClip));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(tree.soleContextIndex(), -1);
}

void throwingExtent(void* context, int item, KdBox& out) {
    if (item == 3) throw std::bad_alloc();
    boxExtent(context, item, out);
}

TEST(KdTreeTest, AllocationFailureIsReportedAndLeavesNoTree) {
    Boxes boxes{{box(0, 0, 0, 1, 1, 1), box(2, 0, 0, 3, 1, 1), box(4, 0, 0, 5, 1, 1),
                 box(6, 0, 0, 7, 1, 1)}};
    KdTree tree;
    tree.setObjects(&boxes, nullptr, 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(tree.build(4, throwingExtent, boxClip));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "KdTree construction: Failed to allocate memory.\n");
    EXPECT_TRUE(tree.empty());
    EXPECT_TRUE(visited(tree, {-1, 0.5, 0.5}, {1, 0, 0}).empty());
    // The same tree builds once memory is there.
    EXPECT_TRUE(tree.build(4, boxExtent, boxClip));
    EXPECT_EQ(visited(tree, {-1, 0.5, 0.5}, {1, 0, 0}).size(), 4u);
}

}  // namespace kd_tree_test
