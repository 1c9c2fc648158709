#include "app/views/lumi_3d_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/controls/lumi_tool_shelf.h"
#include "app/controls/vl_background_chooser.h"
#include "app/dialogs/lumi_dialog.h"
#include "app/dialogs/lumi_lens_dialog.h"
#include "app/views/light_aim_dragger.h"
#include "app/views/lumi_3d_panel_ui_state.h"
#include "app/views/lumi_multi_scene_view.h"
#include "app/views/lumi_scene_view.h"
#include "app/views/lumi_scene_view_top_menu.h"
#include "app/views/render_test_service.h"
#include "app/views/space_bar_hold.h"
#include "app/views/tool_numbers.h"
#include "app/views/view_manipulator.h"
#include "core/alert_message.h"
#include "materials/images/image_map.h"
#include "materials/material_x.h"
#include "objects/object_p.h"
#include "platform/cursor.h"
#include "project/camera_view_manager.h"
#include "project/camera_view_service.h"
#include "project/libraries/lumi_material_style.h"
#include "project/libraries/lumi_style.h"
#include "project/libraries/style_managers.h"
#include "project/lumi_scene_manager.h"
#include "project/panel_registry.h"
#include "project/project_prefs.h"
#include "project/project_undo.h"
#include "project/scene_object_commands.h"
#include "render/gl/gl_context_family.h"
#include "render/output/scene_renderer.h"
#include "scene/camera.h"
#include "scene/default_scene.h"
#include "scene/primitive_factory.h"
#include "scene/scene_x.h"
#include "scene/standard_view.h"
#include "scene/undo_checkpoints.h"
#include "tests/objects/mesh_object.h"
#include "tests/project/libraries/applied_recorder.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/started_program.h"
#include "tests/support/text_command_stream.h"
#include "tests/toolkit/x11/xvfb_fixture.h"
#include "timeline/timeline_services.h"
#include "timeline/track_manager.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_drag_ctl.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_loop.h"
#include "toolkit/vl_picture.h"

namespace lumi_3d_panel_x11_test {

// How far a camera's eye and target moved together.
double cameraMoved(const Vector3& eye0, const Vector3& target0, const Camera& camera) {
    const Vector3 eye = camera.eye();
    const Vector3 target = camera.target();
    return std::fabs(eye.x - eye0.x) + std::fabs(eye.y - eye0.y) + std::fabs(eye.z - eye0.z) +
           std::fabs(target.x - target0.x) + std::fabs(target.y - target0.y) +
           std::fabs(target.z - target0.z);
}

using ff_test::alerts;
using ff_test::recordAlert;

XvfbEnvironment* gServer = xvfbEnvironment();

// A program with a default project, and a shown top-level window to hold the views.
class ViewsWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        std::string why;
        ASSERT_TRUE(loadGLExtensions(&why)) << why;
        alerts().clear();
        setAlertMessageHandler(recordAlert);
        manager = std::make_unique<LumiSceneManager>();
        manager->setScene(buildDefaultScene("Untitled", true));
        manager->fixUpProjectScene();
        setSceneManager(manager.get());
        host = std::make_unique<vlWindow>(vlRect(50, 50, 690, 530), nullptr, "views", true, false,
                                          false, false, false, false, false);
        ASSERT_EQ(host->create(), 0);
        ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(host->handle()); }));
    }
    void TearDown() override {
        host.reset();
        pumpFor(20);
        setSceneManager(nullptr);
        manager.reset();
        setAlertMessageHandler(nullptr);
        destroyGLContexts();
    }
    SceneX& scene() { return *manager->scene(); }

    std::unique_ptr<LumiSceneManager> manager;
    std::unique_ptr<vlWindow> host;
};

// The screen's colour at a point of a window.
plat::Rgb screenPixel(vlWindow& window, int px, int py) {
    pumpFor(50);
    int x = 0;
    int y = 0;
    plat::screenPosition(window.handle(), &x, &y);
    plat::Surface shot(1, 1);
    EXPECT_TRUE(plat::captureScreen(x + px, y + py, 1, 1, &shot));
    return shot.pixel(0, 0);
}

class PanelTest : public ViewsWindowTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ViewsWindowTest::SetUp());
        panel.reset(
            static_cast<Lumi3DPanel*>(makePreviewPanel(vlRect(0, 0, 640, 480), host.get())));
    }
    void TearDown() override {
        panel.reset();
        ViewsWindowTest::TearDown();
    }
    std::vector<std::string> cameras() const {
        std::vector<std::string> names;
        for (int k = 1; k <= 4; ++k)
            names.push_back(panel->viewportCameraName(k));
        return names;
    }
    std::vector<std::string> renderTestItems() const {
        std::vector<std::string> items;
        vlMenu* menu = panel->renderTestMenu();
        for (int i = 0; i < menu->itemCount(); ++i) {
            std::string text;
            menu->textAt(i, &text);
            bool found = false;
            items.push_back(std::to_string(menu->idOfText(text.c_str(), &found)) + " " + text);
        }
        return items;
    }
    // The user picks a camera in viewport k's camera menu.
    void pickCamera(int k, int number) {
        panel->viewport(k)->topMenu()->sendCommand(LumiSceneViewTopMenu::kCameraMenuId, number,
                                                   kEventOther);
    }

    std::unique_ptr<Lumi3DPanel> panel;
};

TEST_F(PanelTest, ANewPanelShowsFourViewports) {
    EXPECT_EQ(cameras(),
              (std::vector<std::string>{"|CamTop", "dflt_cam", "|CamFront", "|CamRight"}));
    EXPECT_EQ(panel->splitLayout(), 4);
    EXPECT_EQ(panel->multiView()->layout(), 4);
    EXPECT_EQ(renderTestItems(), (std::vector<std::string>{"1 Top Camera", "2 Main Camera",
                                                           "3 Front Camera", "4 Right Camera"}));
    EXPECT_FALSE(panel->renderTestMenu()->isHidden());
    EXPECT_TRUE(panel->renderTestButton()->isHidden());
    EXPECT_EQ(panel->mainView(), panel->viewport(2));
    std::string text;
    panel->splitMenu()->textAt(1, &text);
    EXPECT_EQ(text, "Two Vertical ");
}

// Each viewport's strip of menus keeps them inside it: a cell narrower than the three menus
// narrows them alike (the View menu was cut at the cell's edge), a wide one keeps their places.
TEST_F(PanelTest, TheMenuStripsFitTheirViewports) {
    const struct {
        int panelWidth;
        bool narrowed;
    } cases[] = {{640, true}, {1000, false}};
    const auto boundsOf = [](const vlWindow* w) {
        vlRect r;
        w->bounds(&r);
        return r;
    };
    const auto sides = [](const vlRect& r) {
        return std::vector<int>{r.left(), r.top(), r.right(), r.bottom()};
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panelWidth);
        panel->setBounds(vlRect(0, 0, c.panelWidth, 480));
        for (int k = 1; k <= 4; ++k) {
            LumiSceneViewTopMenu* strip = panel->viewport(k)->topMenu();
            ASSERT_NE(strip, nullptr);
            vlRect r;
            strip->clientRect(&r);
            const vlRect camera = boundsOf(strip->cameraMenu());
            const vlRect lens = boundsOf(strip->lensMenu());
            const vlRect view = boundsOf(strip->viewMenu());
            EXPECT_LE(view.right(), r.width()) << "viewport " << k;
            EXPECT_LT(camera.right(), lens.left());
            EXPECT_LT(lens.right(), view.left());
            EXPECT_EQ(view.width() < 100, c.narrowed) << "viewport " << k;
            if (!c.narrowed) {
                EXPECT_EQ(sides(camera), (std::vector<int>{5, 5, 155, 22}));
                EXPECT_EQ(sides(view), (std::vector<int>{265, 5, 365, 22}));
            }
        }
    }
}

// The viewports show the renderer's pictures through their own pixels: no OpenGL surface of a
// window's own is made, drawn or not (each cost a context and a compiled shader), and what the
// screen shows in each viewport is the picture the view was given.
TEST_F(PanelTest, TheViewportsShowTheirPicturesWithoutSurfacesOfTheirOwn) {
    for (int k = 1; k <= 4; ++k)
        EXPECT_FALSE(panel->viewport(k)->hasContext()) << k;
    host->markTreeForRedraw();
    ASSERT_TRUE(pumpUntil([&] {
        for (int k = 1; k <= 4; ++k) {
            if (panel->viewport(k)->drawCount() == 0) return false;
        }
        return true;
    }));
    for (int k = 1; k <= 4; ++k) {
        LumiSceneView& view = *panel->viewport(k);
        EXPECT_FALSE(view.hasContext()) << k;
        vlRect r;
        view.clientRect(&r);
        const plat::Surface* pixels = plat::windowSurface(view.handle());
        ASSERT_NE(pixels, nullptr) << k;
        ASSERT_EQ(pixels->width(), r.width()) << k;
        for (const auto& [x, y] : {std::pair{r.width() / 2, r.height() / 2}, std::pair{2, 3}}) {
            const plat::Rgb shown = pixels->pixel(x, y);
            EXPECT_NE(shown, (plat::Rgb{0, 0, 0})) << k << " at " << x << ", " << y;
            EXPECT_EQ(screenPixel(view, x, y), shown) << k << " at " << x << ", " << y;
        }
    }
}

TEST_F(PanelTest, EachLayoutRemembersItsCameras) {
    pickCamera(1, 5);
    EXPECT_EQ(panel->viewportCameraName(1), "|CamBack");
    // Fixed views have no lens or view menu.
    EXPECT_TRUE(panel->viewport(1)->topMenu()->lensMenu()->isHidden());

    panel->setSplitLayout(1);
    EXPECT_EQ(panel->viewportCameraName(1), "dflt_cam");
    EXPECT_TRUE(panel->viewport(2)->isHidden());
    EXPECT_FALSE(panel->renderTestButton()->isHidden());
    EXPECT_TRUE(panel->renderTestMenu()->isHidden());

    panel->setSplitLayout(4);
    EXPECT_EQ(cameras(),
              (std::vector<std::string>{"|CamBack", "dflt_cam", "|CamFront", "|CamRight"}));
    EXPECT_EQ(*panel->rememberedCamera(4, 1), "|CamBack");

    pickCamera(1, 2);
    EXPECT_FALSE(panel->viewport(1)->topMenu()->lensMenu()->isHidden());
}

TEST_F(PanelTest, ASplitOutsideTheMenuSwitchesNoCamera) {
    panel->setSplitLayout(2);
    EXPECT_EQ(panel->viewportCameraName(2), "|CamTop");
    pickCamera(2, 9);
    panel->sendCommand(Lumi3DPanel::kSplitMenuId, 7, kEventOther);
    EXPECT_EQ(*panel->rememberedCamera(2, 2), "|CamBottom");
    EXPECT_EQ(panel->multiView()->layout(), 2);
    EXPECT_EQ(panel->viewportCameraName(2), "|CamBottom");
    // A submenu item's command is consumed without effect.
    vlEvent submenu;
    submenu.id = Lumi3DPanel::kSplitMenuId;
    submenu.value = vlMenu::kSubmenuId;
    EXPECT_TRUE(panel->onCommand(submenu));
    EXPECT_EQ(panel->multiView()->layout(), 2);
}

TEST_F(PanelTest, ACameraPickedInAViewportRenamesItsRenderTestItem) {
    pickCamera(3, 6);
    EXPECT_EQ(renderTestItems()[2], "3 Left Camera");
    EXPECT_EQ(*panel->rememberedCamera(4, 3), "|CamLeft");
}

// Splitter drags through the multi view's own mouse handling, and the double-click reset.
TEST_F(PanelTest, SplittersDragSnapAndReset) {
    LumiMultiSceneView* multi = panel->multiView();
    vlRect client;
    multi->clientRect(&client);
    const int W = client.width();
    const int H = client.height();
    ASSERT_GT(W, 100);
    vlEvent press;
    press.point = vlPoint(W / 2, H / 2);
    multi->onMouseDown(press);
    EXPECT_EQ(multi->dragState(), LumiMultiSceneView::kBothBars);
    vlEvent move;
    move.point = vlPoint(W / 4, H / 2 + 1);
    multi->onMouseMove(move);
    multi->onMouseUp(move);
    EXPECT_EQ(multi->dragState(), LumiMultiSceneView::kNoDrag);
    EXPECT_NEAR(multi->horizSplit(), 0.25, 2.0 / W);
    EXPECT_DOUBLE_EQ(multi->vertSplit(), 0.5);
    vlRect first;
    panel->viewport(1)->bounds(&first);
    EXPECT_NEAR(first.width(), W / 4 - 3, 2);

    // Away from both bars nothing is dragged.
    press.point = vlPoint(5, 5);
    multi->onMouseDown(press);
    EXPECT_EQ(multi->dragState(), LumiMultiSceneView::kNoDrag);
    multi->onMouseUp(press);

    multi->onDoubleClick(press);
    EXPECT_DOUBLE_EQ(multi->horizSplit(), 0.5);
    EXPECT_DOUBLE_EQ(multi->vertSplit(), 0.5);
}

// The pointer moved over the bars by the server shows the splitter cursors: four ways where they
// cross, left-right over the upright bar, up-down over the lying one.
TEST_F(PanelTest, TheBarsShowTheSplitterCursors) {
    LumiMultiSceneView* multi = panel->multiView();
    vlRect client;
    multi->clientRect(&client);
    const int sx = client.width() / 2;
    const int sy = client.height() / 2;
    const struct {
        int x, y, cursor;
    } cases[] = {{sx, sy, 362}, {sx, 60, 363}, {20, sy, 364}, {sx + 1, sy + 2, 362}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        int x = c.x, y = c.y;
        plat::mapPoint(multi->handle(), nullptr, &x, &y);
        plat::setCurrentCursor(plat::kArrowCursor);
        ASSERT_EQ(runTool("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y)), 0);
        EXPECT_TRUE(pumpUntil([&] { return plat::currentCursor() == c.cursor; }));
    }
}

// Every viewport's light dragger aims the light the Light Editor tells, and keeps it through the
// panel's updates.
TEST_F(PanelTest, TheViewsAimTheLightEditorsLight) {
    ASSERT_GE(scene().lightCount(), 3);
    const auto aimed = [&](int k) {
        LightAimDragger* dragger = panel->viewport(k)->manipulator()->lightDragger();
        return dragger != nullptr ? dragger->light() : nullptr;
    };
    panel->run(PanelStep::aimLight, 2);
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(aimed(k), scene().light(2)) << k;
    for (const int kind : {1, 0}) {
        panel->run(PanelStep::update, kind);
        EXPECT_EQ(aimed(1), scene().light(2)) << kind;
    }
}

// The splitter bars are drawn in the frame grey between the viewports.
TEST_F(PanelTest, TheSplitterBarsShowBetweenTheViewports) {
    LumiMultiSceneView* multi = panel->multiView();
    vlRect client;
    multi->clientRect(&client);
    const int sx = client.width() / 2;
    const int sy = client.height() / 2;
    vlEvent paint;
    multi->draw(paint);
    for (const auto& [px, py] : {std::pair{20, sy - 3}, std::pair{sx + 3, 60}}) {
        const plat::Rgb c = screenPixel(*multi, px, py);
        EXPECT_NEAR(c.r, 60, 2) << px << "," << py;
        EXPECT_NEAR(c.g, 60, 2) << px << "," << py;
        EXPECT_NEAR(c.b, 60, 2) << px << "," << py;
    }
}

TEST_F(PanelTest, AMultiViewTakesOnlyLayoutsItsViewsCanFill) {
    LumiMultiSceneView multi(vlRect(0, 0, 300, 200), host.get(), 70);
    multi.setLayout(1, false);
    EXPECT_EQ(multi.layout(), 1);
    multi.setLayout(2, false);
    EXPECT_EQ(multi.layout(), 1);
    multi.addView(panel->viewport(1), false);
    multi.setLayout(5, false);
    EXPECT_EQ(multi.layout(), 5);
    multi.setLayout(4, false);
    EXPECT_EQ(multi.layout(), 5);
    multi.setLayout(0, false);
    EXPECT_EQ(multi.layout(), 5);
}

// Render Test renders viewport 1 in one view, else the viewport chosen in its menu.
TEST_F(PanelTest, RenderTestRendersTheChosenViewport) {
    struct Recorder : RenderTestService {
        void renderViewport(LumiSceneView& viewport) override {
            rendered.push_back(viewport.cameraName());
        }
        std::vector<std::string> rendered;
    } recorder;
    setRenderTestService(&recorder);
    panel->setSplitLayout(1);
    panel->sendCommand(Lumi3DPanel::kRenderTestId, 0, kEventOther);
    panel->setSplitLayout(2);
    panel->renderTestMenu()->selectId(2);
    panel->renderTestMenu()->setTitle("Rendering", false, false);
    panel->sendCommand(Lumi3DPanel::kRenderTestId, 2, kEventOther);
    setRenderTestService(nullptr);
    EXPECT_EQ(recorder.rendered, (std::vector<std::string>{"dflt_cam", "|CamTop"}));
    EXPECT_EQ(panel->renderTestMenu()->shownText(), "Render Test");
    // Without the Output panel nothing is rendered and nothing fails.
    panel->sendCommand(Lumi3DPanel::kRenderTestId, 1, kEventOther);
}

TEST_F(PanelTest, ViewportCamerasSwitchOnlyWhereShownUnlessForced) {
    panel->setSplitLayout(2);
    panel->setViewportCamera(3, "|CamLeft", false);
    EXPECT_EQ(panel->viewportCameraName(3), "|CamFront");
    panel->setViewportCamera(3, "|CamLeft", true);
    EXPECT_EQ(panel->viewportCameraName(3), "|CamLeft");
    panel->setViewportCamera(1, "no such camera", false);
    EXPECT_EQ(panel->viewportCameraName(1), "dflt_cam");
    EXPECT_EQ(*panel->rememberedCamera(4, 3), "|CamFront");
}

TEST_F(PanelTest, PreviewClipRangeReachesTheFreeCamerasOnly) {
    struct Case {
        double nearIn, farIn, nearOut, farOut;
    };
    const Case cases[] = {{0, -5, 0.1, 30000.0}, {500, 100, 100, 100}, {2, 900, 2, 900}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nearIn);
        scene().findCamera("|CamTop")->setClip(1, 2);
        Lumi3DPanel::setPreviewClipRange(c.nearIn, c.farIn);
        for (const char* name : {"dflt_cam", "|CamAlt1", "|CamAlt2"}) {
            Camera* camera = scene().findCamera(name);
            ASSERT_NE(camera, nullptr) << name;
            EXPECT_DOUBLE_EQ(camera->clipNear(), c.nearOut) << name;
            EXPECT_DOUBLE_EQ(camera->clipFar(), c.farOut) << name;
        }
        EXPECT_DOUBLE_EQ(scene().findCamera("|CamTop")->clipFar(), 2);
    }
}

// What a gesture moved shows in every viewport once the button is released, also when the drag
// ended outside the view: the main camera's icon in the Top, Front and Right views too.
TEST_F(PanelTest, AReleaseRedrawsEveryViewport) {
    LumiSceneView* dragged = panel->viewport(2);
    ASSERT_NE(dragged, nullptr);
    vlEvent press;
    press.point = vlPoint(60, 60);
    dragged->onMouseDown(press);
    vlEvent move;
    move.point = vlPoint(-40, 500);
    dragged->onMouseMove(move);
    for (int k = 1; k <= 4; ++k)
        panel->viewport(k)->setNeedsRedraw(false);
    dragged->onMouseUp(move);
    for (int k = 1; k <= 4; ++k)
        EXPECT_TRUE(panel->viewport(k)->needsRedraw()) << k;
}

// Each drag step outside Camera mode redraws every viewport, as what moves shows in all of them;
// a camera drag in Camera mode redraws only its own view until the release.
TEST_F(PanelTest, ADragStepOutsideCameraModeRedrawsEveryViewport) {
    struct Case {
        int mode;
        int tool;
        bool all;
    };
    const Case cases[] = {
        {tool_numbers::kObjectMode, tool_numbers::kTrack, true},
        {tool_numbers::kLightMode, tool_numbers::kTumble, true},
        {tool_numbers::kCameraMode, tool_numbers::kTumble, false},
    };
    LumiSceneView* dragged = panel->viewport(2);
    ASSERT_NE(dragged, nullptr);
    for (const Case& c : cases) {
        dragged->setMode(c.mode);
        dragged->setTool(c.tool);
        vlEvent press;
        press.point = vlPoint(60, 60);
        dragged->onMouseDown(press);
        for (int k = 1; k <= 4; ++k)
            panel->viewport(k)->setNeedsRedraw(false);
        vlEvent move;
        move.point = vlPoint(80, 70);
        dragged->onMouseMove(move);
        for (int k = 1; k <= 4; ++k)
            EXPECT_EQ(panel->viewport(k)->needsRedraw(), c.all || k == 2) << c.mode << " " << k;
        dragged->onMouseUp(move);
    }
}

// In Object mode a press acts on the selection: a drag over an object nobody selected moves
// nothing; a click selects it, then the same drag moves it as one undo level, every viewport
// redraws, and the undo puts it back where it was.
TEST_F(PanelTest, InObjectModeAClickSelectsWhatTheNextDragMoves) {
    // The once-a-run Tweak warning would take the first drag; it is put back however we leave.
    struct WarningOff {
        WarningOff() { projectPrefs().doIAlertAboutTweaks = 0; }
        ~WarningOff() { projectPrefs().doIAlertAboutTweaks = 1; }
    } warningOff;
    setUndoDepth(&scene(), 10);
    // A ball under a plain null: a primitive at the top would be left out of object drags.
    Object* holder = ObjectP::createNullObject(&scene(), "holder", 0);
    Object* box = ObjectP::createSphere(&scene(), "box", 20.0);
    box->reparent(holder->nameHandle());
    LumiSceneView* view = panel->viewport(2);
    ASSERT_NE(view, nullptr);
    view->setMode(1);
    view->setTool(tool_numbers::kTrack);
    vlRect r;
    view->clientRect(&r);
    const vlPoint at(r.width() / 2, r.height() / 2);
    ASSERT_EQ(view->manipulator()->pick(at.x(), at.y()), box) << "the box is not under the centre";
    const Matrix4 placed = box->worldMatrix();
    const auto gesture = [&](int dx, int dy) {
        vlEvent press;
        press.point = at;
        view->onMouseDown(press);
        vlEvent move;
        for (int k = 1; k <= 4; ++k) {
            move.point = vlPoint(at.x() + dx * k / 4, at.y() + dy * k / 4);
            view->onMouseMove(move);
        }
        view->onMouseUp(move);
    };
    const auto levels = [&] {
        int position = 0;
        int redo = 0;
        undoState(&scene(), position, redo);
        return position;
    };

    gesture(30, 20);
    EXPECT_EQ(box->worldMatrix(), placed) << "an unselected object moved";
    EXPECT_EQ(scene().selectionCount(), 0);
    gesture(0, 0);
    ASSERT_EQ(scene().selectionCount(), 1) << "the click selected nothing";
    EXPECT_EQ(scene().selected(0), box);
    const int before = levels();
    for (int k = 1; k <= 4; ++k)
        panel->viewport(k)->setNeedsRedraw(false);
    gesture(30, 20);
    EXPECT_NE(box->worldMatrix().translation(), placed.translation()) << "the drag moved nothing";
    EXPECT_EQ(levels(), before + 1);
    for (int k = 1; k <= 4; ++k)
        EXPECT_TRUE(panel->viewport(k)->needsRedraw()) << k;
    // Edit > Undo, which also evaluates the animation again.
    ASSERT_NE(undoProject(*manager), -1);
    // The undo may put a restored copy in the scene in the moved object's place.
    Object* restored = scene().findObject("box");
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->worldMatrix(), placed);
}

// The first object drag of a run only shows the tweak warning: the selection stays exactly where
// it was, still selected, with no undo level of its own, so a later undo has nothing of it to
// take back.
TEST_F(PanelTest, TheTweakWarningLeavesTheSelectionExactlyInPlace) {
    LumiSceneView::forgetTweakWarning();
    setUndoDepth(&scene(), 10);
    Object* holder = ObjectP::createNullObject(&scene(), "holder", 0);
    Object* box = ObjectP::createSphere(&scene(), "box", 20.0);
    box->reparent(holder->nameHandle());
    LumiSceneView* view = panel->viewport(2);
    ASSERT_NE(view, nullptr);
    view->setMode(1);
    vlRect r;
    view->clientRect(&r);
    const vlPoint at(r.width() / 2, r.height() / 2);
    for (int tool : {tool_numbers::kTumble, tool_numbers::kTrack}) {
        LumiSceneView::forgetTweakWarning();
        alerts().clear();
        view->setTool(tool);
        scene().clearSelection(true);
        vlEvent click;
        click.point = at;
        view->onMouseDown(click);
        view->onMouseUp(click);
        ASSERT_EQ(scene().selectionCount(), 1) << tool;
        const Matrix4 placed = box->worldMatrix();
        int before = 0, redo = 0;
        undoState(&scene(), before, redo);
        view->onMouseDown(click);
        vlEvent move;
        move.point = vlPoint(at.x() + 30, at.y() + 20);
        view->onMouseMove(move);
        view->onMouseUp(move);
        ASSERT_EQ(alerts().size(), 1u) << tool;
        EXPECT_NE(alerts()[0].find("You are about to Tweak"), std::string::npos) << alerts()[0];
        EXPECT_EQ(box->worldMatrix(), placed) << tool;
        ASSERT_EQ(scene().selectionCount(), 1) << tool;
        EXPECT_EQ(scene().selected(0), box) << tool;
        int after = 0;
        undoState(&scene(), after, redo);
        EXPECT_EQ(after, before) << tool;
    }
}

// A release that may have changed the selection tells the object manager at once, so the panels
// that follow the selection (the Material Splits view frames itself on the selected style) are
// up to date before the project is saved; camera gestures and zooms leave the selection alone.
TEST_F(PanelTest, AReleaseThatMaySelectReportsTheSelection) {
    struct Reports : SceneObjectCommands {
        void deselectAll() override {}
        void selectAll(bool, bool) override {}
        void selectionChanged(bool) override { ++count; }
        void deleteSelectedObjects(bool, bool, bool) override {}
        void resetSelectionCache() override {}
        void removeOrphanObjects() override {}
        int count = 0;
    } reports;
    SceneObjectCommands* const program = sceneObjectCommands();
    struct Restore {
        SceneObjectCommands* program;
        ~Restore() { setSceneObjectCommands(program); }
    } restore{program};
    setSceneObjectCommands(&reports);
    projectPrefs().doIAlertAboutTweaks = 0;
    struct WarningBack {
        ~WarningBack() { projectPrefs().doIAlertAboutTweaks = 1; }
    } warningBack;
    Object* holder = ObjectP::createNullObject(&scene(), "holder", 0);
    Object* box = ObjectP::createSphere(&scene(), "box", 20.0);
    box->reparent(holder->nameHandle());
    LumiSceneView* view = panel->viewport(2);
    ASSERT_NE(view, nullptr);
    vlRect r;
    view->clientRect(&r);
    const vlPoint at(r.width() / 2, r.height() / 2);
    struct Case {
        const char* what;
        int mode;
        int tool;
        int dx;
        bool editable;
        int reports;
    };
    const Case cases[] = {
        {"object click", tool_numbers::kObjectMode, tool_numbers::kTrack, 0, true, 1},
        {"object drag", tool_numbers::kObjectMode, tool_numbers::kTrack, 30, true, 1},
        {"camera click", tool_numbers::kCameraMode, tool_numbers::kTumble, 0, true, 1},
        {"camera drag", tool_numbers::kCameraMode, tool_numbers::kTumble, 30, true, 0},
        {"zoom click", tool_numbers::kCameraMode, tool_numbers::kZoom, 0, true, 0},
        {"zoom-out click", tool_numbers::kCameraMode, tool_numbers::kZoomOut, 0, true, 0},
        {"click in a view that is not editable", tool_numbers::kObjectMode, tool_numbers::kTrack, 0,
         false, 0},
    };
    for (const Case& c : cases) {
        reports.count = 0;
        view->setEditable(c.editable);
        view->setMode(c.mode);
        view->setTool(c.tool);
        vlEvent press;
        press.point = at;
        view->onMouseDown(press);
        vlEvent move;
        move.point = vlPoint(at.x() + c.dx, at.y() + c.dx);
        if (c.dx != 0) view->onMouseMove(move);
        view->onMouseUp(move);
        EXPECT_EQ(reports.count, c.reports) << c.what;
    }
    view->setEditable(true);
}

// The panel is the project's panel 1 while it lives: the commands that refresh the 3D Preview reach
// it (new motion-path points reach every viewport), and none after it is gone.
TEST_F(PanelTest, ThePanelIsTheProjectsPreviewPanelWhileItLives) {
    ASSERT_EQ(projectPanel(kPreviewPanel), static_cast<ProjectPanel*>(panel.get()));
    RenderView& renderer = manager->sceneRenderer().renderView();
    renderer.strokePoints.append(Vector3{1, 2, 3});
    renderer.strokePoints.append(Vector3{4, 5, 6});
    projectPanel(kPreviewPanel)->run(PanelStep::update, 2);
    for (int k = 1; k <= Lumi3DPanel::kViewportCount; ++k)
        EXPECT_EQ(panel->viewport(k)->renderView().strokePoints.count(), 2) << k;
    renderer.strokePoints.setCount(0);
    panel.reset();
    EXPECT_EQ(projectPanel(kPreviewPanel), nullptr);
}

// The tool keys choose on the panel's shelf, whichever viewport holds the keys and whichever is
// under the pointer: every viewport follows.
TEST_F(PanelTest, ToolKeysChooseForEveryViewportThroughTheShelf) {
    LumiSceneView* focused = panel->viewport(1);
    LumiSceneView* under = panel->viewport(2);
    focused->setMode(0);
    under->setMode(0);
    vlRect r;
    under->clientRect(&r);
    int x = r.width() / 2, y = r.height() / 2;
    plat::mapPoint(under->handle(), nullptr, &x, &y);
    const std::string move = "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y);
    ASSERT_EQ(std::system(move.c_str()), 0) << "xdotool (package xdotool) is needed";
    vlEvent key;
    key.typed = true;
    key.key = 'o';
    EXPECT_TRUE(focused->onKeyDown(key));
    // The choice is the panel's: the shelf and every viewport follow it.
    EXPECT_EQ(panel->toolShelf()->currentMode(), 1);
    EXPECT_EQ(under->mode(), 1);
    EXPECT_EQ(focused->mode(), 1);
    EXPECT_EQ(focused->manipulator()->targetKind(), ViewManipulator::kTargetObjects);
}

// Real clicks on the panel's shelf: the mode and tool buttons set up every viewport's
// manipulator, and the shading switch reaches the scene renderer through the panel.
TEST_F(PanelTest, ClicksOnTheShelfSetUpEveryViewport) {
    LumiToolShelf* shelf = panel->toolShelf();
    ASSERT_NE(shelf, nullptr);
    pumpFor(50);
    const auto click = [&](int number) {
        vlControl* button = shelf->findButton(number);
        if (button == nullptr) return false;
        int x = 12, y = 11;
        plat::mapPoint(button->handle(), nullptr, &x, &y);
        const std::string command =
            "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1";
        return std::system(command.c_str()) == 0;
    };
    struct Step {
        int button;
        int mode, tool;
        int targetKind, manipulatorMode;
    };
    const Step steps[] = {
        {8, 0, 8, ViewManipulator::kTargetCamera, ViewManipulator::kDolly},
        {1, 1, 8, ViewManipulator::kTargetObjects, ViewManipulator::kDolly},
        {11, 1, 11, ViewManipulator::kTargetObjects, ViewManipulator::kScale},
        // The lights offer no Scale: the shelf falls back to nothing new, the tool stays.
        {3, 3, 11, ViewManipulator::kTargetLight, ViewManipulator::kScale},
        {4, 3, 4, ViewManipulator::kTargetLight, ViewManipulator::kTumble},
        {9, 3, 9, ViewManipulator::kTargetLight, ViewManipulator::kZoom},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.button);
        ASSERT_TRUE(click(s.button)) << "xdotool (package xdotool) is needed";
        ASSERT_TRUE(pumpUntil([&] {
            return shelf->currentMode() == s.mode && shelf->currentTool() == s.tool;
        })) << "mode "
            << shelf->currentMode() << " tool " << shelf->currentTool();
        for (int k = 1; k <= Lumi3DPanel::kViewportCount; ++k) {
            LumiSceneView* view = panel->viewport(k);
            EXPECT_EQ(view->mode(), s.mode) << k;
            EXPECT_EQ(view->tool(), s.tool) << k;
            EXPECT_EQ(view->manipulator()->targetKind(), s.targetKind) << k;
            EXPECT_EQ(view->manipulator()->mode(), s.manipulatorMode) << k;
        }
    }
    // A disabled tool takes no click.
    ASSERT_TRUE(shelf->findButton(5)->isDisabled());
    ASSERT_TRUE(click(5));
    pumpFor(100);
    EXPECT_EQ(shelf->currentTool(), 9);

    // The shading switch: plain drawing, then shaded again, in the views and the renderer.
    const RenderView& renderer = manager->sceneRenderer().renderView();
    ASSERT_TRUE(click(20));
    ASSERT_TRUE(pumpUntil([&] { return renderer.glRenderMode == 0; }));
    EXPECT_EQ(panel->viewport(1)->renderView().glRenderMode, 0);
    Lumi3DPanelUIState state;
    panel->saveUIState(state);
    EXPECT_EQ(state.viewQuality, 0);
    EXPECT_EQ(state.mode, 3);
    EXPECT_EQ(state.tool, 9);
    ASSERT_TRUE(click(20));
    ASSERT_TRUE(pumpUntil([&] { return renderer.glRenderMode == 2; }));
    EXPECT_EQ(panel->viewport(4)->renderView().glRenderMode, 2);
}

// The panel's shelf: its controls in row order, starting in Camera mode with Tumble, and the
// chooser without its lock while the scene's background is not one of the program's own.
TEST_F(PanelTest, TheShelfHoldsThePanelsControlsInOrder) {
    LumiToolShelf* shelf = panel->toolShelf();
    ASSERT_NE(shelf, nullptr);
    std::vector<int> ids;
    for (const auto& control : shelf->buttons())
        ids.push_back(control->commandId());
    EXPECT_EQ(ids, (std::vector<int>{0, 3, 1, 4, 5, 6, 8, 11, 13, 9, 20, 25, 32}));
    EXPECT_EQ(shelf->currentMode(), 0);
    EXPECT_EQ(shelf->currentTool(), 4);
    EXPECT_TRUE(shelf->findButton(11)->isDisabled());
    ASSERT_NE(shelf->backgroundChooser(), nullptr);
    EXPECT_EQ(shelf->backgroundChooser()->lockButton(), nullptr);
    for (int k = 1; k <= Lumi3DPanel::kViewportCount; ++k) {
        EXPECT_EQ(panel->viewport(k)->toolShelf(), shelf) << k;
        EXPECT_EQ(panel->viewport(k)->manipulator()->targetKind(), ViewManipulator::kTargetCamera);
    }
}

// The saved state brings the shelf back: mode, tool, shading and the axes switch.
TEST_F(PanelTest, TheSavedStateBringsBackTheShelf) {
    Lumi3DPanelUIState state;
    ASSERT_EQ(text_command_stream::readInto(
                  state, "Mode \"Object\"\nTool \"Dolly\"\nViewQuality 0\nObjectAxisMode 1\n"),
              0);
    panel->applyUIState(state);
    LumiToolShelf* shelf = panel->toolShelf();
    EXPECT_EQ(shelf->currentMode(), 1);
    EXPECT_EQ(shelf->currentTool(), 8);
    EXPECT_EQ(panel->viewport(2)->manipulator()->mode(), ViewManipulator::kDolly);
    EXPECT_EQ(panel->viewport(2)->manipulator()->targetKind(), ViewManipulator::kTargetObjects);
    const auto* shading = dynamic_cast<const vlPictureButton*>(shelf->findButton(20));
    ASSERT_NE(shading, nullptr);
    EXPECT_FALSE(shading->isDown());
    const auto* axes = dynamic_cast<const vlCheckbox*>(shelf->findButton(32));
    ASSERT_NE(axes, nullptr);
    EXPECT_TRUE(axes->isChecked());

    Lumi3DPanelUIState back;
    panel->saveUIState(back);
    EXPECT_EQ(back.mode, 1);
    EXPECT_EQ(back.tool, 8);
    EXPECT_EQ(back.viewQuality, 0);
    EXPECT_TRUE(back.objectAxisMode);
    // The selection tool keeps its panel title.
    EXPECT_EQ(std::string(shelf->findButton(13)->tooltipText()).rfind("Selection Tool (V)", 0), 0u);
}

TEST_F(PanelTest, TheSavedStateBringsBackLayoutCamerasAndGrids) {
    Lumi3DPanelUIState state;
    ASSERT_EQ(text_command_stream::readInto(
                  state,
                  "ViewsActive 3\nTwoHorizCamera1 \"|CamLeft\"\nTwoHorizCamera2 \"|CamAlt2\"\n"
                  "ViewsHorizPercent 0.3\nAlphaCheckers 1\nShowFloor 0\nViewQuality 1\n"
                  "BackgroundColor 0.1 0.2 0.3 0.4\n"),
              0);
    panel->applyUIState(state);
    EXPECT_EQ(panel->multiView()->layout(), 3);
    EXPECT_EQ(panel->splitLayout(), 3);
    EXPECT_EQ(panel->viewportCameraName(1), "|CamLeft");
    EXPECT_EQ(panel->viewportCameraName(2), "|CamAlt2");
    EXPECT_TRUE(panel->viewport(3)->isHidden());
    EXPECT_DOUBLE_EQ(panel->horizSplit(), 0.3);
    EXPECT_TRUE(panel->gridsMenu()->isCheckedAt(Lumi3DPanel::kAlphaCheckers));
    const RenderView& renderer = manager->sceneRenderer().renderView();
    EXPECT_EQ(renderer.renderAlphaCheckers, 1);
    EXPECT_EQ(renderer.showFloor, 0);
    EXPECT_EQ(renderer.glRenderMode, 1);
    EXPECT_FLOAT_EQ(renderer.backgroundColor[3], 1.0f);
    EXPECT_DOUBLE_EQ(renderer.backgroundOpacity, 0.4f);

    Lumi3DPanelUIState saved;
    panel->saveUIState(saved);
    EXPECT_EQ(saved.viewsActive, 3);
    EXPECT_EQ(saved.twoHorizCamera1, "|CamLeft");
    EXPECT_EQ(saved.viewQuality, 2);
    EXPECT_TRUE(saved.alphaCheckers);
    EXPECT_FALSE(saved.showFloor);
    EXPECT_EQ(saved.fourCamera1, "|CamTop");
}

// The frame manager's hooks reach the panel and its record, and refuse others.
TEST_F(PanelTest, TheFrameManagersHooksKeepTheSavedState) {
    std::unique_ptr<vlUIState> record = makePreviewPanelUIState();
    ASSERT_STREQ(record->className(), "Lumi3DPanelUIState");
    pickCamera(4, 6);
    savePreviewPanelUIState(*panel, *record);
    auto& state = static_cast<Lumi3DPanelUIState&>(*record);
    EXPECT_EQ(state.fourCamera4, "|CamLeft");
    state.viewsActive = 1;
    state.oneCamera = "|CamBack";
    applyPreviewPanelUIState(*panel, *record);
    EXPECT_EQ(panel->multiView()->layout(), 1);
    EXPECT_EQ(panel->viewportCameraName(1), "|CamBack");
    state.backgroundImage = "sky.png";
    resetPreviewPanelUIState(*panel, *record);
    EXPECT_EQ(state.backgroundImage, "");

    struct OtherRecord : vlUIState {
        NameTable& commandTable() override {
            static NameTable table(kCommandTableBuckets);
            return table;
        }
    } other;
    applyPreviewPanelUIState(*panel, other);
    EXPECT_EQ(panel->viewportCameraName(1), "|CamBack");
}

// The scene's background picture reaches every viewport, and Clear Background takes it away
// from all of them.
TEST_F(PanelTest, ClearBackgroundLetsGoOfTheScenesPicture) {
    manager->setBackgroundMedia("/pictures/sky.png", nullptr, false);
    panel->multiView()->syncViewsFromRenderer();
    for (int k = 1; k <= 4; ++k) {
        EXPECT_STREQ(panel->viewport(k)->backgroundImagePath(), "/pictures/sky.png") << k;
    }
    // Laying out again keeps the pictures as they are.
    panel->multiView()->syncViewsFromRenderer();
    EXPECT_STREQ(panel->viewport(1)->backgroundImagePath(), "/pictures/sky.png");

    panel->sendCommand(Lumi3DPanel::kClearBackgroundId, 0, kEventOther);
    EXPECT_STREQ(manager->sceneRenderer().renderView().backgroundMedia.name(), "");
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(panel->viewport(k)->backgroundImagePath(), nullptr) << k;
        EXPECT_EQ(scene().findImageMap(panel->viewport(k)->backgroundMapName().c_str()), nullptr);
    }
}

// A scene that comes with a background picture keeps it through edits on the shelf: the chooser
// shows the scene's picture rather than none.
TEST_F(PanelTest, TheScenesBackgroundSurvivesEditsOnTheShelf) {
    manager->setBackgroundMedia("/pictures/sky.png", nullptr, false);
    panel->refreshScene();
    LumiToolShelf* shelf = panel->toolShelf();
    const vlBackgroundChooser* chooser = shelf->backgroundChooser();
    ASSERT_NE(chooser, nullptr);
    ASSERT_NE(chooser->imageName(), nullptr);
    EXPECT_EQ(*chooser->imageName(), "/pictures/sky.png");
    EXPECT_TRUE(panel->hasBackgroundImage());
    shelf->sendCommand(8, 0, kEventOther);
    shelf->sendCommand(20, 0, kEventOther);
    ASSERT_NE(manager->backgroundImageFile(), nullptr);
    EXPECT_STREQ(manager->backgroundImageFile(), "/pictures/sky.png");
    EXPECT_EQ(manager->sceneRenderer().renderView().glRenderMode, 0);
}

TEST_F(PanelTest, TheGridsMenuSwitchesTheRenderersOverlays) {
    panel->gridsMenu()->setCheckedAt(Lumi3DPanel::kTitleSafe, true);
    panel->gridsMenu()->setCheckedAt(Lumi3DPanel::kFloor, false);
    panel->sendCommand(Lumi3DPanel::kGridsMenuId, 10006, kEventOther);
    const RenderView& renderer = manager->sceneRenderer().renderView();
    EXPECT_EQ(renderer.renderTitleSafe, 1);
    EXPECT_EQ(renderer.showFloor, 0);
    EXPECT_EQ(panel->viewport(1)->renderView().renderTitleSafe, 1);
}

// --- kept pictures ---

// What a view's window shows, pixel by pixel; empty when it shows nothing yet.
std::vector<plat::Rgb> shownPixels(const LumiSceneView& view) {
    std::vector<plat::Rgb> pixels;
    const plat::Surface* surface = plat::windowSurface(view.handle());
    if (surface == nullptr) return pixels;
    for (int y = 0; y < surface->height(); ++y)
        for (int x = 0; x < surface->width(); ++x)
            pixels.push_back(surface->pixel(x, y));
    return pixels;
}

class KeptPictureTest : public PanelTest {
  protected:
    // The loop's idle pass: the windows flagged for redraw are drawn, until no shown viewport
    // waits for a drawing.
    void idle() {
        ASSERT_TRUE(pumpUntil([&] {
            host->redrawTree(false);
            for (int k = 1; k <= 4; ++k) {
                const LumiSceneView& view = *panel->viewport(k);
                if (!view.isHidden() && (view.redrawRequested() || view.drawPending()))
                    return false;
            }
            return true;
        }));
        pumpFor(20);
    }
    // The panel hidden, the change made, the panel shown again as the frame brings a panel
    // forward (the panel flagged for redraw, which passes to every window in it).
    void hideAndShow(const std::function<void()>& change) {
        panel->hide();
        pumpFor(20);
        change();
        host->redrawTree(false);
        pumpFor(20);
        panel->show();
        panel->markForRedraw();
        idle();
    }
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PanelTest::SetUp());
        host->markTreeForRedraw();
        ASSERT_NO_FATAL_FAILURE(idle());
    }
};

// A panel shown again without a change shows each viewport's kept picture: nothing is drawn and
// the pixels are those of before.
TEST_F(KeptPictureTest, ShownAgainUnchangedTheViewportsShowTheirKeptPictures) {
    std::vector<int> draws;
    std::vector<std::vector<plat::Rgb>> before;
    for (int k = 1; k <= 4; ++k) {
        draws.push_back(panel->viewport(k)->drawCount());
        before.push_back(shownPixels(*panel->viewport(k)));
        ASSERT_FALSE(before.back().empty()) << k;
    }
    const int kept = panel->viewport(2)->keptShowCount();
    ASSERT_NO_FATAL_FAILURE(hideAndShow([] {}));
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(panel->viewport(k)->drawCount(), draws[static_cast<size_t>(k - 1)]) << k;
        EXPECT_EQ(shownPixels(*panel->viewport(k)), before[static_cast<size_t>(k - 1)]) << k;
    }
    EXPECT_GT(panel->viewport(2)->keptShowCount(), kept);
}

// What changes while the panel is hidden is drawn when it is shown again: the scene (through
// the panel's update, and through a redraw of the whole panel as Undo asks), the camera (moved
// with no redraw asked), the panel's size, the view's colours (no redraw asked either) and a grid
// switched on in the grids menu.
TEST_F(KeptPictureTest, ChangesWhileHiddenAreDrawnWhenShownAgain) {
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const auto addBall = [this](const char* name, double radius) {
        ASSERT_NE(primitiveFactory()->createSphere(&scene(), name, radius), nullptr);
    };
    const Case cases[] = {
        {"scene, update",
         [&] {
             addBall("Ball 1", 20.0);
             panel->run(PanelStep::update, 1);
         }},
        {"scene, panel redrawn",
         [&] {
             addBall("Ball 2", 35.0);
             panel->refresh();
         }},
        {"camera",
         [this] {
             Camera* camera = scene().findCamera("dflt_cam");
             ASSERT_NE(camera, nullptr);
             camera->setDistance(camera->distance() * 2.0);
         }},
        {"size", [this] { panel->setBounds(vlRect(0, 0, 600, 440)); }},
        {"colour scheme, no redraw asked", [this] { panel->viewport(2)->setColorScheme(3); }},
        {"grid",
         [this] {
             panel->gridsMenu()->setCheckedAt(Lumi3DPanel::kAlphaCheckers, true);
             panel->sendCommand(Lumi3DPanel::kGridsMenuId, 10004, kEventOther);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LumiSceneView& view = *panel->viewport(2);
        const int draws = view.drawCount();
        const std::vector<plat::Rgb> before = shownPixels(view);
        ASSERT_NO_FATAL_FAILURE(hideAndShow(c.change));
        EXPECT_GT(view.drawCount(), draws);
        const std::vector<plat::Rgb> after = shownPixels(view);
        EXPECT_TRUE(after.size() != before.size() ||
                    !std::equal(after.begin(), after.end(), before.begin()))
            << "the picture stayed";
    }
}

// Each viewport counts a picture of a frame once, however often that frame is drawn or shown
// again, and counts every other frame's picture: what a viewer sees change as the scene plays.
TEST_F(KeptPictureTest, EachFramesPictureCountsOnceInEachViewport) {
    LumiTrackManager tracks;
    tracks.setSceneSource([this] { return manager->scene(); });
    manager->setTrackManager(&tracks);
    tracks.setSceneFrameEnd(30);
    const auto counts = [this] {
        std::vector<int> shown;
        for (int k = 1; k <= 4; ++k)
            shown.push_back(panel->viewport(k)->framePicturesShown());
        return shown;
    };
    const auto drawAll = [this] {
        for (int k = 1; k <= 4; ++k)
            panel->viewport(k)->requestRedraw();
        idle();
    };
    ASSERT_NO_FATAL_FAILURE(drawAll());
    std::vector<int> expected = counts();
    struct Step {
        const char* what;
        std::function<void()> act;
        int added;
    };
    const Step steps[] = {
        {"drawn again at the same frame", drawAll, 0},
        {"shown again from the kept picture", [this] { hideAndShow([] {}); }, 0},
        {"a new frame",
         [&] {
             tracks.setSceneCurrentFrame(4);
             drawAll();
         },
         1},
        {"that frame drawn again", drawAll, 0},
        {"the next frame",
         [&] {
             tracks.setSceneCurrentFrame(5);
             drawAll();
         },
         1},
        {"back to an earlier frame",
         [&] {
             tracks.setSceneCurrentFrame(4);
             drawAll();
         },
         1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_NO_FATAL_FAILURE(step.act());
        for (int& n : expected)
            n += step.added;
        EXPECT_EQ(counts(), expected);
    }
    manager->setTrackManager(nullptr);
}

// --- the scene view on its own ---

class SceneViewTest : public ViewsWindowTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ViewsWindowTest::SetUp());
        view = std::make_unique<LumiSceneView>(vlRect(10, 10, 210, 160), host.get(), 8, "dflt_cam",
                                               false, true, false);
        ASSERT_TRUE(view->hasContext()) << view->contextError();
        // The view takes its tools from a shelf as the 3D Preview panel builds it.
        shelf = std::make_unique<LumiToolShelf>(vlRect(220, 10, 640, 41), host.get(), 1, false,
                                                false, false);
        for (int number : {0, 3, 1, -1, 4, 5, 6, 8, 11, -1, 13, 9, -1, 20}) {
            if (number < 0) {
                shelf->addSeparator(LumiToolShelf::kSeparatorWidth);
            } else {
                shelf->createButton(number);
            }
        }
        shelf->relayout();
        view->setToolShelf(shelf.get());
        shelf->addView(view.get());
        pumpFor(50);
    }
    void TearDown() override {
        // A test that stopped early must not leave keys held on the server.
        if (std::system("xdotool keyup alt space > /dev/null 2>&1") != 0) {
            ADD_FAILURE() << "xdotool could not release the keys";
        }
        view.reset();
        shelf.reset();
        ViewsWindowTest::TearDown();
    }
    std::unique_ptr<LumiSceneView> view;
    std::unique_ptr<LumiToolShelf> shelf;
};

// A view drawing in slices: a picture whose last drawing did not fit one slice (or a first one)
// begins at the idle pass after its paint, draws one slice a resting pass of the loop, and ends
// as the picture drawn whole; once a picture fits, the next is drawn in the paint again.
TEST_F(SceneViewTest, ALargePictureBeginsAfterItsPaintAndEndsAsTheWholeOne) {
    for (int i = 0; i < 12; ++i) {
        Object* ball = ObjectP::createSphere(&scene(), ("ball " + std::to_string(i)).c_str(), 8.0);
        ball->localTransform().setTranslate(-50.0 + 9.0 * i, 0.0, 0.0);
        ball->updateWorldMatrix();
    }
    vlEvent paint;
    const auto settle = [&] {
        ASSERT_TRUE(pumpUntil([&] {
            host->redrawTree(false);
            return !view->redrawRequested() && !view->slicesLeft();
        }));
    };
    view->requestRedraw();
    ASSERT_NO_FATAL_FAILURE(settle());
    const std::vector<plat::Rgb> whole = shownPixels(*view);
    ASSERT_FALSE(whole.empty());

    view->setTrianglesPerSlice(2'000);
    view->requestRedraw();
    view->draw(paint);
    EXPECT_TRUE(view->slicesLeft());
    EXPECT_TRUE(drawingLeft());
    EXPECT_EQ(view->sliceCount(), 0) << "the paint drew a slice";
    runIdleTasks();
    EXPECT_EQ(view->sliceCount(), 0) << "a slice came before the loop's resting pass";
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_GT(view->sliceCount(), 2);
    EXPECT_FALSE(drawingLeft());
    EXPECT_EQ(shownPixels(*view), whole);

    // The last picture took several slices: the next begins after its paint too.
    view->requestRedraw();
    view->draw(paint);
    EXPECT_EQ(view->sliceCount(), 0);
    ASSERT_NO_FATAL_FAILURE(settle());
    // With room for the whole picture in one slice it is drawn in the paint, and the next one too.
    view->setTrianglesPerSlice(100'000'000);
    for (int k = 0; k < 2; ++k) {
        view->requestRedraw();
        view->draw(paint);
        EXPECT_FALSE(view->slicesLeft()) << k;
        EXPECT_EQ(view->sliceCount(), 1) << k;
    }
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_EQ(view->sliceCount(), 1);
    EXPECT_EQ(shownPixels(*view), whole);
}

TEST_F(SceneViewTest, StandardCamerasSetTheLookOfTheView) {
    view->setStandardCamera(1);
    EXPECT_TRUE(view->renderCameraLook());
    EXPECT_TRUE(view->mainCameraFlag());
    for (int number : {0, 10}) {
        view->renderView().pixelAspect = 2.0;
        view->setStandardCamera(number);
        EXPECT_EQ(view->cameraName(), "dflt_cam");
        EXPECT_DOUBLE_EQ(view->renderView().pixelAspect, 1.0);
        EXPECT_FALSE(view->renderCameraLook());
        EXPECT_FALSE(view->mainCameraFlag());
    }
    view->setStandardCamera(8);
    EXPECT_EQ(view->cameraName(), "|CamTop");
    EXPECT_TRUE(alerts().empty());
    view->setCameraByName(&scene(), "Nowhere");
    EXPECT_EQ(view->cameraName(), "Nowhere");
    EXPECT_EQ(alerts(), (std::vector<std::string>{"Missing Camera: Nowhere"}));
}

TEST_F(SceneViewTest, AViewOfTheMainCameraTakesTheRenderersOutputSize) {
    RenderView& renderer = manager->sceneRenderer().renderView();
    renderer.outputWidth = 720;
    renderer.outputHeight = 486;
    renderer.pixelAspect = 0.9;
    view->setBounds(vlRect(10, 10, 110, 60));
    EXPECT_DOUBLE_EQ(view->renderView().outputWidth, 720);
    EXPECT_DOUBLE_EQ(view->renderView().pixelAspect, 0.9);
    view->setStandardCamera(4);
    view->setBounds(vlRect(10, 10, 130, 70));
    EXPECT_DOUBLE_EQ(view->renderView().outputWidth, 120);
    EXPECT_DOUBLE_EQ(view->renderView().outputHeight, 60);
    EXPECT_DOUBLE_EQ(view->renderView().pixelAspect, 1.0);
    EXPECT_DOUBLE_EQ(scene().findCamera("|CamFront")->aspect(), 2.0);
}

TEST_F(SceneViewTest, AViewWithoutAreaKeepsAUsableAspect) {
    view->setStandardCamera(4);
    for (const vlRect& r : {vlRect(10, 10, 10, 10), vlRect(10, 10, 110, 10), vlRect(5, 5, 5, 80)}) {
        view->setBounds(r);
        const double aspect = scene().findCamera("|CamFront")->aspect();
        EXPECT_TRUE(std::isfinite(aspect) && aspect > 0) << aspect;
        Vector3 world;
        double scale = 0;
        view->viewToWorld(&world, vlPoint(3, 3), &scale);
        EXPECT_TRUE(std::isfinite(world.x) && std::isfinite(world.y) && std::isfinite(scale));
    }
}

TEST_F(SceneViewTest, ColourSchemes) {
    struct Case {
        int scheme;
        float background;
        double selectedOpacity;
    };
    for (const Case& c :
         {Case{1, 0.63f, 0.5}, Case{2, 0.93f, 0.8}, Case{3, 0.1f, 0.5}, Case{7, 0.63f, 0.5}}) {
        view->setColorScheme(c.scheme);
        EXPECT_EQ(view->colorScheme(), c.scheme);
        float rgba[4];
        view->sceneBackgroundColor(rgba);
        EXPECT_FLOAT_EQ(rgba[0], c.background) << c.scheme;
        EXPECT_FLOAT_EQ(rgba[3], 1.0f);
        EXPECT_DOUBLE_EQ(view->renderView().ghostOpacitySelected, c.selectedOpacity);
        // Colours 13 and 14 repeat 11 and 12.
        EXPECT_FLOAT_EQ(view->renderView().drawingColors[12][0],
                        view->renderView().drawingColors[10][0]);
        // The floor grid keeps its greys whatever the scheme: a scheme colour there paints the
        // floor red.
        const float* grid = view->renderView().drawingColor(DrawingColor::floorGrid);
        const float* axis = view->renderView().drawingColor(DrawingColor::floorAxis);
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(grid[i], 0.8f) << c.scheme;
            EXPECT_FLOAT_EQ(axis[i], 0.5f) << c.scheme;
        }
    }
}

TEST(SceneViewGeometry, DirectionAngle) {
    const vlRect r(0, 0, 100, 100);
    struct Case {
        int x, y;
        double angle;
    };
    for (const Case& c : {Case{50, 0, 0}, Case{100, 50, 90}, Case{50, 100, 180}, Case{0, 50, 270},
                          Case{50, 50, 90}, Case{100, 0, 45}}) {
        EXPECT_NEAR(LumiSceneView::directionAngle(vlPoint(c.x, c.y), r), c.angle, 1e-4)
            << c.x << "," << c.y;
    }
}

TEST_F(SceneViewTest, ViewAndWorldPointsConvertBothWays) {
    view->setStandardCamera(8);
    Camera* top = scene().findCamera("|CamTop");
    ASSERT_EQ(top->projection(), CameraProjection::orthographic);
    for (const vlPoint& p : {vlPoint(0, 0), vlPoint(17, 93), vlPoint(199, 149)}) {
        Vector3 world;
        view->viewToWorld(&world, p, nullptr);
        vlPoint back;
        view->worldToView(&back, world, nullptr);
        EXPECT_NEAR(back.x(), p.x(), 1) << p.x();
        EXPECT_NEAR(back.y(), p.y(), 1) << p.y();
    }
    view->setStandardCamera(2);
    top = scene().findCamera("|CamAlt1");
    top->setProjection(CameraProjection::perspective);
    Vector3 world{1, 1, 1};
    double scale = 5;
    view->viewToWorld(&world, vlPoint(4, 4), &scale);
    EXPECT_EQ(world.x, 0);
    EXPECT_EQ(scale, 0);
}

TEST_F(SceneViewTest, KeysChooseModesAndTools) {
    struct Case {
        uint32_t key;
        int mode, tool;
    };
    shelf->selectMode(1);
    shelf->selectTool(4, -1, true);
    // The keys choose on the shelf, which offers no Scale to the camera and only Tumble, Zoom
    // and the selection to the lights.
    for (const Case& c :
         {Case{'c', 0, 4}, Case{'d', 0, 8}, Case{'M', 0, 6}, Case{'r', 0, 5}, Case{'S', 0, 5},
          Case{'o', 1, 5}, Case{'S', 1, 11}, Case{'t', 1, 4}, Case{'v', 1, 13}, Case{'Z', 1, 9},
          Case{'L', 3, 9}, Case{'r', 3, 9}, Case{'t', 3, 4}}) {
        vlEvent key;
        key.key = c.key;
        key.typed = true;
        EXPECT_TRUE(view->onKeyDown(key)) << char(c.key);
        EXPECT_EQ(shelf->currentMode(), c.mode) << char(c.key);
        EXPECT_EQ(shelf->currentTool(), c.tool) << char(c.key);
        EXPECT_EQ(view->mode(), c.mode) << char(c.key);
        EXPECT_EQ(view->tool(), c.tool) << char(c.key);
        EXPECT_EQ(view->manipulator()->mode(), LumiToolShelf::manipulatorMode(c.tool));
        EXPECT_EQ(view->manipulator()->targetKind(), LumiToolShelf::manipulatorSubject(c.mode));
    }
    shelf->selectTool(9, -1, true);
    vlEvent control;
    control.key = 't';
    control.control = true;
    EXPECT_FALSE(view->onKeyDown(control));
    EXPECT_EQ(view->tool(), 9);
    view->setKeysEnabled(false);
    vlEvent dolly;
    dolly.key = 'd';
    EXPECT_TRUE(view->onKeyDown(dolly));
    EXPECT_EQ(view->tool(), 9);
    // Without a shelf the keys are taken and choose nothing.
    view->setKeysEnabled(true);
    view->setToolShelf(nullptr);
    EXPECT_TRUE(view->onKeyDown(dolly));
    EXPECT_EQ(view->tool(), 9);
    EXPECT_EQ(shelf->currentTool(), 9);
}

// M chooses Track, or the Hand where the shelf has no Track tool.
TEST_F(SceneViewTest, MPansWithTheHandWhereTheShelfHasNoTrack) {
    LumiToolShelf handShelf(vlRect(220, 50, 640, 81), host.get(), 1, false, false, false);
    for (int number : {0, 1, 4, 7, 9})
        handShelf.createButton(number);
    handShelf.relayout();
    view->setToolShelf(&handShelf);
    handShelf.addView(view.get());
    handShelf.selectMode(0);
    handShelf.selectTool(4, -1, true);
    vlEvent key;
    key.key = 'm';
    key.typed = true;
    EXPECT_TRUE(view->onKeyDown(key));
    EXPECT_EQ(handShelf.currentTool(), tool_numbers::kHand);
    EXPECT_EQ(view->tool(), tool_numbers::kHand);
    view->setToolShelf(nullptr);
}

// Alt+Home in an editable view puts the timeline on the first frame, with Shift on the work
// area's; without Alt, or in a view that is not editable, Home is taken and does nothing.
TEST_F(SceneViewTest, AltHomeTakesTheTimelineToTheFirstFrame) {
    struct FrameRecorder : TimelineUserInterface {
        void showFrame(int frame, bool) override { shown.push_back(frame); }
        std::vector<int> shown;
    };
    FrameRecorder recorder;
    TimelineUserInterface* kept = registeredTimelineUserInterface();
    setTimelineUserInterface(&recorder);
    LumiTrackManager tracks;
    tracks.setSceneSource([this] { return manager->scene(); });
    manager->setTrackManager(&tracks);
    tracks.setSceneFrameEnd(300);
    tracks.setSceneWorkFrameEnd(300);
    tracks.setSceneFrameStart(5);
    tracks.setSceneWorkFrameStart(12);
    struct Case {
        bool editable, alt, shift;
        std::vector<int> shown;
    };
    for (const Case& c : {Case{true, true, false, {5}}, Case{true, true, true, {12}},
                          Case{true, false, false, {}}, Case{false, true, false, {}}}) {
        recorder.shown.clear();
        view->setEditable(c.editable);
        vlEvent home;
        home.key = kKeyHome;
        home.alt = c.alt;
        home.shift = c.shift;
        EXPECT_TRUE(view->onKeyDown(home));
        EXPECT_EQ(recorder.shown, c.shown) << c.editable << c.alt << c.shift;
    }
    manager->setTrackManager(nullptr);
    setTimelineUserInterface(kept);
}

TEST_F(SceneViewTest, ADragStartsPastFivePixelsInBothDirections) {
    struct Case {
        int dx, dy;
        bool started;
    };
    for (const Case& c :
         {Case{6, 3, false}, Case{6, 6, true}, Case{5, 9, false}, Case{-6, -6, true}}) {
        vlEvent press;
        press.point = vlPoint(50, 50);
        view->onMouseDown(press);
        vlEvent move;
        move.point = vlPoint(50 + c.dx, 50 + c.dy);
        view->onMouseMove(move);
        EXPECT_EQ(view->dragStarted(), c.started) << c.dx << "," << c.dy;
        view->onMouseUp(move);
        EXPECT_FALSE(view->mouseIsDown());
    }
}

// Gestures reach the view's manipulator: a camera track moves the camera, and a view that is not
// editable still moves its camera.
TEST_F(SceneViewTest, ACameraDragMovesTheViewsCamera) {
    for (bool editable : {true, false}) {
        SCOPED_TRACE(editable);
        view->setEditable(editable);
        view->setStandardCamera(2);
        Camera* camera = scene().findCamera("|CamAlt1");
        const Vector3 eye = camera->eye();
        const Vector3 target = camera->target();
        vlEvent key;
        key.typed = true;
        key.key = 'c';
        view->onKeyDown(key);
        key.key = 'm';
        view->onKeyDown(key);
        EXPECT_EQ(view->manipulator()->targetKind(), ViewManipulator::kTargetCamera);
        EXPECT_EQ(view->manipulator()->mode(), ViewManipulator::kTrack);
        vlEvent press;
        press.point = vlPoint(60, 60);
        view->onMouseDown(press);
        vlEvent move;
        move.point = vlPoint(100, 90);
        view->onMouseMove(move);
        view->onMouseUp(move);
        EXPECT_GT(cameraMoved(eye, target, *camera), 1e-6);
    }
}

TEST_F(SceneViewTest, ArrowKeysNudgeOnlyInEditableViews) {
    view->setStandardCamera(3);
    view->setMode(0);
    view->setTool(6);
    Camera* camera = scene().findCamera("|CamAlt2");
    for (bool editable : {false, true}) {
        view->setEditable(editable);
        const Vector3 eye = camera->eye();
        const Vector3 target = camera->target();
        vlEvent key;
        key.key = kKeyRight;
        EXPECT_TRUE(view->onKeyDown(key));
        EXPECT_EQ(cameraMoved(eye, target, *camera) > 1e-9, editable);
    }
}

TEST_F(SceneViewTest, FixedViewsTrackWhereFreeCamerasTumble) {
    struct Case {
        int number;
        bool orthographicFlag;
    };
    scene().findCamera("dflt_cam")->setProjection(CameraProjection::orthographic);
    for (const Case& c : {Case{8, true}, Case{4, true}, Case{1, false}, Case{2, false}}) {
        view->setStandardCamera(c.number);
        EXPECT_EQ(
            view->manipulator()->orthographic(),
            c.orthographicFlag && scene().findCamera(view->cameraName().c_str())->projection() ==
                                      CameraProjection::orthographic)
            << c.number;
    }
}

TEST_F(SceneViewTest, FramingFitsTheCameraToTheObjects) {
    new mesh_object::MeshObject(&scene(), "box", mesh_object::makeBox({0.0, 0.0, 0.0}, 10.0));
    view->setStandardCamera(8);
    Camera* top = scene().findCamera("|CamTop");
    top->setOrthoWidth(5000);
    vlEvent key;
    key.typed = true;
    key.key = 'F';
    EXPECT_TRUE(view->onKeyDown(key));
    EXPECT_LT(top->orthoWidth(), 5000);
    // Nothing selected: "f" leaves the camera.
    scene().clearSelection(false);
    top->setOrthoWidth(5000);
    key.key = 'f';
    EXPECT_TRUE(view->onKeyDown(key));
    EXPECT_EQ(top->orthoWidth(), 5000);
}

// Keys held on the X server (xdotool): Alt turns Zoom into ZoomOut while held, Space moves the
// camera with Track and gives the manipulator back its target when released.
TEST_F(SceneViewTest, HeldKeysSwitchToolsForAWhile) {
    view->takeFocus(view.get());
    ASSERT_EQ(focusedWindow(), view.get());
    view->setMode(1);
    view->setTool(9);
    ASSERT_EQ(runTool("xdotool keydown alt"), 0);
    view->syncToolMode();
    EXPECT_EQ(view->tool(), 10);
    EXPECT_TRUE(view->altZoomOut());
    ASSERT_EQ(runTool("xdotool keyup alt"), 0);
    view->syncToolMode();
    EXPECT_EQ(view->tool(), 9);
    EXPECT_FALSE(view->altZoomOut());

    view->setTool(11);
    ASSERT_EQ(runTool("xdotool keydown alt"), 0);
    view->syncToolMode();
    EXPECT_EQ(view->tool(), 11);
    ASSERT_EQ(runTool("xdotool keyup alt"), 0);
    view->syncToolMode();

    const int kind = view->manipulator()->targetKind();
    const int mode = view->manipulator()->mode();
    ASSERT_EQ(runTool("xdotool keydown space"), 0);
    view->syncToolMode();
    EXPECT_TRUE(view->spaceNavigation());
    EXPECT_EQ(view->tool(), 6);
    EXPECT_EQ(view->manipulator()->targetKind(), ViewManipulator::kTargetCamera);
    EXPECT_EQ(view->manipulator()->mode(), ViewManipulator::kTrack);
    ASSERT_EQ(runTool("xdotool keyup space"), 0);
    view->syncToolMode();
    EXPECT_FALSE(view->spaceNavigation());
    EXPECT_EQ(view->tool(), 11);
    EXPECT_EQ(view->manipulator()->targetKind(), kind);
    EXPECT_EQ(view->manipulator()->mode(), mode);
}

// With the timeline's keeper of the space bar there, Space held on the server moves the camera
// only once its press reached a key handler: the view records the press once, and only a real
// release (not the server's auto-repeat) clears it.
TEST_F(SceneViewTest, SpaceNavigatesOnceItsPressIsRecordedWithTheTimeline) {
    struct Hold : SpaceBarHold {
        void setSpaceHeld(uint32_t tick) override {
            ticks.push_back(tick);
            since = tick;
        }
        uint32_t spaceHeldSince() const override { return since; }
        std::vector<uint32_t> ticks;
        uint32_t since = 0;
    } hold;
    setSpaceBarHold(&hold);
    view->takeFocus(view.get());
    ASSERT_EQ(focusedWindow(), view.get());
    ASSERT_EQ(runTool("xdotool keydown space"), 0);
    view->syncToolMode();
    EXPECT_FALSE(view->spaceNavigation()) << "a press no key handler saw";
    vlEvent space;
    space.key = plat::key::kSpace;
    space.typed = true;
    EXPECT_TRUE(view->onKeyDown(space));
    ASSERT_EQ(hold.ticks.size(), 1u);
    EXPECT_NE(hold.ticks[0], 0u);
    view->syncToolMode();
    EXPECT_TRUE(view->spaceNavigation());
    view->onKeyDown(space);
    view->onKeyUp(space);
    EXPECT_EQ(hold.ticks.size(), 1u) << "a repeated press or release was recorded";
    view->syncToolMode();
    EXPECT_TRUE(view->spaceNavigation());
    ASSERT_EQ(runTool("xdotool keyup space"), 0);
    view->onKeyUp(space);
    ASSERT_EQ(hold.ticks.size(), 2u);
    EXPECT_EQ(hold.ticks[1], 0u);
    view->syncToolMode();
    EXPECT_FALSE(view->spaceNavigation());
    setSpaceBarHold(nullptr);
}

// A locked member is drawn but neither editable nor pickable; without a member list the whole
// scene is shown and editable.
TEST_F(SceneViewTest, MemberListsDecideWhatIsDrawnAndEdited) {
    auto* open = new mesh_object::MeshObject(&scene(), "open", mesh_object::makeBox({}, 10.0));
    auto* locked = new mesh_object::MeshObject(&scene(), "locked", mesh_object::makeBox({}, 10.0));
    auto* other = new mesh_object::MeshObject(&scene(), "other", mesh_object::makeBox({}, 10.0));
    locked->setLocked(true);
    EXPECT_TRUE(view->isEditableInView(other));
    EXPECT_EQ(view->renderView().useObjectList, 0);

    DynArray<NameHandle> members;
    members.append(open->nameHandle());
    members.append(locked->nameHandle());
    view->setViewMembers(members, false);
    EXPECT_EQ(view->renderView().useObjectList, 1);
    ASSERT_EQ(view->renderView().objectList.count(), 2);
    EXPECT_EQ(view->renderView().objectListStates[1], 1);
    EXPECT_TRUE(view->isEditableInView(open));
    EXPECT_FALSE(view->isEditableInView(locked));
    EXPECT_FALSE(view->isEditableInView(other));
    open->setVisible(false);
    EXPECT_FALSE(view->isEditableInView(open));

    view->resetContents();
    EXPECT_EQ(view->viewMembers().count(), 0);
    EXPECT_EQ(view->renderView().useObjectList, 0);
}

// The view answers from where a member first appears in its lists and follows what changes after
// the members were set: entries added through the render view, renames, a member deleted and a
// later member taking its name (the lists' handles follow names).
TEST_F(SceneViewTest, EditableFollowsTheMemberListsAsTheyChange) {
    auto* open = new mesh_object::MeshObject(&scene(), "open", mesh_object::makeBox({}, 10.0));
    auto* locked = new mesh_object::MeshObject(&scene(), "locked", mesh_object::makeBox({}, 10.0));
    auto* solo = new mesh_object::MeshObject(&scene(), "solo", mesh_object::makeBox({}, 10.0));
    locked->setLocked(true);
    DynArray<NameHandle> members;
    members.append(open->nameHandle());
    members.append(locked->nameHandle());
    view->setViewMembers(members, false);
    EXPECT_FALSE(view->isEditableInView(solo));

    // A solo-off member added afterwards counts, with its own state.
    view->renderView().soloOffMembers.append(solo->nameHandle());
    view->renderView().soloOffStates.append(0);
    EXPECT_TRUE(view->isEditableInView(solo));
    // A second entry of the locked member, unlocked, does not override its first.
    view->renderView().soloOffMembers.append(locked->nameHandle());
    view->renderView().soloOffStates.append(0);
    EXPECT_FALSE(view->isEditableInView(locked));

    open->setName("renamed");
    EXPECT_TRUE(view->isEditableInView(open));
    solo->setName("solo2");
    EXPECT_TRUE(view->isEditableInView(solo));

    delete open;
    auto* stranger = new mesh_object::MeshObject(&scene(), "open", mesh_object::makeBox({}, 10.0));
    auto* heir = new mesh_object::MeshObject(&scene(), "renamed", mesh_object::makeBox({}, 10.0));
    EXPECT_FALSE(view->isEditableInView(stranger));
    EXPECT_TRUE(view->isEditableInView(heir));
    EXPECT_FALSE(view->isEditableInView(nullptr));
}

TEST_F(SceneViewTest, EscapeClearsTheSelectionWhereClicksSelect) {
    auto* box = new mesh_object::MeshObject(&scene(), "box", mesh_object::makeBox({}, 10.0));
    for (bool deselects : {false, true}) {
        scene().addToSelection(box, false, true, false);
        view->setEscapeDeselects(deselects);
        vlEvent escape;
        escape.key = 27;
        escape.typed = true;
        EXPECT_TRUE(view->onKeyDown(escape));
        EXPECT_EQ(scene().selectionCount(), deselects ? 0 : 1);
    }
}

// A drag control carrying a swatch's state, as the swatch bins' controls do.
class SwatchDrag : public vlDragCtl {
  public:
    SwatchDrag(vlWindow* parent, SwatchControlState state, vlRect bounds = vlRect(0, 0, 10, 10))
        : vlDragCtl(bounds, parent, "swatch", 900, 1), state_(state) {}
    void* dragPayload() override { return &state_; }

  private:
    SwatchControlState state_;
};

TEST_F(SceneViewTest, SwatchDragsShowAMarkerOfTheSwatchsSize) {
    LumiStyle record(&scene());
    struct Case {
        int kind;
        bool withRecord;
        bool taken;
        int dropKind, width, height;
    };
    const Case cases[] = {
        {SwatchControlState::kMaterial, true, true, 1, 60, 60},
        {SwatchControlState::kObjectStyle, true, true, 2, 74, 83},
        {SwatchControlState::kLightingStyle, true, true, 3, 120, 83},
        {SwatchControlState::kLight, true, false, 0, 0, 0},
        {SwatchControlState::kMaterial, false, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        SwatchControlState state;
        state.kind = c.kind;
        state.record = c.withRecord ? &record : nullptr;
        SwatchDrag drag(host.get(), state);
        view->setBusy(true);
        vlEvent at;
        at.point = vlPoint(40, 30);
        EXPECT_EQ(view->dragEnter(&drag, at), c.taken);
        EXPECT_FALSE(view->busy());
        if (!c.taken) continue;
        EXPECT_EQ(view->dropKind(), c.dropKind);
        at.point = vlPoint(70, 50);
        bool allowed = false;
        view->dragOver(&drag, at, &allowed);
        EXPECT_TRUE(allowed);
        EXPECT_EQ(view->renderView().brushX, 70);
        EXPECT_EQ(view->renderView().brushY, 50);
        EXPECT_EQ(view->renderView().brushWidth, c.width);
        EXPECT_EQ(view->renderView().brushHeight, c.height);
        view->dragLeave(&drag, at);
        EXPECT_EQ(view->dropKind(), 0);
        EXPECT_EQ(view->renderView().brushX, -1);
    }
}

// Drags a swatch control from its middle to a point of the view, as the pointer would: the
// control gets the press, the moves and the release in its own coordinates.
bool dragSwatchTo(SwatchDrag& drag, LumiSceneView& view, vlPoint inView) {
    vlRect bounds;
    drag.clientRect(&bounds);
    vlEvent press;
    press.point = vlPoint(bounds.width() / 2, bounds.height() / 2);
    drag.onMouseDown(press);
    vlPoint at = inView;
    view.mapPointTo(&at, &drag);
    vlEvent move;
    move.point = at;
    drag.onMouseMove(move);
    if (drag.dropTarget() != &view) {
        vlEvent release(move);
        drag.onMouseUp(release);
        return false;
    }
    vlEvent release;
    release.point = at;
    drag.onMouseUp(release);
    return true;
}

// A material dropped on the view goes to the object under the point, through the object
// manager's side of swatch drops. The swatch sits elsewhere in the window, as a swatch bin's
// control does: the drop point reaches the view in the control's coordinates.
TEST_F(SceneViewTest, ADroppedMaterialGoesToTheObjectUnderThePoint) {
    auto* box = new mesh_object::MeshObject(&scene(), "box", mesh_object::makeBox({}, 200.0));
    (void)box;
    view->setStandardCamera(4);
    ff_test::AppliedRecorder applied;
    SelectionStyleApplier* kept = selectionStyleApplier();
    setSelectionStyleApplier(&applied);
    LumiMaterialManager& materials = *styleManagers().materials;
    auto* gold = new MaterialX(&scene(), "Gold");
    LumiStyle* record =
        materials.list().placeNew(new LumiMaterialStyle(&scene(), gold, MergeMode(1)), 0, 0);
    SwatchControlState state;
    state.kind = SwatchControlState::kMaterial;
    state.record = record;
    SwatchDrag drag(host.get(), state, vlRect(300, 200, 360, 260));
    // The box fills the middle of the view; its corner is empty space.
    ASSERT_TRUE(dragSwatchTo(drag, *view, vlPoint(100, 75)));
    EXPECT_EQ(view->dropKind(), 0);
    EXPECT_EQ(view->renderView().brushX, -1);
    ASSERT_EQ(applied.calls.size(), 1u);
    EXPECT_EQ(applied.calls[0].rfind("box:", 0), 0u) << applied.calls[0];
    // Empty space takes nothing.
    view->setStandardCamera(8);
    scene().findCamera("|CamTop")->setOrthoWidth(100000);
    ASSERT_TRUE(dragSwatchTo(drag, *view, vlPoint(2, 2)));
    EXPECT_EQ(applied.calls.size(), 1u);
    setSelectionStyleApplier(kept);
    materials.list().deleteAll();
}

// The release ends the manipulator's gesture: a click of the Zoom tool zooms the camera, which
// happens only on the release.
TEST_F(SceneViewTest, AZoomClickZoomsOnTheRelease) {
    view->setStandardCamera(2);
    Camera* camera = scene().findCamera("|CamAlt1");
    const Vector3 eye = camera->eye();
    const Vector3 target = camera->target();
    vlEvent key;
    key.typed = true;
    key.key = 'c';
    view->onKeyDown(key);
    key.key = 'z';
    view->onKeyDown(key);
    vlEvent click;
    click.point = vlPoint(100, 75);
    view->onMouseDown(click);
    EXPECT_LT(cameraMoved(eye, target, *camera), 1e-9);
    view->onMouseUp(click);
    EXPECT_GT(cameraMoved(eye, target, *camera), 1e-6);
}

// Entering a view shows the shelf tool's cursor; a fixed orthographic view, which tracks where
// others tumble, roll or scale their camera, shows the Track cursor instead.
TEST_F(SceneViewTest, ThePointerEnteringShowsTheToolsCursor) {
    struct Case {
        int camera, mode, tool, cursor;
    };
    const Case cases[] = {{2, 0, 4, 762},  {8, 0, 4, 760}, {8, 0, 5, 760},
                          {8, 1, 11, 766}, {8, 0, 9, 764}, {2, 0, 8, 761}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.camera * 100 + c.tool);
        view->setStandardCamera(c.camera);
        shelf->selectMode(c.mode);
        shelf->selectTool(c.tool, -1, true);
        view->onMouseLeave(vlPoint(-1, 5));
        plat::setCurrentCursor(plat::kArrowCursor);
        view->onMouseEnter(vlPoint(5, 5));
        EXPECT_EQ(plat::currentCursor(), c.cursor);
    }
}

TEST_F(SceneViewTest, ThePointerEnteringTakesTheKeys) {
    view->setBusy(true);
    view->onMouseEnter(vlPoint(5, 5));
    EXPECT_NE(focusedWindow(), view.get());
    view->setBusy(false);
    view->onMouseEnter(vlPoint(5, 5));
    EXPECT_EQ(focusedWindow(), view.get());
    EXPECT_EQ(view->renderView().isActiveView, 1);
    view->onMouseLeave(vlPoint(-1, 5));
    EXPECT_EQ(view->renderView().isActiveView, 0);
}

// The first object drag of the run while drags are tweaks: the user is warned and the selection
// stays where it was; later drags move it.
TEST_F(SceneViewTest, TheFirstTweakOfTheRunIsWarnedAbout) {
    // A new run: an earlier test of this program may have shown the warning.
    LumiSceneView::forgetTweakWarning();
    auto* box = new mesh_object::MeshObject(&scene(), "box", mesh_object::makeBox({}, 10.0));
    scene().addToSelection(box, false, true, false);
    view->setStandardCamera(8);
    view->setMode(1);
    view->setTool(6);
    ASSERT_EQ(view->manipulator()->targetKind(), ViewManipulator::kTargetObjects);
    auto drag = [&] {
        vlEvent press;
        press.point = vlPoint(100, 75);
        view->onMouseDown(press);
        vlEvent move;
        move.point = vlPoint(130, 95);
        view->onMouseMove(move);
        view->onMouseUp(move);
    };
    const Matrix4 before = box->worldMatrix();
    drag();
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].rfind("You are about to Tweak something.", 0), 0u);
    EXPECT_NE(alerts()[0].find(" \r\r\r\rSee the User Guide"), std::string::npos);
    EXPECT_NEAR(box->worldMatrix().translation().x, before.translation().x, 1e-9);
    drag();
    EXPECT_EQ(alerts().size(), 1u);
    EXPECT_GT(std::fabs(box->worldMatrix().translation().x - before.translation().x), 1e-6);
}

TEST_F(SceneViewTest, ABusyViewIgnoresTheMouseUntilARelease) {
    view->setBusy(true);
    vlEvent press;
    press.point = vlPoint(5, 5);
    EXPECT_TRUE(view->onMouseDown(press));
    EXPECT_FALSE(view->mouseIsDown());
    view->onMouseUp(press);
    EXPECT_FALSE(view->busy());
}

TEST_F(SceneViewTest, TheViewDrawsThroughOpenGL) {
    const int before = view->drawCount();
    vlEvent paint;
    view->draw(paint);
    EXPECT_EQ(view->drawCount(), before + 1);
    EXPECT_FALSE(view->drewDraft());
    EXPECT_TRUE(alerts().empty());
    // The drawing is cleared to the view's background colour (the scheme's).
    view->setColorScheme(3);
    view->draw(paint);
    // Inside the output frame, away from the scene; the main camera's frame takes the output's
    // aspect, so the view's left and right edges lie outside it.
    const plat::Rgb c = screenPixel(*view, 100, 5);
    EXPECT_NEAR(c.r, 25, 3);
    EXPECT_NEAR(c.b, 25, 3);
}

// A draw that arrives while another view draws is kept and done at the next idle pass.
// A view told not to draw the scene shows its background colour on the server.
TEST_F(SceneViewTest, WithoutTheSceneTheViewShowsItsBackground) {
    view->setColorScheme(3);
    view->setDrawScene(false);
    vlEvent paint;
    view->draw(paint);
    const plat::Rgb c = screenPixel(*view, 100, 70);
    EXPECT_NEAR(c.r, 25, 2);
    EXPECT_NEAR(c.g, 25, 2);
    EXPECT_NEAR(c.b, 25, 2);
}

TEST_F(SceneViewTest, ADrawDuringAnotherViewsDrawingHappensAtIdle) {
    const int before = view->drawCount();
    {
        LumiSceneView::DrawingScope other;
        vlEvent paint;
        view->draw(paint);
        EXPECT_EQ(view->drawCount(), before);
        EXPECT_TRUE(view->drawPending());
        view->onIdle();
        EXPECT_EQ(view->drawCount(), before);
    }
    view->onIdle();
    EXPECT_EQ(view->drawCount(), before + 1);
    EXPECT_FALSE(view->drawPending());
    view->onIdle();
    EXPECT_EQ(view->drawCount(), before + 1);
}

TEST_F(SceneViewTest, TheBackgroundPictureLivesInTheSceneUnderTheCamerasName) {
    view->setStandardCamera(8);
    EXPECT_EQ(view->backgroundMapName(), "|CamTop_BKGDIMG");
    const RenderView& renderer = manager->sceneRenderer().renderView();
    view->setBackgroundImage("/pictures/sky.png", nullptr, true);
    SceneMember* map = scene().findImageMap("|CamTop_BKGDIMG");
    ASSERT_NE(map, nullptr);
    EXPECT_STREQ(view->backgroundImagePath(), "/pictures/sky.png");
    EXPECT_STREQ(view->renderView().backgroundMedia.name(), "|CamTop_BKGDIMG");
    EXPECT_STREQ(renderer.backgroundMedia.name(), "|CamTop_BKGDIMG");
    EXPECT_EQ(view->renderView().useBackgroundMedia, 1);

    view->setBackgroundImage("/pictures/sky.png", nullptr, false);
    EXPECT_EQ(scene().findImageMap("|CamTop_BKGDIMG"), map);
    EXPECT_EQ(renderer.useBackgroundMedia, 0);

    view->setBackgroundImage("/pictures/sea.png", nullptr, true);
    EXPECT_STREQ(view->backgroundImagePath(), "/pictures/sea.png");
    EXPECT_EQ(scene().findImageMapByFile("/pictures/sky.png"), nullptr);

    view->setBackgroundImage("", nullptr, true);
    EXPECT_EQ(scene().findImageMap("|CamTop_BKGDIMG"), nullptr);
    EXPECT_EQ(view->backgroundImagePath(), nullptr);
    EXPECT_STREQ(view->renderView().backgroundMedia.name(), "");
}

// Another picture in a view keeps the old picture's file while another map shows it, and no
// longer: a file that nothing shows is not written, as the project opened again has none.
TEST_F(SceneViewTest, AnOldPicturesFileIsWrittenWhileAMapShowsItAndNoLonger) {
    LumiSceneView other(vlRect(10, 170, 110, 240), host.get(), 9, "|CamTop", false, true, false);
    auto* letters = new ImageMap(&scene(), "Trace ImageMap.1");
    letters->setImageFileName("/pictures/sky.png");
    ASSERT_EQ(scene().imageFileCount(), 1);
    SceneMember* sky = scene().imageFile(0);
    view->setBackgroundImage("/pictures/sky.png", nullptr, true);
    other.setBackgroundImage("/pictures/sky.png", nullptr, true);
    view->setBackgroundImage("/pictures/sea.png", nullptr, true);
    scene().markForWrite(1, true);
    EXPECT_NE(sky->isMarked(), 0) << "the other view still shows it";
    other.setBackgroundImage("/pictures/sea.png", nullptr, true);
    ASSERT_EQ(scene().imageFileCount(), 2) << "the letters' map still shows it";
    delete letters;
    scene().markForWrite(1, true);
    EXPECT_EQ(sky->isMarked(), 0) << "written with nothing to show it";
}

// A view without a picture, told to show none (the drawing view as a project opens), leaves the
// renderer the other views' picture: the 3D views would otherwise let go of theirs at the next
// look at the renderer.
TEST_F(SceneViewTest, AViewWithoutAPictureLeavesTheRenderersPicture) {
    const RenderView& renderer = manager->sceneRenderer().renderView();
    view->setBackgroundImage("/pictures/sky.png", nullptr, true);
    ASSERT_STREQ(renderer.backgroundMedia.name(), "dflt_cam_BKGDIMG");
    LumiSceneView other(vlRect(10, 170, 110, 240), host.get(), 9, "|CamTop", false, true, false);
    other.setBackgroundImage(nullptr, nullptr, true);
    EXPECT_STREQ(renderer.backgroundMedia.name(), "dflt_cam_BKGDIMG");
    EXPECT_STREQ(other.renderView().backgroundMedia.name(), "");
    EXPECT_NE(scene().findImageMap("dflt_cam_BKGDIMG"), nullptr);
    // The view whose picture the renderer shows lets go of it with its own.
    view->setBackgroundImage(nullptr, nullptr, true);
    EXPECT_STREQ(renderer.backgroundMedia.name(), "");
}

TEST_F(SceneViewTest, ABusyPictureIsReplacedOnlyByAnother) {
    auto* picture = new vlPicture(8, 8);
    view->setBusyPicture(picture);
    view->setNeedsRedraw(false);
    view->setBusyPicture(picture);
    EXPECT_EQ(view->busyPicture(), picture);
    EXPECT_TRUE(view->needsRedraw());
    view->setBusyPicture(nullptr);
    EXPECT_EQ(view->busyPicture(), nullptr);
}

TEST_F(SceneViewTest, TheLensMenuFollowsTheCamerasLens) {
    auto* menu =
        new LumiSceneViewTopMenu(vlRect(0, 0, 400, 27), host.get(), "dflt_cam", view.get());
    view->setTopMenu(menu);
    menu->sendCommand(LumiSceneViewTopMenu::kLensMenuId, LumiSceneViewTopMenu::kNormal,
                      kEventOther);
    EXPECT_EQ(menu->lensMenu()->shownText(), "Normal");
    Camera* camera = scene().findCamera("dflt_cam");
    char lens[16];
    camera->lensType(lens, sizeof(lens));
    menu->setLensLabel(lens);
    EXPECT_EQ(menu->lensMenu()->shownText(), "Normal Lens");
    menu->setLensLabel("#35");
    EXPECT_EQ(menu->lensMenu()->shownText(), "35 mm");
    menu->sendCommand(LumiSceneViewTopMenu::kLensMenuId, LumiSceneViewTopMenu::kOrthographic,
                      kEventOther);
    EXPECT_EQ(camera->projection(), CameraProjection::orthographic);
    menu->sendCommand(LumiSceneViewTopMenu::kLensMenuId, LumiSceneViewTopMenu::kTelephoto,
                      kEventOther);
    EXPECT_EQ(camera->projection(), CameraProjection::perspective);
    EXPECT_DOUBLE_EQ(camera->lens(), 200.0);
}

// The view menu points the strip's own camera, and only it, at a standard view.
TEST_F(SceneViewTest, TheViewMenuMovesTheStripsCamera) {
    view->setStandardCamera(2);
    auto* menu =
        new LumiSceneViewTopMenu(vlRect(0, 0, 400, 27), host.get(), "|CamAlt1", view.get());
    view->setTopMenu(menu);
    Camera* user = scene().findCamera("|CamAlt1");
    Camera* main = scene().findCamera("dflt_cam");
    const double mainTumble = main->tumbleLeftRight();
    menu->sendCommand(LumiSceneViewTopMenu::kViewMenuId, 10518, kEventOther);  // "Right"
    // The view from +x: the menu's index 2 is the standard view code 1 (code 2 looks from -x).
    const StandardView* right = StandardView::at(1);
    ASSERT_NE(right, nullptr);
    EXPECT_DOUBLE_EQ(user->tumbleLeftRight(), right->tumbleLeftRight);
    EXPECT_DOUBLE_EQ(main->tumbleLeftRight(), mainTumble);
}

// "Other..." asks for a focal length and "Save View..." for a name: the saved view joins the view
// menu and brings the camera back; a name in use is replaced only after "Yes".
TEST_F(SceneViewTest, TheStripsOtherLensAndSavedViews) {
    auto* cameras = dynamic_cast<LumiCameraManager*>(cameraViewService());
    ASSERT_NE(cameras, nullptr);
    cameras->clearViews();
    view->setStandardCamera(2);
    auto* menu =
        new LumiSceneViewTopMenu(vlRect(0, 0, 400, 27), host.get(), "|CamAlt1", view.get());
    view->setTopMenu(menu);
    Camera* camera = scene().findCamera("|CamAlt1");
    ASSERT_NE(camera, nullptr);

    setDialogHook([](vlWindow& d) {
        auto& lens = static_cast<LumiLensDialog&>(d);
        lens.lengthField()->setText("135");
        vlEvent ok;
        ok.kind = kEventCommand;
        ok.id = LumiLensDialog::kOkId;
        lens.onCommand(ok);
    });
    menu->sendCommand(LumiSceneViewTopMenu::kLensMenuId, LumiSceneViewTopMenu::kOtherLens,
                      kEventOther);
    setDialogHook(nullptr);
    EXPECT_DOUBLE_EQ(scene().findCamera("|CamAlt1")->lens(), 135.0);
    EXPECT_EQ(menu->lensMenu()->shownText(), "135 mm");

    std::vector<std::string> asked;
    std::string typed = "Close Up";
    int answer = 1;
    setModalDialogHook([&](vlModalDialog& d) {
        asked.push_back(d.title());
        if (d.title() == std::string("View Name")) {
            d.setItemText(1003, typed);
            d.press(1);
        } else {
            d.press(answer);
        }
    });
    const auto saveView = [&] {
        menu->sendCommand(LumiSceneViewTopMenu::kViewMenuId, LumiSceneViewTopMenu::kSaveView,
                          kEventOther);
    };
    saveView();
    ASSERT_NE(cameras->findCameraView("Close Up"), nullptr);
    // Entry 0 stays the recorded current view; the saved one is listed as 10525 + 1.
    EXPECT_EQ(cameras->view(1)->name, "Close Up");
    EXPECT_GE(menu->viewMenu()->positionOfId(LumiSceneViewTopMenu::kFirstSavedView), 0);
    // The camera moves away, then the saved view brings it back.
    const Vector3 eye = scene().findCamera("|CamAlt1")->eye();
    menu->sendCommand(LumiSceneViewTopMenu::kViewMenuId, 10520, kEventOther);  // "Top"
    EXPECT_GT(
        cameraMoved(eye, scene().findCamera("|CamAlt1")->target(), *scene().findCamera("|CamAlt1")),
        1e-6);
    menu->sendCommand(LumiSceneViewTopMenu::kViewMenuId, LumiSceneViewTopMenu::kFirstSavedView,
                      kEventOther);
    EXPECT_LT((scene().findCamera("|CamAlt1")->eye() - eye).length(), 1e-9);
    // The same name again: "No" keeps one view, "Yes" replaces it.
    asked.clear();
    answer = 2;
    saveView();
    EXPECT_EQ(asked, (std::vector<std::string>{"View Name", "Velloran"}));
    EXPECT_EQ(cameras->count(), 2);
    answer = 1;
    saveView();
    EXPECT_EQ(cameras->count(), 2);
    EXPECT_NE(cameras->findCameraView("Close Up"), nullptr);
    setModalDialogHook(nullptr);
    cameras->clearViews();
}

// A lens or a standard view chosen from the strip is one undo level of its camera.
TEST_F(SceneViewTest, ALensOrViewFromTheStripIsOneUndoLevel) {
    setUndoDepth(&scene(), 10);
    view->setStandardCamera(2);
    auto* menu =
        new LumiSceneViewTopMenu(vlRect(0, 0, 400, 27), host.get(), "|CamAlt1", view.get());
    view->setTopMenu(menu);
    struct Case {
        const char* what;
        int32_t menuId;
        int32_t value;
    };
    const Case cases[] = {
        {"telephoto", LumiSceneViewTopMenu::kLensMenuId, LumiSceneViewTopMenu::kTelephoto},
        {"orthographic", LumiSceneViewTopMenu::kLensMenuId, LumiSceneViewTopMenu::kOrthographic},
        {"high right", LumiSceneViewTopMenu::kViewMenuId, 10514},
        {"bottom", LumiSceneViewTopMenu::kViewMenuId, 10521},
    };
    const auto levels = [&] {
        int position = 0;
        int redo = 0;
        undoState(&scene(), position, redo);
        return position;
    };
    for (const Case& c : cases) {
        Camera* camera = scene().findCamera("|CamAlt1");
        ASSERT_NE(camera, nullptr) << c.what;
        const Vector3 eye = camera->eye();
        const Vector3 target = camera->target();
        const double lens = camera->lens();
        const CameraProjection projection = camera->projection();
        const int before = levels();
        menu->sendCommand(c.menuId, c.value, kEventOther);
        EXPECT_EQ(levels(), before + 1) << c.what;
        // "High Right" looks from above (code 4), "Bottom" from below (code 9), not from the
        // codes of their menu indexes (5 from below, 10 the lighting camera's placement).
        if (c.menuId == LumiSceneViewTopMenu::kViewMenuId) {
            const StandardView* placed = StandardView::at(c.value == 10514 ? 4 : 9);
            ASSERT_NE(placed, nullptr);
            EXPECT_DOUBLE_EQ(scene().findCamera("|CamAlt1")->tumbleUpDown(), placed->tumbleUpDown)
                << c.what;
        }
        ASSERT_NE(undoProject(*manager), -1) << c.what;
        Camera* restored = scene().findCamera("|CamAlt1");
        ASSERT_NE(restored, nullptr) << c.what;
        EXPECT_LT(cameraMoved(eye, target, *restored), 1e-9) << c.what;
        EXPECT_DOUBLE_EQ(restored->lens(), lens) << c.what;
        EXPECT_EQ(restored->projection(), projection) << c.what;
        EXPECT_EQ(levels(), before) << c.what;
    }
}

TEST_F(SceneViewTest, AViewMenuCommandMarksOnlyTheMainCamera) {
    auto* menu =
        new LumiSceneViewTopMenu(vlRect(0, 0, 400, 27), host.get(), "dflt_cam", view.get());
    view->setTopMenu(menu);
    struct Case {
        int camera;
        bool mainFlag;
    };
    for (const Case& c : {Case{2, false}, Case{1, true}}) {
        view->setStandardCamera(c.camera);
        view->setMainCamera(!c.mainFlag);
        menu->sendCommand(LumiSceneViewTopMenu::kViewMenuId, LumiSceneViewTopMenu::kFitAll,
                          kEventOther);
        EXPECT_EQ(view->mainCameraFlag(), c.mainFlag) << c.camera;
    }
    // The camera menu switches the viewport; a submenu item's value changes nothing.
    menu->sendCommand(LumiSceneViewTopMenu::kCameraMenuId, 7, kEventOther);
    EXPECT_EQ(view->cameraName(), "|CamRight");
    EXPECT_EQ(menu->cameraName(), "|CamRight");
    menu->sendCommand(LumiSceneViewTopMenu::kCameraMenuId, vlMenu::kSubmenuId, kEventOther);
    EXPECT_EQ(view->cameraName(), "|CamRight");
}

}  // namespace lumi_3d_panel_x11_test
