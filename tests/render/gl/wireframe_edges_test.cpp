#include "render/gl/wireframe_edges.h"

#include <gtest/gtest.h>

#include <vector>

#include "geometry/packed_element.h"

TEST(WireframeEdges, PolygonEdgesOrEdgeListsWithEveryIndexChecked) {
    const int32_t indices[] = {0, 1, 2, 3, 7, 1, 2};
    const std::vector<std::vector<int32_t>> lists = {{0, 2, 1, 3}, {0, 1, 2, 99, 3}, {-1, 0, 1}};
    struct Case {
        int32_t first;
        uint16_t count;
        int32_t tag;
        bool withLists;
        std::vector<uint32_t> pairs;
    };
    const Case cases[] = {
        {0, 4, -1, true, {3, 0, 0, 1, 1, 2, 2, 3}},  // the closing edge first
        {0, 4, 0, true, {0, 2, 1, 3}},               // the element's edge list
        {0, 4, 1, true, {0, 1}},  // a pair naming no vertex and an odd index dropped
        {0, 4, 2, true, {}},      // a negative index in a pair
        {0, 4, 70000, true, {3, 0, 0, 1, 1, 2, 2, 3}},  // no such list: the polygon
        {0, 4, 0, false, {3, 0, 0, 1, 1, 2, 2, 3}},     // no lists at all
        {4, 3, -1, true, {1, 2}},  // vertex 7 is past the 4 vertices: its edges are dropped
        {5, 4, -1, true, {}},      // a run past the index list
        {-3, 3, -1, true, {}},     // a negative first index
    };
    for (const Case& c : cases) {
        PackedElement element;
        element.kind = 0;
        element.first = c.first;
        element.count = c.count;
        element.tag = c.tag;
        EXPECT_EQ(wireframeEdgePairs(element, indices, 7, 4, c.withLists ? &lists : nullptr),
                  c.pairs)
            << c.first << " " << c.tag;
    }
}
