/*
 * Edits a colour, and optionally an opacity, through strips, a square, number fields, arrows and a
 * dropper. The state is a set of fractions from 0 to 1 for hue, saturation, darkness and
 * transparency, from which color() is built. Drags and typed numbers end in setFromColor() or
 * setOpacity(), which refresh the fields, make their own part the active one and repaint. Child
 * controls report to onCommand(); an arrow only records its step and asks the parent to carry it
 * out. The gradient pictures are rendered on demand and dropped when their inputs change.
 */
#include "toolkit/controls/vl_color_opacity_picker.h"

#include <algorithm>
#include <cmath>

#include "core/system_utils.h"
#include "toolkit/controls/vl_control_paint.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_loop.h"

namespace {

// A 0..1 fraction as a 16-bit channel, rounded so that channel / 65535 comes back as the same
// channel (truncation loses one step on many values).
uint16_t channelOf(double fraction) {
    return static_cast<uint16_t>(std::lround(std::clamp(fraction, 0.0, 1.0) * 65535.0));
}

// A typed 0..255 number as a 16-bit channel, times 257 so 255 is full white.
uint16_t typedChannel(int n) {
    return static_cast<uint16_t>(std::clamp(n, 0, 255) * 257);
}

// A strip one pixel long makes the caller divide by zero: 0 / 0 is not a number and becomes 0
// here, while an infinite result is clamped to 0 or 1.
double clamp01(double v) {
    return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0);
}

void putPixel(vlPicture& p, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    // Four bytes a pixel in packed rows: in a picture 10 wide, (3, 2) is pixel 23 at byte 92.
    // Nothing is checked, so callers must stay inside a picture that has pixels.
    uint8_t* px = p.pixels() + (static_cast<size_t>(y) * p.width() + x) * 4;
    px[0] = r;
    px[1] = g;
    px[2] = b;
    px[3] = 255;
}

void putHsv(vlPicture& p, int x, int y, uint16_t h, uint16_t s, uint16_t v) {
    const vlColor c(h, s, v, vlColor::kModelHSV);
    // Dividing by 257 takes 65535 to exactly 255.
    putPixel(p, x, y, static_cast<uint8_t>(c.rgbRed() / 257),
             static_cast<uint8_t>(c.rgbGreen() / 257), static_cast<uint8_t>(c.rgbBlue() / 257));
}

// t of n steps from 0 to 1 (0 for a strip one pixel long).
double along(int i, int n) {
    return n > 1 ? static_cast<double>(i) / (n - 1) : 0.0;
}

}  // namespace

vlColorOpacityPicker::vlColorOpacityPicker(vlRect& bounds, vlWindow* parent, int32_t commandId,
                                           int32_t reportId, bool withOpacity)
    : vlControl(bounds, parent, "", commandId) {
    create();
    reportId_ = reportId;
    // The rectangle belongs to the caller and comes back 23 pixels shorter. The base already has
    // the full size; the part cut off holds the row of fields below the square.
    bounds.setBottom(bounds.bottom() - 23);
    const int w = bounds.width();
    const int h = bounds.height();
    // For a control of 216 by 160, w is 216 and h 137: the hue strip spans 8 to 208 across and 8
    // to 27 down, and the square below it 33 to 129.
    hueRect_ = vlRect(8, 8, w - 8, h / 5);
    // Larger than the strip, so a press on the margin or on the marker above it still counts; the
    // position is clamped to the strip's ends later.
    hueHitRect_ = vlRect(0, 0, w, h / 5);
    // With opacity the square gives up its right side: at w = 216 it ends at 175 - 14 = 161, and
    // the opacity strip takes 167 to 208.
    svRect_ = vlRect(8, hueRect_.bottom() + 6, withOpacity ? w * 13 / 16 - 14 : w - 8, h - 8);
    svHitRect_ = svRect_;
    if (withOpacity) {
        opacityRect_ = vlRect(svRect_.right() + 6, hueRect_.bottom() + 6, w - 8, h - 8);
        opacityHitRect_ = vlRect(svRect_.right() + 6, hueRect_.bottom() - 2, w, h);
    }
    const int x = svRect_.left() + static_cast<int>(svRect_.width() * 0.5);
    const int b = svRect_.bottom();
    vlRect r;
    // Placed outside the visible area: this swatch only holds the colour that the dropper reads
    // and writes.
    r.setXYWH(-100, -100, 26, 20);
    swatch_ = std::make_unique<vlColorControl>(r, this, "", kDropperId, vlColor(10));
    r.setXYWH(8, b + 4, 20, 20);
    // The dropper's two functions keep this plain pointer, so the swatch must stay alive for as
    // long as the dropper may call them.
    vlColorControl* swatch = swatch_.get();
    dropper_ = std::make_unique<vlDropper>(
        r, this, kDropperId,
        vlDropper::Target{[swatch](const vlColor& c) { swatch->setColor(c); },
                          [swatch] { return swatch->color(); }});
    // Nothing is being edited yet: the colour parts start inactive.
    dropper_->disable();
    // Each arrow: the normal picture, then the pressed one.
    auto arrow = [&](size_t slot, int left, int top, int id, int normal, int pressed) {
        r.setXYWH(left, top, 14, 9);
        arrows_[slot] = std::make_unique<vlPictureButton>(r, this, id, 0, 0, 0, 0, 0);
        arrows_[slot]->setPicture1(normal);
        arrows_[slot]->setPicture5(pressed);
    };
    const char* letters[] = {"R", "G", "B"};
    for (int i = 0; i < 3; ++i) {
        r.setXYWH(x - 74 + 60 * i, b + 8, 10, 15);
        captions_[static_cast<size_t>(i)] =
            std::make_unique<vlCaption>(r, this, letters[i], 0, 1, nullptr, true, 0, 0, nullptr, 0);
        // Ids go in threes: 2, 5 and 8 for the fields, then one more for the up arrow and two more
        // for the down arrow. The step and Tab handling in onCommand() relies on this pattern.
        fields_[static_cast<size_t>(i)].reset(makeField(x - 64 + 60 * i, b + 6, 2 + 3 * i));
        const auto slot = static_cast<size_t>(2 * i);
        arrow(slot, x - 32 + 60 * i, b + 6, 3 + 3 * i, 1170, 1171);
        arrow(slot + 1, x - 32 + 60 * i, b + 14, 4 + 3 * i, 1172, 1173);
    }
    if (withOpacity) {
        r.setXYWH(opacityRect_.left(), b + 8, 9, 15);
        opacityCaption_ =
            std::make_unique<vlCaption>(r, this, "A", 0, 1, nullptr, true, 0, 0, nullptr, 0);
        opacityField_.reset(makeField(opacityRect_.left() + 9, b + 6, kOpacityFieldId));
        arrow(6, opacityRect_.left() + 41, b + 6, 12, 1170, 1171);
        arrow(7, opacityRect_.left() + 41, b + 14, 13, 1172, 1173);
    }
    // Needs the captions to exist, since it writes their letters.
    setFieldMode(fieldMode_);
}

vlColorOpacityPicker::~vlColorOpacityPicker() = default;

vlEditField* vlColorOpacityPicker::makeField(int x, int y, int id) {
    vlRect r;
    r.setXYWH(x, y, 32, 17);
    // Handed back as a plain pointer that the caller must own; the constructor puts it straight
    // into a smart pointer.
    auto* f =
        new vlEditField(r, this, id, true, false, false, false, false, false, false, false, false);
    f->setRange(0, 255);
    return f;
}

vlPictureButton* vlColorOpacityPicker::arrowButton(int id) const {
    // Ids run 3, 4, 6, 7, 9, 10, 12, 13: two of every three.
    if (id < 3 || id > 13 || id % 3 == 2) return nullptr;
    // Id 7 gives (2 - 1) * 2 + 1 = 3, the second group's down arrow, and id 12 gives slot 6. Slots
    // 6 and 7 are empty without opacity, so the answer can be null.
    return arrows_[static_cast<size_t>((id / 3 - 1) * 2 + (id % 3 == 1 ? 1 : 0))].get();
}

vlEditField* vlColorOpacityPicker::field(int n) const {
    // n must be 0 to 3, as nothing else is checked; 3 gives null when there is no opacity.
    return n == 3 ? opacityField_.get() : fields_[static_cast<size_t>(n)].get();
}

void vlColorOpacityPicker::resetFields() {
    vlControl::resetFields();
    fieldMode_ = 0;
    stepChannel_ = 0;
    stepAmount_ = 0;
    dragPart_ = 0;
    colorActive_ = opacityActive_ = false;
    hue_ = transparency_ = saturation_ = darkness_ = 0;
}

// The flags choose which fractions are taken from the colour. A drag passes false for what it does
// not move, so that part keeps its exact value and is not rounded to 16 bits again; the fields
// show the given colour in either case.
void vlColorOpacityPicker::setFromColor(vlColor colour, bool setHue, bool setSaturationValue) {
    if (setHue) {
        const double h = colour.hue() / 65535.0;
        // The square is drawn for one hue, so only a changed hue makes it stale. The exact
        // comparison works because a hue that came from 16 bits returns from color() as the same
        // channel.
        if (h != hue_) svPicture_.reset();
        hue_ = h;
    }
    if (setSaturationValue) {
        saturation_ = colour.saturation() / 65535.0;
        // Stored inverted because the square has full value at its top: darkness 0 is the top edge
        // and 1 the bottom.
        darkness_ = 1 - colour.value() / 65535.0;
    }
    // The hidden swatch holds the colour shown: the dropper's click, which reads it back, and
    // an Escape during its pick, which restores it, leave the colour as it was.
    if (swatch_) swatch_->setColorValue(colour);
    const int shown[3] = {fieldMode_ == 0 ? colour.rgbRed() : colour.hue(),
                          fieldMode_ == 0 ? colour.rgbGreen() : colour.saturation(),
                          fieldMode_ == 0 ? colour.rgbBlue() : colour.value()};
    // Rounded to the nearest 8-bit step: a channel that came back through the 16-bit hue,
    // saturation and value a little under n x 257 still reads n.
    for (size_t i = 0; i < 3; ++i)
        if (fields_[i]) fields_[i]->setInt(static_cast<int>(std::lround(shown[i] / 257.0)));
    // The colour takes over as the active part, which blanks the opacity field; setOpacity() does
    // the reverse.
    setActiveParts(true, false);
    refresh();
}

vlColor vlColorOpacityPicker::color() const {
    // Built in the hue model, so hue survives even where the colour is grey or black and its RGB
    // form would no longer tell it.
    return vlColor(channelOf(hue_), channelOf(saturation_), channelOf(1 - darkness_),
                   vlColor::kModelHSV);
}

void vlColorOpacityPicker::setOpacity(double opacity) {
    // A colour alone has no opacity to show, and its colour stays the part being edited.
    if (!hasOpacity()) return;
    transparency_ = clamp01(1 - opacity);
    // Shown as given, not clamped (1.2 reads 306), so the owner sees what it set.
    opacityField_->setInt(static_cast<int>(std::clamp(opacity * 255, -1e9, 1e9)));
    setActiveParts(false, true);
    refresh();
}

void vlColorOpacityPicker::setActiveParts(bool colorActive, bool opacityActive) {
    // Each picture depends only on its part's state (and the square on the hue, dropped where
    // the hue changes): one kept across a drag step is the one a new rendering would give.
    if (colorActive != colorActive_) {
        huePicture_.reset();
        svPicture_.reset();
    }
    // Without an opacity strip the part can never become active, whatever the caller asks.
    opacityActive = opacityActive && hasOpacity();
    if (opacityActive != opacityActive_) opacityPicture_.reset();
    colorActive_ = colorActive;
    opacityActive_ = opacityActive;
    if (dropper_) {
        // The dropper works only with an active colour in an enabled control. setPartsDisabled()
        // applies the same rule, so the two must change together.
        if (colorActive_ && !isDisabled())
            dropper_->enable();
        else
            dropper_->disable();
    }
    // The fields of an inactive part are left blank, so no number stands there for something that
    // is not being edited.
    if (!colorActive_) {
        for (auto& f : fields_)
            if (f) f->setText("");
    }
    if (!opacityActive_ && opacityField_) opacityField_->setText("");
}

void vlColorOpacityPicker::setPartsDisabled(bool disabled) {
    auto follow = [disabled](vlControl* part) {
        // The opacity caption, field and arrows are null in a picker made without opacity.
        if (!part) return;
        if (disabled)
            part->disable();
        else
            part->enable();
    };
    for (auto& c : captions_)
        follow(c.get());
    follow(opacityCaption_.get());
    for (auto& f : fields_)
        follow(f.get());
    follow(opacityField_.get());
    for (auto& a : arrows_)
        follow(a.get());
    follow(swatch_.get());
    // Handled apart from the others: enabling the picker must not wake the dropper while the
    // colour is inactive.
    if (dropper_) {
        if (disabled || !colorActive_)
            dropper_->disable();
        else
            dropper_->enable();
    }
}

void vlColorOpacityPicker::disable() {
    vlControl::disable();
    setPartsDisabled(true);
}

void vlColorOpacityPicker::enable() {
    vlControl::enable();
    setPartsDisabled(false);
}

void vlColorOpacityPicker::setFieldMode(int mode) {
    fieldMode_ = mode;
    const char* names[2][3] = {{"R", "G", "B"}, {"H", "S", "V"}};
    // Only modes 0 and 1 have letters; with another value the captions stay as they are, and the
    // number fields are filled and read as hue, saturation and value.
    if (mode == 0 || mode == 1) {
        for (size_t i = 0; i < 3; ++i) {
            if (!captions_[i]) continue;
            captions_[i]->setName(names[mode][i]);
            captions_[i]->refresh();
        }
    }
    // Refills the fields with the same colour in the new notation. An inactive colour is skipped,
    // as setFromColor() would activate it.
    if (colorActive_) setFromColor(color(), true, true);
}

void vlColorOpacityPicker::renderHue(vlPicture& p) const {
    // An inactive strip is drawn at a quarter of full saturation and so looks faded.
    const uint16_t s = colorActive_ ? 65535 : 16383;
    for (int x = 0; x < p.width(); ++x) {
        const vlColor c(static_cast<uint16_t>(along(x, p.width()) * 65535), s, 65535,
                        vlColor::kModelHSV);
        const uint8_t r = static_cast<uint8_t>(c.rgbRed() / 257);
        const uint8_t g = static_cast<uint8_t>(c.rgbGreen() / 257);
        const uint8_t b = static_cast<uint8_t>(c.rgbBlue() / 257);
        // The colour depends on the column alone, so it is worked out once and copied down.
        for (int y = 0; y < p.height(); ++y)
            putPixel(p, x, y, r, g, b);
    }
}

void vlColorOpacityPicker::renderSquare(vlPicture& p) const {
    const uint16_t h = static_cast<uint16_t>(hue_ * 65535);
    for (int y = 0; y < p.height(); ++y) {
        // Rows run from full value at the top to black at the bottom, columns from no saturation
        // to full.
        const double u = along(y, p.height());
        for (int x = 0; x < p.width(); ++x) {
            const double t = along(x, p.width());
            if (colorActive_) {
                putHsv(p, x, y, h, static_cast<uint16_t>(t * 65535),
                       static_cast<uint16_t>((1 - u) * 65535));
            } else {
                // The inactive square ignores the hue: it is a pale version at hue 0, with
                // saturation up to a quarter and value between 75 and 100 percent.
                putHsv(p, x, y, 0, static_cast<uint16_t>(t * 16383.75),
                       static_cast<uint16_t>((0.75 + 0.25 * (1 - u)) * 65535));
            }
        }
    }
}

void vlColorOpacityPicker::renderOpacity(vlPicture& p) const {
    for (int y = 0; y < p.height(); ++y) {
        const double v = along(y, p.height());
        // Opaque at the top, clear at the bottom. Halfway, a cell of 64 gives 127.5 + 32, stored
        // as 159, and a cell of 32 gives 143.
        const double a = 1 - v;
        for (int x = 0; x < p.width(); ++x) {
            uint8_t c = 0;
            if (opacityActive_) {
                // Over a checkerboard of 4-pixel cells of grey 64 and 32.
                const double g = ((x / 4) % 2 == (y / 4) % 2) ? 64 : 32;
                c = static_cast<uint8_t>(a * 255 + g * (1 - a));
            } else {
                // Inactive, the strip is a plain fade from 255 to 191 with no checkerboard.
                c = static_cast<uint8_t>((1 - 0.25 * v) * 255);
            }
            putPixel(p, x, y, c, c, c);
        }
    }
}

const vlPicture& vlColorOpacityPicker::huePicture() {
    // Rendered on first use and kept until a reset. A picture that got no pixels is kept as well
    // but not rendered, because the rendering writes straight to memory.
    if (!huePicture_) {
        huePicture_ = std::make_unique<vlPicture>(hueRect_.width(), hueRect_.height());
        if (huePicture_->hasPixels()) renderHue(*huePicture_);
    }
    return *huePicture_;
}

const vlPicture& vlColorOpacityPicker::saturationValuePicture() {
    if (!svPicture_) {
        svPicture_ = std::make_unique<vlPicture>(svRect_.width(), svRect_.height());
        if (svPicture_->hasPixels()) renderSquare(*svPicture_);
    }
    return *svPicture_;
}

const vlPicture& vlColorOpacityPicker::opacityPicture() {
    if (!opacityPicture_) {
        opacityPicture_ = std::make_unique<vlPicture>(opacityRect_.width(), opacityRect_.height());
        if (opacityPicture_->hasPixels()) renderOpacity(*opacityPicture_);
    }
    return *opacityPicture_;
}

bool vlColorOpacityPicker::draw(vlEvent&) {
    using namespace vl_control_paint;
    vlPaintDevice paint(this);
    vlOffscreenDevice off(this);
    vlRect k;
    clientRect(&k);
    off.fillRect(k, vlBrush(vlColor(1)));
    off.drawPicture(huePicture(), hueRect_.left(), hueRect_.top());
    off.drawPicture(saturationValuePicture(), svRect_.left(), svRect_.top());
    if (hasOpacity()) off.drawPicture(opacityPicture(), opacityRect_.left(), opacityRect_.top());
    auto frame = [&](const vlRect& r, bool active) {
        // An active part gets a black frame two pixels thick, an inactive one a single grey line.
        if (active) {
            off.frameRect(r, brushOf(kBlack));
            vlRect inner = r;
            inner.inset(1, 1);
            off.frameRect(inner, brushOf(kBlack));
        } else {
            off.frameRect(r, brushOf({0x88, 0x88, 0x88}));
        }
    };
    frame(hueRect_, colorActive_);
    frame(svRect_, colorActive_);
    if (hasOpacity()) frame(opacityRect_, opacityActive_);
    const plat::Rgb dragged{0xC8, 0xC8, 0xC8}, idle{0xE1, 0xE1, 0xE1}, edge{0x88, 0x88, 0x88};
    auto triangle = [&](std::initializer_list<vlPoint> points, bool active) {
        const vlRegion region(points.begin(), static_cast<int>(points.size()));
        off.fillRegion(region, brushOf(active ? dragged : idle));
        off.frameRegion(region, brushOf(kBlack));
    };
    if (colorActive_) {
        // Keeps the marker's tip within the strip: with the strip at 8 to 208, hue 0 puts it at 9
        // and hue 1 at 9 + 197 = 206.
        const int x = static_cast<int>(hueRect_.left() + 1 + (hueRect_.width() - 3) * hue_);
        const int y = hueRect_.top() - 1;
        triangle({vlPoint(x - 6, y - 6), vlPoint(x + 7, y - 6), vlPoint(x, y + 1)},
                 dragPart_ == kHuePart && isPressed());
        polyline(off, edge, 1, {vlPoint(x + 6, y - 5), vlPoint(x, y + 1)});
    }
    if (opacityActive_) {
        const int x = opacityRect_.right();
        // Follows transparency, not opacity, so the marker moves down as the colour gets clearer.
        const int y =
            static_cast<int>(opacityRect_.top() + 1 + (opacityRect_.height() - 3) * transparency_);
        triangle({vlPoint(x + 6, y - 6), vlPoint(x + 6, y + 6), vlPoint(x, y)},
                 dragPart_ == kOpacityPart && isPressed());
        polyline(off, edge, 1, {vlPoint(x + 6, y - 4), vlPoint(x + 6, y + 7)});
    }
    if (colorActive_) {
        // The ring marks the current point, with saturation across and darkness down; its box
        // reaches 5 pixels to each side of that point.
        const int sx = static_cast<int>(svRect_.left() + svRect_.width() * saturation_);
        const int sy = static_cast<int>(svRect_.top() + svRect_.height() * darkness_);
        const vlColor black(0, 0, 0, vlColor::kModelRGB);
        vlPen pen(1, &black);
        pen.select(&off);
        off.drawArc(vlRect(sx - 5, sy - 5, sx + 6, sy + 6), 0);
        // The pen must leave the device before it is destroyed at the end of this block.
        pen.deselect();
    }
    off.copyTo(&paint);
    return true;
}

bool vlColorOpacityPicker::onMouseDown(vlEvent& event) {
    vlControl::onMouseDown(event);
    notifyParent(1, kEventOther);
    // The part is chosen once for each press and kept until release, so a drag that leaves its
    // strip goes on moving that strip's value.
    dragPart_ = kNoPart;
    auto inside = [&](const vlRect& r) {
        const int x = event.point.x(), y = event.point.y();
        return x >= r.left() && x < r.right() && y >= r.top() && y < r.bottom();
    };
    // A press on an inactive part picks nothing; the part has to be made active by setFromColor()
    // or setOpacity() first.
    if (colorActive_) {
        if (inside(hueHitRect_)) {
            dragPart_ = kHuePart;
        } else if (inside(svHitRect_)) {
            dragPart_ = kSquarePart;
        }
    }
    if (opacityActive_ && inside(opacityHitRect_)) dragPart_ = kOpacityPart;
    // Treats the press as a first move, so the value jumps to the pressed point at once.
    onMouseMove(event);
    return true;
}

bool vlColorOpacityPicker::onMouseMove(vlEvent& event) {
    vlControl::onMouseMove(event);
    const int px = event.point.x(), py = event.point.y();
    const bool overSquare = px >= svHitRect_.left() && px < svHitRect_.right() &&
                            py >= svHitRect_.top() && py < svHitRect_.bottom();
    // The cross stays during a drag of the square even outside it, but does not appear when a
    // strip's drag passes over the square.
    const bool crosshair =
        colorActive_ && (dragPart_ == kSquarePart || (dragPart_ == kNoPart && overSquare));
    setCursorById(crosshair ? 218 : -1);
    // Without a press a move only changes the cursor.
    if (!isPressed()) return true;
    auto fraction = [](int v, int from, int length) {
        // Dividing by length - 1 lets the last pixel reach 1: for a strip at 8 to 208, pixel 207
        // gives 199 / 199. Positions beyond either end are clamped.
        return clamp01(static_cast<double>(v - from) / (length - 1));
    };
    switch (dragPart_) {
        case kHuePart:
            hue_ = fraction(px, hueRect_.left(), hueRect_.width());
            // Dropped here because hue_ already holds the new value: setFromColor() compares
            // against it and could find no change, leaving the square in the old hue.
            svPicture_.reset();
            // At this report color() already gives the new colour while the number fields still
            // show the old one; the report at the end comes after both agree.
            notifyParent(2, kEventOther);
            setFromColor(color(), true, false);
            break;
        case kSquarePart:
            saturation_ = fraction(px, svRect_.left(), svRect_.width());
            darkness_ = fraction(py, svRect_.top(), svRect_.height());
            notifyParent(2, kEventOther);
            setFromColor(color(), false, true);
            break;
        case kOpacityPart:
            transparency_ = fraction(py, opacityRect_.top(), opacityRect_.height());
            notifyParent(2, kEventOther);
            setOpacity(1 - transparency_);
            break;
        default:
            break;
    }
    // Also sent when the press hit no part, as long as the button is held.
    notifyParent(0, kEventOther);
    return true;
}

bool vlColorOpacityPicker::onMouseUp(vlEvent& event) {
    // The base's own click report is held back, so that the report below is the one for this
    // release.
    setSuppressClick(true);
    vlControl::onMouseUp(event);
    setSuppressClick(false);
    notifyParent(0, kEventOther);
    setCursorById(-1);
    dragPart_ = kNoPart;
    if (vlWindow* p = parent()) takeFocus(p);
    return true;
}

bool vlColorOpacityPicker::onCommand(vlEvent& event) {
    if (event.id == 0) return false;
    // An announced change is only passed on. The fields are not read yet, since that would rewrite
    // them.
    if (event.value == kChangeBegins) {
        notifyParent(kChangeBegins, kEventOther);
        return true;
    }
    // The dropper's colour is in the swatch: reading the fields back first would put the
    // shown colour over the picked one.
    if (event.id != kDropperId && colorActive_) {
        vlColor c(0, 0, 0, vlColor::kModelRGB);
        // Each number is limited to 0 to 255 before widening, so a typed 300 counts as 255 and
        // setFromColor() shows it that way. Hue uses the same scale in the other mode.
        const uint16_t a = typedChannel(fields_[0]->intValue());
        const uint16_t b = typedChannel(fields_[1]->intValue());
        const uint16_t d = typedChannel(fields_[2]->intValue());
        if (fieldMode_ == 0) {
            c.setRGB(a, b, d);
        } else {
            c.setHSV(a, b, d);
        }
        // Arrow commands pass through here too, so a number typed but not yet reported is taken
        // over before it is stepped.
        setFromColor(c, true, true);
    } else if (event.id != kDropperId) {
        for (auto& f : fields_)
            f->setText("");
    }
    // Tested after the colour was handled: setFromColor() makes opacity inactive, so one command
    // never updates both parts.
    if (event.id != kDropperId && opacityActive_) {
        setOpacity(opacityField_->intValue() / 255.0);
    } else if (event.id != kDropperId && hasOpacity()) {
        opacityField_->setText("");
    }
    vlWindow* p = parent();
    auto request = [&](int channel, double amount) {
        // Channel and amount must be set before the command is sent, because the parent reads them
        // while handling it. Shift turns a step of 1 into 10.
        stepChannel_ = channel;
        stepAmount_ = event.shift || isShiftDown() ? amount * 10 : amount;
        if (p) p->sendCommand(reportId_, 0, kEventOther);
        refresh();
    };
    switch (event.id) {
        case kDropperId:
            if (colorActive_) {
                // Takes over the picked colour, which also fills the fields; with the colour
                // inactive the pick is ignored.
                setFromColor(swatch_->color(), true, true);
                if (p) p->sendCommand(reportId_, 0, kEventOther);
                notifyParent(0, kEventOther);
                refresh();
            }
            break;
        case 3:
        case 6:
        case 9:
            // The division gives the channel: id 6 is 2 with red, green and blue, and 2 + 3 = 5
            // with hue, saturation and value. The down arrow, id 7, gives the same channel.
            request(event.id / 3 + (fieldMode_ == 1 ? 3 : 0), 1);
            break;
        case 4:
        case 7:
        case 10:
            request(event.id / 3 + (fieldMode_ == 1 ? 3 : 0), -1);
            break;
        case 12:
            // Opacity is channel 7 in both field modes.
            request(7, 1);
            break;
        case 13:
            request(7, -1);
            break;
        default:
            // Zero marks a plain edit. A parent that carries out a step by sending the field's
            // command back also ends up here, which clears the finished step.
            stepChannel_ = 0;
            notifyParent(0, kEventOther);
            refresh();
            if (event.value == vlEditField::kTabbed) {
                const int n = event.id == 2 ? 0 : event.id == 5 ? 1 : event.id == 8 ? 2 : -1;
                // Tab goes round the three colour fields: from the third, (2 + 1) % 3 leads to the
                // first, and with Shift the first leads to (0 + 2) % 3, the third. Other ids give
                // -1 and leave the focus alone.
                if (n >= 0) fields_[static_cast<size_t>((n + (event.shift ? 2 : 1)) % 3)]->focus();
            }
            break;
    }
    return true;
}
