#pragma once

#include <string>
#include <string_view>

// What the program does with the path it is started on (its first argument, as the desktop or
// the user gives it): a project (".vlp", or ".vla" of the sibling animator) opens, in any case of
// the extension; anything else is refused with a message that names it.
struct CommandLineFileCheck {
    bool opens = false;
    // Empty when the file opens; otherwise the text to show the user.
    std::string message;
};

// The path is taken whole: nothing is unquoted or split, so a quoted path ends in a quote and
// is refused.
CommandLineFileCheck checkCommandLineFile(std::string_view commandLine);
