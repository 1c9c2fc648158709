// "ffdev render" run as a program on the bundled title example: the picture matches the golden
// rendering within a small tolerance, does not depend on the number of threads, keeps its alpha
// where no letter is, and every refusal says why.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>

#include "render/images/image_file_io.h"
#include "render/images/raster_image.h"
#include "tests/support/scene_files.h"
#include "tests/support/test_files.h"

namespace ffdev_render_test {

const std::string kExamples = FF_EXAMPLES_DIR;
const std::string kGolden = std::string(FF_TEST_DATA_DIR) + "/render/title-160x90.png";

// How closely the OpenGL title follows the software title: this share of the letters' pixels
// (percent) within this many levels of 255 in every channel. Both renderers sample a pixel on
// the same centred grid and shade alike; the rest lies on silhouettes.
constexpr int kTitleTolerance = 8;
constexpr double kTitleShareWithin = 95.0;

struct Outcome {
    int exitCode = -1;
    std::string err;
};

// Straight RGBA bytes, row 0 at the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<int> rgba;
};

bool decode(const std::string& file, Picture& picture, std::string& why) {
    RasterImage image;
    if (loadImageFile(image, file.c_str(), &why) != 0) return false;
    picture.width = image.width();
    picture.height = image.height();
    picture.rgba.clear();
    for (int y = picture.height - 1; y >= 0; --y) {
        for (int x = 0; x < picture.width; ++x) {
            float p[4];
            image.getPixel(x, y, p);
            for (float c : p)
                picture.rgba.push_back(static_cast<int>(std::lround(c * 255.0f)));
        }
    }
    return true;
}

class FfdevRenderTest : public scene_files::WithSceneFiles<> {
  protected:
    void SetUp() override {
        // The runs' user folders stay in the test's folder.
        home_.emplace("FACETFORGE_HOME", path("home"));
        scene_ = path("title.vlscene");
        std::filesystem::copy_file(kExamples + "/title.vlscene", scene_);
    }

    Outcome ffdev(const std::vector<std::string>& args, int threads = 0) {
        std::string command;
        if (threads > 0) command = "OMP_NUM_THREADS=" + std::to_string(threads) + " ";
        command += quote(FF_FFDEV_PATH);
        for (const std::string& a : args)
            command += " " + quote(a);
        const std::string err = path("stderr.txt");
        command += " >/dev/null 2>" + quote(err);
        const int status = std::system(command.c_str());
        Outcome r;
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.err = readAll(err);
        return r;
    }

    static std::string quote(const std::string& s) { return "'" + s + "'"; }

    std::string scene_;
    std::optional<ff_test::ScopedEnv> home_;
};

TEST_F(FfdevRenderTest, TitleMatchesTheGoldenPictureOnAnyThreadCount) {
    Picture golden;
    std::string why;
    ASSERT_TRUE(decode(kGolden, golden, why)) << why;
    ASSERT_EQ(golden.width, 160);
    ASSERT_EQ(golden.height, 90);

    std::vector<std::vector<int>> renderings;
    for (int threads : {1, 4}) {
        const std::string out = path("title-" + std::to_string(threads) + ".png");
        const Outcome r = ffdev({"render", scene_, "|CamAlt1", "160", "90", out}, threads);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // Nothing for the user to read: no debugging lines of the geometry code.
        EXPECT_EQ(r.err, "");
        Picture p;
        ASSERT_TRUE(decode(out, p, why)) << why;
        ASSERT_EQ(p.width, 160);
        ASSERT_EQ(p.height, 90);
        renderings.push_back(p.rgba);

        // A component may move by a step or two (rounding in another compiler's build); a
        // changed picture moves many pixels far.
        int off = 0;
        for (size_t i = 0; i < p.rgba.size(); ++i) {
            if (std::abs(p.rgba[i] - golden.rgba[i]) > 3) ++off;
        }
        EXPECT_LE(off, static_cast<int>(p.rgba.size() / 200)) << "with " << threads << " threads";
    }
    EXPECT_EQ(renderings[0], renderings[1]);

    // Letters stand in the middle of the picture; the corners show nothing.
    const std::vector<int>& p = renderings[0];
    auto alphaAt = [&](int x, int y) { return p[(static_cast<size_t>(y) * 160 + x) * 4 + 3]; };
    EXPECT_EQ(alphaAt(0, 0), 0);
    EXPECT_EQ(alphaAt(159, 89), 0);
    int covered = 0;
    for (size_t i = 3; i < p.size(); i += 4)
        covered += p[i] == 255 ? 1 : 0;
    EXPECT_GT(covered, 160 * 90 / 20);
    EXPECT_LT(covered, 160 * 90 / 2);
}

// A text scene's default camera sees the whole text, however long and deep its bevel: no letter
// touches the frame's edge, and the letters reach across most of it.
TEST_F(FfdevRenderTest, TextSceneCameraFramesTheWholeText) {
    const std::string text = path("text.vlscene");
    const std::string out = path("text.png");
    for (const char* letters : {"AB", "Facetforge titles", "WWWWWWWWWWWW"}) {
        SCOPED_TRACE(letters);
        Outcome r = ffdev({"text-scene", "DejaVu Sans", letters, text, "Bevel, Large"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        r = ffdev({"render", "--software", text, "dflt_cam", "320", "180", out});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        Picture p;
        std::string why;
        ASSERT_TRUE(decode(out, p, why)) << why;
        ASSERT_EQ(p.width, 320);
        ASSERT_EQ(p.height, 180);
        auto alphaAt = [&](int x, int y) {
            return p.rgba[(static_cast<size_t>(y) * 320 + static_cast<size_t>(x)) * 4 + 3];
        };
        int onEdge = 0;
        int left = 320;
        int right = -1;
        for (int y = 0; y < 180; ++y)
            for (int x = 0; x < 320; ++x) {
                if (alphaAt(x, y) == 0) continue;
                if (x == 0 || y == 0 || x == 319 || y == 179) ++onEdge;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        EXPECT_EQ(onEdge, 0);
        EXPECT_GT(right - left, 320 / 2) << left << ".." << right;
    }
}

TEST_F(FfdevRenderTest, OpenGLTitleAgreesWithTheSoftwareTitle) {
    std::vector<Picture> pictures;
    std::string why;
    for (const char* method : {"--software", "--gl"}) {
        const std::string out = path(std::string("title") + method + ".png");
        const Outcome r = ffdev({"render", method, scene_, "|CamAlt1", "320", "180", out});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err.find("OpenGL renderer is not available"), std::string::npos) << r.err;
        Picture p;
        ASSERT_TRUE(decode(out, p, why)) << why;
        ASSERT_EQ(p.width, 320);
        pictures.push_back(p);
    }
    // Lighting is per pixel both ways but not the same arithmetic, and edges are sampled on
    // other grids: most pixels agree closely, and none is far off except along the edges.
    // Only the letters count: the empty background agrees trivially and would hide a fault in
    // them.
    int close = 0;
    int near = 0;
    size_t pixels = 0;
    const auto share = [&pixels](int count) {
        return 100.0 * count / static_cast<double>(std::max<size_t>(pixels, 1));
    };
    for (size_t i = 0; i < pictures[0].rgba.size() / 4; ++i) {
        if (pictures[0].rgba[i * 4 + 3] == 0 && pictures[1].rgba[i * 4 + 3] == 0) continue;
        ++pixels;
        int worst = 0;
        for (size_t c = 0; c < 4; ++c)
            worst = std::max(worst,
                             std::abs(pictures[0].rgba[i * 4 + c] - pictures[1].rgba[i * 4 + c]));
        close += worst <= kTitleTolerance ? 1 : 0;
        near += worst <= 3 * kTitleTolerance ? 1 : 0;
    }
    std::printf(
        "title 320x180: %.2f%% of the letters' %zu pixels within %d/255, %.2f%% within "
        "%d/255\n",
        share(close), pixels, kTitleTolerance, share(near), 3 * kTitleTolerance);
    EXPECT_GE(share(close), kTitleShareWithin);
}

// On a full disk (the file-size limit, which the command inherits) a picture that cannot be
// written leaves the older picture of its name as it was, no temporary file, and says why.
TEST_F(FfdevRenderTest, AFullDiskKeepsTheOlderPicture) {
    const std::string out = path("kept.png");
    const std::vector<std::vector<std::string>> commands = {
        {"render", scene_, "|CamAlt1", "320", "180", out},
        {"render", "--gl", scene_, "|CamAlt1", "320", "180", out},
        {"bake", scene_, "defaultMtl", "256", out},
        {"bake-sheet", scene_, "256", out, "defaultMtl", "defaultMtl"},
    };
    const std::string older = "an older picture";
    for (const std::vector<std::string>& args : commands) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        std::ofstream(out, std::ios::binary) << older;
        Outcome r;
        {
            ff_test::ScopedFileSizeLimit limit(4096);
            r = ffdev(args);
        }
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
        EXPECT_EQ(readAll(out), older);
        for (const auto& entry : std::filesystem::directory_iterator(path("")))
            EXPECT_EQ(entry.path().filename().string().find(".partial-"), std::string::npos)
                << entry.path();
    }
}

// A picture a material shows that the image reader refuses is named with the reader's reason,
// for render and bake alike; a damaged header's reason says where it broke.
TEST_F(FfdevRenderTest, AnImageThatCannotBeReadIsRefusedWithTheReadersReason) {
    const std::string scene = path("materials.vlscene");
    std::filesystem::copy_file(kExamples + "/materials.vlscene", scene);
    const std::string image = path("materials-image.png");
    struct Case {
        const char* name;
        std::string content;
        const char* reason;
    };
    const std::string cutHeader("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0", 18);
    const Case cases[] = {{"damaged", "no picture here", "not an image file"},
                          {"cut header", cutHeader,
                           "its header is damaged (at byte 16: expected IHDR's width and height)"},
                          {"fifo", "", "not a regular file"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(image);
        if (std::string(c.name) == "fifo") {
            ASSERT_EQ(mkfifo(image.c_str(), 0600), 0);
        } else {
            std::ofstream(image, std::ios::binary) << c.content;
        }
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"render", scene, "dflt_cam", "16", "16", path("x.png")},
              std::vector<std::string>{"bake", scene, "Quadrant Image", "16", path("x.png")}}) {
            const Outcome r = ffdev(args);
            EXPECT_EQ(r.exitCode, 1) << args[0];
            EXPECT_NE(r.err.find("shows an image that cannot be read: materials-image.png: "),
                      std::string::npos)
                << r.err;
            EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        }
    }
}

TEST_F(FfdevRenderTest, RefusalsSayWhy) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    const std::string png = path("x.png");
    // A scene whose image map's picture is not beside it: rendered, its material would go blank.
    const std::string withoutImage = path("materials.vlscene");
    std::filesystem::copy_file(kExamples + "/materials.vlscene", withoutImage);
    const Case cases[] = {
        {{"render", scene_, "No Camera", "16", "16", png}, 1, "no camera named \"No Camera\""},
        {{"render", withoutImage, "dflt_cam", "16", "16", png},
         1,
         "material \"Quadrant Image\" shows an image that cannot be read: materials-image.png"},
        {{"render-frames", withoutImage, "dflt_cam", "16", "16", "0", "1", path("x_%04d.png")},
         1,
         "material \"Quadrant Image\" shows an image that cannot be read: materials-image.png"},
        {{"render", scene_, "|CamAlt1", "0", "16", png}, 1, "bad size"},
        {{"render", scene_, "|CamAlt1", "16", "16x", png}, 1, "bad size"},
        {{"render", scene_, "|CamAlt1", "16", "16", path("x.jpg")}, 1, "does not name a .png"},
        {{"render", path("missing.vlscene"), "|CamAlt1", "16", "16", png}, 1, "missing.vlscene"},
        {{"render", scene_, "|CamAlt1", "16"}, 2, "usage: ffdev render"},
    };
    for (const Case& c : cases) {
        const Outcome r = ffdev(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(png)) << c.message;
    }
}

}  // namespace ffdev_render_test
