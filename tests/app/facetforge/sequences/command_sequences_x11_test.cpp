// Seeded random sequences of user commands through the running program, on its bundled project
// under openbox: after each sequence, Undo back to its start (its last save, which empties the
// history) gives the start's saved bytes, Redo to its end gives the end's, the project saved,
// opened again and saved gives the same bytes, no two members share a name and the program wrote
// nothing on its error output. A failure prints its seed and its steps.
//
// FF_SEQUENCE_SEEDS (a comma-separated list) and FF_SEQUENCE_STEPS choose the sequences
// (tools/command_sequences.sh plays new seeds for as long as it is given).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program_window.h"
#include "tests/support/test_files.h"
#include "tests/support/window_manager.h"
#include "tests/support/xvfb_server.h"

namespace command_sequences_x11_test {

using namespace program_window;

XvfbEnvironment* gServer = xvfbEnvironment();

// Lines of a saved project that hold what the windows show rather than what the user made: where
// the windows stand, the 3D Preview's viewer mode, the frame shown and which members are selected
// (none of them takes an undo level). They may move between two saves of one scene.
const char* const kWindowLines[] = {"OuterWindowPos ", "OuterWindowSize ",   "TextDialogPos ",
                                    "TextDialogSize ", "GradientEditorPos ", "Mode ",
                                    "currFrame ",      "selected "};
// What opening a project changes by design: it selects nothing and forgets which letter of its
// text each character was typed as.
const char* const kOpenedLines[] = {"OrigIndex "};
// What a new pose takes from the clock: two runs of one sequence differ in it.
const char* const kClockLines[] = {"shuffleSeed ", "distributeSeed ", "randomizeSeed "};

// How the two saves compared came about.
enum class Saves {
    ofOneRun,   // in one run of the program
    ofTwoRuns,  // in two runs of the sequence
    reopened,   // one of them after the project was opened again
};

std::string without(const std::string& project, Saves saves) {
    std::istringstream in(project);
    std::string kept;
    for (std::string line; std::getline(in, line);) {
        const size_t key = line.find_first_not_of(' ');
        bool moving = false;
        for (const char* word : kWindowLines)
            moving = moving || line.compare(key, std::strlen(word), word) == 0;
        for (const char* word : kOpenedLines)
            moving = moving ||
                     (saves == Saves::reopened && line.compare(key, std::strlen(word), word) == 0);
        for (const char* word : kClockLines)
            moving = moving ||
                     (saves == Saves::ofTwoRuns && line.compare(key, std::strlen(word), word) == 0);
        if (!moving) kept += line + "\n";
    }
    return kept;
}

// The first line where two projects differ, with its number; empty when they are the same.
std::string firstDifference(const std::string& a, const std::string& b,
                            Saves saves = Saves::ofOneRun) {
    std::istringstream ia(without(a, saves));
    std::istringstream ib(without(b, saves));
    std::string la, lb;
    for (int n = 1;; ++n) {
        const bool ha = static_cast<bool>(std::getline(ia, la));
        const bool hb = static_cast<bool>(std::getline(ib, lb));
        if (!ha && !hb) return "";
        if (!ha || !hb || la != lb)
            return "line " + std::to_string(n) + ": \"" + (ha ? la : "<end>") + "\" against \"" +
                   (hb ? lb : "<end>") + "\"";
    }
}

// The names two members of the saved scene share (the scene's members stand three deep).
std::vector<std::string> sharedNames(const std::string& project) {
    std::istringstream in(project);
    std::map<std::string, int> seen;
    std::vector<std::string> shared;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("   name \"", 0) == 0 && ++seen[line.substr(8)] == 2)
            shared.push_back(line.substr(8));
    return shared;
}

std::vector<unsigned> seedsToPlay() {
    std::vector<unsigned> seeds;
    const char* listed = std::getenv("FF_SEQUENCE_SEEDS");
    std::istringstream in(listed != nullptr ? listed : "1,2,3");
    for (std::string seed; std::getline(in, seed, ',');)
        if (!seed.empty()) seeds.push_back(static_cast<unsigned>(std::stoul(seed)));
    return seeds;
}

int envNumber(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::atoi(value) : fallback;
}

class CommandSequences : public ProgramWindowTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramWindowTest::SetUp());
        ASSERT_TRUE(openbox_.start(gServer->display())) << "openbox: run tools/deps.sh";
    }
    void TearDown() override {
        ProgramWindowTest::TearDown();
        openbox_.stop();
    }

    // The program on the project, its window found where the X server shows its inside (under a
    // window manager xdotool's geometry counts the frame's title bar twice).
    void open() {
        start();
        window_ = waitForWindow("^Facetforge$", true);
        ASSERT_FALSE(window_.empty()) << "no window titled Facetforge";
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        do {
            const std::string info = output("xwininfo -id " + window_ + " 2>/dev/null");
            const auto value = [&](const std::string& label) {
                const size_t at = info.find(label);
                return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + label.size());
            };
            x_ = value("Absolute upper-left X:");
            y_ = value("Absolute upper-left Y:");
            width_ = std::max(1, value("Width:"));
            height_ = std::max(1, value("Height:"));
        } while (!waitForMenuBar(x_, y_) && std::chrono::steady_clock::now() < until);
        ASSERT_TRUE(waitForIdle()) << "the program never came to rest";
        ASSERT_TRUE(still());
        // The keys go to the main window: a click on the menu bar's empty end.
        ASSERT_NO_FATAL_FAILURE(clickAt(width_ - 40, 10));
    }
    std::string at(int dx, int dy) const {
        return std::to_string(x_ + dx) + " " + std::to_string(y_ + dy);
    }
    // A notice or question the command brought (nothing selected, a name taken) is answered
    // with its default button; true when there was one.
    bool answerNotices() {
        bool any = false;
        for (int i = 0; i < 5; ++i) {
            if (!waitForIdle()) return any;
            if (output("xdotool search --onlyvisible --name '^Attention !$' 2>/dev/null").empty())
                return any;
            any = true;
            xdotool("key Return");
        }
        return any;
    }
    // Control+S with the keys on the main window, then the saved bytes (empty: nothing saved).
    std::string save() {
        clickAt(width_ - 40, 10);
        return saved();
    }
    int undoLevels() const { return markValue("undo", 0); }
    int redoLevels() const { return markValue("undo", 1); }
    std::string errorOutput() const {
        return std::filesystem::exists(errorFile_) ? get(errorFile_) : "";
    }

    // One command of a sequence: what it was, for the report.
    using Command = std::function<std::string(std::mt19937&)>;
    std::vector<std::pair<const char*, Command>> commands() {
        // The Main Camera view, the upper right of the default workspace's four views.
        const auto inView = [](std::mt19937& rng, int* vx, int* vy) {
            *vx = 620 + static_cast<int>(rng() % 520);
            *vy = 150 + static_cast<int>(rng() % 300);
        };
        const auto keys = [this](const std::string& k) {
            settled({"mousemove " + at(width_ - 40, 10) + " click 1", "key " + k});
            return "key " + k;
        };
        return {
            {"primitive", [=](std::mt19937&) { return keys("ctrl+p"); }},
            {"duplicate", [=](std::mt19937&) { return keys("ctrl+d"); }},
            {"delete", [=](std::mt19937&) { return keys("Delete"); }},
            {"cut", [=](std::mt19937&) { return keys("ctrl+x"); }},
            {"paste", [=](std::mt19937&) { return keys("ctrl+v"); }},
            {"select all", [=](std::mt19937&) { return keys("ctrl+a"); }},
            {"deselect", [=](std::mt19937&) { return keys("ctrl+shift+a"); }},
            {"group", [=](std::mt19937&) { return keys("ctrl+g"); }},
            {"undo", [=](std::mt19937&) { return keys("ctrl+z"); }},
            {"redo", [=](std::mt19937&) { return keys("ctrl+y"); }},
            {"frame",
             [=](std::mt19937& rng) {
                 return keys(rng() % 2 ? "ctrl+shift+Down" : "ctrl+shift+Up");
             }},
            // A save empties the undo history: Undo goes back to it, not further.
            {"save",
             [=, this](std::mt19937&) {
                 lastSave_ = save();
                 return "key ctrl+s";
             }},
            // Object mode from the main window, so that the one click in the view is no second
            // click of a double-click (which opens the 3D Text window on a letter).
            {"pick",
             [=, this](std::mt19937& rng) {
                 int vx = 0, vy = 0;
                 inView(rng, &vx, &vy);
                 keys("o");
                 settled({"mousemove " + at(vx, vy) + " click 1"});
                 return "object mode, click at " + std::to_string(vx) + "," + std::to_string(vy);
             }},
            {"drag",
             [=, this](std::mt19937& rng) {
                 int vx = 0, vy = 0;
                 inView(rng, &vx, &vy);
                 const int dx = static_cast<int>(rng() % 81) - 40;
                 const int dy = static_cast<int>(rng() % 81) - 40;
                 settled({"mousemove " + at(vx, vy) + " mousedown 1",
                          "mousemove " + at(vx + dx / 2, vy + dy / 2),
                          "mousemove " + at(vx + dx, vy + dy) + " mouseup 1"});
                 return "drag from " + std::to_string(vx) + "," + std::to_string(vy) + " by " +
                        std::to_string(dx) + "," + std::to_string(dy);
             }},
        };
    }

    // Where a run of the sequence stands for Undo: the bytes of its start (its last save, since a
    // save empties the history), the undo levels and the frame shown then.
    struct Start {
        std::string bytes;
        int level = 0;
        int frame = 0;
    };
    static std::string traced(unsigned seed, const std::vector<std::string>& done) {
        std::string text = "seed " + std::to_string(seed) + ", steps:";
        for (size_t i = 0; i < done.size(); ++i)
            text += "\n  " + std::to_string(i + 1) + ". " + done[i];
        return text;
    }
    // The program afresh on the bundled project, the seeded sequence played in it; the steps as
    // played and where Undo is to end.
    void perform(unsigned seed, int steps, std::vector<std::string>& done, Start& start) {
        stopProgram();
        put(path("p.vlp"), get(std::string(FF_EXAMPLES_DIR) + "/title.vlp"));
        std::mt19937 rng(seed);
        done.clear();
        ASSERT_NO_FATAL_FAILURE(open());
        start.level = undoLevels();
        start.bytes = save();
        start.frame = markValue("frame");
        ASSERT_FALSE(start.bytes.empty()) << "the project was not saved at the start";
        const auto list = commands();
        for (int i = 0; i < steps; ++i) {
            const auto& [name, run] = list[rng() % list.size()];
            lastSave_.clear();
            done.push_back(std::string(name) + ": " + run(rng));
            if (answerNotices()) done.back() += " (a notice answered)";
            ASSERT_FALSE(::testing::Test::HasFatalFailure()) << traced(seed, done);
            if (std::strcmp(name, "save") == 0) {
                ASSERT_FALSE(lastSave_.empty()) << "Control+S saved nothing\n"
                                                << traced(seed, done);
                start = {lastSave_, undoLevels(), markValue("frame")};
            }
        }
    }
    // Control+Z until the history stands where it stood at the start.
    void undoToTheStart(const Start& start) {
        for (int guard = 0; guard < 200 && undoLevels() > start.level; ++guard)
            ASSERT_NO_FATAL_FAILURE(settled({menuBar(), "key ctrl+z"}));
    }
    // The frame shown at the start again (a save writes the placements of that frame; the frame
    // takes no undo level): a frame, or ten, back or on.
    void goToFrame(int frame) {
        for (int guard = 0; guard < 200 && markValue("frame") != frame; ++guard) {
            const int by = frame - markValue("frame");
            const std::string arrow = by < 0 ? "Up" : "Down";
            ASSERT_NO_FATAL_FAILURE(settled(
                {menuBar(), std::abs(by) >= 10 ? "key ctrl+shift+" + arrow : "key ctrl+" + arrow}));
        }
        ASSERT_EQ(markValue("frame"), frame) << "the frame of the start was not reached";
    }
    std::string menuBar() const { return "mousemove " + at(width_ - 40, 10) + " click 1"; }

    // Plays one seeded sequence and checks it; the failures name the seed and the steps. A save
    // empties the undo history, so the end, Undo to the start and Redo to the end are each saved
    // in a run of the sequence of their own.
    void play(unsigned seed, int steps) {
        std::filesystem::remove(errorFile_);
        std::vector<std::string> done, again;
        Start start;
        ASSERT_NO_FATAL_FAILURE(perform(seed, steps, done, start));
        const std::string trace = traced(seed, done);
        const std::string end = save();
        ASSERT_FALSE(end.empty()) << "the project was not saved at the end\n" << trace;
        EXPECT_TRUE(sharedNames(end).empty())
            << "members share the name " << sharedNames(end).front() << "\n"
            << trace;

        // Undo to the start gives its saved bytes.
        ASSERT_NO_FATAL_FAILURE(perform(seed, steps, again, start));
        ASSERT_EQ(again, done) << "the sequence played otherwise the second time\n" << trace;
        ASSERT_NO_FATAL_FAILURE(undoToTheStart(start));
        ASSERT_NO_FATAL_FAILURE(goToFrame(start.frame));
        const std::string undone = save();
        EXPECT_EQ(firstDifference(undone, start.bytes), "") << "Undo to the start\n" << trace;

        // Redo to the end after it gives the end's.
        ASSERT_NO_FATAL_FAILURE(perform(seed, steps, again, start));
        ASSERT_EQ(again, done) << "the sequence played otherwise the third time\n" << trace;
        ASSERT_NO_FATAL_FAILURE(undoToTheStart(start));
        for (int guard = 0; guard < 200 && redoLevels() > 0; ++guard)
            ASSERT_NO_FATAL_FAILURE(settled({menuBar(), "key ctrl+y"}));
        const std::string redone = save();
        EXPECT_EQ(firstDifference(redone, end, Saves::ofTwoRuns), "") << "Redo to the end\n"
                                                                      << trace;

        // Saved, opened again and saved: the same bytes.
        stopProgram();
        ASSERT_NO_FATAL_FAILURE(open());
        const std::string reopened = save();
        EXPECT_EQ(firstDifference(reopened, redone, Saves::reopened), "") << "save, open, save\n"
                                                                          << trace;
        if (const char* keep = std::getenv("FF_SEQUENCE_KEEP")) {
            const std::string stem = std::string(keep) + "/seq" + std::to_string(seed);
            put(stem + "_start.vlp", start.bytes);
            put(stem + "_end.vlp", end);
            put(stem + "_undone.vlp", undone);
            put(stem + "_redone.vlp", redone);
            put(stem + "_reopened.vlp", reopened);
        }
        EXPECT_EQ(errorOutput(), "") << trace;
        stopProgram();
    }

    window_manager::Openbox openbox_;
    std::string lastSave_;  // what the last save step wrote
};

class CommandSequence : public CommandSequences, public ::testing::WithParamInterface<unsigned> {};

TEST_P(CommandSequence, UndoRedoAndReopenKeepTheUsersWork) {
    errorFile_ = path("stderr.txt");
    play(GetParam(), envNumber("FF_SEQUENCE_STEPS", 12));
}

INSTANTIATE_TEST_SUITE_P(Seeds, CommandSequence, ::testing::ValuesIn(seedsToPlay()));

}  // namespace command_sequences_x11_test
