#pragma once

#include <cstdint>
#include <memory>

#include "app/dialogs/lumi_dialog.h"

class vlButton;
class vlCaption;
class vlEditField;

// What the lens dialog edits; its opener owns it.
struct LumiLensRequest {
    // Millimetres: the current length on entry, the typed one on return.
    int32_t focalLength = 50;
    // Set when the dialog ended on an accepted length.
    bool accepted = false;
};

// Asks for a camera's focal length in whole millimetres, 2 to 10000. OK with any other number
// keeps the dialog open without a word; Cancel (or the close button) leaves `accepted` false.
class LumiLensDialog : public LumiDialog {
  public:
    static constexpr int32_t kOkId = 1;
    static constexpr int32_t kCancelId = 2;
    static constexpr int32_t kFieldId = 3;
    static constexpr int32_t kShortest = 2;
    static constexpr int32_t kLongest = 10000;

    LumiLensDialog(const vlRect& bounds, const char* title, LumiLensRequest* request);
    ~LumiLensDialog() override;

    vlEditField* lengthField() const { return lengthField_.get(); }
    vlButton* okButton() const { return okButton_.get(); }
    vlButton* cancelButton() const { return cancelButton_.get(); }

    std::string className() const override { return "LumiLensDialog"; }
    bool onCommand(vlEvent& event) override;
    bool onKeyDown(vlEvent& event) override;

  private:
    std::unique_ptr<vlButton> okButton_;
    std::unique_ptr<vlButton> cancelButton_;
    std::unique_ptr<vlEditField> lengthField_;
    std::unique_ptr<vlCaption> caption_;
    LumiLensRequest* request_ = nullptr;
};

// The opener of the views' "Other..." lens item: the dialog at 190 x 115 with the current length
// (truncated); true with the new length in `length` when it was accepted.
bool askFocalLength(double current, int32_t& length);

// The built-in help page with "Close" and "Online Docs"; a click on the page closes it too.
class LumiHelpDialog : public LumiDialog {
  public:
    static constexpr int32_t kCloseId = 1;
    static constexpr int32_t kDocsId = 2;
    static constexpr int kHelpPage = 20831;
    static constexpr int kWidth = 795;
    static constexpr int kHeight = 720;

    LumiHelpDialog(const vlRect& bounds, const char* title, int pictureId);
    ~LumiHelpDialog() override;

    vlButton* closeButton() const { return closeButton_.get(); }
    vlButton* docsButton() const { return docsButton_.get(); }

    std::string className() const override { return "LumiHelpDialog"; }
    bool onCommand(vlEvent& event) override;
    bool draw(vlEvent& event) override;
    bool onMouseUp(vlEvent& event) override;

  protected:
    int32_t closeCommandId() const override { return kCloseId; }

  private:
    std::unique_ptr<vlButton> closeButton_;
    std::unique_ptr<vlButton> docsButton_;
    int pictureId_ = 0;
};

// The application's Help: "<product> Help" at 795 x 720 over the help page, run modally; false
// when the window could not be made (nothing was shown).
bool showHelpWindow(const char* productName);
