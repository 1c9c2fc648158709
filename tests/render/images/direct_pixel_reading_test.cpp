#include "render/images/direct_pixel_reading.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace direct_pixel_reading_test {

using direct_pixel_reading_detail::bytesToFloatRowIn;
using direct_pixel_reading_detail::Lanes;

int stepOf(PixelBytes layout) {
    return layout == PixelBytes::kRgb ? 3 : 4;
}

// What the loader has always stored for a byte.
float level(uint8_t b) {
    return static_cast<float>(b * (1.0 / 255.0));
}

// Every byte value in every channel, through each form of the conversion and each layout, with
// and without streaming stores, at lengths that leave each possible tail after the vector steps.
// The row is exactly as long as its pixels: a read past it shows under the sanitizer.
TEST(BytesToFloatRow, EveryByteGivesTheLoadersLevelInEveryForm) {
    std::vector<uint8_t> row(4 * 263);
    for (size_t i = 0; i < row.size(); ++i)
        row[i] = static_cast<uint8_t>(i * 97 + i / 256);
    for (size_t i = 0; i < 256; ++i)
        row[i] = static_cast<uint8_t>(i);  // 0..255 in order, in every channel position
    for (Lanes lanes : {Lanes::kWidest, Lanes::kFour, Lanes::kOne}) {
        for (PixelBytes layout : {PixelBytes::kRgb, PixelBytes::kRgbx, PixelBytes::kRgba}) {
            const bool alpha = layout == PixelBytes::kRgba;
            const int step = stepOf(layout);
            for (bool stream : {false, true}) {
                for (int count : {263, 257, 256, 9, 8, 7, 6, 5, 4, 3, 1}) {
                    const std::string label =
                        "lanes " + std::to_string(static_cast<int>(lanes)) + " layout " +
                        std::to_string(static_cast<int>(layout)) + (stream ? " streamed" : "") +
                        " count " + std::to_string(count);
                    const std::vector<uint8_t> exact(row.begin(), row.begin() + count * step);
                    // 32-byte aligned, the way large stores start.
                    auto* out = static_cast<float*>(std::aligned_alloc(32, 16 * 264));
                    ASSERT_NE(out, nullptr);
                    bool transparent = false;
                    bytesToFloatRowIn(lanes, exact.data(), count, layout, stream, out, transparent);
                    bool anyClear = false;
                    for (int x = 0; x < count; ++x) {
                        for (int c = 0; c < 4; ++c) {
                            const float want = c < 3 || alpha
                                                   ? level(exact[static_cast<size_t>(x * step + c)])
                                                   : 1.0f;
                            ASSERT_EQ(out[x * 4 + c], want) << label << " pixel " << x << " " << c;
                        }
                        anyClear |= alpha && exact[static_cast<size_t>(x * 4 + 3)] != 255;
                    }
                    EXPECT_EQ(transparent, anyClear) << label;
                    std::free(out);
                }
            }
        }
    }
}

// A single alpha byte below 255 anywhere, also in the last pixel of a vector step or the tail,
// raises the flag; colour bytes below 255 never do.
TEST(BytesToFloatRow, OneClearPixelAnywhereIsTransparent) {
    for (Lanes lanes : {Lanes::kWidest, Lanes::kFour, Lanes::kOne}) {
        for (int clear : {-1, 0, 3, 7, 8, 10}) {
            std::vector<uint8_t> row(4 * 11, 255);
            for (size_t i = 0; i < row.size(); i += 4)
                row[i] = row[i + 1] = row[i + 2] = 0;
            if (clear >= 0) row[static_cast<size_t>(clear) * 4 + 3] = 254;
            std::vector<float> out(4 * 11);
            bool transparent = false;
            bytesToFloatRowIn(lanes, row.data(), 11, PixelBytes::kRgba, false, out.data(),
                              transparent);
            EXPECT_EQ(transparent, clear >= 0) << static_cast<int>(lanes) << " " << clear;
        }
    }
}

}  // namespace direct_pixel_reading_test
