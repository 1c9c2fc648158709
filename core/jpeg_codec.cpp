/*
 * Turns pixel rows into JPEG bytes and JPEG bytes into RGBA pixels in memory, by driving libjpeg
 * through callbacks for data and errors. Each public call fills a small job struct with pointers
 * and hands it to a body function through runGuarded, and a fatal libjpeg error jumps back there
 * and becomes a failure code. Whatever needs cleaning up, the vectors and the libjpeg struct,
 * therefore belongs to the public call and not to the body. Decoding takes two guarded runs: the
 * first reads the header, then the size is checked and the buffers are allocated, and the second
 * decodes the pixels.
 */
#include "core/jpeg_codec.h"

#include <csetjmp>
#include <cstdio>
#include <new>

#include <jerror.h>
#include <jpeglib.h>

namespace jpeg_codec_detail {

// libjpeg's fatal errors jump back to the guarded call instead of exiting.
struct ErrorManager {
    // Must stay the first member: libjpeg knows only this part, and errorExit casts its address
    // back to the whole struct.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// libjpeg requires that this handler not return. The jump target is valid only while runGuarded is
// still on the stack.
[[noreturn]] void errorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::longjmp(err->jump, 1);
}

// Warnings and traces stay quiet; a damaged thumbnail is not worth a console line.
void outputMessage(j_common_ptr) {}

// jpeg_std_error fills in every handler, so the two replacements must come after it. This runs
// before jpeg_create_compress or jpeg_create_decompress, which already report errors through slot.
void installErrorManager(ErrorManager& err, jpeg_error_mgr*& slot) {
    slot = jpeg_std_error(&err.pub);
    err.pub.error_exit = errorExit;
    err.pub.output_message = outputMessage;
}

// Runs body with the error manager's jump target set. The body's frames must hold only trivially
// destructible objects, because a libjpeg error leaves them by longjmp.
int runGuarded(ErrorManager& err, void (*body)(void*), void* context) {
    // setjmp returns 0 when it sets the target, and 1 when errorExit jumps back to it.
    if (setjmp(err.jump) != 0) return -1;
    body(context);
    return 0;
}

// Destination: compressed bytes gather in a block of kBlockSize and are appended to the output
// vector one block at a time.
struct Destination {
    // First member for the same reason as in ErrorManager: the callbacks cast cinfo->dest back to
    // Destination.
    jpeg_destination_mgr pub;
    std::vector<uint8_t>* out;
    JOCTET block[JpegCodec::kBlockSize];
};

void initDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    dest->pub.next_output_byte = dest->block;
    dest->pub.free_in_buffer = JpegCodec::kBlockSize;
}

// Catches bad_alloc here so that it does not unwind through libjpeg's C frames; the callers turn
// false into a libjpeg error.
bool appendBytes(std::vector<uint8_t>& out, const JOCTET* bytes, size_t n) {
    try {
        out.insert(out.end(), bytes, bytes + n);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Does not return, since error_exit is errorExit, which jumps; the callers need no exit path after
// it.
void failOutOfMemory(j_common_ptr cinfo) {
    cinfo->err->msg_code = JERR_OUT_OF_MEMORY;
    cinfo->err->error_exit(cinfo);
}

boolean emptyOutputBuffer(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    // libjpeg calls this only with the whole block full.
    if (!appendBytes(*dest->out, dest->block, JpegCodec::kBlockSize)) {
        failOutOfMemory(reinterpret_cast<j_common_ptr>(cinfo));
    }
    dest->pub.next_output_byte = dest->block;
    dest->pub.free_in_buffer = JpegCodec::kBlockSize;
    // FALSE would tell libjpeg to suspend, and compressBody has no code to resume.
    return TRUE;
}

void termDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    // The last block is usually part full: with 4000 bytes still free, 96 are appended.
    size_t used = JpegCodec::kBlockSize - dest->pub.free_in_buffer;
    if (!appendBytes(*dest->out, dest->block, used)) {
        failOutOfMemory(reinterpret_cast<j_common_ptr>(cinfo));
    }
}

// Source: the compressed bytes are handed to libjpeg in windows of at most kBlockSize bytes.
struct Source {
    jpeg_source_mgr pub;
    const JOCTET* data;
    size_t size;
    size_t windowEnd;  // offset just past the window last handed out
};

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void initSource(j_decompress_ptr) {}

// Hands out the next window. With 10000 bytes of data the windows are 4096, 4096 and 1808 bytes,
// and a further call supplies the end marker.
boolean fillInputBuffer(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<Source*>(cinfo->src);
    if (src->windowEnd >= src->size) {
        // Truncated data: end the image so that the decoder finishes with what it has.
        cinfo->err->msg_code = JWRN_JPEG_EOF;
        // Level -1 marks a warning: it is counted but does not jump, so decoding goes on.
        cinfo->err->emit_message(reinterpret_cast<j_common_ptr>(cinfo), -1);
        src->pub.next_input_byte = kEndOfImage;
        src->pub.bytes_in_buffer = sizeof(kEndOfImage);
        return TRUE;
    }
    size_t n = src->size - src->windowEnd;
    if (n > JpegCodec::kBlockSize) n = JpegCodec::kBlockSize;
    src->pub.next_input_byte = src->data + src->windowEnd;
    src->pub.bytes_in_buffer = n;
    src->windowEnd += n;
    return TRUE;
}

void skipInputData(j_decompress_ptr cinfo, long count) {
    auto* src = reinterpret_cast<Source*>(cinfo->src);
    if (count <= 0) return;
    auto n = static_cast<size_t>(count);
    if (n <= src->pub.bytes_in_buffer) {
        src->pub.next_input_byte += n;
        src->pub.bytes_in_buffer -= n;
        return;
    }
    // Skip past the current window directly in the data, then load the next window.
    n -= src->pub.bytes_in_buffer;
    // Comparing with what is left, not adding first, avoids overflow and stops at the end of the
    // data. Skipping 5000 with 1000 in the window, windowEnd 4096 and size 10000 leaves n at 4000,
    // moves windowEnd to 8096, and the next window holds 1904 bytes.
    src->windowEnd = (n >= src->size - src->windowEnd) ? src->size : src->windowEnd + n;
    src->pub.bytes_in_buffer = 0;
    fillInputBuffer(cinfo);
}

void termSource(j_decompress_ptr) {}

// Carries the arguments through runGuarded's void pointer. It owns nothing; row points to 3 *
// width samples held by compress.
struct CompressJob {
    jpeg_compress_struct* cinfo;
    Destination* dest;
    const uint8_t* pixels;
    int width;
    int height;
    int channels;
    int rowStride;
    int quality;
    JSAMPLE* row;
};

void compressBody(void* context) {
    auto* job = static_cast<CompressJob*>(context);
    jpeg_compress_struct* cinfo = job->cinfo;
    jpeg_create_compress(cinfo);
    job->dest->pub.init_destination = initDestination;
    job->dest->pub.empty_output_buffer = emptyOutputBuffer;
    job->dest->pub.term_destination = termDestination;
    // Set after jpeg_create_compress, which clears the struct apart from its error manager.
    cinfo->dest = &job->dest->pub;
    cinfo->image_width = static_cast<JDIMENSION>(job->width);
    cinfo->image_height = static_cast<JDIMENSION>(job->height);
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_RGB;
    // Reads in_color_space, so that comes first; it also sets a default quality, so
    // jpeg_set_quality comes after.
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, job->quality, TRUE);
    jpeg_start_compress(cinfo, TRUE);
    for (int y = 0; y < job->height; ++y) {
        // Multiplied as size_t because the offset can pass the int range: row 65000 at a stride of
        // 260000 starts 16.9 billion bytes in.
        const uint8_t* in =
            job->pixels + static_cast<size_t>(y) * static_cast<size_t>(job->rowStride);
        JSAMPLE* outRow = job->row;
        // Repacks to three bytes a pixel; in steps by channels, so a fourth byte is passed over.
        for (int x = 0; x < job->width; ++x) {
            outRow[0] = in[0];
            outRow[1] = in[1];
            outRow[2] = in[2];
            outRow += 3;
            in += job->channels;
        }
        JSAMPROW rows[1] = {job->row};
        jpeg_write_scanlines(cinfo, rows, 1);
    }
    jpeg_finish_compress(cinfo);
}

struct HeaderJob {
    jpeg_decompress_struct* cinfo;
    Source* src;
    int headerResult;
};

void headerBody(void* context) {
    auto* job = static_cast<HeaderJob*>(context);
    jpeg_decompress_struct* cinfo = job->cinfo;
    jpeg_create_decompress(cinfo);
    job->src->pub.init_source = initSource;
    job->src->pub.fill_input_buffer = fillInputBuffer;
    job->src->pub.skip_input_data = skipInputData;
    job->src->pub.resync_to_restart = jpeg_resync_to_restart;
    job->src->pub.term_source = termSource;
    // An empty window makes libjpeg call fillInputBuffer for the very first byte.
    job->src->pub.next_input_byte = nullptr;
    job->src->pub.bytes_in_buffer = 0;
    cinfo->src = &job->src->pub;
    job->headerResult = jpeg_read_header(cinfo, TRUE);
    if (job->headerResult != JPEG_HEADER_OK) return;
    // Must follow jpeg_read_header, which sets its own default here. The dimensions are then
    // computed early, so decompress can check them before decoding starts.
    cinfo->out_color_space = JCS_RGB;
    jpeg_calc_output_dimensions(cinfo);
}

struct DecodeJob {
    jpeg_decompress_struct* cinfo;
    uint8_t* rgba;
    JSAMPLE* row;
    bool badComponents;
};

void decodeBody(void* context) {
    auto* job = static_cast<DecodeJob*>(context);
    jpeg_decompress_struct* cinfo = job->cinfo;
    jpeg_start_decompress(cinfo);
    // The row buffer holds three samples a pixel, so another layout must not reach the read loop.
    if (cinfo->output_components != 3) {
        job->badComponents = true;
        return;
    }
    const size_t width = cinfo->output_width;
    while (cinfo->output_scanline < cinfo->output_height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        size_t y = cinfo->output_scanline;
        JSAMPROW rows[1] = {job->row};
        if (jpeg_read_scanlines(cinfo, rows, 1) != 1) break;
        uint8_t* out = job->rgba + y * width * 4;
        const JSAMPLE* in = job->row;
        for (size_t x = 0; x < width; ++x) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = 255;
            out += 4;
            in += 3;
        }
    }
    // Raises an error when rows are still unread, so leaving the loop early ends in -1.
    jpeg_finish_decompress(cinfo);
}

}  // namespace jpeg_codec_detail

int JpegCodec::compress(const uint8_t* pixels, int width, int height, int channels, int rowStride,
                        int quality, std::vector<uint8_t>& out) {
    using namespace jpeg_codec_detail;
    // Cleared before the checks so that a refusal also leaves it empty. pixels must not point into
    // out, which is cleared here and grows while the rows are read.
    out.clear();
    // JPEG frames hold at most 65500 pixels a side.
    if (pixels == nullptr || width < 1 || height < 1 || width > JPEG_MAX_DIMENSION ||
        height > JPEG_MAX_DIMENSION || (channels != 3 && channels != 4) ||
        rowStride < width * channels || quality < 1 || quality > 100) {
        return -1;
    }
    // Allocated here because a longjmp out of the body would skip the vector's destructor.
    std::vector<JSAMPLE> row(static_cast<size_t>(width) * 3);
    // Zeroed so that jpeg_destroy_compress finds nothing to free if creation itself failed.
    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    Destination dest{};
    dest.out = &out;
    installErrorManager(err, cinfo.err);
    CompressJob job{&cinfo, &dest, pixels, width, height, channels, rowStride, quality, row.data()};
    int r = runGuarded(err, compressBody, &job);
    jpeg_destroy_compress(&cinfo);
    // Full blocks may already have been appended before the error.
    if (r != 0) out.clear();
    return r;
}

int JpegCodec::decompress(const uint8_t* data, size_t size, int64_t maxPixels, JpegImage& out) {
    using namespace jpeg_codec_detail;
    if (data == nullptr || size < 4) return -1;
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    Source src{};
    src.data = data;
    src.size = size;
    installErrorManager(err, cinfo.err);
    HeaderJob header{&cinfo, &src, 0};
    if (runGuarded(err, headerBody, &header) != 0 || header.headerResult != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return -1;
    }
    const int64_t width = cinfo.output_width;
    const int64_t height = cinfo.output_height;
    // The product is taken in 64 bits: 65500 * 65500 is 4290250000, too large for a 32-bit int.
    if (width < 1 || height < 1 || width * height > maxPixels) {
        jpeg_destroy_decompress(&cinfo);
        return -1;
    }
    std::vector<uint8_t> rgba;
    std::vector<JSAMPLE> row;
    // An allocation failure reaches the caller as an exception, not as -1, so the libjpeg struct
    // must be released before rethrowing.
    try {
        rgba.resize(static_cast<size_t>(width * height * 4));
        row.resize(static_cast<size_t>(width) * 3);
    } catch (...) {
        jpeg_destroy_decompress(&cinfo);
        throw;
    }
    DecodeJob job{&cinfo, rgba.data(), row.data(), false};
    // Sets a new jump target, since the one from the header run ended when that runGuarded
    // returned.
    int r = runGuarded(err, decodeBody, &job);
    jpeg_destroy_decompress(&cinfo);
    if (r != 0 || job.badComponents) return -1;
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    // out is first touched here, after every check has passed; the swap hands over the pixels
    // without copying them.
    out.rgba.swap(rgba);
    return 0;
}
