#include "render/gl/gl_mesh_buffers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "objects/object_p.h"
#include "render/gl/gl_resources.h"
#include "scene/render_view.h"
#include "tests/render/gl/gl_fixture.h"
#include "tests/render/software/software_test_support.h"

using namespace software_test_support;

namespace {

void resizeBall(ObjectP& ball, double radius) {
    ball.setPrimVal1(radius);
    ball.setPrimVal2(radius);
    ball.setPrimVal3(radius);
    ball.pushPortSettings();
}

RenderView viewInMode(int mode) {
    RenderView view = clearedView(32, 32, 0.0f);
    view.glRenderMode = mode;
    // Wires in green, to stand out from the black background.
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    std::copy(green, green + 4, view.drawingColors[static_cast<int>(DrawingColor::wire)]);
    return view;
}

}  // namespace

TEST(GLMeshBuffersFingerprint, EveryByteWeighsIn) {
    // Lengths around the 32-byte blocks and 8-byte words, so that the block loop, the word loop
    // and the last bytes each have a byte of their own changed.
    for (size_t size : {1u, 7u, 8u, 9u, 31u, 32u, 33u, 40u, 63u, 64u, 65u, 100u}) {
        std::vector<unsigned char> bytes(size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<unsigned char>(i * 37 + 11);
        const uint64_t whole = GLMeshBuffers::fingerprint(bytes.data(), size);
        EXPECT_EQ(GLMeshBuffers::fingerprint(bytes.data(), size), whole) << size;
        // The same bytes one shorter (a dropped vertex of equal values) differ too.
        EXPECT_NE(GLMeshBuffers::fingerprint(bytes.data(), size - 1), whole) << size;
        for (size_t i = 0; i < size; ++i) {
            std::vector<unsigned char> changed = bytes;
            changed[i] ^= 0x10;
            EXPECT_NE(GLMeshBuffers::fingerprint(changed.data(), size), whole)
                << "byte " << i << " of " << size;
        }
    }
}

TEST_F(GLTest, AnEditedObjectIsDrawnWithItsNewMeshNotTheKeptOne) {
    // A ball made smaller keeps its vertex and index counts: only its bytes tell the meshes
    // apart. The smaller ball's picture must be what a family that never kept the large one
    // draws of it, shaded and in the wireframe mode.
    struct Case {
        const char* what;
        int mode;
        double large, small;  // radii, other for each case: the family keeps what it was sent
    };
    const Case cases[] = {{"shaded", 2, 30.0, 12.0}, {"wireframe", 0, 28.0, 14.0}};
    for (const Case& c : cases) {
        Studio studio;
        ObjectP* ball = ObjectP::createSphere(&studio.scene, "ball", c.large);
        RenderView view = viewInMode(c.mode);
        std::vector<unsigned char> large;
        ASSERT_EQ(drawIntoTarget(studio.scene, view, &large), 0) << c.what;
        const int64_t fills = GLMeshBuffers::shared().fillCount();
        resizeBall(*ball, c.small);
        std::vector<unsigned char> edited;
        ASSERT_EQ(drawIntoTarget(studio.scene, view, &edited), 0) << c.what;
        EXPECT_GT(GLMeshBuffers::shared().fillCount(), fills) << c.what;
        EXPECT_NE(edited, large) << c.what;
        destroyGLContexts();
        ASSERT_TRUE(loadGLExtensions());
        ASSERT_NE(makeSharedCurrent(), nullptr);
        std::vector<unsigned char> fresh;
        ASSERT_EQ(drawIntoTarget(studio.scene, view, &fresh), 0) << c.what;
        EXPECT_EQ(edited, fresh) << c.what;
    }
}

TEST_F(GLTest, ObjectsOfOneMeshShareItsBuffersWhichGoWithTheObjects) {
    Studio studio;
    ObjectP::createSphere(&studio.scene, "ball 0", 20.0);
    ObjectP* odd = ObjectP::createSphere(&studio.scene, "odd", 8.0);
    RenderView view = viewInMode(2);
    ASSERT_EQ(drawIntoTarget(studio.scene, view), 0);
    GLMeshBuffers& kept = GLMeshBuffers::shared();
    const int buffers = kept.bufferCount();
    const int64_t fills = kept.fillCount();
    const int live = glLiveObjectCount();
    EXPECT_GT(buffers, 0);
    // Forty more of the first ball are drawn from its buffers: nothing is sent again.
    for (int i = 1; i <= 40; ++i)
        ObjectP::createSphere(&studio.scene, ("ball " + std::to_string(i)).c_str(), 20.0);
    ASSERT_EQ(drawIntoTarget(studio.scene, view), 0);
    EXPECT_EQ(kept.bufferCount(), buffers);
    EXPECT_EQ(kept.fillCount(), fills);
    // The odd ball's vertices go a few pictures after the ball, the shared ones stay.
    studio.scene.select(odd, false);
    studio.scene.deleteSelected(true);
    for (int i = 0; i <= GLMeshBuffers::kKeptPictures; ++i)
        ASSERT_EQ(drawIntoTarget(studio.scene, view), 0);
    EXPECT_EQ(kept.bufferCount(), buffers - 1);
    EXPECT_EQ(glLiveObjectCount(), live - 1);
    // Releasing the shared GL resources deletes the rest.
    releaseGLResources();
    EXPECT_EQ(kept.bufferCount(), 0);
    EXPECT_EQ(kept.byteCount(), 0u);
    EXPECT_EQ(glLiveObjectCount(), live - buffers);
}

TEST_F(GLTest, BuffersOfAnEndedFamilyAreForgottenNotDeleted) {
    Studio studio;
    ObjectP::createSphere(&studio.scene, "ball", 20.0);
    RenderView view = viewInMode(2);
    ASSERT_EQ(drawIntoTarget(studio.scene, view), 0);
    ASSERT_GT(GLMeshBuffers::shared().bufferCount(), 0);
    destroyGLContexts();
    ASSERT_TRUE(loadGLExtensions());
    ASSERT_NE(makeSharedCurrent(), nullptr);
    // The new family's first picture sends the mesh again into buffers of its own.
    const int64_t fills = GLMeshBuffers::shared().fillCount();
    std::vector<unsigned char> pixels;
    ASSERT_EQ(drawIntoTarget(studio.scene, view, &pixels), 0);
    EXPECT_GT(GLMeshBuffers::shared().fillCount(), fills);
    EXPECT_GE(glLiveObjectCount(), GLMeshBuffers::shared().bufferCount());
    bool drawn = false;
    for (size_t i = 0; i < pixels.size(); i += 4)
        drawn |= pixels[i] != 0 || pixels[i + 1] != 0 || pixels[i + 2] != 0;
    EXPECT_TRUE(drawn);
}
