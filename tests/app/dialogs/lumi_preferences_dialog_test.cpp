// "User Preferences" without a display, on a real scene manager and a preferences record: what it
// shows at opening, what each control writes back and when, the limits of its fields, the
// tooltip notice and the restore of the user preferences in a temporary home.

#include "app/dialogs/lumi_preferences_dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/folders.h"
#include "core/global_settings.h"
#include "materials/material_settings.h"
#include "project/libraries/style_managers.h"
#include "project/lumi_scene_manager.h"
#include "project/project_prefs.h"
#include "project/version_signature.h"
#include "render/gl/glsl_program.h"
#include "render/gl/material_textures.h"
#include "render/output/scene_renderer.h"
#include "scene/camera.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "scene/undo_history.h"
#include "tests/support/factory_files.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_tooltip.h"

namespace lumi_preferences_dialog_test {

using D = LumiPrefsDialog;
using ff_test::alerts;
using ff_test::recordAlert;

std::string xywh(const vlWindow* w) {
    if (w == nullptr) return "none";
    vlRect r;
    w->bounds(&r);
    return std::to_string(r.left()) + "," + std::to_string(r.top()) + "," +
           std::to_string(r.width()) + "," + std::to_string(r.height());
}

// A press and release of the left button inside the control, as a user's click.
void click(vlControl* control) {
    ASSERT_NE(control, nullptr);
    vlEvent down;
    down.window = control;
    down.point = vlPoint(5, 5);
    control->onMouseDown(down);
    vlEvent up = down;
    control->onMouseUp(up);
}

// Text typed into a field and entered.
void type(D& dialog, int32_t id, const char* text) {
    dialog.field(id)->setText(text);
    dialog.field(id)->commit();
}

// An item chosen from a menu: selected, then reported to the dialog as the menu reports it.
void choose(D& dialog, int32_t menuId, int32_t itemId) {
    dialog.menu(menuId)->applyChoice(itemId);
    dialog.sendCommand(menuId, itemId, kEventOther);
}

std::string shown(const vlMenu* menu) {
    return menu->shownText();
}

class PrefsDialogTest : public ff_test::TempHomeTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempHomeTest::SetUp());
        started_program::start();
        manager_.setScene(buildDefaultScene("Untitled", true));
        manager_.fixUpProjectScene();
        setSceneManager(&manager_);
        alerts().clear();
        setAlertMessageHandler(recordAlert);
        savedGL_ = glslSettings();
        savedStyle_ = ReflectivityBlendingStyle;
        // The tooltip switch is the process's: a test that clicks it must not leave later
        // dialogs without their help.
        savedTooltips_ = tooltipsEnabled();
    }
    void TearDown() override {
        setSceneManager(nullptr);
        setAlertMessageHandler(nullptr);
        setModalDialogHook(nullptr);
        glslSettings() = savedGL_;
        ReflectivityBlendingStyle = savedStyle_;
        setTooltipsEnabled(savedTooltips_);
        gAsciiSaveMode = false;
        materialTextureDefaults() = MaterialTextureDefaults{};
        manager_.deleteScenes();
        TempHomeTest::TearDown();
    }
    std::unique_ptr<D> open() {
        return std::make_unique<D>(vlRect(0, 0, D::kWidth, D::kHeight), "User Preferences", prefs_);
    }
    Camera* mainCamera() { return manager_.scene()->findCamera("dflt_cam"); }

    LumiSceneManager manager_;
    ProjectPrefs prefs_;
    GLSLSettings savedGL_;
    int savedStyle_ = 0;
    bool savedTooltips_ = true;
};

TEST_F(PrefsDialogTest, OpensAtItsSizeWithTheLayoutAndTabOrder) {
    auto dialog = open();
    vlRect client;
    dialog->clientRect(&client);
    EXPECT_EQ(client.width(), 370);
    EXPECT_EQ(client.height(), 713);
    EXPECT_STREQ(dialog->name(), "User Preferences");
    EXPECT_EQ(xywh(dialog->menu(D::kShadowMapId)), "122,14,90,16");
    EXPECT_EQ(xywh(dialog->slider(D::kShadowOffsetId)), "216,11,130,24");
    EXPECT_EQ(xywh(dialog->field(D::kFarId)), "228,268,60,18");
    EXPECT_EQ(xywh(dialog->checkbox(D::kFinalShadowsId)), "45,445,220,15");
    EXPECT_EQ(xywh(dialog->checkbox(D::kRestorePrefsId)), "35,580,350,15");
    EXPECT_EQ(xywh(dialog->button(D::kRestoreId)), "263,504,72,20");
    EXPECT_EQ(xywh(dialog->button(D::kOkId)), "153,640,72,20");
    const int32_t tabs[] = {
        D::kOffsetXId,       D::kOffsetYId, D::kOffsetZId, D::kHardShadingId, D::kTextureWidthId,
        D::kTextureHeightId, D::kUndosId,   D::kNearId,    D::kFarId,         D::kGroundId};
    ASSERT_EQ(dialog->tabOrder().size(), std::size(tabs));
    for (size_t i = 0; i < std::size(tabs); ++i)
        EXPECT_EQ(dialog->tabOrder()[i], dialog->field(tabs[i])) << i;
    // Help on the captions and controls; the clipping help ends in the default, two decimals.
    const std::string shadowHelp = dialog->caption("Shadow Map Size")->tooltipText();
    EXPECT_EQ(shadowHelp.rfind("Sets the quality of the shadows", 0), 0u) << shadowHelp;
    const std::string farHelp = dialog->caption("Far")->tooltipBody();
    const std::string farDefault = "\n\nThe default value is: 30000.00";
    EXPECT_EQ(farHelp.rfind(farDefault), farHelp.size() - farDefault.size()) << farHelp;
    // Every restore choice starts ticked.
    for (const int32_t id : {D::kRestoreSwatchesId, D::kRestoreWorkspacesId, D::kRestoreGradientsId,
                             D::kRestorePrefsId})
        EXPECT_TRUE(dialog->checkbox(id)->isChecked()) << id;
}

TEST_F(PrefsDialogTest, ShowsTheStoredValues) {
    struct Case {
        int shadow;
        const char* shown;
    };
    // The smallest listed size that holds the stored one; above the list the menu stays as
    // built, and OK leaves the size alone.
    const Case cases[] = {{100, "250"}, {300, "500"}, {512, "500"}, {3000, "3000"}, {5000, "250"}};
    for (const Case& c : cases) {
        prefs_.shadowQuality = c.shadow;
        auto dialog = open();
        EXPECT_EQ(shown(dialog->menu(D::kShadowMapId)), c.shown) << c.shadow;
        dialog->sendCommand(D::kOkId, 0, kEventOther);
        EXPECT_EQ(prefs_.shadowQuality, c.shadow);
    }
    prefs_.shadowQuality = 512;
    prefs_.duplicationOffset = {12.4, -3.6, 0};
    prefs_.hardShadingAngle = 30.7;
    prefs_.numberUndos = 17;
    prefs_.saveMode = 1;
    prefs_.maxBounces = 4;
    mainCamera()->setClip(2.5, 900);
    ReflectivityBlendingStyle = 5;  // Soft Light has no item
    glslSettings().draftShaders = false;
    auto dialog = open();
    EXPECT_EQ(dialog->field(D::kOffsetXId)->getText(), "12");
    EXPECT_EQ(dialog->field(D::kOffsetYId)->getText(), "-4");
    EXPECT_EQ(dialog->field(D::kHardShadingId)->getText(), "31");
    EXPECT_EQ(dialog->field(D::kUndosId)->getText(), "17");
    EXPECT_EQ(dialog->field(D::kNearId)->getText(), "2.5");
    EXPECT_EQ(dialog->field(D::kFarId)->getText(), "900");
    EXPECT_EQ(dialog->slider(D::kBouncesId)->currentValue(), 4);
    EXPECT_EQ(shown(dialog->menu(D::kSaveModeId)), "ASCII");
    EXPECT_EQ(shown(dialog->menu(D::kReflectivityId)), "Replace");
    EXPECT_TRUE(dialog->checkbox(D::kDraftShadowsId)->isDisabled());
    EXPECT_FALSE(dialog->checkbox(D::kFinalShadowsId)->isDisabled());
    // OK stores the item shown.
    dialog->sendCommand(D::kOkId, 0, kEventOther);
    EXPECT_EQ(ReflectivityBlendingStyle, 1);
    EXPECT_TRUE(dialog->done());
    EXPECT_TRUE(dialog->accepted());
}

TEST_F(PrefsDialogTest, FieldsWriteBackWithinTheirLimits) {
    struct Case {
        int32_t id;
        const char* typed;
        const char* shownAfter;
    };
    const Case cases[] = {
        {D::kTextureWidthId, "4", "8"},
        {D::kTextureWidthId, "5000", "2048"},
        {D::kTextureHeightId, "300", "300"},
        {D::kUndosId, "250", "100"},
        {D::kUndosId, "abc", "0"},
        {D::kUndosId, "12 levels", "12"},
        {D::kUndosId, "-4", "0"},
        {D::kGroundId, "-35", "-35"},
        {D::kHardShadingId, "22.5", "22.5"},
        {D::kOffsetZId, "7", "7"},
    };
    for (const Case& c : cases) {
        auto dialog = open();
        type(*dialog, c.id, c.typed);
        EXPECT_EQ(dialog->field(c.id)->getText(), c.shownAfter) << c.id << " " << c.typed;
    }
    EXPECT_EQ(prefs_.shaderTextureWidth, 2048);
    EXPECT_EQ(materialTextureDefaults().width, 2048);
    EXPECT_EQ(prefs_.shaderTextureHeight, 300);
    EXPECT_EQ(prefs_.numberUndos, 0);
    EXPECT_EQ(manager_.scene()->undoHistory()->depth(), 0);
    EXPECT_EQ(prefs_.groundPlaneValue, -35);
    EXPECT_EQ(manager_.sceneRenderer().settings().view.floorHeight, -35.0);
    EXPECT_EQ(prefs_.hardShadingAngle, 22.5);
    EXPECT_EQ(prefs_.duplicationOffset.z, 7.0);
}

TEST_F(PrefsDialogTest, OkCommitsTypedTextAndTheSettingsItHolds) {
    auto dialog = open();
    // Typed, not entered.
    dialog->field(D::kTextureWidthId)->setText("4");
    dialog->field(D::kUndosId)->setText("250");
    dialog->slider(D::kShadowOffsetId)->setCurrentValue(33);
    click(dialog->checkbox(D::kDraftShadersId));
    // The shadows box greys at once, the flags wait for OK.
    EXPECT_TRUE(dialog->checkbox(D::kDraftShadowsId)->isDisabled());
    EXPECT_TRUE(glslSettings().draftShaders);
    EXPECT_EQ(prefs_.shaderTextureWidth, 256);
    click(dialog->button(D::kOkId));
    EXPECT_TRUE(dialog->done());
    EXPECT_EQ(prefs_.shaderTextureWidth, 8);
    EXPECT_EQ(prefs_.numberUndos, 100);
    EXPECT_FALSE(glslSettings().draftShaders);
    EXPECT_EQ(glslSettings().shadowOffset, 33.0f);
    // Checked again, the shadows box comes back.
    auto again = open();
    click(again->checkbox(D::kDraftShadersId));
    EXPECT_FALSE(again->checkbox(D::kDraftShadowsId)->isDisabled());
}

// OK keeps each of the four GL shader switches as its box shows it, whichever one was clicked.
TEST_F(PrefsDialogTest, OkKeepsEachShaderSwitchAsClicked) {
    struct Case {
        int32_t clicked;
        bool draft, draftShadows, final, finalShadows;  // after OK
    };
    const Case cases[] = {
        {D::kDraftShadersId, false, true, true, true},
        {D::kDraftShadowsId, true, false, true, true},
        {D::kFinalShadersId, true, true, false, true},
        {D::kFinalShadowsId, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clicked);
        GLSLSettings& gl = glslSettings();
        gl.draftShaders = gl.draftShaderShadows = gl.finalShaders = gl.finalShaderShadows = true;
        auto dialog = open();
        click(dialog->checkbox(c.clicked));
        click(dialog->button(D::kOkId));
        ASSERT_TRUE(dialog->done());
        EXPECT_EQ(gl.draftShaders, c.draft);
        EXPECT_EQ(gl.draftShaderShadows, c.draftShadows);
        EXPECT_EQ(gl.finalShaders, c.final);
        EXPECT_EQ(gl.finalShaderShadows, c.finalShadows);
    }
}

// A stored offset of any size is shown in full, so OK, which commits every field, stores it again
// unchanged rather than the number a cut text would read as.
TEST_F(PrefsDialogTest, OkKeepsHugeStoredOffsets) {
    prefs_.duplicationOffset = {1e100, -2.5e70, 7};
    auto dialog = open();
    EXPECT_EQ(dialog->field(D::kOffsetXId)->getText().size(), 101u);
    click(dialog->button(D::kOkId));
    EXPECT_EQ(prefs_.duplicationOffset.x, 1e100);
    EXPECT_EQ(prefs_.duplicationOffset.y, -2.5e70);
    EXPECT_EQ(prefs_.duplicationOffset.z, 7.0);
}

TEST_F(PrefsDialogTest, TheCloseButtonIsOk) {
    auto dialog = open();
    dialog->field(D::kUndosId)->setText("9");
    dialog->onCloseRequest();
    EXPECT_TRUE(dialog->done());
    EXPECT_TRUE(dialog->accepted());
    EXPECT_EQ(prefs_.numberUndos, 9);
}

TEST_F(PrefsDialogTest, MenusAndBoxesTakeEffectAtOnce) {
    auto dialog = open();
    choose(*dialog, D::kShadowMapId, 256);
    EXPECT_EQ(prefs_.shadowQuality, 256);
    EXPECT_EQ(manager_.sceneRenderer().settings().view.shadowMapSize, 256);
    choose(*dialog, D::kShadowMapId, 3072);
    EXPECT_EQ(prefs_.shadowQuality, 3072);
    choose(*dialog, D::kSaveModeId, 2);
    EXPECT_EQ(prefs_.saveMode, 1);
    EXPECT_TRUE(gAsciiSaveMode);
    EXPECT_EQ(shown(dialog->menu(D::kSaveModeId)), "ASCII");
    choose(*dialog, D::kSaveModeId, 1);
    EXPECT_EQ(prefs_.saveMode, 0);
    EXPECT_FALSE(gAsciiSaveMode);
    EXPECT_EQ(shown(dialog->menu(D::kSaveModeId)), "Binary");
    const bool threads = manager_.multiThreadedRendering;
    click(dialog->checkbox(D::kMultiThreadId));
    EXPECT_EQ(manager_.multiThreadedRendering, !threads);
    click(dialog->checkbox(D::kRealtimeId));
    EXPECT_EQ(prefs_.realtimeSliders, 0);
    EXPECT_FALSE(gRealtimeSliders);
    click(dialog->checkbox(D::kRealtimeId));
    EXPECT_TRUE(gRealtimeSliders);
}

// The three sliders show their value as a whole number in their label: wherever a drag leaves
// the thumb, the value it holds is that whole number and the one kept, so that a label of 4 ray
// bounces keeps 4 (a drag to 4.6 once showed 4 and kept 5, and OK stored a shadow offset of
// 51.78 under a label of 51).
TEST_F(PrefsDialogTest, SliderDragsKeepTheWholeNumberTheLabelShows) {
    const int32_t ids[] = {D::kShadowOffsetId, D::kBouncesId, D::kShadowBouncesId};
    for (const int32_t id : ids) {
        auto dialog = open();
        vlSlider* slider = dialog->slider(id);
        vlEvent at;
        at.window = slider;
        at.point = vlPoint(12, 12);
        slider->onMouseDown(at);
        for (int x = 15; x < 125; x += 7) {
            SCOPED_TRACE("slider " + std::to_string(id) + " dragged to x " + std::to_string(x));
            at.point = vlPoint(x, 12);
            slider->onMouseMove(at);
            const double value = slider->currentValue();
            ASSERT_EQ(value, std::floor(value)) << "the label shows " << std::floor(value);
            if (id == D::kBouncesId) {
                EXPECT_EQ(prefs_.maxBounces, value);
            } else if (id == D::kShadowBouncesId) {
                EXPECT_EQ(prefs_.maxShadowBounces, value);
            }
        }
        slider->onMouseUp(at);
        click(dialog->button(D::kOkId));
        if (id == D::kShadowOffsetId) {
            EXPECT_EQ(glslSettings().shadowOffset, static_cast<float>(slider->currentValue()));
        }
    }
}

TEST_F(PrefsDialogTest, ClippingKeepsFarBeyondNear) {
    struct Case {
        const char* near;
        const char* far;
        int32_t entered;
        const char* nearShown;
        const char* farShown;
    };
    const Case cases[] = {
        {"0", "0", D::kNearId, "0.1", "30000"},
        {"-5", "abc", D::kFarId, "0.1", "30000"},
        {"2", "500", D::kFarId, "2", "500"},
        // Near typed beyond far: the near gives way to the cameras' own.
        {"500", "100", D::kNearId, "0.1", "100"},
        // Far typed below near: the far gives way.
        {"50", "10", D::kFarId, "50", "30000"},
        // Nothing fits: a thousandth of the other.
        {"100", "100", D::kNearId, "0.1", "100"},
    };
    for (const Case& c : cases) {
        mainCamera()->setClip(0.1, 30000);
        auto dialog = open();
        dialog->field(D::kNearId)->setText(c.near);
        dialog->field(D::kFarId)->setText(c.far);
        dialog->field(c.entered)->commit();
        EXPECT_EQ(dialog->field(D::kNearId)->getText(), c.nearShown) << c.near << "/" << c.far;
        EXPECT_EQ(dialog->field(D::kFarId)->getText(), c.farShown) << c.near << "/" << c.far;
        for (const char* name : {"dflt_cam", "|CamAlt1", "|CamAlt2"}) {
            if (Camera* camera = manager_.scene()->findCamera(name)) {
                EXPECT_LT(camera->clipNear(), camera->clipFar()) << name;
            }
        }
    }
}

TEST(ClippingRule, GivesWayToTheCurrentDistanceOrARatio) {
    struct Case {
        double near, far;
        ClipDistances current;
        bool farTyped;
        double nearAfter, farAfter;
    };
    const Case cases[] = {
        {0, 0, {1, 10}, false, 0.1, 30000},   {5, 50, {1, 10}, true, 5, 50},
        {20, 10, {1, 15}, false, 1, 10},      {20, 10, {11, 15}, false, 0.01, 10},
        {20, 10, {1, 15}, true, 20, 20000},   {5, 2, {1, 15}, true, 5, 15},
        {40000, 0, {1, 15}, false, 1, 30000},
    };
    for (const Case& c : cases) {
        const ClipDistances got = clippingToApply(c.near, c.far, c.current, c.farTyped);
        EXPECT_DOUBLE_EQ(got.nearDistance, c.nearAfter) << c.near << "/" << c.far;
        EXPECT_DOUBLE_EQ(got.farDistance, c.farAfter) << c.near << "/" << c.far;
    }
}

// The first change of the tooltip switch in a run tells that it waits for a restart; no later one
// does, in this window or another.
TEST_F(PrefsDialogTest, TheTooltipNoticeComesOnlyOnce) {
    // The switch lives as long as the process: an earlier test may have had the notice shown.
    const size_t notices = D::tooltipNoticeShown() ? 0u : 1u;
    auto dialog = open();
    click(dialog->checkbox(D::kTooltipsId));
    EXPECT_EQ(prefs_.showToolTips, 0);
    ASSERT_EQ(alerts().size(), notices);
    if (notices == 1u) {
        EXPECT_EQ(alerts()[0], "\rThis will take effect the next time the program is restarted.");
    }
    click(dialog->checkbox(D::kTooltipsId));
    EXPECT_EQ(prefs_.showToolTips, 1);
    auto again = open();
    click(again->checkbox(D::kTooltipsId));
    EXPECT_EQ(alerts().size(), notices);
    EXPECT_TRUE(D::tooltipNoticeShown());
}

class PrefsRestoreTest : public PrefsDialogTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PrefsDialogTest::SetUp());
        setEnv("FACETFORGE_PROGRAM_DIR", path("prog"));
        const std::string support = dir_ + "/prog/Support Files - Do not edit";
        put(support + "/Velloran Swatches/Gold.vlm", "gold");
        put(support + "/Velloran Facetforge 6 Prefs", "shipped prefs");
        prefsFile_ = dir_ + "/home/config/Velloran/Velloran Facetforge 6 Prefs";
        put(prefsFile_, "my prefs");
    }
    void answer(int button) {
        setModalDialogHook([this, button](vlModalDialog& alert) {
            asked_ = alert.itemText(11);
            alert.press(button);
        });
    }
    // Every value the reset gives, as the controls show them.
    std::string shownValues(const D& dialog) {
        std::string out = shown(dialog.menu(D::kShadowMapId));
        for (const int32_t id : {D::kShadowOffsetId, D::kBouncesId, D::kShadowBouncesId})
            out += " " + std::to_string(static_cast<int>(dialog.slider(id)->currentValue()));
        out += " " + shown(dialog.menu(D::kReflectivityId));
        for (const int32_t id :
             {D::kOffsetXId, D::kOffsetYId, D::kOffsetZId, D::kUndosId, D::kHardShadingId,
              D::kTextureWidthId, D::kTextureHeightId, D::kNearId, D::kFarId, D::kGroundId})
            out += " " + dialog.field(id)->getText();
        return out + " " + shown(dialog.menu(D::kSaveModeId));
    }

    std::string prefsFile_;
    std::string asked_;
};

TEST_F(PrefsRestoreTest, UserPrefsAloneResetEverySettingAndShowIt) {
    prefs_.shadowQuality = 2048;
    prefs_.numberUndos = 7;
    prefs_.saveMode = 1;
    prefs_.duplicationOffset = {1, 2, 3};
    prefs_.hardShadingAngle = 10;
    prefs_.maxBounces = 9;
    mainCamera()->setClip(5, 50);
    glslSettings().shadowOffset = 40;
    glslSettings().draftShaderShadows = true;
    ReflectivityBlendingStyle = 3;
    // One undoable step at the shipped depth, which the reset keeps: only the clearing empties it.
    UndoHistory* history = manager_.scene()->undoHistory();
    history->setDepth(50);
    ASSERT_GE(history->push(), 0);
    history->advance();
    auto dialog = open();
    for (const int32_t id :
         {D::kRestoreSwatchesId, D::kRestoreWorkspacesId, D::kRestoreGradientsId})
        click(dialog->checkbox(id));
    answer(1);
    click(dialog->button(D::kRestoreId));
    EXPECT_EQ(asked_, D::kRestoreQuestion);
    EXPECT_EQ(shownValues(*dialog), "500 10 2 2 Add 50 -50 0 50 40 256 256 0.1 30000 0 Binary");
    EXPECT_EQ(prefs_.shadowQuality, 512);
    EXPECT_EQ(prefs_.numberUndos, 50);
    EXPECT_EQ(prefs_.saveMode, 0);
    EXPECT_EQ(prefs_.maxBounces, 2);
    EXPECT_EQ(ReflectivityBlendingStyle, 6);
    EXPECT_EQ(glslSettings().shadowOffset, 10.0f);
    EXPECT_FALSE(glslSettings().draftShaderShadows);
    EXPECT_FALSE(dialog->checkbox(D::kDraftShadowsId)->isChecked());
    EXPECT_EQ(mainCamera()->clipNear(), 0.1);
    EXPECT_EQ(mainCamera()->clipFar(), 30000);
    EXPECT_EQ(history->position(), 0);
    EXPECT_EQ(history->depth(), 50);
    EXPECT_NEAR(manager_.sceneRenderer().settings().view.backgroundColor[0], 0.8985, 1e-4);
    // The preferences file is the shipped one; the swatches were not asked for.
    EXPECT_EQ(get(prefsFile_), "shipped prefs");
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/home/data/Trash"));
    EXPECT_TRUE(alerts().empty()) << alerts().front();
}

// With every box cleared Restore still asks, replaces nothing, and still creates what is missing.
TEST_F(PrefsRestoreTest, NothingTickedStillCreatesWhatIsMissing) {
    prefs_.numberUndos = 7;
    auto dialog = open();
    for (const int32_t id : {D::kRestoreSwatchesId, D::kRestoreWorkspacesId, D::kRestoreGradientsId,
                             D::kRestorePrefsId})
        click(dialog->checkbox(id));
    answer(1);
    click(dialog->button(D::kRestoreId));
    EXPECT_EQ(asked_, D::kRestoreQuestion);
    EXPECT_EQ(get(prefsFile_), "my prefs");
    EXPECT_EQ(prefs_.numberUndos, 7);
    EXPECT_EQ(get(dir_ + "/home/Documents/Velloran/Facetforge 6/Velloran Swatches/Gold.vlm"),
              "gold");
    EXPECT_TRUE(alerts().empty()) << alerts().front();
}

TEST_F(PrefsRestoreTest, DecliningTheQuestionChangesNothing) {
    prefs_.numberUndos = 7;
    auto dialog = open();
    answer(2);
    click(dialog->button(D::kRestoreId));
    EXPECT_EQ(asked_, D::kRestoreQuestion);
    EXPECT_EQ(get(prefsFile_), "my prefs");
    EXPECT_EQ(prefs_.numberUndos, 7);
    EXPECT_EQ(dialog->field(D::kUndosId)->getText(), "7");
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/home/Documents/Velloran/Facetforge 6"));
}

TEST_F(PrefsRestoreTest, ProblemsOfTheCopyAreShown) {
    std::filesystem::remove_all(dir_ + "/prog");
    auto dialog = open();
    answer(1);
    click(dialog->button(D::kRestoreId));
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_NE(alerts()[0].find("could not be restored"), std::string::npos) << alerts()[0];
    EXPECT_NE(alerts()[0].find("Velloran Swatches' is missing"), std::string::npos) << alerts()[0];
    // The user's preferences file stays.
    EXPECT_EQ(get(prefsFile_), "my prefs");
}

// The restore from the factory files the program is delivered with.
class PrefsFactoryRestoreTest : public PrefsDialogTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PrefsDialogTest::SetUp());
        ASSERT_TRUE(factory_files::makeProgramFolder(path("program")));
        setEnv("FACETFORGE_PROGRAM_DIR", path("program"));
        setModalDialogHook([](vlModalDialog& alert) { alert.press(1); });
    }
    // The restore loaded the factory swatches into the program's bins; their records name
    // members of the test's scenes, which go with the fixture.
    void TearDown() override {
        const StyleManagers& bins = styleManagers();
        bins.objectStyles->list().deleteAll();
        bins.materials->list().deleteAll();
        bins.lights->list().deleteAll();
        bins.lightingStyles->list().deleteAll();
        PrefsDialogTest::TearDown();
    }
    static std::string userSwatches() {
        FilePath libraries;
        librariesFolder(libraries, kProductName, nullptr, false);
        return std::string(libraries.c_str()) + "/Velloran Swatches/Material Swatches";
    }
};

// A factory swatch the user deleted comes back with the swatches restored, as delivered; the
// swatch the user made instead goes (to the Trash, with the folder it was in). With every box
// ticked, as the window opens, everything restores without a problem to report.
TEST_F(PrefsFactoryRestoreTest, RestoringEverythingBringsBackADeletedFactorySwatch) {
    // The user's folders as a first start leaves them.
    ASSERT_TRUE(setUpUserFolders(kProductName, false, false, false, false, false).empty());
    const std::string factoryGold = factory_files::materialSwatchFolder() + "/Gold.vlm";
    const std::string gold = userSwatches() + "/Gold.vlm";
    ASSERT_EQ(get(gold), get(factoryGold));
    std::filesystem::remove(gold);
    put(userSwatches() + "/Mine.vlm", "mine");

    DynString item;
    versionedItemName(item, kProductName, "Prefs");
    FilePath prefs;
    appDataFolder(prefs, item.c_str());
    put(prefs.c_str(), "the user's settings");

    auto dialog = open();
    click(dialog->button(D::kRestoreId));
    EXPECT_EQ(get(gold), get(factoryGold));
    EXPECT_EQ(get(prefs.c_str()), get(factory_files::kSupportDir + "/" + item.c_str()));
    EXPECT_FALSE(std::filesystem::exists(userSwatches() + "/Mine.vlm"));
    EXPECT_TRUE(alerts().empty()) << alerts().front();
}

}  // namespace lumi_preferences_dialog_test
