/*
 * Checks the material that shows the preview picture, from the Color channel's last layer through
 * its shader to the image map, and on to the picture file and thumbnail behind that map. The
 * fixture gives each test a temporary home and one scene, while the image caches are reached
 * through global functions, so they need clearing or restoring by hand. The last test leaves the
 * picture aside and checks the duration that setColorMapImage stamps on a texture.
 */
#include <gtest/gtest.h>

#include <string>

#include "materials/images/image_file.h"
#include "materials/images/image_map.h"
#include "materials/images/image_services.h"
#include "materials/images/image_thumbnail.h"
#include "materials/material_channel_color.h"
#include "materials/material_x.h"
#include "materials/shaders/shader_block.h"
#include "materials/shaders/shader_image.h"
#include "render/images/image_cache.h"
#include "render/images/image_cache_entry.h"
#include "render/images/image_services_install.h"
#include "render/images/raster_image.h"
#include "scene/scene_x.h"
#include "tests/support/movie_tools.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"

namespace material_x_preview_test {

class PreviewImageMaterialTest : public ff_test::TempHomeTest {
  protected:
    void SetUp() override {
        // A fatal failure in the base set-up returns here, so the program is not started without
        // its temporary home.
        ASSERT_NO_FATAL_FAILURE(ff_test::TempHomeTest::SetUp());
        started_program::start();
    }
    void TearDown() override {
        // The maps' entries go before the scene that owns their files.
        imageCache()->clearAll();
        ff_test::TempHomeTest::TearDown();
    }

    // The image map the Color channel's last layer shows, or none.
    static ImageMap* shownMap(const MaterialX& m) {
        const MaterialChannel& colour = const_cast<MaterialX&>(m).colorChannel(0);
        if (colour.layerCount() == 0) return nullptr;
        // The cast gives null for a layer with another kind of shader, so callers get null both
        // for that and for an empty channel.
        auto* shader =
            dynamic_cast<ShaderImage*>(colour.layerAt(colour.layerCount() - 1)->rgbShader());
        return shader != nullptr ? shader->imageMap() : nullptr;
    }

    // As a member it outlives TearDown, which is what lets the cache be cleared while the scene
    // still exists.
    SceneX scene;
};

TEST_F(PreviewImageMaterialTest, ShowsThePreviewPictureOnAnAbsoluteColourChannel) {
    MaterialX m(&scene, "preview");
    m.makePreviewImageMaterial();
    EXPECT_EQ(m.materialStyle(), kStyleAbsolute);
    auto* map = dynamic_cast<ImageMap*>(scene.findImageMap("ImageMap.1"));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(shownMap(m), map);
    ASSERT_NE(map->imageFileName(), nullptr);
    // The picture's file lies in the user's folders, never elsewhere.
    EXPECT_EQ(std::string(map->imageFileName()).rfind(path("home"), 0), 0u);
    int width = 0;
    int height = 0;
    ASSERT_TRUE(imageMediaCache()->mediaSize(map, 0.0, width, height, false));
    EXPECT_EQ(width, 128);
    EXPECT_EQ(height, 128);
    ASSERT_NE(map->thumbnail(), nullptr);
    EXPECT_TRUE(map->thumbnail()->hasPixels());
    EXPECT_EQ(map->thumbnail()->width(), ImageFile::kThumbnailWidth);
    EXPECT_EQ(map->thumbnail()->height(), ImageFile::kThumbnailHeight);

    // A second preview material gets a map of its own on the same picture.
    MaterialX other(&scene, "again");
    // The name ImageMap.1 is taken by now, so the new map needs another one, while the file path
    // must match the first map's character for character.
    other.makePreviewImageMaterial();
    ImageMap* second = shownMap(other);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, map);
    EXPECT_STRNE(second->name(), "ImageMap.1");
    EXPECT_STREQ(second->imageFileName(), map->imageFileName());
}

TEST_F(PreviewImageMaterialTest, ADamagedPictureFileIsWrittenAgain) {
    MaterialX m(&scene, "preview");
    m.makePreviewImageMaterial();
    const std::string file = shownMap(m)->imageFileName();
    // The file still exists but no longer holds an image, so a check for mere presence would not
    // be enough to pass.
    put(file, "not a picture");
    const std::string again = imageMediaCache()->previewPictureFile();
    EXPECT_EQ(again, file);
    EXPECT_EQ(ImageCacheEntry::fromPath(file.c_str(), true)->width(), 128);
}

TEST_F(PreviewImageMaterialTest, WithoutImageServicesTheMapIsAttachedUnlinked) {
    ImageMediaCache* saved = imageMediaCache();
    setImageMediaCache(nullptr);
    MaterialX m(&scene, "preview");
    m.makePreviewImageMaterial();
    // Put back before the first ASSERT, which could leave the test early and keep the global null
    // for later tests.
    setImageMediaCache(saved);
    ImageMap* map = shownMap(m);
    ASSERT_NE(map, nullptr);
    EXPECT_STREQ(map->name(), "ImageMap.1");
    EXPECT_EQ(map->imageFile(), nullptr);
    EXPECT_EQ(m.materialStyle(), kStyleAbsolute);
}

// Textures made from a material's channels are stamped with how long the longest medium in them
// plays, so that a texture of a movie map counts as animated and one of stills does not.
TEST_F(PreviewImageMaterialTest, TextureSlotsTakeTheLongestMediumOfTheChannels) {
    const auto texture = [] {
        return std::make_unique<ImageCacheEntry>(
            std::make_unique<RasterImage>(4, 4, RasterImage::kFloat), false, true);
    };

    MaterialX still(&scene, "still");
    still.makePreviewImageMaterial();
    auto stale = texture();
    // Starting from 3 seconds shows that the 0 below is written by setColorMapImage and is not
    // just a starting value.
    stale->setDuration(3.0);
    still.setColorMapImage(stale.get(), true);
    EXPECT_EQ(stale->duration(), 0.0);
    EXPECT_FALSE(stale->isAnimated());
    // Empties the slot while the texture is alive: locals die in reverse order, so stale goes
    // before still.
    still.setColorMapImage(nullptr, true);

    const std::string clip = path("clip.mov");
    int status = 0;
    // Makes 4 seconds of plain red at 10 frames a second, 40 frames in all; if ffmpeg fails, the
    // ASSERT on status ends the test.
    ff_test::runCommand(
        "ffmpeg -nostdin -v error -y -f lavfi -i color=c=red:s=32x24:r=10:d=4 "
        "-c:v png " +
            ff_test::quoted(clip) + " >/dev/null 2>&1",
        &status);
    ASSERT_EQ(status, 0);
    MaterialX movie(&scene, "movie");
    auto* map = new ImageMap(&scene, "clip");
    map->setImageFileName(clip.c_str());
    // The map is passed by name, not by pointer, so it has to exist in the scene as "clip" before
    // this call.
    movie.attachImageMap(0, "clip", 0.0, false, false);
    // The tolerance is half a frame at 10 frames a second. The loop then compares with
    // mediaDuration itself, so it can ask for exact equality.
    ASSERT_NEAR(movie.mediaDuration(), 4.0, 0.05);
    for (const bool set0 : {true, false}) {
        auto fresh = texture();
        movie.setColorMapImage(fresh.get(), set0);
        EXPECT_EQ(fresh->duration(), movie.mediaDuration());
        EXPECT_TRUE(fresh->isAnimated());
        movie.setColorMapImage(nullptr, set0);
    }
}

}  // namespace material_x_preview_test
