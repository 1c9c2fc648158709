#pragma once

// What the window tests of the drawing and bevel views share: a tool shelf that remembers each
// tool's sub-tool, a bevel editor host that asks nothing, and the project the views draw, with
// the program started, OpenGL loaded and alerts recorded.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/vector/bevel_editor_host.h"
#include "app/vector/lumi_scene_view_vector.h"
#include "app/views/tool_numbers.h"
#include "core/alert_message.h"
#include "project/lumi_scene_manager.h"
#include "render/gl/gl_context_family.h"
#include "scene/camera_x.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/started_program.h"

namespace vector_views_scene {

// The tool shelf as the views see it: the tool chosen last and each tool's last sub-tool.
class RememberingShelf : public VectorToolShelf {
  public:
    int tool() const override { return tool_; }
    int subTool() const override { return sub_; }
    bool selectTool(int tool, int subTool, bool) override {
        if (subTool < 0) {
            const auto known = subs_.find(tool);
            subTool = known != subs_.end() ? known->second : (tool == tool_numbers::kPen ? 45 : -1);
        }
        tool_ = tool;
        sub_ = subTool;
        subs_[tool] = subTool;
        return true;
    }
    void setCursor(int, int) override {}

  private:
    int tool_ = tool_numbers::kArrow;
    int sub_ = 44;
    std::map<int, int> subs_{{tool_numbers::kArrow, 44}};
};

// Unlocked bevels only: nothing is asked.
class QuietHost : public BevelEditorHost {
  public:
    bool askCopyLockedBevel(const char*) override { return false; }
    bool askBevelName(std::string&) override { return false; }
    void tellUser(const char*) override {}
};

// An orthographic camera width units across, looking down -z at (cx, cy).
inline CameraX* orthoCamera(SceneX* scene, const char* name, double width, double cx, double cy) {
    auto* camera = new CameraX(scene, name);
    camera->setProjection(CameraProjection::orthographic);
    camera->setOrthoWidth(width);
    camera->setAspect(1.0);
    camera->setMode(CameraMode::lookAt);
    camera->setEye(Vector3{cx, cy, 1000.0});
    camera->setTarget(Vector3{cx, cy, 0.0});
    camera->setClip(1.0, 5000.0);
    return camera;
}

// The program started with OpenGL, and its alerts recorded from now on; the caller takes the
// alert handler back at the end.
inline void startRecordingAlerts() {
    started_program::start();
    std::string why;
    ASSERT_TRUE(loadGLExtensions(&why)) << why;
    ff_test::alerts().clear();
    setAlertMessageHandler(ff_test::recordAlert);
}

// The manager holding the default project as the program's current one, until the caller lets
// go of it.
inline void openDefaultProject(LumiSceneManager& manager) {
    manager.setScene(buildDefaultScene("Untitled", true));
    manager.fixUpProjectScene();
    setSceneManager(&manager);
}

}  // namespace vector_views_scene
