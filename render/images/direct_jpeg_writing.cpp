#include "render/images/direct_jpeg_writing.h"

#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "render/images/pixel_conversion.h"
#include "render/images/raster_image.h"

namespace direct_jpeg_writing_detail {

// One float RGBA pixel as its R, G, B, A bytes in memory order, each clamped, scaled and
// truncated as componentToOutputByte does it.
inline uint32_t rgbaBytes(const float* rgba) {
#if defined(__SSE2__)
    __m128 v = _mm_loadu_ps(rgba);
    // max answers its second operand when the first is no number: NaN becomes 0, as in the
    // scalar form.
    v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(1.0f));
    __m128i bytes = _mm_cvttps_epi32(_mm_mul_ps(v, _mm_set1_ps(255.0f)));
    bytes = _mm_packs_epi32(bytes, bytes);
    bytes = _mm_packus_epi16(bytes, bytes);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
#else
    const uint8_t out[4] = {componentToOutputByte(rgba[0]), componentToOutputByte(rgba[1]),
                            componentToOutputByte(rgba[2]), componentToOutputByte(rgba[3])};
    uint32_t word;
    std::memcpy(&word, out, 4);
    return word;
#endif
}

// The codec takes a pixel's four bytes when it can (R, G, B and one it does not read): the row's
// conversion then has no bytes to move together, and the colours the codec computes are the same.
#if defined(JCS_EXTENSIONS)
constexpr int kInputBytes = 4;
constexpr J_COLOR_SPACE kInputSpace = JCS_EXT_RGBX;
#else
constexpr int kInputBytes = 3;
constexpr J_COLOR_SPACE kInputSpace = JCS_RGB;
#endif

// A row of float RGBA pixels into the codec's input bytes.
void inputRow(const float* px, int w, uint8_t* out) {
    int x = 0;
#if defined(__SSE2__)
    if (kInputBytes == 4) {
        // Four pixels a step (the last one left to the tail), the picture's next bytes asked for
        // ahead of their use: the row streams from memory, and the loop's few instructions keep
        // many reads in flight.
        const __m128 zero = _mm_setzero_ps();
        const __m128 one = _mm_set1_ps(1.0f);
        const __m128 scale = _mm_set1_ps(255.0f);
        const auto bytesOf = [&](const float* p) {
            const __m128 v = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(p), zero), one);
            return _mm_cvttps_epi32(_mm_mul_ps(v, scale));
        };
        for (; x + 4 < w; x += 4, px += 16, out += 16) {
            _mm_prefetch(reinterpret_cast<const char*>(px + 1024), _MM_HINT_T0);
            const __m128i low = _mm_packs_epi32(bytesOf(px), bytesOf(px + 4));
            const __m128i high = _mm_packs_epi32(bytesOf(px + 8), bytesOf(px + 12));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(low, high));
        }
    }
#endif
    // The rest: whole words, each pixel's fourth byte overwritten by the next pixel's first when
    // pixels have three; the last pixel writes only its own.
    for (; x + 1 < w; ++x, px += 4, out += kInputBytes) {
        const uint32_t word = rgbaBytes(px);
        std::memcpy(out, &word, 4);
    }
    const uint32_t last = rgbaBytes(px);
    std::memcpy(out, &last, kInputBytes);
}

struct JpegWriteStop {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    // errno when the codec stopped (a failed write leaves the system's reason there).
    int error;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void stopWriting(j_common_ptr cinfo) {
    auto* stop = reinterpret_cast<JpegWriteStop*>(cinfo->err);
    stop->error = errno;
    (*cinfo->err->format_message)(cinfo, stop->message);
    std::longjmp(stop->jump, 1);
}

// Compressed bytes go to the file through a working buffer of this size, each full buffer and
// the last part handed over whole, as the image library's own writer hands them over. The file's
// own buffer is flushed by the caller: a failure found only then is the system's, not the codec's.
constexpr size_t kOutputBuffer = 4096;

struct FileDestination {
    jpeg_destination_mgr pub;
    std::FILE* file;
    JOCTET buffer[kOutputBuffer];
};

void startOutput(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<FileDestination*>(cinfo->dest);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = kOutputBuffer;
}

boolean emptyOutput(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<FileDestination*>(cinfo->dest);
    // Called with the whole buffer full, whatever free_in_buffer says.
    if (std::fwrite(dest->buffer, 1, kOutputBuffer, dest->file) != kOutputBuffer)
        ERREXIT(cinfo, JERR_FILE_WRITE);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = kOutputBuffer;
    return TRUE;
}

void endOutput(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<FileDestination*>(cinfo->dest);
    const size_t count = kOutputBuffer - dest->pub.free_in_buffer;
    if (count > 0 && std::fwrite(dest->buffer, 1, count, dest->file) != count)
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

// Lines handed to the codec at once: half a band of its 16-line blocks, which stays in the cache.
constexpr int kWriteBandLines = 8;

// The compression itself; the band and the float row are the caller's, made before the jump
// point.
void compressLines(jpeg_compress_struct& cinfo, const RasterImage& image, std::FILE* file,
                   std::vector<uint8_t>& band, std::vector<float>& row) {
    const int w = image.width();
    const int h = image.height();
    auto* dest = static_cast<FileDestination*>((*cinfo.mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, sizeof(FileDestination)));
    dest->pub.init_destination = startOutput;
    dest->pub.empty_output_buffer = emptyOutput;
    dest->pub.term_destination = endOutput;
    dest->file = file;
    cinfo.dest = &dest->pub;
    cinfo.image_width = static_cast<JDIMENSION>(w);
    cinfo.image_height = static_cast<JDIMENSION>(h);
    cinfo.in_color_space = kInputSpace;
    cinfo.input_components = kInputBytes;
    jpeg_set_defaults(&cinfo);
    // 2835 dots a metre, the library's default resolution, in dots an inch.
    cinfo.X_density = 72;
    cinfo.Y_density = 72;
    cinfo.density_unit = 1;
    cinfo.comp_info[0].h_samp_factor = 2;
    cinfo.comp_info[0].v_samp_factor = 2;
    cinfo.comp_info[1].h_samp_factor = 1;
    cinfo.comp_info[1].v_samp_factor = 1;
    cinfo.comp_info[2].h_samp_factor = 1;
    cinfo.comp_info[2].v_samp_factor = 1;
    jpeg_set_quality(&cinfo, 75, TRUE);
    jpeg_start_compress(&cinfo, TRUE);

    const size_t lineBytes = static_cast<size_t>(w) * kInputBytes;
    JSAMPROW lines[kWriteBandLines];
    while (cinfo.next_scanline < cinfo.image_height) {
        const int first = static_cast<int>(cinfo.next_scanline);
        const int count = first + kWriteBandLines <= h ? kWriteBandLines : h - first;
        for (int i = 0; i < count; ++i) {
            // The file's line first + i, counted from the top, is the image's row rowOfLine.
            const int r = image.rowOfLine(first + i);
            const float* px = image.rgbaRow(r, row);
            lines[i] = band.data() + static_cast<size_t>(i) * lineBytes;
            inputRow(px, w, lines[i]);
        }
        jpeg_write_scanlines(&cinfo, lines, static_cast<JDIMENSION>(count));
    }
    jpeg_finish_compress(&cinfo);
}

}  // namespace direct_jpeg_writing_detail

bool writeJpegDirect(const RasterImage& image, std::FILE* file, int& error,
                     std::string& codecMessage) {
    error = 0;
    codecMessage.clear();
    jpeg_compress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    direct_jpeg_writing_detail::JpegWriteStop stop;
    stop.error = 0;
    stop.message[0] = '\0';
    cinfo.err = jpeg_std_error(&stop.manager);
    stop.manager.error_exit = direct_jpeg_writing_detail::stopWriting;
    // Made before the jump point: the codec's long jump must not pass a destructor.
    std::vector<uint8_t> band;
    std::vector<float> row;
    try {
        band.resize(static_cast<size_t>(image.width()) * direct_jpeg_writing_detail::kInputBytes *
                    direct_jpeg_writing_detail::kWriteBandLines);
        if (image.format() != RasterImage::kFloat)
            row.resize(static_cast<size_t>(image.width()) * 4);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (setjmp(stop.jump) != 0) {
        jpeg_destroy_compress(&cinfo);
        error = stop.manager.msg_code == JERR_FILE_WRITE ? stop.error : 0;
        codecMessage = stop.message;
        return false;
    }
    jpeg_create_compress(&cinfo);
    direct_jpeg_writing_detail::compressLines(cinfo, image, file, band, row);
    jpeg_destroy_compress(&cinfo);
    return true;
}
