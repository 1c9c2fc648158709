/*
 * Puts the transform dialog and the slider dialog behind two small editor interfaces, so that an
 * opener can fill an editor, run it and read the result without touching the dialog classes. The
 * factory methods at the end return editors the caller owns, and each editor holds its dialog as a
 * member, so both live and die together. While the slider dialog is open it also sends commands to
 * a target window, which lets the opener follow the value before the run ends. A separate method
 * asks for a single number through a prompt.
 */
#include "app/dialogs/lumi_channel_dialogs.h"

#include <string>

#include "app/dialogs/lumi_prompts.h"
#include "app/dialogs/lumi_transform_dialog.h"
#include "scene/node_transform.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_event.h"

namespace lumi_channel_dialogs_detail {

// A shader block's texture placement: no Z rows, headings instead of check boxes, percent.
class TransformEditor final : public LumiTransformEditor {
  public:
    TransformEditor(const vlRect& bounds, const char* title, vlWindow* target, int32_t commandId)
        : dialog_(bounds, title, false, false, target, commandId, true) {}

    void setup(const NodeTransform& transform) override {
        dialog_.setValues(transform, true, true, true);
    }
    // The block gives and takes reciprocal scales itself, so the dialog reads them as shown.
    void applyTo(NodeTransform& transform) const override {
        // The dialog writes into a scratch transform, and then just translation, rotation and
        // scale are set on the caller's one. The three flags are there because the dialog's call
        // needs them; their values are not used, as this form has no check boxes to switch a part
        // off.
        NodeTransform typed;
        bool translateOn = false;
        bool rotateOn = false;
        bool scaleOn = false;
        dialog_.applyTo(typed, translateOn, rotateOn, scaleOn, false);
        const Vector3 t = typed.translate();
        const Vector3 r = typed.rotate();
        const Vector3 s = typed.scale();
        transform.setTranslate(t.x, t.y, t.z);
        transform.setRotate(r.x, r.y, r.z);
        transform.setScale(s.x, s.y, s.z);
    }
    bool autoApply() const override { return dialog_.autoApply(); }
    void setAutoApply(bool on) override { dialog_.setAutoApply(on); }
    bool run() override { return dialog_.runModal(); }
    void position(int* x, int* y) const override { dialog_.screenPosition(x, y); }

  private:
    LumiTransformDialog dialog_;
};

// The value dialog that tells its opener of every move of the slider, so that the opener shows
// the value live (and puts its own back on Cancel).
class LiveValueDialog final : public LumiValueDialog {
  public:
    LiveValueDialog(const vlRect& bounds, vlWindow* owner, const char* title, const char* label,
                    double minimum, double maximum, vlWindow* target, int32_t commandId)
        : LumiValueDialog(bounds, owner, title, label, minimum, maximum),
          target_(target),
          commandId_(commandId) {}

    bool onCommand(vlEvent& event) override {
        // Tells the target first, then lets the base class handle the event as usual; leaving out
        // that second step would cut the slider off from the dialog's own handling. Without a
        // target the dialog works as a plain value dialog.
        if (event.id == kSliderId && target_ != nullptr)
            target_->sendCommand(commandId_, 0, kEventOther);
        return LumiValueDialog::onCommand(event);
    }

  private:
    // Not owned: the target must outlive the dialog, or a slider move would reach a dead window.
    vlWindow* target_;
    int32_t commandId_;
};

// The number lives in the dialog's slider and nowhere else: setValue writes it there and value
// reads it back, also while the dialog runs. No earlier value is kept, so an opener that may have
// to restore one must save it before the run.
class ValueEditor final : public LumiValueEditor {
  public:
    ValueEditor(const vlRect& bounds, vlWindow* owner, const char* title, const char* label,
                double minimum, double maximum, vlWindow* target, int32_t commandId)
        : dialog_(bounds, owner, title, label, minimum, maximum, target, commandId) {
        // Done in the body because the dialog must be fully built before it can be placed.
        placeRememberedDialog(dialog_, bounds);
    }

    void setValue(double value) override { dialog_.slider()->setCurrentValue(value); }
    double value() const override { return dialog_.slider()->currentValue(); }
    bool run() override { return dialog_.runModal(); }
    void position(int* x, int* y) const override { dialog_.screenPosition(x, y); }

  private:
    LiveValueDialog dialog_;
};

}  // namespace lumi_channel_dialogs_detail

std::unique_ptr<LumiTransformEditor> LumiChannelDialogs::makeTransformDialog(const vlRect& bounds,
                                                                             const char* title,
                                                                             vlWindow* target,
                                                                             int32_t commandId) {
    return std::make_unique<lumi_channel_dialogs_detail::TransformEditor>(bounds, title, target,
                                                                          commandId);
}

std::unique_ptr<LumiValueEditor> LumiChannelDialogs::makeValueDialog(
    const vlRect& bounds, vlWindow* owner, const char* title, const char* label, double minimum,
    double maximum, vlWindow* target, int32_t commandId) {
    return std::make_unique<lumi_channel_dialogs_detail::ValueEditor>(
        bounds, owner, title, label, minimum, maximum, target, commandId);
}

// The prompt serves as the window title too, less one trailing colon: "Angle:" gives the title
// "Angle" and keeps "Angle:" as the prompt. A null prompt leaves both empty.
bool LumiChannelDialogs::askNumber(vlWindow* owner, const char* prompt, double defaultValue,
                                   double* answer) {
    std::string title = prompt != nullptr ? prompt : "";
    if (!title.empty() && title.back() == ':') title.pop_back();
    double out = defaultValue;
    const bool ok = askDoubleInput(owner, title.c_str(), prompt != nullptr ? prompt : "", -1,
                                   defaultValue, out);
    // Written whether or not the prompt was confirmed, so callers must go by the returned flag.
    // out starts as defaultValue, which is what they get if the prompt leaves it untouched; a null
    // answer drops the number.
    if (answer != nullptr) *answer = out;
    return ok;
}
