/*
 * Implements a growable byte string whose state is a buffer, a length, a capacity and a growth
 * step, with no buffer at all until there is text to hold. Most constructors allocate exactly what
 * the text needs; later additions go through appendBytes, which asks growFor for room, and
 * replaceStorage then moves the text to a new buffer and sets the next growth step. Assignment and
 * splitting go through assignText, which reuses the present buffer when the text fits. Number
 * parsing works on a bounded, terminated copy of the start of the text and does not depend on the
 * locale.
 */
#include "core/dyn_string.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace dyn_string_detail {

// INT_MAX itself is refused too, so that the length plus its terminator still fits in an int.
int checkedLength(size_t n) {
    if (n >= static_cast<size_t>(INT_MAX)) throw std::bad_alloc();
    return static_cast<int>(n);
}

// Bytes before the first zero byte, at most n.
int textLength(const char* text, int n) {
    if (text == nullptr || n <= 0) return 0;
    const void* zero = std::memchr(text, 0, static_cast<size_t>(n));
    return zero != nullptr ? static_cast<int>(static_cast<const char*>(zero) - text) : n;
}

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
char upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// White space as the C locale's isspace sees it.
bool isCSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isDigitOf(char c, bool hex) {
    if (c >= '0' && c <= '9') return true;
    return hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

// For a number too large or too small for a double: true when it is at least 1 in magnitude, so
// that overflow yields infinity and underflow zero, as strtod does.
bool atLeastOne(const char* p, const char* end, bool hex) {
    // The value lies between base^(position-1) and base^position before the exponent is applied.
    // For 1e400 position is 1 and the sum 401, so true; for 0.001e-400 it is -2 and the sum -402,
    // so false.
    int64_t position = 0;  // digits before the point, or minus the zeros after it
    bool significant = false;
    while (p < end && *p == '0')
        ++p;
    while (p < end && isDigitOf(*p, hex)) {
        ++position;
        significant = true;
        ++p;
    }
    if (p < end && *p == '.') {
        ++p;
        // Zeros after the point shift the magnitude only while no nonzero digit has been seen; in
        // 10.05 they change nothing.
        if (!significant) {
            while (p < end && *p == '0') {
                --position;
                ++p;
            }
        }
        while (p < end && isDigitOf(*p, hex))
            ++p;
    }
    int64_t exponent = 0;
    if (p < end && (*p == (hex ? 'p' : 'e') || *p == (hex ? 'P' : 'E'))) {
        ++p;
        bool negative = false;
        if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
        while (p < end && *p >= '0' && *p <= '9') {
            // Digits stop accumulating once the exponent reaches INT32_MAX, so a very long
            // exponent cannot overflow the 64-bit value.
            if (exponent < INT32_MAX) exponent = exponent * 10 + (*p - '0');
            ++p;
        }
        if (negative) exponent = -exponent;
    }
    // A hex digit is worth four powers of two and the p exponent counts powers of two, hence the
    // factor 4. The estimate is coarse, but numbers out of a double's range are nowhere near 1.
    return hex ? position * 4 + exponent > 0 : position + exponent > 0;
}

// Steps p past leading white space and one sign, as strtod and strtol do; true for a '-'.
bool skipSpaceAndSign(const char*& p, const char* end) {
    while (p < end && isCSpace(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    return negative;
}

// The first 255 characters of the text, terminated.
struct Head {
    char text[256];
    int length;
    explicit Head(const DynString& s) {
        length = textLength(s.data(), std::min(s.length(), 255));
        if (length > 0) std::memcpy(text, s.data(), static_cast<size_t>(length));
        // Written even for empty text, where nothing was copied and the buffer is otherwise
        // uninitialised.
        text[length] = 0;
    }
};

}  // namespace dyn_string_detail

DynString::DynString(const char* text) {
    // Storage of exactly the text: most texts (names of ports, keys, members) never grow, and a
    // scene holds hundreds of thousands of them. The growth step stays the default one.
    if (text == nullptr) return;
    const int n = dyn_string_detail::checkedLength(std::strlen(text));
    // Empty text allocates nothing; data_ stays null, so the other methods must allow for a null
    // buffer.
    if (n <= 0) return;
    data_ = new char[static_cast<size_t>(n) + 1];
    std::memcpy(data_, text, static_cast<size_t>(n) + 1);
    length_ = capacity_ = n;
}

DynString::DynString(const char* bytes, int n) : growStep_(n) {
    // Storage of exactly n bytes, obtained at once.
    if (bytes != nullptr && n > 0) {
        data_ = new char[static_cast<size_t>(n) + 1];
        std::memcpy(data_, bytes, static_cast<size_t>(n));
        // The terminator is written separately because the n source bytes need not be followed by
        // a zero.
        data_[n] = 0;
        length_ = capacity_ = n;
    }
}

DynString::DynString(char ch) {
    if (ch != 0) appendBytes(&ch, 1);
}

DynString::DynString(int value) {
    char buf[16];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    // to_chars writes no terminator, so the length comes from the end pointer it returns.
    appendBytes(buf, static_cast<int>(result.ptr - buf));
}

DynString::DynString(unsigned long value) {
    char buf[24];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    appendBytes(buf, static_cast<int>(result.ptr - buf));
}

DynString::DynString(double value, int decimals) {
    // A negative count has no printf meaning; it gives no decimals. Beyond 1100 decimals a double
    // has only zeros left, which are appended by hand to keep the scratch buffer bounded.
    const int precise = std::clamp(decimals, 0, 1100);
    // The largest double has 309 digits before the point; with a sign, the point and 1100 decimals
    // that makes 1411 characters, so to_chars cannot run out of room.
    char buf[1500];
    const auto result =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precise);
    appendBytes(buf, static_cast<int>(result.ptr - buf));
    // Infinity and NaN come out as words, which must not get zeros appended. For 1103 decimals of
    // a finite value, to_chars gives 1100 and the loop adds 3.
    if (decimals > precise && std::isfinite(value)) {
        growFor(int64_t{length_} + (decimals - precise));
        for (int i = precise; i < decimals; ++i)
            append('0');
    }
}

DynString::DynString(const DynString& other) : growStep_(other.growStep_) {
    if (other.length_ > 0) {
        data_ = new char[static_cast<size_t>(other.length_) + 1];
        std::memcpy(data_, other.data_, static_cast<size_t>(other.length_));
        data_[other.length_] = 0;
        length_ = capacity_ = other.length_;
    }
}

DynString::DynString(DynString&& other) noexcept
    : data_(other.data_),
      length_(other.length_),
      capacity_(other.capacity_),
      growStep_(other.growStep_) {
    // The source must let go of the buffer, or both destructors would delete it. It stays usable
    // as an empty string.
    other.data_ = nullptr;
    other.length_ = other.capacity_ = 0;
}

DynString::~DynString() {
    delete[] data_;
}

DynString& DynString::operator=(const DynString& other) {
    // The self check does more than save time: assignText stops at the first zero byte, so it
    // would shorten a string that holds one.
    if (this != &other) assignText(other.data_, other.length_);
    return *this;
}

DynString& DynString::operator=(DynString&& other) noexcept {
    if (this != &other) {
        delete[] data_;
        data_ = other.data_;
        // Measured again because the other text may hold a zero byte. The capacity is taken over
        // unchanged, since the buffer is still that large.
        length_ = dyn_string_detail::textLength(other.data_, other.length_);
        capacity_ = other.capacity_;
        growStep_ = other.growStep_;
        if (data_ != nullptr) data_[length_] = 0;
        other.data_ = nullptr;
        other.length_ = other.capacity_ = 0;
    }
    return *this;
}

DynString& DynString::operator=(const char* text) {
    assignText(text, text != nullptr ? dyn_string_detail::checkedLength(std::strlen(text)) : 0);
    return *this;
}

void DynString::assignText(const char* text, int n) {
    const int keep = dyn_string_detail::textLength(text, n);
    if (keep <= capacity_) {
        // Fits: the text may even lie inside this string, so move rather than copy.
        if (keep > 0) std::memmove(data_, text, static_cast<size_t>(keep));
        length_ = keep;
        if (data_ != nullptr) data_[length_] = 0;
        return;
    }
    // With the length at 0, growing copies none of the old text, and if the allocation throws, the
    // string is left empty but valid.
    length_ = 0;
    if (data_ != nullptr) data_[0] = 0;
    appendBytes(text, keep);
}

void DynString::replaceStorage(int n) {
    // Requires n to be at least length_. Allocating before the old buffer is deleted leaves the
    // string unchanged if new throws.
    char* fresh = new char[static_cast<size_t>(n) + 1];
    if (length_ > 0) std::memcpy(fresh, data_, static_cast<size_t>(length_));
    fresh[length_] = 0;
    delete[] data_;
    data_ = fresh;
    capacity_ = n;
    growStep_ = dyn_array_detail::stepAfterReserve(n);
}

// Takes 64 bits so that callers can add two int lengths without overflow.
void DynString::growFor(int64_t needed) {
    if (needed <= capacity_) return;
    replaceStorage(dyn_array_detail::grownCapacity(needed, capacity_, growStep_, kDefaultStep));
}

// The returned old length is also the index of the first appended byte. Null or a count below 1
// appends nothing.
int DynString::appendBytes(const char* bytes, int n) {
    const int old = length_;
    if (bytes == nullptr || n <= 0) return old;
    // The detour through a copy is needed only when growth will delete the buffer that bytes
    // points into, as when a full string is appended to itself. Without growth the buffer stays
    // put and memmove copes with overlap.
    if (int64_t{length_} + n > capacity_ && data_ != nullptr && bytes >= data_ &&
        bytes <= data_ + capacity_) {
        // The bytes come from this string's own storage, which growing replaces.
        const std::unique_ptr<char[]> copy(new char[static_cast<size_t>(n)]);
        std::memcpy(copy.get(), bytes, static_cast<size_t>(n));
        growFor(int64_t{length_} + n);
        std::memcpy(data_ + length_, copy.get(), static_cast<size_t>(n));
    } else {
        growFor(int64_t{length_} + n);
        std::memmove(data_ + length_, bytes, static_cast<size_t>(n));
    }
    length_ += n;
    data_[length_] = 0;
    return old;
}

void DynString::append(const char* text) {
    if (text != nullptr) appendBytes(text, dyn_string_detail::checkedLength(std::strlen(text)));
}

void DynString::append(char ch) {
    if (ch != 0) appendBytes(&ch, 1);
}

void DynString::toLower() {
    for (int i = 0; i < length_; ++i)
        data_[i] = dyn_string_detail::lowerAscii(data_[i]);
}

void DynString::toUpper() {
    for (int i = 0; i < length_; ++i)
        data_[i] = dyn_string_detail::upperAscii(data_[i]);
}

int DynString::compare(const DynString& other) const {
    for (int i = 0;; ++i) {
        // The end tests come before the reads, so neither text is read past its length. For "ab"
        // against "abc", i reaches 2, the lengths differ and the result is -1.
        if (i == length_) return other.length_ == length_ ? 0 : -1;
        if (i == other.length_) return 1;
        // Bytes from 0x80 up count as negative here and so sort before ASCII characters.
        const auto a = static_cast<signed char>(data_[i]);
        const auto b = static_cast<signed char>(other.data_[i]);
        if (a != b) return a > b ? 1 : -1;
    }
}

int DynString::compareNoCase(const DynString& other) const {
    // Lowercases copies, so both operands stay unchanged at the cost of up to two allocations per
    // call.
    DynString a(*this);
    DynString b(other);
    a.toLower();
    b.toLower();
    return a.compare(b);
}

int DynString::indexOf(char ch) const {
    for (int i = 0; i < length_; ++i) {
        if (data_[i] == ch) return i;
    }
    return -1;
}

int DynString::lastIndexOf(char ch) const {
    for (int i = length_ - 1; i >= 0; --i) {
        if (data_[i] == ch) return i;
    }
    return -1;
}

bool DynString::operator==(const char* text) const {
    if (text == nullptr) return length_ == 0;
    if (static_cast<size_t>(length_) != std::strlen(text)) return false;
    return length_ == 0 || std::memcmp(data_, text, static_cast<size_t>(length_)) == 0;
}

bool DynString::operator==(const DynString& other) const {
    if (length_ != other.length_) return false;
    for (int i = 0; i < length_; ++i) {
        if (data_[i] != other.data_[i]) return false;
        // A zero byte at the same place in both ends the comparison, so of two strings of length
        // 3, a, zero, b equals a, zero, c.
        if (data_[i] == 0) return true;
    }
    return true;
}

bool DynString::endsWith(const DynString& other) const {
    if (length_ < other.length_) return false;
    // For "abcd" and "cd" this compares substring(2, 3). An empty other gives an empty range, so
    // the answer is true.
    return substring(length_ - other.length_, length_ - 1) == other;
}

DynString DynString::operator+(const DynString& other) const {
    DynString result(*this);
    result.appendBytes(other.data_, dyn_string_detail::textLength(other.data_, other.length_));
    return result;
}

DynString DynString::operator+(const char* text) const {
    DynString result(*this);
    result.append(text);
    return result;
}

DynString DynString::substring(int from, int to) const {
    from = std::max(from, 0);
    to = std::min(to, length_ - 1);
    // On "hello", (1, 3) gives 3 characters, "ell", and (2, -1) gives 5 - 2 = 3, "llo". In an
    // empty string the clamp makes `to` -1, and the count is never positive.
    const int n = to >= 0 ? to - from + 1 : length_ - from;
    if (n <= 0 || from >= length_) return DynString(nullptr, 0);
    return DynString(data_ + from, n);
}

void DynString::reverse() {
    int kept = 0;
    std::reverse(data_, data_ + length_);
    for (int i = 0; i < length_; ++i) {
        // Compacts in place: kept never passes i, so no byte is overwritten before it is read. The
        // bytes a, b, zero, c become "cba" with length 3.
        if (data_[i] != 0) data_[kept++] = data_[i];
    }
    length_ = kept;
    if (data_ != nullptr) data_[length_] = 0;
}

int DynString::splitWhitespace(DynArray<DynString>& out) const {
    out.setCount(0);
    int i = 0;
    while (i < length_) {
        // A carriage return is not a separator here, so a line ending in CR LF leaves the CR on
        // its last field.
        while (i < length_ && (data_[i] == ' ' || data_[i] == '\t' || data_[i] == '\n'))
            ++i;
        const int start = i;
        while (i < length_ && data_[i] != ' ' && data_[i] != '\t' && data_[i] != '\n')
            ++i;
        // Trailing separators bring i to the end with start equal to it, which must not add an
        // empty field.
        if (i > start) {
            const int k = out.count();
            out.setCount(k + 1);
            out[k].assignText(data_ + start, i - start);
        }
    }
    return out.count();
}

int DynString::split(DynArray<DynString>& out, const char* delimiters) const {
    out.setCount(0);
    const char* delims = delimiters != nullptr ? delimiters : "";
    int start = 0;
    // Runs one step past the last character, so the end of the text closes the last field.
    // Splitting "a,,b," at "," gives "a", "", "b" and "", and an empty string gives one empty
    // field.
    for (int i = 0; i <= length_; ++i) {
        // strchr also finds the terminator of delims, so without the test for 0 a zero byte in the
        // text would count as a delimiter.
        if (i < length_ && (data_[i] == 0 || std::strchr(delims, data_[i]) == nullptr)) continue;
        const int k = out.count();
        out.setCount(k + 1);
        out[k].assignText(data_ + start, i - start);
        start = i + 1;
    }
    return out.count();
}

void DynString::copyTo(char* buffer, int size) const {
    if (buffer == nullptr || size < 1) return;
    const int n = std::min(length_, size - 1);
    if (n > 0) std::memcpy(buffer, data_, static_cast<size_t>(n));
    buffer[n] = 0;
}

double DynString::toDouble() const {
    const dyn_string_detail::Head head(*this);
    const char* p = head.text;
    const char* end = head.text + head.length;
    const bool negative = dyn_string_detail::skipSpaceAndSign(p, end);
    // from_chars accepts a minus sign of its own, so without this "--5" would be read as a number.
    if (p < end && (*p == '+' || *p == '-')) return 0.0;
    bool hex = false;
    // The prefix is skipped only when a hex digit follows, directly or after a point, because
    // from_chars does not accept 0x. "0x1p4" reads as 16, while "0xg" stays decimal and reads as
    // 0.
    if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
        (dyn_string_detail::isDigitOf(p[2], true) ||
         (p[2] == '.' && end - p > 3 && dyn_string_detail::isDigitOf(p[3], true)))) {
        hex = true;
        p += 2;
    }
    double value = 0.0;
    const auto result =
        std::from_chars(p, end, value, hex ? std::chars_format::hex : std::chars_format::general);
    // from_chars leaves value untouched when the number is out of range, so the choice between
    // infinity and zero is made here.
    if (result.ec == std::errc::result_out_of_range) {
        value = dyn_string_detail::atLeastOne(p, end, hex) ? HUGE_VAL : 0.0;
    } else if (result.ec != std::errc()) {
        value = 0.0;
    }
    // The sign is applied last, so it also reaches infinity and zero: "-1e400" gives minus
    // infinity.
    return negative ? -value : value;
}

int DynString::toInt() const {
    const dyn_string_detail::Head head(*this);
    const char* p = head.text;
    const char* end = head.text + head.length;
    const bool negative = dyn_string_detail::skipSpaceAndSign(p, end);
    // Out-of-range values saturate, as strtol does, here at the limits of an int.
    int64_t value = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        // The cap is one above INT_MAX so that "-2147483648" is read exactly; without the minus
        // the final clamp brings it to 2147483647. Capping at each digit also keeps the 64-bit
        // product from overflowing, however many digits follow.
        value = std::min<int64_t>(value * 10 + (*p - '0'), int64_t{INT_MAX} + 1);
        ++p;
    }
    if (negative) value = -value;
    return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}
