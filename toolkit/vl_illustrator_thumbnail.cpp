/*
 * Turns the hexadecimal preview in an Illustrator file into a vlPicture. The decoder splits the
 * text into lines, finds the thumbnail header, checks its size and depth, gathers the hex digits
 * into bytes, and then expands those bytes through the colour table at their start. A bad header
 * or too few bytes for the table gives null, while pixel data that ends early still gives a
 * picture.
 */
#include "toolkit/vl_illustrator_thumbnail.h"

#include <charconv>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace vl_illustrator_thumbnail_detail {

// Thumbnails are small previews; a larger claim is not one.
constexpr int kMaxSide = 4096;
constexpr int64_t kMaxPixels = int64_t{1} << 22;
constexpr size_t kColorTableBytes = 256 * 3;
constexpr uint8_t kRunMarker = 0xFD;

bool startsWith(std::string_view line, std::string_view prefix) {
    return line.substr(0, prefix.size()) == prefix;
}

// Reads a decimal integer after optional spaces; false when there is none.
bool readInt(std::string_view& text, int64_t& value) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    // Overflow counts as a failure too; a minus sign is accepted, so callers check the range.
    // Moving past the digits lets successive calls read successive numbers.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end == text.data()) return false;
    text.remove_prefix(static_cast<size_t>(end - text.data()));
    return true;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace vl_illustrator_thumbnail_detail

std::unique_ptr<vlPicture> decodeIllustratorThumbnail(std::string_view file) {
    using namespace vl_illustrator_thumbnail_detail;
    // Lines end at carriage returns once the line feeds are gone.
    std::string text;
    text.reserve(file.size());
    for (char c : file) {
        if (c != '\n') text += c;
    }
    std::vector<std::string_view> lines;
    // The <= gives text without a carriage return, even empty text, its one line: "a\rb" gives "a"
    // and "b".
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find('\r', start), text.size());
        lines.push_back(std::string_view(text).substr(start, end - start));
        start = end + 1;
    }
    size_t i = 0;
    while (i < lines.size() && !startsWith(lines[i], "%AI7_Thumbnail"))
        ++i;
    if (i >= lines.size()) return nullptr;
    std::string_view header = lines[i].substr(14);
    if (!header.empty() && header.front() == ':') header.remove_prefix(1);
    int64_t width = 0, height = 0, depth = 0;
    if (!readInt(header, width) || !readInt(header, height) || !readInt(header, depth))
        return nullptr;
    // The sides are bounded before they are multiplied. 4096 x 1024 just fits the pixel limit;
    // 4096 x 4096 does not.
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide ||
        width * height > kMaxPixels) {
        return nullptr;
    }
    // Only 8-bit previews with a colour table are understood.
    if (depth != 8) return nullptr;
    if (++i >= lines.size() || !startsWith(lines[i], "%%BeginData: ")) return nullptr;
    std::string_view countText = lines[i].substr(13);
    int64_t count = 0;
    if (!readInt(countText, count) || count < 2) return nullptr;
    // The declared size is a limit, not a promise: the data can be no longer than the file.
    const size_t limit =
        static_cast<size_t>(std::min<int64_t>(count / 2, static_cast<int64_t>(file.size())));
    std::vector<uint8_t> data;
    data.reserve(limit);
    for (++i; i < lines.size() && !startsWith(lines[i], "%%EndData"); ++i) {
        const std::string_view line = lines[i];
        // Starts at 1 to skip the line's leading character: "%FD00" gives the bytes FD and 00. An
        // odd last digit is dropped, and a bad pair ends only its own line.
        for (size_t k = 1; k + 1 < line.size() && data.size() < limit; k += 2) {
            const int hi = hexValue(line[k]), lo = hexValue(line[k + 1]);
            if (hi < 0 || lo < 0) break;
            data.push_back(static_cast<uint8_t>(hi * 16 + lo));
        }
    }
    if (data.size() < kColorTableBytes) return nullptr;

    auto picture = std::make_unique<vlPicture>(static_cast<int>(width), static_cast<int>(height));
    if (!picture->hasPixels()) return nullptr;
    const uint8_t* table = data.data();
    size_t at = kColorTableBytes;
    // Without this mark each byte is a plain colour index, 0xFD included.
    const bool rle =
        data.size() >= at + 3 && data[at] == 'R' && data[at + 1] == 'L' && data[at + 2] == 'E';
    if (rle) at += 3;
    const int64_t total = width * height;
    int64_t written = 0;
    // Stops at the last pixel, so an overlong run is clipped. The highest index, 255, reads table
    // bytes 765 to 767, the last of the 768 checked above.
    auto put = [&](uint8_t index, int64_t times) {
        for (; times > 0 && written < total; --times, ++written) {
            uint8_t* p = picture->pixels() + written * 4;
            p[0] = table[index * 3];
            p[1] = table[index * 3 + 1];
            p[2] = table[index * 3 + 2];
        }
    };
    while (written < total && at < data.size()) {
        const uint8_t b = data[at++];
        if (!rle || b != kRunMarker) {
            // With runs on, FD FD is one pixel of index FD, and FD 05 10 is five pixels of index
            // 10 (hex).
            put(b, 1);
        } else if (at < data.size() && data[at] == kRunMarker) {
            ++at;
            put(kRunMarker, 1);
        } else if (at + 1 < data.size()) {
            put(data[at + 1], data[at]);
            at += 2;
        } else {
            break;  // a run cut off by the end of the data
        }
    }
    return picture;
}

std::unique_ptr<vlPicture> readIllustratorThumbnail(const std::string& path) {
    // Binary mode keeps the carriage returns that the decoder splits on.
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decodeIllustratorThumbnail(bytes);
}
