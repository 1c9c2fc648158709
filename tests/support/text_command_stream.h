#pragma once

// A command stream over a text in memory with the file stream's line rules, for tests that write
// a record's lines and read them back.

#include <string>
#include <utility>

#include "core/command_io.h"

namespace text_command_stream {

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

// Reads the lines into the object as the body of its block ("end <class>" appended, or "end"
// and the given name), returning the load result.
template <class T>
int readInto(T& object, const std::string& lines, const char* end = nullptr) {
    TextIO io(lines + "end " + (end != nullptr ? end : object.className()) + "\n");
    return io.loadObject(&object);
}

// Loads lines that end with the object's own "end" line: the load loop's result.
template <class T>
int loadLines(T& object, const std::string& lines) {
    TextIO io(lines);
    return io.loadObject(&object);
}

// The object's whole block, begin and end lines included.
template <class T>
std::string blockText(T& object) {
    TextIO io;
    object.writeObject(&io);
    return io.text;
}

}  // namespace text_command_stream
