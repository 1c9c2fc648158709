/*
 * Tests movie writing and reading against the ffmpeg and ffprobe commands instead of against each
 * other, so a mistake shared by writer and reader would still show. Written movies hold pictures
 * that encode pixel position and frame number; movies for the reader are made by ffmpeg with the
 * frame number painted into the colours. A writer goes through create, beginVideo, writeFrame and
 * finish, where the calls after create answer 0 or -1 and leave a message on failure. Files are
 * made in the temporary folder of the base fixture.
 */
#include "platform/movie/movie.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/movie_tools.h"
#include "tests/support/test_files.h"

namespace movie_test {

using plat::MovieCodec;
using plat::MovieContainer;
using plat::MovieFrame;
using plat::MovieReader;
using plat::MovieVideoSettings;
using plat::MovieWriter;

// A frame whose pixels tell their position and the frame number apart.
MovieFrame patternFrame(int w, int h, int n, bool alpha = false) {
    MovieFrame f;
    // EXPECT and not ASSERT, because a function that returns a value cannot use googletest's fatal
    // checks.
    EXPECT_TRUE(f.resize(w, h));
    for (int y = 0; y < h; ++y) {
        uint8_t* p = f.row(y);
        for (int x = 0; x < w; ++x, p += 4) {
            // Red runs from 0 at the left edge to 255 at the right: for w = 320, x = 100 gives
            // 25500 / 319 = 79. The max keeps a frame one pixel wide from dividing by zero.
            p[0] = static_cast<uint8_t>((x * 255) / std::max(1, w - 1));
            p[1] = static_cast<uint8_t>((y * 255) / std::max(1, h - 1));
            // Blue carries the frame number in steps of 20 and wraps at a byte: frame 12 gives
            // 240, frame 13 gives 260 - 256 = 4. The ten frames whose colours are compared below
            // stay under that.
            p[2] = static_cast<uint8_t>(n * 20);
            // Alpha repeats every four columns as 255, 195, 135, 75. It never reaches 0, so no
            // pixel is fully transparent.
            p[3] = alpha ? static_cast<uint8_t>(255 - (x % 4) * 60) : 255;
        }
    }
    return f;
}

// Answers the largest difference of any one channel. Bytes differ by 255 at most, so the 1000 for
// unequal sizes fails every tolerance.
int maxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, bool withAlpha) {
    if (a.size() != b.size()) return 1000;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // Every fourth byte is alpha, which is left out where the movie does not carry it.
        if (!withAlpha && i % 4 == 3) continue;
        worst = std::max(worst, std::abs(a[i] - b[i]));
    }
    return worst;
}

class MovieTest : public ff_test::TempFolderTest {
  protected:
    void SetUp() override {
        // A fatal failure in the base class only leaves that function; the wrapper makes this
        // SetUp stop as well instead of going on without a folder.
        ASSERT_NO_FATAL_FAILURE(TempFolderTest::SetUp());
        ASSERT_TRUE(ff_test::haveFfmpegTools())
            << "ffmpeg or ffprobe is missing: tools/deps.sh installs them";
    }

    // Writes n pattern frames; the writer's message when something failed.
    std::string write(const std::string& file, MovieContainer container,
                      const MovieVideoSettings& settings, int n) {
        std::string message;
        // When create fails there is no writer to ask, so its message comes through the argument;
        // after that the writer itself holds the message.
        auto writer = MovieWriter::create(file.c_str(), container, &message);
        if (writer == nullptr) return message;
        if (writer->beginVideo(settings) != 0) return writer->message();
        for (int i = 0; i < n; ++i) {
            if (writer->writeFrame(
                    patternFrame(settings.width, settings.height, i, settings.alpha)) != 0)
                return writer->message();
        }
        // finish can fail even though every frame was accepted, so its result counts as well.
        if (writer->finish() != 0) return writer->message();
        return "";
    }

    // Makes a movie with the ffmpeg tool: frame N shows red (N % 20) * 12, green (N / 20) * 24.
    std::string makeNumbered(const std::string& name, const std::string& encoder, double seconds,
                             int fps, const std::string& pixelFormat) {
        // Frame 47, for example, has red (47 % 20) * 12 = 84 and green (47 / 20) * 24 = 48, so the
        // two channels together name the frame. Blue and alpha are the same in all frames. The
        // command's output is thrown away; only its exit status tells of a failure.
        const std::string file = path(name);
        int status = 0;
        ff_test::runCommand(
            "ffmpeg -nostdin -v error -y -f lavfi -i color=c=black:s=64x48:r=" +
                std::to_string(fps) + ":d=" + std::to_string(seconds) +
                " -vf \"format=rgba,geq=r='mod(N\\,20)*12':g='floor(N/20)*24':b='128':a='200'\" " +
                encoder + " -pix_fmt " + pixelFormat + " " + ff_test::quoted(file) +
                " >/dev/null 2>&1",
            &status);
        EXPECT_EQ(status, 0) << name;
        return file;
    }
};

// Every container and codec: ffprobe sees one stream of the frames at the rate, ffmpeg decodes
// it without a word, and the first frame comes back as written (exactly where lossless).
TEST_F(MovieTest, WrittenMoviesPassTheOutsideTools) {
    struct Case {
        const char* file;
        MovieContainer container;
        MovieCodec codec;
        // Decides both whether alpha is written and whether it is compared afterwards.
        bool alpha;
        const char* codecName;
        // Largest difference allowed per channel: 0 for the lossless codecs, 24 for the two lossy
        // ones.
        int tolerance;
    } cases[] = {
        {"raw.avi", MovieContainer::avi, MovieCodec::uncompressed, false, "rawvideo", 0},
        {"raw32.avi", MovieContainer::avi, MovieCodec::uncompressed, true, "rawvideo", 0},
        {"mjpeg.avi", MovieContainer::avi, MovieCodec::motionJpeg, false, "mjpeg", 24},
        {"mpeg4.avi", MovieContainer::avi, MovieCodec::mpeg4, false, "mpeg4", 24},
        {"png.avi", MovieContainer::avi, MovieCodec::png, true, "png", 0},
        {"raw.mov", MovieContainer::quickTime, MovieCodec::uncompressed, false, "rawvideo", 0},
        {"png.mov", MovieContainer::quickTime, MovieCodec::png, true, "png", 0},
        {"mpeg4.mov", MovieContainer::quickTime, MovieCodec::mpeg4, false, "mpeg4", 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        MovieVideoSettings s;
        s.width = 320;
        s.height = 240;
        // The rate is a fraction: 25000 / 1000 is 25 frames per second, which ffprobe reports
        // reduced as 25/1.
        s.rate = 25000;
        s.scale = 1000;
        s.codec = c.codec;
        s.alpha = c.alpha;
        s.quality = 9000;
        const std::string file = path(c.file);
        ASSERT_EQ(write(file, c.container, s, 10), "");
        auto probe =
            ff_test::probeVideo(file, "codec_name,width,height,r_frame_rate,nb_read_frames");
        EXPECT_EQ(probe["streams"], "1");
        EXPECT_EQ(probe["nb_read_frames"], "10");
        EXPECT_EQ(probe["r_frame_rate"], "25/1");
        EXPECT_EQ(probe["codec_name"], c.codecName);
        EXPECT_EQ(probe["width"], "320");
        EXPECT_EQ(probe["height"], "240");
        std::string errors;
        // The tool's decoder yields frame 0 and frame 9, one after the other in one buffer, four
        // bytes a pixel.
        const auto decoded = ff_test::decodeFirstAndLast(file, 9, errors);
        EXPECT_EQ(errors, "");
        const size_t frameBytes = 320 * 240 * 4;
        // Fatal, because the iterators below reach up to 2 * 307200 = 614400 bytes and must not
        // run past a shorter buffer.
        ASSERT_EQ(decoded.size(), 2 * frameBytes);
        for (int n : {0, 9}) {
            // Frame 0 begins at the start of the buffer, and frame 9 begins frameBytes later.
            const auto from =
                decoded.begin() + static_cast<std::ptrdiff_t>(n == 0 ? 0 : frameBytes);
            const std::vector<uint8_t> one(from, from + static_cast<std::ptrdiff_t>(frameBytes));
            EXPECT_LE(maxDifference(one, patternFrame(320, 240, n, c.alpha).rgba, c.alpha),
                      c.tolerance)
                << "frame " << n;
        }
    }
}

// Bad sizes and rates are refused before anything is written, a frame of another size stops the
// writer, and every later call fails with the first message.
TEST_F(MovieTest, WriterRefusesCleanly) {
    struct Case {
        int w;
        int h;
        int rate;
        MovieCodec codec;
    } refused[] = {
        {0, 240, 25, MovieCodec::uncompressed},
        {320, -5, 25, MovieCodec::uncompressed},
        {plat::kMovieMaxSide + 1, 16, 25, MovieCodec::uncompressed},
        {320, 240, 0, MovieCodec::uncompressed},
        {321, 240, 25, MovieCodec::mpeg4},
    };
    // Each case differs from a usable setting in one point. The last has an odd width with MPEG-4,
    // whose colour planes are half as wide as the picture.
    for (const Case& c : refused) {
        // A new writer for each case, because a refusal stays with the writer that gave it.
        auto writer = MovieWriter::create(path("r.avi").c_str(), MovieContainer::avi);
        ASSERT_NE(writer, nullptr);
        MovieVideoSettings s;
        s.width = c.w;
        s.height = c.h;
        s.rate = c.rate;
        s.codec = c.codec;
        EXPECT_EQ(writer->beginVideo(s), -1) << c.w << " x " << c.h;
        EXPECT_FALSE(writer->message().empty());
        // The frame itself is sound; it is refused because beginVideo failed before it.
        EXPECT_EQ(writer->writeFrame(patternFrame(16, 16, 0)), -1);
    }

    auto writer = MovieWriter::create(path("size.avi").c_str(), MovieContainer::avi);
    MovieVideoSettings s;
    s.width = 32;
    s.height = 16;
    ASSERT_EQ(writer->beginVideo(s), 0);
    // A second beginVideo is an error too, so the steps below start again with a new writer.
    EXPECT_EQ(writer->beginVideo(s), -1);
    writer = MovieWriter::create(path("size.avi").c_str(), MovieContainer::avi);
    ASSERT_EQ(writer->beginVideo(s), 0);
    EXPECT_EQ(writer->writeFrame(patternFrame(32, 16, 0)), 0);
    // 16 x 32 has as many pixels as 32 x 16, so comparing byte counts would not notice; width and
    // height have to be checked.
    EXPECT_EQ(writer->writeFrame(patternFrame(16, 32, 1)), -1);
    const std::string first = writer->message();
    EXPECT_NE(first.find("16 x 32"), std::string::npos) << first;
    // Even a frame of the right size is refused now, and finish fails as well.
    EXPECT_EQ(writer->writeFrame(patternFrame(32, 16, 2)), -1);
    EXPECT_EQ(writer->finish(), -1);
    // The later refusals must not overwrite the message that names the real cause.
    EXPECT_EQ(writer->message(), first);
    // Only the frame before the fault counts; neither refused frame does.
    EXPECT_EQ(writer->framesWritten(), 1);
    // What was written before the fault stays a readable movie.
    EXPECT_EQ(ff_test::probeVideo(path("size.avi"), "nb_read_frames")["nb_read_frames"], "1");

    std::string message;
    // The folder does not exist and is not made on the way. The null result comes with a message
    // in the argument.
    EXPECT_EQ(
        MovieWriter::create(path("no/such/folder/x.avi").c_str(), MovieContainer::avi, &message),
        nullptr);
    EXPECT_NE(message.find("cannot be created"), std::string::npos) << message;
}

// A write that fails (as on a full disk) is reported, not passed over.
TEST_F(MovieTest, FailedWritesAreReported) {
    auto writer = MovieWriter::create(path("full.avi").c_str(), MovieContainer::avi);
    ASSERT_NE(writer, nullptr);
    MovieVideoSettings s;
    s.width = 320;
    s.height = 240;
    ASSERT_EQ(writer->beginVideo(s), 0);
    int rc = 0;
    {
        // File size is held to 1 MiB, 1048576 bytes, within this block only; the limit ends with
        // the scope, before the results are checked.
        ff_test::ScopedFileSizeLimit limit(1 << 20);
        for (int i = 0; i < 20 && rc == 0; ++i)
            rc = writer->writeFrame(patternFrame(320, 240, i));
        // Writes may all seem to succeed when data is held back until the end, so then finish has
        // to report the failure.
        if (rc == 0) rc = writer->finish();
    }
    EXPECT_EQ(rc, -1);
    EXPECT_FALSE(writer->message().empty());
}

// The start-up probe: FFmpeg's libraries are installed here, so movie output is offered, and a
// QuickTime movie is indeed written.
class MovieProbeTest : public ff_test::TempFolderTest {};

// Uses its own fixture instead of MovieTest, so it does not ask for the ffmpeg and ffprobe
// commands.
TEST_F(MovieProbeTest, MovieOutputIsOfferedWhereMoviesCanBeWritten) {
    ASSERT_TRUE(plat::movieOutputAvailable());
    std::string message;
    auto writer =
        MovieWriter::create(path("probe.mov").c_str(), MovieContainer::quickTime, &message);
    // Offering output is not enough: from here a one-frame movie goes through every step of the
    // writer.
    ASSERT_NE(writer, nullptr) << message;
    MovieVideoSettings s;
    s.width = 16;
    s.height = 16;
    ASSERT_EQ(writer->beginVideo(s), 0) << writer->message();
    EXPECT_EQ(writer->writeFrame(patternFrame(16, 16, 0)), 0) << writer->message();
    EXPECT_EQ(writer->finish(), 0) << writer->message();
    EXPECT_EQ(writer->framesWritten(), 1);
}

// Past 1 GB the AVI goes on in OpenDML "AVIX" lists, each RIFF size within 32 bits and the
// chain covering the whole file; every frame stays readable.
TEST_F(MovieTest, LargeAviContinuesInOpenDmlLists) {
    // Free space is the number of blocks times their size, multiplied as double so the product
    // cannot overflow. Too little space, or no answer about it, skips the test instead of failing
    // it.
    struct statvfs fs {};
    if (statvfs(dir_.c_str(), &fs) != 0 ||
        static_cast<double>(fs.f_bavail) * static_cast<double>(fs.f_frsize) < 4.0e9)
        GTEST_SKIP() << "less than 4 GB free for a 1.2 GB movie";
    MovieVideoSettings s;
    // At three bytes a pixel a frame takes 4096 * 4096 * 3 = 50331648 bytes, and 24 of them
    // 1207959552, just over the size asserted below.
    s.width = 4096;
    s.height = 4096;
    const std::string file = path("large.avi");
    std::string message;
    auto writer = MovieWriter::create(file.c_str(), MovieContainer::avi, &message);
    ASSERT_NE(writer, nullptr) << message;
    ASSERT_EQ(writer->beginVideo(s), 0);
    // One frame is built and written 24 times, since only the file's structure and the frame count
    // are checked.
    const MovieFrame frame = patternFrame(4096, 4096, 3);
    for (int i = 0; i < 24; ++i)
        ASSERT_EQ(writer->writeFrame(frame), 0) << writer->message();
    ASSERT_EQ(writer->finish(), 0) << writer->message();

    // Opened at its end, so the first tellg gives the file's size.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    const uint64_t fileSize = static_cast<uint64_t>(in.tellg());
    ASSERT_GT(fileSize, 1200000000u);
    uint64_t at = 0;
    std::vector<std::string> kinds;
    // Walks the chain of top-level RIFF chunks. Each starts with 12 bytes: the tag, a 32-bit size
    // and the list's kind. The condition stops before a header that would reach past the end of
    // the file.
    while (at + 12 <= fileSize) {
        char head[12];
        in.seekg(static_cast<std::streamoff>(at));
        in.read(head, 12);
        ASSERT_EQ(std::string(head, 4), "RIFF") << "at " << at;
        uint32_t size = 0;
        // RIFF stores sizes with the low byte first, so the plain copy is right on a little-endian
        // machine.
        std::memcpy(&size, head + 4, 4);
        // The bound is 2 GiB, so the size stays positive even for a program that reads it as
        // signed.
        EXPECT_LT(size, 0x80000000u);
        kinds.emplace_back(head + 8, 4);
        // The size leaves out the 8 bytes of tag and size, and an odd chunk is followed by a pad
        // byte: size 101 moves on by 8 + 101 + 1 = 110.
        at += 8 + size + (size & 1);
    }
    // Ending exactly at the file's end shows that no bytes lie outside the chain.
    EXPECT_EQ(at, fileSize);
    ASSERT_GE(kinds.size(), 2u);
    EXPECT_EQ(kinds[0], "AVI ");
    EXPECT_EQ(kinds[1], "AVIX");
    // Packets are counted without being decoded, which spares the work of decoding 24 large
    // frames. The expected text keeps the newline of ffprobe's output.
    EXPECT_EQ(ff_test::runCommand("ffprobe -v error -count_packets -select_streams v:0 "
                                  "-show_entries stream=nb_read_packets -of csv=p=0 " +
                                  ff_test::quoted(file) + " 2>&1"),
              "24\n");
}

// The frame on show at a media time is the last one starting at or before it, in order and out
// of order, across key frames, with B-frames reordered, and held at both ends.
TEST_F(MovieTest, FramesByMediaTime) {
    struct Movie {
        const char* name;
        // The option -g sets the distance between key frames and -bf how many B-frames may stand
        // in a row. With B-frames the stored order differs from the order on show, so the reader
        // has to put frames back in sequence.
        const char* encoder;
        const char* pixelFormat;
        int tolerance;
        bool alpha;
    } movies[] = {
        {"h264.mp4", "-c:v libx264 -crf 4 -g 25 -bf 3", "yuv420p", 6, false},
        {"png.mov", "-c:v png -g 25", "rgba", 0, true},
        {"mjpeg.avi", "-c:v mjpeg -q:v 2", "yuvj444p", 6, false},
        {"mpeg4.mp4", "-c:v mpeg4 -q:v 2 -g 12 -bf 2", "yuv420p", 8, false},
    };
    // (time, expected frame); 10 frames per second over 6 seconds.
    const std::pair<double, int> times[] = {
        {0.0, 0},   {0.05, 0}, {0.1, 1},   {0.199, 1}, {0.35, 3},  {1.0, 10},
        {1.05, 10}, {4.7, 47}, {4.75, 47}, {0.25, 2},  {5.99, 59}, {9.0, 59},
        {-1.0, 0},  {3.3, 33}, {3.2, 32},  {2.6, 26},  {5.4, 54},  {0.0, 0},
    };
    for (const Movie& m : movies) {
        SCOPED_TRACE(m.name);
        const std::string file = makeNumbered(m.name, m.encoder, 6.0, 10, m.pixelFormat);
        std::string message;
        auto reader = MovieReader::open(file.c_str(), &message);
        ASSERT_NE(reader, nullptr) << message;
        EXPECT_EQ(reader->width(), 64);
        EXPECT_EQ(reader->height(), 48);
        // 60 frames at 10 per second last 6 seconds; the margin allows a container to be off by
        // about one frame.
        EXPECT_NEAR(reader->duration(), 6.0, 0.11);
        EXPECT_NEAR(reader->frameRate(), 10.0, 1e-6);
        EXPECT_GT(reader->timeScale(), 0);
        EXPECT_EQ(reader->hasAlpha(), m.alpha);
        MovieFrame frame;
        // One reader answers all times in turn, so each request starts from where the last one
        // left it. Going from 4.75 to 0.25 has to jump back across key frames. 0.35 lies within
        // frame 3, on show from 0.3 to 0.4, while 9.0 is past the end and holds frame 59.
        for (const auto& [t, n] : times) {
            ASSERT_EQ(reader->frameAt(t, frame), 0) << t << ": " << reader->message();
            ASSERT_EQ(frame.width, 64);
            // The pixel at column 30 of row 20; each frame is a single colour, so one pixel stands
            // for all.
            const uint8_t* p = frame.row(20) + 30 * 4;
            // Neighbouring frames differ by 12 in red within a group of 20, more than the widest
            // tolerance of 8, and green tells the groups apart.
            EXPECT_NEAR(p[0], (n % 20) * 12, m.tolerance) << "time " << t;
            EXPECT_NEAR(p[1], (n / 20) * 24, m.tolerance) << "time " << t;
            // This is the start of the frame on show and not the time asked for: 0.35 answers 0.3.
            EXPECT_NEAR(reader->lastFrameTime(), n * 0.1, 1e-6) << "time " << t;
            // The generated pictures have alpha 200; formats without alpha must come back opaque.
            EXPECT_EQ(p[3], m.alpha ? 200 : 255);
        }
    }
}

TEST_F(MovieTest, ReaderRefusesWhatIsNoVideo) {
    put(path("text.avi"), "this is no movie at all\n");
    put(path("empty.mov"), "");
    int status = 0;
    // A proper media file with sound only: it can be opened as media but has no picture to show.
    ff_test::runCommand("ffmpeg -nostdin -v error -f lavfi -i sine=d=1 " +
                            ff_test::quoted(path("sound.wav")) + " >/dev/null 2>&1",
                        &status);
    // Covers unreadable content, an empty file, a file that does not exist and a file without
    // video; each must also give a reason.
    for (const char* name : {"text.avi", "empty.mov", "missing.mp4", "sound.wav"}) {
        std::string message;
        EXPECT_EQ(MovieReader::open(path(name).c_str(), &message), nullptr) << name;
        EXPECT_FALSE(message.empty()) << name;
    }
    // The message argument may be null, and the failure is then told by the null result alone.
    EXPECT_EQ(MovieReader::open("", nullptr), nullptr);
}

}  // namespace movie_test
