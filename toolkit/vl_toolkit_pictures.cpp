/*
 * Turns the bytes of a PNG held in memory into a vlPicture of four bytes per pixel. decodePng
 * walks the chunks, takes size and pixel layout from IHDR, gathers the IDAT bodies, inflates them
 * in one go, has unfilter restore the rows and then widens each pixel. drawEmbeddedPicture looks
 * up an embedded PNG by id and sends it the same way. The caller's picture is assigned as the last
 * step, so a failure on the way leaves it as it was.
 */
#include "toolkit/vl_toolkit_pictures.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/checked_reader.h"
#include "toolkit/vl_picture.h"

namespace vl_toolkit_pictures_detail {

constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The program's pictures are small; a larger side is no picture of ours.
constexpr uint32_t kMaxSide = 4096;

// Returns false so that callers can report and leave in one statement; a null why drops the text.
bool fail(std::string* why, const std::string& text) {
    if (why != nullptr) *why = text;
    return false;
}

// Picks the neighbour closest to a + b - c, with ties going to a, then b. For a = 10, b = 20, c =
// 15 the estimate is 15, the distances are 5, 5 and 0, and c is returned.
uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
    return static_cast<uint8_t>(pb <= pc ? b : c);
}

// Undoes the row filters in place: each row is its filter byte and then its bytes.
bool unfilter(std::vector<uint8_t>& data, uint32_t width, uint32_t height, uint32_t channels,
              std::string* why) {
    const size_t rowBytes = static_cast<size_t>(width) * channels;
    const size_t stride = rowBytes + 1;
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = data.data() + y * stride;
        const uint8_t* above = y > 0 ? row - stride : nullptr;
        const uint8_t filter = row[0];
        if (filter > 4) return fail(why, "row " + std::to_string(y) + ": unknown filter");
        // Bytes are restored left to right and rows top to bottom, because a, b and c must be
        // values already restored. Index 0 is the filter byte, so with 3 channels i = 4 is the
        // first byte with a left neighbour, row[1]; before that a and c count as 0.
        for (size_t i = 1; i <= rowBytes; ++i) {
            const int a = i > channels ? row[i - channels] : 0;
            const int b = above != nullptr ? above[i] : 0;
            const int c = above != nullptr && i > channels ? above[i - channels] : 0;
            int add = 0;
            switch (filter) {
                case 1:
                    add = a;
                    break;
                case 2:
                    add = b;
                    break;
                case 3:
                    add = (a + b) / 2;
                    break;
                case 4:
                    add = paeth(a, b, c);
                    break;
                default:
                    break;
            }
            // The sum wraps modulo 256, as the filters require: 200 + 100 is stored as 44.
            row[i] = static_cast<uint8_t>(row[i] + add);
        }
    }
    return true;
}

}  // namespace vl_toolkit_pictures_detail

bool decodePng(const uint8_t* data, size_t size, vlPicture& out, std::string* why) {
    using namespace vl_toolkit_pictures_detail;
    CheckedReader reader(data, size);
    const uint8_t* signature = reader.bytes(sizeof kSignature, "the PNG signature");
    if (signature == nullptr || std::memcmp(signature, kSignature, sizeof kSignature) != 0)
        return fail(why, "no PNG signature");
    uint32_t width = 0, height = 0, channels = 0;
    std::vector<uint8_t> packed;
    bool ended = false;
    while (!ended) {
        uint32_t length = 0;
        // Taken before the length is read, so that a message names the byte where the chunk
        // starts.
        const uint64_t at = reader.position();
        if (!reader.u32(length, "a chunk length")) return fail(why, reader.failureText());
        const uint8_t* type = reader.bytes(4, "a chunk type");
        const uint8_t* body = type != nullptr ? reader.bytes(length, "the chunk's data") : nullptr;
        if (body == nullptr || !reader.skip(4, "the chunk's CRC"))
            return fail(why, reader.failureText());
        const std::string kind(reinterpret_cast<const char*>(type), 4);
        if (kind == "IHDR") {
            CheckedReader header(body, length);
            uint32_t depth = 0, colour = 0, compression = 0, filter = 0, interlace = 0;
            if (!header.u32(width, "the width") || !header.u32(height, "the height") ||
                !header.u8(depth, "the bit depth") || !header.u8(colour, "the colour type") ||
                !header.u8(compression, "the compression") || !header.u8(filter, "the filter") ||
                !header.u8(interlace, "the interlace method"))
                return fail(why, "IHDR " + header.failureText());
            if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
                return fail(why, "a size of " + std::to_string(width) + " x " +
                                     std::to_string(height) + " pixels");
            if (depth != 8 || (colour != 2 && colour != 6) || compression != 0 || filter != 0 ||
                interlace != 0)
                return fail(why, "not 8-bit RGB or RGBA without interlacing");
            // A channel count other than 0 also serves as the mark that a valid IHDR was read.
            channels = colour == 6 ? 4 : 3;
        } else if (kind == "IDAT") {
            if (channels == 0) return fail(why, "at byte " + std::to_string(at) + ": IDAT first");
            // One compressed stream may be split over several IDAT chunks at any byte, so the
            // pieces are joined before inflating.
            packed.insert(packed.end(), body, body + length);
        } else if (kind == "IEND") {
            ended = true;
        }
    }
    if (channels == 0) return fail(why, "no IHDR");
    // Sides are at most kMaxSide: the product cannot wrap.
    const size_t expected =
        static_cast<size_t>(height) * (static_cast<size_t>(width) * channels + 1);
    std::vector<uint8_t> raw(expected);
    uLongf produced = static_cast<uLongf>(expected);
    // A stream too long for the buffer makes uncompress fail; one that is too short still returns
    // Z_OK, which is why the produced size is compared as well.
    if (uncompress(raw.data(), &produced, packed.data(), static_cast<uLong>(packed.size())) !=
            Z_OK ||
        produced != expected)
        return fail(why,
                    "pixel data that do not inflate to " + std::to_string(expected) + " bytes");
    if (!unfilter(raw, width, height, channels, why)) return false;
    vlPicture picture(static_cast<int>(width), static_cast<int>(height));
    if (!picture.hasPixels()) return fail(why, "no room for the pixels");
    uint8_t* to = picture.pixels();
    for (uint32_t y = 0; y < height; ++y) {
        // The last + 1 steps over the row's filter byte.
        const uint8_t* from = raw.data() + y * (static_cast<size_t>(width) * channels + 1) + 1;
        for (uint32_t x = 0; x < width; ++x, from += channels, to += 4) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            // RGB sources carry no alpha, so their pixels become fully opaque.
            to[3] = channels == 4 ? from[3] : 255;
        }
    }
    out = std::move(picture);
    return true;
}

bool drawEmbeddedPicture(int id, vlPicture& out) {
    const std::span<const EmbeddedPng> all = embeddedPngs();
    const auto at =
        std::find_if(all.begin(), all.end(), [id](const EmbeddedPng& p) { return p.id == id; });
    // The first entry with the id is used, and the reason for a failed decode is dropped.
    return at != all.end() && decodePng(at->bytes, at->size, out, nullptr);
}
