#include "render/gl/offline_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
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

TEST_F(GLTest, OfflineFrameBarsFollowTheLetterboxAndCarryTheBannerTwice) {
    // 200 x 100 with letterbox 10: bars bottom y 11-38, top 63-90, sides x 0-27 and 173-200
    // between them; banners 36-164 across, y 16.5-32.5 and 68.5-84.5.
    constexpr int kWidth = 200;
    constexpr int kHeight = 100;
    OffscreenTarget target;
    ASSERT_TRUE(target.create(kWidth, kHeight, 8, true, 0));
    target.begin(true);
    RenderView view;
    view.letterboxY = 10;
    drawOfflineFrame(view, true);
    std::vector<unsigned char> bytes(kWidth * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    target.end();
    const auto at = [&](int x, int y) {
        return &bytes[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4];
    };
    enum Kind { clear, tinted, banner };
    const struct {
        int x, y;
        Kind kind;
    } cases[] = {
        {5, 5, clear},     {5, 10, clear},    {5, 11, tinted},   {5, 37, tinted},
        {5, 20, tinted},   {20, 50, tinted},  {26, 50, tinted},  {27, 50, clear},
        {100, 50, clear},  {172, 50, clear},  {173, 50, tinted}, {199, 50, tinted},
        {5, 70, tinted},   {5, 89, tinted},   {5, 90, clear},    {5, 95, clear},
        {35, 24, tinted},  {36, 24, banner},  {163, 24, banner}, {164, 24, tinted},
        {100, 15, tinted}, {100, 16, banner}, {100, 31, banner}, {100, 32, tinted},
        {100, 76, banner},
    };
    for (const auto& c : cases) {
        const unsigned char* p = at(c.x, c.y);
        SCOPED_TRACE(testing::Message() << "pixel " << c.x << ", " << c.y);
        switch (c.kind) {
            case clear:
                EXPECT_EQ(p[0], 0);
                EXPECT_EQ(p[3], 0);
                break;
            case tinted:  // red at alpha 0.1 over transparent black
                EXPECT_NEAR(p[0], 26, 1);
                EXPECT_EQ(p[1], 0);
                EXPECT_NEAR(p[3], 3, 1);
                break;
            case banner:  // opaque: black or white
                EXPECT_EQ(p[3], 255);
                EXPECT_TRUE(p[0] == 0 || p[0] == 255) << int{p[0]};
                EXPECT_EQ(p[0], p[2]);
                break;
        }
    }
    // Both banners carry the text the right way up. Their lower edges fall on pixel centres,
    // so each drawn row samples on the line between two banner rows counted from the top: it
    // shows one of them.
    const std::vector<uint8_t> pixels = offlineBannerPixels();
    const auto bannerRow = [&](int fromTop, int x) {
        return pixels[(static_cast<size_t>(fromTop) * kOfflineBannerWidth +
                       static_cast<size_t>(x)) *
                      4];
    };
    for (const int bottom : {16, 68}) {
        int white = 0;
        for (int row = 0; row < kOfflineBannerHeight; ++row) {
            const int above = kOfflineBannerHeight - 1 - row;
            const int below = std::min(above + 1, kOfflineBannerHeight - 1);
            bool matchesAbove = true;
            bool matchesBelow = true;
            for (int x = 0; x < kOfflineBannerWidth; ++x) {
                const unsigned char got = at(36 + x, bottom + row)[0];
                matchesAbove = matchesAbove && got == bannerRow(above, x);
                matchesBelow = matchesBelow && got == bannerRow(below, x);
                white += got == 255 ? 1 : 0;
            }
            EXPECT_TRUE(matchesAbove || matchesBelow) << "banner at " << bottom << ", row " << row;
        }
        EXPECT_GT(white, 200);
    }
}
