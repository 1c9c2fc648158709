// The mapping pane of the Material Docks panel: how the selected dock's material is projected onto
// the selected objects, shown from the primary object and written into every part that uses the
// same material.

#include <cstring>
#include <vector>

#include "app/controls/vl_transform.h"
#include "app/panels/lumi_material_dock_panel.h"
#include "core/box3.h"
#include "core/matrix4.h"
#include "exchange/lumi_object_manager.h"
#include "materials/images/image_thumbnail.h"
#include "materials/material_stack.h"
#include "materials/material_stack_item.h"
#include "objects/flag_cluster.h"
#include "project/camera_view_manager.h"
#include "project/libraries/lumi_style.h"
#include "project/lumi_scene_manager.h"
#include "render/output/scene_renderer.h"
#include "scene/camera.h"
#include "scene/object.h"
#include "scene/render_view.h"
#include "scene/scene_x.h"
#include "toolkit/controls/vl_cap_ed.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_picture_frame.h"
#include "toolkit/controls/vl_twirly_pane.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_picture.h"

namespace lumi_material_dock_mapping_detail {

namespace dock_maths = material_dock_mapping;

constexpr const char* kMappingTooltip = "Choose the way images are\rapplied to the object";
constexpr const char* kTilingTooltip =
    "Choose the method used to repeat\rthe material on the object";
constexpr const char* kTilingHelp =
    "- Repeating Tiling \xc3\x90 each repeat looks the\rsame as the original\r\r- Mirror Tiling "
    "\xc3\x90 flips each tile as it is\rrepeated\r\r- No Tiling Use Last Color \xc3\x90 Applies "
    "the tile \ronce then uses the edge colors of the\rtiles for the rest of the object.";
constexpr const char* kRepeatTooltip =
    "Set how many times a material is repeated\racross the surface of the object.";

// Takes the result of a stack lookup unchecked: a null stack, or one that is not a MaterialStack,
// gives null here, so callers test just the item. Mapping and tiling are read from and written to
// item 0; further items of the stack are left alone.
MaterialStackItem* firstDockItem(PartMaterialStack* stack) {
    auto* materials = dynamic_cast<MaterialStack*>(stack);
    return materials != nullptr ? materials->item(0) : nullptr;
}

// The object must not be null. For these kinds applyMappingStyle neither counts their bounds in a
// spread nor writes apply values to their parts.
bool isNullDockObject(const Object* object) {
    return object->isPrimitiveKind12or13();
}

// The selected objects, in selection order.
std::vector<Object*> dockSelectedObjects() {
    std::vector<Object*> out;
    LumiObjectManager* manager = objectManager();
    SceneX* scene = manager != nullptr ? manager->currentScene() : nullptr;
    if (scene == nullptr) return out;
    // The selection may hold scene members that are not objects. They are dropped here, so the
    // result can be shorter than selectionCount().
    for (int i = 0; i < scene->selectionCount(); ++i)
        if (auto* object = dynamic_cast<Object*>(scene->selected(i))) out.push_back(object);
    return out;
}

// A fragment whose parent is selected maps with its parent.
Object* dockMappingOwner(Object* object) {
    // A fragment that is selected without its parent maps by its own bounds. With the parent
    // selected too, both take the parent's box, so the pieces share one projection size and
    // centre.
    if (!object->hasFlag(ObjectFlags::isFragment)) return object;
    auto* parent = dynamic_cast<Object*>(object->parent());
    return parent != nullptr && parent->isSelected() ? parent : object;
}

// Grows the box to the union with another by including two opposite corners, which is enough for
// axis-aligned boxes. A box whose xMin exceeds its xMax is empty and is skipped, since its corners
// would otherwise stretch the result to points no object covers.
void addDockBox(Box3& into, const Box3& box) {
    if (box.xMin > box.xMax) return;
    into.include({box.xMin, box.yMin, box.zMin});
    into.include({box.xMax, box.yMax, box.zMax});
}

// Collects what cameraCentre needs to place a camera projection. Pixel aspect and render size come
// from the scene renderer's view, not from the camera; without a scene manager they keep the
// defaults of CameraValues.
dock_maths::CameraValues dockCameraValues(Camera& camera) {
    dock_maths::CameraValues values;
    values.orthographic = camera.projection() == CameraProjection::orthographic;
    values.lens = camera.lens();
    values.aperture = camera.aperture();
    values.orthoWidth = camera.orthoWidth();
    if (LumiSceneManager* scenes = sceneManager()) {
        const RenderView& view = scenes->sceneRenderer().renderView();
        values.pixelAspect = view.pixelAspect;
        values.renderWidth = view.outputWidth;
        values.renderHeight = view.outputHeight;
    }
    return values;
}

// A tiling style for which tilingTitle has no text leaves the menu's title as it was.
void setDockTilingTitle(vlMenu& menu, int tilingStyle) {
    if (const char* title = dock_maths::tilingTitle(tilingStyle))
        menu.setTitle(title, false, false);
}

}  // namespace lumi_material_dock_mapping_detail

using namespace lumi_material_dock_mapping_detail;

// Builds the pane and its controls once, from the constructor. The pane is 10 narrower than the
// panel, so in a panel 300 wide it runs from 5 to 295; its top is provisional, and onSize moves it
// below the docks. The members set here are plain pointers to controls made through mappingPane_,
// so they must not be used after the pane is reset.
void LumiPalettePanel::buildMappingPane() {
    vlRect r;
    bounds(&r);
    const int width = r.width() - 10;
    mappingPane_ = std::make_unique<vlTwirlyPane>(vlRect(5, 150, 5 + width, 350), this,
                                                  kMappingPaneId, "Material", true, false, 0);
    vlTwirlyPane& pane = *mappingPane_;
    picture_ = pane.addPictureFrame(5, 5, 50, 50, kPictureId);
    pane.addLabel(79, 7, "Mapping:")->setTooltip(kMappingTooltip, false);
    mappingMenu_ = pane.addMenu(132, 7, kMappingMenuId, 115);
    for (const dock_maths::MenuRow& row : dock_maths::mappingMenuRows()) {
        // A row without text stands for a separator in the mapping menu.
        if (row.text == nullptr)
            mappingMenu_->addSeparator();
        else
            mappingMenu_->addItem(row.text, row.id);
    }
    mappingMenu_->selectId(dock_maths::kUvProportional);
    mappingMenu_->setTooltip(kMappingTooltip, false);
    pane.addHorizontalDivider(74, 29, 235);
    placement_ = addTransform(pane, 72, 36, width - 10, kPlacementId, false, true);
    pane.addHorizontalDivider(62, 126, 247);
    tilingMenu_ = pane.addMenu(67, 136, kTilingMenuId, 115);
    for (const dock_maths::MenuRow& row : dock_maths::tilingMenuRows())
        tilingMenu_->addItem(row.text, row.id);
    tilingMenu_->selectId(2);
    tilingMenu_->setTooltip(kTilingTooltip, false);
    tilingMenu_->setTooltipText(kTilingHelp, false);
    repeatX_ = pane.addCapEd(198, 136, 10, kRepeatXId, "X", 1, 1, 5);
    repeatY_ = pane.addCapEd(257, 136, 10, kRepeatYId, "Y", 1, 1, 5);
    // The fields are ranged from 1 to 100 here, and storeMappingInSelection also raises a value
    // below 1 itself before it is stored.
    for (vlCapEd* field : {repeatX_, repeatY_}) {
        field->field()->setRange(1, 100);
        field->setTooltip(kRepeatTooltip, false);
    }
    // Stays hidden until fillMappingPane finds a material item for the selected dock.
    pane.hide();
}

// Picks the stack whose first item the pane shows; null makes fillMappingPane hide the pane. The
// choice rests on the caption text that dockCaption returns, so a change to the words "Back" or
// "Caps" there has to be made here too.
PartMaterialStack* LumiPalettePanel::shownStack(Object* primary) const {
    if (primary == nullptr || selectedDock_ < 0) return nullptr;
    const char* caption = material_dock_mapping::dockCaption(primary, selectedDock_);
    if (std::strcmp(caption, "Back") == 0) return nullptr;
    if (std::strcmp(caption, "Caps") == 0) {
        // Caps are read from the flag cluster's own stacks. On an object of another type the cast
        // gives null, and the pane stays hidden.
        auto* flag = dynamic_cast<FlagCluster*>(primary);
        return flag != nullptr ? flag->flagMaterialStack(selectedDock_, true, true) : nullptr;
    }
    // Read without making a stack: showing the pane never writes the model.
    return primary->existingMaterialStack(selectedDock_, true);
}

// Copies the first item's mapping into the controls, the opposite direction to storeMappingPane.
// The two must cover the same values, because a change to one control makes storeMappingPane write
// back what the others show.
void LumiPalettePanel::fillMappingPane(PartMaterialStack* stack, const char* title,
                                       LumiStyle* record) {
    mappingPane_->title()->setName(title != nullptr ? title : "");
    MaterialStackItem* item = firstDockItem(stack);
    if (item == nullptr) {
        mappingPane_->hide();
        return;
    }
    const ImageThumbnail* thumb = record != nullptr ? record->thumbnail(50, 50, nullptr) : nullptr;
    if (thumb != nullptr && thumb->hasPixels()) {
        // The copy takes four bytes a pixel, so a 50 by 50 thumbnail moves 10000 bytes. The
        // picture is made with the thumbnail's own width and height, which keeps the two buffers
        // the same size.
        vlPicture picture(thumb->width(), thumb->height());
        if (picture.hasPixels())
            std::memcpy(picture.pixels(), thumb->pixels(),
                        static_cast<size_t>(thumb->width()) * thumb->height() * 4);
        picture_->setPicture(&picture);
    } else {
        picture_->setPicture(nullptr);
    }
    mappingPane_->refresh();
    // A style without a row in the menu clears the menu's choice, so the row of the material shown
    // before does not remain.
    if (mappingMenu_->indexOfId(item->mappingStyle) >= 0)
        mappingMenu_->selectId(item->mappingStyle);
    else
        mappingMenu_->selectIndex(-1);
    placement_->setTransform(item->transform());
    if (tilingMenu_->indexOfId(item->tilingStyle) >= 0) tilingMenu_->selectId(item->tilingStyle);
    setDockTilingTitle(*tilingMenu_, item->tilingStyle);
    repeatX_->field()->setDouble(item->tilingX);
    repeatY_->field()->setDouble(item->tilingY);
    // With No Tiling the repeat counts do not apply: the fields still show the item's values but
    // cannot be edited.
    for (vlCapEd* field : {repeatX_, repeatY_}) {
        if (item->tilingStyle == material_dock_mapping::kNoTiling)
            field->disable();
        else
            field->enable();
        field->refresh();
    }
    mappingPane_->show();
}

// Writes the pane's controls into one stack's first item. The apply values (size, centre, matrix,
// spread) are not touched; those come from applyMappingStyle.
void LumiPalettePanel::storeMappingPane(PartMaterialStack& stack) {
    MaterialStackItem* item = firstDockItem(&stack);
    if (item == nullptr) return;
    item->mappingStyle = mappingMenu_->selectedId(nullptr);
    item->setTransform(placement_->transform);
    item->tilingStyle = tilingMenu_->selectedId(nullptr);
    setDockTilingTitle(*tilingMenu_, item->tilingStyle);
    item->tilingX = material_dock_mapping::repeatCount(repeatX_->field()->doubleValue());
    item->tilingY = material_dock_mapping::repeatCount(repeatY_->field()->doubleValue());
}

// Settles whether the mapping spans the whole selection, then writes the apply values for the
// chosen style. It does not commit: onCommand calls storeMappingInSelection straight after, which
// stores the style itself from the menu and commits each object's materials.
void LumiPalettePanel::chooseMapping(int style, bool shift) {
    // The pane stores what its menu shows: the chosen style.
    mappingMenu_->selectId(style);
    const std::vector<Object*> objects = dockSelectedObjects();
    std::vector<material_dock_mapping::SpreadMember> members;
    members.reserve(objects.size());
    for (Object* object : objects)
        members.push_back({isNullDockObject(object), object->hasFlag(ObjectFlags::isFragment),
                           object->hasFlag(ObjectFlags::hasFragments), dockMappingOwner(object)});
    const bool mixed = material_dock_mapping::mixedSelection(members);
    // The question is handed over as a callback, so the alert opens only if decideSpread calls it.
    // A result of 1 is Yes; other results count as No.
    const bool spread = material_dock_mapping::decideSpread(
        mixed, static_cast<int>(objects.size()), style, shift,
        [] { return alertDialog(nullptr, kSpreadQuestion, "Yes", "No", nullptr, 0, "") == 1; });
    applyMappingStyle(style, spread);
    // Rebuilt fragments take the mapping too.
    std::vector<Object*> fractured;
    for (Object* object : objects)
        if (object->hasFlag(ObjectFlags::hasFragments)) fractured.push_back(object);
    if (!fractured.empty() && objectManager() != nullptr) {
        // The list gathered above is not read after the rebuild. The second applyMappingStyle
        // collects the selection afresh, so it works on the objects as the rebuild left them.
        objectManager()->rebuildFragments(fractured, false);
        applyMappingStyle(style, spread);
    }
}

// Works out the projection size and centre and writes them to the matching parts of the selected
// objects. With spread there is one box around the selection, computed once; without it, w, h and
// centre are computed again for each object. Does nothing while no dock is selected.
void LumiPalettePanel::applyMappingStyle(int style, bool spread) {
    if (selectedDock_ < 0) return;
    const std::vector<Object*> objects = dockSelectedObjects();
    Box3 box;
    int w = 0;
    int h = 0;
    if (spread) {
        for (Object* object : objects) {
            // Being drawn matters just for the shared box: an object that is not drawn adds
            // nothing to it, but the loop below still gives its parts the shared size and centre.
            if (isNullDockObject(object) || !object->isDrawn()) continue;
            Box3 own;
            object->worldBounds(own, kQualityPreview);
            addDockBox(box, own);
        }
        mappingProjectionSize(style, box, w, h);
    }
    // Without spread this value is a placeholder, replaced in the loop before it is used.
    Vector3 centre = box.center();
    for (Object* object : objects) {
        if (isNullDockObject(object)) continue;
        if (!spread) {
            // The box is cleared first, since it still holds the bounds of the object before.
            box = Box3();
            dockMappingOwner(object)->qualityBounds(box, kQualityPreview);
            centre = box.center();
            mappingProjectionSize(style, box, w, h);
        }
        MaterialStackItem* top = firstDockItem(object->existingMaterialStack(selectedDock_, true));
        if (top == nullptr) continue;
        // Parts are matched by the name of their first material, not by dock number. If parts 0
        // and 2 of an object both use "Gold" and dock 0 is selected, both get the new mapping.
        const std::string material = top->materialName();
        MaterialSet& set = object->materialSet(true);
        for (int j = 0; j < set.count(); ++j) {
            MaterialStackItem* item = firstDockItem(set.at(j));
            if (item == nullptr || material != item->materialName()) continue;
            item->applySpread = spread;
            item->mappingStyle = style;
            Vector3 partCentre = centre;
            item->applyObjectMatrix = object->worldMatrix();
            // A camera view counts as spread whatever was answered. Its matrix combines the
            // object's with the inverse of the camera's, so the projection is relative to the
            // camera and its centre comes from the camera's values. Without a current camera the
            // object's matrix and the box centre stay.
            if (style == material_dock_mapping::kCameraView) {
                item->applySpread = true;
                if (Camera* camera = currentCamera()) {
                    item->applyObjectMatrix = Matrix4::multiply(
                        object->worldMatrix(), Matrix4::inverseOf(camera->worldMatrix()));
                    partCentre = material_dock_mapping::cameraCentre(dockCameraValues(*camera));
                }
            }
            // Fitted part by part, because parts that share a material name may still report
            // different image sizes. Starting at 1 keeps zero out of fitToImage if the call sets
            // nothing.
            int iw = 1;
            int ih = 1;
            object->imageSizeForPart(j, iw, ih, true);
            const material_dock_mapping::ApplySize size =
                material_dock_mapping::fitToImage(w, h, iw, ih);
            item->applyWidth = size.width;
            item->applyHeight = size.height;
            item->applyCenter = partCentre;
        }
    }
}

// Writes the pane into the parts that use the selected dock's material, in each selected object.
// The repeat fields are put in order first, since storeMappingPane reads them: a typed 0.5 becomes
// 1 before it is stored.
void LumiPalettePanel::storeMappingInSelection() {
    if (tilingMenu_ == nullptr) return;
    const bool tiled = tilingMenu_->selectedId(nullptr) != material_dock_mapping::kNoTiling;
    for (vlCapEd* field : {repeatX_, repeatY_}) {
        if (field->field()->doubleValue() < 1) {
            field->field()->setDouble(1);
            field->refresh();
        }
        if (tiled)
            field->enable();
        else
            field->disable();
    }
    // Without a selected dock the fields are still corrected above, but no object changes.
    if (selectedDock_ < 0) return;
    for (Object* object : dockSelectedObjects()) {
        MaterialStackItem* top = firstDockItem(object->existingMaterialStack(selectedDock_, true));
        if (top == nullptr) continue;
        const std::string material = top->materialName();
        MaterialSet& set = object->materialSet(true);
        for (int j = 0; j < set.count(); ++j) {
            PartMaterialStack* stack = set.at(j);
            MaterialStackItem* item = firstDockItem(stack);
            if (item != nullptr && material == item->materialName()) storeMappingPane(*stack);
        }
        // Commits once per object, after its matching parts are written. This also covers the
        // apply values that applyMappingStyle left on the same items.
        object->commitMaterials();
    }
}
