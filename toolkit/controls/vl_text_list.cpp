/*
 * Shows a fixed set of text lines in rows of equal height and scrolls them with two bars it owns.
 * The constructor stores the lines, measures the widest, creates the bars and then calls
 * setBounds, which derives the bars' places, ranges and page steps from the client size. Bar
 * commands and the wheel move a bar and mark the view for redraw; draw then reads the bar
 * positions, which are the only scroll state.
 */
#include "toolkit/controls/vl_text_list.h"

#include <algorithm>

#include "toolkit/controls/vl_scrollbar.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_event.h"

namespace {

// Preset 7: the frame and the corner square.
const vlColor kListFrame(0x8000, 0x8000, 0x8000, vlColor::kModelRGB);

}  // namespace

vlTextList::vlTextList(const vlRect& bounds, vlWindow* parent, int32_t commandId,
                       const std::vector<std::string>& lines)
    : vlControl(bounds, parent, "vlTextList", commandId) {
    create();
    lines_ = lines;
    visibleLines_ = rowsInView();
    {
        // The widest line, measured once.
        vlDevice device(this, true);
        vlFont font(2);
        font.select(&device);
        for (const std::string& line : lines_)
            maxLineWidth_ = std::max(maxLineWidth_, device.textWidth(line.c_str()));
        font.deselect();
    }
    verticalBar_ = std::make_unique<vlScrollbar>(vlRect(0, 0, 16, 16), this, 1, true, 0, 0, 0);
    horizontalBar_ = std::make_unique<vlScrollbar>(vlRect(0, 0, 16, 16), this, 2, false, 0, 0, 0);
    setBackgroundColor(vlColor(0xDCDC, 0xDCDC, 0xDCDC, vlColor::kModelRGB), false);
    // Comes last because setBounds uses both bars and needs lines_ and maxLineWidth_ for their
    // ranges.
    setBounds(bounds);
}

vlTextList::~vlTextList() {
    verticalBar_.reset();
    horizontalBar_.reset();
}

int vlTextList::rowsInView() const {
    vlRect r;
    clientRect(&r);
    return r.height() / kRowHeight;
}

void vlTextList::setBounds(const vlRect& bounds) {
    vlControl::setBounds(bounds);
    vlRect r;
    clientRect(&r);
    const int W = r.width(), H = r.height();
    const int count = static_cast<int>(lines_.size());
    verticalBar_->setBounds(vlRect(W - 16, 1, W, 1 + H - 18));
    visibleLines_ = H / kRowHeight;
    verticalBar_->setPageStep(visibleLines_);
    // The last line may rise until five empty rows show below it.
    verticalBar_->setRange(0, std::max(0, count - visibleLines_ + 5));
    horizontalBar_->setBounds(vlRect(1, H - 17, 1 + W - 17, H - 1));
    // Only nine tenths of the text width count as usable, which leaves a margin at the right end:
    // for W 217 and a widest line of 400 the range ends at 400 - 180 = 220.
    horizontalBar_->setRange(0,
                             static_cast<int32_t>(std::max(0.0, maxLineWidth_ - (W - 17) * 0.9)));
    horizontalBar_->setPageStep((W - 17) - 5);
    markForRedraw();
}

bool vlTextList::onCommand(vlEvent& event) {
    vlScrollbar* bar = event.id == 1   ? verticalBar_.get()
                       : event.id == 2 ? horizontalBar_.get()
                                       : nullptr;
    if (!bar) return true;
    switch (event.kind) {
        case kEventScrollLineDown:
            bar->moveBy(1);
            break;
        case kEventScrollLineUp:
            bar->moveBy(-1);
            break;
        case kEventScrollPageDown:
            bar->stepBy(1);
            break;
        case kEventScrollPageUp:
            bar->stepBy(-1);
            break;
        case kEventScrollTo:
            bar->setPosition(event.value);
            break;
        default:
            break;
    }
    // Holds the position to the range after whichever move was made, before draw uses it as top
    // line or shift.
    bar->clampPosition();
    markForRedraw();
    return true;
}

bool vlTextList::onMouseWheel(double, float dy) {
    if (!verticalBar_) return false;
    // The fraction of dy is dropped, so a turn of less than one line does not scroll.
    verticalBar_->moveBy(static_cast<int32_t>(dy));
    verticalBar_->clampPosition();
    markForRedraw();
    return true;
}

bool vlTextList::draw(vlEvent&) {
    vlPaintDevice d(this);
    vlRect r;
    clientRect(&r);
    drawBackground(d);
    d.frameRect(r, vlBrush(kListFrame));
    vlFont font(2);
    font.select(&d);
    const int W = r.width(), H = r.height();
    const int shift = horizontalBar_->position();
    const int top = verticalBar_->position();
    const int count = static_cast<int>(lines_.size());
    vlBrush ink(0, 0, 0);
    ink.select(&d);
    for (int i = 0; i < visibleLines_; ++i) {
        const int index = top + i;
        // The vertical range reaches past the last full view, so the lower rows may have no line.
        if (index < 0 || index >= count) continue;
        // One line a row: the box is as wide as the widest line, so a long line runs on to the
        // right (where the horizontal bar reaches it) instead of breaking into the rows below.
        const int boxWidth = std::max(W + shift, maxLineWidth_ + 8);
        const vlRect row(5 - shift, kRowHeight * i, 5 - shift + boxWidth, kRowHeight * (i + 1));
        d.drawTextInRect(lines_[index].c_str(), row, 0, false);
    }
    ink.deselect();
    font.deselect();
    // Painted after the text, which can run into this corner between the bars.
    d.fillRect(vlRect(W - 16, H - 17, W, H - 1), vlBrush(kListFrame));
    return false;
}
