#include "app/views/lumi_scene_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/alert_message.h"
#include "objects/flag_cluster.h"
#include "objects/object_p.h"
#include "project/lumi_scene_manager.h"
#include "scene/camera.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "sim/flag_cloth.h"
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

// Framing a flag asks its bounds, which rebuilds it, and a flag read from a file makes its plane
// anew at that rebuild (the plane's mesh type is not saved): the view frames the new plane, also
// where its members list the plane ahead of its flag (the fit once went on through the deleted
// plane), and frames it the same way the next time.
TEST(SceneViewWithoutDisplay, FramesAFlagThatMakesItsPlaneAnew) {
    started_program::start();
    struct Case {
        const char* what;
        bool planeFirst;  // the members list the plane ahead of its flag
    };
    const Case cases[] = {{"the flag listed", false}, {"the plane listed ahead of its flag", true}};
    for (const Case& c : cases) {
        LumiSceneManager manager;
        manager.setScene(buildDefaultScene("Untitled", true));
        manager.fixUpProjectScene();
        setSceneManager(&manager);
        {
            SceneX* scene = manager.scene();
            auto* flag = new FlagCluster(scene, "Flag.1");
            FlagUnit& unit = simFlagClothOf(*flag)->coupling.unit;
            unit.Nu = 6;
            unit.Nv = 5;
            unit.PreRollFrames = 2;
            ASSERT_EQ(flag->rebuild(kQualityPreview), 0) << c.what;
            auto* plane =
                dynamic_cast<ObjectP*>(scene->findObject(flag->memberName("Flag").c_str()));
            ASSERT_NE(plane, nullptr) << c.what;
            const uint64_t first = plane->serial();
            plane->setMeshType(plane->meshType() + 1);
            flag->addDirtyBits(FlagCluster::kPolesCapsChanged);
            LumiSceneView view(vlRect(0, 0, 64, 48), nullptr, 8, "dflt_cam", false, true, false);
            ASSERT_NE(view.camera(), nullptr) << c.what;
            const auto gap = [](const Matrix4& a, const Matrix4& b) {
                double most = 0.0;
                for (int i = 0; i < 16; ++i)
                    most = std::max(most, std::fabs(a.m[i] - b.m[i]));
                return most;
            };
            const Matrix4 before = view.camera()->worldMatrix();
            DynArray<NameHandle> members(0, 10);
            if (c.planeFirst) members.append(plane->nameHandle());
            members.append(flag->nameHandle());
            view.setViewMembers(members, true);
            const Object* made = scene->findObject(flag->memberName("Flag").c_str());
            ASSERT_NE(made, nullptr) << c.what;
            EXPECT_NE(made->serial(), first) << c.what << ": the plane was kept";
            const Matrix4 framed = view.camera()->worldMatrix();
            EXPECT_GT(gap(framed, before), 1e-6) << c.what << ": nothing was framed";
            view.fitViewToObjects();
            EXPECT_LT(gap(view.camera()->worldMatrix(), framed), 1e-6) << c.what;
        }
        setSceneManager(nullptr);
    }
}

}  // namespace lumi_scene_view_test
