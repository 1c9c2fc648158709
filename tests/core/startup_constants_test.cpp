/*
 * Pins the colour table, panel colours and numeric constants to literals written out here or to
 * the presets and rows they must agree with. Table words are checked twice, against bytes listed
 * by hand and against packing the 16-bit channels, so an error in either the table or the packing
 * shows up.
 */
#include "core/startup_constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/math_constants.h"

// Rows 9 to 12 repeat as 13 to 16 and as 17 to 20, so a failing colour alone would not tell which
// row it came from; the trace gives the row number.
TEST(StartupConstants, TrackRowColoursAreTruncatedChannels) {
    struct Case {
        int row;
        uint16_t r, g, b;
        // The expected bytes are listed apart from the channels, so the wanted word does not
        // depend on the truncation under test.
        uint32_t red, green, blue;
    };
    // Every row of the table, as given: 16-bit channels and the bytes they make.
    const Case cases[] = {
        {1, 0x6060, 0x7171, 0x9191, 0x60, 0x71, 0x91},
        {2, 0x7575, 0x9191, 0x6E6E, 0x75, 0x91, 0x6E},
        {3, 0xC1C1, 0xA0A0, 0x6363, 0xC1, 0xA0, 0x63},
        {4, 0x7878, 0x5858, 0x8484, 0x78, 0x58, 0x84},
        {5, 0x9F9F, 0xA9A9, 0xC2C2, 0x9F, 0xA9, 0xC2},
        {6, 0x9E9E, 0xBABA, 0x9999, 0x9E, 0xBA, 0x99},
        {7, 0xE0E0, 0xCDCD, 0x9E9E, 0xE0, 0xCD, 0x9E},
        {8, 0xA9A9, 0x9191, 0xB1B1, 0xA9, 0x91, 0xB1},
        {9, 0xCACA, 0xD6D6, 0xECEC, 0xCA, 0xD6, 0xEC},
        {10, 0x3F3F, 0x4A4A, 0x5F5F, 0x3F, 0x4A, 0x5F},
        {11, 0xD5D5, 0xDCDC, 0xECEC, 0xD5, 0xDC, 0xEC},
        {12, 0x7676, 0x7D7D, 0x8F8F, 0x76, 0x7D, 0x8F},
        {13, 0xCACA, 0xD6D6, 0xECEC, 0xCA, 0xD6, 0xEC},
        {14, 0x3F3F, 0x4A4A, 0x5F5F, 0x3F, 0x4A, 0x5F},
        {15, 0xD5D5, 0xDCDC, 0xECEC, 0xD5, 0xDC, 0xEC},
        {16, 0x7676, 0x7D7D, 0x8F8F, 0x76, 0x7D, 0x8F},
        {17, 0xCACA, 0xD6D6, 0xECEC, 0xCA, 0xD6, 0xEC},
        {18, 0x3F3F, 0x4A4A, 0x5F5F, 0x3F, 0x4A, 0x5F},
        {19, 0xD5D5, 0xDCDC, 0xECEC, 0xD5, 0xDC, 0xEC},
        {20, 0x7676, 0x7D7D, 0x8F8F, 0x76, 0x7D, 0x8F},
        {21, 0xCFCF, 0xB9B9, 0xD8D8, 0xCF, 0xB9, 0xD8},
        {22, 0x4E4E, 0x3A3A, 0x5757, 0x4E, 0x3A, 0x57},
        {23, 0xD3D3, 0xC3C3, 0xD8D8, 0xD3, 0xC3, 0xD8},
        {24, 0x7E7E, 0x6C6C, 0x8383, 0x7E, 0x6C, 0x83},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // Red goes in the lowest byte and blue in the third: row 1 gives 0x60 | 0x7100 | 0x910000
        // = 0x917160.
        const uint32_t want = c.red | (c.green << 8) | (c.blue << 16);
        // Rows count from 1 and the array from 0.
        EXPECT_EQ(kTrackRowColors[c.row - 1], want);
        EXPECT_EQ(packRGB8(vlColor(c.r, c.g, c.b, vlColor::kModelRGB)), want);
    }
    // Channels that are not a doubled byte truncate: 0x80FF * 255 / 65535 = 128.99...
    EXPECT_EQ(packRGB8(0x80FF, 0xFFFF, 0x0100), 0x00FF80u);
}

// Ties panel colours to presets and track rows, so changing one side alone makes the test fail.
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
    // These three values have exact binary forms, so plain equality is enough.
    EXPECT_EQ(kSliderKnobRadius, 5.25);
    EXPECT_EQ(kRotationKnobSize, 15.0);
    EXPECT_EQ(kSliderLength, 150.0);

    // Golden values, not the formulas again: a wrong formula or constant in the header shows.
    const struct {
        const char* name;
        double value;
        double want;
    } numbers[] = {
        {"sqrt 2", kSqrt2, 1.4142135623730951},
        {"1 / sqrt 2", kInvSqrt2, 0.7071067811865476},
        {"sqrt 3", kSqrt3, 1.7320508075688772},
        {"sqrt 3 / 2", kHalfSqrt3, 0.8660254037844386},
        {"e", kE, 2.718281828459045},
        {"ln 2", kLn2, 0.6931471805599453},
        {"1 / ln 2", kInvLn2, 1.4426950408889634},
        {"golden ratio", kGoldenRatio, 1.618033988749895},
        {"1 / golden ratio", kInvGoldenRatio, 0.6180339887498949},
        {"pi", kPi, 3.141592653589793},
        {"1 / sqrt(2 pi)", kInvSqrt2Pi, 0.3989422804014327},
        {"ln pi", kLnPi, 1.1447298858494002},
        {"2 pi / 3", kTwoPiOver3, 2.0943951023931953},
        {"(pi / 6)^2", kPiOver6Squared, 0.27415567780803773},
        {"(pi / 12)^2", kPiOver12Squared, 0.06853891945200943},
    };
    // EXPECT_DOUBLE_EQ accepts up to 4 units in the last place, which leaves room for a constant
    // computed with different rounding but not for a wrong formula.
    for (const auto& n : numbers)
        EXPECT_DOUBLE_EQ(n.value, n.want) << n.name;
    EXPECT_EQ(kPiF, 3.1415927f);
    // NaN is unequal even to itself, so an equality check would fail on the right value.
    EXPECT_TRUE(std::isnan(kNaN));
}
