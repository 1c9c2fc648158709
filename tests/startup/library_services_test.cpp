// What the built libraries owe the program after its start-up: every such service filled, and
// the operations the scene asks of materials, styles and the project answered by their owners.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/frame_manager_services.h"
#include "app/shell/lumi_frame_manager.h"
#include "core/alert_message.h"
#include "exchange/lumi_object_manager.h"
#include "materials/images/image_map.h"
#include "materials/material_channel.h"
#include "materials/material_channel_color.h"
#include "materials/material_x.h"
#include "materials/shaders/shader_block.h"
#include "materials/shaders/shader_grid.h"
#include "materials/shaders/shader_image.h"
#include "objects/object_x_style.h"
#include "project/libraries/swatch_library_files.h"
#include "project/lumi_scene_manager.h"
#include "render/images/image_cache.h"
#include "render/images/image_services_install.h"
#include "scene/default_scene_services.h"
#include "scene/preview_scenes.h"
#include "scene/scene_utils.h"
#include "scene/scene_x.h"
#include "startup/program_startup.h"
#include "startup/service_report.h"
#include "tests/app/shell/frame_manager_fakes.h"
#include "tests/support/started_program.h"
#include "tests/support/swapped_service.h"
#include "tests/support/test_files.h"
#include "toolkit/vl_alert.h"

namespace library_services_test {

std::string fillerOf(const std::string& name) {
    for (const ServiceRow& row : serviceReport()) {
        if (row.name == name) return row.filler;
    }
    return "(not reported)";
}

// Each service a built library owes is filled by its owner once the program has started; only
// the windows' interfaces may keep their default answers.
TEST(LibraryServices, NoLibraryOwedServiceIsLeftToItsDefault) {
    started_program::start();
    for (const ServiceRow& row : serviceReport()) {
        if (row.required) {
            EXPECT_NE(row.filler, kDefaultAnswer) << row.name;
        }
    }
    for (const char* name : {"DefaultSceneServices", "UndoRefreshHooks",
                             "TrackSoloStates",      "ViewCloth",
                             "ViewOfflineState",     "ViewSimulations",
                             "HudClockReader",       "TimelineWarpFitter",
                             "HeldKeysSource",       "CameraViewService",
                             "SwatchLibraryService", "ProjectWindows",
                             "ScreenFontMeasurer",   "AnimTickSource",
                             "ObjectScrap",          "SwatchQuestions",
                             "ScreenPixelReader",    "TimelineControlEdits",
                             "AviCompressionDialog", "RenderProgressWatcher"})
        EXPECT_NE(fillerOf(name), kDefaultAnswer) << name;
    EXPECT_EQ(fillerOf("DefaultSceneServices"), "program_startup_detail::ProgramSceneServices");
    EXPECT_EQ(fillerOf("IllustratorOutlineReader"), "ArtworkOutlineReader");
    EXPECT_EQ(fillerOf("ImageFileLocator"), "MissingPictureLocator");
    // The toolkit shows the lower libraries' notices, cursors, bell and colour questions.
    EXPECT_EQ(fillerOf("AlertPresenter"), "toolkit_services::ToolkitAlerts");
    EXPECT_EQ(fillerOf("CursorPresenter"), "toolkit_services::ToolkitCursors");
    EXPECT_EQ(fillerOf("WarningSound"), "toolkit_services::DisplayBell");
    EXPECT_EQ(fillerOf("ColorChooser"), "ToolkitColorDialog");
    EXPECT_EQ(fillerOf("ProgressWatcher"), "program_startup_detail::EscapeKeyWatcher");
    // The report and the start-up check read one list: an emptied required service shows there.
    DefaultSceneServices* kept = registeredDefaultSceneServices();
    setDefaultSceneServices(nullptr);
    EXPECT_EQ(fillerOf("DefaultSceneServices"), kDefaultAnswer);
    setDefaultSceneServices(kept);
}

// The services a test fills to know an answer (a seed's ticks, a screen pixel, a build step, a
// bin's question) stay optional, so a test may put its own in place; of them only the text
// build's steps, which no window takes part in, keep their default answer.
TEST(LibraryServices, TestSeamsAreOptionalAndOnlyTheBuildStepsKeepTheirDefault) {
    started_program::start();
    std::vector<std::string> optional;
    for (const ServiceRow& row : serviceReport())
        if (!row.required) optional.push_back(row.name);
    for (const char* name :
         {"AnimTickSource", "CharacterBuildSteps", "ScreenPixelReader", "SwatchQuestions"})
        EXPECT_NE(std::find(optional.begin(), optional.end(), name), optional.end()) << name;
    EXPECT_EQ(fillerOf("CharacterBuildSteps"), kDefaultAnswer);
    // The user answers the dialogs unless a run nobody watches registers its own answers.
    EXPECT_NE(std::find(optional.begin(), optional.end(), "ModalDialogAnswerer"), optional.end());
    EXPECT_EQ(fillerOf("ModalDialogAnswerer"), kDefaultAnswer);
}

// A service left to its default answer after the start-up is optional and says who fills it and
// when; the file system's observer is one of the tests' seams.
TEST(LibraryServices, EveryDefaultAnswerSaysWhoFillsIt) {
    started_program::start();
    for (const ServiceRow& row : serviceReport()) {
        if (row.filler != kDefaultAnswer) continue;
        EXPECT_FALSE(row.required) << row.name;
        EXPECT_FALSE(row.whenDefault.empty()) << row.name;
    }
    EXPECT_EQ(fillerOf("FileEventObserver"), kDefaultAnswer);
}

// Every operation the libraries call on the windows and the program has a row of its own,
// answered by the program rather than by the interface's default body. A class that answers one
// operation leaves the others to their defaults, and the report shows each of them so: a service
// is never reported filled because one of its operations is.
TEST(LibraryServices, EachOperationOfTheWindowsIsReportedAndAnswered) {
    started_program::start();
    const auto operationRows = [](const std::string& prefix) {
        std::vector<ServiceRow> rows;
        for (const ServiceRow& row : serviceReport())
            if (row.name.rfind(prefix, 0) == 0) rows.push_back(row);
        return rows;
    };
    int operations = 0;
    for (const char* prefix :
         {"ObjectCommandServices.", "ModelDialogServices.", "VectorViewHost.", "ProjectWindows.",
          "TimelineUserInterface.", "BevelEditorHost.", "SceneAnimation."}) {
        for (const ServiceRow& row : operationRows(prefix)) {
            ++operations;
            EXPECT_TRUE(row.filler != kDefaultAnswer || !row.whenDefault.empty()) << row.name;
        }
    }
    EXPECT_EQ(operations, 60);
    for (const char* name :
         {"ObjectCommandServices.chooseImageSource", "ObjectCommandServices.chooseIllustratorFile",
          "ObjectCommandServices.locateFile", "ObjectCommandServices.editorMaterial",
          "ObjectCommandServices.splitEditorEntry", "ObjectCommandServices.timelinePlaying",
          "ObjectCommandServices.sendTimelineCommand"})
        EXPECT_EQ(fillerOf(name), "app_services_detail::AppObjectCommandServices") << name;
    // The timeline panel answers all but the forwarded command, which nothing sends.
    for (const ServiceRow& row : operationRows("TimelineUserInterface.")) {
        if (row.name == "TimelineUserInterface.forwardedCommand") {
            EXPECT_EQ(row.filler, kDefaultAnswer);
        } else {
            EXPECT_EQ(row.filler, "TimelinePanelInterface") << row.name;
        }
    }
    // The track manager's hide, solo and fade switches reach the renderers and the views' picking.
    for (const char* name : {"SceneAnimation.isObjectShown", "SceneAnimation.isObjectDrawn",
                             "SceneAnimation.markHiddenForRender"})
        EXPECT_EQ(fillerOf(name), "program_startup_detail::ProgramSceneAnimation") << name;
    // The bevel editor tells the Object Controls and the panels that show the object.
    for (const char* name : {"BevelEditorHost.reloadEdgeStyles", "BevelEditorHost.bevelEdited"})
        EXPECT_EQ(fillerOf(name), "app_services_detail::ProgramBevelEditorHost") << name;
    // With the main window's frame manager every window operation of the project commands is
    // answered.
    {
        PanelMakers makers;
        int32_t width = 1280;
        int32_t height = 1024;
        LumiFrameManager manager(makers, frame_manager_fakes::testEnvironment(&width, &height));
        FrameManagerServices services(manager, projectWindows());
        const std::vector<ServiceRow> windows = operationRows("ProjectWindows.");
        EXPECT_EQ(windows.size(), 21u);
        for (const ServiceRow& row : windows)
            EXPECT_EQ(row.filler, "FrameManagerWindows") << row.name;
    }

    // One operation answered, by a class whose interface is not its first base.
    struct FirstBase {
        virtual ~FirstBase() = default;
        virtual int first() { return 1; }
    };
    struct OnlyShift : FirstBase, ObjectCommandServices {
        bool shiftDown() override { return true; }
    } onlyShift;
    ff_test::SwappedService<ObjectCommandServices> swapped(registeredObjectCommandServices,
                                                           setObjectCommandServices, &onlyShift);
    EXPECT_NE(fillerOf("ObjectCommandServices"), kDefaultAnswer);
    EXPECT_NE(fillerOf("ObjectCommandServices.shiftDown"), kDefaultAnswer);
    for (const char* name :
         {"ObjectCommandServices.askYesNo", "ObjectCommandServices.chooseImageSource",
          "ObjectCommandServices.locateFile"})
        EXPECT_EQ(fillerOf(name), kDefaultAnswer) << name;
    // Without a registered class every operation is the default answer.
    setObjectCommandServices(nullptr);
    EXPECT_EQ(fillerOf("ObjectCommandServices.shiftDown"), kDefaultAnswer);
}

// A run nobody watches has its questions and notices answered on standard error: the start-up
// unit registers those answers in the user's place.
TEST(LibraryServices, AnUnwatchedRunAnswersInTheUsersPlace) {
    started_program::start();
    ff_test::SwappedService<ModalDialogAnswerer> keptAnswerer(
        modalDialogAnswerer, setModalDialogAnswerer, modalDialogAnswerer());
    ff_test::SwappedService<AlertPresenter> keptPresenter(alertPresenter, setAlertPresenter,
                                                          alertPresenter());
    answerDialogsUnattended();
    EXPECT_EQ(fillerOf("ModalDialogAnswerer"), "StandardErrorAnswers");
    EXPECT_EQ(fillerOf("AlertPresenter"), "StandardErrorAnswers");
}

// The image shader on the material's Color channel, or none.
ShaderImage* imageShaderOf(MaterialX& m) {
    MaterialChannel& colour = m.colorChannel(0);
    for (int i = colour.layerCount() - 1; i >= 0; --i) {
        if (auto* shader = dynamic_cast<ShaderImage*>(colour.layerAt(i)->rgbShader()))
            return shader;
    }
    return nullptr;
}

class MaterialOperations : public ff_test::TempHomeTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ff_test::TempHomeTest::SetUp());
        started_program::start();
    }
    void TearDown() override {
        imageCache()->clearAll();
        ff_test::TempHomeTest::TearDown();
    }
};

// The ball preview's backdrop shows the preview picture in the Absolute style; its surrounding
// sphere shows the grid.
TEST_F(MaterialOperations, PreviewBackdropAndEnvironmentAreMadeByTheMaterial) {
    std::unique_ptr<SceneX> preview(buildMaterialPreviewScene("mtlScene", nullptr, true));
    auto* background = dynamic_cast<MaterialX*>(preview->findMember("bkgdMtl"));
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->materialStyle(), kStyleAbsolute);
    EXPECT_STREQ(materialStyleName(background->materialStyle()), "Absolute");
    ShaderImage* shader = imageShaderOf(*background);
    ASSERT_NE(shader, nullptr);
    ASSERT_NE(shader->imageMap(), nullptr);
    EXPECT_EQ(shader->imageMap(), preview->findImageMap("ImageMap.1"));

    auto* environment = dynamic_cast<MaterialX*>(preview->findMember("envMtl"));
    ASSERT_NE(environment, nullptr);
    EXPECT_EQ(environment->materialStyle(), kStyleAbsolute);
    MaterialChannel& colour = environment->colorChannel(0);
    ASSERT_GT(colour.layerCount(), 0);
    auto* grid = dynamic_cast<ShaderGrid*>(colour.layerAt(colour.layerCount() - 1)->rgbShader());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->settings().hWidth, 3.0);
    EXPECT_EQ(grid->settings().vCenter, -12.5);

    // Without a backdrop there is neither.
    std::unique_ptr<SceneX> plain(buildMaterialPreviewScene("plain", nullptr, false));
    EXPECT_EQ(plain->findMember("bkgdMtl"), nullptr);
    EXPECT_EQ(plain->findImageMap("ImageMap.1"), nullptr);
}

// The scene's material questions: which materials read the image cache, and whether one shows
// a layer.
TEST_F(MaterialOperations, TheSceneFindsImageMaterialsAndShownLayers) {
    SceneX scene;
    auto* plain = new MaterialX(&scene, "plain");
    auto* pictured = new MaterialX(&scene, "pictured");
    pictured->attachImageMap(0, "map", 0.0, false, false);
    auto* layered = new MaterialX(&scene, "layered");
    layered->attachImageMap(0, "|ExtMap3", 0.0, false, false);

    DynArray<SceneMember*> flagged;
    scene.collectMaterialsWithFlaggedShaders(flagged);
    ASSERT_EQ(flagged.count(), 1);
    EXPECT_EQ(flagged[0], pictured);
    (void)plain;

    EXPECT_TRUE(scene.anyMaterialMatches(3));
    EXPECT_FALSE(scene.anyMaterialMatches(2));
}

// Images relinked with a refresh: the current scene's materials and the styles' materials look
// their images up again, and the declined flag is the scene manager's.
TEST_F(MaterialOperations, RelinkingWithRefreshReachesMaterialsStylesAndTheSceneManager) {
    LumiSceneManager* keptManager = sceneManager();
    LumiSceneManager manager;
    setSceneManager(&manager);
    auto* scene = new SceneX;
    manager.setScene(scene);

    auto* m = new MaterialX(scene, "m");
    m->setMapImageForChannel(0, nullptr);
    ASSERT_FALSE(m->mapImageDirty(0));

    // Another scene relinked with a refresh: the current scene's materials forget their images.
    SceneX other;
    EXPECT_EQ(relinkSceneImages(&other, imageCache(), nullptr, false, false, true), 0);
    EXPECT_TRUE(m->mapImageDirty(0));
    // Not asked: the scene manager remembers that it stops asking.
    EXPECT_EQ(manager.imagesDeclined, 1);

    // A style marks the maps of the materials its stacks name, and only those.
    auto* worn = new MaterialX(scene, "worn");
    auto* spare = new MaterialX(scene, "spare");
    auto* style = new ObjectXStyle(scene, "style", ObjectXStyle::kAllParts);
    style->setPartMaterial(0, "worn", true);
    worn->setMapImageForChannel(0, nullptr);
    spare->setMapImageForChannel(0, nullptr);
    defaultSceneServices().resetShaderImages(style, 1);
    EXPECT_TRUE(worn->mapImageDirty(0));
    EXPECT_FALSE(spare->mapImageDirty(0));

    setSceneManager(keptManager);
}

// A rename prompt counts the names of the swatch files in the kind's library folder as taken.
TEST_F(MaterialOperations, SwatchFilesAreFoundInTheirKindsFolder) {
    const std::string index = libraryFilePath(kSwatchesFolder, nullptr, "x");
    ASSERT_FALSE(index.empty());
    std::filesystem::create_directories(index.substr(0, index.find_last_of('/')));
    const std::string folder = libraryFilePath(kSwatchesFolder, kLightSwatches.subFolder, "");
    ASSERT_FALSE(folder.empty());
    put(folder + swatchFileName("Key", kLightSwatches.extension), "swatch\n");

    DefaultSceneServices& services = defaultSceneServices();
    EXPECT_TRUE(services.swatchExists(3, "Key"));
    for (int kind : {0, 1, 2, 4, 5})
        EXPECT_FALSE(services.swatchExists(kind, "Key")) << kind;
    EXPECT_FALSE(services.swatchExists(3, "Fill"));
}

}  // namespace library_services_test
