#include "app/anim_panels/anim_controls_key.h"

#include "app/anim_panels/transport_button.h"
#include "platform/draw/canvas.h"
#include "toolkit/vl_device.h"

namespace anim_controls_key {

constexpr plat::Rgb kInk{0, 0, 0};
constexpr plat::Rgb kWhite{255, 255, 255};

// A filled triangle pointing from the centre in the direction (dx, dy), one of the four axes.
void arrowHead(plat::Canvas& c, int cx, int cy, int dx, int dy, int size) {
    const int pts[] = {cx + dx * size,
                       cy + dy * size,
                       cx - dx * size + dy * size,
                       cy - dy * size + dx * size,
                       cx - dx * size - dy * size,
                       cy - dy * size - dx * size};
    c.fillPolygon(pts, 3, kInk);
}

void symbol(plat::Canvas& c, int cx, int cy, int32_t picture) {
    using K = AnimControlsKey;
    switch (picture) {
        case K::kUpArrow:
            arrowHead(c, cx, cy, 0, -1, 4);
            break;
        case K::kLeftArrow:
            arrowHead(c, cx, cy, -1, 0, 4);
            break;
        case K::kDownArrow:
            arrowHead(c, cx, cy, 0, 1, 4);
            break;
        case K::kRightArrow:
            arrowHead(c, cx, cy, 1, 0, 4);
            break;
        case K::kForward:  // towards the viewer: a dot in a ring
            c.setPen(kInk, 1);
            c.circle(cx, cy, 4);
            c.fillRect(cx - 1, cy - 1, cx + 2, cy + 2, kInk);
            break;
        case K::kBackward:  // away from the viewer: a cross in a ring
            c.setPen(kInk, 1);
            c.circle(cx, cy, 4);
            c.moveTo(cx - 2, cy - 2);
            c.lineTo(cx + 3, cy + 3);
            c.moveTo(cx + 2, cy - 2);
            c.lineTo(cx - 3, cy + 3);
            break;
        case K::kMotion: {  // a running figure: head, body, legs apart
            c.fillRect(cx, cy - 8, cx + 3, cy - 5, kInk);
            c.setPen(kInk, 2);
            c.moveTo(cx + 1, cy - 4);
            c.lineTo(cx - 1, cy + 2);
            c.lineTo(cx - 5, cy + 7);
            c.moveTo(cx - 1, cy + 2);
            c.lineTo(cx + 4, cy + 7);
            c.moveTo(cx - 5, cy - 2);
            c.lineTo(cx + 5, cy - 3);
            break;
        }
        case K::kVisibility: {  // an eye
            const int lid[] = {cx - 8, cy, cx, cy - 5, cx + 8, cy, cx, cy + 5};
            c.fillPolygon(lid, 4, kWhite);
            c.framePolygon(lid, 4, kInk);
            c.fillRect(cx - 2, cy - 2, cx + 3, cy + 3, kInk);
            break;
        }
        case K::kFragments:  // a block broken into pieces
            c.fillRect(cx - 7, cy - 6, cx - 1, cy - 1, kInk);
            c.fillRect(cx + 1, cy - 7, cx + 7, cy - 2, kInk);
            c.fillRect(cx - 6, cy + 1, cx, cy + 7, kInk);
            c.fillRect(cx + 2, cy, cx + 7, cy + 6, kInk);
            break;
        default:
            break;
    }
}

}  // namespace anim_controls_key

void AnimControlsKey::drawButton(vlDevice& device) {
    plat::Canvas* c = device.dc();
    if (c == nullptr) return;
    vlRect area;
    clientRect(&area);
    const bool sunk = isDown() || isShowingPressed();
    // The bare key, then the symbol of the picture shown now (the pressed one while down).
    drawTransportKey(*c, area.left(), area.top(), area.width(), area.height(), 0, sunk);
    const int32_t picture = pictureIdAt(sunk ? kDown : kNormal);
    anim_controls_key::symbol(*c, area.left() + area.width() / 2 + (sunk ? 1 : 0),
                              area.top() + area.height() / 2 + (sunk ? 1 : 0), picture);
}
