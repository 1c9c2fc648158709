#include "render/gl/offscreen_target.h"

#include <gtest/gtest.h>
#include "render/gl/gl_calls.h"

#include <vector>

#include "tests/render/gl/gl_fixture.h"

namespace {

std::vector<unsigned char> readTarget(OffscreenTarget& target) {
    std::vector<unsigned char> bytes(static_cast<size_t>(target.width() * target.height()) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
    glReadPixels(0, 0, target.width(), target.height(), GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return bytes;
}

void quad(double x0, double y0, double x1, double y1) {
    glBegin(GL_QUADS);
    glVertex2d(x0, y0);
    glVertex2d(x1, y0);
    glVertex2d(x1, y1);
    glVertex2d(x0, y1);
    glEnd();
}

}  // namespace

struct TargetCase {
    int bits;
    bool fixed8;
    int samples;
};

class OffscreenTargetTest : public GLTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(OffscreenTargetTest, DrawsIntoItsTextureAndReleasesAll) {
    const TargetCase c = GetParam();
    const int before = glLiveObjectCount();
    {
        OffscreenTarget target;
        ASSERT_TRUE(target.create(16, 8, c.bits, c.fixed8, c.samples));
        target.begin(true);
        glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
        quad(0, 0, 8, 8);  // the left half
        target.end();
        const std::vector<unsigned char> bytes = readTarget(target);
        const size_t left = (4 * 16 + 2) * 4;
        const size_t right = (4 * 16 + 12) * 4;
        EXPECT_EQ(bytes[left + 1], 255);
        EXPECT_EQ(bytes[left + 3], 255);
        EXPECT_EQ(bytes[right + 1], 0);
        EXPECT_EQ(bytes[right + 3], 0);  // cleared to transparent black
    }
    EXPECT_EQ(glLiveObjectCount(), before);
}

INSTANTIATE_TEST_SUITE_P(Formats, OffscreenTargetTest,
                         ::testing::Values(TargetCase{8, true, 0}, TargetCase{16, false, 0},
                                           TargetCase{8, true, 4}));

TEST_F(GLTest, TargetRefusesEmptySizes) {
    OffscreenTarget target;
    EXPECT_FALSE(target.create(0, 8, 8, true, 0));
    EXPECT_FALSE(target.create(8, -1, 8, true, 0));
    EXPECT_FALSE(target.valid());
    EXPECT_EQ(glLiveObjectCount(), 0);
}
