#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/dialogs/lumi_dialog.h"

class vlButton;
class vlSlider;

// The program's one way of asking for a name: the one-line prompt with OK and Cancel, centred over
// the owner's client area (null: the screen), the default text shown whole and selected. True with
// the answer when OK was pressed on a non-empty text; false (the answer untouched) on Cancel, on
// an emptied field, or when no prompt could be shown. An answer keeps at most 255 bytes, cut on a
// character boundary. `unused` is kept for the askers that pass -1 or 40.
bool askTextInput(vlWindow* owner, const char* title, const char* prompt, int unused,
                  const std::string& defaultText, std::string& answer);
// The same for a number: the value as "%g" (or "%d") is the default text; on true `out` is the
// answer read leniently (leading blanks skipped, the longest prefix that reads as a number, 0
// when there is none); on false `out` is the value given.
bool askDoubleInput(vlWindow* owner, const char* title, const char* prompt, int unused,
                    double value, double& out);
bool askIntInput(vlWindow* owner, const char* title, const char* prompt, int unused, int value,
                 int& out);

// The lenient readings of the numeric prompts.
double lenientDouble(const std::string& text);
int lenientInt(const std::string& text);

// A labelled slider with its number field, Cancel and OK (the shader blocks' "Shader Blur"). The
// opener sets the slider's value, runs the dialog and, when it was accepted, reads the value back;
// the slider's own reports change nothing until OK.
class LumiValueDialog : public LumiDialog {
  public:
    static constexpr int32_t kSliderId = 3;
    static constexpr int32_t kOkId = 4;
    static constexpr int32_t kCancelId = 5;
    static constexpr int kWidth = 150;
    static constexpr int kHeight = 82;

    LumiValueDialog(const vlRect& bounds, vlWindow* parent, const char* title, const char* label,
                    double minimum, double maximum);
    ~LumiValueDialog() override;

    vlSlider* slider() const { return slider_.get(); }
    vlButton* okButton() const { return okButton_.get(); }
    vlButton* cancelButton() const { return cancelButton_.get(); }

    std::string className() const override { return "LumiValueDialog"; }
    bool onCommand(vlEvent& event) override;
    bool onKeyDown(vlEvent& event) override;
    // Focus going elsewhere leaves the dialog as it is.
    void onKillFocus() override {}

  protected:
    int32_t closeCommandId() const override { return kCancelId; }

  private:
    std::unique_ptr<vlSlider> slider_;
    std::unique_ptr<vlButton> okButton_;
    std::unique_ptr<vlButton> cancelButton_;
};
