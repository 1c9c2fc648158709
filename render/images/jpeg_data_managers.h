#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

struct jpeg_compress_struct;
struct jpeg_decompress_struct;

// libjpeg source and destination managers that move compressed data through a working buffer of
// 4096 bytes to and from a stdio FILE, memory, or (writing) both at once. Errors go through the
// caller's libjpeg error manager: JERR_FILE_WRITE for a short or failed write, JERR_OUT_OF_MEMORY
// when the memory output would pass its bound, JERR_INPUT_EMPTY for input without a single byte
// and the warning JWRN_JPEG_EOF (with an end-of-image marker supplied) for input cut short.

// Compressed output in memory: grows as data arrive, never past maxBytes.
struct JpegMemoryOutput {
    std::vector<uint8_t> bytes;
    size_t maxBytes = size_t{1} << 30;
};

// Installs the destination manager (made on the first call for this compressor, reused after)
// with the FILE and the memory output, either of which may be none. The count of bytes handed
// over starts at 0; with `count` its address is returned, which holds the compressed size once
// compression has finished.
void setupJpegDestination(jpeg_compress_struct* cinfo, std::FILE* file, JpegMemoryOutput* memory,
                          const size_t** count = nullptr);

// Installs the source manager (made on the first call for this decompressor) reading from the
// FILE, or else from the memory block of `size` bytes, which must outlive the decompression.
void setupJpegSource(jpeg_decompress_struct* cinfo, std::FILE* file, const uint8_t* memory,
                     size_t size);
