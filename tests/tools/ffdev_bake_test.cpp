// "ffdev bake" and "ffdev bake-sheet" run as programs on the bundled materials example: the PNG
// files decode at the asked size and show each material's look, the bytes do not depend on the
// number of threads, the scene's own lights are used, and every refusal says why.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "render/images/image_file_io.h"
#include "render/images/raster_image.h"
#include "tests/support/scene_files.h"

namespace ffdev_bake_test {

const std::string kExamples = FF_EXAMPLES_DIR;
constexpr const char* kNoise = "Cloudy Noise";
constexpr const char* kGradient = "Sunset Gradient";
constexpr const char* kImage = "Quadrant Image";

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// A decoded PNG with row 0 at the top, as the file shows it.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<float> rgba;

    const float* at(int x, int y) const {
        return &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) +
                      static_cast<size_t>(x)) *
                     4];
    }
    // The mean colour of a block of pixels.
    std::vector<double> mean(int x0, int y0, int w, int h) const {
        std::vector<double> m(4, 0.0);
        for (int y = y0; y < y0 + h; ++y) {
            for (int x = x0; x < x0 + w; ++x) {
                for (int c = 0; c < 4; ++c)
                    m[static_cast<size_t>(c)] += at(x, y)[c];
            }
        }
        for (double& v : m)
            v /= w * h;
        return m;
    }
};

bool decodePng(const std::string& file, Picture& picture, std::string& why) {
    RasterImage image;
    if (loadImageFile(image, file.c_str(), &why) != 0) return false;
    picture.width = image.width();
    picture.height = image.height();
    picture.rgba.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) *
                        4);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            // Files load with their bottom line in row 0.
            image.getPixel(x, picture.height - 1 - y, const_cast<float*>(picture.at(x, y)));
        }
    }
    return true;
}

double luminance(const float* p) {
    return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
}

// The spread between the darkest and the brightest pixel.
double luminanceRange(const Picture& p) {
    double lo = 1.0;
    double hi = 0.0;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            lo = std::min(lo, luminance(p.at(x, y)));
            hi = std::max(hi, luminance(p.at(x, y)));
        }
    }
    return hi - lo;
}

class FfdevBakeTest : public scene_files::WithSceneFiles<> {
  protected:
    // Each test reads its own copy of the example and its picture (opening a file locks it).
    void SetUp() override {
        scene_ = path("materials.vlscene");
        std::filesystem::copy_file(kExamples + "/materials.vlscene", scene_);
        std::filesystem::copy_file(kExamples + "/materials-image.png", path("materials-image.png"));
    }

    // Runs ffdev with the arguments on the given number of threads (0: the default).
    Outcome ffdev(const std::vector<std::string>& args, int threads = 0) {
        std::string command;
        if (threads > 0) command = "OMP_NUM_THREADS=" + std::to_string(threads) + " ";
        command += quote(FF_FFDEV_PATH);
        for (const std::string& a : args)
            command += " " + quote(a);
        const std::string out = path("stdout.txt");
        const std::string err = path("stderr.txt");
        command += " >" + quote(out) + " 2>" + quote(err);
        const int status = std::system(command.c_str());
        Outcome r;
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = readAll(out);
        r.err = readAll(err);
        return r;
    }

    // Bakes one material and decodes the file; fails the test when either step fails.
    Picture bake(const std::string& scene, const char* material, int size,
                 const std::string& name) {
        Picture picture;
        const std::string png = path(name);
        const Outcome r = ffdev({"bake", scene, material, std::to_string(size), png});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::string why;
        EXPECT_TRUE(decodePng(png, picture, why)) << why;
        return picture;
    }

    std::string writeText(const char* name, const std::string& text) {
        const std::string file = path(name);
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

    std::string scene_;

  private:
    static std::string quote(const std::string& s) {
        std::string q = "'";
        for (char c : s)
            q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    }
};

TEST_F(FfdevBakeTest, TheNoiseVariesOverTheSquare) {
    const Picture p = bake(scene_, kNoise, 64, "noise.png");
    ASSERT_EQ(p.width, 64);
    ASSERT_EQ(p.height, 64);
    EXPECT_GT(luminanceRange(p), 0.2);
    // Clouds: the halves differ along both axes, and the picture is opaque.
    const auto left = p.mean(0, 0, 32, 64);
    const auto right = p.mean(32, 0, 32, 64);
    const auto top = p.mean(0, 0, 64, 32);
    const auto bottom = p.mean(0, 32, 64, 32);
    EXPECT_GT(std::abs(left[2] - right[2]) + std::abs(left[0] - right[0]), 0.01);
    EXPECT_GT(std::abs(top[2] - bottom[2]) + std::abs(top[0] - bottom[0]), 0.01);
    EXPECT_EQ(p.mean(0, 0, 64, 64)[3], 1.0);
}

TEST_F(FfdevBakeTest, TheGradientRunsFromTopToBottom) {
    const Picture p = bake(scene_, kGradient, 64, "gradient.png");
    ASSERT_EQ(p.width, 64);
    ASSERT_EQ(p.height, 64);
    // Along its axis the colour goes from deep blue through red to orange ...
    const auto top = p.mean(0, 0, 64, 4);
    const auto middle = p.mean(0, 30, 64, 4);
    const auto bottom = p.mean(0, 60, 64, 4);
    EXPECT_GT(top[1] + top[0], 0.0);
    EXPECT_GT(bottom[0] - bottom[2], 0.3) << "orange at one end";
    EXPECT_GT(top[2] - top[0], 0.1) << "blue at the other";
    EXPECT_GT(middle[0], middle[1] + 0.2) << "red between";
    // ... and across it, on one row, it stays the same apart from the light's highlight.
    for (int y : {2, 32, 61}) {
        SCOPED_TRACE(y);
        EXPECT_NEAR(luminance(p.at(2, y)), luminance(p.at(61, y)), 0.02);
    }
}

TEST_F(FfdevBakeTest, TheImageMapShowsThePicturesQuadrants) {
    const Picture p = bake(scene_, kImage, 64, "image.png");
    ASSERT_EQ(p.width, 64);
    ASSERT_EQ(p.height, 64);
    struct Quadrant {
        const char* colour;
        int x, y;
        int strongest;  // the channel ahead of the others
        int weakest;
    };
    // The picture: red, green on top; blue, yellow below.
    const Quadrant quadrants[] = {
        {"red", 4, 4, 0, 1},
        {"green", 36, 4, 1, 2},
        {"blue", 4, 36, 2, 0},
        {"yellow", 36, 36, 0, 2},
    };
    for (const Quadrant& q : quadrants) {
        SCOPED_TRACE(q.colour);
        const auto m = p.mean(q.x, q.y, 24, 24);
        const size_t s = static_cast<size_t>(q.strongest);
        const size_t w = static_cast<size_t>(q.weakest);
        EXPECT_GT(m[s], m[w] + 0.25);
        EXPECT_GT(m[s], 0.3);
    }
    const auto yellow = p.mean(36, 36, 24, 24);
    EXPECT_GT(yellow[1], yellow[2] + 0.25);
}

TEST_F(FfdevBakeTest, TheBytesDoNotDependOnTheThreadCount) {
    for (const char* material : {kNoise, kGradient, kImage}) {
        SCOPED_TRACE(material);
        const std::string one = path("one.png");
        const std::string four = path("four.png");
        ASSERT_EQ(ffdev({"bake", scene_, material, "97", one}, 1).exitCode, 0);
        ASSERT_EQ(ffdev({"bake", scene_, material, "97", four}, 4).exitCode, 0);
        EXPECT_EQ(readAll(one), readAll(four));
        EXPECT_GT(readAll(one).size(), 8u);
    }
}

TEST_F(FfdevBakeTest, TheSheetHoldsTheTilesInTheOrderNamed) {
    const std::string sheet = path("sheet.png");
    const Outcome r = ffdev({"bake-sheet", scene_, "32", sheet, kImage, kNoise, kGradient});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Picture p;
    std::string why;
    ASSERT_TRUE(decodePng(sheet, p, why)) << why;
    ASSERT_EQ(p.width, 96);
    ASSERT_EQ(p.height, 32);
    int k = 0;
    for (const char* material : {kImage, kNoise, kGradient}) {
        SCOPED_TRACE(material);
        const Picture tile = bake(scene_, material, 32, "tile.png");
        ASSERT_EQ(tile.width, 32);
        bool same = true;
        for (int y = 0; y < 32 && same; ++y) {
            for (int x = 0; x < 32 && same; ++x)
                same = std::equal(tile.at(x, y), tile.at(x, y) + 4, p.at(k * 32 + x, y));
        }
        EXPECT_TRUE(same);
        ++k;
    }
}

// A scene with lights of its own is lit by them alone: one blue ambient light leaves only the
// blue of the picture.
TEST_F(FfdevBakeTest, TheScenesOwnLightsAreUsed) {
    std::string text = readAll(scene_);
    const std::string end = "end SceneX\n";
    ASSERT_GE(text.size(), end.size());
    text.insert(text.size() - end.size(),
                " begin LightX\n"
                "  name \"Blue Fill\"\n"
                "  type AMBIENT\n"
                "  color 0.000000 0.000000 1.000000 1.000000\n"
                "  intensity 1.000000\n"
                " end LightX\n");
    const std::string lit = writeText("blue.vlscene", text);
    const Picture byDefault = bake(scene_, kImage, 32, "default.png");
    const Picture blue = bake(lit, kImage, 32, "blue.png");
    ASSERT_EQ(blue.width, 32);
    EXPECT_GT(byDefault.mean(0, 0, 16, 16)[0], 0.3) << "the red quadrant in the default lights";
    const auto all = blue.mean(0, 0, 32, 32);
    EXPECT_EQ(all[0], 0.0);
    EXPECT_EQ(all[1], 0.0);
    EXPECT_GT(blue.mean(0, 16, 16, 16)[2], 0.3) << "the blue quadrant";
}

// Every refusal names its cause, exits non-zero and writes nothing.
TEST_F(FfdevBakeTest, RefusalsSayWhyAndWriteNothing) {
    std::filesystem::create_directory(path("folder"));
    std::filesystem::create_directory(path("alone"));
    std::filesystem::copy_file(scene_, path("alone/materials.vlscene"));
    const std::string out = path("out.png");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string says;
    };
    const Case cases[] = {
        {{"bake", scene_, "Chrome", "16", out},
         1,
         "no material named \"Chrome\" in " + scene_ +
             "; its materials: \"Cloudy Noise\", \"Sunset Gradient\", \"Quadrant Image\""},
        {{"bake", scene_, kNoise, "0", out},
         1,
         "bad size \"0\": give a whole number from 1 to 8192"},
        {{"bake", scene_, kNoise, "8193", out}, 1, "bad size \"8193\""},
        {{"bake", scene_, kNoise, "-4", out}, 1, "bad size \"-4\""},
        {{"bake", scene_, kNoise, "16px", out}, 1, "bad size \"16px\""},
        {{"bake", scene_, kNoise, "", out}, 1, "bad size \"\""},
        {{"bake", scene_, kNoise, "16", path("missing/out.png")}, 1, "writing "},
        {{"bake", scene_, kNoise, "16", path("folder")}, 1, "does not name a .png file"},
        {{"bake", scene_, kNoise, "16", path("out.jpg")}, 1, "does not name a .png file"},
        {{"bake", path("missing.vlscene"), kNoise, "16", out}, 1, "missing.vlscene"},
        {{"bake", path("alone/materials.vlscene"), kImage, "16", out},
         1,
         "material \"Quadrant Image\" shows an image that cannot be read"},
        {{"bake-sheet", scene_, "4096", out, kNoise, kImage, kGradient},
         1,
         "3 tiles of 4096 pixels are wider than 8192 pixels"},
        {{"bake-sheet", scene_, "16", out, kNoise, "Chrome"}, 1, "no material named \"Chrome\""},
        {{"bake", scene_, kNoise, "16"}, 2, "usage: ffdev bake SCENE MATERIAL SIZE OUT.png"},
        {{"bake-sheet", scene_, "16", out}, 2, "usage: ffdev bake-sheet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const Outcome r = ffdev(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    EXPECT_FALSE(std::filesystem::exists(path("missing")));
    EXPECT_FALSE(std::filesystem::exists(path("out.jpg")));
    EXPECT_TRUE(std::filesystem::is_empty(path("folder")));
}

// The bundled example reads without a notice and writes back to the same bytes.
TEST_F(FfdevBakeTest, TheExampleRoundTrips) {
    const std::string copy = path("copy.vlscene");
    const Outcome r = ffdev({"scene-roundtrip", scene_, copy});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readAll(copy), readAll(scene_));
}

}  // namespace ffdev_bake_test
