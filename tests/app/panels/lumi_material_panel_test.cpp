// The Material Editor without a display: what each material style shows and where, one undo level
// and one swatch file per slider drag, the refraction titles, the commands menu with nothing
// selected, renaming a binned swatch with its file, and the saved UI state.

#include "app/panels/lumi_material_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/controls/lumi_material_channel.h"
#include "app/controls/lumi_material_channel_dialogs.h"
#include "app/controls/lumi_material_channel_single_slider.h"
#include "app/controls/lumi_material_channel_transparency.h"
#include "app/controls/lumi_shader_block.h"
#include "app/controls/lumi_swatch_control.h"
#include "app/panels/lumi_material_panel_dialogs.h"
#include "app/panels/lumi_material_panel_ui_state.h"
#include "app/shell/lumi_frame_manager.h"
#include "app/shell/panel_makers.h"
#include "materials/material_channel_bump.h"
#include "materials/material_channel_color.h"
#include "materials/material_channel_transparency.h"
#include "materials/material_x.h"
#include "materials/shaders/shader.h"
#include "materials/shaders/shader_block.h"
#include "objects/object_p.h"
#include "platform/window/native_window.h"
#include "project/libraries/lumi_material_style.h"
#include "project/libraries/project_scene_services.h"
#include "project/libraries/swatch_edit_saver.h"
#include "project/object_scrap.h"
#include "scene/camera_x.h"
#include "scene/default_scene_services.h"
#include "scene/undo_checkpoints.h"
#include "tests/app/shell/frame_manager_fakes.h"
#include "tests/project/libraries/swatch_fixture.h"
#include "tests/support/scoped_object_scrap.h"
#include "tests/support/text_command_stream.h"
#include "tests/toolkit/controls/controls_test_support.h"
#include "tests/toolkit/vl_test_support.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/controls/vl_picture_frame.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_control.h"

namespace lumi_material_panel_test {

using ff_test::alerts;

// The number prompt answers from a list, then cancels.
class ScriptedPrompt : public LumiMaterialChannelDialogs {
  public:
    bool askNumber(vlWindow*, const char*, double defaultValue, double* answer) override {
        *answer = defaultValue;
        if (answers.empty()) return false;
        *answer = answers.front();
        answers.erase(answers.begin());
        return true;
    }
    std::vector<double> answers;
};

class MaterialPanelTest : public ff_test::SwatchFixture {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SwatchFixture::SetUp());
        plat::resetInputState();
        new CameraX(&project(), "dflt_cam");
        // As a loaded scene keeps it: written with the scene whether used or not.
        (new MaterialX(&project(), "defaultMtl"))->setAlwaysMark(1);
        setUndoDepth(&project(), 20);
        swatchEditSaver().clear();
        setMaterialChannelDialogs(&prompt_);
        parent_ = std::make_unique<ReportingParent>(vlRect(0, 0, 380, 900));
        panel_ = std::make_unique<LumiMaterialPanel>(vlRect(0, 0, 363, 880), parent_.get());
    }
    void TearDown() override {
        panel_.reset();
        parent_.reset();
        setMaterialChannelDialogs(nullptr);
        swatchEditSaver().clear();
        SwatchFixture::TearDown();
    }
    LumiMaterialManager& materials() { return *styleManagers().materials; }
    LumiMaterialStyle* binned(const char* name) {
        auto* material = new MaterialX(&project(), name);
        LumiStyle* record = materials().addMaterialSwatch(material);
        materials().list().place(record, -2, -2);
        EXPECT_TRUE(record->inBin());
        return dynamic_cast<LumiMaterialStyle*>(record);
    }
    // As a double-click on a swatch does, the editor holding its new material already.
    void load(LumiStyle* record) {
        if (panel_->editorSwatch() == nullptr) panel_->editSwatch(nullptr);
        panel_->editSwatch(record);
        ASSERT_EQ(panel_->editorSwatch(), record);
    }
    int undoPosition() {
        int position = 0, redo = 0;
        undoState(&project(), position, redo);
        return position;
    }
    std::vector<std::string> visibleTitles() const {
        std::vector<std::string> titles;
        for (LumiMaterialChannel* r : panel_->visibleRows())
            titles.push_back(r->channelBox()->text());
        return titles;
    }
    static vlRect rectOf(vlWindow* w) {
        vlRect r;
        w->bounds(&r);
        return r;
    }

    ScriptedPrompt prompt_;
    std::unique_ptr<ReportingParent> parent_;
    std::unique_ptr<LumiMaterialPanel> panel_;
};

TEST_F(MaterialPanelTest, BuiltWithItsControlsInPlaceAndNoRowShown) {
    EXPECT_EQ(panel_->contentHeight(), 110);
    EXPECT_EQ(panel_->editorSwatch(), nullptr);
    EXPECT_TRUE(panel_->visibleRows().empty());
    EXPECT_STREQ(panel_->description(), "This panel is where you create or\rchange materials.");
    struct Place {
        vlWindow* control;
        vlRect rect;
    };
    const Place places[] = {
        {reinterpret_cast<vlWindow*>(panel_->nameField()), vlRect(11, 5, 187, 23)},
        {reinterpret_cast<vlWindow*>(panel_->commandsMenu()), vlRect(190, 5, 335, 22)},
        {panel_->preview(), vlRect(11, 32, 71, 92)},
        {panel_->optionsButton(), vlRect(74, 32, 88, 46)},
        {panel_->textureSizeButton(), vlRect(74, 46, 88, 60)},
        {panel_->styleBox(0), vlRect(114, 32, 226, 46)},
        {panel_->styleBox(3), vlRect(114, 77, 226, 91)},
        {panel_->styleBox(4), vlRect(227, 32, 339, 46)},
        {panel_->styleBox(7), vlRect(227, 77, 339, 91)},
    };
    for (const Place& p : places)
        EXPECT_TRUE(rectOf(p.control).equals(p.rect)) << p.control->className();
    struct Tip {
        vlWindow* control;
        const char* title;
        const char* bodyStart;  // the long help's first line, or "" for none
    };
    const Tip tips[] = {
        {reinterpret_cast<vlWindow*>(panel_->nameField()), "Edit the name of your object", ""},
        {reinterpret_cast<vlWindow*>(panel_->commandsMenu()),
         "These commands apply to the material\rloaded into this panel ", ""},
        {panel_->optionsButton(), "Set options for this Material Style",
         "There are options for Fresnel, Wireframe and\rHidden Line material types."},
        {panel_->textureSizeButton(),
         "Set the size of the texture buffer for\rpreviewing this texture.", ""},
        {panel_->styleBox(4), "Turns the object into lines.",
         "Click the options button next to the\rball"},
        {panel_->styleBox(5),
         "Similar to Wireframe but you only see the lines\ron the side of the object facing the "
         "camera",
         "Click the options button next to the\rball"},
        {panel_->styleBox(7),
         "Create objects that won't be seen, but\rwill catch shadows from other objects",
         "Used to make it look like the shadows"},
    };
    // The toolkit shows the texts with line feeds, the body under the title and a rule.
    auto lf = [](std::string text) {
        for (char& c : text)
            if (c == '\r') c = '\n';
        return text;
    };
    for (const Tip& t : tips) {
        const std::string shown = t.control->tooltipText();
        EXPECT_EQ(shown.rfind(lf(t.title), 0), 0u) << shown;
        const std::string body = t.control->tooltipBody();
        EXPECT_EQ(body.rfind(lf(t.bodyStart), 0), 0u) << body;
        if (*t.bodyStart == 0) {
            EXPECT_EQ(shown, lf(t.title));
        }
    }
    // The two wire styles' long help differ in their endings only.
    const std::string wire = panel_->styleBox(4)->tooltipBody();
    const std::string hidden = panel_->styleBox(5)->tooltipBody();
    EXPECT_NE(hidden.find(lf("You can also Fill the space between\rthe lines with a color.  If "
                             "you don't,")),
              std::string::npos);
    EXPECT_EQ(wire.substr(wire.size() - 27), "Reflections and Color maps.");
    EXPECT_EQ(hidden.substr(hidden.size() - 27), "Reflections and Color maps.");
    const char* boxes[] = {"Standard Color", "Absolute Color", "Cartoon Color", "Fresnel",
                           "Wireframe",      "Hidden Line",    "Matte Color",   "Shadow Catcher"};
    for (int i = 0; i < LumiMaterialPanel::kStyleBoxCount; ++i) {
        EXPECT_EQ(panel_->styleBox(i)->text(), boxes[i]);
        EXPECT_EQ(panel_->styleBox(i)->commandId(), 6 + i);
        EXPECT_TRUE(panel_->styleBox(i)->isRadio());
        EXPECT_EQ(panel_->styleBox(i)->isChecked(), i == 0) << boxes[i];
    }
    const std::pair<int32_t, const char*> items[] = {
        {1, "New Material"},
        {2, "Duplicate Material"},
        {3, "Save Material To Bin"},
        {4, "Delete Selected Shader Block"},
        {5, "Duplicate Selected Shader Block"},
        {6, "Copy Selection"},
        {7, "Paste Selection"},
    };
    for (const auto& [id, text] : items) {
        std::string shown;
        EXPECT_TRUE(panel_->commandsMenu()->textOfId(id, &shown));
        EXPECT_EQ(shown, text);
    }
    // Rows by channel: id, title, closed height (the height they are built with).
    const int heights[] = {45, 56, 45, 102, 129};
    const char* titles[] = {"Color", "Specular", "Bump", "Transparency", "Reflectivity"};
    for (int n = 0; n < LumiMaterialPanel::kRowCount; ++n) {
        LumiMaterialChannel* r = panel_->row(n);
        EXPECT_EQ(r->commandId(), 100 + n);
        EXPECT_EQ(r->closedHeight(), heights[n % 5]) << n;
        EXPECT_EQ(r->greyscale(), n % 5 == 2 || n % 5 == 3) << n;
        const std::string title = std::string(titles[n % 5]) + (n < 5 ? "" : " 2");
        EXPECT_EQ(r->channelBox()->text(), title);
        EXPECT_TRUE(r->isHidden());
    }
}

TEST_F(MaterialPanelTest, EachStyleShowsItsRowsBoxAndOptionsButton) {
    panel_->editSwatch(nullptr);
    auto* record = dynamic_cast<LumiMaterialStyle*>(panel_->editorSwatch());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(std::string(record->name()).rfind("New Material.", 0), 0u) << record->name();
    EXPECT_TRUE(panel_->pristine());
    using Titles = std::vector<std::string>;
    const Titles standard = {"Color", "Specular", "Bump", "Transparency", "Reflectivity"};
    struct Case {
        int style;
        int box;
        bool options;
        Titles rows;
    };
    const Case cases[] = {
        {0, 0, false, standard},
        {1, 1, false, {"Color", "Bump", "Transparency", "Reflectivity"}},
        {2, 2, false, standard},
        {3, 6, false, {}},
        {4, 7, false, {}},
        {5, 4, true, standard},
        {6, 5, true, standard},
        {7,
         3,
         true,
         {"Color", "Color 2", "Specular", "Specular 2", "Bump", "Bump 2", "Transparency",
          "Transparency 2", "Reflectivity", "Reflectivity 2"}},
        {42, 0, false, standard},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        record->material()->setMaterialStyle(c.style);
        panel_->rebuild();
        EXPECT_EQ(visibleTitles(), c.rows);
        for (int i = 0; i < LumiMaterialPanel::kStyleBoxCount; ++i)
            EXPECT_EQ(panel_->styleBox(i)->isChecked(), i == c.box) << i;
        EXPECT_EQ(!panel_->optionsButton()->isDisabled(), c.options);
        for (int n = 0; n < LumiMaterialPanel::kRowCount; ++n) {
            const bool shown = std::find(panel_->visibleRows().begin(), panel_->visibleRows().end(),
                                         panel_->row(n)) != panel_->visibleRows().end();
            EXPECT_EQ(!panel_->row(n)->isHidden(), shown) << n;
        }
        if (c.rows.empty()) {
            EXPECT_EQ(panel_->contentHeight(), 110);
        }
    }
}

TEST_F(MaterialPanelTest, ClosedRowsStackTwoApartAndOpenRowsSeven) {
    panel_->editSwatch(nullptr);
    const std::vector<LumiMaterialChannel*>& rows = panel_->visibleRows();
    ASSERT_EQ(rows.size(), 5u);
    for (LumiMaterialChannel* r : rows)
        r->showClosed(false);
    int bottom = panel_->layoutRows(false);
    int y = LumiMaterialPanel::kRowsTop;
    for (LumiMaterialChannel* r : rows) {
        const vlRect b = rectOf(r);
        EXPECT_EQ(b.top(), y);
        EXPECT_EQ(b.left(), 10);
        EXPECT_EQ(b.width(), 343);
        y = b.bottom() + 2;
    }
    EXPECT_EQ(bottom, y);
    EXPECT_EQ(panel_->contentHeight(), y + 5);
    // Opening the second row widens the gaps on both its sides.
    rows[1]->showOpen(false);
    bottom = panel_->layoutRows(false);
    const int gapBefore = rectOf(rows[1]).top() - rectOf(rows[0]).bottom();
    const int gapAfter = rectOf(rows[2]).top() - rectOf(rows[1]).bottom();
    const int gapLater = rectOf(rows[3]).top() - rectOf(rows[2]).bottom();
    EXPECT_EQ(gapBefore, 7);
    EXPECT_EQ(gapAfter, 7);
    EXPECT_EQ(gapLater, 2);
    EXPECT_EQ(panel_->contentHeight(), bottom + 5);
}

// A drag of the Bump slider: one undo level, the amount in hundredths, and the binned swatch's
// file written once, when the button is up again.
TEST_F(MaterialPanelTest, ABumpDragIsOneUndoLevelAndOneFileWrite) {
    LumiMaterialStyle* record = binned("Stone");
    MaterialX& material = *record->material();
    material.bumpChannel(0).appendLayer(nullptr);
    load(record);
    auto* bump = dynamic_cast<LumiMaterialChannelSingleSlider*>(panel_->row(2));
    ASSERT_NE(bump, nullptr);
    vlSlider& slider = *bump->slider();
    ASSERT_FALSE(slider.isDisabled());
    const std::string file = swatchPath(kMaterialSwatches, "Stone");
    const long filesBefore = swatchEditSaver().filesWritten();
    const int levels = undoPosition();

    // Real input through the slider's window, as a user's drag arrives.
    ASSERT_TRUE(slider.handle()) << "the slider has no window of its own";
    const int y = rectOf(&slider).height() / 2;
    const int x0 = slider.valueToPosition(true);
    plat::injectButton(slider.handle(), x0, y, 1, true);
    dispatchQueued();
    for (int step = 1; step <= 6; ++step) {
        plat::injectMouseMove(slider.handle(), x0 + step * 6, y);
        dispatchQueued();
        // Steps of a held press never write the file, nor draw the ball: it is only marked
        // for the preview's next paint.
        panel_->onIdle();
        EXPECT_EQ(swatchEditSaver().filesWritten(), filesBefore) << step;
        EXPECT_TRUE(record->isThumbnailStale()) << step;
    }
    EXPECT_GT(slider.currentValue(), 0.0);
    plat::injectButton(slider.handle(), x0 + 36, y, 1, false);
    dispatchQueued();
    panel_->onIdle();

    EXPECT_EQ(undoPosition(), levels + 1);
    EXPECT_DOUBLE_EQ(material.bumpChannel(0).amount, slider.currentValue() * 0.01);
    EXPECT_FALSE(panel_->pristine());
    EXPECT_EQ(swatchEditSaver().filesWritten(), filesBefore + 1);
    EXPECT_TRUE(std::filesystem::exists(file));
    // The file's picture was drawn once, at the release.
    EXPECT_FALSE(record->isThumbnailStale());
    // Undo takes the material back to before the drag in one step.
    DynArray<SceneMember*> list;
    undoStep(&project(), list);
    auto* restored = dynamic_cast<MaterialX*>(project().findMaterial("Stone"));
    ASSERT_NE(restored, nullptr);
    EXPECT_DOUBLE_EQ(restored->bumpChannel(0).amount, 0.0);
}

// One click in the rows is one undo level, however many of the controls under the pointer announce
// it (a layer's box, its layer and its row each; a blank thumbnail's new layer and then its
// picture), and one Undo gives the material back. A layer's box once took three levels, the
// channel box and a blank thumbnail two, the first Undo giving the material back and the others
// doing nothing. An announcement that came to nothing (an editor cancelled) holds back no later
// edit's level once its input has been handled.
TEST_F(MaterialPanelTest, OneClickInTheRowsIsOneUndoLevel) {
    shaderEditorHooks().chooseOpenFile = [](const char*, const std::string&, std::string&) {
        return EditorResult::cancelled;
    };
    const auto clickOn = [](vlWindow* w) {
        vlEvent e = mouseAt(w, 2, 2);
        w->onMouseDown(e);
        w->onMouseUp(e);
    };
    const struct {
        const char* what;
        vlWindow* (*control)(LumiMaterialPanel&);
        bool (*before)(const MaterialX&);  // the material as the click found it
    } cases[] = {
        {"a layer's on/off box",
         [](LumiMaterialPanel& p) -> vlWindow* { return p.row(0)->blockAt(0)->onOffBox(); },
         [](const MaterialX& m) { return m.colorChannel(0).layerAt(0)->active; }},
        {"the channel box",
         [](LumiMaterialPanel& p) -> vlWindow* { return p.row(0)->channelBox(); },
         [](const MaterialX& m) { return m.colorChannel(0).active(); }},
        {"a blank thumbnail",
         [](LumiMaterialPanel& p) -> vlWindow* { return p.row(2)->channelThumbnail(); },
         [](const MaterialX& m) { return m.bumpChannel(0).layerCount() == 0; }},
        {"the add button", [](LumiMaterialPanel& p) -> vlWindow* { return p.row(0)->addButton(); },
         [](const MaterialX& m) { return m.colorChannel(0).layerCount() == 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = std::string("Clicked ") + c.what;
        LumiMaterialStyle* record = binned(name.c_str());
        record->material()->colorChannel(0).appendLayer(nullptr);
        load(record);
        ASSERT_TRUE(c.before(*record->material()));
        const int levels = undoPosition();
        clickOn(c.control(*panel_));
        panel_->onIdle();
        EXPECT_FALSE(c.before(*record->material())) << "the click changed nothing";
        EXPECT_EQ(undoPosition(), levels + 1);
        DynArray<SceneMember*> list;
        undoStep(&project(), list);
        auto* restored = dynamic_cast<MaterialX*>(project().findMaterial(name.c_str()));
        ASSERT_NE(restored, nullptr);
        EXPECT_TRUE(c.before(*restored)) << "one Undo left the click in place";
    }
    // A change announced alone, its input handled, then a layer's box twice: a level each.
    LumiMaterialStyle* record = binned("Announced");
    record->material()->colorChannel(0).appendLayer(nullptr);
    load(record);
    const int levels = undoPosition();
    panel_->sendCommand(LumiMaterialPanel::kFirstRowId, vlControl::kChangeBegins, kEventOther);
    panel_->onIdle();
    clickOn(panel_->row(0)->blockAt(0)->onOffBox());
    EXPECT_EQ(undoPosition(), levels + 2);
    clickOn(panel_->row(0)->blockAt(0)->onOffBox());
    EXPECT_EQ(undoPosition(), levels + 3);
    EXPECT_TRUE(record->material()->colorChannel(0).layerAt(0)->active);
    shaderEditorHooks() = ShaderEditorHooks{};
}

// A style box reports its click after the button came up: the binned swatch's file is written
// then, once, without waiting for an idle pass.
TEST_F(MaterialPanelTest, AStyleBoxClickWritesTheBinnedSwatchOnce) {
    LumiMaterialStyle* record = binned("Tile");
    load(record);
    const long before = swatchEditSaver().filesWritten();
    panel_->sendCommand(LumiMaterialPanel::kFirstStyleBoxId + 2, vlControl::kChangeBegins,
                        kEventOther);
    panel_->sendCommand(LumiMaterialPanel::kFirstStyleBoxId + 2, 0, kEventOther);
    EXPECT_EQ(record->materialStyle(), 2);
    EXPECT_EQ(swatchEditSaver().filesWritten(), before + 1);
    EXPECT_FALSE(swatchEditSaver().pressHeld());
    EXPECT_TRUE(std::filesystem::exists(swatchPath(kMaterialSwatches, "Tile")));
}

// Cartoon shading lives in the objects' drawings: leaving it, or entering Cartoon or Fresnel,
// brings the objects that wear the material up to date; other style changes leave them alone.
TEST_F(MaterialPanelTest, StylesThatChangeTheDrawingsUpdateTheObjectsWearingTheMaterial) {
    LumiMaterialStyle* record = binned("Paint");
    load(record);
    auto* worn = new ObjectP(&project(), "Worn");
    worn->setMaterialByName(0, "Paint", true);
    auto* other = new ObjectP(&project(), "Other");
    struct Case {
        int box;  // style box index
        bool updated;
    };
    // Standard to Wireframe, to Cartoon, to Standard, to Fresnel, to Absolute.
    const Case cases[] = {{4, false}, {2, true}, {0, true}, {3, true}, {1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        worn->clearChangeBits(~0u);
        other->clearChangeBits(~0u);
        panel_->sendCommand(LumiMaterialPanel::kFirstStyleBoxId + c.box, 0, kEventOther);
        EXPECT_EQ(worn->hasChangeBits(1), c.updated);
        EXPECT_FALSE(other->hasChangeBits(1));
    }
}

TEST_F(MaterialPanelTest, RefractionTitlesFollowTheIndex) {
    LumiMaterialChannelTransparency row(vlRect(0, 0, 343, 102), parent_.get(), 103, 102, true);
    vlMenu& menu = *row.refractionMenu();
    const std::pair<double, const char*> cases[] = {
        {1.0, "No Refraction"},  {1.0002, "Custom (1.00)"}, {1.31, "Ice"},
        {1.333, "Water"},        {1.33, "Custom (1.33)"},   {1.4, "Plastic"},
        {1.52, "Glass"},         {1.55, "Amber"},           {2.417, "Diamond"},
        {2.42, "Custom (2.42)"}, {1.7, "Custom (1.70)"},    {1.33305, "Water"},
    };
    for (const auto& [index, title] : cases) {
        showRefraction(menu, index);
        EXPECT_EQ(menu.shownText(), title) << index;
    }
}

// The transparency row's menu through the panel: presets store their index, Custom asks for one
// above zero, and the menu shows the stored index's title.
TEST_F(MaterialPanelTest, RefractionChoicesReachTheMaterial) {
    LumiMaterialStyle* record = binned("Glassy");
    load(record);
    auto* row = dynamic_cast<LumiMaterialChannelTransparency*>(panel_->row(3));
    ASSERT_NE(row, nullptr);
    MaterialChannelTransparency& channel = record->material()->transparencyChannel(0);
    auto choose = [&](int32_t item) {
        row->contents()->sendCommand(LumiMaterialChannelTransparency::kRefractionMenuId, item,
                                     kEventOther);
    };
    std::string waterItem;
    row->refractionMenu()->textOfId(3, &waterItem);
    EXPECT_EQ(waterItem, "Water (1.33)");
    choose(3);
    EXPECT_DOUBLE_EQ(channel.refraction, 1.333);
    EXPECT_EQ(row->refractionMenu()->shownText(), "Water");

    prompt_.answers = {1.7};
    choose(LumiMaterialChannelTransparency::kCustomRefractionId);
    EXPECT_DOUBLE_EQ(channel.refraction, 1.7);
    EXPECT_EQ(row->refractionMenu()->shownText(), "Custom (1.70)");

    alerts().clear();
    prompt_.answers = {0.0};  // then the prompt is cancelled
    choose(LumiMaterialChannelTransparency::kCustomRefractionId);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0], "Refraction indices should be larger than zero.\r\rPlease try again.");
    EXPECT_DOUBLE_EQ(channel.refraction, 1.7);
    EXPECT_EQ(row->refractionMenu()->shownText(), "Custom (1.70)");
}

TEST_F(MaterialPanelTest, NothingSelectedDisablesTheBlockItems) {
    panel_->editSwatch(nullptr);
    panel_->deselectAllBlocks();
    panel_->updateMenuItems();
    EXPECT_EQ(panel_->selectionKind(), LumiMaterialPanel::kNothingSelected);
    for (int32_t id = 1; id <= 7; ++id)
        EXPECT_EQ(panel_->commandsMenu()->isItemEnabled(id), id <= 3) << id;
    EXPECT_FALSE(panel_->deleteSelection());
    EXPECT_FALSE(panel_->cut());
    EXPECT_FALSE(panel_->copy());
    EXPECT_FALSE(panel_->pasteSelection());
}

// The shader clipboard: a selected block is copied, the items follow the selection and the
// scrap, a paste onto another block is one undo level and writes the material, duplicating
// leaves the scrap holding the block, and Delete removes the selected block.
TEST_F(MaterialPanelTest, ShaderBlocksCopyPasteDuplicateAndDelete) {
    ff_test::ScopedObjectScrap own;
    ObjectScrap& scrap = own.scrap();
    LumiMaterialStyle* record = binned("Marble");
    MaterialX& material = *record->material();
    material.colorChannel(0).appendLayer(nullptr).blendingAmount = 0.25;
    material.colorChannel(0).appendLayer(nullptr).blendingAmount = 0.75;
    load(record);
    LumiMaterialChannel& colour = *panel_->row(0);
    ASSERT_EQ(colour.blockCount(), 2);
    auto enabled = [this] {
        std::vector<bool> items;
        for (int32_t id = 4; id <= 7; ++id)
            items.push_back(panel_->commandsMenu()->isItemEnabled(id));
        return items;
    };

    // The first block selected, the scrap empty: delete, duplicate and copy.
    colour.blockAt(0)->selectThumbnail();
    EXPECT_EQ(panel_->selectionKind(), LumiMaterialPanel::kBlockSelected);
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true, false}));
    ASSERT_TRUE(panel_->copy());
    ASSERT_NE(scrap.shaderBlock(), nullptr);
    panel_->updateMenuItems();
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true, true}));
    EXPECT_TRUE(panel_->cut());  // nothing is cut: a beep

    // Pasted onto the second block: one level, and the material's layer takes the copy; the
    // pasted block stays selected.
    colour.blockAt(1)->selectThumbnail();
    const int levels = undoPosition();
    ASSERT_TRUE(panel_->pasteSelection());
    EXPECT_EQ(undoPosition(), levels + 1);
    ASSERT_EQ(material.colorChannel(0).layerCount(), 2);
    EXPECT_DOUBLE_EQ(material.colorChannel(0).layerAt(1)->blendingAmount, 0.25);
    int selected = -1;
    EXPECT_NE(colour.selectedBlock(&selected), nullptr);
    EXPECT_EQ(selected, 1);

    // Duplicated: a third block after the selected one, a copy of it, and the selected block; the
    // scrap keeps the block.
    panel_->deselectAllBlocks();
    colour.blockAt(0)->selectThumbnail();
    ASSERT_TRUE(panel_->duplicateSelectedBlock());
    EXPECT_EQ(material.colorChannel(0).layerCount(), 3);
    ASSERT_NE(scrap.shaderBlock(), nullptr);
    EXPECT_DOUBLE_EQ(scrap.shaderBlock()->blendingAmount, 0.25);
    ASSERT_NE(colour.selectedBlock(&selected), nullptr);
    EXPECT_EQ(selected, 1) << "the duplicate is not the selected block";
    EXPECT_EQ(panel_->selectionKind(), LumiMaterialPanel::kBlockSelected);

    // The channel thumbnail selected and a single block in the scrap: nothing to paste.
    panel_->deselectAllBlocks();
    colour.channelThumbnail()->setHighlighted(true, false);
    panel_->updateMenuItems();
    EXPECT_EQ(panel_->selectionKind(), LumiMaterialPanel::kChannelSelected);
    EXPECT_EQ(enabled(), (std::vector<bool>{false, false, true, false}));

    // Delete with a block selected removes it from the row and the material.
    panel_->deselectAllBlocks();
    colour.blockAt(2)->selectThumbnail();
    EXPECT_TRUE(panel_->deleteSelection());
    EXPECT_EQ(colour.blockCount(), 2);
    EXPECT_EQ(material.colorChannel(0).layerCount(), 2);
}

// The options button opens the style's window (title and size by style) after one undo level;
// styles without options and a program without the windows change nothing.
TEST_F(MaterialPanelTest, TheOptionsAndTextureButtonsOpenTheirWindows) {
    struct Windows : LumiMaterialPanelDialogs {
        void openStyleOptions(MaterialX& material, const char* title, int width,
                              int height) override {
            opened.push_back(std::string(title) + " " + std::to_string(width) + "x" +
                             std::to_string(height));
            material.setLineWidth(3.0);
        }
        bool openPreviewTexture(MaterialX&) override {
            opened.push_back("Preview Texture");
            return confirm;
        }
        std::vector<std::string> opened;
        bool confirm = true;
    } windows;
    LumiMaterialStyle* record = binned("Wire");
    load(record);
    MaterialX& material = *record->material();
    const std::pair<int, const char*> cases[] = {
        {0, nullptr},
        {5, "Wireframe Options 163x115"},
        {6, "Hidden Line Options 293x115"},
        {7, "Fresnel Options 163x115"},
        {3, nullptr},
    };
    setMaterialPanelDialogs(&windows);
    for (const auto& [style, opened] : cases) {
        SCOPED_TRACE(style);
        material.setMaterialStyle(style);
        windows.opened.clear();
        const int levels = undoPosition();
        panel_->sendCommand(LumiMaterialPanel::kOptionsButtonId, 0, kEventOther);
        if (opened == nullptr) {
            EXPECT_TRUE(windows.opened.empty());
            EXPECT_EQ(undoPosition(), levels);
        } else {
            EXPECT_EQ(windows.opened, std::vector<std::string>{opened});
            EXPECT_EQ(undoPosition(), levels + 1);
        }
    }
    windows.opened.clear();
    const int levels = undoPosition();
    panel_->sendCommand(LumiMaterialPanel::kTextureSizeButtonId, 0, kEventOther);
    EXPECT_EQ(windows.opened, std::vector<std::string>{"Preview Texture"});
    EXPECT_EQ(undoPosition(), levels + 1);
    setMaterialPanelDialogs(nullptr);
    material.setMaterialStyle(5);
    panel_->sendCommand(LumiMaterialPanel::kOptionsButtonId, 0, kEventOther);
    panel_->sendCommand(LumiMaterialPanel::kTextureSizeButtonId, 0, kEventOther);
    EXPECT_EQ(undoPosition(), levels + 1);
}

// A new material replacing an untouched one asks nothing and drops the old record; the menu's
// "Save Material To Bin" places a loose record in the bin and writes its file.
TEST_F(MaterialPanelTest, NewMaterialsAndSavingToTheBin) {
    int questions = 0;
    answerSwatchQuestions([&](const char*, const char*, const char*, const char*) {
        ++questions;
        return 2;
    });
    panel_->editSwatch(nullptr);
    LumiStyle* first = panel_->editorSwatch();
    const std::string firstName = first->name();
    panel_->runMenuItem(LumiMaterialPanel::kNewMaterial);
    EXPECT_EQ(questions, 0);
    EXPECT_NE(panel_->editorSwatch(), nullptr);
    EXPECT_NE(std::string(panel_->editorSwatch()->name()), firstName);
    EXPECT_EQ(materials().list().findName(firstName.c_str()), nullptr);
    EXPECT_EQ(materials().editorRecord, panel_->editorSwatch());

    LumiStyle* loose = panel_->editorSwatch();
    EXPECT_FALSE(loose->inBin());
    panel_->runMenuItem(LumiMaterialPanel::kSaveMaterialToBin);
    EXPECT_TRUE(loose->inBin());
    EXPECT_TRUE(std::filesystem::exists(swatchPath(kMaterialSwatches, loose->name())));
    // Already in the bin: it keeps its cell.
    const int row = loose->row(), column = loose->column();
    panel_->runMenuItem(LumiMaterialPanel::kSaveMaterialToBin);
    EXPECT_EQ(loose->row(), row);
    EXPECT_EQ(loose->column(), column);

    // "Duplicate Material": a loose copy with a material of its own becomes the editor's.
    auto* source = dynamic_cast<LumiMaterialStyle*>(loose);
    source->material()->bumpChannel(0).amount = 0.5;
    panel_->runMenuItem(LumiMaterialPanel::kDuplicateMaterial);
    LumiStyle* copy = panel_->editorSwatch();
    ASSERT_NE(copy, loose);
    EXPECT_FALSE(copy->inBin());
    auto* copied = dynamic_cast<MaterialX*>(copy->member());
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, source->material());
    EXPECT_DOUBLE_EQ(copied->bumpChannel(0).amount, 0.5);
    EXPECT_EQ(copied->alwaysMark(), 1);
    EXPECT_TRUE(loose->inBin());
}

// Replacing a loose editor material: an untouched one goes silently, an edited one is offered
// for keeping ("No" removes its record, "Yes" puts it in the bin with its file).
TEST_F(MaterialPanelTest, AnEditedLooseMaterialIsOfferedForKeeping) {
    std::vector<std::string> asked;
    int answer = 2;
    answerSwatchQuestions([&](const char* text, const char*, const char*, const char*) {
        asked.emplace_back(text);
        return answer;
    });
    // A panel just made takes the swatch it is given.
    LumiMaterialStyle* stone = binned("Stone");
    panel_->editSwatch(stone);
    EXPECT_EQ(panel_->editorSwatch(), stone);

    for (const int choice : {2, 1}) {
        SCOPED_TRACE(choice);
        answer = choice;
        asked.clear();
        panel_->editSwatch(nullptr);
        LumiStyle* loose = panel_->editorSwatch();
        const std::string name = loose->name();
        EXPECT_TRUE(panel_->pristine());
        // A click on the Absolute Color box (its two reports): one edit, one undo level.
        const int levels = undoPosition();
        panel_->sendCommand(LumiMaterialPanel::kFirstStyleBoxId + 1, vlControl::kChangeBegins,
                            kEventOther);
        panel_->sendCommand(LumiMaterialPanel::kFirstStyleBoxId + 1, 0, kEventOther);
        EXPECT_EQ(dynamic_cast<LumiMaterialStyle*>(loose)->materialStyle(), 1);
        EXPECT_EQ(undoPosition(), levels + 1);
        EXPECT_FALSE(panel_->pristine());
        panel_->editSwatch(stone);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], "\rDo you want to save the material (" + name +
                                ") in the editor? If not it will be permanently removed.");
        EXPECT_EQ(panel_->editorSwatch(), stone);
        LumiStyle* listed = materials().list().findName(name.c_str());
        if (choice == 2) {
            EXPECT_EQ(listed, nullptr);
        } else {
            ASSERT_NE(listed, nullptr);
            EXPECT_TRUE(listed->inBin());
            EXPECT_TRUE(std::filesystem::exists(swatchPath(kMaterialSwatches, name)));
        }
    }
    // An untouched new material is replaced without a question.
    asked.clear();
    panel_->editSwatch(nullptr);
    panel_->editSwatch(stone);
    EXPECT_TRUE(asked.empty());
}

// After a project is opened the editor holds a new material copied from "defaultMtl".
TEST_F(MaterialPanelTest, AProjectStartsTheEditorWithACopyOfTheDefaultMaterial) {
    auto* standard = dynamic_cast<MaterialX*>(project().findMaterial("defaultMtl"));
    ASSERT_NE(standard, nullptr);
    standard->bumpChannel(0).amount = 0.25;
    panel_->refreshFromScene();
    MaterialX* made = panel_->editorMaterial();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, standard);
    EXPECT_EQ(std::string(made->name()).rfind("New Material.", 0), 0u) << made->name();
    EXPECT_DOUBLE_EQ(made->bumpChannel(0).amount, 0.25);
    EXPECT_EQ(made->alwaysMark(), 1);
    EXPECT_FALSE(panel_->editorSwatch()->inBin());
    EXPECT_EQ(panel_->nameField()->getText(), made->name());

    // The project closing: the loose record goes with it (its material stays in the scene until
    // the scene goes); a binned record stays in the bin.
    const std::string name = made->name();
    panel_->run(PanelStep::dropEdited, 0);
    EXPECT_EQ(panel_->editorSwatch(), nullptr);
    EXPECT_EQ(materials().editorRecord, nullptr);
    EXPECT_EQ(materials().list().findName(name.c_str()), nullptr);
    EXPECT_NE(project().findMaterial(name.c_str()), nullptr);
    LumiMaterialStyle* kept = binned("Kept");
    load(kept);
    panel_->run(PanelStep::dropEdited, 0);
    EXPECT_EQ(materials().list().findName("Kept"), kept);
}

// Renaming a binned swatch moves its file; a file already standing under the new name is never
// replaced, and the record keeps its old name then.
TEST_F(MaterialPanelTest, RenamingMovesTheSwatchFileWithoutReplacingAnother) {
    LumiMaterialStyle* record = binned("Brass");
    ASSERT_EQ(materials().writeSwatchIndex(record, false), 0);
    const std::string oldFile = swatchPath(kMaterialSwatches, "Brass");
    ASSERT_TRUE(std::filesystem::exists(oldFile));
    load(record);

    // An empty or unchanged name changes nothing.
    for (const char* typed : {"", "Brass"}) {
        panel_->nameField()->setText(typed);
        panel_->sendCommand(LumiMaterialPanel::kNameFieldId, 0, kEventOther);
        EXPECT_STREQ(record->name(), "Brass");
        EXPECT_TRUE(std::filesystem::exists(oldFile));
    }
    panel_->nameField()->setText("Bronze");
    panel_->sendCommand(LumiMaterialPanel::kNameFieldId, 0, kEventOther);
    EXPECT_STREQ(record->name(), "Bronze");
    EXPECT_FALSE(std::filesystem::exists(oldFile));
    EXPECT_TRUE(std::filesystem::exists(swatchPath(kMaterialSwatches, "Bronze")));

    // A file that appears under the new name after the name was checked (another program
    // writing into the folder): it stays, and so does the record's name.
    class LateFileServices : public ProjectSceneServices {
      public:
        bool swatchExists(int, const char*) override { return false; }
    } lateFile;
    DefaultSceneServices* kept = &defaultSceneServices();
    setDefaultSceneServices(&lateFile);
    const std::string other = swatchPath(kMaterialSwatches, "Copper");
    put(other, "not ours\n");
    const int levels = undoPosition();
    panel_->nameField()->setText("Copper");
    panel_->sendCommand(LumiMaterialPanel::kNameFieldId, 0, kEventOther);
    setDefaultSceneServices(kept);
    EXPECT_EQ(undoPosition(), levels);
    EXPECT_STREQ(record->name(), "Bronze");
    EXPECT_EQ(get(other), "not ours\n");
    EXPECT_TRUE(std::filesystem::exists(swatchPath(kMaterialSwatches, "Bronze")));
    EXPECT_EQ(panel_->nameField()->getText(), "Bronze");
}

// --- UI state ---

TEST_F(MaterialPanelTest, TheRecordKeepsTheMaterialAndOpenRowsOfAProjectOnly) {
    LumiMaterialStyle* record = binned("Chalk");
    load(record);
    panel_->row(2)->showOpen(false);
    panel_->row(7)->showOpen(false);
    LumiMaterialPanelUIState state;
    panel_->saveUIState(state);

    manager_->writingPrefs = true;
    EXPECT_EQ(text_command_stream::linesOf(state), "");
    manager_->writingPrefs = false;
    const std::string lines = text_command_stream::linesOf(state);
    std::string expected = "CurrentMaterial \"Chalk\"\n";
    for (int i = 0; i < 10; ++i)
        expected += "ChannelOpen " + std::to_string(i) + (i == 2 || i == 7 ? " 1\n" : " 0\n");
    EXPECT_EQ(lines, expected);

    // Read back, the record writes the same bytes, and applied it shows the same editor.
    LumiMaterialPanelUIState read;
    ASSERT_EQ(text_command_stream::readInto(read, lines), 0);
    EXPECT_EQ(text_command_stream::linesOf(read), lines);
    panel_->editSwatch(nullptr);
    panel_->row(2)->showClosed(false);
    panel_->applyUIState(read);
    EXPECT_EQ(panel_->editorSwatch(), record);
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(panel_->row(n)->isOpen(), n == 2 || n == 7) << n;

    // A shorter list leaves the rows beyond it as they are (a row whose channel has layers
    // keeps its pane when it is loaded again; one without has nothing to show open).
    record->material()->bumpChannel(0).appendLayer(nullptr);
    LumiMaterialPanelUIState shorter;
    ASSERT_EQ(text_command_stream::readInto(shorter,
                                            "CurrentMaterial \"Chalk\"\n"
                                            "ChannelOpen 0 1\nChannelOpen 1 1\n"),
              0);
    panel_->applyUIState(shorter);
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(panel_->row(n)->isOpen(), n <= 2 || n == 7) << n;
}

// The frame manager's block as the preference file and a project carry it, with the program's
// own maker of panel 6: the preferences get an empty record, a project the material and all ten
// rows, and a project's block read back and applied writes the same bytes again.
TEST_F(MaterialPanelTest, PreferencesCarryNoMaterialAndAProjectsBlockComesBackByteForByte) {
    const PanelMaker* program = panelMakers().maker(kMaterialEditorPanel);
    ASSERT_NE(program, nullptr) << "the start-up unit registers no maker of panel 6";
    PanelMakers makers;
    makers.registerMaker(kMaterialEditorPanel, *program);
    int32_t width = 1280, height = 1024;
    auto frames = [&] {
        auto fm = std::make_unique<LumiFrameManager>(
            makers, frame_manager_fakes::testEnvironment(&width, &height));
        fm->createPanels(false, false);
        return fm;
    };
    auto fm = frames();
    auto* editor = dynamic_cast<LumiMaterialPanel*>(fm->panel(kMaterialEditorPanel));
    ASSERT_NE(editor, nullptr);
    LumiMaterialStyle* record = binned("Slate");
    editor->editSwatch(nullptr);
    editor->editSwatch(record);
    ASSERT_EQ(editor->editorSwatch(), record);
    editor->row(0)->showOpen(false);
    editor->row(3)->showOpen(false);

    manager_->writingPrefs = true;
    const std::string prefs = text_command_stream::blockText(*fm);
    manager_->writingPrefs = false;
    EXPECT_NE(prefs.find(" begin LumiMaterialPanelUIState\n end LumiMaterialPanelUIState\n"),
              std::string::npos)
        << prefs;
    EXPECT_EQ(prefs.find("CurrentMaterial"), std::string::npos);
    EXPECT_EQ(prefs.find("ChannelOpen"), std::string::npos);

    const std::string project = text_command_stream::blockText(*fm);
    std::string lines = "  CurrentMaterial \"Slate\"\n";
    for (int i = 0; i < 10; ++i)
        lines += "  ChannelOpen " + std::to_string(i) + (i == 0 || i == 3 ? " 1\n" : " 0\n");
    EXPECT_NE(project.find(" begin LumiMaterialPanelUIState\n" + lines +
                           " end LumiMaterialPanelUIState\n"),
              std::string::npos)
        << project;

    // Another frame manager reads the block, its editor takes the record, and writes it again.
    editor->editSwatch(nullptr);
    auto again = frames();
    text_command_stream::TextIO io(project);
    std::string token;
    ASSERT_EQ(io.readTokenText(token), 0);
    ASSERT_EQ(io.readTokenText(token), 0);
    ASSERT_EQ(io.loadObject(again.get()), 0) << commandErrorText;
    again->endBlockRead();
    again->applyUIStates();
    auto* reopened = dynamic_cast<LumiMaterialPanel*>(again->panel(kMaterialEditorPanel));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->editorSwatch(), record);
    EXPECT_EQ(text_command_stream::blockText(*again), project);
}

// Opening a project runs the panels' refresh, applies the records read with the file, and
// refreshes the panels once more: the editor ends on the project's current material, so a project
// opened and saved unedited names the same material. Loose and binned alike, the material the
// record brought back stays, untouched and still written with the scene.
TEST_F(MaterialPanelTest, OpeningAProjectKeepsItsCurrentMaterialThroughEveryRefresh) {
    const PanelMaker* program = panelMakers().maker(kMaterialEditorPanel);
    ASSERT_NE(program, nullptr) << "the start-up unit registers no maker of panel 6";
    PanelMakers makers;
    makers.registerMaker(kMaterialEditorPanel, *program);
    int32_t width = 1280, height = 1024;
    auto* standard = dynamic_cast<MaterialX*>(project().findMaterial("defaultMtl"));
    ASSERT_NE(standard, nullptr);
    // "New Material.1" as the program saves a project whose editor material was never edited.
    MaterialX::cloneNamed(&project(), "New Material.1", *standard);
    binned("Slate");
    for (const char* current : {"New Material.1", "Slate"}) {
        SCOPED_TRACE(current);
        std::string block =
            " begin LumiMaterialPanelUIState\n  CurrentMaterial \"" + std::string(current) + "\"\n";
        for (int i = 0; i < 10; ++i)
            block += "  ChannelOpen " + std::to_string(i) + " 0\n";
        block += " end LumiMaterialPanelUIState\n";
        auto fm = std::make_unique<LumiFrameManager>(
            makers, frame_manager_fakes::testEnvironment(&width, &height));
        fm->createPanels(false, false);
        auto* editor = dynamic_cast<LumiMaterialPanel*>(fm->panel(kMaterialEditorPanel));
        ASSERT_NE(editor, nullptr);
        const std::string written = text_command_stream::blockText(*fm);
        const size_t at = written.find(" begin LumiMaterialPanelUIState\n");
        const size_t end = written.find(" end LumiMaterialPanelUIState\n");
        ASSERT_NE(at, std::string::npos) << written;
        ASSERT_NE(end, std::string::npos) << written;
        const std::string file =
            written.substr(0, at) + block +
            written.substr(end + std::string(" end LumiMaterialPanelUIState\n").size());
        editor->run(PanelStep::dropEdited, 0);

        // As the file is read, then as the project's opening refreshes and applies.
        text_command_stream::TextIO io(file);
        std::string token;
        ASSERT_EQ(io.readTokenText(token), 0);
        ASSERT_EQ(io.readTokenText(token), 0);
        ASSERT_EQ(io.loadObject(fm.get()), 0) << commandErrorText;
        fm->endBlockRead();
        fm->refreshPanels(false);
        fm->applyUIStates();
        fm->refreshPanels(false);

        ASSERT_NE(editor->editorMaterial(), nullptr);
        EXPECT_STREQ(editor->editorMaterial()->name(), current);
        EXPECT_EQ(editor->editorMaterial(), project().findMaterial(current));
        EXPECT_EQ(editor->editorMaterial()->alwaysMark(), 1);
        EXPECT_EQ(editor->nameField()->getText(), current);
        EXPECT_EQ(text_command_stream::blockText(*fm), file);
        editor->run(PanelStep::dropEdited, 0);
    }
}

TEST_F(MaterialPanelTest, ChannelOpenLinesOutsideTheRowsAreSkipped) {
    struct Case {
        const char* lines;
        std::vector<bool> open;
        bool warned;
    };
    const Case cases[] = {
        {"ChannelOpen 0 1\nChannelOpen 1 0\n", {true, false}, false},
        {"ChannelOpen 3 1\n", {false, false, false, true}, false},
        {"ChannelOpen 5 1\nChannelOpen 1 1\n", {false, true}, false},
        {"ChannelOpen 10 1\n", {}, true},
        {"ChannelOpen -1 1\n", {}, true},
        {"ChannelOpen 2000000000 1\nChannelOpen 9 1\n",
         {false, false, false, false, false, false, false, false, false, true},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        LumiMaterialPanelUIState state;
        text_command_stream::TextIO io(std::string(c.lines) + "end LumiMaterialPanelUIState\n");
        ASSERT_EQ(io.loadObject(&state), 0);
        EXPECT_EQ(state.channelOpen, c.open);
        EXPECT_EQ(!io.firstWarning().empty(), c.warned) << io.firstWarning();
    }
    LumiMaterialPanelUIState wrongEnd;
    EXPECT_NE(text_command_stream::readInto(wrongEnd, "", "SomethingElse"), 0);
}

TEST_F(MaterialPanelTest, AnUnknownMaterialNameGivesANewMaterial) {
    LumiMaterialPanelUIState state;
    ASSERT_EQ(text_command_stream::readInto(state, "CurrentMaterial \"Nowhere\"\n"), 0);
    EXPECT_EQ(state.currentMaterial, "Nowhere");
    panel_->applyUIState(state);
    ASSERT_NE(panel_->editorSwatch(), nullptr);
    EXPECT_EQ(std::string(panel_->editorSwatch()->name()).rfind("New Material.", 0), 0u);

    // A material that exists but that nothing uses is kept with the scene once named.
    auto* unused = new MaterialX(&project(), "Unused");
    unused->setAlwaysMark(0);
    LumiMaterialPanelUIState named;
    ASSERT_EQ(text_command_stream::readInto(named, "CurrentMaterial \"Unused\"\n"), 0);
    EXPECT_EQ(unused->alwaysMark(), 1);
}

// The program's one clipboard, made at start-up, is there for every test of the process: the tests
// before this one that copied through a clipboard of their own gave the program's back.
TEST_F(MaterialPanelTest, TheProgramsClipboardOutlivesTheTestsThatBorrowIt) {
    ObjectScrap* program = objectScrap();
    ASSERT_NE(program, nullptr) << "an earlier test of this process took the clipboard away";
    {
        ff_test::ScopedObjectScrap own;
        EXPECT_EQ(own.previous(), program);
        EXPECT_EQ(objectScrap(), &own.scrap());
    }
    EXPECT_EQ(objectScrap(), program);
}

}  // namespace lumi_material_panel_test
