/*
 * Reads big-endian numbers and raw bytes from a memory block, checking the range before touching
 * it. The methods ending in At take an explicit offset and leave the position alone; the
 * sequential ones call them at position_ and advance only on success. A read that does not fit
 * goes to fail, returns false or null and sets a number to 0, so callers never see a stale value.
 */
#include "core/checked_reader.h"

#include "core/invariant_check.h"

void CheckedReader::fail(uint64_t offset, const char* expected) {
    // Only the first failure is kept, so the report names the place where reading first went
    // wrong, not a later consequence.
    if (failed_) return;
    failed_ = true;
    failure_.offset = offset;
    failure_.expected = expected != nullptr ? expected : "more bytes";
}

std::string CheckedReader::failureText() const {
    if (!failed_) return std::string();
    return "at byte " + std::to_string(failure_.offset) + ": expected " + failure_.expected;
}

const uint8_t* CheckedReader::bytesAt(uint64_t at, uint64_t n, const char* what) {
    if (!fits(at, n)) {
        fail(at, what);
        return nullptr;
    }
    return data_ + at;
}

// Tests a whole run of items at once without moving the position. A failure is reported at the
// start of the run, not at the item that overruns.
bool CheckedReader::requireItems(uint64_t at, uint64_t count, uint64_t itemSize, const char* what) {
    if (fitsItems(at, count, itemSize)) return true;
    fail(at, what);
    return false;
}

bool CheckedReader::u8At(uint64_t at, uint32_t& out, const char* what) {
    const uint8_t* p = bytesAt(at, 1, what);
    out = p != nullptr ? p[0] : 0;
    return p != nullptr;
}

bool CheckedReader::u16At(uint64_t at, uint32_t& out, const char* what) {
    const uint8_t* p = bytesAt(at, 2, what);
    out = p != nullptr ? static_cast<uint32_t>(p[0] << 8 | p[1]) : 0;
    return p != nullptr;
}

bool CheckedReader::s16At(uint64_t at, int32_t& out, const char* what) {
    uint32_t u = 0;
    const bool ok = u16At(at, u, what);
    // Going through 16 bits restores the sign: 65534 becomes -2.
    out = static_cast<int16_t>(static_cast<uint16_t>(u));
    return ok;
}

bool CheckedReader::u32At(uint64_t at, uint32_t& out, const char* what) {
    const uint8_t* p = bytesAt(at, 4, what);
    // Each byte is widened before its shift, because a first byte of 128 or more shifted by 24
    // would not fit a signed int.
    out = p != nullptr ? static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
                             static_cast<uint32_t>(p[2]) << 8 | p[3]
                       : 0;
    return p != nullptr;
}

bool CheckedReader::seek(uint64_t at, const char* what) {
    // An offset equal to size_ is accepted: it is the end, with nothing left to read.
    if (at > size_) {
        fail(at, what);
        return false;
    }
    position_ = at;
    return true;
}

bool CheckedReader::skip(uint64_t n, const char* what) {
    // Tested before adding, so a huge n cannot wrap position_ round.
    if (n > remaining()) {
        fail(position_, what);
        return false;
    }
    position_ += n;
    return true;
}

const uint8_t* CheckedReader::bytes(uint64_t n, const char* what) {
    const uint8_t* p = bytesAt(position_, n, what);
    if (p != nullptr) position_ += n;
    FF_CHECK_LE(position_, size_);
    return p;
}

bool CheckedReader::u8(uint32_t& out, const char* what) {
    const bool ok = u8At(position_, out, what);
    if (ok) position_ += 1;
    return ok;
}

bool CheckedReader::u16(uint32_t& out, const char* what) {
    const bool ok = u16At(position_, out, what);
    if (ok) position_ += 2;
    return ok;
}

bool CheckedReader::s16(int32_t& out, const char* what) {
    const bool ok = s16At(position_, out, what);
    if (ok) position_ += 2;
    return ok;
}

bool CheckedReader::u32(uint32_t& out, const char* what) {
    const bool ok = u32At(position_, out, what);
    // After a failure the position still marks where the number should have started.
    if (ok) position_ += 4;
    return ok;
}
