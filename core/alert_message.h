#pragma once

class vlWindow;

// The program's modal notice ("Attention !" with an OK button). The window toolkit installs the
// handler that shows it; until then the text goes to standard error, each '\r' as a line break.
// While an alert is showing, a further alert shows nothing and returns at once.
using AlertMessageHandler = void (*)(const char* text, vlWindow* owner);

void alertMessage(const char* text, vlWindow* owner = nullptr);
// Installs the toolkit's handler; null goes back to standard error.
void setAlertMessageHandler(AlertMessageHandler handler);
