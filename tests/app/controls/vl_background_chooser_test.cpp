#include "app/controls/vl_background_chooser.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/controls/vl_picture_chooser.h"
#include "tests/toolkit/controls/controls_test_support.h"

namespace {

using Reports = std::vector<std::string>;

class BackgroundChooserTest : public ::testing::Test {
  protected:
    void SetUp() override { plat::resetInputState(); }
    static void click(vlWindow* w, int x = 3, int y = 3) {
        vlEvent e = mouseAt(w, x, y);
        w->onMouseDown(e);
        w->onMouseUp(e);
    }
    ReportingParent parent{vlRect(0, 0, 200, 100)};
};

TEST_F(BackgroundChooserTest, NewChooserIsWhiteOpaqueWithTheImageOn) {
    for (bool withLock : {false, true}) {
        vlBackgroundChooser c(vlRect(0, 0, 82, 27), &parent, 9, withLock);
        EXPECT_TRUE(c.ownerSwitchValue());
        EXPECT_TRUE(c.isImageOn());
        EXPECT_EQ(c.imageOpacity(), 1.0f);
        EXPECT_EQ(c.color(), (std::array<float, 4>{1, 1, 1, 1}));
        EXPECT_EQ(c.lockButton() != nullptr, withLock);
        EXPECT_FALSE(c.isLocked());
        // Parts at their places: swatch, slider with its chooser, switch, lock.
        const struct {
            vlWindow* part;
            vlRect bounds;
        } parts[] = {{c.colorSwatch(), vlRect(0, 5, 30, 27)},
                     {c.opacitySlider(), vlRect(30, 0, 70, 27)},
                     {c.imageSwitch(), vlRect(70, 15, 82, 27)},
                     {c.lockButton(), vlRect(70, 0, 81, 15)}};
        for (const auto& p : parts) {
            if (!p.part) continue;
            vlRect b;
            p.part->bounds(&b);
            EXPECT_TRUE(b.equals(p.bounds)) << p.part->className();
        }
        EXPECT_NE(c.opacitySlider()->pictureChooser(), nullptr);
    }
}

TEST_F(BackgroundChooserTest, ColourOpacityAndSwitchRoundTrip) {
    vlBackgroundChooser c(vlRect(0, 0, 82, 27), &parent, 9, false);
    c.setImageOpacity(0.5f);
    EXPECT_EQ(c.opacitySlider()->value(), 50);
    EXPECT_EQ(c.imageOpacity(), 0.5f);
    c.setColor(1.0f, 0.5f, 0.0f);
    EXPECT_EQ(c.colorSwatch()->color().rgbRed(), 65535);
    EXPECT_EQ(c.colorSwatch()->color().rgbGreen(), 32767);
    const std::array<float, 4> rgba = c.color();
    EXPECT_EQ(rgba[0], 1.0f);
    EXPECT_NEAR(rgba[1], 0.5f, 1e-4);
    EXPECT_EQ(rgba[2], 0.0f);
    EXPECT_EQ(rgba[3], 0.5f);
    // Out of range channels are held to 0..1 rather than wrapping.
    c.setColor(2.0f, -1.0f, 0.25f);
    EXPECT_EQ(c.colorSwatch()->color().rgbRed(), 65535);
    EXPECT_EQ(c.colorSwatch()->color().rgbGreen(), 0);
    c.setImageOn(false);
    EXPECT_FALSE(c.isImageOn());
    // Without a lock button the lock is always off.
    c.setLocked(true);
    EXPECT_FALSE(c.isLocked());
    EXPECT_EQ(c.imageName(), nullptr);
    const std::string name = "|marble";
    c.setImageFile(&name, nullptr);
    ASSERT_NE(c.imageName(), nullptr);
    EXPECT_EQ(*c.imageName(), name);
    EXPECT_TRUE(parent.reports.empty());
}

// The colour the views give the swatch is the one it gave them: its channels read back as floats,
// or from the six decimals a project writes, set again keep every channel. (Each pass had taken
// one step off a channel whose float stood just under its step: a grey of 0.9 was 0.899992 after
// one Clear Background and 0.899977 after the next.) Values between steps are still truncated.
TEST_F(BackgroundChooserTest, AColourGivenBackKeepsItsChannels) {
    vlBackgroundChooser c(vlRect(0, 0, 82, 27), &parent, 9, false);
    const auto channels = [&c] {
        const vlColor& k = c.colorSwatch()->color();
        return std::array<int, 3>{k.rgbRed(), k.rgbGreen(), k.rgbBlue()};
    };
    for (const int step : {0, 1, 255, 32767, 32768, 58981, 58980, 65534, 65535}) {
        SCOPED_TRACE(step);
        const float fraction = static_cast<float>(step) / 65535.0f;
        c.setColor(fraction, fraction, fraction);
        const std::array<int, 3> set = channels();
        EXPECT_EQ(set, (std::array<int, 3>{step, step, step}));
        for (int pass = 0; pass < 3; ++pass) {
            const std::array<float, 4> shown = c.color();
            c.setColor(shown[0], shown[1], shown[2]);
            EXPECT_EQ(channels(), set) << "pass " << pass;
        }
        // As a project writes the colour and reads it again.
        const float saved = std::stof(std::to_string(c.color()[0]));
        c.setColor(saved, saved, saved);
        EXPECT_EQ(channels(), set) << "read back from " << saved;
    }
    // A fraction between two steps takes the lower one.
    const struct {
        float fraction;
        int channel;
    } between[] = {{0.9f, 58981}, {0.5f, 32767}, {0.25f, 16383}, {0.1f, 6553}};
    for (const auto& b : between) {
        c.setColor(b.fraction, b.fraction, b.fraction);
        EXPECT_EQ(c.colorSwatch()->color().rgbRed(), b.channel) << b.fraction;
    }
}

TEST_F(BackgroundChooserTest, PartsReportTheirIdsAndTheLockToggles) {
    vlBackgroundChooser c(vlRect(0, 0, 82, 27), &parent, 9, true);
    click(c.imageSwitch());
    EXPECT_FALSE(c.isImageOn());
    click(c.lockButton());
    EXPECT_TRUE(c.isLocked());
    click(c.lockButton());
    EXPECT_FALSE(c.isLocked());
    // A change-begins notice stops at the chooser.
    c.sendCommand(vlBackgroundChooser::kImageId, vlControl::kChangeBegins, kEventOther);
    c.sendCommand(vlBackgroundChooser::kImageId, 0, kEventOther);
    c.sendCommand(vlBackgroundChooser::kColorId, 0, kEventOther);
    EXPECT_EQ(parent.reports, (Reports{"9=4", "9=3", "9=3", "9=2", "9=1"}));
}

TEST_F(BackgroundChooserTest, ForcedLockStaysDownWhileTheRestWorks) {
    vlBackgroundChooser c(vlRect(0, 0, 82, 27), &parent, 9, true);
    c.setLockForced(true);
    EXPECT_TRUE(c.isLocked());
    EXPECT_TRUE(c.opacitySlider()->pictureChooser()->isLocked());
    click(c.lockButton());
    EXPECT_TRUE(c.isLocked());
    c.setLocked(false);
    EXPECT_TRUE(c.isLocked());
    click(c.imageSwitch());
    EXPECT_FALSE(c.isImageOn());
    c.sendCommand(vlBackgroundChooser::kColorId, 0, kEventOther);
    EXPECT_EQ(parent.reports, (Reports{"9=4", "9=1"}));
    // Clearing the force only clears the flag; the lock can then be released.
    c.setLockForced(false);
    EXPECT_TRUE(c.isLocked());
    c.setLocked(false);
    EXPECT_FALSE(c.isLocked());
}

}  // namespace
