#include <cmath>
#include <cstdint>

#include "toolkit/vl_picture.h"
#include "toolkit/vl_resource_bitmaps.h"

// The bitmaps of the picture buttons, panes and choosers of the controls.
namespace {

void put(vlPicture& p, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    if (x < 0 || y < 0 || x >= p.width() || y >= p.height()) return;
    uint8_t* px = p.pixels() + (static_cast<size_t>(y) * p.width() + x) * 4;
    px[0] = r;
    px[1] = g;
    px[2] = b;
    px[3] = 255;
}

void fill(vlPicture& p, uint8_t v) {
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            put(p, x, y, v, v, v);
}

// A twirl arrow on a grey ground, 10 x 10: pointing right (closed) or down (open), black edged
// with a dark grey inside.
void twirl(vlPicture& p, uint8_t ground, bool down) {
    fill(p, ground);
    for (int i = 0; i < 9; ++i) {
        // Row i of the right-pointing triangle spans from column 2 to its tip at the middle.
        const int reach = 4 - std::abs(i - 4);
        for (int j = 0; j <= reach; ++j) {
            const bool edge = j == reach || j == 0 || i == 0 || i == 8;
            const uint8_t v = edge ? 0 : 70;
            if (down)
                put(p, i + 1, j + 2, v, v, v);
            else
                put(p, j + 3, i + 1, v, v, v);
        }
    }
}

// An eyedropper of 16 x 16 on grey: a black tube from the lower left up to a bulb at the upper
// right; the tube is white when the dropper is held, and everything grey when disabled.
void dropper(vlPicture& p, uint8_t ground, uint8_t tube, uint8_t ink) {
    fill(p, ground);
    for (int i = 0; i < 9; ++i) {
        put(p, 2 + i, 13 - i, ink, ink, ink);
        put(p, 3 + i, 13 - i, tube, tube, tube);
        put(p, 3 + i, 14 - i, ink, ink, ink);
    }
    for (int y = 1; y < 7; ++y)
        for (int x = 9; x < 15; ++x)
            if ((x - 12) * (x - 12) + (y - 4) * (y - 4) <= 6) put(p, x, y, ink, ink, ink);
}

// A placeholder picture frame: a light grey ground crossed by a darker mountain line.
void placeholder(vlPicture& p, uint8_t ground, uint8_t line) {
    fill(p, ground);
    const int w = p.width(), h = p.height();
    for (int x = 0; x < w; ++x) {
        const int y = h - 1 - (x < w / 2 ? x * h / w : (w - x) * h / w);
        put(p, x, y, line, line, line);
    }
}

}  // namespace

bool drawControlBitmap(int id, vlPicture& out) {
    struct Size {
        int id, width, height;
    };
    static constexpr Size kSizes[] = {
        {323, 16, 16},   {324, 16, 16},   {1507, 16, 16},  {1073, 10, 10},
        {1075, 10, 10},  {20636, 10, 10}, {20637, 10, 10}, {28100, 64, 48},
        {28103, 32, 24}, {358, 64, 48},   {360, 32, 24},
    };
    for (const Size& s : kSizes) {
        if (s.id != id) continue;
        vlPicture p(s.width, s.height);
        switch (id) {
            case 323:
                dropper(p, 180, 200, 0);
                break;
            case 324:
                dropper(p, 102, 255, 0);
                break;
            case 1507:
                dropper(p, 180, 180, 136);
                break;
            case 1073:
                twirl(p, 140, false);
                break;
            case 1075:
                twirl(p, 140, true);
                break;
            case 20636:
                twirl(p, 127, false);
                break;
            case 20637:
                twirl(p, 127, true);
                break;
            case 28100:
            case 28103:
                placeholder(p, 200, 120);
                break;
            default:
                placeholder(p, 160, 60);
                break;
        }
        out = std::move(p);
        return true;
    }
    return false;
}
