#include "render/gl/gl_context_family.h"

#include <gtest/gtest.h>
#include "render/gl/gl_calls.h"

#include "platform/gl/gl_context.h"
#include "render/gl/offscreen_target.h"
#include "tests/render/gl/gl_fixture.h"

TEST_F(GLTest, FamilyProbesFeaturesOfTheDriver) {
    const GLFeatures& f = glFeatures();
    EXPECT_TRUE(f.framebufferObjectsUsable);
    EXPECT_TRUE(f.multisampleBlitAvailable);
    EXPECT_TRUE(f.assemblyProgramsUsable);
    // There are no pixel buffers on a surfaceless display: that road reports itself unusable.
    EXPECT_FALSE(f.pbufferUsable);
    EXPECT_TRUE(hasGLExtension("GL_ARB_fragment_program"));
    EXPECT_FALSE(hasGLExtension("GL_ARB_fragment"));  // a prefix of a word is no match
}

TEST_F(GLTest, ContextsOfTheFamilyShareTextures) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const unsigned char red[4] = {255, 0, 0, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, red);
    glFinish();

    std::string error;
    auto other = plat::GLContext::create(plat::GLContext::current(), error);
    ASSERT_NE(other, nullptr) << error;
    ASSERT_TRUE(other->makeCurrent());
    EXPECT_TRUE(glIsTexture(texture));
    auto stranger = plat::GLContext::create(nullptr, error);
    ASSERT_NE(stranger, nullptr) << error;
    ASSERT_TRUE(stranger->makeCurrent());
    EXPECT_FALSE(glIsTexture(texture));

    ASSERT_NE(makeSharedCurrent(), nullptr);
    glDeleteTextures(1, &texture);
}

TEST_F(GLTest, ScopeRestoresThePreviousContext) {
    plat::GLContext* master = plat::GLContext::current();
    {
        GLContextScope scope;
        ASSERT_NE(makeSharedCurrent(1), nullptr);
        EXPECT_NE(plat::GLContext::current(), master);
    }
    EXPECT_EQ(plat::GLContext::current(), master);
}

TEST_F(GLTest, LostFamilyIsMadeAgainAndItsObjectsForgotten) {
    OffscreenTarget target;
    ASSERT_TRUE(target.create(8, 8, 8, true, 0));
    EXPECT_GT(glLiveObjectCount(), 0);
    const int generation = glFamilyGeneration();

    plat::loseGLContextForTesting(*plat::GLContext::current());
    EXPECT_EQ(plat::GLContext::current(), nullptr);
    std::string why;
    ASSERT_TRUE(loadGLExtensions(&why)) << why;
    EXPECT_GT(glFamilyGeneration(), generation);
    EXPECT_EQ(glLiveObjectCount(), 0);
    ASSERT_NE(makeSharedCurrent(), nullptr);
    // The dead target's names are dropped, not deleted in the new family.
    target.destroy();
    EXPECT_EQ(glLiveObjectCount(), 0);
    ASSERT_TRUE(target.create(8, 8, 8, true, 0));
    target.destroy();
    EXPECT_EQ(glLiveObjectCount(), 0);
}

TEST(GLUnavailable, LoadingSaysWhyAndLeavesNothing) {
    destroyGLContexts();
    plat::setGLUnavailableForTesting(true);
    std::string why;
    EXPECT_FALSE(loadGLExtensions(&why));
    EXPECT_EQ(why, "EGL is not available");
    EXPECT_EQ(makeSharedCurrent(), nullptr);
    EXPECT_EQ(plat::GLContext::current(), nullptr);
    std::string error;
    EXPECT_EQ(plat::GLContext::create(nullptr, error), nullptr);
    EXPECT_FALSE(error.empty());
    plat::setGLUnavailableForTesting(false);
    EXPECT_TRUE(loadGLExtensions(&why)) << why;
    destroyGLContexts();
}
