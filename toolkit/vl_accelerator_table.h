#pragma once

#include <cstdint>
#include <vector>

#include "platform/window/message.h"

// One keyboard shortcut: a key number (plat::key) with the modifiers that must be down, exactly,
// and the command it sends.
struct vlAccelerator {
    uint32_t key = 0;
    bool control = false;
    bool shift = false;
    bool alt = false;
    int32_t command = 0;
};

// The application's shortcuts, translated by the main loop before a key reaches the focused
// window: a matching key-down becomes a command event of the frame window, and the key's typed
// character never arrives.
class vlAcceleratorTable {
  public:
    explicit vlAcceleratorTable(std::vector<vlAccelerator> entries);

    // The command of a key with the modifiers (plat::mod bits); -1 for none.
    int32_t commandFor(uint32_t key, uint32_t modifiers) const;
    // Sends the command of a matching key-down to the frame window, and answers true for it and
    // for the Control character of a matching key, which the loop then drops.
    bool translate(const plat::Message& message, plat::Window frame) const;

  private:
    std::vector<vlAccelerator> entries_;
};
