// The OpenGL road against the software renderer on the same scenes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "materials/material_channel_bump.h"
#include "materials/shaders/shader_grid.h"
#include "render/gl/gl_context_family.h"
#include "render/images/raster_image.h"
#include "render/output/scene_renderer.h"
#include "scene/render_view.h"
#include "tests/render/software/software_test_support.h"

using namespace software_test_support;

namespace {

std::unique_ptr<RasterImage> renderBy(LumiSceneRenderer& renderer, Scene& scene, int type,
                                      int antiAlias, int size = 64) {
    RenderView view = renderer.renderView();
    view.renderType = type;
    renderer.setupOutputView(view, size, size, 1.0);
    view.cameraName = "cam";
    view.antiAliasLevel = antiAlias;
    view.unpremultiplyImage = 0;
    return renderer.renderFrame(scene, view);
}

// One scene rendered by the software renderer and through OpenGL.
struct BothWays {
    std::unique_ptr<RasterImage> software;
    std::unique_ptr<RasterImage> gl;
};

BothWays renderBothWays(Scene& scene, int antiAlias, int size) {
    LumiSceneRenderer renderer;
    BothWays both;
    both.software = renderBy(renderer, scene, 1, antiAlias, size);
    both.gl = renderBy(renderer, scene, 2, antiAlias, size);
    return both;
}

// Pixel (12, 6) of a 16 x 16 pair: the software picture's into `softwarePixel`, each channel
// checked within 2/255 of the OpenGL picture's.
void expectPixelsAgree(const BothWays& both, const char* what, float softwarePixel[4]) {
    float o[4];
    both.software->getPixel(12, 6, softwarePixel);
    both.gl->getPixel(12, 6, o);
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_NEAR(softwarePixel[ch], o[ch], 2.0f / 255.0f) << what << " channel " << ch;
}

}  // namespace

TEST(OpenGLAgreement, FlatAbsoluteObjectWithinTwoLevels) {
    struct Case {
        float r, g, b;
        int antiAlias;
    };
    const Case cases[] = {{1.0f, 0.0f, 0.0f, 1}, {0.2f, 0.6f, 0.9f, 1}, {0.5f, 0.25f, 0.75f, 3}};
    for (const Case& c : cases) {
        Studio studio;
        MaterialX* flat = studio.addMaterial("flat", kStyleAbsolute, c.r, c.g, c.b);
        studio.addObject("top", makeGrid(-60.0, 0.0, 60.0, 60.0, 0.0, 3, 2), flat);
        const auto [software, gl] = renderBothWays(studio.scene, c.antiAlias, 64);
        ASSERT_NE(software, nullptr);
        ASSERT_NE(gl, nullptr);
        int worst = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                float s[4];
                float o[4];
                software->getPixel(x, y, s);
                gl->getPixel(x, y, o);
                for (int ch = 0; ch < 4; ++ch) {
                    const int d = static_cast<int>(std::lround(std::fabs(s[ch] - o[ch]) * 255.0f));
                    if (d > worst) worst = d;
                    EXPECT_LE(d, 2) << "pixel " << x << "," << y << " channel " << ch;
                    if (d > 2) return;
                }
            }
        }
        EXPECT_LE(worst, 2);
        destroyGLContexts();
    }
}

namespace {

// The share (percent) of channel values of the two pictures within the tolerance.
double shareWithin(const RasterImage& a, const RasterImage& b, int tolerance) {
    int close = 0;
    int total = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            float p[4];
            float q[4];
            a.getPixel(x, y, p);
            b.getPixel(x, y, q);
            bool near = true;
            for (int ch = 0; ch < 4; ++ch)
                near &= std::lround(std::fabs(p[ch] - q[ch]) * 255.0f) <= tolerance;
            close += near ? 1 : 0;
            ++total;
        }
    }
    return total > 0 ? 100.0 * close / total : 0.0;
}

}  // namespace

// A material whose look comes from its colour texture: a sharp-edged grid shown flat, at the
// scale where a texel covers a pixel (256 texels over 213 pixels of the 120-unit plate in a
// 100-unit view). Both renderers must agree as closely as on the title.
TEST(OpenGLAgreement, FaceFlagsHideTheSameFaces) {
    // A square red in front and blue in its back parts, facing the camera or turned away: both
    // renderers show the same face in the same colour, or nothing, by the object's face flags.
    struct Case {
        const char* what;
        uint32_t flags;
        bool turned;
        bool shown;
    };
    const uint32_t front = ObjectFlags::warpMediaA;
    const uint32_t back = ObjectFlags::warpMediaB;
    const uint32_t backMaterial = ObjectFlags::backMaterial;
    const Case cases[] = {
        {"no flags", 0, false, true},
        {"no flags, turned away", 0, true, true},
        {"back hidden", back, false, true},
        {"back hidden, turned away", back, true, false},
        {"front hidden", front, false, false},
        {"front hidden, turned away", front, true, true},
        {"both hidden", front | back, false, false},
        {"back material", backMaterial, false, true},
        {"back material, turned away", backMaterial, true, true},
        {"back material, back hidden, turned away", backMaterial | back, true, false},
        {"back material, front hidden", backMaterial | front, false, false},
    };
    for (const Case& c : cases) {
        Studio studio;
        MaterialX* red = studio.addMaterial("red", kStyleAbsolute, 1.0f, 0.0f, 0.0f);
        MaterialX* blue = studio.addMaterial("blue", kStyleAbsolute, 0.0f, 0.0f, 1.0f);
        ObjectP* square =
            studio.addObject("square", makeGrid(-60.0, -60.0, 60.0, 60.0, 0.0, 1, 1), red);
        square->materialStackSet(false).append(MaterialStack::ofMaterial(blue));
        square->setFlag(front | back | backMaterial, false);
        square->setFlag(c.flags, true);
        if (c.turned) square->localTransform().setRotate(0.0, 180.0, 0.0);
        const BothWays both = renderBothWays(studio.scene, 1, 16);
        ASSERT_NE(both.software, nullptr);
        ASSERT_NE(both.gl, nullptr);
        float s[4];
        expectPixelsAgree(both, c.what, s);
        EXPECT_EQ(s[3] > 0.5f, c.shown) << c.what;
    }
}

TEST(OpenGLAgreement, TexturedMaterialAsCloseAsTheTitle) {
    Studio studio;
    MaterialX* grid = studio.addMaterial("grid", kStyleAbsolute, 1.0f, 1.0f, 1.0f);
    grid->setPreviewGrid();
    studio.addObject("plate", makeGrid(-60.0, -60.0, 60.0, 60.0, 0.0, 4, 4), grid);
    const auto [software, gl] = renderBothWays(studio.scene, 1, 213);
    ASSERT_NE(software, nullptr);
    ASSERT_NE(gl, nullptr);
    const double share = shareWithin(*software, *gl, 8);
    std::printf("grid colour: %.1f%% of pixels within 8/255, %.1f%% within 24/255\n", share,
                shareWithin(*software, *gl, 24));
    EXPECT_GE(share, 95.0);
    destroyGLContexts();
}

// A plate bumped by a grid of raised lines, lit from the side: the software renderer bumps it
// along the surface's own u and v directions, as the OpenGL program does, so the lines show in
// both pictures and in the same places.
TEST(OpenGLAgreement, BumpMapShowsWhereOpenGLShowsIt) {
    const auto render = [](bool bumped, int type) -> std::unique_ptr<RasterImage> {
        Studio studio;
        studio.ambient->setIntensity(0.2);
        auto* sun = new LightX(&studio.scene, "sun");
        sun->setType(1);
        sun->setIntensity(0.8);
        sun->localTransform().setRotate(-30.0, 30.0, 0.0);
        MaterialX* bumpy = studio.addMaterial("bumpy", kStyleStandard, 0.8f, 0.8f, 0.8f);
        if (bumped) {
            ShaderBlock& layer = bumpy->bumpChannel(0).addGridLayer();
            if (auto* grid = dynamic_cast<ShaderGrid*>(layer.rgbShader())) {
                GridSettings& s = grid->settings();
                s.hWidth = 6.0;
                s.hSpacing = 25.0;
                s.vWidth = 6.0;
                s.vSpacing = 25.0;
                s.hColor[3] = s.vColor[3] = 1.0f;
                s.fillColor[3] = 0.0f;
            }
            bumpy->setBumpAmount(1.0);
        }
        studio.addObject("plate", makeGrid(-60.0, -60.0, 60.0, 60.0, 0.0, 4, 4), bumpy);
        LumiSceneRenderer renderer;
        auto picture = renderBy(renderer, studio.scene, type, 1, 128);
        destroyGLContexts();
        return picture;
    };
    const auto software = render(true, 1);
    const auto gl = render(true, 2);
    const auto flatSoftware = render(false, 1);
    const auto flatGl = render(false, 2);
    ASSERT_TRUE(software && gl && flatSoftware && flatGl);
    // Pixels the bump changes by more than 8/255 in the software picture, and how many of them
    // it changes in the OpenGL picture too.
    int bumpedSoftware = 0;
    int bumpedBoth = 0;
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            float a[4];
            float b[4];
            float c[4];
            float d[4];
            software->getPixel(x, y, a);
            flatSoftware->getPixel(x, y, b);
            gl->getPixel(x, y, c);
            flatGl->getPixel(x, y, d);
            if (std::fabs(a[0] - b[0]) * 255.0f <= 8.0f) continue;
            ++bumpedSoftware;
            bumpedBoth += std::fabs(c[0] - d[0]) * 255.0f > 8.0f ? 1 : 0;
        }
    }
    std::printf(
        "bump: %d pixels bumped in software, %d of them in OpenGL; %.1f%% of pixels "
        "within 8/255\n",
        bumpedSoftware, bumpedBoth, shareWithin(*software, *gl, 8));
    EXPECT_GT(bumpedSoftware, 128 * 128 / 100);
    EXPECT_GE(bumpedBoth, bumpedSoftware * 9 / 10);
}

TEST(OpenGLAgreement, StacksAgreeWhereLaterItemsAddNothing) {
    // A square whose stack holds a flat colour under an item that draws nothing (inactive, or
    // its material gone): both renderers show the first item alone.
    struct Case {
        const char* what;
        bool secondActive;
        bool secondResolves;
    };
    const Case cases[] = {
        {"inactive second item", false, true},
        {"second item's material gone", true, false},
    };
    for (const Case& c : cases) {
        Studio studio;
        MaterialX* base = studio.addMaterial("base", kStyleAbsolute, 0.2f, 0.6f, 0.9f);
        MaterialX* over = studio.addMaterial("over", kStyleAbsolute, 1.0f, 0.0f, 0.0f);
        ObjectP* square =
            studio.addObject("square", makeGrid(-60.0, -60.0, 60.0, 60.0, 0.0, 1, 1), base);
        auto* stack = dynamic_cast<MaterialStack*>(square->materialStackSet(true).at(0));
        ASSERT_NE(stack, nullptr);
        MaterialStackItem& second = stack->appendItem();
        second.mappingStyle = kMappingUV;
        second.active = c.secondActive;
        if (c.secondResolves)
            second.setMaterial(over->nameHandle());
        else
            second.setPendingMaterialName("missing");
        const BothWays both = renderBothWays(studio.scene, 1, 16);
        ASSERT_NE(both.software, nullptr);
        ASSERT_NE(both.gl, nullptr);
        float s[4];
        expectPixelsAgree(both, c.what, s);
        destroyGLContexts();
    }
}
