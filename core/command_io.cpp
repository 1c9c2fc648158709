#include "core/command_io.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <system_error>

#include "core/command_enabler.h"
#include "core/read_budget.h"

char commandErrorText[256];

namespace command_io_detail {

constexpr size_t kErrorRoom = sizeof(commandErrorText) - 1;

// The longest prefix of at most n bytes of text that does not end inside a UTF-8 sequence.
size_t utf8Prefix(const char* text, size_t length, size_t n) {
    if (n >= length) return length;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

// --- escaping ---

// One piece of escaped output that must not be split: a plain byte, an escaped double quote
// (with the doubled backslash run before it), or a trailing backslash run.
struct EscapeUnit {
    size_t backslashes;  // backslashes written
    bool quote;          // followed by a double quote
    char plain;          // otherwise a plain byte (when backslashes == 0 and !quote)
    size_t consumed;     // source bytes this unit stands for
    size_t length() const { return quote ? backslashes + 1 : (backslashes > 0 ? backslashes : 1); }
};

EscapeUnit nextEscapeUnit(std::string_view text, size_t i) {
    if (text[i] == '\\') {
        size_t j = i;
        while (j < text.size() && text[j] == '\\')
            ++j;
        size_t run = j - i;
        if (j == text.size()) return {run * 2, false, 0, run};
        if (text[j] == '"') return {run * 2 + 1, true, 0, run + 1};
        return {run, false, 0, run};
    }
    if (text[i] == '"') return {1, true, 0, 1};
    return {0, false, text[i], 1};
}

void appendUnit(std::string& out, const EscapeUnit& unit) {
    if (unit.quote) {
        out.append(unit.backslashes, '\\');
        out.push_back('"');
    } else if (unit.backslashes > 0) {
        out.append(unit.backslashes, '\\');
    } else {
        out.push_back(unit.plain);
    }
}

// --- locale-free printf ---

struct FormatSpec {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alt = false;
    bool zero = false;
    int width = 0;
    int precision = -1;
    char length[3] = {0, 0, 0};
    char conversion = 0;
};

void pad(std::string& out, std::string_view body, const FormatSpec& fmtSpec, size_t zeroAt,
         bool zeroAllowed) {
    size_t width = fmtSpec.width > 0 ? static_cast<size_t>(fmtSpec.width) : 0;
    if (body.size() >= width) {
        out.append(body);
    } else if (fmtSpec.left) {
        out.append(body);
        out.append(width - body.size(), ' ');
    } else if (fmtSpec.zero && zeroAllowed) {
        out.append(body.substr(0, zeroAt));
        out.append(width - body.size(), '0');
        out.append(body.substr(zeroAt));
    } else {
        out.append(width - body.size(), ' ');
        out.append(body);
    }
}

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
// Integers, characters and pointers do not depend on the locale, so the C library formats them.
template <typename T>
void appendWithC(std::string& out, const char* fmtSpec, T value) {
    char small[128];
    int n = std::snprintf(small, sizeof small, fmtSpec, value);
    if (n < 0) return;
    if (static_cast<size_t>(n) < sizeof small) {
        out.append(small, static_cast<size_t>(n));
        return;
    }
    size_t at = out.size();
    out.resize(at + static_cast<size_t>(n) + 1);
    std::snprintf(&out[at], static_cast<size_t>(n) + 1, fmtSpec, value);
    out.resize(at + static_cast<size_t>(n));
}
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// Floating-point conversions through std::to_chars, which never looks at the locale.
template <typename F>
void appendFloat(std::string& out, F value, const FormatSpec& fmtSpec) {
    char conv = fmtSpec.conversion;
    char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(conv)));
    int precision = fmtSpec.precision;
    std::chars_format format = std::chars_format::fixed;
    if (lower == 'e') format = std::chars_format::scientific;
    if (lower == 'g') format = std::chars_format::general;
    if (lower == 'a') format = std::chars_format::hex;
    if (precision < 0 && lower != 'a') precision = 6;
    if (lower == 'g' && precision == 0) precision = 1;

    const auto convert = [&](char* first, char* last) {
        return precision < 0 ? std::to_chars(first, last, value, format)
                             : std::to_chars(first, last, value, format, precision);
    };
    // The numbers files hold fit a small buffer; a huge value in fixed notation or a long
    // precision takes the heap.
    std::string digits;
    char local[128];
    std::to_chars_result r = convert(local, local + sizeof local);
    if (r.ec == std::errc()) {
        digits.assign(local, r.ptr);
    } else {
        digits.assign(static_cast<size_t>(std::max(precision, 0)) + 400, '\0');
        for (;;) {
            r = convert(digits.data(), digits.data() + digits.size());
            if (r.ec == std::errc()) break;
            digits.resize(digits.size() * 4);
        }
        digits.resize(static_cast<size_t>(r.ptr - digits.data()));
    }

    bool finite = value == value && value != std::numeric_limits<F>::infinity() &&
                  value != -std::numeric_limits<F>::infinity();
    if (fmtSpec.alt && finite && (lower == 'f' || lower == 'e') && precision == 0) {
        size_t at = digits.find_first_of("eE");
        digits.insert(at == std::string::npos ? digits.size() : at, 1, '.');
    }
    std::string body;
    if (!digits.empty() && digits[0] == '-') {
        body = digits;
    } else {
        if (fmtSpec.plus)
            body.push_back('+');
        else if (fmtSpec.space)
            body.push_back(' ');
        body += digits;
    }
    size_t zeroAt = (!body.empty() && (body[0] == '-' || body[0] == '+' || body[0] == ' ')) ? 1 : 0;
    if (lower == 'a') {
        body.insert(zeroAt, "0x");
        zeroAt += 2;
    }
    if (conv != lower) {
        for (char& c : body)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    pad(out, body, fmtSpec, zeroAt, finite);
}

void appendString(std::string& out, const char* text, const FormatSpec& fmtSpec) {
    if (text == nullptr) text = "(null)";
    size_t length = fmtSpec.precision >= 0 ? strnlen(text, static_cast<size_t>(fmtSpec.precision))
                                           : std::strlen(text);
    pad(out, std::string_view(text, length), fmtSpec, 0, false);
}

// Rebuilds one conversion for the C library with '*' values filled in.
std::string cSpec(const FormatSpec& fmtSpec) {
    std::string s = "%";
    if (fmtSpec.left) s += '-';
    if (fmtSpec.plus) s += '+';
    if (fmtSpec.space) s += ' ';
    if (fmtSpec.alt) s += '#';
    if (fmtSpec.zero) s += '0';
    if (fmtSpec.width > 0) s += std::to_string(fmtSpec.width);
    if (fmtSpec.precision >= 0) s += '.' + std::to_string(fmtSpec.precision);
    s += fmtSpec.length;
    s += fmtSpec.conversion;
    return s;
}

// A plain "%d", "%i" or "%u" of an int, the most common conversion of all: the digits as the C
// library writes them, without building a conversion for it.
bool appendPlainInteger(std::string& out, const FormatSpec& fmtSpec, va_list& args) {
    const char conv = fmtSpec.conversion;
    if ((conv != 'd' && conv != 'i' && conv != 'u') || fmtSpec.length[0] != 0 || fmtSpec.left ||
        fmtSpec.plus || fmtSpec.space || fmtSpec.alt || fmtSpec.zero || fmtSpec.width != 0 ||
        fmtSpec.precision >= 0)
        return false;
    char digits[16];
    const std::to_chars_result r =
        conv == 'u' ? std::to_chars(digits, digits + sizeof digits, va_arg(args, unsigned int))
                    : std::to_chars(digits, digits + sizeof digits, va_arg(args, int));
    out.append(digits, r.ptr);
    return true;
}

void appendInteger(std::string& out, const FormatSpec& fmtSpec, va_list& args) {
    if (appendPlainInteger(out, fmtSpec, args)) return;
    std::string c = cSpec(fmtSpec);
    std::string_view len = fmtSpec.length;
    bool isSigned = fmtSpec.conversion == 'd' || fmtSpec.conversion == 'i';
    if (len == "l") {
        if (isSigned)
            appendWithC(out, c.c_str(), va_arg(args, long));
        else
            appendWithC(out, c.c_str(), va_arg(args, unsigned long));
    } else if (len == "ll") {
        if (isSigned)
            appendWithC(out, c.c_str(), va_arg(args, long long));
        else
            appendWithC(out, c.c_str(), va_arg(args, unsigned long long));
    } else if (len == "z" || len == "t" || len == "j") {
        // size_t, ptrdiff_t and intmax_t are all 64 bits here.
        if (isSigned)
            appendWithC(out, c.c_str(), va_arg(args, long long));
        else
            appendWithC(out, c.c_str(), va_arg(args, unsigned long long));
    } else {
        if (isSigned)
            appendWithC(out, c.c_str(), va_arg(args, int));
        else
            appendWithC(out, c.c_str(), va_arg(args, unsigned int));
    }
}

const char* parseSpec(const char* f, FormatSpec& fmtSpec, va_list& args) {
    for (;; ++f) {
        if (*f == '-')
            fmtSpec.left = true;
        else if (*f == '+')
            fmtSpec.plus = true;
        else if (*f == ' ')
            fmtSpec.space = true;
        else if (*f == '#')
            fmtSpec.alt = true;
        else if (*f == '0')
            fmtSpec.zero = true;
        else
            break;
    }
    if (*f == '*') {
        int w = va_arg(args, int);
        if (w < 0) {
            fmtSpec.left = true;
            w = w == std::numeric_limits<int>::min() ? 0 : -w;
        }
        fmtSpec.width = w;
        ++f;
    } else {
        while (*f >= '0' && *f <= '9' && fmtSpec.width < 100000)
            fmtSpec.width = fmtSpec.width * 10 + (*f++ - '0');
    }
    if (*f == '.') {
        ++f;
        fmtSpec.precision = 0;
        if (*f == '*') {
            int p = va_arg(args, int);
            fmtSpec.precision = p < 0 ? -1 : p;
            ++f;
        } else {
            while (*f >= '0' && *f <= '9' && fmtSpec.precision < 100000)
                fmtSpec.precision = fmtSpec.precision * 10 + (*f++ - '0');
        }
    }
    int n = 0;
    while (n < 2 && (*f == 'h' || *f == 'l' || *f == 'L' || *f == 'z' || *f == 'j' || *f == 't')) {
        fmtSpec.length[n++] = *f++;
    }
    fmtSpec.conversion = *f;
    return *f != 0 ? f + 1 : f;
}

void appendFormatV(std::string& out, const char* f, va_list source) {
    // A va_list parameter is a pointer on some targets; a copy is a real object that the
    // helpers can take by reference.
    va_list args;
    va_copy(args, source);
    while (*f != 0) {
        if (*f != '%') {
            const char* start = f;
            while (*f != 0 && *f != '%')
                ++f;
            out.append(start, static_cast<size_t>(f - start));
            continue;
        }
        const char* start = f++;
        if (*f == '%') {
            out.push_back('%');
            ++f;
            continue;
        }
        FormatSpec fmtSpec;
        f = parseSpec(f, fmtSpec, args);
        switch (fmtSpec.conversion) {
            case 'd':
            case 'i':
            case 'u':
            case 'o':
            case 'x':
            case 'X':
                appendInteger(out, fmtSpec, args);
                break;
            case 'c': {
                char ch = static_cast<char>(va_arg(args, int));
                pad(out, std::string_view(&ch, 1), fmtSpec, 0, false);
                break;
            }
            case 's':
                appendString(out, va_arg(args, const char*), fmtSpec);
                break;
            case 'p':
                appendWithC(out, cSpec(fmtSpec).c_str(), va_arg(args, void*));
                break;
            case 'n':
                (void)va_arg(args, void*);
                break;
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G':
            case 'a':
            case 'A':
                if (std::string_view(fmtSpec.length) == "L") {
                    appendFloat(out, va_arg(args, long double), fmtSpec);
                } else {
                    appendFloat(out, va_arg(args, double), fmtSpec);
                }
                break;
            default:
                // Not a conversion: keep the text as written.
                out.append(start, static_cast<size_t>(f - start));
                break;
        }
    }
    va_end(args);
}

// --- locale-free scanf conversions ---

bool isCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// For a number text that does not fit its type: whether its magnitude is below one (so it is too
// small, not too large). Only the place of the leading digit and the exponent matter.
bool isBelowOne(const char* s, const char* end, bool hex) {
    const char* p = hex ? s + 2 : s;
    auto isDigit = [hex](char c) {
        return (c >= '0' && c <= '9') ||
               (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
    };
    while (p < end && *p == '0')
        ++p;
    int64_t lead = 0;  // digits before the point, or minus the zeros after it
    while (p < end && isDigit(*p)) {
        ++lead;
        ++p;
    }
    if (p < end && *p == '.') {
        ++p;
        if (lead == 0) {
            while (p < end && *p == '0') {
                --lead;
                ++p;
            }
        }
        while (p < end && isDigit(*p))
            ++p;
    }
    int64_t exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E' || *p == 'p' || *p == 'P')) {
        ++p;
        const bool minus = p < end && *p == '-';
        if (p < end && (*p == '-' || *p == '+')) ++p;
        while (p < end && *p >= '0' && *p <= '9' && exponent < 1'000'000'000)
            exponent = exponent * 10 + (*p++ - '0');
        if (minus) exponent = -exponent;
    }
    return (hex ? lead * 4 : lead) + exponent <= 0;
}

// Whether the whole token (from its first byte that is not a space) is one number as "%lf"
// writes or reads it: decimal or hexadecimal, with sign, point and exponent. A number followed
// by anything else is damage ("-19\xC3\x9D582031" must not read as -19, "1,5" written with a
// decimal comma must not read as 1), not a value.
bool isWholeNumber(const char* s) {
    while (isCSpace(*s))
        ++s;
    if (*s == '+' || *s == '-') ++s;
    const char* end = s + std::strlen(s);
    double ignored = 0.0;
    std::from_chars_result r{};
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
        r = std::from_chars(s + 2, end, ignored, std::chars_format::hex);
    else
        r = std::from_chars(s, end, ignored, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument) return false;
    return r.ptr == end;
}

// "%lf" / "%f": optional sign, then a decimal or hexadecimal number filling the token. Only finite
// numbers that fit the target are taken: "nan", "inf" and "infinity" (any case, any sign) and
// values beyond the target's range fail, so that no non-finite number enters the data. A value
// too small for the target reads as zero, as strtod gives it.
template <typename F>
bool parseFloating(const char* s, F* out) {
    while (isCSpace(*s))
        ++s;
    bool negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    const bool hex = s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    // A number starts with a digit, or with a point and a digit; this also refuses the words.
    const bool digit = (s[0] >= '0' && s[0] <= '9') || (s[0] == '.' && s[1] >= '0' && s[1] <= '9');
    if (!digit) return false;
    const char* end = s + std::strlen(s);
    F value{};
    std::from_chars_result r{};
    if (hex) {
        r = std::from_chars(s + 2, end, value, std::chars_format::hex);
    } else {
        r = std::from_chars(s, end, value, std::chars_format::general);
    }
    if (r.ec == std::errc::invalid_argument) return false;
    if (r.ec == std::errc::result_out_of_range) {
        if (!isBelowOne(s, r.ptr, hex)) return false;
        value = F(0);
    }
    if (!std::isfinite(value)) return false;
    if (r.ptr != end) return false;
    *out = negative ? -value : value;
    return true;
}

// The magnitude of "[sign]digits"; false without digits or beyond limit.
bool parseMagnitude(const char*& s, bool& negative, uint64_t limit, uint64_t& magnitude) {
    while (isCSpace(*s))
        ++s;
    negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    if (*s < '0' || *s > '9') return false;
    const char* end = s;
    while (*end >= '0' && *end <= '9')
        ++end;
    auto r = std::from_chars(s, end, magnitude);
    // The integer part of a number written with a point or an exponent reads as "%d" reads it;
    // anything else after the digits is damage.
    const bool whole = *end == 0 || (*end != ',' && isWholeNumber(s));
    return r.ec == std::errc() && magnitude <= limit && whole;
}

// "%d": a value outside 32 bits fails instead of wrapping.
bool parseInt(const char* s, int* out) {
    bool negative = false;
    uint64_t magnitude = 0;
    if (!parseMagnitude(s, negative, uint64_t{1} << 31, magnitude)) return false;
    if (!negative && magnitude > static_cast<uint64_t>(std::numeric_limits<int>::max())) {
        return false;
    }
    *out =
        negative ? static_cast<int>(-static_cast<int64_t>(magnitude)) : static_cast<int>(magnitude);
    return true;
}

// "%u": a minus sign wraps as strtoul does; beyond 32 bits fails.
bool parseUnsigned32(const char* s, uint32_t* out) {
    bool negative = false;
    uint64_t magnitude = 0;
    if (!parseMagnitude(s, negative, std::numeric_limits<uint32_t>::max(), magnitude)) {
        return false;
    }
    auto value = static_cast<uint32_t>(magnitude);
    *out = negative ? 0u - value : value;
    return true;
}

bool isLineSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0;
}

// Reads n numbers into values through the stream's own readDouble: 0, or -1 at the first failure.
int readDoubleRun(CommandIO& io, double* values, int n) {
    for (int i = 0; i < n; ++i) {
        if (io.readDouble(values + i) != 0) return -1;
    }
    return 0;
}

}  // namespace command_io_detail

void setCommandError(CommandMessage message, const char* token, const char* className,
                     int position) {
    using namespace command_io_detail;
    const char* head = "";
    const char* middle = ">> for class <<";
    bool hasToken = true;
    bool hasClass = true;
    switch (message) {
        case CommandMessage::recovering:
            head = "Warning: Recovering from scene data error for command <<";
            break;
        case CommandMessage::handlerFailed:
            head = "Error processing scene command <<";
            break;
        case CommandMessage::unknownCommand:
            head = "Scene error: unknown command <<";
            break;
        case CommandMessage::unexpectedEnd:
            head = "Scene error: unexpected end of data in class <<";
            middle = "";
            hasToken = false;
            break;
        case CommandMessage::unknownClass:
            head = "Scene error: unknown class <<";
            middle = ">> in class <<";
            break;
        case CommandMessage::zeroByte:
            head = "Warning: Ignoring zero byte in scene data";
            middle = "";
            hasToken = false;
            hasClass = false;
            break;
    }
    char tail[48];
    std::snprintf(tail, sizeof tail, "%s at byte %d.", hasClass ? ">>" : "", position);
    if (token == nullptr || !hasToken) token = "";
    if (className == nullptr || !hasClass) className = "";
    size_t fixed = std::strlen(head) + std::strlen(middle) + std::strlen(tail);
    size_t room = fixed < kErrorRoom ? kErrorRoom - fixed : 0;
    // The position must survive: the class name keeps what it needs, the token gets the rest.
    size_t classLength = std::strlen(className);
    size_t classKeep = utf8Prefix(className, classLength, std::min(classLength, room));
    size_t tokenLength = std::strlen(token);
    size_t tokenKeep = utf8Prefix(token, tokenLength, std::min(tokenLength, room - classKeep));
    std::snprintf(commandErrorText, sizeof commandErrorText, "%s%.*s%s%.*s%s", head,
                  static_cast<int>(tokenKeep), token, middle, static_cast<int>(classKeep),
                  className, tail);
}

void escapeQuotes(char* text) {
    using namespace command_io_detail;
    if (text == nullptr) return;
    std::string_view source(text);
    if (source.find('"') == std::string_view::npos && (source.empty() || source.back() != '\\')) {
        return;
    }
    // The caller's buffer holds 257 bytes: 256 characters and the terminator.
    constexpr size_t kRoom = 256;
    std::string out;
    for (size_t i = 0; i < source.size();) {
        EscapeUnit unit = nextEscapeUnit(source, i);
        if (out.size() + unit.length() > kRoom) break;
        appendUnit(out, unit);
        i += unit.consumed;
    }
    std::memcpy(text, out.data(), out.size());
    text[out.size()] = 0;
}

CommandIO::CommandIO(CommandEnabler* root, bool createMissing)
    : objectStack(0, 12), createMissing_(createMissing), line_(kFirstLineSize, '\0') {
    if (root != nullptr) objectStack.append(root);
}

CommandIO::~CommandIO() = default;

int CommandIO::hexEncode(const void* bytes, int n) {
    static const char kDigits[] = "0123456789abcdef";
    size_t count = n > 0 ? static_cast<size_t>(n) : 0;
    ensureLine(count * 2 + 1);
    auto* in = static_cast<const unsigned char*>(bytes);
    char* out = line_.data();
    for (size_t i = 0; i < count; ++i) {
        *out++ = kDigits[in[i] >> 4];
        *out++ = kDigits[in[i] & 15];
    }
    *out = 0;
    return 0;
}

int CommandIO::writeErrorLine() {
    return 0;
}

bool CommandIO::hasMore() {
    return true;
}

int64_t CommandIO::bytesRemaining() {
    return -1;
}

int CommandIO::readToken(char* buffer, int max) {
    int r = readTokenText(tokenScratch_);
    if (r != 0) return r;
    if (buffer != nullptr && max > 0) {
        size_t n = std::min(tokenScratch_.size(), static_cast<size_t>(max) - 1);
        std::memcpy(buffer, tokenScratch_.data(), n);
        buffer[n] = 0;
    }
    return 0;
}

const char* CommandIO::readValueToken() {
    // Whole: a number is read as written, however many digits it has.
    return readTokenText(valueScratch_) == 0 ? valueScratch_.c_str() : nullptr;
}

int CommandIO::valueFailed(const char* token) {
    // The first failure of a handler is the one worth naming.
    if (!valueFailed_) failedValue_ = token != nullptr ? token : "";
    valueFailed_ = true;
    return -1;
}

bool CommandIO::takeValueFailure(std::string* token) {
    if (!valueFailed_) return false;
    if (token != nullptr) *token = failedValue_;
    valueFailed_ = false;
    failedValue_.clear();
    return true;
}

int CommandIO::readDouble(double* value) {
    const char* token = readValueToken();
    return token != nullptr && command_io_detail::parseFloating(token, value) ? 0
                                                                              : valueFailed(token);
}

double CommandIO::asWrittenFixed(double value) {
    char text[400];
    const std::to_chars_result r =
        std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed, 6);
    if (r.ec != std::errc()) return value;
    *r.ptr = 0;
    double read = value;
    return command_io_detail::parseFloating(text, &read) ? read : value;
}

double CommandIO::asWrittenShort(double value) {
    char text[400];
    const std::to_chars_result r =
        std::to_chars(text, text + sizeof text - 1, value, std::chars_format::general, 6);
    if (r.ec != std::errc()) return value;
    *r.ptr = 0;
    double read = value;
    return command_io_detail::parseFloating(text, &read) ? read : value;
}

int CommandIO::readDoubles6(double* values) {
    return command_io_detail::readDoubleRun(*this, values, 6);
}

int CommandIO::readMatrix(double* values) {
    return command_io_detail::readDoubleRun(*this, values, 16);
}

int CommandIO::readVector3(double* values) {
    return command_io_detail::readDoubleRun(*this, values, 3);
}

int CommandIO::readVector2(double* values) {
    return command_io_detail::readDoubleRun(*this, values, 2);
}

int CommandIO::readColor(float* values, int n) {
    int count = n == 4 ? 4 : 3;
    for (int i = 0; i < count; ++i) {
        const char* token = readValueToken();
        if (token == nullptr || !command_io_detail::parseFloating(token, values + i))
            return valueFailed(token);
    }
    return 0;
}

int CommandIO::readOnOff(int* value) {
    const char* token = readValueToken();
    if (token == nullptr) return valueFailed(token);
    if (std::strcmp(token, "on") == 0) {
        *value = 1;
        return 0;
    }
    if (std::strcmp(token, "off") == 0) {
        *value = 0;
        return 0;
    }
    return command_io_detail::parseInt(token, value) ? 0 : valueFailed(token);
}

int CommandIO::readInt(int* value) {
    const char* token = readValueToken();
    return token != nullptr && command_io_detail::parseInt(token, value) ? 0 : valueFailed(token);
}

int CommandIO::readUnsigned(uint32_t* value) {
    const char* token = readValueToken();
    return token != nullptr && command_io_detail::parseUnsigned32(token, value)
               ? 0
               : valueFailed(token);
}

int CommandIO::readUnsignedLong(uint32_t* value) {
    return readUnsigned(value);
}

void CommandIO::pushObject(CommandEnabler* object) {
    objectStack.append(object);
}

void CommandIO::popObject() {
    if (objectStack.count() > 0) objectStack.setCount(objectStack.count() - 1);
}

CommandEnabler* CommandIO::topObject() const {
    return objectStack.count() > 0 ? objectStack[objectStack.count() - 1] : nullptr;
}

void CommandIO::warnUnreadableValue(const char* value) {
    const CommandEnabler* top = topObject();
    std::snprintf(commandErrorText, sizeof commandErrorText,
                  "Warning: Unreadable value <<%.60s>> for <<%.60s>> in class <<%.60s>> at byte "
                  "%d.",
                  value != nullptr ? value : "", currentKeyword_.c_str(),
                  top != nullptr ? top->className() : "", bytePosition());
}

void CommandIO::warnMissingMember(const char* name, const char* replacement) {
    const CommandEnabler* top = topObject();
    const int n = std::snprintf(commandErrorText, sizeof commandErrorText,
                                "Warning: No member <<%.60s>> for <<%.40s>> in class <<%.40s>> at "
                                "byte %d; ",
                                name != nullptr ? name : "", currentKeyword_.c_str(),
                                top != nullptr ? top->className() : "", bytePosition());
    if (n < 0 || static_cast<size_t>(n) >= sizeof commandErrorText) return;
    if (replacement != nullptr) {
        std::snprintf(commandErrorText + n, sizeof commandErrorText - static_cast<size_t>(n),
                      "<<%.60s>> takes its place.", replacement);
    } else {
        std::snprintf(commandErrorText + n, sizeof commandErrorText - static_cast<size_t>(n),
                      "the link is dropped.");
    }
}

int CommandIO::countRecords(int64_t n) {
    ReadBudget& budget = readBudget();
    if (budget.addRecords(n)) return 0;
    std::snprintf(commandErrorText, sizeof commandErrorText, "%s", budget.message().c_str());
    handlerFailed_ = true;
    return -1;
}

int CommandIO::failWith(CommandMessage message, const char* token) {
    const CommandEnabler* top = topObject();
    setCommandError(message, token, top != nullptr ? top->className() : "", bytePosition());
    handlerFailed_ = true;
    return -1;
}

void CommandIO::warnBroughtIntoRange(double value) {
    const CommandEnabler* top = topObject();
    const char* className = top != nullptr ? top->className() : "";
    if (!rangeWarned_.insert(std::string(className) + ' ' + currentKeyword_).second) return;
    // The value as read, shortest exact text, whatever the locale; a whole number as its digits
    // (100000, not 1e+05).
    char text[32];
    const bool whole = std::abs(value) < 1e15 && value == std::trunc(value);
    const auto written =
        whole ? std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed)
              : std::to_chars(text, text + sizeof text - 1, value);
    *written.ptr = 0;
    std::snprintf(commandErrorText, sizeof commandErrorText,
                  "Warning: Value <<%s>> for <<%.60s>> in class <<%.60s>> brought into range at "
                  "byte %d.",
                  text, currentKeyword_.c_str(), className, bytePosition());
}

int CommandIO::processNext() {
    CommandEnabler* top = topObject();
    if (top == nullptr) {
        std::snprintf(commandErrorText, sizeof commandErrorText, "%s",
                      "Error processing command stack while loading scene.");
        return -1;
    }
    const int depth = stackDepth();
    const int result = top->processCommand(this);
    if (stackDepth() > depth) {
        ReadBudget& budget = readBudget();
        if ((budget_ != nullptr && !budget.addRecords(stackDepth() - depth)) ||
            !budget.noteDepth(stackDepth())) {
            std::snprintf(commandErrorText, sizeof commandErrorText, "%s",
                          budget.message().c_str());
            return -1;
        }
    }
    // The next command clears the message; the first warning of a load is kept for its end.
    if (result != -1 && firstWarning_.empty() &&
        std::strncmp(commandErrorText, "Warning:", 8) == 0) {
        firstWarning_ = commandErrorText;
    }
    return result;
}

int CommandIO::loadObject(CommandEnabler* target) {
    const int base = stackDepth();
    pushObject(target);
    int r = runLoadLoop(base, base + 1);
    while (stackDepth() > base)
        popObject();
    return r;
}

int CommandIO::loadRoot() {
    const int base = stackDepth();
    int r = runLoadLoop(-1, base);
    if (r != 0 && r != -3) {
        while (stackDepth() > base)
            popObject();
    }
    return r;
}

int CommandIO::runLoadLoop(int stopDepth, int openDepth) {
    endMarkerSeen_ = false;
    cutShort_ = false;
    int r = 0;
    while (hasMore() && stackDepth() > stopDepth) {
        r = processNext();
        if (r != 0) break;
    }
    // Input ran out inside a quoted text, or with a nested block still open: the data was cut
    // short, whatever a handler made of the incomplete token.
    if (cutShort_ || (r == 0 && stackDepth() > openDepth && !endMarkerSeen_)) {
        CommandEnabler* top = topObject();
        setCommandError(CommandMessage::unexpectedEnd, nullptr,
                        top != nullptr ? top->className() : "", bytePosition());
        return -1;
    }
    return r;
}

char* CommandIO::lineBuffer() {
    // Writers formatting straight into the buffer get the room they may rely on; the helpers
    // grow it only as far as their lines need, so that a stream for a few lines stays small.
    ensureLine(kLineBufferSize);
    return line_.data();
}

char* CommandIO::lineEnd() {
    char* line = lineBuffer();
    return line + std::strlen(line);
}

std::string_view CommandIO::lineText() const {
    return std::string_view(line_.data());
}

void CommandIO::ensureLine(size_t size) {
    if (line_.size() < size) line_.resize(std::max(size, line_.size() + line_.size() / 2));
}

void CommandIO::formatAt(size_t at, const char* format, va_list args) {
    std::string& text = formatScratch_;
    text.clear();
    command_io_detail::appendFormatV(text, format, args);
    ensureLine(at + text.size() + 1);
    std::memcpy(line_.data() + at, text.data(), text.size());
    line_[at + text.size()] = 0;
}

void CommandIO::formatLine(const char* format, ...) {
    va_list args;
    va_start(args, format);
    formatAt(0, format, args);
    va_end(args);
}

void CommandIO::appendLine(const char* format, ...) {
    va_list args;
    va_start(args, format);
    formatAt(std::strlen(line_.data()), format, args);
    va_end(args);
}

int CommandIO::printLine(const char* format, ...) {
    va_list args;
    va_start(args, format);
    formatAt(0, format, args);
    va_end(args);
    return writeLine();
}

int CommandIO::writeText(std::string_view text) {
    ensureLine(text.size() + 1);
    std::memcpy(line_.data(), text.data(), text.size());
    line_[text.size()] = 0;
    return writeLine();
}

void CommandIO::appendQuoted(std::string& out, std::string_view text) {
    using namespace command_io_detail;
    out.push_back('"');
    for (size_t i = 0; i < text.size();) {
        EscapeUnit unit = nextEscapeUnit(text, i);
        appendUnit(out, unit);
        i += unit.consumed;
    }
    out.push_back('"');
}

std::string CommandIO::quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    appendQuoted(out, text);
    return out;
}

int CommandIO::positionAsInt(size_t position) {
    return static_cast<int>(
        std::min<size_t>(position, static_cast<size_t>(std::numeric_limits<int>::max())));
}

bool CommandIO::scanLineToken(const char* line, size_t length, size_t& pos, std::string& out) {
    using command_io_detail::isLineSpace;
    out.clear();
    while (pos < length && isLineSpace(static_cast<unsigned char>(line[pos])))
        ++pos;
    // A comment runs to the end of its line.
    if (pos >= length || line[pos] == '#') {
        pos = length;
        return false;
    }
    if (line[pos] == '"') {
        ++pos;
        size_t backslashes = 0;
        while (pos < length) {
            char c = line[pos++];
            if (c == '\\') {
                ++backslashes;
                continue;
            }
            if (c == '"') {
                out.append(backslashes / 2, '\\');
                if (backslashes % 2 == 0) return true;
                out.push_back('"');
            } else {
                out.append(backslashes, '\\');
                out.push_back(c == 0 ? ' ' : c);
            }
            backslashes = 0;
        }
        // No closing quote: the string ends with its line.
        out.append(backslashes, '\\');
        return true;
    }
    size_t start = pos;
    while (pos < length && !isLineSpace(static_cast<unsigned char>(line[pos])))
        ++pos;
    out.assign(line + start, pos - start);
    if (pos < length) ++pos;
    return true;
}
