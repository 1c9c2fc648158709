/*
 * Draws a cube whose edges are drag handles and keeps three scale factors in current_. The
 * constructor derives the corner points from the client size, and hit testing and the disabled
 * drawing both work from those points. A drag becomes one signed pixel distance, dragFactor turns
 * that into a multiplier, and the multiplier is applied to the factors in start_. Typed factors
 * come in through onCommand and replace the current ones directly.
 */
#include "toolkit/controls/vl_scale.h"

#include <algorithm>
#include <cstdlib>

#include "toolkit/controls/vl_axis_fields.h"
#include "toolkit/controls/vl_control_paint.h"
#include "toolkit/controls/vl_dial_pictures.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_event.h"

vlScale::vlScale(const char* name, const vlRect& bounds, vlWindow* parent, int32_t commandId,
                 double x, double y, double z, bool hasFields)
    : vlAxisDial(name, bounds, parent, commandId, x, y, z) {
    for (int i = 0; i < 5; ++i)
        pictures_[static_cast<size_t>(i)] = dialPicture(28120 + i);
    boundsWidth_ = bounds.width();
    create();
    vlRect r;
    clientRect(&r);
    fieldsLeft_ = r.right() - 33;
    const int h2 = (r.bottom() - r.top() - 20) / 2;
    fieldsTop_ = h2 - 8;
    // The cube's front face takes half the width left after 40 pixels, and its depth is half of
    // that again. A client of 140 by 120 gives s = 50, h = 25 and cubeX_, cubeY_ = (27, 78): the
    // front face runs from (2, 53) to (52, 103) and the back top edge from (27, 28) to (76, 28).
    const int s = static_cast<int>((r.right() - r.left() - 40) * 0.5);
    const int h = s / 2;
    cubeSize_ = s;
    cubeX_ = h + 2;
    cubeY_ = static_cast<int>(s * 0.167 + h2 + 20);
    const int X = cubeX_, Y = cubeY_;
    corners_ = {vlPoint(X - h, Y - h),         vlPoint(X, Y - 2 * h),
                vlPoint(X + s - 1, Y - 2 * h), vlPoint(X + s - 1, Y + s - 2 * h - 1),
                vlPoint(X + h, Y + h),         vlPoint(X - h, Y + h),
                vlPoint(X + h, Y - h)};
    if (hasFields) {
        for (int i = 0; i < 3; ++i) {
            vlRect f;
            f.setXYWH(fieldsLeft_, fieldsTop_ + 20 * i, 30, 16);
            makeField(i, f, commandId);
        }
        writeFields();
    }
}

vlScale::~vlScale() = default;

void vlScale::resetFields() {
    vlAxisDial::resetFields();
    boundsWidth_ = fieldsLeft_ = fieldsTop_ = cubeSize_ = cubeX_ = cubeY_ = 0;
}

// Linear on both sides: 100 gives 1.5 and -100 gives 0.5. From -200 downwards the result stays 0,
// so a long drag cannot turn a factor negative.
double vlScale::dragFactor(int d) {
    if (d >= 0) return 1 + d / 200.0;
    return 1 - std::min(std::abs(d), 200) / 200.0;
}

int vlScale::partUnderPointer() const {
    const int x = drag_.lastX, y = drag_.lastY;
    const auto& c = corners_;
    auto near = [](int a, int b) { return std::abs(a - b) <= 2; };
    auto within = [](int v, int lo, int hi) { return lo <= v && v <= hi; };
    // Edges are tested before the inside, with two pixels of tolerance. At a corner shared by
    // several edges X wins over Y, and Y over Z, because of the order of the tests.
    if ((near(y, c[1].y()) && within(x, c[1].x(), c[2].x())) ||
        (near(y, c[0].y()) && within(x, c[0].x(), c[6].x())) ||
        (near(y, c[5].y()) && within(x, c[5].x(), c[4].x())))
        return kXPart;
    if ((near(x, c[0].x()) && within(y, c[0].y(), c[5].y())) ||
        (near(x, c[6].x()) && within(y, c[6].y(), c[4].y())) ||
        (near(x, c[2].x()) && within(y, c[2].y(), c[3].y())))
        return kYPart;
    // Receding edges run at 45 degrees: x + y is constant along them.
    auto onEdge = [&](const vlPoint& front, const vlPoint& back) {
        return std::abs(x + y - front.x() - front.y() - 1) <= 2 && within(x, front.x(), back.x()) &&
               within(y, back.y(), front.y());
    };
    if (onEdge(c[0], c[1]) || onEdge(c[6], c[2]) || onEdge(c[4], c[3])) return kZPart;
    // This is the rectangle around the whole cube, so the areas beside the slanted edges count as
    // inside too.
    if (within(x, c[0].x(), c[3].x()) && within(y, c[1].y(), c[5].y())) return kInside;
    return kNone;
}

bool vlScale::onCommand(vlEvent& event) {
    if (event.id == 0) return false;
    // The parent hears that a change begins before the new factors are read below.
    if ((event.value == 1 || event.value == 2) && !isDisabled())
        notifyParent(kChangeBegins, kEventOther);
    // Only the field the user typed into is taken: the others keep their exact factors.
    for (size_t i = 0; i < 3; ++i) {
        if (!fields_[i]) continue;
        const std::optional<double> v = typedNumber(*fields_[i], shown_[i]);
        if (!v) continue;
        shown_[i] = fields_[i]->getText();
        current_[i] = *v;
    }
    // The repaint and the notification follow even when no field gave a new factor, unlike in
    // vlRotation.
    refresh();
    notifyParent(event.value, kEventOther);
    return false;
}

bool vlScale::draw(vlEvent&) {
    using namespace vl_control_paint;
    vlPaintDevice paint(this);
    vlOffscreenDevice off(this);
    drawBackground(off);
    vlRect r;
    clientRect(&r);
    vlRect label;
    label.setXYWH(0, 0, boundsWidth_, r.bottom());
    // The fields show the values before the letters go beside them.
    if (!isDisabled()) writeFields();
    const vlPoint letters(fieldsLeft_ - 11, fieldsTop_ + 2);
    drawDialCaptions(off, name(), label, 1, isDisabled() ? nullptr : &letters, 20);
    const auto& c = corners_;
    if (isDisabled()) {
        // The first six corners run round the silhouette in order. Corner 6 lies within it and is
        // needed only for the inner edges.
        const vlRegion outline(c.data(), 6);
        off.fillRegion(outline, brushOf(kWhite));
        const plat::Rgb grey{150, 150, 150};
        auto edge = [&](const vlPoint& a, const vlPoint& b, int dx, int dy) {
            polyline(off, grey, 1, {a, vlPoint(b.x() + dx, b.y() + dy)});
        };
        // Lines leave out their end point; the short ones stop one pixel sooner still.
        edge(c[1], c[2], -1, 0);
        edge(c[0], c[6], -1, 0);
        edge(c[5], c[4], -1, 0);
        edge(c[0], c[1], 0, 0);
        edge(c[6], c[2], 0, 0);
        edge(c[4], c[3], 0, 0);
        edge(c[0], c[5], 0, -1);
        edge(c[6], c[4], 0, -1);
        edge(c[2], c[3], 0, -1);
    } else {
        off.drawPicture(pictures_[static_cast<size_t>(std::clamp(dragPart_, 0, 4))], -4, 23);
    }
    off.copyTo(&paint);
    return true;
}

bool vlScale::onMouseMove(vlEvent& event) {
    if (!followDrag(event)) return false;
    const int mx = drag_.lastX - drag_.pressX;
    const int my = drag_.pressY - drag_.lastY;
    int d = 0;
    if (dragPart_ == kXPart) {
        d = mx;
    } else if (dragPart_ == kYPart) {
        // For the inside and the Z edges the longer of the two movements decides: 40 right and 10
        // down gives 40, a factor of 1.2. When both are equally long but disagree in sign, the
        // negative one is taken: 30 right and 30 down gives -30, a factor of 0.85.
        d = my;
    } else if (std::abs(mx) != std::abs(my)) {
        d = std::abs(mx) > std::abs(my) ? mx : my;
    } else {
        d = mx == 0 ? my : std::min(mx, my);
    }
    const double f = dragFactor(d);
    if (!drag_.moved || dragPart_ == kNone) return false;
    switch (dragPart_) {
        case kInside:
            // Ctrl makes the three factors equal, taking X as the base. From 1, 2 and 4 with a
            // multiplier of 1.5 the result is 1.5 each; without Ctrl it is 1.5, 3 and 6. As the
            // drag multiplies, a factor that starts at 0 stays 0, except Y and Z under Ctrl.
            if (event.control) {
                current_ = {start_[0] * f, start_[0] * f, start_[0] * f};
            } else {
                current_ = {start_[0] * f, start_[1] * f, start_[2] * f};
            }
            break;
        case kXPart:
            current_[0] = start_[0] * f;
            break;
        case kYPart:
            current_[1] = start_[1] * f;
            break;
        default:
            current_[2] = start_[2] * f;
            break;
    }
    refresh();
    writeFields();
    if (reportsEveryStep(event.shift)) notifyParent(kClick, kEventOther);
    return false;
}
