/*
 * Draws a frame ruler with a current-frame marker and in and out flags, and lets the user drag
 * them. Three pairs of frames drive it: the whole range, the in and out points, and the view,
 * which sets the scale between frames and pixels. A press picks a part and its grab offset, moves
 * turn the pointer into a frame, limit it and scroll the view if needed, and the parent is
 * notified after each such move. Setters and zooms change the same fields and refresh. Drawing and
 * hit testing share rulerRect and frameToOffset, so the markers are grabbed where they are seen.
 */
#include "toolkit/controls/vl_timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "toolkit/controls/vl_control_paint.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_event.h"

namespace {

// One flag for all timelines in the process: a press on an enabled one sets it and a release
// clears it.
bool gTimeRulerScrubbing = false;

// Truncation toward zero held to the int32 range (a view of one frame over a wide ruler, or a
// frame far outside the view, gives offsets beyond it).
int32_t truncated(double v) {
    // NaN would pass through std::clamp, and converting it to an integer is undefined.
    if (std::isnan(v)) return 0;
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(v, lo, hi));
}

// The upper limit is applied last and wins if the limits cross: clampedTo(5, 10, 3) gives 3, where
// std::clamp would be undefined.
int32_t clampedTo(int32_t f, int32_t lo, int32_t hi) {
    return std::min(hi, std::max(f, lo));
}

}  // namespace

bool timeRulerScrubbing() {
    return gTimeRulerScrubbing;
}
void setTimeRulerScrubbing(bool on) {
    gTimeRulerScrubbing = on;
}

vlTimeline::vlTimeline(const char* name, const vlRect& bounds, vlWindow* parent, int32_t commandId,
                       int32_t current, int32_t rangeStart, int32_t rangeEnd, int32_t inPoint,
                       int32_t outPoint, int32_t viewStart, int32_t viewEnd, bool showFrameNumbers,
                       double fps, bool keepInRange)
    : vlControl(bounds, parent, name, commandId),
      showFrameNumbers_(showFrameNumbers),
      keepInRange_(keepInRange),
      fps_(fps),
      current_(current),
      rangeStart_(rangeStart),
      rangeEnd_(rangeEnd),
      inPoint_(inPoint),
      outPoint_(outPoint),
      viewStart_(viewStart),
      viewEnd_(viewEnd) {
    create();
}

void vlTimeline::resetFields() {
    vlControl::resetFields();
    showFrameNumbers_ = false;
    fps_ = 30;
    // The default range, in to out span and view are 150 frames, five seconds at the 30 fps set
    // above.
    current_ = rangeStart_ = inPoint_ = viewStart_ = 0;
    rangeEnd_ = outPoint_ = viewEnd_ = 150;
    drag_.moved = false;
    dragPart_ = grabOffset_ = 0;
}

// The area that maps to the view, used for both painting and hit tests. A client rectangle 400
// wide from 0 gives a ruler from 5 to 393, so 388 pixels carry the view.
void vlTimeline::rulerRect(vlRect* out) const {
    vlRect k;
    clientRect(&k);
    out->set(k.left() + 5, k.top() + 3, k.right() - 7, k.bottom() - 2);
}

double vlTimeline::scale() const {
    vlRect r;
    rulerRect(&r);
    // The callers keep the view at least one frame wide; a view of none is drawn as one frame.
    const double span = std::max<double>(1.0, static_cast<double>(viewEnd_) - viewStart_);
    return r.width() / span;
}

int32_t vlTimeline::frameToOffset(int32_t frame) const {
    return truncated((static_cast<double>(frame) - viewStart_) * scale());
}

// The inverse of frameToOffset, rounded to the nearest frame for results from 0 up. With a view of
// 0 to 100 over 200 pixels the scale is 2, so a pointer 5 pixels into the ruler gives 2.5 + 0.5,
// frame 3.
int32_t vlTimeline::xToFrame(int32_t x) const {
    vlRect r;
    rulerRect(&r);
    const double s = scale();
    if (s <= 0) return viewStart_;
    return truncated(viewStart_ + (static_cast<double>(x) - r.left()) / s + 0.5);
}

// Peels off hours, minutes and seconds in turn, each time keeping the remainder in frames. At 30
// fps frame 3725 has 0 hours and 2 minutes, leaving 125 frames, or 4 seconds and 5 frames:
// "02:04:05". Leading units that are zero are left out unless full is set, but seconds and frames
// are always shown.
std::string vlTimeline::formatTimecode(int32_t frame, bool full) const {
    const double fps = fps_ > 0 ? fps_ : 30;
    const int h = truncated(static_cast<double>(frame / 3600) / fps);
    const int r = truncated(frame - h * 3600.0 * fps);
    const int m = truncated(r / 60.0 / fps);
    const int r2 = truncated(r - 60.0 * m * fps);
    const int s = truncated(r2 / fps);
    const int f = truncated(r2 - s * fps);
    char text[64];
    if (full || h != 0) {
        std::snprintf(text, sizeof text, "%d:%02d:%02d:%02d", h, m, s, f);
    } else if (m != 0) {
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", m, s, f);
    } else {
        std::snprintf(text, sizeof text, "%02d:%02d", s, f);
    }
    return text;
}

std::string vlTimeline::labelOf(int32_t frame) const {
    return showFrameNumbers_ ? std::to_string(frame) : formatTimecode(frame, false);
}

// Picks a round step for labels that need about q frames of room. Timecode uses only the first
// four rows, up to 10 frames, and then whole seconds: at 30 fps q 10 gives 10 and q 11 gives 30,
// while with frame numbers q 11 gives 25.
int32_t vlTimeline::tickStep(int32_t q) const {
    static constexpr struct {
        int32_t below;
        int32_t step;
    } kFrames[] = {{1, 1},     {3, 2},     {6, 5},     {11, 10},     {26, 25},    {51, 50},
                   {101, 100}, {200, 200}, {500, 500}, {1000, 1000}, {5000, 5000}};
    const int rows = showFrameNumbers_ ? 11 : 4;
    for (int i = 0; i < rows; ++i)
        if (q < kFrames[i].below) return kFrames[i].step;
    if (showFrameNumbers_) return 10000;
    static constexpr int kSeconds[] = {1,   2,    5,    10,   30,    60,    120,   300,
                                       600, 1800, 3600, 7200, 18000, 36000, 108000};
    const double fps = fps_ > 0 ? fps_ : 30;
    for (int sec : kSeconds)
        if (q < sec * fps + 1) return std::max(1, truncated(sec * fps + 0.5));
    // Past the last row a step of q frames keeps the labels apart.
    return std::max(1, q);
}

int32_t vlTimeline::labelsAcross(int labelWidth) const {
    vlRect r;
    rulerRect(&r);
    if (labelWidth <= 0) return std::max(1, r.width());
    // A ruler narrower than one label still gets one division, not a division by zero.
    return std::max(1, truncated(r.width() / (labelWidth * 1.1)));
}

// Turns a label's pixel width into a step in frames. For a view of 300 frames over 600 pixels and
// 51 pixels for label and gap, least is 26; that becomes 50 with frame numbers, or 30 as timecode
// at 30 fps. The products are 64-bit because a long view times the room can exceed int32.
int32_t vlTimeline::labelStep(int labelWidth) const {
    vlRect r;
    rulerRect(&r);
    const int64_t span = std::max<int64_t>(1, int64_t{viewEnd_} - viewStart_);
    if (r.width() <= 0)
        return static_cast<int32_t>(std::min<int64_t>(span, std::numeric_limits<int32_t>::max()));
    // The fewest frames that give one label and its gap room, rounded up: a truncated count
    // lets neighbouring labels touch.
    const int64_t room = std::max(1, labelWidth) + kLabelGap;
    const int64_t least = std::max<int64_t>(1, (span * room + r.width() - 1) / r.width());
    const int32_t q =
        static_cast<int32_t>(std::min<int64_t>(least, std::numeric_limits<int32_t>::max()));
    // The table's step can be below least, for instance a least of 12000 gives 10000, which the
    // rounding below raises to 20000.
    const int64_t step = std::max(1, tickStep(q));
    // Beyond the table's last step, whole multiples of it.
    return static_cast<int32_t>(
        std::min<int64_t>((least + step - 1) / step * step, std::numeric_limits<int32_t>::max()));
}

void vlTimeline::moveView(int32_t by) {
    viewStart_ += by;
    viewEnd_ += by;
}

// In keepInRange_ mode a frame outside the view makes the view jump to start there, with its width
// kept where possible. Without that mode the view stays put, even if the frame lies outside it.
void vlTimeline::setCurrentFrame(int32_t frame) {
    if (keepInRange_) frame = clampedTo(frame, rangeStart_, rangeEnd_);
    current_ = frame;
    if (keepInRange_ && (current_ < viewStart_ || current_ > viewEnd_)) {
        const int32_t s = viewEnd_ - viewStart_;
        viewStart_ = current_;
        viewEnd_ = current_ + s;
        // For a range of 0 to 150 and a view 50 wide, frame 120 would need 120 to 170, so the view
        // becomes 100 to 150. Frame 103 overshoots by only 3, so the view keeps its start and
        // shrinks to 103 to 150.
        if (viewEnd_ > rangeEnd_ + 5) {
            viewEnd_ = rangeEnd_;
            viewStart_ = std::max(rangeEnd_ - s, rangeStart_);
        } else {
            viewEnd_ = std::min(viewEnd_, rangeEnd_);
        }
    }
    refresh();
}

void vlTimeline::setShowFrameNumbers(bool on) {
    showFrameNumbers_ = on;
    refresh();
}

void vlTimeline::setFramesPerSecond(double fps) {
    fps_ = fps;
    refresh();
}

void vlTimeline::setStartFrame(int32_t frame) {
    rangeStart_ = frame;
    inPoint_ = std::max(inPoint_, frame);
    // Follows the in point's update, so that an in point pushed forward takes the out point along.
    outPoint_ = std::max(outPoint_, inPoint_);
    current_ = std::max(current_, frame);
    // The width is taken before the start moves, so the view slides instead of shrinking, unless
    // the range end cuts it off.
    const int32_t span = viewEnd_ - viewStart_;
    viewStart_ = std::max(frame, viewStart_);
    viewEnd_ = std::min(viewStart_ + span, rangeEnd_);
    refresh();
}

void vlTimeline::setEndFrame(int32_t frame) {
    rangeEnd_ = frame;
    outPoint_ = std::min(outPoint_, frame);
    // Mirrors setStartFrame: the out point is lowered first, then the in point is pulled down to
    // it.
    inPoint_ = std::min(inPoint_, outPoint_);
    current_ = std::min(current_, frame);
    viewEnd_ = std::min(frame, viewEnd_);
    // A view cut to fewer than five frames is widened to five if the new end leaves room for them,
    // else it ends at the new end.
    if (viewEnd_ - viewStart_ < 5) viewEnd_ = viewStart_ + 5 <= frame ? viewStart_ + 5 : frame;
    refresh();
}

void vlTimeline::setInFrame(int32_t frame) {
    inPoint_ = std::max(frame, rangeStart_);
    refresh();
}

void vlTimeline::setOutFrame(int32_t frame) {
    outPoint_ = std::min(frame, rangeEnd_);
    refresh();
}

void vlTimeline::setViewStartFrame(int32_t frame) {
    viewStart_ = frame;
    refresh();
}

void vlTimeline::setViewEndFrame(int32_t frame) {
    viewEnd_ = frame;
    refresh();
}

// Halves the view, with -1 standing for the current frame; a view of 10 frames or fewer is left
// alone.
void vlTimeline::zoomIn(int32_t centre) {
    if (centre == -1) centre = current_;
    const int32_t s = viewEnd_ - viewStart_;
    if (s <= 10) return;
    // A centre inside the view keeps its place on the ruler.
    if (centre >= viewStart_ && centre <= viewEnd_) {
        // Halving the distance to the start along with the width keeps the proportion: a view of 0
        // to 100 around 60 becomes 30 to 80, with 60 still three fifths of the way across.
        viewStart_ = centre - ((centre - viewStart_) >> 1);
    } else {
        // A quarter of the old width is half of the new one, so a centre outside the view lands in
        // the middle: 200 with a view of 0 to 100 gives 175 to 225.
        viewStart_ = centre - (s >> 2);
    }
    viewEnd_ = viewStart_ + (s >> 1);
    if (viewEnd_ < 0) {
        viewStart_ = rangeStart_;
        viewEnd_ = std::min(rangeEnd_, 10);
    }
    if (keepInRange_) {
        viewStart_ = std::max(viewStart_, rangeStart_);
        viewEnd_ = std::min(viewEnd_, rangeEnd_);
    } else {
        viewStart_ = std::max(viewStart_, 0);
    }
    refresh();
}

// Doubles the view around the centre, the reverse of zoomIn: 40 to 60 around 50 becomes 30 to 70.
void vlTimeline::zoomOut(int32_t centre) {
    if (centre == -1) centre = current_;
    const int32_t s2 = 2 * (viewEnd_ - viewStart_);
    if (centre >= viewStart_ && centre <= viewEnd_) {
        viewStart_ = centre - 2 * (centre - viewStart_);
    } else {
        viewStart_ = centre - s2 / 2;
    }
    viewEnd_ = viewStart_ + s2;
    if (viewEnd_ < 0) {
        viewStart_ = rangeStart_;
        viewEnd_ = std::min(rangeEnd_, 10);
    }
    if (keepInRange_) {
        viewStart_ = std::max(viewStart_, rangeStart_);
        viewEnd_ = std::min(viewEnd_, rangeEnd_);
    }
    // Width lost to the limits at one end is regained at the other. With a range of 0 to 150, a
    // view of 100 to 150 around 140 asks for 60 to 160, is cut to 60 to 150 and then starts at 50
    // to reach 100 frames. The limits are applied again below because this can overrun them.
    if (viewEnd_ - viewStart_ < s2) {
        if (viewStart_ > rangeStart_) {
            viewStart_ = viewEnd_ - s2;
        } else if (viewEnd_ < rangeEnd_) {
            viewEnd_ = viewStart_ + s2;
        }
    }
    if (keepInRange_) {
        viewStart_ = std::max(viewStart_, rangeStart_);
        viewEnd_ = std::min(viewEnd_, rangeEnd_);
    } else {
        viewStart_ = std::max(viewStart_, 0);
    }
    refresh();
}

// A first of -1 shows the whole range and ignores last. The current frame is pulled into the new
// view.
void vlTimeline::setView(int32_t first, int32_t last) {
    if (first == -1) {
        viewStart_ = rangeStart_;
        viewEnd_ = rangeEnd_;
    } else {
        viewStart_ = first;
        viewEnd_ = last;
    }
    current_ = std::min(std::max(current_, viewStart_), viewEnd_);
    refresh();
}

// Picks the part for a press and stores in grabOffset_ how far the pointer is from the part's
// frame, so that the part does not jump to the pointer on the first move. The current marker is
// tested first, then in, then out, the reverse of the drawing order, so the topmost one is taken
// where they overlap.
int32_t vlTimeline::partUnderPointer() {
    vlRect r;
    rulerRect(&r);
    const int32_t dx = drag_.lastX - r.left();
    grabOffset_ = 0;
    auto inView = [this](int32_t f) { return viewStart_ <= f && f <= viewEnd_; };
    if (inView(current_)) {
        const int32_t p = frameToOffset(current_);
        if (p - 5 <= dx && dx <= p + 7) {
            grabOffset_ = dx - p;
            return kCurrentPart;
        }
    }
    // In and out at one end of the view: the flag that can move inward is taken.
    if (inPoint_ == outPoint_ && outPoint_ == viewStart_) {
        grabOffset_ = dx - frameToOffset(outPoint_);
        return kOutPart;
    }
    if (inPoint_ == outPoint_ && inPoint_ == viewEnd_) {
        grabOffset_ = dx - frameToOffset(inPoint_);
        return kInPart;
    }
    if (inView(inPoint_)) {
        const int32_t p = frameToOffset(inPoint_);
        if (p <= dx && dx <= p + 7) {
            grabOffset_ = dx - p;
            return kInPart;
        }
    }
    if (inView(outPoint_)) {
        const int32_t p = frameToOffset(outPoint_);
        if (p - 6 <= dx && dx <= p + 2) {
            grabOffset_ = dx - p;
            return kOutPart;
        }
    }
    // A press on no part brings the current frame to the pointer. No limits are applied here;
    // onMouseDown calls onMouseMove straight after, which applies them.
    current_ = xToFrame(drag_.lastX);
    return kCurrentPart;
}

bool vlTimeline::onCommand(vlEvent& event) {
    if (event.value == 1) {
        refresh();
        notifyParent(0, kEventOther);
    }
    return false;
}

bool vlTimeline::onMouseDown(vlEvent& event) {
    if (isDisabled()) return false;
    // Must come before partUnderPointer, which reads drag_.lastX.
    drag_.press(event.point.x(), event.point.y());
    dragPart_ = partUnderPointer();
    // Set by hand because onMouseMove ignores a drag that has not moved; a plain click is thus
    // handled and reported too.
    drag_.moved = true;
    gTimeRulerScrubbing = true;
    // Runs before onMouseMove, which does nothing unless isPressed() holds.
    vlControl::onMouseDown(event);
    onMouseMove(event);
    return false;
}

bool vlTimeline::onMouseMove(vlEvent& event) {
    if (isDisabled()) return false;
    vlControl::onMouseMove(event);
    if (!isPressed()) return false;
    drag_.follow(event.point.x(), event.point.y());
    if (!drag_.moved) return false;
    const int32_t vs0 = viewStart_;
    const int32_t ve0 = viewEnd_;
    // Taking off the grab offset gives the frame of the part itself, not that of the pointer.
    const int32_t f = xToFrame(drag_.lastX - grabOffset_);
    // In frames: at 30 fps with a scrollLimit_ of 240 this is 300.
    const int32_t limit = truncated(2 * fps_ + scrollLimit_ + 0.5);
    switch (dragPart_) {
        case kCurrentPart: {
            const int32_t old = current_;
            int32_t step = 0;
            if (keepInRange_) {
                current_ = clampedTo(f, rangeStart_, rangeEnd_);
                const int32_t delta = current_ - old;
                // The view may move as far as the marker did but not beyond the range. With a
                // range of 0 to 150 and a view of 90 to 140, dragging from 135 to 150 is a change
                // of 15, but the view moves by 10, to 100 to 150.
                step = std::max(std::min(delta, rangeEnd_ - viewEnd_), rangeStart_ - viewStart_);
            } else {
                current_ = std::max(f, 0);
                // Once the view end has reached the limit, the marker stops at the view's edge and
                // no longer scrolls it. Before that the frame may run past rangeEnd_ in this mode.
                if (viewEnd_ >= limit) current_ = std::min(current_, viewEnd_);
                // Keeps the view start from being moved below 0.
                step = std::max(current_ - old, -viewStart_);
            }
            // The view follows the current frame past either edge.
            if (current_ < viewStart_) moveView(step);
            if (current_ > viewEnd_ && viewEnd_ <= limit) moveView(step);
            break;
        }
        case kInPart: {
            const int32_t old = inPoint_;
            // Held between the range start and the out point, so a drag cannot carry the in flag
            // past the out flag. The view then moves by the change left after this limit.
            inPoint_ = clampedTo(f, rangeStart_, outPoint_);
            const int32_t delta = inPoint_ - old;
            if (inPoint_ < viewStart_) moveView(delta);
            if (inPoint_ > viewEnd_) moveView(delta);
            break;
        }
        case kOutPart: {
            const int32_t old = outPoint_;
            outPoint_ = clampedTo(f, inPoint_, rangeEnd_);
            const int32_t delta = outPoint_ - old;
            if (outPoint_ < viewStart_) moveView(delta);
            if (outPoint_ > viewEnd_) moveView(delta);
            break;
        }
        default:
            return false;
    }
    // The value tells the parent whether the view scrolled (1) or only a part moved (0).
    notifyParent(viewStart_ != vs0 || viewEnd_ != ve0 ? 1 : 0, kEventOther);
    refresh();
    return false;
}

bool vlTimeline::onMouseUp(vlEvent& event) {
    vlControl::onMouseUp(event);
    // Cleared even while disabled: a ruler disabled during a scrub must not leave the
    // application believing the user still scrubs.
    dragPart_ = 0;
    grabOffset_ = 0;
    drag_.moved = false;
    gTimeRulerScrubbing = false;
    return false;
}

namespace {

// A marker: the polygon filled and outlined in black.
void marker(vlDevice& device, std::initializer_list<vlPoint> points, plat::Rgb fill) {
    const vlRegion region(points.begin(), static_cast<int>(points.size()));
    device.fillRegion(region, vl_control_paint::brushOf(fill));
    device.frameRegion(region, vl_control_paint::brushOf(vl_control_paint::kBlack));
}

constexpr plat::Rgb kMarkerShadow{102, 102, 102};

}  // namespace

// Draws each marker whose frame is in view, with the current one last and so on top. The in flag's
// straight edge and the tip of the current marker stand at their frames' offsets; the out flag
// reaches from 6 pixels left of its frame to 1 right.
void vlTimeline::drawMarkers(vlDevice& device, const vlRect& r) {
    using vl_control_paint::polyline;
    auto inView = [this](int32_t f) { return viewStart_ <= f && f <= viewEnd_; };
    const int t = r.top() - 1;
    const int b = r.top() + 8;
    if (inView(outPoint_)) {
        const int l = r.left() + frameToOffset(outPoint_) - 6;
        const int rt = l + 7;
        marker(device,
               {vlPoint(rt, t), vlPoint(rt, b), vlPoint(rt - 3, b), vlPoint(l, t + 4),
                vlPoint(rt - 3, t), vlPoint(rt, t)},
               {255, 0, 0});
        polyline(device, kMarkerShadow, 1,
                 {vlPoint(rt, t + 1), vlPoint(rt, b), vlPoint(rt - 3, b)});
    }
    if (inView(inPoint_)) {
        const int l = r.left() + frameToOffset(inPoint_);
        const int rt = l + 7;
        marker(device,
               {vlPoint(l, t), vlPoint(l, b), vlPoint(l + 2, b), vlPoint(rt, t + 4),
                vlPoint(l + 3, t), vlPoint(l, t)},
               {0, 85, 0});
        polyline(device, kMarkerShadow, 1,
                 {vlPoint(rt - 1, t + 5), vlPoint(l + 2, b), vlPoint(l, b)});
    }
    if (inView(current_)) {
        const int l = r.left() + frameToOffset(current_) - 5;
        const int ct = r.top() - 3;
        const int rt = l + 11;
        const int cb = r.top() + 12;
        polyline(device, kMarkerShadow, 1,
                 {vlPoint(rt, ct + 3), vlPoint(rt, ct + 5), vlPoint(l + 5, cb)});
        marker(device,
               {vlPoint(l, ct + 2), vlPoint(l + 2, ct), vlPoint(l + 9, ct), vlPoint(rt, ct + 3),
                vlPoint(rt, ct + 4), vlPoint(l + 5, cb), vlPoint(l, ct + 5), vlPoint(l, ct + 2)},
               {255, 255, 0});
    }
}

// Paints back to front into an offscreen device and copies the result at the end, so no half-drawn
// state shows: ground, in to out band, ticks and labels, then markers.
bool vlTimeline::draw(vlEvent&) {
    using vl_control_paint::brushOf;
    vlPaintDevice paint(this);
    vlOffscreenDevice off(this);
    vlRect k;
    clientRect(&k);
    vlRect r;
    rulerRect(&r);
    const int w = r.width();
    drawBackground(off);
    const vlRect border(k.left() + 5, k.top() + 3, k.right() - 5, k.bottom());
    off.frameRect(border, brushOf({136, 136, 136}));
    off.frameRect(
        vlRect(border.left() - 1, border.top() - 1, border.right() - 1, border.bottom() - 1),
        brushOf(vl_control_paint::kBlack));
    const plat::Rgb kOutside{128, 100, 100};
    const plat::Rgb kInside{221, 221, 221};
    const int32_t a = std::max(0, frameToOffset(rangeStart_));
    const int32_t bEnd = frameToOffset(rangeEnd_);
    if (keepInRange_) {
        off.fillRect(r, brushOf(kInside));
    } else {
        // Outside keepInRange_ mode the view can extend past the range, and these strips colour
        // that part. A view of 0 to 300 over 600 pixels with the range ending at 150 is coloured
        // as outside from pixel 300 on.
        if (a > 0)
            off.fillRect(vlRect(r.left(), r.top(), r.left() + a, r.bottom()), brushOf(kOutside));
        if (r.left() + bEnd < r.right())
            off.fillRect(vlRect(r.left() + bEnd, r.top(), r.right(), r.bottom()),
                         brushOf(kOutside));
        off.fillRect(
            vlRect(r.left() + a, r.top(), std::min(r.right(), r.left() + bEnd), r.bottom()),
            brushOf(kInside));
    }
    if (isDisabled()) return false;
    vlFont font(0);
    font.select(&off);
    // The widest label is at one end of the view (a negative start can be wider than the end).
    const int32_t step = labelStep(std::max(off.textWidth(labelOf(viewStart_).c_str()),
                                            off.textWidth(labelOf(viewEnd_).c_str())));
    // The first multiple of the step past the view start, for starts from 0 up: with step 25 a
    // start of 95 gives 100, and a start of 100 gives 125, so the left edge itself gets no tick.
    const int32_t first = (viewStart_ / step + 1) * step;
    const int32_t xin = std::max(0, frameToOffset(inPoint_));
    int32_t xout = frameToOffset(outPoint_);
    if (xout >= w) xout = w;
    // The band is skipped when in and out fall on the same pixel or it lies wholly off the ruler;
    // its ends were cut to the ruler above.
    if (xin != xout && r.left() + xout >= r.left() && r.left() + xin <= r.right())
        off.fillRect(vlRect(r.left() + xin, r.top(), r.left() + xout, r.bottom()),
                     brushOf({200, 200, 200}));
    off.setBackColor(vlColor(1));
    // The counter is 64-bit so that adding the step near the int32 maximum cannot overflow.
    for (int64_t t = first; t < viewEnd_; t += step) {
        // The 5 matches the left inset in rulerRect, so ticks line up with the markers.
        const int x = 5 + frameToOffset(static_cast<int32_t>(t));
        vl_control_paint::polyline(off, vl_control_paint::kBlack, 1,
                                   {vlPoint(x, r.top()), vlPoint(x, r.top() + 3)});
        const std::string text = labelOf(static_cast<int32_t>(t));
        const int lw = off.textWidth(text.c_str());
        vlRect label;
        label.setXYWH(x - (lw >> 1) + 1, r.top() + 5, lw, 15);
        // A label that would touch or cross the ruler's edge is left out whole, while its tick
        // stays.
        if (label.left() > r.left() && label.right() < r.right())
            off.drawTextInRect(text.c_str(), label, 0, true);
    }
    drawMarkers(off, r);
    font.deselect();
    off.copyTo(&paint);
    return true;
}
