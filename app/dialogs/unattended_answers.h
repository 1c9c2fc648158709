#pragma once

#include "core/alert_message.h"
#include "toolkit/vl_alert.h"

// A run nobody watches (the program's --screenshot run): every notice and question is written to
// standard error, and each question is answered as if it could not be shown, which no caller takes
// for "go on". Without this a project that asks something while it opens would wait for good.
// The start-up unit's answerDialogsUnattended registers it.
class StandardErrorAnswers : public ModalDialogAnswerer, public AlertPresenter {
  public:
    void dialogShown(vlModalDialog& dialog) override;
    void showAlert(const char* text, vlWindow* owner) override;
};
