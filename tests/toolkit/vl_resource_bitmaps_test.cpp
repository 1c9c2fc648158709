/*
 * Checks the pictures made for resource numbers, the cache that holds them, and the basic picture
 * operations: tiling, cropping, filling and single pixels. Pixels are four bytes each, stored row
 * by row, so the tests reach one at (y * width + x) * 4. Pictures from pictureForResource are
 * shared and come from the cache, so the tests read them first and call freePictureCache last.
 */
#include "toolkit/vl_resource_bitmaps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "core/a_file_io.h"
#include "core/command_enabler.h"
#include "toolkit/vl_picture.h"

namespace vl_resource_bitmaps_test {

TEST(VlResourceBitmapsTest, FramePicturesHaveTheirSizes) {
    struct Case {
        int id, width, height;
    };
    const Case cases[] = {{22000, 3, 6},   {22002, 15, 6}, {22004, 10, 16}, {22005, 49, 16},
                          {22009, 10, 16}, {22010, 6, 6},  {22020, 16, 20}, {22022, 20, 25}};
    for (const Case& c : cases) {
        const vlPicture* p = pictureForResource(c.id);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->width(), c.width) << c.id;
        EXPECT_EQ(p->height(), c.height) << c.id;
        EXPECT_EQ(p->resourceId(), c.id);
    }
    // The bottom bar's middle pixel is grey 172, the caption's background.
    const vlPicture* bar = pictureForResource(22020);
    // Row 10, column 8 of a picture 16 wide: pixel 168, byte 672.
    EXPECT_EQ(bar->pixels()[(10 * 16 + 8) * 4], 172);
    EXPECT_EQ(bar->pixels()[0], 108);
    // The first pixel of the last row, as the picture is 20 wide and 25 high.
    EXPECT_EQ(pictureForResource(22022)->pixels()[(24 * 20) * 4], 200);

    EXPECT_EQ(pictureForResource(22004), pictureForResource(22004));
    // An unknown number gives an empty picture, not null, and that one is cached as well.
    vlPicture* unknown = pictureForResource(31337);
    EXPECT_FALSE(unknown->hasPixels());
    EXPECT_EQ(pictureForResource(31337), unknown);
    freePictureCache();
}

// The internal image is a picture, not a flat placeholder: many shades, and the small one the
// large one's pattern at half the size. The pencil tool's down picture sinks its ground.
TEST(VlResourceBitmapsTest, InternalImageAndPencilArePictures) {
    const vlPicture* large = pictureForResource(358);
    const vlPicture* small = pictureForResource(360);
    ASSERT_EQ(large->width(), 64);
    ASSERT_EQ(small->width(), 32);
    std::set<int> shades;
    int far = 0;
    for (int y = 0; y < small->height(); ++y) {
        for (int x = 0; x < small->width(); ++x) {
            const int s = small->pixels()[(y * 32 + x) * 4];
            // Each small pixel is held against the large one at twice its coordinates: (3, 1) is
            // pixel 35 in the small picture and (6, 2) is pixel 134 in the large one.
            const int l = large->pixels()[(2 * y * 64 + 2 * x) * 4];
            shades.insert(l);
            // Counts the pixels whose first channel is more than 40 apart; fewer than 76 are
            // allowed, about a tenth of 32 * 24.
            far += std::abs(s - l) > 40 ? 1 : 0;
        }
    }
    EXPECT_GT(shades.size(), 40u);
    EXPECT_LT(far, 32 * 24 / 10);

    const vlPicture* up = pictureForResource(1612);
    const vlPicture* down = pictureForResource(1613);
    ASSERT_EQ(up->width(), 24);
    ASSERT_EQ(up->height(), 22);
    // At pixel (3, 3) the raised picture must be brighter than the pressed one.
    EXPECT_GT(up->pixels()[(3 * 24 + 3) * 4], down->pixels()[(3 * 24 + 3) * 4]);
    // The body's middle is yellow in both.
    const uint8_t* body = up->pixels() + (11 * 24 + 11) * 4;
    EXPECT_GT(body[0], 200);
    EXPECT_LT(body[2], 60);
    freePictureCache();
}

// Records the x of each tile instead of painting it. The client width can be set, so that a test
// can cut the tiling short.
class Target : public vlPictureTarget {
  public:
    int clientWidth() const override { return width; }
    int clientHeight() const override { return 100; }
    void drawTile(const vlPicture&, int x, int) override { tiles.push_back(x); }
    int width = 1000;
    std::vector<int> tiles;
};

TEST(VlResourceBitmapsTest, PicturesTileAcrossALength) {
    vlPicture tenWide(10, 4);
    Target target;
    tenWide.draw(target, 5, 0, 25);
    // The run ends at 5 + 25 = 30. A third tile at 25 would reach 35, so it is moved back to 20
    // and overlaps the second.
    EXPECT_EQ(target.tiles, (std::vector<int>{5, 15, 20}));
    target.tiles.clear();
    tenWide.draw(target, 5, 0, 0);
    // A length of 0 means a single tile.
    EXPECT_EQ(target.tiles, (std::vector<int>{5}));
    target.tiles.clear();
    target.width = 12;
    tenWide.draw(target, 0, 0, 40);
    // A length of 40 would take four tiles, but those at 20 and 30 lie beyond the client width of
    // 12.
    EXPECT_EQ(target.tiles, (std::vector<int>{0, 10}));
}

TEST(VlResourceBitmapsTest, CopiesCropsAndPixels) {
    vlPicture wide(100, 64);
    // Gives column x the red value x. Colours are cut down to whole bytes, not rounded, so the
    // added 0.001 keeps a float slightly under x / 255 from ending as x - 1.
    for (int x = 0; x < 100; ++x)
        wide.setPixel(x, 0, {static_cast<float>(x) / 255.0f + 0.001f, 0, 0, 1});
    // Sizes of -1 keep the source's own size.
    const vlPicture same(wide, -1, -1);
    EXPECT_EQ(same.width(), 100);
    // The crop is centred: (100 - 64) / 2 = 18 columns go on the left, so the row runs from 18 to
    // 18 + 63 = 81.
    const vlPicture square(wide, 64, 64);
    ASSERT_EQ(square.width(), 64);
    EXPECT_EQ(square.pixels()[0], 18);
    EXPECT_EQ(square.pixels()[63 * 4], 81);

    vlPicture p(2, 2);
    p.fill({1.0f, 0.5f, 0.25f, 1});
    EXPECT_EQ(p.pixels()[4], 255);
    // 0.5 * 255 = 127.5 is cut to 127, and 0.25 * 255 = 63.75 to 63.
    EXPECT_EQ(p.pixels()[5], 127);
    EXPECT_EQ(p.pixels()[6], 63);
    p.setPixel(1, 1, {1, 1, 1, 0});  // no alpha: black
    EXPECT_EQ(p.getPixel(1, 1).r, 0.0f);
    EXPECT_FLOAT_EQ(p.getPixel(0, 0).g, 127 / 255.0f);
    p.setPixel(5, 5, {1, 1, 1, 1});  // outside: nothing

    // A resource picture is not saved as a thumbnail; its copy is the same resource.
    vlPicture resource(22010);
    EXPECT_EQ(vlPicture(resource, 3, 3).resourceId(), 22010);
    // AFileIO is built around a command owner; this one has no commands and writes nothing.
    class Nothing : public CommandEnabler {
      public:
        int writeCommands(CommandIO*) override { return 0; }
        NameTable& commandTable() override {
            static NameTable t(kCommandTableBuckets);
            return t;
        }
        const char* className() const override { return "Nothing"; }
    } nothing;
    AFileIO io(&nothing, false);
    EXPECT_EQ(resource.writeThumbnail(&io, true), -1);
}

}  // namespace vl_resource_bitmaps_test
