#include "app/views/lumi_scene_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/alert_message.h"
#include "project/lumi_scene_manager.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/started_program.h"
#include "toolkit/vl_event.h"

namespace lumi_scene_view_test {

using ff_test::alerts;
using ff_test::recordAlert;

// Without an X server a view has no window to draw on: it draws a draft and says why once.
TEST(SceneViewWithoutDisplay, DrawsADraftAndSaysWhyOnce) {
    started_program::start();
    alerts().clear();
    setAlertMessageHandler(recordAlert);
    LumiSceneManager manager;
    manager.setScene(buildDefaultScene("Untitled", true));
    manager.fixUpProjectScene();
    setSceneManager(&manager);
    // The reason is told once a run: an earlier test of this process may have had it told.
    const size_t notices = LumiSceneView::draftReasonTold() ? 0u : 1u;
    {
        LumiSceneView first(vlRect(0, 0, 64, 48), nullptr, 8, "dflt_cam", false, true, false);
        LumiSceneView second(vlRect(0, 0, 64, 48), nullptr, 9, "|CamTop", false, true, false);
        vlEvent paint;
        first.draw(paint);
        second.draw(paint);
        first.draw(paint);
        EXPECT_TRUE(first.drewDraft());
        EXPECT_TRUE(second.drewDraft());
        EXPECT_EQ(first.drawCount(), 2);
        ASSERT_EQ(alerts().size(), notices);
        if (notices == 1u) {
            EXPECT_NE(alerts()[0].find("cannot draw with OpenGL"), std::string::npos)
                << alerts()[0];
        }
        EXPECT_TRUE(LumiSceneView::draftReasonTold());
    }
    setSceneManager(nullptr);
    setAlertMessageHandler(nullptr);
}

}  // namespace lumi_scene_view_test
