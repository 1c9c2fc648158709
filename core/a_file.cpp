/*
 * Wraps one platform file handle together with a borrowed path, a marked position and a flag that
 * remembers a failed write. Each open first closes what is still open, clears the flag and asks
 * usablePath for the path. The line and binary helpers all go through read and write, so the flag
 * covers them too. The handle works with 64-bit positions, which are cut to 32 bits here. A save
 * becomes final in close, while reset throws it away.
 */
#include "core/a_file.h"

#include <bit>
#include <cerrno>

AFile::AFile(const char* path) : path_(path) {}

// Both the text and the FilePath are kept as pointers, and the FilePath is asked again at each
// open whether it was cut.
AFile::AFile(const FilePath& path) : path_(path.c_str()), filePath_(&path) {}

// Afterwards the object has no path, so every later open fails.
int AFile::reset() {
    // Forgetting an open file would leak it and keep it locked; an unfinished
    // save is dropped.
    handle_.abandon();
    path_ = nullptr;
    filePath_ = nullptr;
    mark_ = 0;
    writeError_ = false;
    return 0;
}

AFile::~AFile() {
    close();
}

// An error held by the handle comes first. Without one, a closed file with no path gives ENOENT
// and one whose FilePath was cut gives ENAMETOOLONG.
int AFile::lastError() const {
    if (handle_.lastError() != 0) return handle_.lastError();
    if (!handle_.isOpen() && usablePath() == nullptr)
        return path_ == nullptr ? ENOENT : ENAMETOOLONG;
    return 0;
}

std::string AFile::failureReason() const {
    const int error = lastError();
    return error != 0 ? plat::fileOpenReason(usablePath(), error) : std::string();
}

const char* AFile::usablePath() const {
    if (filePath_ && filePath_->isTruncated()) return nullptr;
    return path_;
}

int AFile::openRead(int32_t /*bufferHint*/) {
    if (handle_.isOpen()) close();
    // Cleared after the close above, which may set it, so the flag speaks only for the file opened
    // next.
    writeError_ = false;
    const char* p = usablePath();
    return p && handle_.open(p, plat::FileHandle::Mode::read) ? 0 : -1;
}

int AFile::openReadShared(int32_t /*bufferHint*/) {
    if (handle_.isOpen()) close();
    writeError_ = false;
    const char* p = usablePath();
    return p && handle_.open(p, plat::FileHandle::Mode::readShared) ? 0 : -1;
}

int AFile::openAppend(int32_t /*bufferHint*/) {
    if (handle_.isOpen()) close();
    writeError_ = false;
    const char* p = usablePath();
    if (!p || !handle_.open(p, plat::FileHandle::Mode::writeExisting)) return -1;
    // Without this seek, writes would start at the front and overwrite the old bytes. If it fails,
    // the handle is let go, so a failed call leaves nothing open.
    if (handle_.seekToEnd() < 0) {
        handle_.abandon();
        return -1;
    }
    return 0;
}

int AFile::create(uint32_t /*typeCode*/, uint32_t /*creatorCode*/, int32_t /*bufferHint*/) {
    if (handle_.isOpen()) close();
    writeError_ = false;
    const char* p = usablePath();
    return p && handle_.createSafe(p) ? 0 : 1;
}

int AFile::openReadWrite(uint32_t /*typeCode*/, uint32_t /*creatorCode*/, int32_t /*bufferHint*/) {
    if (handle_.isOpen()) close();
    writeError_ = false;
    const char* p = usablePath();
    return p && handle_.open(p, plat::FileHandle::Mode::readWriteCreate) ? 0 : 1;
}

int AFile::close() {
    if (!handle_.isOpen()) return 0;
    const bool ok = handle_.commit();
    // The flag outlasts the closed handle, so hasWriteError still tells of the failure until the
    // next open or reset.
    if (!ok) writeError_ = true;
    return ok ? 0 : -1;
}

uint32_t AFile::size() {
    const int64_t s = handle_.size();
    // Only the low 32 bits are kept: a file of 4 GiB + 5 bytes gives 5.
    return s < 0 ? 0 : static_cast<uint32_t>(s & 0xFFFFFFFF);
}

int AFile::setMark() {
    const int64_t pos = handle_.position();
    if (pos < 0) {
        // The earlier mark is lost here, so a caller cannot go back to it after a failure.
        mark_ = 0xFFFFFFFFu;
        return -1;
    }
    mark_ = static_cast<uint32_t>(pos & 0xFFFFFFFF);
    return 0;
}

uint32_t AFile::tell() {
    const int64_t pos = handle_.position();
    return pos < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(pos & 0xFFFFFFFF);
}

int AFile::seekFromMark(int32_t offset) {
    // Added in 64 bits, so a large mark cannot wrap. Mark 10 with offset -12 gives -2, which is
    // refused without moving the file.
    const int64_t target = static_cast<int64_t>(mark_) + offset;
    if (target < 0) return -1;
    return handle_.seekTo(target) < 0 ? -1 : 0;
}

int32_t AFile::write(const void* buffer, int32_t count) {
    if (count <= 0) return 0;
    const int64_t n = handle_.write(buffer, static_cast<std::size_t>(count));
    // A partly written block also counts as a failure, although its byte count is still returned.
    if (n < count) writeError_ = true;
    return n < 0 ? 0 : static_cast<int32_t>(n);
}

int32_t AFile::read(void* buffer, int32_t count) {
    if (count <= 0) return 0;
    const int64_t n = handle_.read(buffer, static_cast<std::size_t>(count));
    return n < 0 ? 0 : static_cast<int32_t>(n);
}

// max counts characters without the closing zero, which may land in buffer[max]. A longer line
// comes in pieces: with max 4, "abcdefg" is read as "abcd" and then "efg".
int32_t AFile::readLineImpl(char* buffer, int32_t max, bool blankLines) {
    if (!buffer) return 0;
    int32_t stored = 0;
    while (stored < max) {
        char c = 0;
        if (read(&c, 1) != 1) break;
        if (c == '\n' || c == '\r') {
            if (stored > 0) break;
            if (blankLines) {
                buffer[stored++] = ' ';
                break;
            }
            continue;  // empty lines and the second byte of CR LF
        }
        buffer[stored++] = c;
    }
    buffer[stored] = 0;
    return stored;
}

int32_t AFile::readLine(char* buffer, int32_t max) {
    return readLineImpl(buffer, max, false);
}

int32_t AFile::readLineOrBlank(char* buffer, int32_t max) {
    return readLineImpl(buffer, max, true);
}

int AFile::writeExact(const void* bytes, int32_t count) {
    return write(bytes, count) == count ? 0 : -1;
}

int AFile::readExact(void* bytes, int32_t count) {
    return read(bytes, count) == count ? 0 : -1;
}

int AFile::writeU8(uint32_t value) {
    // Higher bits are dropped, so 0x1FF is written as FF, and -2 from writeI8 as FE.
    const uint8_t b = static_cast<uint8_t>(value & 0xFF);
    return writeExact(&b, 1);
}

int AFile::writeI8(int32_t value) {
    return writeU8(static_cast<uint32_t>(value));
}

int AFile::writeU16BE(uint32_t value) {
    // Shifting instead of copying memory gives the same file on any host: 0x1234 is written as 12
    // 34.
    const uint8_t b[2] = {static_cast<uint8_t>((value >> 8) & 0xFF),
                          static_cast<uint8_t>(value & 0xFF)};
    return writeExact(b, 2);
}

int AFile::writeU32BE(uint32_t value) {
    const uint8_t b[4] = {
        static_cast<uint8_t>(value >> 24), static_cast<uint8_t>((value >> 16) & 0xFF),
        static_cast<uint8_t>((value >> 8) & 0xFF), static_cast<uint8_t>(value & 0xFF)};
    return writeExact(b, 4);
}

int AFile::writeFloatBE(float value) {
    // The bits are written, not a rounded number: 1.0f is 0x3F800000 and becomes 3F 80 00 00.
    return writeU32BE(std::bit_cast<uint32_t>(value));
}

int AFile::readU8(uint8_t* destination) {
    uint8_t b = 0;
    if (readExact(&b, 1) != 0) return -1;
    // A null destination still uses up the byte, so a caller can skip a field this way. The other
    // read helpers do the same.
    if (destination) *destination = b;
    return 0;
}

int AFile::readBool(bool* destination) {
    uint8_t b = 0;
    if (readExact(&b, 1) != 0) return -1;
    if (destination) *destination = b != 0;
    return 0;
}

int AFile::readU16BE(uint16_t* destination) {
    uint8_t b[2] = {};
    if (readExact(b, 2) != 0) return -1;
    if (destination) *destination = static_cast<uint16_t>((b[0] << 8) | b[1]);
    return 0;
}

int AFile::readU32BE(uint32_t* destination) {
    uint8_t b[4] = {};
    if (readExact(b, 4) != 0) return -1;
    // Each byte is widened to unsigned before its shift, so a first byte of 0x80 or more does not
    // run into the sign bit of an int.
    if (destination) {
        *destination = (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
                       (static_cast<uint32_t>(b[2]) << 8) | static_cast<uint32_t>(b[3]);
    }
    return 0;
}

int AFile::readFloatBE(float* destination) {
    uint32_t bits = 0;
    if (readU32BE(&bits) != 0) return -1;
    if (destination) *destination = std::bit_cast<float>(bits);
    return 0;
}
