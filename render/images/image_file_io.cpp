#include "render/images/image_file_io.h"

#include <FreeImage.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/checked_reader.h"
#include "platform/file_handle.h"
#include "platform/memory_block.h"
#include "platform/module.h"
#include "platform/whole_file.h"
#include "render/images/direct_jpeg_writing.h"
#include "render/images/direct_pixel_reading.h"
#include "render/images/pixel_conversion.h"
#include "render/images/raster_image.h"

namespace image_file_io_detail {

// The highest format number the program works with: the library's formats up to WebP.
constexpr int kLastFormat = FIF_WEBP;

// FreeImage reports decoder trouble through a callback; the last text on this thread explains
// a failed load.
thread_local std::string tLastLibraryMessage;

void onLibraryMessage(FREE_IMAGE_FORMAT /*fif*/, const char* text) {
    tLastLibraryMessage = text != nullptr ? text : "";
}

// The TIFF codec under FreeImage prints its warnings and errors itself (dozens of "unknown tag"
// lines for one file); they are routed here instead: warnings are dropped, and an error becomes
// the thread's library message, which a refusal shows as its one line of detail.
using TiffMessageHandler = void (*)(const char* module, const char* format, va_list args);
using TiffSetHandler = TiffMessageHandler (*)(TiffMessageHandler);

void onTiffWarning(const char*, const char*, va_list) {}

void onTiffError(const char* module, const char* format, va_list args) {
    char text[256];
    std::vsnprintf(text, sizeof text, format != nullptr ? format : "", args);
    tLastLibraryMessage = module != nullptr && *module != '\0' ? std::string(module) + ": " + text
                                                               : std::string(text);
}

void routeTiffMessages() {
    auto setWarning =
        reinterpret_cast<TiffSetHandler>(plat::loadedFunction("TIFFSetWarningHandler"));
    auto setError = reinterpret_cast<TiffSetHandler>(plat::loadedFunction("TIFFSetErrorHandler"));
    if (setWarning != nullptr) setWarning(onTiffWarning);
    if (setError != nullptr) setError(onTiffError);
}

void hookLibraryMessages() {
    static const bool hooked = [] {
        FreeImage_SetOutputMessage(onLibraryMessage);
        routeTiffMessages();
        return true;
    }();
    (void)hooked;
}

void setMessage(std::string* message, const char* path, const char* reason) {
    if (message == nullptr) return;
    *message = std::string(path != nullptr ? path : "") + ": " + reason;
    if (!tLastLibraryMessage.empty()) *message += " (" + tLastLibraryMessage + ")";
}

// A damaged file's refusal, with where the check found it wrong and what it expected there
// ("... its header is damaged (at byte 13: expected a height)").
void setDamaged(std::string* message, const char* path, const std::string& reason,
                const CheckedReader& where) {
    if (!where.failed()) {
        setMessage(message, path, reason.c_str());
        return;
    }
    setMessage(message, path, (reason + " (" + where.failureText() + ")").c_str());
}

bool endsWith(const char* text, const char* end) {
    const size_t n = std::strlen(text);
    const size_t m = std::strlen(end);
    return n >= m && std::memcmp(text + n - m, end, m) == 0;
}

bool isMovieName(const char* path) {
    return (std::strlen(path) > 4 && endsWith(path, ".mov")) || endsWith(path, ".MOV") ||
           endsWith(path, ".Mov");
}

// Paths go to FreeImage from a zero-filled buffer of 260 characters.
bool copyPath(const char* path, char (&buffer)[260]) {
    std::memset(buffer, 0, sizeof buffer);
    if (path == nullptr || std::strlen(path) >= sizeof buffer) return false;
    std::memcpy(buffer, path, std::strlen(path));
    return true;
}

float finiteOrZero(float v) {
    if (std::isnan(v)) return 0.0f;
    if (std::isinf(v))
        return v > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
    return v;
}

struct Bitmap {
    FIBITMAP* dib = nullptr;
    explicit Bitmap(FIBITMAP* d) : dib(d) {}
    ~Bitmap() {
        if (dib != nullptr) FreeImage_Unload(dib);
    }
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
};

constexpr uint64_t kDefaultPixelBudget = uint64_t{16384} * 16384;

std::atomic<uint64_t> gPixelBudget{0};

uint64_t defaultPixelBudget() {
    // Every copy the reading makes of a pixel at once (the codec's bitmap, its conversion to
    // 32-bit or float channels, the float picture, and the float copy the program then makes of
    // it) stays within an eighth of the memory, so that a few bytes claiming a huge picture
    // cannot take the machine's memory.
    const uint64_t memory = plat::physicalMemoryBytes();
    if (memory == 0) return kDefaultPixelBudget;
    return std::clamp<uint64_t>(memory / kPixelBudgetMemoryShare / kBytesPerReadPixel, 1,
                                kDefaultPixelBudget);
}

// "20000 x 20000 pixels is more than the image size limit of 268,435,456 pixels".
std::string overBudget(uint64_t width, uint64_t height, uint64_t budget) {
    std::string limit = std::to_string(budget);
    for (size_t i = limit.size(); i > 3; i -= 3)
        limit.insert(i - 3, ",");
    return std::to_string(width) + " x " + std::to_string(height) + " pixels is " +
           kOverPixelBudget + " of " + limit + " pixels";
}

bool withinBudget(uint64_t width, uint64_t height, uint64_t budget) {
    return width == 0 || height == 0 || (width <= budget / height);
}

// FreeImage reads through our file handle, which refused anything but a regular file.
unsigned DLL_CALLCONV readHandle(void* buffer, unsigned size, unsigned count, fi_handle handle) {
    if (size == 0 || count == 0) return 0;
    auto* file = static_cast<plat::FileHandle*>(handle);
    const int64_t got = file->read(buffer, static_cast<size_t>(size) * count);
    return got > 0 ? static_cast<unsigned>(static_cast<uint64_t>(got) / size) : 0;
}

unsigned DLL_CALLCONV writeNothing(void*, unsigned, unsigned, fi_handle) {
    return 0;
}

int DLL_CALLCONV seekHandle(fi_handle handle, long offset, int origin) {
    auto* file = static_cast<plat::FileHandle*>(handle);
    int64_t base = 0;
    if (origin == SEEK_CUR) base = file->position();
    if (origin == SEEK_END) base = file->size();
    if (base < 0 || base + offset < 0) return -1;
    return file->seekTo(base + offset) < 0 ? -1 : 0;
}

long DLL_CALLCONV tellHandle(fi_handle handle) {
    return static_cast<long>(static_cast<plat::FileHandle*>(handle)->position());
}

// Bytes from the file's start into a buffer; fewer at its end.
size_t readAt(plat::FileHandle& file, int64_t offset, uint8_t* out, size_t count) {
    if (file.seekTo(offset) != offset) return 0;
    const int64_t got = file.read(out, count);
    return got > 0 ? static_cast<size_t>(got) : 0;
}

// Bytes of a file read in pieces of 64 KB for walks that go forward through it: each piece is
// read once however many small steps it serves.
class FileWindow {
  public:
    explicit FileWindow(plat::FileHandle& file) : file_(file), bytes_(kPiece) {}

    // The byte at offset; false past the file's end.
    bool byteAt(int64_t offset, uint8_t& out) {
        if (offset < start_ || offset >= start_ + static_cast<int64_t>(have_)) {
            start_ = offset;
            have_ = readAt(file_, offset, bytes_.data(), kPiece);
            if (have_ == 0) return false;
        }
        out = bytes_[static_cast<size_t>(offset - start_)];
        return true;
    }

  private:
    static constexpr size_t kPiece = 65536;
    plat::FileHandle& file_;
    std::vector<uint8_t> bytes_;
    int64_t start_ = 0;
    size_t have_ = 0;
};

// The size a GIF claims: its logical screen and its first image descriptor, whichever is larger
// in each direction (the decoder allocates by the descriptor). False, with where the stream broke
// kept in `where`, when it ends or goes wrong before a descriptor.
bool gifClaimedSize(plat::FileHandle& file, uint64_t& width, uint64_t& height,
                    CheckedReader& where) {
    uint8_t b[16];
    const size_t screen = readAt(file, 0, b, 13);
    CheckedReader header(b, screen);
    uint32_t flags = 0;
    const uint8_t* size = header.bytesAt(6, 4, "the logical screen's width and height");
    if (size == nullptr || !header.u8At(10, flags, "the logical screen's flags")) {
        where.fail(header.failure().offset, header.failure().expected.c_str());
        return false;
    }
    width = size[0] | (size[1] << 8);
    height = size[2] | (size[3] << 8);
    int64_t at = 13;
    if ((flags & 0x80) != 0) at += 3 * (int64_t{2} << (flags & 7));  // global colour table
    // Extension blocks (0x21, a label, then sub-blocks ended by a zero length) until the first
    // image descriptor (0x2C: left, top, width, height).
    constexpr int kMostBlocks = 100000;
    for (int blocks = 0; blocks < kMostBlocks; ++blocks) {
        if (readAt(file, at, b, 1) != 1 || (b[0] != 0x2C && b[0] != 0x21)) {
            where.fail(static_cast<uint64_t>(at), "an image descriptor or an extension block");
            return false;
        }
        if (b[0] == 0x2C) {
            if (readAt(file, at + 1, b, 8) != 8) {
                where.fail(static_cast<uint64_t>(at + 1), "the image descriptor's size");
                return false;
            }
            width = std::max<uint64_t>(width, b[4] | (b[5] << 8));
            height = std::max<uint64_t>(height, b[6] | (b[7] << 8));
            return true;
        }
        at += 2;
        for (;;) {
            if (readAt(file, at, b, 1) != 1) {
                where.fail(static_cast<uint64_t>(at), "an extension's sub-block length");
                return false;
            }
            at += 1 + b[0];
            if (b[0] == 0) break;
        }
    }
    where.fail(static_cast<uint64_t>(at), "an image within the first 100000 blocks");
    return false;
}

// Whether every chunk of a PNG (or JNG, MNG) fits in the file, its length and type included. The
// readers allocate a chunk's claimed length before they find the file too short, so a damaged
// length would ask for gigabytes. needEnd: the end chunk must be there too (the JNG and MNG
// reader goes on reading at the file's end for seconds otherwise).
bool pngChunksFit(plat::FileHandle& file, CheckedReader& where, bool needEnd = false) {
    const int64_t size = file.size();
    uint8_t b[8];
    int64_t at = 8;
    for (; at < size;) {
        // A file ending inside a chunk's length and type: the readers take the length anyway.
        if (readAt(file, at, b, 8) != 8) {
            file.seekTo(0);
            where.fail(static_cast<uint64_t>(at), "a chunk's length and type");
            return false;
        }
        const uint64_t length = (uint64_t{b[0]} << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
        // The chunk's data and its check value.
        const int64_t end = at + 8 + static_cast<int64_t>(length) + 4;
        if (length > 0x7FFFFFFFu || end > size) {
            file.seekTo(0);
            where.fail(static_cast<uint64_t>(at), "a chunk within the file");
            return false;
        }
        if (std::memcmp(b + 4, "IEND", 4) == 0 || std::memcmp(b + 4, "MEND", 4) == 0) {
            file.seekTo(0);
            return true;
        }
        at = end;
    }
    file.seekTo(0);
    if (needEnd) where.fail(static_cast<uint64_t>(at), "the end chunk");
    return !needEnd;
}

// Whether a TGA's header, image ID and colour map fit in the file. The decoder's run-length
// reader sizes its buffer by the bytes that follow them, a negative count when the ID's length
// runs past the end (a damaged one-byte length asked for 2^64 bytes).
bool targaHeaderFits(plat::FileHandle& file, CheckedReader& where) {
    uint8_t b[18];
    const bool whole = readAt(file, 0, b, 18) == 18;
    file.seekTo(0);
    if (!whole) {
        where.fail(0, "an 18-byte header");
        return false;
    }
    int64_t end = 18 + int64_t{b[0]};
    if (b[1] == 1) end += int64_t{b[5] | (b[6] << 8)} * ((b[7] + 7) / 8);
    if (end <= file.size()) return true;
    where.fail(18, b[1] == 1 ? "the image ID and colour map" : "the image ID");
    return false;
}

// Whether the bytes begin with the literal (its terminating zero not counted).
template <size_t N>
bool startsWith(const uint8_t* bytes, size_t count, const char (&literal)[N]) {
    return count >= N - 1 && std::memcmp(bytes, literal, N - 1) == 0;
}

// The format the file's first bytes name, told by each format's own signature; FIF_UNKNOWN when
// none matches. FreeImage's content probe is never used: it hands the bytes to every decoder in
// turn, the camera-raw one included, which parses them at length and is not safe on damaged data.
FREE_IMAGE_FORMAT formatBySignature(plat::FileHandle& file) {
    uint8_t b[16];
    const size_t n = readAt(file, 0, b, sizeof b);
    file.seekTo(0);
    if (startsWith(b, n, "\x89PNG\r\n\x1A\n")) return FIF_PNG;
    if (startsWith(b, n, "\xFF\xD8")) return FIF_JPEG;
    if (startsWith(b, n, "GIF87a") || startsWith(b, n, "GIF89a")) return FIF_GIF;
    if (startsWith(b, n, "BM") || startsWith(b, n, "BA")) return FIF_BMP;
    if (startsWith(b, n, "II*\0") || startsWith(b, n, "MM\0*") || startsWith(b, n, "II+\0") ||
        startsWith(b, n, "MM\0+"))
        return FIF_TIFF;
    if (startsWith(b, n, "8BPS")) return FIF_PSD;
    if (startsWith(b, n, "#?")) return FIF_HDR;
    if (startsWith(b, n, "\0\0\1\0")) return FIF_ICO;
    if (startsWith(b, n, "\x8BJNG\r\n\x1A\n")) return FIF_JNG;
    if (startsWith(b, n, "\x8AMNG\r\n\x1A\n")) return FIF_MNG;
    if (startsWith(b, n, "\x59\xA6\x6A\x95")) return FIF_RAS;
    if (startsWith(b, n, "DDS ")) return FIF_DDS;
    if (startsWith(b, n, "\x01\xDA")) return FIF_SGI;
    if (startsWith(b, n, "\x76\x2F\x31\x01")) return FIF_EXR;
    if (startsWith(b, n, "\xFF\x4F\xFF\x51")) return FIF_J2K;
    if (startsWith(b, n, "\0\0\0\x0CjP  \r\n\x87\n")) return FIF_JP2;
    if (startsWith(b, n, "/* XPM */")) return FIF_XPM;
    if (startsWith(b, n, "#define ")) return FIF_XBM;
    if (n >= 12 && startsWith(b, n, "RIFF") && std::memcmp(b + 8, "WEBP", 4) == 0) return FIF_WEBP;
    if (n >= 12 && startsWith(b, n, "FORM") &&
        (std::memcmp(b + 8, "ILBM", 4) == 0 || std::memcmp(b + 8, "PBM ", 4) == 0))
        return FIF_LBM;
    if (n >= 2 && b[0] == 'P') {
        switch (b[1]) {
            case '1':
                return FIF_PBM;
            case '2':
                return FIF_PGM;
            case '3':
                return FIF_PPM;
            case '4':
                return FIF_PBMRAW;
            case '5':
                return FIF_PGMRAW;
            case '6':
                return FIF_PPMRAW;
            case 'F':
            case 'f':
                return FIF_PFM;
            default:
                break;
        }
    }
    // PCX: a one-byte manufacturer mark and a known version.
    if (n >= 2 && b[0] == 0x0A && (b[1] == 0 || (b[1] >= 2 && b[1] <= 5))) return FIF_PCX;
    return FIF_UNKNOWN;
}

// Formats without a signature of their own, known by the file's name only (the rest, named but
// without their signature, are not what their name says).
bool knownByNameOnly(FREE_IMAGE_FORMAT fif) {
    switch (fif) {
        case FIF_TARGA:
        case FIF_RAW:
        case FIF_WBMP:
        case FIF_CUT:
        case FIF_PCD:
        case FIF_FAXG3:
        case FIF_PICT:
        case FIF_KOALA:
            return true;
        default:
            return false;
    }
}

// What is wrong with a TGA's pixel data, or nullptr: data ending before the picture is full, or a
// run-length packet running past the picture's last pixel. The decoder checks neither: it reads
// packets past its buffer and writes a packet's pixels past the picture. Uncompressed data is
// counted; packets are walked, each a count byte and one pixel (a run) or count pixels (raw).
const char* targaPixelsFault(plat::FileHandle& file, CheckedReader& where) {
    uint8_t h[18];
    const bool whole = readAt(file, 0, h, 18) == 18;
    file.seekTo(0);
    constexpr const char* kShort = "its pixels run past the file's end";
    if (!whole) {
        where.fail(0, "an 18-byte header");
        return kShort;
    }
    const int64_t size = file.size();
    int64_t at = 18 + int64_t{h[0]};
    if (h[1] == 1) at += int64_t{h[5] | (h[6] << 8)} * ((h[7] + 7) / 8);
    const auto dataStart = static_cast<uint64_t>(at);
    const uint64_t pixels = uint64_t{static_cast<unsigned>(h[12] | (h[13] << 8))} *
                            static_cast<unsigned>(h[14] | (h[15] << 8));
    const int bytesPerPixel = (h[16] + 7) / 8;
    if (bytesPerPixel < 1 || bytesPerPixel > 4) {
        where.fail(16, "a pixel depth of 1 to 32 bits");
        return "its pixel depth is damaged";
    }
    const int type = h[2];
    if (type < 9) {
        if (at + static_cast<int64_t>(pixels) * bytesPerPixel <= size) return nullptr;
        where.fail(dataStart, "the header's pixels, uncompressed");
        return kShort;
    }
    uint8_t chunk[65536];
    size_t have = 0;
    size_t next = 0;
    uint64_t filled = 0;
    while (filled < pixels) {
        if (next >= have) {
            at += static_cast<int64_t>(have);
            have = readAt(file, at, chunk, sizeof chunk);
            next = 0;
            if (have == 0) break;
        }
        const uint8_t packet = chunk[next];
        const uint64_t count = (packet & 0x7Fu) + 1;
        const uint64_t dataBytes = (packet & 0x80u) != 0 ? bytesPerPixel : count * bytesPerPixel;
        // Skipping past the chunk: position the next read there.
        const uint64_t skip = 1 + dataBytes;
        if (next + skip <= have) {
            next += skip;
        } else {
            at += static_cast<int64_t>(next + skip);
            have = 0;
            next = 0;
            if (at > size) break;
        }
        filled += count;
        if (filled > pixels) {
            file.seekTo(0);
            where.fail(dataStart, "runs of pixels that fill the picture exactly");
            return "a run of pixels runs past the picture's end";
        }
    }
    file.seekTo(0);
    if (filled >= pixels && at + static_cast<int64_t>(next) <= size) return nullptr;
    where.fail(dataStart, "runs of pixels that fill the picture");
    return kShort;
}

// Whether a PSD file's structure holds together before its decoder sees it: a channel count (1 to
// 56), a bit depth (1, 8, 16 or 32) and a version (1, or 2 for the large form) the format has,
// every section and image resource within the file, and the pixel data there in full (run-length
// rows walked, none decoding to more than its line). The decoder trusts all of these: a depth of
// 71 made it fill gigabytes, a resource longer than its section a copy of -1 bytes.
bool psdStructureValid(plat::FileHandle& file, CheckedReader& where) {
    const int64_t size = file.size();
    const auto u16 = [](const uint8_t* b) { return uint32_t{b[0]} << 8 | b[1]; };
    const auto u32 = [](const uint8_t* b) {
        return uint64_t{b[0]} << 24 | uint64_t{b[1]} << 16 | uint64_t{b[2]} << 8 | b[3];
    };
    uint8_t b[26];
    bool ok = readAt(file, 0, b, 26) == 26;
    const uint32_t version = u16(b + 4);
    const uint32_t channels = u16(b + 12);
    const uint64_t rows = u32(b + 14);
    const uint64_t columns = u32(b + 18);
    const uint32_t depth = u16(b + 22);
    // What the walk looks for next, and where: the failure the user is told.
    int64_t expectAt = 0;
    const char* expecting = "a 26-byte header";
    if (ok && version != 1 && version != 2) {
        ok = false;
        expectAt = 4;
        expecting = "version 1 or 2";
    } else if (ok && (channels < 1 || channels > 56)) {
        ok = false;
        expectAt = 12;
        expecting = "1 to 56 channels";
    } else if (ok && depth != 1 && depth != 8 && depth != 16 && depth != 32) {
        ok = false;
        expectAt = 22;
        expecting = "1, 8, 16 or 32 bits a channel";
    }
    int64_t at = 26;
    // Colour mode data, then image resources: each a length and its bytes.
    int64_t resourcesEnd = 0;
    for (int section = 0; ok && section < 2; ++section) {
        expectAt = at;
        expecting =
            section == 0 ? "colour mode data within the file" : "image resources within the file";
        ok = readAt(file, at, b, 4) == 4;
        const int64_t end = at + 4 + static_cast<int64_t>(u32(b));
        ok = ok && end <= size;
        if (section == 1) resourcesEnd = end;
        at = section == 1 ? at + 4 : end;
    }
    // Resources: signature, id, a name padded to an even length, a length and the data padded
    // to an even length.
    while (ok && at < resourcesEnd) {
        expectAt = at;
        expecting = "an image resource within its section";
        ok = readAt(file, at, b, 7) == 7 && std::memcmp(b, "8BIM", 4) == 0;
        at += 6 + ((1 + int64_t{b[6]} + 1) & ~int64_t{1});
        ok = ok && readAt(file, at, b, 4) == 4;
        at += 4 + ((static_cast<int64_t>(u32(b)) + 1) & ~int64_t{1});
        ok = ok && at <= resourcesEnd;
    }
    at = resourcesEnd;
    if (ok) {
        expectAt = at;
        expecting = "layer and mask information within the file";
    }
    // Layer and mask information: a length of 4 bytes, 8 in the large form.
    if (ok && version == 1) {
        ok = readAt(file, at, b, 4) == 4;
        at += 4 + static_cast<int64_t>(u32(b));
    } else if (ok) {
        ok = readAt(file, at, b, 8) == 8 && u32(b) == 0;
        at += 8 + static_cast<int64_t>(u32(b + 4));
    }
    ok = ok && at + 2 <= size && readAt(file, at, b, 2) == 2;
    const uint32_t compression = u16(b);
    if (ok) {
        expectAt = at;
        expecting = compression <= 1 ? "every line of pixel data" : "compression 0 or 1";
    }
    at += 2;
    const uint64_t lineBytes = (columns * depth + 7) / 8;
    const uint64_t lines = rows * channels;
    if (ok && compression == 0) {
        ok = lines * lineBytes <= static_cast<uint64_t>(size - at);
    } else if (ok && compression == 1) {
        // A byte count for every line (2 bytes, 4 in the large form), then the lines; the
        // counts and the lines are each read forward through a window of their own.
        const int countBytes = version == 1 ? 2 : 4;
        int64_t data = at + static_cast<int64_t>(lines) * countBytes;
        ok = lines <= static_cast<uint64_t>(size) && data <= size;
        FileWindow counts(file);
        FileWindow bytes(file);
        int64_t countAt = at;
        for (uint64_t i = 0; ok && i < lines; ++i) {
            uint64_t count = 0;
            for (int k = 0; ok && k < countBytes; ++k) {
                uint8_t c = 0;
                ok = counts.byteAt(countAt++, c);
                count = count << 8 | c;
            }
            ok = ok && data + static_cast<int64_t>(count) <= size;
            if (!ok) break;
            // The line's packets: a header byte n, then n + 1 literal bytes (n >= 0) or one byte
            // repeated 1 - n times (n > -128); -128 is a packet of its own.
            uint64_t out = 0;
            for (uint64_t k = 0; ok && k < count;) {
                uint8_t header = 0;
                ok = bytes.byteAt(data + static_cast<int64_t>(k), header);
                const int n = static_cast<int8_t>(header);
                if (n >= 0) {
                    out += static_cast<uint64_t>(n) + 1;
                    k += static_cast<uint64_t>(n) + 2;
                    ok = ok && k <= count;
                } else if (n != -128) {
                    out += static_cast<uint64_t>(1 - n);
                    k += 2;
                    ok = ok && k <= count;
                } else {
                    k += 1;
                }
                ok = ok && out <= lineBytes;
            }
            data += static_cast<int64_t>(count);
        }
    } else {
        ok = false;
    }
    file.seekTo(0);
    if (!ok) where.fail(static_cast<uint64_t>(expectAt), expecting);
    return ok;
}

// A PNM header: magic, width, height and (but for bitmaps) the largest sample value, each
// number after white space and comments. False when a number is missing or too long.
struct PnmHeader {
    int kind = 0;  // the digit after 'P'
    uint64_t width = 0;
    uint64_t height = 0;
    uint64_t maxValue = 1;
    int64_t dataStart = 0;
};

bool readPnmHeader(plat::FileHandle& file, PnmHeader& header, CheckedReader& where) {
    uint8_t b[512];
    const size_t n = readAt(file, 0, b, sizeof b);
    file.seekTo(0);
    if (n < 2 || b[0] != 'P' || b[1] < '1' || b[1] > '6') return false;
    header.kind = b[1] - '0';
    const int numbers = header.kind == 1 || header.kind == 4 ? 2 : 3;
    uint64_t values[3] = {0, 0, 0};
    size_t at = 2;
    for (int i = 0; i < numbers; ++i) {
        for (;;) {
            while (at < n && std::isspace(b[at]) != 0)
                ++at;
            if (at < n && b[at] == '#') {
                while (at < n && b[at] != '\n' && b[at] != '\r')
                    ++at;
                continue;
            }
            break;
        }
        static constexpr const char* kNumbers[] = {"a width", "a height", "a largest sample value"};
        if (at >= n || std::isdigit(b[at]) == 0) {
            where.fail(at, kNumbers[i]);
            return false;
        }
        int digits = 0;
        for (; at < n && std::isdigit(b[at]) != 0; ++at) {
            if (++digits > 9) {
                where.fail(at, "a number of at most 9 digits");
                return false;
            }
            values[i] = values[i] * 10 + static_cast<uint64_t>(b[at] - '0');
        }
    }
    // One white-space byte ends the header.
    if (at >= n) {
        where.fail(at, "a white-space byte ending the header");
        return false;
    }
    header.width = values[0];
    header.height = values[1];
    header.maxValue = numbers == 3 ? values[2] : 1;
    header.dataStart = static_cast<int64_t>(at) + 1;
    return true;
}

// Whether a PNM holds every sample its header claims: binary samples counted, text samples at
// their fewest characters (a digit each, and a separator between numbers). The decoder reads
// past the end one sample at a time, so a short file claiming millions of pixels took seconds.
bool pnmPixelsFit(plat::FileHandle& file, const PnmHeader& h, CheckedReader& where) {
    const uint64_t available =
        static_cast<uint64_t>(std::max<int64_t>(file.size() - h.dataStart + 1, 0));
    const uint64_t pixels = h.width * h.height;
    const uint64_t sampleBytes = h.maxValue > 255 ? 2 : 1;
    uint64_t needed = 0;
    switch (h.kind) {
        case 1:
            needed = pixels;
            break;
        case 2:
            needed = 2 * pixels;
            break;
        case 3:
            needed = 6 * pixels;
            break;
        case 4:
            needed = (h.width + 7) / 8 * h.height + 1;
            break;
        case 5:
            needed = pixels * sampleBytes + 1;
            break;
        default:
            needed = 3 * pixels * sampleBytes + 1;
            break;
    }
    if (needed <= available) return true;
    where.fail(static_cast<uint64_t>(h.dataStart), "every sample the header claims");
    return false;
}

// A Radiance header's picture size: the lines up to the first empty one, then "-Y height +X width"
// with both numbers positive. False for any other resolution line; the decoder took a negative
// height as given and then freed memory it had not allocated.
bool hdrClaimedSize(plat::FileHandle& file, uint64_t& width, uint64_t& height,
                    CheckedReader& where) {
    char b[4096];
    const size_t n = readAt(file, 0, reinterpret_cast<uint8_t*>(b), sizeof b - 1);
    file.seekTo(0);
    b[n] = '\0';
    const char* blank = std::strstr(b, "\n\n");
    if (blank == nullptr) {
        where.fail(0, "header lines ended by an empty line");
        return false;
    }
    const char* p = blank + 2;
    const auto resolutionAt = static_cast<uint64_t>(p - b);
    constexpr const char* kResolution = "a resolution line \"-Y <height> +X <width>\"";
    if (std::strncmp(p, "-Y ", 3) != 0) {
        where.fail(resolutionAt, kResolution);
        return false;
    }
    p += 3;
    auto number = [&p](uint64_t& out) {
        out = 0;
        int digits = 0;
        for (; *p >= '0' && *p <= '9'; ++p) {
            if (++digits > 9) return false;
            out = out * 10 + static_cast<uint64_t>(*p - '0');
        }
        return digits > 0 && out > 0;
    };
    if (!number(height) || std::strncmp(p, " +X ", 4) != 0) {
        where.fail(resolutionAt, kResolution);
        return false;
    }
    p += 4;
    if (number(width) && (*p == '\n' || *p == '\r')) return true;
    where.fail(resolutionAt, kResolution);
    return false;
}

// Whether an IFF picture's FORM and its chunks lie within the file, a bitmap header (BMHD) among
// them. The decoder walks the chunks by the lengths they claim, reading on at the file's end.
bool lbmChunksFit(plat::FileHandle& file, CheckedReader& where) {
    const int64_t size = file.size();
    uint8_t b[12];
    if (readAt(file, 0, b, 12) != 12) {
        where.fail(0, "a 12-byte FORM header");
        return false;
    }
    const auto u32 = [&b](int at) {
        return int64_t{b[at]} << 24 | int64_t{b[at + 1]} << 16 | int64_t{b[at + 2]} << 8 |
               b[at + 3];
    };
    const int64_t formEnd = 8 + u32(4);
    bool ok = formEnd <= size;
    if (!ok) where.fail(4, "a FORM length within the file");
    bool header = false;
    for (int64_t at = 12; ok && at < formEnd;) {
        const int64_t chunk = at;
        ok = at + 8 <= formEnd && readAt(file, at, b, 8) == 8;
        const int64_t length = u32(4);
        if (std::memcmp(b, "BMHD", 4) == 0) header = length >= 20;
        at += 8 + length + (length & 1);
        ok = ok && at <= formEnd + 1;
        if (!ok) where.fail(static_cast<uint64_t>(chunk), "a chunk within the FORM");
    }
    file.seekTo(0);
    if (ok && !header) where.fail(12, "a bitmap header (BMHD) of 20 bytes");
    return ok && header;
}

// A PCX header's picture and the bytes its pixel data needs: a known depth (1, 2, 4 or 8 bits,
// 1 to 4 planes), a known encoding and lines long enough for the picture's width. False for any
// other header.
struct PcxHeader {
    uint64_t width = 0;
    uint64_t height = 0;
    bool runLength = false;
    uint64_t needed = 0;  // decoded bytes: every plane of every line
    int64_t dataEnd = 0;  // where the pixel data ends: before the palette of 256 colours
};

bool readPcxHeader(plat::FileHandle& file, PcxHeader& header, CheckedReader& where) {
    uint8_t h[128];
    const int64_t size = file.size();
    const bool whole = readAt(file, 0, h, 128) == 128;
    file.seekTo(0);
    if (!whole) {
        where.fail(0, "a 128-byte header");
        return false;
    }
    const auto u16 = [&h](int at) { return uint32_t{h[at]} | uint32_t{h[at + 1]} << 8; };
    const uint32_t bits = h[3];
    const uint32_t planes = h[65];
    const uint32_t xMin = u16(4);
    const uint32_t yMin = u16(6);
    const uint32_t xMax = u16(8);
    const uint32_t yMax = u16(10);
    const uint64_t lineBytes = u16(66);
    if (h[2] > 1) {
        where.fail(2, "encoding 0 or 1");
        return false;
    }
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8) {
        where.fail(3, "1, 2, 4 or 8 bits a pixel");
        return false;
    }
    if (xMax < xMin || yMax < yMin) {
        where.fail(4, "a window whose end is not before its start");
        return false;
    }
    if (planes < 1 || planes > 4) {
        where.fail(65, "1 to 4 colour planes");
        return false;
    }
    header.width = xMax - xMin + 1;
    header.height = yMax - yMin + 1;
    if (lineBytes * 8 < header.width * bits) {
        where.fail(66, "lines long enough for the picture's width");
        return false;
    }
    header.dataEnd = size;
    if (bits == 8 && planes == 1) header.dataEnd -= 769;  // the palette: a mark and 256 colours
    if (header.dataEnd < 128) {
        where.fail(128, "pixel data and a palette of 256 colours");
        return false;
    }
    header.runLength = h[2] == 1;
    header.needed = lineBytes * planes * header.height;
    return true;
}

// Whether a PCX file holds the pixel data its header describes (and, for 256 colours, the palette
// at the end): run-length data is walked forward in pieces, a byte of 0xC0 and over repeating the
// next byte by its low six bits. The decoder reads past the file's end and its lines past their
// buffers otherwise, and goes on with bytes it never read.
bool pcxDataFits(plat::FileHandle& file, const PcxHeader& header, CheckedReader& where) {
    constexpr const char* kLines = "every line of every plane the header claims";
    if (!header.runLength) {
        if (header.needed <= static_cast<uint64_t>(header.dataEnd - 128)) return true;
        where.fail(128, kLines);
        return false;
    }
    FileWindow window(file);
    uint64_t decoded = 0;
    bool ok = true;
    for (int64_t at = 128; ok && decoded < header.needed; ++at) {
        uint8_t b = 0;
        ok = at < header.dataEnd && window.byteAt(at, b);
        if (ok && b >= 0xC0) {
            ok = ++at < header.dataEnd;
            decoded += b & 0x3Fu;
        } else {
            ++decoded;
        }
    }
    file.seekTo(0);
    if (!ok) where.fail(128, kLines);
    return ok;
}

// Whether an icon's directory and every picture it lists lie within the file. The decoder reads
// the entries and seeks to the offsets they give without looking at what it read.
bool iconDirectoryFits(plat::FileHandle& file, CheckedReader& where) {
    const int64_t size = file.size();
    uint8_t b[16] = {};
    bool ok = readAt(file, 0, b, 6) == 6;
    const int count = b[4] | (b[5] << 8);
    ok = ok && count >= 1 && 6 + 16 * int64_t{count} <= size;
    if (!ok) where.fail(4, "a count of pictures whose entries fit in the file");
    for (int i = 0; ok && i < count; ++i) {
        ok = readAt(file, 6 + 16 * int64_t{i}, b, 16) == 16;
        const int64_t length = b[8] | (b[9] << 8) | (b[10] << 16) | (int64_t{b[11]} << 24);
        const int64_t offset = b[12] | (b[13] << 8) | (b[14] << 16) | (int64_t{b[15]} << 24);
        ok = ok && length > 0 && offset >= 6 && offset + length <= size;
        if (!ok) where.fail(static_cast<uint64_t>(6 + 16 * i), "a picture within the file");
    }
    file.seekTo(0);
    return ok;
}

// What the header's own size read found.
enum class ClaimedSize {
    kKnown,
    // The format cannot tell before decoding.
    kUnknown,
    // The header ends or goes wrong before its size: `where` says where and what was expected.
    kDamaged,
};

// A header's width and height from the start of the file, read through the checked reader:
// `at` the first field, 2- or 4-byte words, little- or big-endian, height first or not.
struct SizeFields {
    uint64_t at;
    int wordBytes;
    bool littleEndian;
    bool heightFirst;
    const char* what;
};

ClaimedSize readSizeFields(plat::FileHandle& file, const SizeFields& fields, uint64_t& width,
                           uint64_t& height, CheckedReader& where) {
    uint8_t b[32];
    const size_t got = readAt(file, 0, b, sizeof b);
    CheckedReader header(b, got);
    const uint8_t* words =
        header.bytesAt(fields.at, 2 * static_cast<uint64_t>(fields.wordBytes), fields.what);
    if (words == nullptr) {
        where.fail(header.failure().offset, header.failure().expected.c_str());
        return ClaimedSize::kDamaged;
    }
    auto word = [&](int index) {
        uint64_t v = 0;
        for (int k = 0; k < fields.wordBytes; ++k) {
            const int byte = fields.littleEndian ? fields.wordBytes - 1 - k : k;
            v = v << 8 | words[index * fields.wordBytes + byte];
        }
        return v;
    };
    width = word(fields.heightFirst ? 1 : 0);
    height = word(fields.heightFirst ? 0 : 1);
    return ClaimedSize::kKnown;
}

// The size the file's header claims, read without decoding any pixel: FreeImage's header-only
// load where the format has one, our own look at the header for GIF, PNG, PSD, DDS, RAS, SGI and
// TGA (PNM, HDR and PCX headers are read by the checks of their own).
ClaimedSize claimedSize(FREE_IMAGE_FORMAT fif, FreeImageIO& io, plat::FileHandle& file,
                        uint64_t& width, uint64_t& height, CheckedReader& where) {
    ClaimedSize found = ClaimedSize::kUnknown;
    if (fif == FIF_GIF) {
        found = gifClaimedSize(file, width, height, where) ? ClaimedSize::kKnown
                                                           : ClaimedSize::kDamaged;
    } else if (fif == FIF_DDS) {
        // dwHeight, dwWidth after the magic number and dwSize, dwFlags.
        found =
            readSizeFields(file, {12, 4, true, true, "the height and width (dwHeight, dwWidth)"},
                           width, height, where);
    } else if (fif == FIF_PNG) {
        // IHDR's width and height after the signature and the chunk's length and type: the
        // library's header-only read wants the chunks up to the pixels.
        uint8_t type[4];
        if (readAt(file, 12, type, 4) != 4 || std::memcmp(type, "IHDR", 4) != 0) {
            where.fail(12, "the IHDR chunk first");
            found = ClaimedSize::kDamaged;
        } else {
            found = readSizeFields(file, {16, 4, false, false, "IHDR's width and height"}, width,
                                   height, where);
        }
    } else if (fif == FIF_PSD) {
        // Rows, then columns after signature, version, reserved bytes and the channel count: the
        // library's header-only read fails on damaged resources and the full read then allocates
        // for the claim.
        found = readSizeFields(file, {14, 4, false, true, "the rows and columns"}, width, height,
                               where);
    } else if (fif == FIF_TARGA) {
        // The library's header-only read also reads the file's trailing areas, at length when
        // they are damaged.
        found = readSizeFields(file, {12, 2, true, false, "the width and height"}, width, height,
                               where);
    } else if (fif == FIF_RAS) {
        // After the magic number; the decoder has no header-only read and allocates for them.
        found = readSizeFields(file, {4, 4, false, false, "the width and height"}, width, height,
                               where);
    } else if (fif == FIF_SGI) {
        // xsize, ysize after magic, storage, bpc and dimension.
        found = readSizeFields(file, {6, 2, false, false, "xsize and ysize"}, width, height, where);
    } else if (FreeImage_FIFSupportsNoPixels(fif)) {
        file.seekTo(0);
        Bitmap header(FreeImage_LoadFromHandle(fif, &io, &file, FIF_LOAD_NOPIXELS));
        if (header.dib != nullptr) {
            width = FreeImage_GetWidth(header.dib);
            height = FreeImage_GetHeight(header.dib);
            found = ClaimedSize::kKnown;
        }
    }
    file.seekTo(0);
    return found;
}

// b / 255 in double precision, once per byte value.
const std::array<float, 256>& byteLevels() {
    static const auto levels = [] {
        std::array<float, 256> out{};
        for (int b = 0; b < 256; ++b)
            out[static_cast<size_t>(b)] = static_cast<float>(b * (1.0 / 255.0));
        return out;
    }();
    return levels;
}

// Scan lines of kStep-byte pixels (FreeImage's byte order) into float rows; alpha read or 1.
template <int kStep, bool kAlpha>
void copyByteRows(FIBITMAP* dib, RasterImage& image) {
    const int w = image.width();
    const int h = image.height();
    auto* out = reinterpret_cast<float*>(image.pixels());
    const float* levels = byteLevels().data();
    bool transparent = false;
    for (int y = 0; y < h; ++y) {
        const BYTE* p = FreeImage_GetScanLine(dib, y);
        float* px = out + static_cast<size_t>(y) * static_cast<size_t>(w) * 4;
        for (int x = 0; x < w; ++x, p += kStep, px += 4) {
            px[0] = levels[p[FI_RGBA_RED]];
            px[1] = levels[p[FI_RGBA_GREEN]];
            px[2] = levels[p[FI_RGBA_BLUE]];
            if constexpr (kAlpha) {
                px[3] = levels[p[FI_RGBA_ALPHA]];
                transparent |= p[FI_RGBA_ALPHA] != 255;
            } else {
                px[3] = 1.0f;
            }
        }
    }
    image.setHasTransparentPixels(transparent);
}

// 24- or 32-bit scan lines into float rows; alpha read (32 bits only) or 1.
void copyBytes(FIBITMAP* dib, RasterImage& image, bool alpha) {
    const bool wide = FreeImage_GetBPP(dib) == 32;
    if (wide && alpha)
        copyByteRows<4, true>(dib, image);
    else if (wide)
        copyByteRows<4, false>(dib, image);
    else
        copyByteRows<3, false>(dib, image);
}

// RGBA float scan lines into float rows.
void copyFloats(FIBITMAP* dib, RasterImage& image) {
    const int w = image.width();
    const int h = image.height();
    auto* out = reinterpret_cast<float*>(image.pixels());
    bool transparent = false;
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const FIRGBAF*>(FreeImage_GetScanLine(dib, y));
        float* row = out + static_cast<size_t>(y) * static_cast<size_t>(w) * 4;
        for (int x = 0; x < w; ++x) {
            float* px = row + static_cast<size_t>(x) * 4;
            px[0] = finiteOrZero(line[x].red);
            px[1] = finiteOrZero(line[x].green);
            px[2] = finiteOrZero(line[x].blue);
            px[3] = finiteOrZero(line[x].alpha);
            transparent |= px[3] < 1.0f;
        }
    }
    image.setHasTransparentPixels(transparent);
}

// One float RGBA pixel as the four bytes of a FreeImage pixel (blue, green, red, alpha in memory
// order), each component clamped to 0..1, times 255 and truncated: componentToOutputByte four
// times over, in one SSE2 step where the byte order allows.
inline uint32_t outputPixel(const float* rgba) {
#if defined(__SSE2__) && FI_RGBA_BLUE == 0 && FI_RGBA_GREEN == 1 && FI_RGBA_RED == 2 && \
    FI_RGBA_ALPHA == 3
    __m128 v = _mm_loadu_ps(rgba);
    // max answers its second operand when the first is no number: NaN becomes 0, as in the
    // scalar form.
    v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(1.0f));
    __m128i bytes = _mm_cvttps_epi32(_mm_mul_ps(v, _mm_set1_ps(255.0f)));
    bytes = _mm_shuffle_epi32(bytes, _MM_SHUFFLE(3, 0, 1, 2));
    bytes = _mm_packs_epi32(bytes, bytes);
    bytes = _mm_packus_epi16(bytes, bytes);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
#else
    uint8_t out[4];
    out[FI_RGBA_RED] = componentToOutputByte(rgba[0]);
    out[FI_RGBA_GREEN] = componentToOutputByte(rgba[1]);
    out[FI_RGBA_BLUE] = componentToOutputByte(rgba[2]);
    out[FI_RGBA_ALPHA] = componentToOutputByte(rgba[3]);
    uint32_t word;
    std::memcpy(&word, out, 4);
    return word;
#endif
}

// Image rows into scan lines of kStep-byte pixels, the picture's top line on top (a value above 1
// must not wrap to a dark byte, so components are clamped first).
template <int kStep>
void putByteRows(const RasterImage& image, FIBITMAP* dib) {
    const int w = image.width();
    const int h = image.height();
    std::vector<float> row;
    const size_t used = static_cast<size_t>(w) * kStep;
    const size_t padding = FreeImage_GetPitch(dib) - used;
    for (int r = 0; r < h; ++r) {
        const float* px = image.rgbaRow(r, row);
        // Scan line 0 is the file's bottom line.
        BYTE* p = FreeImage_GetScanLine(dib, h - 1 - image.rowOfLine(r));
        // Whole words, each 3-byte pixel's fourth byte overwritten by the next pixel; the last
        // pixel of a line writes only its own bytes.
        for (int x = 0; x + 1 < w; ++x, px += 4, p += kStep) {
            const uint32_t word = outputPixel(px);
            std::memcpy(p, &word, 4);
        }
        const uint32_t last = outputPixel(px);
        std::memcpy(p, &last, kStep);
        // Some formats write each line's padding too.
        std::memset(p + kStep, 0, padding);
    }
}

// FreeImage's own file writing ignores failed writes (a full disk saves "successfully"), so the
// file goes through our stream, which remembers a short write and the system's reason for it.
struct WriteStream {
    std::FILE* file = nullptr;
    bool failed = false;
    int error = 0;
};

unsigned DLL_CALLCONV readStream(void* buffer, unsigned size, unsigned count, fi_handle handle) {
    return static_cast<unsigned>(
        std::fread(buffer, size, count, static_cast<WriteStream*>(handle)->file));
}

unsigned DLL_CALLCONV writeStream(void* buffer, unsigned size, unsigned count, fi_handle handle) {
    auto* stream = static_cast<WriteStream*>(handle);
    errno = 0;
    const size_t written = std::fwrite(buffer, size, count, stream->file);
    if (written != count) {
        if (!stream->failed) stream->error = errno;
        stream->failed = true;
    }
    return static_cast<unsigned>(written);
}

int DLL_CALLCONV seekStream(fi_handle handle, long offset, int origin) {
    return std::fseek(static_cast<WriteStream*>(handle)->file, offset, origin);
}

long DLL_CALLCONV tellStream(fi_handle handle) {
    return std::ftell(static_cast<WriteStream*>(handle)->file);
}

// Writes the bitmap to a file at path (which a failed write leaves unchanged or absent, never cut
// short); false with the system's reason in why when any write or the final move failed.
bool writeBitmap(FREE_IMAGE_FORMAT fif, FIBITMAP* dib, const char* path, std::string& why) {
    return plat::writeFileWhole(
        path,
        [&](const std::string& partial) {
            WriteStream stream;
            // Read access too: some writers read back what they wrote (TIFF directories).
            stream.file = std::fopen(partial.c_str(), "w+b");
            if (stream.file == nullptr) {
                why = std::strerror(errno);
                return false;
            }
            FreeImageIO io{readStream, writeStream, seekStream, tellStream};
            bool ok = FreeImage_SaveToHandle(fif, dib, &io, &stream, 0) != 0;
            errno = 0;
            const bool flushed = std::fflush(stream.file) == 0 && std::ferror(stream.file) == 0;
            if (!flushed && !stream.failed) {
                stream.failed = true;
                stream.error = errno;
            }
            errno = 0;
            if (std::fclose(stream.file) != 0 && !stream.failed) {
                stream.failed = true;
                stream.error = errno;
            }
            ok = ok && !stream.failed;
            if (stream.failed && stream.error != 0) why = std::strerror(stream.error);
            return ok;
        },
        &why);
}

// A colour JPEG written by the codec itself (see writeJpegDirect), its bytes the library's, to a
// file at path as writeBitmap writes one.
bool writeJpegFile(const RasterImage& image, const char* path, std::string& why) {
    return plat::writeFileWhole(
        path,
        [&](const std::string& partial) {
            std::FILE* file = std::fopen(partial.c_str(), "wb");
            if (file == nullptr) {
                why = std::strerror(errno);
                return false;
            }
            int error = 0;
            std::string codecMessage;
            bool ok = writeJpegDirect(image, file, error, codecMessage);
            // The codec's word on a failure, as the library passes it on.
            if (!codecMessage.empty()) tLastLibraryMessage = codecMessage;
            errno = 0;
            const bool flushed = std::fflush(file) == 0 && std::ferror(file) == 0;
            if (!flushed && ok) {
                ok = false;
                error = errno;
            }
            errno = 0;
            if (std::fclose(file) != 0 && ok) {
                ok = false;
                error = errno;
            }
            if (!ok && error != 0) why = std::strerror(error);
            return ok;
        },
        &why);
}

std::string failedWriteReason(const std::string& why) {
    return why.empty() ? std::string("the file could not be written")
                       : "the file could not be written: " + why;
}

// A plain JPEG or PNG read straight into the image (see readJpegDirect, readPngDirect); false,
// with the image's store left for the library's load to replace, for any other file.
bool readDirect(FREE_IMAGE_FORMAT fif, plat::FileHandle& file, uint64_t budget,
                RasterImage& image) {
    uint8_t head[kPngHeaderBytes];
    if (fif == FIF_PNG &&
        (readAt(file, 0, head, sizeof head) != sizeof head || !pngHeaderTaken(head, sizeof head)))
        return false;
    const int64_t size = file.size();
    if (size <= 0 || file.seekTo(0) != 0) return false;
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[static_cast<size_t>(size)]);
    if (bytes == nullptr || file.read(bytes.get(), static_cast<size_t>(size)) != size) return false;
    const auto count = static_cast<size_t>(size);
    const DirectRead read = fif == FIF_JPEG ? readJpegDirect(bytes.get(), count, budget, image)
                                            : readPngDirect(bytes.get(), count, budget, image);
    return read == DirectRead::kRead;
}

}  // namespace image_file_io_detail

using namespace image_file_io_detail;

bool isLoadableImageFile(const char* path) {
    if (path == nullptr) return false;
    if (isMovieName(path)) return true;
    char buffer[260];
    if (!copyPath(path, buffer)) return false;
    hookLibraryMessages();
    // Only regular files are looked into (a FIFO would block); a missing one goes by its name.
    const int notRegular = plat::checkRegularFile(buffer);
    if (notRegular != 0 && notRegular != ENOENT) return false;
    FREE_IMAGE_FORMAT fif = FIF_UNKNOWN;
    if (notRegular == 0) {
        plat::FileHandle file;
        if (!file.open(buffer, plat::FileHandle::Mode::readShared)) return false;
        fif = formatBySignature(file);
        // As the loader: a file whose content names no format is taken by its name only when
        // that format has no signature to look for.
        if (fif == FIF_UNKNOWN) {
            fif = FreeImage_GetFIFFromFilename(buffer);
            if (!knownByNameOnly(fif)) return false;
        }
    } else {
        fif = FreeImage_GetFIFFromFilename(buffer);
    }
    if (fif == FIF_UNKNOWN || fif > kLastFormat) return false;
    return FreeImage_FIFSupportsReading(fif) != 0;
}

uint64_t imagePixelBudget() {
    const uint64_t set = gPixelBudget.load(std::memory_order_relaxed);
    return set != 0 ? set : defaultPixelBudget();
}

void setImagePixelBudget(uint64_t pixels) {
    gPixelBudget.store(pixels, std::memory_order_relaxed);
}

int loadImageFile(RasterImage& image, const char* path, std::string* message) {
    char buffer[260];
    tLastLibraryMessage.clear();
    if (!copyPath(path, buffer)) {
        setMessage(message, path, "the path is too long");
        return -1;
    }
    hookLibraryMessages();
    plat::FileHandle file;
    if (!file.open(buffer, plat::FileHandle::Mode::readShared)) {
        setMessage(
            message, path,
            ("the file cannot be opened: " + plat::fileErrorReason(file.lastError())).c_str());
        return -1;
    }
    FreeImageIO io{readHandle, writeNothing, seekHandle, tellHandle};
    // Content first: a PNG named .jpg is a PNG. Only a format without a signature goes by name.
    FREE_IMAGE_FORMAT fif = formatBySignature(file);
    const bool byContent = fif != FIF_UNKNOWN;
    if (!byContent) {
        fif = FreeImage_GetFIFFromFilename(buffer);
        if (!knownByNameOnly(fif)) fif = FIF_UNKNOWN;
    }
    if (fif == FIF_UNKNOWN || fif > kLastFormat || !FreeImage_FIFSupportsReading(fif)) {
        if (isMovieName(path))
            setMessage(message, path, "movies cannot be read: the movie layer is not installed");
        else
            setMessage(message, path, "not an image file");
        return -1;
    }
    // Where a structural check found the file damaged, for the message.
    CheckedReader where;
    if (fif == FIF_TARGA && !targaHeaderFits(file, where)) {
        setDamaged(message, path,
                   "the image could not be decoded: its header runs past the file's end", where);
        return -1;
    }
    // JNG and MNG are built of PNG's chunks, and their reader too allocates a chunk's claimed
    // length (its header-only read included).
    if ((fif == FIF_JNG || fif == FIF_MNG) && !pngChunksFit(file, where, true)) {
        setDamaged(message, path,
                   "the image could not be decoded: a chunk runs past the file's end", where);
        return -1;
    }
    // Icons and IFF are checked first: the header-only read of a damaged icon reads what is not
    // there.
    if ((fif == FIF_ICO && !iconDirectoryFits(file, where)) ||
        (fif == FIF_LBM && !lbmChunksFit(file, where))) {
        setDamaged(message, path, "the image could not be decoded: its data is damaged", where);
        return -1;
    }
    // The header's claim is checked before the decoder allocates for it, and before any check
    // reads the pixel data. PNM, HDR and PCX headers are read here once, for their size and
    // whether they hold together.
    const uint64_t budget = imagePixelBudget();
    uint64_t claimedWidth = 0;
    uint64_t claimedHeight = 0;
    const bool pnm = fif == FIF_PBM || fif == FIF_PBMRAW || fif == FIF_PGM || fif == FIF_PGMRAW ||
                     fif == FIF_PPM || fif == FIF_PPMRAW;
    PnmHeader pnmHeader;
    PcxHeader pcxHeader;
    bool headerSound = true;
    bool claimKnown = false;
    if (pnm) {
        headerSound = claimKnown = readPnmHeader(file, pnmHeader, where);
        claimedWidth = pnmHeader.width;
        claimedHeight = pnmHeader.height;
    } else if (fif == FIF_HDR) {
        headerSound = claimKnown = hdrClaimedSize(file, claimedWidth, claimedHeight, where);
    } else if (fif == FIF_PCX) {
        if (!readPcxHeader(file, pcxHeader, where)) {
            setDamaged(message, path, "the image could not be decoded: its data is damaged", where);
            return -1;
        }
        claimKnown = true;
        claimedWidth = pcxHeader.width;
        claimedHeight = pcxHeader.height;
    } else {
        // Formats known by name are asked too: their decoder is the one that would allocate.
        const ClaimedSize claim = claimedSize(fif, io, file, claimedWidth, claimedHeight, where);
        claimKnown = claim == ClaimedSize::kKnown;
        headerSound = claim != ClaimedSize::kDamaged;
    }
    if (claimKnown && !withinBudget(claimedWidth, claimedHeight, budget)) {
        tLastLibraryMessage.clear();
        setMessage(message, path, overBudget(claimedWidth, claimedHeight, budget).c_str());
        return -1;
    }
    if (!headerSound) {
        setDamaged(message, path, "the image could not be decoded: its header is damaged", where);
        return -1;
    }
    if (fif == FIF_PCX && !pcxDataFits(file, pcxHeader, where)) {
        setDamaged(message, path, "the image could not be decoded: its data is damaged", where);
        return -1;
    }
    if (fif == FIF_PSD && !psdStructureValid(file, where)) {
        setDamaged(message, path, "the image could not be decoded: its structure is damaged",
                   where);
        return -1;
    }
    if (pnm && !pnmPixelsFit(file, pnmHeader, where)) {
        setDamaged(message, path,
                   "the image could not be decoded: its pixels run past the file's end", where);
        return -1;
    }
    if (fif == FIF_TARGA) {
        if (const char* fault = targaPixelsFault(file, where)) {
            setDamaged(message, path, std::string("the image could not be decoded: ") + fault,
                       where);
            return -1;
        }
    }
    if (fif == FIF_PNG && !pngChunksFit(file, where)) {
        setDamaged(message, path,
                   "the image could not be decoded: a chunk runs past the file's end", where);
        return -1;
    }
    if ((fif == FIF_JPEG || fif == FIF_PNG) && readDirect(fif, file, budget, image)) {
        image.setRowOrder(RasterImage::RowOrder::bottomLineFirst);
        image.setPath(path);
        return 0;
    }
    file.seekTo(0);
    Bitmap loaded(FreeImage_LoadFromHandle(fif, &io, &file, 0));
    if (loaded.dib == nullptr || !FreeImage_HasPixels(loaded.dib)) {
        // Content no decoder recognised, named like an image: not an image after all.
        setMessage(message, path,
                   byContent ? "the image could not be decoded" : "not an image file");
        return -1;
    }
    const uint64_t decodedWidth = FreeImage_GetWidth(loaded.dib);
    const uint64_t decodedHeight = FreeImage_GetHeight(loaded.dib);
    if (!withinBudget(decodedWidth, decodedHeight, budget) ||
        decodedWidth > static_cast<uint64_t>(std::numeric_limits<int>::max()) ||
        decodedHeight > static_cast<uint64_t>(std::numeric_limits<int>::max())) {
        tLastLibraryMessage.clear();
        setMessage(message, path, overBudget(decodedWidth, decodedHeight, budget).c_str());
        return -1;
    }
    const auto width = static_cast<int>(decodedWidth);
    const auto height = static_cast<int>(decodedHeight);
    if (width < 1 || height < 1) {
        setMessage(message, path, "the image has no pixels");
        return -1;
    }
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(loaded.dib);
    const unsigned bpp = FreeImage_GetBPP(loaded.dib);
    try {
        if (type == FIT_BITMAP && (bpp == 24 || bpp == 32)) {
            image.allocateUnfilled(width, height);
            image.setHasAlpha(bpp == 32);
            copyBytes(loaded.dib, image, bpp == 32);
        } else if (type == FIT_BITMAP) {
            // Palette, grey and packed 16-bit colour through FreeImage's own conversion, which
            // looks the palette up (and its transparency).
            Bitmap converted(FreeImage_ConvertTo32Bits(loaded.dib));
            if (converted.dib == nullptr) {
                setMessage(message, path, "the image's pixels could not be converted");
                return -1;
            }
            const bool alpha = FreeImage_IsTransparent(loaded.dib) != 0;
            image.allocateUnfilled(width, height);
            image.setHasAlpha(alpha);
            copyBytes(converted.dib, image, alpha);
        } else {
            // 16-bit and float channels keep their range (16-bit scaled by 1/65535).
            Bitmap converted(FreeImage_ConvertToRGBAF(loaded.dib));
            if (converted.dib == nullptr) {
                setMessage(message, path, "the image's pixel type is not supported");
                return -1;
            }
            image.allocateUnfilled(width, height);
            image.setHasAlpha(type == FIT_RGBA16 || type == FIT_RGBAF);
            copyFloats(converted.dib, image);
        }
    } catch (const std::bad_alloc&) {
        setMessage(message, path, "not enough memory for the image");
        return -1;
    }
    image.setRowOrder(RasterImage::RowOrder::bottomLineFirst);
    image.setPath(path);
    return 0;
}

int saveImageFile(const RasterImage& image, const char* path, bool withAlpha,
                  std::string* message) {
    char buffer[260];
    tLastLibraryMessage.clear();
    if (!copyPath(path, buffer)) {
        setMessage(message, path, "the path is too long");
        return -1;
    }
    hookLibraryMessages();
    const int w = image.width();
    const int h = image.height();
    if (w < 1 || h < 1) {
        setMessage(message, path, "the image has no pixels");
        return -1;
    }
    const FREE_IMAGE_FORMAT fif = FreeImage_GetFIFFromFilename(buffer);
    if (fif == FIF_UNKNOWN) {
        setMessage(message, path, "no image format has this file name");
        return -1;
    }
    const int bpp = withAlpha ? 32 : 24;
    if (!FreeImage_FIFSupportsWriting(fif) || !FreeImage_FIFSupportsExportBPP(fif, bpp)) {
        setMessage(message, path,
                   withAlpha ? "this format cannot be written with alpha"
                             : "this format cannot be written");
        return -1;
    }
    if (fif == FIF_JPEG && !withAlpha) {
        std::string why;
        if (!writeJpegFile(image, buffer, why)) {
            setMessage(message, path, failedWriteReason(why).c_str());
            return -1;
        }
        return 0;
    }
    // The scan lines live in a block of our own, which a large picture takes from pages written
    // before instead of fresh ones.
    const int pitch = ((w * bpp + 31) / 32) * 4;
    plat::MemoryBlock bits;
    if (!bits.allocate(static_cast<size_t>(pitch) * static_cast<size_t>(h))) {
        setMessage(message, path, "not enough memory for the image");
        return -1;
    }
    Bitmap out(FreeImage_ConvertFromRawBitsEx(FALSE, static_cast<BYTE*>(bits.lock()), FIT_BITMAP, w,
                                              h, pitch, static_cast<unsigned>(bpp), 0, 0, 0,
                                              FALSE));
    if (out.dib == nullptr) {
        setMessage(message, path, "not enough memory for the image");
        return -1;
    }
    if (withAlpha)
        putByteRows<4>(image, out.dib);
    else
        putByteRows<3>(image, out.dib);
    std::string why;
    if (!writeBitmap(fif, out.dib, buffer, why)) {
        setMessage(message, path, failedWriteReason(why).c_str());
        return -1;
    }
    return 0;
}
