// The Layer Cycling Settings pane of the Object Controls panel: when an object made of several
// layers shows which one, and in what order.

#include <memory>

#include "app/panels/lumi_object_controls_panel.h"
#include "core/file_path.h"
#include "exchange/lumi_object_manager.h"
#include "objects/object_x.h"
#include "objects/profile_m.h"
#include "timeline/track_manager.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_cap_ed.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/controls/vl_twirly_pane.h"

namespace lumi_object_panes_layer_cycling {

struct Choice {
    const char* text;
    int32_t id;
};
// "Change every": the item id is the number of frames.
constexpr Choice kChangeEvery[] = {
    {"1 Frame", 1},    {"2 Frames", 2},   {"3 Frames", 3},   {"4 Frames", 4},   {"5 Frames", 5},
    {"7 Frames", 7},   {"10 Frames", 10}, {"12 Frames", 12}, {"15 Frames", 15}, {"20 Frames", 20},
    {"24 Frames", 24}, {"25 Frames", 25}, {"30 Frames", 30},
};
// "Sequence": the item id is the stored cycle option.
constexpr Choice kSequences[] = {
    {"Play Once", 1}, {"Play Once, Hold", 2}, {"Loop", 3},          {"Ping Pong", 4},
    {"Randomize", 5}, {"Reverse Once", 6},    {"Reverse, Hold", 7}, {"Reverse Loop", 8},
};

struct NumberRow {
    int32_t id;
    const char* label;
    int captionWidth;
    int x;
    int y;
};
// The first and last of these go through the profile directly, and Start Frame is the one whose
// shown number differs from the stored one.
constexpr NumberRow kNumbers[] = {
    {201, "Start Frame", 70, 75, 21},
    {202, "Total Frames", 70, 75, 57},
    {206, "Random Seed", 81, 251, 85},
};

// Fills a menu from the half-open range first to last, so tables of different lengths can share
// it. The ids go in unchanged, which lets applyLayerCyclingEdit store a chosen id without
// translating it.
vlMenu* addChoices(vlTwirlyPane& pane, int x, int y, int32_t id, const Choice* first,
                   const Choice* last) {
    vlMenu* menu = pane.addMenu(x, y, id, 135);
    for (const Choice* c = first; c != last; ++c)
        menu->addItem(c->text, c->id);
    return menu;
}

}  // namespace lumi_object_panes_layer_cycling

// The info and extrude panes enter the list ahead of the cycling pane. The fields start at
// placeholder numbers, and showLayerCyclingSection puts in those of the profile.
void LumiObjectPanel::buildLayerCyclingPanes(PaneList& list) {
    using namespace lumi_object_panes_layer_cycling;
    buildInfoPanes(list, true, true, true, false, "Object Smoothness");
    buildExtrudePanes(list);
    vlRect area = sectionArea_;
    area.setBottom(area.top() + 124);
    auto pane = std::make_unique<vlTwirlyPane>(area, this, kPaneId, "Layer Cycling Settings", false,
                                               false, 0);
    // This matches the 124 used for the bottom edge above; the two have to change together.
    pane->setOpenHeight(124);
    for (const NumberRow& row : kNumbers) {
        vlCapEd* field =
            pane->addCapEd(row.x, row.y, row.captionWidth, row.id, row.label, 1, 1, 10);
        field->field()->setPreNotifies(true);
        // Fields join the tab order as their rows are built, so the order of kNumbers decides it.
        pane->addToTabOrder(field->field());
    }
    pane->addCheckbox(5, 84, 203, "Show before Start frame", false);
    pane->addLabel(170, 3, "Change every");
    addChoices(*pane, 175, 21, 204, std::begin(kChangeEvery), std::end(kChangeEvery));
    pane->addLabel(170, 39, "Sequence");
    addChoices(*pane, 175, 57, 205, std::begin(kSequences), std::end(kSequences));
    pane->showOpen(false);
    list.push_back(std::move(pane));
}

// An object whose face profile is not a ProfileM returns before any control is touched. The
// section has to be shown before the menus are rebuilt and the values loaded, because those steps
// work on the controls of the current list.
void LumiObjectPanel::showLayerCyclingSection(ObjectX* object) {
    auto* profile = dynamic_cast<ProfileM*>(object->faceProfile());
    if (profile == nullptr) return;
    showSection(layerCyclePanes_, object, "Layer Cycling Object");
    // The menus are those of the list just made current.
    rebuildBevelMenus(false, false);
    if (object->childCount(false) > 0) selectChildrenButton_->show();
    reloadButton_->show();
    replaceButton_->show();
    fileLabel_->show();
    // A profile without a file name is treated as an empty text, which keeps a null pointer out of
    // fileNamePart.
    const FilePath* path = profile->currentFilename();
    fileNameCaption_->setName(fileNamePart(path != nullptr ? path->c_str() : "").c_str());
    if (object->style() != nullptr) loadExtrudePanes(object);
    const auto setNumber = [this](int32_t id, double value) {
        if (auto* field = dynamic_cast<vlCapEd*>(findControl(id))) field->field()->setDouble(value);
    };
    // The profile counts frames from 0 and the panel from 1, so a stored 0 shows as 1 and a stored
    // 11 as 12.
    setNumber(201, profile->startFrame() + 1);
    setNumber(202, profile->frameCount());
    if (auto* box = dynamic_cast<vlCheckbox*>(findControl(203)))
        profile->showBeforeStart() != 0 ? box->check() : box->uncheck();
    if (auto* menu = dynamic_cast<vlMenu*>(findControl(204)))
        menu->selectId(profile->changeCounter());
    if (auto* menu = dynamic_cast<vlMenu*>(findControl(205)))
        menu->selectId(profile->cycleOption());
    setNumber(206, profile->randomSeed());
}

// Handles ids 201 to 206 alone, so an edit from another pane returns before the animation update
// at the end. The two menus store the passed value; the number fields and the checkbox are read
// from their controls.
void LumiObjectPanel::applyLayerCyclingEdit(int32_t id, int32_t value, ObjectX* object) {
    auto* profile = dynamic_cast<ProfileM*>(object->faceProfile());
    if (profile == nullptr || id < 201 || id > 206) return;
    // Reads a field as a whole number. A missing field, or one that yields no number, gives the
    // fallback, which callers set to the present value. The cast drops the fraction, so 7.9
    // becomes 7.
    const auto number = [this](int32_t fieldId, double fallback) {
        auto* field = dynamic_cast<vlCapEd*>(findControl(fieldId));
        if (field == nullptr) return static_cast<int32_t>(fallback);
        return static_cast<int32_t>(field->field()->numberValue().value_or(fallback));
    };
    switch (id) {
        // Takes off the 1 that showLayerCyclingSection added, so 12 is stored as 11. The fallback
        // adds that 1 first, so a field without a number hands back the frame already stored.
        case 201:
            // Outside 1 to the total frame count nothing changes.
            profile->setStartFrame(number(201, profile->startFrame() + 1) - 1);
            break;
        case 202:
            // Unlike the other settings, the count goes to a method of the panel and not straight
            // to the profile.
            setProfileFrameCount(number(202, profile->frameCount()));
            break;
        case 203:
            if (auto* box = dynamic_cast<vlCheckbox*>(findControl(203)))
                profile->setShowBeforeStart(box->isChecked() ? 1 : 0);
            break;
        case 204:
            profile->setChangeCounter(value);
            break;
        case 205:
            profile->setCycleOption(value);
            break;
        case 206:
            profile->setRandomSeed(number(206, profile->randomSeed()));
            break;
        default:
            break;
    }
    // Reached after each accepted id, whether or not the setting differs from before. Without a
    // manager or a track manager the edit stays in the profile and no update is requested.
    LumiObjectManager* manager = objectManager();
    if (LumiTrackManager* tracks = manager != nullptr ? manager->trackManager() : nullptr)
        tracks->updateAnimation(-1, true, 0, true);
}
