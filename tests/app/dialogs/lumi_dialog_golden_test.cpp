// Every dialog as it opens, drawn without a display and compared with its golden picture in
// tests/app/dialogs/golden. The pictures are drawn again only on purpose, by
// tools/make_dialog_goldens.sh, after a change of a dialog's look has been checked by eye.
// The text dialog is left out: its font pane lists whatever fonts the machine has installed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/controls/vl_control_gallery.h"
#include "app/dialogs/lumi_about_dialog.h"
#include "app/dialogs/lumi_fracture_dialog.h"
#include "app/dialogs/lumi_gradient_editor.h"
#include "app/dialogs/lumi_gradient_undo.h"
#include "app/dialogs/lumi_lens_dialog.h"
#include "app/dialogs/lumi_material_options_dialog.h"
#include "app/dialogs/lumi_material_prefs_dialog.h"
#include "app/dialogs/lumi_preferences_dialog.h"
#include "app/dialogs/lumi_prompts.h"
#include "app/dialogs/lumi_shader_dialog.h"
#include "app/dialogs/lumi_startup_dialog.h"
#include "app/dialogs/lumi_stats_window.h"
#include "app/dialogs/lumi_text_file_viewer.h"
#include "app/dialogs/lumi_texture_options_dialog.h"
#include "app/dialogs/lumi_transform_dialog.h"
#include "exchange/lumi_object_manager.h"
#include "materials/images/image_map.h"
#include "materials/material_x.h"
#include "materials/noise/shader_noise_perlin.h"
#include "materials/noise/shader_noise_worley.h"
#include "materials/shaders/gradient_unit.h"
#include "materials/shaders/shader_grid.h"
#include "objects/object_x.h"
#include "platform/draw/canvas.h"
#include "platform/window/native_window.h"
#include "project/libraries/gradient_presets.h"
#include "project/libraries/swatch_library_files.h"
#include "project/lumi_scene_manager.h"
#include "project/project_prefs.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"
#include "toolkit/vl_window.h"

namespace lumi_dialog_golden_test {

// Only the comparison reads from here. New pictures go to the directory named in the environment
// variable read by the test.
const std::string kGoldenDir = std::string(FF_TEST_DATA_DIR) + "/../app/dialogs/golden";

// Edge pixels of text may move by a shade between font builds; a control misplaced, missing or
// drawn wrongly moves far more than this.
constexpr int kChannelTolerance = 40;
// Half a percent of the picture: a client area of 150 by 82 has 12300 pixels, so about 61 of them
// may be off.
constexpr double kOffShare = 0.005;

// Under the window's pixels: a colour no dialog paints.
constexpr plat::Rgb kBackdrop{255, 0, 255};

// A window's pixels and those of its child windows, each at its place.
void compose(vlWindow* w, plat::Canvas& canvas, int x, int y) {
    // A hidden window takes its whole subtree out of the picture, even children that are not
    // hidden themselves.
    if (w->isHidden()) return;
    // A window without a handle or with an empty surface adds no pixels of its own, but its
    // children are still visited below.
    if (w->handle() != nullptr) {
        if (plat::Surface* s = plat::windowSurface(w->handle()); s != nullptr && !s->empty())
            canvas.copyFrom(*s, 0, 0, x, y, s->width(), s->height());
    }
    // Children are copied after their parent and so lie on top of it; where siblings overlap, the
    // later one wins.
    for (vlWindow* child : w->children()) {
        vlRect b;
        child->bounds(&b);
        // Bounds are relative to the parent, so the offsets add up: a child at (10, 20) in the
        // dialog lands there, and its own child at (2, 3) lands at (12, 23).
        compose(child, canvas, x + b.left(), y + b.top());
    }
}

// Draws the dialog now and returns a new surface of the size of its client area, owned by the
// caller.
std::unique_ptr<plat::Surface> picture(vlWindow& dialog) {
    // Some openers show the window themselves, after the constructor.
    if (dialog.isHidden()) dialog.show();
    // The whole tree is marked before the redraw, so that controls which think themselves up to
    // date are painted as well.
    dialog.markTreeForRedraw();
    dialog.redrawTree(true);
    vlRect client;
    dialog.clientRect(&client);
    auto out = std::make_unique<plat::Surface>(client.width(), client.height());
    plat::Canvas canvas(out.get());
    // Filled before anything is copied, so that each pixel no window covers keeps the backdrop
    // colour and can be counted by the test.
    canvas.fillRect(0, 0, client.width(), client.height(), kBackdrop);
    // The dialog goes to (0, 0) of the picture wherever it stands on the screen, which matters for
    // the transform dialogs created at -10000.
    compose(&dialog, canvas, 0, 0);
    return out;
}

// Gives the dialogs a project to look at: a default scene in a manager of the fixture's own,
// installed as the global one for the length of the test. The previous global managers are kept
// and put back, because the members die with the fixture.
class DialogGoldenTest : public ff_test::TempHomeTest {
  protected:
    void SetUp() override {
        // A fatal failure in the base set-up returns only from there; this wrapper stops the rest
        // from running without the temporary home.
        ASSERT_NO_FATAL_FAILURE(TempHomeTest::SetUp());
        // The program directory is named and created inside the test's own folder before start-up
        // runs.
        setEnv("FACETFORGE_PROGRAM_DIR", path("program"));
        std::filesystem::create_directories(path("program"));
        started_program::start();
        manager_.setScene(buildDefaultScene("Untitled", true));
        manager_.fixUpProjectScene();
        kept_ = sceneManager();
        setSceneManager(&manager_);
        // Kept here although only selectAnExtrudedObject() replaces it, so that TearDown() can put
        // it back without asking whether that happened.
        keptObjects_ = objectManager();
        std::filesystem::create_directories(libraryFilePath(kGradientPresetFolder, nullptr, ""));
    }
    void TearDown() override {
        // The globals are put back first, so that neither points at the fixture's managers while
        // the scenes are deleted, and the base class goes last.
        setObjectManager(keptObjects_);
        setSceneManager(kept_);
        manager_.deleteScenes();
        TempHomeTest::TearDown();
    }

    // The statistics window shows the first selected object: one extruded object, selected.
    void selectAnExtrudedObject() {
        // Asks manager_ at each call instead of holding a scene pointer, so the object manager
        // follows when the scene is replaced.
        objects_.setSceneSource([this] { return manager_.scene(); });
        setObjectManager(&objects_);
        ObjectX* extruded = nullptr;
        ASSERT_EQ(objects_.createExtrudedObject(false, nullptr, false, nullptr, true, false, false,
                                                false, 0, 0, &extruded),
                  0);
        // Cleared first so that the new object is the first one selected, whatever the creation
        // left selected.
        manager_.scene()->clearSelection(false);
        manager_.scene()->addToSelection(extruded, true, false, false);
        objects_.selectionChanged(true);
        // The statistics window depends on this. A failure returns only from this helper, so the
        // window would still be opened and compared.
        ASSERT_EQ(objects_.firstSelectedObject(), extruded);
    }

    // Declared before objects_ and so destroyed after it; the scene source of objects_ reads this
    // member.
    LumiSceneManager manager_;
    LumiSceneManager* kept_ = nullptr;
    LumiObjectManager objects_;
    LumiObjectManager* keptObjects_ = nullptr;
};

// The name is also the file name of the picture. The dialog is made by a function, so that it is
// built only when its turn comes and sees the state of that moment.
struct Entry {
    const char* name;
    std::function<std::unique_ptr<vlWindow>()> open;
};

TEST_F(DialogGoldenTest, EveryDialogOpensAsItsGoldenShows) {
    vlWindow receiver(vlRect(0, 0, 50, 50), nullptr, "receiver", true, false, false, false, false,
                      false, false);
    receiver.create();
    // The dialogs get pointers or references to many of the objects from here on, so these must
    // outlive the loop, which destroys each dialog at the end of its round.
    LumiLensRequest lens;
    lens.focalLength = 50;
    MaterialX wire(nullptr, "wire"), hidden(nullptr, "hidden"), fresnel(nullptr, "fresnel");
    // Styles 5, 6 and 7 go with the wireframe, hidden line and Fresnel titles in the table below;
    // the three entries share one dialog class and differ in the material passed.
    wire.setMaterialStyle(5);
    hidden.setMaterialStyle(6);
    fresnel.setMaterialStyle(7);
    MaterialX textured(nullptr, "textured");
    textured.setShaderTextureSize(256, 128);
    ImageMap movie(nullptr, "movie");
    movie.setStartTime(2.5);
    FragmentationParams fragments;
    ProjectPrefs prefs;
    GradientUnit unit;
    GradientUndoHistory history;
    ShaderGrid grid;
    ShaderNoisePerlin cloudy;
    ShaderNoiseWorley cellular;
    // The shader dialogs take the address of these rows, so the rows are built once here and kept,
    // not made inside the openers.
    ShaderParamRows gridRows = grid.buildParams();
    ShaderParamRows cloudyRows = cloudy.buildParams();
    ShaderParamRows cellularRows = cellular.buildParams();
    // Written before the loop because the viewer is given only the path. The text has short lines
    // and one to be wrapped.
    put(path("report.txt"),
        "Objects: 3\nTriangles: 1204\nA line long enough to be wrapped where "
        "the viewer breaks its lines, before the last space it can keep.\n");
    // Both forms are 300 wide; the height is 10000 - 9833 = 167 for the vector view and 10000 -
    // 9810 = 190 for the shader. Only the shader form has a receiver.
    const auto transform = [&](bool vectorView) {
        return std::make_unique<LumiTransformDialog>(
            vlRect(-10000, -10000, -9700, vectorView ? -9833 : -9810), "Transform", false,
            vectorView, vectorView ? nullptr : &receiver, 1, !vectorView);
    };
    // The entries run in this order on one shared project, so one that changes the project affects
    // those after it.
    const Entry entries[] = {
        {"about",
         [] { return std::make_unique<LumiAboutDialog>(vlRect(0, 0, 600, 300), "", false); }},
        {"value",
         [] {
             return std::make_unique<LumiValueDialog>(vlRect(0, 0, 150, 82), nullptr, "Blur",
                                                      "Amount", 0.0, 100.0);
         }},
        {"text-file-viewer",
         [&] {
             return std::make_unique<LumiTextFileViewer>(vlRect(0, 0, 600, 400), nullptr,
                                                         "Object Statistics", path("report.txt"));
         }},
        {"lens",
         [&] { return std::make_unique<LumiLensDialog>(vlRect(0, 0, 190, 115), "", &lens); }},
        {"help",
         [] {
             return std::make_unique<LumiHelpDialog>(
                 vlRect(0, 0, LumiHelpDialog::kWidth, LumiHelpDialog::kHeight), "Facetforge Help",
                 LumiHelpDialog::kHelpPage);
         }},
        {"startup",
         [] {
             return std::make_unique<LumiStartupDialog>(
                 vlRect(0, 0, LumiStartupDialog::kWidth, LumiStartupDialog::kHeight), nullptr);
         }},
        {"preferences",
         [&] {
             return std::make_unique<LumiPrefsDialog>(
                 vlRect(0, 0, LumiPrefsDialog::kWidth, LumiPrefsDialog::kHeight),
                 "User Preferences", prefs);
         }},
        {"gradient-editor", [&] { return std::make_unique<LumiGradientEditor>(unit, history); }},
        {"fracture",
         [&] {
             return std::make_unique<LumiFractureDialog>(vlRect(0, 0, 720, 451),
                                                         "Fragmentation Options", &fragments);
         }},
        {"wireframe-options",
         [&] {
             return std::make_unique<LumiMaterialOptionsDialog>(vlRect(0, 0, 163, 115),
                                                                "Wireframe Options", &wire);
         }},
        {"hidden-line-options",
         [&] {
             return std::make_unique<LumiMaterialOptionsDialog>(vlRect(0, 0, 293, 115),
                                                                "Hidden Line Options", &hidden);
         }},
        {"fresnel-options",
         [&] {
             return std::make_unique<LumiMaterialOptionsDialog>(vlRect(0, 0, 163, 115),
                                                                "Fresnel Options", &fresnel);
         }},
        {"preview-texture",
         [&] {
             return std::make_unique<LumiMaterialPrefsDialog>(
                 vlRect(0, 0, LumiMaterialPrefsDialog::kWidth, LumiMaterialPrefsDialog::kHeight),
                 "Preview Texture", &textured);
         }},
        {"movie-options",
         [&] {
             return std::make_unique<LumiTextureOptionsDialog>(
                 vlRect(0, 0, LumiTextureOptionsDialog::kWidth, LumiTextureOptionsDialog::kHeight),
                 "Movie Options", &movie, 30.0);
         }},
        {"object-stats",
         [this] {
             // Selected only now: the start-up dialog before it begins a fresh project.
             selectAnExtrudedObject();
             return std::make_unique<LumiStatsWindow>(
                 vlRect(0, 0, LumiStatsWindow::kWidth, LumiStatsWindow::kHeight), "Object Stats");
         }},
        {"transform-vector", [&] { return transform(true); }},
        {"transform-shader", [&] { return transform(false); }},
        {"grid-editor",
         [&] {
             return std::make_unique<LumiShaderDialog>(vlRect(0, 0, 485, 800), "Grid Editor", &grid,
                                                       &gridRows, nullptr, 0);
         }},
        {"cloudy-noise-editor",
         [&] {
             return std::make_unique<LumiShaderDialog>(
                 vlRect(0, 0, 485, 620), "Cloudy Noise Editor", &cloudy, &cloudyRows, nullptr, 0);
         }},
        {"cellular-noise-editor",
         [&] {
             return std::make_unique<LumiShaderDialog>(vlRect(0, 0, 485, 660),
                                                       "Cellular Noise Editor", &cellular,
                                                       &cellularRows, nullptr, 0);
         }},
    };
    // Set by tools/make_dialog_goldens.sh: the pictures are written instead of compared.
    const char* writeTo = std::getenv("FF_WRITE_DIALOG_GOLDENS");
    // A wrong or missing picture is recorded and the loop goes on, so one run names each dialog
    // that changed. Only an opener that returns null ends the test.
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.name);
        const std::string file = std::string(e.name) + ".png";
        std::unique_ptr<vlWindow> dialog = e.open();
        ASSERT_NE(dialog, nullptr);
        const std::unique_ptr<plat::Surface> shot = picture(*dialog);
        const plat::Surface& actual = *shot;
        // The backdrop shows nowhere: the window and its controls drew their whole client area.
        int undrawn = 0;
        // Each comparison adds 0 or 1. It is exact, without the tolerance used against the golden.
        for (int y = 0; y < actual.height(); ++y)
            for (int x = 0; x < actual.width(); ++x)
                undrawn += actual.pixel(x, y) == kBackdrop;
        // Also checked when pictures are being written, so a dialog with gaps is reported then
        // too, though its picture is still saved.
        EXPECT_EQ(undrawn, 0);
        // An empty variable counts as unset, and the pictures are compared.
        if (writeTo != nullptr && *writeTo != '\0') {
            EXPECT_TRUE(actual.writePng(std::string(writeTo) + "/" + file));
            continue;
        }
        plat::Surface golden(1, 1);
        if (!golden.readPng(kGoldenDir + "/" + file)) {
            ADD_FAILURE() << "missing golden picture " << kGoldenDir << "/" << file
                          << "; tools/make_dialog_goldens.sh draws them";
            continue;
        }
        // Filled in by picturesAgree() for the failure message.
        int off = 0;
        if (!picturesAgree(actual, golden, kChannelTolerance, kOffShare, &off)) {
            const std::string saved = ::testing::TempDir() + "actual-" + file;
            // Saved only on a mismatch, for comparing with the golden by eye. The message gives
            // both sizes, since a dialog of another size is otherwise hard to tell from one drawn
            // differently.
            actual.writePng(saved);
            ADD_FAILURE() << off << " pixels differ (" << actual.width() << "x" << actual.height()
                          << " against " << golden.width() << "x" << golden.height()
                          << "); drawn now: " << saved;
        }
    }
}

}  // namespace lumi_dialog_golden_test
