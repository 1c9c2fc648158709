#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "app/dialogs/lumi_dialog.h"

class NodeTransform;
class vlButton;
class vlCapEd;
class vlCaption;
class vlCheckbox;
class vlEditField;
class vlFill;
class vlPictureButton;

// "Transform": a translation, a rotation and a scale typed as numbers. The opener fills it from a
// transform with setValues, runs it and reads the typed values back with applyTo; the dialog
// itself changes nothing in the scene. Scales show in percent; with percentTranslate the
// translation does too, its sign inverted (a texture offset moves the picture the other way).
// With a receiver window, "Apply" and every edit while "Auto Apply" is checked send the receiver
// its command so that it can read the values at once.
class LumiTransformDialog : public LumiDialog {
  public:
    static constexpr int32_t kOkId = 1;
    static constexpr int32_t kCancelId = 2;
    static constexpr int32_t kApplyId = 3;
    static constexpr int32_t kAutoApplyId = 4;
    static constexpr int32_t kTranslateBoxId = 5;
    static constexpr int32_t kTranslateXId = 6;  // Y 7, Z 8
    static constexpr int32_t kTranslateResetId = 9;
    static constexpr int32_t kRotateBoxId = 10;
    static constexpr int32_t kRotateXId = 11;  // Y 12, Z 13 (the 2D layout's one field)
    static constexpr int32_t kRotateResetId = 14;
    static constexpr int32_t kLockId = 15;
    static constexpr int32_t kScaleBoxId = 16;
    static constexpr int32_t kScaleXId = 17;  // Y 18, Z 19
    static constexpr int32_t kScaleResetId = 20;

    // bounds: where the dialog goes (left and top -10000: where the toolkit puts a new dialog)
    // and its client size. Without a receiver there is neither "Apply" nor "Auto Apply".
    LumiTransformDialog(const vlRect& bounds, const char* title, bool showZ, bool useCheckBoxes,
                        vlWindow* receiverWindow, int32_t receiverCommand, bool percentTranslate);
    ~LumiTransformDialog() override;

    // Shows the transform and which parts are on; the focus goes to the first part that is on.
    void setValues(const NodeTransform& transform, bool translateOn, bool rotateOn, bool scaleOn);
    // The typed values as a new transform (orders "trs" and "xyz") and which parts are checked
    // (every part without a box is on). invertScale gives the reciprocal of each factor that is
    // not 0.
    void applyTo(NodeTransform& result, bool& translateOn, bool& rotateOn, bool& scaleOn,
                 bool invertScale) const;
    bool autoApply() const;
    void setAutoApply(bool on);

    // The proportional-scale lock, shared by every opening for the length of the program run.
    static bool scaleLocked();
    static void setScaleLocked(bool on);

    // Controls by command id, none where the layout has no such control.
    vlEditField* field(int32_t id) const;
    vlCheckbox* checkBox(int32_t id) const;
    vlButton* button(int32_t id) const;
    vlPictureButton* lockButton() const { return lock_.get(); }
    vlCaption* heading(int part) const { return headings_[part].get(); }

    std::string className() const override { return "LumiTransformDialog"; }
    bool onCommand(vlEvent& event) override;
    bool onKeyDown(vlEvent& event) override;
    void resetFields() override;

  private:
    void buildPart(int part, int left, int headerWidth, int fieldWidth, int dividerStep);
    void buildButtons(int width, int height);
    vlCapEd* capEd(int32_t id) const;
    void showValue(int32_t id, double value);
    void resetPart(int32_t firstId, double value);
    void updateProportionalScale(int32_t id, int32_t value);
    void notifyReceiver();

    bool showZ_ = false;
    bool percentTranslate_ = false;
    vlWindow* receiverWindow_ = nullptr;
    int32_t receiverCommand_ = 0;
    std::array<double, 3> currentScale_{1.0, 1.0, 1.0};
    std::array<double, 3> referenceScale_{1.0, 1.0, 1.0};

    // Fields by part (translate, rotate, scale) and axis; absent axes stay empty.
    std::array<std::array<std::unique_ptr<vlCapEd>, 3>, 3> fields_;
    std::array<std::unique_ptr<vlCheckbox>, 3> partBoxes_;
    std::array<std::unique_ptr<vlCaption>, 3> headings_;
    std::array<std::unique_ptr<vlButton>, 3> resets_;
    std::array<std::unique_ptr<vlFill>, 2> dividers_;
    std::unique_ptr<vlPictureButton> lock_;
    std::unique_ptr<vlButton> okButton_;
    std::unique_ptr<vlButton> cancelButton_;
    std::unique_ptr<vlButton> applyButton_;
    std::unique_ptr<vlCheckbox> autoApplyBox_;
};

// Where a dialog that starts at bounds.left/top goes once made: nowhere of its own for the
// -10000 that stands for "never shown".
void placeRememberedDialog(vlWindow& dialog, const vlRect& bounds);
