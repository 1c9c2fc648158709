/*
 * Checks a colour that holds an RGB and an HSV form, a valid flag for each, and a model naming the
 * form it was given in. Reading a channel of the other form converts on demand and sets that
 * form's flag, while the model stays. Equality looks only at what is stored, so an earlier read
 * can change its answer. The last test covers the separate adding of RGBA quadruples.
 */
#include "core/vl_color.h"

#include <gtest/gtest.h>

TEST(VlColor, RgbToHsv) {
    struct Case {
        const char* name;
        uint16_t r, g, b;
        uint16_t h, s, v;
    };
    // Hue spreads the full circle over 0 to 65535, so green lies at a third, 21845, and yellow at
    // a sixth, 10922.5 rounded up to 10923. For the magenta-red case the hue is (0 - 32768) /
    // 65535 / 6 of a circle, about -5461.3, and adding 65535 brings it to 60074.
    const Case cases[] = {
        {"black", 0, 0, 0, 0, 0, 0},
        {"white", 65535, 65535, 65535, 0, 0, 65535},
        {"mid grey", 32768, 32768, 32768, 0, 0, 32768},
        {"red", 65535, 0, 0, 0, 65535, 65535},
        {"green", 0, 65535, 0, 21845, 65535, 65535},
        {"blue", 0, 0, 65535, 43690, 65535, 65535},
        {"yellow", 65535, 65535, 0, 10923, 65535, 65535},
        {"magenta-red wraps below 0", 65535, 0, 32768, 60074, 65535, 65535},
        {"half-saturated dark", 32768, 16384, 16384, 0, 32768, 32768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vlColor color(0, 0, 0, vlColor::kModelRGB);
        color.setRGB(c.r, c.g, c.b);
        // Setting RGB does not convert; the HSV form stays invalid until the hue is read on the
        // next line.
        EXPECT_FALSE(color.hsvValid());
        EXPECT_EQ(color.hue(), c.h);
        EXPECT_EQ(color.saturation(), c.s);
        EXPECT_EQ(color.value(), c.v);
        EXPECT_TRUE(color.hsvValid());
        EXPECT_EQ(color.model(), vlColor::kModelRGB);
        EXPECT_EQ(color.red(), c.r);  // the source form stays
    }
}

TEST(VlColor, HsvToRgb) {
    struct Case {
        const char* name;
        uint16_t h, s, v;
        uint16_t r, g, b;
    };
    // Six sectors make up the hue circle. Hue 32768 gives 32768 * 6 / 65535, which is 3 / 65535
    // past the start of sector 3, so green has dropped by 3 to 65532. Hue 65535 lands on exactly 6
    // and has to wrap to sector 0, or red would be missed. With zero saturation the hue has no
    // effect.
    const Case cases[] = {
        {"grey from zero saturation", 12345, 0, 32768, 32768, 32768, 32768},
        {"black", 0, 65535, 0, 0, 0, 0},
        {"red", 0, 65535, 65535, 65535, 0, 0},
        {"green", 21845, 65535, 65535, 0, 65535, 0},
        {"blue", 43690, 65535, 65535, 0, 0, 65535},
        {"largest hue is red again", 65535, 65535, 65535, 65535, 0, 0},
        {"just past cyan", 32768, 65535, 65535, 0, 65532, 65535},
        {"half saturation", 0, 32768, 65535, 65535, 32767, 32767},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vlColor color(c.h, c.s, c.v, vlColor::kModelHSV);
        // The HSV constructor leaves RGB unconverted; the first channel read below fills it in.
        EXPECT_FALSE(color.rgbValid());
        EXPECT_EQ(color.rgbRed(), c.r);
        EXPECT_EQ(color.rgbGreen(), c.g);
        EXPECT_EQ(color.rgbBlue(), c.b);
        EXPECT_TRUE(color.rgbValid());
        EXPECT_EQ(color.model(), vlColor::kModelHSV);
    }
}

TEST(VlColor, PresetsAndFlags) {
    struct Case {
        int index;
        uint16_t r, g, b;
    };
    const Case cases[] = {
        {0, 0xE600, 0xE600, 0xE600},
        {3, 0x6464, 0x6464, 0x6464},
        {9, 0x6464, 0x6464, 0x6464},
        {10, 0xFFFF, 0xFFFF, 0xFFFF},
        {12, 0x8D00, 0x8D00, 0xA900},
        {14, 0xD600, 0xD600, 0xFE00},
        {19, 0, 0, 0},
        {22, 0x8888, 0x8888, 0x8888},
        {25, 0xFC00, 0, 0},
        {26, 0, 0, 0xFC00},
        {27, 0, 0xFC00, 0},
        {29, 0x6D00, 0x6D00, 0x6D00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const vlColor color(c.index);
        EXPECT_EQ(color.red(), c.r);
        EXPECT_EQ(color.green(), c.g);
        EXPECT_EQ(color.blue(), c.b);
        EXPECT_EQ(color.model(), vlColor::kModelRGB);
        EXPECT_TRUE(color.rgbValid());
        EXPECT_FALSE(color.hsvValid());
    }

    // An index outside the table keeps the channels and only makes the colour count as RGB.
    for (int index : {30, 1000, -1}) {
        SCOPED_TRACE(index);
        vlColor color(100, 200, 300, vlColor::kModelHSV);
        color.setPresetAlias(index);
        EXPECT_EQ(color.model(), vlColor::kModelRGB);
        EXPECT_TRUE(color.rgbValid());
        EXPECT_FALSE(color.hsvValid());
        // Red is still the 0 left by the HSV constructor: the call turned the RGB flag on without
        // converting 100, 200, 300.
        EXPECT_EQ(color.red(), 0);
        // The raw readers return the stored HSV numbers even though that form is now marked
        // invalid.
        EXPECT_EQ(color.rawHue(), 100);
        EXPECT_EQ(color.rawSaturation(), 200);
        EXPECT_EQ(color.rawValue(), 300);
    }

    // An unknown model stores nothing and reads as black.
    const vlColor unknown(1, 2, 3, 7);
    EXPECT_FALSE(unknown.rgbValid());
    EXPECT_FALSE(unknown.hsvValid());
    EXPECT_EQ(unknown.rgbRed(), 0);
    EXPECT_EQ(unknown.hue(), 0);
}

// The left colour's model picks which channels are compared, and neither side is converted for it,
// so equals is not symmetric. The order of the checks matters, because one read in the middle
// changes the outcome of those after it.
TEST(VlColor, EqualityComparesStoredChannelsInOwnModel) {
    vlColor rgb(0, 65535, 0, vlColor::kModelRGB);
    vlColor hsv(21845, 65535, 65535, vlColor::kModelHSV);  // the same green, RGB form stale
    EXPECT_FALSE(rgb.equals(hsv));                         // hsv's stored r, g, b are unset
    EXPECT_FALSE(hsv.equals(rgb));                         // rgb's stored h, s, v are unset
    EXPECT_EQ(hsv.rgbGreen(), 65535);                      // fills hsv's RGB form
    // The left side compares r, g, b, and hsv now holds 0, 65535, 0 from the read above.
    EXPECT_TRUE(rgb.equals(hsv));
    EXPECT_FALSE(rgb.notEquals(hsv));
    EXPECT_FALSE(hsv.equals(rgb));  // rgb still holds no HSV form

    // A copy carries the model, both flags and all six channels.
    vlColor copy(0);
    // By now hsv has both forms filled, so the copy can be checked for both flags.
    copy = hsv;
    EXPECT_EQ(copy.model(), vlColor::kModelHSV);
    EXPECT_TRUE(copy.rgbValid());
    EXPECT_TRUE(copy.hsvValid());
    EXPECT_EQ(copy.green(), 65535);
    EXPECT_TRUE(copy.equals(hsv));

    // A stale own form never compares equal.
    vlColor stale(0, 0, 0, 7);
    EXPECT_FALSE(stale.equals(vlColor(0, 0, 0, vlColor::kModelRGB)));
}

TEST(AddRGBA, AccumulatesAndCopies) {
    float accumulator[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    const float add[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    float out[4] = {};
    // The accumulator becomes 1.1, 2.2, 3.3, 4.4 and out receives the same sums.
    addRGBA(accumulator, out, add);
    addRGBA(accumulator, accumulator, add);  // out may be the accumulator
    EXPECT_FLOAT_EQ(accumulator[0], 2.1f);
    EXPECT_FLOAT_EQ(accumulator[3], 8.4f);
    // The second call wrote elsewhere, so out still holds the first sums.
    EXPECT_FLOAT_EQ(out[1], 2.2f);
    EXPECT_FLOAT_EQ(out[2], 3.3f);
}
