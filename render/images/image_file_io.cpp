#include "render/images/image_file_io.h"

#include <FreeImage.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "render/images/pixel_conversion.h"
#include "render/images/raster_image.h"

namespace image_file_io_detail {

// The highest format number the program works with.
constexpr int kLastFormat = 34;

// FreeImage reports decoder trouble through a callback; the last text on this thread explains
// a failed load.
thread_local std::string tLastLibraryMessage;

void onLibraryMessage(FREE_IMAGE_FORMAT /*fif*/, const char* text) {
    tLastLibraryMessage = text != nullptr ? text : "";
}

void hookLibraryMessages() {
    static const bool hooked = [] {
        FreeImage_SetOutputMessage(onLibraryMessage);
        return true;
    }();
    (void)hooked;
}

void setMessage(std::string* message, const char* path, const char* reason) {
    if (message == nullptr) return;
    *message = std::string(path != nullptr ? path : "") + ": " + reason;
    if (!tLastLibraryMessage.empty()) *message += " (" + tLastLibraryMessage + ")";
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

// 24- or 32-bit scan lines (FreeImage's byte order) into float rows; alpha read or 1.
void copyBytes(FIBITMAP* dib, RasterImage& image, bool alpha) {
    const int w = image.width();
    const int h = image.height();
    const int step = static_cast<int>(FreeImage_GetBPP(dib) / 8);
    auto* out = reinterpret_cast<float*>(image.pixels());
    // b / 255 in double precision, once per byte value.
    static const auto kLevels = [] {
        std::array<float, 256> levels{};
        for (int b = 0; b < 256; ++b)
            levels[static_cast<size_t>(b)] = static_cast<float>(b * (1.0 / 255.0));
        return levels;
    }();
    bool transparent = false;
    for (int y = 0; y < h; ++y) {
        const BYTE* line = FreeImage_GetScanLine(dib, y);
        float* row = out + static_cast<size_t>(y) * static_cast<size_t>(w) * 4;
        for (int x = 0; x < w; ++x) {
            const BYTE* p = line + x * step;
            float* px = row + static_cast<size_t>(x) * 4;
            px[0] = kLevels[p[FI_RGBA_RED]];
            px[1] = kLevels[p[FI_RGBA_GREEN]];
            px[2] = kLevels[p[FI_RGBA_BLUE]];
            px[3] = alpha ? kLevels[p[FI_RGBA_ALPHA]] : 1.0f;
            if (px[3] < 1.0f) transparent = true;
        }
    }
    image.setHasTransparentPixels(transparent);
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
            if (px[3] < 1.0f) transparent = true;
        }
    }
    image.setHasTransparentPixels(transparent);
}

// FreeImage's own file writing ignores failed writes (a full disk saves "successfully"), so the
// file goes through our stream, which remembers a short write.
struct WriteStream {
    std::FILE* file = nullptr;
    bool failed = false;
};

unsigned DLL_CALLCONV readStream(void* buffer, unsigned size, unsigned count, fi_handle handle) {
    return static_cast<unsigned>(
        std::fread(buffer, size, count, static_cast<WriteStream*>(handle)->file));
}

unsigned DLL_CALLCONV writeStream(void* buffer, unsigned size, unsigned count, fi_handle handle) {
    auto* stream = static_cast<WriteStream*>(handle);
    const size_t written = std::fwrite(buffer, size, count, stream->file);
    if (written != count) stream->failed = true;
    return static_cast<unsigned>(written);
}

int DLL_CALLCONV seekStream(fi_handle handle, long offset, int origin) {
    return std::fseek(static_cast<WriteStream*>(handle)->file, offset, origin);
}

long DLL_CALLCONV tellStream(fi_handle handle) {
    return std::ftell(static_cast<WriteStream*>(handle)->file);
}

// Writes the bitmap to the file; false when any write failed, and then no partial file is left.
bool writeBitmap(FREE_IMAGE_FORMAT fif, FIBITMAP* dib, const char* path) {
    WriteStream stream;
    // Read access too: some writers read back what they wrote (TIFF directories).
    stream.file = std::fopen(path, "w+b");
    if (stream.file == nullptr) return false;
    FreeImageIO io{readStream, writeStream, seekStream, tellStream};
    bool ok = FreeImage_SaveToHandle(fif, dib, &io, &stream, 0) != 0;
    ok = std::fflush(stream.file) == 0 && ok;
    ok = std::ferror(stream.file) == 0 && ok;
    ok = std::fclose(stream.file) == 0 && ok;
    ok = ok && !stream.failed;
    if (!ok) std::remove(path);
    return ok;
}

}  // namespace image_file_io_detail

using namespace image_file_io_detail;

bool isLoadableImageFile(const char* path) {
    if (path == nullptr) return false;
    if (isMovieName(path)) return true;
    char buffer[260];
    if (!copyPath(path, buffer)) return false;
    hookLibraryMessages();
    FREE_IMAGE_FORMAT fif = FreeImage_GetFileType(buffer, 0);
    if (fif == FIF_UNKNOWN || fif > kLastFormat) fif = FreeImage_GetFIFFromFilename(buffer);
    if (fif == FIF_UNKNOWN || fif > kLastFormat) return false;
    return FreeImage_FIFSupportsReading(fif) != 0;
}

int loadImageFile(RasterImage& image, const char* path, std::string* message) {
    char buffer[260];
    tLastLibraryMessage.clear();
    if (!copyPath(path, buffer)) {
        setMessage(message, path, "the path is too long");
        return -1;
    }
    hookLibraryMessages();
    std::FILE* probe = std::fopen(buffer, "rb");
    if (probe == nullptr) {
        setMessage(message, path, "the file cannot be opened");
        return -1;
    }
    std::fclose(probe);
    // Content first: a PNG named .jpg is a PNG.
    FREE_IMAGE_FORMAT fif = FreeImage_GetFileType(buffer, 0);
    const bool byContent = fif != FIF_UNKNOWN;
    if (fif == FIF_UNKNOWN) fif = FreeImage_GetFIFFromFilename(buffer);
    if (fif == FIF_UNKNOWN || fif > kLastFormat || !FreeImage_FIFSupportsReading(fif)) {
        if (isMovieName(path))
            setMessage(message, path, "movies cannot be read: the movie layer is not installed");
        else
            setMessage(message, path, "not an image file");
        return -1;
    }
    Bitmap loaded(FreeImage_Load(fif, buffer, 0));
    if (loaded.dib == nullptr || !FreeImage_HasPixels(loaded.dib)) {
        // Content no decoder recognised, named like an image: not an image after all.
        setMessage(message, path,
                   byContent ? "the image could not be decoded" : "not an image file");
        return -1;
    }
    const auto width = static_cast<int>(FreeImage_GetWidth(loaded.dib));
    const auto height = static_cast<int>(FreeImage_GetHeight(loaded.dib));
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
    Bitmap out(FreeImage_Allocate(w, h, bpp, 0, 0, 0));
    if (out.dib == nullptr) {
        setMessage(message, path, "not enough memory for the image");
        return -1;
    }
    const int step = bpp / 8;
    float px[4];
    for (int r = 0; r < h; ++r) {
        BYTE* line = FreeImage_GetScanLine(out.dib, h - 1 - r);
        for (int x = 0; x < w; ++x) {
            image.getPixel(x, r, px);
            BYTE* p = line + x * step;
            // Clamped first: a value above 1 must not wrap to a dark byte.
            p[FI_RGBA_RED] = componentToOutputByte(px[0]);
            p[FI_RGBA_GREEN] = componentToOutputByte(px[1]);
            p[FI_RGBA_BLUE] = componentToOutputByte(px[2]);
            if (withAlpha) p[FI_RGBA_ALPHA] = componentToOutputByte(px[3]);
        }
    }
    if (!writeBitmap(fif, out.dib, buffer)) {
        setMessage(message, path, "the file could not be written");
        return -1;
    }
    return 0;
}
