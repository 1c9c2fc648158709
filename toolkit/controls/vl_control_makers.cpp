/*
 * Builds ready-configured controls from a corner point, a size and a few options, filling in the
 * remaining constructor flags. Except for the cap-ed, which receives its coordinates directly,
 * each maker turns point and size into a rectangle through one helper before calling new. Initial
 * text and check marks are applied to the finished control. No state is kept between calls, and
 * the returned raw pointer is the only one held here.
 */
#include "toolkit/controls/vl_control_makers.h"

#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_cap_ed.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_direction_knob.h"
#include "toolkit/controls/vl_divider.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_fill.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/controls/vl_picture_frame.h"
#include "toolkit/controls/vl_slider.h"

namespace {

// vlRect takes edges rather than a size, so at(10, 20, 100, 16) yields left 10, top 20, right 110,
// bottom 36.
vlRect at(int x, int y, int width, int height) {
    return vlRect(x, y, x + width, y + height);
}

}  // namespace

// 26214 is 102 * 257, the 8-bit grey 102 spread over 16 bits. Dividers and fills both take it from
// here, so a change shows in both.
vlColor paneLineColor() {
    return vlColor(26214, 26214, 26214, vlColor::kModelRGB);
}

vlPictureFrame* makePictureFrame(vlWindow* parent, int x, int y, int width, int height,
                                 int32_t commandId) {
    return new vlPictureFrame(at(x, y, width, height), parent, commandId);
}

vlPictureButton* makePictureButton(vlWindow* parent, int x, int y, int width, int height,
                                   int32_t commandId) {
    return new vlPictureButton(at(x, y, width, height), parent, commandId, 0, 0, 0, 0, 0);
}

vlCaption* makeLabel(vlWindow* parent, int x, int y, int width, const char* text) {
    return new vlCaption(at(x, y, width, 15), parent, text, 0, 5, nullptr, false, 0, 0, nullptr, 0);
}

vlCaption* makeCaption(vlWindow* parent, int x, int y, int width, int height, const char* text) {
    return new vlCaption(at(x, y, width, height), parent, text, 0, 1, nullptr, false, 5, 5, nullptr,
                         0);
}

vlEditField* makeEditField(vlWindow* parent, int x, int y, int width, int32_t commandId,
                           const char* text, bool numericOnly, int height) {
    // Only 0 selects the default height of 16; other values pass through unchecked.
    auto* f = new vlEditField(at(x, y, width, height == 0 ? 16 : height), parent, commandId,
                              numericOnly, false, false, false, false, false, false, false, false);
    // A null text leaves the field as constructed, while an empty string still reaches setText.
    if (text) f->setText(text);
    return f;
}

vlMenu* makeMenu(vlWindow* parent, int x, int y, int width, int32_t commandId) {
    return new vlMenu(at(x, y, width, 16), parent, commandId, false, false, false, nullptr, true);
}

vlSlider* makeSlider(vlWindow* parent, int x, int y, int width, int32_t commandId, const char* name,
                     double minimum, double maximum, double value, double decimals,
                     bool wideField) {
    // The cast drops the fraction, so 2.9 decimals become 2. The value is passed on without being
    // compared with minimum and maximum.
    return new vlSlider(name, at(x, y, width, 28), parent, commandId, minimum, maximum, value,
                        static_cast<int>(decimals), 1, true, false, 0.0, false, false, 0, false,
                        wideField);
}

vlCheckbox* makeCheckbox(vlWindow* parent, int x, int y, int textWidth, int32_t commandId,
                         const char* text, bool startChecked) {
    // The box is 20 pixels wider than the text: a textWidth of 80 gives a control 100 wide.
    auto* c = new vlCheckbox(at(x, y, textWidth + 20, 16), parent, text, commandId, true, false,
                             nullptr, false);
    if (startChecked) c->check();
    return c;
}

vlCheckbox* makeTallCheckbox(vlWindow* parent, int x, int y, int textWidth, int32_t commandId,
                             const char* text, bool startChecked) {
    // Same arguments as makeCheckbox apart from the height, so a change to the flags there usually
    // belongs here too.
    auto* c = new vlCheckbox(at(x, y, textWidth + 20, 32), parent, text, commandId, true, false,
                             nullptr, false);
    if (startChecked) c->check();
    return c;
}

vlButton* makeButton(vlWindow* parent, int x, int y, int width, int32_t commandId,
                     const char* label) {
    return new vlButton(at(x, y, width, 16), parent, label, commandId, false, nullptr);
}

vlDivider* makeVerticalDivider(vlWindow* parent, int x, int y, int height) {
    // Both divider makers pass the same flags; only the rectangle tells them apart, 2 wide here
    // and 2 high in the horizontal one.
    return new vlDivider(at(x, y, 2, height), parent, paneLineColor(), true);
}

vlDivider* makeHorizontalDivider(vlWindow* parent, int x, int y, int width) {
    return new vlDivider(at(x, y, width, 2), parent, paneLineColor(), true);
}

vlCapEd* makeCapEd(vlWindow* parent, int x, int y, int captionWidth, int fieldWidth,
                   int32_t commandId, const char* captionText, double value, double step,
                   double bigStep) {
    // The constructor wants fieldWidth after bigStep, unlike this function's own order. The
    // numeric types convert silently, so a swapped argument would still compile.
    return new vlCapEd(parent, commandId, captionText, false, x, y, captionWidth, value, step,
                       bigStep, fieldWidth, true);
}

vlDirectionKnob* makeKnob(vlWindow* parent, int x, int y, int32_t commandId, const char* name,
                          double angle, double secondAngle, bool twoHandles) {
    return new vlDirectionKnob(name, at(x, y, 135, 40), parent, commandId, angle, secondAngle,
                               twoHandles, true, true);
}

vlFill* makeFill(vlWindow* parent, int x, int y, int width, int height) {
    return new vlFill(at(x, y, width, height), parent, paneLineColor(), true);
}
