/*
 * Draws the controls listed by controlGalleryEntries() off screen and compares pixels, against
 * stored PNG files or against another look of the same control. drawControlLook fills a surface,
 * and picturesAgree counts the pixels beyond a channel tolerance and weighs them against an
 * allowed share. The golden comparison rests on two further checks: that the looks differ enough
 * to be told apart, and that picturesAgree counts as expected. The last test draws the whole
 * gallery into one picture and checks its size.
 */
#include "app/controls/vl_control_gallery.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/draw/canvas.h"

namespace {

const std::string kGoldenDir = std::string(FF_TEST_DATA_DIR) + "/../app/controls/golden";

// Edge pixels of text may move by a shade between font builds; a control drawn wrongly moves
// far more than this.
constexpr int kChannelTolerance = 40;
// Largest share of pixels that may lie beyond the tolerance. The limit itself still passes: 1
// pixel off in a 10 by 10 picture is 0.01 and agrees.
constexpr double kOffShare = 0.01;

TEST(ControlGoldenTest, EveryControlInEveryLookMatchesItsGolden) {
    for (const vlGalleryEntry& e : controlGalleryEntries()) {
        // The cast below relies on the looks being numbered from 0 up to kControlLookCount - 1
        // without gaps.
        for (int k = 0; k < kControlLookCount; ++k) {
            const auto look = static_cast<vlControlLook>(k);
            const std::string name = std::string(e.name) + "-" + controlLookName(look) + ".png";
            plat::Surface actual(1, 1);
            // A failed drawing ends the whole test, while a missing or differing golden only adds
            // a failure, so one run reports each picture that is out of date.
            ASSERT_TRUE(drawControlLook(e, look, &actual)) << name;
            plat::Surface golden(1, 1);
            if (!golden.readPng(kGoldenDir + "/" + name)) {
                ADD_FAILURE() << "missing golden picture " << kGoldenDir << "/" << name
                              << "; tools/make_control_goldens.sh draws them";
                continue;
            }
            int off = 0;
            if (!picturesAgree(actual, golden, kChannelTolerance, kOffShare, &off)) {
                // The name holds both control and look, so the saved pictures of several failures
                // can lie side by side.
                const std::string saved = ::testing::TempDir() + "actual-" + name;
                actual.writePng(saved);
                ADD_FAILURE() << name << ": " << off << " pixels differ (" << actual.width() << "x"
                              << actual.height() << " against " << golden.width() << "x"
                              << golden.height() << "); drawn now: " << saved;
            }
        }
    }
}

TEST(ControlGoldenTest, LooksDifferWhereTheControlChangesItsFace) {
    // The comparison would pass anything if the looks were drawn alike: these looks must differ
    // from the normal one beyond the tolerance.
    struct Case {
        const char* name;
        vlControlLook look;
    };
    const Case cases[] = {
        {"button", vlControlLook::kPressed},
        {"button", vlControlLook::kDisabled},
        {"menu", vlControlLook::kPressed},
        {"menu", vlControlLook::kDisabled},
        {"picture-button", vlControlLook::kPressed},
        {"dropper", vlControlLook::kDisabled},
        {"width-marker", vlControlLook::kDisabled},
        {"menu-slider", vlControlLook::kPressed},
        // A pressed arrow of its own, a picture pressed in, an empty disabled chooser.
        {"scrollbar", vlControlLook::kPressed},
        {"cap-ed", vlControlLook::kPressed},
        {"picture-slider", vlControlLook::kPressed},
        {"picture-chooser", vlControlLook::kDisabled},
    };
    for (const Case& c : cases) {
        bool found = false;
        for (const vlGalleryEntry& e : controlGalleryEntries()) {
            if (std::string(e.name) != c.name) continue;
            found = true;
            plat::Surface normal(1, 1), other(1, 1);
            ASSERT_TRUE(drawControlLook(e, vlControlLook::kNormal, &normal));
            ASSERT_TRUE(drawControlLook(e, c.look, &other));
            EXPECT_FALSE(picturesAgree(normal, other, kChannelTolerance, kOffShare, nullptr))
                << c.name << " " << controlLookName(c.look);
        }
        // Without this, an entry renamed in the gallery would skip its comparison and the case
        // would pass unchecked.
        EXPECT_TRUE(found) << c.name;
    }
}

// The picture controls show pictures, not the grey placeholder a chooser has without an image.
TEST(ControlGoldenTest, PictureControlsShowTheirPictures) {
    for (const char* name : {"picture-chooser", "picture-frame", "picture-slider", "tabs"}) {
        for (const vlGalleryEntry& e : controlGalleryEntries()) {
            if (std::string(e.name) != name) continue;
            plat::Surface normal(1, 1);
            ASSERT_TRUE(drawControlLook(e, vlControlLook::kNormal, &normal));
            // Each colour is packed into one int so that the set counts distinct colours: (1, 2,
            // 3) becomes 65536 + 512 + 3 = 66051.
            std::set<int> shades;
            for (int y = 0; y < normal.height(); ++y)
                for (int x = 0; x < normal.width(); ++x)
                    shades.insert(normal.pixel(x, y).r * 65536 + normal.pixel(x, y).g * 256 +
                                  normal.pixel(x, y).b);
            EXPECT_GT(shades.size(), 8u) << name;
        }
    }
}

// The picture button's hover picture is its own (a darker ground): the hot look is not the
// normal one, though closer than the golden tolerance.
TEST(ControlGoldenTest, PictureButtonShowsItsHoverPicture) {
    for (const vlGalleryEntry& e : controlGalleryEntries()) {
        if (std::string(e.name) != "picture-button") continue;
        plat::Surface normal(1, 1), hot(1, 1);
        ASSERT_TRUE(drawControlLook(e, vlControlLook::kNormal, &normal));
        ASSERT_TRUE(drawControlLook(e, vlControlLook::kHot, &hot));
        int off = 0;
        // A share of 1.0 lets any number of pixels differ, so the result is ignored and only the
        // count matters. The tolerance is 8 because the hover ground is too close to the normal
        // one for 40.
        picturesAgree(normal, hot, 8, 1.0, &off);
        EXPECT_GT(off, 40);
    }
}

TEST(ControlGoldenTest, AgreementCountsPixelsBeyondTheTolerance) {
    plat::Surface a(10, 10), b(10, 10), small(9, 10);
    {
        // The inner block ends both canvases before the surfaces they draw on are compared.
        plat::Canvas ca(&a), cb(&b);
        ca.fillRect(0, 0, 10, 10, {100, 100, 100});
        cb.fillRect(0, 0, 10, 10, {130, 100, 100});
        cb.fillRect(0, 0, 1, 1, {200, 100, 100});
    }
    // Starts at a value no count can have, so a call that left it unset would show.
    int off = -1;
    EXPECT_TRUE(picturesAgree(a, b, 40, 0.01, &off));
    EXPECT_EQ(off, 1);
    // The ground differs by 30 in red, the corner pixel by 100. Tolerance 40 leaves only the
    // corner off; tolerance 29 puts all 100 pixels off, more than the half allowed.
    EXPECT_FALSE(picturesAgree(a, b, 29, 0.5, &off));
    EXPECT_EQ(off, 100);
    // Pictures of different size never agree, even with limits that would let any pixel pass. The
    // count may be left out with a null pointer.
    EXPECT_FALSE(picturesAgree(a, small, 255, 1.0, nullptr));
}

TEST(ControlGoldenTest, GalleryHoldsEveryControl) {
    plat::Surface gallery(1, 1);
    ASSERT_TRUE(drawControlGallery(&gallery));
    int rows = 0;
    // The height must hold the entries stacked in one column, each with 16 pixels added.
    for (const vlGalleryEntry& e : controlGalleryEntries())
        rows += e.height + 16;
    EXPECT_GE(gallery.height(), rows);
    EXPECT_GE(gallery.width(), 4 * 60);
}

}  // namespace
