// "Fragmentation Options" without a display: its layout, how its menus and fields enable one
// another, what it writes into the record, and what Apply, OK and Cancel leave for the opener and
// the Animation Controls panel.

#include "app/dialogs/lumi_fracture_dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "exchange/lumi_object_manager.h"
#include "materials/images/image_map.h"
#include "materials/shaders/shader.h"
#include "project/lumi_scene_manager.h"
#include "tests/support/started_program.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_cap_ed.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_event.h"

namespace lumi_fracture_dialog_test {

using D = LumiFractureDialog;

// Puts a control's rectangle into one string, "left,top,width,height", so that a single comparison
// covers all four numbers and a failure prints the whole rectangle. A null control reads "none",
// which fails the comparison instead of crashing.
std::string xywh(const vlWindow* w) {
    if (w == nullptr) return "none";
    vlRect r;
    w->bounds(&r);
    return std::to_string(r.left()) + "," + std::to_string(r.top()) + "," +
           std::to_string(r.width()) + "," + std::to_string(r.height());
}

// Enters text as a user would: set it, then commit it. No command is sent by hand afterwards, so
// whatever follows in the dialog, such as a menu changing its text, comes from these two calls.
// The ASSERT leaves only this helper; the calling test runs on.
void type(vlCapEd* f, const char* text) {
    ASSERT_NE(f, nullptr);
    f->field()->setText(text);
    f->field()->commit();
}

// The text the closed menu displays, which need not be one of its items: the presets menu keeps
// showing its own title.
std::string shown(const vlMenu* m) {
    return m != nullptr ? m->shownText() : "none";
}

// One message from the dialog to the panel, as handed to sendToPanel.
struct Sent {
    int32_t id;
    int32_t value;
};

// The dialog gets the address of params and callbacks that capture the fixture, so it must not
// outlive the fixture. Each test holds it in a local unique_ptr, which is destroyed first.
class FractureDialogTest : public ::testing::Test {
  protected:
    // sendToPanel appends to sent in order of arrival; listPresets hands out a copy of presets as
    // it stands when the dialog asks, so a test fills presets before calling open().
    FractureDialogLinks links() {
        FractureDialogLinks l;
        l.sendToPanel = [this](int32_t id, int32_t value) { sent.push_back({id, value}); };
        l.listPresets = [this] { return presets; };
        return l;
    }
    // Opens a new dialog on the fixture's record. Set params up first: the controls take their
    // values from it here, and a record with missing levels is already padded when this returns.
    std::unique_ptr<D> open() {
        return std::make_unique<D>(vlRect(0, 0, D::kWidth, D::kHeight), "Fragmentation Options",
                                   &params, links());
    }
    // A menu choice as the popup reports it: the item selected, then the command.
    static void choose(D& d, vlMenu* menu, int32_t item) {
        // Ends only this helper when the menu is missing, so the caller's later checks still run.
        ASSERT_NE(menu, nullptr);
        menu->selectId(item);
        d.sendCommand(menu->commandId(), item, 22);
    }
    // Counts only rebuild messages with value 1. Other messages, such as preset choices, land in
    // sent too and must not be counted.
    int rebuilds() const {
        int n = 0;
        for (const Sent& s : sent)
            n += s.id == D::kRebuildCommand && s.value == 1;
        return n;
    }

    // Fresh for each test because the framework builds a new fixture every time; tests that loop
    // over cases have to reset it, and sent, themselves.
    FragmentationParams params;
    std::vector<Sent> sent;
    std::vector<std::string> presets;
};

TEST_F(FractureDialogTest, LaysOutTheTopRowThreeColumnsAndTheButtons) {
    auto d = open();
    vlRect client;
    d->clientRect(&client);
    EXPECT_EQ(client.width(), 720);
    EXPECT_EQ(client.height(), 451);
    EXPECT_STREQ(d->name(), "Fragmentation Options");
    EXPECT_EQ(xywh(d->presetsMenu()), "10,22,150,17");
    EXPECT_EQ(xywh(d->styleMenu()), "170,22,100,17");
    EXPECT_EQ(xywh(d->divisionMenu()), "280,22,100,17");
    EXPECT_EQ(xywh(d->geometryMenu()), "390,22,100,17");
    EXPECT_EQ(xywh(d->scopeMenu()), "500,22,100,17");
    EXPECT_EQ(xywh(d->button(D::kApplyId)), "390,424,100,17");
    EXPECT_EQ(xywh(d->button(D::kCancelId)), "500,424,100,17");
    EXPECT_EQ(xywh(d->button(D::kOkId)), "610,424,100,17");
    for (int k = 0; k < 3; ++k) {
        // The columns start at 10, 250 and 490. With controls 205 wide the last one ends at 695,
        // inside the 720 of the client area.
        const int x = 10 + 240 * k;
        const std::string at = std::to_string(x);
        EXPECT_EQ(xywh(d->enabledBox(k)), at + ",76,205,17") << k;
        EXPECT_EQ(xywh(d->slicesSlider(k)), at + ",103,205,28") << k;
        EXPECT_EQ(xywh(d->directionMenu(k)), at + ",141,205,17") << k;
        // One field stands for each row of three: axis 1 for the direction, axis 2 for the centre.
        // In the second column they start at 330 and 400.
        EXPECT_EQ(xywh(d->directionField(k, 1)->field()), std::to_string(x + 80) + ",163,40,17");
        EXPECT_EQ(xywh(d->centerField(k, 2)->field()), std::to_string(x + 150) + ",212,40,17");
        EXPECT_EQ(xywh(d->positionMenu(k)), at + ",249,205,17") << k;
        EXPECT_EQ(xywh(d->positionSlider(k)), at + ",271,205,28") << k;
        EXPECT_EQ(xywh(d->rotationMenu(k)), at + ",314,205,17") << k;
        EXPECT_EQ(xywh(d->rotationSlider(k)), at + ",336,205,28") << k;
        EXPECT_EQ(xywh(d->skipSlider(k)), at + ",379,205,28") << k;
        EXPECT_EQ(d->positionMenu(k)->commandId(), 31 + k);
        // Centre field ids step by three from column to column (41, 44, 47 for axis 0), while the
        // direction ids checked next step by one (19, 20, 21).
        EXPECT_EQ(d->centerField(k, 0)->commandId(), 41 + 3 * k);
        EXPECT_EQ(d->directionField(k, 2)->commandId(), 19 + k);
    }
    // Ten entries a column, column by column.
    ASSERT_EQ(d->tabOrder().size(), 30u);
    // Column k begins at index 10 * k, so 10 is the first entry of the second column and 29 = 10 *
    // 2 + 9 the last of the third. The size check above keeps these indices in range.
    EXPECT_EQ(d->tabOrder()[0], d->slicesSlider(0));
    EXPECT_EQ(d->tabOrder()[1], d->directionField(0, 0)->field());
    EXPECT_EQ(d->tabOrder()[6], d->centerField(0, 2)->field());
    EXPECT_EQ(d->tabOrder()[7], d->positionSlider(0));
    EXPECT_EQ(d->tabOrder()[9], d->skipSlider(0));
    EXPECT_EQ(d->tabOrder()[10], d->slicesSlider(1));
    EXPECT_EQ(d->tabOrder()[29], d->skipSlider(2));
}

TEST_F(FractureDialogTest, PresetsMenuListsTheFolderUnderAFixedTitle) {
    struct Case {
        std::vector<std::string> names;
    };
    // An empty folder must still give the fixed entries and both submenus; two names show how the
    // preset items are numbered.
    const Case cases[] = {{{}}, {{"Glass", "bricks two"}}};
    for (const Case& c : cases) {
        presets = c.names;
        auto d = open();
        vlMenu* m = d->presetsMenu();
        const int n = static_cast<int>(c.names.size());
        // Four entries come before the presets, at indices 0 to 3, so two presets make six
        // entries.
        ASSERT_EQ(m->itemCount(), 4 + n);
        std::string text;
        m->textAt(0, &text);
        EXPECT_EQ(text, "Save Preset...");
        EXPECT_EQ(m->indexOfId(D::kSavePresetItem), 0);
        m->textAt(1, &text);
        EXPECT_EQ(text, "Rename Preset...");
        m->textAt(2, &text);
        EXPECT_EQ(text, "Delete Preset");
        // Both submenus exist even when there is no preset to put in them; they are dereferenced
        // below, hence ASSERT.
        ASSERT_NE(m->submenuAt(1), nullptr);
        ASSERT_NE(m->submenuAt(2), nullptr);
        EXPECT_EQ(m->submenuAt(1)->itemCount(), n);
        EXPECT_EQ(m->submenuAt(2)->itemCount(), n);
        for (int i = 0; i < n; ++i) {
            // The same i stands for the same preset under three base ids: 15000 in the menu
            // itself, 16000 under Rename and 17000 under Delete. "bricks two" (i = 1) is therefore
            // 15001 at index 5, and 16001 and 17001 at index 1 of their submenus.
            EXPECT_EQ(m->indexOfId(15000 + i), 4 + i);
            EXPECT_EQ(m->submenuAt(1)->indexOfId(16000 + i), i);
            EXPECT_EQ(m->submenuAt(2)->indexOfId(17000 + i), i);
        }
        EXPECT_EQ(shown(m), "Fragmentation Presets");
    }
}

TEST_F(FractureDialogTest, ListsPresetFilesOfTheFolderAsThePanelMenuDoes) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("ff_fracture_" + std::to_string(::getpid()));
    // Clears what an interrupted run with the same process id may have left; a missing folder is
    // no error here.
    std::filesystem::remove_all(root);
    const std::filesystem::path folder = root / "Fragmentation Presets";
    // Creates the parents as well. The inner directory is there to be left out, since only files
    // count as presets.
    std::filesystem::create_directories(folder / "a folder");
    // The files are created out of order, so the sorted result can't come from the order of
    // creation. Each stream is a temporary that closes at the end of its statement, before the
    // folder is read.
    for (const char* name : {"zeta", "Alpha", ".hidden", "beta"})
        std::ofstream(folder / name) << "x";
    // The function is given the root and finds the presets folder below it by itself. The dot file
    // and the directory are dropped.
    EXPECT_EQ(listFragmentationPresets(root.string()),
              (std::vector<std::string>{"Alpha", "beta", "zeta"}));
    // A root that doesn't exist gives an empty list, not an exception.
    EXPECT_TRUE(listFragmentationPresets((root / "missing").string()).empty());
    std::filesystem::remove_all(root);
}

TEST_F(FractureDialogTest, DirectionMenuFollowsTheTypedAngles) {
    struct Case {
        const char *x, *y, *z;
        const char* menu;
    };
    // A quarter turn counts in either direction, and small deviations count as zero: 0.0005 still
    // reads as a vertical slice, 0.002 no longer does, so the tolerance lies between the two.
    const Case cases[] = {
        {"0", "0", "90", "Horizontal Slice"},   {"0", "0", "-90", "Horizontal Slice"},
        {"0", "-90", "0", "Depth Slice"},       {"0", "0", "0.0005", "Vertical Slice"},
        {"10", "0", "0", "Slice Direction..."}, {"0", "0", "0.002", "Slice Direction..."},
    };
    auto d = open();
    for (int k = 0; k < 3; ++k) {
        for (const Case& c : cases) {
            // All three angles are typed for every case because the dialog stays open and the
            // fields keep the previous case's values. The menu is read only after the third, as
            // the angles in between are a mixture of two cases.
            type(d->directionField(k, 0), c.x);
            type(d->directionField(k, 1), c.y);
            type(d->directionField(k, 2), c.z);
            EXPECT_EQ(shown(d->directionMenu(k)), c.menu)
                << k << ": " << c.x << "," << c.y << "," << c.z;
        }
    }
}

TEST_F(FractureDialogTest, DirectionMenuSetsTheFieldsWithoutWritingTheRecord) {
    struct Case {
        int32_t item;
        double x, y, z;
    };
    // Items 2 to 4 each set all three angles; item 1 stands for a free direction and leaves the
    // 10, 20, 30 of the record in the fields.
    const Case cases[] = {{2, 0, 0, 0}, {3, 0, 0, 90}, {4, 0, 90, 0}, {1, 10, 20, 30}};
    for (const Case& c : cases) {
        // Each pass needs the same starting angles in the record, and they must be there before
        // the dialog opens to reach the fields.
        params = FragmentationParams();
        params.levels[1].Direction.x = 10;
        params.levels[1].Direction.y = 20;
        params.levels[1].Direction.z = 30;
        auto d = open();
        choose(*d, d->directionMenu(1), c.item);
        EXPECT_EQ(d->directionField(1, 0)->field()->doubleValue(), c.x) << c.item;
        EXPECT_EQ(d->directionField(1, 1)->field()->doubleValue(), c.y) << c.item;
        EXPECT_EQ(d->directionField(1, 2)->field()->doubleValue(), c.z) << c.item;
        // The choice has changed the fields only; the record keeps its 30 until the controls are
        // written to it.
        EXPECT_EQ(params.levels[1].Direction.z, 30) << c.item;
        d->sendCommand(D::kCancelId, 0, 22);
        EXPECT_EQ(params.levels[1].Direction.x, 10);
        EXPECT_TRUE(sent.empty());
    }
}

TEST_F(FractureDialogTest, RandomStyleDisablesOffsetMenusAndShowsTwoValues) {
    // One disabled level between two enabled ones, so the checks below can tell the effect of the
    // style from the effect of the level being off.
    params.levels[1].Enabled = false;
    params.levels[2].Enabled = true;
    params.levels[0].PositionOffsetStyle = 1;  // None: slider off, one value
    params.levels[2].RotationOffsetStyle = 2;  // Constant: one value
    auto d = open();
    EXPECT_TRUE(d->positionSlider(0)->isDisabled());
    EXPECT_FALSE(d->positionSlider(0)->isDual());
    EXPECT_FALSE(d->rotationSlider(2)->isDisabled());
    EXPECT_FALSE(d->rotationSlider(2)->isDual());
    // Copied by value before the choice, because the dialog draws the new seeds straight into
    // params.
    std::vector<std::pair<uint32_t, uint32_t>> before;
    for (const ChopParams& c : params.levels)
        before.emplace_back(c.PositionOffsetSeed, c.RotationOffsetSeed);

    choose(*d, d->styleMenu(), 3);
    // The style reaches the record at once, unlike the division, geometry and scope menus, which
    // wait for Apply.
    EXPECT_EQ(params.Style, 3);
    for (int k = 0; k < 3; ++k) {
        const bool on = k != 1;
        EXPECT_TRUE(d->positionMenu(k)->isDisabled()) << k;
        EXPECT_TRUE(d->rotationMenu(k)->isDisabled()) << k;
        // The random style overrides each level's own offset style. The first position slider,
        // single and disabled under style 1 above, now shows two values and is enabled again.
        EXPECT_TRUE(d->positionSlider(k)->isDual()) << k;
        EXPECT_TRUE(d->rotationSlider(k)->isDual()) << k;
        EXPECT_EQ(d->positionSlider(k)->isDisabled(), !on) << k;
        EXPECT_EQ(d->rotationSlider(k)->isDisabled(), !on) << k;
        // New seeds in every level, enabled or not.
        EXPECT_NE(params.levels[k].PositionOffsetSeed, before[k].first) << k;
        EXPECT_NE(params.levels[k].RotationOffsetSeed, before[k].second) << k;
        EXPECT_LE(params.levels[k].PositionOffsetSeed, 999998u);
    }
}

TEST_F(FractureDialogTest, OffsetStylesEnableAndSplitTheirSliders) {
    struct Case {
        int32_t style;
        bool disabled, dual;
    };
    // Style 1 switches the slider off, 2 gives one value, 3 and 4 give two. The cases share one
    // dialog, so going from 1 to 2 also shows that the slider is enabled again.
    const Case cases[] = {{1, true, false}, {2, false, false}, {3, false, true}, {4, false, true}};
    // The level must be on, or its rotation slider would stay disabled under every style and the
    // cases would show nothing.
    params.levels[2].Enabled = true;
    auto d = open();
    for (const Case& c : cases) {
        // The position menu of one column and the rotation menu of another are set together, so
        // each slider has to answer to its own menu.
        choose(*d, d->positionMenu(0), c.style);
        choose(*d, d->rotationMenu(2), c.style);
        EXPECT_EQ(d->positionSlider(0)->isDisabled(), c.disabled) << c.style;
        EXPECT_EQ(d->positionSlider(0)->isDual(), c.dual) << c.style;
        EXPECT_EQ(d->rotationSlider(2)->isDisabled(), c.disabled) << c.style;
        EXPECT_EQ(d->rotationSlider(2)->isDual(), c.dual) << c.style;
    }
}

TEST_F(FractureDialogTest, DisabledLevelAndRadialStyleGreyTheirControls) {
    params.Style = 2;
    params.levels[2].Enabled = true;
    // A style that leaves the first position slider enabled, so that its greying further down can
    // come only from the level's checkbox.
    params.levels[0].PositionOffsetStyle = 3;
    auto d = open();
    // Radial: directions of the second and third levels only.
    EXPECT_FALSE(d->directionMenu(0)->isDisabled());
    EXPECT_TRUE(d->directionField(0, 0)->field()->acceptsInput());
    // Under the radial style the second and third levels lose their direction controls, but their
    // centre fields still take input. Edit fields are asked through acceptsInput, the other
    // controls through isDisabled.
    for (int k = 1; k < 3; ++k) {
        EXPECT_TRUE(d->directionMenu(k)->isDisabled()) << k;
        EXPECT_FALSE(d->directionField(k, 2)->field()->acceptsInput()) << k;
        EXPECT_TRUE(d->centerField(k, 0)->field()->acceptsInput()) << k;
    }
    d->enabledBox(0)->uncheck();
    // Unchecking the box changes the control alone; this is the command that makes the dialog
    // write the level's state and grey the column.
    d->sendCommand(D::kEnabledId, 0, 22);
    EXPECT_FALSE(params.levels[0].Enabled);
    for (vlControl* c : std::vector<vlControl*>{
             d->slicesSlider(0), d->directionMenu(0), d->positionMenu(0), d->positionSlider(0),
             d->rotationMenu(0), d->rotationSlider(0), d->skipSlider(0)})
        EXPECT_TRUE(c->isDisabled()) << c->className() << " " << c->name();
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_FALSE(d->directionField(0, axis)->field()->acceptsInput()) << axis;
        EXPECT_FALSE(d->centerField(0, axis)->field()->acceptsInput()) << axis;
    }
    // The box itself has to stay usable, or a level once switched off could never be switched on
    // again.
    EXPECT_FALSE(d->enabledBox(0)->isDisabled());
}

TEST_F(FractureDialogTest, ApplyWritesTheControlsInTheRecordsUnits) {
    params.levels[2].SliceSkip = 0.3;
    // A style with two values, so that both the first and the second value of the slider have
    // something to write.
    params.levels[0].PositionOffsetStyle = 4;
    auto d = open();
    EXPECT_EQ(d->skipSlider(2)->currentValue(), 30);
    // Position and skip sliders work in percent and the record in fractions, so 50 and -25 become
    // 0.5 and -0.25. Rotation is stored unscaled: -45 stays -45.
    d->positionSlider(0)->setCurrentValue(50);
    d->positionSlider(0)->setSecondValue(-25);
    d->rotationSlider(1)->setCurrentValue(-45);
    // The number of slices is a whole number and the fraction is cut off, not rounded: 7.8 is
    // stored as 7.
    d->slicesSlider(1)->setCurrentValue(7.8);
    type(d->centerField(2, 1), "2.5");
    type(d->directionField(0, 2), "90");
    choose(*d, d->divisionMenu(), 3);
    choose(*d, d->geometryMenu(), 1);
    choose(*d, d->scopeMenu(), 2);
    // Read just before Apply, so that the comparison below concerns Apply alone and not the edits
    // made above.
    const uint32_t seed = params.levels[0].PositionOffsetSeed;
    EXPECT_EQ(params.DivisionType, 1);  // section menus wait for Apply
    d->sendCommand(D::kApplyId, 0, 22);
    // Apply also switches the fragmentation itself on; no control was touched for this.
    EXPECT_TRUE(params.Enabled);
    EXPECT_DOUBLE_EQ(params.levels[0].PositionOffset, 0.5);
    EXPECT_DOUBLE_EQ(params.levels[0].PositionOffset2, -0.25);
    EXPECT_EQ(params.levels[1].RotationOffset, -45);
    EXPECT_EQ(params.levels[1].NumSlices, 7);
    EXPECT_EQ(params.levels[2].CenterOffset.y, 2.5);
    EXPECT_EQ(params.levels[0].Direction.z, 90);
    // Never edited, this value makes the full trip from 0.3 to 30 on the slider and back to 0.3.
    // The comparison allows for the rounding of the two conversions.
    EXPECT_DOUBLE_EQ(params.levels[2].SliceSkip, 0.3);
    EXPECT_EQ(params.DivisionType, 3);
    EXPECT_EQ(params.ShellSolid, 1);
    EXPECT_EQ(params.GlobLoc, 2);
    EXPECT_EQ(params.levels[0].PositionOffsetSeed, seed);  // Apply draws no seeds
    EXPECT_EQ(rebuilds(), 1);
    EXPECT_FALSE(d->done());
}

TEST_F(FractureDialogTest, SeedsChangeWithTheirControlsAndCancelPutsThemBack) {
    // Taken before the dialog opens, since the commands below write new seeds directly into params
    // without an Apply.
    const FragmentationParams original = params;
    auto d = open();
    // The offset added to a command id is the level: + 1 is the second level's position slider, +
    // 2 the third level's rotation menu, and no offset the first level's skip slider.
    d->sendCommand(D::kPositionId + 1, 0, 22);
    d->sendCommand(D::kRotationMenuId + 2, 2, 22);
    d->sendCommand(D::kSkipId, 0, 22);
    EXPECT_NE(params.levels[1].PositionOffsetSeed, original.levels[1].PositionOffsetSeed);
    EXPECT_NE(params.levels[2].RotationOffsetSeed, original.levels[2].RotationOffsetSeed);
    EXPECT_NE(params.levels[0].SliceSkipSeed, original.levels[0].SliceSkipSeed);
    // Only the seed that belongs to the control used is drawn again; the other seeds of the level
    // stay.
    EXPECT_EQ(params.levels[0].PositionOffsetSeed, original.levels[0].PositionOffsetSeed);
    d->sendCommand(D::kCancelId, 0, 22);
    EXPECT_TRUE(sameFragmentationSettings(params, original));
    EXPECT_TRUE(sent.empty());  // nothing was written, nothing to rebuild
}

TEST_F(FractureDialogTest, NumSlicesBelowOneIsRaised) {
    auto d = open();
    d->slicesSlider(2)->setCurrentValue(0);
    // Setting the slider from code leaves the 0 in place; the limit is applied when the slider's
    // command arrives.
    d->sendCommand(D::kSlicesId + 2, 0, 22);
    EXPECT_EQ(d->slicesSlider(2)->currentValue(), 1);
}

// Cancel, or the window's close button, after an Apply.
TEST_F(FractureDialogTest, ApplyThenCancelRestoresTheRecordAndRebuildsAgain) {
    for (const bool closeButton : {false, true}) {
        params = FragmentationParams();
        params.levels[0].NumSlices = 4;
        sent.clear();
        // The state to return to, copied before Apply overwrites params.
        const FragmentationParams original = params;
        auto d = open();
        d->slicesSlider(0)->setCurrentValue(9);
        d->sendCommand(D::kApplyId, 0, 22);
        EXPECT_EQ(params.levels[0].NumSlices, 9);
        if (closeButton)
            d->onCloseRequest();
        else
            d->sendCommand(D::kCancelId, 0, 22);
        EXPECT_TRUE(sameFragmentationSettings(params, original)) << closeButton;
        EXPECT_EQ(params.levels[0].NumSlices, 4) << closeButton;
        // Apply had set this to true, so Cancel has to undo it along with the values of the
        // controls.
        EXPECT_FALSE(params.Enabled) << closeButton;
        // One rebuild from Apply and one from Cancel: the fragments on screen were built from
        // values that are now discarded. That is why needsApply is false afterwards.
        EXPECT_EQ(rebuilds(), 2) << closeButton;
        EXPECT_FALSE(d->needsApply()) << closeButton;
        EXPECT_TRUE(d->done()) << closeButton;
        EXPECT_FALSE(d->accepted()) << closeButton;
    }
}

// needsApply: whether the fragments still differ from the record when OK closes the window.
TEST_F(FractureDialogTest, OkAsksForABuildUnlessTheLastApplyBuiltThisRecord) {
    struct Case {
        const char* what;
        bool apply, editAfter, savePreset;
        bool needsApply;
    };
    // What counts is the record last built, not the one last written. Save Preset writes the
    // controls to the record without building, so OK after it still asks for a build; after an
    // Apply it writes the values already built and changes nothing.
    const Case cases[] = {
        {"OK alone", false, false, false, true},
        {"Apply, OK", true, false, false, false},
        {"Apply, edit, OK", true, true, false, true},
        {"Save Preset, OK", false, false, true, true},
        {"Apply, Save Preset, OK", true, false, true, false},
    };
    for (const Case& c : cases) {
        params = FragmentationParams();
        sent.clear();
        auto d = open();
        d->slicesSlider(0)->setCurrentValue(6);
        if (c.apply) d->sendCommand(D::kApplyId, 0, 22);
        if (c.editAfter) d->skipSlider(1)->setCurrentValue(40);
        if (c.savePreset) d->sendCommand(D::kPresetsId, D::kSavePresetItem, 22);
        d->sendCommand(D::kOkId, 0, 22);
        EXPECT_EQ(d->needsApply(), c.needsApply) << c.what;
        EXPECT_TRUE(d->accepted()) << c.what;
        EXPECT_EQ(params.levels[0].NumSlices, 6) << c.what;
        // OK never sends a rebuild itself; it leaves that to the opener, which reads needsApply.
        EXPECT_EQ(rebuilds(), c.apply ? 1 : 0) << c.what;
    }
}

TEST_F(FractureDialogTest, PresetChoicesGoToThePanelAndTheRecordShowsAgain) {
    presets = {"Glass"};
    auto d = open();
    struct Case {
        int32_t value, sentValue;
    };
    // A preset chosen from the menu itself is sent with another base, 15000 + i becoming 20000 +
    // i. Saving, renaming and deleting pass their item id on unchanged.
    const Case cases[] = {
        {D::kSavePresetItem, D::kSavePresetItem}, {15000, 20000}, {16000, 16000}, {17000, 17000}};
    for (const Case& c : cases) {
        sent.clear();
        d->slicesSlider(0)->setCurrentValue(12);
        d->sendCommand(D::kPresetsId, c.value, 22);
        ASSERT_EQ(sent.size(), 1u) << c.value;
        EXPECT_EQ(sent[0].id, D::kPresetsId);
        EXPECT_EQ(sent[0].value, c.sentValue);
        // The control shows the record again (a loaded preset would show here).
        const bool saved = c.value == D::kSavePresetItem;
        // Saving writes the 12 to the record before the message goes out, so it is still there
        // when the controls are filled again. For the other choices the slider is compared with
        // whatever the record holds.
        EXPECT_EQ(d->slicesSlider(0)->currentValue(), saved ? 12 : params.levels[0].NumSlices);
        EXPECT_EQ(shown(d->presetsMenu()), "Fragmentation Presets");
    }
    // A submenu item only opening its submenu does nothing.
    sent.clear();
    d->sendCommand(D::kPresetsId, -12345, 22);
    EXPECT_TRUE(sent.empty());
}

TEST_F(FractureDialogTest, DamagedRecordsArePaddedAndOutOfRangeValuesShowTheNearestItem) {
    // The dialog must add the two missing levels to the record itself, not just show defaults for
    // them.
    params.levels.resize(1);
    params.levels[0].NumSlices = 5;
    // One value below its range and one above: 0 is raised to 1, and 9 is lowered to 3. The offset
    // styles below go from -3 to 1 and from 12 to 4.
    params.Style = 0;
    params.DivisionType = 9;
    params.levels[0].PositionOffsetStyle = -3;
    params.levels[0].RotationOffsetStyle = 12;
    auto d = open();
    ASSERT_EQ(params.levels.size(), 3u);
    EXPECT_EQ(shown(d->styleMenu()), "Linear");
    EXPECT_EQ(shown(d->divisionMenu()), "Recursive");
    EXPECT_EQ(d->positionMenu(0)->selectedId(nullptr), 1);
    EXPECT_EQ(d->rotationMenu(0)->selectedId(nullptr), 4);
    EXPECT_EQ(d->slicesSlider(0)->currentValue(), 5);
    EXPECT_EQ(d->slicesSlider(2)->currentValue(), ChopParams().NumSlices);
    // An added level takes the defaults of its own place in a new record, here those of the third
    // level.
    EXPECT_EQ(params.levels[2].Direction.y, FragmentationParams().levels[2].Direction.y);
    EXPECT_EQ(params.levels[2].Enabled, FragmentationParams().levels[2].Enabled);
    // Opening only chose the nearest items; OK writes them, so the out-of-range numbers leave the
    // record here.
    d->sendCommand(D::kOkId, 0, 22);
    EXPECT_EQ(params.Style, 1);
    EXPECT_EQ(params.DivisionType, 3);
    EXPECT_EQ(params.levels[0].PositionOffsetStyle, 1);
    EXPECT_EQ(params.levels[0].RotationOffsetStyle, 4);
}

// The started program opens the dialog for the object commands' fragmentation editor (and the
// movie timing dialog for the image shader's editor).
TEST_F(FractureDialogTest, TheStartedProgramOpensTheDialogsForTheirCommands) {
    started_program::start();
    std::string opened;
    LumiSceneManager scenes;
    LumiSceneManager* kept = sceneManager();
    // A local scene manager stands in for the program's own, so the test decides the remembered
    // dialog position. The old one goes back in before this local is destroyed.
    setSceneManager(&scenes);
    scenes.fragDialogPos[0] = 120;
    scenes.fragDialogPos[1] = -40;
    int shownX = 0;
    int shownY = 0;
    // The hook gets each dialog that is shown and answers it in place of a user, recording the
    // class name on the way. It captures locals by reference and so has to be cleared before the
    // test returns.
    setDialogHook([&](vlWindow& shown) {
        opened = shown.className();
        if (auto* d = dynamic_cast<D*>(&shown)) {
            // Read before moveTo, so these are the coordinates at which the dialog opened, not
            // those it closes at.
            d->screenPosition(&shownX, &shownY);
            d->moveTo(130, 60);
            d->slicesSlider(0)->setCurrentValue(8);
            d->sendCommand(D::kOkId, 0, 22);
        } else if (auto* l = dynamic_cast<LumiDialog*>(&shown)) {
            // Ends the movie timing dialog without accepting it, which the caller below sees as
            // EditorResult::cancelled.
            l->sendCommand(2, 0, 22);
        }
    });
    ObjectCommandServices* services = registeredObjectCommandServices();
    ASSERT_NE(services, nullptr);
    EXPECT_TRUE(services->editFragmentation("Fragmentation Options", params));
    EXPECT_EQ(opened, "LumiFractureDialog");
    EXPECT_EQ(params.levels[0].NumSlices, 8);
    // Opened where the scene remembers it (never above the screen), closed where it was moved.
    EXPECT_EQ(shownX, 120);
    // The remembered -40 is raised to 0, so the title bar stays reachable; x is within range and
    // stays 120.
    EXPECT_EQ(shownY, 0);
    EXPECT_EQ(scenes.fragDialogPos[0], 130);
    EXPECT_EQ(scenes.fragDialogPos[1], 60);
    setSceneManager(kept);
    ASSERT_TRUE(shaderEditorHooks().movieOptions);
    ImageMap map(nullptr, "movie");
    EXPECT_EQ(shaderEditorHooks().movieOptions(map, 30.0), EditorResult::cancelled);
    EXPECT_EQ(opened, "LumiTextureOptionsDialog");
    setDialogHook(nullptr);
}

}  // namespace lumi_fracture_dialog_test
