#pragma once

#include <array>
#include <memory>

#include "app/dialogs/lumi_dialog.h"

// The About window: the program's name, version and licence over a picture of its own, and the
// table of the libraries it links with their licences. The application shows it from its About
// command (a click anywhere in it closes it) and, in splash mode, for a moment at start-up, when
// a click ends nothing.
class LumiAboutDialog : public LumiDialog {
  public:
    static constexpr int kControlCount = 15;
    // The size the openers give: 600 x 300.
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 300;

    LumiAboutDialog(const vlRect& bounds, const char* name, bool splash);
    ~LumiAboutDialog() override;

    bool isSplash() const { return splash_; }
    // The child controls in the order they were made (fields may be empty).
    vlWindow* control(int index) const;

    std::string className() const override { return "LumiAboutDialog"; }
    bool draw(vlEvent& event) override;
    bool onMouseUp(vlEvent& event) override;

  protected:
    // The close button closes the window as a click in it does.
    int32_t closeCommandId() const override { return 0; }

  private:
    bool splash_ = false;
    std::array<std::unique_ptr<vlWindow>, kControlCount> controls_;
};

// The application's About command: the window runs modally until a click closes it; the main
// frame window then has the keyboard focus again.
void showAboutWindow();

// The start-up splash: the About window in splash mode, painted at once, shown until the steady
// clock's whole-seconds count has gone up by two (one to two seconds), then hidden and deleted.
// Window messages are handled meanwhile (a click in it ends nothing); a quit is kept for the
// main loop. secondsNow reads the clock (tests may give their own).
void showStartupSplash(int64_t (*secondsNow)() = nullptr);
