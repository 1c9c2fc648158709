#include "core/jpeg_thumbnail.h"

#include <limits>

#include "core/command_io.h"

namespace jpeg_thumbnail {

namespace {

// Line feeds before raw data are line ends left in front of it; from this many on they are data.
constexpr int kMaxLeadingFeeds = 19;

int hexValue(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isBlank(uint8_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Raw form: count bytes, with up to 19 line feeds in front of them skipped (and made up for).
int readRaw(CommandIO* io, int count, std::vector<uint8_t>& data) {
    data.resize(static_cast<size_t>(count));
    if (count == 0) return 0;
    if (io->readBytes(data.data(), count) != 0) return -1;
    int feeds = 0;
    while (feeds < count && feeds <= kMaxLeadingFeeds && data[static_cast<size_t>(feeds)] == '\n')
        ++feeds;
    if (feeds < 1 || feeds > kMaxLeadingFeeds) return 0;
    data.erase(data.begin(), data.begin() + feeds);
    data.resize(static_cast<size_t>(count));
    return io->readBytes(data.data() + (count - feeds), feeds) != 0 ? -1 : 0;
}

// Hexadecimal form: blanks before the digits are skipped, then count digits give count / 2
// bytes; valid is cleared when a pair is not hexadecimal.
int readHex(CommandIO* io, int count, std::vector<uint8_t>& data, bool& valid) {
    valid = true;
    data.clear();
    if (count == 0) return 0;
    std::vector<uint8_t> digits(static_cast<size_t>(count));
    uint8_t c = ' ';
    do {
        if (io->readBytes(&c, 1) != 0) return -1;
    } while (isBlank(c));
    digits[0] = c;
    if (count > 1 && io->readBytes(digits.data() + 1, count - 1) != 0) return -1;
    data.resize(static_cast<size_t>(count / 2));
    for (size_t i = 0; i < data.size(); ++i) {
        const int high = hexValue(digits[2 * i]);
        const int low = hexValue(digits[2 * i + 1]);
        if (high < 0 || low < 0) {
            valid = false;
            data.clear();
            return 0;
        }
        data[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return 0;
}

}  // namespace

int write(CommandIO* io, int width, int height, const std::vector<uint8_t>& jpeg, bool binary) {
    if (jpeg.size() > static_cast<size_t>(std::numeric_limits<int>::max() / 2)) return -1;
    const int n = static_cast<int>(jpeg.size());
    int r = 0;
    if (io->printLine("ThumbnailSize %d %d\n", width, height) != 0) r = -1;
    if (binary) {
        if (io->printLine("JPEGBinaryThumbnail\n") != 0) r = -1;
        if (io->printLine("%d\n", n) != 0) r = -1;
        if (io->writeBytes(jpeg.data(), n) != 0) r = -1;
    } else {
        if (io->printLine("JPEGThumbnail\n") != 0) r = -1;
        if (io->printLine("%d\n", 2 * n) != 0) r = -1;
        io->hexEncode(jpeg.data(), n);
        if (io->writeLine() != 0) r = -1;
    }
    return r;
}

int read(CommandIO* io, bool binary, int maxBytes, std::vector<uint8_t>& data, bool& valid) {
    valid = true;
    int count = 0;
    if (io->readOnOff(&count) != 0) return -1;
    // The count comes from the file: check it before anything is allocated from it.
    const int64_t remaining = io->bytesRemaining();
    if (count < 0 || count > maxBytes || (remaining >= 0 && count > remaining)) return -1;
    return (binary ? readRaw(io, count, data) : readHex(io, count, data, valid)) != 0 ? -1 : 0;
}

}  // namespace jpeg_thumbnail
