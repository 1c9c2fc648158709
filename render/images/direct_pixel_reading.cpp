#include "render/images/direct_pixel_reading.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include <jpeglib.h>
#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/checked_reader.h"
#include "render/images/jpeg_data_managers.h"
#include "render/images/raster_image.h"

namespace direct_pixel_reading_detail {

// b / 255 as the image loader has always computed it: in double precision, then rounded.
inline float byteLevel(uint8_t b) {
    return static_cast<float>(b * (1.0 / 255.0));
}

// 1 / 255 split in two floats: the high part keeps 12 bits of its significand, so that b times
// it is exact for every byte, and b x high + b x low then rounds once (also when fused). For each
// of the 256 bytes that gives byteLevel(b) exactly; a single multiplication by 1 / 255 misses 126
// of them.
constexpr float kInverseHigh =
    std::bit_cast<float>(std::bit_cast<uint32_t>(static_cast<float>(1.0 / 255.0)) & ~0x7FFu);
constexpr float kInverseLow = static_cast<float>(1.0 / 255.0 - static_cast<double>(kInverseHigh));

// The bytes a pixel takes in its row.
template <PixelBytes kLayout>
constexpr int kStep = kLayout == PixelBytes::kRgb ? 3 : 4;

#if defined(__SSE2__)
inline __m128 levels4(__m128i words) {
    const __m128 f = _mm_cvtepi32_ps(words);
    return _mm_add_ps(_mm_mul_ps(f, _mm_set1_ps(kInverseHigh)),
                      _mm_mul_ps(f, _mm_set1_ps(kInverseLow)));
}

template <bool kStream>
inline void put4(float* out, __m128 v) {
    if constexpr (kStream)
        _mm_stream_ps(out, v);
    else
        _mm_storeu_ps(out, v);
}

// Four pixels as sixteen bytes R, G, B, A; three-byte pixels read four bytes each (the fourth is
// the next pixel's, replaced by the caller).
template <PixelBytes kLayout>
inline __m128i load4Pixels(const uint8_t* in) {
    if constexpr (kLayout == PixelBytes::kRgb) {
        uint32_t w[4];
        for (int i = 0; i < 4; ++i)
            std::memcpy(&w[i], in + 3 * i, 4);
        return _mm_set_epi32(static_cast<int>(w[3]), static_cast<int>(w[2]), static_cast<int>(w[1]),
                             static_cast<int>(w[0]));
    } else {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    }
}

// Four pixels a step: the pixels done. Without alpha the alpha bytes are read as 255, which
// gives exactly 1.
template <bool kStream, PixelBytes kLayout>
int convert4s(const uint8_t* in, int count, float* out, bool& transparent) {
    const __m128i zero = _mm_setzero_si128();
    // The colour bytes of each pixel read as 255 for the transparency test.
    const __m128i notAlpha = _mm_set1_epi32(0x00FFFFFF);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    __m128i lowest = _mm_set1_epi8(-1);
    int x = 0;
    for (; x + 4 <= count; x += 4, in += 4 * kStep<kLayout>, out += 16) {
        __m128i bytes = load4Pixels<kLayout>(in);
        if constexpr (kLayout == PixelBytes::kRgba)
            lowest = _mm_min_epu8(lowest, _mm_or_si128(bytes, notAlpha));
        else
            bytes = _mm_or_si128(bytes, opaque);
        const __m128i low = _mm_unpacklo_epi8(bytes, zero);
        const __m128i high = _mm_unpackhi_epi8(bytes, zero);
        put4<kStream>(out, levels4(_mm_unpacklo_epi16(low, zero)));
        put4<kStream>(out + 4, levels4(_mm_unpackhi_epi16(low, zero)));
        put4<kStream>(out + 8, levels4(_mm_unpacklo_epi16(high, zero)));
        put4<kStream>(out + 12, levels4(_mm_unpackhi_epi16(high, zero)));
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(lowest, _mm_set1_epi8(-1))) != 0xFFFF) transparent = true;
    return x;
}
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define FF_DIRECT_PIXELS_AVX2 1
// Eight values a step where the processor has them: a third of the instructions of four.
template <bool kStream, PixelBytes kLayout>
__attribute__((target("avx2,fma"))) int convert8s(const uint8_t* in, int count, float* out,
                                                  bool& transparent) {
    const __m256 high = _mm256_set1_ps(kInverseHigh);
    const __m256 low = _mm256_set1_ps(kInverseLow);
    const __m128i notAlpha = _mm_set1_epi32(0x00FFFFFF);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    // Twelve bytes of four three-byte pixels spread over sixteen (the alpha bytes zero).
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    __m128i lowest = _mm_set1_epi8(-1);
    int x = 0;
    for (; x + 4 <= count; x += 4, in += 4 * kStep<kLayout>, out += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        if constexpr (kLayout == PixelBytes::kRgb) bytes = _mm_shuffle_epi8(bytes, spread);
        if constexpr (kLayout == PixelBytes::kRgba)
            lowest = _mm_min_epu8(lowest, _mm_or_si128(bytes, notAlpha));
        else
            bytes = _mm_or_si128(bytes, opaque);
        const __m256 f0 = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(bytes));
        const __m256 f1 =
            _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_unpackhi_epi64(bytes, bytes)));
        // f x high is exact: the fused form rounds the same sum once.
        const __m256 v0 = _mm256_fmadd_ps(f0, high, _mm256_mul_ps(f0, low));
        const __m256 v1 = _mm256_fmadd_ps(f1, high, _mm256_mul_ps(f1, low));
        if constexpr (kStream) {
            _mm256_stream_ps(out, v0);
            _mm256_stream_ps(out + 8, v1);
        } else {
            _mm256_storeu_ps(out, v0);
            _mm256_storeu_ps(out + 8, v1);
        }
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(lowest, _mm_set1_epi8(-1))) != 0xFFFF) transparent = true;
    return x;
}

bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}
#endif

template <PixelBytes kLayout>
void convertRow(Lanes lanes, const uint8_t* in, int count, bool stream, float* out,
                bool& transparent) {
    (void)lanes;  // one form only where the processor has no vector steps
    int x = 0;
    // Streaming stores want aligned rows: a pixel is 16 bytes, a step of eight values 32.
    stream = stream && (reinterpret_cast<uintptr_t>(out) & 31) == 0;
#if defined(FF_DIRECT_PIXELS_AVX2)
    if (lanes == Lanes::kWidest && hasAvx2()) {
        // The sixteen bytes loaded for the last four three-byte pixels run four past them.
        const int vectorCount = kLayout == PixelBytes::kRgb ? count - 2 : count;
        x = stream ? convert8s<true, kLayout>(in, vectorCount, out, transparent)
                   : convert8s<false, kLayout>(in, vectorCount, out, transparent);
    }
#endif
#if defined(__SSE2__)
    if (lanes != Lanes::kOne && x == 0) {
        const int vectorCount = kLayout == PixelBytes::kRgb ? count - 1 : count;
        x = stream ? convert4s<true, kLayout>(in, vectorCount, out, transparent)
                   : convert4s<false, kLayout>(in, vectorCount, out, transparent);
    }
#endif
    for (; x < count; ++x) {
        const uint8_t* p = in + static_cast<size_t>(x) * kStep<kLayout>;
        float* px = out + static_cast<size_t>(x) * 4;
        px[0] = byteLevel(p[0]);
        px[1] = byteLevel(p[1]);
        px[2] = byteLevel(p[2]);
        if constexpr (kLayout == PixelBytes::kRgba) {
            px[3] = byteLevel(p[3]);
            transparent |= p[3] != 255;
        } else {
            px[3] = 1.0f;
        }
    }
#if defined(__SSE2__)
    if (stream) _mm_sfence();
#else
    (void)stream;
#endif
}

}  // namespace direct_pixel_reading_detail

using namespace direct_pixel_reading_detail;

void bytesToFloatRow(const uint8_t* bytes, int count, PixelBytes layout, bool stream, float* out,
                     bool& transparent) {
    bytesToFloatRowIn(Lanes::kWidest, bytes, count, layout, stream, out, transparent);
}

void direct_pixel_reading_detail::bytesToFloatRowIn(Lanes lanes, const uint8_t* bytes, int count,
                                                    PixelBytes layout, bool stream, float* out,
                                                    bool& transparent) {
    switch (layout) {
        case PixelBytes::kRgb:
            convertRow<PixelBytes::kRgb>(lanes, bytes, count, stream, out, transparent);
            break;
        case PixelBytes::kRgbx:
            convertRow<PixelBytes::kRgbx>(lanes, bytes, count, stream, out, transparent);
            break;
        case PixelBytes::kRgba:
            convertRow<PixelBytes::kRgba>(lanes, bytes, count, stream, out, transparent);
            break;
    }
}

namespace direct_pixel_reading_detail {

// Any error or warning of the codec ends the direct read: the library's load then reads the file
// again and reports, or keeps, whatever it finds.
struct JpegStop {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void stopOnError(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegStop*>(cinfo->err)->jump, 1);
}

void stopOnWarning(j_common_ptr cinfo, int level) {
    if (level < 0) std::longjmp(reinterpret_cast<JpegStop*>(cinfo->err)->jump, 1);
}

// Pictures from this size on are written past the caches: nothing reads them right after.
constexpr size_t kStreamFrom = size_t{4} << 20;

// The band of decoded lines and the image's store; false when the memory cannot be had.
bool allocateForJpeg(const jpeg_decompress_struct& cinfo, int bandLines, std::vector<uint8_t>& band,
                     RasterImage& image) {
    try {
        band.resize(static_cast<size_t>(cinfo.output_width) * 4 * static_cast<size_t>(bandLines));
        image.allocateUnfilled(static_cast<int>(cinfo.output_width),
                               static_cast<int>(cinfo.output_height));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// The decompression from its header to its last line, bottom line in row 0; false for a file
// left to the library. The codec may leave this frame by a long jump: no object here has a
// destructor.
bool decodeJpeg(jpeg_decompress_struct& cinfo, const uint8_t* bytes, size_t size,
                uint64_t pixelBudget, std::vector<uint8_t>& band, RasterImage& image) {
    jpeg_create_decompress(&cinfo);
    setupJpegSource(&cinfo, nullptr, bytes, size);
    jpeg_read_header(&cinfo, TRUE);
    // Three colour channels only: grey, CMYK and the rest take the library's conversions.
    if (cinfo.num_components != 3 ||
        (cinfo.jpeg_color_space != JCS_YCbCr && cinfo.jpeg_color_space != JCS_RGB))
        return false;
    // The library's own decoding choices for a plain load.
    cinfo.dct_method = JDCT_IFAST;
    cinfo.do_fancy_upsampling = FALSE;
    cinfo.out_color_space = JCS_EXT_RGBX;
    jpeg_calc_output_dimensions(&cinfo);
    if (cinfo.output_width < 1 || cinfo.output_height < 1 || cinfo.output_components != 4 ||
        cinfo.output_width > static_cast<JDIMENSION>(std::numeric_limits<int>::max() / 4) ||
        cinfo.output_height > static_cast<JDIMENSION>(std::numeric_limits<int>::max()) ||
        cinfo.output_width > pixelBudget / cinfo.output_height)
        return false;
    const int bandLines = std::min(16, std::max(1, cinfo.rec_outbuf_height));
    if (!allocateForJpeg(cinfo, bandLines, band, image)) return false;
    const auto width = static_cast<size_t>(cinfo.output_width);
    const auto height = static_cast<size_t>(cinfo.output_height);
    auto* pixels = reinterpret_cast<float*>(image.pixels());
    const bool stream = width * height * 16 >= kStreamFrom;
    JSAMPROW rows[16];
    for (int i = 0; i < bandLines; ++i)
        rows[i] = band.data() + static_cast<size_t>(i) * width * 4;
    jpeg_start_decompress(&cinfo);
    bool transparent = false;
    while (cinfo.output_scanline < cinfo.output_height) {
        const size_t first = cinfo.output_scanline;
        const size_t got = jpeg_read_scanlines(&cinfo, rows, static_cast<JDIMENSION>(bandLines));
        for (size_t i = 0; i < got; ++i) {
            float* row = pixels + (height - 1 - (first + i)) * width * 4;
            bytesToFloatRow(rows[i], static_cast<int>(width), PixelBytes::kRgbx, stream, row,
                            transparent);
        }
    }
    jpeg_finish_decompress(&cinfo);
    image.setHasAlpha(false);
    image.setHasTransparentPixels(false);
    return true;
}

}  // namespace direct_pixel_reading_detail

DirectRead readJpegDirect(const uint8_t* bytes, size_t size, uint64_t pixelBudget,
                          RasterImage& image) {
    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    JpegStop stop;
    cinfo.err = jpeg_std_error(&stop.manager);
    stop.manager.error_exit = stopOnError;
    stop.manager.emit_message = stopOnWarning;
    // Made before the jump point: the codec's long jump must not pass a destructor.
    std::vector<uint8_t> band;
    if (setjmp(stop.jump) != 0) {
        jpeg_destroy_decompress(&cinfo);
        return DirectRead::kNotTaken;
    }
    const bool read = decodeJpeg(cinfo, bytes, size, pixelBudget, band, image);
    jpeg_destroy_decompress(&cinfo);
    return read ? DirectRead::kRead : DirectRead::kNotTaken;
}

namespace direct_pixel_reading_detail {

// The chunks of a PNG the direct read takes, all checked before a pixel is decoded.
struct PngPlan {
    uint32_t width = 0;
    uint32_t height = 0;
    // 3 for RGB, 4 for RGBA.
    uint32_t channels = 0;
    // Each IDAT chunk's data: offset and length in the file.
    std::vector<std::pair<size_t, uint32_t>> data;
};

constexpr uint32_t chunkType(const char (&name)[5]) {
    return static_cast<uint32_t>(name[0]) << 24 | static_cast<uint32_t>(name[1]) << 16 |
           static_cast<uint32_t>(name[2]) << 8 | static_cast<uint32_t>(name[3]);
}

// The codec's own limit on either side of a picture.
constexpr uint32_t kPngMostSide = 1000000;

// Whether the file is a PNG the direct read takes: 8-bit RGB or RGBA, not interlaced, every
// chunk whole with its check value right, IHDR first, one run of IDAT, IEND, and besides them only
// chunks that change no pixel (pHYs before the data, tEXt, tIME). Gamma, colour profiles,
// transparency keys, palettes and everything else go to the library, which acts on them.
bool planPng(const uint8_t* bytes, size_t size, uint64_t pixelBudget, PngPlan& plan) {
    if (!pngHeaderTaken(bytes, size)) return false;
    CheckedReader in(bytes, size);
    uint64_t at = 8;
    bool dataSeen = false;
    bool dataOver = false;
    bool physSeen = false;
    for (bool first = true;; first = false) {
        uint32_t length = 0;
        uint32_t type = 0;
        uint32_t check = 0;
        if (!in.u32At(at, length, "a chunk's length") ||
            !in.u32At(at + 4, type, "a chunk's type") || length > 0x7FFFFFFFu ||
            !in.u32At(at + 8 + length, check, "a chunk's check value"))
            return false;
        const uint8_t* data = bytes + at + 8;
        // The check value covers the type and the data.
        uLong crc = crc32(0L, bytes + at + 4, 4);
        crc = crc32(crc, data, length);
        if (crc != check) return false;
        if (first != (type == chunkType("IHDR"))) return false;
        if (dataSeen && type != chunkType("IDAT")) dataOver = true;
        if (type == chunkType("IHDR")) {
            if (length != 13) return false;
            CheckedReader header(data, length);
            uint32_t depth = 0;
            uint32_t colour = 0;
            uint32_t compression = 0;
            uint32_t filter = 0;
            uint32_t interlace = 0;
            header.u32At(0, plan.width, "the width");
            header.u32At(4, plan.height, "the height");
            header.u8At(8, depth, "the bit depth");
            header.u8At(9, colour, "the colour type");
            header.u8At(10, compression, "the compression method");
            header.u8At(11, filter, "the filter method");
            header.u8At(12, interlace, "the interlace method");
            if (plan.width < 1 || plan.height < 1 || plan.width > kPngMostSide ||
                plan.height > kPngMostSide || plan.width > pixelBudget / plan.height ||
                depth != 8 || (colour != 2 && colour != 6) || compression != 0 || filter != 0 ||
                interlace != 0)
                return false;
            plan.channels = colour == 6 ? 4 : 3;
        } else if (type == chunkType("IDAT")) {
            if (dataOver) return false;
            dataSeen = true;
            plan.data.emplace_back(static_cast<size_t>(at + 8), length);
        } else if (type == chunkType("IEND")) {
            return length == 0 && dataSeen;
        } else if (type == chunkType("pHYs")) {
            if (length != 9 || dataSeen || physSeen) return false;
            physSeen = true;
        } else if (type != chunkType("tEXt") && type != chunkType("tIME")) {
            return false;
        }
        at += uint64_t{12} + length;
    }
}

// Paeth's predictor undone: of the bytes left (a), up (b) and up-left (c), the one nearest to
// a + b - c, ties going to a, then b.
inline uint8_t paethByte(uint8_t filtered, int a, int b, int c) {
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    const int nearest = pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
    return static_cast<uint8_t>(filtered + nearest);
}

#if defined(__SSE2__)
// A pixel's bytes in the low lanes; a three-byte pixel is read with the byte after it (whose lane
// is not kept), one load instead of a word put together in memory.
inline __m128i loadPixelWords(const uint8_t* p) {
    uint32_t word = 0;
    std::memcpy(&word, p, 4);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(word)), _mm_setzero_si128());
}

inline __m128i absWords(__m128i v) {
    return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v));
}

// mask ? a : b, lane by lane.
inline __m128i choose(__m128i mask, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}
#endif

#if defined(__SSE2__)
// One pixel of Paeth's predictor undone, its bytes in 16-bit lanes.
inline __m128i paethStep(__m128i filtered, __m128i a, __m128i b, __m128i c) {
    const __m128i towardA = _mm_sub_epi16(b, c);
    const __m128i towardB = _mm_sub_epi16(a, c);
    const __m128i pa = absWords(towardA);
    const __m128i pb = absWords(towardB);
    const __m128i pc = absWords(_mm_add_epi16(towardA, towardB));
    const __m128i smallest = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
    const __m128i nearest =
        choose(_mm_cmpeq_epi16(smallest, pa), a, choose(_mm_cmpeq_epi16(smallest, pb), b, c));
    return _mm_and_si128(_mm_add_epi16(filtered, nearest), _mm_set1_epi16(0xFF));
}

template <size_t kBytes>
inline void storePixelWords(uint8_t* p, __m128i words) {
    const auto word = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
    std::memcpy(p, &word, kBytes);
}
#endif

// A whole line: a pixel's bytes in the lanes of one vector where there are vectors (each pixel
// waits for the one before it, but its three or four bytes go together). Both lines have a byte
// readable past their end.
template <size_t kBytes>
void paethLine(uint8_t* line, const uint8_t* above, size_t bytes) {
#if defined(__SSE2__)
    __m128i a = _mm_setzero_si128();
    __m128i c = _mm_setzero_si128();
    for (size_t i = 0; i + kBytes <= bytes; i += kBytes) {
        const __m128i b = loadPixelWords(above + i);
        a = paethStep(loadPixelWords(line + i), a, b, c);
        c = b;
        storePixelWords<kBytes>(line + i, a);
    }
#else
    for (size_t i = 0; i < kBytes; ++i)
        line[i] = paethByte(line[i], 0, above[i], 0);
    for (size_t i = kBytes; i < bytes; ++i)
        line[i] = paethByte(line[i], line[i - kBytes], above[i], above[i - kBytes]);
#endif
}

// Two lines one under the other, pixel by pixel side by side: the second line's pixel needs the
// first's above it and above-left, both just made, and the two lines' chains of pixels then run
// at once instead of one after the other.
template <size_t kBytes>
void paethLinePair(uint8_t* first, uint8_t* second, const uint8_t* above, size_t bytes) {
#if defined(__SSE2__)
    __m128i a0 = _mm_setzero_si128();
    __m128i c0 = _mm_setzero_si128();
    __m128i a1 = _mm_setzero_si128();
    __m128i c1 = _mm_setzero_si128();
    for (size_t i = 0; i + kBytes <= bytes; i += kBytes) {
        const __m128i b0 = loadPixelWords(above + i);
        const __m128i filtered1 = loadPixelWords(second + i);
        a0 = paethStep(loadPixelWords(first + i), a0, b0, c0);
        a1 = paethStep(filtered1, a1, a0, c1);
        c0 = b0;
        c1 = a0;
        storePixelWords<kBytes>(first + i, a0);
        storePixelWords<kBytes>(second + i, a1);
    }
#else
    paethLine<kBytes>(first, above, bytes);
    paethLine<kBytes>(second, first, bytes);
#endif
}

// The filters of one line undone in place: `line` holds the filtered bytes, `above` the line
// above as decoded (zeros for the first), step the bytes of a pixel. False for an unknown filter.
bool unfilterLine(uint8_t filter, uint8_t* line, const uint8_t* above, size_t bytes, size_t step) {
    switch (filter) {
        case 0:
            return true;
        case 1:  // Sub: the byte to the left
            for (size_t i = step; i < bytes; ++i)
                line[i] = static_cast<uint8_t>(line[i] + line[i - step]);
            return true;
        case 2:  // Up
            for (size_t i = 0; i < bytes; ++i)
                line[i] = static_cast<uint8_t>(line[i] + above[i]);
            return true;
        case 3:  // Average of left and up
            for (size_t i = 0; i < step; ++i)
                line[i] = static_cast<uint8_t>(line[i] + (above[i] >> 1));
            for (size_t i = step; i < bytes; ++i)
                line[i] = static_cast<uint8_t>(line[i] + ((line[i - step] + above[i]) >> 1));
            return true;
        case 4:
            if (step == 4)
                paethLine<4>(line, above, bytes);
            else
                paethLine<3>(line, above, bytes);
            return true;
        default:
            return false;
    }
}

// The inflated data of a planned PNG's IDAT chunks, a line at a time.
class InflatedLines {
  public:
    InflatedLines(const uint8_t* bytes, const PngPlan& plan) : bytes_(bytes), plan_(plan) {
        ready_ = inflateInit(&z_) == Z_OK;
    }
    ~InflatedLines() {
        if (ready_) inflateEnd(&z_);
    }
    InflatedLines(const InflatedLines&) = delete;
    InflatedLines& operator=(const InflatedLines&) = delete;

    // The next count bytes; false when the data end before them, or end with them when they are
    // not the last line's (last), or hold something else than a stream.
    bool next(uint8_t* out, size_t count, bool last) {
        if (!ready_) return false;
        z_.next_out = out;
        z_.avail_out = static_cast<uInt>(count);
        while (z_.avail_out > 0) {
            while (z_.avail_in == 0) {
                if (!feed()) return false;
            }
            const int result = inflate(&z_, Z_NO_FLUSH);
            if (result == Z_STREAM_END) {
                ended_ = true;
                return z_.avail_out == 0 && last;
            }
            if (result != Z_OK) return false;
        }
        return true;
    }

    // After the last line: whether the stream ends there, in the last IDAT chunk, with nothing
    // after it.
    bool endsHere() {
        uint8_t spare = 0;
        while (!ended_) {
            while (z_.avail_in == 0) {
                if (!feed()) return false;
            }
            z_.next_out = &spare;
            z_.avail_out = 1;
            const int result = inflate(&z_, Z_NO_FLUSH);
            if (result == Z_STREAM_END && z_.avail_out == 1) ended_ = true;
            if (!ended_ && (result != Z_OK || z_.avail_out == 0)) return false;
        }
        return z_.avail_in == 0 && nextChunk_ == plan_.data.size();
    }

  private:
    // The next chunk's data as input (none from an empty chunk); false past the last one or the
    // stream's end.
    bool feed() {
        if (ended_ || nextChunk_ == plan_.data.size()) return false;
        z_.next_in = const_cast<Bytef*>(bytes_ + plan_.data[nextChunk_].first);
        z_.avail_in = plan_.data[nextChunk_].second;
        ++nextChunk_;
        return true;
    }

    const uint8_t* bytes_;
    const PngPlan& plan_;
    z_stream z_{};
    bool ready_ = false;
    bool ended_ = false;
    size_t nextChunk_ = 0;
};

// The direct read of a planned PNG, two lines at a time from the inflated data into the image;
// false when the data do not hold exactly the picture's lines.
bool decodePng(const uint8_t* bytes, const PngPlan& plan, RasterImage& image) {
    const size_t step = plan.channels;
    const size_t lineBytes = static_cast<size_t>(plan.width) * step;
    const size_t stride = lineBytes + 1;
    std::vector<uint8_t> lines;
    try {
        // Three lines of a filter byte and the pixels: the line above and the two being made,
        // and a spare byte the filters may read past the last.
        lines.assign(3 * stride + 1, 0);
        image.allocateUnfilled(static_cast<int>(plan.width), static_cast<int>(plan.height));
    } catch (const std::bad_alloc&) {
        return false;
    }
    uint8_t* above = lines.data();
    uint8_t* first = above + stride;
    uint8_t* second = first + stride;
    InflatedLines data(bytes, plan);
    auto* pixels = reinterpret_cast<float*>(image.pixels());
    const size_t width = plan.width;
    const size_t height = plan.height;
    const bool stream = width * height * 16 >= kStreamFrom;
    const PixelBytes layout = step == 4 ? PixelBytes::kRgba : PixelBytes::kRgb;
    bool transparent = false;
    auto put = [&](const uint8_t* line, size_t y) {
        bytesToFloatRow(line + 1, static_cast<int>(width), layout, stream,
                        pixels + (height - 1 - y) * width * 4, transparent);
    };
    for (size_t y = 0; y < height;) {
        const bool pair = y + 1 < height;
        if (!data.next(first, stride, y + 1 == height)) return false;
        if (pair && !data.next(second, stride, y + 2 == height)) return false;
        if (pair && first[0] == 4 && second[0] == 4) {
            if (step == 4)
                paethLinePair<4>(first + 1, second + 1, above + 1, lineBytes);
            else
                paethLinePair<3>(first + 1, second + 1, above + 1, lineBytes);
        } else if (!unfilterLine(first[0], first + 1, above + 1, lineBytes, step) ||
                   (pair && !unfilterLine(second[0], second + 1, first + 1, lineBytes, step))) {
            return false;
        }
        put(first, y);
        if (pair) {
            put(second, y + 1);
            std::swap(above, second);
        } else {
            std::swap(above, first);
        }
        y += pair ? 2 : 1;
    }
    if (!data.endsHere()) return false;
    image.setHasAlpha(step == 4);
    image.setHasTransparentPixels(transparent);
    return true;
}

}  // namespace direct_pixel_reading_detail

bool pngHeaderTaken(const uint8_t* bytes, size_t size) {
    static const uint8_t kStart[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                       0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    // Bit depth 8, RGB or RGBA, then compression, filter and interlace methods 0.
    return size >= kPngHeaderBytes && std::memcmp(bytes, kStart, 16) == 0 && bytes[24] == 8 &&
           (bytes[25] == 2 || bytes[25] == 6) && bytes[26] == 0 && bytes[27] == 0 && bytes[28] == 0;
}

DirectRead readPngDirect(const uint8_t* bytes, size_t size, uint64_t pixelBudget,
                         RasterImage& image) {
    PngPlan plan;
    if (!planPng(bytes, size, pixelBudget, plan)) return DirectRead::kNotTaken;
    return decodePng(bytes, plan, image) ? DirectRead::kRead : DirectRead::kNotTaken;
}
