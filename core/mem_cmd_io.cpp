/*
 * Writes and reads command text held in lockable memory blocks. An attach call must come first: it
 * locks the block and keeps its base address, while positions are plain offsets, which stay valid
 * when a resize moves the memory and the base is fetched again. Output is appended at writePos_,
 * with grow making room, until finishWrite closes the text. Reading takes one non-empty line at a
 * time and scans tokens inside it, while raw bytes come from behind that line. The two sides have
 * separate blocks and positions.
 */
#include "core/mem_cmd_io.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/memory_block.h"

MemCmdIO::MemCmdIO(CommandEnabler* root) : CommandIO(root, false) {}

// Unlocks but does not free, so an attached block must outlive the stream or be detached first by
// attaching null.
MemCmdIO::~MemCmdIO() {
    if (readBlock_ != nullptr) readBlock_->unlock();
    if (writeBlock_ != nullptr) writeBlock_->unlock();
}

int MemCmdIO::attachRead(plat::MemoryBlock* block, size_t offset) {
    // Unlocking before the new lock keeps the calls paired even when the same block is attached
    // again.
    if (readBlock_ != nullptr) readBlock_->unlock();
    readBlock_ = block;
    readBase_ = nullptr;
    readSize_ = readOffset_ = 0;
    inLine_ = false;
    if (block == nullptr) return -1;
    readBase_ = static_cast<const char*>(block->lock());
    // A block whose lock gives null counts as empty, and an offset past the end is cut to the
    // size.
    readSize_ = readBase_ != nullptr ? block->size() : 0;
    readOffset_ = std::min(offset, readSize_);
    return 0;
}

int MemCmdIO::attachWrite(plat::MemoryBlock* block, size_t offset) {
    if (writeBlock_ != nullptr) writeBlock_->unlock();
    writeBlock_ = block;
    writeBase_ = nullptr;
    writeStart_ = writePos_ = growBy_ = freeBytes_ = 0;
    if (block == nullptr) return -1;
    writeBase_ = static_cast<char*>(block->lock());
    size_t size = writeBase_ != nullptr ? block->size() : 0;
    writeStart_ = writePos_ = std::min(offset, size);
    // The room at attach time becomes the growth step: 10000 bytes attached at offset 2000 give
    // enlargements of at least 8000.
    freeBytes_ = growBy_ = size - writePos_;
    return 0;
}

void MemCmdIO::grow(size_t n) {
    if (writeBlock_ == nullptr) throw std::bad_alloc();
    // At least the shortfall: a block attached with no free space would otherwise never grow.
    size_t add = std::max({growBy_, n - std::min(n, freeBytes_), kMinGrowth});
    size_t size = writeBlock_->size();
    // Compares with the room left below kMaxSize, because adding first could overflow; the inner
    // min keeps the subtraction from wrapping.
    if (add > plat::MemoryBlock::kMaxSize - std::min(size, plat::MemoryBlock::kMaxSize)) {
        throw std::bad_alloc();
    }
    writeBlock_->unlock();
    bool resized = writeBlock_->resize(size + add);
    // Locked again before the result is checked, so a failed resize still leaves the block locked
    // and writeBase_ current.
    writeBase_ = static_cast<char*>(writeBlock_->lock());
    if (!resized || writeBase_ == nullptr) throw std::bad_alloc();
    freeBytes_ = writeBlock_->size() - writePos_;
}

void MemCmdIO::put(const void* bytes, size_t n) {
    std::memcpy(writeBase_ + writePos_, bytes, n);
    writePos_ += n;
    freeBytes_ -= n;
}

int MemCmdIO::writeLine() {
    if (writeBlock_ == nullptr) {
        noteWriteFailure();
        return -1;
    }
    std::string_view text = lineText();
    size_t depth = static_cast<size_t>(stackDepth());
    size_t needed = depth + text.size() + 1;
    if (needed > freeBytes_) grow(needed);
    std::memset(writeBase_ + writePos_, ' ', depth);
    writePos_ += depth;
    freeBytes_ -= depth;
    put(text.data(), text.size());
    put("\n", 1);
    return 0;
}

int MemCmdIO::writeBytes(const void* bytes, int n) {
    if (n < 1) return 0;
    if (writeBlock_ == nullptr) {
        noteWriteFailure();
        return -1;
    }
    auto count = static_cast<size_t>(n);
    // One byte always stays free, for the terminator finishWrite leaves.
    if (freeBytes_ <= count) grow(count + 1);
    put(bytes, count);
    return 0;
}

int MemCmdIO::finishWrite() {
    if (writeBlock_ == nullptr) return -1;
    formatLine("%s", kEndOfStream);
    writeLine();
    // Taken after writeLine, which moves writePos_. At 120 the block becomes 121 bytes with the
    // zero at index 120, and a later write would start on that zero.
    size_t size = writePos_ + 1;
    writeBlock_->unlock();
    bool resized = writeBlock_->resize(size);
    writeBase_ = static_cast<char*>(writeBlock_->lock());
    if (!resized || writeBase_ == nullptr) throw std::bad_alloc();
    writeBase_[writePos_] = 0;
    freeBytes_ = 1;
    return 0;
}

bool MemCmdIO::hasMore() {
    // A line in progress still counts: its last tokens are read even when the block ends there.
    if (inLine_ && linePos_ < lineEnd_ - lineStart_) return true;
    return readBase_ != nullptr && readOffset_ < readSize_;
}

// While a line is in progress this is already the start of the next line, not the place of the
// last token.
int MemCmdIO::bytePosition() {
    return positionAsInt(readOffset_);
}

int64_t MemCmdIO::bytesRemaining() {
    return readBase_ != nullptr ? static_cast<int64_t>(readSize_ - readOffset_) : 0;
}

// Steps to the next non-empty line. In "ab\n\ncd" the first call gives [0,2) and moves readOffset_
// to 3; the second skips the empty line at 3 and gives [4,6), which ends with the block.
bool MemCmdIO::takeLine() {
    if (readBase_ == nullptr) return false;
    while (readOffset_ < readSize_) {
        const char* start = readBase_ + readOffset_;
        size_t rest = readSize_ - readOffset_;
        const void* feed = std::memchr(start, '\n', rest);
        size_t length =
            feed != nullptr ? static_cast<size_t>(static_cast<const char*>(feed) - start) : rest;
        lineStart_ = readOffset_;
        lineEnd_ = readOffset_ + length;
        linePos_ = 0;
        readOffset_ = feed != nullptr ? lineEnd_ + 1 : lineEnd_;
        if (length > 0) {
            inLine_ = true;
            return true;
        }
    }
    return false;
}

int MemCmdIO::readTokenText(std::string& out) {
    out.clear();
    for (;;) {
        if (!inLine_ && !takeLine()) return -3;
        if (scanLineToken(readBase_ + lineStart_, lineEnd_ - lineStart_, linePos_, out)) break;
        inLine_ = false;
    }
    if (lineStart_ + linePos_ >= lineEnd_) inLine_ = false;
    if (out == kEndOfStream) {
        // Jumping to the end makes hasMore false, so nothing behind the marker is read.
        readOffset_ = readSize_;
        inLine_ = false;
        noteEndMarker();
        return -3;
    }
    return 0;
}

int MemCmdIO::peekToken(char* buffer, int max) {
    // Everything the read may move, put back afterwards (the end marker too).
    size_t offset = readOffset_;
    bool inLine = inLine_;
    size_t lineStart = lineStart_;
    size_t lineEnd = lineEnd_;
    size_t linePos = linePos_;
    int r = readToken(buffer, max);
    readOffset_ = offset;
    inLine_ = inLine;
    lineStart_ = lineStart;
    lineEnd_ = lineEnd;
    linePos_ = linePos;
    return r;
}

// Starts behind the line feed of the line in progress, whose unread tokens stay available to
// readTokenText. With nothing left at all even n = 0 gives -3.
int MemCmdIO::readBytes(void* bytes, int n) {
    if (!hasMore()) return -3;
    size_t count = n > 0 ? static_cast<size_t>(n) : 0;
    if (count > readSize_ - readOffset_) return -3;
    std::memcpy(bytes, readBase_ + readOffset_, count);
    readOffset_ += count;
    return 0;
}
