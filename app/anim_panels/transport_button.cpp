/*
 * Paints the timeline's button keys from code: a bevelled face, then a symbol chosen by picture
 * number. drawButton reads the button's rectangle and state and passes them to drawTransportKey,
 * which lays down face and bevel first and the symbol over them. The small helpers place their
 * shapes in pixels around a centre that the key works out once, so a symbol moves with its key
 * when it sinks. The code keeps no state of its own between paints.
 */
#include "app/anim_panels/transport_button.h"

#include "toolkit/vl_device.h"

namespace transport_button {

constexpr plat::Rgb kKey{0xC8, 0xC8, 0xC8};
constexpr plat::Rgb kKeySunk{0x96, 0x96, 0x96};
constexpr plat::Rgb kLight{0xF0, 0xF0, 0xF0};
constexpr plat::Rgb kShadow{0x50, 0x50, 0x50};
constexpr plat::Rgb kInk{0, 0, 0};
constexpr plat::Rgb kGreen{0, 168, 47};
constexpr plat::Rgb kRed{220, 0, 0};

// x is the left edge whichever way the triangle points, so callers need not allow for the
// direction. With x = 10, size 5 and right set, the base stands at 10 and the tip at 15; pointing
// left swaps the two. The height is twice the size.
void triangle(plat::Canvas& c, int x, int cy, int size, bool right, bool filled) {
    const int tip = right ? x + size : x;
    const int base = right ? x : x + size;
    const int pts[] = {base, cy - size, tip, cy, base, cy + size};
    if (filled)
        c.fillPolygon(pts, 3, kInk);
    else
        c.framePolygon(pts, 3, kInk);
}

void bar(plat::Canvas& c, int x, int cy, int half) {
    // The + 1 counts the middle row: a half of 5 reaches five rows above and five below cy, 11 in
    // all.
    c.fillRect(x, cy - half, x + 2, cy + half + 1, kInk);
}

// Mountains standing on a base line: two peaks of the height h, centred on cx.
void mountains(plat::Canvas& c, int cx, int base, int h) {
    // With h = 5 the base runs from cx - 10 to cx + 10, the peaks stand at cx - 5 and cx + 2 (h /
    // 2 drops the fraction) and the dip between them is 2 above the base.
    const int pts[] = {cx - 2 * h,   base,       cx - h,   base - h,   cx,
                       base - h / 2, cx + h / 2, base - h, cx + 2 * h, base};
    c.fillPolygon(pts, 5, kInk);
}

// A loop: a rounded outline with an arrow head on its top run.
void loopArrow(plat::Canvas& c, int cx, int cy) {
    c.setPen(kInk, 1);
    c.moveTo(cx - 7, cy - 4);
    c.lineTo(cx + 7, cy - 4);
    c.lineTo(cx + 7, cy + 4);
    c.lineTo(cx - 7, cy + 4);
    c.lineTo(cx - 7, cy - 4);
    // The tip at cy - 4 lies on the top run and points right, so the loop reads as turning
    // clockwise.
    const int head[] = {cx + 1, cy - 7, cx + 5, cy - 4, cx + 1, cy - 1};
    c.fillPolygon(head, 3, kInk);
}

}  // namespace transport_button

using namespace transport_button;

void drawTransportKey(plat::Canvas& c, int l, int t, int w, int h, int32_t picture, bool sunk) {
    const int r = l + w;
    const int b = t + h;
    c.fillRect(l, t, r, b, sunk ? kKeySunk : kKey);
    c.setPen(sunk ? kShadow : kLight, 1);
    c.moveTo(l, b - 1);
    c.lineTo(l, t);
    c.lineTo(r - 1, t);
    // Only the pen changes here, not the position: the next line goes on from the top right
    // corner. Light and shadow trade edges when the key is sunk.
    c.setPen(sunk ? kLight : kShadow, 1);
    c.lineTo(r - 1, b - 1);
    c.lineTo(l, b - 1);
    // A sunk key shifts its symbol one pixel right and down, and all the pictures follow since
    // they are placed from cx and cy.
    const int cx = l + w / 2 + (sunk ? 1 : 0);
    const int cy = t + h / 2 + (sunk ? 1 : 0);
    switch (picture) {
        case 1029:  // first frame
            bar(c, cx - 6, cy, 5);
            triangle(c, cx - 4, cy, 5, false, true);
            break;
        case 1039:  // previous frame
            triangle(c, cx - 5, cy, 5, false, true);
            bar(c, cx + 2, cy, 5);
            break;
        case 1040:  // play work area
            c.fillRect(cx - 11, cy - 4, cx - 8, cy + 5, kGreen);
            // The one triangle drawn as an outline, which tells this key from plain play.
            triangle(c, cx - 4, cy, 5, true, false);
            c.fillRect(cx + 8, cy - 4, cx + 11, cy + 5, kRed);
            break;
        case 1042:  // play
            triangle(c, cx - 3, cy, 6, true, true);
            break;
        case 1053:  // stop, while playing
        case 1060:
            c.fillRect(cx - 4, cy - 4, cx + 5, cy + 5, kInk);
            break;
        case 1032:  // next frame
            bar(c, cx - 5, cy, 5);
            triangle(c, cx - 2, cy, 5, true, true);
            break;
        case 1034:  // last frame
            triangle(c, cx - 4, cy, 5, true, true);
            bar(c, cx + 3, cy, 5);
            break;
        case 1036:  // loop
            loopArrow(c, cx, cy);
            break;
        case 1050:  // loop with a pause
            loopArrow(c, cx - 2, cy);
            bar(c, cx + 9, cy, 4);
            break;
        case 1071:  // zoom in: large mountains
            mountains(c, cx, cy + 5, 5);
            break;
        case 1070:  // zoom out: small mountains
            mountains(c, cx, cy + 4, 3);
            break;
        case 1505:  // zoom to fit: mountains between brackets
            mountains(c, cx, cy + 4, 3);
            c.setPen(kInk, 1);
            for (const int side : {-1, 1}) {
                const int x = cx + side * 10;
                // Subtracting side * 2 turns both ends inward: the left bracket at cx - 10 starts
                // from cx - 8, the right one at cx + 10 from cx + 8.
                c.moveTo(x - side * 2, cy - 5);
                c.lineTo(x, cy - 5);
                c.lineTo(x, cy + 5);
                c.lineTo(x - side * 2, cy + 5);
            }
            break;
        case 1200: {  // motion paths: a dotted red arc with a mark
            // Nine dots on a parabola: k = 0 rises 64 / 12 = 5 pixels, k = 4 rises 4 and the ends
            // at 8 rise 0.
            for (int k = -8; k <= 8; k += 2)
                c.fillRect(cx + k, cy + 4 - (64 - k * k) / 12, cx + k + 1,
                           cy + 5 - (64 - k * k) / 12, kRed);
            // A check while the paths show (the switch on), a cross while they are hidden.
            c.setPen(kInk, 1);
            if (sunk) {
                c.moveTo(cx - 2, cy + 2);
                c.lineTo(cx, cy + 5);
                c.lineTo(cx + 5, cy - 2);
            } else {
                c.moveTo(cx - 3, cy - 1);
                c.lineTo(cx + 4, cy + 6);
                c.moveTo(cx + 3, cy - 1);
                c.lineTo(cx - 4, cy + 6);
            }
            break;
        }
        default:
            break;
    }
}

void TransportButton::drawButton(vlDevice& device) {
    plat::Canvas* c = device.dc();
    if (c == nullptr) return;
    vlRect area;
    clientRect(&area);
    // Either flag alone sinks the key. The picture number is read from the normal slot in both
    // states, because the pressed look comes from this flag and not from a second picture.
    const bool sunk = isDown() || isShowingPressed();
    drawTransportKey(*c, area.left(), area.top(), area.width(), area.height(), pictureIdAt(kNormal),
                     sunk);
}
