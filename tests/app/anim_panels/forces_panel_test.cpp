// The Forces panel without a display: a forces manager and a track manager of the test's own,
// commands sent as the controls send them, the manager and the controls as the oracles.

#include "app/anim_panels/forces_panel.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/controls/lumi_direction_control.h"
#include "core/dyn_array.h"
#include "platform/clock.h"
#include "project/panel_registry.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "sim/forces_manager.h"
#include "tests/support/started_program.h"
#include "timeline/track_manager.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_panel.h"

namespace forces_panel_test {

using FP = LumiForcesPanel;

struct FrozenClock : plat::MonotonicClock {
    int64_t now = 5'000'000'123;  // beyond 32 bits of milliseconds
    int64_t nowMillis() const override { return now; }
};

class ForcesPanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        plat::setMonotonicClock(&clock);
        scene = std::make_unique<SceneX>();
        tracks.setSceneSource([this] { return scene.get(); });
        setUndoDepth(scene.get(), 8);
        tracks.setSceneFrameStart(0);
        tracks.setSceneFrameEnd(300);
        tracks.setSceneFramesPerSecond(30.0);
        holder = std::make_unique<vlPanel>(vlRect(0, 0, 180, 355), nullptr, "Forces", 13);
        panel = new LumiForcesPanel(vlRect(0, 0, 180, 355), holder.get(), &forces, &tracks);
        holder->setContent(panel);
        panel->refreshPanel(0);
    }
    void TearDown() override {
        holder.reset();  // deletes the panel it holds
        plat::setMonotonicClock(nullptr);
    }
    void send(int32_t id, int32_t value) { panel->sendCommand(id, value, kEventOther); }
    // A menu pick as the menu reports it: its own id, the item's id as the value.
    void pick(vlMenu* menu, int32_t item) {
        menu->applyChoice(item);
        send(menu->commandId(), item);
    }
    // A slider drag as the slider reports it: notice, first change, release.
    void drag(vlSlider* s, double value) {
        send(s->commandId(), vlControl::kChangeBegins);
        s->setCurrentValue(value);
        send(s->commandId(), 1);
        send(s->commandId(), 0);
    }
    // A number typed into a slider's field, left with Enter (0) or Tab (2).
    void type(vlSlider* s, const char* text, int32_t how) {
        s->firstField()->setText(text);
        vlEvent e;
        e.id = s->commandId();
        e.value = how;
        s->onCommand(e);
    }
    double azimuth() const {
        double e = 0;
        double z = 0;
        panel->directionControl()->angles(&e, &z);
        return z;
    }
    double elevation() const {
        double e = 0;
        double z = 0;
        panel->directionControl()->angles(&e, &z);
        return e;
    }
    int undoLevels() {
        int position = 0;
        int redo = 0;
        undoState(scene.get(), position, redo);
        return position;
    }

    FrozenClock clock;
    std::unique_ptr<SceneX> scene;
    LumiTrackManager tracks;
    LumiForcesManager forces;
    std::unique_ptr<vlPanel> holder;
    LumiForcesPanel* panel = nullptr;
};

TEST_F(ForcesPanelTest, ShowsTheTableValuesUntilTheFirstRefreshThenTheManagers) {
    LumiForcesPanel fresh(vlRect(0, 0, 180, 355), holder.get(), &forces, &tracks);
    EXPECT_EQ(fresh.windSpeedSlider()->currentValue(), 11.0);
    EXPECT_EQ(fresh.angleSlider()->currentValue(), 0.0);
    EXPECT_EQ(fresh.elevationSlider()->currentValue(), 0.0);
    EXPECT_EQ(fresh.gravitySlider()->currentValue(), 9.8);
    EXPECT_STREQ(fresh.description(), "Forces");
    EXPECT_EQ(fresh.directionMenu()->shownText(), "Presets");
    // Typed wind speeds reach past the track's end.
    EXPECT_EQ(fresh.windSpeedSlider()->maximum(), 20.0);
    EXPECT_EQ(fresh.windSpeedSlider()->firstField()->maximum(), 253.0);
    const std::vector<vlWindow*> tabs = {fresh.windSpeedSlider(), fresh.angleSlider(),
                                         fresh.elevationSlider(), fresh.gravitySlider()};
    EXPECT_EQ(fresh.tabOrder(), tabs);

    // A loaded project's forces show at the next refresh.
    forces.WindSpeed = 4.5;
    forces.WindDirAngle = 30;
    forces.WindDirElevation = -20;
    forces.Gravity = 3;
    fresh.refreshPanel(0);
    EXPECT_EQ(fresh.windSpeedSlider()->currentValue(), 4.5);
    EXPECT_EQ(fresh.angleSlider()->currentValue(), -30.0);
    EXPECT_EQ(fresh.elevationSlider()->currentValue(), -20.0);
    EXPECT_EQ(fresh.gravitySlider()->currentValue(), 3.0);
    double e = 0;
    double z = 0;
    fresh.directionControl()->angles(&e, &z);
    EXPECT_EQ(e, -20.0);
    EXPECT_EQ(z, 150.0);
    EXPECT_EQ(fresh.windPresetMenu()->selectedId(nullptr), 1);
}

// Each direction preset: the control's angles, the saved settings and the sliders; the menu
// keeps reading "Presets".
TEST_F(ForcesPanelTest, DirectionPresetsSetTheDirectionAndTheSettings) {
    struct Case {
        int32_t item;
        double elevation, azimuth, windDirAngle, sliderAngle;
    };
    const Case cases[] = {
        {1, 5, 95, 85, -85}, {2, 5, 265, -85, 85}, {3, 5, 5, 175, -175},
        {4, 5, 185, -5, 5},  {5, 90, 185, -5, 5},  {6, -90, 185, -5, 5},
    };
    forces.WindDirAngle = 12;
    forces.WindDirElevation = 34;
    for (const Case& c : cases) {
        pick(panel->directionMenu(), c.item);
        EXPECT_EQ(forces.WindDirAngle, c.windDirAngle) << c.item;
        EXPECT_EQ(forces.WindDirElevation, c.elevation) << c.item;
        EXPECT_EQ(panel->angleSlider()->currentValue(), c.sliderAngle) << c.item;
        EXPECT_EQ(panel->elevationSlider()->currentValue(), c.elevation) << c.item;
        EXPECT_EQ(azimuth(), c.azimuth) << c.item;
        EXPECT_EQ(elevation(), c.elevation) << c.item;
        EXPECT_EQ(panel->directionMenu()->shownText(), "Presets") << c.item;
    }
    // Items outside 1 to 6 change nothing.
    for (int32_t item : {0, 7, -1}) {
        send(FP::kDirectionMenu, item);
        EXPECT_EQ(forces.WindDirAngle, -5.0) << item;
        EXPECT_EQ(forces.WindDirElevation, -90.0) << item;
    }
}

// Turning the control: the angle is 180 - azimuth brought into -180 to 180, 180 kept as 180.
TEST_F(ForcesPanelTest, TurningTheDirectionControlGivesTheAngle) {
    struct Case {
        double azimuth, angle;
    };
    const Case cases[] = {{0, 180},  {360, -180}, {265, -85}, {5, 175},
                          {450, 90}, {-190, 10},  {180, 0},   {720, -180}};
    for (const Case& c : cases) {
        panel->directionControl()->setAngles(15, c.azimuth);
        send(FP::kDirectionControl, 0);
        EXPECT_EQ(forces.WindDirAngle, c.angle) << c.azimuth;
        EXPECT_EQ(forces.WindDirElevation, 15.0) << c.azimuth;
        EXPECT_EQ(panel->angleSlider()->currentValue(), -c.angle) << c.azimuth;
        // The refresh puts the control where the settings say.
        EXPECT_EQ(azimuth(), 180 - c.angle) << c.azimuth;
    }
}

TEST_F(ForcesPanelTest, AngleAndElevationSlidersTurnTheControl) {
    drag(panel->angleSlider(), 30);
    EXPECT_EQ(forces.WindDirAngle, -30.0);
    EXPECT_EQ(forces.WindDirElevation, 5.0);
    EXPECT_EQ(azimuth(), 210.0);
    EXPECT_EQ(elevation(), 5.0);

    drag(panel->elevationSlider(), -40);
    EXPECT_EQ(forces.WindDirElevation, -40.0);
    EXPECT_EQ(forces.WindDirAngle, -30.0);
    EXPECT_EQ(azimuth(), 210.0);
    EXPECT_EQ(elevation(), -40.0);

    drag(panel->gravitySlider(), 2.5);
    EXPECT_EQ(forces.Gravity, 2.5);
    drag(panel->windSpeedSlider(), 17);
    EXPECT_EQ(forces.WindSpeed, 17.0);

    // A press notice alone carries no value.
    panel->gravitySlider()->setCurrentValue(14);
    send(FP::kGravitySlider, vlControl::kChangeBegins);
    EXPECT_EQ(forces.Gravity, 2.5);
    EXPECT_EQ(panel->gravitySlider()->currentValue(), 14.0);
}

// Typed wind speeds reach 253 whatever the track shows; a value left with Tab is kept too.
TEST_F(ForcesPanelTest, TypedValuesAreKeptWithEnterAndTab) {
    struct Case {
        vlSlider* slider;
        const char* text;
        int32_t how;
        double LumiForcesManager::*setting;
        double expected;
    };
    const Case cases[] = {
        {panel->windSpeedSlider(), "100", vlEditField::kFinished, &LumiForcesManager::WindSpeed,
         100},
        {panel->windSpeedSlider(), "300", vlEditField::kFinished, &LumiForcesManager::WindSpeed,
         253},
        {panel->windSpeedSlider(), "12.5", vlEditField::kTabbed, &LumiForcesManager::WindSpeed,
         12.5},
        {panel->gravitySlider(), "20", vlEditField::kFinished, &LumiForcesManager::Gravity, 15},
        {panel->gravitySlider(), "4", vlEditField::kTabbed, &LumiForcesManager::Gravity, 4},
        {panel->elevationSlider(), "45", vlEditField::kTabbed, &LumiForcesManager::WindDirElevation,
         45},
        {panel->angleSlider(), "-100", vlEditField::kTabbed, &LumiForcesManager::WindDirAngle, 100},
    };
    for (const Case& c : cases) {
        type(c.slider, c.text, c.how);
        EXPECT_EQ(forces.*c.setting, c.expected) << c.text;
        // The slider shows what was kept (the angle slider its negative).
        const double shown = c.slider == panel->angleSlider() ? -c.expected : c.expected;
        EXPECT_EQ(c.slider->currentValue(), shown) << c.text;
    }
}

// Presets 2 to 9 make a curve and disable the slider, WindSpeed untouched; each choice a new
// seed, so a new curve, even within the same millisecond; 1 takes the curve away.
TEST_F(ForcesPanelTest, WindPresetsMakeCurvesAndDisableTheSlider) {
    forces.WindSpeed = 7.5;
    panel->refreshPanel(0);
    for (int32_t preset = 2; preset <= 9; ++preset) {
        pick(panel->windPresetMenu(), preset);
        EXPECT_EQ(forces.CurrentWindSpeedPreset, preset);
        EXPECT_FALSE(forces.curveFrames.empty()) << preset;
        EXPECT_EQ(forces.curveFrames.front(), 0) << preset;
        EXPECT_GE(forces.curveFrames.back(), 300) << preset;
        EXPECT_TRUE(panel->windSpeedSlider()->isDisabled()) << preset;
        EXPECT_EQ(panel->windSpeedSlider()->currentValue(), 7.5) << preset;
        EXPECT_EQ(forces.WindSpeed, 7.5) << preset;
        EXPECT_EQ(panel->windPresetMenu()->selectedId(nullptr), preset);
    }

    pick(panel->windPresetMenu(), 8);
    const std::vector<double> first = forces.curveValues;
    const uint32_t firstSeed = forces.WindGeneratorSeed;
    pick(panel->windPresetMenu(), 8);
    EXPECT_NE(forces.WindGeneratorSeed, firstSeed);
    EXPECT_NE(forces.curveValues, first);
    EXPECT_EQ(forces.WindSpeed, 7.5);

    pick(panel->windPresetMenu(), 1);
    EXPECT_EQ(forces.CurrentWindSpeedPreset, 1);
    EXPECT_TRUE(forces.curveFrames.empty());
    EXPECT_FALSE(panel->windSpeedSlider()->isDisabled());
    EXPECT_EQ(panel->windSpeedSlider()->currentValue(), 7.5);
}

// Every edit ends with one redraw of the 3D Preview (mode 1); what changes nothing redraws nothing.
TEST_F(ForcesPanelTest, EachEditRedrawsThePreviewOnce) {
    struct Preview : ProjectPanel {
        std::vector<int> refreshes;
        void run(PanelStep step, int argument) override {
            if (step == PanelStep::refresh) refreshes.push_back(argument);
        }
    } preview;
    registerProjectPanel(kPreviewPanel, &preview);
    struct Case {
        const char* what;
        std::function<void()> edit;
        size_t redraws;
    };
    const Case cases[] = {
        {"direction preset", [&] { pick(panel->directionMenu(), 3); }, 1},
        {"direction item 9", [&] { send(FP::kDirectionMenu, 9); }, 0},
        {"wind preset", [&] { pick(panel->windPresetMenu(), 4); }, 1},
        {"press notice", [&] { send(FP::kGravitySlider, vlControl::kChangeBegins); }, 0},
        {"gravity drag", [&] { drag(panel->gravitySlider(), 5); }, 2},
        {"typed angle", [&] { type(panel->angleSlider(), "12", vlEditField::kFinished); }, 1},
        {"unknown id", [&] { send(99, 0); }, 0},
    };
    for (const Case& c : cases) {
        preview.refreshes.clear();
        c.edit();
        EXPECT_EQ(preview.refreshes, std::vector<int>(c.redraws, 1)) << c.what;
    }
    registerProjectPanel(kPreviewPanel, nullptr);
}

// The forces are not scene content: no edit adds an undo level that would restore nothing.
TEST_F(ForcesPanelTest, EditsTakeNoSceneUndoLevel) {
    pick(panel->directionMenu(), 2);
    drag(panel->angleSlider(), 30);
    drag(panel->gravitySlider(), 3);
    pick(panel->windPresetMenu(), 8);
    type(panel->windSpeedSlider(), "9", vlEditField::kFinished);
    EXPECT_EQ(undoLevels(), 0);
}

}  // namespace forces_panel_test
