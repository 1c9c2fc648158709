// The loader and saver against the plain conversions they replaced, kept here as references: a
// pixel at a time, through bitmaps FreeImage allocates and saves itself. The same files must give
// the same floats and flags, and the same images the same file bytes.

#include <FreeImage.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#include "platform/memory_block.h"
#include "render/images/direct_pixel_reading.h"
#include "render/images/image_file_io.h"
#include "render/images/pixel_conversion.h"
#include "render/images/raster_image.h"
#include "tests/support/test_files.h"

namespace image_file_io_reference_test {

struct Loaded {
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    bool hasTransparentPixels = false;
    std::vector<float> rgba;
};

struct Bitmap {
    FIBITMAP* dib = nullptr;
    explicit Bitmap(FIBITMAP* d) : dib(d) {}
    ~Bitmap() {
        if (dib != nullptr) FreeImage_Unload(dib);
    }
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
};

float referenceFiniteOrZero(float v) {
    if (std::isnan(v)) return 0.0f;
    if (std::isinf(v))
        return v > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
    return v;
}

void referenceCopyBytes(FIBITMAP* dib, Loaded& out, bool alpha) {
    const int step = static_cast<int>(FreeImage_GetBPP(dib) / 8);
    for (int y = 0; y < out.height; ++y) {
        const BYTE* line = FreeImage_GetScanLine(dib, y);
        for (int x = 0; x < out.width; ++x) {
            const BYTE* p = line + x * step;
            float* px = &out.rgba[(static_cast<size_t>(y) * static_cast<size_t>(out.width) +
                                   static_cast<size_t>(x)) *
                                  4];
            px[0] = static_cast<float>(p[FI_RGBA_RED] * (1.0 / 255.0));
            px[1] = static_cast<float>(p[FI_RGBA_GREEN] * (1.0 / 255.0));
            px[2] = static_cast<float>(p[FI_RGBA_BLUE] * (1.0 / 255.0));
            px[3] = alpha ? static_cast<float>(p[FI_RGBA_ALPHA] * (1.0 / 255.0)) : 1.0f;
            if (px[3] < 1.0f) out.hasTransparentPixels = true;
        }
    }
}

void referenceCopyFloats(FIBITMAP* dib, Loaded& out) {
    for (int y = 0; y < out.height; ++y) {
        const auto* line = reinterpret_cast<const FIRGBAF*>(FreeImage_GetScanLine(dib, y));
        for (int x = 0; x < out.width; ++x) {
            float* px = &out.rgba[(static_cast<size_t>(y) * static_cast<size_t>(out.width) +
                                   static_cast<size_t>(x)) *
                                  4];
            px[0] = referenceFiniteOrZero(line[x].red);
            px[1] = referenceFiniteOrZero(line[x].green);
            px[2] = referenceFiniteOrZero(line[x].blue);
            px[3] = referenceFiniteOrZero(line[x].alpha);
            if (px[3] < 1.0f) out.hasTransparentPixels = true;
        }
    }
}

// The former loader's pixel path: false where it refused the file.
bool referenceLoad(const std::string& path, Loaded& out) {
    FREE_IMAGE_FORMAT fif = FreeImage_GetFileType(path.c_str(), 0);
    if (fif == FIF_UNKNOWN) fif = FreeImage_GetFIFFromFilename(path.c_str());
    if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(fif)) return false;
    Bitmap loaded(FreeImage_Load(fif, path.c_str(), 0));
    if (loaded.dib == nullptr || !FreeImage_HasPixels(loaded.dib)) return false;
    out.width = static_cast<int>(FreeImage_GetWidth(loaded.dib));
    out.height = static_cast<int>(FreeImage_GetHeight(loaded.dib));
    out.rgba.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4, 0.0f);
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(loaded.dib);
    const unsigned bpp = FreeImage_GetBPP(loaded.dib);
    if (type == FIT_BITMAP && (bpp == 24 || bpp == 32)) {
        out.hasAlpha = bpp == 32;
        referenceCopyBytes(loaded.dib, out, bpp == 32);
    } else if (type == FIT_BITMAP) {
        Bitmap converted(FreeImage_ConvertTo32Bits(loaded.dib));
        if (converted.dib == nullptr) return false;
        out.hasAlpha = FreeImage_IsTransparent(loaded.dib) != 0;
        referenceCopyBytes(converted.dib, out, out.hasAlpha);
    } else {
        Bitmap converted(FreeImage_ConvertToRGBAF(loaded.dib));
        if (converted.dib == nullptr) return false;
        out.hasAlpha = type == FIT_RGBA16 || type == FIT_RGBAF;
        referenceCopyFloats(converted.dib, out);
    }
    return true;
}

// The loader gives the former loader's answer for the file: refused where it was, else the same
// size, alpha and pixels.
void expectLoadsAsTheReference(const std::string& file) {
    Loaded expected;
    const bool known = referenceLoad(file, expected);
    RasterImage image;
    const int result = image.load(file.c_str(), false);
    EXPECT_EQ(result, known ? 0 : -1) << file;
    if (!known || result != 0) return;
    ASSERT_EQ(image.width(), expected.width) << file;
    ASSERT_EQ(image.height(), expected.height) << file;
    EXPECT_EQ(image.hasAlpha(), expected.hasAlpha) << file;
    EXPECT_EQ(image.hasTransparentPixels(), expected.hasTransparentPixels) << file;
    EXPECT_EQ(std::memcmp(image.pixels(), expected.rgba.data(), expected.rgba.size() * 4), 0)
        << file;
}

// The former saver: FreeImage's own bitmap filled a pixel at a time, saved by FreeImage.
bool referenceSave(const RasterImage& image, const std::string& path, bool withAlpha) {
    const FREE_IMAGE_FORMAT fif = FreeImage_GetFIFFromFilename(path.c_str());
    const int bpp = withAlpha ? 32 : 24;
    const int w = image.width();
    const int h = image.height();
    Bitmap out(FreeImage_Allocate(w, h, bpp, 0, 0, 0));
    if (out.dib == nullptr) return false;
    const int step = bpp / 8;
    float px[4];
    for (int r = 0; r < h; ++r) {
        BYTE* line = FreeImage_GetScanLine(out.dib, h - 1 - r);
        for (int x = 0; x < w; ++x) {
            image.getPixel(x, r, px);
            BYTE* p = line + x * step;
            p[FI_RGBA_RED] = componentToOutputByte(px[0]);
            p[FI_RGBA_GREEN] = componentToOutputByte(px[1]);
            p[FI_RGBA_BLUE] = componentToOutputByte(px[2]);
            if (withAlpha) p[FI_RGBA_ALPHA] = componentToOutputByte(px[3]);
        }
    }
    return FreeImage_Save(fif, out.dib, path.c_str(), 0) != 0;
}

std::vector<char> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ImageFileIoReference : public ::testing::Test {
  protected:
    ImageFileIoReference() {
        char templ[] = "/tmp/ff_image_reference_XXXXXX";
        if (mkdtemp(templ) != nullptr) folder_ = templ;
    }
    ~ImageFileIoReference() override {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    std::string path(const std::string& name) const { return folder_ + "/" + name; }

    std::string folder_;
};

// How much of a noise picture is transparent.
enum class Alpha { kRandom, kOpaque, kOnePixelNearlyOpaque };

// A FreeImage bitmap of random pixels, written as the named file.
void writeNoise(const std::string& file, FREE_IMAGE_TYPE type, int bpp, int w, int h, Alpha alpha,
                std::mt19937& random) {
    Bitmap dib(FreeImage_AllocateT(type, w, h, bpp));
    ASSERT_NE(dib.dib, nullptr) << file;
    const unsigned lineBytes = FreeImage_GetLine(dib.dib);
    for (int y = 0; y < h; ++y) {
        BYTE* line = FreeImage_GetScanLine(dib.dib, y);
        if (type == FIT_RGBAF) {
            auto* px = reinterpret_cast<FIRGBAF*>(line);
            std::uniform_real_distribution<float> value(-0.5f, 1.5f);
            for (int x = 0; x < w; ++x)
                px[x] = {value(random), value(random), value(random), value(random)};
            // Values that are no number or infinite, and alpha exactly 1.
            px[0].red = std::numeric_limits<float>::quiet_NaN();
            px[w - 1].green = std::numeric_limits<float>::infinity();
            px[w / 2].blue = -std::numeric_limits<float>::infinity();
            px[w / 3].alpha = 1.0f;
            continue;
        }
        for (unsigned i = 0; i < lineBytes; ++i)
            line[i] = static_cast<BYTE>(random());
        if (alpha != Alpha::kRandom && bpp == 32) {
            for (int x = 0; x < w; ++x)
                line[x * 4 + FI_RGBA_ALPHA] = 255;
            if (alpha == Alpha::kOnePixelNearlyOpaque && y == h / 2)
                line[(w / 2) * 4 + FI_RGBA_ALPHA] = 254;
        }
    }
    if (bpp == 8) {
        RGBQUAD* palette = FreeImage_GetPalette(dib.dib);
        for (int i = 0; i < 256; ++i)
            palette[i] = {static_cast<BYTE>(random()), static_cast<BYTE>(random()),
                          static_cast<BYTE>(random()), 0};
        if (alpha != Alpha::kOpaque) {
            BYTE table[256];
            for (BYTE& t : table)
                t = static_cast<BYTE>(random() % 2 == 0 ? 255 : random());
            FreeImage_SetTransparencyTable(dib.dib, table, 256);
        }
    }
    const FREE_IMAGE_FORMAT fif = FreeImage_GetFIFFromFilename(file.c_str());
    ASSERT_TRUE(FreeImage_Save(fif, dib.dib, file.c_str(), 0)) << file;
}

TEST_F(ImageFileIoReference, FilesLoadAsBefore) {
    std::vector<std::string> files;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(FF_TEST_DATA_DIR) + "/images")) {
        // Damaged files (a folder of their own) would crash the former loader.
        if (entry.is_regular_file()) files.push_back(entry.path().string());
    }
    // Larger pictures of every pixel path, of odd sizes (padded scan lines).
    struct Noise {
        const char* name;
        FREE_IMAGE_TYPE type;
        int bpp;
        Alpha alpha;
    };
    const Noise noises[] = {
        {"rgb.png", FIT_BITMAP, 24, Alpha::kOpaque},
        {"rgba.png", FIT_BITMAP, 32, Alpha::kRandom},
        {"opaque.png", FIT_BITMAP, 32, Alpha::kOpaque},
        {"nearly_opaque.png", FIT_BITMAP, 32, Alpha::kOnePixelNearlyOpaque},
        {"rgb.jpg", FIT_BITMAP, 24, Alpha::kOpaque},
        {"palette.png", FIT_BITMAP, 8, Alpha::kOpaque},
        {"clear_palette.png", FIT_BITMAP, 8, Alpha::kRandom},
        {"rgb.bmp", FIT_BITMAP, 24, Alpha::kOpaque},
        {"rgba16.png", FIT_RGBA16, 64, Alpha::kRandom},
        {"float.tif", FIT_RGBAF, 128, Alpha::kRandom},
    };
    std::mt19937 random(20261214);
    for (const Noise& n : noises) {
        writeNoise(path(n.name), n.type, n.bpp, 517, 301, n.alpha, random);
        files.push_back(path(n.name));
    }
    for (const std::string& file : files)
        expectLoadsAsTheReference(file);
}

// The loader reads colour JPEGs with the codec itself; every layout of block sizes, progressive
// files and the pictures cut short (the codec's warning hands them back to the library) must
// still give the library's bytes. Smooth pictures show a different upsampler or transform; noise
// shows the entropy and block paths.
TEST_F(ImageFileIoReference, JpegsOfEveryLayoutLoadAsBefore) {
    struct Case {
        const char* name;
        int flags;
        int bpp;
        int w;
        int h;
        bool smooth;
    };
    const Case cases[] = {
        {"420.jpg", JPEG_SUBSAMPLING_420, 24, 517, 301, true},
        {"411.jpg", JPEG_SUBSAMPLING_411, 24, 517, 301, true},
        {"422.jpg", JPEG_SUBSAMPLING_422, 24, 517, 301, true},
        {"444.jpg", JPEG_SUBSAMPLING_444 | JPEG_QUALITYSUPERB, 24, 517, 301, true},
        {"progressive.jpg", JPEG_PROGRESSIVE, 24, 517, 301, true},
        {"optimized_noise.jpg", JPEG_OPTIMIZE | JPEG_QUALITYBAD, 24, 333, 257, false},
        {"tiny.jpg", 0, 24, 1, 1, true},
        {"narrow.jpg", 0, 24, 3, 17, false},
        {"wide_band.jpg", JPEG_SUBSAMPLING_420, 24, 2049, 19, true},
        {"grey.jpg", 0, 8, 131, 77, true},
    };
    std::mt19937 random(20261220);
    for (const Case& c : cases) {
        Bitmap dib(FreeImage_Allocate(c.w, c.h, c.bpp));
        ASSERT_NE(dib.dib, nullptr) << c.name;
        if (c.bpp == 8) {
            RGBQUAD* palette = FreeImage_GetPalette(dib.dib);
            for (int i = 0; i < 256; ++i)
                palette[i] = {static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
        }
        const int step = c.bpp / 8;
        for (int y = 0; y < c.h; ++y) {
            BYTE* line = FreeImage_GetScanLine(dib.dib, y);
            for (int x = 0; x < c.w; ++x) {
                for (int k = 0; k < step; ++k) {
                    line[x * step + k] =
                        c.smooth ? static_cast<BYTE>((x * 255 / std::max(1, c.w - 1) + y * 3 +
                                                      k * 85 + ((x / 7 + y / 5) % 2) * 40) %
                                                     256)
                                 : static_cast<BYTE>(random());
                }
            }
        }
        ASSERT_TRUE(FreeImage_Save(FIF_JPEG, dib.dib, path(c.name).c_str(), c.flags)) << c.name;
        // The same file cut short, past its first scan's start.
        std::vector<char> bytes = fileBytes(path(c.name));
        const std::string cut = path(std::string("cut_") + c.name);
        std::ofstream(cut, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size() * 3 / 4));
        for (const std::string& file : {path(c.name), cut}) {
            // Colour files whole are read by the codec directly; grey ones and the cut ones
            // (the codec warns) are left to FreeImage.
            const std::vector<char> content = fileBytes(file);
            RasterImage direct;
            const DirectRead read = readJpegDirect(reinterpret_cast<const uint8_t*>(content.data()),
                                                   content.size(), uint64_t{1} << 40, direct);
            EXPECT_EQ(read == DirectRead::kRead, c.bpp == 24 && file != cut) << file;
            expectLoadsAsTheReference(file);
        }
    }
}

// A PNG built by hand: every filter of its own choosing, its data in pieces, the chunks it is
// given, and the faults it is asked for.
struct PngBuild {
    int w = 0;
    int h = 0;
    int channels = 3;
    // The filter of line y: filters[y % size].
    std::vector<int> filters = {0, 1, 2, 3, 4};
    int pieces = 1;
    bool emptyPiece = false;
    bool clearAlpha = true;
    // Whole chunks (type and data) before and after the image data.
    std::vector<std::pair<std::string, std::string>> before;
    std::vector<std::pair<std::string, std::string>> after;
    bool badDataCheck = false;  // an IDAT's check value wrong
    bool cutStream = false;     // the compressed data short of its end
    bool extraData = false;     // bytes after the compressed stream's end
    bool badAdler = false;      // the stream's own check value wrong
    bool junkAfterEnd = false;  // bytes after IEND
};

uint8_t paethPredictor(int a, int b, int c) {
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : (pb <= pc ? b : c));
}

void putChunk(std::string& file, const std::string& type, const std::string& data,
              bool badCheck = false) {
    auto word = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            file.push_back(static_cast<char>((v >> shift) & 0xFF));
    };
    word(static_cast<uint32_t>(data.size()));
    const std::string body = type + data;
    file += body;
    uLong crc =
        crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    word(static_cast<uint32_t>(crc) ^ (badCheck ? 1u : 0u));
}

std::string buildPng(const PngBuild& b, std::mt19937& random) {
    const size_t step = static_cast<size_t>(b.channels);
    const size_t lineBytes = static_cast<size_t>(b.w) * step;
    std::vector<uint8_t> above(lineBytes, 0);
    std::string raw;
    for (int y = 0; y < b.h; ++y) {
        std::vector<uint8_t> line(lineBytes);
        for (size_t i = 0; i < lineBytes; ++i) {
            const size_t x = i / step;
            // Flat runs (ties in the predictors) beside noise.
            line[i] = (x / 4 + static_cast<size_t>(y) / 3) % 2 == 0
                          ? static_cast<uint8_t>(x / 8 + static_cast<size_t>(y) * 5)
                          : static_cast<uint8_t>(random());
            if (step == 4 && i % 4 == 3 && !b.clearAlpha) line[i] = 255;
        }
        const int filter = b.filters[static_cast<size_t>(y) % b.filters.size()];
        raw.push_back(static_cast<char>(filter));
        for (size_t i = 0; i < lineBytes; ++i) {
            const int a = i >= step ? line[i - step] : 0;
            const int c = i >= step ? above[i - step] : 0;
            int predicted = 0;
            if (filter == 1) predicted = a;
            if (filter == 2) predicted = above[i];
            if (filter == 3) predicted = (a + above[i]) / 2;
            if (filter == 4) predicted = paethPredictor(a, above[i], c);
            raw.push_back(static_cast<char>(static_cast<uint8_t>(line[i] - predicted)));
        }
        above = line;
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
             reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()));
    packed.resize(packedSize);
    if (b.badAdler) packed.back() = static_cast<char>(packed.back() ^ 1);
    if (b.cutStream) packed.resize(packed.size() * 2 / 3);
    if (b.extraData) packed += std::string(5, '\x03');

    std::string file("\x89PNG\r\n\x1A\n", 8);
    std::string header;
    for (uint32_t v : {static_cast<uint32_t>(b.w), static_cast<uint32_t>(b.h)})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.push_back(static_cast<char>((v >> shift) & 0xFF));
    header += std::string{8, static_cast<char>(b.channels == 4 ? 6 : 2), 0, 0, 0};
    putChunk(file, "IHDR", header);
    for (const auto& [type, data] : b.before)
        putChunk(file, type, data);
    const size_t piece = packed.size() / static_cast<size_t>(b.pieces) + 1;
    for (size_t at = 0, n = 0; at < packed.size(); at += piece, ++n) {
        putChunk(file, "IDAT", packed.substr(at, piece), b.badDataCheck && n == 0);
        if (b.emptyPiece && n == 0) putChunk(file, "IDAT", "");
    }
    for (const auto& [type, data] : b.after)
        putChunk(file, type, data);
    putChunk(file, "IEND", "");
    if (b.junkAfterEnd) file += "not a chunk";
    return file;
}

// PNGs read straight into the image must give FreeImage's bytes; the ones it leaves to FreeImage
// (chunks that change pixels, damaged data) load, or fail, as they did.
TEST_F(ImageFileIoReference, PngsLoadAsBefore) {
    const std::string phys("\0\0\x0B\x13\0\0\x0B\x13\x01", 9);
    const std::string gamma("\0\0\xB1\x8F", 4);
    const std::string key("\0\x10\0\x20\0\x30", 6);
    struct Case {
        const char* name;
        PngBuild build;
        bool taken;
    };
    std::vector<Case> cases;
    auto add = [&](const char* name, bool taken, auto&& change) {
        PngBuild b;
        b.w = 61;
        b.h = 29;
        change(b);
        cases.push_back({name, b, taken});
    };
    add("rgb_every_filter", true, [](PngBuild&) {});
    add("rgba_every_filter", true, [](PngBuild& b) { b.channels = 4; });
    add("rgba_opaque", true, [](PngBuild& b) {
        b.channels = 4;
        b.clearAlpha = false;
    });
    for (int filter = 0; filter <= 4; ++filter) {
        add("rgb_one_filter", true, [&](PngBuild& b) { b.filters = {filter}; });
        add("rgba_one_filter", true, [&](PngBuild& b) {
            b.filters = {filter};
            b.channels = 4;
        });
    }
    add("one_pixel", true, [](PngBuild& b) { b.w = b.h = 1; });
    add("one_column", true, [](PngBuild& b) {
        b.w = 1;
        b.h = 40;
    });
    add("one_line", true, [](PngBuild& b) {
        b.w = 300;
        b.h = 1;
    });
    add("pieces_and_text", true, [&](PngBuild& b) {
        b.pieces = 7;
        b.emptyPiece = true;
        b.before = {{"pHYs", phys}, {"tEXt", std::string("Comment\0made here", 17)}};
        b.after = {{"tIME", std::string("\x07\xEA\x0C\x14\x01\x02\x03", 7)}};
    });
    add("junk_after_end", true, [](PngBuild& b) { b.junkAfterEnd = true; });
    add("gamma", false, [&](PngBuild& b) { b.before = {{"gAMA", gamma}}; });
    add("srgb", false, [&](PngBuild& b) { b.before = {{"sRGB", std::string(1, '\0')}}; });
    add("transparency_key", false, [&](PngBuild& b) { b.before = {{"tRNS", key}}; });
    add("bad_data_check", false, [](PngBuild& b) { b.badDataCheck = true; });
    add("cut_stream", false, [](PngBuild& b) { b.cutStream = true; });
    add("extra_data", false, [](PngBuild& b) { b.extraData = true; });
    add("bad_adler", false, [](PngBuild& b) { b.badAdler = true; });
    add("unknown_filter", false, [](PngBuild& b) { b.filters = {0, 1, 5}; });
    std::mt19937 random(20261221);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const std::string file = path(std::to_string(i) + "_" + c.name + ".png");
        const std::string bytes = buildPng(c.build, random);
        std::ofstream(file, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        RasterImage direct;
        const DirectRead read = readPngDirect(reinterpret_cast<const uint8_t*>(bytes.data()),
                                              bytes.size(), uint64_t{1} << 40, direct);
        EXPECT_EQ(read == DirectRead::kRead, c.taken) << file;
        expectLoadsAsTheReference(file);
    }
}

TEST_F(ImageFileIoReference, ImagesSaveAsBefore) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-0.25f, 1.25f);
    const float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              -0.0f,
                              1.0f,
                              0.5f,
                              0.99999994f,
                              1.0f / 255.0f};
    struct Size {
        int w;
        int h;
    };
    // One pixel wide, short of a padded line, whole steps of four pixels across, and large.
    const Size sizes[] = {{1, 1}, {1, 5}, {2, 3}, {3, 2}, {4, 4}, {64, 37}, {517, 301}};
    const char* names[] = {"png", "bmp", "tga", "tif", "jpg", "ppm"};
    for (const Size& size : sizes) {
        for (int format : {RasterImage::kFloat, RasterImage::kByte}) {
            RasterImage image(size.w, size.h, format);
            size_t k = 0;
            for (int y = 0; y < size.h; ++y) {
                for (int x = 0; x < size.w; ++x) {
                    float px[4] = {value(random), value(random), value(random), value(random)};
                    px[k % 4] = specials[k % std::size(specials)];
                    ++k;
                    image.setPixel(x, y, px);
                }
            }
            for (const char* extension : names) {
                for (bool alpha : {false, true}) {
                    const std::string label =
                        std::to_string(size.w) + "x" + std::to_string(size.h) + " format " +
                        std::to_string(format) + " " + extension + (alpha ? " with alpha" : "");
                    const std::string ours = path(std::string("ours.") + extension);
                    const std::string theirs = path(std::string("reference.") + extension);
                    const bool written = saveImageFile(image, ours.c_str(), alpha) == 0;
                    if (!written) continue;  // the format refuses alpha (JPEG, PPM)
                    ASSERT_TRUE(referenceSave(image, theirs, alpha)) << label;
                    const std::vector<char> a = fileBytes(ours);
                    EXPECT_FALSE(a.empty()) << label;
                    EXPECT_TRUE(a == fileBytes(theirs)) << label;
                }
            }
        }
    }
}

// The rows of a picture may run either way in memory; the file is the same.
TEST_F(ImageFileIoReference, EitherRowOrderSavesTheSameFile) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    for (int format : {RasterImage::kFloat, RasterImage::kByte}) {
        RasterImage image(67, 35, format);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const float px[4] = {value(random), value(random), value(random), 1.0f};
                image.setPixel(x, y, px);
            }
        for (const char* extension : {"jpg", "png", "bmp"}) {
            const std::string label = std::string(extension) + " format " + std::to_string(format);
            const std::string before = path(std::string("top_first.") + extension);
            const std::string after = path(std::string("bottom_first.") + extension);
            ASSERT_EQ(saveImageFile(image, before.c_str(), false), 0) << label;
            ASSERT_EQ(image.flipVertical(), 0);
            ASSERT_EQ(image.rowOrder(), RasterImage::RowOrder::bottomLineFirst);
            ASSERT_EQ(saveImageFile(image, after.c_str(), false), 0) << label;
            ASSERT_EQ(image.flipVertical(), 0);
            EXPECT_TRUE(fileBytes(before) == fileBytes(after)) << label;
        }
    }
}

// The codec's own text for a failed write, which the library's JPEG writer passed on when it
// stopped at one; read from the codec's table, since hearing it from the library would replace
// the library's one message handler for the other tests too.
std::string codecWriteFailureText() {
    jpeg_error_mgr manager;
    jpeg_std_error(&manager);
    return manager.jpeg_message_table[JERR_FILE_WRITE];
}

// A JPEG that cannot be written whole says why as the library's writer did: the system's reason,
// and the codec's own word when it stopped at a write (a large picture, whose buffers fill before
// the end), none when only the file's last flush failed (a picture of a few hundred bytes).
TEST_F(ImageFileIoReference, FailedJpegWritesSayWhatTheLibrarySaid) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    const struct {
        int side;
        rlim_t limit;
        bool codecStops;  // a write of a full buffer fails, not only the last flush
    } cases[] = {{96, 1000, true}, {8, 300, false}};
    for (const auto& c : cases) {
        RasterImage image(c.side, c.side, RasterImage::kFloat);
        for (int y = 0; y < c.side; ++y)
            for (int x = 0; x < c.side; ++x) {
                const float px[4] = {value(random), value(random), value(random), 1.0f};
                image.setPixel(x, y, px);
            }
        const std::string file = path("failed.jpg");
        std::string message;
        {
            ff_test::ScopedFileSizeLimit limit(c.limit);
            ASSERT_EQ(saveImageFile(image, file.c_str(), false, &message), -1) << c.side;
        }
        const std::string word = c.codecStops ? " (" + codecWriteFailureText() + ")" : "";
        EXPECT_EQ(message, file + ": the file could not be written: File too large" + word);
    }
}

TEST_F(ImageFileIoReference, LinePaddingIsZeroInMemoryUsedBefore) {
    // Two large white images freed: the next image and the saver's scan lines take their memory.
    // A 24-bit line of 1365 pixels has 1 byte of padding, which BMP files carry.
    plat::MemoryBlock::releaseRetainedMemory();
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    {
        RasterImage a(1400, 1400, RasterImage::kFloat);
        RasterImage b(1400, 1400, RasterImage::kFloat);
        a.fill(white);
        b.fill(white);
    }
    RasterImage image(1365, 1031, RasterImage::kFloat);
    const float grey[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    image.fill(grey);
    ASSERT_EQ(saveImageFile(image, path("ours.bmp").c_str(), false), 0);
    ASSERT_TRUE(referenceSave(image, path("reference.bmp"), false));
    EXPECT_TRUE(fileBytes(path("ours.bmp")) == fileBytes(path("reference.bmp")));
}

}  // namespace image_file_io_reference_test
