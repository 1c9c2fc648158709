#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The program's icon, one PNG per size (app/shell/icons, drawn by tools/make_program_icon.py and
// embedded by the build).
struct ProgramIconPng {
    int size;  // pixels a side
    const uint8_t* bytes;
    size_t byteCount;
};
// Every size, smallest first.
std::span<const ProgramIconPng> programIconPngs();

// Gives every window of the program the icon's sizes up to 64 pixels (what title bars, task
// lists and window switchers show); false when a picture does not decode.
bool showProgramIcon();
