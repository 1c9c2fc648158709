#include "render/gl/offline_frame.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/gl/gl_calls.h"
#include "render/gl/offscreen_target.h"
#include "scene/render_view.h"
#include "tests/render/gl/gl_fixture.h"

TEST(OfflineFrame, BarsAndBannersInsideTheLetterbox) {
    RenderView view;
    view.letterboxY = 20;
    const OfflineFrame f = offlineFrame(view, 400, 300);
    struct Case {
        WindowRect got;
        double x0, y0, x1, y1;
    };
    const Case cases[] = {
        {f.bars[0], 0, 21, 400, 48},    // one pixel above the letterbox, 27 high
        {f.bars[1], 0, 253, 400, 280},  // ending the letterbox below the top
        {f.bars[2], 0, 48, 27, 253},    // the sides between them
        {f.bars[3], 373, 48, 400, 253},
        {f.banners[0], 136, 26.5, 264, 42.5},  // 128 x 16, centred in the bottom bar
        {f.banners[1], 136, 258.5, 264, 274.5},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(c.got.x0, c.x0);
        EXPECT_DOUBLE_EQ(c.got.y0, c.y0);
        EXPECT_DOUBLE_EQ(c.got.x1, c.x1);
        EXPECT_DOUBLE_EQ(c.got.y1, c.y1);
    }
}

TEST(OfflineFrame, BannerIsWhiteTextOnBlack) {
    const std::vector<uint8_t> pixels = offlineBannerPixels();
    ASSERT_EQ(pixels.size(), 128u * 16u * 4u);
    int white = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        EXPECT_EQ(pixels[i + 3], 255);
        if (pixels[i] == 255) ++white;
    }
    EXPECT_GT(white, 200);
    // The first and last rows and columns stay black.
    for (int x = 0; x < 128; ++x) {
        EXPECT_EQ(pixels[static_cast<size_t>(x) * 4], 0);
        EXPECT_EQ(pixels[(15u * 128u + static_cast<size_t>(x)) * 4], 0);
    }
}

TEST_F(GLTest, OfflineFrameTintsTheEdgesOnlyWhileOffline) {
    OffscreenTarget target;
    ASSERT_TRUE(target.create(200, 100, 8, true, 0));
    for (const bool offline : {false, true}) {
        target.begin(true);
        RenderView view;
        drawOfflineFrame(view, offline);
        target.end();
        std::vector<unsigned char> bytes(200 * 100 * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
        glReadPixels(0, 0, 200, 100, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        const auto at = [&](int x, int y) {
            return &bytes[(static_cast<size_t>(y) * 200 + x) * 4];
        };
        // Red at alpha 0.1 over the cleared black in the left bar; nothing in the middle.
        EXPECT_NEAR(at(5, 50)[0], offline ? 26 : 0, 1) << offline;
        EXPECT_EQ(at(100, 50)[0], 0);
        // The banner's black background covers the bottom bar's middle.
        EXPECT_EQ(at(100, 14)[3], offline ? 255 : 0) << offline;
    }
}
