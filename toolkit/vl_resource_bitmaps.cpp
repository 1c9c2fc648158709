/*
 * Draws the toolkit's small bitmaps in code and hands them out by resource id. drawResourceBitmap
 * tries the embedded pictures, then the size table together with draw, then the control bitmaps,
 * and stops at the first that knows the id. pictureForResource puts a cache in front of this: it
 * constructs a vlPicture from the id, and that constructor calls drawResourceBitmap. The cache
 * owns its pictures, so the pointers it gives out last until freePictureCache.
 */
#include "toolkit/vl_resource_bitmaps.h"

#include <cstdint>
#include <iterator>
#include <memory>
#include <unordered_map>

#include "core/vl_rect.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_picture.h"
#include "toolkit/vl_toolkit_pictures.h"

namespace vl_resource_bitmaps_detail {

struct Size {
    int id, width, height;
};

// Several cases of draw use fixed loop bounds, such as 15 by 6 for 22002, so a size here must not
// be smaller than what its case writes. A new id needs both a row here and a case in draw, or it
// comes out black.
constexpr Size kSizes[] = {
    {22000, 3, 6},   {22001, 3, 6},   {22002, 15, 6},  {22003, 3, 6},    {22004, 10, 16},
    {22005, 49, 16}, {22006, 10, 16}, {22007, 10, 16}, {22008, 49, 16},  {22009, 10, 16},
    {22010, 6, 6},   {22020, 16, 20}, {22022, 20, 25}, {22030, 100, 16}, {22031, 100, 16},
};

// The two-tab strip of 22030 (first tab selected) and 22031 (second tab selected): each tab 50
// pixels of the strip, labelled.
constexpr int kStripTabWidth = 50;
// The number of labels sets the number of tabs, so a third one would need strips 150 pixels wide
// in kSizes.
constexpr const char* kStripLabels[] = {"Face", "Sides"};

// The dark grey behind tabs and scroller: 60 of 255.
constexpr uint8_t kBackdrop = 60;

// The caller keeps x and y inside the picture, as the address is computed without a check.
void grey(vlPicture& p, int x, int y, uint8_t v) {
    uint8_t* px = p.pixels() + (static_cast<size_t>(y) * p.width() + x) * 4;
    px[0] = px[1] = px[2] = v;
    px[3] = 255;
}

// A tab piece: a face of one grey with a lighter top line; the caps round their outer top
// corner into the backdrop.
void drawTab(vlPicture& p, uint8_t face, uint8_t top, int cap) {
    for (int y = 0; y < p.height(); ++y) {
        for (int x = 0; x < p.width(); ++x)
            grey(p, x, y, y == 0 ? top : face);
    }
    // A cap below 0 is the left end piece, above 0 the right one, and 0 the middle piece, which
    // has no corner to round.
    if (cap == 0) return;
    // Cuts 3, 2 and 1 pixels from the top three rows. On a right cap 10 wide, the first row loses
    // columns 9, 8 and 7.
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3 - y; ++x)
            grey(p, cap < 0 ? x : p.width() - 1 - x, y, kBackdrop);
    }
    // The outer edge of the tab.
    for (int y = 3; y < p.height(); ++y)
        grey(p, cap < 0 ? 0 : p.width() - 1, y, 40);
}

// A whole tab strip with one tab selected: the selected tab light and joined to the page below,
// the others darker and set back a line; every tab carries its label.
void drawTabStrip(vlPicture& p, int selected) {
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            grey(p, x, y, kBackdrop);
    const int count = static_cast<int>(std::size(kStripLabels));
    for (int t = 0; t < count; ++t) {
        const bool on = t == selected;
        // The second tab has left 50 and right 99, and the loop below stops before right, so
        // column 99 stays backdrop and separates the tabs.
        const int left = t * kStripTabWidth, right = left + kStripTabWidth - 1;
        const int top = on ? 0 : 2;
        const uint8_t face = on ? 200 : 130, light = on ? 235 : 160;
        for (int y = top; y < p.height(); ++y) {
            for (int x = left; x < right; ++x) {
                // Rounded top corners: the corner pixel stays backdrop.
                if (y == top && (x == left || x == right - 1)) continue;
                // The order of the tests matters: the top line stays light up to the right edge,
                // and only the rows below it get the dark last column.
                grey(p, x, y, y == top ? light : x == left ? light : x == right - 1 ? 40 : face);
            }
        }
    }
    // The labels are drawn in a second pass, on top of the finished faces, so that one font
    // selection serves them all.
    vlDevice device(&p);
    vlFont font(0);
    font.select(&device);
    for (int t = 0; t < count; ++t) {
        const bool on = t == selected;
        vlBrush ink(on ? 0 : 40, on ? 0 : 40, on ? 0 : 40);
        ink.select(&device);
        const int left = t * kStripTabWidth;
        device.drawTextInRect(kStripLabels[t],
                              vlRect(left, on ? 1 : 3, left + kStripTabWidth - 1, p.height()), 1,
                              false);
        // The brush lives for one pass of the loop, so it leaves the device before it is
        // destroyed.
        ink.deselect();
    }
    font.deselect();
}

void draw(int id, vlPicture& p) {
    switch (id) {
        case 22000:
        case 22001:
        case 22003:
            for (int y = 0; y < 6; ++y) {
                for (int x = 0; x < p.width(); ++x)
                    grey(p, x, y, y == 0 || y == 5 ? 110 : 150);
            }
            break;
        case 22002:
            for (int y = 0; y < 6; ++y) {
                for (int x = 0; x < 15; ++x) {
                    // Darkens columns 4, 6, 8 and 10 in rows 1 to 4, which gives four upright
                    // ridges between the top and bottom lines.
                    const bool ridge = x >= 4 && x <= 10 && x % 2 == 0 && y >= 1 && y <= 4;
                    grey(p, x, y, y == 0 || y == 5 ? 110 : ridge ? 90 : 150);
                }
            }
            break;
        case 22004:
            drawTab(p, 200, 235, -1);
            break;
        case 22005:
            drawTab(p, 200, 235, 0);
            break;
        case 22006:
            drawTab(p, 200, 235, 1);
            break;
        case 22007:
            drawTab(p, 130, 160, -1);
            break;
        case 22008:
            drawTab(p, 130, 160, 0);
            break;
        case 22009:
            drawTab(p, 130, 160, 1);
            break;
        case 22010:
            // The two diagonals in dark grey form an X on a light square.
            for (int y = 0; y < 6; ++y) {
                for (int x = 0; x < 6; ++x)
                    grey(p, x, y, x == y || x == 5 - y ? 40 : 200);
            }
            break;
        case 22020: {
            // From the top: lines of grey 108, 203 and 160, then grey 172.
            for (int y = 0; y < 20; ++y) {
                const uint8_t v = y == 0 ? 108 : y == 1 ? 203 : y == 2 ? 160 : 172;
                for (int x = 0; x < 16; ++x)
                    grey(p, x, y, v);
            }
            break;
        }
        case 22030:
        case 22031:
            // The two ids are consecutive, so the difference is the index of the selected tab: 0
            // for 22030 and 1 for 22031.
            drawTabStrip(p, id - 22030);
            break;
        case 22022:
            // Grey 172 with a last two lines of 162 and 200.
            for (int y = 0; y < 25; ++y) {
                const uint8_t v = y == 23 ? 162 : y == 24 ? 200 : 172;
                for (int x = 0; x < 20; ++x)
                    grey(p, x, y, v);
            }
            break;
        default:
            break;
    }
}

std::unordered_map<int, std::unique_ptr<vlPicture>>& cache() {
    static std::unordered_map<int, std::unique_ptr<vlPicture>> pictures;
    return pictures;
}

}  // namespace vl_resource_bitmaps_detail

bool drawResourceBitmap(int id, vlPicture& out) {
    using namespace vl_resource_bitmaps_detail;
    // Comes first, so an embedded picture takes the place of a drawn one with the same id.
    if (drawEmbeddedPicture(id, out)) return true;
    for (const Size& s : kSizes) {
        if (s.id != id) continue;
        vlPicture picture(s.width, s.height);
        draw(id, picture);
        out = std::move(picture);
        return true;
    }
    return drawControlBitmap(id, out);
}

vlPicture* pictureForResource(int id) {
    auto& pictures = vl_resource_bitmaps_detail::cache();
    // Looking up a new id inserts an empty slot, which is filled at once. An unknown id gets a
    // picture without pixels, so callers test hasPixels rather than the pointer. The picture sits
    // behind a unique_ptr, so its address holds while the map grows.
    std::unique_ptr<vlPicture>& slot = pictures[id];
    if (!slot) slot = std::make_unique<vlPicture>(id);
    return slot.get();
}

// Later requests draw their pictures again, so callers must fetch new pointers and drop the old
// ones.
void freePictureCache() {
    vl_resource_bitmaps_detail::cache().clear();
}

// Ids without a bitmap count as well, since their empty pictures are stored too.
int cachedResourcePictureCount() {
    return static_cast<int>(vl_resource_bitmaps_detail::cache().size());
}
