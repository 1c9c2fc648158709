#pragma once

class vlWindow;

// The program's modal notice ("Attention !" with an OK button). The window toolkit registers the
// presenter that shows it at start-up; until then the text goes to standard error, each '\r' as
// a line break. While an alert is showing, a further alert shows nothing and returns at once.
class AlertPresenter {
  public:
    virtual ~AlertPresenter() = default;
    virtual void showAlert(const char* text, vlWindow* owner) = 0;

  protected:
    AlertPresenter() = default;
    AlertPresenter(const AlertPresenter&) = default;
    AlertPresenter& operator=(const AlertPresenter&) = default;
};

void alertMessage(const char* text, vlWindow* owner = nullptr);

// The registered presenter; null puts the notices back on standard error.
AlertPresenter* alertPresenter();
void setAlertPresenter(AlertPresenter* presenter);

// The tests' seam: a function that sees every notice ahead of the registered presenter, so a test
// can read what the user would be told. Null removes it and the presenter shows them again.
using AlertMessageHandler = void (*)(const char* text, vlWindow* owner);
void setAlertMessageHandler(AlertMessageHandler handler);
