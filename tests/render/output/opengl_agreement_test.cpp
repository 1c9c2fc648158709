// The OpenGL road against the software renderer on the same scenes.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "render/gl/gl_context_family.h"
#include "render/images/raster_image.h"
#include "render/output/scene_renderer.h"
#include "scene/render_view.h"
#include "tests/render/software/software_test_support.h"

using namespace software_test_support;

namespace {

std::unique_ptr<RasterImage> renderBy(LumiSceneRenderer& renderer, Scene& scene, int type,
                                      int antiAlias) {
    RenderView view = renderer.renderView();
    view.renderType = type;
    renderer.setupOutputView(view, 64, 64, 1.0);
    view.cameraName = "cam";
    view.antiAliasLevel = antiAlias;
    view.unpremultiplyImage = 0;
    return renderer.renderFrame(scene, view);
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
        LumiSceneRenderer renderer;
        auto software = renderBy(renderer, studio.scene, 1, c.antiAlias);
        auto gl = renderBy(renderer, studio.scene, 2, c.antiAlias);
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
