/*
 * Edits one FragmentationParams record in place through a modal window with a top row of menus and
 * one column of controls per fracture level. The constructor pads the record, builds the controls,
 * keeps a copy for Cancel and only then loads the values into the controls. From there onCommand
 * drives everything: the style, the Enabled boxes and the random seeds go into the record at once,
 * while the other controls are read by readControls on Apply, OK or saving a preset. Rebuilds and
 * preset actions leave through the links callbacks, and the record as last built is kept so that
 * OK can tell whether another build is due. Handled commands that leave the dialog open end in
 * updateControlStates, which reads both the record and the controls.
 */
#include "app/dialogs/lumi_fracture_dialog.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <system_error>

#include "core/random_uniform.h"
#include "core/system_utils.h"
#include "project/lumi_scene_manager.h"
#include "timeline/animation_presets.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_cap_ed.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_divider.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_event.h"

namespace lumi_fracture_dialog_detail {

// One column per level. The control ids are also laid out in runs of this length, so onCommand
// recovers a column by subtracting a base id or taking a remainder.
constexpr int kColumns = FragmentationParams::kLevelCount;
// A preset's menu value is one of these bases plus its position in the list, so the third name
// loads as 15002, renames as 16002 and deletes as 17002.
constexpr int32_t kLoadPresetBase = 15000;
constexpr int32_t kRenamePresetBase = 16000;
constexpr int32_t kDeletePresetBase = 17000;
// Added to load values alone before they go to the panel: 15002 is sent as 20002.
constexpr int32_t kDialogLoadOffset = 5000;
constexpr int32_t kSubmenuValue = -12345;
// The bases lie 1000 apart, so at most 1000 names are listed; one more would give a load item the
// first rename value.
constexpr int kPresetLimit = 1000;

constexpr const char* kDirectionHelp = "Choose the direction that the slices are made.";
constexpr const char* kDirectionLongHelp =
    "Use the menu to select common directions,\ror set X/Y/Z values to rotate the slicing "
    "direction.\rAs a starting point, [0,0,0] is vertical, or a YZ slicing plane.";
constexpr const char* kOffsetLongHelp =
    "Constant: Every slice is offset the same amount.\rRandom: A random value between two "
    "values (1) and (2) is used for each slice.\rAlternating: Odd slices are offset by (1) and "
    "even slices are offset by (2).";

// Compares plain numbers without wrapping: 360 is not near 0, and 270 is not near -90. The
// tolerance absorbs small rounding in typed or stored angles.
bool nearAngle(double a, double b) {
    return std::fabs(a - b) < 0.001;
}

// A seed for the random offsets and skips: the shared generator restarted from the clock, then
// one draw scaled to 0..999998.
void restartSeeds() {
    // The mask keeps the low 31 bits, so the cast to int32_t cannot turn negative.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    // Seed 0 would continue the chain instead of restarting it.
    int32_t seed = static_cast<int32_t>(ms & 0x7fffffff);
    if (seed == 0) seed = 1;
    randomUniform(seed);
}
uint32_t drawSeed() {
    const double u = randomUniform(0);
    // The cast drops the fraction, so a draw of 0.5 gives 499999. The cap below matters only for a
    // draw of 1.0, which would otherwise give 999999.
    const auto value = static_cast<uint32_t>(u * 999999.0);
    return std::min<uint32_t>(value, 999998);
}
// Restarting from a millisecond clock means that two calls within the same millisecond start from
// the same seed. Code that needs several different seeds at once restarts a single time and then
// calls drawSeed repeatedly.
uint32_t newSeed() {
    restartSeeds();
    return drawSeed();
}

// The item of a menu whose ids run 1..count for a stored value: out-of-range values show the
// nearest item rather than indexing past the menu.
int itemIndexFor(int32_t value, int count) {
    // With three items, a stored 7 gives index 2 and a stored 0 gives index 0. The count must be
    // at least 1, since clamp needs its lower bound not to exceed the upper one.
    return std::clamp(value, 1, count) - 1;
}

// Either text may be null, which leaves that part of the control's help untouched.
void fractureHelp(vlWindow& window, const char* shortHelp, const char* longHelp) {
    if (shortHelp != nullptr) window.setTooltip(shortHelp, false);
    if (longHelp != nullptr) window.setTooltipText(longHelp, false);
}

vlRect fractureRect(int x, int y, int w, int h) {
    return vlRect(x, y, x + w, y + h);
}

// Fills the field from code and redraws both the field and its caption; a null control is skipped.
void showFractureField(vlCapEd* f, double value) {
    if (f == nullptr) return;
    f->field()->setDouble(value);
    f->refresh();
    if (f->caption() != nullptr) f->caption()->refresh();
}

// A null control reads as 0.0, the same value as an angle or center that is not offset.
double fractureFieldValue(const vlCapEd* f) {
    return f != nullptr ? f->field()->doubleValue() : 0.0;
}

void enableControl(vlControl* control, bool on) {
    if (control == nullptr) return;
    if (on)
        control->enable();
    else
        control->disable();
}

// Missing levels (a damaged file or preset) become the levels a new record starts with.
void padLevels(FragmentationParams& params) {
    // Surplus levels are kept, not cut; the dialog shows and reads just the first kColumns. The
    // loop below indexes a default record, so that record must itself start with at least kColumns
    // levels.
    if (params.levels.size() >= kColumns) return;
    const FragmentationParams fresh;
    for (size_t k = params.levels.size(); k < kColumns; ++k)
        params.levels.push_back(fresh.levels[k]);
}

bool sameVector3(const Vector3& a, const Vector3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Compares exactly, seeds included, because a new seed changes the random result even when every
// visible setting is the same. A field added to ChopParams has to be added here too, or OK would
// miss a change to it.
bool sameLevel(const ChopParams& a, const ChopParams& b) {
    return a.Enabled == b.Enabled && a.NumSlices == b.NumSlices &&
           sameVector3(a.CenterOffset, b.CenterOffset) &&
           a.PositionOffsetStyle == b.PositionOffsetStyle && a.PositionOffset == b.PositionOffset &&
           a.PositionOffset2 == b.PositionOffset2 && a.PositionOffsetSeed == b.PositionOffsetSeed &&
           a.RotationOffsetStyle == b.RotationOffsetStyle && a.RotationOffset == b.RotationOffset &&
           a.RotationOffset2 == b.RotationOffset2 && a.RotationOffsetSeed == b.RotationOffsetSeed &&
           a.SliceSkip == b.SliceSkip && a.SliceSkipSeed == b.SliceSkipSeed &&
           sameVector3(a.Direction, b.Direction);
}

}  // namespace lumi_fracture_dialog_detail

using namespace lumi_fracture_dialog_detail;

// Decides on OK whether the last build still matches the record. The level counts are compared
// before the loop, which would otherwise index past the end of a shorter b.
bool sameFragmentationSettings(const FragmentationParams& a, const FragmentationParams& b) {
    if (a.Enabled != b.Enabled || a.Style != b.Style || a.DivisionType != b.DivisionType ||
        a.ShellSolid != b.ShellSolid || a.GlobLoc != b.GlobLoc ||
        a.levels.size() != b.levels.size())
        return false;
    for (size_t i = 0; i < a.levels.size(); ++i)
        if (!sameLevel(a.levels[i], b.levels[i])) return false;
    return true;
}

std::vector<std::string> listFragmentationPresets(const std::string& root) {
    return listPresetNames((std::filesystem::path(root) / kFragmentationPresets).string());
}

// The record is edited in place and must outlive the dialog. It may be null: the controls are then
// built but not loaded, and onCommand does nothing beyond closing on OK or Cancel.
LumiFractureDialog::LumiFractureDialog(const vlRect& bounds, const char* title,
                                       FragmentationParams* params, FractureDialogLinks links)
    : LumiDialog(bounds, title), links_(std::move(links)), targetParams_(params) {
    // A damaged file or preset may bring fewer levels: the dialog always edits three.
    if (targetParams_ != nullptr) padLevels(*targetParams_);
    create();
    buildTopRow();
    for (int k = 0; k < kColumns; ++k)
        buildColumn(k);
    // The fields joined the tab order as they were made; the order goes column by column.
    for (Column& c : columns_) {
        for (auto& f : c.angles)
            removeFromTabOrder(f->field());
        for (auto& f : c.center)
            removeFromTabOrder(f->field());
    }
    // The result is slices, X/Y/Z angles, X/Y/Z center, position, rotation and skip for one column
    // before the next column starts.
    for (int k = 0; k < kColumns; ++k) {
        Column& c = columns_[k];
        addToTabOrder(c.slices.get());
        for (auto& f : c.angles)
            addToTabOrder(f->field());
        for (auto& f : c.center)
            addToTabOrder(f->field());
        addToTabOrder(c.position.get());
        addToTabOrder(c.rotation.get());
        addToTabOrder(c.skip.get());
    }
    // The buttons are placed from the right and bottom edges: OK ends 10 pixels from the right,
    // and the others follow to its left in steps of 110.
    const int w = bounds.width();
    const int h = bounds.height();
    applyButton_ = std::make_unique<vlButton>(fractureRect(w - 330, h - 27, 100, 17), this, "Apply",
                                              kApplyId, false, nullptr);
    cancelButton_ = std::make_unique<vlButton>(fractureRect(w - 220, h - 27, 100, 17), this,
                                               "Cancel", kCancelId, false, nullptr);
    okButton_ = std::make_unique<vlButton>(fractureRect(w - 110, h - 27, 100, 17), this, "OK",
                                           kOkId, false, nullptr);
    fillPresetsMenu();
    // The copy for Cancel is taken after padding, so a restored record still has a level for every
    // column. Loading comes last because loadControls uses the menus, sliders and fields without
    // checking that they were built.
    if (targetParams_ != nullptr) {
        savedParams_ = *targetParams_;
        loadControls(*targetParams_);
    }
    show();
    takeFocus(this);
}

LumiFractureDialog::~LumiFractureDialog() {
    setCursorById(-1);
}

// Builds the presets menu, left empty for fillPresetsMenu, and then the four setting menus from a
// table. The item ids start at 1 and are the very numbers stored in the record, so reordering the
// texts would change the meaning of saved values.
void LumiFractureDialog::buildTopRow() {
    auto caption = [this](int x, int w, const char* text) {
        captions_.push_back(std::make_unique<vlCaption>(fractureRect(x, 5, w, 17), this, text, 0,
                                                        vlCaption::kCenterX, nullptr, false, 0, 0,
                                                        "Arial", 11));
    };
    auto menu = [this](int x, int w, int32_t id) {
        return std::make_unique<vlMenu>(fractureRect(x, 22, w, 17), this, id, false, false, false,
                                        nullptr, false);
    };
    caption(10, 130, "Presets");
    presets_ = menu(10, 150, kPresetsId);
    fractureHelp(*presets_, "Use Presets as a starting point or\rsave your own.", nullptr);

    // The four choices after the presets: caption, menu, items numbered from 1, and help.
    struct Choice {
        int x;
        const char* caption;
        // A pointer to member lets one loop store each new menu in its own field of the dialog.
        std::unique_ptr<vlMenu> LumiFractureDialog::*menu;
        int32_t id;
        const char* items[3];  // nullptr past the last
        const char* help;
        const char* detail;
    };
    // Division Type, Geometry and Scope share one id because their changes need no handling of
    // their own: onCommand has no branch for it and just refreshes the states, and readControls
    // takes the three values later.
    const Choice choices[] = {
        {170,
         "Style",
         &LumiFractureDialog::style_,
         kStyleId,
         {"Linear", "Radial", "Random"},
         "Select a fragmentation style.",
         "Linear: Used to create uniform slices and cubes.\rRadial: Used to create a broken "
         "glass look.\rRandom: Used to generate random shapes and chunks."},
        {280,
         "Division Type",
         &LumiFractureDialog::division_,
         kSectionId,
         {"Normal", "Brick", "Recursive"},
         "Select how the shapes are divided.",
         "Normal: Each Fracture is independent of the others.\rBrick: Positions are offset in "
         "subsequent Fractures.\rRecursive: Sizes and centers are based on prior Fractures."},
        {390,
         "Geometry",
         &LumiFractureDialog::geometry_,
         kSectionId,
         {"Shell", "Solid"},
         "Choose what sort of geometry is created.",
         "Shell: Only the existing geometry is fragmented.\rSolid: Each fragment is created as "
         "a solid object,\rwith interior walls."},
        {500,
         "Scope",
         &LumiFractureDialog::scope_,
         kSectionId,
         {"Local", "Global"},
         "Choose how the slice locations are calculated.",
         "Local: Each object gets the same type of fragmentation.\rGlobal: The fragmentation "
         "is spread over the geometry when\rthe Fragmentation is applied."},
    };
    for (const Choice& c : choices) {
        caption(c.x, 80, c.caption);
        std::unique_ptr<vlMenu>& built = this->*c.menu;
        built = menu(c.x, 100, c.id);
        // Geometry and Scope list two texts; the unset third element is null and ends the loop.
        for (int32_t i = 0; i < 3 && c.items[i] != nullptr; ++i)
            built->addItem(c.items[i], i + 1);
        fractureHelp(*built, c.help, c.detail);
    }
}

// Columns start at x = 10, 250 and 490. The controls are 205 wide, so the first column ends at
// 215, its divider stands at 232 and the next column begins at 250. The last column gets no
// divider.
void LumiFractureDialog::buildColumn(int k) {
    Column& c = columns_[k];
    const int x = 10 + 240 * k;
    if (k < kColumns - 1)
        c.divider = std::make_unique<vlDivider>(fractureRect(x + 222, 69, 2, 345), this,
                                                vlColor(0x6666, 0x6666, 0x6666, 0), false);
    const std::string heading = "Fracture " + std::to_string(k + 1);
    c.heading = std::make_unique<vlCaption>(fractureRect(x, 49, 205, 17), this, heading.c_str(), 0,
                                            1, nullptr, false, 0, 0, "Arial", 14);
    c.enabled = std::make_unique<vlCheckbox>(fractureRect(x, 76, 205, 17), this, "Enabled",
                                             kEnabledId + k, true, false, nullptr, false);
    c.slices = std::make_unique<vlSlider>("Num Slices", fractureRect(x, 103, 205, 28), this,
                                          kSlicesId + k, 1.0, 100.0, 3.0, 0, 1, true, true, 20.0,
                                          false, false, 0, false, false);
    fractureHelp(*c.slices, "Set the number of slices for this Fracture.", nullptr);

    c.direction = std::make_unique<vlMenu>(fractureRect(x, 141, 205, 17), this, kDirectionId + k,
                                           false, false, false, nullptr, false);
    // These ids must agree with the results of directionItemFor and with the rows of kAngles in
    // onCommand. Item 1 stands for a direction that matches none of the three presets.
    c.direction->addItem("Slice Direction...", 1);
    c.direction->addItem("Vertical Slice", 2);
    c.direction->addItem("Horizontal Slice", 3);
    c.direction->addItem("Depth Slice", 4);
    fractureHelp(*c.direction, kDirectionHelp, kDirectionLongHelp);

    const char* const kLetters[3] = {"X", "Y", "Z"};
    for (int axis = 0; axis < 3; ++axis) {
        // The angle ids run by axis first and column second, unlike the center ids below. The Y
        // field of the third column is kDirXId + 3 + 2, and 5 % 3 gives back column 2.
        c.angles[axis] =
            std::make_unique<vlCapEd>(this, kDirXId + 3 * axis + k, kLetters[axis], false,
                                      x + 10 + 70 * axis, 163, 10, 0.0, 1.0, 10.0, 40, true);
        c.angles[axis]->setTooltip(kDirectionHelp, false);
        c.angles[axis]->setTooltipBody(kDirectionLongHelp);
    }
    c.centerCaption = std::make_unique<vlCaption>(fractureRect(x, 195, 205, 17), this, "Center", 0,
                                                  1, nullptr, false, 0, 0, "Arial", 11);
    for (int axis = 0; axis < 3; ++axis) {
        // Here the ids run column by column. onCommand has no branch for them; the values are
        // picked up by readControls.
        c.center[axis] =
            std::make_unique<vlCapEd>(this, kCenterXId + 3 * k + axis, kLetters[axis], false,
                                      x + 10 + 70 * axis, 212, 10, 0.0, 1.0, 10.0, 40, true);
        c.center[axis]->setTooltip("Set the center point for the Fracture.", false);
        c.center[axis]->setTooltipBody("The default location is the center of the geometry.");
    }

    // Makes the position and the rotation menu alike, with ids 1 None, 2 Constant, 3 Random and 4
    // Alternating. updateControlStates tests these numbers to enable the slider below the menu and
    // to give it a second value.
    auto offsetMenu = [this, x](int y, int32_t id, const char* kind) {
        auto menu = std::make_unique<vlMenu>(fractureRect(x, y, 205, 17), this, id, false, false,
                                             false, nullptr, false);
        const char* const kStyles[4] = {"None", "Constant", "Random", "Alternating"};
        for (int i = 0; i < 4; ++i) {
            const std::string text = std::string(kind) + " Offset - " + kStyles[i];
            menu->addItem(text.c_str(), i + 1);
        }
        return menu;
    };
    c.positionMenu = offsetMenu(249, kPositionMenuId + k, "Position");
    fractureHelp(*c.positionMenu,
                 "Set how positions of the Fractures are changed\rfor each slice, in world units.",
                 kOffsetLongHelp);
    // Shown in percent but stored as a fraction; readControls and loadControls do the scaling. The
    // rotation slider below holds degrees and is stored unscaled.
    c.position = std::make_unique<vlSlider>("Position Offset %", fractureRect(x, 271, 205, 28),
                                            this, kPositionId + k, -100.0, 100.0, 0.0, 0, 1, true,
                                            false, 0.0, false, true, 0, false, false);
    c.rotationMenu = offsetMenu(314, kRotationMenuId + k, "Rotation");
    fractureHelp(*c.rotationMenu,
                 "Set how rotations of the Fractures are changed\rfor each slice, in degrees.",
                 kOffsetLongHelp);
    c.rotation = std::make_unique<vlSlider>("Rotation Offset", fractureRect(x, 336, 205, 28), this,
                                            kRotationId + k, -90.0, 90.0, 0.0, 0, 1, true, false,
                                            0.0, false, true, 0, false, false);
    c.skip = std::make_unique<vlSlider>("Skip Slice %", fractureRect(x, 379, 205, 28), this,
                                        kSkipId + k, 0.0, 100.0, 0.0, 0, 1, true, false, 0.0, false,
                                        false, 0, false, false);
    fractureHelp(*c.skip, "Randomly skip this percent (0-100) of slices in this Fracture.",
                 "A random number is generated at every slice.\rIf it falls within this range, the "
                 "slice is skipped.");
}

// Rebuilds the menu from the current list of names. Values are list positions, so the menu has to
// be refilled after a preset is saved, renamed or deleted, or its values could point at other
// presets.
void LumiFractureDialog::fillPresetsMenu() {
    presets_->clear();
    presets_->addItem("Save Preset...", kSavePresetItem);
    auto rename =
        std::make_unique<vlMenu>(vlRect(0, 0, 0, 0), this, -1, false, false, true, nullptr, false);
    auto remove =
        std::make_unique<vlMenu>(vlRect(0, 0, 0, 0), this, -1, false, false, true, nullptr, false);
    // Without a listPresets link there are no names, and the menu keeps its save item and two
    // empty submenus.
    const std::vector<std::string> names =
        links_.listPresets ? links_.listPresets() : std::vector<std::string>{};
    const int count = static_cast<int>(std::min<size_t>(names.size(), kPresetLimit));
    for (int i = 0; i < count; ++i) {
        rename->addItem(names[i].c_str(), kRenamePresetBase + i);
        remove->addItem(names[i].c_str(), kDeletePresetBase + i);
    }
    // The unique_ptrs give up the submenus here; otherwise they would delete them at the end of
    // this function while the presets menu still refers to them.
    vlMenu* renameMenu = rename.release();
    vlMenu* removeMenu = remove.release();
    presets_->addSubmenu("Rename Preset...", renameMenu);
    presets_->addSubmenu("Delete Preset", removeMenu);
    presets_->addSeparator();
    for (int i = 0; i < count; ++i)
        presets_->addItem(names[i].c_str(), kLoadPresetBase + i);
    presets_->setTitle("Fragmentation Presets", false, false);
}

// This and the lookups below lend a pointer that the dialog keeps owning, and return null for a
// column, axis or id out of range.
vlCheckbox* LumiFractureDialog::enabledBox(int column) const {
    return column >= 0 && column < kColumns ? columns_[column].enabled.get() : nullptr;
}
vlSlider* LumiFractureDialog::slicesSlider(int column) const {
    return column >= 0 && column < kColumns ? columns_[column].slices.get() : nullptr;
}
vlMenu* LumiFractureDialog::directionMenu(int column) const {
    return column >= 0 && column < kColumns ? columns_[column].direction.get() : nullptr;
}
vlCapEd* LumiFractureDialog::directionField(int column, int axis) const {
    if (column < 0 || column >= kColumns || axis < 0 || axis > 2) return nullptr;
    return columns_[column].angles[axis].get();
}
vlCapEd* LumiFractureDialog::centerField(int column, int axis) const {
    if (column < 0 || column >= kColumns || axis < 0 || axis > 2) return nullptr;
    return columns_[column].center[axis].get();
}
vlMenu* LumiFractureDialog::positionMenu(int column) const {
    return column >= 0 && column < kColumns ? columns_[column].positionMenu.get() : nullptr;
}
vlSlider* LumiFractureDialog::positionSlider(int column) const {
    return column >= 0 && column < kColumns ? columns_[column].position.get() : nullptr;
}
vlMenu* LumiFractureDialog::rotationMenu(int column) const {
    return column >= 0 && column < kColumns ? columns_[column].rotationMenu.get() : nullptr;
}
vlSlider* LumiFractureDialog::rotationSlider(int column) const {
    return column >= 0 && column < kColumns ? columns_[column].rotation.get() : nullptr;
}
vlSlider* LumiFractureDialog::skipSlider(int column) const {
    return column >= 0 && column < kColumns ? columns_[column].skip.get() : nullptr;
}
vlButton* LumiFractureDialog::button(int32_t id) const {
    switch (id) {
        case kOkId:
            return okButton_.get();
        case kCancelId:
            return cancelButton_.get();
        case kApplyId:
            return applyButton_.get();
        default:
            return nullptr;
    }
}

// Maps angles to the item ids of the direction menu. A quarter turn either way names the same
// plane, so (0, 0, -90) gives 3 just as (0, 0, 90) does; the fields keep their sign, since this
// changes nothing but the menu.
int32_t LumiFractureDialog::directionItemFor(double x, double y, double z) {
    if (nearAngle(x, 0) && nearAngle(y, 0) && nearAngle(z, 0)) return 2;
    if (nearAngle(x, 0) && nearAngle(y, 0) && (nearAngle(z, 90) || nearAngle(z, -90))) return 3;
    if (nearAngle(x, 0) && (nearAngle(y, 90) || nearAngle(y, -90)) && nearAngle(z, 0)) return 4;
    return 1;
}

// Works from the fields, not from the record, because typed angles reach the record only in
// readControls. The fields must therefore be filled before this runs.
void LumiFractureDialog::syncDirectionMenu(int column) {
    Column& c = columns_[column];
    c.direction->selectId(directionItemFor(fractureFieldValue(c.angles[0].get()),
                                           fractureFieldValue(c.angles[1].get()),
                                           fractureFieldValue(c.angles[2].get())));
}

// Copies the controls into the record. The record's own Enabled flag and the levels' seeds have no
// control read here and keep their values. The call also marks the record as written, which makes
// a later Cancel rebuild the fragments.
void LumiFractureDialog::readControls(FragmentationParams& params) {
    paramsWritten_ = true;
    padLevels(params);
    params.Style = style_->selectedId(nullptr);
    params.ShellSolid = geometry_->selectedId(nullptr);
    params.GlobLoc = scope_->selectedId(nullptr);
    params.DivisionType = division_->selectedId(nullptr);
    for (int k = 0; k < kColumns; ++k) {
        const Column& c = columns_[k];
        ChopParams& chop = params.levels[k];
        chop.Enabled = c.enabled->isChecked();
        // Drops any fraction: a slider value of 7.9 is stored as 7 slices.
        chop.NumSlices = static_cast<int32_t>(std::trunc(c.slices->currentValue()));
        chop.CenterOffset.x = fractureFieldValue(c.center[0].get());
        chop.CenterOffset.y = fractureFieldValue(c.center[1].get());
        chop.CenterOffset.z = fractureFieldValue(c.center[2].get());
        chop.PositionOffsetStyle = c.positionMenu->selectedId(nullptr);
        // Percent to fraction: 25 on the slider is stored as 0.25, and loadControls multiplies by
        // 100 to show it again.
        chop.PositionOffset = c.position->currentValue() * 0.01;
        chop.PositionOffset2 = c.position->secondValue() * 0.01;
        chop.RotationOffsetStyle = c.rotationMenu->selectedId(nullptr);
        chop.RotationOffset = c.rotation->currentValue();
        chop.RotationOffset2 = c.rotation->secondValue();
        chop.SliceSkip = c.skip->currentValue() * 0.01;
        chop.Direction.x = fractureFieldValue(c.angles[0].get());
        chop.Direction.y = fractureFieldValue(c.angles[1].get());
        chop.Direction.z = fractureFieldValue(c.angles[2].get());
    }
}

// The reverse of readControls, except that menus are set by position, one less than the stored
// number. It replaces whatever the controls show, including edits not yet read into the record.
void LumiFractureDialog::loadControls(const FragmentationParams& params) {
    style_->selectIndex(itemIndexFor(params.Style, 3));
    geometry_->selectIndex(itemIndexFor(params.ShellSolid, 2));
    scope_->selectIndex(itemIndexFor(params.GlobLoc, 2));
    division_->selectIndex(itemIndexFor(params.DivisionType, 3));
    const size_t levels = std::min<size_t>(params.levels.size(), kColumns);
    for (size_t k = 0; k < levels; ++k) {
        Column& c = columns_[k];
        const ChopParams& chop = params.levels[k];
        if (chop.Enabled)
            c.enabled->check();
        else
            c.enabled->uncheck();
        c.slices->setCurrentValue(chop.NumSlices);
        showFractureField(c.center[0].get(), chop.CenterOffset.x);
        showFractureField(c.center[1].get(), chop.CenterOffset.y);
        showFractureField(c.center[2].get(), chop.CenterOffset.z);
        c.rotationMenu->selectIndex(itemIndexFor(chop.RotationOffsetStyle, 4));
        c.rotation->setCurrentValue(chop.RotationOffset);
        c.rotation->setSecondValue(chop.RotationOffset2);
        c.positionMenu->selectIndex(itemIndexFor(chop.PositionOffsetStyle, 4));
        c.position->setCurrentValue(chop.PositionOffset * 100.0);
        c.position->setSecondValue(chop.PositionOffset2 * 100.0);
        c.skip->setCurrentValue(chop.SliceSkip * 100.0);
        showFractureField(c.angles[0].get(), chop.Direction.x);
        showFractureField(c.angles[1].get(), chop.Direction.y);
        showFractureField(c.angles[2].get(), chop.Direction.z);
    }
    // Must come last: it derives the direction items from the angle fields and the slider modes
    // from the offset menus, all set above.
    updateControlStates(params);
}

// Takes the style and the levels' Enabled flags from the record but the offset styles from the
// menus. That is why onCommand writes the first two to the record at once, while an offset menu
// can wait for readControls.
void LumiFractureDialog::updateControlStates(const FragmentationParams& params) {
    const size_t levels = std::min<size_t>(params.levels.size(), kColumns);
    const bool random = params.Style == 3;
    for (size_t k = 0; k < levels; ++k) {
        Column& c = columns_[k];
        const bool on = params.levels[k].Enabled;
        enableControl(c.slices.get(), on);
        // Radial fragments turn about the first level's direction alone.
        const bool directionOn = on && !(k > 0 && params.Style == 2);
        enableControl(c.direction.get(), directionOn);
        for (auto& f : c.angles)
            enableControl(f.get(), directionOn);
        enableControl(c.centerCaption.get(), on);
        for (auto& f : c.center)
            enableControl(f.get(), on);
        enableControl(c.positionMenu.get(), on && !random);
        enableControl(c.rotationMenu.get(), on && !random);
        enableControl(c.skip.get(), on);
        // Done for disabled levels as well, so the menu agrees with the angles whatever the
        // level's state.
        syncDirectionMenu(static_cast<int>(k));
        // With the Random fragment style, the offset menus are disabled and both sliders take two
        // values, whatever the menus say. In the other styles, None disables the slider, Constant
        // leaves it one value, and Random and Alternating give it two.
        auto offsetSlider = [on, random](vlSlider& slider, vlMenu& menu) {
            if (random) {
                enableControl(&slider, on);
                slider.setDual(true);
                return;
            }
            const int32_t style = menu.selectedId(nullptr);
            enableControl(&slider, on && style != 1);
            slider.setDual(style == 3 || style == 4);
        };
        offsetSlider(*c.position, *c.positionMenu);
        offsetSlider(*c.rotation, *c.rotationMenu);
    }
}

// Without the link the message is dropped, so the dialog can run with no panel attached.
void LumiFractureDialog::sendToPanel(int32_t id, int32_t value) {
    if (links_.sendToPanel) links_.sendToPanel(id, value);
}

void LumiFractureDialog::rebuildFragments() {
    sendToPanel(kRebuildCommand, 1);
    if (targetParams_ == nullptr) return;
    // Copied after the panel has been called, so anything that call changes in the record is part
    // of the copy and does not make OK ask for another build.
    appliedParams_ = *targetParams_;
    applied_ = true;
}

// Needs a record; onCommand returns before reaching it when there is none. Whatever the choice,
// the controls are reloaded and the menu refilled, since the panel may have changed the record or
// the list of presets.
void LumiFractureDialog::onPresetChoice(int32_t value) {
    // A preset is saved from the record, so pending edits in the controls have to be copied there
    // before the panel is told.
    if (value == kSavePresetItem) readControls(*targetParams_);
    int32_t sent = value;
    if (value >= kLoadPresetBase && value < kLoadPresetBase + kPresetLimit)
        sent = value + kDialogLoadOffset;
    sendToPanel(kPresetsId, sent);
    // Loading can leave the record with fewer levels, and onCommand indexes the levels by column
    // without checking.
    padLevels(*targetParams_);
    loadControls(*targetParams_);
    fillPresetsMenu();
}

// Dispatches by control id. OK and Cancel return as soon as they have closed the dialog; the other
// branches fall through to the state update at the end.
bool LumiFractureDialog::onCommand(vlEvent& event) {
    // Value 2 is offered to the base window first. It is also the item id of choices such as
    // Vertical Slice, so the command goes on from here unless the base reports it as handled.
    if (event.value == 2 && vlTabbedWindow::onCommand(event)) return false;
    if (event.value == kSubmenuValue) return false;
    // With no record there is nothing to read or restore, so the two closing buttons are all that
    // works.
    if (targetParams_ == nullptr) {
        if (event.id == kOkId || event.id == kCancelId) finish(event.id == kOkId);
        return false;
    }
    FragmentationParams& params = *targetParams_;
    const int32_t id = event.id;
    if (id == kOkId) {
        // Has to precede the comparison, which would otherwise miss edits still held by the
        // controls. After Apply and then OK with no change between them, the records are equal and
        // no further build is requested.
        readControls(params);
        // The fragments hold what was last built; they must be built again unless that was
        // exactly this record (a saved preset or edits after Apply build nothing by themselves).
        needsApply_ = !applied_ || !sameFragmentationSettings(params, appliedParams_);
        finish(true);
        return false;
    }
    if (id == kCancelId) {
        // The restore comes first, so the rebuild command goes out with the opening values back in
        // the record. If readControls never ran, no rebuild is sent.
        params = savedParams_;
        if (paramsWritten_) {
            rebuildFragments();
            needsApply_ = false;
        }
        finish(false);
        return false;
    }
    if (id == kApplyId) {
        readControls(params);
        // Set before the rebuild, so the flag is already in the record when the command goes out
        // and in the copy that OK compares with.
        params.Enabled = true;
        rebuildFragments();
    } else if (id == kStyleId) {
        // Written now because updateControlStates below reads the style from the record.
        params.Style = style_->selectedId(nullptr);
        if (params.Style == 3) {
            // One restart serves all the draws, so the levels get successive numbers of one
            // sequence; calling newSeed for each could repeat the same number within a
            // millisecond.
            restartSeeds();
            for (ChopParams& chop : params.levels) {
                chop.PositionOffsetSeed = drawSeed();
                chop.RotationOffsetSeed = drawSeed();
            }
        }
    } else if (id >= kEnabledId && id < kEnabledId + kColumns) {
        params.levels[id - kEnabledId].Enabled = columns_[id - kEnabledId].enabled->isChecked();
    } else if (id >= kDirectionId && id < kDirectionId + kColumns) {
        Column& c = columns_[id - kDirectionId];
        // Indexed by the chosen item id: 3 gives (0, 0, 90) and 4 gives (0, 90, 0), which
        // directionItemFor maps back to the same items. Rows 0 and 1 are fillers. Choosing item 1
        // leaves the angles alone, and the update at the end puts the menu back to what they
        // match.
        static constexpr double kAngles[5][3] = {
            {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 90}, {0, 90, 0}};
        if (event.value >= 2 && event.value <= 4)
            for (int axis = 0; axis < 3; ++axis)
                showFractureField(c.angles[axis].get(), kAngles[event.value][axis]);
    } else if (id >= kDirXId && id < kDirXId + 3 * kColumns) {
        // The remainder drops the axis and leaves the column, as the angle ids were made in
        // buildColumn.
        syncDirectionMenu((id - kDirXId) % kColumns);
    } else if (id >= kSlicesId && id < kSlicesId + kColumns) {
        vlSlider& slider = *columns_[id - kSlicesId].slices;
        // Truncation in readControls would turn 0.5 into 0 slices, so a smaller value is raised to
        // 1 here.
        if (slider.currentValue() < 1.0) slider.setCurrentValue(1.0);
    } else if (id >= kRotationMenuId && id < kRotationMenuId + 2 * kColumns) {
        // The range spans two runs of ids, and the remainder folds both onto the column: offsets 1
        // and 4 both mean the second one. Each such command draws a new seed, so the random
        // offsets change even if the same style is picked again.
        params.levels[(id - kRotationMenuId) % kColumns].RotationOffsetSeed = newSeed();
    } else if (id >= kPositionMenuId && id < kPositionMenuId + 2 * kColumns) {
        params.levels[(id - kPositionMenuId) % kColumns].PositionOffsetSeed = newSeed();
    } else if (id >= kSkipId && id < kSkipId + kColumns) {
        params.levels[id - kSkipId].SliceSkipSeed = newSeed();
    } else if (id == kPresetsId) {
        onPresetChoice(event.value);
    }
    updateControlStates(params);
    return false;
}

bool LumiFractureDialog::draw(vlEvent&) {
    vlPaintDevice device(this);
    drawBackground(device);
    return false;
}

// Edits params directly and returns whether the caller still has to build the fragments. After
// Cancel the record holds its opening values again, apart from any levels added by padding.
bool runFractureDialog(const char* title, FragmentationParams& params, FractureDialogLinks links) {
    LumiFractureDialog dialog(vlRect(0, 0, LumiFractureDialog::kWidth, LumiFractureDialog::kHeight),
                              title, &params, std::move(links));
    // Where the scene remembers it, its title bar never above the screen.
    LumiSceneManager* scenes = sceneManager();
    // Only the vertical position is limited: a remembered y of -20 becomes 0, while x is used as
    // it is. The place is stored again after the dialog closes, whichever button closed it.
    if (scenes != nullptr)
        dialog.moveTo(scenes->fragDialogPos[0], std::max(0, scenes->fragDialogPos[1]));
    dialog.runModal();
    if (scenes != nullptr) dialog.framePlace(&scenes->fragDialogPos[0], &scenes->fragDialogPos[1]);
    return dialog.needsApply();
}
