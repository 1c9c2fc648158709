#include "render/gl/gl_context_family.h"

#include <gtest/gtest.h>
#include "render/gl/gl_calls.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/gl/gl_context.h"
#include "render/gl/glsl_program.h"
#include "render/gl/offscreen_target.h"
#include "startup/program_startup.h"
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

// The program's start loads the driver, makes the family and compiles the views' program on a
// thread of its own; the first user on the main thread takes them. Each case runs in a fresh
// process (the display is opened once per process), which reports on standard error.
namespace {

// The main thread's view of what the thread left: whether the family was there before the main
// thread asked for it, whether asking made it anew or compiled the program again, and the reason
// a failed start gives.
void takeWhatTheStartMade(bool ahead, bool driverMissing) {
    if (driverMissing) setenv("LIBGL_DRIVERS_PATH", "/nonexistent", 1);
    bool startedAgain = false;
    if (ahead) {
        const OpenGLStartedAhead started = startOpenGLAhead();
        startedAgain = plat::startGLAhead();
    }
    const bool madeAhead = glFamilyMade();
    const uint32_t program = shaderProgram();
    const int objects = glLiveObjectCount();
    const int generation = glFamilyGeneration();
    std::string why;
    const bool loaded = loadGLExtensions(&why);
    std::fprintf(stderr, "again %d made ahead %d program %d loaded %d why '%s'\n",
                 startedAgain ? 1 : 0, madeAhead ? 1 : 0, program != 0 ? 1 : 0, loaded ? 1 : 0,
                 why.c_str());
    if (loaded) {
        ASSERT_NE(makeSharedCurrent(), nullptr);
        linkShaderProgram(false);
        // Taken, not made again: the same program and no new objects or family.
        const bool same = shaderProgram() == program && glLiveObjectCount() == objects &&
                          glFamilyGeneration() == generation && glGetError() == GL_NO_ERROR;
        // A context made on this thread is desktop OpenGL too, though the API was bound on the
        // start's thread.
        std::string error;
        auto other = plat::GLContext::create(nullptr, error);
        const bool desktop = other != nullptr && other->makeCurrent() &&
                             std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION)))
                                     .rfind("OpenGL ES", 0) == std::string::npos;
        std::fprintf(stderr, "taken %d desktop %d\n", same ? 1 : 0, desktop ? 1 : 0);
        other.reset();
        destroyGLContexts();
    }
    std::exit(0);
}

}  // namespace

TEST(GLStartedAhead, TheFirstUserTakesWhatTheStartMadeOrMeetsItsFailure) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        bool ahead;
        bool driverMissing;
        const char* report;
    } cases[] = {
        {true, false, "again 0 made ahead 1 program 1 loaded 1 why ''\ntaken 1 desktop 1"},
        // Without it the first user makes them.
        {false, false, "again 0 made ahead 0 program 0 loaded 1 why ''\ntaken 0 desktop 1"},
        // A driver that cannot load fails the same way whichever thread met it first.
        {true, true,
         "again 0 made ahead 0 program 0 loaded 0 why 'eglInitialize failed \\(EGL error "
         "0x3001\\)'"},
        {false, true,
         "again 0 made ahead 0 program 0 loaded 0 why 'eglInitialize failed \\(EGL error "
         "0x3001\\)'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ahead ? "ahead" : "on first use") +
                     (c.driverMissing ? ", no driver" : ""));
        EXPECT_EXIT(takeWhatTheStartMade(c.ahead, c.driverMissing), ::testing::ExitedWithCode(0),
                    c.report);
    }
}
