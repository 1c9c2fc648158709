#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "core/command_io.h"

// The command stream on the standard streams: reads input line by line with the line-wise
// tokenizer, writes indented lines to the output and error lines to the error stream. Named files
// can take the streams' places.
class TerminalIO : public CommandIO {
  public:
    explicit TerminalIO(CommandEnabler* root);
    ~TerminalIO() override;

    // Reads from, or writes to, the named file instead: 0, or -1 when it cannot be opened.
    int openInput(const char* path);
    int openOutput(const char* path);
    int openError(const char* path);

    int writeLine() override;
    int writeBytes(const void* bytes, int n) override;
    int writeErrorLine() override;
    bool hasMore() override;
    // The position within the current line.
    int bytePosition() override;
    int readTokenText(std::string& out) override;
    // -1: the terminal carries no raw data.
    int readBytes(void* bytes, int n) override;

  private:
    bool takeLine();
    static int replace(std::FILE*& stream, std::FILE* standard, const char* path, const char* mode);
    int put(std::FILE* stream, const std::string& text);

    std::FILE* input_;
    std::FILE* output_;
    std::FILE* error_;
    bool ended_ = false;
    bool inLine_ = false;
    std::string line_;
    size_t linePos_ = 0;
    std::string scratch_;
};
