#include "app/controls/app_controls_gallery.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/draw/canvas.h"
#include "project/libraries/swatch_library_files.h"
#include "project/lumi_scene_manager.h"
#include "tests/support/factory_files.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"

namespace app_controls_gallery_test {

const vlGalleryEntry* entryNamed(const char* name) {
    for (const AppGallerySection& s : appControlsGallerySections()) {
        for (const vlGalleryEntry& e : s.entries) {
            if (std::string(e.name) == name) return &e;
        }
    }
    return nullptr;
}

// The gallery run from a program folder that holds the factory files, as ffdev and the program
// are built.
class AppControlsGalleryTest : public ff_test::TempHomeTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ff_test::TempHomeTest::SetUp());
        started_program::start();
        ASSERT_TRUE(factory_files::makeProgramFolder(path("program")));
        setEnv("FACETFORGE_PROGRAM_DIR", path("program"));
    }
};

TEST_F(AppControlsGalleryTest, EverySectionIsDrawnWithACaptionForEachControl) {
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

TEST_F(AppControlsGalleryTest, TheBinShowsTheBundledSwatchesAndLeavesNoProjectBehind) {
    LumiSceneManager* before = sceneManager();
    const vlGalleryEntry* bin = entryNamed("bin");
    ASSERT_NE(bin, nullptr);
    // A row of six cells for every six factory swatches.
    const size_t factory =
        readSwatchNameListIn(factory_files::materialSwatchFolder(), kMaterialSwatches).size();
    ASSERT_GE(factory, 12u);
    EXPECT_EQ(bin->height, static_cast<int>((factory + 5) / 6) * 60);
    plat::Surface picture(1, 1);
    ASSERT_TRUE(drawControlLook(*bin, vlControlLook::kNormal, &picture));
    EXPECT_EQ(sceneManager(), before);
    // The centres of the cells (a 4-pixel margin, 60-pixel cells) in the factory bin's order:
    // the blue plastic is cold, the white ball light, the gold one warm; none is the black of a
    // picture never rendered nor the grey of an empty cell.
    const auto centre = [&picture](int column, int row) {
        return picture.pixel(4 + column * 60 + 30, 4 + row * 60 + 30);
    };
    const plat::Rgb blue = centre(1, 0), white = centre(4, 0), gold = centre(0, 1);
    EXPECT_GT(blue.b, blue.r + 60) << int(blue.r) << " " << int(blue.b);
    EXPECT_GT(white.r + white.g + white.b, 3 * 150);
    EXPECT_GT(gold.r, gold.b + 60) << int(gold.r) << " " << int(gold.b);
    for (size_t i = 0; i < factory; ++i) {
        const plat::Rgb c = centre(static_cast<int>(i % 6), static_cast<int>(i / 6));
        EXPECT_FALSE(c.r == 109 && c.g == 109 && c.b == 109) << "cell " << i << " is empty";
    }
    // The gold swatch is the primary selection: its cell's outer rings are red.
    const plat::Rgb ring = picture.pixel(4 + 2, 4 + 60 + 30);
    EXPECT_GT(ring.r, 200);
    EXPECT_LT(ring.g, 60);
}

}  // namespace app_controls_gallery_test
