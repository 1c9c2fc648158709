#include "toolkit/vl_file_dialog_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/file_types.h"
#include "platform/draw/canvas.h"
#include "platform/window/native_window.h"
#include "tests/support/test_files.h"
#include "tests/toolkit/vl_test_support.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_loop.h"

namespace vl_file_dialog_window_test {

using Lines = std::vector<std::string>;

// The dialogs answer through the modal dialog hook: each test says what the user does in the file
// dialog, and what the user answers to alerts.
class VlFileDialogWindowTest : public ff_test::TempFolderTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempFolderTest::SetUp());
        for (const char* f : {"art/logo.ai", "art/Banner.AI", "art/notes.txt", "art/.hidden.ai",
                              "art/old/a.ai", "art/Zeta/b.ai", "art/photo.jpg", "art/pic.png"})
            put(path(f), "x");
        art = std::filesystem::weakly_canonical(path("art")).string();
        setFileDialogFolder(art);
        setModalDialogHook([this](vlModalDialog& d) {
            if (auto* f = dynamic_cast<vlFileDialog*>(&d)) {
                user(*f);
            } else {
                alerts.push_back(d.itemText(11));
                d.press(alertAnswers.empty() ? 2 : alertAnswers.front());
                if (!alertAnswers.empty()) alertAnswers.erase(alertAnswers.begin());
            }
        });
    }
    void TearDown() override { setModalDialogHook(nullptr); }

    std::string art;
    std::function<void(vlFileDialog&)> user;
    std::vector<int> alertAnswers;
    std::vector<std::string> alerts;
};

TEST_F(VlFileDialogWindowTest, OpenListsNavigatesAndChooses) {
    Lines seen, inside;
    user = [&](vlFileDialog& d) {
        seen = d.listLines();
        EXPECT_EQ(d.itemText(vlFileDialog::kFolderItem), art);
        EXPECT_EQ(d.itemText(vlFileDialog::kPromptItem), "Pick artwork");
        d.clickLine(1, true);  // "old/", twice
        inside = d.listLines();
        d.clickLine(1, false);  // a.ai once: its name goes to the name line
        EXPECT_EQ(d.itemText(vlFileDialog::kNameItem), "a.ai");
        d.press(1);
    };
    const int types[] = {kFileTypeIllustrator, kFileTypeAllFiles};
    vlFileChoice chooser;
    ASSERT_TRUE(chooser.chooseOpenFile(2, types, "Pick artwork", "Open Artwork"));
    EXPECT_EQ(seen, (Lines{"..", "old/", "Zeta/", "Banner.AI", "logo.ai"}));
    EXPECT_EQ(inside, (Lines{"..", "a.ai"}));
    EXPECT_EQ(chooser.path(), art + "/old/a.ai");
    EXPECT_EQ(chooser.fileName(), "a.ai");
    // The next dialog opens where this one ended.
    EXPECT_EQ(fileDialogFolder(), art + "/old");
}

TEST_F(VlFileDialogWindowTest, TypedNamesGoUpIntoFoldersAndMissingFilesAreNotTaken) {
    user = [&](vlFileDialog& d) {
        for (const char* typed : {"..", "art/Zeta", "missing.ai", "b.ai"}) {
            d.setItemText(vlFileDialog::kNameItem, typed);
            d.press(1);
            EXPECT_EQ(d.ended(), std::string(typed) == "b.ai") << typed;
        }
    };
    const int types[] = {kFileTypeIllustrator};
    vlFileChoice chooser;
    ASSERT_TRUE(chooser.chooseOpenFile(1, types, nullptr, nullptr));
    EXPECT_EQ(chooser.path(), art + "/Zeta/b.ai");
}

TEST_F(VlFileDialogWindowTest, CancelAndNoTypesChooseNothing) {
    user = [&](vlFileDialog& d) { d.press(2); };
    const int types[] = {kFileTypeIllustrator};
    vlFileChoice chooser(art + "/logo.ai");
    EXPECT_FALSE(chooser.chooseOpenFile(1, types, nullptr, nullptr));
    EXPECT_EQ(chooser.path(), "");
    EXPECT_EQ(chooser.fileName(), "");
    int type = -5, index = 2;
    EXPECT_FALSE(chooser.chooseSaveFile(1, types, nullptr, "x", &type, &index));
    EXPECT_EQ(type, kFileTypeIllustrator);
    EXPECT_EQ(index, 0);
    // No dialog without a type: nothing is chosen.
    bool shown = false;
    user = [&](vlFileDialog& d) {
        shown = true;
        d.press(1);
    };
    vlFileChoice none(art + "/logo.ai");
    EXPECT_FALSE(none.chooseOpenFile(0, types, nullptr, nullptr));
    EXPECT_FALSE(none.chooseSaveFile(0, types, nullptr, nullptr, &type, &index));
    EXPECT_FALSE(shown);
    EXPECT_EQ(none.path(), "");
}

// A prompt wider than its line takes as many lines as its words wrap to, and the folder line,
// the list and the rest move down by as much, the list keeping its size; a prompt that fits
// leaves the dialog as it was.
TEST_F(VlFileDialogWindowTest, ALongPromptTakesTheLinesItNeedsAndTheRestMovesDown) {
    const struct {
        const char* prompt;
        bool wraps;
    } rows[] = {
        {"Pick artwork", false},
        {"A picture is missing from one of your materials or object styles. Please locate "
         "image: a picture with a long name.png",
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.prompt);
        std::map<int, vlRect> at;
        vlRect dialog;
        user = [&](vlFileDialog& d) {
            d.bounds(&dialog);
            for (vlWindow* child : d.children())
                child->bounds(&at[child->windowId()]);
            d.press(2);
        };
        const int types[] = {kFileTypePng};
        vlFileChoice chooser;
        EXPECT_FALSE(chooser.chooseOpenFile(1, types, row.prompt, "Locate"));
        ASSERT_EQ(at.count(vlFileDialog::kPromptItem), 1u);
        const vlRect prompt = at[vlFileDialog::kPromptItem];
        const vlRect folder = at[vlFileDialog::kFolderItem];
        const vlRect list = at[vlFileDialog::kListItem];
        // The prompt's text as the dialog's font wraps it in the prompt's width.
        plat::Surface scratch(1, 1);
        plat::Canvas canvas(&scratch);
        vlDevice device(&canvas);
        vlFont font(0);
        font.select(&device);
        const int needed = device.wrappedTextHeight(row.prompt, prompt.width());
        EXPECT_GE(prompt.height(), needed) << "the prompt is cut";
        EXPECT_EQ(needed > 16, row.wraps);
        EXPECT_EQ(folder.top(), prompt.bottom() + 4);
        EXPECT_EQ(list.top(), folder.bottom() + 4);
        EXPECT_EQ(list.height(), 202);
        if (!row.wraps) {
            EXPECT_EQ(prompt.height(), 16);
            EXPECT_EQ(dialog.height(), 340);
        }
        // Every item stays inside the dialog.
        for (const auto& [id, r] : at)
            EXPECT_LE(r.bottom(), dialog.height()) << "item " << id;
        EXPECT_EQ(at[2].bottom() - list.bottom(), 80) << "Cancel did not move with the list";
    }
}

// A dialog that runs a step of the test from inside its own loop.
class StepDialog : public vlModalDialog {
  public:
    StepDialog() : vlModalDialog(vlRect(0, 0, 120, 80), "Outer", nullptr) {}
    std::function<void()> step;
    bool onOtherMessage(vlEvent& e) override {
        if (e.message != plat::msg::kApp || !step) return vlModalDialog::onOtherMessage(e);
        step();
        return false;
    }
};

TEST_F(VlFileDialogWindowTest, UntitledOpenFromADialogIsOwnedByItAndGivesItBack) {
    RecordingWindow main(vlRect(0, 0, 80, 80), nullptr, false, false, false);
    ASSERT_EQ(main.create(), 0);
    StepDialog outer;
    plat::Window owner = nullptr;
    std::string caption;
    setModalDialogHook([&](vlModalDialog& d) {
        if (&d == &outer) {
            plat::postMessage(outer.handle(), plat::msg::kApp, 0, 0);
            return;
        }
        owner = d.owner();
        caption = d.title();
        // Escape waits in the queue: the file dialog's own loop takes it.
        plat::injectKey(plat::key::kEscape, true, "\x1b");
    });
    std::vector<std::string> seen;
    auto state = [&](const char* when) {
        seen.push_back(std::string(when) + (plat::isWindowEnabled(main.handle()) ? " M" : " m") +
                       (plat::isWindowEnabled(outer.handle()) ? "O" : "o"));
    };
    bool chosen = true;
    outer.step = [&] {
        state("outer");
        const int types[] = {kFileTypeIllustrator};
        vlFileChoice chooser(art + "/logo.ai");
        chosen = chooser.chooseOpenFileUntitled(1, types, "Pick artwork");
        state("back");
        outer.end(2);
    };
    EXPECT_EQ(outer.run(), 2);
    state("done");
    EXPECT_FALSE(chosen);
    EXPECT_EQ(owner, outer.handle());
    EXPECT_EQ(caption, "Open");
    EXPECT_EQ(seen, (Lines{"outer mO", "back mO", "done MO"}));
    EXPECT_EQ(modalDepth(), 0);
}

TEST_F(VlFileDialogWindowTest, SaveTakesTheChosenFilterAndAsksBeforeReplacing) {
    const int types[] = {kFileTypeJpeg, kFileTypePng, kFileTypeAllFiles};
    // The second filter, and a name without an extension, which takes the filter's.
    user = [&](vlFileDialog& d) {
        EXPECT_EQ(d.itemText(vlFileDialog::kNameItem), "Untitled");
        d.press(vlFileDialog::kFilterItem);
        EXPECT_EQ(d.listLines(), (Lines{"..", "old/", "Zeta/", "pic.png"}));
        d.setItemText(vlFileDialog::kNameItem, "render");
        d.press(1);
    };
    vlFileChoice chooser;
    int type = 0, index = 0;
    ASSERT_TRUE(chooser.chooseSaveFile(3, types, "Save the picture", "Untitled", &type, &index));
    EXPECT_EQ(type, kFileTypePng);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(chooser.path(), art + "/render.png");
    EXPECT_TRUE(alerts.empty());

    // An existing file: "No" keeps the dialog open, "Yes" takes the file.
    alertAnswers = {2, 1};
    int tries = 0;
    user = [&](vlFileDialog& d) {
        EXPECT_EQ(d.browser().filterIndex(), 1);  // preselected from the index passed in
        d.setItemText(vlFileDialog::kNameItem, "pic.png");
        for (tries = 1; !d.ended() && tries <= 3; ++tries)
            d.press(1);
    };
    ASSERT_TRUE(chooser.chooseSaveFile(3, types, nullptr, nullptr, &type, &index));
    EXPECT_EQ(tries, 3);
    EXPECT_EQ(alerts, (Lines{"pic.png already exists.\rDo you want to replace it?",
                             "pic.png already exists.\rDo you want to replace it?"}));
    EXPECT_EQ(chooser.path(), art + "/pic.png");
}

// A proposed name comes selected, so that typing replaces it: the selection is drawn as a light
// ground under the dark letters, never as a dark box that hides them.
TEST_F(VlFileDialogWindowTest, ASelectedProposedNameStaysReadable) {
    int dark = 0, light = 0, marked = 0, area = 0;
    user = [&](vlFileDialog& d) {
        vlWindow* field = nullptr;
        for (vlWindow* child : d.children())
            if (child->windowId() == vlFileDialog::kNameItem) field = child;
        ASSERT_NE(field, nullptr);
        d.redrawTree(true);
        // The field's own surface, or the dialog's where the field draws into it.
        int dx = 0, dy = 0;
        plat::Surface* s = field->handle() ? plat::windowSurface(field->handle()) : nullptr;
        if (s == nullptr) {
            vlRect r;
            field->bounds(&r);
            dx = r.left();
            dy = r.top();
            s = plat::windowSurface(d.handle());
        }
        ASSERT_NE(s, nullptr);
        // Where "title" stands: from the field's inner edge over its first letters' width.
        for (int y = dy + 4; y < dy + 14; ++y) {
            for (int x = dx + 4; x < dx + 20; ++x) {
                const plat::Rgb p = s->pixel(x, y);
                ++area;
                if (p.r < 60 && p.g < 60 && p.b < 60) ++dark;
                if (p.r > 200 && p.g > 200 && p.b > 200) ++light;
                if (p.b > 200 && p.r < 120) ++marked;
            }
        }
        d.press(2);
    };
    const int types[] = {kFileTypePng};
    vlFileChoice chooser;
    int type = 0, index = 0;
    EXPECT_FALSE(chooser.chooseSaveFile(1, types, "Save the picture", "title", &type, &index));
    ASSERT_GT(area, 0);
    EXPECT_GT(dark, 0) << "no letters";
    EXPECT_LT(dark, area / 2) << "the selected name is a dark box";
    EXPECT_GT(marked, area / 4) << "the name is not shown selected";
    EXPECT_EQ(light, 0) << "the selection leaves white ground under the name";
}

}  // namespace vl_file_dialog_window_test
