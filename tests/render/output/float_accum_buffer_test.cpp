/*
 * Checks a buffer that adds up the passes of a float picture and writes their mean back into the
 * picture's own memory. The buffer remembers the address it is given, so tests change the picture
 * in place and call accumulate with a null source to read it again. writeAverage then overwrites
 * that same memory.
 */
#include "render/output/float_accum_buffer.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

namespace {

// A picture of w x h pixels whose every pixel is the colour.
std::vector<float> picture(int w, int h, float r, float g, float b, float a) {
    // Four floats per pixel in the order red, green, blue, alpha, so pixel p starts at p * 4 and a
    // row takes w * 4 floats.
    std::vector<float> out;
    for (int i = 0; i < w * h; ++i)
        out.insert(out.end(), {r, g, b, a});
    return out;
}

TEST(FloatAccumBufferTest, AverageOfPassesIsWrittenBackClamped) {
    struct Case {
        const char* name;
        std::vector<float> reds;  // red of each pass
        float expected;
    };
    // The limit applies at the top alone: passes of 1.0 and 1.4 give 1.0, not 1.2, while a mean of
    // -0.3 is kept. Without a pass, zeros replace the 0.7 the picture starts with.
    const Case cases[] = {
        {"same pass three times", {0.9f, 0.9f, 0.9f}, 0.9f},
        {"over-bright pass", {1.0f, 1.4f}, 1.0f},
        {"mean of two", {0.2f, 0.6f}, 0.4f},
        {"no pass writes the zero sums", {}, 0.0f},
        {"negative values stay", {-0.5f, -0.1f}, -0.3f},
    };
    for (const Case& c : cases) {
        std::vector<float> image = picture(3, 2, 0.7f, 0.7f, 0.7f, 0.7f);
        FloatAccumBuffer sums(3, 2, image.data());
        for (float red : c.reds) {
            std::vector<float> pass = picture(3, 2, red, 0.6f, 0.3f, 1.0f);
            // Copied into the existing storage because the buffer still points there; giving image
            // new storage would leave it reading the old address.
            std::copy(pass.begin(), pass.end(), image.begin());
            sums.accumulate(nullptr, 0);
        }
        sums.writeAverage(false);
        EXPECT_EQ(sums.passCount(), static_cast<int>(c.reds.size())) << c.name;
        for (int p = 0; p < 6; ++p) {
            EXPECT_NEAR(image[p * 4], c.expected, 1e-6) << c.name << " pixel " << p;
            EXPECT_NEAR(image[p * 4 + 1], c.reds.empty() ? 0.0f : 0.6f, 1e-6) << c.name;
            EXPECT_NEAR(image[p * 4 + 3], c.reds.empty() ? 0.0f : 1.0f, 1e-6) << c.name;
        }
    }
}

TEST(FloatAccumBufferTest, FieldModesSumTheirRowsButCountFullPasses) {
    struct Case {
        int mode;
        bool rowSummed[4];
    };
    // Mode 0 adds all rows, 1 the even rows and 2 the odd ones. Other values add nothing, yet the
    // call still counts as a pass.
    const Case cases[] = {
        {0, {true, true, true, true}},      {1, {true, false, true, false}},
        {2, {false, true, false, true}},    {3, {false, false, false, false}},
        {-1, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        std::vector<float> image = picture(2, 4, 0.5f, 0.5f, 0.5f, 1.0f);
        FloatAccumBuffer sums(2, 4, image.data());
        sums.accumulate(nullptr, c.mode);
        EXPECT_EQ(sums.passCount(), 1);
        for (int row = 0; row < 4; ++row) {
            // Two pixels of four floats make 8 per row, so this is the red of the row's first
            // pixel.
            EXPECT_EQ(sums.sums()[row * 8], c.rowSummed[row] ? 0.5f : 0.0f)
                << "mode " << c.mode << " row " << row;
        }
    }
}

TEST(FloatAccumBufferTest, FlippedAverageAndReplacedSource) {
    std::vector<float> image(2 * 3 * 4, 0.0f);
    for (int row = 0; row < 3; ++row)
        image[row * 8] = 0.1f * static_cast<float>(row + 1);
    FloatAccumBuffer sums(2, 3, image.data());
    sums.accumulate(nullptr, 0);
    sums.writeAverage(true);
    EXPECT_FLOAT_EQ(image[0], 0.3f);   // the last summed row lands first
    EXPECT_FLOAT_EQ(image[16], 0.1f);  // the first summed row lands last

    // A new source replaces the old one for this and later passes.
    std::vector<float> other = picture(2, 3, 0.25f, 0.0f, 0.0f, 1.0f);
    // Sets the count back but keeps the sums. The next mean is therefore 0.1 + 0.25 divided by one
    // pass.
    sums.resetPasses();
    EXPECT_EQ(sums.passCount(), 0);
    sums.accumulate(other.data(), 0);
    sums.writeAverage(false);
    EXPECT_FLOAT_EQ(other[0], 0.25f + 0.1f);  // the first pass's sums are still there
    EXPECT_FLOAT_EQ(image[0], 0.3f);          // the old source is left alone
}

TEST(FloatAccumBufferTest, SizesThatCannotBeHeldFailAtConstruction) {
    float pixel[4] = {};
    // Negative sides and a product too large to allocate are refused in the constructor. A size of
    // 0 x 0 is valid and still counts its passes.
    const int cases[][2] = {{-1, 4}, {4, -1}, {2147483647, 2147483647}};
    for (const auto& c : cases) {
        EXPECT_THROW(FloatAccumBuffer(c[0], c[1], pixel), std::bad_alloc) << c[0] << "x" << c[1];
    }
    FloatAccumBuffer empty(0, 0, pixel);
    empty.accumulate(nullptr, 0);
    empty.writeAverage(false);
    EXPECT_EQ(empty.passCount(), 1);
}

}  // namespace
