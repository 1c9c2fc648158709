// What the Material Editor does when its controls report: the undo level before an edit, the
// commit of a channel row into the material, the style boxes, renaming, the commands menu, the
// shader clipboard and the updates every edit is followed by.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/controls/lumi_material_channel.h"
#include "app/controls/lumi_material_channel_color.h"
#include "app/controls/lumi_material_channel_double_slider.h"
#include "app/controls/lumi_material_channel_reflectivity.h"
#include "app/controls/lumi_material_channel_single_slider.h"
#include "app/controls/lumi_material_channel_transparency.h"
#include "app/controls/lumi_shader_block.h"
#include "app/controls/lumi_swatch_control.h"
#include "app/panels/lumi_material_panel.h"
#include "app/panels/lumi_material_panel_dialogs.h"
#include "core/dyn_array.h"
#include "core/system_utils.h"
#include "materials/images/image_services.h"
#include "materials/material_channel.h"
#include "materials/material_channel_bump.h"
#include "materials/material_channel_color.h"
#include "materials/material_channel_highlight.h"
#include "materials/material_channel_reflectivity.h"
#include "materials/material_channel_transparency.h"
#include "materials/material_x.h"
#include "platform/file_system.h"
#include "platform/window/native_window.h"
#include "project/libraries/lumi_material_style.h"
#include "project/libraries/style_managers.h"
#include "project/libraries/swatch_edit_saver.h"
#include "project/libraries/swatch_library_files.h"
#include "project/object_scrap.h"
#include "scene/current_scene_source.h"
#include "scene/object.h"
#include "scene/scene_utils.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "scene/undo_history.h"
#include "toolkit/controls/vl_color_control.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_control.h"
#include "toolkit/vl_event.h"

namespace lumi_material_panel_commands {

// Material Swatches, whose panel the editor keeps up to date.
constexpr int kMaterialSwatchesPanel = 8;

// One preset of the refraction menu: id is the menu item to select, index the value a channel's
// refraction is compared with, title the text the closed menu shows.
struct RefractionTitle {
    int32_t id;
    double index;
    const char* title;
};

// The two closest entries, Ice and Water, lie 0.023 apart, so the 0.0001 tolerance in
// showRefraction() can match one entry at most and the order of the table does not matter.
constexpr RefractionTitle kRefractionTitles[] = {
    {1, 1.0, "No Refraction"}, {2, 1.31, "Ice"},   {3, 1.333, "Water"},   {4, 1.4, "Plastic"},
    {5, 1.52, "Glass"},        {6, 1.55, "Amber"}, {7, 2.417, "Diamond"},
};

// The style each box sets, by box index (ids 6 to 13).
constexpr int32_t kBoxStyles[LumiMaterialPanel::kStyleBoxCount] = {0, 1, 2, 7, 5, 6, 3, 4};
// This is a material style, to be compared with materialStyle() and with entries of kBoxStyles,
// not with a box index or a command id.
constexpr int32_t kCartoonStyle = 2;

// The path a swatch's file has under this name, whether or not such a file exists.
// renameFromField() treats an empty result as a path it cannot use.
std::string swatchFilePath(const std::string& name) {
    return libraryFilePath(kSwatchesFolder, kMaterialSwatches.subFolder,
                           swatchFileName(name, kMaterialSwatches.extension).c_str());
}

}  // namespace lumi_material_panel_commands

void showRefraction(vlMenu& menu, double index) {
    for (const auto& preset : lumi_material_panel_commands::kRefractionTitles) {
        // The index is a double that may have been through a slider or a file, so it is compared
        // with a tolerance instead of for equality.
        if (std::fabs(index - preset.index) < 0.0001) {
            menu.selectId(preset.id);
            menu.setTitle(preset.title, false, false);
            return;
        }
    }
    // No preset matched. The custom item has one id for every such value, so the number itself can
    // be read only from the title.
    menu.selectId(LumiMaterialChannelTransparency::kCustomRefractionId);
    char title[64];
    std::snprintf(title, sizeof title, "Custom (%.2f)", index);
    menu.setTitle(title, false, false);
}

// Has to be called before the material is touched, since the level is what Undo goes back to.
// Without an editor material it does nothing, so callers need no test of their own.
void LumiMaterialPanel::checkpoint() {
    MaterialX* material = editorMaterial();
    if (material != nullptr) checkpointMember(material, false);
}

// Reached both from the end of onCommand() and from onIdle(). The flag lets only the first of them
// through, so each open press is reported to the saver as ended once.
void LumiMaterialPanel::endPress() {
    if (!pressOpen_) return;
    pressOpen_ = false;
    swatchEditSaver().pressEnded();
}

void LumiMaterialPanel::onIdle() {
    // The input that announced a change has been handled: one that came to nothing (an editor
    // cancelled) must not take the next edit's level.
    changeAnnounced_ = false;
    // The swatch file of a slider drag is written once, when the button is up again.
    if (pressOpen_ && !plat::isButtonDown(1, true)) endPress();
}

// A panel that is not there is skipped, so callers can name any panel number without asking first.
// What the argument means is up to the panel that receives it.
void LumiMaterialPanel::refreshOtherPanel(int number, int argument) {
    if (ProjectPanel* other = projectPanel(number)) other->run(PanelStep::refresh, argument);
}

// An announcement (kChangeBegins) returns at once with true; every other report returns false.
// Edits set two flags on the way: propagateChange when objects in the scene must be updated,
// edited when only the swatch and the other panels must follow. The shared tail after the branches
// acts on them, so a branch that returns early has to do its own refreshing.
bool LumiMaterialPanel::onCommand(vlEvent& event) {
    namespace c = lumi_material_panel_commands;
    const int32_t id = event.id;
    // For channel rows and the name field the value is a notification code; for the commands menu
    // the same value is the id of the chosen item.
    const int32_t code = event.value;
    bool propagateChange = false;
    bool edited = false;
    bool notifyOthers = true;

    if (code == vlControl::kChangeBegins) {
        // A style box's click is followed by the style setter, which takes the undo level
        // itself: a second one here would make one click two steps of Undo.
        const bool styleBox = id >= kFirstStyleBoxId && id < kFirstStyleBoxId + kStyleBoxCount;
        // When a layer and then its row announce the same change, the first call takes the level
        // and sets the flag, and the second finds the flag set and takes none.
        if (!styleBox && !changeAnnounced_) checkpoint();
        changeAnnounced_ = !styleBox;
        // Files of the records the press edits wait for its end.
        swatchEditSaver().pressStarted();
        // Without this flag endPress() returns early and the saver would go on holding back the
        // files of the edited records.
        pressOpen_ = true;
        return true;
    }
    // A click on the preview selects the swatch and edits nothing, so it returns before the tail:
    // pristine_ stays as it is and no swatch file is written.
    if (id == kPreviewId) {
        if (LumiMaterialManager* materials = styleManagers().materials) {
            if (editorSwatch_ != nullptr) materials->list().select(editorSwatch_, event.shift);
        }
        refreshSwatchPreview();
        refreshOtherPanel(kMaterialDocksPanel, 0);
        refreshOtherPanel(c::kMaterialSwatchesPanel, 0);
        updateMenuItems();
        return false;
    }
    if (id == 0) notifyOthers = false;
    if (id >= kFirstRowId && id < kFirstRowId + kRowCount) {
        // The row number is also the channel number: id 103 is row 3 and commits into channel 3 of
        // the material.
        const int n = id - kFirstRowId;
        LumiMaterialChannel* r = rows_[static_cast<size_t>(n)].get();
        // Comes before the row makes its own selection. Clearing every row first keeps a single
        // selection in the panel, which selectionKind() and the paste passes rely on when they
        // stop at the first hit.
        if (code == LumiMaterialChannel::kAboutToSelect) deselectAllBlocks();
        if (code == LumiMaterialChannel::kLayerSelected) updateMenuItems();
        // Adding or removing layers can change how tall the open row must be, so the height is set
        // again and the row shown open before layoutRows() below stacks the rows.
        if (code == LumiMaterialChannel::kLayersChanged) {
            r->setOpenHeight(r->openHeight());
            r->showOpen(true);
        }
        const bool changed = code == LumiMaterialChannel::kLayersChanged ||
                             code == LumiMaterialChannel::kValueChanged;
        // The announced change has come: the next announcement is another edit's.
        if (changed) changeAnnounced_ = false;
        // editorMaterial() gets its material through editorSwatch_, so a material here means that
        // the swatch pointer can be used without a further test.
        if (changed && editorMaterial() != nullptr) {
            // The material has to hold the new values before the tail runs, because propagate()
            // makes the objects take up what the material contains at that moment.
            commitRow(n);
            propagateChange = true;
            edited = true;
            editorSwatch_->setThumbnailStale(true);
            preview_->refresh();
            refresh();
        }
        // Done for each report of a row, not only for edits: a row that opens or closes moves all
        // rows below it and changes the height of the content.
        layoutRows(true);
    } else {
        // Each report of the field refreshes the swatches panel, but only a finished entry
        // renames. The early return skips the saver in the tail, as renameFromField() moves the
        // swatch file itself.
        if (id == kNameFieldId) {
            if (code == vlEditField::kFinished) renameFromField();
            refreshOtherPanel(c::kMaterialSwatchesPanel, 0);
            updateMenuItems();
            return false;
        }
        if (id == kCommandsMenuId) {
            runMenuItem(code);
            // The menu serves as a list of commands and not as a choice, so it goes back to its
            // first item after each one.
            commandsMenu_->selectIndex(0);
            refreshOtherPanel(c::kMaterialSwatchesPanel, 0);
            refreshOtherPanel(kMaterialDocksPanel, 0);
            updateMenuItems();
            return false;
        }
        if (id == kOptionsButtonId || id == kTextureSizeButtonId) {
            // One undo level for what the window changes; nothing when no window opens.
            if (id == kOptionsButtonId ? openStyleOptions() : openPreviewTexture()) {
                // The window changed the material directly, past the controls of this panel, so
                // everything shown is loaded again from the material.
                rebuild();
                edited = true;
            }
        }
        if (id >= kFirstStyleBoxId && id < kFirstStyleBoxId + kStyleBoxCount) {
            auto* record = dynamic_cast<LumiMaterialStyle*>(editorSwatch_);
            if (record != nullptr && record->material() != nullptr) {
                // The boxes are not in style order, so the table is needed: id 9 is box 3, which
                // sets style 7, while id 12 is box 6 and sets style 3.
                const int32_t style = c::kBoxStyles[id - kFirstStyleBoxId];
                // Cartoon shading is built into the objects' drawings: leaving or entering it,
                // and entering Fresnel, changes what the objects show.
                if (record->materialStyle() == c::kCartoonStyle || style == c::kCartoonStyle ||
                    style == 7) {
                    propagateChange = true;
                }
                // Runs after the test above, which needs the old style: once the setter has run,
                // leaving Cartoon could no longer be told from any other change. A click on the
                // box of the current style calls no setter and so takes no undo level.
                if (record->materialStyle() != style) record->setMaterialStyle(style);
                rebuild();
                edited = true;
            }
        }
    }
    // The objects are brought up to date first, so the panels refreshed below draw them with the
    // edited material.
    if (propagateChange) propagate();
    if (propagateChange || (edited && notifyOthers)) {
        pristine_ = false;
        swatchEdited();
        refreshOtherPanel(c::kMaterialSwatchesPanel, 0);
        if (projectPanel(kPreviewPanel) != nullptr) {
            refreshOtherPanel(kPreviewPanel, 0);
            refreshOtherPanel(kObjectDrawingPanel, 1);
            refreshOtherPanel(kObjectListPanel, 1);
        }
    }
    // A control that reports its last value after the button came up (a slider's release, a
    // box's click) ends the press here; one that reports while held waits for the idle pass.
    if (pressOpen_ && !plat::isButtonDown(1, true)) endPress();
    updateMenuItems();
    return false;
}

// True once the window has been opened. A style without options gives false silently; a style that
// has them beeps when there is no dialog service to show the window.
bool LumiMaterialPanel::openStyleOptions() {
    MaterialX* material = editorMaterial();
    LumiMaterialPanelDialogs* dialogs = materialPanelDialogs();
    if (material == nullptr) return false;
    const char* title = nullptr;
    int width = 163;
    switch (material->materialStyle()) {
        case 5:
            title = "Wireframe Options";
            break;
        case 6:
            title = "Hidden Line Options";
            width = 293;
            break;
        case 7:
            title = "Fresnel Options";
            break;
        default:
            return false;
    }
    if (dialogs == nullptr) {
        beep();
        return false;
    }
    // Taken after every way of refusing, so that a window that never opens leaves no empty step in
    // Undo.
    checkpoint();
    dialogs->openStyleOptions(*material, title, width, 115);
    return true;
}

bool LumiMaterialPanel::openPreviewTexture() {
    MaterialX* material = editorMaterial();
    LumiMaterialPanelDialogs* dialogs = materialPanelDialogs();
    if (material == nullptr) return false;
    if (dialogs == nullptr) {
        beep();
        return false;
    }
    // The dialog works on the material itself, so the level has to be taken before it opens.
    checkpoint();
    if (dialogs->openPreviewTexture(*material)) {
        // The preview textures are made again at the new size: each set's four images leave
        // the cache and their slots; an image two slots share goes once.
        std::vector<ImageMedia*> images;
        // Channels 3 and 8 are left out: they are the transparency channels of the two sets (n % 5
        // is 3), which leaves four channels in each.
        for (const int channel : {0, 1, 2, 4, 5, 6, 7, 9}) {
            ImageMedia* image = material->mapImageForChannel(channel);
            if (image == nullptr) continue;
            // The slot is emptied before the image leaves the cache, so the material never points
            // to an entry that has been removed.
            material->setMapImageForChannel(channel, nullptr);
            if (std::find(images.begin(), images.end(), image) == images.end())
                images.push_back(image);
        }
        if (ImageMediaCache* cache = imageMediaCache()) {
            for (ImageMedia* image : images)
                cache->removeEntry(image);
        }
    }
    // True whatever the dialog answered: the undo level has been taken by then, and the caller
    // rebuilds the panel.
    return true;
}

// The two sets of five channels have the same kinds in the same order, so n % 5 picks the kind:
// rows 3 and 8 are both transparency. If the row or channel is not of the expected class, its
// special values are skipped, but its layers, on state and thumbnail are still brought up to date.
void LumiMaterialPanel::commitRow(int n) {
    MaterialX* material = editorMaterial();
    LumiMaterialChannel* r = rows_[static_cast<size_t>(n)].get();
    MaterialChannel* channel = material != nullptr ? material->channel(n) : nullptr;
    if (channel == nullptr) return;
    // Comes first because the bump and reflectivity cases read layerCount() from the channel;
    // before this call it would still be the count from before the edit.
    r->writeBlocksTo(*channel);
    r->bindScene(currentProgramScene());
    channel->setActive(r->isChannelOn());
    switch (n % 5) {
        case 0: {
            auto* row = dynamic_cast<LumiMaterialChannelColor*>(r);
            auto* ch = dynamic_cast<MaterialChannelColor*>(channel);
            if (row == nullptr || ch == nullptr) break;
            ch->setUseBaseColor(row->isBaseColorOn());
            float rgba[4];
            row->baseColor(rgba);
            // Only the first three components are taken from the row; the fourth is stored as 1
            // whatever the row holds.
            ch->setColor(rgba[0], rgba[1], rgba[2], 1.0f);
            break;
        }
        case 1: {
            auto* row = dynamic_cast<LumiMaterialChannelDoubleSlider*>(r);
            auto* ch = dynamic_cast<MaterialChannelSpecular*>(channel);
            if (row == nullptr || ch == nullptr) break;
            // Sharpness is stored as the slider shows it, while brightness is a percentage there
            // and a fraction in the channel: 40 becomes 0.4.
            ch->sharpness = row->slider1Value();
            ch->brightness = row->slider2Value() * 0.01;
            break;
        }
        case 2: {
            auto* row = dynamic_cast<LumiMaterialChannelSingleSlider*>(r);
            auto* ch = dynamic_cast<MaterialChannelBump*>(channel);
            if (row == nullptr || ch == nullptr) break;
            ch->amount = row->sliderValue() * 0.01;
            // The amount acts through the layers, so the slider can be moved only while the
            // channel has at least one. The amount itself is stored in either case.
            if (ch->layerCount() > 0)
                row->slider()->enable();
            else
                row->slider()->disable();
            break;
        }
        case 3: {
            auto* row = dynamic_cast<LumiMaterialChannelTransparency*>(r);
            auto* ch = dynamic_cast<MaterialChannelTransparency*>(channel);
            if (row == nullptr || ch == nullptr) break;
            ch->amount = row->slider()->currentValue() * 0.01;
            ch->refraction = row->refractionIndex();
            // The title is written again from the stored index, so a value that lands on a preset
            // shows the preset's name instead of a number.
            showRefraction(*row->refractionMenu(), ch->refraction);
            // The ids of the rays menu are the ray counts themselves, so the selected id is passed
            // on without a table.
            ch->setNumRays(row->raysMenu()->selectedId(nullptr));
            ch->setSpread(row->fuzzySlider()->currentValue());
            break;
        }
        case 4: {
            auto* row = dynamic_cast<LumiMaterialChannelReflectivity*>(r);
            auto* ch = dynamic_cast<MaterialChannelReflectivity*>(channel);
            if (row == nullptr || ch == nullptr) break;
            ch->amount = row->slider()->currentValue() * 0.01;
            if (ch->layerCount() > 0)
                row->slider()->enable();
            else
                row->slider()->disable();
            ch->raytraceAmount = row->rayTraceSlider()->currentValue() * 0.01;
            ch->setNumRays(row->raysMenu()->selectedId(nullptr));
            ch->setSpread(row->blurrySlider()->currentValue());
            // One slider with two values gives both ends of the falloff. Unlike the amounts above
            // they are not scaled by 0.01.
            ch->falloffStart = row->falloffSlider()->currentValue();
            ch->falloffEnd = row->falloffSlider()->secondValue();
            break;
        }
        default:
            break;
    }
    // Drawn last, from the channel and not from the row, so it needs the values stored above.
    r->renderChannelThumbnail(channel);
    // The previews drawn from the material's textures are made again (a material's textures
    // share one change stamp, so both sets are marked).
    material->markMapsChanged(true);
}

// Objects refer to materials by name, so users are found by comparing names and not pointers.
// Without a material or a current scene nothing happens.
void LumiMaterialPanel::propagate() {
    MaterialX* material = editorMaterial();
    SceneX* scene = currentProgramScene();
    if (material == nullptr || scene == nullptr) return;
    const std::string name = material->name();
    DynArray<NameHandle> names;
    for (int i = 0; i < scene->objectCount(); ++i) {
        Object* object = scene->object(i);
        if (object == nullptr) continue;
        bool uses = false;
        // The front and the back of an object can wear different materials, so both are looked at.
        // Once the front has matched, the names of the back are no longer compared.
        for (bool front : {true, false}) {
            object->collectMaterialNames(names, front);
            for (int k = 0; k < names.count() && !uses; ++k)
                uses = names[k].name() != nullptr && name == names[k].name();
        }
        if (!uses) continue;
        object->addDirtyBits(1);
        object->commitMaterials();
        material->markMapsChanged(true);
    }
    // Also done when no object uses the material, as the loop does not keep count.
    if (vlWindow* host = hostWindow()) host->refresh();
}

void LumiMaterialPanel::swatchEdited() {
    LumiMaterialManager* materials = styleManagers().materials;
    if (editorSwatch_ != nullptr) {
        // The ball is drawn again at the preview's next paint, which comes at idle: a drag's
        // steps never wait for a render.
        editorSwatch_->setThumbnailStale(true);
    }
    // Follows the stale mark above, so that the preview sees that its picture is out of date.
    refreshSwatchPreview();
    if (editorSwatch_ == nullptr) return;
    refreshOtherPanel(kMaterialDocksPanel, 0);
    refreshOtherPanel(lumi_material_panel_commands::kMaterialSwatchesPanel, 0);
    refreshOtherPanel(kPreviewPanel, 1);
    // The swatch file (and the object styles wearing the material) follow the edit: at once,
    // or once when a press that is still held ends.
    if (materials != nullptr) swatchEditSaver().edited(*materials, *editorSwatch_);
}

// The order is prompt, record, file, index. Each failure puts the old name back where it had been
// changed and returns the focus to the field; true means that record, file and index all have the
// new name.
bool LumiMaterialPanel::renameFromField() {
    namespace c = lumi_material_panel_commands;
    if (editorSwatch_ == nullptr || editorSwatch_->member() == nullptr) return false;
    const std::string oldName = editorSwatch_->name();
    const std::string typed = nameField_->getText();
    if (typed.empty() || typed == oldName) return false;
    // A typed name that does not fit is cut to kNameBufferSize - 1 bytes by snprintf, which also
    // ends it with a zero.
    char name[Scene::kNameBufferSize];
    std::snprintf(name, sizeof name, "%s", typed.c_str());
    if (!promptRenameMember(name, 1)) {
        nameField_->focus();
        return false;
    }
    // The record is renamed first: a name the scene refuses leaves the file alone. The file then
    // moves without ever replacing another; if it cannot, the record takes its old name back.
    const std::string oldPath = editorSwatch_->inBin() ? c::swatchFilePath(oldName) : "";
    // A swatch outside the bin has an empty path here, so it is renamed without touching any file.
    const bool hasFile = !oldPath.empty() && plat::pathExists(oldPath.c_str());
    if (!editorSwatch_->rename(name)) {
        nameField_->setText(oldName.c_str());
        nameField_->focus();
        return false;
    }
    // Read back from the record, so the new path and the field follow the name it really has now.
    const std::string newName = editorSwatch_->name();
    if (hasFile) {
        const std::string newPath = c::swatchFilePath(newName);
        if (newPath.empty() || !plat::movePath(oldPath.c_str(), newPath.c_str())) {
            SceneX* scene = dynamic_cast<SceneX*>(editorSwatch_->ownerScene());
            DynArray<SceneMember*> list;
            // Undoing the step takes the rename back together with its undo level. Only without a
            // scene, or when undoStep() reports a negative result, is the record renamed back by
            // hand.
            if (scene == nullptr || undoStep(scene, list) < 0)
                editorSwatch_->rename(oldName.c_str());
            // After the undo the failed rename would be waiting as a Redo step, which would give
            // the record a name that its file does not have.
            if (scene != nullptr && scene->existingUndoHistory() != nullptr)
                scene->existingUndoHistory()->dropRedo();
            if (styleManagers().materials != nullptr)
                styleManagers().materials->list().namesChanged();
            nameField_->setText(editorSwatch_->name());
            nameField_->focus();
            return false;
        }
    }
    if (styleManagers().materials != nullptr) styleManagers().materials->list().namesChanged();
    nameField_->setText(newName.c_str());
    preview_->refreshTooltip();
    if (LumiMaterialManager* materials = styleManagers().materials)
        materials->writeSwatchIndex(editorSwatch_, false);
    return true;
}

void LumiMaterialPanel::runMenuItem(int32_t item) {
    LumiMaterialManager* materials = styleManagers().materials;
    switch (item) {
        case kNewMaterial:
            editSwatch(nullptr);
            if (materials != nullptr) materials->writeSwatchIndex(nullptr, true);
            break;
        case kDuplicateMaterial: {
            if (materials == nullptr || editorSwatch_ == nullptr) break;
            LumiStyle* copy = materials->duplicateSwatch(editorSwatch_, false);
            if (copy == nullptr) break;
            if (SceneMember* material = copy->member()) material->setAlwaysMark(1);
            // From here on editorSwatch_ is the copy, so the index call below is about the new
            // swatch and not the one it was made from.
            editSwatch(copy);
            materials->writeSwatchIndex(editorSwatch_, true);
            break;
        }
        case kSaveMaterialToBin:
            // Row -1 marks a swatch that has no place in the bin yet. One that already has a place
            // is left where it is, without a beep.
            if (materials != nullptr && editorSwatch_ != nullptr && editorSwatch_->row() == -1) {
                materials->list().place(editorSwatch_, -2, -2);
                materials->writeSwatchIndex(editorSwatch_, false);
            }
            break;
        case kDeleteSelectedBlock:
            if (selectionKind() == kBlockSelected)
                deleteSelectedBlock();
            else
                beep();
            break;
        case kDuplicateSelectedBlock:
            if (selectionKind() == kBlockSelected)
                duplicateSelectedBlock();
            else
                beep();
            break;
        case kCopySelection:
            copy();
            break;
        case kPasteSelection:
            pasteSelection();
            break;
        default:
            break;
    }
}

void LumiMaterialPanel::updateMenuItems() {
    // canPaste() writes the kind before it looks at the clipboard, so Copy and the block commands
    // are set correctly even when there is no clipboard at all.
    int kind = kNothingSelected;
    const bool pastable = canPaste(&kind);
    const bool block = kind == kBlockSelected;
    const bool any = kind != kNothingSelected;
    commandsMenu_->enableItem(kDeleteSelectedBlock, block);
    commandsMenu_->enableItem(kDuplicateSelectedBlock, block);
    commandsMenu_->enableItem(kCopySelection, any);
    commandsMenu_->enableItem(kPasteSelection, any && pastable);
}

// Rows are searched from 0 upwards, and within a row the channel thumbnail comes before a block
// and a block before a shader. A block selected in row 2 therefore wins over a channel selected in
// row 4.
int LumiMaterialPanel::selectionKind() const {
    for (const auto& r : rows_) {
        if (r->isChannelThumbnailSelected()) return kChannelSelected;
        if (r->selectedBlock() != nullptr) return kBlockSelected;
        if (r->hasShaderSelection()) return kShaderSelected;
    }
    return kNothingSelected;
}

// The clipboard must hold the same kind of thing as is selected: a list of blocks for a channel,
// one block for a block, a shader for a shader. One copied block with a channel thumbnail selected
// does not count. The kind is optional, and null is accepted.
bool LumiMaterialPanel::canPaste(int* kind) const {
    if (kind != nullptr) *kind = selectionKind();
    const ObjectScrap* scrap = objectScrap();
    if (scrap == nullptr) return false;
    for (const auto& r : rows_) {
        if (scrap->shaderBlockCount() > 0 && r->isChannelThumbnailSelected()) return true;
    }
    for (const auto& r : rows_) {
        if (scrap->shaderBlock() != nullptr && r->selectedBlock() != nullptr) return true;
    }
    for (const auto& r : rows_) {
        if (scrap->shader() != nullptr && r->hasShaderSelection()) return true;
    }
    return false;
}

Shader* LumiMaterialPanel::selectedShader() const {
    for (const auto& r : rows_) {
        if (Shader* shader = r->selectedShader()) return shader;
    }
    return nullptr;
}

// The caller owns the returned blocks. The result is empty both when no channel is selected and
// when the selected channel has no blocks, so it cannot tell the two apart; selectionKind() can.
std::vector<std::unique_ptr<ShaderBlock>> LumiMaterialPanel::selectedChannelBlocks() const {
    for (const auto& r : rows_) {
        if (r->isChannelThumbnailSelected()) return r->selectedChannelBlocks();
    }
    return {};
}

bool LumiMaterialPanel::copy() {
    ObjectScrap* scrap = objectScrap();
    if (scrap == nullptr) return false;
    const std::vector<std::unique_ptr<ShaderBlock>> blocks = selectedChannelBlocks();
    if (!blocks.empty()) {
        // Borrowed pointers for the one call below; the blocks belong to the vector above and are
        // destroyed when copy() returns.
        std::vector<const ShaderBlock*> list;
        for (const auto& b : blocks)
            list.push_back(b.get());
        scrap->copyShaderBlocks(list);
        return true;
    }
    for (const auto& r : rows_) {
        if (const ShaderBlock* block = r->selectedBlock()) {
            scrap->copyShaderBlock(block);
            return true;
        }
    }
    if (const Shader* shader = selectedShader()) {
        scrap->copyShader(shader);
        return true;
    }
    return false;
}

bool LumiMaterialPanel::cut() {
    // The panel never cuts: it says so when there is something it could have cut.
    if (!selectedChannelBlocks().empty() || selectionKind() == kBlockSelected ||
        selectedShader() != nullptr) {
        // True tells the caller that the command has been dealt with, so Cut does not go on to the
        // objects while something is selected here.
        beep();
        return true;
    }
    return false;
}

// Three passes in the same order as canPaste(), each ending at the first row that fits. A paste
// announces no change, so each pass takes the undo level itself before it alters anything.
bool LumiMaterialPanel::pasteSelection() {
    const ObjectScrap* scrap = objectScrap();
    if (scrap == nullptr || !canPaste(nullptr)) return false;
    // Reports the row to onCommand() as if its own control had changed, so a paste gets the same
    // commit, propagation and swatch update as an edit by hand.
    auto commit = [this](int n) {
        vlEvent event;
        event.id = kFirstRowId + n;
        event.value = LumiMaterialChannel::kValueChanged;
        onCommand(event);
    };
    for (int n = 0; n < kRowCount; ++n) {
        LumiMaterialChannel& r = *rows_[static_cast<size_t>(n)];
        if (scrap->shaderBlockCount() == 0 || !r.isChannelThumbnailSelected()) continue;
        checkpoint();
        std::vector<std::unique_ptr<ShaderBlock>> blocks;
        scrap->shaderBlocks(blocks);
        r.pasteBlocks(blocks);
        r.bindScene(currentProgramScene());
        commit(n);
        return true;
    }
    for (int n = 0; n < kRowCount; ++n) {
        LumiMaterialChannel& r = *rows_[static_cast<size_t>(n)];
        // The position is kept because loadFromChannel() replaces the block controls; afterwards
        // the pasted block can be found again only by its index.
        int index = -1;
        ShaderBlock* block = r.selectedBlock(&index);
        if (scrap->shaderBlock() == nullptr || block == nullptr || r.channel() == nullptr) continue;
        checkpoint();
        block->assign(*scrap->shaderBlock());
        // The changed block goes from the row into the channel and is then loaded back, so that
        // the row's controls show the pasted content.
        r.writeBlocksTo(*r.channel());
        r.loadFromChannel(r.channel());
        // The reload made new block controls: the pasted block stays the selected one, so a
        // duplicate leaves its copy selected.
        if (LumiShaderBlock* pasted = r.blockAt(index)) pasted->selectThumbnail();
        r.bindScene(currentProgramScene());
        commit(n);
        return true;
    }
    for (int n = 0; n < kRowCount; ++n) {
        LumiMaterialChannel& r = *rows_[static_cast<size_t>(n)];
        if (scrap->shader() == nullptr || !r.hasShaderSelection()) continue;
        checkpoint();
        // A shader the row refuses still counts as handled, so the paste is not handed on to the
        // objects.
        if (!r.pasteShader(*scrap->shader())) return true;
        if (r.channel() != nullptr) {
            r.writeBlocksTo(*r.channel());
            r.loadFromChannel(r.channel());
        }
        r.bindScene(currentProgramScene());
        commit(n);
        return true;
    }
    return false;
}

// The block's control is sent its own delete command instead of having the layer removed here.
// True means that a selected block was found, which keeps the key from going further.
bool LumiMaterialPanel::deleteSelectedBlock() {
    for (const auto& r : rows_) {
        int index = -1;
        if (r->selectedBlock(&index) == nullptr) continue;
        if (LumiShaderBlock* control = r->blockAt(index))
            control->sendCommand(LumiShaderBlock::kDeleteId, 0, kEventOther);
        return true;
    }
    return false;
}

bool LumiMaterialPanel::duplicateSelectedBlock() {
    for (const auto& r : rows_) {
        int index = -1;
        if (r->selectedBlock(&index) == nullptr) continue;
        // The copy travels through the shader clipboard, so duplicating a block replaces what was
        // copied before.
        copy();
        deselectAllBlocks();
        // The new layer goes right behind the original: for block 1 the command carries 2.
        // pasteSelection() then fills whatever block this command leaves selected, as everything
        // else was deselected before.
        r->sendCommand(LumiMaterialChannel::kAddId, index + 1, kEventOther);
        pasteSelection();
        return true;
    }
    return false;
}

// Only blocks can be deleted. A selected channel or shader beeps and still takes the key, so that
// it does not reach the objects; with nothing selected the result is false and the key goes on.
bool LumiMaterialPanel::deleteSelection() {
    if (deleteSelectedBlock()) return true;
    bool shaderSlot = false;
    for (const auto& r : rows_)
        shaderSlot = shaderSlot || r->hasShaderSelection();
    if (selectedChannelBlocks().empty() && selectionKind() != kBlockSelected && !shaderSlot)
        return false;
    beep();
    return true;
}

// A press that reaches the panel itself drops the swatch selection in the manager's list, while
// the editor swatch stays in the editor. False lets the press be handled further.
bool LumiMaterialPanel::onMouseDown(vlEvent&) {
    if (LumiMaterialManager* materials = styleManagers().materials) {
        StyleList& list = materials->list();
        for (int i = 0; i < list.count(); ++i)
            list.at(i)->deselect();
        list.select(nullptr, false);
    }
    preview_->refresh();
    refreshOtherPanel(lumi_material_panel_commands::kMaterialSwatchesPanel, 0);
    refreshOtherPanel(kMaterialDocksPanel, 0);
    return false;
}
