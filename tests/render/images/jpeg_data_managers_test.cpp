/*
 * Runs one generated picture through libjpeg with the project's own data destination and source,
 * and checks byte counts, the size bound, failed writes, and empty or cut input. The compress and
 * decompress helpers each drive a whole libjpeg session and turn a fatal error into a plain code
 * by way of longjmp. The fixture compresses the picture to memory before each test. Buffer fills
 * are logged in globals that decompress clears, so they describe the latest decompression only.
 */
#include "render/images/jpeg_data_managers.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace jpeg_data_managers_test {

constexpr int kSide = 64;

// Fatal errors jump back to the guarded call; warnings are counted by code.
struct Errors {
    // Has to stay the first member: libjpeg hands the callbacks a jpeg_error_mgr pointer, which
    // they cast to Errors.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    int fatal;
    int eofWarnings;
    int warnings;
};

[[noreturn]] void errorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<Errors*>(cinfo->err);
    err->fatal = err->pub.msg_code;
    std::longjmp(err->jump, 1);
}

void emitMessage(j_common_ptr cinfo, int level) {
    auto* err = reinterpret_cast<Errors*>(cinfo->err);
    // libjpeg passes a negative level for warnings and 0 or more for trace messages, which are not
    // counted.
    if (level >= 0) return;
    ++err->warnings;
    if (err->pub.msg_code == JWRN_JPEG_EOF) ++err->eofWarnings;
}

void installErrors(Errors& errors, jpeg_error_mgr*& slot) {
    std::memset(&errors, 0, sizeof errors);
    // jpeg_std_error fills in the default handlers, so the two replacements must follow it. The -1
    // is set last because the 0 left by memset is itself a libjpeg message number.
    slot = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = errorExit;
    errors.pub.emit_message = emitMessage;
    errors.fatal = -1;
}

// A noisy RGB picture: enough detail that its JPEG passes 4096 bytes.
void makePixels(uint8_t* rgb) {
    uint32_t state = 12345;
    for (int i = 0; i < kSide * kSide * 3; ++i) {
        state = state * 1664525u + 1013904223u;
        rgb[i] = static_cast<uint8_t>(state >> 24);
    }
}

// Compresses the picture through our destination; the fatal error code, or -1.
int compress(const uint8_t* rgb, std::FILE* file, JpegMemoryOutput* memory, size_t* count) {
    jpeg_compress_struct cinfo;
    Errors errors;
    installErrors(errors, cinfo.err);
    jpeg_create_compress(&cinfo);
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_compress(&cinfo);
        return errors.fatal;
    }
    const size_t* counted = nullptr;
    setupJpegDestination(&cinfo, file, memory, &counted);
    cinfo.image_width = kSide;
    cinfo.image_height = kSide;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        auto* row = const_cast<JSAMPLE*>(rgb + cinfo.next_scanline * kSide * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Finishing flushes the last, partly filled buffer, so the count is complete only after this
    // call. It is read before the destroy call, which releases the memory held in libjpeg's pools.
    jpeg_finish_compress(&cinfo);
    *count = *counted;
    jpeg_destroy_compress(&cinfo);
    return -1;
}

// What a decompression through our source gave.
struct Decoded {
    int fatal = -1;
    int eofWarnings = 0;
    int width = 0;
    int height = 0;
    uint8_t rgb[kSide * kSide * 3];
};

// Records the byte count of every buffer fill.
std::vector<size_t> gFills;
boolean (*gFill)(j_decompress_ptr) = nullptr;
boolean recordingFill(j_decompress_ptr cinfo) {
    const boolean ok = gFill(cinfo);
    // Read straight after the fill, before the decoder consumes any of it.
    gFills.push_back(cinfo->src->bytes_in_buffer);
    return ok;
}

void decompress(std::FILE* file, const uint8_t* data, size_t size, Decoded& out) {
    jpeg_decompress_struct cinfo;
    Errors errors;
    installErrors(errors, cinfo.err);
    jpeg_create_decompress(&cinfo);
    if (setjmp(errors.jump) != 0) {
        out.fatal = errors.fatal;
        out.eofWarnings = errors.eofWarnings;
        jpeg_destroy_decompress(&cinfo);
        return;
    }
    setupJpegSource(&cinfo, file, data, size);
    // The wrapper goes in before jpeg_read_header, which triggers the first fill; otherwise gFills
    // would miss it.
    gFill = cinfo.src->fill_input_buffer;
    cinfo.src->fill_input_buffer = recordingFill;
    gFills.clear();
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    // Keeps rows inside out.rgb, which holds exactly 64 x 64 x 3 bytes. With another size no row
    // is read, and jpeg_finish_decompress then raises a fatal error for the unread lines.
    if (cinfo.output_width == kSide && cinfo.output_height == kSide) {
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPLE* row = out.rgb + cinfo.output_scanline * kSide * 3;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
    }
    out.width = static_cast<int>(cinfo.output_width);
    out.height = static_cast<int>(cinfo.output_height);
    jpeg_finish_decompress(&cinfo);
    // Copied after finishing, since that call reads on to the end-of-image marker and can still
    // warn.
    out.eofWarnings = errors.eofWarnings;
    jpeg_destroy_decompress(&cinfo);
}

class JpegDataManagers : public ::testing::Test {
  protected:
    void SetUp() override {
        makePixels(pixels_);
        size_t count = 0;
        ASSERT_EQ(compress(pixels_, nullptr, &jpeg_, &count), -1);
        // The truncation test reads 4097 bytes of this stream, so it must be longer than that.
        ASSERT_GT(jpeg_.bytes.size(), 4097u);
    }
    uint8_t pixels_[kSide * kSide * 3];
    JpegMemoryOutput jpeg_;
};

TEST_F(JpegDataManagers, CountIsTheCompressedSizeInFileAndMemoryAlike) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    JpegMemoryOutput memory;
    size_t count = 0;
    ASSERT_EQ(compress(pixels_, file, &memory, &count), -1);
    EXPECT_EQ(count, memory.bytes.size());
    // A size that is no multiple of 4096 proves that a partial last buffer was written too.
    EXPECT_NE(count % 4096, 0u);
    // One byte of room beyond count lets fread show a file that is too long.
    std::vector<uint8_t> written(count + 1);
    std::rewind(file);
    EXPECT_EQ(std::fread(written.data(), 1, written.size(), file), count);
    written.resize(count);
    EXPECT_EQ(written, memory.bytes);

    // The same stream decodes alike from the FILE and from memory.
    static Decoded fromFile;
    static Decoded fromMemory;
    std::rewind(file);
    decompress(file, nullptr, 0, fromFile);
    decompress(nullptr, memory.bytes.data(), memory.bytes.size(), fromMemory);
    std::fclose(file);
    ASSERT_EQ(fromFile.fatal, -1);
    ASSERT_EQ(fromMemory.width, kSide);
    EXPECT_EQ(std::memcmp(fromFile.rgb, fromMemory.rgb, sizeof fromFile.rgb), 0);
    EXPECT_EQ(fromMemory.eofWarnings, 0);
}

TEST_F(JpegDataManagers, MemoryOutputStopsAtItsBound) {
    JpegMemoryOutput small;
    small.maxBytes = 5000;  // the stream needs more than one buffer and less than this
    size_t count = 0;
    // The error is expected only while the compressed picture exceeds 5000 bytes; a smoother
    // picture or lower quality could make it fit.
    EXPECT_EQ(compress(pixels_, nullptr, &small, &count), JERR_OUT_OF_MEMORY);
    EXPECT_LE(small.bytes.size(), 5000u);
}

TEST_F(JpegDataManagers, FailedFileWriteIsAnError) {
    std::FILE* full = std::fopen("/dev/full", "wb");
    if (full == nullptr) GTEST_SKIP() << "no /dev/full";
    size_t count = 0;
    EXPECT_EQ(compress(pixels_, full, nullptr, &count), JERR_FILE_WRITE);
    std::fclose(full);
}

TEST_F(JpegDataManagers, EmptyAndTruncatedInput) {
    static Decoded empty;
    const uint8_t none[1] = {0};
    decompress(nullptr, none, 0, empty);
    EXPECT_EQ(empty.fatal, JERR_INPUT_EMPTY);

    // 4097 bytes: two fills of 4096 and 1, then one end-of-file warning and a picture whose
    // missing part the decoder fills.
    static Decoded cut;
    decompress(nullptr, jpeg_.bytes.data(), 4097, cut);
    EXPECT_EQ(cut.fatal, -1);
    EXPECT_EQ(cut.eofWarnings, 1);
    EXPECT_EQ(cut.width, kSide);
    // Guards the indexing below; the decoder may ask for further fills.
    ASSERT_GE(gFills.size(), 3u);
    EXPECT_EQ(gFills[0], 4096u);
    EXPECT_EQ(gFills[1], 1u);
    EXPECT_EQ(gFills[2], 2u);  // the supplied end-of-image marker
}

}  // namespace jpeg_data_managers_test
