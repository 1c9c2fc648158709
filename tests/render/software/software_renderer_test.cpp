#include "render/software/software_renderer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/global_settings.h"
#include "platform/processors.h"
#include "render/gl/gl_shadow_map.h"
#include "render/images/raster_image.h"
#include "render/software/software_ray_tracing.h"
#include "render/software/software_shadow_map.h"
#include "render/software/triangle_interpolant.h"
#include "scene/output_port.h"
#include "scene/progress.h"
#include "scene/render_view.h"
#include "software_test_support.h"
#include "tests/support/started_program.h"

namespace {

using software_test_support::makeGrid;
using software_test_support::Studio;

SoftwareRenderOptions optionsFor(const char* camera, int threads) {
    SoftwareRenderOptions o;
    o.cameraName = camera;
    o.threads = threads;
    return o;
}

TEST(SoftwareFrame, AbsoluteRedOverTheUpperHalf) {
    Studio studio;
    MaterialX* red = studio.addMaterial("red", kStyleAbsolute, 1.0f, 0.0f, 0.0f);
    studio.addObject("top", makeGrid(-60.0, 0.0, 60.0, 60.0, 0.0, 3, 2), red);
    RasterImage image(64, 64, RasterImage::kFloat);
    RenderView view;
    ASSERT_EQ(renderSoftwareFrame(image, studio.scene, view, optionsFor("cam", 2)), 0);
    for (int row = 0; row < 64; ++row) {
        for (int x = 0; x < 64; x += 9) {
            float rgba[4];
            image.getPixel(x, row, rgba);
            if (row < 32) {
                EXPECT_FLOAT_EQ(rgba[0], 1.0f) << row;
                EXPECT_FLOAT_EQ(rgba[1], 0.0f) << row;
                EXPECT_FLOAT_EQ(rgba[2], 0.0f) << row;
                EXPECT_FLOAT_EQ(rgba[3], 1.0f) << row;
            } else {
                EXPECT_FLOAT_EQ(rgba[3], 0.0f) << row;
            }
        }
    }
}

TEST(SoftwareFrame, RayTracedAbsoluteRedOverTheUpperHalf) {
    started_program::start();
    Studio studio;
    MaterialX* red = studio.addMaterial("red", kStyleAbsolute, 1.0f, 0.0f, 0.0f);
    studio.addObject("top", makeGrid(-60.0, 0.0, 60.0, 60.0, 0.0, 3, 2), red);
    RasterImage image(64, 64, RasterImage::kFloat);
    RenderView view;
    SoftwareRenderOptions options = optionsFor("cam", 2);
    options.renderType = 3;
    const int status = renderSoftwareFrame(image, studio.scene, view, options);
    ASSERT_EQ(status, 0);
    for (int row = 0; row < 64; row += 3) {
        for (int x = 0; x < 64; x += 9) {
            float rgba[4];
            image.getPixel(x, row, rgba);
            if (row < 32) {
                EXPECT_FLOAT_EQ(rgba[0], 1.0f) << row;
                EXPECT_FLOAT_EQ(rgba[3], 1.0f) << row;
            } else {
                EXPECT_FLOAT_EQ(rgba[3], 0.0f) << row;
            }
        }
    }
}

TEST(SoftwareFrame, DefaultMaterialUnderOneAmbientLight) {
    Studio studio;
    // The scene's "defaultMtl": a new material is 0.8 grey Standard.
    new MaterialX(&studio.scene, "defaultMtl");
    studio.addObject("all", makeGrid(-60.0, -60.0, 60.0, 60.0, 0.0, 4, 4), nullptr);
    RasterImage image(16, 16, RasterImage::kByte);
    RenderView view;
    ASSERT_EQ(renderSoftwareFrame(image, studio.scene, view, optionsFor("cam", 1)), 0);
    const uint8_t* p = image.pixels();
    for (int i = 0; i < 16 * 16; ++i) {
        EXPECT_NEAR(p[i * 4 + 0], 204, 1) << i;
        EXPECT_NEAR(p[i * 4 + 1], 204, 1) << i;
        EXPECT_NEAR(p[i * 4 + 2], 204, 1) << i;
        EXPECT_EQ(p[i * 4 + 3], 255) << i;
    }
}

TEST(SoftwareFrame, ShadowMapsMarkTheObjectsOfAbsoluteMaterials) {
    // Once a light has its shadow map, every object whose part stacks show an Absolute material
    // is marked for the rasteriser's next gathering, which takes the mark off again. The ray
    // tracer gathers no fragments, so after its frame the marks are still there to see.
    started_program::start();
    struct Case {
        const char* what;
        std::vector<int> partStyles;
        bool shadows;
        bool marked;
    };
    const Case cases[] = {
        {"Absolute on the first part", {kStyleAbsolute}, true, true},
        {"Absolute on a later part", {kStyleStandard, kStyleStandard, kStyleAbsolute}, true, true},
        {"no Absolute material", {kStyleStandard, kStyleMatte}, true, false},
        {"no shadows, no map", {kStyleAbsolute}, false, false},
    };
    for (const Case& c : cases) {
        Studio studio;
        ObjectP* object = studio.addObject("plate", makeGrid(-50, -50, 50, 50, 0.0, 2, 2), nullptr);
        for (size_t part = 0; part < c.partStyles.size(); ++part) {
            MaterialX* m = studio.addMaterial(("m" + std::to_string(part)).c_str(),
                                              c.partStyles[part], 1.0f, 0.0f, 0.0f);
            object->materialStackSet(true).append(MaterialStack::ofMaterial(m));
        }
        auto* sun = new LightX(&studio.scene, "sun");
        sun->setType(1);
        sun->setCastsShadow(true);
        RasterImage image(16, 16, RasterImage::kFloat);
        RenderView view;
        SoftwareRenderOptions options = optionsFor("cam", 2);
        options.renderType = 3;
        options.renderShadows = c.shadows;
        ASSERT_EQ(renderSoftwareFrame(image, studio.scene, view, options), 0) << c.what;
        EXPECT_EQ(object->displayRebuildRequested(), c.marked) << c.what;

        // The fragment renderer's gathering takes the mark and makes the display geometry
        // afresh.
        if (!c.marked) continue;
        OutputPort* display = object->findPort("RenderDisplayGeometry");
        ASSERT_NE(display, nullptr);
        object->displayGeometry(kQualityRender, nullptr);
        const uint64_t before = display->timestamp();
        options.renderType = 1;
        ASSERT_EQ(renderSoftwareFrame(image, studio.scene, view, options), 0) << c.what;
        EXPECT_GT(display->timestamp(), before) << c.what;
        EXPECT_FALSE(object->displayRebuildRequested()) << c.what;
        // Unmarked, the next gathering leaves the display geometry as it was.
        object->requestDisplayRebuild(false);
        const uint64_t after = display->timestamp();
        FragmentRasterizer r;
        RasterSettings raster;
        raster.width = raster.height = 8;
        r.setup(studio.scene, raster, RasterCamera::of(*studio.camera), false);
        EXPECT_EQ(display->timestamp(), after) << c.what;
    }
}

TEST(SoftwareFrame, FallbacksOfMaterialAndCamera) {
    Studio studio;
    // No stack and no "defaultMtl": mid grey. No camera of the name: the first camera.
    studio.addObject("all", makeGrid(-60.0, -60.0, 60.0, 60.0, 0.0, 1, 1), nullptr);
    RasterImage image(8, 8, RasterImage::kFloat);
    RenderView view;
    ASSERT_EQ(renderSoftwareFrame(image, studio.scene, view, optionsFor("nope", 1)), 0);
    float rgba[4];
    image.getPixel(3, 3, rgba);
    EXPECT_FLOAT_EQ(rgba[0], 0.5f);
    EXPECT_FLOAT_EQ(rgba[3], 1.0f);
    // The ray tracer is part of the renderer: a ray-traced frame renders, with the same
    // fallbacks, into a frame that holds nothing yet.
    RasterImage traced(8, 8, RasterImage::kFloat);
    SoftwareRenderOptions tracedOptions = optionsFor("nope", 1);
    tracedOptions.renderType = 3;
    ASSERT_EQ(renderSoftwareFrame(traced, studio.scene, view, tracedOptions), 0);
    traced.getPixel(3, 3, rgba);
    EXPECT_FLOAT_EQ(rgba[0], 0.5f);
    EXPECT_FLOAT_EQ(rgba[3], 1.0f);
}

TEST(SoftwareFrame, RayTracedObjectsWithoutMaterialsShowTheDefaultMaterial) {
    // An object without a material stack shows the scene's "defaultMtl" (a new material is 0.8
    // grey Standard) in both renderers.
    Studio studio;
    new MaterialX(&studio.scene, "defaultMtl");
    studio.addObject("all", makeGrid(-60.0, -60.0, 60.0, 60.0, 0.0, 4, 4), nullptr);
    RenderView view;
    for (int type : {1, 3}) {
        RasterImage image(16, 16, RasterImage::kFloat);
        SoftwareRenderOptions options = optionsFor("cam", 1);
        options.renderType = type;
        ASSERT_EQ(renderSoftwareFrame(image, studio.scene, view, options), 0) << type;
        float rgba[4];
        image.getPixel(8, 8, rgba);
        EXPECT_NEAR(rgba[0], 0.8f, 0.01f) << type;
        EXPECT_FLOAT_EQ(rgba[3], 1.0f) << type;
    }
}

TEST(SoftwareFrame, TransparentLayerShowsWhatLiesBehind) {
    Studio studio;
    MaterialX* red = studio.addMaterial("red", kStyleAbsolute, 1.0f, 0.0f, 0.0f);
    MaterialX* blue = studio.addMaterial("blue", kStyleAbsolute, 0.0f, 0.0f, 1.0f);
    studio.addObject("back", makeGrid(-60.0, -60.0, 60.0, 60.0, 0.0, 2, 2), blue);
    ObjectP* front = studio.addObject("front", makeGrid(-60.0, -60.0, 0.0, 60.0, 10.0, 2, 2), red);
    front->setOpacity(0.25);
    RasterImage image(32, 32, RasterImage::kFloat);
    RenderView view;
    ASSERT_EQ(renderSoftwareFrame(image, studio.scene, view, optionsFor("cam", 2)), 0);
    float left[4];
    float right[4];
    image.getPixel(4, 10, left);
    image.getPixel(28, 10, right);
    // A quarter of red over blue (premultiplied).
    EXPECT_NEAR(left[0], 0.25f, 1e-6);
    EXPECT_NEAR(left[2], 0.75f, 1e-6);
    EXPECT_NEAR(left[3], 1.0f, 1e-6);
    EXPECT_FLOAT_EQ(right[2], 1.0f);
    EXPECT_FLOAT_EQ(right[0], 0.0f);
}

TEST(SoftwareFrame, MatteCutsAHoleAndMarksTheMask) {
    Studio studio;
    MaterialX* blue = studio.addMaterial("blue", kStyleAbsolute, 0.0f, 0.0f, 1.0f);
    MaterialX* matte = studio.addMaterial("matte", kStyleMatte, 1.0f, 1.0f, 1.0f);
    studio.addObject("back", makeGrid(-60, -60, 60, 60, 0.0, 1, 1), blue);
    studio.addObject("hole", makeGrid(-60, -60, 0, 60, 10.0, 1, 1), matte);
    RasterImage image(16, 16, RasterImage::kFloat);
    image.createAuxValues();
    RenderView view;
    ASSERT_EQ(renderSoftwareFrame(image, studio.scene, view, optionsFor("cam", 2)), 0);
    float left[4];
    float right[4];
    image.getPixel(3, 8, left);
    image.getPixel(12, 8, right);
    EXPECT_EQ(left[3], 0.0f);  // the matte shows nothing, and hides what lies behind
    EXPECT_EQ(left[2], 0.0f);
    EXPECT_EQ(right[2], 1.0f);
    EXPECT_EQ(image.auxValues()[8 * 16 + 3], 1.0);
    EXPECT_EQ(image.auxValues()[8 * 16 + 12], 0.0);
}

TEST(SoftwareFrame, FadedFragmentHidesTheOtherFragmentsOfItsParent) {
    Studio studio;
    MaterialX* red = studio.addMaterial("red", kStyleAbsolute, 1.0f, 0.0f, 0.0f);
    MaterialX* blue = studio.addMaterial("blue", kStyleAbsolute, 0.0f, 0.0f, 1.0f);
    ObjectP* whole = studio.addObject("whole", makeGrid(-60, -60, 60, 60, 0.0, 1, 1), nullptr);
    whole->setFlag(ObjectFlags::hasFragments | ObjectFlags::fragmentsShown, true);
    ObjectP* near = studio.addObject("near", makeGrid(-60, -60, 0, 60, 10.0, 1, 1), red);
    ObjectP* far = studio.addObject("far", makeGrid(-60, -60, 60, 60, 0.0, 1, 1), blue);
    for (ObjectP* piece : {near, far}) {
        piece->setFlag(ObjectFlags::isFragment, true);
        piece->setParentByName("whole");
        piece->setOpacity(0.5);
    }
    ASSERT_FALSE(whole->isDrawn());
    ASSERT_TRUE(near->isDrawn());
    RasterImage image(16, 16, RasterImage::kFloat);
    RenderView view;
    ASSERT_EQ(renderSoftwareFrame(image, studio.scene, view, optionsFor("cam", 2)), 0);
    float left[4];
    float right[4];
    image.getPixel(3, 8, left);
    image.getPixel(12, 8, right);
    // Left: only the nearer fragment, faded; the farther one of the same parent is hidden.
    EXPECT_FLOAT_EQ(left[0], 0.5f);
    EXPECT_FLOAT_EQ(left[2], 0.0f);
    EXPECT_FLOAT_EQ(left[3], 0.5f);
    EXPECT_FLOAT_EQ(right[2], 0.5f);
    EXPECT_FLOAT_EQ(right[3], 0.5f);
}

// A scene with depth, a half-faded layer, a perspective camera and anti-aliasing, rendered on
// the given number of threads.
std::vector<float> renderBusyScene(int threads) {
    Studio studio;
    studio.camera->setProjection(CameraProjection::perspective);
    studio.camera->setEye(Vector3{20.0, 30.0, 120.0});
    new MaterialX(&studio.scene, "defaultMtl");
    MaterialX* red = studio.addMaterial("red", kStyleStandard, 1.0f, 0.2f, 0.1f);
    auto* sun = new LightX(&studio.scene, "sun");
    sun->setType(1);
    sun->setIntensity(0.7);
    studio.addObject("floor", makeGrid(-80, -80, 80, 80, -10.0, 17, 13), nullptr);
    ObjectP* glass = studio.addObject("glass", makeGrid(-30, -40, 35, 25, 15.0, 9, 7), red);
    glass->setOpacity(0.6);
    glass->localTransform().setRotate(20.0, 35.0, 0.0);
    RasterImage image(160, 120, RasterImage::kFloat);
    RenderView view;
    SoftwareRenderOptions options = optionsFor("cam", threads);
    options.antiAliasLevel = 3;
    EXPECT_EQ(renderSoftwareFrame(image, studio.scene, view, options), 0);
    std::vector<float> pixels(160 * 120 * 4);
    std::memcpy(pixels.data(), image.pixels(), pixels.size() * sizeof(float));
    return pixels;
}

TEST(SoftwareFrame, OneAndEightThreadsGiveTheSameImage) {
    const std::vector<float> one = renderBusyScene(1);
    const std::vector<float> eight = renderBusyScene(8);
    ASSERT_EQ(one.size(), eight.size());
    EXPECT_EQ(std::memcmp(one.data(), eight.data(), one.size() * sizeof(float)), 0);
    int covered = 0;
    for (size_t i = 3; i < one.size(); i += 4)
        covered += one[i] > 0.0f ? 1 : 0;
    EXPECT_GT(covered, 1000);
}

TEST(SoftwareFrame, AbortStopsTheFrameAndDetachesMaps) {
    Studio studio;
    studio.addObject("all", makeGrid(-60.0, -60.0, 60.0, 60.0, 0.0, 1, 1), nullptr);
    auto* sun = new LightX(&studio.scene, "sun");
    sun->setType(1);
    sun->setCastsShadow(true);
    // Raises the abort flag at the first report.
    struct AbortAtOnce : ProgressWatcher {
        void progressed(int, int) override { setProgressAbort(true, 0); }
    } abortAtOnce;
    RasterImage image(8, 8, RasterImage::kFloat);
    RenderView view;
    int status = 0;
    {
        ProgressWatch watch(&abortAtOnce);
        status = renderSoftwareFrame(image, studio.scene, view, optionsFor("cam", 2));
    }
    setProgressAbort(false, 0);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(sun->shadowMap(), nullptr);
    float rgba[4];
    image.getPixel(4, 4, rgba);
    EXPECT_EQ(rgba[3], 0.0f);  // nothing was written
}

TEST(SoftwareFrame, OptionsFromTheView) {
    RenderView view;
    view.renderType = 3;
    view.cameraName = "side";
    view.antiAliasLevel = 5;
    view.shadowMapSize = 2048;
    view.ambientOcclusion = 2;
    view.isFinalRender = 1;
    const SoftwareRenderOptions o = softwareOptionsFromView(view);
    EXPECT_EQ(o.renderType, 3);
    EXPECT_EQ(o.cameraName, "side");
    EXPECT_EQ(o.antiAliasLevel, 5);
    EXPECT_EQ(o.shadowMapSize, 2048);
    EXPECT_EQ(o.ambientOcclusion, 2);
    EXPECT_TRUE(o.finalQuality);
}

// --- triangle interpolation ---

// One triangle P (0,0,0), Q (2,0,0), R (0,4,0) with texture coordinates (0,0), (1,0), (0,1)
// and per-vertex values 10, 20, 30, placed as given.
struct OneTriangle {
    explicit OneTriangle(bool withNormals, bool withValues, bool back) {
        mesh.addPackedVertex(0, 0, 0, 0, 0, 0, 0, 1);
        mesh.addPackedVertex(2, 0, 0, 1, 0, 0, 0, 1);
        mesh.addPackedVertex(0, 4, 0, 0, 1, 0.6f, 0, 0.8f);
        const int tri[3] = {0, 1, 2};
        mesh.appendPolygon(3, tri, 0, 0, 0);
        mesh.setFlags(PackedObjDB::kHasTexCoords | (withNormals ? PackedObjDB::kHasNormals : 0u));
        if (withValues) {
            mesh.vertexValues().append(10.0);
            mesh.vertexValues().append(20.0);
            mesh.vertexValues().append(30.0);
        }
        object.mesh = &mesh;
        object.world = Matrix4::translationMatrix(1.0, 2.0, 3.0);
        object.faceStacks.assign(1, nullptr);
        object.faceBack.assign(1, back ? 1 : 0);
    }
    PackedObjDB mesh;
    RasterObject object;
};

void expectVector(const Vector3& got, const Vector3& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-6) << what;
    EXPECT_NEAR(got.y, want.y, 1e-6) << what;
    EXPECT_NEAR(got.z, want.z, 1e-6) << what;
}

TEST(TriangleInterpolant, BlendsAttributesAtTheWeights) {
    struct Case {
        const char* what;
        double u, v;
        Vector3 position;  // world
        double scalar;
    };
    const Case cases[] = {
        {"first vertex", 1.0, 0.0, {1, 2, 3}, 10.0},
        {"second vertex", 0.0, 1.0, {3, 2, 3}, 20.0},
        {"third vertex", 0.0, 0.0, {1, 6, 3}, 30.0},
        {"middle", 0.25, 0.25, {1.5, 4, 3}, 22.5},
    };
    OneTriangle t(true, true, false);
    TriangleInterpolant ti;
    ASSERT_TRUE(ti.prepare(t.object, 0, 0, TriangleInterpolant::kTexCoords));
    const double corners[4] = {0, 0, 0, 0};
    for (const Case& c : cases) {
        SurfaceSample s;
        ti.evaluate(s, c.u, c.v, corners, corners);
        expectVector(s.position, c.position, c.what);
        EXPECT_NEAR(s.scalar, c.scalar, 1e-5) << c.what;
    }
    SurfaceSample s;
    ti.evaluate(s, 0.0, 0.0, corners, corners);
    expectVector(s.normal, {0.6, 0, 0.8}, "the third vertex's normal");
}

TEST(TriangleInterpolant, FaceNormalsFootprintAndMissingValues) {
    const double cu[4] = {1.0, 0.0, 0.0, 0.5};
    const double cv[4] = {0.0, 1.0, 0.0, 0.5};
    {
        OneTriangle t(false, false, false);
        TriangleInterpolant ti;
        ASSERT_TRUE(ti.prepare(t.object, 0, 0, TriangleInterpolant::kTexCoords));
        SurfaceSample s;
        ti.evaluate(s, 0.3, 0.3, cu, cv);
        expectVector(s.normal, {0, 0, 1}, "face normal");
        EXPECT_EQ(s.scalar, -1.0);
        // Texture coordinates alone: the box is the point at the first corner (vertex P).
        EXPECT_EQ(s.uMin, 0.0);
        EXPECT_EQ(s.uMax, 0.0);
        EXPECT_EQ(s.vMin, 0.0);
        EXPECT_EQ(s.vMax, 0.0);
    }
    {
        OneTriangle t(false, false, true);
        TriangleInterpolant ti;
        ASSERT_TRUE(ti.prepare(t.object, 0, 0,
                               TriangleInterpolant::kTexCoords | TriangleInterpolant::kFootprint));
        SurfaceSample s;
        ti.evaluate(s, 0.3, 0.3, cu, cv);
        expectVector(s.normal, {0, 0, -1}, "back-facing face normal");
        EXPECT_EQ(s.backFacing, 1);
        // The footprint spans the four corners: (0,0), (1,0), (0,1), (0.5,0.5).
        EXPECT_EQ(s.uMin, 0.0);
        EXPECT_EQ(s.uMax, 1.0);
        EXPECT_EQ(s.vMin, 0.0);
        EXPECT_EQ(s.vMax, 1.0);
        expectVector(s.cornerPositions[1], {3, 2, 3}, "corner at Q");
    }
    {
        OneTriangle t(false, false, false);
        TriangleInterpolant ti;
        ASSERT_TRUE(ti.prepare(t.object, 0, 0, 0));
        SurfaceSample s;
        ti.evaluate(s, 0.3, 0.3, cu, cv);
        EXPECT_EQ(s.uMax, 0.0);
        EXPECT_EQ(s.vMax, 0.0);
        EXPECT_FALSE(ti.prepare(t.object, 1, 0, 0));
        EXPECT_FALSE(ti.prepare(t.object, 0, 1, 0));
    }
}

// --- shadow maps ---

TEST(SoftwareShadowMap, OnlyDirectionalAndSpotLightsGetMaps) {
    Studio studio;
    studio.addObject("floor", makeGrid(-50, -50, 50, 50, 0.0, 2, 2), nullptr);
    ShadowPassSettings settings;
    settings.size = 64;
    const int types[4] = {0, 1, 2, 3};
    const bool mapped[4] = {false, true, true, false};
    for (int k = 0; k < 4; ++k) {
        auto* light = new LightX(&studio.scene, ("l" + std::to_string(k)).c_str());
        light->setType(types[k]);
        EXPECT_EQ(buildSoftwareShadowMap(studio.scene, *light, settings) != nullptr, mapped[k])
            << types[k];
    }
}

TEST(SoftwareShadowMap, FilterWidthsFromSoftness) {
    Studio studio;
    auto* light = new LightX(&studio.scene, "sun");
    light->setType(1);
    struct Case {
        int softness;
        int maxSize;
        bool odd;
        int width;
    };
    const Case cases[] = {{1, -1, false, 1}, {1, -1, true, 1},   {4, -1, false, 7},
                          {4, -1, true, 3},  {8, -1, false, 15}, {8, 11, false, 11},
                          {8, -1, true, 7}};
    for (const Case& c : cases) {
        light->setShadowSoftness(c.softness);
        SoftwareShadowMap map(*light, 8, 8, c.maxSize, c.odd);
        EXPECT_EQ(map.filterSize(), c.width) << c.softness << " " << c.odd;
        double sum = 0.0;
        for (float w : map.filter())
            sum += w;
        EXPECT_NEAR(sum, 1.0, 1e-6);
    }
}

// Both renderers blur a shadow alike: the OpenGL map of the same light holds the same filter.
TEST(SoftwareShadowMap, FilterEqualsTheOpenGLMaps) {
    Studio studio;
    auto* light = new LightX(&studio.scene, "sun");
    light->setType(1);
    studio.addObject("floor", makeGrid(-50, -50, 50, 50, 0, 1, 1), nullptr);
    for (int softness : {1, 2, 3, 6, 9}) {
        for (const bool odd : {false, true}) {
            light->setShadowSoftness(softness);
            SoftwareShadowMap software(*light, 8, 8, 11, odd);
            GLShadowMap gl;
            ASSERT_TRUE(gl.build(*light, 11, odd));
            EXPECT_EQ(software.filterSize(), gl.filterSize) << softness << " " << odd;
            EXPECT_EQ(software.filter(), gl.filter) << softness << " " << odd;
        }
    }
}

TEST(SoftwareShadowMap, DepthsBetweenSurfacesAndTransparency) {
    // A directional light straight down -z (its default placement) over a plate and, 5 units
    // above its left half, a second one.
    struct Case {
        const char* what;
        bool transparency;
        double nearOpacity;
        bool transparentPixels;
    };
    const Case cases[] = {
        {"opaque", false, 1.0, false},
        {"with transparency", true, 1.0, false},
        {"half transparent plate", true, 0.5, true},
    };
    for (const Case& c : cases) {
        Studio studio;
        new MaterialX(&studio.scene, "defaultMtl");
        studio.addObject("low", makeGrid(-50, -50, 50, 50, 0.0, 2, 2), nullptr);
        ObjectP* high = studio.addObject("high", makeGrid(-50, -50, 0, 50, 5.0, 2, 2), nullptr);
        high->setOpacity(c.nearOpacity);
        auto* light = new LightX(&studio.scene, "sun");
        light->setType(1);
        light->setShadowSoftness(1);
        ShadowPassSettings settings;
        settings.size = 32;
        settings.transparency = c.transparency;
        settings.threads = 3;
        std::unique_ptr<SoftwareShadowMap> map =
            buildSoftwareShadowMap(studio.scene, *light, settings);
        ASSERT_NE(map, nullptr) << c.what;
        // The box spans x -50..50 and z 0..5 as seen from the light: the upper plate covers
        // the left half of the map.
        const float both = map->depthAt(8, 16);
        const float one = map->depthAt(24, 16);
        const double e = 0.05 * 5.0;
        // Depths from the shadow camera: the upper plate at e, the lower one at 5 + e.
        EXPECT_NEAR(both, (e + 5.0 + e) / 2.0, 1e-4) << c.what;
        if (c.transparency) {
            EXPECT_NEAR(one, 5.0 + e + 1.0, 1e-4) << c.what;
        } else {
            EXPECT_EQ(one, 0.0f) << c.what;
        }
        EXPECT_EQ(map->hasTransparentPixels(), c.transparentPixels) << c.what;
        if (c.transparentPixels) {
            EXPECT_NEAR(map->alphaAt(8, 16), 0.5f, 1e-5) << c.what;
        }
        // A point under the upper plate is shadowed, one under nothing but itself is lit.
        EXPECT_LT(map->lookup(8, 16, 5.0 + e), 1.0) << c.what;
        EXPECT_EQ(map->lookup(8, 16, e), 1.0) << c.what;
    }
}

TEST(SoftwareShadowMap, LightsFindTheirShadowsInTheMap) {
    // A plate at z = 0 and a smaller one above its centre; each light shines down -z from
    // above. The light's own shadow test, reading the map, finds the point under the upper
    // plate shadowed and a point beside it lit.
    struct Case {
        const char* what;
        int type;
    };
    const Case cases[] = {{"directional", 1}, {"spot", 2}};
    for (const Case& c : cases) {
        Studio studio;
        studio.addObject("low", makeGrid(-50, -50, 50, 50, 0.0, 4, 4), nullptr);
        studio.addObject("high", makeGrid(-10, -10, 10, 10, 20.0, 2, 2), nullptr);
        auto* light = new LightX(&studio.scene, "light");
        light->setType(c.type);
        light->setCastsShadow(true);
        light->setShadowSoftness(1);
        light->setShadowDarkness(1.0);
        light->setAngles(0, 40.0, 45.0);
        light->localTransform().setTranslate(0.0, 0.0, 200.0);
        light->updateDirection();
        ShadowPassSettings settings;
        settings.size = 256;
        std::unique_ptr<SoftwareShadowMap> map =
            buildSoftwareShadowMap(studio.scene, *light, settings);
        ASSERT_NE(map, nullptr) << c.what;
        const bool before = RenderShadows;
        const bool rays = RayTraceShadows;
        RenderShadows = true;
        RayTraceShadows = false;
        light->setShadowMap(map.get());
        const Vector3 up{0.0, 0.0, 1.0};
        const float under = light->shadowFactor(Vector3{2.0, -3.0, 0.0}, up);
        const float beside = light->shadowFactor(Vector3{30.0, 25.0, 0.0}, up);
        const float top = light->shadowFactor(Vector3{2.0, -3.0, 20.0}, up);
        light->setShadowMap(nullptr);
        RenderShadows = before;
        RayTraceShadows = rays;
        EXPECT_LT(under, 0.01f) << c.what;
        EXPECT_EQ(beside, 1.0f) << c.what;
        EXPECT_EQ(top, 1.0f) << c.what;  // a surface does not shadow itself
    }
}

TEST(SoftwareShadowMap, ShadowsDarkenTheFrame) {
    Studio studio;
    new MaterialX(&studio.scene, "defaultMtl");
    studio.ambient->setIntensity(0.0);
    studio.addObject("low", makeGrid(-50, -50, 50, 50, 0.0, 2, 2), nullptr);
    studio.addObject("high", makeGrid(-10, -10, 10, 10, 20.0, 2, 2), nullptr);
    auto* sun = new LightX(&studio.scene, "sun");
    sun->setType(1);
    sun->setCastsShadow(true);
    sun->setShadowSoftness(1);
    sun->setShadowDarkness(1.0);
    // Tilted, so the upper plate's shadow falls beside it on the lower one.
    sun->localTransform().setRotate(35.0, 0.0, 0.0);
    const bool before = RenderShadows;
    RenderShadows = true;
    RasterImage image(50, 50, RasterImage::kFloat);
    RenderView view;
    const int status = renderSoftwareFrame(image, studio.scene, view, optionsFor("cam", 4));
    RenderShadows = before;
    ASSERT_EQ(status, 0);
    EXPECT_EQ(sun->shadowMap(), nullptr);  // detached after the frame
    int dark = 0;
    int lit = 0;
    for (int row = 0; row < 50; ++row) {
        for (int x = 0; x < 50; ++x) {
            float rgba[4];
            image.getPixel(x, row, rgba);
            dark += rgba[0] < 0.05f ? 1 : 0;
            lit += rgba[0] > 0.3f ? 1 : 0;
        }
    }
    // The shadow is about as large as the upper plate (a 25th of the picture).
    EXPECT_GT(dark, 40);
    EXPECT_LT(dark, 200);
    EXPECT_GT(lit, 2000);
}

}  // namespace

namespace {

// A frame takes the threads it is given; otherwise no more than the processors other work leaves
// idle when it starts: on a machine whose every processor is busy, one, so that a frame is never
// slower than on one thread.
TEST(SoftwareFrame, ThreadsFollowTheIdleProcessors) {
    SoftwareRenderOptions options;
    options.threads = 3;
    EXPECT_EQ(softwareFrameThreads(options), 3);
    options.threads = 0;
    EXPECT_GE(softwareFrameThreads(options), 1);
    // Every processor busy (and one more), until the frame's count is taken.
    const int processors = plat::usableProcessorCount();
    std::atomic<bool> stop{false};
    std::vector<std::thread> busy;
    for (int i = 0; i <= processors; ++i)
        busy.emplace_back([&stop] {
            volatile uint64_t spins = 0;
            while (!stop.load(std::memory_order_relaxed))
                spins = spins + 1;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int threads = softwareFrameThreads(options);
    stop = true;
    for (std::thread& t : busy)
        t.join();
    EXPECT_EQ(threads, 1);
}

// The team that resolves a frame: never more threads than tiles, and a frame of a swatch's size
// stays on the calling thread (a woken thread spins longer than such a frame takes); a preview
// view's frame keeps every thread.
TEST(SoftwareFrame, TeamFollowsTheTilesAndTheFramesSize) {
    struct Case {
        int threads, tiles, width, height, level, team;
    } cases[] = {
        {8, 4, 50, 50, 1, 1},       // a material swatch
        {8, 8, 120, 120, 1, 1},     // the largest direction preview
        {8, 4, 50, 50, 3, 1},       // a swatch's samples at level 3 (22,500) are one thread's share
        {8, 8, 128, 256, 1, 2},     // two threads' shares
        {8, 23, 580, 358, 1, 8},    // a preview view keeps every thread
        {8, 1, 1920, 16, 1, 1},     // one tile
        {3, 68, 1920, 1080, 1, 3},  // the threads it is given
        {0, 4, 50, 50, 1, 1},       // never fewer than one
    };
    for (const Case& c : cases)
        EXPECT_EQ(softwareFrameTeam(c.threads, c.tiles, c.width, c.height, c.level), c.team)
            << c.width << " x " << c.height << " at level " << c.level << ", " << c.tiles
            << " tiles, " << c.threads << " threads";
}

}  // namespace
