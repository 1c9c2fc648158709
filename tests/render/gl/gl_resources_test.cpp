#include "render/gl/gl_resources.h"

#include <gtest/gtest.h>

#include "platform/gl/gl_context.h"
#include "render/gl/background_plane.h"
#include "render/gl/gl_context_family.h"
#include "render/gl/view_labels.h"
#include "tests/render/gl/gl_fixture.h"

namespace gl_resources_test {

// The shared textures go from the master context whichever context is current, and that one is
// current again afterwards; the next use builds them anew.
TEST_F(GLTest, ReleasingDeletesTheSharedTexturesAndKeepsTheCurrentContext) {
    const int before = glLiveObjectCount();
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    ASSERT_NE(checkerTexture(16, 16, grey), 0u);
    ASSERT_NE(glyphTexture(), 0u);
    EXPECT_EQ(glLiveObjectCount(), before + 2);

    plat::GLContext* query = makeSharedCurrent(1);
    ASSERT_NE(query, nullptr);
    releaseGLResources();
    EXPECT_EQ(plat::GLContext::current(), query);
    EXPECT_EQ(glLiveObjectCount(), before);
    releaseGLResources();
    EXPECT_EQ(glLiveObjectCount(), before);

    ASSERT_NE(makeSharedCurrent(), nullptr);
    EXPECT_NE(checkerTexture(16, 16, grey), 0u);
    EXPECT_EQ(glLiveObjectCount(), before + 1);
    releaseGLResources();
    EXPECT_EQ(glLiveObjectCount(), before);
}

// A project opened before OpenGL ever ran releases nothing and starts nothing.
TEST_F(GLTest, ReleasingWithoutTheFamilyStartsNothing) {
    destroyGLContexts();
    ASSERT_FALSE(glFamilyMade());
    releaseGLResources();
    EXPECT_FALSE(glFamilyMade());
    EXPECT_EQ(plat::GLContext::current(), nullptr);
}

}  // namespace gl_resources_test
