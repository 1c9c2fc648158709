#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/gl/gl_context.h"
#include "render/gl/gl_context_family.h"
#include "render/gl/multi_pass_renderer.h"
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
