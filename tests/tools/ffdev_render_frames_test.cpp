// "ffdev render-frames" run as a program on the animated title: a movie that ffprobe and ffmpeg
// accept, pictures that do not depend on the range or the thread count, a clean stop on Ctrl+C
// and refusals that say why.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "render/images/image_file_io.h"
#include "render/images/raster_image.h"
#include "tests/support/movie_tools.h"
#include "tests/tools/ffdev_command.h"

namespace ffdev_render_frames_test {

const std::string kExamples = FF_EXAMPLES_DIR;

std::string quote(const std::string& s) {
    return "'" + s + "'";
}

class FfdevRenderFramesTest : public ffdev_command::WithCommands {
  protected:
    void SetUp() override {
        scene_ = path("anim_title.vlscene");
        std::filesystem::copy_file(kExamples + "/anim_title.vlscene", scene_);
    }
    // The command line of a render of the title through its camera at 96 x 54.
    std::string renderCommand(const std::string& first, const std::string& last,
                              const std::string& out, int threads = 0) const {
        std::string c = threads > 0 ? "OMP_NUM_THREADS=" + std::to_string(threads) + " " : "";
        return c + quote(FF_FFDEV_PATH) + " render-frames " + quote(scene_) + " '|CamAlt1' 96 54 " +
               first + " " + last + " " + quote(out);
    }
    // A tool of the ffmpeg package; the test fails naming it when it is missing.
    void requireTool(const char* tool) {
        std::string out, err;
        ASSERT_EQ(run(std::string("command -v ") + tool, out, err), 0)
            << tool << " is missing: install the ffmpeg package (tools/deps.sh)";
    }
    static void writeFile(const std::string& file, const std::string& text) {
        std::FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_NE(f, nullptr) << file;
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    std::string scene_;
};

TEST_F(FfdevRenderFramesTest, MovieHoldsOneVideoStreamOfTheFramesAtTheSceneRate) {
    requireTool("ffprobe");
    requireTool("ffmpeg");
    const std::string movie = path("title.avi");
    std::string out, err;
    ASSERT_EQ(run(renderCommand("28", "33", movie), out, err), 0) << err;
    ASSERT_EQ(run("ffprobe -v error -count_frames -show_entries "
                  "stream=codec_type,nb_read_frames,r_frame_rate -of default=nw=1 " +
                      quote(movie),
                  out, err),
              0)
        << err;
    EXPECT_EQ(out, "codec_type=video\nr_frame_rate=30/1\nnb_read_frames=6\n");
    ASSERT_EQ(run("ffmpeg -nostdin -v error -i " + quote(movie) + " -f null -", out, err), 0);
    EXPECT_EQ(err, "");
}

TEST_F(FfdevRenderFramesTest, AFrameHasTheSamePixelsWhateverTheRangeOrThreads) {
    std::string out, err;
    ASSERT_EQ(run(renderCommand("43", "46", path("all_%04d.png"), 4), out, err), 0) << err;
    ASSERT_EQ(run(renderCommand("45", "45", path("one_%04d.png"), 1), out, err), 0) << err;
    const std::string all = readAll(path("all_0045.png"));
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all, readAll(path("one_0045.png")));
    // The letters move: neighbouring frames differ.
    EXPECT_NE(all, readAll(path("all_0043.png")));
}

// A movie keeps no alpha: its frame is the still with alpha laid over the scene's background
// (the default 0.9 grey), so the letters' half-covered edges blend into it and the uncovered
// frame is grey, not black.
TEST_F(FfdevRenderFramesTest, AMovieFrameIsTheStillOverTheBackground) {
    requireTool("ffmpeg");
    std::string out, err;
    ASSERT_EQ(run(renderCommand("45", "45", path("still_%04d.png")), out, err), 0) << err;
    RasterImage still;
    std::string why;
    ASSERT_EQ(loadImageFile(still, path("still_0045.png").c_str(), &why), 0) << why;
    ASSERT_EQ(still.width(), 96);
    ASSERT_EQ(still.height(), 54);
    // The composited still, top line first, and how many of its pixels are partly covered.
    std::vector<int> expected;
    int halfCovered = 0;
    for (int y = still.height() - 1; y >= 0; --y) {
        for (int x = 0; x < still.width(); ++x) {
            float p[4];
            still.getPixel(x, y, p);
            halfCovered += p[3] > 0.05f && p[3] < 0.95f ? 1 : 0;
            for (int c = 0; c < 3; ++c)
                expected.push_back(
                    static_cast<int>(std::lround((p[c] * p[3] + 0.9f * (1.0f - p[3])) * 255.0f)));
        }
    }
    ASSERT_GT(halfCovered, 20);
    for (const char* name : {"frame.avi", "frame.mov"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(run(renderCommand("45", "45", path(name)), out, err), 0) << err;
        const std::vector<uint8_t> frame = ff_test::decodeFrameRgba(path(name), 0);
        ASSERT_EQ(frame.size(), 96u * 54u * 4u);
        int off = 0;
        for (size_t i = 0; i < 96u * 54u; ++i) {
            EXPECT_EQ(frame[i * 4 + 3], 255);
            for (size_t c = 0; c < 3; ++c)
                off += std::abs(frame[i * 4 + c] - expected[i * 3 + c]) > 2 ? 1 : 0;
        }
        EXPECT_EQ(off, 0);
        // The corner is the background.
        EXPECT_NEAR(frame[0], 229, 1);
    }
}

TEST_F(FfdevRenderFramesTest, CtrlCStopsWithWholePicturesAndAClosedMovie) {
    requireTool("ffprobe");
    struct Case {
        const char* out;
        const char* waitFor;  // a file whose existence shows frames are being written
    };
    const Case cases[] = {{"stop_%04d.png", "stop_0000.png"}, {"stop.avi", "stop_avi_started"}};
    // A range far longer than any wait for the first frame: the render is still going when the
    // signal comes, however slowly the machine runs the script around it.
    const int lastFrame = 99999;
    for (const Case& c : cases) {
        const std::string target = path(c.out);
        // For the movie, wait until its first frame is in (the file it grows in, under its
        // temporary name, passes its header).
        const std::string ready = std::string(c.waitFor) == "stop_avi_started"
                                      ? "[ $(stat -c %s " + quote(path(".partial-stop.avi")) +
                                            " 2>/dev/null || echo 0) -gt 40000 ]"
                                      : "[ -e " + quote(path(c.waitFor)) + " ]";
        // The signal goes only to a render that has started a frame and is still running.
        const std::string script = renderCommand("0", std::to_string(lastFrame), target) +
                                   " & pid=$!; " + "until " + ready +
                                   "; do kill -0 $pid 2>/dev/null || exit 3; sleep 0.05; done; " +
                                   "kill -INT $pid; wait $pid";
        const std::string scriptFile = path("stop.sh");
        writeFile(scriptFile, script);
        std::string out, err;
        EXPECT_EQ(run("bash " + quote(scriptFile), out, err), 130) << err;
        EXPECT_NE(err.find("ffdev: stopped after "), std::string::npos) << err;
        int pictures = 0;
        for (const auto& entry : std::filesystem::directory_iterator(path(""))) {
            const std::string name = entry.path().filename().string();
            EXPECT_EQ(name.find(".partial-"), std::string::npos) << name;
            if (name.rfind("stop_", 0) == 0 && name.find(".png") != std::string::npos) ++pictures;
        }
        if (std::string(c.out).find(".avi") == std::string::npos) {
            EXPECT_GE(pictures, 1);
            EXPECT_LT(pictures, lastFrame + 1);
        } else {
            ASSERT_EQ(run("ffprobe -v error -count_frames -show_entries stream=nb_read_frames "
                          "-of default=nw=1 " +
                              quote(target),
                          out, err),
                      0)
                << err;
            EXPECT_EQ(out.rfind("nb_read_frames=", 0), 0u) << out;
        }
    }
}

// A movie that cannot be written to the end (here the file size limit of the shell stops it
// after a few frames) leaves no damaged movie behind, and an older movie of that name as it was.
TEST_F(FfdevRenderFramesTest, AMovieThatCannotBeFinishedLeavesNoFileAndKeepsTheOldOne) {
    struct Case {
        const char* out;
        bool old;  // a movie of that name is there before
    };
    const Case cases[] = {
        {"cut.avi", false}, {"cut.mov", false}, {"kept.avi", true}, {"kept.mov", true}};
    for (const Case& c : cases) {
        const std::string target = path(c.out);
        const std::string oldMovie = "an older movie";
        if (c.old) writeFile(target, oldMovie);
        std::string out, err;
        // 200 KB: the header and a few of the 96 x 54 frames.
        EXPECT_EQ(run("trap '' XFSZ; ulimit -f 200; " + renderCommand("0", "89", target), out, err),
                  1)
            << c.out;
        EXPECT_NE(err.find("was not written"), std::string::npos) << c.out << ": " << err;
        if (c.old) {
            EXPECT_EQ(readAll(target), oldMovie) << c.out;
        } else {
            EXPECT_FALSE(std::filesystem::exists(target)) << c.out;
        }
        for (const auto& entry : std::filesystem::directory_iterator(path("")))
            EXPECT_EQ(entry.path().filename().string().find(".partial-"), std::string::npos)
                << c.out << ": " << entry.path();
    }
}

TEST_F(FfdevRenderFramesTest, RefusalsSayWhy) {
    struct Case {
        std::string args;
        const char* says;
    };
    const std::string s = quote(scene_);
    const Case cases[] = {
        {s + " '|CamAlt1' 96 54 0 3 " + quote(path("x.png")), "name ending in .avi or .mov"},
        {s + " '|CamAlt1' 96 54 0 3 " + quote(path("x.mp4")), "name ending in .avi or .mov"},
        {s + " '|CamAlt1' 96 54 0 3 " + quote(path("x_%d_%d.png")), "exactly one frame number"},
        {s + " '|CamAlt1' 96 54 0 3 " + quote(path("x_%s.png")), "only %d, %4d or %04d"},
        {s + " '|CamAlt1' 96 54 0 3 " + quote(path("x_%123d.png")), "only %d, %4d or %04d"},
        {s + " '|CamAlt1' 0 54 0 3 " + quote(path("x.avi")), "bad size"},
        {s + " '|CamAlt1' 96 54 5 3 " + quote(path("x.avi")), "bad frames"},
        {s + " '|CamAlt1' 96 54 a 3 " + quote(path("x.avi")), "bad frames"},
        {s + " NoSuchCamera 96 54 0 3 " + quote(path("x.avi")), "no camera named"},
        {s + " '|CamAlt1' 96 54 0 3 " + quote(path("missing/x.avi")), "cannot write"},
        {s + " '|CamAlt1' 96 54 0 3 " + quote(path("folder.avi")), "it is a folder"},
    };
    std::filesystem::create_directories(path("folder.avi"));
    for (const Case& c : cases) {
        std::string out, err;
        EXPECT_EQ(run(quote(FF_FFDEV_PATH) + " render-frames " + c.args, out, err), 1) << c.args;
        EXPECT_NE(err.find(c.says), std::string::npos) << c.args << ": " << err;
    }
    EXPECT_FALSE(std::filesystem::exists(path("x.avi")));
}

}  // namespace ffdev_render_frames_test
