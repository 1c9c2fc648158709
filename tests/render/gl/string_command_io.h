#pragma once

#include <string>

#include "core/command_io.h"

// A command stream over a string, for tests: writes collect the lines, reads take tokens from the
// text set with setInput.
class StringCommandIO : public CommandIO {
  public:
    StringCommandIO() : CommandIO(nullptr, false) {}

    void setInput(std::string text) {
        input_ = std::move(text);
        pos_ = 0;
    }
    const std::string& output() const { return output_; }

    int writeLine() override {
        output_.append(lineText());
        return 0;
    }
    int writeBytes(const void*, int) override { return -1; }
    int bytePosition() override { return static_cast<int>(pos_); }
    bool hasMore() override { return pos_ < input_.size(); }
    int readTokenText(std::string& out) override {
        return scanLineToken(input_.data(), input_.size(), pos_, out) ? 0 : -3;
    }
    int readBytes(void*, int) override { return -1; }

  private:
    std::string input_;
    size_t pos_ = 0;
    std::string output_;
};
