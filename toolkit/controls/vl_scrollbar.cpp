/*
 * Implements a scrollbar that keeps a position between a minimum and a maximum and reports it to
 * its parent. layout() converts the range into pixels; painting, pressing and dragging all use its
 * result, so what is drawn and what is hit agree. A press records the part in pressedPart_, which
 * onMouseMove reads to drag the thumb and onIdle reads to repeat steps until onMouseUp clears it.
 * Positions are integers, while the pixel scale between them is fractional.
 */
#include "toolkit/controls/vl_scrollbar.h"

#include <algorithm>
#include <chrono>
#include <initializer_list>

#include "toolkit/controls/vl_color_dialog.h"
#include "toolkit/controls/vl_control_paint.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_loop.h"

namespace {

// The time of the last press or repeat, shared by every bar (only one is pressed at a time).
int64_t gScrollRepeatTime = 0;

constexpr plat::Rgb kBarFace{180, 180, 180};         // preset 15
constexpr plat::Rgb kBarLight{225, 225, 225};        // preset 16
constexpr plat::Rgb kBarDark{119, 119, 119};         // preset 17
constexpr plat::Rgb kBarPressedFace{128, 128, 128};  // preset 23
constexpr plat::Rgb kBarTrough{102, 102, 102};       // preset 24

// Light on the top and left and dark on the bottom and right make the box look raised. The right
// and bottom bounds lie just outside the box, hence the dark lines one pixel inside them.
void barEdges(vlDevice& d, const vlRect& b) {
    using vl_control_paint::polyline;
    polyline(d, kBarLight, 1,
             {vlPoint(b.right() - 1, b.top()), vlPoint(b.left(), b.top()),
              vlPoint(b.left(), b.bottom())});
    polyline(d, kBarDark, 1,
             {vlPoint(b.right() - 1, b.top()), vlPoint(b.right() - 1, b.bottom() - 1),
              vlPoint(b.left(), b.bottom() - 1)});
}

}  // namespace

vlScrollbar::vlScrollbar(const vlRect& bounds, vlWindow* parent, int32_t commandId, bool vertical,
                         int32_t minimum, int32_t maximum, int32_t position)
    : vlScrollbarBase(bounds, parent, nullptr, commandId) {
    vertical_ = vertical;
    minimum_ = minimum;
    maximum_ = maximum;
    position_ = position;
    pageStep_ = 1;
    create();
    // Brings a start position outside the range to its nearer end: 50 in a range of 0 to 10
    // becomes 10.
    clampPosition();
}

// A steady clock, so setting the system time neither stalls nor hurries the repeat of a held
// press.
int64_t vlScrollbar::now() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void vlScrollbar::resetFields() {
    vlControl::resetFields();
    vertical_ = true;
    tooShort_ = false;
    minimum_ = maximum_ = position_ = 0;
    pageStep_ = 100;
}

// The position is clamped at once against the range as it then stands. To raise both the maximum
// and the position, set the maximum first or use set(), or the old maximum cuts the position
// short.
void vlScrollbar::setMinimum(int32_t value) {
    minimum_ = value;
    clampPosition();
}

void vlScrollbar::setMaximum(int32_t value) {
    maximum_ = value;
    clampPosition();
}

void vlScrollbar::setPosition(int32_t value) {
    position_ = value;
    clampPosition();
}

void vlScrollbar::stepBy(int32_t count) {
    // The sum is made in 64 bits and limited before it is narrowed: a page of 1000 from 2147483000
    // stops at INT32_MAX instead of wrapping to a negative position.
    setPosition(static_cast<int32_t>(std::clamp<int64_t>(
        int64_t{position_} + int64_t{pageStep_} * count, INT32_MIN, INT32_MAX)));
}

void vlScrollbar::moveBy(int32_t delta) {
    setPosition(static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{position_} + delta, INT32_MIN, INT32_MAX)));
}

void vlScrollbar::setRange(int32_t minimum, int32_t maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    clampPosition();
}

void vlScrollbar::set(int32_t minimum, int32_t maximum, int32_t position) {
    minimum_ = minimum;
    maximum_ = maximum;
    position_ = position;
    clampPosition();
}

void vlScrollbar::reportPosition() {
    notifyParent(position_, kEventScrollTo);
}

void vlScrollbar::clampPosition() {
    // The minimum is applied last, so it wins when the maximum is below it.
    position_ = std::min(position_, maximum_);
    position_ = std::max(position_, minimum_);
}

int32_t vlScrollbar::kindOf(int part) {
    switch (part) {
        case kTroughBefore:
            return kEventScrollPageUp;
        case kTroughAfter:
            return kEventScrollPageDown;
        case kThumb:
            return kEventScrollTo;
        case kFirstArrow:
            return kEventScrollLineUp;
        case kSecondArrow:
            return kEventScrollLineDown;
        default:
            return kEventOther;
    }
}

vlScrollbar::Layout vlScrollbar::layout() const {
    vlRect r;
    clientRect(&r);
    Layout l;
    l.length = vertical_ ? r.height() : r.width();
    // Equal ends leave before the divisions, since the span would be 0.
    if (maximum_ == minimum_) return l;
    l.tooShort = l.length < 32;
    // Counts in 64 bits: a range spanning most of the int32 values still has a size.
    const double span = static_cast<double>(int64_t{maximum_} - minimum_);
    // scale is pixels per value. With a length of 132 and a range of 0 to 4, the 100 pixels
    // between the arrows hold five values of 20 each, and the thumb is one value long. A range of
    // 0 to 100 would give less than 16, so the thumb is fixed at 16 and the other 84 pixels are
    // spread over the span, 0.84 per value. Lengths from 32 to 47 make this second scale negative;
    // users of the layout have to allow for that.
    l.scale = (l.length - 32) / (span + 1);
    if (l.scale >= 16) {
        l.thumbLength = static_cast<int>(l.scale);
    } else {
        l.scale = (l.length - 48) / span;
        l.thumbLength = 16;
    }
    const double offset = static_cast<double>(int64_t{position_} - minimum_) * l.scale;
    l.thumbOffset = static_cast<int>(std::min<double>(offset, l.length - l.thumbLength - 16));
    return l;
}

int32_t vlScrollbar::valueAt(int p) const {
    const Layout l = layout();
    const int a = l.length - 32;
    if (a <= 0) return position_;
    // Maps the track between the arrows evenly onto the range: at length 132 and range 0 to 100,
    // pixel 66 gives 50. Points over the arrows fall outside and are clamped to the ends. Working
    // in doubles keeps a very wide range from overflowing.
    const double v = minimum_ + static_cast<double>(p - 16) / a * (double(maximum_) - minimum_);
    return static_cast<int32_t>(std::clamp(v, double(minimum_), double(maximum_)));
}

bool vlScrollbar::onMouseDown(vlEvent& event) {
    // Stamped at the press so that the first repeat in onIdle waits a full interval.
    gScrollRepeatTime = now();
    pressedPart_ = kNone;
    if (isHidden()) return false;
    const int p = along(event.point);
    const Layout l = layout();
    tooShort_ = l.tooShort;
    // An empty range leaves pressedPart_ at kNone, so neither dragging nor repeating starts.
    if (int64_t{maximum_} - minimum_ + 1 > 1) {
        const int thumbStart = kArrow + std::max(0, l.thumbOffset);
        if (l.tooShort) {
            pressedPart_ = p < l.length / 2 ? kFirstArrow : kSecondArrow;
        } else if (p <= kArrow) {
            pressedPart_ = kFirstArrow;
        } else if (p >= l.length - kArrow) {
            pressedPart_ = kSecondArrow;
        } else if (p < thumbStart) {
            pressedPart_ = kTroughBefore;
        } else if (p > thumbStart + l.thumbLength) {
            pressedPart_ = kTroughAfter;
        } else {
            pressedPart_ = kThumb;
            // Remembers how far into the thumb the pointer took hold, so the thumb does not jump
            // on the first move. At 0.84 pixels per value, position 50 starts at pixel 58; a press
            // at 64 stores 6.
            grabOffset_ = p - static_cast<int>((position_ - minimum_) * l.scale + 16);
        }
    }
    pressCoordinate_ = p;
    vlControl::onMouseDown(event);
    // A plain press on the thumb reports nothing until it moves. A press on an arrow or the trough
    // sends the unchanged position with the kind of step; position_ itself is stepped only by the
    // repeats in onIdle. With Alt the position jumps to the pointer on whichever part was pressed.
    if (pressedPart_ != kNone && (pressedPart_ != kThumb || event.alt)) {
        clampPosition();
        int32_t kind = kindOf(pressedPart_);
        if (event.alt) {
            position_ = valueAt(p);
            kind = pressedPart_ == kThumb ? kThumbJumpKind : kEventScrollTo;
        }
        notifyParent(position_, kind);
        refresh();
    }
    return true;
}

bool vlScrollbar::onMouseMove(vlEvent& event) {
    if (pressedPart_ != kThumb) return false;
    const Layout l = layout();
    // A scale of 0 or less cannot be turned back into a value, as on a bar too short for its thumb
    // to travel.
    if (l.scale <= 0) return false;
    const int p = along(event.point);
    // Reverses the layout's arithmetic; the added 0.5 rounds a position above the minimum to the
    // nearest value. With a grab offset of 6 and a scale of 0.84 from 0, pixel 72 gives 50 / 0.84
    // + 0.5 = 60.02, so 60. The clamp comes before the cast because converting a double outside
    // the int32 range is undefined.
    const double v = (p - grabOffset_ - 16) / l.scale + 0.5 + minimum_;
    const int32_t moved = static_cast<int32_t>(
        std::clamp(v, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
    if (moved == position_) return false;
    position_ = moved;
    clampPosition();
    vlControl::onMouseMove(event);
    notifyParent(position_, kEventScrollTo);
    refresh();
    return false;
}

bool vlScrollbar::onMouseUp(vlEvent& event) {
    // Ends the repeat: onIdle does nothing while no part is pressed.
    pressedPart_ = kNone;
    vlControl::onMouseUp(event);
    return false;
}

void vlScrollbar::onIdle() {
    if (pressedPart_ == kNone) return;
    const int64_t t = now();
    // The loop sleeps at rest: the next step of a held press is asked for.
    if (t - gScrollRepeatTime <= kRepeatMs) {
        // Asks for the rest of the interval plus one millisecond, because a time exactly equal to
        // kRepeatMs still counts as too early.
        wakeIdleWithin(gScrollRepeatTime + kRepeatMs + 1 - t);
        return;
    }
    wakeIdleWithin(kRepeatMs + 1);
    gScrollRepeatTime = t;
    switch (pressedPart_) {
        case kTroughBefore:
            stepBy(-1);
            break;
        case kTroughAfter:
            stepBy(1);
            break;
        case kFirstArrow:
            moveBy(-1);
            break;
        case kSecondArrow:
            moveBy(1);
            break;
        // A held thumb takes no step, but its position is still reported at every interval.
        default:
            break;
    }
    clampPosition();
    notifyParent(position_, kindOf(pressedPart_));
    refresh();
}

bool vlScrollbar::draw(vlEvent&) {
    using vl_control_paint::brushOf;
    vlPaintDevice paint(this);
    vlOffscreenDevice off(this);
    vlRect r;
    clientRect(&r);
    drawBackground(off);
    const Layout l = layout();
    tooShort_ = l.tooShort;
    const int w = r.width(), h = r.height();
    // Takes a start and a length along the bar and fills the full width across it, so the drawing
    // below serves both directions.
    auto box = [this](int start, int length, int w2, int h2) {
        return vertical_ ? vlRect(0, start, w2, start + length)
                         : vlRect(start, 0, start + length, h2);
    };
    auto arrow = [&](const vlRect& b, bool first) {
        const bool pressed = pressedPart_ == (first ? kFirstArrow : kSecondArrow);
        off.fillRect(b, brushOf(pressed ? kBarPressedFace : kBarFace));
        const int cx = b.left() + b.width() / 2, cy = b.top() + b.height() / 2;
        // The triangle shrinks with its box: 16 pixels give a size of 5, 10 give 3, and below 6
        // the size is 0 and only the box is drawn.
        const int s = std::min(5, ((vertical_ ? b.height() : b.width()) - 4) / 2);
        const int hs = s / 2;
        if (s >= 1) {
            int xy[6];
            if (vertical_ && first) {
                const int pts[6] = {cx, cy - hs - 1, cx + s, cy + s - hs, cx - s, cy + s - hs};
                std::copy(pts, pts + 6, xy);
            } else if (vertical_) {
                const int pts[6] = {cx, cy + hs, cx + s, cy + hs - s, cx - s + 1, cy + hs - s};
                std::copy(pts, pts + 6, xy);
            } else if (first) {
                const int pts[6] = {cx - hs, cy, cx + s - hs, cy - s - 1, cx + s - hs, cy + s};
                std::copy(pts, pts + 6, xy);
            } else {
                const int pts[6] = {cx + hs, cy, cx + hs - s, cy - s, cx + hs - s, cy + s};
                std::copy(pts, pts + 6, xy);
            }
            if (plat::Canvas* c = off.dc()) c->fillPolygon(xy, 3, vl_control_paint::kBlack);
        }
        barEdges(off, b);
    };
    // The same test as in onMouseDown: a bar with nothing to scroll shows a bare trough without
    // arrows.
    if (int64_t{maximum_} - minimum_ + 1 <= 1) {
        off.fillRect(r, brushOf(kBarTrough));
    } else if (l.tooShort) {
        // The two arrows meet at half the length, where onMouseDown divides a short bar as well.
        // The second takes the odd pixel: 25 splits into 12 and 13.
        arrow(box(0, l.length / 2, w, h), true);
        arrow(box(l.length / 2, l.length - l.length / 2, w, h), false);
    } else {
        off.fillRect(box(kArrow, l.length - 32, w, h), brushOf(kBarTrough));
        // Both limits matter on bars barely longer than the arrows. At length 40 the offset can be
        // negative and is held at 0, and the 16 pixel thumb is cut to the 8 pixels of track, so it
        // does not run over the second arrow.
        const vlRect t =
            box(kArrow + std::max(0, l.thumbOffset), std::min(l.thumbLength, l.length - 32), w, h);
        off.fillRect(t, brushOf(kBarFace));
        if ((vertical_ ? t.height() : t.width()) >= 16) {
            using vl_control_paint::polyline;
            const int cx = t.left() + t.width() / 2, cy = t.top() + t.height() / 2;
            // Each light line sits one pixel before a dark one from the next loop (-4 and -3, -1
            // and 0, 2 and 3), which gives three grooves around the thumb's middle.
            for (int d : {-1, -4, 2}) {
                if (vertical_) {
                    polyline(off, kBarLight, 1,
                             {vlPoint(t.left() + 3, cy + d), vlPoint(t.right() - 4, cy + d)});
                } else {
                    polyline(off, kBarLight, 1,
                             {vlPoint(cx + d, t.top() + 3), vlPoint(cx + d, t.bottom() - 5)});
                }
            }
            for (int d : {0, -3, 3}) {
                if (vertical_) {
                    polyline(off, kBarDark, 1,
                             {vlPoint(t.left() + 4, cy + d), vlPoint(t.right() - 3, cy + d)});
                } else {
                    polyline(off, kBarDark, 1,
                             {vlPoint(cx + d, t.top() + 4), vlPoint(cx + d, t.bottom() - 4)});
                }
            }
        }
        barEdges(off, t);
        arrow(box(0, kArrow, w, h), true);
        arrow(box(l.length - kArrow, kArrow, w, h), false);
    }
    off.copyTo(&paint);
    return true;
}

vlScrollbarBase* makePanelScrollbar(const vlRect& bounds, vlWindow* parent, bool horizontal,
                                    int commandId, int minimum, int maximum, int position) {
    // The flag is inverted: callers pass horizontal, the constructor takes vertical.
    return new vlScrollbar(bounds, parent, commandId, !horizontal, minimum, maximum, position);
}

void registerControlServices() {
    setScrollbarMaker(makePanelScrollbar);
    // Static because its address is handed on and must stay valid after this function returns.
    static ToolkitColorDialog colorDialog;
    setColorChooser(&colorDialog);
}
