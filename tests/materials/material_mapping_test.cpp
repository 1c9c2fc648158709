#include "materials/material_mapping.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include <omp.h>

#include <vector>

#include "materials/material_services.h"
#include "materials/material_stack.h"
#include "materials/material_stack_item.h"
#include "materials/material_x.h"
#include "materials/shading_record.h"
#include "scene/object_services.h"
#include "scene/scene_x.h"
#include "tests/support/started_program.h"

namespace material_mapping_test {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The wrap as the values were once wrapped, one step at a time; it never ends for values whose
// step is lost in rounding, so it is only run on moderate values here.
double steppedWrap(double t) {
    while (t < 0.0)
        t += 1.0;
    while (t > 1.0)
        t -= 1.0;
    return t;
}

// An item of the style and tiling, projecting a box of the given size around the origin.
MaterialStackItem itemOf(int style, int tiling = kTilingRepeat, double tx = 1.0, double ty = 1.0) {
    MaterialStackItem item;
    item.mappingStyle = style;
    item.tilingStyle = tiling;
    item.tilingX = tx;
    item.tilingY = ty;
    item.applyWidth = 10.0;
    item.applyHeight = 20.0;
    return item;
}

// Maps one point (and normal) through the item, with or without wrapping.
MappingRecord mapPoint(const MaterialStackItem& item, Vector3 point, Vector3 normal = {0, 0, 1},
                       bool wrap = false) {
    MappingRecord r;
    item.loadProjection(r);
    r.objectPoint = point;
    r.objectNormal = normal;
    item.mapCoordinates(r, wrap);
    return r;
}

TEST(MaterialMapping, FastAngleAndTableArcsine) {
    struct AngleCase {
        double y, x, angle;
    };
    const AngleCase angles[] = {
        {0.0, 1.0, 0.785398175 - 0.785398175 * ((1.0 - 1e-10) / (1.0 + 1e-10))},
        {1.0, 0.0, 1.57079635},
        {-1.0, 0.0, -1.57079635},
        {1.0, 1.0, 0.785398175 - 0.785398175 * ((1.0 - (1.0 + 1e-10)) / (2.0 + 1e-10))},
        {0.0, -1.0, 2.356194525 - 0.785398175 * static_cast<float>((-1.0 + 1e-10) / (1e-10 + 1.0))},
    };
    for (const AngleCase& c : angles)
        EXPECT_DOUBLE_EQ(fastAtan2(c.y, c.x), c.angle) << c.y << " " << c.x;
    // Close to the exact angle everywhere, as the approximation allows.
    for (int k = 0; k < 64; ++k) {
        const double a = -3.1 + 6.2 * k / 63.0;
        EXPECT_NEAR(fastAtan2(std::sin(a), std::cos(a)), a, 0.075) << a;
    }

    struct SineCase {
        double s, angle;
    };
    const SineCase sines[] = {
        {0.0, 0.0},
        {0.5, std::asin(0.5)},
        {-0.5, -std::asin(0.5)},
        {0.0005, std::asin(0.001) / 2.0},
        {1.0, 1.57079635},
        {-1.0, -1.57079635},
        {3.0, 1.57079635},  // outside the table's range
        {-7.0, -1.57079635},
        {kNaN, 0.0},
    };
    for (const SineCase& c : sines)
        EXPECT_NEAR(tableArcsine(c.s), c.angle, 1e-15) << c.s;
}

TEST(MaterialMapping, SphericalDirections) {
    struct Case {
        Vector3 d;
        double u, v;
    };
    const Case cases[] = {
        {{0, 1, 0}, 0.0, 1.0},   // straight up
        {{0, -1, 0}, 0.0, 0.0},  // straight down
        {{0, 0, -1}, 0.0, 0.5},  // the seam, on the equator
        {{-1, 0, 0}, 0.25, 0.5}, {{0, 0, 1}, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        double u = -1.0, v = -1.0;
        sphericalMapping(c.d.x, c.d.y, c.d.z, u, v);
        EXPECT_NEAR(u, c.u, 1e-6) << c.d.x << c.d.y << c.d.z;
        EXPECT_NEAR(v, c.v, 1e-6) << c.d.x << c.d.y << c.d.z;
    }
}

TEST(MaterialMapping, WrapIsOneFloorAndMatchesTheSteppedWrap) {
    struct Case {
        double t, wrapped;
    };
    const Case cases[] = {
        {0.0, 0.0},       {1.0, 1.0},   {0.5, 0.5},  {-0.25, 0.75},    {2.0, 1.0},
        {2.6, 2.6 - 2.0}, {-1.0, 0.0},  {-3.0, 0.0}, {1e300, 1.0},     {-1e300, 0.0},
        {kInf, 0.0},      {-kInf, 0.0}, {kNaN, 0.0}, {1e-300, 1e-300}, {-1e-20, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrapUnit(c.t), c.wrapped) << c.t;

    // Bit for bit what the stepped wrap gives, where the stepped wrap ends.
    std::mt19937_64 random(12345);
    std::uniform_real_distribution<double> spread(-300.0, 300.0);
    for (int i = 0; i < 20000; ++i) {
        const double t = spread(random) * (i % 3 == 0 ? 1e-3 : 1.0);
        ASSERT_EQ(wrapUnit(t), steppedWrap(t)) << t;
    }
    for (double t : {1e-17, -1e-17, 1.0 + 1e-15, 7.0 - 1e-14, -5.0 + 1e-13})
        EXPECT_EQ(wrapUnit(t), steppedWrap(t)) << t;

    EXPECT_EQ(clampUnit(-2.0), 0.0);
    EXPECT_EQ(clampUnit(1.5), 1.0);
    EXPECT_EQ(clampUnit(kNaN), 0.0);
}

TEST(MaterialMapping, ProjectedStylesFromPointAndNormal) {
    struct Case {
        int style;
        Vector3 point, normal;
        double u, v;
    };
    // width 10 (sx 0.1), height 20 (sy 0.05)
    const Case cases[] = {
        {kMappingPlanarX, {1, 2, 3}, {1, 0, 0}, 0.5 - 3 * 0.1, 2 * 0.05 + 0.5},
        {kMappingPlanarY, {1, 2, 3}, {0, 1, 0}, 1 * 0.1 + 0.5, 0.5 - 3 * 0.05},
        {kMappingPlanarZ, {1, 2, 3}, {0, 0, 1}, 1 * 0.1 + 0.5, 2 * 0.05 + 0.5},
        {kMappingDrawing, {1, 2, 3}, {0, 0, 1}, 1 * 0.1 + 0.5, 2 * 0.05 + 0.5},
        {kMappingCylindricalY, {-1, 4, 0}, {0, 0, 1}, 0.25, 4 * 0.05 + 0.5},
        {kMappingCylindricalX, {2, -1, 0}, {0, 0, 1}, 0.25, 2 * 0.05 + 0.5},
        {kMappingCylindricalZ, {0, 1, 2}, {0, 0, 1}, 0.5, 2 * 0.05 + 0.5},
        // Cubic: the dominant normal axis picks the planar formulas, a negative one flips.
        {kMappingCubic, {1, 2, 3}, {0.9, 0.1, 0.3}, 0.5 - 3 * 0.1, 2 * 0.05 + 0.5},
        {kMappingCubic, {1, 2, 3}, {-0.9, 0.1, 0.3}, -(0.5 - 3 * 0.1), 2 * 0.05 + 0.5},
        {kMappingCubic, {1, 2, 3}, {0.1, -0.9, 0.3}, 1 * 0.1 + 0.5, -(0.5 - 3 * 0.05)},
        {kMappingCubic, {1, 2, 3}, {0.1, 0.3, -0.9}, -(1 * 0.1 + 0.5), 2 * 0.05 + 0.5},
        // Spherical projects the direction of the point.
        {kMappingSpherical, {0, 5, 0}, {0, 1, 0}, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        const MappingRecord r = mapPoint(itemOf(c.style), c.point, c.normal);
        EXPECT_NEAR(r.ua, c.u, 1e-6) << mappingStyleName(c.style) << " " << c.normal.x;
        EXPECT_NEAR(r.va, c.v, 1e-6) << mappingStyleName(c.style) << " " << c.normal.x;
        EXPECT_EQ(r.ub, r.ua);
        EXPECT_EQ(r.vb, r.va);
        EXPECT_EQ(r.wa, 0.0);
    }

    // The mirrored planar styles negate u: with no transform, u lies in [-1, 0].
    for (double x : {-5.0, 0.0, 5.0}) {
        const MappingRecord r = mapPoint(itemOf(kMappingPlanarNZ), {x, 0, 0}, {0, 0, 1}, true);
        EXPECT_NEAR(r.ua, -(x * 0.1 + 0.5), 1e-12);
        EXPECT_LE(r.ua, 0.0);
        EXPECT_GE(r.ua, -1.0);
    }
}

TEST(MaterialMapping, SpreadCentreAndTheUVStyles) {
    // The centre is taken off before projecting; with spread, the object matrix goes first.
    MaterialStackItem item = itemOf(kMappingPlanarZ);
    item.applyCenter = Vector3{1, 2, 0};
    EXPECT_NEAR(mapPoint(item, {1, 2, 0}).ua, 0.5, 1e-12);
    item.applyObjectMatrix = Matrix4::translationMatrix(4, 0, 0);
    EXPECT_NEAR(mapPoint(item, {1, 2, 0}).ua, 0.5, 1e-12);  // spread off: matrix unused
    item.applySpread = true;
    EXPECT_NEAR(mapPoint(item, {1, 2, 0}).ua, 0.5 + 4 * 0.1, 1e-12);

    // The UV styles take both mesh corners and order them.
    for (int style : {int{kMappingUV}, int{kMappingUVP}, 0, 42}) {
        MaterialStackItem uv = itemOf(style, kTilingNoneClip);
        MappingRecord r;
        uv.loadProjection(r);
        r.meshA = Vector3{0.7, 0.1, 0.3};
        r.meshB = Vector3{0.2, 0.4, 0.6};
        uv.mapCoordinates(r, true);
        EXPECT_EQ(r.ua, 0.2);
        EXPECT_EQ(r.ub, 0.7);
        EXPECT_EQ(r.va, 0.1);
        EXPECT_EQ(r.vb, 0.4);
        EXPECT_EQ(r.wa, 0.3);
        EXPECT_EQ(r.wb, 0.6);
    }
}

TEST(MaterialMapping, CameraMappingGuardsTheDepth) {
    struct Case {
        Vector3 point;
        double perspective, u, v;
    };
    // centre (k, aspect, perspective) = (2, 0.5, p); the centre is not taken off.
    const Case cases[] = {
        {{1, 2, 4}, 1.0, 0.5 - 2 * 1 / 4.0, 0.5 - (2 * 2 / 4.0) * 0.5},
        {{1, 2, 4}, 0.0, 2 * 1 + 0.5, 2 * 2 * 0.5 + 0.5},
        {{1, 2, 0}, 1.0, 0.0, 0.0},
        {{1, 2, 1e-300}, 1.0, 0.0, 0.0},  // would throw the point to infinity
        {{1, 2, -1e-12}, 1.0, 0.0, 0.0},
        {{1, 2, 0}, 0.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        MaterialStackItem item = itemOf(kMappingCamera, kTilingNoneClip);
        item.applyCenter = Vector3{2, 0.5, c.perspective};
        const MappingRecord r = mapPoint(item, c.point);
        EXPECT_NEAR(r.ua, c.u, 1e-12) << c.point.z;
        EXPECT_NEAR(r.va, c.v, 1e-12) << c.point.z;
    }
}

TEST(MaterialMapping, TilingStyles) {
    struct Case {
        const char* what;
        int tiling;
        double tx, x;  // PlanarZ with width 10: u = x / 10 + 0.5
        bool wrap;
        double u;
    };
    const Case cases[] = {
        {"repeat 1x1 clamps, not wraps", kTilingRepeat, 1.0, 8.0, true, 1.0},
        {"repeat 2x1 wraps", kTilingRepeat, 2.0, 8.0, true, 2.6 - 2.0},
        {"repeat 0 counts as 1", kTilingRepeat, 0.0, -8.0, true, 0.0},
        {"repeat, vertices unwrapped", kTilingRepeat, 2.0, 8.0, false, 2.6},
        {"mirror 1.25", kTilingMirror, 1.0, 7.5, true, 0.75},
        {"mirror -0.25", kTilingMirror, 1.0, -7.5, true, 0.25},
        {"mirror 2.25", kTilingMirror, 1.0, 17.5, true, 2.25 - 2.0},
        {"mirror unwrapped scales only", kTilingMirror, 3.0, 7.5, false, 3.75},
        {"none clamps", kTilingNone, 5.0, 8.0, true, 1.0},
        {"none unwrapped", kTilingNone, 5.0, 8.0, false, 1.3},
        {"none clip scales only", kTilingNoneClip, 2.0, 8.0, true, 2.6},
        {"unknown wraps", 9, 2.0, 8.0, true, 1.3 - 1.0},
        {"huge repeat ends on 1", kTilingRepeat, 1e308, 8.0, true, 1.0},
        {"overflowing repeat stays finite", kTilingRepeat, 1e308, 80.0, true, 0.0},
        {"overflowing mirror stays finite", kTilingMirror, 1e308, 80.0, true, 0.0},
        {"overflowing clip stays finite", kTilingNoneClip, 1e308, 80.0, true, 0.0},
    };
    for (const Case& c : cases) {
        const MappingRecord r =
            mapPoint(itemOf(kMappingPlanarZ, c.tiling, c.tx, 1.0), {c.x, 0, 0}, {0, 0, 1}, c.wrap);
        EXPECT_NEAR(r.ua, c.u, 1e-12) << c.what;
        EXPECT_TRUE(std::isfinite(r.ua) && std::isfinite(r.va)) << c.what;
    }
}

TEST(MaterialMapping, ExtremeInputsGiveFiniteCoordinatesForEveryStyleAndTiling) {
    const double extremes[] = {0.0, 1e-300, -1e-300, 1e300, -1e300, kInf, -kInf, kNaN};
    for (int style = 0; style <= 16; ++style) {
        for (int tiling = 0; tiling <= 5; ++tiling) {
            for (double e : extremes) {
                MaterialStackItem item = itemOf(style, tiling, 3.0, 1e300);
                item.applyCenter = Vector3{1e300, 0.5, 1.0};
                item.applySpread = true;
                item.applyObjectMatrix = Matrix4::scaling(1e300, 1.0, 1.0);
                MappingRecord r;
                item.loadProjection(r);
                r.objectPoint = Vector3{e, 1.0, e};
                r.objectNormal = Vector3{e, e, 0.0};
                r.meshA = Vector3{e, -e, e};
                r.meshB = Vector3{1.0, e, 0.0};
                for (bool wrap : {false, true}) {
                    item.mapCoordinates(r, wrap);
                    for (double t : {r.ua, r.va, r.wa, r.ub, r.vb, r.wb})
                        ASSERT_TRUE(std::isfinite(t)) << style << " " << tiling << " " << e;
                    EXPECT_LE(r.ua, r.ub);
                    EXPECT_LE(r.va, r.vb);
                    if (wrap && tiling >= kTilingNone && tiling <= kTilingMirror) {
                        // The mirrored planar styles negate u after the wrap.
                        const bool mirrored =
                            style >= kMappingPlanarNX && style <= kMappingPlanarNZ;
                        EXPECT_GE(r.ua, mirrored ? -1.0 : 0.0);
                        EXPECT_LE(r.ub, mirrored ? 0.0 : 1.0);
                        EXPECT_GE(r.va, 0.0);
                        EXPECT_LE(r.vb, 1.0);
                    }
                }
            }
        }
    }
}

TEST(MaterialMapping, TextureTransformAndMirroredStyles) {
    NodeTransform t("trs", "xyz");
    t.setTranslate(25.0, 0.0, 0.0);
    MaterialStackItem item = itemOf(kMappingPlanarZ, kTilingNoneClip);
    item.setTransform(t);
    EXPECT_NEAR(mapPoint(item, {2.5, 0, 0}).ua, 0.75 - 0.25, 1e-12);
    // The mirrored style negates u before the transform.
    item.mappingStyle = kMappingPlanarNZ;
    EXPECT_NEAR(mapPoint(item, {2.5, 0, 0}).ua, -0.75 - 0.25, 1e-12);
}

// An item that says it keeps the mesh coordinates must map every vertex to its own coordinates
// (one that is not finite to 0) wherever it lies, as the object's projection then skips the
// mapping; the claim is checked against the mapping for every style and tiling.
TEST(MaterialMapping, AnItemKeepingMeshCoordinatesMapsEachToItself) {
    NodeTransform moved("trs", "xyz");
    moved.setTranslate(25.0, 0.0, 0.0);
    const double coordinates[] = {0.25, -0.0, -3.5, 7.75, 1.0, 1e30, kInf, -kInf, kNaN};
    int keeping = 0;
    for (int style = 0; style <= 16; ++style) {
        for (int tiling = 0; tiling <= 5; ++tiling) {
            for (double count : {1.0, 0.0, 2.0, -1.0}) {
                for (bool transformed : {false, true}) {
                    MaterialStackItem item =
                        itemOf(style, tiling, count, count == 2.0 ? 1.0 : count);
                    if (transformed) item.setTransform(moved);
                    if (!item.keepsMeshCoordinates()) continue;
                    ++keeping;
                    for (double c : coordinates) {
                        MappingRecord r;
                        item.loadProjection(r);
                        r.objectPoint = Vector3{c, 2.0, -c};
                        r.objectNormal = Vector3{0.0, c, 1.0};
                        r.meshA = Vector3{c, -c, 0.0};
                        r.meshB = r.meshA;
                        item.mapCoordinates(r, false);
                        const double u = std::isfinite(c) ? c : 0.0;
                        const double v = std::isfinite(c) ? -c : 0.0;
                        ASSERT_EQ(std::memcmp(&r.ua, &u, sizeof u), 0)
                            << style << " " << tiling << " " << count << " " << c;
                        ASSERT_EQ(std::memcmp(&r.va, &v, sizeof v), 0)
                            << style << " " << tiling << " " << count << " " << c;
                    }
                }
            }
        }
    }
    EXPECT_GT(keeping, 0);
    // The default letters' item keeps them; a repeat count, a projection or a transform does not.
    struct Claim {
        int style, tiling;
        double tx, ty;
        bool transformed, keeps;
    };
    const Claim claims[] = {
        {kMappingUV, kTilingRepeat, 1.0, 1.0, false, true},
        {kMappingUVP, kTilingNone, 3.0, 3.0, false, true},
        {kMappingUV, kTilingRepeat, 1.0, 2.0, false, false},
        {kMappingUV, kTilingMirror, 2.0, 1.0, false, false},
        {kMappingUV, kTilingRepeat, 1.0, 1.0, true, false},
        {kMappingPlanarZ, kTilingRepeat, 1.0, 1.0, false, false},
        {kMappingDrawing, kTilingNone, 1.0, 1.0, false, false},
        {kMappingUV, 0, 1.0, 1.0, false, false},
    };
    for (const Claim& c : claims) {
        MaterialStackItem item = itemOf(c.style, c.tiling, c.tx, c.ty);
        if (c.transformed) item.setTransform(moved);
        EXPECT_EQ(item.keepsMeshCoordinates(), c.keeps) << c.style << " " << c.tiling;
    }
}

TEST(MaterialMapping, ObjectVerticesMapThroughTheTopItem) {
    MaterialStack stack;
    MaterialStackItem& top = stack.appendItem();
    top.mappingStyle = kMappingPlanarZ;
    top.tilingX = 2.0;
    stack.fitTopItem(nullptr, 10.0, 20.0, Vector3{});
    MappingSample sample;
    sample.position = Vector3{8, 0, 0};
    sample.texCoord = Vector3{0.1, 0.2, 0};
    stack.loadTopApply(sample);
    stack.mapTopItem(sample, 0x4);
    // Vertices are not wrapped, so a face across the repeat keeps its run.
    EXPECT_NEAR(sample.mappedU, 2.6, 1e-12);
    EXPECT_NEAR(sample.mappedV, 0.5, 1e-12);

    top.mappingStyle = kMappingUV;
    stack.mapTopItem(sample, 0x1);
    EXPECT_NEAR(sample.mappedU, 0.2, 1e-7);  // the mesh coordinate, tiled
    EXPECT_NEAR(sample.mappedV, 0.2, 1e-7);
}

TEST(MaterialMapping, ProjectionSizeAndNames) {
    int w = -1, h = -1;
    const Box3 box{0, 10.9, 0, 20.5, 0, 30.2};
    mappingProjectionSize(kMappingSpherical, box, w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    mappingProjectionSize(kMappingCylindricalX, box, w, h);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 10);
    for (int style = 1; style <= 15; ++style)
        EXPECT_EQ(mappingStyleFromName(mappingStyleName(style)), style);
    for (int style = 1; style <= 4; ++style)
        EXPECT_EQ(tilingStyleFromName(tilingStyleName(style)), style);
}

// A material that shows the footprint it is shaded over: red = ua, green = va, blue = ub, alpha
// 1, or alpha 0.5 where ua is above 0.5. Single-threaded uses also record every footprint.
class FootprintMaterial : public Material {
  public:
    FootprintMaterial(Scene* scene, const char* name) : Material(scene, name) {
        registerCommands();
    }
    NameTable& commandTable() override {
        static NameTable table(kCommandTableBuckets);
        return table;
    }
    const char* className() const override { return "FootprintMaterial"; }
    void markWithDependencies() override { setMarked(1); }
    void collectShadingNeeds(ShadingNeeds& needs) const override { needs.flags |= 0x2; }
    float* shade(float result[4], ShadingRecord& record,
                 const ShadeOptions& options) const override {
        if (recording) calls.push_back({record.ua, record.va, record.ub, record.vb});
        shadedBy.fetch_or(1u << (omp_get_thread_num() % 32), std::memory_order_relaxed);
        if (costMicros > 0) {
            const auto until =
                std::chrono::steady_clock::now() + std::chrono::microseconds(costMicros);
            while (std::chrono::steady_clock::now() < until) {
            }
        }
        lastTextureMode = options.textureMode;
        result[0] = static_cast<float>(record.ua);
        result[1] = static_cast<float>(record.va);
        result[2] = static_cast<float>(record.ub);
        result[3] = record.ua > 0.5 ? 0.5f : 1.0f;
        return result;
    }

    struct Call {
        double ua, va, ub, vb;
    };
    bool recording = true;
    int costMicros = 0;  // a shading that takes this long, for work worth a thread team
    mutable std::atomic<unsigned> shadedBy{0};  // a bit for each OpenMP thread number that shaded
    mutable std::vector<Call> calls;
    mutable bool lastTextureMode = false;
};

class StackSampling : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        material = new FootprintMaterial(&scene, "probe");
        item.setMaterial(material->nameHandle());
    }

    // Samples the mesh footprint [u0, u1] x [v0, v1].
    std::vector<float> sampleMesh(double u0, double v0, double u1, double v1, bool meshOnly) {
        ShadingRecord record;
        record.meshA = Vector3{u0, v0, 0};
        record.meshB = Vector3{u1, v1, 0};
        float out[4] = {9, 9, 9, 9};
        item.sample(out, record, ShadeOptions{}, meshOnly);
        return {out[0], out[1], out[2], out[3]};
    }

    SceneX scene;
    FootprintMaterial* material = nullptr;
    MaterialStackItem item;
};

TEST_F(StackSampling, AFootprintAcrossASeamIsShadedOnBothSides) {
    // 0.8 to 1.2 splits at 1 into two halves of equal weight.
    const std::vector<float> c = sampleMesh(0.8, 0.25, 1.2, 0.25, true);
    ASSERT_EQ(material->calls.size(), 2u);
    EXPECT_DOUBLE_EQ(material->calls[0].ua, 0.8);
    EXPECT_DOUBLE_EQ(material->calls[0].ub, 1.0);
    EXPECT_DOUBLE_EQ(material->calls[1].ua, 1.0);
    EXPECT_DOUBLE_EQ(material->calls[1].ub, 1.2);
    EXPECT_NEAR(c[0], 0.5 * 0.8 + 0.5 * 1.0, 1e-6);
    EXPECT_NEAR(c[2], 0.5 * 1.0 + 0.5 * 1.2, 1e-6);
    EXPECT_TRUE(material->lastTextureMode);

    // Unequal sides weigh by their lengths; a run up from below 0 splits at 0.
    material->calls.clear();
    const std::vector<float> d = sampleMesh(-0.1, 0.25, 0.3, 0.25, true);
    ASSERT_EQ(material->calls.size(), 2u);
    EXPECT_NEAR(d[0], 0.25 * -0.1 + 0.75 * 0.0, 1e-6);

    // Seams both ways: four quarters weighted by area.
    material->calls.clear();
    const std::vector<float> e = sampleMesh(0.5, 0.9, 1.5, 1.1, true);
    ASSERT_EQ(material->calls.size(), 4u);
    EXPECT_NEAR(e[0], 0.5 * 0.5 + 0.5 * 1.0, 1e-6);
    EXPECT_NEAR(e[1], 0.5 * 0.9 + 0.5 * 1.0, 1e-6);

    // Inside one tile: one shade.
    material->calls.clear();
    sampleMesh(0.2, 0.2, 0.4, 0.3, true);
    EXPECT_EQ(material->calls.size(), 1u);
}

// Each side of a seam weighs by its own share of the footprint: lengths along the axis that has
// the seam (u or v), areas when both have one; red is the weighted ua, green va, blue ub.
TEST_F(StackSampling, SidesOfASeamWeighByTheirShare) {
    struct Case {
        const char* name;
        double u0, v0, u1, v1;
        float r, g, b;
    };
    const Case cases[] = {
        {"v seam only, 1 : 3", 0.2, 0.9, 0.4, 1.3, 0.2f, 0.975f, 0.4f},
        {"u seam only, 3 : 1", 0.7, 0.2, 1.1, 0.4, 0.775f, 0.2f, 1.025f},
        {"u seam at 0, 3 : 1", -0.3, 0.2, 0.1, 0.4, -0.225f, 0.2f, 0.025f},
        {"both seams, areas 1 : 2 : 1 : 2", 0.9, 0.6, 1.2, 1.4, 0.9666667f, 0.8f, 1.1333333f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> got = sampleMesh(c.u0, c.v0, c.u1, c.v1, true);
        EXPECT_NEAR(got[0], c.r, 1e-6);
        EXPECT_NEAR(got[1], c.g, 1e-6);
        EXPECT_NEAR(got[2], c.b, 1e-6);
    }
}

TEST_F(StackSampling, TilingOfTheFootprint) {
    // NoneClip: wholly right of 1 shows nothing, across 1 is clipped at 1.
    item.tilingStyle = kTilingNoneClip;
    const std::vector<float> none = sampleMesh(1.2, 0.3, 1.4, 0.4, true);
    EXPECT_EQ(none, (std::vector<float>{0, 0, 0, 0}));
    EXPECT_TRUE(material->calls.empty());
    sampleMesh(0.6, 0.3, 1.4, 0.4, true);
    ASSERT_FALSE(material->calls.empty());
    EXPECT_DOUBLE_EQ(material->calls.back().ub, 1.0);

    // None clamps into the tile.
    material->calls.clear();
    item.tilingStyle = kTilingNone;
    sampleMesh(-3.0, 0.3, -2.0, 0.4, true);
    ASSERT_EQ(material->calls.size(), 1u);
    EXPECT_EQ(material->calls[0].ua, 0.0);
    EXPECT_EQ(material->calls[0].ub, 0.0);

    // Mapped: a planar point at 2.6 repeats to 0.6.
    material->calls.clear();
    item.tilingStyle = kTilingRepeat;
    item.mappingStyle = kMappingPlanarZ;
    item.tilingX = 2.0;
    item.applyWidth = 10.0;
    ShadingRecord record;
    record.objectPoint = Vector3{8, 0, 0};
    float out[4];
    item.sample(out, record, ShadeOptions{}, false);
    ASSERT_EQ(material->calls.size(), 1u);
    EXPECT_NEAR(material->calls[0].ua, 0.6, 1e-12);
    EXPECT_EQ(record.inverseWidth, 0.1);
    EXPECT_FALSE(material->lastTextureMode);

    // No material: transparent black, no shade.
    material->calls.clear();
    MaterialStackItem bare;
    float nothing[4] = {1, 1, 1, 1};
    bare.sample(nothing, record, ShadeOptions{}, false);
    EXPECT_EQ(nothing[3], 0.0f);
}

TEST_F(StackSampling, NeedsOfProjectedStyles) {
    for (int style = 1; style <= 15; ++style) {
        item.mappingStyle = style;
        ShadingNeeds needs;
        item.collectShadingNeeds(needs);
        EXPECT_EQ(needs.flags, style >= 3 ? 0x8 | 0x2 : 0x2) << style;
    }
    MaterialStackItem bare;
    bare.mappingStyle = kMappingCubic;
    ShadingNeeds needs;
    bare.collectShadingNeeds(needs);
    EXPECT_EQ(needs.flags, 0);
}

// A texture whose shading costs milliseconds is shared out between threads, a cheap one is made
// on the calling thread alone (no team to spin idle afterwards): the pixels are the same.
TEST_F(StackSampling, RenderingToPixelsIsTheSameOnAnyNumberOfThreads) {
    material->recording = false;
    const int w = 33, h = 17;
    std::vector<unsigned char> one(w * h * 4), many(w * h * 4), cheap(w * h * 4);
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    const bool seeThrough = item.renderToPixels(w, h, 0, one.data());
    omp_set_num_threads(8);
    material->costMicros = 50;
    item.renderToPixels(w, h, 0, many.data());
    material->costMicros = 0;
    material->shadedBy = 0;
    item.renderToPixels(w, h, 0, cheap.data());
    EXPECT_EQ(material->shadedBy.load(), 1u);
    omp_set_num_threads(threads);
    EXPECT_EQ(one, many);
    EXPECT_EQ(one, cheap);
    EXPECT_TRUE(seeThrough);  // the right half has alpha 0.5
    // Corners: red follows u, green v (x 256, truncated, at most 255).
    EXPECT_EQ(one[0], 0);
    EXPECT_EQ(one[1], 0);
    EXPECT_EQ(one[3], 255);
    const size_t last = (static_cast<size_t>(h - 1) * w + (w - 1)) * 4;
    EXPECT_EQ(one[last + 1], 255);
    EXPECT_EQ(one[last + 3], 128);
    // Straight colour: red 1 stored un-premultiplied under alpha 0.5 is clamped to 255.
    EXPECT_EQ(one[last], 255);
}

}  // namespace material_mapping_test
