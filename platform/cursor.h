#pragma once

namespace plat {

// The cursor the program currently asks for, as an id: kArrowCursor, or the id of one of the
// program's own cursor pictures. The window toolkit registers the presenter that turns the id
// into a real pointer shape; without one the id is only recorded.
constexpr int kArrowCursor = -1;

class CursorPresenter {
  public:
    virtual ~CursorPresenter() = default;
    // Called on every setCurrentCursor with the id asked for.
    virtual void showCursor(int cursorId) = 0;

  protected:
    CursorPresenter() = default;
    CursorPresenter(const CursorPresenter&) = default;
    CursorPresenter& operator=(const CursorPresenter&) = default;
};

void setCurrentCursor(int cursorId);
int currentCursor();
CursorPresenter* cursorPresenter();
// Null leaves the ids only recorded.
void setCursorPresenter(CursorPresenter* presenter);

// The warning sound: the registered one (the toolkit rings the display's bell), otherwise a BEL
// on standard error when that is a terminal.
class WarningSound {
  public:
    virtual ~WarningSound() = default;
    virtual void beep() = 0;

  protected:
    WarningSound() = default;
    WarningSound(const WarningSound&) = default;
    WarningSound& operator=(const WarningSound&) = default;
};

void beep();
WarningSound* warningSound();
// Null goes back to the terminal's BEL.
void setWarningSound(WarningSound* sound);

}  // namespace plat
