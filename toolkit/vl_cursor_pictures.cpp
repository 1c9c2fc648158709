#include "toolkit/vl_cursor_pictures.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace vl_cursor_pictures_detail {

constexpr int kSize = 32;
constexpr uint8_t kBlack = 1, kWhite = 2;

// Black strokes on a clear square; the outline is added at the end.
class Cells {
  public:
    explicit Cells(int hotX, int hotY) {
        p.width = p.height = kSize;
        p.hotX = hotX;
        p.hotY = hotY;
        p.cells.assign(kSize * kSize, 0);
    }
    void dot(int x, int y) {
        if (x >= 1 && y >= 1 && x < kSize - 1 && y < kSize - 1)
            p.cells[static_cast<size_t>(y * kSize + x)] = kBlack;
    }
    void box(int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                dot(x, y);
    }
    void frame(int x0, int y0, int x1, int y1) {
        box(x0, y0, x1, y0);
        box(x0, y1, x1, y1);
        box(x0, y0, x0, y1);
        box(x1, y0, x1, y1);
    }
    void line(int x0, int y0, int x1, int y1, int thickness) {
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= steps; ++i) {
            const int x = x0 + (steps ? (x1 - x0) * i / steps : 0);
            const int y = y0 + (steps ? (y1 - y0) * i / steps : 0);
            box(x, y, x + thickness - 1, y + thickness - 1);
        }
    }
    // A solid arrow head whose tip is at (x, y), pointing by (dx, dy) (one of them 0).
    void head(int x, int y, int dx, int dy) {
        for (int k = 0; k < 6; ++k) {
            if (dx != 0)
                box(x - dx * k, y - k, x - dx * k, y + 1 + k);
            else
                box(x - k, y - dy * k, x + 1 + k, y - dy * k);
        }
    }
    void horizontalArrows(int y) {
        box(4, y, 27, y + 1);
        head(2, y, -1, 0);
        head(29, y, 1, 0);
    }
    void verticalArrows(int x) {
        box(x, 4, x + 1, 27);
        head(x, 2, 0, -1);
        head(x, 29, 0, 1);
    }
    void disc(double cx, double cy, double r) {
        const double r2 = r * r;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const double dx = x - cx;
                const double dy = y - cy;
                if (dx * dx + dy * dy <= r2) dot(x, y);
            }
    }
    // Every clear cell next to a black one turns white, so the picture shows on any background.
    // Black cells are the few: each whitens its clear neighbours (dot keeps black off the
    // border, so they all lie inside).
    plat::PointerPicture done() {
        std::vector<uint8_t> out = p.cells;
        for (int y = 1; y < kSize - 1; ++y)
            for (int x = 1; x < kSize - 1; ++x) {
                if (at(x, y) != kBlack) continue;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (at(x + dx, y + dy) == 0)
                            out[static_cast<size_t>((y + dy) * kSize + x + dx)] = kWhite;
            }
        p.cells = std::move(out);
        return p;
    }

  private:
    uint8_t at(int x, int y) const {
        if (x < 0 || y < 0 || x >= kSize || y >= kSize) return 0;
        return p.cells[static_cast<size_t>(y * kSize + x)];
    }
    plat::PointerPicture p;
};

// Where each cell of a busy frame lies: on the ring, in the inner disc with its sector (frame 0 at
// the top, turning clockwise), or neither. Every frame of both styles reads the one table, so
// the angles are worked out once a process, and only for the disc's cells. The cells' distances
// from the centre (15.5, 15.5) are compared squared: their squares are exact and end in .5,
// never on the integer bounds.
constexpr int kCells = kSize * kSize;
constexpr uint8_t kRing = 8;
constexpr uint8_t kOutside = 9;

const std::array<uint8_t, kCells>& busyCells() {
    static const std::array<uint8_t, kCells> cells = [] {
        std::array<uint8_t, kCells> out{};
        const double kPi = 3.14159265358979323846;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const double dx = x - 15.5;
                const double dy = y - 15.5;
                const double r2 = dx * dx + dy * dy;
                uint8_t kind = kOutside;
                if (r2 >= 11.0 * 11.0 && r2 <= 13.0 * 13.0) {
                    kind = kRing;
                } else if (r2 >= 5.0 * 5.0 && r2 < 11.0 * 11.0) {
                    double a = std::atan2(dx, -dy);
                    if (a < 0) a += 2 * kPi;
                    kind = static_cast<uint8_t>(static_cast<int>(a / (kPi / 4)) % 8);
                }
                out[static_cast<size_t>(y * kSize + x)] = kind;
            }
        }
        return out;
    }();
    return cells;
}

// A ring with one of its eight sectors filled; the second style marks the sector with a dot
// outside the ring instead.
plat::PointerPicture busyFrame(int frame, bool secondStyle) {
    Cells c(15, 15);
    const std::array<uint8_t, kCells>& cells = busyCells();
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const uint8_t kind = cells[static_cast<size_t>(y * kSize + x)];
            if (kind == kRing || (!secondStyle && kind == frame)) c.dot(x, y);
        }
    }
    if (secondStyle) {
        const double kPi = 3.14159265358979323846;
        const double a = (frame + 0.5) * kPi / 4;
        c.disc(15.5 + 7 * std::sin(a), 15.5 - 7 * std::cos(a), 2.5);
    }
    return c.done();
}

}  // namespace vl_cursor_pictures_detail

plat::PointerPicture cursorPictureForId(int id) {
    using namespace vl_cursor_pictures_detail;
    if (id >= 209 && id <= 216) return busyFrame(id - 209, false);
    if (id >= 600 && id <= 607) return busyFrame(id - 600, true);
    switch (id) {
        case 360: {  // a tab above arrows both ways
            Cells c(15, 20);
            c.frame(9, 4, 22, 12);
            c.horizontalArrows(20);
            return c.done();
        }
        case 361: {  // the arrow pointer dragging a tab
            Cells c(1, 1);
            for (int k = 1; k <= 14; ++k)
                c.box(1, k, k < 11 ? k : 11 - (k - 11) * 2, k);
            c.line(6, 12, 10, 20, 2);
            c.box(15, 19, 29, 28);
            return c.done();
        }
        case 362: {  // arrows four ways
            Cells c(15, 15);
            c.horizontalArrows(15);
            c.verticalArrows(15);
            return c.done();
        }
        case 363: {  // a border between arrows left and right
            Cells c(15, 15);
            c.horizontalArrows(15);
            c.box(14, 6, 17, 25);
            return c.done();
        }
        case 364: {  // a border between arrows up and down
            Cells c(15, 15);
            c.verticalArrows(15);
            c.box(6, 14, 25, 17);
            return c.done();
        }
        case 208:    // the picking eyedropper of the colour controls
        case 218: {  // an eyedropper; the tip picks the colour
            Cells c(1, 30);
            c.line(1, 29, 19, 11, 2);
            c.line(17, 11, 22, 16, 2);
            c.disc(24.5, 7.5, 5);
            return c.done();
        }
        default:
            return toolCursorPicture(id);
    }
}
