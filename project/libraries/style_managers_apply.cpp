// Applying a dropped swatch to the scene: a material to the part under a point of a 3D view, an
// object style to the object under the point or to the selection.

#include <cstdio>
#include <memory>
#include <vector>

#include "core/alert_message.h"
#include "core/name_handle.h"
#include "core/vl_point.h"
#include "core/vl_rect.h"
#include "objects/object_picking.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "project/libraries/lumi_material_style.h"
#include "project/libraries/lumi_object_style.h"
#include "project/libraries/style_managers.h"
#include "project/lumi_scene_manager.h"
#include "project/panel_registry.h"
#include "scene/camera.h"
#include "scene/scene_loader.h"
#include "scene/scene_utils.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"

namespace style_managers_apply_detail {

// Passed to the LumiMaterialStyle constructor for the short-lived copy that carries a material
// drop.
constexpr MergeMode kSwatchCopyMode = 2;
constexpr MergeMode kOwnStyleMode = 3;

constexpr char kNoStylesOnLatheMessage[] =
    "\rObject Styles cannot be applied to Lathe Objects. Only materials can be applied to Lathe "
    "Objects.";

// Gives null both when there is no manager and when the manager holds no scene, so callers make
// one test before they dereference it.
SceneX* dropTargetScene() {
    LumiSceneManager* manager = sceneManager();
    return manager != nullptr ? manager->scene() : nullptr;
}

// Where a drop on a view looks from, and the pixel under the point in the picking's
// coordinates (y from the bottom).
struct ViewPick {
    Camera* camera = nullptr;
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
};

// Only the size of viewRect is used and its left and top are never subtracted, so the point has to
// be relative to the view already. With top 100 and bottom 500 the height is 400, and a point with
// y 0 becomes row 399 while y 399 becomes row 0. A null camera falls back to the scene's
// "dflt_cam".
ViewPick viewPick(SceneX& scene, Camera* camera, const vlRect& viewRect, const vlPoint& point) {
    ViewPick pick;
    pick.camera = camera != nullptr ? camera : scene.findCamera("dflt_cam");
    pick.width = viewRect.right() - viewRect.left();
    pick.height = viewRect.bottom() - viewRect.top();
    pick.x = point.x();
    pick.y = pick.height - point.y() - 1;
    return pick;
}

// A picked object counts as selected when it or the unit a click selects is.
bool pickedIsSelected(Object* object) {
    // The object's own flag settles most cases cheaply; the unit is looked up only when that flag
    // is off, and it may be null.
    if (object->isSelected()) return true;
    SceneMember* unit = selectionTarget(object);
    return unit != nullptr && unit->isSelected();
}

}  // namespace style_managers_apply_detail

using namespace style_managers_apply_detail;

// Returns true only when the applier reports a change. A miss still runs through to the end, so
// that the temporary copy is released on every path after it is made.
bool LumiMaterialManager::applyMaterialAtPoint(const RenderView& view, LumiStyle* record,
                                               const vlRect& viewRect, const vlPoint& point,
                                               bool inScene, Camera* camera) {
    SceneX* scene = dropTargetScene();
    SelectionStyleApplier* applier = selectionStyleApplier();
    if (scene == nullptr || record == nullptr || applier == nullptr) return false;
    const ViewPick pick = viewPick(*scene, camera, viewRect, point);
    // The unique name is worked out in a local buffer, which leaves the name of the dropped record
    // as it was. A name longer than the buffer is cut by snprintf.
    char name[Scene::kNameBufferSize];
    std::snprintf(name, sizeof name, "%s", record->name());
    scene->makeUniqueNameInPlace(name);
    // Unless the material is the scene's own, a copy under the free name carries the drop.
    std::unique_ptr<LumiStyle> copy;
    LumiStyle* applied = record;
    if (!inScene) {
        // The name is free in the scene, yet the list can still hold a record under it. That
        // record has to go before the copy takes the name, or the two would share it.
        if (LumiStyle* stale = list().find(NameHandle(scene->nameTable(), name)))
            list().remove(stale);
        copy = std::make_unique<LumiMaterialStyle>(scene, *record, name, kSwatchCopyMode);
        // This borrows from the unique_ptr, so the copy must outlive the applier calls below that
        // read its name.
        applied = copy.get();
    }
    Object* object = nullptr;
    // A null object or a negative part means that nothing was hit, and the drop then applies
    // nothing.
    const int part = pickFacingPartAt(view, pick.camera, pick.width, pick.height, pick.x, pick.y,
                                      &object, nullptr, nullptr);
    std::vector<Object*> changed;
    bool anyApplied = false;
    if (object != nullptr && part >= 0) {
        // An unselected object takes the material on the hit part alone. On a selected one, the
        // same part number goes to the whole selection: hitting part 2 with three objects selected
        // asks for part 2 on them all.
        if (!pickedIsSelected(object)) {
            anyApplied = applier->applyMaterialToPart(*object, part, applied->nameHandle());
            if (anyApplied) changed.push_back(object);
        } else {
            anyApplied = applier->applyMaterialToSelection(part, applied->name());
            if (anyApplied) {
                // The selection can hold members that are not objects, so the test has to come
                // before the static_cast. Three selected members with one non-object among them
                // give two entries.
                for (int i = 0; i < scene->selectionCount(); ++i)
                    if (memberIsObject(scene->selected(i)))
                        changed.push_back(static_cast<Object*>(scene->selected(i)));
            }
        }
        if (anyApplied) {
            if (ProjectPanel* docks = projectPanel(kMaterialDocksPanel))
                docks->run(PanelStep::refresh, 0);
        }
        // Runs for every hit, even when the applier changed nothing.
        applier->selectionChanged();
    }
    // The copy's record goes; its material stays with the objects that use it.
    copy.reset();
    // The tracks are recomputed after the copy is gone, and just for the objects gathered above.
    if (anyApplied) applier->recomputeTracks(changed);
    return anyApplied;
}

// Works on the object under the point and ignores the selection. The tests run from cheap to
// costly, and the scene is not touched until the object is known to accept a style.
bool LumiObjectStyleManager::applyStyleAtPoint(const RenderView& view, LumiStyle* record,
                                               const vlPoint& point, const vlRect& viewRect,
                                               bool shared, Camera* camera) {
    SceneX* scene = dropTargetScene();
    // dynamic_cast gives null for a null record as well as for one of another kind, so the style
    // test below covers both.
    auto* styleRecord = dynamic_cast<LumiObjectStyle*>(record);
    ObjectXStyle* style = styleRecord != nullptr ? styleRecord->styleMember() : nullptr;
    if (scene == nullptr || style == nullptr) return false;
    const ViewPick pick = viewPick(*scene, camera, viewRect, point);
    Object* object =
        pickMemberAt(view, pick.camera, pick.width, pick.height, pick.x, pick.y, false, nullptr);
    if (object == nullptr) return false;
    // Only a lathe object brings up the message; other objects that take no style are refused
    // silently.
    if (!acceptsObjectStyle(object)) {
        auto* extruded = dynamic_cast<ObjectX*>(object);
        if (extruded != nullptr && extruded->isLathe()) alertMessage(kNoStylesOnLatheMessage);
        return false;
    }
    auto* extruded = dynamic_cast<ObjectX*>(object);
    if (extruded == nullptr) return false;
    // The object refers to its style by name, so the style has to be a member of the object's
    // scene before setStyle is called.
    auto* inScene = dynamic_cast<ObjectXStyle*>(cloneMember(scene, style, style->name()));
    if (inScene == nullptr) return false;
    // Taken before setStyle, so that undo returns the object to its previous style, and after the
    // refusals above, which therefore leave no checkpoint.
    checkpointMember(object, false);
    // Not shared: the object gets a style of its own, so editing it leaves the others alone.
    ObjectXStyle* used = shared ? inScene : ObjectXStyle::copyFrom(scene, *inScene, kOwnStyleMode);
    if (used == nullptr) return false;
    extruded->setStyle(used->name());
    return true;
}

// With a null view there is no picking, and the point, rectangle and camera go unused; dropSwatch
// calls it this way with empty values.
bool LumiObjectStyleManager::applyStyleToSelection(const RenderView* view, LumiStyle* record,
                                                   const vlPoint& point, const vlRect& viewRect,
                                                   bool shared, Camera* camera) {
    SceneX* scene = dropTargetScene();
    SelectionStyleApplier* applier = selectionStyleApplier();
    auto* styleRecord = dynamic_cast<LumiObjectStyle*>(record);
    ObjectXStyle* style = styleRecord != nullptr ? styleRecord->styleMember() : nullptr;
    if (scene == nullptr || style == nullptr || applier == nullptr) return false;
    if (view != nullptr) {
        const ViewPick pick = viewPick(*scene, camera, viewRect, point);
        Object* object = pickMemberAt(*view, pick.camera, pick.width, pick.height, pick.x, pick.y,
                                      false, nullptr);
        // A point over an unselected object refuses the drop. Over empty space or over a selected
        // object, the style goes to the whole selection.
        if (object != nullptr && !pickedIsSelected(object)) return false;
    }
    return applier->applyStyleToSelection(*style, shared);
}
