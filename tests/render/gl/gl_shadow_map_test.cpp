#include "render/gl/gl_shadow_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <numeric>

#include "render/gl/gl_calls.h"
#include "render/gl/gl_resources.h"
#include "render/gl/glsl_program.h"
#include "render/gl/multi_pass_renderer.h"
#include "render/gl/scene_drawing.h"
#include "scene/render_view.h"
#include "tests/render/gl/gl_fixture.h"
#include "tests/render/software/software_test_support.h"

using namespace software_test_support;

TEST(GLShadowMapBuild, ExtentsAndLightKinds) {
    struct Case {
        int lightType;
        bool withObject;
        bool built;
    };
    const Case cases[] = {
        {1, true, true},    // directional over a flat square: widened, usable
        {2, true, true},    // spot
        {1, false, false},  // nothing to shade: no map, not a camera of no size
        {0, true, false},   // point lights cast no mapped shadow
        {3, true, false},   // nor ambient ones
    };
    for (const Case& c : cases) {
        Studio studio;
        auto* light = new LightX(&studio.scene, "sun");
        light->setType(c.lightType);
        light->localTransform().setTranslate(0.0, 0.0, 200.0);
        if (c.withObject) studio.addObject("floor", makeGrid(-50, -50, 50, 50, 0, 1, 1), nullptr);
        GLShadowMap map;
        EXPECT_EQ(map.build(*light, 11, false), c.built) << c.lightType << " " << c.withObject;
        if (!c.built) continue;
        EXPECT_GE(map.clipFar - map.clipNear, kMinShadowExtent);
        for (double v : map.lightMatrix.m)
            EXPECT_TRUE(std::isfinite(v));
        if (c.lightType == 1) {
            EXPECT_NEAR(map.right - map.left, 100.0, 1e-9);
            EXPECT_NEAR(map.top - map.bottom, 100.0, 1e-9);
        }
    }
}

TEST(GLShadowMapBuild, FilterWidthsFollowTheSoftness) {
    struct Case {
        int softness;
        int maxFilter;
        bool odd;
        int size;
        double step;  // texels between the program's taps
    };
    const Case cases[] = {{1, -1, false, 1, 1.0},        {1, 11, true, 1, 1.0},
                          {4, -1, false, 7, 1.0},        {4, 11, true, 3, 7.0 / 3.0},
                          {8, 11, false, 11, 15.0 / 11}, {8, 11, true, 7, 15.0 / 7},
                          {10, 11, false, 11, 19.0 / 11}};
    for (const Case& c : cases) {
        Studio studio;
        auto* light = new LightX(&studio.scene, "sun");
        light->setType(1);
        light->setShadowSoftness(c.softness);
        studio.addObject("floor", makeGrid(-50, -50, 50, 50, 0, 1, 1), nullptr);
        GLShadowMap map;
        ASSERT_TRUE(map.build(*light, c.maxFilter, c.odd));
        EXPECT_EQ(map.filterSize, c.size) << c.softness << " " << c.odd;
        EXPECT_DOUBLE_EQ(shadowTapStep(map.filterSize, c.softness, 1024), c.step / 1024)
            << c.softness << " " << c.odd;
        EXPECT_NEAR(std::accumulate(map.filter.begin(), map.filter.end(), 0.0), 1.0, 1e-5);
    }
}

namespace {

// A white floor under a dim ambient light and a shadow-casting sun, with a square occluder 20
// units above it. The sun is tilted 45 degrees about y: the occluder's shadow falls 20 units
// aside, on x -30..-10.
struct OccluderStudio {
    OccluderStudio() {
        studio.ambient->setIntensity(0.2);
        auto* sun = new LightX(&studio.scene, "sun");
        sun->setType(1);
        sun->setCastsShadow(true);
        sun->setShadowSoftness(1);
        sun->setShadowDarkness(1.0);
        sun->localTransform().setRotate(0.0, 45.0, 0.0);
        MaterialX* white = studio.addMaterial("white", kStyleStandard, 1.0f, 1.0f, 1.0f);
        studio.addObject("floor", makeGrid(-60, -60, 60, 60, 0, 4, 4), white);
        occluder = studio.addObject("occluder", makeGrid(-10, -10, 10, 10, 20, 1, 1), white);
    }

    Studio studio;
    ObjectP* occluder = nullptr;
};

}  // namespace

TEST_F(GLTest, OccluderCastsItsShadowOnTheFloor) {
    OccluderStudio setup;
    Studio& studio = setup.studio;
    MultiPassRenderer renderer;
    RenderView view = finalRenderView(64);
    view.renderShadows = 1;
    view.shadowMapSize = 256;
    GLFrame frame;
    const auto redAt = [&](double x) {
        const int px = static_cast<int>((x + 50.0) / 100.0 * 64.0);
        return frame.rgba[(static_cast<size_t>(30) * 64 + static_cast<size_t>(px)) * 4];
    };
    ASSERT_EQ(renderer.renderToImage(frame, studio.scene, view), 0);
    // The shadow falls on the left (x -30..-10) and leaves the ambient light only.
    EXPECT_NEAR(redAt(-25.0), 0.2f, 0.02f);
    EXPECT_NEAR(redAt(-15.0), 0.2f, 0.02f);
    EXPECT_GT(redAt(25.0), 0.8f);
    EXPECT_GT(redAt(-40.0), 0.8f);

    // Without shadows, or with the program's shadows switched off, the floor is lit there.
    view.renderShadows = 0;
    ASSERT_EQ(renderer.renderToImage(frame, studio.scene, view), 0);
    EXPECT_GT(redAt(-25.0), 0.8f);
    view.renderShadows = 1;
    glslSettings().finalShaderShadows = false;
    ASSERT_EQ(renderer.renderToImage(frame, studio.scene, view), 0);
    glslSettings().finalShaderShadows = true;
    EXPECT_GT(redAt(-25.0), 0.8f);
    // The renderer's own objects, then the material textures every renderer shares.
    renderer.release();
    releaseGLResources();
    deleteShaderProgram();
    EXPECT_EQ(glLiveObjectCount(), 0);
}

TEST_F(GLTest, HiddenOccluderCastsNoShadow) {
    // The occluder of the test above, hidden: the floor under the light stays lit.
    OccluderStudio setup;
    Studio& studio = setup.studio;
    ObjectP* occluder = setup.occluder;
    MultiPassRenderer renderer;
    RenderView view = finalRenderView(64);
    view.renderShadows = 1;
    view.shadowMapSize = 256;
    GLFrame frame;
    const size_t shadowed = (static_cast<size_t>(30) * 64 + 16) * 4;  // x = -25
    ASSERT_EQ(renderer.renderToImage(frame, studio.scene, view), 0);
    EXPECT_LT(frame.rgba[shadowed], 0.5f) << "shown, it shades the floor";
    occluder->setVisible(false);
    ASSERT_EQ(renderer.renderToImage(frame, studio.scene, view), 0);
    EXPECT_GT(frame.rgba[shadowed], 0.8f) << "hidden, it does not";
}

namespace {

// What the colour pass finds of the shadow pass before it: the depth texture and its width.
struct ShadowSeen {
    uint32_t texture = 0;
    int width = 0;
};

ShadowSeen& shadowSeen() {
    static ShadowSeen seen;
    return seen;
}

int recordShadowTexture(Scene& scene, RenderView& view) {
    ShadowSeen& seen = shadowSeen();
    seen.texture = view.shadowDepthTexture;
    seen.width = 0;
    if (seen.texture != 0) {
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glBindTexture(GL_TEXTURE_2D, seen.texture);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &seen.width);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    }
    return drawSceneForView(scene, view);
}

}  // namespace

TEST_F(GLTest, ShadowTextureFollowsTheMapSize) {
    // Frames at map sizes 256, 256, 64, 128: the depth texture is rebuilt at each new size and
    // kept while the size stays; no GL object is left behind by the rebuilds.
    Studio studio;
    auto* sun = new LightX(&studio.scene, "sun");
    sun->setType(1);
    sun->setCastsShadow(true);
    MaterialX* white = studio.addMaterial("white", kStyleStandard, 1.0f, 1.0f, 1.0f);
    studio.addObject("floor", makeGrid(-60, -60, 60, 60, 0, 1, 1), white);
    MultiPassRenderer renderer;
    renderer.setPassDrawer(recordShadowTexture);
    RenderView view = finalRenderView(16);
    view.renderShadows = 1;
    GLFrame frame;
    const int sizes[] = {256, 256, 64, 128};
    uint32_t last = 0;
    int liveAfterFirst = -1;
    for (size_t i = 0; i < std::size(sizes); ++i) {
        view.shadowMapSize = sizes[i];
        ASSERT_EQ(renderer.renderToImage(frame, studio.scene, view), 0);
        const ShadowSeen seen = shadowSeen();
        ASSERT_NE(seen.texture, 0u) << sizes[i];
        EXPECT_EQ(seen.width, sizes[i]);
        if (i == 1) {
            EXPECT_EQ(seen.texture, last) << "an unchanged size keeps the texture";
        }
        last = seen.texture;
        if (liveAfterFirst < 0) liveAfterFirst = glLiveObjectCount();
        EXPECT_EQ(glLiveObjectCount(), liveAfterFirst) << sizes[i];
    }
    // The renderer's own objects, then the material textures every renderer shares.
    renderer.release();
    releaseGLResources();
    deleteShaderProgram();
    EXPECT_EQ(glLiveObjectCount(), 0);
}
