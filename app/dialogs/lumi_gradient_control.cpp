/*
 * Lets the user edit a gradient's two rows of stops, colour markers above a preview bar and
 * opacity markers below it. Mouse and keyboard operations change the caller's Gradient directly,
 * then bring the cached current stops up to date, repaint and notify the parent. A drag runs from
 * press through moves to release: the press records the selected stops and their positions, and
 * each move recomputes the stops from that record. Selection indices are valid only until the
 * lists are sorted, added to or removed from, so they are read again after such changes.
 */
#include "app/dialogs/lumi_gradient_control.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/dialogs/lumi_gradient_preview.h"
#include "platform/draw/canvas.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_picture.h"

namespace {

// Ignores the selected flag and the midpoint, so a copy taken earlier still matches its stop after
// the selection has changed. Two stops with the same colour and position cannot be told apart
// here.
bool sameColorAndPosition(const ColorStop& a, const ColorStop& b) {
    return a.color().equals(b.color()) && a.position == b.position;
}

double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

// Components are 16-bit, with 65535 as full intensity; an 8-bit value times 257 spans that range,
// so 255 * 257 = 65535.
vlColor rgbOf(uint16_t r, uint16_t g, uint16_t b) {
    return vlColor(r, g, b, vlColor::kModelRGB);
}

// The gradient's sort compares every pair of stops; a drag step mostly leaves them in order,
// which one pass tells, and a list in order is one the sort would leave as it is.
void sortStopsIfOutOfOrder(Gradient& gradient) {
    for (const bool opacity : {false, true}) {
        const std::vector<ColorStop>& list = gradient.stops(opacity);
        // Stops at equal positions count as ordered, so a tie alone does not cause a sort.
        const bool ordered = std::is_sorted(
            list.begin(), list.end(),
            [](const ColorStop& a, const ColorStop& b) { return a.position < b.position; });
        // A position that is not a number compares with nothing: the sort decides then.
        const bool numbers = std::none_of(
            list.begin(), list.end(), [](const ColorStop& s) { return std::isnan(s.position); });
        if (!ordered || !numbers) gradient.sortStops(opacity);
    }
}

}  // namespace

// Keeps the caller's gradient pointer without taking ownership, so the gradient must stay alive
// while the control uses it. The bar size is fixed here from the bounds: a control of 300 by 100
// gets a bar of 276 by 36.
LumiGradient::LumiGradient(const vlRect& bounds, vlWindow* parent, int32_t commandId,
                           Gradient* gradient)
    : vlControl(bounds, parent, "", commandId), gradient_(gradient) {
    barWidth_ = bounds.width() - 24;
    barHeight_ = bounds.height() - 64;
    // The control reports its own release (0 or 2), never the base control's click.
    setSuppressClick(true);
    create();
}

LumiGradient::~LumiGradient() = default;

void LumiGradient::resetFields() {
    vlControl::resetFields();
    gradient_ = nullptr;
    barPicture_.reset();
    removed_ = false;
    addedAtPress_ = false;
}

// Accepts null, which leaves the control drawing an empty frame and ignoring edits. The cached bar
// picture is dropped either way, because syncCurrentStops resets it before it looks at the
// pointer.
void LumiGradient::setGradient(Gradient* gradient) {
    gradient_ = gradient;
    syncCurrentStops();
    refresh();
}

// ---- current stops ----

void LumiGradient::setCurrentStops(bool hasColor, const ColorStop& colorStop, bool hasOpacity,
                                   const ColorStop& opacityStop) {
    hasCurrentColor_ = hasColor;
    currentColor_ = colorStop;
    hasCurrentOpacity_ = hasOpacity;
    currentOpacity_ = opacityStop;
    takeFocus(parent());
    notifyParent(kReportStep, kEventOther);
    refresh();
}

// Any output pointer may be null. The stops are written even when their flag is false, and then
// hold whatever was current last, so callers must check the flags first.
void LumiGradient::getCurrentStops(bool* hasColor, ColorStop* colorStop, bool* hasOpacity,
                                   ColorStop* opacityStop) const {
    if (hasColor) *hasColor = hasCurrentColor_;
    if (colorStop) *colorStop = currentColor_;
    if (hasOpacity) *hasOpacity = hasCurrentOpacity_;
    if (opacityStop) *opacityStop = currentOpacity_;
}

// Copies the first selected stop of each row into the current stops and drops the bar picture so
// that the next draw renders it again. A row without a selection keeps its old copy and flag: this
// method only sets the flags, and the mouse handlers are what clear them.
void LumiGradient::syncCurrentStops() {
    barPicture_.reset();
    if (!gradient_) return;
    const int c = gradient_->firstSelected(false);
    if (c >= 0) {
        currentColor_ = gradient_->colorStops[static_cast<size_t>(c)];
        hasCurrentColor_ = true;
    }
    const int o = gradient_->firstSelected(true);
    if (o >= 0) {
        currentOpacity_ = gradient_->opacityStops[static_cast<size_t>(o)];
        hasCurrentOpacity_ = true;
    }
}

// ---- geometry ----

int LumiGradient::clientRight() const {
    vlRect r;
    clientRect(&r);
    return r.right();
}

int LumiGradient::clientBottom() const {
    vlRect r;
    clientRect(&r);
    return r.bottom();
}

// Maps 0 to the bar's left column and 1 to its last one, hence the width minus one; fractions are
// cut off. With a bar 200 wide, position 0.5 lands 99 to the right of barLeft_.
int LumiGradient::positionToX(double position) const {
    return static_cast<int>(position * (barWidth_ - 1) + barLeft_);
}

// Turns a pointer column into a position between 0 and 1, with a 12 unit margin at both ends. In a
// client from 0 to 224, x = 112 gives 100 / 200 = 0.5. The early returns clamp the margins and,
// with a left edge of 0, keep a client too narrow for a bar from reaching the division.
double LumiGradient::xToPosition(int x) const {
    vlRect r;
    clientRect(&r);
    if (x <= 12) return 0.0;
    if (x >= r.right() - 12) return 1.0;
    return static_cast<double>(x - 12) / (r.right() - r.left() - 24);
}

// Returns the first stop whose marker covers the point, or -1. Where markers overlap the lowest
// index wins, which is also the one seen on top, because draw paints the list from last to first.
int LumiGradient::hitColorStop(int px, int py) const {
    if (!gradient_ || py < 13 || py >= 31) return -1;
    const auto& list = gradient_->colorStops;
    for (size_t i = 0; i < list.size(); ++i) {
        const int x = positionToX(list[i].position);
        if (px >= x - 6 && px <= x + 6) return static_cast<int>(i);
    }
    return -1;
}

// The same test for the lower row, whose vertical range depends on the bar height. Both of its
// limits are inclusive.
int LumiGradient::hitOpacityStop(int px, int py) const {
    if (!gradient_ || py < barHeight_ + 34 || py > barHeight_ + 51) return -1;
    const auto& list = gradient_->opacityStops;
    for (size_t i = 0; i < list.size(); ++i) {
        const int x = positionToX(list[i].position);
        if (px >= x - 6 && px <= x + 6) return static_cast<int>(i);
    }
    return -1;
}

// True when the band touches the marker's width, 5 to the left and 4 to the right of its centre,
// and begins above the bar. Only the band's top edge is tested, so one band drawn from above the
// bar to below it takes stops from both rows.
bool LumiGradient::colorStopInBand(double position, const vlRect& band) const {
    const int x = static_cast<int>((clientRight() - 24) * position + 12);
    return x + 4 >= band.left() && x - 5 <= band.right() && band.top() < barTop_;
}

bool LumiGradient::opacityStopInBand(double position, const vlRect& band) const {
    const int x = static_cast<int>((clientRight() - 24) * position + 12);
    return x + 4 >= band.left() && x - 5 <= band.right() && band.bottom() > barTop_ + barHeight_;
}

// ---- drawing ----

void LumiGradient::buildBarPicture() {
    barPicture_ = renderGradientPreview(*gradient_, barWidth_, barHeight_, Gradient::linear, 0.0,
                                        1.0, true, false, true, false, 1);
}

// Draws one marker with its tip at the bar: colour markers point down to y, opacity markers point
// up from below. A selected marker is solid black, while an unselected one is white with light and
// grey edges. The swatch goes on last so that the fill does not cover it.
void LumiGradient::drawStopMarker(vlDevice& device, int x, int y, const vlColor& color,
                                  bool colorRow, bool selected) {
    std::vector<vlPoint> points;
    if (colorRow) {
        points = {vlPoint(x - 5, y - 17), vlPoint(x + 6, y - 17), vlPoint(x + 6, y - 6),
                  vlPoint(x, y),          vlPoint(x - 5, y - 6),  vlPoint(x - 5, y - 17)};
    } else {
        points = {vlPoint(x - 5, y + 17), vlPoint(x + 6, y + 17), vlPoint(x + 6, y + 6),
                  vlPoint(x, y - 1),      vlPoint(x - 5, y + 5),  vlPoint(x - 5, y + 16)};
    }
    const vlRegion region(points.data(), static_cast<int>(points.size()));
    // Joins the points with one open line; the list must hold at least one point, because the
    // first is read unconditionally.
    const auto line = [&device](std::initializer_list<vlPoint> pts) {
        const vlPoint* p = pts.begin();
        device.moveTo(p->x(), p->y());
        for (++p; p != pts.end(); ++p)
            device.lineTo(p->x(), p->y());
    };
    if (selected) {
        device.fillRegion(region, vlBrush(0, 0, 0));
    } else {
        device.fillRegion(region, vlBrush(65535, 65535, 65535));
        const vlColor white = rgbOf(65535, 65535, 65535);
        vlPen light(1, &white);
        light.select(&device);
        if (colorRow)
            line({vlPoint(x - 4, y - 7), vlPoint(x - 4, y - 16), vlPoint(x + 4, y - 16)});
        else
            line({vlPoint(x + 4, y + 7), vlPoint(x - 4, y + 7), vlPoint(x - 4, y + 16)});
        light.deselect();
        const vlColor grey = rgbOf(0x8888, 0x8888, 0x8888);
        vlPen shade(1, &grey);
        shade.select(&device);
        if (colorRow) {
            line({vlPoint(x + 4, y - 15), vlPoint(x + 4, y - 7), vlPoint(x - 5, y - 7)});
            line({vlPoint(x - 3, y - 8), vlPoint(x + 4, y - 8)});
            line({vlPoint(x + 3, y - 6), vlPoint(x, y - 2)});
        } else {
            line({vlPoint(x - 4, y + 6), vlPoint(x + 4, y + 6)});
            line({vlPoint(x - 3, y + 15), vlPoint(x + 4, y + 15), vlPoint(x + 4, y + 7)});
            line({vlPoint(x + 4, y + 6), vlPoint(x, y + 2)});
        }
        shade.deselect();
    }
    device.frameRegion(region, vlBrush(0, 0, 0));
    const vlRect swatch =
        colorRow ? vlRect(x - 3, y - 15, x + 4, y - 8) : vlRect(x - 3, y + 8, x + 4, y + 15);
    device.fillRect(swatch, vlBrush(color));
}

// Paints everything into an offscreen device and copies it to the window in one step, so the
// partly drawn state is not shown. The band frame comes after the markers and therefore lies over
// them.
bool LumiGradient::draw(vlEvent&) {
    vlPaintDevice paint(this);
    vlOffscreenDevice off(this);
    vlRect client;
    clientRect(&client);
    const int h = client.height();
    const int cx = (client.left() + client.right()) / 2;
    off.fillRect(client, vlBrush(vlColor(1)));
    const vlColor dark = rgbOf(0x4040, 0x4040, 0x4040);
    off.frameRect(
        vlRect(barLeft_ - 2, barTop_ - 2, barLeft_ + barWidth_ + 2, barTop_ + barHeight_ + 2),
        vlBrush(dark));
    vlPen tickPen(1, &dark);
    tickPen.select(&off);
    // Ticks stand at every eighth above and below the bar, with longer ones at the quarters. The
    // ends have none.
    for (double f : {0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875}) {
        const int x = static_cast<int>(barWidth_ * f + barLeft_);
        const bool longTick = f == 0.25 || f == 0.5 || f == 0.75;
        off.moveTo(x, longTick ? 16 : 21);
        off.lineTo(x, 25);
        off.moveTo(x, h - (longTick ? 17 : 22));
        off.lineTo(x, h - 26);
    }
    tickPen.deselect();
    vlFont font(1);
    font.select(&off);
    off.setTextColor(rgbOf(64 * 257, 64 * 257, 64 * 257));
    off.drawText("Color", vlRect(cx - 50, 0, cx + 50, 14), plat::kTextCenter | plat::kTextVCenter);
    off.drawText("Transparency", vlRect(cx - 50, h - 14, cx + 50, h),
                 plat::kTextCenter | plat::kTextVCenter);
    font.deselect();
    if (gradient_) {
        if (!barPicture_) buildBarPicture();
        off.drawPicture(*barPicture_, barLeft_, barTop_);
        const auto& colors = gradient_->colorStops;
        // Counting down paints the first stop last, which keeps the visible top marker the same as
        // the one hitColorStop finds.
        for (size_t i = colors.size(); i-- > 0;)
            drawStopMarker(off, positionToX(colors[i].position), 30, colors[i].color(), true,
                           colors[i].selected);
        const auto& opacities = gradient_->opacityStops;
        for (size_t i = opacities.size(); i-- > 0;)
            drawStopMarker(off, positionToX(opacities[i].position), barHeight_ + 34,
                           opacities[i].color(), false, opacities[i].selected);
    }
    if (banding_) off.selectionFrame(band_);
    off.copyTo(&paint);
    return true;
}

// ---- selection operations ----

void LumiGradient::refreshSelection(bool positionsToo) {
    if (!gradient_) return;
    selColorIndices_ = gradient_->selectedIndices(false);
    selOpacityIndices_ = gradient_->selectedIndices(true);
    if (positionsToo) {
        selColorPositions_ = gradient_->selectedPositions(false);
        selOpacityPositions_ = gradient_->selectedPositions(true);
    }
}

// Common ending of the non-mouse operations. Passing true also drops the bar picture, which is
// needed when stops have moved or gone; the two stepping methods pass false because they change
// only the selection and set the current stop themselves.
void LumiGradient::finishOperation(bool sync) {
    if (sync) syncCurrentStops();
    takeFocus(parent());
    notifyParent(kReportStep, kEventOther);
    refresh();
}

// Moves the selection one stop on within a row, wrapping from the last stop to the first. The row
// is the one with the rightmost selected stop, colour winning a tie. With nothing selected it
// starts at the first colour stop, or at the first opacity stop if there are no colours.
void LumiGradient::selectNextStop() {
    if (!gradient_) return;
    refreshSelection(true);
    auto selectAlone = [this](bool opacity, int index) {
        gradient_->selectMatching(opacity, gradient_->stops(opacity)[static_cast<size_t>(index)],
                                  false);
        const ColorStop& s = gradient_->stops(opacity)[static_cast<size_t>(index)];
        if (opacity) {
            currentOpacity_ = s;
            hasCurrentOpacity_ = true;
        } else {
            currentColor_ = s;
            hasCurrentColor_ = true;
        }
    };
    const auto& colors = gradient_->colorStops;
    const auto& opacities = gradient_->opacityStops;
    if (selColorIndices_.empty() && selOpacityIndices_.empty()) {
        if (!colors.empty())
            selectAlone(false, 0);
        else if (!opacities.empty())
            selectAlone(true, 0);
    } else {
        // -1 marks a row without a selection and loses to any real position. With colour at 0.5
        // and opacity at 0.8 the opacity row advances; if index 2 of 3 was selected there, (2 + 1)
        // % 3 selects index 0.
        const double pc = selColorPositions_.empty() ? -1.0 : selColorPositions_.back();
        const double po = selOpacityPositions_.empty() ? -1.0 : selOpacityPositions_.back();
        if (pc >= 0 && po <= pc) {
            selectAlone(false, (selColorIndices_.back() + 1) % static_cast<int>(colors.size()));
        } else if (po >= 0 && pc <= po) {
            selectAlone(true, (selOpacityIndices_.back() + 1) % static_cast<int>(opacities.size()));
        }
    }
    refreshSelection(true);
    finishOperation(false);
}

// Mirror of selectNextStop: the row with the leftmost selected stop steps back, colour winning a
// tie. With nothing selected it hands over to selectNextStop, which also does the reporting, hence
// the early return.
void LumiGradient::selectPreviousStop() {
    if (!gradient_) return;
    refreshSelection(true);
    if (selColorIndices_.empty() && selOpacityIndices_.empty()) {
        selectNextStop();
        return;
    }
    auto selectAlone = [this](bool opacity, int index) {
        const auto& list = gradient_->stops(opacity);
        const int n = static_cast<int>(list.size());
        // Adding n before the remainder wraps the step before the first stop: index -1 in a list
        // of 3 becomes 2.
        const int i = (index + n) % n;
        gradient_->selectMatching(opacity, list[static_cast<size_t>(i)], false);
        const ColorStop& s = list[static_cast<size_t>(i)];
        if (opacity) {
            currentOpacity_ = s;
            hasCurrentOpacity_ = true;
        } else {
            currentColor_ = s;
            hasCurrentColor_ = true;
        }
    };
    // 2.0 marks a row without a selection; it lies beyond any real position, so such a row is not
    // chosen.
    const double pc = selColorPositions_.empty() ? 2.0 : selColorPositions_.front();
    const double po = selOpacityPositions_.empty() ? 2.0 : selOpacityPositions_.front();
    if (pc <= 1 && pc <= po)
        selectAlone(false, selColorIndices_.front() - 1);
    else if (po <= 1 && po <= pc)
        selectAlone(true, selOpacityIndices_.front() - 1);
    refreshSelection(true);
    finishOperation(false);
}

void LumiGradient::deleteSelectedStops() {
    if (!gradient_) return;
    refreshSelection(true);
    // Removal runs from the highest index down because each removal shifts the later stops. With 1
    // and 3 selected, removing 1 first would leave the old stop 3 at index 2.
    for (auto it = selColorIndices_.rbegin(); it != selColorIndices_.rend(); ++it)
        gradient_->removeStop(false, *it);
    for (auto it = selOpacityIndices_.rbegin(); it != selOpacityIndices_.rend(); ++it)
        gradient_->removeStop(true, *it);
    selColorIndices_.clear();
    selOpacityIndices_.clear();
    colorAnchor_ = opacityAnchor_ = -1;
    finishOperation(true);
}

// Shifts all selected stops of both rows by one common amount, so their spacing is kept. The
// amount is cut so that the rightmost stop ends at 1.0: with that stop at 0.97 and a large step of
// 0.1, everything moves by 0.03.
void LumiGradient::nudgeSelectionRight(double step, bool large) {
    if (!gradient_) return;
    refreshSelection(true);
    double m = -1.0;
    for (double p : selColorPositions_)
        m = std::max(m, p);
    for (double p : selOpacityPositions_)
        m = std::max(m, p);
    double d = large ? step * 10 : step;
    if (m + d >= 1.0) d = 1.0 - m;
    if (d != 0.0) {
        for (size_t i = 0; i < selColorIndices_.size(); ++i)
            gradient_->colorStops[static_cast<size_t>(selColorIndices_[i])].position =
                selColorPositions_[i] + d;
        for (size_t i = 0; i < selOpacityIndices_.size(); ++i)
            gradient_->opacityStops[static_cast<size_t>(selOpacityIndices_[i])].position =
                selOpacityPositions_[i] + d;
    }
    sortStopsIfOutOfOrder(*gradient_);
    finishOperation(true);
}

// Shifts the selection left in the same way, limited by the leftmost selected stop. With that stop
// at 0.03 and a large step of 0.1, the target is held at 0 and everything moves by -0.03.
void LumiGradient::nudgeSelectionLeft(double step, bool large) {
    if (!gradient_) return;
    refreshSelection(true);
    double m = 2.0;
    for (double p : selColorPositions_)
        m = std::min(m, p);
    for (double p : selOpacityPositions_)
        m = std::min(m, p);
    const double d = large ? step * 10 : step;
    const double smallest = m - d >= 0.0 ? m - d : 0.0;
    const double shift = smallest - m;
    for (size_t i = 0; i < selColorIndices_.size(); ++i)
        gradient_->colorStops[static_cast<size_t>(selColorIndices_[i])].position =
            selColorPositions_[i] + shift;
    for (size_t i = 0; i < selOpacityIndices_.size(); ++i)
        gradient_->opacityStops[static_cast<size_t>(selOpacityIndices_[i])].position =
            selOpacityPositions_[i] + shift;
    sortStopsIfOutOfOrder(*gradient_);
    finishOperation(true);
}

// Mirrors every stop, selected or not, about the middle: 0.2 becomes 0.8. This reverses the order
// of each list, so the sort has to follow.
void LumiGradient::reverseStops() {
    if (!gradient_) return;
    for (ColorStop& s : gradient_->colorStops)
        s.position = 1.0 - s.position;
    for (ColorStop& s : gradient_->opacityStops)
        s.position = 1.0 - s.position;
    sortStopsIfOutOfOrder(*gradient_);
    finishOperation(true);
}

void LumiGradient::selectAllStops() {
    if (!gradient_) return;
    for (ColorStop& s : gradient_->colorStops)
        s.selected = true;
    for (ColorStop& s : gradient_->opacityStops)
        s.selected = true;
    if (!gradient_->colorStops.empty()) {
        currentColor_ = gradient_->colorStops.front();
        hasCurrentColor_ = true;
    }
    if (!gradient_->opacityStops.empty()) {
        currentOpacity_ = gradient_->opacityStops.front();
        hasCurrentOpacity_ = true;
    }
    finishOperation(true);
}

// ---- mouse ----

void LumiGradient::addStopAt(int x, int y, bool extend) {
    const double p = xToPosition(x);
    vlColor c = rgbOf(0, 0, 0);
    double opacity = 1.0;
    gradient_->colorAndOpacityAt(p, c, opacity, 0.0, Gradient::edgeClamp);
    if (barTop_ - 14 < y && y < barTop_ + 7) {
        ColorStop s;
        s.setRGB(c.rgbRed(), c.rgbGreen(), c.rgbBlue());
        s.position = p;
        gradient_->addStop(false, s);
        gradient_->selectMatching(false, s, extend);
        // The anchor is looked up again because addStop may place the stop anywhere in the list.
        colorAnchor_ = gradient_->findStop(false, s);
        if (!hasCurrentColor_ && colorAnchor_ >= 0) {
            currentColor_ = gradient_->colorStops[static_cast<size_t>(colorAnchor_)];
            hasCurrentColor_ = true;
        }
        changed_ = true;
    }
    if (barTop_ + barHeight_ - 7 < y && y < barTop_ + barHeight_ + 14) {
        ColorStop s(true);
        // Opacity is stored as a grey level: 1.0 gives 65535 and 0.5 gives 32767 after truncation.
        const auto grey = static_cast<uint16_t>(opacity * 255 * 257);
        s.setRGB(grey, grey, grey);
        s.position = p;
        gradient_->addStop(true, s);
        gradient_->selectMatching(true, s, extend);
        opacityAnchor_ = gradient_->findStop(true, s);
        if (!hasCurrentOpacity_ && opacityAnchor_ >= 0) {
            currentOpacity_ = gradient_->opacityStops[static_cast<size_t>(opacityAnchor_)];
            hasCurrentOpacity_ = true;
        }
        changed_ = true;
    }
}

// Sets up a drag from the anchor stop, which must be a valid index in its row. Without alt the
// selection is moved. With alt, an anchor at either end of its row's selection, with at least
// three stops selected in all, stretches the selection about a fixed pivot; any other alt press
// duplicates the selected stops and drags from there.
void LumiGradient::prepareDrag(bool opacityRow, bool alt) {
    int& anchor = opacityRow ? opacityAnchor_ : colorAnchor_;
    dragStart_ = gradient_->stops(opacityRow)[static_cast<size_t>(anchor)].position;
    if (alt) {
        refreshSelection(true);
        const std::vector<int>& indices = opacityRow ? selOpacityIndices_ : selColorIndices_;
        const size_t total = selColorIndices_.size() + selOpacityIndices_.size();
        if (total >= 3 && !indices.empty() &&
            (anchor == indices.front() || anchor == indices.back())) {
            double lo = 100.0, hi = -100.0;
            for (const auto* list : {&selColorPositions_, &selOpacityPositions_})
                for (double p : *list) {
                    lo = std::min(lo, p);
                    hi = std::max(hi, p);
                }
            const double pos = dragStart_;
            // The pivot is the end away from the anchor. A lone selected stop in its row has no
            // opposite end there, so the farther extreme of both rows is used. For stops at 0.2,
            // 0.4 and 0.8 dragged by the last, the pivot is 0.2 and the span 0.6.
            if (indices.size() == 1)
                pivot_ = (lo + hi) / 2 < pos ? lo : hi;
            else
                pivot_ = anchor == indices.front() ? hi : lo;
            span_ = pos - pivot_;
            scaleMode_ = true;
        } else {
            const ColorStop before = gradient_->stops(opacityRow)[static_cast<size_t>(anchor)];
            gradient_->duplicateSelected(false);
            gradient_->duplicateSelected(true);
            // Duplicating can change the indices, so the anchor is found again under the press
            // point, or else by the copy made beforehand.
            anchor = opacityRow ? hitOpacityStop(pressX_, pressY_) : hitColorStop(pressX_, pressY_);
            if (anchor < 0) anchor = gradient_->findStop(opacityRow, before);
        }
    }
    refreshSelection(true);
}

// Starts a gesture. A press on a marker selects it and prepares a drag; a press in an empty part
// of a row adds a stop and drags that; a press elsewhere starts a selection band. The colour row
// is tested first, so at most one row supplies the anchor of a hit.
bool LumiGradient::onMouseDown(vlEvent& event) {
    if (!gradient_) return true;
    changed_ = moved_ = banding_ = removed_ = false;
    colorAnchor_ = opacityAnchor_ = -1;
    vlControl::onMouseDown(event);
    const int x = event.point.x();
    const int y = event.point.y();
    pressX_ = x;
    pressY_ = y;

    colorAnchor_ = hitColorStop(x, y);
    if (colorAnchor_ < 0) opacityAnchor_ = hitOpacityStop(x, y);
    const bool hit = colorAnchor_ >= 0 || opacityAnchor_ >= 0;
    if (hit) {
        const bool opacity = colorAnchor_ < 0;
        const int index = opacity ? opacityAnchor_ : colorAnchor_;
        ColorStop& stop = gradient_->stops(opacity)[static_cast<size_t>(index)];
        // A plain press on a stop that is already selected leaves the selection alone, so that a
        // group can be dragged by any of its members. Shift takes the stop out instead.
        if (!stop.selected)
            gradient_->selectStop(opacity, index, event.shift);
        else if (event.shift)
            stop.selected = false;
        const int first = gradient_->firstSelected(opacity);
        bool& has = opacity ? hasCurrentOpacity_ : hasCurrentColor_;
        ColorStop& current = opacity ? currentOpacity_ : currentColor_;
        if (first >= 0) current = gradient_->stops(opacity)[static_cast<size_t>(first)];
        has = first >= 0;
        addedAtPress_ = false;
    } else {
        if (!event.shift && !event.alt) {
            gradient_->clearSelection();
            hasCurrentColor_ = hasCurrentOpacity_ = false;
        }
        addStopAt(x, y, event.shift);
        // Remembered past the release so that a double click whose first press created the stop
        // does not open the colour chooser on it.
        addedAtPress_ = changed_;
    }

    // prepareDrag only ever turns scaling on, so it must be cleared before the call.
    scaleMode_ = false;
    if (colorAnchor_ >= 0) {
        prepareDrag(false, event.alt);
    } else if (opacityAnchor_ >= 0) {
        prepareDrag(true, event.alt);
    } else {
        selColorIndices_.clear();
        selColorPositions_.clear();
        selOpacityIndices_.clear();
        selOpacityPositions_.clear();
    }
    // Taken after prepareDrag so that duplicates are included and the copies line up with the
    // indices and positions, which dragStep pairs by number.
    pressColorStops_ = gradient_->selectedStops(false);
    pressOpacityStops_ = gradient_->selectedStops(true);
    hitAtPress_ = colorAnchor_ >= 0 || opacityAnchor_ >= 0;
    if (!hitAtPress_) {
        banding_ = true;
        band_ = vlRect(-1, -1, -1, -1);
        if (!event.shift) {
            gradient_->clearSelection();
            hasCurrentColor_ = hasCurrentOpacity_ = false;
        }
    }
    syncCurrentStops();
    refresh();
    return true;
}

void LumiGradient::clampPointToClient(int& x, int& y) const {
    x = std::clamp(x, 0, clientRight());
    y = std::clamp(y, 0, clientBottom());
}

// Recomputes the selection for the band from the press point to the pointer, which is held inside
// the client area.
void LumiGradient::bandStep(int x, int y) {
    clampPointToClient(x, y);
    band_ = vlRect(std::min(pressX_, x), std::min(pressY_, y), std::max(pressX_, x),
                   std::max(pressY_, y));
    for (bool opacity : {false, true}) {
        const std::vector<ColorStop>& press = opacity ? pressOpacityStops_ : pressColorStops_;
        bool& has = opacity ? hasCurrentOpacity_ : hasCurrentColor_;
        ColorStop& current = opacity ? currentOpacity_ : currentColor_;
        for (ColorStop& s : gradient_->stops(opacity)) {
            const bool inBand =
                opacity ? opacityStopInBand(s.position, band_) : colorStopInBand(s.position, band_);
            if (inBand) {
                s.selected = true;
                if (!has) {
                    current = s;
                    has = true;
                }
            } else {
                // Outside the band a stop returns to its state at the press, so shrinking the band
                // releases stops it had passed over but keeps those that were selected before.
                s.selected = std::any_of(press.begin(), press.end(), [&s](const ColorStop& p) {
                    return sameColorAndPosition(p, s);
                });
            }
        }
    }
}

// Places the selected stops for the current pointer. Each position is computed from the press
// positions and not from the previous step, so no error builds up and stops squeezed against an
// end regain their spacing: one at 0.7 shifted by 0.5 rests at 1.0, and goes to 0.8 when the shift
// falls to 0.1.
void LumiGradient::dragStep(bool opacityRow, int x, int y) {
    const double p = xToPosition(x);
    const double delta = p - dragStart_;
    // Scaling example: with pivot 0.2 and span 0.6, a pointer at 0.5 gives 0.5, so a stop pressed
    // at 0.4 goes to 0.3. A zero span would divide by zero, so such a selection is shifted
    // instead.
    const double factor = span_ != 0.0 ? (p - pivot_) / span_ : 0.0;
    const bool scaling = scaleMode_ && span_ != 0.0;
    for (bool opacity : {false, true}) {
        const std::vector<int>& indices = opacity ? selOpacityIndices_ : selColorIndices_;
        const std::vector<double>& positions = opacity ? selOpacityPositions_ : selColorPositions_;
        const std::vector<ColorStop>& press = opacity ? pressOpacityStops_ : pressColorStops_;
        std::vector<ColorStop>& list = gradient_->stops(opacity);
        const size_t n = std::min({indices.size(), positions.size(), press.size()});
        for (size_t i = 0; i < n; ++i) {
            const size_t at = static_cast<size_t>(indices[i]);
            if (at >= list.size()) continue;
            const double moved =
                scaling ? pivot_ + (positions[i] - pivot_) * factor : positions[i] + delta;
            list[at].position = clamp01(moved);
            // The colour is written along with the position because stretching past the pivot
            // reverses the order: after the sort, the i-th index may refer to a different stop
            // than it did at the press.
            list[at].setColor(press[i].color());
        }
    }
    int& anchor = opacityRow ? opacityAnchor_ : colorAnchor_;
    // Copied before the sort, which can leave the anchor's index pointing at another stop; the
    // copy is then used to find it again.
    const ColorStop copy = gradient_->stops(opacityRow)[static_cast<size_t>(anchor)];
    sortStopsIfOutOfOrder(*gradient_);
    anchor = gradient_->findStop(opacityRow, copy);
    refreshSelection(false);

    const bool off = opacityRow ? (y > barTop_ + barHeight_ + 24 || y < barTop_ + barHeight_ - 3)
                                : (y < barTop_ - 22 || y > barTop_ + 3);
    // Dragging far enough from the row takes the selected stops of both rows out of the gradient,
    // though only the anchor's row is tested. Copies are held for bringBack. The indices are
    // cleared but the press positions stay, since bringBack needs them.
    if (off) {
        removed_ = true;
        removedAnchorIsColor_ = !opacityRow;
        heldColorStops_ = gradient_->selectedStops(false);
        heldOpacityStops_ = gradient_->selectedStops(true);
        (opacityRow ? heldOpacityAnchor_ : heldColorAnchor_) = copy;
        for (auto it = selColorIndices_.rbegin(); it != selColorIndices_.rend(); ++it)
            gradient_->removeStop(false, *it);
        for (auto it = selOpacityIndices_.rbegin(); it != selOpacityIndices_.rend(); ++it)
            gradient_->removeStop(true, *it);
        selColorIndices_.clear();
        selOpacityIndices_.clear();
        colorAnchor_ = opacityAnchor_ = -1;
    }
    syncCurrentStops();
}

// Puts the held stops back when the pointer returns to the row, at their press positions plus the
// drag distance and clamped to 0 through 1. They are added as selected with a midpoint of 0.5, so
// the drag can continue with them.
void LumiGradient::bringBack(bool opacityRow, int x) {
    const double p = xToPosition(x);
    const double delta = p - dragStart_;
    ColorStop& anchorCopy = opacityRow ? heldOpacityAnchor_ : heldColorAnchor_;
    bool anchorMoved = false;
    for (bool opacity : {false, true}) {
        const std::vector<ColorStop>& held = opacity ? heldOpacityStops_ : heldColorStops_;
        const std::vector<double>& positions = opacity ? selOpacityPositions_ : selColorPositions_;
        for (size_t i = 0; i < held.size(); ++i) {
            const double from = i < positions.size() ? positions[i] : held[i].position;
            const double now = clamp01(from + delta);
            ColorStop s(opacity);
            s.setRGB(held[i].color().rgbRed(), held[i].color().rgbGreen(),
                     held[i].color().rgbBlue());
            s.position = now;
            s.midPoint = 0.5;
            s.selected = true;
            gradient_->addStop(opacity, s);
            // The first held stop equal to the anchor copy is taken as the anchor. The copy then
            // gets the new position, without which findStop would search for the place where the
            // stop left the row.
            if (opacity == opacityRow && !anchorMoved &&
                sameColorAndPosition(held[i], anchorCopy)) {
                anchorCopy.position = now;
                anchorMoved = true;
            }
        }
    }
    refreshSelection(false);
    removed_ = false;
    (opacityRow ? opacityAnchor_ : colorAnchor_) = gradient_->findStop(opacityRow, anchorCopy);
}

bool LumiGradient::onMouseMove(vlEvent& event) {
    if (!gradient_ || !isPressed()) return true;
    moved_ = true;
    // Cleared on the first move, so the parent hears once per drag that a change begins, and a
    // click without movement does not send it.
    if (hitAtPress_) {
        hitAtPress_ = false;
        notifyParent(kReportChangeBegins, kEventOther);
    }
    const int x = event.point.x();
    const int y = event.point.y();
    if (banding_) bandStep(x, y);
    vlControl::onMouseMove(event);
    if (colorAnchor_ >= 0) dragStep(false, x, y);
    if (opacityAnchor_ >= 0) dragStep(true, x, y);
    if (removed_ && colorAnchor_ < 0 && opacityAnchor_ < 0) {
        // The return zone, 17 above the bar's top edge down to that edge, lies inside the range
        // dragStep tolerates, 22 above to 3 below. The stops therefore do not flicker at the
        // border, and the repeated call below cannot remove them again at the same pointer. The
        // opacity row works alike.
        const bool colorBack = removedAnchorIsColor_ && barTop_ - 17 <= y && y <= barTop_;
        const bool opacityBack = !removedAnchorIsColor_ && barTop_ + barHeight_ + 2 <= y &&
                                 y <= barTop_ + barHeight_ + 19;
        if (colorBack || opacityBack) {
            bringBack(opacityBack, x);
            // The drag goes on at once: the stops take the drag's positions for this pointer.
            if (colorAnchor_ >= 0 || opacityAnchor_ >= 0) return onMouseMove(event);
        }
    }
    refresh();
    notifyParent(kReportStep, kEventOther);
    return true;
}

// Ends the gesture and reports a change if stops were added, removed or the pointer moved;
// otherwise it sends a step report. Resetting removed_ makes a removal final, as the held copies
// are no longer brought back.
bool LumiGradient::onMouseUp(vlEvent& event) {
    if (!gradient_) return vlControl::onMouseUp(event);
    const int y = event.point.y();
    // Catches a release that has no anchor, such as onDoubleClick ending on an empty part of a
    // row, and adds the stop there.
    if (!moved_ && colorAnchor_ < 0 && opacityAnchor_ < 0) {
        const bool inColorZone = barTop_ - 14 < y && y < barTop_ + 7;
        const bool inOpacityZone = barTop_ + barHeight_ - 7 < y && y < barTop_ + barHeight_ + 14;
        if (inColorZone || inOpacityZone) {
            const bool before = changed_;
            // addStopAt reports an addition only through changed_, so the flag is cleared to see
            // this one alone and the earlier value is merged back afterwards.
            changed_ = false;
            addStopAt(event.point.x(), y, event.shift);
            if (changed_) addedAtPress_ = true;
            changed_ = changed_ || before;
        }
    }
    // The flags have to be cleared here because syncCurrentStops leaves a row without a selection
    // untouched.
    if (gradient_->firstSelected(false) < 0) hasCurrentColor_ = false;
    if (gradient_->firstSelected(true) < 0) hasCurrentOpacity_ = false;
    changed_ = changed_ || removed_ || moved_;
    banding_ = false;
    colorAnchor_ = opacityAnchor_ = -1;
    // A selection still held off the bar is thereby deleted.
    removed_ = false;
    vlControl::onMouseUp(event);
    takeFocus(parent());
    notifyParent(changed_ ? kReportChanged : kReportStep, kEventOther);
    syncCurrentStops();
    refresh();
    return true;
}

// Opens the colour chooser for a colour stop, unless the preceding press created it; opacity stops
// have no chooser. It finishes through onMouseUp, so the anchors are cleared and the parent
// notified as after any release, even when the chooser is cancelled.
bool LumiGradient::onDoubleClick(vlEvent& event) {
    if (!gradient_) return true;
    const int x = event.point.x();
    const int y = event.point.y();
    colorAnchor_ = hitColorStop(x, y);
    opacityAnchor_ = hitOpacityStop(x, y);
    if (!addedAtPress_ && colorAnchor_ >= 0) {
        ColorStop& stop = gradient_->colorStops[static_cast<size_t>(colorAnchor_)];
        const vlColor& c = stop.color();
        // The chooser works with 8-bit components, so the high byte of each 16-bit one is passed:
        // 0x8888 becomes 0x88.
        const plat::Rgb initial{static_cast<uint8_t>(c.rgbRed() >> 8),
                                static_cast<uint8_t>(c.rgbGreen() >> 8),
                                static_cast<uint8_t>(c.rgbBlue() >> 8)};
        plat::Rgb chosen;
        if (chooseColor(this, initial, &chosen)) {
            stop.setRGB(static_cast<uint16_t>(chosen.r << 8), static_cast<uint16_t>(chosen.g << 8),
                        static_cast<uint16_t>(chosen.b << 8));
            syncCurrentStops();
            refresh();
            notifyParent(kReportStep, kEventOther);
        }
    }
    refresh();
    onMouseUp(event);
    return true;
}
