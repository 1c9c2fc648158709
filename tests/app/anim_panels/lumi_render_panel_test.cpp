// Batch Project Rendering: the rows' labels and status pictures, adding and editing projects,
// deleting rows, and the batch run with its outcomes, its stop and the pause after a stop; the
// queue file follows every change. The movie compression block read back from queue files.

#include "app/anim_panels/lumi_render_panel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/anim_panels/layer_list.h"
#include "app/anim_panels/lumi_render_options_dialog.h"
#include "app/anim_panels/movie_settings_dialog.h"
#include "app/anim_panels/render_queue_row.h"
#include "app/dialogs/lumi_dialog.h"
#include "core/alert_message.h"
#include "platform/clock.h"
#include "platform/window/native_window.h"
#include "project/lumi_scene_manager.h"
#include "project/render_queue.h"
#include "render/images/avi_writer.h"
#include "render/output/batch_queue.h"
#include "render/output/scene_renderer.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/started_program.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_file_dialog_window.h"
#include "toolkit/vl_tooltip.h"

namespace lumi_render_panel_test {

// The label drops the output's folder and adds the ending that belongs to the type. Numbered
// stills show their first file, movie_0000.jpg, while movies show one plain name. The batch
// follows in parentheses unless it is -1, so batch 0 is still shown. An unknown type such as 99 is
// labelled like type 3, with .mov.
TEST(RenderQueueRows, LabelsNameTheOutputFileAndTheBatch) {
    struct Case {
        const char* output;
        int32_t type;
        int32_t batch;
        const char* label;
    };
    const Case cases[] = {
        {"/home/u/out/movie", 8, 2, "proj    [movie_0000.jpg]    (2)"},
        {"/home/u/out/movie", 8, -1, "proj    [movie_0000.jpg]"},
        {"/home/u/out/movie", 3, -1, "proj    [movie.mov]"},
        {"/home/u/out/movie", 4, 0, "proj    [movie.avi]    (0)"},
        {"/home/u/out/movie", 13, 25, "proj    [movie_0000.tif]    (25)"},
        {"/home/u/out/movie", 99, -1, "proj    [movie.mov]"},
        {"movie", 10, -1, "proj    [movie_0000.png]"},
    };
    for (const Case& c : cases) {
        RenderItemUnit item;
        item.outputPath.assignNormalized(c.output);
        item.outputType = c.type;
        item.variableIndex = c.batch;
        EXPECT_EQ(renderQueueLabel("proj", item), c.label) << c.type << " " << c.batch;
    }
}

TEST(RenderQueueRows, EachStatusHasItsPicture) {
    struct Case {
        int32_t status;
        int32_t picture;
    };
    // Values outside the known statuses, here 6 and -1, must fall back to the picture of status 0
    // instead of failing.
    for (const Case& c : {Case{0, 20816}, Case{1, 20821}, Case{2, 20820}, Case{3, 20818},
                          Case{4, 20819}, Case{5, 20817}, Case{6, 20816}, Case{-1, 20816}})
        EXPECT_EQ(renderQueueStatusPicture(c.status), c.picture) << c.status;
    // A placed row's status picture carries the tooltip of its status.
    LumiLayer row(LumiLayer::RenderQueue);
    auto item = std::make_unique<RenderItemUnit>();
    item->renderStatus = kRenderedError;
    // The row takes ownership of the entry, and item is null from here on.
    row.setRenderItem(std::move(item));
    row.setBounds(vlRect(0, 0, 300, 20));
    EXPECT_EQ(row.icon(LumiLayer::kStatusSub).tooltip,
              "Rendering this project failed with an error.");
    EXPECT_TRUE(row.icon(LumiLayer::kStatusSub).shown);
}

TEST(RenderQueueRows, OnlyAThreeLetterEndingOfTheNameGoes) {
    struct Case {
        const char* path;
        const char* kept;
    };
    // The ending goes only when exactly three letters follow the last name's dot and at least one
    // character stands before it. So "/out/.mov" keeps its whole name, ".tiff" is one letter too
    // long, and the dot in "/o.ut/movie" belongs to a folder.
    const Case cases[] = {
        {"/out/movie.mov", "/out/movie"},
        {"/out/a.mov", "/out/a"},
        {"/out/.mov", "/out/.mov"},
        {"/out/movie", "/out/movie"},
        {"/o.ut/movie", "/o.ut/movie"},
        {"/out/movie.tiff", "/out/movie.tiff"},
        {"proj.vlp", "proj"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withoutThreeLetterExtension(c.path), c.kept) << c.path;
}

TEST(MovieCompressionBlocks, OnlyWellFormedBlocksAreRead) {
    MovieCompression written;
    written.codec = plat::MovieCodec::png;
    written.quality = 40;
    MovieCompression read;
    ASSERT_TRUE(decodeMovieCompression(encodeMovieCompression(written), read));
    EXPECT_EQ(read.codec, plat::MovieCodec::png);
    EXPECT_EQ(read.quality, 40);
    // Each block breaks one rule: a missing part, a codec outside the known range on either side
    // (4 and -1), a quality above 100, a number with a tail or without digits, a wrong key, and a
    // number too large for 64 bits.
    const char* refused[] = {"",
                             "codec=2",
                             "codec=4;quality=50",
                             "codec=-1;quality=50",
                             "codec=1;quality=101",
                             "codec=1;quality=5x",
                             "codec=1;quality=",
                             "codex=1;quality=5",
                             "codec=99999999999999999999;quality=5"};
    for (const char* text : refused) {
        MovieCompression out;
        // A mark to show that a refused block leaves the caller's value alone. In
        // "codec=1;quality=101" the first part is good and the second is not, and still nothing
        // may be written to the quality.
        out.quality = 7;
        const std::string s = text;
        EXPECT_FALSE(decodeMovieCompression(std::vector<uint8_t>(s.begin(), s.end()), out)) << text;
        EXPECT_EQ(out.quality, 7) << text;
    }
}

// AVI codec settings are asked with the movie settings dialog, registered at start-up.
TEST(MovieCompressionBlocks, TheAviCodecDialogIsTheMovieSettingsDialog) {
    started_program::start();
    ASSERT_NE(dynamic_cast<MovieCompressionDialog*>(aviCompressionDialog()), nullptr);
    struct Case {
        const char* what;
        // The options count quality in hundredths of the slider's steps: 2500 opens the slider at
        // 25, and a slider left at 40 is stored as 4000. The value -1 leaves the choice to the
        // codec and opens the slider at 75.
        int quality;   // the options' quality as given
        int openedAt;  // the slider when the dialog opens
        bool accept;
        plat::MovieCodec codec;  // after the dialog
        int stored;
    };
    const Case cases[] = {
        {"chosen", 2500, 25, true, plat::MovieCodec::png, 4000},
        {"the codec's choice opens at the default", -1, 75, true, plat::MovieCodec::png, 4000},
        {"cancelled", 2500, 25, false, plat::MovieCodec::motionJpeg, 2500},
    };
    for (const Case& c : cases) {
        AviCompressOptions options;
        options.codec = plat::MovieCodec::motionJpeg;
        options.quality = c.quality;
        options.keyFrameEvery = 12;
        // Stays -1 if the hook below never runs, which then fails the comparison with the expected
        // opening value.
        int openedAt = -1;
        // The hook plays the user while editOptions has the dialog open. It reads the slider
        // before moving it, since the opening value is gone afterwards. The cast to a reference
        // throws if some other window opens.
        setDialogHook([&](vlWindow& window) {
            auto& dialog = dynamic_cast<LumiMovieSettingsDialog&>(window);
            openedAt = static_cast<int>(dialog.qualitySlider()->currentValue());
            // The menu's ids are the codec numbers plus one.
            dialog.codecMenu()->selectId(static_cast<int32_t>(plat::MovieCodec::png) + 1);
            dialog.qualitySlider()->setCurrentValue(40);
            dialog.sendCommand(
                c.accept ? LumiMovieSettingsDialog::kOk : LumiMovieSettingsDialog::kCancel, 0,
                kEventCommand);
        });
        EXPECT_EQ(aviCompressionDialog()->editOptions(nullptr, options), c.accept) << c.what;
        // The hook refers to locals of this loop pass, so it is removed before they go out of
        // scope.
        setDialogHook(nullptr);
        EXPECT_EQ(openedAt, c.openedAt) << c.what;
        EXPECT_EQ(options.codec, c.codec) << c.what;
        EXPECT_EQ(options.quality, c.stored) << c.what;
        // The key frame interval must come through both OK and Cancel unchanged.
        EXPECT_EQ(options.keyFrameEvery, 12) << c.what;
    }
}

// Time moves only when a test changes now, so the pause after a stop can be tested to the
// millisecond without waiting.
struct FakeClock : plat::MonotonicClock {
    int64_t now = 1'000'000;
    int64_t nowMillis() const override { return now; }
};

class RenderPanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        // A stop in an earlier test holds the button for 3000 ms of this clock: each test starts
        // well after the last.
        static int64_t start = 0;
        // The start is static because every test gets a new fixture object, and OutcomesOfARun
        // also calls SetUp repeatedly within one test. The tests move their clock by a few
        // thousand milliseconds at most, far less than this step.
        start += 1'000'000;
        clock.now = start;
        plat::setMonotonicClock(&clock);
        setAlertMessageHandler(ff_test::recordAlert);
        ff_test::alerts().clear();
        // A folder of its own: the test program runs as several processes at once.
        char templ[] = "/tmp/ff_render_panel_XXXXXX";
        // mkdtemp writes the folder's final name over the X characters, so it needs a writable
        // array and not a string literal.
        ASSERT_NE(mkdtemp(templ), nullptr);
        folder = templ;
        panel = std::make_unique<LumiRenderPanel>(vlRect(0, 0, 400, 300), nullptr);
        // Set before any row is added, because adding a row writes the queue file.
        panel->setQueuePath((folder / "Batch Render List").string());
        // Stands in for the real renderer: it notes the project, lets the test act in the middle
        // of the run, and returns the scripted result. A result of 0 is a finished project, -3 a
        // stop, and the other negative values used here are failures.
        panel->setProjectRenderer([this](const RenderItemUnit& item, const volatile uint8_t*) {
            rendered.emplace_back(item.projectPath.c_str());
            // The index is taken before onRender runs, so whatever the test does in there cannot
            // change which result this render returns.
            const size_t i = rendered.size() - 1;
            if (onRender) onRender();
            return i < results.size() ? results[i] : 0;
        });
    }
    void TearDown() override {
        // The panel goes first, while the clock and the folder it works with still exist. The
        // global handlers and the clock pointer are then cleared, because they would otherwise
        // outlive this fixture. A hook set with setDialogHook is not cleared here; the test that
        // sets it removes it.
        panel.reset();
        setModalDialogHook(nullptr);
        setAlertMessageHandler(nullptr);
        plat::setMonotonicClock(nullptr);
        std::filesystem::remove_all(folder);
    }
    // A row for a project of that name (its file made when it exists) with the status.
    void row(const char* name, int32_t status, bool exists = true) {
        const std::string project = (folder / name).string();
        // With exists false no file is made: either the project is meant to be missing, or the
        // test has written the file itself, which opening it with "w" would empty.
        if (exists) put(project);
        auto item = std::make_unique<RenderItemUnit>();
        item->projectPath.assignNormalized(project.c_str());
        item->outputPath.assignNormalized((folder / "out").string().c_str());
        item->renderStatus = status;
        panel->addItem(std::move(item));
    }
    static void put(const std::string& path) {
        std::FILE* f = std::fopen(path.c_str(), "w");
        if (f != nullptr) std::fclose(f);
    }
    std::vector<int32_t> statuses() const {
        std::vector<int32_t> out;
        for (int i = 0; i < panel->rowCount(); ++i)
            out.push_back(panel->item(i)->renderStatus);
        return out;
    }
    // The statuses the queue file holds.
    std::vector<int32_t> filed() const {
        // Reads the file through a separate queue object, so the result is what was really written
        // and not what the panel holds in memory.
        BatchRenderQueue queue;
        queue.readQueue(panel->queuePath().c_str());
        std::vector<int32_t> out;
        for (int i = 0; i < queue.count(); ++i)
            out.push_back(queue.item(i)->renderStatus);
        return out;
    }
    // The same command starts a run when the panel is idle and stops the run when one is going on.
    void press() { panel->sendCommand(LumiRenderPanel::kRenderButton, 0, kEventCommand); }
    // A command of row i's control (its offset in the row's block of ids), as the list's
    // mouse gives it.
    void rowCommand(int i, int sub, int value = 0, bool shift = false) {
        LumiLayer* row = panel->list()->rowAt(i);
        // A failed ASSERT leaves only this helper; the calling test goes on and has to notice by
        // its own checks.
        ASSERT_NE(row, nullptr);
        panel->list()->command(row->commandId() + sub, value, shift);
    }
    bool selected(int i) const { return panel->item(i) != nullptr && panel->item(i)->selected; }

    FakeClock clock;
    std::filesystem::path folder;
    std::unique_ptr<LumiRenderPanel> panel;
    std::vector<std::string> rendered;
    // The results by order of rendering, counted over the whole test and not per run. Renders
    // beyond the end of the list return 0.
    std::vector<int> results;
    // Called from inside the renderer, thus while the panel is in the middle of its run.
    std::function<void()> onRender;
};

// Resting on a row's icon shows the icon's tooltip: its title and every line of its second part.
TEST_F(RenderPanelTest, RowIconTooltipsShowTheTitleAndEveryLineOfTheBody) {
    row("a.vlp", kRenderedError);
    row("b.vlp", kRenderNotQueued);
    row("c.vlp", kRenderRendering);
    LumiLayerList* list = panel->list();
    struct Case {
        int row;
        int sub;
        const char* title;
        std::vector<std::string> bodyLines;
    };
    const std::vector<Case> cases = {
        {0,
         LumiLayer::kStatusSub,
         "Rendering this project failed with an error.",
         {"While rendering this project, an error occurred.",
          "The system may have run out of memory", "or the software may have crashed.", "",
          "It will not be rendered in the next batch.", "",
          "Click the exclamation point to reset the status to Not Rendered."}},
        {1,
         LumiLayer::kStatusSub,
         "This project is waiting to be rendered.",
         {"If you'd like to render this project click",
          "the dash to change the status to \"Queued\""}},
        {2, LumiLayer::kStatusSub, "This project is currently rendering.", {}},
        {1,
         LumiLayer::kTextBatchSub,
         "Set which Text Batch Number(s) to use when rendering.",
         {"The default is to render all Text Batches for the project,",
          "which will create one movie or image sequence", "for each Text Batch Index."}},
        {0, LumiLayer::kOutputSub, "Change the output location and/or Quicktime options.", {}},
    };
    for (const Case& c : cases) {
        LumiLayer* r = list->rowAt(c.row);
        ASSERT_NE(r, nullptr);
        // The icon's place is relative to its row, so the row's own corner is added; 2 more in
        // each direction puts the point inside the icon.
        const vlRect place = r->icon(c.sub).place;
        list->showIconTooltipAt(r->bounds().left() + place.left() + 2,
                                r->bounds().top() + place.top() + 2);
        // The expected body has its lines joined by a carriage return, the separator that the
        // tooltip text uses; the window's text is checked separately with line feeds.
        std::string body;
        for (size_t i = 0; i < c.bodyLines.size(); ++i)
            body += (i ? "\r" : "") + c.bodyLines[i];
        EXPECT_EQ(list->tooltipText(), composeTooltip(c.title, body)) << c.title;
        // The tooltip window shows the lines as lines.
        ASSERT_NE(list->tooltipHandle(), nullptr) << c.title;
        std::string shown = c.title;
        // In the window, a rule of 25 underscores and an empty line part the title from the body.
        // A tooltip without a body shows the title alone, with no rule.
        if (!body.empty()) shown += "\n" + std::string(25, '_') + "\n\n";
        for (size_t i = 0; i < c.bodyLines.size(); ++i)
            shown += (i ? "\n" : "") + c.bodyLines[i];
        EXPECT_EQ(plat::windowTitle(list->tooltipHandle()), shown) << c.title;
    }
    // Off the icons, on the row's name: no tooltip.
    LumiLayer* first = list->rowAt(0);
    list->showIconTooltipAt(first->bounds().left() + 60, first->bounds().top() + 5);
    EXPECT_EQ(list->tooltipHandle(), nullptr);
    EXPECT_STREQ(list->tooltipText(), "");
}

// The two messages tell an empty list from a list in which no row is queued. Neither a finished
// project nor one marked as not queued counts as work to do.
TEST_F(RenderPanelTest, NothingQueuedSaysWhyAndRendersNothing) {
    press();
    ASSERT_EQ(ff_test::alerts().size(), 1u);
    EXPECT_EQ(ff_test::alerts()[0],
              "\rThere is nothing to render.\r\rAdd projects to the list and try again.");
    row("a.vlp", kRenderedOK);
    row("b.vlp", kRenderNotQueued);
    press();
    ASSERT_EQ(ff_test::alerts().size(), 2u);
    EXPECT_EQ(ff_test::alerts()[1],
              "\rThere are no projects in the list that need to be rendered.\r\rAdd projects to "
              "the list and try again.");
    EXPECT_TRUE(rendered.empty());
}

TEST_F(RenderPanelTest, OutcomesOfARun) {
    struct Case {
        const char* what;
        std::vector<int> results;
        // Leaves out the file of c.vlp, which is the third row but the second queued project, as
        // b.vlp is already rendered and gets skipped.
        bool missingSecond;
        std::vector<int32_t> after;
        // How often the renderer is called. The missing project counts too: the renderer is called
        // for it and returns -3, yet the row must end as an error and not as partly rendered.
        int renders;
    };
    const Case cases[] = {
        {"all finish", {0, 0}, false, {kRenderedOK, kRenderedOK, kRenderedOK}, 2},
        {"a failure ends the run", {-1}, false, {kRenderedError, kRenderedOK, 0}, 1},
        // A frame that could not be saved is a failure, never "rendered".
        {"a failed save", {-2}, false, {kRenderedError, kRenderedOK, 0}, 1},
        {"stopped by Escape", {-3}, false, {kRenderedPartial, kRenderedOK, 0}, 1},
        // A project that is not there to open failed; it did not stop.
        {"missing project", {0, -3}, true, {kRenderedOK, kRenderedOK, kRenderedError}, 2},
    };
    for (const Case& c : cases) {
        // The test framework prepares the fixture once per test, but each case needs a new folder,
        // a new panel and a clock well past the stop in the Escape case. The first pass undoes the
        // framework's own SetUp, and its TearDown cleans up after the last pass.
        TearDown();
        SetUp();
        // SetUp does not empty this list, and its length chooses the next result, so without this
        // the second case would read past its own results.
        rendered.clear();
        results = c.results;
        row("a.vlp", kRenderNotRendered);
        row("b.vlp", kRenderedOK);
        row("c.vlp", kRenderNotRendered, !c.missingSecond);
        press();
        EXPECT_EQ(statuses(), c.after) << c.what;
        // The file must agree with the rows, including the 0 of a project that the ended run never
        // reached and that stays queued.
        EXPECT_EQ(filed(), c.after) << c.what;
        EXPECT_EQ(static_cast<int>(rendered.size()), c.renders) << c.what;
        EXPECT_FALSE(panel->rendering()) << c.what;
        EXPECT_EQ(std::string(panel->renderButton()->name()), "Render Projects") << c.what;
    }
}

TEST_F(RenderPanelTest, TheButtonStopsARunAndWaitsThreeSecondsBeforeTheNext) {
    row("a.vlp", kRenderNotRendered);
    row("b.vlp", kRenderNotRendered);
    // Pressed while the first project renders: the renderer sees the cleared flag and stops.
    onRender = [this] {
        // While a run is on, the button's name says how to stop it.
        EXPECT_EQ(std::string(panel->renderButton()->name()), "Press ESCAPE to Abort");
        EXPECT_EQ(statuses()[0], kRenderRendering);
        // The running status is already in the file when the renderer is called, not only in the
        // row.
        EXPECT_EQ(filed()[0], kRenderRendering);
        press();
    };
    results = {-3};
    press();
    // Without this the later runs would press the button again from inside and stop themselves.
    onRender = nullptr;
    EXPECT_EQ(statuses(), (std::vector<int32_t>{kRenderedPartial, kRenderNotRendered}));
    EXPECT_EQ(rendered.size(), 1u);
    // The entry waits for the next run; a press within 3000 ms of the stop does nothing.
    rowCommand(0, LumiLayer::kStatusSub);
    // The click on the status picture has turned the partly rendered row back into a queued one,
    // so only the pause can keep the next press from rendering.
    ASSERT_EQ(statuses()[0], kRenderNotRendered);
    // The results are counted from the start of the test: the first belongs to the stopped render,
    // and the next run uses the second and third.
    results = {0, 0, 0};
    // Exactly 3000 ms after the stop is still too early; one millisecond more, 3001, lets the
    // press through.
    clock.now += 3000;
    press();
    EXPECT_EQ(rendered.size(), 1u);
    clock.now += 1;
    press();
    // One render from the stopped run and two from the full run.
    EXPECT_EQ(rendered.size(), 3u);
    EXPECT_EQ(statuses(), (std::vector<int32_t>{kRenderedOK, kRenderedOK}));
}

// While a run renders, the button is the window whose clicks reach it; presses after its stop,
// even past the pause, start no run inside it.
TEST_F(RenderPanelTest, PressesDuringARunStopItAndNeverNestAnother) {
    row("a.vlp", kRenderNotRendered);
    row("b.vlp", kRenderNotRendered);
    void* window = nullptr;
    onRender = [&] {
        // Noted during the render, because the window is set only while a run lasts and must be
        // null again afterwards.
        window = renderProgressWindow();
        press();
        // Moves past the 3000 ms pause, so the pause no longer holds the next two presses back;
        // only the run still going on can. A nested run would show as a second entry in rendered.
        clock.now += 4000;
        press();
        press();
    };
    results = {-3};
    press();
    onRender = nullptr;
    EXPECT_EQ(window, static_cast<void*>(panel->renderButton()));
    EXPECT_EQ(renderProgressWindow(), nullptr);
    EXPECT_EQ(rendered.size(), 1u);
    EXPECT_EQ(statuses(), (std::vector<int32_t>{kRenderedPartial, kRenderNotRendered}));
    EXPECT_FALSE(panel->rendering());
}

TEST_F(RenderPanelTest, DeleteAsksAndRemovesOnlyTheSelectedRows) {
    row("a.vlp", 0);
    row("b.vlp", 0);
    row("c.vlp", 0);
    std::vector<std::string> asked;
    // The hook below captures this by reference, so changing it later changes the reply without
    // setting a new hook: 1 confirms and any other value cancels.
    int answer = 2;
    setModalDialogHook([&](vlModalDialog& dialog) {
        // Item 11 carries the question's text.
        asked.push_back(dialog.itemText(11));
        dialog.press(answer == 1 ? 1 : 2);
    });
    // A click on a row gives the list the keys, so that Delete reaches it.
    vlEvent down;
    // The height is taken from the first row's bounds, so the click lands on row 0 and selects it.
    // The Shift click on row 1 then extends the selection from there.
    down.point = vlPoint(100, panel->list()->rowAt(0)->bounds().top() + 5);
    panel->list()->onMouseDown(down);
    panel->list()->onMouseUp(down);
    EXPECT_EQ(plat::focusWindow(), panel->list()->drawingHandle());
    rowCommand(1, LumiLayer::kRowSub, 0, true);  // Shift extends
    EXPECT_TRUE(selected(0));
    EXPECT_TRUE(selected(1));
    EXPECT_FALSE(selected(2));
    vlEvent key;
    key.key = kKeyDelete;
    panel->list()->onKeyDown(key);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0],
              "\rWould you like to delete the selected render items?\r\rThis cannot be undone.");
    // The refused question leaves all three rows; the same key with the answer 1 then removes the
    // two selected ones.
    EXPECT_EQ(panel->rowCount(), 3);
    answer = 1;
    panel->list()->onKeyDown(key);
    ASSERT_EQ(panel->rowCount(), 1);
    EXPECT_EQ(panel->list()->rowAt(0)->nameText, "c.vlp");
    EXPECT_EQ(filed().size(), 1u);
}

TEST_F(RenderPanelTest, AddingNeedsASavedProjectAndEditingQueuesTheRowAgain) {
    // The program's open project has never been saved and so has no file to queue: the call ends
    // in an alert and adds no row.
    panel->addProject(true, -1);
    ASSERT_EQ(ff_test::alerts().size(), 1u);
    EXPECT_EQ(ff_test::alerts()[0],
              "\rFirst save this project, then you can add it to the Render Queue.");
    EXPECT_EQ(panel->rowCount(), 0);

    row("title.vlp", kRenderedOK);
    RenderItemUnit& before = *panel->item(0);
    // The type is to survive the edit, while the batch 3 and the completed status are to be reset;
    // each is set to something other than the expected result, or the checks would prove nothing.
    before.outputType = kOutputTga;
    before.variableIndex = 3;
    before.completedRenderStatus = kRenderedOK;
    const std::string chosen = (folder / "frames.tga").string();
    std::string proposed;
    std::string shownFolder;
    // The last dialog ended elsewhere: the output is still proposed beside the project.
    setFileDialogFolder("/");
    setModalDialogHook([&](vlModalDialog& dialog) {
        // The edit may open more than one dialog. Only the file dialog is read and filled in; each
        // one is then closed with its confirming button.
        if (auto* files = dynamic_cast<vlFileDialog*>(&dialog)) {
            proposed = files->itemText(vlFileDialog::kNameItem);
            shownFolder = files->itemText(vlFileDialog::kFolderItem);
            files->setItemText(vlFileDialog::kNameItem, chosen);
        }
        dialog.press(1);
    });
    rowCommand(0, LumiLayer::kOutputSub);
    ASSERT_EQ(panel->rowCount(), 1);
    // The entry is asked for again instead of using the earlier reference, which is good only as
    // long as the panel keeps that same object.
    const RenderItemUnit& after = *panel->item(0);
    // The proposed name is the project's own without its .vlp ending.
    EXPECT_EQ(proposed, "title");
    EXPECT_EQ(shownFolder, folder.string());
    // The typed .tga is taken off again, because the entry keeps the ending in its type and not in
    // its path.
    EXPECT_EQ(std::string(after.outputPath.c_str()), (folder / "frames").string());
    EXPECT_EQ(after.outputType, kOutputTga);  // the entry's type offered first
    EXPECT_EQ(after.renderStatus, kRenderNotRendered);
    EXPECT_EQ(after.completedRenderStatus, kRenderNotQueued);
    EXPECT_EQ(after.variableIndex, -1);
    EXPECT_TRUE(after.selected);
    EXPECT_EQ(filed(), (std::vector<int32_t>{kRenderNotRendered}));

    // A cancelled dialog changes nothing.
    setModalDialogHook([](vlModalDialog& dialog) { dialog.press(2); });
    // An edit that went through would put this back to -1, as above, so a 5 that survives shows
    // that the cancel reached the entry.
    panel->item(0)->variableIndex = 5;
    rowCommand(0, 0, LumiLayerList::kEditOutput);  // a double click on the row
    EXPECT_EQ(panel->item(0)->variableIndex, 5);
}

TEST_F(RenderPanelTest, TheStatusSwitchMovesAProjectOutOfTheQueueAndBack) {
    row("a.vlp", kRenderNotRendered);
    // The status to which the row returns when it leaves the queue. The first click swaps the
    // queued status for this one, and the second click queues the row again.
    panel->item(0)->completedRenderStatus = kRenderedOK;
    rowCommand(0, LumiLayer::kStatusSub);
    EXPECT_EQ(statuses(), (std::vector<int32_t>{kRenderedOK}));
    EXPECT_EQ(filed(), (std::vector<int32_t>{kRenderedOK}));
    rowCommand(0, LumiLayer::kStatusSub);
    EXPECT_EQ(filed(), (std::vector<int32_t>{kRenderNotRendered}));
    // The queue file read back gives the same rows.
    LumiRenderPanel again(vlRect(0, 0, 400, 300), nullptr);
    again.setQueuePath(panel->queuePath());
    again.reload(0);
    ASSERT_EQ(again.rowCount(), 1);
    EXPECT_EQ(again.list()->rowAt(0)->nameText, "a.vlp");
}

// The queue's strip buttons and the row's text batch button reach the panel through the list.
TEST_F(RenderPanelTest, TheListsButtonsAskThePanel) {
    row("a.vlp", kRenderNotRendered);
    panel->item(0)->variableIndex = 4;
    std::vector<std::string> dialogs;
    // Two hooks are needed because the dialogs come by two routes: the options dialog through this
    // one, the dialog for adding from disk through the modal one. Both note the class name in one
    // list, which shows the order.
    setDialogHook([&](vlWindow& dialog) {
        dialogs.push_back(dialog.className());
        if (auto* options = dynamic_cast<LumiRenderOptionsDialog*>(&dialog)) {
            // Every batch, then OK.
            options->allBatchesCheckbox()->check();
            // Checking the box by call is followed by its command, as the dialog acts on the
            // command.
            options->sendCommand(LumiRenderOptionsDialog::kAllBatches, 0, kEventCommand);
            options->sendCommand(LumiRenderOptionsDialog::kOk, 0, kEventCommand);
        }
    });
    setModalDialogHook([&](vlModalDialog& dialog) {
        dialogs.push_back(dialog.className());
        dialog.press(2);
    });
    rowCommand(0, LumiLayer::kTextBatchSub);
    // Removed before the later commands, so from here only the modal hook adds to the list.
    setDialogHook(nullptr);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0], "LumiRenderOptionsDialog");
    EXPECT_EQ(panel->item(0)->variableIndex, -1);
    // With the batch now -1, the "(4)" is gone from the label. No frames are shown either, since
    // the project's file is empty.
    EXPECT_EQ(panel->list()->rowAt(0)->label(),
              "a.vlp    [out" +
                  std::string(outputTypeSuffix(panel->item(0)->outputType, true, -1)) + "]");
    // Add the open project: never saved, so the panel says so; add from disk: its dialog,
    // cancelled.
    panel->list()->command(LumiLayerList::kAddCurrentProjectId, 0);
    ASSERT_EQ(ff_test::alerts().size(), 1u);
    EXPECT_EQ(ff_test::alerts()[0],
              "\rFirst save this project, then you can add it to the Render Queue.");
    panel->list()->command(LumiLayerList::kAddProjectId, 0);
    // One dialog more than before: adding from disk opened it, and the cancel left the list at one
    // row.
    EXPECT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(panel->rowCount(), 1);
}

// A row shows the frames its project renders: the work area when the render settings ask for
// it, a work end not above its start standing for the animation's end (a new scene's 0 to 0), or
// the whole animation; a project saved since with another range shows it at the next refresh.
TEST_F(RenderPanelTest, RowsShowTheFramesTheirProjectRenders) {
    // Writes just enough of a project for the frame range to be read. The value "1" of RenderWhat
    // asks for the work area and "2" for the whole animation.
    const auto project = [](const char* renderWhat, const char* globals) {
        return std::string(" Version \"x\"\n RenderWhat \"") + renderWhat +
               "\"\n begin SceneX\n  name \"p\"\n" + globals + "  begin CameraX\n";
    };
    const auto globals = [](int start, int end, int workStart, int workEnd) {
        return "  begin AnimGlobals\n   frameStart " + std::to_string(start) + ".000000\n" +
               "   frameEnd " + std::to_string(end) + ".000000\n   currFrame 3.000000\n" +
               "   workFrameStart " + std::to_string(workStart) + ".000000\n" + "   workFrameEnd " +
               std::to_string(workEnd) + ".000000\n  end AnimGlobals\n";
    };
    struct Case {
        std::string text;
        const char* frames;  // what the label ends with; none: no frames shown
    };
    // With the work area 30 to 30, the end is not above the start, so the animation's end 89 takes
    // its place. With 10 to 0 in an animation of 10 to 10 the same rule gives 10 to 10, shown as
    // the single "frame 10". With "2" the work area 45 to 59 is ignored.
    const Case cases[] = {
        {project("1", globals(0, 89, 0, 0).c_str()), "frames 0-89"},
        {project("1", globals(0, 89, 45, 59).c_str()), "frames 45-59"},
        {project("1", globals(0, 89, 30, 30).c_str()), "frames 30-89"},
        {project("1", globals(10, 10, 10, 0).c_str()), "frame 10"},
        {project("2", globals(5, 89, 45, 59).c_str()), "frames 5-89"},
        // A scene that changed none of its animation settings keeps a new scene's.
        {project("1", "") + "  end CameraX\n end SceneX\n", "frames 0-300"},
        {"not a project\n", nullptr},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string name = "p" + std::to_string(i) + ".vlp";
        // The project is written before its row is added, and the temporary stream closes at the
        // end of the statement, so the text is on disk by then. The row is added with exists
        // false, or its helper would empty the file.
        std::ofstream(folder / name, std::ios::binary) << cases[i].text;
        row(name.c_str(), kRenderNotRendered, false);
        panel->item(static_cast<int>(i))->variableIndex = -1;
        const std::string label = panel->list()->rowAt(static_cast<int>(i))->label();
        // The first row's type serves for all the rows, as none of them is given another.
        const std::string plain =
            name + "    [out" + outputTypeSuffix(panel->item(0)->outputType, true, -1) + "]";
        EXPECT_EQ(label, cases[i].frames != nullptr ? plain + "    " + cases[i].frames : plain)
            << i;
    }
    // The batches were set directly on the entries, past the panel, so the queue is saved by hand
    // before the reload reads it back.
    panel->writeQueue();
    // The same project saved with a work area of 0 to 29: its row must change from "frames 0-89"
    // at the reload, with nothing else in the queue touched.
    std::ofstream(folder / "p0.vlp", std::ios::binary)
        << project("1", globals(0, 89, 0, 29).c_str());
    panel->reload(0);
    ASSERT_EQ(panel->rowCount(), static_cast<int>(std::size(cases)));
    EXPECT_EQ(panel->list()->rowAt(0)->label(),
              "p0.vlp    [out" +
                  std::string(outputTypeSuffix(panel->item(0)->outputType, true, -1)) +
                  "]    frames 0-29");
}

// Rows come back from the queue file selected as their entries were saved.
TEST_F(RenderPanelTest, RowsReadBackWithTheirSelection) {
    for (const char* name : {"a.vlp", "b.vlp", "c.vlp"})
        row(name, kRenderNotRendered);
    // A plain click, without Shift, selects row 1 alone and saves that choice with the queue.
    rowCommand(1, LumiLayer::kRowSub);
    LumiRenderPanel again(vlRect(0, 0, 400, 300), nullptr);
    again.setQueuePath(panel->queuePath());
    // No reload is called here: setting the path is enough to read the queue.
    ASSERT_EQ(again.rowCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(again.item(i)->selected, i == 1) << i;
        EXPECT_EQ(again.list()->rowAt(i)->selected, i == 1) << i;
    }
    // The list itself must know the selection too, and not only the flags on its rows.
    EXPECT_EQ(again.list()->firstSelectedShownRow(), again.list()->rowAt(1));
}

// The bundled project, made small (a 32 x 18 picture, frames 0 and 1 of its work area), rendered
// by the program's own queue renderer into numbered stills.
TEST_F(RenderPanelTest, RenderProjectsRendersTheBundledProjectsStills) {
    std::ifstream in(std::string(FF_EXAMPLES_DIR) + "/title.vlp", std::ios::binary);
    std::string project((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The project is changed as text. Each original phrase has to be found first, so a bundled
    // project that no longer contains it fails here instead of rendering at full size or length.
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"RenderSize 640 360", "RenderSize 32 18"},
          {"workFrameEnd 89.000000", "workFrameEnd 1.000000"}}) {
        const size_t at = project.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        project.replace(at, from.size(), to);
    }
    const std::string path = (folder / "small.vlp").string();
    std::ofstream(path, std::ios::binary) << project;
    LumiSceneManager manager;
    // The renderer below asks for the manager when it runs, so it must be set before the press. It
    // is a local object, so the global pointer is cleared after the run, before the object goes
    // away.
    setSceneManager(&manager);
    // Replaces the fixture's scripted renderer, so results and rendered play no part in this test;
    // the status comes from the real result.
    panel->setProjectRenderer([](const RenderItemUnit& item, const volatile uint8_t* keepRunning) {
        return renderQueueItem(*sceneManager(), item, keepRunning);
    });
    auto item = std::make_unique<RenderItemUnit>();
    item->projectPath.assignNormalized(path.c_str());
    item->outputPath.assignNormalized((folder / "still").string().c_str());
    item->outputType = kOutputPng;
    item->variableIndex = -1;
    panel->addItem(std::move(item));
    // The row shows the frames the run renders.
    EXPECT_EQ(panel->list()->rowAt(0)->label(), "small.vlp    [still_0000.png]    frames 0-1");
    press();
    setSceneManager(nullptr);
    EXPECT_EQ(statuses(), (std::vector<int32_t>{kRenderedOK}));
    EXPECT_EQ(filed(), (std::vector<int32_t>{kRenderedOK}));
    for (const char* still : {"still_0000.png", "still_0001.png"})
        EXPECT_TRUE(std::filesystem::exists(folder / still)) << still;
    // The work area ends at frame 1, so there are two stills; a third would mean that the range
    // shown in the label was not the one rendered.
    EXPECT_FALSE(std::filesystem::exists(folder / "still_0002.png"));
    // The message after the check is built only when the check fails, so the first alert is read
    // only if there is one.
    EXPECT_TRUE(ff_test::alerts().empty()) << ff_test::alerts()[0];
}

}  // namespace lumi_render_panel_test
