#include "render/images/image_cache.h"

#include <gtest/gtest.h>

#include <string>

#include "materials/images/image_file.h"
#include "materials/images/image_map.h"
#include "render/images/image_services_install.h"
#include "render/images/raster_image.h"
#include "scene/scene_x.h"

namespace image_cache_test {

std::string fixture(const char* name) {
    return std::string(FF_TEST_DATA_DIR) + "/images/" + name;
}

class ImageCacheTest : public ::testing::Test {
  protected:
    void SetUp() override { installImageServices(); }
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

TEST_F(ImageCacheTest, MoviesAreNotAvailableYet) {
    ImageMap* m = map("m", "/nowhere/clip.mov");
    EXPECT_EQ(cache_.lookupImage(m, 0.0, true), cache_.missingEntry());
    auto entry = ImageCacheEntry::fromPath(fixture("not_an_image.png").c_str(), true);
    EXPECT_LT(entry->width(), 1);
    EXPECT_NE(entry->openMessage().find("not an image"), std::string::npos);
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
