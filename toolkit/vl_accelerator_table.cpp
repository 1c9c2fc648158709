#include "toolkit/vl_accelerator_table.h"

#include "platform/window/native_window.h"

vlAcceleratorTable::vlAcceleratorTable(std::vector<vlAccelerator> entries)
    : entries_(std::move(entries)) {}

int32_t vlAcceleratorTable::commandFor(uint32_t key, uint32_t modifiers) const {
    const bool control = (modifiers & plat::mod::kControl) != 0;
    const bool shift = (modifiers & plat::mod::kShift) != 0;
    const bool alt = (modifiers & plat::mod::kAlt) != 0;
    for (const vlAccelerator& a : entries_) {
        if (a.key == key && a.control == control && a.shift == shift && a.alt == alt)
            return a.command;
    }
    return -1;
}

bool vlAcceleratorTable::translate(const plat::Message& m, plat::Window frame) const {
    namespace msg = plat::msg;
    if (frame == nullptr) return false;
    if (m.message == msg::kKeyDown || m.message == msg::kSysKeyDown) {
        const int32_t command = commandFor(static_cast<uint32_t>(m.wParam), m.modifiers);
        if (command < 0) return false;
        // The key's typed control code is queued behind it. A command that runs a dialog pumps
        // the queue in its own loop, where nothing translates: that code would reach the focused
        // window as a key and run the shortcut a second time. It goes with its shortcut now.
        const uint64_t letter = m.wParam - plat::key::kLetterA + 1;
        if ((m.modifiers & plat::mod::kControl) && m.wParam >= plat::key::kLetterA &&
            m.wParam < plat::key::kLetterA + 26) {
            plat::Message typed;
            if (plat::peekMessage(&typed, false, msg::kChar, msg::kChar) &&
                typed.window == m.window && typed.wParam == letter)
                plat::peekMessage(&typed, true, msg::kChar, msg::kChar);
        }
        // A command from a shortcut carries the notification code 1 in the high word.
        plat::sendMessage(frame, msg::kCommand, (uint64_t{1} << 16) | uint64_t(command & 0xFFFF),
                          0);
        return true;
    }
    // Control with a letter also types that letter's control code: it goes with its shortcut.
    if (m.message == msg::kChar && (m.modifiers & plat::mod::kControl) && m.wParam >= 1 &&
        m.wParam <= 26) {
        return commandFor(plat::key::kLetterA + static_cast<uint32_t>(m.wParam) - 1, m.modifiers) >=
               0;
    }
    return false;
}
