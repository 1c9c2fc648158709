#include "render/gl/material_textures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "materials/material_channel_bump.h"
#include "materials/material_x.h"
#include "render/gl/gl_context_family.h"
#include "render/gl/gl_mesh_buffers.h"
#include "render/gl/gl_resources.h"
#include "render/gl/multi_pass_renderer.h"
#include "scene/light_x.h"
#include "scene/render_view.h"
#include "tests/render/gl/gl_fixture.h"
#include "tests/render/software/software_test_support.h"

using namespace software_test_support;

TEST(MaterialTextures, ChannelsEachStyleBuildsAndReleases) {
    struct Case {
        int style;
        bool shaders;
        std::vector<int> build;
        std::vector<int> release;
    };
    const Case cases[] = {
        {kStyleStandard, false, {0, 4}, {}},
        {kStyleFresnel, false, {0, 4}, {}},
        {kStyleStandard, true, {0, 1, 2, 4}, {}},
        {kStyleAbsolute, true, {0, 2, 4}, {1}},
        {kStyleShadowCatcher, true, {}, {0}},
        {kStyleFresnel, true, {0, 1, 2, 4, 5, 6, 7, 9}, {}},
        {kStyleCartoon, true, {0, 4}, {}},
        {kStyleMatte, true, {0, 4}, {}},
        {kStyleWireframe, true, {0, 4}, {}},
        {kStyleHiddenLine, true, {0, 4}, {}},
    };
    for (const Case& c : cases) {
        const MaterialTexturePlan plan = materialTexturePlan(c.style, c.shaders);
        EXPECT_EQ(plan.build, c.build) << c.style << " " << c.shaders;
        EXPECT_EQ(plan.release, c.release) << c.style << " " << c.shaders;
    }
}

TEST(MaterialTextures, SizeWithinDefaultsOrTheMaterialsOwnLimit) {
    struct Case {
        int width, height, materialWidth, materialHeight;
        bool made;
        int outWidth, outHeight;
    };
    const Case cases[] = {
        {1000, 30, -1, -1, true, 256, 30},               // the default 256 x 256
        {1000, 30, 4000, 5, true, 1000, 8},              // the material's own, raised to 8
        {100000, 100000, 5000, 3000, true, 2048, 2048},  // capped at 2048
        {8, 8, -1, -1, true, 8, 8},                      // a plain colour
        {3, 5, 0, 0, true, 8, 8},                        // never below 8
        {0, 30, -1, -1, false, 0, 0},                    // no picture in the channel
        {30, 0, 100, 100, false, 0, 0},
    };
    for (const Case& c : cases) {
        int w = c.width;
        int h = c.height;
        EXPECT_EQ(limitMaterialTextureSize(w, h, c.materialWidth, c.materialHeight), c.made);
        if (!c.made) continue;
        EXPECT_EQ(w, c.outWidth) << c.width << "x" << c.height;
        EXPECT_EQ(h, c.outHeight) << c.width << "x" << c.height;
    }
}

TEST(MaterialTextures, ChangeStampsAreNeverShared) {
    Studio studio;
    MaterialX* a = studio.addMaterial("a", kStyleStandard, 1.0f, 0.0f, 0.0f);
    MaterialX* b = studio.addMaterial("b", kStyleStandard, 1.0f, 0.0f, 0.0f);
    EXPECT_NE(a->changeStamp(), b->changeStamp());
    const uint64_t before = a->changeStamp();
    a->markMapsChanged(false);
    EXPECT_EQ(a->changeStamp(), before);  // clearing the dirty bytes is no change
    a->setBumpAmount(0.5);
    EXPECT_NE(a->changeStamp(), before);
    const uint64_t bumped = a->changeStamp();
    a->markMapsChanged(true);
    EXPECT_NE(a->changeStamp(), bumped);
}

namespace {

// A square filling a 16 x 16 final render, lit by the studio's ambient light only, so its
// pixels show the colour texture.
class TexturedSquare {
  public:
    TexturedSquare() {
        material = studio.addMaterial("paint", kStyleStandard, 1.0f, 0.0f, 0.0f);
        studio.addObject("square", makeGrid(-60.0, -60.0, 60.0, 60.0, 0.0, 2, 2), material);
    }

    // The centre pixel, drawn by the square's own renderer or another.
    std::vector<float> centre() { return centre(renderer); }
    std::vector<float> centre(MultiPassRenderer& by) {
        RenderView view;
        view.viewWidth = view.viewHeight = 16;
        view.cameraName = "cam";
        view.antiAliasLevel = 1;
        view.isFinalRender = 1;
        GLFrame frame;
        EXPECT_EQ(by.renderToImage(frame, studio.scene, view), 0);
        const float* p = frame.rgba.data() + (8 * 16 + 8) * 4;
        return {p[0], p[1], p[2]};
    }

    Studio studio;
    MaterialX* material = nullptr;
    MultiPassRenderer renderer;
};

}  // namespace

TEST_F(GLTest, MaterialTexturesAreSampledOnceAndNeverDrawnStale) {
    TexturedSquare square;
    const int start = materialTextureSamplings();
    std::vector<float> red = square.centre();
    EXPECT_GT(red[0], 0.9f);
    EXPECT_LT(red[1], 0.1f);
    const int first = materialTextureSamplings() - start;
    // Of the colour, specular, bump and reflectivity channels a Standard material needs under
    // the program, only the colour has a picture.
    EXPECT_EQ(first, 1);
    for (int k = 0; k < 3; ++k)
        square.centre();
    EXPECT_EQ(materialTextureSamplings() - start, first);

    // A changed material is sampled again.
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    square.material->setColor(green);
    std::vector<float> now = square.centre();
    EXPECT_LT(now[0], 0.1f);
    EXPECT_GT(now[1], 0.9f);
    EXPECT_EQ(materialTextureSamplings() - start, 2 * first);

    // A freed material and a new one of the same name (which may take its address) in its place.
    delete square.material;
    square.material = square.studio.addMaterial("paint", kStyleStandard, 0.0f, 0.0f, 1.0f);
    now = square.centre();
    EXPECT_LT(now[0], 0.1f);
    EXPECT_GT(now[2], 0.9f);

    // The renderer's own targets go with its release.
    const int live = glLiveObjectCount();
    square.renderer.release();
    EXPECT_LT(glLiveObjectCount(), live);
}

// The material textures are shared: a renderer let go leaves them to the others, and the shared
// release frees each once, whichever renderers are released before or after it.
TEST_F(GLTest, SharedMaterialTexturesOutliveARendererAndGoOnce) {
    TexturedSquare square;
    MultiPassRenderer other;
    const auto renderWith = [&](MultiPassRenderer& renderer) {
        const std::vector<float> c = square.centre(renderer);
        EXPECT_GT(c[0], 0.9f);
        EXPECT_LT(c[1], 0.1f);
    };
    const int start = materialTextureSamplings();
    renderWith(square.renderer);
    renderWith(other);
    EXPECT_EQ(materialTextureSamplings() - start, 1);  // the colour, once for both renderers
    const MaterialTexture* colour = findMaterialTexture(*square.material, 0);
    ASSERT_NE(colour, nullptr);
    const uint32_t texture = colour->texture;

    square.renderer.release();
    colour = findMaterialTexture(*square.material, 0);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->texture, texture);
    renderWith(other);
    EXPECT_EQ(materialTextureSamplings() - start, 1);

    // With both renderers gone the shared release takes the colour texture, once.
    other.release();
    // The release also deletes the mesh buffers the pictures kept.
    const int left = glLiveObjectCount() - GLMeshBuffers::shared().bufferCount();
    releaseGLResources();
    EXPECT_EQ(findMaterialTexture(*square.material, 0), nullptr);
    EXPECT_EQ(glLiveObjectCount(), left - 1);
    releaseGLResources();
    square.renderer.release();
    other.release();
    EXPECT_EQ(glLiveObjectCount(), left - 1);
}

TEST_F(GLTest, CartoonColourComesFromItsRampAtTheLightCoordinate) {
    // Red: dark tone (0.75, 0, 0), the colour, light tone (1, 0.5, 0.5). The square faces +z;
    // with one light the ramp is read along +z (light tone), with two along the second light's z
    // axis through its placement, here nearly +x (dark tone).
    struct Case {
        bool secondLight;
        float rgb[3];
    };
    const Case cases[] = {{false, {1.0f, 0.5f, 0.5f}}, {true, {0.75f, 0.0f, 0.0f}}};
    for (const Case& c : cases) {
        TexturedSquare square;
        square.material->setMaterialStyle(kStyleCartoon);
        if (c.secondLight) {
            auto* light = new LightX(&square.studio.scene, "side");
            light->setType(1);
            light->localTransform().setTranslate(100.0, 0.0, 0.0);
        }
        const std::vector<float> p = square.centre();
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(p[static_cast<size_t>(k)], c.rgb[k], 2.5f / 255.0f)
                << "second light " << c.secondLight << " component " << k;
        const MaterialTexture* ramp = findMaterialTexture(*square.material, 0);
        ASSERT_NE(ramp, nullptr);
        EXPECT_TRUE(ramp->oneDimensional);
        EXPECT_EQ(ramp->width, kCartoonRampSize);
        EXPECT_EQ(ramp->height, 1);
    }
}

TEST_F(GLTest, BumpTextureReachesTheProgram) {
    // A lit plate whose bump channel holds a grid: with an amount the grid's edges shade the
    // plate; without one the plate is even.
    std::vector<float> pictures[2];
    for (int amount = 0; amount < 2; ++amount) {
        Studio studio;
        studio.ambient->setIntensity(0.2);
        auto* sun = new LightX(&studio.scene, "sun");
        sun->setType(1);
        sun->localTransform().setTranslate(0.0, 0.0, 200.0);
        MaterialX* m = studio.addMaterial("bumpy", kStyleStandard, 0.8f, 0.6f, 0.3f);
        m->bumpChannel(0).addGridLayer();
        m->setBumpAmount(amount);
        studio.addObject("plate", makeGrid(-60.0, -60.0, 60.0, 60.0, 0.0, 2, 2), m);
        const int before = materialTextureSamplings();
        RenderView view;
        view.viewWidth = view.viewHeight = 64;
        view.cameraName = "cam";
        view.isFinalRender = 1;
        MultiPassRenderer renderer;
        GLFrame frame;
        ASSERT_EQ(renderer.renderToImage(frame, studio.scene, view), 0);
        EXPECT_EQ(materialTextureSamplings() - before, 2);  // colour and bump
        pictures[amount] = frame.rgba;
    }
    int changed = 0;
    for (size_t i = 0; i < pictures[0].size(); i += 4)
        changed += std::fabs(pictures[0][i] - pictures[1][i]) > 0.1f ? 1 : 0;
    EXPECT_GT(changed, 64 * 64 / 20);
}
