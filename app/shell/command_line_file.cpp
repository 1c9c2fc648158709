#include "app/shell/command_line_file.h"

#include <cstddef>

namespace {

// ASCII only: the extensions are plain letters, and bytes of a UTF-8 name must not fold.
bool endsWithFolded(std::string_view text, std::string_view lowerSuffix) {
    if (text.size() < lowerSuffix.size()) return false;
    const std::string_view tail = text.substr(text.size() - lowerSuffix.size());
    for (size_t i = 0; i < tail.size(); ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerSuffix[i]) return false;
    }
    return true;
}

}  // namespace

CommandLineFileCheck checkCommandLineFile(std::string_view commandLine) {
    CommandLineFileCheck check;
    if (endsWithFolded(commandLine, ".vla") || endsWithFolded(commandLine, ".vlp")) {
        check.opens = true;
        return check;
    }
    // Built by joining, not by a format: the name is the user's and is shown whole, whatever its
    // length and whatever '%' it holds.
    check.message = "\rUnable to open: ";
    check.message += commandLine;
    check.message += "\r\rTry opening the file inside of the application or importing the file. 0";
    return check;
}
