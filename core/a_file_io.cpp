/*
 * Puts the command stream on top of AFile: lines and bytes go out, tokens and raw bytes come in.
 * Input is read in chunks, where pos_ to len_ is the part not yet used and bytePos_ counts what
 * was used. Output to a file of its own is gathered in outBuffer_, while an attached file is
 * written at once and never deleted here. A finished save needs closeWrite, which also reports
 * failures; destroying the stream before that drops the save. After a failed write, later output
 * is refused.
 */
#include "core/a_file_io.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>

#include "core/a_file.h"

namespace a_file_io_detail {

// Owned outputs gather this much before one write reaches the file.
constexpr size_t kOutputBlock = 256 * 1024;
// AFile takes this hint and ignores it.
constexpr int32_t kBufferHint = 512000;

// Byte classes of the tokenizer: whitespace (a zero byte counts as whitespace), and the bytes at
// which a quoted string or a comment scan must stop.
struct ByteClasses {
    // The tables are indexed by the unsigned byte, so the scan loops need one lookup per byte.
    std::array<bool, 256> space{};
    std::array<bool, 256> quoteStop{};
    std::array<bool, 256> commentStop{};
};

// The zero byte is in all three classes, so each scan stops there and can report it.
constexpr ByteClasses makeClasses() {
    ByteClasses c;
    for (char b : {' ', '\t', '\n', '\r', '\0'})
        c.space[static_cast<unsigned char>(b)] = true;
    for (char b : {'"', '\\', '\0'})
        c.quoteStop[static_cast<unsigned char>(b)] = true;
    for (char b : {'\n', '\r', '\0'})
        c.commentStop[static_cast<unsigned char>(b)] = true;
    return c;
}

constexpr ByteClasses kClasses = makeClasses();

// A file of the stream's own, opened by open (0 on success); null when path is null or the open
// fails. The path is copied into keptPath first: the file refers to that text for its lifetime.
template <typename Open>
AFile* openOwnFile(const char* path, std::string& keptPath, int& error, Open open) {
    error = 0;
    if (path == nullptr) {
        error = ENOENT;
        return nullptr;
    }
    // An earlier AFile may still point into this string, so callers let go of their old file
    // before they come here.
    keptPath = path;
    auto* file = new AFile(keptPath.c_str());
    if (open(*file) != 0) {
        // Read before the delete, since the error is kept in the file object.
        error = file->lastError();
        delete file;
        return nullptr;
    }
    return file;
}

}  // namespace a_file_io_detail

AFileIO::AFileIO(CommandEnabler* root, bool createMissing)
    : CommandIO(root, createMissing), chunk_(new unsigned char[kChunkSize]) {}

AFileIO::~AFileIO() {
    // A save never finished by closeWrite (its writer threw, or gave up) is dropped: the old file
    // stays as it was, and no half-written file takes its place.
    if (output_ != nullptr && !outputBorrowed_) {
        // The reset abandons the handle, so the close in AFile's destructor finds nothing open and
        // moves nothing over the target.
        output_->reset();
        delete output_;
        output_ = nullptr;
    }
    closeOutput();
    dropInput();
    if (errorFile_ != nullptr && !errorBorrowed_) delete errorFile_;
}

// --- opening ---

void AFileIO::dropInput() {
    if (input_ != nullptr && !inputBorrowed_) delete input_;
    input_ = nullptr;
    pos_ = len_ = 0;
}

int AFileIO::openRead(const char* path) {
    // The old input goes first, so a failed open leaves the stream with no input at all.
    dropInput();
    AFile* file = a_file_io_detail::openOwnFile(path, inputPath_, lastError_, [](AFile& f) {
        return f.openRead(a_file_io_detail::kBufferHint);
    });
    if (file == nullptr) {
        failedPath_ = path != nullptr ? path : "";
        return -1;
    }
    input_ = file;
    inputBorrowed_ = false;
    zeroSeen_ = false;
    return 0;
}

// The file stays the caller's, and reading starts at its current position. A null file still drops
// the old input.
int AFileIO::attachRead(AFile* file) {
    dropInput();
    if (file == nullptr) return -1;
    input_ = file;
    inputBorrowed_ = true;
    inputPath_.clear();
    zeroSeen_ = false;
    return 0;
}

void AFileIO::closeOutput() {
    if (output_ == nullptr) return;
    // Flushed while output_ is still set, since flushOut writes through it. For an owned file the
    // delete then commits the save, but nobody learns the result; closeWrite is the call that
    // reports it.
    flushOut();
    if (!outputBorrowed_) delete output_;
    output_ = nullptr;
}

int AFileIO::openWrite(const char* path) {
    // A second openWrite finishes the first file instead of dropping it.
    closeOutput();
    AFile* file = a_file_io_detail::openOwnFile(path, outputPath_, lastError_, [](AFile& f) {
        return f.create(0, 0, a_file_io_detail::kBufferHint);
    });
    if (file == nullptr) {
        failedPath_ = path != nullptr ? path : "";
        return -1;
    }
    output_ = file;
    outputBorrowed_ = false;
    return 0;
}

int AFileIO::attachWrite(AFile* file) {
    closeOutput();
    if (file == nullptr) return -1;
    output_ = file;
    outputBorrowed_ = true;
    return 0;
}

int AFileIO::openError(const char* path) {
    if (errorFile_ != nullptr && !errorBorrowed_) delete errorFile_;
    errorFile_ = nullptr;
    AFile* file = a_file_io_detail::openOwnFile(path, errorPath_, lastError_,
                                                [](AFile& f) { return f.create(0, 0, 0); });
    if (file == nullptr) return -1;
    errorFile_ = file;
    errorBorrowed_ = false;
    return 0;
}

// Passing null takes the error file away, after which writeErrorLine does nothing and returns 0.
int AFileIO::attachError(AFile* file) {
    if (errorFile_ != nullptr && !errorBorrowed_) delete errorFile_;
    errorFile_ = file;
    errorBorrowed_ = true;
    return file != nullptr ? 0 : -1;
}

// Ties bytePos_ 0 to the file's mark, so syncFilePosition can later turn the count into a file
// position.
int AFileIO::markStart() {
    if (input_ == nullptr) return -1;
    // The stream goes on from the file's own position: whatever the chunk still held is dropped.
    pos_ = len_ = 0;
    bytePos_ = 0;
    return input_->setMark() == 0 ? 0 : -1;
}

// Puts the file where the stream really stopped, since chunks are read ahead. With the mark at
// 100, 512 bytes read and 40 used, the file moves back to 140. What is left of the chunk is then
// dropped.
int AFileIO::syncFilePosition() {
    if (input_ == nullptr) return -1;
    if (bytePos_ < 0) return 0;
    // Line ends straight after the last token count as used, but only those already in the chunk.
    while (pos_ < len_ && (chunk_[pos_] == '\n' || chunk_[pos_] == '\r')) {
        ++pos_;
        ++bytePos_;
    }
    int64_t offset = bytePos_;
    // Below zero means there is nothing to put back, so a second call returns 0 and leaves the
    // file alone.
    bytePos_ = -1;
    pos_ = len_ = 0;
    // seekFromMark takes a 32-bit offset; a larger count would be cut and land in the wrong place.
    if (offset > std::numeric_limits<int32_t>::max()) return -1;
    return input_->seekFromMark(static_cast<int32_t>(offset)) == 0 ? 0 : -1;
}

// --- writing ---

int AFileIO::flushOut() {
    if (outBuffer_.empty()) return 0;
    size_t done = 0;
    int r = 0;
    while (done < outBuffer_.size() && output_ != nullptr && !writeFailed()) {
        // AFile::write takes a 32-bit count, so a larger buffer goes out in several pieces.
        auto n = static_cast<int32_t>(
            std::min<size_t>(outBuffer_.size() - done, std::numeric_limits<int32_t>::max()));
        int32_t written = output_->write(outBuffer_.data() + done, n);
        if (written != n) {
            noteFileError(output_);
            noteWriteFailure();
            r = -1;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // Emptied after a failure too: the bytes are given up, and writeFailed keeps more from being
    // added.
    outBuffer_.clear();
    return r;
}

int AFileIO::writeOut(const char* bytes, size_t n) {
    if (output_ == nullptr) {
        noteWriteFailure();
        return -1;
    }
    // After a failed write the safe save is lost anyway; skip the rest.
    if (writeFailed()) return -1;
    // Owned output waits until 256 KiB have gathered. An attached file is written straight away,
    // so its owner finds the bytes in it without a flush.
    if (!outputBorrowed_) {
        outBuffer_.append(bytes, n);
        return outBuffer_.size() >= a_file_io_detail::kOutputBlock ? flushOut() : 0;
    }
    while (n > 0) {
        auto part = static_cast<int32_t>(std::min<size_t>(n, std::numeric_limits<int32_t>::max()));
        if (output_->write(bytes, part) != part) {
            noteFileError(output_);
            noteWriteFailure();
            return -1;
        }
        bytes += part;
        n -= static_cast<size_t>(part);
    }
    return 0;
}

// Indents by one space per stack level, so "end" at depth 2 goes out as two spaces and "end". No
// line end is added here, unlike in writeErrorLine.
int AFileIO::writeLine() {
    std::string_view text = lineText();
    lineScratch_.assign(static_cast<size_t>(stackDepth()), ' ');
    lineScratch_.append(text);
    return writeOut(lineScratch_.data(), lineScratch_.size());
}

int AFileIO::writeBytes(const void* bytes, int n) {
    if (n < 1) return 0;
    return writeOut(static_cast<const char*>(bytes), static_cast<size_t>(n));
}

int AFileIO::writeErrorLine() {
    if (errorFile_ == nullptr) return 0;
    lineScratch_.assign(static_cast<size_t>(stackDepth()), ' ');
    lineScratch_.append(lineText());
    lineScratch_.push_back('\n');
    auto n = static_cast<int32_t>(
        std::min<size_t>(lineScratch_.size(), std::numeric_limits<int32_t>::max()));
    return errorFile_->write(lineScratch_.data(), n) == n ? 0 : -1;
}

int AFileIO::closeWrite() {
    // With no output open, the answer still tells of a write that failed earlier.
    if (output_ == nullptr) return writeFailed() ? -1 : 0;
    // The result can be ignored because a failure is remembered and tested in the last line.
    flushOut();
    int r = 0;
    if (outputBorrowed_) {
        // The flag belongs to the file, so a failed write its owner made since opening it counts
        // here as well.
        if (output_->hasWriteError()) r = -1;
    } else {
        r = output_->close();
        // Has to come before the delete, while the file can still tell its error.
        if (r != 0) noteFileError(output_);
        delete output_;
    }
    output_ = nullptr;
    return (r != 0 || writeFailed()) ? -1 : 0;
}

void AFileIO::noteFileError(const AFile* file) {
    if (file != nullptr && file->lastError() != 0) {
        lastError_ = file->lastError();
        // The path kept from an earlier failed open does not belong to this error, so
        // failureReason must not use it.
        failedPath_.clear();
    }
}

std::string AFileIO::failureReason() const {
    return lastError_ != 0 ? plat::fileOpenReason(failedPath_.c_str(), lastError_) : std::string();
}

// --- reading ---

void AFileIO::setChunkSize(int n) {
    // The upper limit is the size chunk_ was allocated with. A size of 0 would read nothing and
    // look like the end of the file.
    chunkSize_ = std::clamp(n, 1, kChunkSize);
}

// Overwrites the chunk from its start, so it may be called only when pos_ has reached len_.
bool AFileIO::refill() {
    if (input_ == nullptr) return false;
    int32_t n = input_->read(chunk_.get(), chunkSize_);
    // The end of the file and a failed read are treated alike: the input is dropped, and a null
    // input_ is what the readers and hasMore take as the end.
    if (n <= 0) {
        dropInput();
        return false;
    }
    pos_ = 0;
    len_ = static_cast<size_t>(n);
    return true;
}

void AFileIO::noteZeroByte() {
    // Reported once per input; openRead and attachRead arm it again.
    if (zeroSeen_) return;
    zeroSeen_ = true;
    setCommandError(CommandMessage::zeroByte, nullptr, nullptr, bytePosition());
}

bool AFileIO::hasMore() {
    // Stays true until a read has met the end, so it can be true when no token is left.
    return input_ != nullptr;
}

int AFileIO::bytePosition() {
    // Capped at the largest int, so a position past 2 GiB does not turn negative.
    return static_cast<int>(std::min<int64_t>(bytePos_, std::numeric_limits<int>::max()));
}

int64_t AFileIO::bytesRemaining() {
    if (input_ == nullptr) return 0;
    uint32_t position = input_->tell();
    if (position == std::numeric_limits<uint32_t>::max()) return -1;
    int64_t rest = int64_t{input_->size()} - int64_t{position};
    if (rest < 0) return -1;
    // The file's position is already past the whole chunk, so the unused part is added back. Size
    // 1000, position 512 and 100 of 512 chunk bytes used give 488 + 412 = 900.
    return rest + static_cast<int64_t>(len_ - pos_);
}

// Gives 0 with a token in out, or -3 when the input ends first. Any of the scans can run out of
// chunk in the middle, so each one refills and goes on where it was.
int AFileIO::readTokenText(std::string& out) {
    const auto& cls = a_file_io_detail::kClasses;
    out.clear();
    if (input_ == nullptr) return -3;
    const unsigned char* chunk = chunk_.get();

    // Whitespace and comments before the token.
    for (;;) {
        if (pos_ == len_ && !refill()) return -3;
        size_t start = pos_;
        while (pos_ < len_ && cls.space[chunk[pos_]]) {
            if (chunk[pos_] == 0) {
                // The count is brought up to the zero byte first, because noteZeroByte reports the
                // current position.
                bytePos_ += static_cast<int64_t>(pos_ - start);
                start = pos_;
                noteZeroByte();
            }
            ++pos_;
        }
        bytePos_ += static_cast<int64_t>(pos_ - start);
        if (pos_ == len_) continue;
        if (chunk[pos_] != '#') break;
        // A comment runs to the next line end, which the whitespace scan then takes.
        for (;;) {
            start = pos_;
            while (pos_ < len_ && !cls.commentStop[chunk[pos_]])
                ++pos_;
            bytePos_ += static_cast<int64_t>(pos_ - start);
            // A zero byte is reported but does not end the comment.
            if (pos_ < len_ && chunk[pos_] == 0) {
                noteZeroByte();
                ++pos_;
                ++bytePos_;
                continue;
            }
            if (pos_ < len_) break;
            if (!refill()) return -3;
        }
    }

    if (chunk[pos_] == '"') {
        ++pos_;
        ++bytePos_;
        // Backslashes are held back until the byte after them shows what they mean.
        size_t backslashes = 0;
        // The backslash count lives outside this loop, so a run of them split between two chunks
        // is still counted as one.
        for (;;) {
            if (pos_ == len_ && !refill()) {
                // No closing quote before the end of the file: not a complete token.
                out.append(backslashes, '\\');
                noteCutShort();
                return -3;
            }
            size_t start = pos_;
            while (pos_ < len_ && !cls.quoteStop[chunk[pos_]])
                ++pos_;
            if (pos_ > start) {
                // Backslashes before an ordinary byte stand for themselves, so C:\dir keeps its
                // single one.
                out.append(backslashes, '\\');
                backslashes = 0;
                out.append(reinterpret_cast<const char*>(chunk) + start, pos_ - start);
                bytePos_ += static_cast<int64_t>(pos_ - start);
            }
            if (pos_ == len_) continue;
            unsigned char c = chunk[pos_];
            if (c == 0) noteZeroByte();
            ++pos_;
            ++bytePos_;
            if (c == '\\') {
                ++backslashes;
            } else if (c == '"') {
                // Before a quote, each pair gives one backslash. An even count lets the quote end
                // the token; an odd one makes it text. Two backslashes and a quote give one
                // backslash and the end, while three give one backslash, a quote character and
                // more text.
                out.append(backslashes / 2, '\\');
                if (backslashes % 2 == 0) return 0;
                out.push_back('"');
                backslashes = 0;
            } else {
                // Only a zero byte gets here. It becomes a space, so the text holds no zero.
                out.append(backslashes, '\\');
                backslashes = 0;
                out.push_back(' ');
            }
        }
    }

    // A bare token runs to whitespace; one whitespace byte goes with it.
    for (;;) {
        // Quotes and # have no special meaning once a bare token has begun: a#b is one token.
        size_t start = pos_;
        while (pos_ < len_ && !cls.space[chunk[pos_]])
            ++pos_;
        out.append(reinterpret_cast<const char*>(chunk) + start, pos_ - start);
        bytePos_ += static_cast<int64_t>(pos_ - start);
        if (pos_ < len_) {
            if (chunk[pos_] == 0) noteZeroByte();
            // Just one byte is taken, since what follows may be raw data for readBytes.
            ++pos_;
            ++bytePos_;
            return 0;
        }
        // The end of the file also completes a bare token, which has at least one byte by now. The
        // next call then returns -3.
        if (!refill()) return 0;
    }
}

int AFileIO::readBytes(void* bytes, int n) {
    if (input_ == nullptr) return -1;
    auto* out = static_cast<unsigned char*>(bytes);
    size_t need = n > 0 ? static_cast<size_t>(n) : 0;
    while (need > 0) {
        // Bytes left in the chunk after a token are used before the file is read again. On -1 the
        // start of the buffer may already be filled, and those bytes are used up.
        if (pos_ == len_ && !refill()) return -1;
        size_t take = std::min(need, len_ - pos_);
        std::memcpy(out, chunk_.get() + pos_, take);
        out += take;
        pos_ += take;
        bytePos_ += static_cast<int64_t>(take);
        need -= take;
    }
    return 0;
}
