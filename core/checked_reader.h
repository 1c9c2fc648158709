#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The one way binary readers look at bytes from a file: a span of bytes read at absolute offsets
// or from a cursor, every range checked by subtraction (no offset + length that could wrap), and
// every count or offset taken from the file checked against what is left before it is used to
// allocate or loop.
//
// A read that does not fit fails: it answers false (or null), leaves the value it would have
// written as 0, and the reader keeps the first failure with the offset and what was expected
// there ("a 16-bit glyph count", "24 bytes of table directory"). Readers answer their callers
// with that error; nothing is read outside the span.
class CheckedReader {
  public:
    struct Failure {
        uint64_t offset = 0;
        std::string expected;
    };

    CheckedReader() = default;
    // The span must outlive the reader.
    CheckedReader(const uint8_t* data, uint64_t size)
        : data_(size > 0 ? data : nullptr), size_(data != nullptr ? size : 0) {}

    uint64_t size() const { return size_; }
    const uint8_t* data() const { return data_; }

    // Whether n bytes start at `at` inside the span.
    bool fits(uint64_t at, uint64_t n) const { return at <= size_ && n <= size_ - at; }
    // Whether count items of itemSize bytes each start at `at`: the count is checked against the
    // bytes left, so a forged count cannot make a product that wraps.
    bool fitsItems(uint64_t at, uint64_t count, uint64_t itemSize) const {
        if (at > size_) return false;
        return itemSize == 0 || count <= (size_ - at) / itemSize;
    }

    // Reads at absolute offsets; big-endian words. False, with the failure kept, when the value
    // does not fit; `what` names it in the failure.
    bool u8At(uint64_t at, uint32_t& out, const char* what);
    bool u16At(uint64_t at, uint32_t& out, const char* what);
    bool s16At(uint64_t at, int32_t& out, const char* what);
    bool u32At(uint64_t at, uint32_t& out, const char* what);
    // The n bytes at `at`, or null with the failure kept.
    const uint8_t* bytesAt(uint64_t at, uint64_t n, const char* what);
    // Checks that count items of itemSize bytes start at `at`; keeps the failure when they do not.
    bool requireItems(uint64_t at, uint64_t count, uint64_t itemSize, const char* what);

    // Unchecked-by-failure peeks for callers that already proved the range with fits(): answer 0
    // outside the span and keep no failure.
    uint32_t u16Or0(uint64_t at) const {
        return fits(at, 2) ? static_cast<uint32_t>(data_[at] << 8 | data_[at + 1]) : 0;
    }
    uint32_t u32Or0(uint64_t at) const {
        return fits(at, 4) ? static_cast<uint32_t>(data_[at]) << 24 |
                                 static_cast<uint32_t>(data_[at + 1]) << 16 |
                                 static_cast<uint32_t>(data_[at + 2]) << 8 | data_[at + 3]
                           : 0;
    }

    // The cursor: reads from position() on and moves past what they read; a failed read leaves
    // the cursor where it was.
    uint64_t position() const { return position_; }
    uint64_t remaining() const { return size_ - position_; }
    bool seek(uint64_t at, const char* what);
    bool skip(uint64_t n, const char* what);
    bool u8(uint32_t& out, const char* what);
    bool u16(uint32_t& out, const char* what);
    bool s16(int32_t& out, const char* what);
    bool u32(uint32_t& out, const char* what);
    const uint8_t* bytes(uint64_t n, const char* what);

    // The first failure, if any.
    bool failed() const { return failed_; }
    const Failure& failure() const { return failure_; }
    // "at byte 1234: expected a 16-bit glyph count" (empty when nothing failed).
    std::string failureText() const;
    // Keeps a failure found by the caller's own checks (a count out of its range, a table of the
    // wrong size); only the first is kept.
    void fail(uint64_t offset, const char* expected);

  private:
    const uint8_t* data_ = nullptr;
    uint64_t size_ = 0;
    uint64_t position_ = 0;
    bool failed_ = false;
    Failure failure_;
};
