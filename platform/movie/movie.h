#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

// One video frame in memory: 8-bit R, G, B, A per pixel, rows top line first, no padding.
struct MovieFrame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    // Sized and zero-filled; false (and empty) for a size below 1 or too large to hold.
    bool resize(int w, int h);
    uint8_t* row(int y) { return rgba.data() + static_cast<size_t>(y) * width * 4; }
    const uint8_t* row(int y) const { return rgba.data() + static_cast<size_t>(y) * width * 4; }
};

enum class MovieContainer {
    avi,        // AVI; past 1 GB the file continues in OpenDML extension chunks
    quickTime,  // .mov
};

enum class MovieCodec {
    uncompressed,  // raw 24-bit pixels (32-bit with alpha); in AVI device-independent bitmaps
    motionJpeg,    // every frame a JPEG
    mpeg4,         // MPEG-4 part 2 with key frames and predicted frames
    png,           // every frame a lossless PNG (keeps alpha)
};

struct MovieVideoSettings {
    int width = 0;
    int height = 0;
    // Frames per second = rate / scale.
    int rate = 25;
    int scale = 1;
    MovieCodec codec = MovieCodec::uncompressed;
    // 0 (smallest) .. 10000 (best); below 0 the codec's default.
    int quality = -1;
    // A key frame at least every this many frames; 0 the codec's default.
    int keyFrameEvery = 0;
    // Target data rate of the compressed codecs; 0 the codec's default.
    int64_t bytesPerSecond = 0;
    // Keep the frames' alpha where the codec can (uncompressed and PNG).
    bool alpha = false;
};

// Whether movies can be written here: the movie library has the QuickTime container and at least
// one of the codecs above. The program asks once at start-up and offers movie output by it.
bool movieOutputAvailable();

// Largest frame side a movie takes; larger sizes are refused before anything is written.
inline constexpr int kMovieMaxSide = 16384;

// Writes one video stream into a movie file. Frames are encoded as they come; finish() writes
// the index and closes the file. Once a call fails the writer writes nothing more and every later
// call fails with the first message.
class MovieWriter {
  public:
    // Creates the file; none, with the reason in message, when it cannot be written.
    static std::unique_ptr<MovieWriter> create(const char* path, MovieContainer container,
                                               std::string* message = nullptr);
    // Finishes the file when that has not been done.
    ~MovieWriter();

    MovieWriter(const MovieWriter&) = delete;
    MovieWriter& operator=(const MovieWriter&) = delete;

    // Sets up the video stream (once, before the first frame). 0, or -1 with message().
    int beginVideo(const MovieVideoSettings& settings);
    // Appends one frame of the stream's size. 0, or -1 with message().
    int writeFrame(const MovieFrame& frame);
    // Flushes the encoder, writes the index and closes the file. 0, or -1 with message().
    int finish();

    bool hasVideo() const;
    bool failed() const;
    int64_t framesWritten() const;
    const std::string& message() const;

  private:
    struct State;
    explicit MovieWriter(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// Reads the frames of a movie's first video stream by media time (seconds from the first frame).
// Readers keep their own decoding state: one reader serves one thread at a time.
class MovieReader {
  public:
    // Opens the file and decodes its first frame; none, with the reason in message, when the
    // file holds no video the reader can decode.
    static std::unique_ptr<MovieReader> open(const char* path, std::string* message = nullptr);
    ~MovieReader();

    MovieReader(const MovieReader&) = delete;
    MovieReader& operator=(const MovieReader&) = delete;

    int width() const;
    int height() const;
    // Length of the video in seconds (0 when the file does not say).
    double duration() const;
    // Time units per second of the stream's time stamps.
    int timeScale() const;
    // Nominal frames per second (0 when unknown).
    double frameRate() const;
    // Whether the stream's pixels carry alpha.
    bool hasAlpha() const;

    // The frame on show at the media time: the last one that starts at or before it (the first
    // frame for earlier times, the last one for times past the end). 0, or -1 with message()
    // when no frame could be decoded.
    int frameAt(double seconds, MovieFrame& frame);
    // Start time in seconds of the frame frameAt() gave last.
    double lastFrameTime() const;
    const std::string& message() const;

  private:
    struct State;
    explicit MovieReader(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace plat
