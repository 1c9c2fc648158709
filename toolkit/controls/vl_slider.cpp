/*
 * Implements a slider with one or two thumbs on a track, optionally with a number field for each
 * value. firstValue_ and secondValue_ are the state that everything else derives from:
 * valueToPosition turns them into pixels for painting and hit tests, and updateFields turns them
 * into text. A drag runs the other way, from pointer to thumb place to positionToValue, then
 * through the range, order and span rules, and ends in notices to the parent. Typed numbers come
 * in through onCommand and meet the same order and span rules. Both directions depend on
 * labelWidth_, which draw measures when it is -1.
 */
#include "toolkit/controls/vl_slider.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "core/global_settings.h"
#include "toolkit/controls/vl_control_paint.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_event.h"

namespace {

// A name drawn above the track starts this far in, and keeps this gap to the field beside it.
constexpr int kAboveNameLeft = 6;
constexpr int kNameGap = 4;

// The high byte comes first: 0x102030 gives {0x10, 0x20, 0x30}.
plat::Rgb rgbOfRef(uint32_t ref) {
    return {static_cast<uint8_t>(ref >> 16), static_cast<uint8_t>(ref >> 8),
            static_cast<uint8_t>(ref)};
}

// "%.<n>f" written without the locale.
std::string fixed(double value, int decimals) {
    // Large enough for any finite double: up to 309 digits before the point, a sign, the point and
    // the at most 9 decimals that callers pass.
    char buffer[400];
    const auto r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (r.ec != std::errc()) return "0";
    return std::string(buffer, r.ptr);
}

}  // namespace

bool realtimeSliders() {
    return gRealtimeSliders;
}
void setRealtimeSliders(bool on) {
    gRealtimeSliders = on;
}

// The exponent is the square root of range / (midValue - min). For 0 to 100 with a middle of 10
// that is sqrt(10), about 3.16. The middle must lie above the minimum and the range must be
// positive, or the logarithm gives no usable number.
SliderCurve::SliderCurve(double min, double max, double midValue)
    : minimum(min),
      range(max - min),
      exponent(std::exp(0.5 * std::log(range / (midValue - min)))) {}

vlSlider::vlSlider(const char* name, const vlRect& bounds, vlWindow* parent, int32_t commandId,
                   double minimum, double maximum, double value, int decimals, int labelStyle,
                   bool withField, bool curveOn, double midValue, bool dual, bool crossingAllowed,
                   int secondValue, bool rangeGrip, bool wideField)
    : vlControl(bounds, parent, name, commandId) {
    // Goes before the arguments are stored, because it zeroes the values, turns the curve off and
    // drops the fields.
    vlSlider::resetFields();
    setCommandId(commandId);
    minimum_ = hardMinimum_ = minimum;
    maximum_ = hardMaximum_ = maximum;
    defaultValue_ = firstValue_ = value;
    fieldWidth_ = wideField ? 50 : 37;
    labelStyle_ = labelStyle;
    decimals_ = std::clamp(decimals, 0, 9);
    dual_ = dual;
    crossingAllowed_ = crossingAllowed;
    rangeGrip_ = rangeGrip;
    secondDefault_ = secondValue_ = secondValue;
    if (curveOn) setCurve(true, midValue);
    create();
    // makeField reads the decimals, the range, the clamp flags and the field width, so all of
    // these are set before this point. With a right edge of 300 and fields 37 wide, a pair lies at
    // 206 to 243 and 253 to 290, and a single field at 253 to 290 unless a long name pushes it
    // right.
    if (withField) {
        vlRect r;
        clientRect(&r);
        const int x = dual_ ? r.right() - 2 * fieldWidth_ - 20
                            : singleFieldLeft(r.right() - fieldWidth_ - 10, fieldWidth_);
        firstField_ = makeField(x);
        if (dual_) secondField_ = makeField(x + fieldWidth_ + 10);
        updateFields();
    }
}

vlSlider::~vlSlider() = default;

int vlSlider::singleFieldLeft(int usual, int width) {
    // A name drawn above the track ends before the field: a long one, measured in the font it
    // is drawn in, moves the field right as far as the slider's edge.
    if (labelStyle_ != 1 || dual_ || *name() == '\0') return usual;
    vlRect r;
    clientRect(&r);
    const int nameEnd = kAboveNameLeft + textWidthInUIFont(this, name(), true) + kNameGap;
    // With a right edge of 300, a width of 37 and a usual place of 253, a name ending at 260 moves
    // the field to 260, and one ending at 310 stops it at 263. The max keeps the upper bound from
    // falling below the lower one, which std::clamp requires.
    return std::clamp(nameEnd, usual, std::max(usual, r.right() - width));
}

void vlSlider::setLabelWidth(int width) {
    // -1 marks the width as unmeasured, and the next draw fills it in. Any other width leaves the
    // field where it is, and so does a pair of fields, whose places don't depend on the name.
    labelWidth_ = width;
    // A name given again is measured again, and so is the field's place beside it.
    if (width != -1 || !firstField_ || secondField_) return;
    vlRect r;
    clientRect(&r);
    const int usual = r.right() - fieldWidth_ - 10;
    const int x = singleFieldLeft(usual, fieldWidth_);
    firstField_->setBounds(vlRect(x, 0, x + fieldWidth_, 16));
}

// The field is a child of the slider and carries the slider's own command id. Range and disabled
// state are copied here because setDual builds new fields long after construction, when both may
// have changed.
std::unique_ptr<vlEditField> vlSlider::makeField(int x) {
    auto field =
        std::make_unique<vlEditField>(vlRect(x, 0, x + fieldWidth_, 16), this, commandId(), true,
                                      false, false, false, false, false, false, false, false);
    if (decimals_ >= 1) field->setSteps(0.1, 0.01, 0.5);
    applyFieldRange(field.get());
    if (isDisabled()) field->disable();
    return field;
}

// A side that isn't clamped gets a limit of kUnclamped instead of none, since onCommand holds
// typed numbers to the field's own minimum and maximum. A null field is ignored, so callers can
// pass the second field unchecked.
void vlSlider::applyFieldRange(vlEditField* field) const {
    if (!field) return;
    field->setMinimum(clampLow_ ? minimum_ : -kUnclamped);
    field->setMaximum(clampHigh_ ? maximum_ : kUnclamped);
}

void vlSlider::resetFields() {
    vlControl::resetFields();
    minimum_ = maximum_ = defaultValue_ = firstValue_ = secondDefault_ = secondValue_ = 0;
    // -1 makes the next draw measure the name.
    labelWidth_ = -1;
    clampLow_ = clampHigh_ = true;
    curveOn_ = false;
    curve_.reset();
    dual_ = false;
    maxSpanValue_ = kNoSpan;
    dragTarget_ = 0;
    firstField_.reset();
    secondField_.reset();
    firstThumbX_ = secondThumbX_ = 0;
}

// Trailing zeros go, and then a bare point: with 2 decimals 2.5 gives "2.5" and 3 gives "3". With
// 0 decimals the value is rounded, so 12.6 gives "13".
std::string vlSlider::formatValue(double value, int decimals) {
    if (decimals <= 0) return std::to_string(static_cast<long long>(std::llround(value)));
    std::string s = fixed(value, std::min(decimals, 9));
    // Only a text with a point may lose zeros; otherwise the "0" that fixed returns on failure
    // would become empty.
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    return s;
}

void vlSlider::updateFields() {
    // With 0 decimals the stored value itself is rounded, so that it agrees with the text: a drag
    // to 12.6 stores 13. A value without a field keeps its fraction.
    if (decimals_ == 0) {
        if (firstField_) firstValue_ = static_cast<double>(std::llround(firstValue_));
        if (secondField_) secondValue_ = static_cast<double>(std::llround(secondValue_));
    }
    if (firstField_) firstField_->setText(formatValue(firstValue_, decimals_).c_str());
    if (secondField_) secondField_->setText(formatValue(secondValue_, decimals_).c_str());
}

void vlSlider::setDual(bool on) {
    // Stored before any field is built, because singleFieldLeft reads it to choose the place.
    dual_ = on;
    if (on && !crossingAllowed_) secondValue_ = std::max(secondValue_, firstValue_);
    vlRect r;
    clientRect(&r);
    // One field and two fields have different places, so a change of mode drops the old ones and
    // builds new ones. A slider made without fields gets none here, and a call that changes
    // nothing keeps those it has.
    if (!on && firstField_ && secondField_) {
        firstField_.reset();
        secondField_.reset();
        firstField_ = makeField(singleFieldLeft(r.right() - fieldWidth_ - 10, fieldWidth_));
        updateFields();
    } else if (on && firstField_ && !secondField_) {
        firstField_.reset();
        const int x = r.right() - (2 * fieldWidth_ + 20);
        firstField_ = makeField(x);
        secondField_ = makeField(x + 10 + fieldWidth_);
        updateFields();
    }
    refresh();
}

// The argument picks the value that gives way: true moves the second, false the first. With a span
// of 20, a first value of 30 and a second of 60, true brings the second to 50, while false brings
// the first to 40.
void vlSlider::applySpan(bool moveSecond) {
    if (!dual_ || maxSpanValue_ <= kNoSpan) return;
    if (moveSecond) {
        secondValue_ =
            std::clamp(secondValue_, firstValue_ - maxSpanValue_, firstValue_ + maxSpanValue_);
    } else {
        firstValue_ =
            std::clamp(firstValue_, secondValue_ - maxSpanValue_, secondValue_ + maxSpanValue_);
    }
}

void vlSlider::setMaxSpan(double span) {
    maxSpanValue_ = span;
    if (span > kNoSpan && span >= 0) applySpan(true);
    refresh();
}

// The value is stored as given, with no clamping. A value off the range still shows its thumb on
// the track, because valueToPosition clamps the pixel and not the value.
void vlSlider::setCurrentValue(double value) {
    firstValue_ = value;
    // The number field shows what the track shows (it kept the old number otherwise).
    if (firstField_) firstField_->setText(formatValue(firstValue_, decimals_).c_str());
    refresh();
}

void vlSlider::setSecondValue(double value) {
    secondValue_ = value;
    // Without crossing the second value may not lie below the first, so a lower one is raised to
    // it: 20 given while the first is 30 becomes 30.
    if (dual_ && !crossingAllowed_) secondValue_ = std::max(secondValue_, firstValue_);
    if (secondField_) secondField_->setText(formatValue(secondValue_, decimals_).c_str());
    refresh();
}

void vlSlider::setClamping(bool on) {
    clampLow_ = clampHigh_ = on;
}

void vlSlider::setClampLow(bool on) {
    clampLow_ = on;
    applyFieldRange(firstField_.get());
    applyFieldRange(secondField_.get());
}

void vlSlider::setClampHigh(bool on) {
    clampHigh_ = on;
    applyFieldRange(firstField_.get());
    applyFieldRange(secondField_.get());
}

void vlSlider::setHardRange(double low, double high) {
    setHardMinimum(low);
    setHardMaximum(high);
}

// Turns clamping on at the low end as well, because clampToHardRange looks at the hard minimum
// only while clampLow_ is set. setHardMaximum does the same for the high end.
void vlSlider::setHardMinimum(double value) {
    clampLow_ = true;
    hardMinimum_ = value;
}

void vlSlider::setHardMaximum(double value) {
    clampHigh_ = true;
    hardMaximum_ = value;
}

void vlSlider::setCurve(bool on, double midValue) {
    curveOn_ = on;
    if (!on) return;
    // 0 stands for a middle one tenth of the way up the range: 50 for 0 to 500. The curve is built
    // from the limits as they are at this call, so the range has to be set first.
    midValue_ = midValue == 0 ? minimum_ + (maximum_ - minimum_) / 10 : midValue;
    curve_ = std::make_unique<SliderCurve>(minimum_, maximum_, midValue_);
}

void vlSlider::setSnapValue(int value) {
    snapOn_ = true;
    snapValue_ = value;
}

// Raising the minimum carries the default and the first value up with it; lowering it leaves them
// alone.
void vlSlider::setMinimum(double value) {
    minimum_ = value;
    defaultValue_ = std::max(defaultValue_, value);
    firstValue_ = std::max(firstValue_, value);
    refresh();
}

void vlSlider::setMaximum(double value) {
    maximum_ = value;
    defaultValue_ = std::min(defaultValue_, value);
    firstValue_ = std::min(firstValue_, value);
    refresh();
}

void vlSlider::setDecimals(int count) {
    decimals_ = std::clamp(count, 0, 9);
    refresh();
}

void vlSlider::setRange(double minimum, double maximum, int decimals) {
    minimum_ = minimum;
    maximum_ = maximum;
    decimals_ = std::clamp(decimals, 0, 9);
    // For limits in reverse order this yields the maximum, where std::clamp would be undefined.
    defaultValue_ = std::min(std::max(defaultValue_, minimum_), maximum_);
    firstValue_ = std::min(std::max(firstValue_, minimum_), maximum_);
    for (vlEditField* f : {firstField_.get(), secondField_.get()}) {
        if (!f) continue;
        // Only a clamped side passes its limit on, so a field open at one end stays open there.
        if (clampLow_) f->setMinimum(minimum_);
        if (clampHigh_) f->setMaximum(maximum_);
    }
    refresh();
}

int vlSlider::trackEnd() const {
    vlRect r;
    clientRect(&r);
    // A slider at most 7 pixels high has no room for a name, so its track runs between margins of
    // 6 pixels. A taller one starts its track after labelWidth_ and ends 10 pixels before the
    // right edge.
    return r.height() <= 7 ? r.right() - 6 : r.right() - 10;
}

int vlSlider::trackStart() const {
    vlRect r;
    clientRect(&r);
    return r.height() <= 7 ? r.left() + 6 : r.left() + labelWidth_;
}

int vlSlider::trackY() const {
    vlRect r;
    clientRect(&r);
    // This is the height of the thumb's tip as well as of the line. Thumbs below the track point
    // up at it, the others point down at the bottom edge.
    return thumbBelowTrack_ ? r.bottom() - 8 : r.bottom();
}

int vlSlider::thumbLeft(bool first) const {
    // The half widths differ with the thumb's side: a thumb at 100 spans 95 to 106 below the track
    // and 96 to 105 above it. Painting and hit tests both use these edges.
    return valueToPosition(first) - (thumbBelowTrack_ ? 5 : 4);
}

int vlSlider::thumbRight(bool first) const {
    return valueToPosition(first) + (thumbBelowTrack_ ? 6 : 5);
}

int vlSlider::thumbBase() const {
    vlRect r;
    clientRect(&r);
    return thumbBelowTrack_ ? trackY() + 5 : r.bottom() - 6;
}

// Without a curve the place is proportional: with a start of 60, a length of 200 and a range of 0
// to 100, the value 25 lands at 110. With a curve the values below the middle share the first half
// of the track evenly, so for a middle of 10 the value 5 lands a quarter of the way along. Above
// it the power function takes over.
int vlSlider::valueToPosition(bool first) const {
    const double v = first ? firstValue_ : secondValue_;
    const double len = trackLength();
    const double start = labelWidth_;
    const double min = minimum_;
    const double range = maximum_ - minimum_;
    double p = start;
    if (curveOn_ && curve_ && midValue_ > min && curve_->range > 0) {
        if (v < min) {
            p = start;
        } else if (v < midValue_) {
            p = start + 0.5 * (v - min) / (midValue_ - min) * len;
        } else {
            const double t =
                std::pow((v - curve_->minimum) / curve_->range, 1.0 / curve_->exponent);
            p = start + (t * curve_->scale + curve_->offset) * len;
        }
    } else if (range != 0) {
        p = start + (v - min) * len / range;
    }
    // An empty range puts the thumb at the track's start; a value off the range at its ends.
    if (!std::isfinite(p)) p = start;
    p = std::clamp(p, static_cast<double>(trackStart()), static_cast<double>(trackEnd()));
    return static_cast<int>(p);
}

// Reads the thumb's pixel from firstThumbX_ or secondThumbX_, so the caller stores that first. A
// pixel beyond the track can give a value beyond the range, which the caller must clamp. A track
// without length gives the minimum.
void vlSlider::positionToValue(bool first) {
    const double p = (first ? firstThumbX_ : secondThumbX_) - trackStart();
    const double len = trackLength();
    const double min = minimum_;
    const double range = maximum_ - minimum_;
    double v = min;
    if (len > 0) {
        if (curveOn_ && curve_ && midValue_ > min) {
            const double t = p / len;
            if (p <= 0) {
                v = min;
            } else if (t < 0.5) {
                // Below the middle the value rises evenly: a quarter of the way along, with a
                // minimum of 0 and a middle of 10, gives 5.
                v = min + 2 * t * (midValue_ - min);
            } else {
                v = min + std::pow(t * curve_->scale + curve_->offset, curve_->exponent) * range;
                if (v < 1.0) v = 1.0;
            }
        } else {
            v = min + range * p / len;
        }
    }
    // Values less than 3 away are pulled to the snap value, for either thumb. With a snap value of
    // 50, 47.5 becomes 50 and 47 stays.
    if (snapOn_ && std::fabs(v - snapValue_) < 3.0) v = snapValue_;
    (first ? firstValue_ : secondValue_) = v;
}

// Adjusts the two values only; the field texts and the painting are left as they were.
void vlSlider::clampToHardRange() {
    if (clampLow_) {
        firstValue_ = std::max(firstValue_, hardMinimum_);
        secondValue_ = std::max(secondValue_, hardMinimum_);
    }
    if (clampHigh_) {
        firstValue_ = std::min(firstValue_, hardMaximum_);
        secondValue_ = std::min(secondValue_, hardMaximum_);
    }
}

void vlSlider::setBounds(const vlRect& rect) {
    vlWindow::setBounds(rect);
    vlRect r;
    clientRect(&r);
    if (firstField_ && secondField_) {
        // In a client area 300 wide the pair lies at 220 to 255 and 260 to 295, and a single field
        // at 260 to 295 unless the name pushes it right.
        firstField_->setBounds(vlRect(r.right() - 80, 0, r.right() - 45, 16));
        secondField_->setBounds(vlRect(r.right() - 40, 0, r.right() - 5, 16));
    } else if (firstField_) {
        const int x = singleFieldLeft(r.right() - 40, 35);
        firstField_->setBounds(vlRect(x, 0, x + 35, 16));
    }
    updateFields();
}

void vlSlider::focus() {
    if (!isDisabled() && firstField_) firstField_->focus();
}

void vlSlider::disable() {
    if (firstField_) firstField_->disable();
    if (secondField_) secondField_->disable();
    vlControl::disable();
}

void vlSlider::enable() {
    if (firstField_) firstField_->enable();
    if (secondField_) secondField_->enable();
    vlControl::enable();
}

// True means that the focus went to one of the slider's fields. The first call focuses the first
// field, the next one the second, and then false lets the focus move on. A slider without fields
// takes no part.
bool vlSlider::acceptTabFocus() {
    if (!firstField_) return false;
    if (!firstField_->hasFocus() && !(secondField_ && secondField_->hasFocus())) {
        firstField_->focus();
        return true;
    }
    if (firstField_->hasFocus() && secondField_) {
        secondField_->focus();
        return true;
    }
    return false;
}

bool vlSlider::acceptBackTabFocus() {
    // The same walk as acceptTabFocus in reverse: a is the last field, b the one before it, or
    // null for a single field.
    vlEditField* a = secondField_ ? secondField_.get() : firstField_.get();
    vlEditField* b = secondField_ ? firstField_.get() : nullptr;
    if (!a) return false;
    if (!a->hasFocus() && !(b && b->hasFocus())) {
        a->focus();
        return true;
    }
    if (a->hasFocus() && b) {
        b->focus();
        return true;
    }
    return false;
}

bool vlSlider::onCommand(vlEvent& event) {
    if (event.value < 0) return false;
    // A typed value is read in full precision and held to the fields' range; a text that is no
    // number keeps the value there was.
    auto typed = [this](const vlEditField* field, double previous) {
        // The field showing the value's own text is no new value: a value set in full precision
        // (55.00000000000001 shown as 55) begins no change at the field's later reports.
        if (field->getText() == formatValue(previous, decimals_)) return previous;
        const std::optional<double> n = field->numberValue();
        if (!n) return previous;
        return std::clamp(*n, field->minimum(), field->maximum());
    };
    const double first = firstField_ ? typed(firstField_.get(), firstValue_) : firstValue_;
    const double second = secondField_ ? typed(secondField_.get(), secondValue_) : secondValue_;
    // A typed change begins like a drag, with the notice the parent takes its undo level on; the
    // field's later reports of the same text (Enter's end, Tab, the focus leaving) change nothing.
    if ((first != firstValue_ || second != secondValue_) && !isDisabled())
        notifyParent(kChangeBegins, kEventOther);
    // How far the first value moved tells which field was edited: more than 1 counts as typing in
    // the first, anything less as an edit of the second or a small step of the first.
    const double change = std::fabs(firstValue_ - first);
    // Stored only after the notice above, so a parent that reads the values while handling it
    // still finds the old ones.
    firstValue_ = first;
    secondValue_ = second;
    if (dual_ && !crossingAllowed_ && secondValue_ < firstValue_) {
        // With values 20 and 60, typing 10 into the second field raises it to 20, and typing 80
        // into the first holds it at 60. A step of the first from 60 to 61 against a second of 60
        // pushes the second to 61.
        if (change <= 1.0) {
            secondValue_ = firstValue_;
        } else {
            firstValue_ = secondValue_;
        }
    }
    if (dual_ && maxSpanValue_ > kNoSpan) {
        // The value that wasn't edited gives way. With a span of 20 and values 30 and 50, typing
        // 10 into the first brings the second down to 30.
        applySpan(change > 1.0);
        updateFields();
    }
    updateFields();
    refresh();
    notifyParent(event.value, kEventOther);
    return false;
}

bool vlSlider::onMouseDown(vlEvent& event) {
    if (isDisabled()) return false;
    const int x = event.point.x();
    // Sent on every press while enabled, before a value can change.
    notifyParent(kChangeBegins, kEventOther);
    pressX_ = lastX_ = x;
    reportedStart_ = false;
    // A press on the first thumb changes nothing until the pointer moves, and grabOffset_ keeps
    // the thumb from jumping to the pointer. Anywhere else the drag is live at once, so a single
    // thumb jumps to the press.
    if (x > thumbLeft(true) && x < thumbRight(true)) {
        dragging_ = false;
        grabOffset_ = valueToPosition(true) - x;
    } else {
        dragging_ = true;
        grabOffset_ = 0;
    }
    // onMouseMove does nothing unless isPressed(), so the base class handles the press before the
    // calls below.
    vlControl::onMouseDown(event);
    if (!dual_) {
        dragTarget_ = 1;
        onMouseMove(event);
    } else {
        dragTarget_ = 0;
        grabOffset_ = 0;
        // With both values at the minimum the thumbs coincide, and the first could not move up
        // without crossing. The second is taken instead, wherever the press lands, and follows the
        // pointer at its present distance.
        if (firstValue_ == minimum_ && secondValue_ == minimum_) {
            dragTarget_ = 2;
            grabOffset_ = valueToPosition(false) - x;
        } else if (thumbLeft(true) <= x && x <= thumbRight(true)) {
            dragTarget_ = 1;
            grabOffset_ = valueToPosition(true) - x;
        } else if (thumbLeft(false) <= x && x <= thumbRight(false)) {
            dragTarget_ = 2;
            grabOffset_ = valueToPosition(false) - x;
        } else if (rangeGrip_) {
            const int m = (valueToPosition(true) + valueToPosition(false)) / 2;
            if (m - 1 <= x && x <= m + 4) {
                dragTarget_ = 3;
                grabOffset_ = valueToPosition(true) - x;
                secondGrabOffset_ = valueToPosition(false) - x;
            }
        }
        // A press on bare track between or beside two thumbs leaves the target at 0, and later
        // moves then change no value.
        if (dragTarget_ != 0) onMouseMove(event);
    }
    refresh();
    return false;
}

bool vlSlider::onMouseMove(vlEvent& event) {
    if (isDisabled()) return false;
    vlControl::onMouseMove(event);
    if (!isPressed()) return false;
    const int x = event.point.x();
    if (x != pressX_) dragging_ = true;
    if (!dragging_) return false;
    const double before1 = firstValue_, before2 = secondValue_;
    const int target = dual_ ? dragTarget_ : 1;
    if (target == 1) {
        firstThumbX_ = x + grabOffset_;
        positionToValue(true);
        // The inner max keeps the bounds in order when the maximum lies below the minimum.
        firstValue_ = std::clamp(firstValue_, minimum_, std::max(minimum_, maximum_));
        if (dual_ && !crossingAllowed_) firstValue_ = std::min(firstValue_, secondValue_);
        // The dragged thumb leads and the other is pulled along once the span is reached; the
        // second thumb's branch does the reverse.
        applySpan(true);
    } else if (target == 2) {
        secondThumbX_ = x + grabOffset_;
        positionToValue(false);
        secondValue_ = std::clamp(secondValue_, minimum_, std::max(minimum_, maximum_));
        if (!crossingAllowed_) secondValue_ = std::max(secondValue_, firstValue_);
        applySpan(false);
    } else if (target == 3) {
        // Both thumbs move by pixels, and the distance between the values is restored when one of
        // them reaches an end. With values 20 and 50 in 0 to 100, a drag past the left end stops
        // at 0 and 30.
        const double d = secondValue_ - firstValue_;
        firstThumbX_ = x + grabOffset_;
        secondThumbX_ = x + secondGrabOffset_;
        positionToValue(true);
        positionToValue(false);
        if (d >= 0) {
            if (firstValue_ <= minimum_) {
                firstValue_ = minimum_;
                secondValue_ = minimum_ + d;
            } else if (secondValue_ >= maximum_) {
                firstValue_ = maximum_ - d;
                secondValue_ = maximum_;
            }
        } else {
            // Here the thumbs are crossed and d is negative: 50 and 20 dragged to the right stop
            // at 100 and 70.
            if (firstValue_ >= maximum_) {
                firstValue_ = maximum_;
                secondValue_ = maximum_ + d;
            } else if (secondValue_ <= minimum_) {
                firstValue_ = minimum_ - d;
                secondValue_ = minimum_;
            }
        }
    }
    lastX_ = x;
    // A move that changes no value causes no painting, no field update and no notice.
    if (firstValue_ == before1 && secondValue_ == before2) return false;
    refresh();
    updateFields();
    // Sent once per press, at the first real change and before any click notice.
    if (!reportedStart_) {
        reportedStart_ = true;
        notifyParent(1, kEventOther);
    }
    if (reportsEveryStep(event.shift)) notifyParent(kClick, kEventOther);
    return false;
}

bool vlSlider::onMouseUp(vlEvent& event) {
    if (isDisabled()) return false;
    dragTarget_ = 0;
    // The flag covers only the base class's handling of the release; the slider sends its own
    // kClick below, and only if the steps were not reported during the drag.
    setSuppressClick(true);
    vlControl::onMouseUp(event);
    setSuppressClick(false);
    if (!reportsEveryStep(event.shift)) notifyParent(kClick, kEventOther);
    return false;
}

void vlSlider::drawTrack(vlDevice& device) {
    vl_control_paint::polyline(
        device, vl_control_paint::kBlack, 1,
        {vlPoint(trackStart(), trackY()), vlPoint(trackEnd() + 1, trackY())});
}

void vlSlider::drawThumb(vlDevice& device, bool first) {
    using namespace vl_control_paint;
    const int m = valueToPosition(first);
    const vlPoint points[] = {vlPoint(m, trackY()), vlPoint(thumbLeft(first) - 1, thumbBase() + 1),
                              vlPoint(thumbRight(first) + 1, thumbBase() + 1),
                              vlPoint(m, trackY())};
    const vlRegion region(points, 4);
    // A held thumb is painted darker: a single one whenever the slider is pressed, one of a pair
    // when it is the target, and both when the grip between them is dragged.
    const bool dragged =
        isPressed() && (dragTarget_ == 3 || dragTarget_ == (first ? 1 : 2) || (!dual_ && first));
    const plat::Rgb fill = first ? (dragged ? plat::Rgb{196, 196, 196} : plat::Rgb{228, 228, 228})
                                 : (dragged ? plat::Rgb{96, 96, 96} : plat::Rgb{128, 128, 128});
    device.fillRegion(region, brushOf(fill));
    device.frameRegion(region, brushOf(kBlack));
    const plat::Rgb edge{160, 160, 160};
    if (thumbBelowTrack_) {
        polyline(device, edge, 1,
                 {vlPoint(thumbLeft(first) + 1, thumbBase() + 1),
                  vlPoint(thumbRight(first) + 1, thumbBase() + 1)});
    } else {
        polyline(
            device, edge, 1,
            {vlPoint(thumbLeft(first), thumbBase()), vlPoint(thumbRight(first) + 2, thumbBase())});
    }
}

void vlSlider::drawRangeGrip(vlDevice& device) {
    using namespace vl_control_paint;
    // The grip sits midway between the thumbs, the same midpoint that onMouseDown tests.
    const int m = (valueToPosition(true) + valueToPosition(false)) / 2;
    const int y = trackY();
    device.frameRect(vlRect(m - 2, y - 3, m + 2, y + 5), brushOf(kBlack));
    const bool both = dragTarget_ == 3 && isPressed();
    device.fillRect(vlRect(m - 1, y - 2, m + 1, y + 4),
                    brushOf(rgbOfRef(both ? 0x808080 : 0xCCCCCC)));
    polyline(device, rgbOfRef(0xA0A0A0), 1,
             {vlPoint(m + 2, y - 2), vlPoint(m + 2, y + 5), vlPoint(m - 2, y + 5)});
}

bool vlSlider::draw(vlEvent&) {
    using namespace vl_control_paint;
    vlPaintDevice paint(this);
    // Everything is painted off screen and copied over in one step at the end, so no half-drawn
    // slider shows.
    vlOffscreenDevice off(this);
    vlRect r;
    clientRect(&r);
    off.setBackColor(vlColor(1));
    drawBackground(off);
    off.fillRect(r, vlBrush(vlColor(1)));
    drawBackground(off);
    vlFont font(0);
    font.select(&off);
    // Needs the selected font for measuring, and must come before the track and thumbs, whose
    // places depend on it. With style 1 the name lies above the track, which then starts at 10;
    // otherwise the track starts 10 pixels after the name, or at 6 without one.
    if (labelWidth_ == -1) {
        if (labelStyle_ == 1) {
            labelWidth_ = 10;
        } else {
            labelWidth_ = *name() ? off.textWidth(name()) + 10 : 6;
        }
    }
    vlBrush ink = brushOf(isDisabled() ? plat::Rgb{100, 100, 100} : kBlack);
    ink.select(&off);
    auto shown = [this](double v) {
        return decimals_ == 0 ? std::to_string(static_cast<long long>(v)) : fixed(v, decimals_);
    };
    if (labelStyle_ == 0) {
        off.drawTextInRect(name(), r, 2, true);
    } else {
        const bool field = firstField_ != nullptr;
        // Without a field the number follows the name, as in "Size: 12"; with one the field
        // already shows it.
        const std::string text = field ? name() : std::string(name()) + ": " + shown(firstValue_);
        vlRect t = r;
        t.setLeft(labelWidth_ - 4);
        off.drawTextInRect(text.c_str(), t, 0, true);
        if (dual_ && !field) {
            const std::string second = shown(secondValue_);
            vlRect s = r;
            s.offset(off.textWidth(second.c_str()) - 30, 0);
            off.drawTextInRect(second.c_str(), s, 0, true);
        }
    }
    ink.deselect();
    font.deselect();
    // The fields show the value; with 0 decimals truncated, without storing it.
    auto fieldText = [&](double v) {
        return decimals_ == 0 ? std::to_string(static_cast<long long>(v))
                              : formatValue(v, decimals_);
    };
    // A field being typed in keeps its text; an unchanged text is not set again (that would
    // flag the field for another paint after every paint of the slider).
    for (auto [field, value] :
         {std::pair{firstField_.get(), firstValue_}, std::pair{secondField_.get(), secondValue_}}) {
        if (!field || field->hasFocus()) continue;
        const std::string text = fieldText(value);
        if (field->getText() != text) field->setText(text.c_str());
    }
    drawTrack(off);
    // A disabled slider shows its track without thumbs. The first thumb is painted last and so
    // lies on top where the two overlap, in keeping with onMouseDown, which tries it before the
    // second.
    if (!isDisabled()) {
        if (dual_) {
            if (rangeGrip_) drawRangeGrip(off);
            drawThumb(off, false);
        }
        drawThumb(off, true);
    }
    off.copyTo(&paint);
    return true;
}
