#pragma once

namespace plat {

// The cursor the program currently asks for, as an id: kArrowCursor, or the id of one of the
// program's own cursor pictures. The window toolkit turns the id into a real cursor through the
// change handler it installs; without one the id is only recorded.
constexpr int kArrowCursor = -1;

using CursorChangeHandler = void (*)(int cursorId);

void setCurrentCursor(int cursorId);
int currentCursor();
// Installs the toolkit's handler (null removes it); it is called on every setCurrentCursor.
void setCursorChangeHandler(CursorChangeHandler handler);

// The warning sound: the installed handler (the toolkit rings the display's bell), otherwise a
// BEL on standard error when that is a terminal.
using BeepHandler = void (*)();
void beep();
void setBeepHandler(BeepHandler handler);

}  // namespace plat
