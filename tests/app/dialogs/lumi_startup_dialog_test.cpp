/*
 * Drives the startup dialog by injected keys and mouse clicks and checks the choice it ends with.
 * Some tests let runStartupDialog run its own loop, with a hook queueing the input; the others
 * build the dialog through makeDialog and deliver the queue themselves with dispatchQueued. Recent
 * scenes reach the dialog through the preference file, which seedRecentScenes writes before a
 * dialog is built. The scene manager, preferences, alert handler, warning sound and input queue
 * are shared by the whole program, so the fixture replaces or empties them in SetUp and again in
 * TearDown.
 */
#include "app/dialogs/lumi_startup_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/alert_message.h"
#include "platform/cursor.h"
#include "platform/window/native_window.h"
#include "project/lumi_scene_manager.h"
#include "project/project_files.h"
#include "project/project_prefs.h"
#include "scene/scene_x.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_popup_menu.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_loop.h"

namespace startup_dialog_test {

// Runs on over all dialogs of one test; SetUp zeroes it, so an expected count covers just that
// test's keys.
int gBeeps = 0;
// The bell's stand-in: counts.
class CountBeep : public plat::WarningSound {
  public:
    void beep() override { ++gBeeps; }
};
CountBeep countBeep;
// The sound found by SetUp, put back by TearDown; countBeep is installed only in between.
plat::WarningSound* keptSound = nullptr;

// Takes each message out and drops it, so no window handles it; the loop ends when the queue has
// nothing more to give.
void drainQueue() {
    plat::Message m;
    while (plat::peekMessage(&m, true)) {
    }
}

// Hands the queued messages to their windows, as the loop would.
void dispatchQueued() {
    plat::Message m;
    // The count is read afresh on each turn, so messages that a handler queues meanwhile are
    // delivered in the same call.
    while (plat::queuedMessageCount() > 0 && plat::peekMessage(&m, true))
        plat::dispatchMessage(m);
}

// Queues a press and a release and returns before anything is handled. Takes 'a' to 'z' and '0' to
// '9' only: whatever is not a small letter goes down the digit path, where 'A' would become
// kDigit0 + 17.
void typeKey(char c, bool control) {
    if (control) plat::injectKey(plat::key::kControl, true, "");
    if (c >= 'a' && c <= 'z') {
        // Key numbers follow the alphabet: 'c' gives kLetterA + 2. The press carries the character
        // as text, the release an empty one.
        const uint32_t number = plat::key::kLetterA + static_cast<uint32_t>(c - 'a');
        plat::injectKey(number, true, std::string(1, c));
        plat::injectKey(number, false, "");
    } else {
        const uint32_t number = plat::key::kDigit0 + static_cast<uint32_t>(c - '0');
        plat::injectKey(number, true, std::string(1, c));
        plat::injectKey(number, false, "");
    }
    // Released last, so that both messages of the key itself lie between Control going down and
    // coming up.
    if (control) plat::injectKey(plat::key::kControl, false, "");
}

// User folders of the test's own; the program's scene manager is the fixture's, and the
// preference file lists the recent scenes the test gives.
class StartupDialogTest : public ff_test::TempHomeTest {
  protected:
    // The base class goes first, because path() gives places in the folders it makes; the program
    // folder is named and created before the program is started.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempHomeTest::SetUp());
        setEnv("FACETFORGE_PROGRAM_DIR", path("program"));
        std::filesystem::create_directories(path("program"));
        started_program::start();
        ff_test::alerts().clear();
        setAlertMessageHandler(ff_test::recordAlert);
        // Remembered before manager_ takes its place, since TearDown has to hand the same pointer
        // back.
        kept_ = sceneManager();
        setSceneManager(&manager_);
        projectPrefs() = ProjectPrefs{};
        plat::resetInputState();
        // Input left over from before would otherwise be delivered to the first dialog this test
        // builds.
        drainQueue();
        gBeeps = 0;
        keptSound = plat::warningSound();
        plat::setWarningSound(&countBeep);
    }
    void TearDown() override {
        // A test's hook may hold references to locals of its body, which are gone by now, so it
        // must not be called again.
        setDialogHook(nullptr);
        plat::setWarningSound(keptSound);
        // The dialog's run ends on a key or a click whose release stays queued: dropped here
        // undispatched, it would leave its modifiers as the current ones for the next test.
        drainQueue();
        plat::resetInputState();
        setSceneManager(kept_);
        setAlertMessageHandler(nullptr);
        projectPrefs() = ProjectPrefs{};
        TempHomeTest::TearDown();
    }
    // Writes the preference file with these recent scenes, most recent first.
    void seedRecentScenes(const std::vector<std::string>& paths) {
        // The list goes into the preferences in memory, savePrefs writes them to the file, and the
        // memory is then emptied. A dialog built afterwards can know these scenes only by reading
        // the file.
        projectPrefs().recentProjects = paths;
        savePrefs(manager_);
        projectPrefs() = ProjectPrefs{};
    }
    // Builds the dialog outside runStartupDialog, so no loop runs: injected input waits until the
    // test calls dispatchQueued. The caller owns the dialog.
    std::unique_ptr<LumiStartupDialog> makeDialog() {
        auto dialog = std::make_unique<LumiStartupDialog>(
            vlRect(0, 0, LumiStartupDialog::kWidth, LumiStartupDialog::kHeight), nullptr);
        // typeKey names no window, so the dialog takes the focus to be the one its keys go to.
        dialog->takeFocus(nullptr);
        return dialog;
    }
    // Goes by position, not by item id, so separators are listed too, as "---".
    std::vector<std::string> menuTexts(vlMenu* menu) const {
        std::vector<std::string> texts;
        for (int i = 0; i < menu->itemCount(); ++i) {
            std::string t;
            menu->textAt(i, &t);
            texts.push_back(t);
        }
        return texts;
    }

    LumiSceneManager manager_;
    LumiSceneManager* kept_ = nullptr;
};

TEST_F(StartupDialogTest, ShortcutsAndDigitsChooseAsTheirControlsDo) {
    seedRecentScenes({"/scenes/a.vlp", "/scenes/b.vlp", "/scenes/c.vlp"});
    struct Case {
        char key;
        bool control;
        // What the run must return. Only the digit rows give a recentIndex, counted from 0: '2' is
        // the second scene, so 1. Control+P is the one row with a value, 1, the id of the first
        // primitive.
        int32_t choice, value, recentIndex;
    };
    const Case cases[] = {
        {'f', true, 3, 0, -1},  {'i', true, 5, 0, -1},  {'l', true, 9, 0, -1},
        {'n', true, 1, 0, -1},  {'o', true, 2, 0, -1},  {'p', true, 8, 1, -1},
        {'t', true, 6, 0, -1},  {'u', true, 11, 0, -1}, {'q', true, 13, 0, -1},
        {'2', false, 12, 0, 1}, {'3', false, 12, 0, 2},
    };
    for (const Case& c : cases) {
        // The hook only queues the keys; the dialog's own loop handles them after it returns.
        setDialogHook([&](vlWindow&) {
            typeKey(c.key, c.control);
            // A later Control+Q ends a run that the key did not end, instead of hanging.
            typeKey('q', true);
        });
        const StartupChoice got = runStartupDialog(nullptr, nullptr);
        // When the tested key ended the run, the Control+Q behind it is still queued. Left there,
        // it would reach the next row's dialog and choose 13.
        drainQueue();
        EXPECT_EQ(got.choice, c.choice) << c.key;
        EXPECT_EQ(got.value, c.value) << c.key;
        EXPECT_EQ(got.recentIndex, c.recentIndex) << c.key;
    }
    // A key the dialog did not take would have beeped, as the digits do without recent scenes.
    EXPECT_EQ(gBeeps, 0);
}

TEST_F(StartupDialogTest, AnOwnerWindowKeepsTheDialogOverItAndTakingInput) {
    // The dialog stays a window of its own, owned by the given one: inside it, it would be
    // disabled with its owner for the length of its own run.
    LumiDialog owner(vlRect(0, 0, 400, 300), "owner");
    ASSERT_EQ(owner.create(), 0);
    owner.show();
    bool ownedTopLevel = false;
    setDialogHook([&](vlWindow& dialog) {
        // Having the owner as parent is not enough, since a child window would have it too; the
        // missing kChild style tells the two apart. It is looked at in the hook, while the dialog
        // exists.
        ownedTopLevel = plat::parentWindow(dialog.handle()) == owner.handle() &&
                        !(plat::windowStyle(dialog.handle()) & plat::ws::kChild);
        typeKey('n', true);
    });
    const StartupChoice got = runStartupDialog(owner.handle(), "Begin");
    EXPECT_TRUE(ownedTopLevel);
    EXPECT_EQ(got.choice, LumiStartupDialog::kEmptyScene);
    // The run disables the owner for its length, so it has to be enabled again by the time the
    // call returns.
    EXPECT_TRUE(plat::isWindowEnabled(owner.handle()));
}

TEST_F(StartupDialogTest, BuildingItStartsAFreshProjectAndShowsTheControls) {
    auto dialog = makeDialog();
    // The test itself never makes a scene, so this one comes from building the dialog.
    ASSERT_NE(manager_.scene(), nullptr);
    EXPECT_STREQ(manager_.scene()->name(), "Untitled");
    EXPECT_EQ(dialog->choice(), LumiStartupDialog::kNothingChosen);
    EXPECT_EQ(dialog->choiceValue(), 0);
    EXPECT_EQ(dialog->recentIndex(), -1);
    EXPECT_STREQ(dialog->name(), "Facetforge");
    EXPECT_TRUE(plat::isWindowVisible(dialog->handle()));
    int w = 0, h = 0;
    plat::windowBounds(dialog->handle(), nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, 294);
    EXPECT_EQ(h, 286);
    struct Expect {
        vlWindow* control;
        const char* label;
        int top;
    };
    // The five buttons share left 45, width 200 and height 24; only the top differs from row to
    // row.
    for (const Expect& e : {Expect{dialog->textButton(), "Create 3D Text", 18},
                            Expect{dialog->illustratorButton(), "Import Illustrator File", 54},
                            Expect{dialog->importButton(), "Import 3D Objects", 126},
                            Expect{dialog->emptySceneButton(), "Create an Empty Scene", 175},
                            Expect{dialog->openSceneButton(), "Open a Scene", 211}}) {
        ASSERT_NE(e.control, nullptr) << e.label;
        EXPECT_STREQ(e.control->name(), e.label);
        vlRect r;
        e.control->bounds(&r);
        EXPECT_EQ((std::vector<int>{r.left(), r.top(), r.width(), r.height()}),
                  (std::vector<int>{45, e.top, 200, 24}))
            << e.label;
    }
    EXPECT_EQ(dialog->primitiveMenu()->shownText(), "Create Primitive");
    EXPECT_EQ(
        menuTexts(dialog->primitiveMenu()),
        (std::vector<std::string>{"Sphere", "Plane (Wall)", "Plane (Floor)", "Cube", "Slab",
                                  "Cylinder", "Cone", "Torus", "Pyramid (3)", "Pyramid (4)"}));
    // With an empty recent list there is no recent menu, and the digits only beep.
    EXPECT_EQ(dialog->recentMenu(), nullptr);
    // Each digit has no scene to open, so two keys make two beeps and the dialog stays open
    // without a choice.
    typeKey('1', false);
    typeKey('9', false);
    dispatchQueued();
    EXPECT_EQ(gBeeps, 2);
    EXPECT_FALSE(dialog->done());
    EXPECT_EQ(dialog->choice(), LumiStartupDialog::kNothingChosen);
}

TEST_F(StartupDialogTest, PrimitivesChosenFromTheOpenMenuKeepItsTitle) {
    // The first, a middle and the last of the ten items, which would show an id that is off by one
    // at either end.
    for (int32_t id : {1, 4, 10}) {
        auto dialog = makeDialog();
        vlMenu* menu = dialog->primitiveMenu();
        // Called while the menu is open; it queues a click on the middle of the wanted item. Ids
        // count from 1 and rows from 0, hence id - 1.
        setPopupMenuHook([&](vlPopupMenuTracker& tracker) {
            const vlRect panel = tracker.panelRect(0);
            const vlRect item = tracker.itemRect(0, id - 1);
            // The click is given relative to the panel window, so the panel's corner is taken off:
            // an item from 40 to 240 in a panel at 30 is hit at 140 - 30 = 110.
            const int x = (item.left() + item.right()) / 2 - panel.left();
            const int y = (item.top() + item.bottom()) / 2 - panel.top();
            plat::injectButton(tracker.panelWindow(0), x, y, 1, true);
            plat::injectButton(tracker.panelWindow(0), x, y, 1, false);
        });
        plat::injectButton(menu->handle(), 20, 10, 1, true);
        plat::injectButton(menu->handle(), 20, 10, 1, false);
        // Delivers the click on the menu button; the menu opens within this call and the hook
        // supplies the second click.
        dispatchQueued();
        setPopupMenuHook(nullptr);
        EXPECT_TRUE(dialog->done()) << id;
        EXPECT_EQ(dialog->choice(), LumiStartupDialog::kPrimitive) << id;
        EXPECT_EQ(dialog->choiceValue(), id);
        // The list is one of commands: the chosen item must not replace the title, as it would in
        // a menu that shows its current value.
        EXPECT_EQ(menu->shownText(), "Create Primitive") << id;
        EXPECT_FALSE(plat::isWindowVisible(dialog->handle())) << id;
    }
}

TEST_F(StartupDialogTest, AButtonClickChoosesItsCommand) {
    auto dialog = makeDialog();
    // The point is relative to the button, and 30, 10 lies inside its 200 x 24.
    plat::injectButton(dialog->openSceneButton()->handle(), 30, 10, 1, true);
    plat::injectButton(dialog->openSceneButton()->handle(), 30, 10, 1, false);
    dispatchQueued();
    EXPECT_EQ(dialog->choice(), LumiStartupDialog::kOpenScene);
    EXPECT_EQ(dialog->choiceValue(), 0);
    EXPECT_TRUE(dialog->done());
}

TEST_F(StartupDialogTest, CommandsOutsideTheChoicesAndAdvanceNoticesChangeNothing) {
    seedRecentScenes({"/scenes/a.vlp"});
    auto dialog = makeDialog();
    struct Case {
        int32_t id, value;
    };
    // The ids 0, 14 and -1 are no choices at all. 12 is the recent scene command, but with a
    // single scene listed neither 0 nor 7 is an item of its menu.
    for (const Case& c : {Case{0, 0}, Case{14, 0}, Case{-1, 0}, Case{6, -12345}, Case{12, -12345},
                          Case{12, 0}, Case{12, 7}}) {
        // One dialog takes all the rows, so a command that wrongly ended it would fail the later
        // rows as well.
        dialog->sendCommand(c.id, c.value, kEventOther);
        EXPECT_FALSE(dialog->done()) << c.id << "=" << c.value;
        EXPECT_EQ(dialog->choice(), LumiStartupDialog::kNothingChosen);
        EXPECT_EQ(dialog->recentIndex(), -1);
    }
    // None of them was taken for "Clear Recent Scenes".
    EXPECT_EQ(dialog->recentCount(), 1);
}

TEST_F(StartupDialogTest, NineRecentScenesAreReachedAndClearingForgetsThem) {
    std::vector<std::string> paths;
    for (int i = 1; i <= 9; ++i)
        paths.push_back("/scenes/scene " + std::to_string(i) + ".vlp");
    // Replaces the ninth path, so the list still has nine entries.
    paths[8] = "no-folder.vlp";
    seedRecentScenes(paths);
    {
        auto dialog = makeDialog();
        ASSERT_NE(dialog->recentMenu(), nullptr);
        std::vector<std::string> expected;
        for (int i = 1; i <= 8; ++i)
            expected.push_back("scene " + std::to_string(i) + ".vlp");
        // A stored path without '/' shows whole.
        expected.push_back("no-folder.vlp");
        expected.push_back("---");
        expected.push_back("Clear Recent Scenes");
        EXPECT_EQ(menuTexts(dialog->recentMenu()), expected);
        EXPECT_EQ(dialog->recentMenu()->shownText(), "Recent Scenes");
    }
    for (int n = 1; n <= 9; ++n) {
        // A choice ends the dialog, so each digit gets a new one; the nine scenes stay in the file
        // and are read again.
        auto dialog = makeDialog();
        typeKey(static_cast<char>('0' + n), false);
        dispatchQueued();
        EXPECT_EQ(dialog->choice(), LumiStartupDialog::kRecentScene) << n;
        EXPECT_EQ(dialog->recentIndex(), n - 1);
    }
    EXPECT_EQ(gBeeps, 0);

    auto dialog = makeDialog();
    // Clearing comes through the same command as a recent scene: 1 to 9 are the scenes, and 10,
    // the next id, is "Clear Recent Scenes". It does not end the dialog.
    dialog->sendCommand(LumiStartupDialog::kRecentScene, 10, kEventOther);
    EXPECT_FALSE(dialog->done());
    EXPECT_EQ(dialog->recentIndex(), -1);
    ASSERT_NE(dialog->recentMenu(), nullptr);
    // The menu is emptied and hidden but still exists, so the pointer can be used after clearing.
    EXPECT_TRUE(dialog->recentMenu()->isHidden());
    EXPECT_EQ(dialog->recentMenu()->itemCount(), 0);
    const std::string saved = get(prefsFilePath());
    // Shows that a full file was written; an empty or missing one would also lack "RecentProject"
    // and pass the next check.
    EXPECT_NE(saved.find("GradientEditorPos"), std::string::npos) << "the preferences were saved";
    EXPECT_EQ(saved.find("RecentProject"), std::string::npos);
    typeKey('1', false);
    dispatchQueued();
    EXPECT_EQ(gBeeps, 1);
    EXPECT_FALSE(dialog->done());
    // The next start finds no recent scenes either.
    dialog.reset();
    EXPECT_EQ(makeDialog()->recentMenu(), nullptr);
}

TEST_F(StartupDialogTest, ATenthSceneFromAnOlderFileIsNeitherShownNorClearedByMistake) {
    std::vector<std::string> paths;
    for (int i = 1; i <= 10; ++i)
        paths.push_back("/s/" + std::to_string(i) + ".vlp");
    // Reading keeps ten: the file is written by hand as an older program did.
    seedRecentScenes({});
    // Saving an empty list gives a complete preference file, into which the ten lines can be put.
    std::string prefs = get(prefsFilePath());
    std::string lines;
    for (const std::string& p : paths)
        lines += "RecentProject \"" + p + "\"\n";
    const size_t at = prefs.find("GradientEditorPos");
    ASSERT_NE(at, std::string::npos);
    // Goes in right after the line end of the GradientEditorPos entry, so no existing line is
    // split.
    prefs.insert(prefs.find('\n', at) + 1, lines);
    put(prefsFilePath(), prefs);

    auto dialog = makeDialog();
    EXPECT_EQ(dialog->recentCount(), 9);
    ASSERT_NE(dialog->recentMenu(), nullptr);
    // Nine scenes, the separator and "Clear Recent Scenes" make 11.
    EXPECT_EQ(dialog->recentMenu()->itemCount(), 11);
    // The item after the nine is "Clear Recent Scenes", not the tenth scene.
    std::string text;
    // Asks by id, not position: the clearing item is the eleventh in the menu but has id 10, as
    // the separator does not use up a number.
    dialog->recentMenu()->textOfId(10, &text);
    EXPECT_EQ(text, "Clear Recent Scenes");
    // Id 9 is the last scene, at index 8; one higher would clear the list.
    dialog->sendCommand(LumiStartupDialog::kRecentScene, 9, kEventOther);
    EXPECT_EQ(dialog->choice(), LumiStartupDialog::kRecentScene);
    EXPECT_EQ(dialog->recentIndex(), 8);
}

TEST_F(StartupDialogTest, AFailedFreshProjectIsThrownAndShowsNothing) {
    // Without a scene manager the fresh project cannot be made, and the constructor throws.
    // TearDown puts the program's own manager back.
    setSceneManager(nullptr);
    const size_t before = plat::topLevelWindows().size();
    try {
        makeDialog();
        ADD_FAILURE() << "no exception";
    } catch (const StartupProjectError& e) {
        EXPECT_EQ(e.code(), -1);
    }
    // The same number of top-level windows as before means that the failed constructor left none
    // behind.
    EXPECT_EQ(plat::topLevelWindows().size(), before);
}

}  // namespace startup_dialog_test
