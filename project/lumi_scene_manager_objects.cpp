#include "project/lumi_scene_manager.h"

#include "project/camera_view_service.h"
#include "project/panel_registry.h"
#include "project/scene_object_commands.h"
#include "scene/default_scene.h"
#include "scene/object.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"

namespace lumi_scene_manager_objects_detail {

void runPanel(int number, PanelStep step, int argument) {
    if (ProjectPanel* panel = projectPanel(number)) panel->run(step, argument);
}

}  // namespace lumi_scene_manager_objects_detail

using namespace lumi_scene_manager_objects_detail;

bool LumiSceneManager::anyEditableObject() const {
    SceneX* current = scene();
    if (current == nullptr) return false;
    for (int i = 0; i < current->objectCount(); ++i) {
        const Object* object = current->object(i);
        if (object != nullptr && object->isEditable()) return true;
    }
    return false;
}

void LumiSceneManager::selectEditableObjects() {
    SceneX* current = scene();
    if (current == nullptr) return;
    if (SceneObjectCommands* commands = sceneObjectCommands()) {
        commands->deselectAll();
    } else {
        current->clearSelection(true);
    }
    for (int i = 0; i < current->objectCount(); ++i) {
        Object* object = current->object(i);
        if (object != nullptr && object->isEditable())
            current->addToSelection(object, true, true, false);
    }
}

void LumiSceneManager::deleteAllObjects() {
    SceneX* current = scene();
    SceneObjectCommands* commands = sceneObjectCommands();
    if (current == nullptr || commands == nullptr) return;
    // One level, holding the selection the user had rather than the Select All the deletion
    // works through: Undo gives back the scene as it was before the command.
    UndoAction level(UndoAction::Level::content, current);
    commands->deselectAll();
    commands->selectAll(true, false);
    commands->selectionChanged(false);
    commands->deleteSelectedObjects(true, false, true);
    // The letters go without leaving their texts, which would stay behind with nothing to show
    // them, until the refresh of the next Undo or Redo purged them: Redo of this command would
    // then not give what the command left. The texts go with their letters now.
    commands->removeOrphanObjects();
    if (CameraViewService* views = cameraViewService()) views->restoreCurrentView();
    commands->resetSelectionCache();
    runPanel(kObjectStyleSwatchesPanel, PanelStep::update, 0);
    runPanel(kLightingStylePanel, PanelStep::update, 0);
    // The deletion may have replaced the scene's members but never the scene itself.
    applyDefaultLighting(current, 0);
    runPanel(kLightEditorPanel, PanelStep::reset, 0);
    runPanel(kLightEditorPanel, PanelStep::update, 0);
}
