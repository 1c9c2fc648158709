/*
 * Writes movies from RGBA frames and reads them back as RGBA frames through the FFmpeg table. A
 * writer goes through create, beginVideo, writeFrame and finish in that order: each frame is
 * converted by swscale and encoded, its packets are drained to the muxer, and the first failure
 * sticks and stops further frames. A reader's open finds the video stream and decodes its first
 * frame, whose time stamp becomes media time 0; frameAt then decodes or seeks until the wanted
 * frame is held, and converts it. Both keep FFmpeg's objects in a State whose destructor releases
 * them.
 */
#include "platform/movie/movie.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/file_handle.h"
#include "platform/movie/ffmpeg_library.h"

namespace plat {

namespace movie_detail {

// Goes through the table, so it may be called only once libraryReady() has returned true.
std::string errorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    ffmpeg().av_strerror(code, text, sizeof text);
    return text;
}

void setMessage(std::string* message, const std::string& text) {
    if (message != nullptr) *message = text;
}

// The deleters call through the table too, so these pointers may hold something only after the
// library has loaded. FFmpeg's free functions mostly take the address of a pointer and null it;
// here that is the deleter's own copy.
struct FrameFree {
    void operator()(AVFrame* f) const { ffmpeg().av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { ffmpeg().av_packet_free(&p); }
};
struct CodecFree {
    void operator()(AVCodecContext* c) const { ffmpeg().avcodec_free_context(&c); }
};
struct ScaleFree {
    void operator()(SwsContext* s) const { ffmpeg().sws_freeContext(s); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFree>;
using ScalePtr = std::unique_ptr<SwsContext, ScaleFree>;

// Loads FFmpeg on first use and quiets its own console output: failures reach callers as
// messages. False, with the reason in *message, when the libraries cannot be loaded.
bool libraryReady(std::string* message) {
    // The load and the log level are settled on the first call. A failed load is not repeated: the
    // second loadFfmpeg below only fetches the stored reason for this caller.
    static const bool ready = [] {
        const FfmpegLibrary* library = loadFfmpeg(nullptr);
        if (library != nullptr) library->av_log_set_level(AV_LOG_QUIET);
        return library != nullptr;
    }();
    if (!ready) loadFfmpeg(message);
    return ready;
}

// libraryReady comes first in the chain because the last test calls through the table. Without
// FFmpeg every size is refused, and so MovieFrame::resize fails as well.
bool sizeAllowed(int w, int h) {
    return libraryReady(nullptr) && w >= 1 && h >= 1 && w <= kMovieMaxSide && h <= kMovieMaxSide &&
           ffmpeg().av_image_check_size(static_cast<unsigned>(w), static_cast<unsigned>(h), 0,
                                        nullptr) == 0;
}

}  // namespace movie_detail

using namespace movie_detail;

// True when the QuickTime muxer and at least one of the four encoders exist. It does not promise a
// particular codec; beginVideo checks the one it is asked for.
bool movieOutputAvailable() {
    if (!libraryReady(nullptr)) return false;
    if (ffmpeg().av_guess_format("mov", nullptr, nullptr) == nullptr) return false;
    for (AVCodecID id :
         {AV_CODEC_ID_RAWVIDEO, AV_CODEC_ID_MJPEG, AV_CODEC_ID_MPEG4, AV_CODEC_ID_PNG}) {
        if (ffmpeg().avcodec_find_encoder(id) != nullptr) return true;
    }
    return false;
}

// Empties the frame before testing the size, so a refused size leaves 0 x 0 with no pixels and not
// the old picture. On success the pixels are all zero, four bytes each with rows packed: 640 x 480
// gives 1,228,800 bytes.
bool MovieFrame::resize(int w, int h) {
    rgba.clear();
    width = 0;
    height = 0;
    if (!sizeAllowed(w, h)) return false;
    rgba.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    width = w;
    height = h;
    return true;
}

// --- writer ---

struct MovieWriter::State {
    // Owned by hand, unlike the smart pointers below: the destructor closes its file and frees it,
    // and the stream goes with it.
    AVFormatContext* format = nullptr;
    CodecPtr codec;
    AVStream* stream = nullptr;
    ScalePtr scale;
    FramePtr frame;
    PacketPtr packet;
    MovieVideoSettings settings;
    // Counts the frames encoded so far and serves as the time stamp of the next one.
    int64_t frames = 0;
    bool headerWritten = false;
    bool failed = false;
    bool finished = false;
    std::string message;

    // Closes the file without writing a trailer; that is finish()'s work. After finish(), or when
    // the file could not be opened, pb is null and only the context is left to free.
    ~State() {
        if (format != nullptr) {
            if (format->pb != nullptr) ffmpeg().avio_closep(&format->pb);
            ffmpeg().avformat_free_context(format);
        }
    }

    // Keeps the first reason, since later failures tend to follow from it, and returns -1 so that
    // callers can fail and return in one statement. Nothing clears the failed flag again.
    int fail(const std::string& text) {
        if (!failed) message = text;
        failed = true;
        return -1;
    }

    // Hands every packet the encoder has ready to the muxer.
    int drain() {
        for (;;) {
            int rc = ffmpeg().avcodec_receive_packet(codec.get(), packet.get());
            // EAGAIN means the encoder wants another frame first, EOF that a flush has given its
            // last packet; both are a normal end here.
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return 0;
            if (rc < 0) return fail("the frame could not be encoded: " + errorText(rc));
            // The encoder stamps packets in its own time base, but the muxer may have chosen
            // another when the header was written. With 1001/30000 in the codec and 1/30000 in the
            // stream, stamp 3 becomes 3003.
            ffmpeg().av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // The muxer takes over the packet's data and leaves the packet blank, so the same one
            // serves the next round.
            rc = ffmpeg().av_interleaved_write_frame(format, packet.get());
            if (rc < 0) return fail("the frame could not be written: " + errorText(rc));
            // File output is buffered, so a failed write can show up in the I/O context's error
            // and not in the muxer's result.
            if (format->pb != nullptr && format->pb->error < 0)
                return fail("the frame could not be written: " + errorText(format->pb->error));
        }
    }
};

MovieWriter::MovieWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}

// Completes a movie the caller did not finish, so that it still gets its index. The result is lost
// here; a caller who needs to know must call finish() itself.
MovieWriter::~MovieWriter() {
    if (state_ != nullptr && !state_->finished) finish();
}

// Only picks the container and opens the file for writing; the header has to wait for beginVideo,
// when the stream's format is known. On every early return the State's destructor releases what
// was already set up.
std::unique_ptr<MovieWriter> MovieWriter::create(const char* path, MovieContainer container,
                                                 std::string* message) {
    if (path == nullptr || path[0] == '\0') {
        setMessage(message, "no file name");
        return nullptr;
    }
    if (std::string why; !libraryReady(&why)) {
        setMessage(message, why);
        return nullptr;
    }
    auto state = std::make_unique<State>();
    const char* formatName = container == MovieContainer::avi ? "avi" : "mov";
    int rc = ffmpeg().avformat_alloc_output_context2(&state->format, nullptr, formatName, path);
    if (rc < 0 || state->format == nullptr) {
        setMessage(message, "no movie format: " + errorText(rc));
        return nullptr;
    }
    rc = ffmpeg().avio_open(&state->format->pb, path, AVIO_FLAG_WRITE);
    if (rc < 0) {
        setMessage(message, std::string(path) + ": the file cannot be created: " + errorText(rc));
        return nullptr;
    }
    return std::unique_ptr<MovieWriter>(new MovieWriter(std::move(state)));
}

// Sets up encoder, stream, header, frame buffer and pixel conversion, in that order, and may
// succeed only once per movie. Any refusal, even of a bad setting, goes through fail() and so ends
// the whole movie: a second try with better settings returns -1.
int MovieWriter::beginVideo(const MovieVideoSettings& settings) {
    State& s = *state_;
    if (s.failed) return -1;
    if (s.stream != nullptr) return s.fail("the movie already has its video stream");
    if (!sizeAllowed(settings.width, settings.height))
        return s.fail("the frame size " + std::to_string(settings.width) + " x " +
                      std::to_string(settings.height) + " cannot be written");
    if (settings.rate < 1 || settings.scale < 1) return s.fail("the frame rate is not positive");

    // The muxer's own name tells which container create() chose; only the uncompressed layout
    // depends on it.
    const bool avi = std::strcmp(s.format->oformat->name, "avi") == 0;
    AVCodecID id = AV_CODEC_ID_RAWVIDEO;
    AVPixelFormat pixels = AV_PIX_FMT_NONE;
    switch (settings.codec) {
        case MovieCodec::uncompressed:
            id = AV_CODEC_ID_RAWVIDEO;
            // Device-independent bitmaps in AVI are BGR; QuickTime's raw frames are RGB.
            if (avi)
                pixels = settings.alpha ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR24;
            else
                pixels = settings.alpha ? AV_PIX_FMT_ARGB : AV_PIX_FMT_RGB24;
            break;
        case MovieCodec::motionJpeg:
            id = AV_CODEC_ID_MJPEG;
            pixels = AV_PIX_FMT_YUVJ420P;
            break;
        case MovieCodec::mpeg4:
            id = AV_CODEC_ID_MPEG4;
            pixels = AV_PIX_FMT_YUV420P;
            break;
        case MovieCodec::png:
            id = AV_CODEC_ID_PNG;
            pixels = settings.alpha ? AV_PIX_FMT_RGBA : AV_PIX_FMT_RGB24;
            break;
    }
    // A build of FFmpeg may lack an encoder, so a known codec id can still find nothing.
    const AVCodec* encoder = ffmpeg().avcodec_find_encoder(id);
    if (encoder == nullptr) return s.fail("the codec is not available");
    // Chroma-subsampled codecs take even sizes only.
    if (pixels == AV_PIX_FMT_YUV420P && (settings.width % 2 != 0 || settings.height % 2 != 0))
        return s.fail("this codec needs an even frame width and height");

    s.codec.reset(ffmpeg().avcodec_alloc_context3(encoder));
    s.frame.reset(ffmpeg().av_frame_alloc());
    s.packet.reset(ffmpeg().av_packet_alloc());
    if (s.codec == nullptr || s.frame == nullptr || s.packet == nullptr)
        return s.fail("not enough memory for the movie");
    AVCodecContext* c = s.codec.get();
    c->width = settings.width;
    c->height = settings.height;
    c->pix_fmt = pixels;
    // One tick is one frame, so frame numbers can serve as time stamps. A rate of 30000 with a
    // scale of 1001 makes a tick of 1001/30000 s, or about 29.97 frames per second.
    c->time_base = AVRational{settings.scale, settings.rate};
    c->framerate = AVRational{settings.rate, settings.scale};
    c->thread_count = 1;
    if (settings.keyFrameEvery > 0) c->gop_size = settings.keyFrameEvery;
    // A data rate takes precedence over quality, and quality counts only for the two codecs with a
    // quantiser. 250,000 bytes per second become 2,000,000 bits; without a data rate, quality 5000
    // gives 31 - 14 = quantiser 17.
    if (settings.bytesPerSecond > 0) {
        c->bit_rate = settings.bytesPerSecond * 8;
    } else if (settings.quality >= 0 && (id == AV_CODEC_ID_MJPEG || id == AV_CODEC_ID_MPEG4)) {
        // Quality 10000 is quantiser 2, quality 0 quantiser 31.
        const int q = 31 - std::min(settings.quality, 10000) * 29 / 10000;
        c->flags |= AV_CODEC_FLAG_QSCALE;
        c->global_quality = FF_QP2LAMBDA * q;
    }
    // Some containers keep the codec's setup data in their header and not in the stream. The
    // encoder must know before it is opened, because it produces that data while opening.
    if ((s.format->oformat->flags & AVFMT_GLOBALHEADER) != 0)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int rc = ffmpeg().avcodec_open2(c, encoder, nullptr);
    if (rc < 0) return s.fail("the codec cannot be opened: " + errorText(rc));

    s.stream = ffmpeg().avformat_new_stream(s.format, nullptr);
    if (s.stream == nullptr) return s.fail("not enough memory for the movie");
    s.stream->time_base = c->time_base;
    s.stream->avg_frame_rate = c->framerate;
    // Copies what the opened encoder settled on, its setup data included, so this must come after
    // avcodec_open2 and before the header is written.
    rc = ffmpeg().avcodec_parameters_from_context(s.stream->codecpar, c);
    if (rc < 0) return s.fail("the stream cannot be set up: " + errorText(rc));
    rc = ffmpeg().avformat_write_header(s.format, nullptr);
    if (rc < 0) return s.fail("the movie header cannot be written: " + errorText(rc));
    // From here on finish() owes the file a trailer, even if one of the remaining steps fails.
    s.headerWritten = true;

    // av_frame_get_buffer reads these three fields to work out the size of the planes, so they
    // must be set first.
    s.frame->format = pixels;
    s.frame->width = settings.width;
    s.frame->height = settings.height;
    rc = ffmpeg().av_frame_get_buffer(s.frame.get(), 0);
    if (rc < 0) return s.fail("not enough memory for the movie");
    // Source and target sizes are equal, so this changes only the pixel layout and colour model,
    // not the size.
    s.scale.reset(ffmpeg().sws_getContext(
        settings.width, settings.height, AV_PIX_FMT_RGBA, settings.width, settings.height, pixels,
        SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr));
    if (s.scale == nullptr) return s.fail("the pixel conversion cannot be set up");
    s.settings = settings;
    return 0;
}

// Takes only frames of exactly the size given to beginVideo, with rows packed: 320 x 240 must
// bring 307,200 bytes. A mismatch is a sticky failure like any other, so no later frame is
// accepted either.
int MovieWriter::writeFrame(const MovieFrame& frame) {
    State& s = *state_;
    if (s.failed) return -1;
    if (s.finished) return s.fail("the movie is already finished");
    if (!s.headerWritten) return s.fail("the movie has no video stream");
    if (frame.width != s.settings.width || frame.height != s.settings.height ||
        frame.rgba.size() != static_cast<size_t>(frame.width) * frame.height * 4)
        return s.fail("the frame is " + std::to_string(frame.width) + " x " +
                      std::to_string(frame.height) + ", the movie " +
                      std::to_string(s.settings.width) + " x " + std::to_string(s.settings.height));
    // The encoder may still hold a reference to the buffer of the previous frame. This gives the
    // frame a new buffer in that case; writing into the shared one would change a picture not yet
    // encoded.
    int rc = ffmpeg().av_frame_make_writable(s.frame.get());
    if (rc < 0) return s.fail("not enough memory for the movie");
    const uint8_t* source[1] = {frame.rgba.data()};
    const int sourceStride[1] = {frame.width * 4};
    ffmpeg().sws_scale(s.scale.get(), source, sourceStride, 0, frame.height, s.frame->data,
                       s.frame->linesize);
    // The number of the frame is its time stamp in ticks of the codec's time base: the first gets
    // 0, the second 1.
    s.frame->pts = s.frames;
    rc = ffmpeg().avcodec_send_frame(s.codec.get(), s.frame.get());
    if (rc < 0) return s.fail("the frame could not be encoded: " + errorText(rc));
    if (s.drain() != 0) return -1;
    // Reached only when the frame was taken and the ready packets were written, so a failed frame
    // is not counted. The encoder may still hold this frame's packet until finish().
    ++s.frames;
    return 0;
}

// Flushes the encoder, writes the trailer and closes the file. Calling it again does no work and
// reports the state of the movie; without a video stream it just closes the file.
int MovieWriter::finish() {
    State& s = *state_;
    if (s.finished) return s.failed ? -1 : 0;
    s.finished = true;
    if (s.headerWritten && !s.failed) {
        // A null frame tells the encoder that no more will come, so that it gives up the packets
        // it has held back for drain() to write. It is left out after a failure.
        int rc = ffmpeg().avcodec_send_frame(s.codec.get(), nullptr);
        if (rc < 0 && rc != AVERROR_EOF) s.fail("the encoder cannot be flushed: " + errorText(rc));
        if (!s.failed) s.drain();
    }
    // The index and the sizes go in even after a failed frame, so what was written stays
    // readable.
    if (s.headerWritten) {
        int rc = ffmpeg().av_write_trailer(s.format);
        if (rc < 0) s.fail("the movie index could not be written: " + errorText(rc));
    }
    if (s.format->pb != nullptr) {
        // Pushes the buffered bytes out so that a late write error, such as a full disk, reaches
        // pb->error while it can still be read.
        ffmpeg().avio_flush(s.format->pb);
        if (s.format->pb->error < 0)
            s.fail("the movie could not be written: " + errorText(s.format->pb->error));
        // Also sets pb to null, which keeps the State's destructor from closing the file a second
        // time.
        int rc = ffmpeg().avio_closep(&s.format->pb);
        if (rc < 0) s.fail("the movie could not be closed: " + errorText(rc));
    }
    return s.failed ? -1 : 0;
}

// Tells that the header was written, not that any frame was.
bool MovieWriter::hasVideo() const {
    return state_->headerWritten;
}

bool MovieWriter::failed() const {
    return state_->failed;
}

int64_t MovieWriter::framesWritten() const {
    return state_->frames;
}

const std::string& MovieWriter::message() const {
    return state_->message;
}

// --- reader ---

struct MovieReader::State {
    AVFormatContext* format = nullptr;
    CodecPtr codec;
    PacketPtr packet;
    ScalePtr scale;
    // Together with the two sizes below, the source layout the current converter was made for;
    // convert() makes a new one when a frame differs.
    AVPixelFormat scaleFormat = AV_PIX_FMT_NONE;
    int scaleWidth = 0;
    int scaleHeight = 0;
    int streamIndex = -1;
    // Length of one time stamp unit in seconds. All the stamps in this struct, origin included,
    // count in it.
    AVRational timeBase{1, 1};
    int64_t origin = 0;  // time stamp of the first frame: media time 0
    double duration = 0.0;
    double frameRate = 0.0;
    int width = 0;
    int height = 0;
    bool alpha = false;
    // The frame on show and the one decoded after it (when already read), with time stamps.
    FramePtr held;
    int64_t heldTs = 0;
    FramePtr ahead;
    int64_t aheadTs = 0;
    // The stamp given out last, with the smallest value standing for none yet; stampOf continues
    // from it.
    int64_t lastTs = std::numeric_limits<int64_t>::min();
    bool drained = false;  // end of file reached; the decoder was sent its flush
    bool ended = false;    // the decoder gave its last frame
    std::string message;

    // Closes the input; the codec, packet, converter and frames are then released by their own
    // pointers.
    ~State() {
        if (format != nullptr) ffmpeg().avformat_close_input(&format);
    }

    // Prefers FFmpeg's best estimate, then the frame's own stamp. With neither, a frame after one
    // stamped 60 gets 61, which keeps the order rising as forward() needs. Must be called once per
    // decoded frame, in order, because it moves lastTs.
    int64_t stampOf(const AVFrame* f) {
        int64_t ts = f->best_effort_timestamp;
        if (ts == AV_NOPTS_VALUE) ts = f->pts;
        // Frames without a stamp follow the one before.
        if (ts == AV_NOPTS_VALUE)
            ts = lastTs == std::numeric_limits<int64_t>::min() ? 0 : lastTs + 1;
        lastTs = ts;
        return ts;
    }

    // The next decoded frame in display order, none at the end or on an error.
    FramePtr decodeNext() {
        FramePtr f(ffmpeg().av_frame_alloc());
        if (f == nullptr) return nullptr;
        // Asks the decoder first and feeds it a packet only when it has nothing ready, since one
        // packet can yield no frame or several.
        for (;;) {
            int rc = ffmpeg().avcodec_receive_frame(codec.get(), f.get());
            if (rc == 0) return f;
            if (rc == AVERROR_EOF) {
                ended = true;
                return nullptr;
            }
            // A decoding error ends the stream like the end of the file does, but leaves a reason
            // in message. Only seek() lets decoding start again.
            if (rc != AVERROR(EAGAIN)) {
                message = "a frame could not be decoded: " + errorText(rc);
                ended = true;
                return nullptr;
            }
            // The decoder wants more input although it has had its flush; without this check the
            // loop would go round for ever.
            if (drained) {
                ended = true;
                return nullptr;
            }
            rc = ffmpeg().av_read_frame(format, packet.get());
            if (rc < 0) {
                // Any failed read counts as the end. The null packet makes the decoder release the
                // frames it still holds back for reordering, which the next rounds collect.
                drained = true;
                ffmpeg().avcodec_send_packet(codec.get(), nullptr);
                continue;
            }
            if (packet->stream_index == streamIndex) {
                rc = ffmpeg().avcodec_send_packet(codec.get(), packet.get());
                // A damaged packet is skipped; the decoder goes on with the next.
                (void)rc;
            }
            // Needed for packets of other streams as well: each read fills the packet anew, and
            // its data would leak otherwise.
            ffmpeg().av_packet_unref(packet.get());
        }
    }

    // Decodes on until the held frame is the last one starting at or before the target.
    void forward(int64_t target) {
        // With frames at 0, 60 and 120 and a target of 70, 60 becomes the held frame and 120 is
        // kept in ahead, where the next call finds it without decoding. When the frames run out
        // first, the last one stays held.
        for (;;) {
            FramePtr f;
            int64_t ts = 0;
            if (ahead != nullptr) {
                f = std::move(ahead);
                ts = aheadTs;
            } else {
                if (ended) return;
                f = decodeNext();
                if (f == nullptr) return;
                ts = stampOf(f.get());
            }
            // With nothing held the first frame is taken even if it starts after the target, and
            // the loop stops there. open() relies on this: it passes the smallest value to get
            // exactly the first frame.
            if (held == nullptr || ts <= target) {
                held = std::move(f);
                heldTs = ts;
                if (ts > target) return;
                continue;
            }
            ahead = std::move(f);
            aheadTs = ts;
            return;
        }
    }

    // Moves to a key frame at or before the target and forgets every frame, so forward() must
    // follow to have one on show. The target is in stream units, origin included.
    void seek(int64_t target) {
        // Nothing lies before the first frame; a container that cannot seek there by its index
        // is asked for its start.
        const int64_t to = std::max(target, origin);
        if (ffmpeg().av_seek_frame(format, streamIndex, to, AVSEEK_FLAG_BACKWARD) < 0)
            ffmpeg().avformat_seek_file(format, streamIndex, std::numeric_limits<int64_t>::min(),
                                        origin, origin, 0);
        // The decoder still holds frames and reference pictures from the old position; they must
        // go before packets of the new one arrive. This also lets a decoder that reached its end
        // take input again.
        ffmpeg().avcodec_flush_buffers(codec.get());
        held.reset();
        ahead.reset();
        drained = false;
        ended = false;
        lastTs = std::numeric_limits<int64_t>::min();
    }

    // Turns the held frame, which must exist, into RGBA of the movie's size. Should a frame in the
    // stream have another size than the stream declared, it is scaled, so callers get one size
    // throughout.
    int convert(MovieFrame& out) {
        const AVFrame* f = held.get();
        const auto source = static_cast<AVPixelFormat>(f->format);
        if (scale == nullptr || scaleFormat != source || scaleWidth != f->width ||
            scaleHeight != f->height) {
            scale.reset(ffmpeg().sws_getContext(f->width, f->height, source, width, height,
                                                AV_PIX_FMT_RGBA, SWS_BICUBIC | SWS_FULL_CHR_H_INT,
                                                nullptr, nullptr, nullptr));
            if (scale == nullptr) {
                message = "the frame's pixels cannot be converted";
                return -1;
            }
            scaleFormat = source;
            scaleWidth = f->width;
            scaleHeight = f->height;
            // Full-range video (JPEG levels) must not be stretched again.
            const int* coefficients = ffmpeg().sws_getCoefficients(SWS_CS_DEFAULT);
            // Only the source range is changed to full; the target range and the picture controls
            // go back as they were read.
            const int fullRange = f->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
            int* inv = nullptr;
            int* table = nullptr;
            int srcRange = 0;
            int dstRange = 0;
            int brightness = 0;
            int contrast = 0;
            int saturation = 0;
            if (ffmpeg().sws_getColorspaceDetails(scale.get(), &inv, &srcRange, &table, &dstRange,
                                                  &brightness, &contrast, &saturation) >= 0 &&
                fullRange != 0) {
                ffmpeg().sws_setColorspaceDetails(scale.get(), coefficients, 1, coefficients,
                                                  dstRange, brightness, contrast, saturation);
            }
        }
        // A frame that already has the right size is reused, so playing into the same MovieFrame
        // does not allocate for each picture.
        if (out.width != width || out.height != height) {
            if (!out.resize(width, height)) {
                message = "not enough memory for the frame";
                return -1;
            }
        }
        uint8_t* target[1] = {out.rgba.data()};
        const int targetStride[1] = {width * 4};
        ffmpeg().sws_scale(scale.get(), f->data, f->linesize, 0, f->height, target, targetStride);
        return 0;
    }
};

MovieReader::MovieReader(std::unique_ptr<State> state) : state_(std::move(state)) {}

// Defined here because the unique_ptr needs the complete State to delete it.
MovieReader::~MovieReader() = default;

// Opens the file, picks the video stream, starts its decoder and decodes one frame. A failure at
// any step returns null with the reason in message, and the State's destructor cleans up.
std::unique_ptr<MovieReader> MovieReader::open(const char* path, std::string* message) {
    if (path == nullptr || path[0] == '\0') {
        setMessage(message, "no file name");
        return nullptr;
    }
    if (std::string why; !libraryReady(&why)) {
        setMessage(message, why);
        return nullptr;
    }
    // The demuxer would open a FIFO and wait for a writer for ever.
    if (const int notRegular = checkRegularFile(path); notRegular == ENODEV) {
        setMessage(message, std::string(path) + ": not a movie: " + fileErrorReason(notRegular));
        return nullptr;
    }
    auto state = std::make_unique<State>();
    int rc = ffmpeg().avformat_open_input(&state->format, path, nullptr, nullptr);
    if (rc < 0) {
        setMessage(message, std::string(path) + ": not a movie: " + errorText(rc));
        return nullptr;
    }
    rc = ffmpeg().avformat_find_stream_info(state->format, nullptr);
    if (rc < 0) {
        setMessage(message, std::string(path) + ": not a movie: " + errorText(rc));
        return nullptr;
    }
    const AVCodec* decoder = nullptr;
    // Returns the index of the stream it prefers and also sets its decoder; a stream without a
    // usable decoder counts as no video.
    rc = ffmpeg().av_find_best_stream(state->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (rc < 0 || decoder == nullptr) {
        setMessage(message, std::string(path) + ": the movie has no video it can show");
        return nullptr;
    }
    state->streamIndex = rc;
    AVStream* stream = state->format->streams[rc];
    // Only the video stream is read.
    for (unsigned i = 0; i < state->format->nb_streams; ++i) {
        if (static_cast<int>(i) != state->streamIndex)
            state->format->streams[i]->discard = AVDISCARD_ALL;
    }
    state->codec.reset(ffmpeg().avcodec_alloc_context3(decoder));
    state->packet.reset(ffmpeg().av_packet_alloc());
    if (state->codec == nullptr || state->packet == nullptr) {
        setMessage(message, "not enough memory for the movie");
        return nullptr;
    }
    rc = ffmpeg().avcodec_parameters_to_context(state->codec.get(), stream->codecpar);
    if (rc >= 0) {
        // Zero leaves the number of decoding threads to FFmpeg.
        state->codec->thread_count = 0;
        rc = ffmpeg().avcodec_open2(state->codec.get(), decoder, nullptr);
    }
    if (rc < 0) {
        setMessage(message, std::string(path) + ": the video cannot be decoded: " + errorText(rc));
        return nullptr;
    }
    state->timeBase = stream->time_base;
    // frameAt and timeScale divide by these numbers, so a zero or negative part is replaced by
    // whole seconds.
    if (state->timeBase.num < 1 || state->timeBase.den < 1) state->timeBase = AVRational{1, 1};
    state->width = stream->codecpar->width;
    state->height = stream->codecpar->height;
    if (!sizeAllowed(state->width, state->height)) {
        setMessage(message, std::string(path) + ": the video has no usable frame size");
        return nullptr;
    }
    const AVPixFmtDescriptor* desc =
        ffmpeg().av_pix_fmt_desc_get(static_cast<AVPixelFormat>(stream->codecpar->format));
    // Goes by the pixel format the stream declares; an unknown format has no descriptor and counts
    // as opaque.
    state->alpha = desc != nullptr && (desc->flags & AV_PIX_FMT_FLAG_ALPHA) != 0;
    // The average rate is preferred, the stream's base rate comes next, and with neither the rate
    // stays 0.
    if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0)
        state->frameRate = av_q2d(stream->avg_frame_rate);
    else if (stream->r_frame_rate.num > 0 && stream->r_frame_rate.den > 0)
        state->frameRate = av_q2d(stream->r_frame_rate);

    // The first frame fixes media time 0 and proves the video decodes.
    state->forward(std::numeric_limits<int64_t>::min());
    if (state->held == nullptr) {
        setMessage(message, std::string(path) + ": no frame of the video can be decoded");
        return nullptr;
    }
    state->origin = state->heldTs;
    // The stream's own length is used first, then the container's, which counts in microseconds;
    // otherwise it stays 0. A stream that starts after the first frame's stamp gets the gap added:
    // at 1/600, 6000 units are 10 s, and a start 60 units after the origin makes 10.1 s.
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
        state->duration = static_cast<double>(stream->duration) * av_q2d(state->timeBase);
        if (stream->start_time != AV_NOPTS_VALUE && stream->start_time > state->origin)
            state->duration +=
                static_cast<double>(stream->start_time - state->origin) * av_q2d(state->timeBase);
    } else if (state->format->duration != AV_NOPTS_VALUE && state->format->duration > 0) {
        state->duration = static_cast<double>(state->format->duration) / AV_TIME_BASE;
    }
    state->message.clear();
    return std::unique_ptr<MovieReader>(new MovieReader(std::move(state)));
}

int MovieReader::width() const {
    return state_->width;
}

int MovieReader::height() const {
    return state_->height;
}

double MovieReader::duration() const {
    return state_->duration;
}

// Units per second, rounded when a unit is not one over a whole number: 1/600 gives 600,
// 1001/30000 gives 30.
int MovieReader::timeScale() const {
    const AVRational tb = state_->timeBase;
    return tb.num == 1 ? tb.den
                       : static_cast<int>(std::lround(static_cast<double>(tb.den) / tb.num));
}

double MovieReader::frameRate() const {
    return state_->frameRate;
}

bool MovieReader::hasAlpha() const {
    return state_->alpha;
}

// Shows the frame that covers the given time. Times before the start give the first frame and
// times past the end the last one that decodes; infinities and NaN count as 0.
int MovieReader::frameAt(double seconds, MovieFrame& frame) {
    State& s = *state_;
    if (!std::isfinite(seconds)) seconds = 0.0;
    // Media time in stream units; the small allowance keeps 0.1 s at 10 frames per second from
    // landing a hair before frame 1. Clamped far inside the 64-bit range.
    const double units = seconds * s.timeBase.den / s.timeBase.num;
    const double clamped = std::max(-4.0e18, std::min(4.0e18, std::floor(units + 1e-6)));
    // At 1/600 with an origin of 20, 0.25 s is 150 units and the target 170.
    const int64_t target = s.origin + static_cast<int64_t>(clamped);
    // The held frame lasts until the next one starts. That is known only when ahead is filled, or
    // when the decoder has ended and the held frame is the last.
    const bool onShow = s.held != nullptr && target >= s.heldTs &&
                        (s.ahead != nullptr ? target < s.aheadTs : s.ended);
    if (!onShow) {
        // Decoding on is cheaper than seeking for targets a few seconds ahead.
        const int64_t window =
            static_cast<int64_t>(4.0 * s.timeBase.den / std::max(1, s.timeBase.num));
        // Going back always needs a seek, as the decoder only runs forward. At 1/600 the window is
        // 2400 units, so a target 600 units on is decoded to and one 6000 units on is sought.
        if (s.held != nullptr && target > s.heldTs && target - s.heldTs <= window) {
            s.forward(target);
        } else {
            s.seek(target);
            s.forward(target);
            // A seek that landed past the target starts again from the beginning.
            if (s.held != nullptr && s.heldTs > target && target > s.origin) {
                s.seek(s.origin);
                s.forward(target);
            }
        }
    }
    if (s.held == nullptr) {
        if (s.message.empty()) s.message = "no frame could be decoded";
        return -1;
    }
    // Runs on every call, even when the same frame stays on show, because the caller may pass a
    // different MovieFrame.
    return s.convert(frame);
}

// The start of the held frame, not the time asked for: at 10 frames per second, frameAt(0.15)
// leaves 0.1 here.
double MovieReader::lastFrameTime() const {
    const State& s = *state_;
    if (s.held == nullptr) return 0.0;
    return static_cast<double>(s.heldTs - s.origin) * av_q2d(s.timeBase);
}

const std::string& MovieReader::message() const {
    return state_->message;
}

}  // namespace plat
