#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gl/gl_context.h"
#include "render/gl/gl_calls.h"
#include "render/gl/gl_context_family.h"
#include "render/gl/multi_pass_renderer.h"
#include "render/gl/offscreen_target.h"
#include "render/gl/scene_drawing.h"
#include "scene/render_view.h"
#include "scene/scene.h"

// Every GL test runs in the master context of a fresh family on llvmpipe; EGL and Mesa come from
// the packages tools/deps.sh installs, so a machine without them fails here with the reason.
class GLTest : public ::testing::Test {
  protected:
    void SetUp() override {
        plat::setGLUnavailableForTesting(false);
        std::string why;
        ASSERT_TRUE(loadGLExtensions(&why))
            << "OpenGL through EGL did not start (libegl-mesa0, libgl1-mesa-dri): " << why;
        ASSERT_NE(makeSharedCurrent(), nullptr);
    }
    void TearDown() override {
        destroyGLContexts();
        plat::setGLUnavailableForTesting(false);
    }
};

// The studio camera's view for a one-pass final render of size x size pixels over transparent
// black, the set-up most pixel tests start from.
inline RenderView finalRenderView(int size) {
    RenderView view;
    view.viewWidth = view.viewHeight = size;
    view.cameraName = "cam";
    view.antiAliasLevel = 1;
    view.isFinalRender = 1;
    for (float& k : view.clearColor)
        k = 0.0f;
    return view;
}

// Renders the scene through the view with a renderer of its own; 0 when drawn.
inline int renderFinalFrame(Scene& scene, const RenderView& view, GLFrame& frame) {
    MultiPassRenderer renderer;
    return renderer.renderToImage(frame, scene, view);
}

// The studio camera's view of width x height pixels that the driver clears to grey level `clear`
// (alpha 1) itself: the set-up of the tests that draw straight into a target, as editor views do.
inline RenderView clearedView(int width, int height, float clear) {
    RenderView view;
    view.viewWidth = width;
    view.viewHeight = height;
    view.cameraName = "cam";
    view.clearBackground = 1;
    for (int k = 0; k < 3; ++k)
        view.clearColor[k] = clear;
    view.clearColor[3] = 1.0f;
    return view;
}

// Draws the scene through the view into an 8-bit target of the view's size and, when asked,
// reads its RGBA bytes back (bottom row first). The driver's result: 0 when drawn.
inline int drawIntoTarget(Scene& scene, RenderView& view,
                          std::vector<unsigned char>* bytes = nullptr) {
    const auto width = static_cast<int>(view.viewWidth);
    const auto height = static_cast<int>(view.viewHeight);
    OffscreenTarget target;
    if (!target.create(width, height, 8, true, 0)) {
        ADD_FAILURE() << "no " << width << " x " << height << " target";
        return -100;
    }
    target.begin(true);
    const int drawn = drawSceneForView(scene, view);
    if (bytes != nullptr) {
        bytes->assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bytes->data());
    }
    target.end();
    return drawn;
}
