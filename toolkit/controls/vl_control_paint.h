#pragma once

#include <initializer_list>

#include "core/vl_color.h"
#include "core/vl_point.h"
#include "platform/draw/canvas.h"
#include "toolkit/vl_device.h"

// Small drawing steps the controls share: GDI-style lines and fills in 8-bit colours.
namespace vl_control_paint {

// The interface's fixed colours, 8 bits a channel.
inline constexpr plat::Rgb kBlack{0, 0, 0};
inline constexpr plat::Rgb kWhite{255, 255, 255};
inline constexpr plat::Rgb kGrey128{128, 128, 128};  // preset 7 (0x8000) and disabled text
inline constexpr plat::Rgb kGrey238{238, 238, 238};  // preset 8 (0xEEEE)

// A brush of an 8-bit colour (each channel taken as the high byte of a 16-bit one).
inline vlBrush brushOf(plat::Rgb c) {
    return vlBrush(c.r * 257, c.g * 257, c.b * 257);
}

inline vlColor colorOf(plat::Rgb c) {
    return vlColor(static_cast<uint16_t>(c.r * 257), static_cast<uint16_t>(c.g * 257),
                   static_cast<uint16_t>(c.b * 257), vlColor::kModelRGB);
}

// A polyline with a pen of the width and colour; its last point is left out, as for GDI lines.
void polyline(vlDevice& device, plat::Rgb color, int width, std::initializer_list<vlPoint> points);

// A GDI rectangle: a one-pixel outline in `pen` just inside r, filled with `fill` inside it.
void outlinedRect(vlDevice& device, const vlRect& r, plat::Rgb pen, plat::Rgb fill);

// A dial's captions in the small font on the control's ground: its name in `label` with the text
// flags `align`, then, when `letters` is given, "X", "Y" and "Z" in 9 x 16 boxes from there down,
// `letterStep` apart, beside the fields of the three axes.
void drawDialCaptions(vlDevice& device, const char* name, const vlRect& label, int align,
                      const vlPoint* letters = nullptr, int letterStep = 0);

}  // namespace vl_control_paint
