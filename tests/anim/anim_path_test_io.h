#pragma once

// A command stream over a text in memory, for writing path and smoothing blocks and reading them
// back.

#include <string>
#include <utility>

#include "core/command_io.h"

namespace anim_path_test_io {

class TextIO : public CommandIO {
  public:
    explicit TextIO(std::string input = {}) : CommandIO(nullptr, false), in_(std::move(input)) {}

    int writeLine() override {
        text.append(static_cast<size_t>(stackDepth()), ' ');
        text += lineText();
        return 0;
    }
    int writeBytes(const void* bytes, int n) override {
        text.append(static_cast<const char*>(bytes), static_cast<size_t>(n));
        return 0;
    }
    int bytePosition() override { return static_cast<int>(pos_); }
    bool hasMore() override {
        while (pos_ < in_.size() && std::string(" \t\r\n").find(in_[pos_]) != std::string::npos)
            ++pos_;
        return pos_ < in_.size();
    }
    int readTokenText(std::string& out) override {
        return scanLineToken(in_.data(), in_.size(), pos_, out) ? 0 : -3;
    }
    int readBytes(void* /*bytes*/, int /*n*/) override { return -3; }

    std::string text;

  private:
    std::string in_;
    size_t pos_ = 0;
};

// The object's lines as writeCommands writes them (no begin/end lines).
template <class T>
std::string linesOf(T& object) {
    TextIO io;
    object.writeCommands(&io);
    return io.text;
}

// Reads the lines into the object as the body of its block (`end` appended unless given), returning
// the load result.
template <class T>
int readInto(T& object, const std::string& lines, const char* end = nullptr) {
    TextIO io(lines + "end " + (end ? end : object.className()) + "\n");
    return io.loadObject(&object);
}

}  // namespace anim_path_test_io
