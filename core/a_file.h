#pragma once

#include <cstdint>
#include <string>

#include "core/file_path.h"
#include "platform/file_handle.h"

// A thin object over one open file: fixed open modes, a remembered position (the mark) and
// big-endian helpers for binary formats.
//
// The path is borrowed: the caller keeps its text (or FilePath) alive while the file is used.
// Every open is exclusive: a second open of a file held open by another AFile fails.
//
// create() is a safe save: the bytes go to a temporary file beside the target, and close()
// moves it over the target only when every write succeeded and the data reached the disk.
// Otherwise the old file stays untouched and close() returns -1. Callers that care about the
// result call close() themselves; the destructor closes the same way but cannot report.
//
// bufferHint, typeCode and creatorCode are accepted for the callers' sake and ignored.
class AFile {
  public:
    explicit AFile(const char* path);
    // Opens through a FilePath refuse a path that was cut to fit (FilePath::isTruncated).
    explicit AFile(const FilePath& path);
    virtual int reset();
    virtual ~AFile();
    AFile(const AFile&) = delete;
    AFile& operator=(const AFile&) = delete;

    // Existing file, read only: 0, or -1.
    virtual int openRead(int32_t bufferHint);
    // The same for readers that only take the bytes (fonts, artwork): other such readers may
    // have the file open at the same time; any other open still excludes it.
    int openReadShared(int32_t bufferHint);
    // Existing file, write only, positioned at its end: 0, or -1.
    virtual int openAppend(int32_t bufferHint);
    // New or emptied file, write only (safe save): 0, or 1 on failure.
    virtual int create(uint32_t typeCode, uint32_t creatorCode, int32_t bufferHint);
    // Read and write, created when missing, written in place: 0, or 1 on failure.
    virtual int openReadWrite(uint32_t typeCode, uint32_t creatorCode, int32_t bufferHint);
    // 0, or -1 when a write or the final flush failed (a safe save then leaves the old file as
    // it was). Closing a closed file returns 0.
    virtual int close();
    // The size in bytes (low 32 bits); 0 without an open file.
    virtual uint32_t size();
    // Remembers the current position: 0, or -1 (the mark then holds all ones).
    virtual int setMark();
    // The current position, all ones on failure.
    virtual uint32_t tell();
    // Moves to mark + offset: 0, or -1.
    virtual int seekFromMark(int32_t offset);
    // The bytes written; 0 when the write failed.
    virtual int32_t write(const void* buffer, int32_t count);
    // The bytes read; 0 on failure or at the end of the file.
    virtual int32_t read(void* buffer, int32_t count);
    // One line without its line end; empty lines are skipped. buffer holds max + 1 bytes.
    // The number of characters stored, 0 at the end of the file.
    virtual int32_t readLine(char* buffer, int32_t max);
    // As readLine, but an empty line reads as one space.
    virtual int32_t readLineOrBlank(char* buffer, int32_t max);

    // True when a write since the last open failed.
    bool hasWriteError() const noexcept { return writeError_; }
    // errno of the last failed open, read, write or close (0 when none), and why in words for
    // messages ("no such file", "is a folder", "permission denied", "disk full", ...).
    int lastError() const;
    std::string failureReason() const;

    // Byte and big-endian helpers: 0, or -1 when the bytes could not be written or read in
    // full (a short read leaves the destination unchanged).
    int writeU8(uint32_t value);
    int writeI8(int32_t value);
    int writeU16BE(uint32_t value);
    int writeU32BE(uint32_t value);
    int writeFloatBE(float value);
    int readU8(uint8_t* destination);
    int readBool(bool* destination);
    int readU16BE(uint16_t* destination);
    int readU32BE(uint32_t* destination);
    int readFloatBE(float* destination);

  private:
    // The path to open, or null when it cannot be used (none, or a cut FilePath).
    const char* usablePath() const;
    int32_t readLineImpl(char* buffer, int32_t max, bool blankLines);
    int writeExact(const void* bytes, int32_t count);
    int readExact(void* bytes, int32_t count);

    const char* path_ = nullptr;
    const FilePath* filePath_ = nullptr;
    plat::FileHandle handle_;
    uint32_t mark_ = 0;
    bool writeError_ = false;
};
