#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/file_path.h"

class AFile;

// Sequential reader of bytes with one byte of push-back, over a file or a memory block. The
// font readers parse with it: bytes, words and raw runs, peeking by reading a byte and
// pushing it back, skipping runs and moving to absolute positions.
//
// It reports no errors: a file that cannot be opened reads as empty and reading past the end
// gives no bytes. A pushed-back byte counts as not yet read: it comes before anything else,
// makes hasMore true and makes tell one less.
class ByteStream {
  public:
    // Longest word readWordString keeps; the rest of a longer word is passed over.
    static constexpr int32_t kMaxWordLength = 527;

    // Opens the file for reading; '\\' in path become '/'. A null path throws std::bad_alloc.
    explicit ByteStream(const char* path);
    // Reads the caller's block, which must outlive the stream and is not freed by it. A null
    // block throws std::bad_alloc; a negative size counts as 0.
    ByteStream(const void* block, int32_t size);
    ~ByteStream();
    ByteStream(const ByteStream&) = delete;
    ByteStream& operator=(const ByteStream&) = delete;

    // The read position; 0 for a file that did not open.
    int32_t tell() const;
    // Moves to an absolute position and drops a pushed-back byte. A block clamps pos to
    // 0 ... size and returns 0; a file returns 0, or -1 when it cannot move there (a negative
    // pos, or no open file).
    int seek(int32_t pos);
    // Pushes back one byte (its low 8 bits), replacing one already pushed back. Returns 0.
    int unread(int byte);
    bool hasMore() const;
    // Copies up to n bytes, the pushed-back byte first; the number copied, 0 at the end.
    int32_t read(void* buffer, int32_t n);
    // The next byte as a signed character; 0 at the end (see readByte to tell the two apart).
    signed char readChar();
    // The next byte (0 ... 255) into out: 0, or -3 at the end (out is then left unchanged).
    int readByte(int* out);
    // Passes over up to n bytes, stopping at the end. Returns 0.
    int skip(int32_t n);
    // Skips white space (space, TAB, LF, VT, FF, CR) and zero bytes, then reads the word up to
    // the next white space or zero byte, which is pushed back. buffer receives at most
    // size - 1 characters and the terminator, empty when no word is left; the rest of a longer
    // word is read and dropped, so the next call starts at the next word. Returns 0, or -1 when
    // buffer is null or size is below 1.
    int readWord(char* buffer, int32_t size);
    // readWord into the string, keeping at most kMaxWordLength characters. Returns 0.
    int readWordString(std::string& word);

  private:
    // Bytes of a file stream read ahead from the file.
    static constexpr int32_t kBufferSize = 64 * 1024;

    bool isBlock() const { return block_ != nullptr; }
    int64_t filePosition() const { return bufferStart_ + bufferPos_; }
    int32_t readFile(uint8_t* destination, int32_t n);
    void fileEndedEarly();

    FilePath path_;
    std::unique_ptr<AFile> file_;  // null for a memory stream or a file that did not open
    const uint8_t* block_ = nullptr;
    int32_t blockSize_ = 0;
    int32_t position_ = 0;
    int32_t pushback_ = -1;  // -1 empty, else the byte 0 ... 255

    // The file stream's read-ahead: buffer_[0] holds the byte at file offset bufferStart_, the
    // file itself stands at bufferStart_ + bufferLength_.
    std::unique_ptr<uint8_t[]> buffer_;
    int64_t fileSize_ = 0;
    int64_t bufferStart_ = 0;
    int32_t bufferLength_ = 0;
    int32_t bufferPos_ = 0;
};
