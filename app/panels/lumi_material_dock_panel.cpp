/*
 * Shows the materials of the primary selected object in numbered docks and passes changes made to
 * a dock on to the object manager. A refresh first applies records that the material manager has
 * put in dockRecords, then reloads the docks from the object, then fills the mapping pane for the
 * dock whose record is the primary selection. shownRecords_ remembers what each dock last took,
 * and a difference from dockRecords is what marks a dock as changed, so code that sets one must
 * bring the other into line. Commands from the controls arrive in onCommand, which takes undo
 * checkpoints ahead of mapping edits and finishes with a new layout and updates to other panels.
 * Functions at the end let other parts of the program reach the registered panel.
 */
#include "app/panels/lumi_material_dock_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/controls/lumi_swatch_control.h"
#include "app/controls/vl_transform.h"
#include "core/alert_message.h"
#include "core/dyn_array.h"
#include "core/vl_color.h"
#include "exchange/lumi_object_manager.h"
#include "materials/material_x.h"
#include "project/libraries/lumi_material_style.h"
#include "project/libraries/style_managers.h"
#include "scene/object.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "toolkit/controls/vl_cap_ed.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_divider.h"
#include "toolkit/controls/vl_fill.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/controls/vl_twirly_pane.h"
#include "toolkit/ui_string_source.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_event.h"

namespace lumi_material_dock_panel_detail {

constexpr const char* kPaletteDescription = "Show all materials applied to an object";
constexpr const char* kPaletteHint =
    "The primary selection is the object with\rthe red bounding box.  Secondary\rselections have "
    "green bounding boxes.\r\rMaterials for only the primary selection\rare shown in this "
    "palette; but if you\rchange the material, all selected objects\rare changed.";
constexpr const char* kPaletteMenuTooltip =
    "These commands work on selected\rswatches in the Material Docks";
// A format string: buildDocks fills %d with the dock's number, so a literal percent sign added to
// this text must be doubled.
constexpr const char* kPaletteDockHelp =
    "Double click a swatch to edit it in the\rMaterial Editor.\r\rAssign a material to an "
    "object by\rdragging a swatch onto the green\rmarkers in the Material Set-up panel.\r\rAny "
    "place you see a little green #%d\rmarker, the object will be colored\rwith the material in "
    "this dock.\r\rChanging what's in the dock will\rchange what's applied to the object.";

// Bounds for controls that get their real place in onSize.
const vlRect kDockPlaceholder(0, 24, 0, 25);
constexpr int32_t kPaletteDeletePicture = 20828;
constexpr int32_t kEmptyDockPicture = 28101;
// Indexed by dock, so it needs at least kDockCount entries.
constexpr int32_t kDockNumberPictures[] = {185, 181, 182, 183, 184, 180};
constexpr int32_t kDockButtonStyle = 5;
constexpr int kPaletteSwatchesPanel = 8;
constexpr int kPaletteHeaderPreset = 4;

LumiMaterialManager* paletteMaterials() {
    return styleManagers().materials;
}

SceneX* paletteScene() {
    LumiObjectManager* manager = objectManager();
    return manager != nullptr ? manager->currentScene() : nullptr;
}

// Does nothing when no panel is registered under the number, so callers need not check whether the
// other panel is open.
void runPalettePanel(int number, PanelStep step, int argument) {
    if (ProjectPanel* panel = projectPanel(number)) panel->run(step, argument);
}

// Null when no panel is registered under this number or the one registered is of another type.
LumiPalettePanel* palettePanel() {
    return dynamic_cast<LumiPalettePanel*>(projectPanel(kMaterialDocksPanel));
}

// The primary selection as the docks show it: the first selected object, or the character that
// stands for a selected text block.
Object* dockPrimaryObject() {
    LumiObjectManager* manager = objectManager();
    if (manager == nullptr || manager->currentScene() == nullptr) return nullptr;
    return manager->representativeObject(manager->firstSelectedObject());
}

// The name of dock i's material on the primary object, read without making its stack.
std::string dockMaterialName(int dock) {
    // An empty result covers several cases: no primary object, no stack, a stack without items, or
    // a first item whose material does not exist. Callers treat them alike, as an empty dock.
    Object* primary = dockPrimaryObject();
    if (primary == nullptr) return "";
    const PartMaterialStack* stack = primary->materialSet(true).at(dock);
    if (stack == nullptr || stack->itemCount() == 0 || !stack->materialExists(0)) return "";
    return stack->materialName(0);
}

// The record that shows dock i's material: the library's, else one made for the scene's
// material; none for an empty dock.
LumiStyle* recordForDock(int dock) {
    const std::string name = dockMaterialName(dock);
    LumiMaterialManager* m = paletteMaterials();
    SceneX* scene = paletteScene();
    // The default material counts as no material, so a dock that holds it shows no record.
    if (name.empty() || name == kDefaultMaterialName || m == nullptr || scene == nullptr)
        return nullptr;
    SceneMember* material = scene->findMember(name.c_str());
    if (material == nullptr) return nullptr;
    if (LumiStyle* record = m->findStyleForMaterial(material)) return record;
    return m->addMaterialSwatch(material);
}

// The selected members, and the dock material when there is one, in one undo level.
void checkpointDockSelection(SceneMember* dockMaterial) {
    // Takes the checkpoint before the change is made. The dock's material is added because a
    // mapping edit may concern it as well as the selected objects; with nothing selected and no
    // material, no undo level is made.
    SceneX* scene = paletteScene();
    if (scene == nullptr) return;
    DynArray<SceneMember*> members(0, 10);
    for (int i = 0; i < scene->selectionCount(); ++i)
        members.append(scene->selected(i));
    if (dockMaterial != nullptr) members.append(dockMaterial);
    if (members.count() > 0) checkpointMemberList(members, false);
}

// A dock number: a green disc carrying the dock's digit, dragged onto part markers.
class DockNumberButton : public vlPictureButton {
  public:
    // The digit is the dock's number counted from 1. It has to stay between 0 and 9, because draw
    // turns it into a single character by adding it to '0'.
    DockNumberButton(vlWindow* parent, int32_t commandId, int digit)
        : vlPictureButton(kDockPlaceholder, parent, commandId, kMaterialDockDrag, 0, 0, 13, 13),
          digit_(digit) {}
    bool draw(vlEvent&) override {
        vlPaintDevice paint(this);
        drawBackground(paint);
        vlRect r;
        clientRect(&r);
        const vlBrush green(0x2000, 0xa000, 0x2000);
        // A disc drawn as rows narrowing towards the top and bottom.
        const int side = std::min(r.width(), r.height());
        const double radius = side / 2.0;
        // Each row spans the width of the circle at the middle of that row. With a side of 13 the
        // radius is 6.5: row 0 has dy = -6 and half = 2.5, so it fills pixels 4 to 8, while row 6
        // has dy = 0 and fills 0 to 12. Adding 0.5 before the cast rounds to the nearest pixel,
        // and the max keeps the square root's argument from going below zero.
        for (int y = 0; y < side; ++y) {
            const double dy = y + 0.5 - radius;
            const double half = std::sqrt(std::max(0.0, radius * radius - dy * dy));
            const int left = static_cast<int>(radius - half + 0.5);
            const int right = static_cast<int>(radius + half + 0.5);
            if (right > left) paint.fillRect(vlRect(left, y, right, y + 1), green);
        }
        const char text[2] = {static_cast<char>('0' + digit_), '\0'};
        paint.setTextBrush(plat::Rgb{255, 255, 255});
        paint.drawText(text, vlRect(0, 0, side, side), 3);
        return true;
    }

  private:
    int digit_;
};

}  // namespace lumi_material_dock_panel_detail

using namespace lumi_material_dock_panel_detail;

const char* const LumiPalettePanel::kSwapMessage =
    "\rPrimary and secondary materials must be selected in the palette for swapping.";
const char* const LumiPalettePanel::kSpreadQuestion =
    "\rWould you like to spread this mapping across all selected objects?";

// Creates the window first and then its child controls. The onSize call has to stay last: it reads
// and places the menu, the delete button, the header line, the docks, the divider and the mapping
// pane without testing for null.
LumiPalettePanel::LumiPalettePanel(const vlRect& bounds, vlWindow* parent)
    : vlPanelChild(bounds, parent, "LumiPalettePanel", true, false, false, false, false) {
    create();
    setDescription(kPaletteDescription);
    setHint(kPaletteHint);
    deleteButton_ =
        std::make_unique<vlPictureButton>(kDockPlaceholder, this, kDeleteButtonId, 0, 0, 0, 0, 0);
    deleteButton_->setKind(kDockButtonStyle);
    deleteButton_->setPicture1(kPaletteDeletePicture);
    deleteButton_->setPicture2(kPaletteDeletePicture);
    deleteButton_->setTooltip("Delete the selected swatches", false);
    commandsMenu_ = std::make_unique<vlMenu>(kDockPlaceholder, this, kMenuId, false, false, false,
                                             nullptr, false);
    commandsMenu_->setTitle("Palette Commands", false, false);
    commandsMenu_->addItem(catalogueString(70), kSwapItem);
    commandsMenu_->addItem(catalogueString(71), kDeleteItem);
    commandsMenu_->selectIndex(0);
    commandsMenu_->setTooltip(kPaletteMenuTooltip, false);
    selectionNameCaption_ = std::make_unique<vlCaption>(vlRect(10, 5, 130, 22), this, "", 1, 1,
                                                        nullptr, false, 0, 0, nullptr, 0);
    selectionNameCaption_->setTooltip("The name of the primary selection", false);
    selectionNameCaption_->setTooltipText(kPaletteHint, false);
    headerLine_ =
        std::make_unique<vlFill>(kDockPlaceholder, this, vlColor(kPaletteHeaderPreset), false);
    buildDocks();
    // The height of 2 and the left edge given here are kept by onSize, which changes the top and
    // the width.
    paneDivider_ = std::make_unique<vlDivider>(vlRect(5, 145, bounds.width() - 5, 147), this,
                                               vlColor(0x6666, 0x6666, 0x6666, 0), false);
    buildMappingPane();
    vlEvent none;
    onSize(none);
}

LumiPalettePanel::~LumiPalettePanel() {
    // Unregisters only itself: if another panel has been registered under the number meanwhile,
    // that one stays.
    if (projectPanel(kMaterialDocksPanel) == this)
        registerProjectPanel(kMaterialDocksPanel, nullptr);
    // The material manager must not keep records for docks that are gone.
    if (LumiMaterialManager* m = paletteMaterials())
        for (LumiStyle*& record : m->dockRecords)
            record = nullptr;
    deleteButton_.reset();
    selectionNameCaption_.reset();
    commandsMenu_.reset();
    headerLine_.reset();
    paneDivider_.reset();
    mappingPane_.reset();
    for (int i = 0; i < kDockCount; ++i) {
        dockSwatches_[static_cast<size_t>(i)].reset();
        dockCaptions_[static_cast<size_t>(i)].reset();
        dockNumberButtons_[static_cast<size_t>(i)].reset();
    }
}

// Dock i gets its command ids by adding i to the first swatch id and the first number id.
// onCommand subtracts kFirstDockId again to find the dock, so the swatch ids must stay
// consecutive.
void LumiPalettePanel::buildDocks() {
    for (int i = 0; i < kDockCount; ++i) {
        const auto k = static_cast<size_t>(i);
        auto swatch = std::make_unique<LumiSwatchControl>(this, kDockPlaceholder, kFirstDockId + i,
                                                          LumiSwatchControl::kMaterial, true, true,
                                                          false, true);
        swatch->setEmptyPicture(kEmptyDockPicture);
        dockSwatches_[k] = std::move(swatch);
        dockCaptions_[k] = std::make_unique<vlCaption>(
            kDockPlaceholder, this, "", 1, vlCaption::kCenterX, nullptr, false, 0, 0, nullptr, 0);
        auto number = std::make_unique<DockNumberButton>(this, kFirstNumberId + i, i + 1);
        number->setKind(kDockButtonStyle);
        number->setPicture1(kDockNumberPictures[k]);
        char title[32];
        std::snprintf(title, sizeof title, "Material Dock %d", i + 1);
        number->setTooltip(title, false);
        // snprintf cuts the text off at 699 characters, so a help text that outgrows the buffer
        // loses its end without overrunning it.
        char help[700];
        std::snprintf(help, sizeof help, kPaletteDockHelp, i + 1);
        number->setTooltipText(help, false);
        dockNumberButtons_[k] = std::move(number);
    }
}

// An index outside the docks gives null. showDockMaterial and applyDockMaterial rely on this as
// their range check.
LumiSwatchControl* LumiPalettePanel::dockSwatch(int dock) const {
    return dock >= 0 && dock < kDockCount ? dockSwatches_[static_cast<size_t>(dock)].get()
                                          : nullptr;
}

vlPictureButton* LumiPalettePanel::dockNumber(int dock) const {
    return dock >= 0 && dock < kDockCount ? dockNumberButtons_[static_cast<size_t>(dock)].get()
                                          : nullptr;
}

vlCaption* LumiPalettePanel::dockCaption(int dock) const {
    return dock >= 0 && dock < kDockCount ? dockCaptions_[static_cast<size_t>(dock)].get()
                                          : nullptr;
}

// Counting swatches is enough, as reloadDocks shows or hides a dock's swatch, caption and number
// together.
int LumiPalettePanel::shownDockCount() const {
    int n = 0;
    for (const auto& swatch : dockSwatches_)
        if (!swatch->isHidden()) ++n;
    return n;
}

// Lays out the whole panel from the current client width. It ignores its event, so the
// constructor, reloadDocks and commandTail call it with an empty one whenever the layout may have
// changed.
bool LumiPalettePanel::onSize(vlEvent&) {
    vlRect client;
    clientRect(&client);
    const int w = client.width();
    // Both controls hang from the right edge. With that edge at 300 the menu runs from 175 to 295
    // and the delete button from 155 to 170, which leaves a gap of 5 between them.
    commandsMenu_->setBounds(vlRect(client.right() - 125, 5, client.right() - 5, 22));
    const int buttonLeft = client.right() - 125 - 20;
    deleteButton_->setBounds(vlRect(buttonLeft, 6, buttonLeft + 15, 21));
    headerLine_->setBounds(vlRect(0, 24, w, 25));
    bool shown[kDockCount];
    for (int i = 0; i < kDockCount; ++i)
        shown[i] = !dockSwatches_[static_cast<size_t>(i)]->isHidden();
    const material_dock_mapping::DockLayout layout = material_dock_mapping::layoutDocks(w, shown);
    for (int i = 0; i < kDockCount; ++i) {
        // A hidden dock keeps its old bounds. They are set when reloadDocks shows the dock, since
        // it lays out again after changing what is visible.
        if (!shown[i]) continue;
        const auto k = static_cast<size_t>(i);
        dockNumberButtons_[k]->setBounds(layout.docks[k].number);
        dockSwatches_[k]->setBounds(layout.docks[k].swatch);
        dockCaptions_[k]->setBounds(layout.docks[k].caption);
    }
    // The divider and the pane keep their left edge and height. The layout gives their tops, and
    // their width follows the panel less 10.
    vlRect r;
    paneDivider_->bounds(&r);
    paneDivider_->setBounds(
        vlRect(r.left(), layout.dividerTop, r.left() + w - 10, layout.dividerTop + r.height()));
    mappingPane_->bounds(&r);
    const vlRect pane(r.left(), layout.paneTop, r.left() + w - 10, layout.paneTop + r.height());
    mappingPane_->setBounds(pane);
    setContentWidth(0, false);
    // The height reaches 5 below the pane, and counts the pane even while it is hidden.
    setContentHeight(pane.bottom() + 5, false);
    return true;
}

// Refresh and update both do the full refresh; other steps and the argument are ignored.
void LumiPalettePanel::run(PanelStep step, int) {
    // A refresh asked for while the panel applies its docks (a declined question) comes again
    // at the end of that refresh.
    if (refreshing_) return;
    if (step == PanelStep::refresh || step == PanelStep::update) refresh(0);
}

// The order matters. Records placed by the material manager must be applied first, because
// reloadDocks overwrites dockRecords with what the object holds and a drop still waiting there
// would be lost. The selection comes last, since it looks at the records and the visibility that
// reloadDocks has just set. The flag stops calls that come back in while this runs.
void LumiPalettePanel::refresh(int32_t) {
    if (refreshing_) return;
    refreshing_ = true;
    takeManagerDocks();
    reloadDocks();
    syncDockSelection();
    updateSelectionName();
    refreshing_ = false;
}

// Finds the docks whose record in the manager differs from the one last shown and applies their
// materials to the object. No undo level is requested here.
void LumiPalettePanel::takeManagerDocks() {
    LumiMaterialManager* m = paletteMaterials();
    if (m == nullptr) return;
    // The material manager took the undo level of the drop: here one question at most.
    bool asked = false;
    for (int i = 0; i < kDockCount; ++i) {
        const auto k = static_cast<size_t>(i);
        LumiStyle* wanted = m->dockRecords[i];
        if (wanted == shownRecords_[k]) continue;
        // Noted before the material is applied, so the dock no longer counts as changed whatever
        // the answer is.
        shownRecords_[k] = wanted;
        dockSwatches_[k]->setRecord(wanted, true);
        const bool applied = applyDockMaterial(i, false, !asked);
        // Only the first changed dock asks. If docks 1 and 3 changed and dock 1 is not applied,
        // the loop ends before dock 3, and reloadDocks then sets both back to what the object
        // holds. Once dock 1 has been applied, dock 3 follows without a question and its result is
        // not looked at.
        if (!asked && !applied) break;
        asked = true;
    }
}

// Makes the primary object the source of what the docks show. The swatch, shownRecords_ and the
// manager's dockRecords get the same record, so the next takeManagerDocks finds no difference
// until something new is put there.
void LumiPalettePanel::reloadDocks() {
    LumiMaterialManager* m = paletteMaterials();
    for (int i = 0; i < kDockCount; ++i) {
        const auto k = static_cast<size_t>(i);
        LumiStyle* record = recordForDock(i);
        dockSwatches_[k]->setRecord(record, true);
        shownRecords_[k] = record;
        if (m != nullptr) m->dockRecords[i] = record;
    }
    Object* primary = dockPrimaryObject();
    // Docks with an index below the count are shown: with a count of 3 these are docks 0, 1 and 2.
    // The rest are hidden but still had their records set above.
    const int n = material_dock_mapping::dockCount(primary);
    for (int i = 0; i < kDockCount; ++i) {
        const auto k = static_cast<size_t>(i);
        dockCaptions_[k]->setName(material_dock_mapping::dockCaption(primary, i));
        if (i < n) {
            dockSwatches_[k]->show();
            dockCaptions_[k]->show();
            dockNumberButtons_[k]->show();
        } else {
            dockSwatches_[k]->hide();
            dockCaptions_[k]->hide();
            dockNumberButtons_[k]->hide();
        }
    }
    // Must follow the loop, because the layout depends on which docks are visible.
    vlEvent none;
    onSize(none);
    refresh();
}

// The selection is kept in the style records, not in the swatches, so the swatches are redrawn to
// show it and the mapping pane is chosen again.
void LumiPalettePanel::syncDockSelection() {
    for (const auto& swatch : dockSwatches_)
        swatch->refresh();
    syncMappingPane();
}

// Sets selectedDock_, which the mapping code and onCommand use as the dock to edit, with -1 for
// none. When two docks show the same primary record, the lower one is taken.
void LumiPalettePanel::syncMappingPane() {
    selectedDock_ = -1;
    for (int i = 0; i < kDockCount; ++i) {
        const auto& swatch = dockSwatches_[static_cast<size_t>(i)];
        LumiStyle* record = swatch->record();
        // A hidden dock can still carry a record, so visibility is tested as well.
        if (!swatch->isHidden() && record != nullptr &&
            record->selection() == LumiStyle::kPrimary) {
            selectedDock_ = i;
            break;
        }
    }
    Object* primary = dockPrimaryObject();
    if (primary == nullptr || selectedDock_ < 0) {
        mappingPane_->hide();
        return;
    }
    // Not null here: the loop selects a dock only when it has a record.
    LumiStyle* record = dockSwatches_[static_cast<size_t>(selectedDock_)]->record();
    fillMappingPane(shownStack(primary), record->name(), record);
}

// Without a scene the name stays empty, which clears the caption.
void LumiPalettePanel::updateSelectionName() {
    LumiObjectManager* manager = objectManager();
    std::string name;
    if (manager != nullptr && manager->currentScene() != nullptr)
        manager->firstSelectedObjectName(name);
    selectionNameCaption_->setName(name.c_str());
    selectionNameCaption_->refresh();
}

// Puts a record in one dock and applies it to the object; a null record empties the dock. The
// swatch comes first because applyDockMaterial reads the material from it, and both record lists
// are set so that a later refresh does not take this for a new drop.
void LumiPalettePanel::showDockMaterial(int dock, LumiStyle* record) {
    LumiSwatchControl* swatch = dockSwatch(dock);
    if (swatch == nullptr) return;
    swatch->setRecord(record, true);
    shownRecords_[static_cast<size_t>(dock)] = record;
    if (LumiMaterialManager* m = paletteMaterials()) m->dockRecords[dock] = record;
    applyDockMaterial(dock, false, true);
}

// Applies whatever the dock's swatch holds now, so callers set the swatch first. A swatch without
// a record applies the default material, which is how a dock is emptied. False means that the
// manager reported no change or that there was no manager or no such dock. The undo and ask flags
// go straight to the object manager, so callers that change several docks can ask for one undo
// level and one question.
bool LumiPalettePanel::applyDockMaterial(int dock, bool undo, bool ask) {
    LumiObjectManager* manager = objectManager();
    LumiSwatchControl* swatch = dockSwatch(dock);
    if (manager == nullptr || swatch == nullptr) return false;
    LumiStyle* record = swatch->record();
    const std::string name = record != nullptr ? record->name() : kDefaultMaterialName;
    const bool changed = manager->applyMaterialToPart(dock, name.c_str(), undo, ask);
    runPalettePanel(kPreviewPanel, PanelStep::update, 1);
    return changed;
}

// Matches by name against the primary object's materials. If no dock uses the material, neither
// the mapping pane nor the preview is touched.
void LumiPalettePanel::materialChanged(const char* name) {
    if (name == nullptr) return;
    bool any = false;
    for (int i = 0; i < kDockCount; ++i) {
        if (dockMaterialName(i) != name) continue;
        dockSwatches_[static_cast<size_t>(i)]->refresh();
        any = true;
    }
    if (!any) return;
    syncMappingPane();
    runPalettePanel(kPreviewPanel, PanelStep::update, 1);
}

bool LumiPalettePanel::isMaterialDocked(const char* name) {
    // An empty name is turned away first, because dockMaterialName returns an empty string for an
    // empty dock and the comparison would then succeed.
    if (name == nullptr || name[0] == '\0') return false;
    for (int i = 0; i < kDockCount; ++i)
        if (dockMaterialName(i) == name) return true;
    return false;
}

void LumiPalettePanel::swapDockMaterials() {
    int primary = -1;
    int secondary = -1;
    // The search ends once both are found; until then a later match replaces an earlier one. With
    // additional records in docks 0 and 1 and the primary in dock 2, docks 1 and 2 are swapped.
    for (int i = 0; i < kDockCount && (primary < 0 || secondary < 0); ++i) {
        LumiStyle* record = dockSwatches_[static_cast<size_t>(i)]->record();
        if (record == nullptr) continue;
        if (record->selection() == LumiStyle::kPrimary) primary = i;
        if (record->selection() == LumiStyle::kAdditional) secondary = i;
    }
    if (primary < 0 || secondary < 0) {
        alertMessage(kSwapMessage, this);
        return;
    }
    // Both records are read before either dock is written, otherwise the second dock would get its
    // own record back.
    LumiStyle* rp = dockSwatches_[static_cast<size_t>(primary)]->record();
    LumiStyle* rs = dockSwatches_[static_cast<size_t>(secondary)]->record();
    LumiMaterialManager* m = paletteMaterials();
    for (const auto& [dock, record] : {std::pair{primary, rs}, std::pair{secondary, rp}}) {
        dockSwatches_[static_cast<size_t>(dock)]->setRecord(record, true);
        shownRecords_[static_cast<size_t>(dock)] = record;
        if (m != nullptr) m->dockRecords[dock] = record;
    }
    // One question and one undo level for both docks; a No leaves both as they were.
    if (applyDockMaterial(primary, true, true)) applyDockMaterial(secondary, false, false);
}

void LumiPalettePanel::clearSelectedDocks() {
    // These two flags give one question and one undo level for the whole command. With docks 0 and
    // 2 selected, dock 0 is applied with undo and question; if that returns false the loop ends,
    // and if it returns true dock 2 follows with neither, and its result cannot stop the loop.
    bool first = true;
    bool going = true;
    for (int i = 0; i < kDockCount && going; ++i) {
        LumiSwatchControl* swatch = dockSwatches_[static_cast<size_t>(i)].get();
        LumiStyle* record = swatch->record();
        if (swatch->isHidden() || record == nullptr || !record->isSelected()) continue;
        swatch->setRecord(nullptr, true);
        // The first dock asks and takes the undo level; a No stops them all.
        going = applyDockMaterial(i, first, first) || !first;
        first = false;
    }
    // The selection is dropped after the loop, not before it, because the loop finds its docks by
    // their selected records.
    if (LumiMaterialManager* m = paletteMaterials()) m->list().select(nullptr, false);
    // Reads the docks back from the object. This also restores a swatch that was emptied above
    // when the change was declined, and brings shownRecords_ and dockRecords into line again.
    reloadDocks();
    runPalettePanel(kMaterialEditorPanel, PanelStep::refresh, 0);
}

// The Material Splits panel is refreshed after either command, even when a question was declined.
void LumiPalettePanel::runPaletteCommand(int32_t item) {
    if (item == kSwapItem) swapDockMaterials();
    if (item == kDeleteItem) clearSelectedDocks();
    runPalettePanel(kMaterialSplitsPanel, PanelStep::refresh, 0);
}

// The click changes the selection in the material manager's list, which the swatches and the other
// material panels read, so all of them are refreshed after it. An empty dock passes a null record
// to select.
void LumiPalettePanel::dockClicked(int dock, bool shift) {
    LumiMaterialManager* m = paletteMaterials();
    LumiSwatchControl* swatch = dockSwatch(dock);
    if (m == nullptr || swatch == nullptr) return;
    m->list().select(swatch->record(), shift);
    syncDockSelection();
    runPalettePanel(kMaterialEditorPanel, PanelStep::refresh, 0);
    runPalettePanel(kPaletteSwatchesPanel, PanelStep::refresh, 0);
}

// Handles commands from the panel's controls. It returns true just for the start of a change,
// which makes an undo checkpoint and does nothing more; the other commands run to commandTail and
// return false.
bool LumiPalettePanel::onCommand(vlEvent& event) {
    SceneMember* dockMaterial = nullptr;
    if (selectedDock_ >= 0) {
        LumiStyle* record = dockSwatches_[static_cast<size_t>(selectedDock_)]->record();
        if (record != nullptr) dockMaterial = record->member();
    }
    if (event.value == vlControl::kChangeBegins) {
        checkpointDockSelection(dockMaterial);
        return true;
    }
    // The two menus take their checkpoint here, before the switch writes to the materials. Moving
    // it below the switch would save the state after the change.
    if ((event.id == kMappingMenuId || event.id == kTilingMenuId) && dockMaterial != nullptr)
        checkpointDockSelection(dockMaterial);
    switch (event.id) {
        case kMenuId:
            runPaletteCommand(event.value);
            refresh(0);
            break;
        case kDeleteButtonId:
            runPaletteCommand(kDeleteItem);
            refresh(0);
            break;
        case kMappingMenuId:
            // The two calls belong together in this order: chooseMapping selects the style in the
            // menu and sets the apply values, then storeMappingInSelection writes the pane's
            // controls to the same parts and commits them.
            chooseMapping(event.value, event.shift);
            storeMappingInSelection();
            break;
        case kPlacementId:
        case kTilingMenuId:
        case kRepeatXId:
        case kRepeatYId:
            storeMappingInSelection();
            break;
        default:
            // The swatches are recognised by their id range: kFirstDockId + 2 is a click on dock
            // 2. An id that matches nothing still gets the layout and panel updates of
            // commandTail.
            if (event.id >= kFirstDockId && event.id < kFirstDockId + kDockCount)
                dockClicked(event.id - kFirstDockId, event.shift);
            break;
    }
    commandTail();
    return false;
}

// Runs after the commands that may have changed materials or visible docks. onSize has to come
// first, as it sets the content height that is then passed on again.
void LumiPalettePanel::commandTail() {
    vlEvent none;
    onSize(none);
    setContentHeight(contentHeight(), true);
    runPalettePanel(kPreviewPanel, PanelStep::update, 1);
    runPalettePanel(kObjectDrawingPanel, PanelStep::refresh, 4);
}

bool LumiPalettePanel::onMouseDown(vlEvent& event) {
    // Only a press on the background itself clears the selection.
    if (overControl(event.point)) return false;
    // Clears the selection in the material manager's list, then brings the docks, the mapping pane
    // and the two other material panels into line with it.
    if (LumiMaterialManager* m = paletteMaterials()) m->list().select(nullptr, false);
    syncDockSelection();
    runPalettePanel(kMaterialEditorPanel, PanelStep::refresh, 0);
    runPalettePanel(kPaletteSwatchesPanel, PanelStep::refresh, 0);
    return false;
}

// Sends the menu's own delete command, so a key press goes through onCommand and gets the same
// refresh and updates as the menu item.
bool LumiPalettePanel::onKeyDown(vlEvent& event) {
    // Backspace arrives as the typed character 8; a typed 1046 is a letter, not Delete.
    if (event.key == 8 || (!event.typed && event.key == kKeyDelete))
        sendCommand(kMenuId, kDeleteItem, kEventOther);
    return false;
}

// Tells whether a point lies on a visible control that keeps the selection when pressed. Captions
// and lines are not tested, so their area counts as background.
bool LumiPalettePanel::overControl(const vlPoint& point) const {
    // A hidden control covers nothing: with the mapping pane hidden, a press where it would be
    // clears the selection.
    const auto covers = [&point](const vlWindow* control) {
        if (control == nullptr || control->isHidden()) return false;
        vlRect r;
        control->bounds(&r);
        return r.containsPoint(point);
    };
    if (covers(deleteButton_.get()) || covers(commandsMenu_.get()) || covers(mappingPane_.get()))
        return true;
    for (int i = 0; i < kDockCount; ++i) {
        const auto k = static_cast<size_t>(i);
        if (covers(dockSwatches_[k].get()) || covers(dockNumberButtons_[k].get())) return true;
    }
    return false;
}

// Entry points for code outside the panel, without effect when no dock panel is registered. They
// skip onCommand, so the layout and updates of commandTail do not follow.
void swapPaletteMaterials() {
    if (LumiPalettePanel* panel = palettePanel()) panel->swapDockMaterials();
}

void deletePaletteMaterials() {
    if (LumiPalettePanel* panel = palettePanel()) panel->clearSelectedDocks();
}

// --- the Material Splits viewer's questions ---

MaterialX* PaletteDockService::draggedMaterial(vlDragCtl& drag) {
    // More than a question when a bin swatch is dragged: it then asks the manager for a duplicate
    // on each call, so it should be called once per drop. A drag that did not start from a swatch,
    // or that carries no record, gives null.
    auto* swatch = dynamic_cast<LumiSwatchControl*>(&drag);
    LumiMaterialManager* m = paletteMaterials();
    if (swatch == nullptr || m == nullptr) return nullptr;
    const SwatchControlState& state = swatch->swatchState();
    LumiStyle* record = state.dragged();
    if (record == nullptr) return nullptr;
    // A bin swatch gives the scene a copy of its own unless Alt was held at the press.
    if (state.isBinCell() && !state.copy) record = m->duplicateSwatch(record, false);
    return record != nullptr ? dynamic_cast<MaterialX*>(record->member()) : nullptr;
}

// Compares names on the primary object, not the records in the swatches, and answers no while no
// dock panel is registered.
bool PaletteDockService::dockHolds(int dock, const MaterialX* material) {
    return palettePanel() != nullptr && material != nullptr &&
           dockMaterialName(dock) == material->name();
}

// The default material counts as empty, as it does in recordForDock. Without a panel or for a dock
// out of range the answer is false, so false alone does not prove that the dock holds a material.
bool PaletteDockService::dockEmpty(int dock) {
    if (palettePanel() == nullptr || dock < 0 || dock >= LumiPalettePanel::kDockCount) return false;
    const std::string name = dockMaterialName(dock);
    return name.empty() || name == kDefaultMaterialName;
}

// Looks up the library's record for the material and adds one if there is none, because the panel
// works with records. A null material is ignored; emptyDock is the way to clear a dock.
void PaletteDockService::showDockMaterial(int dock, MaterialX* material) {
    LumiPalettePanel* panel = palettePanel();
    LumiMaterialManager* m = paletteMaterials();
    if (panel == nullptr || m == nullptr || material == nullptr) return;
    LumiStyle* record = m->findStyleForMaterial(material);
    if (record == nullptr) record = m->addMaterialSwatch(material);
    panel->showDockMaterial(dock, record);
}

void PaletteDockService::emptyDock(int dock) {
    // The null record makes applyDockMaterial apply the default material, which dockEmpty reads as
    // empty.
    if (LumiPalettePanel* panel = palettePanel()) panel->showDockMaterial(dock, nullptr);
}
