// The gradient editor's presets on a folder of the test's own: the list in index order, names
// proposed and refused (no typed name becomes a path, no two names share a file), save, replace,
// rename and delete as they reach the folder, reordering by drops and the scroll range.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/dialogs/gradient_preset_names.h"
#include "app/dialogs/lumi_gradient_editor.h"
#include "core/alert_message.h"
#include "core/folders.h"
#include "project/libraries/gradient_presets.h"
#include "project/libraries/lumi_preset_style.h"
#include "project/version_signature.h"
#include "tests/support/factory_files.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_scrollbar.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_event.h"

namespace lumi_gradient_editor_presets_test {

using E = LumiGradientEditor;

TEST(PresetNamesTest, UniqueNamesCountOnFromTheHighestNumber) {
    const std::string longName(300, 'x');
    const struct {
        std::string name;
        std::vector<std::string> taken;
        std::string expected;
    } cases[] = {
        {"", {"Gradient 1", "Gradient 3"}, "Gradient 4"},
        {"", {}, "Gradient 1"},
        {"Sunset", {"Sunset"}, "Sunset 1"},
        {"Sunset 2", {"Sunset 2", "Sunset"}, "Sunset 3"},
        {"Blue_7", {"Blue_7"}, "Blue_8"},
        {"Blue.", {"Blue."}, "Blue.1"},
        {"2024", {"2024", "Gradient 5", "Gradientish 9"}, "Gradient 6"},
        // Numbers too large to count saturate instead of wrapping.
        {"x 99999999999999999999999", {"x 99999999999999999999999"}, "x 1000000000"},
        // A name that differs only in case would share the file: counting goes on.
        {"Fire", {"fire 1", "Fire"}, "Fire 2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(makeUniquePresetName(c.name, c.taken), c.expected) << c.name;
    }
    // Names at the limit are cut before the number, never into "..".
    const std::string cut = makeUniquePresetName(longName, {longName});
    EXPECT_EQ(cut.size(), kPresetNameLimit);
    EXPECT_EQ(cut.substr(cut.size() - 2), " 1");
    const std::string dotted(252, 'x');
    EXPECT_EQ(makeUniquePresetName(dotted + ".yy.", {}), dotted + ".1");
}

TEST(PresetNamesTest, NamesThatWouldBePathsAreRefused) {
    const struct {
        const char* name;
        bool refused;
    } cases[] = {
        {"Sunset 2", false}, {"Bl\xC3\xA5 gr\xC3\xB8nn", false},
        {"a.b", false},      {"", true},
        {"../x", true},      {"a/b", true},
        {"a\\b", true},      {".hidden", true},
        {"a..b", true},      {"tab\there", true},
        {"bell\x07", true},  {"del\x7F", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(!presetNameProblem(c.name).empty(), c.refused) << c.name;
    }
}

class GradientPresetsEditorTest : public ff_test::TempHomeTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ff_test::TempHomeTest::SetUp());
        started_program::start();
        ff_test::alerts().clear();
        setAlertMessageHandler(ff_test::recordAlert);
        setModalDialogHook([this](vlModalDialog& d) {
            asked.push_back(d.itemText(11).empty() ? d.itemText(1004) : d.itemText(11));
            const std::string typed = answers.empty() ? std::string("#2") : answers.front();
            if (!answers.empty()) answers.erase(answers.begin());
            // "#n" presses button n; any other text is typed into a prompt and confirmed.
            if (typed[0] == '#') {
                d.press(std::stoi(typed.substr(1)));
            } else {
                d.setItemText(1003, typed);
                d.press(1);
            }
        });
        folder = libraryFilePath(kGradientPresetFolder, nullptr, "");
        ASSERT_FALSE(folder.empty());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        setModalDialogHook(nullptr);
        setAlertMessageHandler(nullptr);
    }
    // A preset file whose gradient's first stop sits at the position, listed in the index.
    void addPreset(const std::string& name, double position, const char* nameLine = nullptr) {
        auto gradient = std::make_unique<Gradient>();
        gradient->setBandDefault();
        gradient->colorStops[0].position = position;
        LumiPresetStyle record(nameLine != nullptr ? nameLine : name.c_str(), std::move(gradient));
        ASSERT_EQ(saveGradientPreset(kGradientPresetFolder, name, &record, false, nullptr), 0);
        indexed.push_back(name);
    }
    void writeIndex() {
        std::string text;
        for (const std::string& n : indexed)
            text += n + "\n";
        put(folder + "Gradient List.idx", text);
    }
    static std::vector<std::string> names(const E& e) {
        std::vector<std::string> out;
        for (int i = 0; i < e.presetCount(); ++i)
            out.push_back(e.preset(i).name());
        return out;
    }
    std::string index() const { return get(folder + "Gradient List.idx"); }
    bool file(const std::string& name) const {
        return std::filesystem::exists(folder + name + ".vgr");
    }
    static void command(E& e, int32_t id, int32_t value, int32_t kind = 22) {
        vlEvent ev(&e, 0, 0, 0);
        ev.id = id;
        ev.value = value;
        ev.kind = kind;
        e.onCommand(ev);
    }
    void rename(E& e, const std::string& to) {
        e.presetNameField()->setText(to.c_str());
        command(e, E::kPresetNameId, vlEditField::kFinished);
    }

    GradientUnit source{"Gradient"};
    GradientUndoHistory history;
    std::string folder;
    std::vector<std::string> indexed;
    std::vector<std::string> asked;
    std::vector<std::string> answers;
};

// The index gives the order, files it does not list follow and join it; a Name line unlike the
// file's stem does not rename the preset.
TEST_F(GradientPresetsEditorTest, TheListFollowsTheIndexAndTheFilesStems) {
    addPreset("P2", 0.2);
    addPreset("P1", 0.1, "Somebody Else");
    writeIndex();
    addPreset("Extra", 0.3);
    E e(source, history);
    EXPECT_EQ(names(e), (std::vector<std::string>{"P2", "P1", "Extra"}));
    EXPECT_EQ(index(), "P2\nP1\nExtra\n");
    EXPECT_EQ(e.selectedPreset(), -1);
    EXPECT_FALSE(e.presetNameField()->acceptsInput());
    E first(source, history, kGradientPresetFolder, true);
    EXPECT_EQ(first.selectedPreset(), 0);
    EXPECT_DOUBLE_EQ(first.gradient().colorStops[0].position, 0.2);
}

// A click selects and names a preset, leaving the gradient; a double-click loads it as an
// undoable edit.
TEST_F(GradientPresetsEditorTest, AClickSelectsADoubleClickLoads) {
    addPreset("P1", 0.1);
    addPreset("P2", 0.25);
    writeIndex();
    E e(source, history);
    const double before = e.gradient().colorStops[0].position;
    command(e, E::kFirstSwatchId + 1, 0);
    EXPECT_EQ(e.selectedPreset(), 1);
    EXPECT_EQ(e.presetNameField()->getText(), "P2");
    EXPECT_DOUBLE_EQ(e.gradient().colorStops[0].position, before);
    const int levels = history.count();
    e.presetDropped(e.presetSwatch(1), nullptr);
    EXPECT_DOUBLE_EQ(e.gradient().colorStops[0].position, 0.25);
    EXPECT_EQ(e.currentPresetName(), "P2");
    EXPECT_EQ(history.count(), levels + 1);
    e.undo();
    EXPECT_DOUBLE_EQ(e.gradient().colorStops[0].position, before);
    EXPECT_EQ(e.selectedPreset(), -1);
}

// Saving: a typed name that would be a path is refused and asked again, a name that shares a
// file with another in letter case is refused, "Yes" to replacing keeps the preset's place.
TEST_F(GradientPresetsEditorTest, SavedNamesNeverBecomePathsOrShareFiles) {
    addPreset("P1", 0.1);
    addPreset("Good", 0.2);
    writeIndex();
    const std::string outside = folder + "../x.vgr";
    E e(source, history);
    answers = {"../x", "good", "#2"};  // refused, clash (notice, new proposal), then Cancel
    command(e, E::kPresetMenuId, E::kSavePreset);
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_FALSE(file("good"));
    EXPECT_EQ(names(e), (std::vector<std::string>{"P1", "Good"}));
    ASSERT_EQ(ff_test::alerts().size(), 2u);
    EXPECT_NE(ff_test::alerts()[0].find("cannot be used"), std::string::npos);
    EXPECT_NE(ff_test::alerts()[1].find("'good' already exists"), std::string::npos);

    answers = {"Good", "#1"};  // replace: Yes
    command(e, E::kPresetMenuId, E::kSavePreset);
    EXPECT_EQ(names(e), (std::vector<std::string>{"P1", "Good"}));
    EXPECT_EQ(e.selectedPreset(), 1);
    EXPECT_EQ(index(), "P1\nGood\n");

    answers = {"New One"};
    command(e, E::kPresetMenuId, E::kSavePreset);
    EXPECT_TRUE(file("New One"));
    EXPECT_EQ(index(), "P1\nGood\nNew One\n");
    EXPECT_EQ(e.presetNameField()->getText(), "New One");
}

// In a fresh libraries folder the first preset saved makes the gradient folder.
TEST_F(GradientPresetsEditorTest, TheFirstPresetMakesTheFolder) {
    std::filesystem::remove_all(folder);
    E e(source, history);
    EXPECT_FALSE(std::filesystem::exists(folder));
    answers = {"First"};
    command(e, E::kPresetMenuId, E::kSavePreset);
    EXPECT_TRUE(file("First"));
    EXPECT_EQ(index(), "First\n");
    EXPECT_TRUE(ff_test::alerts().empty());
}

// Renaming moves the file; it never replaces another file, never takes a path and keeps the old
// name when refused.
TEST_F(GradientPresetsEditorTest, RenamesMoveTheFileAndNeverReplace) {
    addPreset("P1", 0.1);
    addPreset("P2", 0.2);
    writeIndex();
    put(folder + "Stray.VGR", "not a preset");
    E e(source, history);
    command(e, E::kFirstSwatchId, 0);
    const struct {
        const char* to;
        const char* name;  // the preset's name afterwards
        bool told;
    } cases[] = {
        {"P2", "P1", true},    {"p2", "P1", true},     {"../up", "P1", true},
        {"stray", "P1", true}, {" lead", "P1", false}, {"Sun", "Sun", false},
    };
    for (const auto& c : cases) {
        ff_test::alerts().clear();
        rename(e, c.to);
        EXPECT_EQ(e.preset(0).name(), c.name) << c.to;
        EXPECT_EQ(ff_test::alerts().size(), c.told ? 1u : 0u) << c.to;
    }
    EXPECT_TRUE(file("Sun"));
    EXPECT_FALSE(file("P1"));
    EXPECT_TRUE(file("P2"));
    EXPECT_EQ(get(folder + "Stray.VGR"), "not a preset");
    EXPECT_FALSE(std::filesystem::exists(folder + "../up.vgr"));
    EXPECT_EQ(index(), "Sun\nP2\n");
}

// Delete asks, and removes only a regular file: a folder in the preset's place is reported and
// the preset kept. Duplicate needs a selection and counts on.
TEST_F(GradientPresetsEditorTest, DeleteAndDuplicate) {
    addPreset("Sunset 2", 0.1);
    addPreset("Gone", 0.2);
    writeIndex();
    E e(source, history);
    command(e, E::kPresetMenuId, E::kDuplicatePreset);
    ASSERT_EQ(ff_test::alerts().size(), 1u);
    EXPECT_EQ(ff_test::alerts()[0], "\rPlease select a preset first.");
    command(e, E::kFirstSwatchId, 0);
    command(e, E::kPresetMenuId, E::kDuplicatePreset);
    EXPECT_EQ(names(e), (std::vector<std::string>{"Sunset 2", "Sunset 3", "Gone"}));
    EXPECT_TRUE(file("Sunset 3"));

    command(e, E::kFirstSwatchId + 2, 0);
    answers = {"#1"};
    command(e, E::kPresetMenuId, E::kDeletePreset);
    EXPECT_EQ(asked.back(), "\rDelete 'Gone'?\r\rThis cannot be undone.");
    EXPECT_FALSE(file("Gone"));
    EXPECT_EQ(index(), "Sunset 2\nSunset 3\n");

    std::filesystem::remove(folder + "Sunset 3.vgr");
    std::filesystem::create_directory(folder + "Sunset 3.vgr");
    put(folder + "Sunset 3.vgr/keep", "kept");
    command(e, E::kFirstSwatchId + 1, 0);
    ff_test::alerts().clear();
    answers = {"#1"};
    command(e, E::kPresetMenuId, E::kDeletePreset);
    EXPECT_EQ(ff_test::alerts(), std::vector<std::string>{"\rUnable to delete preset file."});
    EXPECT_EQ(get(folder + "Sunset 3.vgr/keep"), "kept");
    EXPECT_EQ(e.presetCount(), 2);
}

// Dropping the first of four on the third puts it before the third; a drop on an empty swatch
// moves the preset to the end; both rewrite the index.
TEST_F(GradientPresetsEditorTest, DropsReorderTheList) {
    for (const char* n : {"P1", "P2", "P3", "P4"})
        addPreset(n, 0.1);
    writeIndex();
    E e(source, history);
    e.presetDropped(e.presetSwatch(0), e.presetSwatch(2));
    EXPECT_EQ(names(e), (std::vector<std::string>{"P2", "P1", "P3", "P4"}));
    EXPECT_EQ(e.selectedPreset(), 1);
    e.presetDropped(e.presetSwatch(0), e.presetSwatch(10));
    EXPECT_EQ(names(e), (std::vector<std::string>{"P1", "P3", "P4", "P2"}));
    EXPECT_EQ(e.selectedPreset(), 3);
    EXPECT_EQ(index(), "P1\nP3\nP4\nP2\n");
}

TEST_F(GradientPresetsEditorTest, TheScrollBarCountsRowsOfEight) {
    const struct {
        int presets;
        int maximum;
    } cases[] = {{17, 0}, {41, 1}};
    for (const auto& c : cases) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        indexed.clear();
        for (int i = 0; i < c.presets; ++i)
            addPreset("G" + std::to_string(i), 0.1);
        writeIndex();
        E e(source, history);
        EXPECT_EQ(e.presetBar()->maximum(), c.maximum) << c.presets;
        if (c.maximum > 0) {
            command(e, E::kPresetBarId, 0, 14);
            EXPECT_EQ(e.presetSwatch(0)->preset(), &e.preset(8));
        }
    }
}

// A first start gives the editor the factory presets the program is delivered with, in their
// list's order, each with its thumbnail.
TEST_F(GradientPresetsEditorTest, AFirstStartListsTheFactoryPresets) {
    ASSERT_TRUE(factory_files::makeProgramFolder(path("program")));
    ff_test::ScopedEnv program("FACETFORGE_PROGRAM_DIR", path("program"));
    const std::string factory = factory_files::kSupportDir + "/" + kGradientPresetFolder;
    const std::vector<std::string> delivered = readSwatchNameListIn(factory, kGradientPresets);
    ASSERT_GE(delivered.size(), 3u);
    // The fixture made the gradient folder; a first start finds none.
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(setUpUserFolders(kProductName, false, false, false, false, false).empty());
    E e(source, history);
    EXPECT_EQ(names(e), delivered);
    for (int i = 0; i < e.presetCount(); ++i) {
        ASSERT_NE(e.preset(i).thumbnail(), nullptr) << i;
        EXPECT_EQ(e.preset(i).thumbnail()->width(), 50);
    }
    EXPECT_TRUE(ff_test::alerts().empty()) << ff_test::alerts().front();
}

}  // namespace lumi_gradient_editor_presets_test
