/*
 * Paints outlines, framed boxes and dial captions directly on a device. Pens and fonts are locals,
 * selected before drawing and deselected before they go out of scope.
 */
#include "toolkit/controls/vl_control_paint.h"

#include "toolkit/vl_draw_object.h"

namespace vl_control_paint {

void polyline(vlDevice& device, plat::Rgb color, int width, std::initializer_list<vlPoint> points) {
    // One point makes no segment, and an empty list has no first point to read below.
    if (points.size() < 2) return;
    const vlColor c = colorOf(color);
    vlPen pen(width, &c);
    pen.select(&device);
    auto it = points.begin();
    device.moveTo(it->x(), it->y());
    for (++it; it != points.end(); ++it)
        device.lineTo(it->x(), it->y());
    pen.deselect();
}

void outlinedRect(vlDevice& device, const vlRect& r, plat::Rgb pen, plat::Rgb fill) {
    device.fillRect(r, brushOf(pen));
    // The fill covers all but a one-pixel rim of the pen colour: 10 x 10 leaves 8 x 8.
    vlRect inner = r;
    inner.inset(1, 1);
    device.fillRect(inner, brushOf(fill));
}

void drawDialCaptions(vlDevice& device, const char* name, const vlRect& label, int align,
                      const vlPoint* letters, int letterStep) {
    vlFont font(0);
    font.select(&device);
    device.setBackColor(vlColor(1));
    device.drawTextInRect(name, label, align, true);
    if (letters) {
        const char* axes[] = {"X", "Y", "Z"};
        for (int i = 0; i < 3; ++i) {
            vlRect t;
            // With y 10 and step 16 the boxes start at 10, 26 and 42.
            t.setXYWH(letters->x(), letters->y() + letterStep * i, 9, 16);
            device.drawTextInRect(axes[i], t, 0, true);
        }
    }
    font.deselect();
}

}  // namespace vl_control_paint
