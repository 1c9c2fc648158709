// Collects the keyword lines a member writes of itself as text, for the preset files.
#pragma once

#include <string>

#include "core/command_io.h"

class PresetTextWriter : public CommandIO {
  public:
    // The root stands on the stack: its keyword lines take one leading space.
    PresetTextWriter(CommandEnabler* root, bool createMissing) : CommandIO(root, createMissing) {}
    int writeLine() override {
        text.append(static_cast<size_t>(stackDepth()), ' ');
        text += lineText();
        return 0;
    }
    int writeBytes(const void* bytes, int n) override {
        text.append(static_cast<const char*>(bytes), static_cast<size_t>(n));
        return 0;
    }
    int bytePosition() override { return 0; }
    int readTokenText(std::string&) override { return -3; }
    int readBytes(void*, int) override { return -1; }
    std::string text;
};
