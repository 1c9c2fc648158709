// The scene manager's whole-scene object operations: the editable test that picks the outlines
// the vector views can edit, and Delete All with what it asks of the camera views, the panels and
// the lights.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "exchange/lumi_object_manager.h"
#include "objects/object_p.h"
#include "objects/object_x.h"
#include "objects/profile_i.h"
#include "objects/profile_t.h"
#include "project/camera_view_service.h"
#include "project/lumi_scene_manager.h"
#include "project/panel_registry.h"
#include "scene/default_scene.h"
#include "scene/group.h"
#include "scene/light.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "scene/undo_history.h"
#include "tests/support/started_program.h"

namespace lumi_scene_manager_objects_test {

using Names = std::vector<std::string>;

std::vector<std::string>& calls() {
    static std::vector<std::string> recorded;
    return recorded;
}

class RecordingPanel : public ProjectPanel {
  public:
    explicit RecordingPanel(int number) : number_(number) {}
    void run(PanelStep step, int argument) override {
        const char* name = step == PanelStep::update  ? "update"
                           : step == PanelStep::reset ? "reset"
                                                      : "other";
        calls().push_back(std::to_string(number_) + " " + name + " " + std::to_string(argument));
    }

  private:
    int number_;
};

class RecordingViews : public CameraViewService {
  public:
    void restoreCurrentView() override { calls().emplace_back("restore view"); }
};

// The program's object manager works on the scene of the scene manager made here; the objects
// hang under a track's node, as objects the user works with do.
class SceneManagerObjectsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        calls().clear();
        manager_ = std::make_unique<LumiSceneManager>();
        manager_->setScene(buildDefaultScene("Untitled", true));
        setSceneManager(manager_.get());
        objectManager()->resetSelectionCache();
        new Group(scene(), "Track Node");
        programViews_ = cameraViewService();
    }
    void TearDown() override {
        for (int number : {kObjectStyleSwatchesPanel, kLightingStylePanel, kLightEditorPanel})
            registerProjectPanel(number, nullptr);
        setCameraViewService(programViews_);
        objectManager()->resetSelectionCache();
        setSceneManager(nullptr);
        manager_.reset();
    }
    SceneX* scene() { return manager_->scene(); }
    ObjectX* extruded(const char* name, Profile* face) {
        auto* object = new ObjectX(scene(), name);
        object->setParentByName("Track Node");
        if (face != nullptr) object->setFace(face->name());
        return object;
    }
    ObjectP* primitive(const char* name) {
        auto* object = new ObjectP(scene(), name);
        object->setParentByName("Track Node");
        return object;
    }
    Names selectedNames() {
        Names names;
        for (int i = 0; i < scene()->selectionCount(); ++i)
            names.emplace_back(scene()->selected(i)->name());
        return names;
    }

    std::unique_ptr<LumiSceneManager> manager_;
    CameraViewService* programViews_ = nullptr;
};

// Drawn outlines are editable, hidden ones too; a text character (its outline is its font's), an
// extruded object without a face and a primitive are not. The former selection goes first.
TEST_F(SceneManagerObjectsTest, SelectEditableObjectsTakesTheOutlinesTheViewsCanEdit) {
    ObjectP* ball = primitive("Ball");
    extruded("Letter", new ProfileT(scene(), "Letter Face"));
    extruded("Faceless", nullptr);
    EXPECT_FALSE(manager_->anyEditableObject());
    scene()->addToSelection(ball, true, true, false);
    manager_->selectEditableObjects();
    EXPECT_EQ(selectedNames(), Names{});

    extruded("Drawn", new ProfileI(scene(), "Drawn Face"));
    extruded("Hidden Drawn", new ProfileI(scene(), "Hidden Face"))->setVisible(false);
    EXPECT_TRUE(manager_->anyEditableObject());
    scene()->addToSelection(ball, true, true, false);
    manager_->selectEditableObjects();
    EXPECT_EQ(selectedNames(), Names({"Drawn", "Hidden Drawn"}));

    LumiSceneManager empty;
    EXPECT_FALSE(empty.anyEditableObject());
    empty.selectEditableObjects();
}

// Delete All takes what Select All takes, in one undo level that gives back the selection the user
// had; hidden and top-level objects stay.
// Then the camera view, the swatch panels, the default lights and the Light Editor, in order.
TEST_F(SceneManagerObjectsTest, DeleteAllObjectsClearsTheSceneAndStartsTheLightsAfresh) {
    RecordingPanel styles(kObjectStyleSwatchesPanel), lighting(kLightingStylePanel),
        editor(kLightEditorPanel);
    registerProjectPanel(kObjectStyleSwatchesPanel, &styles);
    registerProjectPanel(kLightingStylePanel, &lighting);
    registerProjectPanel(kLightEditorPanel, &editor);
    RecordingViews views;
    setCameraViewService(&views);

    primitive("Ball");
    extruded("Drawn", new ProfileI(scene(), "Drawn Face"));
    primitive("Hidden")->setVisible(false);
    new ObjectP(scene(), "Top Level");
    ASSERT_GT(scene()->lightCount(), 1);
    Light* light = scene()->light(1);
    const double intensity = light->intensity();
    light->setIntensity(intensity + 0.25);
    const int levels = scene()->undoHistory()->position();
    scene()->addToSelection(scene()->findObject("Drawn"), true, true, false);

    manager_->deleteAllObjects();
    EXPECT_EQ(scene()->findObject("Ball"), nullptr);
    EXPECT_EQ(scene()->findObject("Drawn"), nullptr);
    EXPECT_NE(scene()->findObject("Hidden"), nullptr);
    EXPECT_NE(scene()->findObject("Top Level"), nullptr);
    EXPECT_EQ(scene()->selectionCount(), 0);
    EXPECT_EQ(objectManager()->currentObject(), nullptr);
    EXPECT_EQ(scene()->undoHistory()->position(), levels + 1);
    EXPECT_EQ(light->intensity(), intensity);
    EXPECT_EQ(calls(),
              Names({"restore view", "5 update 0", "11 update 0", "9 reset 0", "9 update 0"}));

    // Undo gives back the objects and the selection as it was, not the Select All that deleted.
    DynArray<SceneMember*> list;
    undoStep(scene(), list);
    EXPECT_NE(scene()->findObject("Ball"), nullptr);
    EXPECT_EQ(selectedNames(), Names{"Drawn"});
    EXPECT_EQ(scene()->undoHistory()->position(), levels);

    // Without a scene nothing is asked of anyone.
    calls().clear();
    manager_->setScene(nullptr);
    manager_->deleteAllObjects();
    EXPECT_EQ(calls(), Names{});
}

}  // namespace lumi_scene_manager_objects_test
