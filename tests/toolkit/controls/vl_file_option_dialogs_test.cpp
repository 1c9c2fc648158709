/*
 * Runs the file dialogs that carry extra options without a user: a hook takes over each modal
 * dialog and calls a function the test has set, which clicks, types and presses a button. When
 * that function returns, the chooser call returns as well, and the test compares the path and the
 * values written back. Most of the checks concern that exchange: which options start from the
 * caller's values, what OK stores and what a cancel leaves alone. Folder and hook are global
 * settings, so the fixture prepares both for each test and removes the hook afterwards. The link
 * between two Illustrator options is checked without a dialog.
 */
#include "toolkit/controls/vl_file_option_dialogs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/file_types.h"
#include "tests/support/test_files.h"
#include "tests/toolkit/controls/controls_test_support.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/vl_picture.h"

namespace vl_file_option_dialogs_test {

using namespace file_option_items;

// The dialogs answer through the modal dialog hook: each test says what the user does.
class FileOptionDialogsTest : public ff_test::TempFolderTest {
  protected:
    void SetUp() override {
        // A fatal failure inside the base SetUp only returns from that function; the macro stops
        // this one too, before it writes files into a folder that may not exist.
        ASSERT_NO_FATAL_FAILURE(TempFolderTest::SetUp());
        for (const char* f : {"models/car.obj", "models/car.lwo", "models/boat.vlo",
                              "models/sub/deep.3ds", "art/logo.ai", "art/plain.ai"})
            put(path(f), "x");
        // Resolves links in the temporary folder's path, so that the expected paths match the ones
        // the dialogs give back.
        root = std::filesystem::weakly_canonical(path("models")).parent_path().string();
        setFileDialogFolder(root + "/models");
        // Sorts dialogs by their actual type. Whatever is neither an option dialog nor a folder
        // dialog counts as an alert: its text is kept and alertAnswer is pressed. A test has to
        // set user or folderUser before opening that kind of dialog, since calling an empty
        // std::function throws.
        setModalDialogHook([this](vlModalDialog& d) {
            if (auto* f = dynamic_cast<vlOptionFileDialog*>(&d)) {
                user(*f);
            } else if (auto* folder = dynamic_cast<vlFolderDialog*>(&d)) {
                folderUser(*folder);
            } else {
                alerts.push_back(d.itemText(11));
                d.press(alertAnswer);
            }
        });
    }
    void TearDown() override {
        // The hook holds this fixture's pointer and must not stay in place once the fixture is
        // gone.
        setModalDialogHook(nullptr);
        TempFolderTest::TearDown();
    }
    // The id has to belong to a box of the dialog, because the pointer is used without a check.
    static bool checked(vlOptionFileDialog& d, int id) { return d.box(id)->isChecked(); }

    std::string root;
    std::function<void(vlOptionFileDialog&)> user;
    std::function<void(vlFolderDialog&)> folderUser;
    std::vector<std::string> alerts;
    // The button pressed on alerts. A test that wants to answer Yes sets it to 1.
    int alertAnswer = 2;
};

// "Skip All" goes to the caller's flag however the dialog ends; Skip is a cancel.
TEST_F(FileOptionDialogsTest, LocateFileStoresSkipAllOnSkipAndOnOk) {
    const int types[] = {kFileTypeAllFiles};
    // The flag has to come back as the box was left: two clicks cancel out, and on Skip it is
    // stored even though no file is chosen.
    struct Case {
        bool startsSet;
        int clicks;
        int pressed;
        bool chosen;
        bool skipAll;
    } cases[] = {{false, 1, 2, false, true},
                 {true, 1, 2, false, false},
                 {false, 2, 1, true, false},
                 {true, 0, 1, true, true}};
    for (const Case& c : cases) {
        user = [&](vlOptionFileDialog& d) {
            // The window is titled as a locate dialog; the prompt, its opening break dropped,
            // names the file.
            EXPECT_STREQ(d.title(), "Locate file");
            EXPECT_EQ(d.itemText(vlFileDialog::kPromptItem), "Please locate the file: car.obj");
            EXPECT_EQ(d.itemText(2), "Skip");
            EXPECT_EQ(checked(d, kSkipAll), c.startsSet);
            for (int i = 0; i < c.clicks; ++i)
                d.clickOption(kSkipAll);
            // Typed in the skip cases as well, so the empty path afterwards comes from the button
            // and not from a missing name.
            d.setItemText(vlFileDialog::kNameItem, "car.obj");
            d.press(c.pressed);
        };
        bool skipAll = c.startsSet;
        // Starts with an old path, to show that skipping clears it and does not hand it back.
        vlFileChoice chooser("/old/place/car.obj");
        EXPECT_EQ(locateFile(chooser, 1, types, "\rPlease locate the file: car.obj", &skipAll),
                  c.chosen);
        EXPECT_EQ(skipAll, c.skipAll);
        EXPECT_EQ(chooser.path(), c.chosen ? root + "/models/car.obj" : "");
    }
}

TEST_F(FileOptionDialogsTest, FolderDialogChoosesTheNamedOrTheShownFolder) {
    vlFileChoice chooser;
    // A click names "sub"; OK chooses it without entering it.
    folderUser = [&](vlFolderDialog& d) {
        // Only folders are listed; the model files next to "sub" do not appear.
        EXPECT_EQ(d.listLines(), (std::vector<std::string>{"..", "sub/"}));
        d.clickLine(1, false);
        EXPECT_EQ(d.itemText(vlFileDialog::kNameItem), "sub");
        d.press(1);
    };
    ASSERT_TRUE(chooser.chooseFolder("Pick a folder", false));
    EXPECT_EQ(chooser.path(), root + "/models/sub");
    EXPECT_EQ(chooser.fileName(), "sub");
    // Starting at the chosen folder, going up twice and OK with an empty line: the folder shown.
    folderUser = [&](vlFolderDialog& d) {
        EXPECT_EQ(d.itemText(vlFileDialog::kFolderItem), root + "/models/sub");
        d.clickLine(0, true);
        d.clickLine(0, true);
        d.press(1);
    };
    ASSERT_TRUE(chooser.chooseFolder(nullptr, true));
    EXPECT_EQ(chooser.path(), root);
    // A name that is no folder is not taken; Cancel empties the chooser.
    folderUser = [&](vlFolderDialog& d) {
        d.setItemText(vlFileDialog::kNameItem, "nothing-here");
        d.press(1);
        // OK with a bad name keeps the dialog open, so a second button is needed to end it.
        EXPECT_FALSE(d.ended());
        d.press(2);
    };
    EXPECT_FALSE(chooser.chooseFolder(nullptr, true));
    EXPECT_EQ(chooser.path(), "");
}

TEST_F(FileOptionDialogsTest, ImportShowsAndReadsTheScaleAsAPercentage) {
    user = [&](vlOptionFileDialog& d) {
        EXPECT_EQ(d.itemText(vlFileDialog::kFilterItem), "Maya/Wavefront Models (*.obj)");
        // The caller's factor is shown times 100, so 1.0 reads "100.000", and "250" comes back as
        // 2.5.
        EXPECT_EQ(d.field(kScale)->getText(), "100.000");
        EXPECT_FALSE(checked(d, kMoveToCenter));
        d.clickOption(kMoveToCenter);
        d.field(kScale)->setText("250");
        d.setItemText(vlFileDialog::kNameItem, "car.obj");
        d.press(1);
    };
    double scale = 1.0;
    bool center = false;
    vlFileChoice chooser;
    ASSERT_TRUE(chooseObjectImportFile(chooser, 6, &scale, &center));
    EXPECT_EQ(chooser.fileName(), "car.obj");
    EXPECT_DOUBLE_EQ(scale, 2.5);
    EXPECT_TRUE(center);
    // Cancel leaves both values as they were; a scale that is no number keeps the old one.
    user = [&](vlOptionFileDialog& d) {
        d.clickOption(kMoveToCenter);
        d.press(2);
    };
    EXPECT_FALSE(chooseObjectImportFile(chooser, 6, &scale, &center));
    EXPECT_DOUBLE_EQ(scale, 2.5);
    EXPECT_TRUE(center);
    EXPECT_EQ(chooser.path(), "");
    user = [&](vlOptionFileDialog& d) {
        // An empty field is no number, so the scale stays 2.5 and does not turn into 0.
        d.field(kScale)->setText("");
        d.setItemText(vlFileDialog::kNameItem, "boat.vlo");
        d.press(1);
    };
    ASSERT_TRUE(chooseObjectImportFile(chooser, 0, &scale, &center));
    EXPECT_DOUBLE_EQ(scale, 2.5);
}

TEST_F(FileOptionDialogsTest, ExportTakesTheFormatsExtensionAndItsOptions) {
    user = [&](vlOptionFileDialog& d) {
        // The Lightwave format (code 1) is preselected; "Untitled" is the name to start with.
        EXPECT_EQ(d.itemText(vlFileDialog::kFilterItem), "Lightwave Models (*.lwo)");
        EXPECT_EQ(d.itemText(vlFileDialog::kNameItem), "Untitled");
        EXPECT_EQ(d.itemText(vlFileDialog::kPromptItem), "Export the scene");
        EXPECT_TRUE(checked(d, kSelectedObjects));
        EXPECT_EQ(d.box(kBestQuality)->text(), "Final");
        // The scope boxes exclude one another: choosing the visible objects unticks the selected
        // ones and comes back as scope 2.
        d.clickOption(kVisibleObjects);
        EXPECT_FALSE(checked(d, kSelectedObjects));
        d.clickOption(kDraftQuality);
        d.clickOption(kBakeTransforms);
        d.field(kScale)->setText("50");
        // The extension typed is replaced by the chosen format's, so car.obj is saved as car.lwo,
        // and that is the name checked for an existing file.
        d.setItemText(vlFileDialog::kNameItem, "car.obj");
        d.press(1);
    };
    int scope = 1, quality = 0;
    bool bake = false;
    double scale = 1.0;
    vlFileChoice chooser;
    // car.lwo exists: the question names it, and Yes replaces it.
    alertAnswer = 1;
    ASSERT_TRUE(chooseObjectExportFile(chooser, "Export the scene", 1, &scope, &quality, &bake,
                                       &scale, false));
    EXPECT_EQ(chooser.path(), root + "/models/car.lwo");
    EXPECT_EQ(chooser.fileName(), "car.lwo");
    // Exactly one question, and it has to name the final file, not the name as typed.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("car.lwo"), std::string::npos);
    EXPECT_EQ(scope, 2);
    EXPECT_EQ(quality, 1);
    EXPECT_TRUE(bake);
    EXPECT_DOUBLE_EQ(scale, 0.5);
}

TEST_F(FileOptionDialogsTest, ExportGreysQualityBakeAndScaleForTheFirstFormat) {
    user = [&](vlOptionFileDialog& d) {
        // Code 0 is shared by the object and the Autocad formats: the last row is preselected.
        EXPECT_EQ(d.itemText(vlFileDialog::kFilterItem), "Autocad Models (*.dxf)");
        EXPECT_EQ(d.box(kBestQuality)->text(), "Best");
        // Each press on the filter item moves one format on, and after the last row it starts
        // again at the first.
        d.press(vlFileDialog::kFilterItem);  // round to the first format
        EXPECT_EQ(d.itemText(vlFileDialog::kFilterItem), "Velloran Objects (*.vlo)");
        for (int id : {kBestQuality, kDraftQuality, kBakeTransforms})
            EXPECT_TRUE(d.box(id)->isDisabled()) << id;
        EXPECT_FALSE(d.field(kScale)->acceptsInput());
        // The choice of objects applies to the first format as well, so it stays available.
        EXPECT_FALSE(d.box(kAllObjects)->isDisabled());
        // One more step leaves the first format, and what was greyed has to come back.
        d.press(vlFileDialog::kFilterItem);
        for (int id : {kBestQuality, kDraftQuality, kBakeTransforms})
            EXPECT_FALSE(d.box(id)->isDisabled()) << id;
        EXPECT_TRUE(d.field(kScale)->acceptsInput());
        d.press(2);
    };
    // None of these is a plain default, so a cancel that reset the values would be noticed.
    int scope = 2, quality = 1;
    bool bake = true;
    double scale = 3.0;
    vlFileChoice chooser("/keep/me.vlo");
    EXPECT_FALSE(
        chooseObjectExportFile(chooser, nullptr, 0, &scope, &quality, &bake, &scale, true));
    // Cancel writes nothing back.
    EXPECT_EQ(scope, 2);
    EXPECT_EQ(quality, 1);
    EXPECT_TRUE(bake);
    EXPECT_DOUBLE_EQ(scale, 3.0);
    EXPECT_EQ(chooser.path(), "");
}

// The layer cycle needs layers: each box shows the value it gives back.
TEST(IllustratorOptionsTest, LayerCycleAndLayersFollowEachOther) {
    // The starting pair, the box clicked with its new state, and the pair expected. Unticking the
    // layers takes the cycle with them and ticking the cycle brings the layers, but unticking the
    // cycle leaves the layers on, and ticking the layers does not start the cycle.
    struct Case {
        bool layers, cycle;
        int item;
        bool checked;
        bool wantLayers, wantCycle;
    } cases[] = {
        {true, true, kOpenAsLayers, false, false, false},
        {false, false, kLayerCycle, true, true, true},
        {true, true, kLayerCycle, false, true, false},
        {false, false, kOpenAsLayers, true, true, false},
    };
    for (const Case& c : cases) {
        vlIllustratorOptions o;
        o.openAsLayers = c.layers;
        o.layerCycle = c.cycle;
        o.click(c.item, c.checked);
        EXPECT_EQ(o.openAsLayers, c.wantLayers) << c.item << c.checked;
        EXPECT_EQ(o.layerCycle, c.wantCycle) << c.item << c.checked;
    }
}

// A 2 x 1 thumbnail of colour-table entries 3 and 4 (entry i is (i, 255 - i, 7)).
std::string thumbnailFile() {
    // Two hex digits for each byte: 256 entries of three bytes make 1536 digits, and the two
    // pixels "0304" bring it to 1540.
    std::string hex;
    char pair[8];
    for (int i = 0; i < 256; ++i) {
        std::snprintf(pair, sizeof pair, "%02X%02X%02X", i, 255 - i, 7);
        hex += pair;
    }
    hex += "0304";
    // The count in the header covers the hex digits only, not the percent sign and carriage return
    // that wrap every row of up to 64 digits.
    std::string out =
        "%!PS-Adobe-3.0\r%AI7_Thumbnail: 2 1 8\r%%BeginData: " + std::to_string(hex.size()) +
        " Hex Bytes\r";
    for (size_t i = 0; i < hex.size(); i += 64)
        out += "%" + hex.substr(i, 64) + "\r";
    return out + "%%EndData\r%%EOF\r";
}

TEST_F(FileOptionDialogsTest, IllustratorPreviewFollowsTheSelectionAndOptionsComeBack) {
    // Replaces the placeholder written by SetUp; plain.ai keeps its "x" and so has no picture to
    // show.
    put(path("art/logo.ai"), thumbnailFile());
    setFileDialogFolder(root + "/art");
    int previewWidth = 0;
    // Starts as true, so the check below can only pass if the dialog's function ran and found no
    // preview.
    bool previewAfterPlain = true;
    std::vector<plat::Rgb> shown;
    user = [&](vlOptionFileDialog& d) {
        // The reference cast throws if the chooser opened some other option dialog.
        auto& ai = dynamic_cast<vlIllustratorFileDialog&>(d);
        // Layers and cycle start from the caller's values. The colours box is off although true
        // was passed and the centre box is on although false was passed: those start from fixed
        // values.
        EXPECT_TRUE(checked(d, kOpenAsLayers));
        EXPECT_FALSE(checked(d, kUseColors));
        EXPECT_TRUE(checked(d, kMoveToCenter));
        EXPECT_FALSE(d.box(kLayerCycle)->isHidden());
        d.clickLine(1, false);  // logo.ai
        if (ai.preview()) previewWidth = ai.preview()->width();
        // Framed black, white inside, the 2 x 1 picture centred in the 126 pixels inside.
        plat::Surface* s = paintedSurface(ai.previewWindow());
        // A border pixel, the white ground and the two picture pixels. Inside the one pixel frame
        // the picture starts at 1 + (126 - 2) / 2 = 63 across and 1 + (126 - 1) / 2 = 63 down,
        // rounding down.
        for (auto [x, y] : {std::pair{0, 0}, {10, 10}, {63, 63}, {64, 63}})
            shown.push_back(s->pixel(x, y));
        d.clickLine(2, false);  // plain.ai has no thumbnail
        previewAfterPlain = ai.preview() != nullptr;
        d.clickLine(1, false);
        // Ticks the cycle first, so that unticking the layers on the next line has something to
        // take with it.
        d.clickOption(kLayerCycle);
        d.clickOption(kOpenAsLayers);  // unticks the cycle too
        EXPECT_FALSE(checked(d, kLayerCycle));
        d.clickOption(kUseColors);
        d.clickOption(kMoveToCenter);
        d.press(1);
    };
    bool layers = true, cycle = false, colors = true, dismantle = true, center = false;
    vlFileChoice chooser;
    ASSERT_TRUE(
        chooseIllustratorFile(chooser, false, true, &layers, &cycle, &colors, &dismantle, &center));
    EXPECT_EQ(previewWidth, 2);
    EXPECT_EQ(shown,
              (std::vector<plat::Rgb>{{0, 0, 0}, {255, 255, 255}, {3, 252, 7}, {4, 251, 7}}));
    EXPECT_FALSE(previewAfterPlain);
    EXPECT_EQ(chooser.path(), root + "/art/logo.ai");
    EXPECT_FALSE(layers);
    EXPECT_FALSE(cycle);
    EXPECT_TRUE(colors);
    // Passed in as true and never clicked: it comes back as the dialog's own starting value.
    EXPECT_FALSE(dismantle);
    EXPECT_FALSE(center);

    // Disabled options: the boxes do not move and nothing of theirs is written back, except the
    // three outputs' starting values. A hidden cycle box stays hidden.
    user = [&](vlOptionFileDialog& d) {
        EXPECT_TRUE(d.box(kLayerCycle)->isHidden());
        EXPECT_FALSE(checked(d, kOpenAsLayers));
        d.clickOption(kOpenAsLayers);
        EXPECT_FALSE(checked(d, kOpenAsLayers));
        // A double click on the file chooses it and ends the dialog, with no button pressed.
        d.clickLine(1, true);
    };
    // Set to true while the boxes show unticked, so a write back from the disabled boxes would be
    // seen.
    layers = true;
    cycle = true;
    ASSERT_TRUE(
        chooseIllustratorFile(chooser, true, false, &layers, &cycle, &colors, &dismantle, &center));
    EXPECT_TRUE(layers);
    EXPECT_TRUE(cycle);
    EXPECT_FALSE(colors);
    EXPECT_TRUE(center);
}

}  // namespace vl_file_option_dialogs_test
