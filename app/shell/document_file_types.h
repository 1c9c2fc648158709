#pragma once

#include <span>
#include <string_view>

// The program's six document file types, which the desktop opens with the program: projects,
// the four kinds of swatch library and object files.
struct DocumentFileType {
    std::string_view extension;    // ".vlp", matched without regard to case
    std::string_view progId;       // the type's name among the program's own types
    int iconIndex;                 // the type's icon among the program's icons
    std::string_view mimeType;     // the desktop's name of the type
    std::string_view description;  // shown by file managers
};

// In the order they are registered; the project comes first.
std::span<const DocumentFileType> documentFileTypes();
