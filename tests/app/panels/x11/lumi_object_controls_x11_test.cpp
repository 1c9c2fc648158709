// The Object Controls panel in a real window on an X server of the test's own: a Depth drag made
// with xdotool over three selected characters and a sphere is one undo level, and a Pole Length
// drag on a flag lengthens the pole and keeps the cloth where it hangs.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/panels/lumi_object_controls_panel.h"
#include "exchange/lumi_object_manager.h"
#include "objects/flag_cluster.h"
#include "objects/object_p.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "platform/draw/canvas.h"
#include "platform/window/native_window.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "sim/flag_unit.h"
#include "tests/exchange/character_text.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"
#include "tests/toolkit/x11/xvfb_fixture.h"
#include "text/character_objects.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_event.h"

namespace lumi_object_controls_x11_test {

// Drives the panel inside the test's own process: each test builds a default scene, hands it to
// the object manager, selects objects, hosts the panel in a bare window and moves a slider's thumb
// with real pointer events. Results are read from the scene's objects, the slider's value and the
// undo position, not from pixels. The object manager is shared by the tests, so each one registers
// its scene before the panel is made and takes it away again before the scene is destroyed.
XvfbEnvironment* gServer = xvfbEnvironment();

// undoState fills both numbers by reference. The redo count is dropped, since the tests compare
// only the position before and after a drag.
int undoPosition(SceneX* scene) {
    int position = 0;
    int redo = 0;
    undoState(scene, position, redo);
    return position;
}

// Library folders under the test's own home.
class ObjectControlsWindow : public ff_test::TempHomeTest {};

TEST_F(ObjectControlsWindow, ADepthDragIsOneUndoLevel) {
    started_program::start();
    std::unique_ptr<SceneX> scene(buildDefaultScene("Untitled", true));
    setUndoDepth(scene.get(), 20);
    // The source reads the local scene pointer by reference, so it must be cleared before that
    // pointer goes out of scope; the end of the test does so.
    objectManager()->setSceneSource([&scene] { return scene.get(); });
    TextBlock* block = text_scene::makeCharacterText(*scene, u"ABC");
    std::vector<ObjectX*> letters;
    collectCharObjects(*block, letters);
    ASSERT_EQ(letters.size(), 3u);
    ObjectP* sphere = ObjectP::createSphere(scene.get(), "Sphere", 10);
    // Kept to show later that the Depth drag left the sphere's own size alone, although the sphere
    // is selected with the letters.
    const double radius = sphere->primVal1();
    // The letters start from one common depth, so the value after the drag can be compared with 20
    // for all three.
    for (ObjectX* letter : letters) {
        letter->style()->setDepth(20);
        scene->addToSelection(letter, true, true, false);
    }
    scene->addToSelection(sphere, true, true, false);

    auto host = std::make_unique<vlWindow>(vlRect(40, 40, 380, 600), nullptr, "object controls",
                                           true, false, false, false, false, false, false);
    ASSERT_EQ(host->create(), 0);
    // The pointer can only press what the server shows, so the events are pumped until the window
    // is viewable.
    ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(host->handle()); }));
    auto panel = std::make_unique<LumiObjectPanel>(vlRect(0, 0, 336, 520), host.get());
    panel->show();
    panel->refresh(0);
    pumpFor(100);

    auto* depth = dynamic_cast<vlSlider*>(panel->findControl(54));
    ASSERT_NE(depth, nullptr);
    vlRect r;
    depth->windowRect(&r);
    // The middle of the thumb in screen coordinates: with the window's left at 50 and thumb edges
    // at 100 and 110, x is 50 + 105 = 155. The y is two pixels above the thumb's base, so the
    // press lands on the thumb.
    const int x = r.left() + (depth->thumbLeft(true) + depth->thumbRight(true)) / 2;
    const int y = r.top() + depth->thumbBase() - 2;
    const int before = undoPosition(scene.get());
    // Two moves, 45 pixels together, within one press: several value changes must still add up to
    // one undo level.
    ASSERT_EQ(runTool("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
                      " mousedown 1 sleep 0.1 mousemove_relative 20 0 sleep 0.1 "
                      "mousemove_relative 25 0 sleep 0.1 mouseup 1"),
              0)
        << "xdotool (package xdotool) is needed";
    pumpFor(300);

    const double dragged = depth->currentValue();
    // Only the direction is checked, because the value reached depends on the slider's scale; the
    // letters are then compared with the slider itself.
    EXPECT_GT(dragged, 20);
    EXPECT_EQ(undoPosition(scene.get()), before + 1);
    for (ObjectX* letter : letters)
        EXPECT_DOUBLE_EQ(letter->style()->depth(), dragged);
    EXPECT_DOUBLE_EQ(sphere->primVal1(), radius);

    DynArray<SceneMember*> list;
    undoStep(scene.get(), list);
    int cursor = 0;
    // After the undo the letters are taken from the selection again, not through the pointers
    // gathered before it.
    while (Object* object = objectManager()->nextSelectedObject(&cursor)) {
        if (auto* letter = dynamic_cast<ObjectX*>(object)) {
            EXPECT_DOUBLE_EQ(letter->style()->depth(), 20);
        }
    }
    // The panel goes before the window that hosts it, and the pump handles the events this leaves.
    // The manager lets go of the scene last, while the scene still exists.
    panel.reset();
    host.reset();
    pumpFor(20);
    objectManager()->setSceneSource(nullptr);
    objectManager()->resetSelectionCache();
}

// The window's pixels as the X server shows them, kept as a PNG in the test folder for a look.
void screenshot(plat::Window w, const std::string& name) {
    // The capture takes screen coordinates, so the position comes from screenPosition and
    // windowBounds gives only the size.
    int x = 0, y = 0, width = 0, height = 0;
    plat::screenPosition(w, &x, &y);
    plat::windowBounds(w, nullptr, nullptr, &width, &height);
    plat::Surface shot(1, 1);
    EXPECT_TRUE(plat::captureScreen(x, y, width, height, &shot)) << name;
    shot.writePng(::testing::TempDir() + name + ".png");
}

TEST_F(ObjectControlsWindow, APoleLengthDragKeepsTheFlagHanging) {
    started_program::start();
    std::unique_ptr<SceneX> scene(buildDefaultScene("Untitled", true));
    setUndoDepth(scene.get(), 20);
    objectManager()->setSceneSource([&scene] { return scene.get(); });
    FlagCluster* flag = FlagCluster::withFlagUnit(scene.get(), "Flag", nullptr);
    auto* unit = dynamic_cast<FlagUnit*>(&flag->unit().settings());
    ASSERT_NE(unit, nullptr);
    unit->Nu = unit->Nv = 4;
    unit->PreRollTime = 0;
    unit->PreRollFrames = 0;
    unit->LockEdge = 2;
    unit->FlagpoleLength = 200;
    // The starting height of 40 and the pole length of 200 are the base of the sums checked after
    // the drag.
    unit->FlagNudge = Vector3{0, 40, 0};
    flag->rebuild(0);
    scene->addToSelection(flag, true, true, false);

    auto host = std::make_unique<vlWindow>(vlRect(40, 10, 380, 950), nullptr, "flag controls", true,
                                           false, false, false, false, false, false);
    ASSERT_EQ(host->create(), 0);
    ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(host->handle()); }));
    auto panel = std::make_unique<LumiObjectPanel>(vlRect(0, 0, 336, 930), host.get());
    panel->show();
    panel->refresh(0);
    pumpFor(100);
    EXPECT_EQ(std::string(panel->typeCaption()->name()), "Wimplex");

    auto* pole = dynamic_cast<vlSlider*>(panel->findControl(614));
    ASSERT_NE(pole, nullptr);
    EXPECT_DOUBLE_EQ(pole->currentValue(), 200);
    vlRect r;
    pole->windowRect(&r);
    const int x = r.left() + (pole->thumbLeft(true) + pole->thumbRight(true)) / 2;
    const int y = r.top() + pole->thumbBase() - 2;
    const int before = undoPosition(scene.get());
    const auto* plane = dynamic_cast<ObjectP*>(scene->findObject("Flag|Flag"));
    ASSERT_NE(plane, nullptr);
    // Counter of the cloth's plane before the press: unchanged means the cloth was not made again,
    // higher means it was.
    const int32_t builds = plane->changeCounter();
    // No mouseup here: the button stays down so that the state in the middle of a drag can be
    // checked.
    ASSERT_EQ(runTool("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
                      " mousedown 1 sleep 0.1 mousemove_relative 15 0 sleep 0.1 "
                      "mousemove_relative 15 0 sleep 0.1"),
              0)
        << "xdotool (package xdotool) is needed";
    // While the slider is held the cloth waits, however idle the program is.
    pumpFor(300);
    EXPECT_TRUE(panel->hasDeferredCloth());
    EXPECT_EQ(plane->changeCounter(), builds);
    ASSERT_EQ(runTool("xdotool mouseup 1"), 0);
    EXPECT_TRUE(pumpUntil([&] { return !panel->hasDeferredCloth(); }))
        << "the cloth is made once the drag is over";
    EXPECT_GT(plane->changeCounter(), builds);
    pumpFor(100);
    host->markTreeForRedraw();
    host->redrawTree(true);
    pumpFor(100);
    screenshot(host->handle(), "object_controls_flag");

    const double length = pole->currentValue();
    EXPECT_GT(length, 200);
    EXPECT_DOUBLE_EQ(unit->FlagpoleLength, length);
    // The pole's middle rises by half of what the pole gains, and the nudge rises with it. A drag
    // to 260 gives a nudge of 40 + 30 = 70 and a pivot of 130.
    EXPECT_NEAR(unit->FlagNudge.y, 40 + (length - 200) / 2, 1e-9);
    EXPECT_NEAR(unit->PolePivot.y, length / 2, 1e-9);
    EXPECT_EQ(undoPosition(scene.get()), before + 1);

    panel.reset();
    host.reset();
    pumpFor(20);
    objectManager()->setSceneSource(nullptr);
    objectManager()->resetSelectionCache();
}

}  // namespace lumi_object_controls_x11_test
