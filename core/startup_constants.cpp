/*
 * Defines the panel colours and the packed track-row table as constants the compiler works out.
 * The rows are written as 16-bit channels, and packRows() turns them into bytes through the same
 * packing the run-time overload uses. The header must stay included here: its extern declarations
 * give these const objects the external linkage other files need.
 */
#include "core/startup_constants.h"

#include <cstddef>

namespace startup_constants_detail {

// Plain integers, which packRows() can read during constant evaluation.
struct Channels16 {
    uint16_t r;
    uint16_t g;
    uint16_t b;
};

// The track-row colours as 16-bit channels.
constexpr Channels16 kTrackRowChannels[kTrackRowColorCount] = {
    {0x6060, 0x7171, 0x9191}, {0x7575, 0x9191, 0x6E6E}, {0xC1C1, 0xA0A0, 0x6363},
    {0x7878, 0x5858, 0x8484}, {0x9F9F, 0xA9A9, 0xC2C2}, {0x9E9E, 0xBABA, 0x9999},
    {0xE0E0, 0xCDCD, 0x9E9E}, {0xA9A9, 0x9191, 0xB1B1}, {0xCACA, 0xD6D6, 0xECEC},
    {0x3F3F, 0x4A4A, 0x5F5F}, {0xD5D5, 0xDCDC, 0xECEC}, {0x7676, 0x7D7D, 0x8F8F},
    {0xCACA, 0xD6D6, 0xECEC}, {0x3F3F, 0x4A4A, 0x5F5F}, {0xD5D5, 0xDCDC, 0xECEC},
    {0x7676, 0x7D7D, 0x8F8F}, {0xCACA, 0xD6D6, 0xECEC}, {0x3F3F, 0x4A4A, 0x5F5F},
    {0xD5D5, 0xDCDC, 0xECEC}, {0x7676, 0x7D7D, 0x8F8F}, {0xCFCF, 0xB9B9, 0xD8D8},
    {0x4E4E, 0x3A3A, 0x5757}, {0xD3D3, 0xC3C3, 0xD8D8}, {0x7E7E, 0x6C6C, 0x8383},
};

// The first row, 0x6060, 0x7171, 0x9191, packs to 0x917160, red lowest. A channel made of one byte
// twice is that byte times 257, and 65535 / 255 is 257, so the truncating division returns the
// byte exactly.
constexpr std::array<uint32_t, kTrackRowColorCount> packRows() {
    std::array<uint32_t, kTrackRowColorCount> packed{};
    for (size_t i = 0; i < packed.size(); ++i) {
        const Channels16& c = kTrackRowChannels[i];
        packed[i] = packRGB8(c.r, c.g, c.b);
    }
    return packed;
}

}  // namespace startup_constants_detail

// Presets 1 and 8 are spelled out as channels so that no constant needs code at start-up.
constinit const vlColor kAnimControlPresetColor(0x8C8C, 0x8C8C, 0x8C8C, vlColor::kModelRGB);
// constinit makes the build fail if an initialiser ever needs code at run time.
constinit const vlColor kAnimControlGreyAA(0xAAAA, 0xAAAA, 0xAAAA, vlColor::kModelRGB);
constinit const vlColor kAnimControlGrey75(0x7575, 0x7575, 0x7575, vlColor::kModelRGB);
constinit const vlColor kAnimControlGrey99(0x9999, 0x9999, 0x9999, vlColor::kModelRGB);
constinit const vlColor kAnimControlGrey66(0x6666, 0x6666, 0x6666, vlColor::kModelRGB);
// The six tints repeat the channels of track rows 1, 5, 2, 6, 4 and 8 but are written out
// separately, so a change to one place does not reach the other.
constinit const vlColor kAnimControlDarkTint1(0x6060, 0x7171, 0x9191, vlColor::kModelRGB);
constinit const vlColor kAnimControlLightTint1(0x9F9F, 0xA9A9, 0xC2C2, vlColor::kModelRGB);
constinit const vlColor kAnimControlDarkTint2(0x7575, 0x9191, 0x6E6E, vlColor::kModelRGB);
constinit const vlColor kAnimControlLightTint2(0x9E9E, 0xBABA, 0x9999, vlColor::kModelRGB);
constinit const vlColor kAnimControlDarkTint3(0x7878, 0x5858, 0x8484, vlColor::kModelRGB);
constinit const vlColor kAnimControlLightTint3(0xA9A9, 0x9191, 0xB1B1, vlColor::kModelRGB);

constinit const vlColor kAnimTimelinePresetColor(0xEEEE, 0xEEEE, 0xEEEE, vlColor::kModelRGB);
constinit const vlColor kAnimTimelineTint(0xDBDB, 0xA6A6, 0xA6A6, vlColor::kModelRGB);

constinit const vlColor kCaptionGrey(0x6666, 0x6666, 0x6666, vlColor::kModelRGB);

// Packs a colour at run time by handing its RGB channels to the three-channel overload, so the
// rounding and byte order are the same as in the table.
uint32_t packRGB8(const vlColor& color) {
    return packRGB8(color.rgbRed(), color.rgbGreen(), color.rgbBlue());
}

constinit const std::array<uint32_t, kTrackRowColorCount> kTrackRowColors =
    startup_constants_detail::packRows();
