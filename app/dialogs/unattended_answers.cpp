#include "app/dialogs/unattended_answers.h"

#include <cstdio>
#include <string>

#include "core/alert_message.h"
#include "toolkit/vl_alert.h"

namespace unattended_answers_detail {

// The dialog's texts keep the program's '\r' line starts: one line each on standard error.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

}  // namespace unattended_answers_detail

void answerDialogsOnStandardError() {
    using unattended_answers_detail::oneLine;
    // Notices with no dialog at all: the handler's absence sends them to standard error.
    setAlertMessageHandler(nullptr);
    setModalDialogHook([](vlModalDialog& dialog) {
        // Item 11 is the message of every toolkit dialog that asks something.
        std::fprintf(stderr, "facetforge: %s: %s (not answered: nobody is watching this run)\n",
                     dialog.title(), oneLine(dialog.itemText(11)).c_str());
        dialog.end(kAlertCancel);
    });
}
