#include "render/images/direct_pixel_reading.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include <jpeglib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Four pixels a step: the pixels done. Without alpha the alpha bytes are read as 255, which
// gives exactly 1.
template <bool kStream, bool kAlpha>
int convert4s(const uint8_t* in, int count, float* out, bool& transparent) {
    const __m128i zero = _mm_setzero_si128();
    // The colour bytes of each pixel read as 255 for the transparency test.
    const __m128i notAlpha = _mm_set1_epi32(0x00FFFFFF);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    __m128i lowest = _mm_set1_epi8(-1);
    int x = 0;
    for (; x + 4 <= count; x += 4, in += 16, out += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        if constexpr (!kAlpha) bytes = _mm_or_si128(bytes, opaque);
        const __m128i low = _mm_unpacklo_epi8(bytes, zero);
        const __m128i high = _mm_unpackhi_epi8(bytes, zero);
        if constexpr (kAlpha) lowest = _mm_min_epu8(lowest, _mm_or_si128(bytes, notAlpha));
        put4<kStream>(out, levels4(_mm_unpacklo_epi16(low, zero)));
        put4<kStream>(out + 4, levels4(_mm_unpackhi_epi16(low, zero)));
        put4<kStream>(out + 8, levels4(_mm_unpacklo_epi16(high, zero)));
        put4<kStream>(out + 12, levels4(_mm_unpackhi_epi16(high, zero)));
    }
    if constexpr (kAlpha) {
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(lowest, _mm_set1_epi8(-1))) != 0xFFFF)
            transparent = true;
    }
    return x;
}
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define FF_DIRECT_PIXELS_AVX2 1
// Eight values a step where the processor has them: a third of the instructions of four.
template <bool kStream, bool kAlpha>
__attribute__((target("avx2,fma"))) int convert8s(const uint8_t* in, int count, float* out,
                                                  bool& transparent) {
    const __m256 high = _mm256_set1_ps(kInverseHigh);
    const __m256 low = _mm256_set1_ps(kInverseLow);
    const __m128i notAlpha = _mm_set1_epi32(0x00FFFFFF);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    __m128i lowest = _mm_set1_epi8(-1);
    int x = 0;
    for (; x + 4 <= count; x += 4, in += 16, out += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        if constexpr (!kAlpha) bytes = _mm_or_si128(bytes, opaque);
        if constexpr (kAlpha) lowest = _mm_min_epu8(lowest, _mm_or_si128(bytes, notAlpha));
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
    if constexpr (kAlpha) {
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(lowest, _mm_set1_epi8(-1))) != 0xFFFF)
            transparent = true;
    }
    return x;
}

bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}
#endif

}  // namespace direct_pixel_reading_detail

using namespace direct_pixel_reading_detail;

void bytesToFloatRow(const uint8_t* rgba, int count, bool alpha, bool stream, float* out,
                     bool& transparent) {
    bytesToFloatRowIn(Lanes::kWidest, rgba, count, alpha, stream, out, transparent);
}

void direct_pixel_reading_detail::bytesToFloatRowIn(Lanes lanes, const uint8_t* rgba, int count,
                                                    bool alpha, bool stream, float* out,
                                                    bool& transparent) {
    (void)lanes;  // one form only where the processor has no vector steps
    int x = 0;
    // Streaming stores want aligned rows: a pixel is 16 bytes, a step of eight values 32.
    stream = stream && (reinterpret_cast<uintptr_t>(out) & 31) == 0;
#if defined(FF_DIRECT_PIXELS_AVX2)
    if (lanes == Lanes::kWidest && hasAvx2()) {
        if (alpha)
            x = stream ? convert8s<true, true>(rgba, count, out, transparent)
                       : convert8s<false, true>(rgba, count, out, transparent);
        else
            x = stream ? convert8s<true, false>(rgba, count, out, transparent)
                       : convert8s<false, false>(rgba, count, out, transparent);
    }
#endif
#if defined(__SSE2__)
    if (lanes != Lanes::kOne && x == 0) {
        if (alpha)
            x = stream ? convert4s<true, true>(rgba, count, out, transparent)
                       : convert4s<false, true>(rgba, count, out, transparent);
        else
            x = stream ? convert4s<true, false>(rgba, count, out, transparent)
                       : convert4s<false, false>(rgba, count, out, transparent);
    }
#endif
    for (; x < count; ++x) {
        const uint8_t* p = rgba + static_cast<size_t>(x) * 4;
        float* px = out + static_cast<size_t>(x) * 4;
        px[0] = byteLevel(p[0]);
        px[1] = byteLevel(p[1]);
        px[2] = byteLevel(p[2]);
        if (alpha) {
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
            bytesToFloatRow(rows[i], static_cast<int>(width), false, stream, row, transparent);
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
