#include "render/images/avi_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/images/image_file_io.h"
#include "render/images/raster_image.h"
#include "tests/support/movie_tools.h"
#include "tests/support/test_files.h"

namespace avi_writer_test {

// A rendering-like frame: gradients that tell rows and columns apart, the frame number in blue,
// and components outside 0 .. 1 that must clamp rather than wrap.
RasterImage* makeFrame(int w, int h, int n) {
    auto* image = new RasterImage(w, h, RasterImage::kFloat);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float px[4] = {static_cast<float>(x) / static_cast<float>(w - 1),
                                 static_cast<float>(y) / static_cast<float>(h - 1) * 1.4f - 0.2f,
                                 static_cast<float>(n) * 0.1f, 1.0f};
            image->setPixel(x, y, px);
        }
    }
    return image;
}

// A compression dialog that answers as told, choosing the codec when it accepts.
class ScriptedDialog : public AviCompressionDialog {
  public:
    ScriptedDialog(bool accept, plat::MovieCodec codec) : accept_(accept), codec_(codec) {}
    bool editOptions(void*, AviCompressOptions& options) override {
        if (accept_) options.codec = codec_;
        return accept_;
    }

  private:
    bool accept_;
    plat::MovieCodec codec_;
};

class AviWriterTest : public ff_test::TempFolderTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempFolderTest::SetUp());
        ASSERT_TRUE(ff_test::haveFfmpegTools())
            << "ffmpeg or ffprobe is missing: tools/deps.sh installs them";
    }
    void TearDown() override {
        setAviCompressionDialog(nullptr);
        TempFolderTest::TearDown();
    }

    std::unique_ptr<RasterImage> frame(int w, int h, int n) {
        return std::unique_ptr<RasterImage>(makeFrame(w, h, n));
    }
};

// Ten 320 x 240 frames at 25 frames per second, as the render driver writes them (period 1000,
// rate fps x 1000): one stream of ten frames at 25/1 that decodes silently, and frame 0 is the
// picture the PNG saver writes of the same image.
TEST_F(AviWriterTest, RenderedFramesReadBackAsTheyWereRendered) {
    struct Case {
        const char* name;
        AviCompressOptions options;
        const char* codec;
        int tolerance;
    } cases[] = {
        {"raw.avi", {}, "rawvideo", 0},
        {"mjpeg.avi", {plat::MovieCodec::motionJpeg, 0, 9000, 0}, "mjpeg", 20},
        {"mpeg4.avi", {plat::MovieCodec::mpeg4, 5, 9000, 0}, "mpeg4", 20},
    };
    const auto first = frame(320, 240, 0);
    const std::string png = path("frame0.png");
    ASSERT_EQ(saveImageFile(*first, png.c_str(), false), 0);
    const std::vector<uint8_t> picture = ff_test::decodeFrameRgba(png, 0);
    ASSERT_EQ(picture.size(), 320u * 240u * 4u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path(c.name);
        AviWriter* writer = aviOpen(file.c_str(), 1000, nullptr);
        ASSERT_NE(writer, nullptr);
        ASSERT_EQ(aviSetCompression(writer, first.get(), &c.options, 25000, false, nullptr),
                  kAviOk);
        for (int n = 0; n < 10; ++n)
            ASSERT_EQ(aviAddFrame(writer, frame(320, 240, n).get()), kAviOk) << n;
        ASSERT_EQ(aviClose(writer), kAviOk);

        auto probe =
            ff_test::probeVideo(file, "codec_name,width,height,r_frame_rate,nb_read_frames");
        EXPECT_EQ(probe["streams"], "1");
        EXPECT_EQ(probe["nb_read_frames"], "10");
        EXPECT_EQ(probe["r_frame_rate"], "25/1");
        EXPECT_EQ(probe["codec_name"], c.codec);
        EXPECT_EQ(probe["width"], "320");
        EXPECT_EQ(probe["height"], "240");
        EXPECT_EQ(ff_test::decodeErrors(file), "");
        const std::vector<uint8_t> decoded = ff_test::decodeFrameRgba(file, 0);
        ASSERT_EQ(decoded.size(), picture.size());
        int worst = 0;
        for (size_t i = 0; i < decoded.size(); ++i)
            worst = std::max(worst, std::abs(decoded[i] - picture[i]));
        EXPECT_LE(worst, c.tolerance);
    }
}

// A picture read from a file becomes a movie frame the right way up, as does the same picture
// turned over in memory.
TEST_F(AviWriterTest, LoadedPicturesBecomeFramesTheRightWayUp) {
    RasterImage image;
    const std::string source = std::string(FF_TEST_DATA_DIR) + "/images/rgb24.bmp";
    ASSERT_EQ(image.load(source.c_str(), false), 0);
    const auto original = ff_test::decodeFrameRgba(source, 0);
    ASSERT_FALSE(original.empty());
    for (int turn = 0; turn < 2; ++turn) {
        SCOPED_TRACE(turn);
        if (turn == 1) {
            ASSERT_EQ(image.flipVertical(), 0);
        }
        const std::string file = path("loaded.avi");
        AviWriter* writer = aviOpen(file.c_str(), 1000, nullptr);
        ASSERT_NE(writer, nullptr);
        ASSERT_EQ(aviAddFrame(writer, &image), kAviOk);
        ASSERT_EQ(aviClose(writer), kAviOk);
        EXPECT_EQ(ff_test::decodeFrameRgba(file, 0), original);
    }
}

// Frames appended without a chosen compression make an uncompressed stream at 1000 / period
// frames per second, and the compression can no longer be chosen.
TEST_F(AviWriterTest, FramesWithoutCompressionUseThePeriod) {
    const std::string file = path("plain.avi");
    AviWriter* writer = aviOpen(file.c_str(), 100, nullptr);
    ASSERT_NE(writer, nullptr);
    const auto f = frame(64, 48, 1);
    for (int n = 0; n < 3; ++n)
        ASSERT_EQ(aviAddFrame(writer, f.get()), kAviOk);
    EXPECT_EQ(aviSetCompression(writer, f.get(), nullptr, 25000, false, nullptr),
              kAviErrCompressor);
    ASSERT_EQ(aviClose(writer), kAviOk);
    auto probe = ff_test::probeVideo(file, "codec_name,r_frame_rate,nb_read_frames");
    EXPECT_EQ(probe["r_frame_rate"], "10/1");
    EXPECT_EQ(probe["nb_read_frames"], "3");
    EXPECT_EQ(probe["codec_name"], "rawvideo");
}

TEST_F(AviWriterTest, RefusalsAndTheLatchedError) {
    const auto f = frame(64, 48, 0);
    EXPECT_EQ(aviAddFrame(nullptr, f.get()), kAviErrBadHandle);
    EXPECT_EQ(aviSetCompression(nullptr, f.get(), nullptr, 25, false, nullptr), kAviErrBadHandle);
    EXPECT_EQ(aviClose(nullptr), kAviErrBadHandle);
    EXPECT_EQ(aviOpen(path("no/folder/x.avi").c_str(), 1000, nullptr), nullptr);
    EXPECT_EQ(aviOpen(path("zero.avi").c_str(), 0, nullptr), nullptr);

    // No picture, or a frame of another size than the stream's: refused, the writer goes on.
    AviWriter* writer = aviOpen(path("sizes.avi").c_str(), 1000, nullptr);
    ASSERT_NE(writer, nullptr);
    RasterImage empty;
    EXPECT_EQ(aviAddFrame(writer, nullptr), kAviErrBadParam);
    EXPECT_EQ(aviAddFrame(writer, &empty), kAviErrBadParam);
    EXPECT_EQ(aviSetCompression(writer, &empty, nullptr, 25000, false, nullptr), kAviErrBadParam);
    RasterImage tooWide(plat::kMovieMaxSide + 1, 1, RasterImage::kByte);
    EXPECT_EQ(aviSetCompression(writer, &tooWide, nullptr, 25000, false, nullptr), kAviErrBadSize);
    EXPECT_EQ(aviSetCompression(writer, f.get(), nullptr, 25000, false, nullptr), kAviOk);
    EXPECT_EQ(aviSetCompression(writer, f.get(), nullptr, 25000, false, nullptr),
              kAviErrCompressor);
    EXPECT_EQ(aviAddFrame(writer, f.get()), kAviOk);
    EXPECT_EQ(aviAddFrame(writer, frame(48, 64, 1).get()), kAviErrBadSize);
    EXPECT_EQ(aviAddFrame(writer, f.get()), kAviOk);
    EXPECT_EQ(aviClose(writer), kAviOk);
    EXPECT_EQ(ff_test::probeVideo(path("sizes.avi"), "nb_read_frames")["nb_read_frames"], "2");

    // A cancelled dialog stops the writer: every later frame is refused unwritten.
    ScriptedDialog cancel(false, plat::MovieCodec::uncompressed);
    setAviCompressionDialog(&cancel);
    writer = aviOpen(path("cancel.avi").c_str(), 1000, nullptr);
    EXPECT_EQ(aviSetCompression(writer, f.get(), nullptr, 25000, true, nullptr), kAviErrUserAbort);
    EXPECT_EQ(aviAddFrame(writer, f.get()), kAviErrError);
    EXPECT_EQ(aviSetCompression(writer, f.get(), nullptr, 25000, false, nullptr), kAviErrError);
    EXPECT_NE(std::string(aviMessage(writer)), "");
    EXPECT_EQ(aviClose(writer), kAviOk);

    // The dialog's choice is the one written.
    ScriptedDialog choose(true, plat::MovieCodec::motionJpeg);
    setAviCompressionDialog(&choose);
    writer = aviOpen(path("chosen.avi").c_str(), 1000, nullptr);
    EXPECT_EQ(aviSetCompression(writer, f.get(), nullptr, 25000, true, nullptr), kAviOk);
    EXPECT_EQ(aviAddFrame(writer, f.get()), kAviOk);
    EXPECT_EQ(aviClose(writer), kAviOk);
    EXPECT_EQ(ff_test::probeVideo(path("chosen.avi"), "codec_name")["codec_name"], "mjpeg");
}

// A write that fails (as on a full disk) latches: later frames are refused, closing reports it.
TEST_F(AviWriterTest, FailedWriteIsReported) {
    AviWriter* writer = aviOpen(path("full.avi").c_str(), 1000, nullptr);
    ASSERT_NE(writer, nullptr);
    const auto f = frame(320, 240, 0);
    int32_t rc = kAviOk;
    int32_t closed = kAviOk;
    {
        ff_test::ScopedFileSizeLimit limit(1 << 20);
        for (int n = 0; n < 20 && rc == kAviOk; ++n)
            rc = aviAddFrame(writer, f.get());
        EXPECT_EQ(rc, kAviErrFileWrite);
        EXPECT_EQ(aviAddFrame(writer, f.get()), kAviErrError);
        closed = aviClose(writer);
    }
    EXPECT_EQ(closed, kAviErrFileWrite);
}

// The bytes of a movie frame: each component times 255, cut to a whole byte, with everything at
// or below 0 (and NaN) as 0 and everything at or above 1 as 255; components in R, G, B, A order.
// No codec or decoder stands between, so an off-by-one scale shows.
TEST(MovieFrameFill, ComponentsBecomeBytesByTheirScale) {
    struct Case {
        float value;
        uint8_t byte;
    };
    const Case cases[] = {
        {0.0f, 0},     {-0.5f, 0},  {std::nanf(""), 0}, {0.002f, 0},  {0.004f, 1},
        {0.25f, 63},   {0.5f, 127}, {0.502f, 128},      {0.75f, 191}, {0.996f, 253},
        {0.999f, 254}, {1.0f, 255}, {1.7f, 255},
    };
    const float background[4] = {0.9f, 0.9f, 0.9f, 1.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        RasterImage image(1, 1, RasterImage::kFloat);
        // The value in one colour channel at a time, the others at marks of their own, fully
        // covered: the background does not show.
        for (int channel = 0; channel < 3; ++channel) {
            float px[4] = {0.1f, 0.2f, 0.3f, 1.0f};
            px[channel] = c.value;
            image.setPixel(0, 0, px);
            plat::MovieFrame frame;
            fillMovieFrame(image, background, frame);
            ASSERT_EQ(frame.rgba.size(), 4u);
            const uint8_t marks[4] = {25, 51, 76, 255};
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(frame.rgba[k], k == channel ? c.byte : marks[k]) << channel << " " << k;
        }
    }
}

// A codec keeps no alpha: a pixel is its straight colour laid over the background by its
// coverage, as a still written without alpha is, and every frame byte of alpha is 255.
TEST(MovieFrameFill, CoverageBlendsIntoTheBackground) {
    struct Case {
        float pixel[4];
        float background[4];
        uint8_t rgb[3];
    };
    const Case cases[] = {
        // Uncovered: the background, whatever colour the pixel holds.
        {{1.0f, 0.0f, 0.0f, 0.0f}, {0.9f, 0.9f, 0.9f, 1.0f}, {229, 229, 229}},
        // Half covered: halfway between.
        {{1.0f, 0.0f, 0.2f, 0.5f}, {0.0f, 0.5f, 1.0f, 1.0f}, {127, 63, 153}},
        {{0.2f, 0.4f, 0.6f, 0.25f}, {0.8f, 0.8f, 0.8f, 1.0f}, {165, 178, 191}},
        // Coverage outside 0..1 counts as its nearest end.
        {{0.2f, 0.4f, 0.6f, 1.5f}, {0.8f, 0.8f, 0.8f, 1.0f}, {51, 102, 153}},
        {{0.2f, 0.4f, 0.6f, -1.0f}, {0.8f, 0.8f, 0.8f, 1.0f}, {204, 204, 204}},
        {{0.2f, 0.4f, 0.6f, std::nanf("")}, {0.8f, 0.8f, 0.8f, 1.0f}, {204, 204, 204}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixel[3]);
        RasterImage image(1, 1, RasterImage::kFloat);
        image.setPixel(0, 0, c.pixel);
        plat::MovieFrame frame;
        fillMovieFrame(image, c.background, frame);
        ASSERT_EQ(frame.rgba.size(), 4u);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(frame.rgba[k], c.rgb[k], 1) << k;
        EXPECT_EQ(frame.rgba[3], 255);
    }
}

}  // namespace avi_writer_test
