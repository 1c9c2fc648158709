#pragma once

#include <array>
#include <cstdint>

#include "core/vl_color.h"

// Program-wide constants that exist before any code runs. Every object here is constant
// initialised, so no start-up constructor of another file can see one unbuilt.

// An animation track is named after its node followed by this suffix.
inline constexpr char TRACK_NAME_SUFFIX[] = "_AnimTrack";

// Pixel sizes of the OpenGL handles and sliders, derived from the drawing scale.
inline constexpr double kDrawingScale = 3.0;
inline constexpr double kSliderKnobRadius = kDrawingScale * 1.75;  // 5.25
inline constexpr double kRotationKnobSize = kDrawingScale * 5.0;   // 15
inline constexpr double kSliderLength = kDrawingScale * 50.0;      // 150

// Colours of the animation control panel: a preset grey, four greys and three pairs of
// dark and light tints.
extern const vlColor kAnimControlPresetColor;
extern const vlColor kAnimControlGreyAA;
extern const vlColor kAnimControlGrey75;
extern const vlColor kAnimControlGrey99;
extern const vlColor kAnimControlGrey66;
extern const vlColor kAnimControlDarkTint1;
extern const vlColor kAnimControlLightTint1;
extern const vlColor kAnimControlDarkTint2;
extern const vlColor kAnimControlLightTint2;
extern const vlColor kAnimControlDarkTint3;
extern const vlColor kAnimControlLightTint3;

// Colours of the animation timeline panel.
extern const vlColor kAnimTimelinePresetColor;
extern const vlColor kAnimTimelineTint;

// Colour of the caption control.
extern const vlColor kCaptionGrey;

// A colour's RGB form as bytes, red in the low byte: each channel x 255 / 65535, truncated.
constexpr uint32_t packRGB8(uint16_t r, uint16_t g, uint16_t b) {
    return (uint32_t{r} * 255u / 65535u) | ((uint32_t{g} * 255u / 65535u) << 8) |
           ((uint32_t{b} * 255u / 65535u) << 16);
}
uint32_t packRGB8(const vlColor& color);

// Timeline track-row colours, red in the low byte; row n (1 ... 24) is at index n - 1.
inline constexpr int kTrackRowColorCount = 24;
extern const std::array<uint32_t, kTrackRowColorCount> kTrackRowColors;
