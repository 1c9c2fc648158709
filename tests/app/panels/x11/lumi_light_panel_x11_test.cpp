/*
 * Drives a LumiLightPanel in a shown window on the tests' X server and checks that lighting edits
 * reach the scene's lights, the render view, the undo history, the swatch record and the 3D
 * Preview. The fixture builds a default project and makes it current before it opens the window
 * and the panel, because the panel takes its lights from the current scene; teardown goes the
 * other way round. Input is handed straight to the controls' mouse handlers or to the panel's
 * sendCommand, so no pointer moves on the screen, while the colour checks read pixels back from
 * it. Undo is checked by comparing the depth before and after an edit. The last test does without
 * the fixture and looks only at the table of panel makers.
 */
#include "app/panels/lumi_light_panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/controls/lumi_swatch_control.h"
#include "app/panels/lumi_lighting_viewer.h"
#include "app/shell/panel_makers.h"
#include "app/views/light_aim_dragger.h"
#include "core/file_path.h"
#include "core/folders.h"
#include "core/global_settings.h"
#include "platform/draw/canvas.h"
#include "platform/window/native_window.h"
#include "project/libraries/lumi_light_style.h"
#include "project/libraries/style_managers.h"
#include "project/lumi_scene_manager.h"
#include "project/panel_registry.h"
#include "project/version_signature.h"
#include "render/gl/gl_context_family.h"
#include "render/output/scene_renderer.h"
#include "scene/camera.h"
#include "scene/default_scene.h"
#include "scene/light.h"
#include "scene/node_transform.h"
#include "scene/render_view.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"
#include "tests/toolkit/x11/xvfb_fixture.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_color_control.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_event.h"

namespace lumi_light_panel_x11_test {

XvfbEnvironment* gServer = xvfbEnvironment();

// The window has to hold the whole layout checked below: the rightmost controls end at 206 + 148 =
// 354 and the lowest at 370 + 24 = 394, inside 360 x 410.
constexpr int kWidth = 360;
constexpr int kHeight = 410;

// The process-wide shadow switches the software renderer reads, put back after each test.
struct ShadowGlobals {
    // The initialisers copy the globals when the fixture object is built, which googletest does
    // anew for each test before SetUp, so the copies predate whatever the test changes.
    bool render = RenderShadows;
    bool transparency = ShadowsHaveTransparency;
    bool rayTrace = RayTraceShadows;
    int rays = NumShadowRays;
    void restore() const {
        RenderShadows = render;
        ShadowsHaveTransparency = transparency;
        RayTraceShadows = rayTrace;
        NumShadowRays = rays;
    }
};

// A program with the default project (the ambient light and six lights, "lighting_cam"), and the
// Light Editor in a shown top-level window.
class LightPanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        std::string why;
        // A failed ASSERT here leaves SetUp early and skips the test body, but googletest still
        // runs TearDown, which therefore has to cope with members that are still null.
        ASSERT_TRUE(loadGLExtensions(&why)) << why;
        ff_test::alerts().clear();
        // Alerts go to a recorder from here on, so a test can check that none was raised; the list
        // is emptied first to drop what an earlier test left.
        setAlertMessageHandler(ff_test::recordAlert);
        manager = std::make_unique<LumiSceneManager>();
        manager->setScene(buildDefaultScene("Untitled", true));
        manager->fixUpProjectScene();
        // The scene must be complete and its manager registered before the panel is made, as the
        // panel's constructor is given a rectangle and a parent but no scene.
        setSceneManager(manager.get());
        // Thirty levels leave ample room for the few edits a test makes. At a full history the
        // depth could stop growing, and the depth + 1 checks would fail.
        setUndoDepth(&scene(), 30);
        host = std::make_unique<vlWindow>(vlRect(30, 30, 30 + kWidth, 30 + kHeight), nullptr,
                                          "lights", true, false, false, false, false, false, false);
        ASSERT_EQ(host->create(), 0);
        // Mapping a window is asynchronous under X11, so events are pumped until the server
        // reports it viewable; drawing and screen captures rely on that.
        ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(host->handle()); }));
        panel = std::make_unique<LumiLightPanel>(vlRect(0, 0, kWidth, kHeight), host.get());
        panel->show();
        pumpFor(50);
    }
    void TearDown() override {
        // The observer is static and one test's observer refers to a local variable of its body,
        // so it is dropped before anything below can cause another drawing.
        LumiLightingViewer::setDrawObserver(nullptr);
        // The panel was made with a plain pointer to the host window, so it goes first.
        panel.reset();
        host.reset();
        pumpFor(20);
        // The global pointer is cleared before the manager it names is destroyed, so nothing can
        // reach a dead manager through it.
        setSceneManager(nullptr);
        manager.reset();
        destroyGLContexts();
        setAlertMessageHandler(nullptr);
        globals.restore();
    }
    // Looked up at every call instead of being kept, so that it names the new scene after a test
    // has called setScene on the manager.
    SceneX& scene() { return *manager->scene(); }
    RenderView& renderer() { return manager->sceneRenderer().renderView(); }
    int undoDepth() {
        int position = 0;
        int redo = 0;
        // undoState reports through its reference arguments; the redo count is not needed here.
        undoState(&scene(), position, redo);
        return position;
    }
    // A completed click on a control: press and release inside it.
    static void click(vlWindow& control) {
        // The same event serves press and release. The point (4, 6) lies inside even the smallest
        // control of the layout, the 20 x 20 dropper.
        vlEvent event;
        event.point = vlPoint(4, 6);
        control.onMouseDown(event);
        control.onMouseUp(event);
    }
    static vlEvent at(int x, int y, bool shift = false) {
        vlEvent event;
        event.point = vlPoint(x, y);
        event.shift = shift;
        return event;
    }
    void choose(int index) {
        // Chooser ids are the light's index plus kFirstLightItem, index 0 being the ambient light.
        // The command goes to the panel directly, without opening the menu's popup.
        panel->sendCommand(LumiLightPanel::kChooserId, LumiLightPanel::kFirstLightItem + index, 22);
    }
    // A menu's item chosen from its popup: the menu selects it and reports its id.
    void chooseItem(vlMenu& menu, int32_t id) {
        // Both calls are needed, in this order: the first makes the menu show the item, the second
        // tells the panel about it.
        menu.applyChoice(id);
        panel->sendCommand(menu.commandId(), id, 22);
    }
    std::string chooserText(int index) {
        std::string text;
        panel->chooser()->textOfId(LumiLightPanel::kFirstLightItem + index, &text);
        return text;
    }
    // A drag of the slider's thumb by dx pixels, through its own mouse handlers.
    static void dragSlider(vlSlider& slider, int dx) {
        // The press has to land on the thumb, so its place is worked out from the slider's present
        // value.
        const int x = slider.valueToPosition(true);
        const int y = slider.trackY();
        vlEvent down = at(x, y);
        slider.onMouseDown(down);
        // The way is split into three moves, so a test can tell one undo level per drag from one
        // per move. With dx = -40 the offsets are -13, -26 and -40; multiplying before dividing
        // makes the last one exact.
        for (int step = 1; step <= 3; ++step) {
            vlEvent move = at(x + dx * step / 3, y);
            slider.onMouseMove(move);
        }
        vlEvent up = at(x + dx, y);
        slider.onMouseUp(up);
    }
    // The screen's colour at a point of the panel.
    plat::Rgb screenPixel(int px, int py) {
        int x = 0;
        int y = 0;
        // The panel's origin is asked of the window system, because the screen is captured in root
        // coordinates and the host need not sit exactly where it was requested.
        plat::screenPosition(panel->handle(), &x, &y);
        plat::Surface shot(1, 1);
        EXPECT_TRUE(plat::captureScreen(x + px, y + py, 1, 1, &shot));
        return shot.pixel(0, 0);
    }

    ShadowGlobals globals;
    std::unique_ptr<LumiSceneManager> manager;
    std::unique_ptr<vlWindow> host;
    std::unique_ptr<LumiLightPanel> panel;
};

TEST_F(LightPanelTest, StartsOnLightOneWithEveryLightInTheChooser) {
    EXPECT_EQ(panel->currentLightIndex(), 1);
    EXPECT_EQ(panel->currentLight(), scene().light(1));
    ASSERT_EQ(panel->chooser()->itemCount(), 7);
    const char* const labels[] = {"Ambient",       "Light 1 (ON)",  "Light 2 (ON)", "Light 3 (ON)",
                                  "Light 4 (OFF)", "Light 5 (OFF)", "Light 6 (OFF)"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(chooserText(i), labels[i]) << i;
    EXPECT_EQ(panel->chooser()->selectedIndex(), 1);
    EXPECT_STREQ(panel->description(),
                 "This is where you control the settings of\rindividual lights.");
    ASSERT_NE(panel->swatchRecord(), nullptr);
    EXPECT_EQ(panel->swatch()->record(), panel->swatchRecord());
    // The record carries the light's bare name; the state in brackets belongs to the chooser's
    // label alone.
    EXPECT_STREQ(panel->swatchRecord()->name(), "Light 1");
    EXPECT_TRUE(panel->viewer()->selectionShown());
    EXPECT_EQ(panel->viewer()->manipulator()->light(), scene().light(1));
    // Light 2 of the default lighting: intensity 0.8 and the colour (1, 0.87, 0.698).
    choose(2);
    // The slider counts in percent, so intensity 0.8 shows as 80. Colour channels run to 65535,
    // and the green 0.87 becomes 57015.45, rounded to 57015.
    EXPECT_DOUBLE_EQ(panel->intensitySlider()->currentValue(), 80.0);
    EXPECT_EQ(panel->colorControl()->color().green(), std::lround(0.87 * 65535));
}

// The light chosen here is the one the 3D Preview's views aim.
TEST_F(LightPanelTest, TheChosenLightIsTheOneThePreviewAims) {
    struct Preview : ProjectPanel {
        void run(PanelStep step, int argument) override {
            // Other steps may reach a registered panel too; they are ignored so that the list
            // holds nothing but the aimed lights.
            if (step == PanelStep::aimLight) aimed.push_back(argument);
        }
        std::vector<int> aimed;
    } preview;
    registerProjectPanel(kPreviewPanel, &preview);
    choose(3);
    choose(0);
    // The registry holds a pointer to a local object, so it is cleared before the test returns.
    // The checks come after it and cannot skip this.
    registerProjectPanel(kPreviewPanel, nullptr);
    EXPECT_EQ(preview.aimed, (std::vector<int>{3, 0}));
}

TEST_F(LightPanelTest, ControlsSitWhereTheLayoutPutsThem) {
    struct Case {
        vlControl* control;
        int32_t id;
        int x, y, w, h;
    };
    const Case cases[] = {
        {panel->chooser(), 1, 11, 5, 140, 17},
        {panel->commandsMenu(), 2, 186, 5, 140, 17},
        {panel->swatch(), 3, 221, 30, 60, 60},
        {panel->onOffBox(), 4, 27, 30, 130, 17},
        {panel->colorControl(), 6, 62, 57, 26, 20},
        {panel->dropper(), 7, 92, 57, 20, 20},
        {panel->intensitySlider(), 8, 26, 92, 148, 28},
        {panel->shadowBox(), 9, 196, 97, 100, 17},
        {panel->darknessSlider(), 11, 206, 120, 148, 24},
        {panel->softnessSlider(), 12, 206, 144, 148, 24},
        {panel->disableShadowsBox(), 13, 196, 202, 148, 17},
        {panel->transparentShadowsBox(), 14, 196, 224, 148, 17},
        {panel->rayTraceBox(), 15, 196, 246, 148, 17},
        {panel->shadowRaysMenu(), 16, 216, 263, 95, 17},
        {panel->occlusionBox(), 17, 196, 287, 148, 17},
        {panel->occlusionQualityMenu(), 18, 216, 304, 128, 17},
        {panel->occlusionRaysMenu(), 19, 216, 324, 95, 17},
        {panel->ambientDistanceSlider(), 20, 206, 346, 148, 24},
        {panel->ambientDarknessSlider(), 21, 206, 370, 148, 24},
        {panel->viewer(), 0, 29, 137, 118, 120},
    };
    // Expected places are relative to the panel, not to the screen. The viewer is in the table
    // under id 0, as it is placed like the controls but has no command number of its own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.control->commandId(), c.id);
        vlRect r;
        c.control->bounds(&r);
        EXPECT_EQ(r.left(), c.x);
        EXPECT_EQ(r.top(), c.y);
        EXPECT_EQ(r.width(), c.w);
        EXPECT_EQ(r.height(), c.h);
    }
    // Slider ranges and starting values before a light is loaded into them.
    EXPECT_DOUBLE_EQ(panel->softnessSlider()->minimum(), 1.0);
    EXPECT_DOUBLE_EQ(panel->softnessSlider()->maximum(), 20.0);
    EXPECT_DOUBLE_EQ(panel->ambientDistanceSlider()->maximum(), 500.0);
    // The intensity slider has a number field beside it, while the darkness slider is a bare
    // track.
    EXPECT_NE(panel->intensitySlider()->firstField(), nullptr);
    EXPECT_EQ(panel->darknessSlider()->firstField(), nullptr);
    EXPECT_EQ(panel->commandsMenu()->shownText(), "Light Commands...");
    std::string quality;
    panel->occlusionQualityMenu()->textAt(1, &quality);
    EXPECT_EQ(quality, "More Accurate");
}

TEST_F(LightPanelTest, LabelsFollowTheOnOffAndShadowBoxes) {
    choose(2);
    const int depth = undoDepth();
    click(*panel->onOffBox());
    EXPECT_FALSE(scene().light(2)->isVisibleInherited());
    EXPECT_EQ(chooserText(2), "Light 2 (OFF)");
    // Depths are compared with the value taken after choose(), so whatever choosing a light does
    // to the history does not count.
    EXPECT_EQ(undoDepth(), depth + 1) << "one click, one undo level";
    click(*panel->onOffBox());
    click(*panel->shadowBox());
    EXPECT_TRUE(scene().light(2)->castsShadow());
    EXPECT_EQ(chooserText(2), "Light 2 (ON, Shadows)");
    EXPECT_FALSE(panel->darknessSlider()->isDisabled());
    EXPECT_FALSE(panel->softnessSlider()->isDisabled());
    // Three clicks so far, light off, light on and shadow on, make three levels. The single undo
    // below therefore takes back the shadow alone and leaves the light on.
    EXPECT_EQ(undoDepth(), depth + 3);
    // Undo gives the light back its old state; the panel shows it again.
    DynArray<SceneMember*> list(0, 10);
    ASSERT_GE(undoStep(&scene(), list), 0);
    // undoStep changes the scene and not the controls; the panel has to be told to load the edited
    // light again before its label and sliders can be checked.
    panel->run(PanelStep::reloadEdited, 0);
    panel->refresh(0);
    EXPECT_FALSE(scene().light(2)->castsShadow());
    EXPECT_EQ(chooserText(2), "Light 2 (ON)");
    EXPECT_TRUE(panel->darknessSlider()->isDisabled());
    EXPECT_EQ(panel->currentLight(), scene().light(2));
}

TEST_F(LightPanelTest, AStoredRayCountThatNoItemOffersShowsThirtySixRays) {
    struct Case {
        int32_t stored;
        const char* shown;
    };
    // The stored 2 and 0 match no item and fall back to 36 rays, while 144 and 1 have items of
    // their own. Both ray menus must follow the same rule.
    const Case cases[] = {{2, "36 rays"}, {144, "144 rays"}, {1, "1 ray"}, {0, "36 rays"}};
    for (const Case& c : cases) {
        renderer().numShadowRays = c.stored;
        renderer().numAmbientRays = c.stored;
        panel->refresh(0);
        EXPECT_EQ(panel->shadowRaysMenu()->shownText(), c.shown) << c.stored;
        EXPECT_EQ(panel->occlusionRaysMenu()->shownText(), c.shown) << c.stored;
    }
}

TEST_F(LightPanelTest, TheAmbientLightHasNoShadowControlsAndCannotBeTurned) {
    renderer().renderShadows = 0;
    panel->refresh(0);
    // The box has the opposite sense of the renderer's flag: renderShadows = 0 shows as checked.
    EXPECT_TRUE(panel->disableShadowsBox()->isChecked());
    choose(0);
    EXPECT_EQ(panel->currentLight(), scene().light(0));
    for (vlControl* control : {static_cast<vlControl*>(panel->shadowBox()),
                               static_cast<vlControl*>(panel->darknessSlider()),
                               static_cast<vlControl*>(panel->softnessSlider()),
                               static_cast<vlControl*>(panel->disableShadowsBox()),
                               static_cast<vlControl*>(panel->transparentShadowsBox())})
        EXPECT_TRUE(control->isDisabled()) << control->name();
    // The renderer still has its shadows off at this point. With the ambient light chosen the box
    // is blank as well as disabled, so its mark must not be read as the renderer's state.
    EXPECT_FALSE(panel->disableShadowsBox()->isChecked());
    EXPECT_FALSE(panel->viewer()->selectionShown());
    const Vector3 before = scene().light(0)->localTransform().rotate();
    const int depth = undoDepth();
    LumiLightingViewer& viewer = *panel->viewer();
    // A full press, move and release is sent, as the viewer has to refuse the drag by itself when
    // the light is ambient.
    vlEvent down = at(20, 20);
    viewer.onMouseDown(down);
    vlEvent move = at(80, 90);
    viewer.onMouseMove(move);
    vlEvent up = at(80, 90);
    viewer.onMouseUp(up);
    EXPECT_FALSE(viewer.dragging());
    EXPECT_EQ(undoDepth(), depth);
    const Vector3 after = scene().light(0)->localTransform().rotate();
    // Exact comparison is right here: an untouched rotation keeps the very same numbers.
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(after.z, before.z);
}

TEST_F(LightPanelTest, ASliderDragIsOneUndoLevel) {
    choose(1);
    const int depth = undoDepth();
    dragSlider(*panel->intensitySlider(), -40);
    const double shown = panel->intensitySlider()->currentValue();
    EXPECT_LT(shown, 100.0);
    // The light holds a fraction and the slider a percentage, so a slider at 60 would mean an
    // intensity of 0.6.
    EXPECT_DOUBLE_EQ(scene().light(1)->intensity(), shown / 100.0);
    EXPECT_EQ(undoDepth(), depth + 1);
    EXPECT_TRUE(panel->swatchRecord()->isThumbnailStale());
    DynArray<SceneMember*> list(0, 10);
    ASSERT_GE(undoStep(&scene(), list), 0);
    panel->run(PanelStep::reloadEdited, 0);
    EXPECT_DOUBLE_EQ(scene().light(1)->intensity(), 1.0);
    EXPECT_DOUBLE_EQ(panel->intensitySlider()->currentValue(), 100.0);
}

TEST_F(LightPanelTest, DraggingInTheViewerTurnsTheSelectedLight) {
    // The viewer is 118 x 120: a drag across 117 pixels is a full turn, down 119 pixels 180
    // degrees of tilt, clamped to +-90.
    struct Case {
        double startX, startY;
        int dx, dy;
        double rx, ry;
    };
    // In the first row 39 pixels across add 120 degrees and 17 down add about 25.7, giving about
    // (-12.4, 77.8). In the second, 60 down add about 90.8 to 30, which is clamped to 90. In the
    // third the tilt would reach -170 and is clamped to -90, while the turn goes from 350 to 710
    // and is not wrapped at 360.
    const Case cases[] = {
        {-38.1, -42.2, 39, 17, -38.1 + 17 * 180.0 / 119, -42.2 + 39 * 360.0 / 117},
        {30.0, 0.0, 0, 60, 90.0, 0.0},
        {10.0, 350.0, 117, -119, -90.0, 710.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startX);
        choose(1);
        // The roll of 12 degrees is there to be lost: a drag sets z to 0, as checked below.
        scene().light(1)->localTransform().setRotate(c.startX, c.startY, 12.0);
        const int depth = undoDepth();
        LumiLightingViewer& viewer = *panel->viewer();
        vlEvent down = at(10, 0);
        viewer.onMouseDown(down);
        EXPECT_TRUE(viewer.dragging());
        // A halfway move comes first, so the end result shows that steps neither add up twice nor
        // lose fractions, and that two moves still make one undo level.
        vlEvent half = at(10 + c.dx / 2, c.dy / 2);
        viewer.onMouseMove(half);
        vlEvent move = at(10 + c.dx, c.dy);
        viewer.onMouseMove(move);
        viewer.onMouseUp(move);
        const Vector3 r = scene().light(1)->localTransform().rotate();
        EXPECT_NEAR(r.x, c.rx, 1e-9);
        EXPECT_NEAR(r.y, c.ry, 1e-9);
        EXPECT_EQ(r.z, 0.0);
        EXPECT_EQ(undoDepth(), depth + 1);
        EXPECT_TRUE(panel->swatchRecord()->isThumbnailStale());
    }
}

TEST_F(LightPanelTest, APressWithoutAMoveTakesNoSnapshotButRendersTheSwatchAgain) {
    choose(1);
    panel->swatchRecord()->setThumbnailStale(false);
    const int depth = undoDepth();
    vlEvent press = at(40, 40);
    panel->viewer()->onMouseDown(press);
    panel->viewer()->onMouseUp(press);
    // The snapshot for undo belongs to the first move, not to the press, so a mere click leaves no
    // empty level behind.
    EXPECT_EQ(undoDepth(), depth);
    EXPECT_TRUE(panel->swatchRecord()->isThumbnailStale());
}

TEST_F(LightPanelTest, AShiftDragLeavesTheSwatchUntilTheRelease) {
    choose(1);
    // The flag is cleared by hand, since choosing the light may have left it set and the check
    // after the move would then prove nothing.
    panel->swatchRecord()->setThumbnailStale(false);
    LumiLightingViewer& viewer = *panel->viewer();
    vlEvent down = at(40, 40, true);
    viewer.onMouseDown(down);
    vlEvent move = at(60, 50, true);
    viewer.onMouseMove(move);
    EXPECT_FALSE(panel->swatchRecord()->isThumbnailStale());
    viewer.onMouseUp(move);
    EXPECT_TRUE(panel->swatchRecord()->isThumbnailStale());
}

TEST_F(LightPanelTest, AllLightsSettingsReachTheRenderer) {
    // Known values are set and loaded by refresh, so the clicks below start from a fixed state. An
    // ambientOcclusion of 1 stands for off, and the values 2 and 3 are the qualities.
    renderer().renderShadows = 1;
    renderer().rayTraceShadows = 0;
    renderer().ambientOcclusion = 1;
    panel->refresh(0);
    EXPECT_TRUE(panel->shadowRaysMenu()->isDisabled());
    EXPECT_TRUE(panel->occlusionRaysMenu()->isDisabled());

    click(*panel->disableShadowsBox());
    EXPECT_EQ(renderer().renderShadows, 0);
    // Each shadow setting is kept twice, in the render view and in a process-wide global, and an
    // edit must change both.
    EXPECT_FALSE(RenderShadows);
    click(*panel->transparentShadowsBox());
    EXPECT_EQ(renderer().shadowsHaveTransparency, 1);
    EXPECT_TRUE(ShadowsHaveTransparency);
    click(*panel->rayTraceBox());
    EXPECT_EQ(renderer().rayTraceShadows, 1);
    EXPECT_TRUE(RayTraceShadows);
    EXPECT_FALSE(panel->shadowRaysMenu()->isDisabled());
    // The item's id is not the ray count: id 6 of this menu gives 144 rays, and id 2 of the
    // occlusion menu gives 4.
    chooseItem(*panel->shadowRaysMenu(), 6);
    EXPECT_EQ(renderer().numShadowRays, 144);
    EXPECT_EQ(NumShadowRays, 144);

    // Selecting without a command leaves the panel uninformed. The click that follows switches
    // occlusion on and takes up the quality the menu already shows, 3.
    panel->occlusionQualityMenu()->selectId(3);
    click(*panel->occlusionBox());
    EXPECT_EQ(renderer().ambientOcclusion, 3);
    EXPECT_FALSE(panel->ambientDistanceSlider()->isDisabled());
    chooseItem(*panel->occlusionQualityMenu(), 2);
    EXPECT_EQ(renderer().ambientOcclusion, 2);
    chooseItem(*panel->occlusionRaysMenu(), 2);
    EXPECT_EQ(renderer().numAmbientRays, 4);
    // Setting the value and then sending the slider's command stands in for a drag. The distance
    // passes unscaled, 250 to 250.0, while the darkness is a percentage, 40 to 0.4.
    panel->ambientDistanceSlider()->setCurrentValue(250.0);
    panel->sendCommand(LumiLightPanel::kAmbientDistanceId, 0, 22);
    EXPECT_DOUBLE_EQ(renderer().ambientDistance, 250.0);
    panel->ambientDarknessSlider()->setCurrentValue(40.0);
    panel->sendCommand(LumiLightPanel::kAmbientDarknessId, 0, 22);
    EXPECT_DOUBLE_EQ(renderer().ambientDarkness, 0.4);
    click(*panel->occlusionBox());
    EXPECT_EQ(renderer().ambientOcclusion, 1);
    EXPECT_TRUE(panel->occlusionQualityMenu()->isDisabled());
    EXPECT_TRUE(panel->ambientDarknessSlider()->isDisabled());

    // A rebuild shows what the renderer holds.
    panel->refresh(0);
    EXPECT_TRUE(panel->disableShadowsBox()->isChecked());
    EXPECT_TRUE(panel->rayTraceBox()->isChecked());
    EXPECT_EQ(panel->shadowRaysMenu()->shownText(), "144 rays");
    EXPECT_FALSE(panel->occlusionBox()->isChecked());
}

TEST_F(LightPanelTest, ColoursOutsideZeroToOneAreClampedAndRounded) {
    // The channels cover too high, too low and a tie: 1.5 becomes 65535, -0.25 becomes 0, and 0.5
    // gives 32767.5, which rounds up to 32768.
    const float rgba[4] = {1.5f, -0.25f, 0.5f, 1.0f};
    scene().light(1)->setColor(rgba);
    choose(1);
    const vlColor& shown = panel->colorControl()->color();
    EXPECT_EQ(shown.red(), 65535);
    EXPECT_EQ(shown.green(), 0);
    EXPECT_EQ(shown.blue(), 32768);
    // And back: each channel over 65535, alpha 1, one undo level.
    const int depth = undoDepth();
    // 13107 / 65535 is 0.2, so the way back to the light's floats can be checked with a round
    // number.
    panel->colorControl()->setColor(vlColor(13107, 65535, 0, vlColor::kModelRGB));
    panel->sendCommand(LumiLightPanel::kColorId, 0, 22);
    float now[4] = {0, 0, 0, 0};
    scene().light(1)->color(now);
    EXPECT_FLOAT_EQ(now[0], 0.2f);
    EXPECT_FLOAT_EQ(now[1], 1.0f);
    EXPECT_FLOAT_EQ(now[2], 0.0f);
    EXPECT_FLOAT_EQ(now[3], 1.0f);
    EXPECT_EQ(undoDepth(), depth + 1);
}

TEST_F(LightPanelTest, AChooserValueOutOfRangeChangesNothing) {
    choose(3);
    for (int32_t value :
         {-1, -12345, LumiLightPanel::kFirstLightItem + 7, LumiLightPanel::kFirstLightItem - 1}) {
        // With seven lights the valid ids run from kFirstLightItem to kFirstLightItem + 6, so the
        // list tries the neighbour on either side as well as negative values.
        panel->sendCommand(LumiLightPanel::kChooserId, value, 22);
        EXPECT_EQ(panel->currentLightIndex(), 3) << value;
    }
    // A scene with the ambient light alone keeps the edited light on a fresh start.
    for (int i = scene().lightCount() - 1; i >= 1; --i)
        deleteSceneMember(scene().light(i));
    panel->releaseSwatchRecord();
    panel->refreshFromScene();
    EXPECT_EQ(panel->chooser()->itemCount(), 1);
    EXPECT_EQ(chooserText(0), "Ambient");
}

TEST_F(LightPanelTest, ARepaintAskedDuringADrawingIsKeptAndDrawnLater) {
    LumiLightingViewer& viewer = *panel->viewer();
    pumpFor(100);
    const int before = viewer.drawCount();
    int nested = 0;
    LumiLightingViewer::setDrawObserver([&](LumiLightingViewer& drawing) {
        // The observer asks for a nested drawing the first time only; asking at every drawing
        // would leave a new request pending each time and the wait below would not end.
        if (nested++ == 0) {
            EXPECT_EQ(drawing.drawPreview(), -1);
        }
    });
    EXPECT_EQ(viewer.drawPreview(), 0);
    EXPECT_TRUE(viewer.drawPending());
    ASSERT_TRUE(pumpUntil([&] { return !viewer.drawPending(); }));
    // At least two more drawings are due: the one called directly and the postponed one that the
    // event loop made.
    EXPECT_GE(viewer.drawCount(), before + 2);
}

TEST_F(LightPanelTest, TheViewerSitsInAFiveRingFrame) {
    panel->markTreeForRedraw();
    pumpFor(300);
    // Outside in along the viewer's left edge: black, (141, 141, 169), 199 grey, (214, 214, 254),
    // black.
    const plat::Rgb rings[] = {
        {0, 0, 0}, {141, 141, 169}, {199, 199, 199}, {214, 214, 254}, {0, 0, 0}};
    for (int i = 0; i < 5; ++i) {
        // The viewer's left edge is at x = 29, so the rings are the columns 24 to 28; y = 190 lies
        // between its top at 137 and its bottom at 257.
        const plat::Rgb p = screenPixel(29 - 5 + i, 190);
        EXPECT_EQ(p.r, rings[i].r) << i;
        EXPECT_EQ(p.g, rings[i].g) << i;
        EXPECT_EQ(p.b, rings[i].b) << i;
    }
    // The sphere is lit in the middle of the viewer.
    const plat::Rgb centre = screenPixel(29 + 59, 137 + 60);
    EXPECT_GT(centre.r + centre.g + centre.b, 60);
}

TEST_F(LightPanelTest, SaveLightToBinAddsTheSwatchAndWritesTheLibrary) {
    char pattern[] = "/tmp/lightpanel-home-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string home = pattern;
    // The folder goes however the test ends.
    struct RemovedAtEnd {
        // Being declared outside the inner block, this object outlives the environment setting
        // there, and its destructor also runs when an ASSERT returns early.
        std::string path;
        ~RemovedAtEnd() { std::filesystem::remove_all(path); }
    } removed{home};
    {
        ff_test::ScopedEnv env("FACETFORGE_HOME", home);
        // The swatch folder as the program's start-up seeds it.
        FilePath libraries;
        librariesFolder(libraries, kProductName, nullptr, true);
        std::filesystem::create_directories(std::string(libraries.c_str()) + "/Velloran Swatches");
        LumiLightManager& lights = *styleManagers().lights;
        const int before = lights.list().count();
        choose(2);
        chooseItem(*panel->commandsMenu(), LumiLightPanel::kSaveToBinItem);
        ASSERT_EQ(lights.list().count(), before + 1);
        // The list had `before` entries, so that number is the index of the one just appended.
        LumiStyle* added = lights.list().at(before);
        EXPECT_TRUE(added->inBin());
        EXPECT_STREQ(added->name(), "Light 2");
        EXPECT_NE(added->member(), scene().light(2)) << "the bin keeps a copy of its own";
        // The swatch file and the index that lists it.
        std::string swatchFile;
        std::string index;
        // The whole home is searched by file name, so the test does not depend on which subfolder
        // the library picks.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
            const std::string name = entry.path().filename().string();
            if (name == "Light 2.vll") swatchFile = entry.path().string();
            if (name == "_Light Swatches.idx") {
                std::ifstream in(entry.path());
                index.assign(std::istreambuf_iterator<char>(in), {});
            }
        }
        EXPECT_FALSE(swatchFile.empty()) << "no Light 2.vll under " << home;
        // The newline ends the name, so an entry such as "Light 20" would not pass for it.
        EXPECT_NE(index.find("Light 2\n"), std::string::npos) << index;
        // The message is evaluated only when the check fails, that is when there is an alert, so
        // front() is not called on an empty list.
        EXPECT_TRUE(ff_test::alerts().empty()) << ff_test::alerts().front();
        // The fixture does not rebuild the style managers, so the swatch is taken out by hand to
        // keep it from later tests.
        lights.list().remove(added);
    }
}

TEST_F(LightPanelTest, AReplacedSceneIsFollowedOnceThePanelLetGoOfTheOldOne) {
    // The reset has to come before setScene: it makes the panel drop its light and swatch record,
    // which refer to the old scene.
    panel->run(PanelStep::reset, 0);
    EXPECT_EQ(panel->swatchRecord(), nullptr);
    EXPECT_EQ(panel->currentLight(), nullptr);
    manager->setScene(buildDefaultScene("Second", true));
    manager->fixUpProjectScene();
    // Drawing before the panel is refreshed reaches only the new scene.
    EXPECT_EQ(panel->viewer()->drawPreview(), 0);
    EXPECT_EQ(panel->viewer()->manipulator()->camera(), scene().findCamera("lighting_cam"));
    panel->refreshFromScene();
    EXPECT_EQ(panel->currentLight(), scene().light(1));
    EXPECT_EQ(panel->viewer()->manipulator()->light(), scene().light(1));
    ASSERT_NE(panel->swatchRecord(), nullptr);
    EXPECT_EQ(panel->swatchRecord()->member(), scene().light(1));
}

// What the panel asked of the 3D Preview.
class RecordedPreview : public LightEditorNeighbours {
  public:
    void refreshPreview(int mode) override { refreshes.push_back(mode); }
    void redrawPreviewViews() override { ++redraws; }
    void aimPreviewLight(int index) override { aimed.push_back(index); }
    // Lists and not counts, so one comparison covers both the number of calls and their arguments:
    // {3} means a single call with 3.
    std::vector<int> refreshes;
    int redraws = 0;
    std::vector<int> aimed;
};

TEST_F(LightPanelTest, ThePreviewAimsTheChosenLightAndRedrawsAfterEdits) {
    RecordedPreview preview;
    // The earlier neighbours are put back at the end, since the registered pointer would otherwise
    // outlive the local recorder.
    LightEditorNeighbours* kept = registeredLightEditorNeighbours();
    setLightEditorNeighbours(&preview);
    choose(3);
    EXPECT_EQ(preview.aimed, std::vector<int>{3});
    EXPECT_TRUE(preview.refreshes.empty()) << "choosing a light changes nothing to draw";
    click(*panel->shadowBox());
    EXPECT_EQ(preview.refreshes, std::vector<int>{1});
    // A drag step redraws the views, a Shift drag step does not; the release does.
    LumiLightingViewer& viewer = *panel->viewer();
    vlEvent down = at(30, 30);
    viewer.onMouseDown(down);
    vlEvent move = at(40, 35);
    viewer.onMouseMove(move);
    vlEvent shifted = at(50, 40, true);
    viewer.onMouseMove(shifted);
    EXPECT_EQ(preview.redraws, 1);
    viewer.onMouseUp(shifted);
    // The release redraws even though Shift is still held, so the views catch up with the step
    // that was left out.
    EXPECT_EQ(preview.redraws, 2);
    setLightEditorNeighbours(kept);
}

TEST(LightPanelMaker, PanelNineIsTheLightEditor) {
    started_program::start();
    const PanelMaker* maker = panelMakers().maker(9);
    ASSERT_NE(maker, nullptr);
    // The test asks only whether both functions are set; it does not call them, so it needs
    // neither a scene nor a window.
    EXPECT_TRUE(static_cast<bool>(maker->make));
    EXPECT_TRUE(static_cast<bool>(maker->refresh));
}

}  // namespace lumi_light_panel_x11_test
