/*
 * Writes rendered pictures as the video stream of an AVI movie through the platform's MovieWriter.
 * aviOpen creates the writer, aviSetCompression or else the first aviAddFrame makes the stream,
 * and aviClose finishes the file and frees the writer. The first picture fixes the stream's size.
 * Stream and write failures pass through latch and stop the writer for good, while an unusable
 * picture only returns its code and leaves the writer usable.
 */
#include "render/images/avi_writer.h"

#include <memory>
#include <string>

#include "render/images/raster_image.h"

// State of one open movie. width and height count only once hasStream is set. error is never
// cleared, and since both writing calls test it first, message keeps the first failure.
struct AviWriter {
    std::unique_ptr<plat::MovieWriter> movie;
    int period = 1000;
    bool hasStream = false;
    bool compressionChosen = false;
    int width = 0;
    int height = 0;
    int64_t frames = 0;
    bool error = false;
    std::string message;
    plat::MovieFrame frame;  // reused for every frame
};

namespace {

// What shows where a frame is uncovered.
constexpr float kAviBackground[4] = {0.0f, 0.0f, 0.0f, 1.0f};

}  // namespace

namespace avi_writer_detail {

AviCompressionDialog*& dialogSlot() {
    static AviCompressionDialog* dialog = nullptr;
    return dialog;
}

int32_t latch(AviWriter* w, int32_t code, const std::string& message) {
    w->error = true;
    w->message = message;
    return code;
}

bool framePixels(const RasterImage* frame) {
    return frame != nullptr && frame->hasStore() && frame->width() > 0 && frame->height() > 0;
}

bool sizeWritable(int width, int height) {
    return width >= 1 && height >= 1 && width <= plat::kMovieMaxSide &&
           height <= plat::kMovieMaxSide;
}

// Creates the video stream for frames of the first frame's size.
int32_t createStream(AviWriter* w, const RasterImage& first, const AviCompressOptions& options,
                     int rate) {
    if (rate < 1) return latch(w, kAviErrBadParam, "the frame rate is not positive");
    plat::MovieVideoSettings s;
    s.width = first.width();
    s.height = first.height();
    s.rate = rate;
    // Frames per second are rate / scale: a rate of 30000 with a period of 1001 gives about 29.97.
    s.scale = w->period;
    s.codec = options.codec;
    s.quality = options.quality;
    s.keyFrameEvery = options.keyFrameEvery;
    s.bytesPerSecond = options.bytesPerSecond;
    // Uncompressed frames need no codec, so their failure is reported as a file error and any
    // other as a missing compressor.
    if (w->movie->beginVideo(s) != 0)
        return latch(w,
                     options.codec == plat::MovieCodec::uncompressed ? kAviErrFileWrite
                                                                     : kAviErrNoCompressor,
                     w->movie->message());
    w->hasStream = true;
    w->width = s.width;
    w->height = s.height;
    return kAviOk;
}

}  // namespace avi_writer_detail

using namespace avi_writer_detail;

namespace {

// A component in 0..1 as a byte, truncated (NaN as 0).
uint8_t componentByte(float v) {
    // NaN fails the first comparison and becomes 0. The clamp must precede the cast, since
    // converting an out-of-range float to a byte is undefined; 0.5 gives 127.5 and is stored as
    // 127.
    v = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
    return static_cast<uint8_t>(v * 255.0f);
}

}  // namespace

// Frame bytes as the picture shows them (by the image's row order), its straight colours laid
// over the background as a flattened still is (a codec keeps no alpha), then clamped and
// truncated.
void fillMovieFrame(const RasterImage& image, const float background[4], plat::MovieFrame& frame) {
    const int w = image.width();
    const int h = image.height();
    if (frame.width != w || frame.height != h) frame.resize(w, h);
    float px[4];
    for (int y = 0; y < h; ++y) {
        uint8_t* out = frame.row(y);
        const int from = image.rowOfLine(y);
        for (int x = 0; x < w; ++x, out += 4) {
            image.getPixel(x, from, px);
            const float a = px[3] > 0.0f ? (px[3] < 1.0f ? px[3] : 1.0f) : 0.0f;
            // A component of 0.8 at alpha 0.25 over 0.4 gives 0.2 + 0.3 = 0.5, byte 127. At alpha
            // 0 the pixel's colour is not used at all, so an infinite or NaN value there cannot
            // spoil the background.
            for (int c = 0; c < 3; ++c)
                out[c] = componentByte(a > 0.0f ? px[c] * a + background[c] * (1.0f - a)
                                                : background[c]);
            out[3] = 255;
        }
    }
}

AviCompressionDialog* aviCompressionDialog() {
    return dialogSlot();
}

void setAviCompressionDialog(AviCompressionDialog* dialog) {
    dialogSlot() = dialog;
}

AviWriter* aviOpen(const char* path, int framePeriod, const void* audioFormat) {
    (void)audioFormat;
    // Checked before the file is created, so a bad period leaves no file behind.
    if (framePeriod < 1) return nullptr;
    auto movie = plat::MovieWriter::create(path, plat::MovieContainer::avi);
    if (movie == nullptr) return nullptr;
    auto* writer = new AviWriter();
    writer->movie = std::move(movie);
    writer->period = framePeriod;
    return writer;
}

int32_t aviSetCompression(AviWriter* writer, const RasterImage* firstFrame,
                          const AviCompressOptions* options, int rate, bool showDialog,
                          void* parentWindow) {
    if (writer == nullptr) return kAviErrBadHandle;
    if (!framePixels(firstFrame)) return kAviErrBadParam;
    if (writer->error) return kAviErrError;
    // Also set when aviAddFrame made the default stream, so the compression cannot be chosen after
    // the first frame.
    if (writer->compressionChosen) return kAviErrCompressor;
    if (!sizeWritable(firstFrame->width(), firstFrame->height())) return kAviErrBadSize;
    // A copy, so what the dialog edits does not reach the caller's options.
    AviCompressOptions chosen = options != nullptr ? *options : AviCompressOptions{};
    if (showDialog && dialogSlot() != nullptr && !dialogSlot()->editOptions(parentWindow, chosen))
        return latch(writer, kAviErrUserAbort, "the compression was not chosen");
    const int32_t rc = createStream(writer, *firstFrame, chosen, rate);
    if (rc != kAviOk) return rc;
    writer->compressionChosen = true;
    return kAviOk;
}

int32_t aviAddFrame(AviWriter* writer, const RasterImage* frame) {
    if (writer == nullptr) return kAviErrBadHandle;
    if (!framePixels(frame)) return kAviErrBadParam;
    if (writer->error) return kAviErrError;
    if (!writer->hasStream) {
        if (!sizeWritable(frame->width(), frame->height())) return kAviErrBadSize;
        // The rate of 1000 makes the period milliseconds per frame: 40 gives 25 frames per second.
        const int32_t rc = createStream(writer, *frame, AviCompressOptions{}, 1000);
        if (rc != kAviOk) return rc;
        writer->compressionChosen = true;
    }
    // Every frame of a stream has the stream's size; another would not fit its format.
    if (frame->width() != writer->width || frame->height() != writer->height) return kAviErrBadSize;
    fillMovieFrame(*frame, kAviBackground, writer->frame);
    if (writer->movie->writeFrame(writer->frame) != 0)
        return latch(writer, kAviErrFileWrite, writer->movie->message());
    ++writer->frames;
    return kAviOk;
}

int32_t aviClose(AviWriter* writer) {
    if (writer == nullptr) return kAviErrBadHandle;
    // Runs even after a latched failure. The writer is deleted whatever the result, so the handle
    // must not be used again and aviMessage has to be read before closing.
    const int rc = writer->movie->finish();
    delete writer;
    return rc == 0 ? kAviOk : kAviErrFileWrite;
}

const char* aviMessage(const AviWriter* writer) {
    if (writer == nullptr) return "";
    // Points into the writer's own string, so it is valid only until a failure replaces the
    // message or aviClose frees the writer.
    return writer->message.c_str();
}
