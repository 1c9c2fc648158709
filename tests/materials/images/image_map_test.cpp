/*
 * Exercises image maps from timing and sampling to saving, loading and copying between scenes. An
 * ImageMap refers to an ImageFile in its scene, and sampling gets the pixels through an image
 * cache shared by the tests. The fixture starts the program before each test and empties that
 * cache afterwards. Scene tests write text to a file, load it into a SceneX, write it out again
 * and compare the two texts. Sampling calls return 0 on success and -1 on failure, with a separate
 * found flag.
 */
#include "materials/images/image_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>

#include "core/command_io.h"
#include "core/global_settings.h"
#include "materials/images/image_file.h"
#include "materials/images/image_media.h"
#include "materials/images/image_thumbnail.h"
#include "render/images/image_cache.h"
#include "render/images/image_services_install.h"
#include "scene/scene_loader.h"
#include "scene/scene_x.h"
#include "tests/support/scene_files.h"
#include "tests/support/started_program.h"

namespace image_map_test {

std::string fixture(const char* name) {
    return std::string(FF_TEST_DATA_DIR) + "/images/" + name;
}

class ImageMapTest : public scene_files::WithSceneFiles<> {
  protected:
    void SetUp() override { started_program::start(); }
    // The cache outlives a single test, so images loaded by one must not be there for the next.
    void TearDown() override { imageCache()->clearAll(); }

    // Wraps the body in the scene's name line and closing line, so callers pass only the blocks
    // inside. Returns the loader's result, 0 on success.
    int readScene(SceneX& s, const std::string& body) {
        const std::string file = path("read.vlscene");
        {
            // The inner scope closes the stream, so the text is on disk before the loader opens
            // the file.
            std::ofstream out(file, std::ios::binary);
            out << " name \"s\"\n" << body << "end SceneX\n";
        }
        // Cleared first, so that a failed assertion prints the message of this load and not of an
        // earlier one.
        commandErrorText[0] = 0;
        return loadSceneFile(file.c_str(), &s, false);
    }
    // Leaves written.vlscene behind, which the tests load again by that name. The next call writes
    // to the same name, so load a scene back before writing another one.
    std::string writeText(SceneX& s) { return readAll(write(s, "written.vlscene")); }
    // Gives null if the object found under that name is not an ImageMap.
    static ImageMap* mapOf(SceneX& s, const char* name) {
        return dynamic_cast<ImageMap*>(s.findImageMap(name));
    }
};

TEST_F(ImageMapTest, MediaTime) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* label;
        double start;
        bool loop;
        bool holdFirst;
        bool holdLast;
        double duration;
        double t;
        // -1 is a real result, meaning no frame to show; -2 exists only in this table and accepts
        // any phase inside the media.
        double expected;
    };
    const Case cases[] = {
        {"looped wrap", 2.0, true, true, false, 5.0, 8.5, 1.5},
        {"before start, held", 2.0, true, true, false, 5.0, 1.0, 0.0},
        {"before start, not held", 2.0, true, false, false, 5.0, 1.0, -1.0},
        {"at the end, not held", 0.0, false, true, false, 5.0, 5.0, -1.0},
        {"at the end, held", 0.0, false, true, true, 5.0, 5.0, 5.0},
        {"near the start", 3.0, false, true, false, 5.0, 3.0004, 0.0},
        {"current frame", 1.0, true, true, false, 5.0, -10.0, 2.25},
        {"middle of media", 1.0, true, true, false, 5.0, -2.0, 2.5},
        {"negative start shows the held frame", -1.0, true, true, false, 5.0, 3.0, 2.25},
        {"no duration", 0.0, true, true, false, 0.0, 3.0, 0.0},
        // Whole periods at once: a tiny period or a huge time must not loop for ages.
        {"tiny period", 0.0, true, true, false, 1e-9, 1e6 + 2.5e-10, -2.0},
        {"huge time", 0.0, true, true, false, 5.0, 1e300, -2.0},
        {"not a number", 0.0, true, true, true, 5.0, nan, -1.0},
        {"infinite, held last", 0.0, true, true, true, 5.0, inf, 5.0},
        {"minus infinity, held first", 0.0, true, true, true, 5.0, -inf, 0.0},
    };
    SceneX s;
    ImageMap map(&s, "m");
    // One map serves all cases, so each case sets all four properties and inherits nothing from
    // the one before.
    for (const Case& c : cases) {
        map.setStartTime(c.start);
        map.setLoop(c.loop);
        map.setHoldFirstFrame(c.holdFirst);
        map.setHoldLastFrame(c.holdLast);
        // 2.25 stands for the current frame's time. A time of -10 or a negative start returns it,
        // while a time of -2 returns half the duration, 2.5. An ordinary looped time wraps: 8.5 -
        // 2 = 6.5, less one period of 5, is 1.5.
        const double got = map.mediaTimeFor(c.t, c.duration, 2.25);
        // The exact phase cannot be foretold: near 1e300 neighbouring doubles lie far more than 5
        // apart, so only the range is checked.
        if (c.expected == -2.0) {  // any phase inside the media
            EXPECT_GE(got, 0.0) << c.label;
            EXPECT_LT(got, c.duration) << c.label;
        } else {
            EXPECT_NEAR(got, c.expected, 1e-12) << c.label;
        }
    }
    // No linked file: times pass unchanged.
    EXPECT_EQ(map.mediaTime(4.5), 4.5);
}

TEST_F(ImageMapTest, DomainKeepsDefaultsForEmptySides) {
    SceneX s;
    ImageMap map(&s, "m");
    double d[4];
    double scale[2];
    // The arguments are minimum and maximum of the first direction, then of the second. The first
    // pair is empty and leaves 0 to 1 in place; the second spans 0.5, hence a scale of 2.
    map.setDomain(0.5, 0.5, 0.2, 0.7);
    map.domain(d);
    map.domainScale(scale);
    EXPECT_EQ(d[0], 0.0);
    EXPECT_EQ(d[1], 1.0);
    EXPECT_EQ(scale[0], 1.0);
    EXPECT_NEAR(scale[1], 2.0, 1e-12);
    // An infinite side is refused like an empty one. The second direction keeps the 0.2 to 0.7 set
    // earlier and does not go back to its default, so its scale is still 2.
    map.setDomain(0.0, std::numeric_limits<double>::infinity(), 0.3, 0.3);
    map.domainScale(scale);
    EXPECT_EQ(scale[0], 1.0);
    EXPECT_NEAR(scale[1], 2.0, 1e-12);
}

TEST_F(ImageMapTest, SamplingThroughTheCache) {
    SceneX s;
    auto* map = new ImageMap(&s, "m");
    map->setImageFileName(fixture("palette.png").c_str());
    bool found = false;
    float rgba[4];
    // Point samples read the loaded image: (1, 1) is the last pixel (top right: white).
    ASSERT_EQ(map->samplePoint(1.0, 1.0, 0.0, found, rgba), 0);
    EXPECT_TRUE(found);
    EXPECT_FLOAT_EQ(rgba[0], 1.0f);
    EXPECT_FLOAT_EQ(rgba[2], 1.0f);
    // Just past the edge counts as outside: no clamping and no wrapping.
    EXPECT_EQ(map->samplePoint(1.01, 0.5, 0.0, found, rgba), -1);
    EXPECT_FALSE(found);
    EXPECT_EQ(map->samplePoint(std::nan(""), 0.5, 0.0, found, rgba), -1);
    float value = 0;
    // Channel 4 is luminance; further down, channel 3 is alpha and 9 is refused.
    ASSERT_EQ(map->samplePointValue(0.0, 0.0, 0.0, 4, found, value), 0);
    EXPECT_FLOAT_EQ(value, 0.0f);  // black: luminance 0
    int w = 0;
    int h = 0;
    map->mediaSize(w, h, true);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);

    // Box samples go through the table; the domain (0.25, 0.75) maps the footprint onto the
    // whole image, scaled to texels by width - 1 and height - 1: columns 0..3 of row 0 (black,
    // yellow, cyan; column 3 only at its edge).
    ImageMedia* entry = map->prepareMedia(0.0);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->hasTable());
    map->setDomain(0.25, 0.75, 0.25, 0.75);
    // The corners come as minimum pair, then maximum pair. Averaging black, yellow and cyan gives
    // red 1/3, since only yellow has it, and green 2/3, since yellow and cyan do.
    ASSERT_EQ(map->sampleBox(0.25, 0.25, 0.75, 0.75, 0.0, found, rgba), 0);
    EXPECT_TRUE(found);
    EXPECT_NEAR(rgba[0], 1.0f / 3, 1e-5);
    EXPECT_NEAR(rgba[1], 2.0f / 3, 1e-5);
    EXPECT_NEAR(rgba[3], 1.0f, 1e-5);
    ASSERT_EQ(map->sampleBoxValue(0.25, 0.25, 0.75, 0.75, 0.0, 3, found, value), 0);
    EXPECT_FLOAT_EQ(value, 1.0f);
    EXPECT_EQ(map->sampleBoxValue(0.25, 0.25, 0.75, 0.75, 0.0, 9, found, value), -1);
    EXPECT_EQ(value, 1.0f);
}

TEST_F(ImageMapTest, UnlinkedMapFails) {
    SceneX s;
    ImageMap map(&s, "m");
    // The outputs start with values the calls must replace, so the checks show that failure still
    // writes them: found false, colour black and opaque, value 1, size 0 by 0.
    bool found = true;
    float rgba[4] = {5, 5, 5, 5};
    EXPECT_EQ(map.sampleBox(0, 0, 1, 1, 0.0, found, rgba), -1);
    EXPECT_FALSE(found);
    EXPECT_EQ(rgba[0], 0.0f);
    EXPECT_EQ(rgba[3], 1.0f);
    float value = 0;
    EXPECT_EQ(map.samplePointValue(0.5, 0.5, 0.0, 0, found, value), -1);
    EXPECT_EQ(value, 1.0f);
    int w = 9;
    int h = 9;
    map.mediaSize(w, h, true);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST_F(ImageMapTest, StillsShareFilesMoviesDoNot) {
    SceneX s;
    auto* a = new ImageMap(&s, "a");
    auto* b = new ImageMap(&s, "b");
    a->setImageFileName("/pics/still.png");
    b->setImageFileName("/pics/still.png");
    // Two maps naming the same still point to one ImageFile object, not to two equal ones.
    EXPECT_EQ(a->imageFile(), b->imageFile());
    auto* c = new ImageMap(&s, "c");
    auto* d = new ImageMap(&s, "d");
    c->setImageFileName("/pics/clip.mov");
    d->setImageFileName("/pics/clip.mov");
    ASSERT_NE(c->imageFile(), nullptr);
    EXPECT_NE(c->imageFile(), d->imageFile());
    // rfind with position 0 looks only at the start, so this tests for the prefix "ImageFile".
    EXPECT_EQ(std::string(c->imageFile()->name()).rfind("ImageFile", 0), 0u);
    EXPECT_NE(std::string(c->imageFile()->name()), std::string(d->imageFile()->name()));
    // One shared still plus one file for each of the two movie maps.
    EXPECT_EQ(s.imageFileCount(), 3);
}

TEST_F(ImageMapTest, BlocksRoundTrip) {
    SceneX s;
    ASSERT_EQ(readScene(s,
                        " begin ImageFile\n  name \"pic\"\n  image \"/pics/still.png\"\n"
                        " end ImageFile\n"
                        " begin ImageMap\n  name \"m\"\n  imageFile \"pic\"\n"
                        "  domain 0.1 0.2 0.6 0.7\n  translate 1 2 3\n  startTime 1.5\n"
                        "  holdFirstFrame off\n  holdLastFrame on\n  loop 0\n end ImageMap\n"
                        " begin ImageMap\n  name \"lost\"\n  imageFile \"nobody\"\n"
                        " end ImageMap\n"),
              0)
        << commandErrorText;
    ImageMap* m = mapOf(s, "m");
    ASSERT_NE(m, nullptr);
    double d[4];
    m->domain(d);
    // The scene text lists both minimums and then both maximums, 0.1 0.2 0.6 0.7, whereas domain()
    // returns them by direction: 0.1 0.6 0.2 0.7.
    EXPECT_EQ(d[0], 0.1);
    EXPECT_EQ(d[1], 0.6);
    EXPECT_EQ(d[2], 0.2);
    EXPECT_EQ(d[3], 0.7);
    EXPECT_EQ(std::string(m->imageFileName()), "/pics/still.png");
    EXPECT_FALSE(m->holdFirstFrame());
    EXPECT_TRUE(m->holdLastFrame());
    EXPECT_FALSE(m->loop());
    // A map naming a file the scene does not have still loads; it just ends up without a link.
    EXPECT_TRUE(mapOf(s, "lost")->imageFileHandle().isEmpty());

    const std::string first = writeText(s);
    EXPECT_NE(first.find("imageFile \"pic\"\n"), std::string::npos) << first;
    EXPECT_NE(first.find("startTime 1.500000\n"), std::string::npos) << first;
    EXPECT_NE(first.find("image \"/pics/still.png\"\n"), std::string::npos) << first;
    EXPECT_EQ(first.find("domain"), std::string::npos);  // never written
    SceneX back;
    ASSERT_EQ(loadSceneFile(path("written.vlscene").c_str(), &back, false), 0) << commandErrorText;
    mapOf(back, "m")->domain(d);
    EXPECT_EQ(d[1], 1.0);  // the default domain again
    // Comparing whole texts covers each value written, also those without a check of their own.
    // The domain is lost on the way, but as it is not written either, the texts still agree.
    EXPECT_EQ(writeText(back), first);
}

TEST_F(ImageMapTest, ThumbnailsRoundTripAndAreChecked) {
    for (bool ascii : {false, true}) {
        SceneX s;
        auto* file = new ImageFile(&s, "pic");
        file->setPath("/pics/still.png");
        ImageThumbnail picture(6, 4);
        picture.pixels()[0] = 200;
        file->setThumbnail(&picture, true);
        // A global switch that picks the text or the binary form of the thumbnail data; it is set
        // back after the loop for later tests.
        gAsciiSaveMode = ascii;
        const std::string first = writeText(s);
        EXPECT_NE(first.find("ThumbnailSize 6 4\n"), std::string::npos);
        EXPECT_NE(first.find(ascii ? "JPEGThumbnail\n" : "JPEGBinaryThumbnail\n"),
                  std::string::npos);
        SceneX back;
        ASSERT_EQ(loadSceneFile(path("written.vlscene").c_str(), &back, false), 0)
            << commandErrorText;
        auto* read = dynamic_cast<ImageFile*>(back.findImageFile("pic"));
        ASSERT_NE(read, nullptr);
        ASSERT_NE(read->thumbnail(), nullptr);
        EXPECT_EQ(read->thumbnail()->width(), 6);
        EXPECT_EQ(writeText(back), first) << ascii;

        // A size that does not match the data, or no size a thumbnail can have, leaves the file
        // without one, and reading goes on after the data.
        for (const char* wrong : {"ThumbnailSize 6 4", "ThumbnailSize -3 99999"}) {
            std::string edited = first;
            // Each pass first claims 7 by 4 for data that holds 6 by 4. Only the entry containing
            // -3 then puts its own text in place, so the first entry serves as a label. 17 is the
            // length of "ThumbnailSize 6 4".
            edited.replace(edited.find("ThumbnailSize 6 4"), 17, "ThumbnailSize 7 4");
            if (std::string(wrong).find("-3") != std::string::npos)
                edited.replace(edited.find("ThumbnailSize 7 4"), 17, wrong);
            // Placed behind the damaged block, so finding "after" proves that the reader skipped
            // the right amount of data.
            edited.insert(edited.find("end SceneX"),
                          " begin ImageFile\n  name \"after\"\n end ImageFile\n");
            {
                // Binary mode keeps the thumbnail bytes as they are, and the scope closes the file
                // before it is loaded.
                std::ofstream out(path("edited.vlscene"), std::ios::binary);
                out << edited;
            }
            SceneX damaged;
            ASSERT_EQ(loadSceneFile(path("edited.vlscene").c_str(), &damaged, false), 0)
                << commandErrorText;
            auto* f = dynamic_cast<ImageFile*>(damaged.findImageFile("pic"));
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->thumbnail(), nullptr) << wrong;
            EXPECT_NE(damaged.findImageFile("after"), nullptr);
        }
    }
    gAsciiSaveMode = false;
}

TEST_F(ImageMapTest, CopiesIntoAnotherScene) {
    SceneX from;
    auto* map = new ImageMap(&from, "m");
    map->setImageFileName("/pics/still.png");
    map->setStartTime(3.0);
    const std::string fileName = map->imageFile()->name();

    SceneX to;
    auto* copy = new ImageMap(&to, *map, 0);
    ASSERT_NE(copy->imageFile(), nullptr);
    // The copy must not point back into the scene it came from: it gets a file of the same name
    // that belongs to the new scene.
    EXPECT_EQ(copy->imageFile()->scene(), &to);
    EXPECT_EQ(std::string(copy->imageFile()->name()), fileName);
    EXPECT_EQ(copy->startTime(), 3.0);

    // A same-named file with another path there: a new file of its own.
    SceneX other;
    auto* clash = new ImageFile(&other, fileName.c_str());
    clash->setPath("/elsewhere/other.png");
    // Here the name is taken by a file with another path, so linking by name alone would show the
    // wrong picture. The existing file must stay untouched.
    auto* second = new ImageMap(&other, *map, 0);
    ASSERT_NE(second->imageFile(), nullptr);
    EXPECT_NE(second->imageFile(), clash);
    EXPECT_EQ(std::string(second->imageFileName()), "/pics/still.png");
    EXPECT_EQ(std::string(clash->path().c_str()), "/elsewhere/other.png");

    // Merging links the same-named file unchanged and keeps the timing.
    auto* merged = new ImageMap(&other, "merged");
    merged->setStartTime(9.0);
    // Unlike the copy above, merging goes by name and accepts the other path: the map now uses
    // /elsewhere/other.png. Its start time stays 9 and is not replaced by the 3 of the source map.
    merged->assignForMerge(*map);
    EXPECT_EQ(merged->imageFile(), clash);
    EXPECT_EQ(merged->startTime(), 9.0);
}

}  // namespace image_map_test
