/*
 * Renders the faces of knobs, trackballs and cubes pixel by pixel and keeps each finished picture
 * by id. The id picks the shape, and its offset from the base id picks the highlighted part.
 * Shapes are painted back to front, later ones covering earlier ones, and all writes pass through
 * one clipping pixel setter.
 */
#include "toolkit/controls/vl_dial_pictures.h"

#include <cmath>
#include <cstdint>
#include <map>

#include "platform/draw/canvas.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Pixels outside the picture are skipped, so shapes and thick pens may overrun the edge. Rows are
// packed at four bytes a pixel: (3, 2) in a 32-wide picture starts at byte (2 * 32 + 3) * 4 = 268.
void put(vlPicture& p, int x, int y, plat::Rgb c) {
    if (x < 0 || y < 0 || x >= p.width() || y >= p.height()) return;
    uint8_t* px = p.pixels() + (static_cast<size_t>(y) * p.width() + x) * 4;
    px[0] = c.r;
    px[1] = c.g;
    px[2] = c.b;
    px[3] = 255;
}

void ground(vlPicture& p, plat::Rgb c) {
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            put(p, x, y, c);
}

void disc(vlPicture& p, double cx, double cy, double r, plat::Rgb c) {
    // Distance is measured from the pixel's centre, hence the 0.5. The knob's radius 14 around 16
    // therefore spans columns 2 to 29, symmetric in a 32-pixel picture.
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) put(p, x, y, c);
}

// An ellipse outline of semi-axes a, b drawn with a square pen of `width` pixels.
void ellipse(vlPicture& p, double cx, double cy, double a, double b, int width, plat::Rgb c) {
    // At the largest semi-axis used here, 20, one step moves about 0.35 pixel, so the outline has
    // no gaps. Much larger ellipses would need more steps.
    const int steps = 360;
    for (int i = 0; i < steps; ++i) {
        const double t = 2 * kPi * i / steps;
        const int x = static_cast<int>(std::floor(cx + a * std::cos(t)));
        const int y = static_cast<int>(std::floor(cy + b * std::sin(t)));
        // Width 3 covers offsets -1 to 1 around the point; width 1 covers the point alone.
        for (int dy = 0; dy < width; ++dy)
            for (int dx = 0; dx < width; ++dx)
                put(p, x + dx - width / 2, y + dy - width / 2, c);
    }
}

void line(vlPicture& p, int x0, int y0, int x1, int y1, int width, plat::Rgb c) {
    // Stepping along the longer axis advances it one pixel at a time, so the line stays unbroken
    // and includes both ends. When the ends coincide n is 0, and the checks below avoid dividing
    // by it.
    const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= n; ++i) {
        const int x = n ? x0 + (x1 - x0) * i / n : x0;
        const int y = n ? y0 + (y1 - y0) * i / n : y0;
        for (int dy = 0; dy < width; ++dy)
            for (int dx = 0; dx < width; ++dx)
                put(p, x + dx - width / 2, y + dy - width / 2, c);
    }
}

void knob(vlPicture& p, uint8_t groundGrey, bool enabled) {
    ground(p, {groundGrey, groundGrey, groundGrey});
    disc(p, 16, 16, 14, enabled ? plat::Rgb{255, 255, 255} : plat::Rgb{200, 200, 200});
    disc(p, 16, 16, 2, enabled ? plat::Rgb{40, 40, 40} : plat::Rgb{120, 120, 120});
}

// The trackball: a blue rim, a red vertical and a green horizontal ellipse; `part` (1 free,
// 2 X, 3 Y, 4 Z) is drawn thicker.
void trackball(vlPicture& p, int part) {
    ground(p, {140, 140, 140});
    disc(p, 23, 23, 20, {225, 225, 225});
    ellipse(p, 23, 23, 20, 20, part == 4 ? 3 : 1, {40, 60, 230});
    ellipse(p, 23, 23, 9, 20, part == 2 ? 3 : 1, {220, 30, 30});
    ellipse(p, 23, 23, 20, 9, part == 3 ? 3 : 1, {30, 170, 30});
    const int w = part == 1 ? 3 : 1;
    const plat::Rgb cross = part == 1 ? plat::Rgb{0, 0, 0} : plat::Rgb{110, 110, 110};
    line(p, 19, 23, 27, 23, w, cross);
    line(p, 23, 19, 23, 27, w, cross);
}

// The scale cube in oblique view: red horizontal, green vertical and blue receding edges.
void cube(vlPicture& p, int part) {
    // Front square and depth reach from 8 to 40 across and 4 to 36 down, leaving room in 46 x 46
    // for the extra pixel of a thick edge.
    ground(p, {140, 140, 140});
    const int s = 22, d = 10;  // front square and depth
    const int x0 = 8, y0 = 14;
    // The front face is tinted before the edges are drawn, otherwise it would paint over them.
    if (part == 1) {
        for (int y = y0; y <= y0 + s; ++y)
            for (int x = x0; x <= x0 + s; ++x)
                put(p, x, y, {255, 255, 210});
    }
    const plat::Rgb red{220, 30, 30}, green{30, 170, 30}, blue{40, 60, 230};
    const int wx = part == 2 ? 3 : 1, wy = part == 3 ? 3 : 1, wz = part == 4 ? 3 : 1;
    // Nine edges are drawn, three per axis; the three that meet at the hidden back corner are left
    // out.
    line(p, x0 + d, y0 - d, x0 + s + d, y0 - d, wx, red);
    line(p, x0, y0, x0 + s, y0, wx, red);
    line(p, x0, y0 + s, x0 + s, y0 + s, wx, red);
    line(p, x0, y0, x0, y0 + s, wy, green);
    line(p, x0 + s, y0, x0 + s, y0 + s, wy, green);
    line(p, x0 + s + d, y0 - d, x0 + s + d, y0 + s - d, wy, green);
    line(p, x0, y0, x0 + d, y0 - d, wz, blue);
    line(p, x0 + s, y0, x0 + s + d, y0 - d, wz, blue);
    line(p, x0 + s, y0 + s, x0 + s + d, y0 + s - d, wz, blue);
}

}  // namespace

namespace {

vlPicture drawDialPicture(int id) {
    switch (id) {
        case 28130:
        case 28131:
        case 20602:
        case 20603: {
            vlPicture p(32, 32);
            // The 28130 pair sits on grey 140 and the 20602 pair on 127; the first id of each pair
            // is the enabled face.
            knob(p, id >= 28130 ? 140 : 127, id == 28130 || id == 20602);
            return p;
        }
        case 28110:
        case 28111:
        case 28112:
        case 28113:
        case 28114: {
            vlPicture p(46, 46);
            // 28112 gives part 2, the thick red ellipse; 28110 gives 0, which highlights nothing.
            trackball(p, id - 28110);
            return p;
        }
        case 28120:
        case 28121:
        case 28122:
        case 28123:
        case 28124: {
            vlPicture p(46, 46);
            cube(p, id - 28120);
            return p;
        }
        default:
            // An unknown id yields a default-constructed picture, which dialPicture caches like
            // the others.
            return vlPicture();
    }
}

}  // namespace

vlPicture dialPicture(int id) {
    // Drawn once per id: every knob, trackball and cube shares the same faces.
    static std::map<int, vlPicture> cache;
    auto it = cache.find(id);
    // Looking up first matters: emplace alone would evaluate drawDialPicture on each call, even
    // for an id already stored.
    if (it == cache.end()) it = cache.emplace(id, drawDialPicture(id)).first;
    return it->second;
}
