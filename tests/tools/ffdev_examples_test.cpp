// The committed examples and the pictures made from them, against the scripts in tools/ that make
// them: each script run into a folder of its own gives the committed file (scenes byte for byte,
// pictures within a rounding step), and every example scene loads as the program made it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/jpeg_codec.h"
#include "render/images/image_file_io.h"
#include "render/images/raster_image.h"
#include "tests/tools/ffdev_command.h"

namespace ffdev_examples_test {

const std::string kExamples = FF_EXAMPLES_DIR;
const std::string kRoot = std::filesystem::path(kExamples).parent_path().string();

std::string quote(const std::string& s) {
    return "'" + s + "'";
}

class FfdevExamplesTest : public ffdev_command::WithCommands {
  protected:
    // Runs a generator with the tested ffdev into `folder`; its exit status.
    int generate(const std::string& script, const std::string& folder, std::string& err) {
        std::filesystem::create_directories(folder);
        std::string out;
        return run("FFDEV=" + quote(FF_FFDEV_PATH) + " " + quote(kRoot + "/tools/" + script) + " " +
                       quote(folder),
                   out, err);
    }
};

// A scene whose letters are on no track exports nothing: every example holds its objects as the
// program keeps them.
TEST_F(FfdevExamplesTest, EveryExampleSceneWithLettersExports) {
    for (const char* name : {"title", "anim_title", "sim_example"}) {
        std::string out, err;
        const int status =
            run(quote(FF_FFDEV_PATH) + " export " + quote(kExamples + "/" + name + ".vlscene") +
                    " obj " + quote(path(name)),
                out, err);
        EXPECT_EQ(status, 0) << name << ": " << err;
        EXPECT_TRUE(std::filesystem::exists(path(std::string(name) + ".obj"))) << name;
    }
}

TEST_F(FfdevExamplesTest, SceneGeneratorsGiveTheCommittedBytes) {
    const struct {
        const char* script;
        const char* file;
    } cases[] = {
        {"make_title_example.sh", "title.vlscene"},
        {"make_anim_example.sh", "anim_title.vlscene"},
        {"make_sim_example.sh", "sim_example.vlscene"},
    };
    for (const auto& c : cases) {
        const std::string folder = path(c.script);
        std::string err;
        ASSERT_EQ(generate(c.script, folder, err), 0) << c.script << ": " << err;
        const std::string made = readAll(folder + "/" + c.file);
        const std::string committed = readAll(kExamples + "/" + c.file);
        ASSERT_FALSE(made.empty()) << c.script;
        EXPECT_TRUE(made == committed)
            << c.script << " no longer makes the committed " << c.file << " (" << made.size()
            << " bytes against " << committed.size() << "); run it and commit what it makes";
    }
}

// Straight RGBA levels 0..255, row by row.
std::vector<int> levels(const std::string& file, int& width, int& height, std::string& why) {
    RasterImage image;
    std::vector<int> out;
    if (loadImageFile(image, file.c_str(), &why) != 0) return out;
    width = image.width();
    height = image.height();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float p[4];
            image.getPixel(x, y, p);
            for (float c : p)
                out.push_back(static_cast<int>(c * 255.0f + 0.5f));
        }
    }
    return out;
}

// Pictures go through renderers and an outside montage whose rounding may differ by a level or
// two between machines; a changed scene or camera moves many pixels far.
TEST_F(FfdevExamplesTest, PictureGeneratorsGiveTheCommittedPictures) {
    const struct {
        const char* script;
        const char* file;
        bool needsImageMagick;
    } cases[] = {
        {"make_readme_picture.sh", "docs/title.png", false},
        {"make_render_goldens.sh", "tests/data/render/title-160x90.png", false},
        {"make_gl_comparison.sh", "docs/title-gl-compare.png", true},
        {"make_app_controls_picture.sh", "docs/app-controls.png", false},
    };
    const bool imageMagick = std::system("command -v montage >/dev/null 2>&1") == 0;
    for (const auto& c : cases) {
        if (c.needsImageMagick && !imageMagick) continue;
        const std::string folder = path(c.script);
        std::string err;
        ASSERT_EQ(generate(c.script, folder, err), 0) << c.script << ": " << err;
        const std::string name = std::filesystem::path(c.file).filename().string();
        int w = 0, h = 0, cw = 0, ch = 0;
        std::string why;
        const std::vector<int> made = levels(folder + "/" + name, w, h, why);
        ASSERT_FALSE(made.empty()) << c.script << ": " << why;
        const std::vector<int> committed = levels(kRoot + "/" + c.file, cw, ch, why);
        ASSERT_FALSE(committed.empty()) << c.file << ": " << why;
        ASSERT_EQ(w, cw) << c.script;
        ASSERT_EQ(h, ch) << c.script;
        size_t off = 0;
        for (size_t i = 0; i < made.size(); ++i)
            if (std::abs(made[i] - committed[i]) > 3) ++off;
        EXPECT_LE(off, made.size() / 500)
            << c.script << " no longer makes the committed " << c.file << " (" << off << " of "
            << made.size() << " components off by more than 3); run it and commit what it makes";
    }
}

// A swatch file cut in three: the text before the thumbnail, the JPEG bytes (by their count) and
// the text after them. Empty parts when the file has no thumbnail lines.
struct SwatchParts {
    std::string head, jpeg, tail;
};

SwatchParts swatchParts(const std::string& file) {
    SwatchParts parts;
    const std::string key = "JPEGBinaryThumbnail\n";
    const size_t at = file.find(key);
    if (at == std::string::npos) return {file, {}, {}};
    const size_t count = at + key.size();
    const size_t data = file.find('\n', count);
    if (data == std::string::npos) return {file, {}, {}};
    const size_t n = std::strtoul(file.c_str() + count, nullptr, 10);
    parts.head = file.substr(0, count);
    parts.jpeg = file.substr(data + 1, n);
    parts.tail = file.substr(std::min(file.size(), data + 1 + n));
    return parts;
}

// Every file under a folder (links followed), as paths relative to it, in name order.
std::vector<std::string> filesUnder(const std::string& root) {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(
             root, std::filesystem::directory_options::follow_directory_symlink)) {
        if (e.is_regular_file())
            files.push_back(std::filesystem::relative(e.path(), root).string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The factory files the program is delivered with are what their script makes: every file and
// line byte for byte, the swatch thumbnails within a rounding step of the renderer (a build of
// another kind may round a level differently). Every committed swatch has its thumbnail.
TEST_F(FfdevExamplesTest, TheFactoryFilesAreWhatTheirScriptMakes) {
    const std::string made = path("support");
    std::string err;
    ASSERT_EQ(generate("make_factory_files.sh", made, err), 0) << err;
    const std::string committed = FF_SUPPORT_DIR;
    const std::vector<std::string> names = filesUnder(committed);
    ASSERT_EQ(filesUnder(made), names)
        << "run tools/make_factory_files.sh and commit what it makes";
    int swatches = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string mine = readAll(made + "/" + name);
        const std::string theirs = readAll(committed + "/" + name);
        // The thumbnail of each kind: a 50 x 50 material ball, a 64 x 73 object style sample, a
        // 110 x 73 lighting style picture, a 50 x 50 gradient preset.
        const struct {
            const char* extension;
            int width, height;
        } kinds[] = {{".vlm", 50, 50}, {".vls", 64, 73}, {".vli", 110, 73}, {".vgr", 50, 50}};
        int width = 0, height = 0;
        for (const auto& k : kinds) {
            if (name.ends_with(k.extension)) {
                width = k.width;
                height = k.height;
            }
        }
        if (width == 0) {
            EXPECT_TRUE(mine == theirs)
                << "run tools/make_factory_files.sh and commit what it makes";
            continue;
        }
        ++swatches;
        // An object style is delivered with its bevel: a profile it names but does not carry
        // is dropped on the way into the swatch.
        if (name.ends_with(".vls")) {
            EXPECT_EQ(theirs.find("perim \"\""), std::string::npos) << "a style without its bevel";
            EXPECT_NE(theirs.find("begin ProfileL"), std::string::npos) << "no bevel profile";
        }
        const SwatchParts a = swatchParts(mine), b = swatchParts(theirs);
        const std::string size =
            "ThumbnailSize " + std::to_string(width) + " " + std::to_string(height) + "\n";
        EXPECT_NE(b.head.find(size), std::string::npos) << b.head.substr(0, 80);
        EXPECT_EQ(a.head, b.head);
        EXPECT_EQ(a.tail, b.tail);
        JpegImage pa, pb;
        ASSERT_EQ(JpegCodec::decompress(reinterpret_cast<const uint8_t*>(a.jpeg.data()),
                                        a.jpeg.size(), 1 << 20, pa),
                  0);
        ASSERT_EQ(JpegCodec::decompress(reinterpret_cast<const uint8_t*>(b.jpeg.data()),
                                        b.jpeg.size(), 1 << 20, pb),
                  0);
        ASSERT_EQ(pa.width, width);
        ASSERT_EQ(pb.height, height);
        ASSERT_EQ(pa.rgba.size(), pb.rgba.size());
        size_t off = 0;
        for (size_t i = 0; i < pa.rgba.size(); ++i)
            off += std::abs(int(pa.rgba[i]) - int(pb.rgba[i])) > 8 ? 1 : 0;
        EXPECT_LE(off, pa.rgba.size() / 100) << off << " components differ";
    }
    EXPECT_GE(swatches, 12 + 3 + 3 + 3);
}

}  // namespace ffdev_examples_test
