/*
 * Sends command lines to an output and an error stream and reads tokens from an input stream; the
 * three start as the standard streams until an open call puts a file in their place. Reading pulls
 * a whole line into line_ and scans tokens from it at linePos_. inLine_ tells that this line may
 * still hold tokens, ended_ that the input ran out.
 */
#include "core/terminal_io.h"

#include <cstring>

TerminalIO::TerminalIO(CommandEnabler* root)
    : CommandIO(root, false), input_(stdin), output_(stdout), error_(stderr) {}

TerminalIO::~TerminalIO() {
    replace(input_, stdin, nullptr, nullptr);
    replace(output_, stdout, nullptr, nullptr);
    replace(error_, stderr, nullptr, nullptr);
}

// Closes a stream of our own and opens path in its place (the standard stream when path is null).
int TerminalIO::replace(std::FILE*& stream, std::FILE* standard, const char* path,
                        const char* mode) {
    // The old file is closed before the new one is opened, so a failed open leaves the standard
    // stream in use, not the earlier file.
    if (stream != standard && stream != nullptr) std::fclose(stream);
    stream = standard;
    if (path == nullptr) return 0;
    std::FILE* opened = std::fopen(path, mode);
    if (opened == nullptr) return -1;
    stream = opened;
    return 0;
}

int TerminalIO::openInput(const char* path) {
    ended_ = false;
    inLine_ = false;
    return path != nullptr ? replace(input_, stdin, path, "r") : -1;
}

int TerminalIO::openOutput(const char* path) {
    return path != nullptr ? replace(output_, stdout, path, "w") : -1;
}

int TerminalIO::openError(const char* path) {
    return path != nullptr ? replace(error_, stderr, path, "w") : -1;
}

int TerminalIO::put(std::FILE* stream, const std::string& text) {
    if (std::fwrite(text.data(), 1, text.size(), stream) != text.size()) {
        noteWriteFailure();
        return -1;
    }
    return 0;
}

int TerminalIO::writeLine() {
    scratch_.assign(static_cast<size_t>(stackDepth()), ' ');
    scratch_.append(lineText());
    return put(output_, scratch_);
}

int TerminalIO::writeBytes(const void* bytes, int n) {
    if (n < 1) return 0;
    scratch_.assign(static_cast<const char*>(bytes), static_cast<size_t>(n));
    return put(output_, scratch_);
}

int TerminalIO::writeErrorLine() {
    scratch_.assign(static_cast<size_t>(stackDepth()), ' ');
    scratch_.append(lineText());
    scratch_.push_back('\n');
    // A failed write here is only returned; unlike put, it does not call noteWriteFailure.
    return std::fwrite(scratch_.data(), 1, scratch_.size(), error_) == scratch_.size() ? 0 : -1;
}

bool TerminalIO::takeLine() {
    line_.clear();
    linePos_ = 0;
    if (ended_ || input_ == nullptr) return false;
    char part[4096];
    bool any = false;
    // A long line arrives in parts of at most 4095 characters: one of 5000 comes as 4095, then 905
    // and its newline.
    while (std::fgets(part, sizeof part, input_) != nullptr) {
        any = true;
        size_t n = std::strlen(part);
        if (n > 0 && part[n - 1] == '\n') {
            line_.append(part, n - 1);
            return true;
        }
        line_.append(part, n);
    }
    ended_ = true;
    // A last line without a newline still counts as a line; the next call then returns false
    // because ended_ is set.
    return any;
}

bool TerminalIO::hasMore() {
    if (inLine_ && linePos_ < line_.size()) return true;
    if (ended_ || input_ == nullptr) return false;
    int c = std::fgetc(input_);
    if (c == EOF) {
        ended_ = true;
        return false;
    }
    // The byte was only a peek, so it goes back for takeLine to read.
    std::ungetc(c, input_);
    return true;
}

int TerminalIO::bytePosition() {
    return positionAsInt(linePos_);
}

int TerminalIO::readTokenText(std::string& out) {
    out.clear();
    for (;;) {
        if (!inLine_) {
            if (!takeLine()) return -3;
            inLine_ = true;
        }
        if (scanLineToken(line_.data(), line_.size(), linePos_, out)) return 0;
        // No token was left in this line, so the loop fetches the next; lines without tokens are
        // skipped this way.
        inLine_ = false;
    }
}

int TerminalIO::readBytes(void*, int) {
    return -1;
}
