/*
 * Keeps a colour as RGB and HSV channels and converts between them only when a reader asks for the
 * stale form. The setters store one form, mark it valid and the other stale; the converting
 * readers test that flag and call updateRGB or updateHSV, which fill the mutable channels and set
 * the flag. Conversions run in doubles from 0 to 1 and return to 16 bits through toChannel. Since
 * a first read can write to a const colour, threads sharing one must synchronise even for reading.
 */
#include "core/vl_color.h"

#include <algorithm>

namespace vl_color_detail {

struct PresetRGB {
    uint16_t r;
    uint16_t g;
    uint16_t b;
};

// The position in the table is the preset number, so rows must keep their order. A row beyond
// kPresetCount does not compile, while a missing one would silently become zeros.
constexpr PresetRGB kPresets[vlColor::kPresetCount] = {
    {0xE600, 0xE600, 0xE600},  // 0
    {0x8C8C, 0x8C8C, 0x8C8C},  // 1
    {0xDFDF, 0xDFDF, 0xDFDF},  // 2
    {0x6464, 0x6464, 0x6464},  // 3
    {0x2828, 0x2828, 0x2828},  // 4
    {0xA000, 0xA000, 0xA000},  // 5
    {0x0000, 0x0000, 0x0000},  // 6
    {0x8000, 0x8000, 0x8000},  // 7
    {0xEEEE, 0xEEEE, 0xEEEE},  // 8
    {0x6464, 0x6464, 0x6464},  // 9
    {0xFFFF, 0xFFFF, 0xFFFF},  // 10
    {0x0000, 0x0000, 0x0000},  // 11
    {0x8D00, 0x8D00, 0xA900},  // 12
    {0xC700, 0xC700, 0xC700},  // 13
    {0xD600, 0xD600, 0xFE00},  // 14
    {0xB4B4, 0xB4B4, 0xB4B4},  // 15
    {0xE1E1, 0xE1E1, 0xE1E1},  // 16
    {0x7777, 0x7777, 0x7777},  // 17
    {0x0000, 0x0000, 0x0000},  // 18
    {0x0000, 0x0000, 0x0000},  // 19
    {0xB4B4, 0xB4B4, 0xB4B4},  // 20
    {0x8888, 0x8888, 0x8888},  // 21
    {0x8888, 0x8888, 0x8888},  // 22
    {0x8080, 0x8080, 0x8080},  // 23
    {0x6666, 0x6666, 0x6666},  // 24
    {0xFC00, 0x0000, 0x0000},  // 25
    {0x0000, 0x0000, 0xFC00},  // 26
    {0x0000, 0xFC00, 0x0000},  // 27
    {0xC2C2, 0xC2C2, 0xC2C2},  // 28
    {0x6D00, 0x6D00, 0x6D00},  // 29
};

// 1 / 65535.
constexpr double kChannelScale = 1.525902189669642e-05;

double fromChannel(uint16_t c) {
    return c * kChannelScale;
}

// Converting from RGB, a full channel must be exactly 1.0 so the maximum is
// recognised.
double fromRGBChannel(uint16_t c) {
    return c == 65535 ? 1.0 : c * kChannelScale;
}

// Rounds half up; clamped so a value a rounding error outside 0 ... 1 cannot
// overflow.
uint16_t toChannel(double x) {
    // The added 0.5 turns the truncating cast into rounding: 0.5 gives 32767.5 + 0.5 = 32768,
    // while 1.0 gives 65535.5, which the clamp brings back to 65535.
    const double scaled = std::clamp(x * 65535.0 + 0.5, 0.0, 65535.0);
    return static_cast<uint16_t>(scaled);
}

}  // namespace vl_color_detail

// The channels start at 0, so an index outside the table gives a valid RGB black. Within a
// constructor the virtual call reaches this class's setPreset, not an override in a derived class.
vlColor::vlColor(int presetIndex) {
    setPreset(presetIndex);
}

void vlColor::setPresetAlias(int index) {
    setPreset(index);
}

void vlColor::setRGB(uint16_t r, uint16_t g, uint16_t b) {
    model_ = kModelRGB;
    rgbValid_ = 1;
    // The HSV channels keep their old numbers; only the flag tells that they no longer match, so
    // rawHue and its siblings may return outdated values.
    hsvValid_ = 0;
    r_ = r;
    g_ = g;
    b_ = b;
}

void vlColor::setHSV(uint16_t h, uint16_t s, uint16_t v) {
    model_ = kModelHSV;
    hsvValid_ = 1;
    rgbValid_ = 0;
    h_ = h;
    s_ = s;
    v_ = v;
}

void vlColor::setPreset(int index) {
    model_ = kModelRGB;
    rgbValid_ = 1;
    hsvValid_ = 0;
    if (index < 0 || index >= kPresetCount) return;
    const vl_color_detail::PresetRGB& p = vl_color_detail::kPresets[index];
    r_ = p.r;
    g_ = p.g;
    b_ = p.b;
}

uint16_t vlColor::rgbRed() const {
    if (rgbValid_ == 0) updateRGB();
    return r_;
}

uint16_t vlColor::rgbGreen() const {
    if (rgbValid_ == 0) updateRGB();
    return g_;
}

uint16_t vlColor::rgbBlue() const {
    if (rgbValid_ == 0) updateRGB();
    return b_;
}

uint16_t vlColor::hue() const {
    if (hsvValid_ == 0) updateHSV();
    return h_;
}

uint16_t vlColor::saturation() const {
    if (hsvValid_ == 0) updateHSV();
    return s_;
}

uint16_t vlColor::value() const {
    if (hsvValid_ == 0) updateHSV();
    return v_;
}

// Hue is measured from the channel that holds the maximum: red starts at 0, green at 1/3, blue at
// 2/3, and the other two channels shift it by up to 1/6 either way. Pure green gives dr = db =
// 2/3, so h = 1/3, stored as 21845.
void vlColor::updateHSV() const {
    using namespace vl_color_detail;
    const double r = fromRGBChannel(r_);
    const double g = fromRGBChannel(g_);
    const double b = fromRGBChannel(b_);
    const double maxC = std::max({r, g, b});
    const double minC = std::min({r, g, b});
    const double delta = maxC - minC;
    double h = 0.0;
    double s = 0.0;
    // A grey (black included) has no hue or saturation; this also keeps max from
    // being 0.
    if (delta != 0.0) {
        s = delta / maxC;
        const double dr = ((maxC - r) * 0.1666666666666667 + delta * 0.5) / delta;
        const double dg = ((maxC - g) * 0.1666666666666667 + delta * 0.5) / delta;
        const double db = ((maxC - b) * 0.1666666666666667 + delta * 0.5) / delta;
        // The exact comparison works because maxC is a copy of one of the three. On a tie red goes
        // before green, and green before blue.
        if (r == maxC) {
            h = db - dg;
        } else if (g == maxC) {
            h = 1.0 / 3.0 + dr - db;
        } else {
            h = 2.0 / 3.0 + dg - dr;
        }
        // Hue is a circle, so a negative result wraps round: full red and blue without green give
        // db - dg = 1/2 - 2/3 = -1/6, which becomes 5/6.
        if (h < 0.0) h += 1.0;
        if (h > 1.0) h -= 1.0;
    }
    h_ = toChannel(h);
    s_ = toChannel(s);
    v_ = toChannel(maxC);
    hsvValid_ = 1;
}

void vlColor::updateRGB() const {
    using namespace vl_color_detail;
    const double h = fromChannel(h_);
    const double s = fromChannel(s_);
    const double v = fromChannel(v_);
    double r = v;
    double g = v;
    double b = v;
    // Without saturation the colour is a grey of brightness v and the hue has no effect.
    if (s_ != 0) {
        // The largest hue (65535) scales to just below 1.0, so the sector stays
        // below 6.
        const double h6 = h * 6.0;
        // The sector is the sixth of the hue circle and f the place within it. Hue 32768 with full
        // s and v gives h6 just above 3, so sector 3 with f = 3/65535, and the result is r 0, g
        // 65532, b 65535.
        const int sector = static_cast<int>(h6);
        const double f = h6 - sector;
        // p is the lowest channel, q falls and t rises across a sector. Neighbouring cases meet at
        // their border, so a hue that rounding puts just on the other side gives nearly the same
        // colour.
        const double p = (1.0 - s) * v;
        const double q = (1.0 - f * s) * v;
        const double t = (1.0 - (1.0 - f) * s) * v;
        switch (sector) {
            case 0:
                r = v, g = t, b = p;
                break;
            case 1:
                r = q, g = v, b = p;
                break;
            case 2:
                r = p, g = v, b = t;
                break;
            case 3:
                r = p, g = q, b = v;
                break;
            case 4:
                r = t, g = p, b = v;
                break;
            default:
                r = v, g = p, b = q;
                break;
        }
    }
    r_ = toChannel(r);
    g_ = toChannel(g);
    b_ = toChannel(b);
    rgbValid_ = 1;
}

// Only this colour's model decides which channels count, so swapping the two colours can change
// the answer. A colour built with an unknown model has RGB as its model but no valid form, and so
// does not even equal itself.
bool vlColor::equals(const vlColor& other) const {
    if (model_ == kModelRGB) {
        return rgbValid_ != 0 && r_ == other.r_ && g_ == other.g_ && b_ == other.b_;
    }
    if (model_ == kModelHSV) {
        return hsvValid_ != 0 && h_ == other.h_ && s_ == other.s_ && v_ == other.v_;
    }
    return false;
}

void addRGBA(float* accumulator, float* out, const float* add) {
    for (int i = 0; i < 4; ++i) {
        // The sums are not clamped, so they may leave the range 0 to 1.
        accumulator[i] += add[i];
        out[i] = accumulator[i];
    }
}
