#include "app/controls/app_controls_gallery.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/draw/canvas.h"
#include "project/lumi_scene_manager.h"
#include "tests/support/started_program.h"

namespace app_controls_gallery_test {

const vlGalleryEntry* entryNamed(const char* name) {
    for (const AppGallerySection& s : appControlsGallerySections()) {
        for (const vlGalleryEntry& e : s.entries) {
            if (std::string(e.name) == name) return &e;
        }
    }
    return nullptr;
}

TEST(AppControlsGalleryTest, EverySectionIsDrawnWithACaptionForEachControl) {
    started_program::start();
    int controls = 0;
    for (const AppGallerySection& s : appControlsGallerySections()) {
        EXPECT_EQ(s.captions.size(), s.entries.size()) << s.title;
        EXPECT_FALSE(s.entries.empty()) << s.title;
        controls += static_cast<int>(s.entries.size());
    }
    // Three modes of the 3D Preview's shelf, six drawing tools, the Object List's shelf, a bin,
    // six kinds of channel row and the text editor.
    EXPECT_EQ(controls, 3 + 6 + 1 + 1 + 6 + 1);
    plat::Surface picture(1, 1);
    ASSERT_TRUE(drawAppControlsGallery(&picture));
    EXPECT_GE(picture.width(), 2 * 586);
    EXPECT_GE(picture.height(), 1000);
}

TEST(AppControlsGalleryTest, TheBinShowsEachMaterialAsARenderedBallAndLeavesNoProjectBehind) {
    started_program::start();
    LumiSceneManager* before = sceneManager();
    const vlGalleryEntry* bin = entryNamed("bin");
    ASSERT_NE(bin, nullptr);
    plat::Surface picture(1, 1);
    ASSERT_TRUE(drawControlLook(*bin, vlControlLook::kNormal, &picture));
    EXPECT_EQ(sceneManager(), before);
    // The centres of the cells (a 4-pixel margin, 60-pixel cells): the gold ball is warm, the
    // blue plastic cold, the white one light; none is the black of a picture never rendered.
    const auto centre = [&picture](int column, int row) {
        return picture.pixel(4 + column * 60 + 30, 4 + row * 60 + 30);
    };
    const plat::Rgb gold = centre(0, 0), blue = centre(4, 0), white = centre(2, 1);
    EXPECT_GT(gold.r, gold.b + 60) << int(gold.r) << " " << int(gold.b);
    EXPECT_GT(blue.b, blue.r + 60) << int(blue.r) << " " << int(blue.b);
    EXPECT_GT(white.r + white.g + white.b, 3 * 150);
    // The gold swatch is the primary selection: its cell's outer rings are red.
    const plat::Rgb ring = picture.pixel(4 + 2, 4 + 30);
    EXPECT_GT(ring.r, 200);
    EXPECT_LT(ring.g, 60);
}

}  // namespace app_controls_gallery_test
