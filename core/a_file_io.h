#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/command_io.h"

class AFile;

// The command stream over files. Reading loads chunks of up to kChunkSize bytes and assembles
// tokens across chunk boundaries (any length). Writing through a file the stream opened itself is
// a safe save: the old file is replaced only by closeWrite, and only when every write succeeded;
// a stream destroyed before closeWrite (an exception out of the writer) leaves the old file.
//
// Files handed in with attach* are borrowed (never deleted) and written line by line without
// buffering, so that callers may interleave their own writes.
class AFileIO : public CommandIO {
  public:
    static constexpr int kChunkSize = 49999;

    AFileIO(CommandEnabler* root, bool createMissing);
    ~AFileIO() override;

    // Opens the file for reading: 0, or -1 (no input then).
    int openRead(const char* path);
    // Reads from the caller's open file: 0, or -1 when it is null.
    int attachRead(AFile* file);
    // Creates the file for writing: 0, or -1 when it cannot be created.
    int openWrite(const char* path);
    int attachWrite(AFile* file);
    int openError(const char* path);
    int attachError(AFile* file);

    // Hands the file position between the stream and direct reads of the file: markStart
    // remembers the file's position and counts bytePosition from it; syncFilePosition moves the
    // file to just after what the stream consumed (and any line ends there). 0 or -1.
    int markStart();
    int syncFilePosition();

    // Ends writing: flushes, and closes an output the stream opened (replacing the old file only
    // now). 0, or -1 when any write failed; the old file is then left as it was.
    int closeWrite();

    int writeLine() override;
    int writeBytes(const void* bytes, int n) override;
    int writeErrorLine() override;
    bool hasMore() override;
    int bytePosition() override;
    int readTokenText(std::string& out) override;
    int readBytes(void* bytes, int n) override;
    int64_t bytesRemaining() override;

    // Why the last open, write or close of this stream failed, in words for messages ("no such
    // file", "is a folder", "a FIFO (named pipe), not a file", "locked by another program",
    // "read-only file system", "disk full" …); empty when nothing failed or the reason is unknown.
    std::string failureReason() const;

    // For tests: loads chunks of n bytes (1 to kChunkSize) through the same code.
    void setChunkSize(int n);
    // Whether the text held a zero byte (read as whitespace, reported once per input).
    bool sawZeroByte() const { return zeroSeen_; }
    // The path openRead opened; empty for a file handed in with attachRead.
    const std::string& inputPath() const { return inputPath_; }

  private:
    bool refill();
    void dropInput();
    void noteZeroByte();
    int writeOut(const char* bytes, size_t n);
    int flushOut();
    void closeOutput();
    void noteFileError(const AFile* file);

    AFile* input_ = nullptr;
    bool inputBorrowed_ = false;
    std::string inputPath_;
    std::unique_ptr<unsigned char[]> chunk_;  // kChunkSize bytes, filled by each read
    size_t pos_ = 0;                          // read position in the chunk
    size_t len_ = 0;                          // bytes in the chunk
    int chunkSize_ = kChunkSize;
    int64_t bytePos_ = -1;
    bool zeroSeen_ = false;
    int lastError_ = 0;
    std::string failedPath_;  // the path of the last open that failed, for its reason

    AFile* output_ = nullptr;
    bool outputBorrowed_ = false;
    std::string outputPath_;
    std::string outBuffer_;
    std::string lineScratch_;

    AFile* errorFile_ = nullptr;
    bool errorBorrowed_ = false;
    std::string errorPath_;
};
