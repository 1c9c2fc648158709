#pragma once

#include <cstdint>

#include "platform/movie/movie.h"

class RasterImage;

// Rendered animations as AVI movies: open a writer, optionally choose the compression before the
// first frame, append each rendered frame, close. The writer stops at its first failure: from
// then on it stays open but writes nothing more. Files past 1 GB continue in OpenDML extension
// lists, so no 32-bit size in the file overflows.

// Result codes (the values the movie files' system interface used, so callers that print them
// print what users know).
inline constexpr int32_t kAviOk = 0;
inline constexpr int32_t kAviErrMemory = static_cast<int32_t>(0x80044067u);
inline constexpr int32_t kAviErrBadParam = static_cast<int32_t>(0x8004406Au);
inline constexpr int32_t kAviErrBadSize = static_cast<int32_t>(0x8004406Bu);
inline constexpr int32_t kAviErrBadHandle = static_cast<int32_t>(0x8004406Cu);
inline constexpr int32_t kAviErrFileWrite = static_cast<int32_t>(0x8004406Eu);
inline constexpr int32_t kAviErrCompressor = static_cast<int32_t>(0x80044070u);
inline constexpr int32_t kAviErrNoCompressor = static_cast<int32_t>(0x80044071u);
inline constexpr int32_t kAviErrUserAbort = static_cast<int32_t>(0x800440C6u);
inline constexpr int32_t kAviErrError = static_cast<int32_t>(0x800440C7u);

// The compression of the video stream. All zero (the default): uncompressed frames.
struct AviCompressOptions {
    plat::MovieCodec codec = plat::MovieCodec::uncompressed;
    // A key frame at least every this many frames; 0 the codec's choice.
    int keyFrameEvery = 0;
    // 0 .. 10000; below 0 the codec's choice.
    int quality = -1;
    // Target data rate; 0 the codec's choice.
    int64_t bytesPerSecond = 0;
};

// The codec-settings dialog, which the dialog windows provide and the start-up unit registers.
// Optional: without one, asking for the dialog keeps the given options.
class AviCompressionDialog {
  public:
    virtual ~AviCompressionDialog() = default;
    // Edits the options; false when the user cancels.
    virtual bool editOptions(void* parentWindow, AviCompressOptions& options) = 0;

  protected:
    AviCompressionDialog() = default;
    AviCompressionDialog(const AviCompressionDialog&) = default;
    AviCompressionDialog& operator=(const AviCompressionDialog&) = default;
};
// The registered dialog, or none. Main thread.
AviCompressionDialog* aviCompressionDialog();
void setAviCompressionDialog(AviCompressionDialog* dialog);

// A picture as the movie frame's bytes, row 0 on top whatever way the picture's rows run: its
// straight colours composited over the background colour as a still without alpha is (the codecs
// keep no alpha, so half-covered edges and uncovered pixels show the background), each component
// then clamped and truncated, and alpha 255; as every movie of the program is written.
void fillMovieFrame(const RasterImage& image, const float background[4], plat::MovieFrame& frame);

struct AviWriter;

// Creates the file. framePeriod is the stream's time scale: frames per second = rate / period.
// The writer writes no audio, whatever audio format is given. None when the file cannot be
// created or the period is below 1.
AviWriter* aviOpen(const char* path, int framePeriod, const void* audioFormat);

// Makes the video stream for frames the size of firstFrame at rate / period frames per second,
// compressed as the options say (none: uncompressed), after the dialog when asked for.
// kAviErrCompressor when the compression was already chosen; kAviErrUserAbort when the dialog
// was cancelled (the writer then writes nothing more).
int32_t aviSetCompression(AviWriter* writer, const RasterImage* firstFrame,
                          const AviCompressOptions* options, int rate, bool showDialog,
                          void* parentWindow);

// Appends the frame (the picture's top line on top, by its row order; composited over black, then
// components clamped to 0 .. 1 and times 255 truncated) as a key frame. Without aviSetCompression
// the stream is made uncompressed at 1000 / period frames per second. kAviErrBadParam without a
// frame with pixels, kAviErrBadSize for a frame of another size than the stream's or one too large
// for the file.
int32_t aviAddFrame(AviWriter* writer, const RasterImage* frame);

// Writes the index, closes the file and frees the writer, whatever its state. kAviErrBadHandle
// without a writer, kAviErrFileWrite when the file could not be completed.
int32_t aviClose(AviWriter* writer);

// Why the writer failed last ("" before any failure).
const char* aviMessage(const AviWriter* writer);
