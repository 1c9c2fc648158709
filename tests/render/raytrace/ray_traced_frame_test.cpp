#include "render/raytrace/ray_traced_frame.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <memory>
#include <vector>

#include "materials/material_channel_color.h"
#include "materials/material_services.h"
#include "materials/material_x.h"
#include "render/images/raster_image.h"
#include "scene/camera_x.h"
#include "tests/render/raytrace/ray_scene.h"
#include "tests/support/started_program.h"

namespace ray_traced_frame_test {

using namespace ray_scene;

// A quad in the plane z = 0 facing +z, from (x0, y0) to (x1, y1).
PackedObjDB quadZ(double x0, double y0, double x1, double y1) {
    PackedObjDB db;
    const double xs[4] = {x0, x1, x1, x0};
    const double ys[4] = {y0, y0, y1, y1};
    int idx[4];
    for (int k = 0; k < 4; ++k) {
        idx[k] = db.addPackedVertex(static_cast<float>(xs[k]), static_cast<float>(ys[k]), 0.0f,
                                    static_cast<float>(k == 1 || k == 2),
                                    static_cast<float>(k >= 2), 0.0f, 0.0f, 1.0f);
    }
    db.appendPolygon(4, idx, 0, 0, 0);
    db.setFlags(PackedObjDB::kHasTexCoords | PackedObjDB::kHasNormals);
    return db;
}

class RayTracedFrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        auto* camera = new CameraX(&scene, "cam");
        camera->setMode(CameraMode::lookAt);
        camera->setEye({0.0, 0.0, 10.0});
        camera->setTarget({0.0, 0.0, 0.0});
    }

    // An object covering the rectangle, shaded with an Absolute colour (when given).
    ObjectP* addQuad(const char* name, double x0, double y0, double x1, double y1,
                     const float* colour) {
        ObjectP* object = ObjectP::fromPackedGeometry(&scene, name, quadZ(x0, y0, x1, y1));
        if (colour != nullptr) {
            auto* material = new MaterialX(&scene, (std::string(name) + "Mtl").c_str());
            material->setMaterialStyle(kStyleAbsolute);
            material->colorChannel(0).setColor(colour[0], colour[1], colour[2], 1.0f);
            std::unique_ptr<PartMaterialStack> stack = makeSingleMaterialStack(material);
            object->setMaterialStack(0, stack.get(), true);
        }
        return object;
    }

    // Renders with the given settings and thread count; the image starts transparent black.
    std::vector<float> render(int width, int height, const RayTraceSettings& settings, int threads,
                              int64_t* rays = nullptr) {
        buildTrees(scene);
        RasterImage image(width, height, RasterImage::kFloat);
        const float clear[4] = {0, 0, 0, 0};
        image.fill(clear);
        omp_set_num_threads(threads);
        RayTraceStats stats;
        EXPECT_EQ(rayTraceFrame(image, scene, settings, &stats), 0);
        omp_set_num_threads(omp_get_num_procs());
        if (rays != nullptr) *rays = stats.primaryRays;
        const auto* px = reinterpret_cast<const float*>(image.pixels());
        return std::vector<float>(px, px + static_cast<size_t>(width) * height * 4);
    }

    SceneX scene;
};

TEST_F(RayTracedFrameTest, PrimaryRayCounts) {
    const int w = 24;
    const int h = 16;
    // A quad far larger than the view: every sample hits it, in one colour.
    addQuad("wall", -100, -100, 100, 100, nullptr);
    struct Case {
        int level;
        int64_t rays;
    };
    const Case cases[] = {{1, w * h},
                          {0, w * h},
                          {-3, w * h},
                          {3, (w + 1) * (h + 1)},
                          {5, (w + 1) * (h + 1)},
                          {2, (w + 1) * (h + 1)}};
    for (const Case& c : cases) {
        RayTraceSettings settings;
        settings.antiAliasLevel = c.level;
        int64_t rays = 0;
        render(w, h, settings, 4, &rays);
        EXPECT_EQ(rays, c.rays) << "level " << c.level;
    }
}

TEST_F(RayTracedFrameTest, EdgesAreRefinedWithThePatternsSamples) {
    const float red[4] = {1, 0, 0, 1};
    addQuad("left", -100, -100, 0.0, 100, red);
    const int w = 20;
    const int h = 10;
    RayTraceSettings one;
    const std::vector<float> plain = render(w, h, one, 1);
    // Without anti-aliasing: red where the pixel centre hits, untouched elsewhere.
    EXPECT_EQ(plain[0], 1.0f);
    EXPECT_EQ(plain[3], 1.0f);
    EXPECT_EQ(plain[(w - 1) * 4 + 3], 0.0f);

    RayTraceSettings three;
    three.antiAliasLevel = 3;
    int64_t rays = 0;
    const std::vector<float> smooth = render(w, h, three, 1, &rays);
    // Only the pixels whose corners straddle the edge get 7 new rays each (the pattern's corner
    // sample is reused): one column of h pixels, or two when the edge lies on a corner line.
    const int64_t corners = (w + 1) * (h + 1);
    EXPECT_TRUE(rays == corners + 7 * h || rays == corners + 14 * h) << rays;
    // The edge pixels carry partial alpha; full pixels stay opaque red.
    int partial = 0;
    for (int x = 0; x < w; ++x) {
        const float a = smooth[static_cast<size_t>(x) * 4 + 3];
        if (a > 0.0f && a < 1.0f) ++partial;
    }
    EXPECT_GE(partial, 1);
    EXPECT_EQ(smooth[0], 1.0f);
    EXPECT_EQ(smooth[3], 1.0f);
    EXPECT_EQ(smooth[(w - 1) * 4 + 3], 0.0f);
}

TEST_F(RayTracedFrameTest, AColourEdgeWithinOneObjectIsRefinedInEitherDirection) {
    // One object of two parts, red and blue, meeting along a line: every sample hits the same
    // object, so only the corners' colours tell the edge pixels, whichever corners they differ
    // in. Pixels whose four corners are alike take no new rays.
    const float red[4] = {1, 0, 0, 1};
    const float blue[4] = {0, 0, 1, 1};
    struct Case {
        const char* what;
        bool across;  // the edge runs across the picture (a row of pixels), else up it
        int pixels;   // of the row or column the edge passes
    };
    const int w = 20;
    const int h = 10;
    const Case cases[] = {{"an edge across the picture", true, w},
                          {"an edge up the picture", false, h}};
    for (const Case& c : cases) {
        SceneX own;
        auto* camera = new CameraX(&own, "cam");
        camera->setMode(CameraMode::lookAt);
        camera->setEye({0.0, 0.0, 10.0});
        camera->setTarget({0.0, 0.0, 0.0});
        PackedObjDB db;
        const double line = 0.3;  // off the corners' grid lines
        for (int part = 0; part < 2; ++part) {
            const double lo = part == 0 ? -100.0 : line;
            const double hi = part == 0 ? line : 100.0;
            const double xs[4] = {-100, 100, 100, -100};
            const double ys[4] = {lo, lo, hi, hi};
            int idx[4];
            for (int k = 0; k < 4; ++k) {
                const double x = c.across ? xs[k] : ys[k];
                const double y = c.across ? ys[k] : -xs[k];
                idx[k] = db.addPackedVertex(static_cast<float>(x), static_cast<float>(y), 0.0f,
                                            0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
            }
            if (!c.across) std::swap(idx[1], idx[3]);  // still facing +z
            db.appendPolygon(4, idx, part, part, 0);
        }
        db.setFlags(PackedObjDB::kHasTexCoords | PackedObjDB::kHasNormals);
        ObjectP* object = ObjectP::fromPackedGeometry(&own, "halves", db);
        for (int part = 0; part < 2; ++part) {
            auto* material = new MaterialX(&own, part == 0 ? "redMtl" : "blueMtl");
            material->setMaterialStyle(kStyleAbsolute);
            const float* colour = part == 0 ? red : blue;
            material->colorChannel(0).setColor(colour[0], colour[1], colour[2], 1.0f);
            std::unique_ptr<PartMaterialStack> stack = makeSingleMaterialStack(material);
            object->setMaterialStack(part, stack.get(), true);
        }
        buildTrees(own);
        RasterImage image(w, h, RasterImage::kFloat);
        const float clear[4] = {0, 0, 0, 0};
        image.fill(clear);
        RayTraceSettings three;
        three.antiAliasLevel = 3;
        RayTraceStats stats;
        ASSERT_EQ(rayTraceFrame(image, own, three, &stats), 0) << c.what;
        const int64_t corners = (w + 1) * (h + 1);
        EXPECT_EQ(stats.primaryRays, corners + 7 * c.pixels) << c.what;
        // The edge pixels mix the two colours; a pixel far from the edge keeps its own.
        int mixed = 0;
        const auto* px = reinterpret_cast<const float*>(image.pixels());
        for (int i = 0; i < w * h; ++i) {
            if (px[4 * i] > 0.0f && px[4 * i + 2] > 0.0f) ++mixed;
        }
        EXPECT_EQ(mixed, c.pixels) << c.what;
    }
}

TEST_F(RayTracedFrameTest, OneAndEightThreadsGiveIdenticalImages) {
    const float red[4] = {1, 0, 0, 1};
    const float blue[4] = {0, 0, 1, 1};
    addQuad("left", -100, -100, 0.3, 100, red);
    addQuad("disc", -1.7, -1.2, 1.3, 0.9, blue);
    scene.object(1)->localTransform().setTranslate(0.0, 0.0, 0.5);
    for (int level : {1, 3, 5}) {
        RayTraceSettings settings;
        settings.antiAliasLevel = level;
        const std::vector<float> a = render(64, 48, settings, 1);
        const std::vector<float> b = render(64, 48, settings, 8);
        EXPECT_EQ(a, b) << "level " << level;
    }
}

TEST_F(RayTracedFrameTest, LevelsAboveFiveUseTheLevelFivePattern) {
    const float red[4] = {1, 0, 0, 1};
    addQuad("left", -100, -100, 0.3, 100, red);
    RayTraceSettings five;
    five.antiAliasLevel = 5;
    RayTraceSettings nine;
    nine.antiAliasLevel = 9;
    int64_t raysFive = 0;
    int64_t raysNine = 0;
    EXPECT_EQ(render(32, 16, five, 2, &raysFive), render(32, 16, nine, 2, &raysNine));
    EXPECT_EQ(raysFive, raysNine);
    EXPECT_EQ(aaSampleCount(9), 16);
    EXPECT_EQ(aaSampleCount(2), 5);
}

TEST(AaPatternTest, WeightsOfEveryLevelSumToOne) {
    for (int level = 2; level <= 5; ++level) {
        double sum = 0.0;
        for (int i = 0; i < aaSampleCount(level); ++i) {
            double dx = 0.0;
            double dy = 0.0;
            double weight = 0.0;
            aaSampleOffset(level, i, dx, dy, weight);
            EXPECT_GE(dx, 0.0);
            EXPECT_LT(dx, 1.0);
            sum += weight;
        }
        EXPECT_NEAR(sum, 1.0, 1e-6) << level;
    }
}

TEST_F(RayTracedFrameTest, NoCameraOrNoImageFails) {
    SceneX empty;
    RasterImage image(4, 4, RasterImage::kFloat);
    RayTraceSettings settings;
    EXPECT_EQ(rayTraceFrame(image, empty, settings), -1);
    RasterImage none;
    EXPECT_EQ(rayTraceFrame(none, scene, settings), -1);
}

}  // namespace ray_traced_frame_test
