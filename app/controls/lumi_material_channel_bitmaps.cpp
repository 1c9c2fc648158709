/*
 * Draws the small button, connector and thumbnail pictures of the material channel controls in
 * code and puts them into the toolkit's resource pictures. Each drawing starts from an even grey
 * ground and sets single opaque pixels through put; the raised and pressed variants of a button
 * differ in ground and bevel. installMaterialChannelBitmaps has to run before the pictures are
 * looked up by id, and running it again leaves filled slots alone.
 */
#include "app/controls/lumi_material_channel_bitmaps.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "toolkit/vl_picture.h"
#include "toolkit/vl_resource_bitmaps.h"

namespace lumi_material_channel_bitmaps_detail {

void put(vlPicture& p, int x, int y, uint8_t v) {
    // Pixels outside the picture are dropped, so a shape may run over the edge without writing
    // past the buffer.
    if (x < 0 || y < 0 || x >= p.width() || y >= p.height()) return;
    uint8_t* px = p.pixels() + (static_cast<size_t>(y) * p.width() + x) * 4;
    px[0] = px[1] = px[2] = v;
    px[3] = 255;
}

vlPicture ground(int w, int h, uint8_t v) {
    vlPicture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            put(p, x, y, v);
    return p;
}

// A raised (up) or sunken (down) one-pixel bevel round the picture.
void bevel(vlPicture& p, bool down) {
    // The names fit the raised state; down swaps the values, so the top and left edges turn dark.
    // The columns are drawn after the rows and decide the corners: when raised, the bottom left is
    // light and the top right dark.
    const uint8_t light = down ? 90 : 230, dark = down ? 230 : 90;
    const int w = p.width(), h = p.height();
    for (int x = 0; x < w; ++x) {
        put(p, x, 0, light);
        put(p, x, h - 1, dark);
    }
    for (int y = 0; y < h; ++y) {
        put(p, 0, y, light);
        put(p, w - 1, y, dark);
    }
}

// Buttons of the block's header, 15 x 15 on its 70 % grey.
vlPicture cross() {
    vlPicture p = ground(15, 15, 179);
    for (int i = 3; i < 12; ++i) {
        put(p, i, i, 30);
        put(p, i + 1, i, 30);
        put(p, 14 - i, i, 30);
        put(p, 13 - i, i, 30);
    }
    return p;
}

vlPicture arrow(bool up) {
    vlPicture p = ground(15, 15, 179);
    // Row 0 is the one-pixel tip at x 7 and row 4 the base from 3 to 11. Pointing up they lie at y
    // 3 to 7, pointing down at 11 to 7, and the shaft takes the side away from the tip.
    for (int row = 0; row < 5; ++row) {
        const int y = up ? 3 + row : 11 - row;
        for (int x = 7 - row; x <= 7 + row; ++x)
            put(p, x, y, 30);
    }
    for (int y = up ? 8 : 4; y <= (up ? 11 : 7); ++y)
        for (int x = 6; x <= 8; ++x)
            put(p, x, y, 30);
    return p;
}

vlPicture plus(uint8_t back) {
    vlPicture p = ground(15, 15, back);
    for (int i = 3; i < 12; ++i)
        for (int k = 6; k <= 8; ++k) {
            put(p, i, k, 20);
            put(p, k, i, 20);
        }
    return p;
}

// The shader buttons, 14 x 14 with a bevel.
vlPicture settings() {
    vlPicture p = ground(14, 14, 190);
    for (int line = 0; line < 3; ++line) {
        const int y = 3 + line * 4;
        for (int x = 3; x < 11; ++x)
            put(p, x, y, 60);
        // Gives 4, 7 and 4 for the three lines, so the middle knob stands apart.
        const int knob = 4 + (line * 3) % 6;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = 0; dx < 2; ++dx)
                put(p, knob + dx, y + dy, 20);
    }
    bevel(p, false);
    return p;
}

vlPicture transform() {
    vlPicture p = ground(14, 14, 190);
    for (int i = 3; i < 11; ++i) {
        put(p, i, 3, 60);
        put(p, i, 10, 60);
        put(p, 3, i, 60);
        put(p, 10, i, 60);
    }
    // A diagonal arrow out of the square's corner.
    for (int i = 5; i < 12; ++i)
        put(p, i, 13 - i, 20);
    for (int i = 0; i < 3; ++i) {
        put(p, 9 + i, 2, 20);
        put(p, 11, 2 + i, 20);
    }
    bevel(p, false);
    return p;
}

vlPicture blur() {
    vlPicture p = ground(14, 14, 190);
    for (int y = 1; y < 13; ++y)
        for (int x = 1; x < 13; ++x) {
            const double d = std::hypot(x - 6.5, y - 6.5) / 5.5;
            // The squared distance makes the spot fade from about 42 next to the centre to 190 at
            // its edge, the grey of the ground, so no rim shows.
            if (d < 1.0) put(p, x, y, static_cast<uint8_t>(40 + 150 * d * d));
        }
    bevel(p, false);
    return p;
}

vlPicture invert(bool down) {
    vlPicture p = ground(14, 14, down ? 160 : 190);
    for (int y = 3; y < 11; ++y)
        for (int x = 3; x < 11; ++x)
            put(p, x, y, x < 7 ? 20 : 250);
    bevel(p, down);
    return p;
}

vlPicture repeat(bool down) {
    vlPicture p = ground(14, 14, down ? 160 : 190);
    // Squares of 4 pixels: (3, 3) gives 0 and is dark, (7, 3) gives 1 and is light, (7, 7) gives 2
    // and is dark again.
    for (int y = 3; y < 11; ++y)
        for (int x = 3; x < 11; ++x)
            put(p, x, y, ((x - 3) / 4 + (y - 3) / 4) % 2 == 0 ? 40 : 230);
    bevel(p, down);
    return p;
}

// The connectors: a short stem under the channel thumbnail (row) and beside a layer (block).
vlPicture stem(int w, int h, uint8_t back) {
    vlPicture p = ground(w, h, back);
    for (int y = 0; y < h; ++y)
        put(p, w / 2, y, 0);
    for (int x = 0; x < w; ++x)
        put(p, x, 0, 0);
    return p;
}

vlPicture blankThumbnail() {
    vlPicture p = ground(36, 32, 158);
    // Dark edges at the top and left with light ones opposite make the frame look sunken.
    for (int x = 6; x < 30; ++x) {
        put(p, x, 6, 115);
        put(p, x, 25, 204);
    }
    for (int y = 6; y < 26; ++y) {
        put(p, 6, y, 115);
        put(p, 29, y, 204);
    }
    return p;
}

void install(int id, vlPicture (*draw)()) {
    vlPicture* slot = pictureForResource(id);
    // A slot that already has pixels keeps its picture and draw is not called; an id without a
    // slot is skipped.
    if (slot != nullptr && !slot->hasPixels()) *slot = draw();
}

}  // namespace lumi_material_channel_bitmaps_detail

void installMaterialChannelBitmaps() {
    namespace d = lumi_material_channel_bitmaps_detail;
    // install takes a plain function pointer, so these lambdas must not capture anything.
    d::install(20644, [] { return d::plus(127); });
    d::install(20645, d::cross);
    d::install(20648, [] { return d::stem(9, 5, 127); });
    d::install(20649, [] { return d::arrow(true); });
    d::install(20650, [] { return d::arrow(false); });
    d::install(20638, d::settings);
    d::install(20651, d::transform);
    d::install(20837, d::blur);
    d::install(20652, [] { return d::invert(false); });
    d::install(20653, [] { return d::invert(true); });
    d::install(20654, [] { return d::repeat(false); });
    d::install(20655, [] { return d::repeat(true); });
    d::install(20656, [] { return d::stem(3, 6, 127); });
    d::install(20836, d::blankThumbnail);
}
