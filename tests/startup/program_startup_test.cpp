// The start-up unit: a started program has every required service, and an emptied one is named.

#include "startup/program_startup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/alert_message.h"
#include "core/command_io.h"
#include "geometry/illustrator_outline_reader.h"
#include "materials/images/image_file_locator.h"
#include "materials/images/image_services.h"
#include "materials/material_ray.h"
#include "materials/material_x.h"
#include "objects/flag_cluster.h"
#include "objects/warp_deformer.h"
#include "platform/cursor.h"
#include "platform/window/native_window.h"
#include "project/libraries/style_managers.h"
#include "project/libraries/swatch_library_loaders.h"
#include "project/lumi_scene_manager.h"
#include "project/project_windows.h"
#include "project/text_batch_applier.h"
#include "render/gl/view_offline_state.h"
#include "render/images/raster_image.h"
#include "scene/default_scene_pictures.h"
#include "scene/default_scene_services.h"
#include "scene/light_services.h"
#include "scene/member_class_registry.h"
#include "scene/object_geometry_services.h"
#include "scene/object_services.h"
#include "scene/preview_scenes.h"
#include "scene/progress.h"
#include "scene/scene_loader.h"
#include "scene/scene_x.h"
#include "scene/undo_services.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"
#include "text/text_services.h"
#include "timeline/object_simulation.h"
#include "timeline/timeline_services.h"
#include "toolkit/controls/vl_color_control.h"

namespace program_startup_test {

TEST(ProgramStartup, StartsWithEveryRequiredServiceAndEveryClass) {
    started_program::start();
    EXPECT_TRUE(missingRequiredServices().empty());
    for (const char* name :
         {"ObjectX", "ObjectP", "ProfileL", "ObjectXStyle", "TextBlock", "MaterialX", "ImageFile",
          "AnimGlobals", "AnimTrack", "ObjectC-FlagCluster"})
        EXPECT_TRUE(MemberClassRegistry::instance().find(name) != nullptr) << name;
    // A new scene gets its animation settings from the registered class.
    SceneX scene;
    EXPECT_NE(scene.animGlobals(), nullptr);
}

// Each registered service interface is on the required list under its own name.
template <typename Service>
std::vector<std::string> missingWithout(Service* (*get)(), void (*set)(Service*)) {
    Service* kept = get();
    set(nullptr);
    std::vector<std::string> missing = missingRequiredServices();
    set(kept);
    return missing;
}

TEST(ProgramStartup, AnEmptiedRequiredServiceIsNamed) {
    started_program::start();
    const std::vector<std::string> missing =
        missingWithout(installedFontService, setInstalledFontService);
    ASSERT_EQ(missing, std::vector<std::string>{"InstalledFontService"});
    EXPECT_EQ(missingServiceMessage(missing[0]),
              "Start-up failed: the required service InstalledFontService is missing.");

    // Two at once are named in subsystem order, whichever went first.
    InstalledFontService* fonts = installedFontService();
    CurrentSceneSource* current = currentSceneSource();
    setInstalledFontService(nullptr);
    setCurrentSceneSource(nullptr);
    const std::vector<std::string> both = missingRequiredServices();
    setCurrentSceneSource(current);
    setInstalledFontService(fonts);
    EXPECT_EQ(both, (std::vector<std::string>{"CurrentSceneSource", "InstalledFontService"}));
    EXPECT_TRUE(missingRequiredServices().empty());
}

TEST(ProgramStartup, EveryRegisteredInterfaceIsRequired) {
    started_program::start();
    const struct {
        const char* name;
        std::vector<std::string> missing;
    } cases[] = {
        {"IllustratorOutlineReader",
         missingWithout(illustratorOutlineReader, setIllustratorOutlineReader)},
        {"ImageFileLocator", missingWithout(imageFileLocator, setImageFileLocator)},
        {"ShadowRayCaster", missingWithout(shadowRayCaster, setShadowRayCaster)},
        {"MaterialRayCaster", missingWithout(materialRayCaster, setMaterialRayCaster)},
        {"MaterialStackFactory", missingWithout(materialStackFactory, setMaterialStackFactory)},
        {"ObjectPortFactory", missingWithout(objectPortFactory, setObjectPortFactory)},
        {"ObjectGeometryServices",
         missingWithout(objectGeometryServices, setObjectGeometryServices)},
        {"LibrarySceneSource", missingWithout(librarySceneSource, setLibrarySceneSource)},
        {"WarpDeformer", missingWithout(warpDeformer, setWarpDeformer)},
        {"ImageMediaCache", missingWithout(imageMediaCache, setImageMediaCache)},
        {"InstalledFontService", missingWithout(installedFontService, setInstalledFontService)},
        {"CurrentSceneSource", missingWithout(currentSceneSource, setCurrentSceneSource)},
        {"ObjectSelectionService",
         missingWithout(objectSelectionService, setObjectSelectionService)},
        {"FlagClothMaker", missingWithout(flagClothMaker, setFlagClothMaker)},
        {"ObjectSimulation", missingWithout(objectSimulation, setObjectSimulation)},
        {"TextBatchApplier", missingWithout(textBatchApplier, setTextBatchApplier)},
        {"SelectionStyleApplier", missingWithout(selectionStyleApplier, setSelectionStyleApplier)},
        {"TimelineClock", missingWithout(timelineClock, setTimelineClock)},
        {"TimelineObjectEditor", missingWithout(timelineObjectEditor, setTimelineObjectEditor)},
        {"CursorPresenter", missingWithout(plat::cursorPresenter, plat::setCursorPresenter)},
        {"WarningSound", missingWithout(plat::warningSound, plat::setWarningSound)},
        {"AlertPresenter", missingWithout(alertPresenter, setAlertPresenter)},
        {"ColorChooser", missingWithout(colorChooser, setColorChooser)},
        {"ProgressWatcher", missingWithout(progressWatcher, setProgressWatcher)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.missing, std::vector<std::string>{c.name});
    EXPECT_TRUE(missingRequiredServices().empty());
}

// The swatch loaders read the modifier keys from the keyboard state.
TEST(ProgramStartup, HeldKeysAreTheKeyboards) {
    started_program::start();
    ASSERT_NE(registeredHeldKeysSource(), nullptr);
    plat::resetInputState();
    plat::injectKey(plat::key::kShift, true, "");
    const HeldKeys held = heldKeysSource().heldKeys();
    plat::resetInputState();
    EXPECT_TRUE(held.shift);
    EXPECT_FALSE(held.control);
    EXPECT_FALSE(held.alt);
    EXPECT_FALSE(heldKeysSource().heldKeys().shift);
}

// Long work under the program's watch stops once Escape is held, and only then.
TEST(ProgramStartup, EscapeStopsWatchedWork) {
    started_program::start();
    plat::resetInputState();
    setProgressAbort(false, 0);
    {
        ProgressWatch watch;
        EXPECT_FALSE(reportProgress(1, 10));
        plat::injectKey(plat::key::kEscape, true, "");
        EXPECT_TRUE(reportProgress(2, 10));
    }
    setProgressAbort(false, 0);
    // Unwatched work goes on whatever the keyboard holds.
    EXPECT_FALSE(reportProgress(3, 10));
    plat::resetInputState();
}

// The off-screen window check asks the platform for the screen: without a display there is none
// and the check is skipped.
TEST(ProgramStartup, TheProjectCommandsAskThePlatformForTheScreen) {
    started_program::start();
    ProjectWindows* windows = projectWindows();
    ASSERT_NE(windows, nullptr);
    ASSERT_FALSE(plat::hasDisplay());
    int width = -1;
    int height = -1;
    EXPECT_FALSE(windows->screenSize(width, height));
    EXPECT_EQ(width, -1);
    EXPECT_FALSE(windows->hasDocumentWindow());
}

// Undo, the profile frames and the image relinking all ask the scene manager for its scene.
TEST(ProgramStartup, TheCurrentSceneIsTheSceneManagers) {
    started_program::start();
    LumiSceneManager* kept = sceneManager();
    {
        LumiSceneManager manager;
        setSceneManager(&manager);
        EXPECT_EQ(currentProgramScene(), nullptr);
        auto* scene = new SceneX;
        manager.setScene(scene);
        EXPECT_EQ(currentProgramScene(), scene);
        SceneX other;
        EXPECT_EQ(currentUndoScene(&other), scene);
        setSceneManager(nullptr);
        EXPECT_EQ(currentProgramScene(), nullptr);
        EXPECT_EQ(currentUndoScene(&other), &other);
    }
    setSceneManager(kept);
}

// The views show the offline frame while the application's scene manager is offline.
TEST(ProgramStartup, ViewsAskTheSceneManagerWhetherTheProgramIsOffline) {
    started_program::start();
    LumiSceneManager* kept = sceneManager();
    LumiSceneManager manager;
    setSceneManager(&manager);
    EXPECT_FALSE(offlineOperationRunning());
    manager.setOffline(true);
    EXPECT_TRUE(offlineOperationRunning());
    setSceneManager(nullptr);
    EXPECT_FALSE(offlineOperationRunning());
    setSceneManager(kept);
}

// The services the start-up unit wires reach the real members: the built-in pictures are raster
// images holding their tables.
TEST(ProgramStartup, BuiltInPicturesUseTheRealServices) {
    started_program::start();
    // The pictures come with a fresh library scene.
    releaseBuiltinPictures();
    ASSERT_EQ(createBuiltinPictures(), 0);
    for (int i = 0; i < BuiltinPictureTable::kCount; ++i) {
        const BuiltinPictureTable& table = BuiltinPictureTable::at(i);
        const RasterImage* picture = builtinPicture(i);
        ASSERT_NE(picture, nullptr) << i;
        ASSERT_EQ(picture->width(), table.width);
        ASSERT_EQ(picture->height(), table.height);
        for (int p : {0, table.width + 3, table.width * table.height / 2 + 7}) {
            float rgba[4];
            ASSERT_EQ(picture->getPixel(p % table.width, p / table.width, rgba), 0);
            EXPECT_FLOAT_EQ(rgba[0], static_cast<float>(table.luminance[p] / 255.0)) << i;
            EXPECT_EQ(rgba[3], 1.0f);
        }
    }
    releaseBuiltinPictures();
    ASSERT_EQ(loadBuiltinLibrary(), 0);
}

// Reading a scene with the program's classes: a block of a class nothing reads names that class,
// and a value brought into its field's range warns with the field's name, once per field.
class SceneReadingMessages : public ff_test::TempFolderTest {};

TEST_F(SceneReadingMessages, NameTheUnknownClassAndTheFieldBroughtIntoRange) {
    started_program::start();
    struct Case {
        const char* body;
        int result;
        const char* message;
    };
    const Case cases[] = {
        {" begin Brush\n name \"b\"\n end Brush\n", -1,
         "Scene error: unknown class <<Brush>> in class <<SceneX>> at byte 22."},
        {" begin MaterialX\n  name \"m\"\n  begin MaterialChannelGlow 0\n  end "
         "MaterialChannelGlow\n end MaterialX\n",
         -1,
         "Scene error: unknown class <<MaterialChannelGlow>> in class <<MaterialX>> at byte 65."},
        {" begin MaterialX\n  name \"m\"\n  begin MaterialStack\n  end MaterialStack\n end "
         "MaterialX\n",
         -1, "Scene error: unknown class <<MaterialStack>> in class <<MaterialX>> at byte 59."},
        // Two materials, the same field out of range in both: one warning, for the first.
        {" begin MaterialX\n  name \"m\"\n  begin MaterialChannelReflectivity 0\n  numRays "
         "5000\n  end MaterialChannelReflectivity\n end MaterialX\n begin MaterialX\n  name "
         "\"n\"\n  begin MaterialChannelReflectivity 0\n  numRays -4\n  end "
         "MaterialChannelReflectivity\n end MaterialX\n",
         0,
         "Warning: Value <<5000>> for <<numRays>> in class <<MaterialChannelReflectivity>> "
         "brought into range at byte 90."},
    };
    for (const Case& c : cases) {
        put(path("s.vlscene"), std::string(" name \"s\"\n") + c.body + "end SceneX\n");
        SceneX scene;
        EXPECT_EQ(loadSceneFile(path("s.vlscene").c_str(), &scene, false), c.result) << c.body;
        EXPECT_STREQ(commandErrorText, c.message) << c.body;
    }
}

}  // namespace program_startup_test
