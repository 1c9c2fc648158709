/*
 * Gives each test a fresh default scene and a panel over it, and lets the test act on the panel
 * through the reports its controls make. The object manager's scene source hands out the test's
 * scene, so it is installed before the panel is built and cleared only after the panel is gone. A
 * test first calls select(), which refreshes the panel; report(), drag() and type() then look up
 * controls by id in the panel as it stands. The undo helpers work on the same scene.
 */
#pragma once

// The Object Controls panel on a scene of its own, without a window system, and the ways a user's
// input reaches it: a control's report, a slider drag, text typed into a field.

#include "app/panels/lumi_object_controls_panel.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "anim/anim_track.h"
#include "core/alert_message.h"
#include "core/box3.h"
#include "core/file_path.h"
#include "core/folders.h"
#include "core/vector3.h"
#include "exchange/lumi_object_manager.h"
#include "objects/object_p.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/primitive_settings.h"
#include "objects/profile_t.h"
#include "project/project_undo.h"
#include "scene/default_scene.h"
#include "scene/node_transform.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "sim/flag_cap_names.h"
#include "tests/exchange/character_text.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"
#include "text/character_objects.h"
#include "text/text_block.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_cap_ed.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/controls/vl_twirly_pane.h"
#include "toolkit/vl_alert.h"

namespace object_panel_fixture {

class ObjectPanelTest : public ff_test::TempHomeTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ff_test::TempHomeTest::SetUp());
        started_program::start();
        ff_test::alerts().clear();
        setAlertMessageHandler(ff_test::recordAlert);
        scene_.reset(buildDefaultScene("Untitled", true));
        setUndoDepth(scene_.get(), 20);
        // The lambda reads scene_ at each call and holds this, so TearDown has to clear it before
        // the fixture is destroyed.
        objectManager()->setSceneSource([this] { return scene_.get(); });
        // Set on the class, not on one panel, so a test that unlocks it would otherwise pass that
        // on to the next.
        LumiObjectPanel::setScaleLocked(true);
        // Each test has a home of its own: its cap folders are read afresh.
        forgetFlagCapNames();
        panel_ = std::make_unique<LumiObjectPanel>(vlRect(0, 0, 336, 520), nullptr);
    }
    void TearDown() override {
        setModalDialogHook(nullptr);
        // The panel goes while the scene and its source still stand; scene_ itself is freed later,
        // with the fixture's members.
        panel_.reset();
        objectManager()->setSceneSource(nullptr);
        objectManager()->resetSelectionCache();
        setAlertMessageHandler(nullptr);
        ff_test::TempHomeTest::TearDown();
    }

    // Replaces the selection. The refresh comes after the last member, so the panel sees the
    // finished selection; an empty list leaves nothing selected.
    void select(const std::vector<SceneMember*>& members) {
        scene_->clearSelection(true);
        for (SceneMember* member : members)
            scene_->addToSelection(member, true, true, false);
        panel_->refresh(0);
    }
    std::vector<ObjectX*> characters(const std::u16string& text) {
        TextBlock* block = text_scene::makeCharacterText(*scene_, text);
        std::vector<ObjectX*> out;
        collectCharObjects(*block, out);
        return out;
    }
    int undoPosition() {
        int position = 0;
        int redo = 0;
        undoState(scene_.get(), position, redo);
        return position;
    }
    void undo() {
        DynArray<SceneMember*> list;
        undoStep(scene_.get(), list);
    }
    // A control's report as its parents pass it up to the panel.
    void report(int32_t id, int32_t value) {
        auto* control = dynamic_cast<vlControl*>(panel_->findControl(id));
        ASSERT_NE(control, nullptr) << id;
        // A cap editor's reports start at its inner field, so the value is sent from there.
        if (auto* capEd = dynamic_cast<vlCapEd*>(control))
            capEd->field()->notifyParent(value, kEventOther);
        else
            control->notifyParent(value, kEventOther);
    }
    // A slider pressed, moved through the values and released.
    void drag(int32_t id, const std::vector<double>& values) {
        auto* slider = dynamic_cast<vlSlider*>(panel_->findControl(id));
        ASSERT_NE(slider, nullptr) << id;
        report(id, vlControl::kChangeBegins);
        for (double v : values) {
            slider->setCurrentValue(v);
            report(id, 1);
        }
        report(id, 0);
    }
    // Text typed into a field and committed: begin-edit, 1 and 0.
    void type(int32_t id, const char* text) {
        vlWindow* found = panel_->findControl(id);
        vlEditField* field = dynamic_cast<vlEditField*>(found);
        // A cap editor is not itself the edit field, so its inner field takes the text. An unknown
        // id leaves field null and stops at the assertion.
        if (auto* capEd = dynamic_cast<vlCapEd*>(found)) field = capEd->field();
        ASSERT_NE(field, nullptr) << id;
        field->setText(text);
        for (int32_t value : {vlControl::kChangeBegins, 1, 0})
            field->notifyParent(value, kEventOther);
    }
    std::string fieldText(int32_t id) {
        vlWindow* found = panel_->findControl(id);
        if (auto* capEd = dynamic_cast<vlCapEd*>(found)) return capEd->field()->getText();
        auto* field = dynamic_cast<vlEditField*>(found);
        return field != nullptr ? field->getText() : "<none>";
    }
    std::vector<std::string> shownPaneTitles() {
        std::vector<std::string> out;
        // No pane list gives an empty result, just as an empty list does.
        if (panel_->currentPanes() == nullptr) return out;
        for (const auto& pane : *panel_->currentPanes())
            out.push_back(pane->title()->name());
        return out;
    }

    std::unique_ptr<SceneX> scene_;
    std::unique_ptr<LumiObjectPanel> panel_;
};

// A panel-level command from the menus, as the frame sends it.
inline void command(LumiObjectPanel& panel, int32_t id, int32_t value) {
    vlEvent event;
    event.id = id;
    event.value = value;
    panel.onCommand(event);
}

}  // namespace object_panel_fixture
