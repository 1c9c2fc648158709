#pragma once

// A command stream over a text in memory, for writing the pose and launch records and reading them
// back.

#include <string>
#include <utility>

#include "core/command_io.h"

namespace anim_record_io {

class RecordTextIO : public CommandIO {
  public:
    explicit RecordTextIO(std::string input = {})
        : CommandIO(nullptr, false), in_(std::move(input)) {}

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

// The record's lines as writeCommands writes them (no begin/end lines).
template <class T>
std::string recordLines(T& record) {
    RecordTextIO io;
    record.writeCommands(&io);
    return io.text;
}

// Reads the lines as the body of the record's block ("end <class>" appended).
template <class T>
int readRecord(T& record, const std::string& lines) {
    RecordTextIO io(lines + "end " + record.className() + "\n");
    return io.loadObject(&record);
}

}  // namespace anim_record_io
