#include "app/dialogs/unattended_answers.h"

#include <cstdio>
#include <string>

namespace unattended_answers_detail {

// The dialog's texts keep the program's '\r' line starts: one line each on standard error.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

}  // namespace unattended_answers_detail

void StandardErrorAnswers::dialogShown(vlModalDialog& dialog) {
    using unattended_answers_detail::oneLine;
    // Item 11 is the message of every toolkit dialog that asks something.
    std::fprintf(stderr, "facetforge: %s: %s (not answered: nobody is watching this run)\n",
                 dialog.title(), oneLine(dialog.itemText(11)).c_str());
    dialog.end(kAlertCancel);
}

void StandardErrorAnswers::showAlert(const char* text, vlWindow*) {
    using unattended_answers_detail::oneLine;
    std::fprintf(stderr, "facetforge: %s\n", oneLine(text != nullptr ? text : "").c_str());
    std::fflush(stderr);
}
