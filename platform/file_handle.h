#pragma once

#include <cstdint>
#include <string>

namespace plat {

// Why a file operation failed, for messages: "no such file", "is a folder", "permission denied",
// "read-only file system", "locked by another program", "disk full", "file too large", or the
// system's own text for other errno values.
std::string fileErrorReason(int error);
// The same for an open of path that failed with error, said more closely where the path tells
// more: a link to a missing file, a FIFO, a device or a socket.
std::string fileOpenReason(const char* path, int error);

// 0 when path names a regular file (links followed), otherwise why it cannot be read as one:
// ENOENT, EISDIR for a folder, ENODEV for a FIFO, device or socket (opening those for reading
// can block for ever or never reach an end). Readers that open files by other means ask this
// first.
int checkRegularFile(const char* path);

// What safe saving does to the file system, in order, for tests that check the order (the data
// must reach the disk before the temporary file replaces the target).
enum class FileEvent {
    synced,   // the temporary file's data was flushed to the disk (path: the temporary file)
    renamed,  // the temporary file was moved over the target (path: the target)
};
class FileEventObserver {
  public:
    virtual ~FileEventObserver() = default;
    virtual void fileEvent(FileEvent event, const std::string& path) = 0;

  protected:
    FileEventObserver() = default;
    FileEventObserver(const FileEventObserver&) = default;
    FileEventObserver& operator=(const FileEventObserver&) = default;
};
// The process's observer, an optional service: nothing in the program watches its own saves, so
// it stays empty after start-up (ffdev services says so); tests put their own in place to see a
// safe save's order. None removes it.
FileEventObserver* fileEventObserver();
void setFileEventObserver(FileEventObserver* observer);

// Writing past the process's file-size limit fails with EFBIG like any other failed write: the
// file-size signal, which would end the process, is ignored from start-up on by this library.

// One open file. Every open takes an advisory lock on the open file: readers a shared one, so
// that any number of programs may read a file at once, writers an exclusive one, so that a file
// being written is neither read nor written elsewhere (EWOULDBLOCK, "locked by another program").
//
// createSafe does not touch the target while writing: the bytes go to a temporary file in the
// same folder, which commit() moves over the target once it is complete and flushed. Until then
// the old file (held locked) stays as it was, and abandon() or a failed commit removes the
// temporary file and leaves the old file intact.
class FileHandle {
  public:
    enum class Mode {
        read,             // existing file, read only, alongside other readers
        readShared,       // the same as read
        writeExisting,    // existing file, write only
        readWriteCreate,  // read and write, created when missing
    };

    FileHandle() noexcept = default;
    ~FileHandle();
    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    // Opens path in place. A folder never opens, nor for reading does anything but a regular file
    // (checked before opening, so a FIFO is never opened). False on failure (errno-style code in
    // lastError).
    bool open(const char* path, Mode mode);
    // Starts a safe save of path (write only). Fails when the target is a folder, is open
    // elsewhere, or exists and is not writable.
    bool createSafe(const char* path);

    bool isOpen() const noexcept { return fd_ >= 0; }
    bool isSafeSave() const noexcept { return !tempPath_.empty(); }

    // Bytes read (0 at the end of the file), or -1 on failure.
    std::int64_t read(void* buffer, std::size_t count);
    // Writes all count bytes unless an error stops it; returns the bytes written, or -1 when
    // none could be written. Any failure is remembered in hadWriteError.
    std::int64_t write(const void* buffer, std::size_t count);
    bool hadWriteError() const noexcept { return writeError_; }

    // Moves to an absolute position; the new position or -1.
    std::int64_t seekTo(std::int64_t position);
    std::int64_t seekToEnd();
    // The current position or -1.
    std::int64_t position() const;
    // The file's size or -1.
    std::int64_t size() const;

    // Ends a safe save: flushes, moves the temporary file over the target and closes. When a
    // write failed or the flush or move fails, the temporary file is removed, the target stays
    // as it was and the result is false. For a plain open it flushes written data and closes.
    bool commit();
    // Closes without committing: a safe save's temporary file is removed.
    void abandon() noexcept;

    // errno of the last failure of this handle (0 when none).
    int lastError() const noexcept { return error_; }

  private:
    void releaseAll() noexcept;
    // Drops what the handle held and clears the last error; false (ENOENT) for a null or empty
    // path.
    bool startOver(const char* path) noexcept;

    int fd_ = -1;
    int guardFd_ = -1;  // the old target, held locked during a safe save
    bool readable_ = false;
    bool writable_ = false;
    bool writeError_ = false;
    bool wrote_ = false;
    int error_ = 0;
    std::string tempPath_;
    std::string targetPath_;
};

}  // namespace plat
