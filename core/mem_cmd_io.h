#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/command_io.h"

namespace plat {
class MemoryBlock;
}

// The command stream over movable memory blocks (whole-scene snapshots, preset copies). The caller
// allocates and frees the blocks; the stream keeps them locked while attached and enlarges the
// write block as needed. Every line written gets one further line feed, and finishWrite ends the
// text with the line "**EndOfStream**". Reading goes line by line: a quoted string ends at the end
// of its line.
class MemCmdIO : public CommandIO {
  public:
    // Enlargements add at least this much, so that a block with no free space still grows.
    static constexpr size_t kMinGrowth = 4096;

    explicit MemCmdIO(CommandEnabler* root);
    ~MemCmdIO() override;

    // Reads the block from offset on: 0, or -1 without a block.
    int attachRead(plat::MemoryBlock* block, size_t offset);
    // Writes into the block from offset on: 0, or -1 without a block.
    int attachWrite(plat::MemoryBlock* block, size_t offset);
    // Writes the "**EndOfStream**" line and trims the block to the text plus one zero byte: 0, or
    // -1 without a write block.
    int finishWrite();
    // The next token, without consuming it: the read position stays where it was. As readToken.
    int peekToken(char* buffer, int max);

    int writeLine() override;
    int writeBytes(const void* bytes, int n) override;
    bool hasMore() override;
    int bytePosition() override;
    int readTokenText(std::string& out) override;
    // n bytes from the read position (not from the current line): 0, or -3 when fewer remain.
    int readBytes(void* bytes, int n) override;
    int64_t bytesRemaining() override;

    // Bytes written so far (after the start offset).
    size_t bytesWritten() const { return writePos_ - writeStart_; }

  private:
    // Makes room for at least n more bytes; throws std::bad_alloc when the block cannot grow.
    void grow(size_t n);
    bool takeLine();
    void put(const void* bytes, size_t n);

    plat::MemoryBlock* readBlock_ = nullptr;
    const char* readBase_ = nullptr;
    size_t readOffset_ = 0;
    size_t readSize_ = 0;
    // The current line is readBase_[lineStart_, lineEnd_); linePos_ is the scan position in it.
    bool inLine_ = false;
    size_t lineStart_ = 0;
    size_t lineEnd_ = 0;
    size_t linePos_ = 0;

    plat::MemoryBlock* writeBlock_ = nullptr;
    char* writeBase_ = nullptr;
    size_t writeStart_ = 0;
    size_t writePos_ = 0;
    size_t growBy_ = 0;
    size_t freeBytes_ = 0;
};
