#include "platform/file_handle.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace plat {

namespace file_handle_detail {

// Saves may run on any thread (a render writing its frames); the observer is set on the main one.
std::atomic<FileEventObserver*> observer{nullptr};

void note(FileEvent event, const std::string& path) {
    if (FileEventObserver* o = observer.load()) o->fileEvent(event, path);
}

// A write beyond the file-size limit must fail with EFBIG, not end the program. Done once, when
// the program starts.
[[maybe_unused]] const bool fileSizeSignalIgnored = [] {
    return std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
}();

// The longest part of the target's name that goes into the temporary file's
// name, so that
// ".<name>.ffsave-XXXXXX" stays within the file system's name limit.
constexpr std::size_t kMaxTempNamePart = 200;
// Largest single read or write handed to the kernel.
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;

// Takes the exclusive lock (or a shared one); false only when another open description holds a
// lock that conflicts. File systems that cannot lock at all are used without the lock.
bool lockExclusive(int fd, bool shared = false) {
    while (::flock(fd, (shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        return errno != EWOULDBLOCK;
    }
    return true;
}

// Moves count bytes with step(offset, length) (a read or write of the descriptor) in chunks of
// at most kMaxChunk, retrying interrupted calls. Stops early when a call moves nothing, or at an
// error, whose errno goes to *failure (0 otherwise). Returns the bytes moved.
template <typename Step>
std::size_t moveAll(std::size_t count, int* failure, Step step) {
    *failure = 0;
    std::size_t done = 0;
    while (done < count) {
        const std::size_t want = count - done < kMaxChunk ? count - done : kMaxChunk;
        const ssize_t n = step(done, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            *failure = errno;
            break;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

mode_t currentUmask() {
    // Reading the mask from /proc avoids changing it, which would race with other
    // threads.
    if (std::FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (std::fgets(line, sizeof line, f)) {
            if (std::sscanf(line, "Umask: %o", &mask) == 1) {
                found = true;
                break;
            }
        }
        std::fclose(f);
        if (found) return static_cast<mode_t>(mask & 0777);
    }
    const mode_t m = ::umask(022);
    ::umask(m);
    return m;
}

}  // namespace file_handle_detail

std::string fileErrorReason(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return "no such file";
        case EISDIR:
            return "is a folder";
        case EACCES:
        case EPERM:
            return "permission denied";
        case EROFS:
            return "read-only file system";
        case EWOULDBLOCK:
            return "locked by another program";
        case ENOSPC:
        case EDQUOT:
            return "disk full";
        case EFBIG:
            return "file too large";
        case ENODEV:
            return "not a regular file";
        default:
            return std::strerror(error);
    }
}

std::string fileOpenReason(const char* path, int error) {
    struct stat st {};
    if (path != nullptr && *path != 0) {
        if (error == ENOENT && ::lstat(path, &st) == 0 && S_ISLNK(st.st_mode))
            return "a link to a file that is not there";
        if (error == ENODEV && ::stat(path, &st) == 0) {
            if (S_ISFIFO(st.st_mode)) return "a FIFO (named pipe), not a file";
            if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device, not a file";
            if (S_ISSOCK(st.st_mode)) return "a socket, not a file";
        }
    }
    return fileErrorReason(error);
}

int checkRegularFile(const char* path) {
    if (path == nullptr || *path == 0) return ENOENT;
    struct stat st {};
    if (::stat(path, &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    return S_ISREG(st.st_mode) ? 0 : ENODEV;
}

FileEventObserver* fileEventObserver() {
    return file_handle_detail::observer.load();
}

void setFileEventObserver(FileEventObserver* observer) {
    file_handle_detail::observer.store(observer);
}

FileHandle::~FileHandle() {
    releaseAll();
}

FileHandle::FileHandle(FileHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      guardFd_(std::exchange(other.guardFd_, -1)),
      readable_(std::exchange(other.readable_, false)),
      writable_(std::exchange(other.writable_, false)),
      writeError_(std::exchange(other.writeError_, false)),
      wrote_(std::exchange(other.wrote_, false)),
      error_(std::exchange(other.error_, 0)),
      tempPath_(std::move(other.tempPath_)),
      targetPath_(std::move(other.targetPath_)) {
    other.tempPath_.clear();
    other.targetPath_.clear();
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        releaseAll();
        fd_ = std::exchange(other.fd_, -1);
        guardFd_ = std::exchange(other.guardFd_, -1);
        readable_ = std::exchange(other.readable_, false);
        writable_ = std::exchange(other.writable_, false);
        writeError_ = std::exchange(other.writeError_, false);
        wrote_ = std::exchange(other.wrote_, false);
        error_ = std::exchange(other.error_, 0);
        tempPath_ = std::move(other.tempPath_);
        targetPath_ = std::move(other.targetPath_);
        other.tempPath_.clear();
        other.targetPath_.clear();
    }
    return *this;
}

void FileHandle::releaseAll() noexcept {
    if (fd_ >= 0) ::close(fd_);
    if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
    if (guardFd_ >= 0) ::close(guardFd_);
    fd_ = -1;
    guardFd_ = -1;
    readable_ = false;
    writable_ = false;
    writeError_ = false;
    wrote_ = false;
    tempPath_.clear();
    targetPath_.clear();
}

bool FileHandle::startOver(const char* path) noexcept {
    releaseAll();
    error_ = 0;
    if (!path || !*path) {
        error_ = ENOENT;
        return false;
    }
    return true;
}

bool FileHandle::open(const char* path, Mode mode) {
    using namespace file_handle_detail;
    if (!startOver(path)) return false;
    const bool reading = mode == Mode::read || mode == Mode::readShared;
    if (reading) {
        // Refused before opening: opening a FIFO for reading waits for a writer.
        error_ = checkRegularFile(path);
        if (error_ != 0) return false;
    }
    int flags = O_CLOEXEC | O_NONBLOCK;  // no hang on a FIFO swapped in meanwhile; cleared below
    switch (mode) {
        case Mode::read:
        case Mode::readShared:
            flags |= O_RDONLY;
            break;
        case Mode::writeExisting:
            flags |= O_WRONLY;
            break;
        case Mode::readWriteCreate:
            flags |= O_RDWR | O_CREAT;
            break;
    }
    int fd;
    do {
        fd = ::open(path, flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error_ = errno;
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || (!reading && S_ISCHR(st.st_mode)))) {
        // Folders (and sockets, FIFOs) are not files to read or write; a device is written to
        // (/dev/null) but never read, whose reads may not end.
        error_ = S_ISDIR(st.st_mode) ? EISDIR : reading ? ENODEV : EINVAL;
        ::close(fd);
        return false;
    }
    // Readers share the file with each other; a writer has it alone.
    if (!lockExclusive(fd, reading)) {
        error_ = EWOULDBLOCK;
        ::close(fd);
        return false;
    }
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    fd_ = fd;
    readable_ = mode != Mode::writeExisting;
    writable_ = mode != Mode::read && mode != Mode::readShared;
    return true;
}

bool FileHandle::createSafe(const char* path) {
    using namespace file_handle_detail;
    if (!startOver(path)) return false;
    std::string target = path;
    struct stat lst {};
    if (::lstat(path, &lst) == 0 && S_ISLNK(lst.st_mode)) {
        // Save through a link into the file it names, keeping the link.
        if (char* real = ::realpath(path, nullptr)) {
            target = real;
            ::free(real);
        }
    }
    if (target.back() == '/') {
        error_ = EISDIR;
        return false;
    }

    mode_t mode = 0;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            error_ = EISDIR;
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            error_ = EINVAL;
            return false;
        }
        // An existing file that may not be written is not replaced either.
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
            error_ = errno;
            return false;
        }
        int guard = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (guard < 0) guard = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
        if (guard < 0) {
            error_ = errno;
            return false;
        }
        if (!lockExclusive(guard)) {
            error_ = EWOULDBLOCK;
            ::close(guard);
            return false;
        }
        guardFd_ = guard;
        mode = st.st_mode & 07777;
    } else {
        if (errno != ENOENT) {
            error_ = errno;
            return false;
        }
        mode = static_cast<mode_t>(0666 & ~currentUmask());
    }

    const std::size_t slash = target.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.size() > kMaxTempNamePart) name.resize(kMaxTempNamePart);
    std::string temp = folder + "." + name + ".ffsave-XXXXXX";
    std::vector<char> templ(temp.begin(), temp.end());
    templ.push_back(0);
    const int fd = ::mkostemp(templ.data(), O_CLOEXEC);
    if (fd < 0) {
        error_ = errno;
        releaseAll();
        return false;
    }
    fd_ = fd;
    tempPath_ = templ.data();
    targetPath_ = target;
    if (::fchmod(fd, mode) != 0 || !lockExclusive(fd)) {
        error_ = errno;
        releaseAll();
        return false;
    }
    writable_ = true;
    return true;
}

std::int64_t FileHandle::read(void* buffer, std::size_t count) {
    using namespace file_handle_detail;
    if (fd_ < 0 || !readable_ || (!buffer && count > 0)) {
        error_ = EBADF;
        return -1;
    }
    auto* out = static_cast<unsigned char*>(buffer);
    int failure = 0;
    const std::size_t done = moveAll(count, &failure, [&](std::size_t at, std::size_t want) {
        return ::read(fd_, out + at, want);
    });
    if (failure != 0) {
        error_ = failure;
        return done > 0 ? static_cast<std::int64_t>(done) : -1;
    }
    return static_cast<std::int64_t>(done);
}

std::int64_t FileHandle::write(const void* buffer, std::size_t count) {
    using namespace file_handle_detail;
    if (fd_ < 0 || !writable_ || (!buffer && count > 0)) {
        error_ = EBADF;
        writeError_ = true;
        return -1;
    }
    const auto* in = static_cast<const unsigned char*>(buffer);
    int failure = 0;
    const std::size_t done = moveAll(count, &failure, [&](std::size_t at, std::size_t want) {
        return ::write(fd_, in + at, want);
    });
    if (done > 0) wrote_ = true;
    if (done < count) {
        // Stopped short: by an error, or by a write that took nothing, which counts as EIO.
        error_ = failure != 0 ? failure : EIO;
        writeError_ = true;
    }
    if (done == 0 && count > 0) return -1;
    return static_cast<std::int64_t>(done);
}

std::int64_t FileHandle::seekTo(std::int64_t position) {
    if (fd_ < 0 || position < 0) {
        error_ = fd_ < 0 ? EBADF : EINVAL;
        return -1;
    }
    const off_t r = ::lseek(fd_, static_cast<off_t>(position), SEEK_SET);
    if (r < 0) error_ = errno;
    return r;
}

std::int64_t FileHandle::seekToEnd() {
    if (fd_ < 0) {
        error_ = EBADF;
        return -1;
    }
    const off_t r = ::lseek(fd_, 0, SEEK_END);
    if (r < 0) error_ = errno;
    return r;
}

std::int64_t FileHandle::position() const {
    if (fd_ < 0) return -1;
    return ::lseek(fd_, 0, SEEK_CUR);
}

std::int64_t FileHandle::size() const {
    if (fd_ < 0) return -1;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return -1;
    return st.st_size;
}

bool FileHandle::commit() {
    using namespace file_handle_detail;
    if (fd_ < 0) {
        releaseAll();
        return true;
    }
    bool ok = !writeError_;
    if (!tempPath_.empty()) {
        // The old file is replaced only by a complete copy that has reached the
        // disk.
        if (ok) {
            if (::fsync(fd_) != 0) {
                error_ = errno;
                ok = false;
            } else {
                note(FileEvent::synced, tempPath_);
            }
        }
        if (ok) {
            if (::rename(tempPath_.c_str(), targetPath_.c_str()) != 0) {
                error_ = errno;
                ok = false;
            } else {
                note(FileEvent::renamed, targetPath_);
            }
        }
        if (!ok) {
            releaseAll();
            return false;
        }
        tempPath_.clear();
        // Make the rename itself durable; a failure here no longer endangers either
        // file.
        const std::size_t slash = targetPath_.rfind('/');
        const std::string folder =
            slash == std::string::npos ? std::string(".") : targetPath_.substr(0, slash + 1);
        const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
    } else if (writable_ && wrote_ && ::fsync(fd_) != 0 && errno != EINVAL) {
        // EINVAL: a device such as /dev/null that cannot be synchronised.
        error_ = errno;
        ok = false;
    }
    if (::close(fd_) != 0 && errno != EINTR) {
        error_ = errno;
        ok = false;
    }
    fd_ = -1;
    releaseAll();
    return ok;
}

void FileHandle::abandon() noexcept {
    releaseAll();
}

}  // namespace plat
