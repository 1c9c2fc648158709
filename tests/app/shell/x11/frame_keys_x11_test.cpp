// The viewer keys that reach the panel frame window on a real X server: they choose for the 3D
// view under the pointer as well as for the viewer.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/lumi_frame_window.h"
#include "app/shell/velloran_app.h"
#include "platform/window/native_window.h"
#include "project/lumi_scene_manager.h"
#include "project/project_files.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"
#include "tests/toolkit/x11/xvfb_fixture.h"
#include "toolkit/vl_event.h"

namespace frame_keys_x11_test {

XvfbEnvironment* gServer = xvfbEnvironment();

// Stands in for a 3D view: records the keys it is given.
class KeyedView : public vlWindow {
  public:
    KeyedView(const vlRect& bounds, vlWindow* parent)
        : vlWindow(bounds, parent, "view", true, false, false, false, false, false, false) {}
    std::string className() const override { return "LumiSceneView"; }
    bool onKeyDown(vlEvent& event) override {
        keys.push_back(event.key);
        return true;
    }
    std::vector<uint32_t> keys;
};

class FrameKeysX11Test : public ff_test::TempHomeTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ff_test::TempHomeTest::SetUp());
        ASSERT_TRUE(plat::openDisplay(gServer->display().c_str())) << gServer->display();
        ASSERT_NO_FATAL_FAILURE(started_program::start());
        app_ = std::make_unique<VelloranApp>(true);
        app_->setSplashShown(false);
        ASSERT_TRUE(app_->startUp(true));
        newProject(*app_->sceneManager(), nullptr, true);
        window_ = std::make_unique<LumiFrameWindow>(vlRect(40, 40, 440, 340), nullptr, "Untitled",
                                                    false, false);
        plat::showWindow(window_->handle(), true);
        view_ = std::make_unique<KeyedView>(vlRect(200, 50, 380, 250), window_.get());
        view_->create();
        ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(view_->handle()); }));
    }
    void TearDown() override {
        view_.reset();
        window_.reset();
        app_.reset();
        pumpFor(20);
        ff_test::TempHomeTest::TearDown();
    }
    // Puts the server's pointer at a point of a window.
    void pointAt(vlWindow& window, int x, int y) {
        plat::mapPoint(window.handle(), nullptr, &x, &y);
        const std::string move = "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y);
        ASSERT_EQ(std::system(move.c_str()), 0) << "xdotool (package xdotool) is needed";
    }

    std::unique_ptr<VelloranApp> app_;
    std::unique_ptr<LumiFrameWindow> window_;
    std::unique_ptr<KeyedView> view_;
};

TEST_F(FrameKeysX11Test, ViewerKeysReachTheViewUnderThePointer) {
    LumiSceneManager& scenes = *app_->sceneManager();
    ASSERT_NO_FATAL_FAILURE(pointAt(*view_, 20, 20));
    vlEvent object;
    object.key = 'O';
    window_->onKeyDown(object);
    EXPECT_EQ(scenes.viewerMode, 1);
    EXPECT_EQ(view_->keys, std::vector<uint32_t>{'O'});
    // Beside the view the key sets only the viewer's tool; a key without a rule goes nowhere.
    ASSERT_NO_FATAL_FAILURE(pointAt(*window_, 20, 20));
    vlEvent dolly;
    dolly.key = 'd';
    window_->onKeyDown(dolly);
    EXPECT_EQ(scenes.viewerTool, 8);
    ASSERT_NO_FATAL_FAILURE(pointAt(*view_, 20, 20));
    vlEvent other;
    other.key = 'q';
    window_->onKeyDown(other);
    EXPECT_EQ(view_->keys, std::vector<uint32_t>{'O'});
}

}  // namespace frame_keys_x11_test
