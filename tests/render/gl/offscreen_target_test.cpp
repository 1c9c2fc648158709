/*
 * Draws quads into an off-screen target and checks the bytes that come back, through glReadPixels
 * and through the target's own window read. The order is create, begin, draw, end, then read, with
 * y counted up from the bottom while drawing. A count of live GL objects, held outside the
 * targets, shows that a destroyed or refused target leaves none behind.
 */
#include "render/gl/offscreen_target.h"

#include <gtest/gtest.h>
#include "render/gl/gl_calls.h"

#include <cstdint>
#include <cstring>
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
    // Taken before the inner scope opens; the target is destroyed where that scope closes, so the
    // second count sees whatever it failed to release.
    const int before = glLiveObjectCount();
    {
        OffscreenTarget target;
        ASSERT_TRUE(target.create(16, 8, c.bits, c.fixed8, c.samples));
        target.begin(true);
        glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
        quad(0, 0, 8, 8);  // the left half
        target.end();
        // Must follow end(): glReadPixels refuses a multisampled framebuffer, so in the 4-sample
        // case framebuffer() has to name a single-sample one that holds the finished picture.
        const std::vector<unsigned char> bytes = readTarget(target);
        // Row 4 from the bottom, column 2, is pixel 66 and so byte 264; column 12 is byte 304.
        // Both lie well away from the quad's edge at x 8.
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

// A window's pixels read straight from a target: the top row first, each pixel the word
// 0x00RRGGBB whatever the alpha drawn, the bytes past each row left alone; a picture of another
// size is refused with nothing written.
TEST_F(GLTest, TargetReadsAsAWindowShowsIt) {
    OffscreenTarget target;
    ASSERT_TRUE(target.create(16, 8, 8, true, 0));
    target.begin(true);
    // Expected as 0x00FF3300: the colour arrives at full strength and the alpha of 128 is dropped.
    // GL rows 0-3 become picture rows 4-7, so row 4 is red and row 3 is black.
    glColor4ub(255, 51, 0, 128);
    quad(0, 0, 8, 4);  // the bottom left quarter
    target.end();
    // 64 bytes of pixels and 12 of padding, 76 in all.
    constexpr int kStride = (16 + 3) * 4;
    constexpr uint8_t kUntouched = 0xAB;
    std::vector<uint8_t> memory(static_cast<size_t>(kStride) * 8, kUntouched);
    ASSERT_TRUE(target.readWindowPixels(memory.data(), 16, 8, kStride));
    const auto word = [&](int col, int row) {
        uint32_t v;
        std::memcpy(&v, memory.data() + static_cast<size_t>(row) * kStride + col * 4, 4);
        return v;
    };
    const struct {
        int col, row;
        uint32_t expected;
    } probes[] = {{2, 7, 0x00FF3300u}, {7, 4, 0x00FF3300u}, {2, 3, 0u}, {12, 7, 0u}, {12, 0, 0u}};
    for (const auto& p : probes)
        EXPECT_EQ(word(p.col, p.row), p.expected) << p.col << ", " << p.row;
    for (int row = 0; row < 8; ++row)
        for (int b = 16 * 4; b < kStride; ++b)
            ASSERT_EQ(memory[static_cast<size_t>(row) * kStride + b], kUntouched) << row;

    const std::vector<uint8_t> before = memory;
    EXPECT_FALSE(target.readWindowPixels(memory.data(), 15, 8, kStride));
    EXPECT_FALSE(target.readWindowPixels(memory.data(), 16, 9, kStride));
    // A stride of 60 bytes cannot hold a row of 64.
    EXPECT_FALSE(target.readWindowPixels(memory.data(), 16, 8, 16 * 4 - 4));
    EXPECT_EQ(memory, before);
}
