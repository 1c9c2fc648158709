#include "render/images/image_cache.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <system_error>

#include "materials/images/image_file.h"
#include "materials/images/image_map.h"
#include "materials/images/image_services.h"
#include "materials/images/image_thumbnail.h"
#include "render/gl/gl_context_family.h"
#include "render/gl/texture_functions.h"
#include "render/images/image_services_install.h"
#include "render/images/raster_image.h"
#include "scene/scene_x.h"
#include "tests/support/movie_tools.h"
#include "tests/support/started_program.h"

namespace image_cache_test {

std::string fixture(const char* name) {
    return std::string(FF_TEST_DATA_DIR) + "/images/" + name;
}

class ImageCacheTest : public ::testing::Test {
  protected:
    void SetUp() override { started_program::start(); }
    void TearDown() override {
        delete scene_;
        imageCache()->clearAll();
    }

    ImageMap* map(const char* name, const std::string& path) {
        auto* m = new ImageMap(scene_, name);
        m->setImageFileName(path.c_str());
        return m;
    }

    SceneX* scene_ = new SceneX();
    ImageCache cache_;
};

TEST_F(ImageCacheTest, StillLoadsOnceAndIsShared) {
    ImageMap* a = map("a", fixture("palette.png"));
    ImageMap* b = map("b", fixture("palette.png"));
    ASSERT_EQ(a->imageFile(), b->imageFile());
    ImageCacheEntry* first = cache_.lookupImage(a, 0.0, true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width(), 4);
    EXPECT_EQ(first->owner(), a->imageFile());
    EXPECT_EQ(a->imageFile()->cacheEntry(), first);
    EXPECT_EQ(cache_.lookupImage(b, 7.0, true), first);
    EXPECT_EQ(cache_.count(), 1);
    int w = 0;
    int h = 0;
    EXPECT_EQ(cache_.mediaSize(b, 0.0, w, h, true), 1);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);
}

TEST_F(ImageCacheTest, MissingFileShowsTheMissingPicture) {
    ImageMap* m = map("m", fixture("no_such_file.png"));
    EXPECT_EQ(cache_.lookupImage(m, 0.0, true), cache_.missingEntry());
    EXPECT_TRUE(m->imageFile()->missing());
    EXPECT_EQ(cache_.count(), 0);
    EXPECT_EQ(cache_.lookupImage(m, 0.0, false), nullptr);
    int w = 0;
    int h = 0;
    EXPECT_EQ(cache_.mediaSize(m, 0.0, w, h, true), 1);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(cache_.mediaSize(m, 0.0, w, h, false), 0);
    // A file that is not an image counts as missing too.
    ImageMap* text = map("t", fixture("not_an_image.png"));
    EXPECT_EQ(cache_.lookupImage(text, 0.0, true), cache_.missingEntry());
}

TEST_F(ImageCacheTest, FilesThatAreNeitherImageNorMovie) {
    ImageMap* m = map("m", "/nowhere/clip.mov");
    EXPECT_EQ(cache_.lookupImage(m, 0.0, true), cache_.missingEntry());
    auto entry = ImageCacheEntry::fromPath(fixture("not_an_image.png").c_str(), true);
    EXPECT_LT(entry->width(), 1);
    EXPECT_NE(entry->openMessage().find("not an image"), std::string::npos);
    // ... and why it is no movie either.
    EXPECT_NE(entry->openMessage().find("video"), std::string::npos) << entry->openMessage();
}

// An image map naming a 43-byte GIF whose image claims 60000 x 50000 pixels, or a FIFO, shows
// the missing picture at once: the size is refused from the header (no picture and no summed-area
// table are made of it) and the FIFO is never opened.
TEST_F(ImageCacheTest, HostileFilesShowTheMissingPictureAtOnce) {
    char folder[] = "/tmp/ff_image_cache_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string gif = std::string(folder) + "/huge.gif";
    const unsigned char bytes[] = {'G',  'I',  'F',  '8', '9', 'a',  16,   0,    16,   0,    0x80,
                                   0,    0,    0,    0,   0,   255,  255,  255,  0x21, 0xF9, 4,
                                   0,    0,    0,    0,   0,   0x2C, 0,    0,    0,    0,    0x60,
                                   0xEA, 0x50, 0xC3, 0,   2,   2,    0x44, 0x01, 0,    0x3B};
    std::ofstream(gif, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    const std::string fifo = std::string(folder) + "/pipe.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {gif, fifo}) {
        SCOPED_TRACE(path);
        auto shown = std::async(std::launch::async, [&] {
            return cache_.lookupImage(map("m", path), 0.0, true) == cache_.missingEntry();
        });
        ASSERT_EQ(shown.wait_for(std::chrono::seconds(20)), std::future_status::ready)
            << "the lookup blocked";
        EXPECT_TRUE(shown.get());
    }
    auto entry = ImageCacheEntry::fromPath(gif.c_str(), true);
    EXPECT_LT(entry->width(), 1);
    EXPECT_NE(entry->openMessage().find("60000 x 50000 pixels is more than the image size limit"),
              std::string::npos)
        << entry->openMessage();
    EXPECT_EQ(cache_.count(), 0);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// Movies made by the ffmpeg tool: 10 frames a second for 4 seconds, frame N with red
// (N % 20) * 12 and green (N / 20) * 24 in its top half, blue 250 in its bottom half.
class MovieCacheTest : public ImageCacheTest {
  protected:
    void SetUp() override {
        ImageCacheTest::SetUp();
        char templ[] = "/tmp/ff_movie_cache_XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir_ = templ;
        ASSERT_TRUE(ff_test::haveFfmpegTools())
            << "ffmpeg or ffprobe is missing: tools/deps.sh installs them";
    }
    void TearDown() override {
        ImageCacheTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    std::string makeMovie(const std::string& name, const std::string& encoder,
                          const std::string& pixelFormat) {
        const std::string file = dir_ + "/" + name;
        int status = 0;
        ff_test::runCommand(
            "ffmpeg -nostdin -v error -y -f lavfi -i color=c=black:s=32x24:r=10:d=4 -vf "
            "\"format=rgba,geq=r='mod(N\\,20)*12':g='floor(N/20)*24':b='if(lt(Y\\,12)\\,0\\,250)'"
            ":a=255\" " +
                encoder + " -pix_fmt " + pixelFormat + " " + ff_test::quoted(file) +
                " >/dev/null 2>&1",
            &status);
        EXPECT_EQ(status, 0) << name;
        return file;
    }

    // The frame number the entry's image shows (from its top half), -1 without image.
    static int shownFrame(ImageCacheEntry* entry) {
        RasterImage* image = entry->image(false);
        if (image == nullptr) return -1;
        float top[4];
        float bottom[4];
        image->getPixel(16, image->height() - 1, top);
        image->getPixel(16, 0, bottom);
        // Cached images keep the picture's bottom line in row 0.
        EXPECT_NEAR(top[2], 0.0f, 0.03f);
        EXPECT_NEAR(bottom[2], 250.0f / 255.0f, 0.03f);
        return static_cast<int>(std::lround(top[0] * 255.0f / 12.0f)) +
               20 * static_cast<int>(std::lround(top[1] * 255.0f / 24.0f));
    }

    std::string dir_;
};

TEST_F(MovieCacheTest, MoviesPlayAtTheirMediaTime) {
    const std::string movies[] = {
        makeMovie("clip.mov", "-c:v png", "rgba"),
        makeMovie("clip.mp4", "-c:v libx264 -crf 2 -g 12 -bf 2", "yuv444p"),
        makeMovie("clip.avi", "-c:v mjpeg -q:v 1", "yuvj444p"),
    };
    for (const std::string& file : movies) {
        SCOPED_TRACE(file);
        ImageMap* m = map(file.c_str(), file);
        m->setStartTime(0.0);
        m->setLoop(false);
        m->setHoldFirstFrame(true);
        m->setHoldLastFrame(true);
        ImageCacheEntry* entry = cache_.lookupImage(m, 1.0, false);
        ASSERT_NE(entry, nullptr);
        ASSERT_NE(entry, cache_.missingEntry()) << entry->openMessage();
        EXPECT_TRUE(entry->isAnimated());
        EXPECT_TRUE(entry->hasMovie());
        EXPECT_EQ(entry->width(), 32);
        EXPECT_EQ(entry->height(), 24);
        EXPECT_NEAR(entry->duration(), 4.0, 0.11);
        EXPECT_TRUE(entry->imageHasAlpha());
        EXPECT_EQ(shownFrame(entry), 10);
        EXPECT_EQ(m->imageFile()->cacheEntry(), entry);

        // (scene time, frame shown, media time of the entry's frame: within 0.001 s the frame
        // is kept, else a new one is read; holding the last frame shows the end, a negative
        // scene time the middle).
        const double d = entry->duration();
        const double steps[][3] = {
            {1.0005, 10, 1.0}, {1.002, 10, 1.002}, {2.35, 23, 2.35}, {0.0, 0, 0.0},
            {3.95, 39, 3.95},  {9.0, 39, d},       {1.7, 17, 1.7},   {-5.0, 20, d * 0.5},
        };
        for (const auto& step : steps) {
            ImageCacheEntry* next = cache_.lookupImage(m, step[0], false);
            ASSERT_NE(next, nullptr) << step[0];
            EXPECT_EQ(shownFrame(next), static_cast<int>(step[1])) << step[0];
            EXPECT_NEAR(next->frameTime(), step[2], 1e-9) << step[0];
            EXPECT_EQ(cache_.count(), 1) << step[0];
            entry = next;
        }
        // The frame gives way to its table; the next time still finds its frame.
        entry = cache_.lookupImage(m, 0.5, false);
        ASSERT_NE(entry->summedAreaTable(), nullptr);
        EXPECT_FALSE(entry->hasImage());
        // Asking for the image without a time keeps the frame (and its table) as it is.
        EXPECT_EQ(entry->image(true), nullptr);
        EXPECT_TRUE(entry->hasTable());
        EXPECT_NEAR(entry->frameTime(), 0.5, 1e-9);
        entry = cache_.lookupImage(m, 3.0, false);
        EXPECT_EQ(shownFrame(entry), 30);
        int w = 0;
        int h = 0;
        EXPECT_EQ(cache_.mediaSize(m, 3.0, w, h, false), 1);
        EXPECT_EQ(w, 32);
        EXPECT_EQ(h, 24);
        // A looping map wraps scene times past the end, also on the first lookup.
        cache_.clearAll();
        m->setLoop(true);
        EXPECT_EQ(shownFrame(cache_.lookupImage(m, 9.25, false)), 12);
        EXPECT_EQ(shownFrame(cache_.lookupImage(m, 4.5, false)), 5);
        cache_.clearAll();
    }
}

// A movie's thumbnail shows its middle frame (frame 20 of 40), top line first.
TEST_F(MovieCacheTest, MovieThumbnailShowsTheMiddleFrame) {
    const std::string file = makeMovie("thumb.mov", "-c:v png", "rgba");
    ImageThumbnail picture;
    ASSERT_NE(imageMediaCache(), nullptr);
    ASSERT_TRUE(imageMediaCache()->makeThumbnail(file.c_str(), 40, 30, picture));
    ASSERT_EQ(picture.width(), 40);
    const uint8_t* top = picture.pixels() + (2 * 40 + 20) * 4;
    const uint8_t* bottom = picture.pixels() + (27 * 40 + 20) * 4;
    EXPECT_NEAR(top[0], 0, 3);
    EXPECT_NEAR(top[1], 24, 3);
    EXPECT_NEAR(top[2], 0, 3);
    EXPECT_NEAR(bottom[2], 250, 3);
}

// A file the image loader reads is a still even where it could play as a movie.
TEST_F(MovieCacheTest, ImageFilesStayStills) {
    const std::string gif = makeMovie("clip.gif", "", "pal8");
    ImageMap* m = map("gif", gif);
    ImageCacheEntry* entry = cache_.lookupImage(m, 1.0, false);
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->isAnimated());
    EXPECT_FALSE(entry->hasMovie());
    EXPECT_EQ(entry->width(), 32);
    EXPECT_EQ(cache_.lookupImage(m, 2.0, false), entry);
}

TEST_F(ImageCacheTest, ExternalNamesAndPlaceholders) {
    EXPECT_EQ(cache_.findExternal(3, true), cache_.layerMapPlaceholderEntry());
    EXPECT_EQ(cache_.findExternal(3, false), nullptr);
    auto image = std::make_unique<RasterImage>(2, 2, RasterImage::kFloat);
    image->setFileName("|ExtMap3");
    ImageCacheEntry* ext =
        cache_.append(std::make_unique<ImageCacheEntry>(std::move(image), false, true));
    EXPECT_EQ(cache_.externalCount(), 1);
    EXPECT_EQ(cache_.findExternal(3, true), ext);
    EXPECT_EQ(cache_.findByName("|ExtMap3"), ext);
    EXPECT_EQ(std::string(cache_.imagePlaceholderEntry()->path()), "|ExtMap54321");
    EXPECT_EQ(std::string(cache_.layerMapPlaceholderEntry()->path()), "|ExtMap12345");
    ImageMap* m = map("ext", "|ExtMap3");
    EXPECT_EQ(cache_.lookupImage(m, 0.0, true), ext);
    EXPECT_EQ(ext->owner(), m->imageFile());
    ImageMap* unknown = map("unknown", "|ExtMap77");
    EXPECT_EQ(cache_.lookupImage(unknown, 0.0, true), cache_.layerMapPlaceholderEntry());
    EXPECT_EQ(cache_.lookupImage(map("u2", "|ExtMap78"), 0.0, false), nullptr);
}

// A placeholder given replaces the built-in picture; none gives the built-in back, drawn as a
// fresh cache draws it when first asked for.
TEST_F(ImageCacheTest, PlaceholdersAreReplacedAndGivenBack) {
    const ImageCache fresh;
    ImageCacheEntry* builtIn = fresh.imagePlaceholderEntry();
    ASSERT_NE(builtIn, nullptr);
    ASSERT_GT(builtIn->width(), 2);
    EXPECT_EQ(fresh.imagePlaceholderEntry(), builtIn);
    ASSERT_NE(fresh.missingEntry(), nullptr);
    EXPECT_GT(fresh.missingEntry()->width(), 0);

    cache_.setImagePlaceholder(std::make_unique<RasterImage>(2, 2, RasterImage::kFloat));
    cache_.setLayerMapPlaceholder(std::make_unique<RasterImage>(2, 3, RasterImage::kFloat));
    EXPECT_EQ(cache_.imagePlaceholderEntry()->width(), 2);
    EXPECT_EQ(std::string(cache_.imagePlaceholderEntry()->path()), "|ExtMap54321");
    EXPECT_EQ(cache_.findExternal(9, true)->height(), 3);
    cache_.setImagePlaceholder(nullptr);
    EXPECT_EQ(cache_.imagePlaceholderEntry()->width(), builtIn->width());
    EXPECT_EQ(cache_.imagePlaceholderEntry()->height(), builtIn->height());
    EXPECT_EQ(std::string(cache_.imagePlaceholderEntry()->path()), "|ExtMap54321");
}

TEST_F(ImageCacheTest, EntryAndFileForgetEachOther) {
    ImageMap* m = map("m", fixture("rgba.png"));
    ImageFile* file = m->imageFile();
    ImageCacheEntry* entry = cache_.lookupImage(m, 0.0, true);
    ASSERT_NE(entry, nullptr);
    // The entry goes: the file's link is cleared.
    cache_.removeEntry(entry);
    EXPECT_EQ(file->cacheEntry(), nullptr);
    // The file goes: the process cache drops its entry.
    ImageMedia* again = m->prepareMedia(0.0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(imageCache()->count(), 1);
    delete file;
    EXPECT_EQ(imageCache()->count(), 0);
    EXPECT_EQ(m->imageFile(), nullptr);
}

TEST_F(ImageCacheTest, TableReplacesTheOwnedImage) {
    ImageMap* m = map("m", fixture("rgba.png"));
    ImageCacheEntry* entry = cache_.lookupImage(m, 0.0, true);
    ASSERT_TRUE(entry->hasImage());
    ASSERT_NE(entry->summedAreaTable(), nullptr);
    EXPECT_FALSE(entry->hasImage());
    EXPECT_TRUE(entry->hasTable());
    EXPECT_TRUE(entry->tableHasAlpha());
    // A still whose image gave way to its table keeps it.
    EXPECT_EQ(entry->loadFrame(1.0), 0);
    EXPECT_FALSE(entry->hasImage());
    EXPECT_TRUE(entry->hasTable());
}

}  // namespace image_cache_test

namespace image_cache_test {

// An entry's OpenGL texture is made once per frame: a still keeps it, a movie's next frame
// replaces it, and the entry frees it when it goes.
TEST_F(MovieCacheTest, TexturesFollowTheFrames) {
    std::string why;
    ASSERT_TRUE(loadGLExtensions(&why)) << "OpenGL through EGL did not start: " << why;
    ASSERT_NE(makeSharedCurrent(), nullptr);
    const int start = glLiveObjectCount();
    ImageMap* still = map("still", fixture("swatch.ppm"));
    ImageCacheEntry* picture = cache_.lookupImage(still, 0.0, false);
    ASSERT_NE(picture, nullptr);
    const uint32_t name = picture->texture();
    EXPECT_NE(name, 0u);
    EXPECT_EQ(cache_.lookupImage(still, 2.0, false)->texture(), name);

    const std::string file = makeMovie("clip.mov", "-c:v png", "rgba");
    ImageMap* movie = map("movie", file);
    movie->setStartTime(0.0);
    ImageCacheEntry* entry = cache_.lookupImage(movie, 1.0, false);
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(entry->texture(), 0u);
    EXPECT_EQ(glLiveObjectCount(), start + 2);
    entry = cache_.lookupImage(movie, 2.5, false);
    EXPECT_FALSE(entry->hasTexture());  // the old frame's texture went with it
    EXPECT_NE(entry->texture(), 0u);
    EXPECT_EQ(glLiveObjectCount(), start + 2);

    // An entry over a texture made elsewhere keeps it across frame times and frees it.
    auto made = ImageCacheEntry::fromTexture(genImageTexture(), 64, 1, false, true);
    EXPECT_EQ(made->width(), 64);
    EXPECT_EQ(made->loadFrame(3.0), 0);
    EXPECT_TRUE(made->hasTexture());
    made.reset();
    cache_.clearAll();
    EXPECT_EQ(glLiveObjectCount(), start);
    destroyGLContexts();
}

}  // namespace image_cache_test
