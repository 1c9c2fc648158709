#include "render/software/fragment_rasterizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "render/software/triangle_interpolant.h"
#include "software_test_support.h"
#include "tests/objects/mesh_object.h"

namespace {

using software_test_support::makeGrid;
using software_test_support::Studio;

// The list length of every sample, row after row, over all tiles.
std::vector<int> listLengths(FragmentRasterizer& r) {
    std::vector<int> lengths(static_cast<size_t>(r.sampleWidth() * r.sampleHeight()), 0);
    for (int i = 0; i < r.tileCount(); ++i) {
        RasterTile* tile = r.tile(i);
        for (int sy = tile->sampleBounds[1]; sy <= tile->sampleBounds[3]; ++sy) {
            for (int sx = tile->sampleBounds[0]; sx <= tile->sampleBounds[2]; ++sx) {
                int n = 0;
                for (const SampleFragment* f = tile->sampleList(sx, sy); f != nullptr; f = f->next)
                    ++n;
                lengths[static_cast<size_t>(sy * r.sampleWidth() + sx)] = n;
            }
        }
    }
    return lengths;
}

RasterSettings settingsOf(int size, int level) {
    RasterSettings s;
    s.width = size;
    s.height = size;
    s.antiAliasLevel = level;
    return s;
}

// Sample centres inside a rectangle of the camera's square [-50, 50]^2: a centre c counts when
// lo < c <= hi on both axes (the rasteriser's rule for shared edges).
int expectedLength(double lo, double hi, double c) {
    return c > lo && c <= hi ? 1 : 0;
}

TEST(FragmentRasterizer, CoverageOfMeshesIsExactlyOncePerSample) {
    struct Case {
        const char* what;
        double x0, y0, x1, y1;
        int nx, ny;
        int level;
    };
    const Case cases[] = {
        {"one quad", -20.3, -10.7, 31.1, 22.9, 1, 1, 1},
        {"many triangles, no cracks", -37.13, -41.7, 44.9, 39.31, 37, 29, 1},
        {"many triangles at level 3", -37.13, -41.7, 44.9, 39.31, 23, 19, 3},
        {"triangles smaller than a sample", -37.13, -41.7, 44.9, 39.31, 97, 83, 1},
        {"level 5", -12.0, -8.0, 9.5, 30.0, 7, 5, 5},
        {"past the left and bottom edges", -80.0, -75.0, -10.0, -20.0, 9, 8, 1},
        {"ends short of the first sample centre", -60.0, -10.0, -49.9, 10.0, 1, 1, 1},
        {"over the whole picture", -70.0, -70.0, 70.0, 70.0, 13, 11, 2},
    };
    for (const Case& c : cases) {
        Studio studio;
        ObjectP* object =
            studio.addObject("grid", makeGrid(c.x0, c.y0, c.x1, c.y1, 0.0, c.nx, c.ny), nullptr);
        // Half faded: nothing hides anything, so every fragment stays in its list.
        object->setOpacity(0.5);
        FragmentRasterizer r;
        const int size = 64;
        r.setup(studio.scene, settingsOf(size, c.level), RasterCamera::of(*studio.camera), false);
        const std::vector<int> lengths = listLengths(r);
        const int n = size * c.level;
        const double scale = n / 100.0;
        int wrong = 0;
        for (int sy = 0; sy < n; ++sy) {
            for (int sx = 0; sx < n; ++sx) {
                const int want =
                    expectedLength((c.x0 + 50.0) * scale, (c.x1 + 50.0) * scale, sx + 0.5) *
                    expectedLength((c.y0 + 50.0) * scale, (c.y1 + 50.0) * scale, sy + 0.5);
                wrong += lengths[static_cast<size_t>(sy * n + sx)] != want ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0) << c.what;
    }
}

TEST(FragmentRasterizer, ResolveAtLevelThreeSplitsAnEdgePixel) {
    Studio studio;
    // x from -50 to 0.5 units: the edge lies at sample 3 * 32.32 = 96.96 of 192.
    studio.addObject("left", makeGrid(-60.0, -60.0, 0.5, 60.0, 0.0, 1, 1), nullptr);
    FragmentRasterizer r;
    r.setup(studio.scene, settingsOf(64, 3), RasterCamera::of(*studio.camera), false);
    ASSERT_GT(r.tileCount(), 0);
    RasterTile* tile = r.tile(0);
    std::vector<CoverageNode> nodes;
    double nearest = 0.0;
    // Pixel 32 owns samples 96..98: centres 96.5 covered, 97.5 and 98.5 not.
    const int root = tile->resolvePixel(32, 5, nodes, &nearest);
    ASSERT_GE(root, 0);
    EXPECT_DOUBLE_EQ(nodes[static_cast<size_t>(root)].coverage, 3.0 / 9.0);
    EXPECT_EQ(nodes[static_cast<size_t>(root)].beside, -1);  // the rest is empty
    EXPECT_EQ(nodes[static_cast<size_t>(root)].behind, -1);
    EXPECT_NEAR(nearest, 100.0, 1e-4);
    // A pixel well inside: one node covering everything; one outside: nothing.
    const int inside = tile->resolvePixel(10, 5, nodes, nullptr);
    ASSERT_GE(inside, 0);
    EXPECT_DOUBLE_EQ(nodes[static_cast<size_t>(inside)].coverage, 1.0);
    EXPECT_EQ(tile->resolvePixel(40, 5, nodes, &nearest), -1);
    EXPECT_EQ(nearest, -1.0);
}

TEST(FragmentRasterizer, DepthOrderOpacityAndTies) {
    struct Case {
        const char* what;
        double zFirst, zSecond;
        double opacityFirst;
        int listLength;   // of a sample both cover
        bool firstOnTop;  // the first object's fragment is the head
    };
    const Case cases[] = {
        {"equal depths keep the first inserted", 0.0, 0.0, 1.0, 1, true},
        {"the nearer opaque one replaces the farther", 0.0, 10.0, 1.0, 1, false},
        {"a farther opaque one is dropped", 10.0, 0.0, 1.0, 1, true},
        {"a transparent one in front keeps what lies behind", 10.0, 0.0, 0.5, 2, true},
        {"a transparent one behind an opaque one is dropped", 0.0, 10.0, 0.5, 1, false},
    };
    for (const Case& c : cases) {
        Studio studio;
        ObjectP* first = studio.addObject("a", makeGrid(-20, -20, 20, 20, c.zFirst, 2, 2), nullptr);
        first->setOpacity(c.opacityFirst);
        studio.addObject("b", makeGrid(-20, -20, 20, 20, c.zSecond, 3, 1), nullptr);
        FragmentRasterizer r;
        r.setup(studio.scene, settingsOf(64, 1), RasterCamera::of(*studio.camera), false);
        RasterTile* tile = nullptr;
        for (int i = 0; i < r.tileCount() && tile == nullptr; ++i) {
            RasterTile* t = r.tile(i);
            if (t->sampleBounds[1] <= 32 && 32 <= t->sampleBounds[3]) tile = t;
        }
        ASSERT_NE(tile, nullptr) << c.what;
        const SampleFragment* head = tile->sampleList(32, 32);
        ASSERT_NE(head, nullptr) << c.what;
        int n = 0;
        for (const SampleFragment* f = head; f != nullptr; f = f->next)
            ++n;
        EXPECT_EQ(n, c.listLength) << c.what;
        EXPECT_EQ(head->objectIndex == 0, c.firstOnTop) << c.what;

        std::vector<CoverageNode> nodes;
        const int root = tile->resolvePixel(32, 32, nodes, nullptr);
        ASSERT_GE(root, 0) << c.what;
        EXPECT_EQ(nodes[static_cast<size_t>(root)].behind >= 0, c.listLength == 2) << c.what;
    }
}

// A perspective camera at z = 100 looking down -z.
Camera* perspectiveCamera(Studio& studio, double nearClip) {
    Camera* camera = studio.camera;
    camera->setProjection(CameraProjection::perspective);
    camera->setLens(50.0);
    camera->setAperture(35.0);
    camera->setClip(nearClip, 1000.0);
    return camera;
}

TEST(FragmentRasterizer, NearPlaneClipsOrDropsTriangles) {
    struct Case {
        const char* what;
        double nearClip;
        int64_t binned;  // triangles binned into the one tile of a 16 x 16 picture
    };
    // Two corners at depth 150, one at depth 50 (z = -50 and z = 50).
    const Case cases[] = {
        {"beyond the near plane: kept whole", 10.0, 1},
        {"crossing it: a quad of two triangles", 100.0, 2},
        {"wholly nearer than it: gone", 200.0, 0},
    };
    for (const Case& c : cases) {
        Studio studio;
        PackedObjDB db;
        db.addPackedVertex(-10, -10, -50, 0, 0, 0, 0, 1);
        db.addPackedVertex(10, -10, -50, 1, 0, 0, 0, 1);
        db.addPackedVertex(0, 10, 50, 0, 1, 0, 0, 1);
        const int tri[3] = {0, 1, 2};
        db.appendPolygon(3, tri, 0, 0, 0);
        db.setFlags(PackedObjDB::kHasNormals);
        studio.addObject("t", db, nullptr);
        FragmentRasterizer r;
        r.setup(studio.scene, settingsOf(16, 1),
                RasterCamera::of(*perspectiveCamera(studio, c.nearClip)), false);
        EXPECT_EQ(r.binnedCount(), c.binned) << c.what;
    }
}

TEST(FragmentRasterizer, WeightsArePerspectiveCorrect) {
    // A tilted plane seen in perspective: the position blended at a node's weights lies on the
    // ray through the covered samples' centroid, which for a fully covered pixel is its centre.
    Studio studio;
    PackedObjDB db = makeGrid(-30, -30, 30, 30, 0.0, 1, 1);
    for (int i = 0; i < db.vertexCount(); ++i) {
        Vector3 p = db.vertex(i);
        p.z = 0.8 * p.y - 20.0;
        db.setVertexPosition(i, p);
    }
    ObjectP* object = studio.addObject("tilted", db, nullptr);
    object->localTransform().setTranslate(3.0, -2.0, 0.0);
    FragmentRasterizer r;
    const RasterCamera camera = RasterCamera::of(*perspectiveCamera(studio, 1.0));
    r.setup(studio.scene, settingsOf(48, 2), camera, false);
    ASSERT_EQ(r.objects().size(), 1u);
    const Matrix4 toCamera = Matrix4::inverseOf(camera.world);
    std::vector<CoverageNode> nodes;
    int checked = 0;
    for (int i = 0; i < r.tileCount(); ++i) {
        RasterTile* tile = r.tile(i);
        for (int y = tile->pixelBounds[1]; y <= tile->pixelBounds[3]; ++y) {
            for (int x = tile->pixelBounds[0]; x <= tile->pixelBounds[2]; ++x) {
                const int root = tile->resolvePixel(x, y, nodes, nullptr);
                if (root < 0) continue;
                const CoverageNode& node = nodes[static_cast<size_t>(root)];
                if (node.coverage < 1.0) continue;
                const TileTriangle& t = tile->triangles[static_cast<size_t>(node.id)];
                TriangleInterpolant interpolant;
                ASSERT_TRUE(interpolant.prepare(r.objects()[0], t.faceIndex, t.fanIndex, 0));
                SurfaceSample s;
                interpolant.evaluate(s, node.u, node.v, node.cornerU, node.cornerV);
                double sx = 0.0;
                double sy = 0.0;
                ASSERT_TRUE(r.project(Matrix4::transformPoint(toCamera, s.position), sx, sy));
                EXPECT_NEAR(sx, 2.0 * x + 1.0, 1e-3);
                EXPECT_NEAR(sy, 2.0 * y + 1.0, 1e-3);
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 200);
}

TEST(FragmentRasterizer, DeepListsResolveWithoutOverflow) {
    // 300 half-faded plates over one another: every sample holds all 300 fragments until its
    // pixel is resolved, which keeps the nearest 257 as a chain of nodes behind one another.
    Studio studio;
    for (int k = 0; k < 300; ++k) {
        ObjectP* plate = studio.addObject(("p" + std::to_string(k)).c_str(),
                                          makeGrid(-10, -10, 10, 10, k * 0.1, 1, 1), nullptr);
        plate->setOpacity(0.5);
    }
    FragmentRasterizer r;
    r.setup(studio.scene, settingsOf(16, 1), RasterCamera::of(*studio.camera), false);
    ASSERT_EQ(r.tileCount(), 1);
    RasterTile* tile = r.tile(0);
    int length = 0;
    for (const SampleFragment* f = tile->sampleList(8, 8); f != nullptr; f = f->next)
        ++length;
    EXPECT_EQ(length, 300);
    std::vector<CoverageNode> nodes;
    double nearest = 0.0;
    const int root = tile->resolvePixel(8, 8, nodes, &nearest);
    ASSERT_GE(root, 0);
    int depth = 0;
    for (int at = root; at >= 0; at = nodes[static_cast<size_t>(at)].behind)
        ++depth;
    EXPECT_EQ(depth, FragmentRasterizer::kMaxListLength);
    EXPECT_EQ(nodes.size(), static_cast<size_t>(FragmentRasterizer::kMaxListLength));
    // The nearest plate is the last one made (z = 29.9): depth 100 - 29.9 from the camera.
    EXPECT_NEAR(nearest, 70.1, 1e-3);
}

TEST(FragmentRasterizer, LineStylesDrawTheOutlineOfPolygons) {
    struct Case {
        const char* what;
        int style;
        bool hiddenFill;
        int insideId;  // what an inside sample holds; 1 for none
    };
    const Case cases[] = {
        {"Wireframe leaves the inside empty", kStyleWireframe, false, 1},
        {"HiddenLine fills it with an opaque empty fill", kStyleHiddenLine, false, -1},
        {"with its hidden-fill material", kStyleHiddenLine, true, -2},
        {"Standard fills it with the face", kStyleStandard, false, 0},
    };
    for (const Case& c : cases) {
        Studio studio;
        MaterialX* m = studio.addMaterial("lines", c.style, 1.0f, 1.0f, 1.0f);
        m->setLineWidth(2.0);
        m->setUseHiddenFillMaterial(c.hiddenFill);
        // One quad polygon from -25 to 25: samples 16 to 48 of a 64-sample picture.
        PackedObjDB db;
        db.addPackedVertex(-25, -25, 0, 0, 0, 0, 0, 1);
        db.addPackedVertex(25, -25, 0, 1, 0, 0, 0, 1);
        db.addPackedVertex(25, 25, 0, 1, 1, 0, 0, 1);
        db.addPackedVertex(-25, 25, 0, 0, 1, 0, 0, 1);
        const int quad[4] = {0, 1, 2, 3};
        db.appendPolygon(4, quad, 0, 0, 0);
        db.setFlags(PackedObjDB::kHasNormals);
        studio.addObject("quad", db, m);
        FragmentRasterizer r;
        r.setup(studio.scene, settingsOf(64, 1), RasterCamera::of(*studio.camera), false);
        RasterTile* middle = nullptr;
        RasterTile* low = nullptr;
        for (int i = 0; i < r.tileCount(); ++i) {
            RasterTile* t = r.tile(i);
            if (t->sampleBounds[1] <= 32 && 32 <= t->sampleBounds[3]) middle = t;
            if (t->sampleBounds[1] <= 16 && 16 <= t->sampleBounds[3]) low = t;
        }
        ASSERT_NE(middle, nullptr);
        ASSERT_NE(low, nullptr);
        // On the left edge (x = 16) and the bottom edge (y = 16): the face itself.
        const SampleFragment* edge = middle->sampleList(16, 32);
        ASSERT_NE(edge, nullptr) << c.what;
        EXPECT_GE(edge->id, 0) << c.what;
        ASSERT_NE(low->sampleList(30, 16), nullptr) << c.what;
        // The diagonal between the quad's two triangles is no edge of the polygon.
        const SampleFragment* inside = middle->sampleList(32, 32);
        if (c.insideId == 1) {
            EXPECT_EQ(inside, nullptr) << c.what;
        } else {
            ASSERT_NE(inside, nullptr) << c.what;
            if (c.insideId == -2) {
                EXPECT_LE(inside->id, -2) << c.what;
            } else {
                EXPECT_EQ(inside->id >= 0 ? 0 : inside->id, c.insideId) << c.what;
            }
        }
    }
}

// The samples of row sy (columns 0..width-1) whose list starts with a face fragment: where a
// Wireframe material draws its lines.
std::vector<int> lineColumns(FragmentRasterizer& r, int sy) {
    std::vector<int> columns;
    for (int i = 0; i < r.tileCount(); ++i) {
        RasterTile* t = r.tile(i);
        if (sy < t->sampleBounds[1] || sy > t->sampleBounds[3]) continue;
        for (int sx = t->sampleBounds[0]; sx <= t->sampleBounds[2]; ++sx) {
            const SampleFragment* f = t->sampleList(sx, sy);
            if (f != nullptr && f->id >= 0) columns.push_back(sx);
        }
    }
    return columns;
}

// A Wireframe object of the polygons (vertex x, y pairs at z = 0; each polygon a list of vertex
// indices with its tag), lines 2 samples wide on a 64 x 64 picture of the camera's square.
FragmentRasterizer& wireframeOf(Studio& studio, FragmentRasterizer& r,
                                const std::vector<std::pair<double, double>>& points,
                                const std::vector<std::vector<int>>& polygons,
                                const std::vector<int>& tags) {
    MaterialX* m = studio.addMaterial("lines", kStyleWireframe, 1.0f, 1.0f, 1.0f);
    m->setLineWidth(2.0);
    PackedObjDB db;
    for (const auto& [x, y] : points)
        db.addPackedVertex(static_cast<float>(x), static_cast<float>(y), 0, 0, 0, 0, 0, 1);
    for (size_t k = 0; k < polygons.size(); ++k)
        db.appendPolygon(static_cast<int>(polygons[k].size()), polygons[k].data(), 0, 0, tags[k]);
    db.setFlags(PackedObjDB::kHasNormals);
    studio.addObject("wire", db, m);
    r.setup(studio.scene, settingsOf(64, 1), RasterCamera::of(*studio.camera), false);
    return r;
}

TEST(FragmentRasterizer, LinesAlongTheRimOfWhatIsSeenLieOnTheSurface) {
    // Two squares side by side, x -25..0 and 0..25 (samples 16..32 and 32..48), y -25..25. A line
    // on an edge between two polygons takes a sample column on each side; on the rim, where only
    // one side is surface, the whole line moves onto it. Seen from behind no side faces the
    // camera, so no edge is a rim and lines stay centred on their edges.
    const std::vector<std::pair<double, double>> shared = {{-25, -25}, {0, -25}, {25, -25},
                                                           {25, 25},   {0, 25},  {-25, 25}};
    const std::vector<std::pair<double, double>> apart = {
        {-25, -25}, {0, -25}, {0, 25}, {-25, 25}, {0, -25}, {25, -25}, {25, 25}, {0, 25}};
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> points;
        std::vector<std::vector<int>> polygons;
        std::vector<int> columns;
    };
    const Case cases[] = {
        {"shared vertices", shared, {{0, 1, 4, 5}, {1, 2, 3, 4}}, {16, 17, 31, 32, 46, 47}},
        {"each square its own vertices",
         apart,
         {{0, 1, 2, 3}, {4, 5, 6, 7}},
         {16, 17, 31, 32, 46, 47}},
        {"seen from behind", shared, {{5, 4, 1, 0}, {4, 3, 2, 1}}, {16, 31, 32, 47}},
    };
    for (const Case& c : cases) {
        Studio studio;
        FragmentRasterizer r;
        wireframeOf(studio, r, c.points, c.polygons, {-1, -1});
        EXPECT_EQ(lineColumns(r, 40), c.columns) << c.what;
    }
}

TEST(FragmentRasterizer, TaggedPolygonsDrawTheOutlineOfTheirTag) {
    // A square ring (outer -25..25, inner -10..10) cut into four pieces. Pieces of one tag draw
    // the ring's two rims only; untagged pieces, or pieces of tags of their own, also draw the
    // seams between them.
    const std::vector<std::pair<double, double>> points = {
        {-25, -25}, {25, -25}, {25, 25}, {-25, 25}, {-10, -10}, {10, -10}, {10, 10}, {-10, 10}};
    const std::vector<std::vector<int>> pieces = {
        {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    struct Case {
        const char* what;
        std::vector<int> tags;
        bool seamDrawn;
    };
    const Case cases[] = {
        {"one tag", {5, 5, 5, 5}, false},
        {"no tags", {-1, -1, -1, -1}, true},
        {"a tag each", {1, 2, 3, 4}, true},
    };
    for (const Case& c : cases) {
        Studio studio;
        FragmentRasterizer r;
        wireframeOf(studio, r, points, pieces, c.tags);
        // The seam from (25, -25) to (10, -10) passes the centre of sample (43, 20).
        const std::vector<int> row20 = lineColumns(r, 20);
        const bool seam = std::find(row20.begin(), row20.end(), 43) != row20.end();
        EXPECT_EQ(seam, c.seamDrawn) << c.what;
        // Down the middle column both rims are drawn, each inside the ring: the outer one at
        // y = -25 (sample 16), the inner one at y = -10 (sample 25.6).
        std::vector<int> rows;
        for (int sy = 0; sy < 32; ++sy) {
            const std::vector<int> columns = lineColumns(r, sy);
            if (std::find(columns.begin(), columns.end(), 32) != columns.end()) rows.push_back(sy);
        }
        EXPECT_EQ(rows, (std::vector<int>{16, 17, 24, 25})) << c.what;
    }
}

// Each polygon keeps the stack the object gives for its own parts and side, however the polygons
// sharing a part or a stack lie among the others.
TEST(FragmentRasterizer, PolygonsKeepTheStackOfTheirPartAndSide) {
    for (const bool backSet : {false, true}) {
        Studio studio;
        PackedObjDB db;
        const int kFaces = 12;
        for (int f = 0; f < kFaces; ++f) {
            const auto x = static_cast<float>(-45 + 7 * f);
            const int first = db.addPackedVertex(x, -10, 0, 0, 0, 0, 0, 1);
            db.addPackedVertex(x + 5, -10, 0, 1, 0, 0, 0, 1);
            db.addPackedVertex(x, 10, 0, 0, 1, 0, 0, 1);
            // Every third polygon faces away; the parts run through the three stacks out of step.
            const int front[3] = {first, first + 1, first + 2};
            const int away[3] = {first, first + 2, first + 1};
            db.appendPolygon(3, f % 3 == 2 ? away : front, f % 3, (f / 2) % 3, -1);
        }
        db.setFlags(PackedObjDB::kHasTexCoords | PackedObjDB::kHasNormals);
        ObjectP* object = studio.addObject("strip", db, nullptr);
        const char* names[3] = {"red", "green", "blue"};
        for (int k = 0; k < 3; ++k) {
            MaterialX* m = studio.addMaterial(names[k], 0, k == 0 ? 1.0f : 0.0f,
                                              k == 1 ? 1.0f : 0.0f, k == 2 ? 1.0f : 0.0f);
            object->materialStackSet(true).append(MaterialStack::ofMaterial(m));
        }
        object->setFlag(ObjectFlags::backMaterial, backSet);
        FragmentRasterizer r;
        r.setup(studio.scene, settingsOf(64, 1), RasterCamera::of(*studio.camera), false);
        ASSERT_EQ(r.objects().size(), 1u);
        const RasterObject& record = r.objects()[0];
        ASSERT_EQ(record.faceStacks.size(), static_cast<size_t>(kFaces));
        std::set<const MaterialStack*> seen;
        for (int f = 0; f < kFaces; ++f) {
            const bool back = record.faceBack[static_cast<size_t>(f)] != 0;
            EXPECT_EQ(back, f % 3 == 2) << f;
            const auto* want = dynamic_cast<const MaterialStack*>(
                object->materialStackOfElement(f, !(backSet && back), kQualityRender));
            ASSERT_NE(want, nullptr) << f;
            EXPECT_EQ(record.faceStacks[static_cast<size_t>(f)], want)
                << "polygon " << f << (backSet ? " with back materials" : "");
            seen.insert(want);
        }
        EXPECT_EQ(seen.size(), 3u);
    }
}

// An object whose every stack lookup builds its mesh again alike into new storage, as an
// extruded object's port does when something made it stale: the old arrays are freed at once.
class RebuildingObject : public mesh_object::MeshObject {
  public:
    RebuildingObject(Scene* scene, const char* name, const PackedObjDB& mesh, bool restamp)
        : MeshObject(scene, name, mesh), restamp_(restamp) {}

    PartMaterialStack* materialStackOfElement(int element, bool front, int quality) override {
        ++lookups;
        PackedObjDB* mesh = geometryAt(quality, nullptr);
        if (mesh != nullptr) {
            PackedObjDB fresh(*mesh);
            *mesh = std::move(fresh);
        }
        if (restamp_) touchSource(quality);
        return MeshObject::materialStackOfElement(element, front, quality);
    }

    int lookups = 0;

  private:
    bool restamp_;
};

TEST(FragmentRasterizer, AMeshBuiltAgainByAStackLookupIsReadAfterIt) {
    // Polygons of three parts, so that the gather asks more than once.
    PackedObjDB grid = makeGrid(-30.3, -20.7, 25.1, 33.9, 0.0, 9, 7);
    for (int f = 0; f < grid.elementCount(); ++f)
        grid.elementRecord(f)->material = static_cast<int16_t>(f % 3);
    Studio plain;
    plain.addObject("grid", grid, nullptr)->setOpacity(0.5);
    FragmentRasterizer want;
    want.setup(plain.scene, settingsOf(48, 2), RasterCamera::of(*plain.camera), false);
    for (const bool restamp : {false, true}) {
        Studio studio;
        auto* object = new RebuildingObject(&studio.scene, "grid", grid, restamp);
        object->setOpacity(0.5);
        FragmentRasterizer r;
        r.setup(studio.scene, settingsOf(48, 2), RasterCamera::of(*studio.camera), false);
        EXPECT_GE(object->lookups, 3) << restamp;
        ASSERT_EQ(r.objects().size(), 1u) << restamp;
        EXPECT_EQ(r.objects()[0].mesh, object->geometryAt(kQualityRender, nullptr)) << restamp;
        EXPECT_EQ(listLengths(r), listLengths(want)) << restamp;
    }
}

TEST(FragmentRasterizer, MissingCameraSizesAndObjects) {
    Studio studio;
    studio.addObject("grid", makeGrid(-20, -20, 20, 20, 0.0, 1, 1), nullptr);
    FragmentRasterizer r;
    // A picture of no pixels has no tiles.
    r.setup(studio.scene, settingsOf(0, 1), RasterCamera::of(*studio.camera), false);
    EXPECT_EQ(r.tileCount(), 0);
    // Hidden and fully faded objects are not gathered.
    studio.scene.object(0)->setOpacity(0.0);
    r.setup(studio.scene, settingsOf(16, 1), RasterCamera::of(*studio.camera), false);
    EXPECT_EQ(r.tileCount(), 0);
    EXPECT_TRUE(r.objects().empty());
}

}  // namespace
