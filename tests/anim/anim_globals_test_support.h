#pragma once

// Stream helpers for the tests of the animation settings records: a record's lines written to a
// text as a file would hold them, and a record's lines (the text after its "begin" line) read
// back into it.

#include <string>
#include <utility>

#include "core/command_enabler.h"
#include "core/command_io.h"

namespace anim_test_io {

// A command stream over a text in memory, with the file stream's line rules.
class TextStream : public CommandIO {
  public:
    explicit TextStream(std::string input = {})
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

// The record's lines as its writeCommands writes them at the top level (no begin/end lines).
inline std::string linesOf(CommandEnabler& record) {
    TextStream io;
    record.writeCommands(&io);
    return io.text;
}

// Loads lines (ending with the record's "end" line) into the record: the load loop's result.
inline int loadLines(CommandEnabler& record, const std::string& lines) {
    TextStream io(lines);
    return io.loadObject(&record);
}

// The record's lines with its "end" line, ready for loadLines.
inline std::string blockBody(CommandEnabler& record) {
    return linesOf(record) + "end " + record.className() + "\n";
}

// The record's whole block, begin and end lines included.
inline std::string blockText(CommandEnabler& record) {
    TextStream io;
    record.writeObject(&io);
    return io.text;
}

}  // namespace anim_test_io
