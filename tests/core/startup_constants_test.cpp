#include "core/startup_constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/math_constants.h"

TEST(StartupConstants, TrackRowColoursAreTruncatedChannels) {
    struct Case {
        int row;
        uint16_t r, g, b;
        uint32_t red, green, blue;
    };
    const Case cases[] = {
        {1, 0x6060, 0x7171, 0x9191, 0x60, 0x71, 0x91},
        {3, 0xC1C1, 0xA0A0, 0x6363, 0xC1, 0xA0, 0x63},
        {9, 0xCACA, 0xD6D6, 0xECEC, 0xCA, 0xD6, 0xEC},
        {13, 0xCACA, 0xD6D6, 0xECEC, 0xCA, 0xD6, 0xEC},
        {20, 0x7676, 0x7D7D, 0x8F8F, 0x76, 0x7D, 0x8F},
        {24, 0x7E7E, 0x6C6C, 0x8383, 0x7E, 0x6C, 0x83},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const uint32_t want = c.red | (c.green << 8) | (c.blue << 16);
        EXPECT_EQ(kTrackRowColors[c.row - 1], want);
        EXPECT_EQ(packRGB8(vlColor(c.r, c.g, c.b, vlColor::kModelRGB)), want);
    }
    // Channels that are not a doubled byte truncate: 0x80FF * 255 / 65535 = 128.99...
    EXPECT_EQ(packRGB8(0x80FF, 0xFFFF, 0x0100), 0x00FF80u);
}

TEST(StartupConstants, PanelColours) {
    EXPECT_TRUE(kAnimControlPresetColor.equals(vlColor(1)));
    EXPECT_TRUE(kAnimTimelinePresetColor.equals(vlColor(8)));
    EXPECT_TRUE(kCaptionGrey.equals(vlColor(24)));  // the same 6666 grey
    EXPECT_EQ(kAnimTimelineTint.rgbRed(), 0xDBDB);
    EXPECT_EQ(kAnimControlLightTint3.rgbBlue(), 0xB1B1);
    // The dark and light tints are the first and fifth track rows.
    EXPECT_EQ(packRGB8(kAnimControlDarkTint1), kTrackRowColors[0]);
    EXPECT_EQ(packRGB8(kAnimControlLightTint1), kTrackRowColors[4]);
}

TEST(StartupConstants, DerivedNumbers) {
    EXPECT_STREQ(TRACK_NAME_SUFFIX, "_AnimTrack");
    EXPECT_EQ(kSliderKnobRadius, 5.25);
    EXPECT_EQ(kRotationKnobSize, 15.0);
    EXPECT_EQ(kSliderLength, 150.0);

    const double pi = std::acos(-1.0);
    EXPECT_DOUBLE_EQ(kSqrt2, std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(kInvSqrt2, 1.0 / std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(kSqrt3, std::sqrt(3.0));
    EXPECT_DOUBLE_EQ(kHalfSqrt3, std::sqrt(3.0) / 2.0);
    EXPECT_TRUE(std::isnan(kNaN));
    EXPECT_DOUBLE_EQ(kE, std::exp(1.0));
    EXPECT_DOUBLE_EQ(kLn2, std::log(2.0));
    EXPECT_DOUBLE_EQ(kInvLn2, 1.0 / std::log(2.0));
    EXPECT_DOUBLE_EQ(kGoldenRatio, (std::sqrt(5.0) + 1.0) / 2.0);
    EXPECT_DOUBLE_EQ(kInvGoldenRatio, (std::sqrt(5.0) - 1.0) / 2.0);
    EXPECT_DOUBLE_EQ(kPi, pi);
    EXPECT_EQ(kPiF, static_cast<float>(pi));
    EXPECT_DOUBLE_EQ(kInvSqrt2Pi, 1.0 / std::sqrt(2.0 * pi));
    EXPECT_DOUBLE_EQ(kLnPi, std::log(pi));
    EXPECT_DOUBLE_EQ(kTwoPiOver3, 2.0 * pi / 3.0);
    EXPECT_DOUBLE_EQ(kPiOver6Squared, (pi / 6.0) * (pi / 6.0));
    EXPECT_DOUBLE_EQ(kPiOver12Squared, (pi / 12.0) * (pi / 12.0));
}
