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

// A small arrow of five rows, its point at row `tipY`, pointing up or down, centred on column
// `cx`.
void arrowHead(vlPicture& p, int cx, int tipY, bool up, uint8_t ink) {
    for (int row = 0; row < 4; ++row) {
        const int y = up ? tipY + row : tipY - row;
        for (int x = cx - row; x <= cx + row; ++x)
            put(p, x, y, ink, ink, ink);
    }
}

// A bevelled face filling the rectangle: light top and left edge, dark bottom and right edge,
// or the other way round when pressed in.
void face(vlPicture& p, int top, int bottom, uint8_t ground, bool pressed) {
    const uint8_t light = pressed ? 90 : 235, dark = pressed ? 235 : 90;
    const int w = p.width();
    for (int y = top; y <= bottom; ++y)
        for (int x = 0; x < w; ++x) {
            const bool outer = x == 0 || x == w - 1 || y == top || y == bottom;
            const bool hi = x == 1 || y == top + 1;
            const bool lo = x == w - 2 || y == bottom - 1;
            const uint8_t v = outer ? 40 : lo ? dark : hi ? light : ground;
            put(p, x, y, v, v, v);
        }
}

// The spin arrows beside a number field, 14 x 17: an up half over a down half. `pressed` is the
// half shown pressed in (0 none, 1 upper, 2 lower); disabled arrows are grey.
void spinArrows(vlPicture& p, int pressed, bool disabled) {
    const uint8_t ground = disabled ? 185 : 200;
    const uint8_t ink = disabled ? 140 : 0;
    face(p, 0, 8, pressed == 1 ? 150 : ground, pressed == 1);
    face(p, 8, 16, pressed == 2 ? 150 : ground, pressed == 2);
    arrowHead(p, 6, 2, true, ink);
    arrowHead(p, 6, 14, false, ink);
}

// The preset button beside a number field, 18 x 17: a face with an arrow pointing down to the
// list it opens, pressed in while the list is open.
void presetArrow(vlPicture& p, bool pressed) {
    face(p, 0, p.height() - 1, pressed ? 150 : 200, pressed);
    arrowHead(p, p.width() / 2, 10, false, 0);
}

// One arrow button of the colour picker's number fields, 14 x 9.
void stepArrow(vlPicture& p, bool up, bool pressed) {
    face(p, 0, 8, pressed ? 150 : 200, pressed);
    arrowHead(p, 6, up ? 2 : 6, up, 0);
}

// A padlock of 11 x 15 on the grey of the panels: a shackle over a body with a keyhole; an open
// lock lifts its shackle and swings its right leg free.
void padlock(vlPicture& p, bool locked) {
    fill(p, 140);
    const uint8_t ink = 0, body = locked ? 230 : 200;
    const int lift = locked ? 0 : 2;
    // The shackle: an arch of two columns' thickness from row 1 (or 0 when open) to the body.
    for (int y = 1 - lift / 2; y < 8; ++y) {
        const bool top = y == 1 - lift / 2;
        for (int x = 2; x <= 8; ++x) {
            const bool leg = x == 2 || x == 8;
            if (!top && !leg) continue;
            if (!locked && x == 8 && y >= 5) continue;
            if (top && (x == 2 || x == 8)) continue;
            put(p, x, y, ink, ink, ink);
        }
    }
    for (int y = 7; y < 15; ++y)
        for (int x = 0; x < 11; ++x) {
            const bool edge = x == 0 || x == 10 || y == 7 || y == 14;
            const bool hole = x == 5 && y >= 9 && y <= 12;
            const uint8_t v = edge || hole ? ink : body;
            put(p, x, y, v, v, v);
        }
}

// The internal image shown by choosers and frames: a grey-veined white marble, the same pattern at
// every size so the small one reads as the large one scaled down.
void marble(vlPicture& p) {
    const double scale = 64.0 / p.width();
    for (int y = 0; y < p.height(); ++y) {
        for (int x = 0; x < p.width(); ++x) {
            const double u = x * scale, v = y * scale;
            // Veins run diagonally, bent by two slower waves.
            const double turbulence =
                2.2 * std::sin(v * 0.19 + 1.3) + 1.4 * std::sin(u * 0.11 + v * 0.07);
            const double vein = std::abs(std::sin((u + 0.6 * v) * 0.16 + turbulence));
            const double t = std::pow(vein, 0.35);
            put(p, x, y, static_cast<uint8_t>(110 + 122 * t), static_cast<uint8_t>(112 + 118 * t),
                static_cast<uint8_t>(120 + 112 * t));
        }
    }
}

// The pencil tool's picture, 24 x 22: a yellow pencil from its point at the lower left up to a
// pink eraser at the upper right, on the shelf's grey; the down picture sits on a darker, sunken
// ground.
void pencil(vlPicture& p, bool down) {
    const uint8_t ground = down ? 120 : 180;
    fill(p, ground);
    const uint8_t edgeHi = down ? 70 : 235, edgeLo = down ? 235 : 70;
    for (int x = 0; x < p.width(); ++x) {
        put(p, x, 0, edgeHi, edgeHi, edgeHi);
        put(p, x, p.height() - 1, edgeLo, edgeLo, edgeLo);
    }
    for (int y = 0; y < p.height(); ++y) {
        put(p, 0, y, edgeHi, edgeHi, edgeHi);
        put(p, p.width() - 1, y, edgeLo, edgeLo, edgeLo);
    }
    // Along the diagonal from (4, 17) to (19, 4): the point, the wood, the body, the eraser.
    for (int i = 0; i <= 14; ++i) {
        const int cx = 4 + i, cy = 17 - i;
        for (int w = -1; w <= 1; ++w) {
            uint8_t r = 0, g = 0, b = 0;
            // The point and the wood are narrower than the body.
            if (i < 4 && w != 0) continue;
            if (i < 2) {
                r = g = b = 30;
            } else if (i < 4) {
                r = 222, g = 184, b = 135;
            } else if (i < 12) {
                r = w == 0 ? 250 : 210, g = w == 0 ? 205 : 160, b = 20;
            } else {
                r = 235, g = 140, b = 150;
            }
            put(p, cx + w, cy + w, r, g, b);
            put(p, cx + w + 1, cy + w, r, g, b);
        }
    }
}

}  // namespace

bool drawControlBitmap(int id, vlPicture& out) {
    struct Size {
        int id, width, height;
    };
    static constexpr Size kSizes[] = {
        {323, 16, 16},   {324, 16, 16},   {1507, 16, 16},  {1073, 10, 10},  {1075, 10, 10},
        {20636, 10, 10}, {20637, 10, 10}, {28100, 64, 48}, {28103, 32, 24}, {358, 64, 48},
        {360, 32, 24},   {1087, 14, 17},  {1088, 14, 17},  {1089, 14, 17},  {20635, 14, 17},
        {1090, 18, 17},  {1091, 18, 17},  {1170, 14, 9},   {1171, 14, 9},   {1172, 14, 9},
        {1173, 14, 9},   {1650, 11, 15},  {1651, 11, 15},  {20641, 11, 15}, {20642, 11, 15},
        {1612, 24, 22},  {1613, 24, 22},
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
            case 1087:
            case 1088:
            case 1089:
                spinArrows(p, id - 1087, false);
                break;
            case 20635:
                spinArrows(p, 0, true);
                break;
            case 1090:
            case 1091:
                presetArrow(p, id == 1091);
                break;
            case 1170:
            case 1171:
                stepArrow(p, true, id == 1171);
                break;
            case 1172:
            case 1173:
                stepArrow(p, false, id == 1173);
                break;
            case 1650:
            case 20641:
                padlock(p, true);
                break;
            case 1651:
            case 20642:
                padlock(p, false);
                break;
            case 1612:
            case 1613:
                pencil(p, id == 1613);
                break;
            case 28100:
            case 28103:
                placeholder(p, 200, 120);
                break;
            default:
                marble(p);
                break;
        }
        out = std::move(p);
        return true;
    }
    return drawToolShelfBitmap(id, out);
}
