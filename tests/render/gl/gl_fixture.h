#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/gl/gl_context.h"
#include "render/gl/gl_context_family.h"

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
