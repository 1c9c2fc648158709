/*
 * Serves bytes from a memory block or a file through one set of calls. Block reads advance
 * position_, while file reads go through a read-ahead buffer that readFile refills, and a stream
 * with neither source reads as empty. The single pushed-back byte lies in front of both sources,
 * so reading, telling and testing for more take it into account before the position. Word reading
 * and skipping are built on readByte and unread alone, and so work the same for either source.
 */
#include "core/byte_stream.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/a_file.h"

namespace byte_stream_detail {

// Words end at white space and at zero bytes.
bool isWordBreak(int byte) {
    return byte == 0 || byte == ' ' || (byte >= '\t' && byte <= '\r');
}

}  // namespace byte_stream_detail

ByteStream::ByteStream(const char* path) {
    if (path == nullptr) throw std::bad_alloc();
    path_.assignNormalized(path);
    auto file = std::make_unique<AFile>(path_);
    if (file->openReadShared(512000) != 0) return;  // reads as empty
    fileSize_ = file->size();
    buffer_ = std::make_unique<uint8_t[]>(kBufferSize);
    // file_ is set only once the open has succeeded, so the other methods can take a null file_ as
    // an empty stream.
    file_ = std::move(file);
}

ByteStream::ByteStream(const void* block, int32_t size) {
    if (block == nullptr) throw std::bad_alloc();
    block_ = static_cast<const uint8_t*>(block);
    blockSize_ = std::max(size, 0);
}

ByteStream::~ByteStream() {
    if (file_) file_->close();
}

int32_t ByteStream::tell() const {
    const int32_t pushed = pushback_ >= 0 ? 1 : 0;
    if (isBlock()) return position_ - pushed;
    if (file_) return static_cast<int32_t>(filePosition() - pushed);
    return 0;
}

int ByteStream::seek(int32_t pos) {
    // Dropped before any check, so even a seek that returns -1 loses the pushed-back byte.
    pushback_ = -1;
    if (isBlock()) {
        position_ = std::clamp(pos, 0, blockSize_);
        return 0;
    }
    if (!file_ || pos < 0) return -1;
    // Within the read-ahead no file access is needed.
    if (pos >= bufferStart_ && pos <= bufferStart_ + bufferLength_) {
        bufferPos_ = static_cast<int32_t>(pos - bufferStart_);
        return 0;
    }
    if (file_->seekFromMark(pos) != 0) return -1;
    // The file has moved and the old read-ahead no longer matches it. Emptying the buffer at pos
    // keeps bufferStart_ + bufferLength_ equal to the file's own position.
    bufferStart_ = pos;
    bufferLength_ = 0;
    bufferPos_ = 0;
    return 0;
}

int ByteStream::unread(int byte) {
    pushback_ = byte & 0xFF;
    return 0;
}

bool ByteStream::hasMore() const {
    const int64_t pushed = pushback_ >= 0 ? 1 : 0;
    // With the last of 10 bytes pushed back, position_ is 10 and 10 - 1 < 10, so there is still
    // one to read.
    if (isBlock()) return position_ - pushed < blockSize_;
    if (file_) return filePosition() - pushed < fileSize_;
    return false;
}

void ByteStream::fileEndedEarly() {
    // The file ends (or fails) before its size said: end the data here so no caller loops on
    // hasMore.
    fileSize_ = std::min(fileSize_, filePosition());
}

// Alternates between draining the read-ahead and reading the file until n bytes are delivered or
// the file gives no more. With 100 bytes buffered and n = 70000, the 100 are copied first; the
// other 69900 are at least 65536 and bypass the buffer.
int32_t ByteStream::readFile(uint8_t* destination, int32_t n) {
    int32_t done = 0;
    while (done < n) {
        if (bufferPos_ < bufferLength_) {
            const int32_t count = std::min(n - done, bufferLength_ - bufferPos_);
            std::memcpy(destination + done, buffer_.get() + bufferPos_, count);
            bufferPos_ += count;
            done += count;
            continue;
        }
        // The read-ahead is used up: the file stands at the read position.
        bufferStart_ += bufferLength_;
        bufferLength_ = 0;
        bufferPos_ = 0;
        if (n - done >= kBufferSize) {
            // A long run goes straight to the caller.
            const int32_t got = file_->read(destination + done, n - done);
            if (got <= 0) {
                fileEndedEarly();
                break;
            }
            // These bytes never entered the buffer, so its start moves past them to stay level
            // with the file.
            bufferStart_ += got;
            done += got;
        } else {
            const int32_t got = file_->read(buffer_.get(), kBufferSize);
            if (got <= 0) {
                fileEndedEarly();
                break;
            }
            bufferLength_ = got;
        }
    }
    return done;
}

int32_t ByteStream::read(void* buffer, int32_t n) {
    if (buffer == nullptr || n <= 0 || !hasMore()) return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    int32_t pushed = 0;
    if (pushback_ >= 0) {
        out[0] = static_cast<uint8_t>(pushback_);
        pushback_ = -1;
        pushed = 1;
    }
    if (isBlock()) {
        // Becomes 0 when the pushed-back byte was all that was asked for, or when the block is
        // used up.
        const int32_t count = std::min(n - pushed, blockSize_ - position_);
        if (count > 0) {
            std::memcpy(out + pushed, block_ + position_, count);
            position_ += count;
        }
        return pushed + std::max(count, 0);
    }
    if (file_ && n - pushed >= 1) return pushed + readFile(out + pushed, n - pushed);
    return pushed;
}

int ByteStream::readByte(int* out) {
    if (pushback_ >= 0) {
        if (out) *out = pushback_;
        pushback_ = -1;
        return 0;
    }
    uint8_t byte = 0;
    if (isBlock()) {
        if (position_ >= blockSize_) return -3;
        byte = block_[position_++];
    } else if (file_ && filePosition() < fileSize_) {
        if (bufferPos_ < bufferLength_) {
            byte = buffer_[bufferPos_++];
        } else if (readFile(&byte, 1) != 1) {
            // readFile has then also lowered fileSize_ to the current position, so hasMore turns
            // false as well.
            return -3;
        }
    } else {
        return -3;
    }
    if (out) *out = byte;
    return 0;
}

signed char ByteStream::readChar() {
    int byte = 0;
    if (readByte(&byte) != 0) return 0;
    // Bytes above 127 come out negative: 255 gives -1.
    return static_cast<signed char>(byte);
}

int ByteStream::skip(int32_t n) {
    // Going through readByte makes a pushed-back byte count as the first one skipped. An n of 0 or
    // less skips nothing.
    for (int32_t i = 0; i < n; ++i) {
        if (readByte(nullptr) != 0) break;
    }
    return 0;
}

int ByteStream::readWord(char* buffer, int32_t size) {
    if (buffer == nullptr || size < 1) return -1;
    buffer[0] = 0;
    int byte = 0;
    // Skip white space and zero bytes; the first other byte goes back.
    for (;;) {
        if (readByte(&byte) != 0) return 0;
        if (!byte_stream_detail::isWordBreak(byte)) {
            unread(byte);
            break;
        }
    }
    // The word up to the next break, which goes back; bytes beyond the buffer are dropped.
    int32_t length = 0;
    while (readByte(&byte) == 0) {
        if (byte_stream_detail::isWordBreak(byte)) {
            unread(byte);
            break;
        }
        // One place stays free for the terminator: with size 4 the word abcdef is stored as abc,
        // while its other letters are still consumed.
        if (length < size - 1) buffer[length++] = static_cast<char>(byte);
    }
    buffer[length] = 0;
    return 0;
}

int ByteStream::readWordString(std::string& word) {
    char buffer[kMaxWordLength + 1];
    // Both arguments are valid, so the result needs no check. With no word left the buffer is
    // empty, and word becomes empty too.
    readWord(buffer, kMaxWordLength + 1);
    word.assign(buffer);
    return 0;
}
