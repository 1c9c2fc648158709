/*
 * Supplies libjpeg with source and destination managers that move compressed bytes through a
 * 4096-byte buffer. The setup functions place a manager in the libjpeg struct's own memory pool
 * and set its callbacks, which libjpeg then calls to start, refill or empty, and finish. Output
 * can go to a FILE and to memory together; input comes from the FILE if there is one, otherwise
 * from memory. Failures leave through the struct's error_exit, so its error manager must be in
 * place before setup.
 */
#include "render/images/jpeg_data_managers.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <jerror.h>
#include <jpeglib.h>

namespace jpeg_data_managers_detail {

constexpr size_t kBufferSize = 4096;

// pub has to stay the first member: libjpeg holds a pointer to it, and the callbacks cast that
// pointer back to the whole struct.
struct Destination {
    jpeg_destination_mgr pub;
    std::FILE* file;
    JpegMemoryOutput* memory;
    size_t count;
    JOCTET* buffer;
};

// As with Destination, pub must come first. The memory block is only pointed to, so it must
// outlive the decoding.
struct Source {
    jpeg_source_mgr pub;
    std::FILE* file;
    const JOCTET* memory;
    size_t size;
    size_t position;
    JOCTET* buffer;
    // TRUE until the first fill succeeds; it tells empty input, an error, from input cut short, a
    // warning.
    boolean startOfFile;
};

// By libjpeg's rules error_exit does not return, and the callers rely on that: they have no return
// of their own after a failure.
void failWith(j_common_ptr cinfo, int code) {
    cinfo->err->msg_code = code;
    cinfo->err->error_exit(cinfo);
}

void jpegInitDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    // Image pool memory goes when the image ends, so each image fetches its buffer anew.
    dest->buffer = static_cast<JOCTET*>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, kBufferSize));
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = kBufferSize;
}

// Hands n bytes of the working buffer to the FILE and to memory.
void handOver(j_compress_ptr cinfo, size_t n) {
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    const auto common = reinterpret_cast<j_common_ptr>(cinfo);
    if (n == 0) return;
    if (dest->file != nullptr && std::fwrite(dest->buffer, 1, n, dest->file) != n)
        failWith(common, JERR_FILE_WRITE);
    if (dest->memory != nullptr) {
        // Subtracting avoids a sum that could wrap, and testing n first keeps the difference from
        // going below zero. With maxBytes 10000 and 8192 held, 1808 more bytes fit and 1809 are
        // refused.
        std::vector<uint8_t>& bytes = dest->memory->bytes;
        // Checked growth: the output stops at its bound instead of running past a fixed block.
        if (n > dest->memory->maxBytes || bytes.size() > dest->memory->maxBytes - n)
            failWith(common, JERR_OUT_OF_MEMORY);
        // The failure is raised after the handler has ended, because error_exit commonly leaves by
        // longjmp.
        bool grown = true;
        try {
            bytes.insert(bytes.end(), dest->buffer, dest->buffer + n);
        } catch (const std::bad_alloc&) {
            grown = false;  // no exception may cross libjpeg's C frames
        }
        if (!grown) failWith(common, JERR_OUT_OF_MEMORY);
    }
    // Counted once even when both outputs took the bytes; with neither set, they are only counted.
    dest->count += n;
}

boolean jpegEmptyOutputBuffer(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    // libjpeg calls this with the whole buffer full, whatever free_in_buffer says.
    handOver(cinfo, kBufferSize);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = kBufferSize;
    return TRUE;
}

void jpegTermDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    // Only the filled part goes out: 1000 bytes free means 3096 to write.
    handOver(cinfo, kBufferSize - dest->pub.free_in_buffer);
    if (dest->file != nullptr) {
        // fwrite may have only filled the stream's own buffer, so a full disk can first show here.
        // The file stays open for its owner.
        std::fflush(dest->file);
        if (std::ferror(dest->file) != 0)
            failWith(reinterpret_cast<j_common_ptr>(cinfo), JERR_FILE_WRITE);
    }
}

void jpegInitSource(j_decompress_ptr cinfo) {
    reinterpret_cast<Source*>(cinfo->src)->startOfFile = TRUE;
}

boolean jpegFillInputBuffer(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<Source*>(cinfo->src);
    size_t n = 0;
    if (src->file != nullptr) {
        n = std::fread(src->buffer, 1, kBufferSize, src->file);
    } else if (src->memory != nullptr) {
        // At the end of the block this gives 0, the same sign of exhausted input as a read from
        // the file.
        n = std::min(kBufferSize, src->size - src->position);
        std::memcpy(src->buffer, src->memory + src->position, n);
        src->position += n;
    }
    if (n == 0) {
        if (src->startOfFile) failWith(reinterpret_cast<j_common_ptr>(cinfo), JERR_INPUT_EMPTY);
        // Cut short: end the image so that the decoder finishes with what it has.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        // These two bytes form an end-of-image marker; a decoder that asks again gets another
        // pair.
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        n = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = n;
    src->startOfFile = FALSE;
    return TRUE;
}

void jpegSkipInputData(j_decompress_ptr cinfo, long count) {
    // A negative count would turn into a huge size_t below.
    if (count <= 0) return;
    auto* src = reinterpret_cast<Source*>(cinfo->src);
    auto n = static_cast<size_t>(count);
    // Skipping 5000 with 1000 buffered leaves 4000; after a full refill of 4096 the loop stops,
    // and 96 bytes remain.
    while (n > src->pub.bytes_in_buffer) {
        n -= src->pub.bytes_in_buffer;
        jpegFillInputBuffer(cinfo);
    }
    src->pub.next_input_byte += n;
    src->pub.bytes_in_buffer -= n;
}

// Nothing to release: the pool owns the buffer and the caller the file, which may have been read
// past the end of the JPEG.
void jpegTermSource(j_decompress_ptr) {}

}  // namespace jpeg_data_managers_detail

using namespace jpeg_data_managers_detail;

void setupJpegDestination(jpeg_compress_struct* cinfo, std::FILE* file, JpegMemoryOutput* memory,
                          const size_t** count) {
    // The callback's address shows whether the manager is already a Destination. It is then
    // reused, as permanent pool memory is freed only with cinfo; a foreign manager may be a
    // smaller struct and is replaced.
    if (cinfo->dest == nullptr || cinfo->dest->init_destination != jpegInitDestination) {
        cinfo->dest = static_cast<jpeg_destination_mgr*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(Destination)));
    }
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    dest->pub.init_destination = jpegInitDestination;
    dest->pub.empty_output_buffer = jpegEmptyOutputBuffer;
    dest->pub.term_destination = jpegTermDestination;
    dest->pub.next_output_byte = nullptr;
    dest->pub.free_in_buffer = 0;
    dest->file = file;
    dest->memory = memory;
    dest->count = 0;
    dest->buffer = nullptr;
    // The caller gets the address of the running count, valid until cinfo is destroyed and set
    // back to 0 by the next setup.
    if (count != nullptr) *count = &dest->count;
}

void setupJpegSource(jpeg_decompress_struct* cinfo, std::FILE* file, const uint8_t* memory,
                     size_t size) {
    // The buffer is allocated together with the manager, so a reused Source keeps the one it has.
    if (cinfo->src == nullptr || cinfo->src->init_source != jpegInitSource) {
        const auto common = reinterpret_cast<j_common_ptr>(cinfo);
        cinfo->src = static_cast<jpeg_source_mgr*>(
            (*cinfo->mem->alloc_small)(common, JPOOL_PERMANENT, sizeof(Source)));
        reinterpret_cast<Source*>(cinfo->src)->buffer =
            static_cast<JOCTET*>((*cinfo->mem->alloc_small)(common, JPOOL_PERMANENT, kBufferSize));
    }
    auto* src = reinterpret_cast<Source*>(cinfo->src);
    src->pub.init_source = jpegInitSource;
    src->pub.fill_input_buffer = jpegFillInputBuffer;
    src->pub.skip_input_data = jpegSkipInputData;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = jpegTermSource;
    src->pub.next_input_byte = nullptr;
    // Zero bytes make the decoder's first read call jpegFillInputBuffer.
    src->pub.bytes_in_buffer = 0;
    src->file = file;
    src->memory = memory;
    src->size = memory != nullptr ? size : 0;
    src->position = 0;
    src->startOfFile = TRUE;
}
