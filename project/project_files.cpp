#include "project/project_files.h"

#include <cstring>

#include "core/a_file_io.h"
#include "core/alert_message.h"
#include "core/folders.h"
#include "core/global_settings.h"
#include "project/held_keys_source.h"
#include "project/lumi_scene_manager.h"
#include "project/project_prefs.h"
#include "project/swatch_library_service.h"
#include "render/gl/render_settings.h"
#include "render/images/image_cache.h"
#include "render/output/scene_renderer.h"
#include "scene/default_scene.h"
#include "scene/scene_utils.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "timeline/track_manager.h"

namespace project_files_detail {

constexpr char kStartupProject[] = "Velloran Lumenbright Startup";

// Whether the file opens for reading; it is closed again at once, since the platform layer
// keeps an open file from being opened a second time.
bool canOpen(const char* path) {
    AFileIO probe(nullptr, false);
    return probe.openRead(path) == 0;
}

void showNotAProject() {
    std::string text = "\rThis doesn't seem to be a valid ";
    text += kProductName;
    text += " file.\r\rPlease check the file type and try again.";
    alertMessage(text.c_str());
}

std::string fileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string prefsItemName() {
    DynString name;
    versionedItemName(name, kProductName, "Prefs");
    return name.c_str();
}

void showUnableToWrite(const char* path, const std::string& reason) {
    std::string text = "\rUnable to save:\r";
    text += path;
    if (!reason.empty()) text += "\r\r" + reason;
    alertMessage(text.c_str());
}

// The render settings of a new default project.
void applyDefaultRenderSettings(LumiSceneManager& manager) {
    RenderView& view = manager.sceneRenderer().settings().view;
    const float grey = 58880.0f / 65535.0f;
    view.backgroundColor[0] = view.backgroundColor[1] = view.backgroundColor[2] = grey;
    view.backgroundColor[3] = 1.0f;
    view.outputWidth = 640;
    view.outputHeight = 480;
    setAntiAliasPreset(view, 6);
    view.renderType = 1;
    view.flattenOntoBackground = 0;
    view.glRenderMode = 2;
    view.renderShadows = 1;
    RenderShadows = true;
    view.shadowMapSize = 512;
    const ProjectPrefs& prefs = projectPrefs();
    view.showFloor = prefs.groundPlane != 0 ? 1 : 0;
    view.floorHeight = prefs.groundPlaneValue;
    gAsciiSaveMode = prefs.saveMode != 0;
}

}  // namespace project_files_detail

using namespace project_files_detail;

std::string startupProjectPath() {
    FilePath path;
    programFolder(path, kStartupProject, nullptr);
    return path.c_str();
}

std::string prefsFilePath() {
    FilePath path;
    appDataFolder(path, prefsItemName().c_str());
    return path.c_str();
}

std::string projectSaveName(const std::string& path) {
    const size_t tail = path.size() > 4 ? path.size() - 4 : 0;
    if (path.find('.', tail) == std::string::npos) return path + ".vlp";
    return path;
}

int loadProject(LumiSceneManager& manager, const char* path, bool freshScenes) {
    return loadProject(manager, path, freshScenes, true);
}

int loadProject(LumiSceneManager& manager, const char* path, bool freshScenes,
                bool noNewSwatchReport, bool repairMaps) {
    AFileIO io(&manager, false);
    if (io.openRead(path) != 0) return -1;
    if (freshScenes) {
        closeProject(manager, false);
        manager.setScene(new SceneX());
        manager.setLightBinScene(new SceneX(kLightBinSceneName));
    }
    if (manager.scene() == nullptr) manager.setScene(new SceneX());
    const int depth = io.stackDepth();
    io.pushObject(&manager);
    int result = 0;
    bool readAny = false;
    // Reading ends where the manager's own "end" line pops it.
    while (io.stackDepth() > depth && io.hasMore()) {
        commandErrorText[0] = 0;
        result = io.processNext();
        const bool first = !readAny;
        readAny = readAny || !io.currentKeyword().empty() || commandErrorText[0] != 0 ||
                  (result != 0 && result != -3);
        // A file whose first keyword fails or is not the manager's (skipped with a warning) is
        // no project: reading on would only warn about every line.
        if (first && readAny && (result != 0 || commandErrorText[0] != 0)) {
            if (result == 0 || result == -3) result = -1;
            showNotAProject();
        } else if (commandErrorText[0] != 0) {
            alertMessage(commandErrorText);
        }
        if (result != 0 || !readAny) break;
    }
    if (!readAny) {
        // Nothing but blanks: no project either.
        result = -1;
        showNotAProject();
    }
    if (result == 0 || result == -3) {
        manager.fixUpProjectScene();
        manager.scene()->purgeUnused(1, true);
        // Pictures that moved are looked for where the locator knows to look (and the user
        // asked), so that a project opened on another machine finds its maps.
        if (repairMaps)
            relinkSceneImages(manager.scene(), manager.imageCache(), nullptr, true, false, false);
        if (manager.projectIsOlder || !noNewSwatchReport) {
            if (SwatchLibraryService* swatches = swatchLibraryService())
                swatches->reportNewSwatches();
        }
    }
    return result;
}

int writeProjectFile(LumiSceneManager& manager, const char* path, bool keepHistory) {
    SceneX* scene = manager.scene();
    if (scene != nullptr) {
        if (!keepHistory) clearUndoHistory(scene);
        scene->purgeUnused(1, true);
        scene->markForWrite(manager.writingPrefs ? 0 : 1, true);
    }
    AFileIO io(&manager, false);
    int result = io.openWrite(path);
    if (result == 0) {
        result = manager.writeCommands(&io);
        const int closed = io.closeWrite();
        if (result == 0) result = closed;
    }
    if (result != 0) {
        showUnableToWrite(path, io.failureReason());
        return -1;
    }
    if (!keepHistory && !manager.writingPrefs) {
        const std::string name = fileNameOf(path);
        if (name != kStartupProject && name != prefsItemName()) {
            projectPrefs().addRecentScene(path);
            savePrefs(manager);
        }
    }
    return 0;
}

void savePrefs(LumiSceneManager& manager) {
    const std::string path = prefsFilePath();
    SceneX* scene = manager.scene();
    const bool ascii = gAsciiSaveMode;
    manager.writingPrefs = true;
    if (scene != nullptr) scene->setMarksAndSaved(0);
    gAsciiSaveMode = false;
    AFileIO io(&manager, false);
    int result = io.openWrite(path.c_str());
    if (result == 0) {
        if (scene != nullptr) clearUndoHistory(scene);
        result = manager.writeCommands(&io);
        const int closed = io.closeWrite();
        if (result == 0) result = closed;
    }
    gAsciiSaveMode = ascii;
    manager.writingPrefs = false;
    if (scene != nullptr) scene->setMarksAndSaved(1);
    if (result != 0) {
        std::string text = "\rUnable to open '" + prefsItemName() +
                           "' file for writing.\r\rSettings may not be saved properly.";
        alertMessage(text.c_str());
    }
}

int saveProjectAs(LumiSceneManager& manager, const std::string& chosenPath, bool keepHistory) {
    if (manager.scene() != nullptr) manager.scene()->purgeUnused(1, true);
    return writeProjectFile(manager, projectSaveName(chosenPath).c_str(), keepHistory);
}

void closeProject(LumiSceneManager& manager, bool clearImageCache) {
    if (clearImageCache && manager.imageCache() != nullptr) manager.imageCache()->clearAll();
    if (manager.scene() == nullptr) return;
    manager.scene()->clearSelection(false);
    RenderView& view = manager.sceneRenderer().settings().view;
    view.useBackgroundMedia = 0;
    if (SceneMember* map = manager.backgroundImageMap()) map->setAlwaysMark(0);
    view.backgroundMedia = NameHandle();
    manager.deleteScenes();
    manager.animatedCameraStateValid = false;
}

int newProject(LumiSceneManager& manager, const char* path, bool clearImageCache, bool skipDefaults,
               bool* opened) {
    manager.renderFilePath.clear();
    manager.motionPathQuestionAsked = false;
    manager.resetFileVersion();
    closeProject(manager, clearImageCache);
    projectPrefs().recentProjects.clear();
    int status = 0;
    // Control and Shift (Alt not) start from the built-in defaults alone.
    const HeldKeys keys = heldKeysSource().heldKeys();
    if (keys.control && keys.shift && !keys.alt) skipDefaults = true;
    if (!skipDefaults) {
        // The startup project is only read: it stays where it is for the next start.
        const std::string startup = startupProjectPath();
        const bool startupLoaded = loadProject(manager, startup.c_str(), true, true, true) != -1;
        manager.loadingPrefs = true;
        const std::string prefs = prefsFilePath();
        if (canOpen(prefs.c_str())) {
            if (path == nullptr) {
                closeProject(manager, clearImageCache);
                manager.setScene(buildDefaultScene("Untitled", true));
                manager.setLightBinScene(new SceneX(kLightBinSceneName));
            }
            status = loadProject(manager, prefs.c_str(), false);
            if (status == -3) status = 0;
        } else {
            status = -1;
        }
        manager.loadingPrefs = false;
        if (manager.scene() != nullptr) manager.scene()->setName("Untitled");
        if (startupLoaded) savePrefs(manager);
    }
    bool failed = false;
    if (path != nullptr) {
        if (!canOpen(path)) {
            std::string text = "\rUnable to open:\r";
            text += path;
            alertMessage(text.c_str());
            failed = true;
        } else {
            const int result = loadProject(manager, path, true, false, true);
            failed = result != 0 && result != -3;
            if (!failed && manager.scene() != nullptr) {
                std::string name = fileNameOf(path);
                if (name.size() > 255) name.resize(255);
                manager.scene()->setName(name.c_str());
            }
            projectPrefs().addRecentScene(path);
        }
        if (failed) status = -1;
    }
    bool usable = path != nullptr && !failed;
    if (manager.scene() == nullptr || manager.scene()->findCamera("dflt_cam") == nullptr ||
        failed) {
        usable = false;
        manager.deleteScenes();
        status = 0;
        manager.setScene(buildDefaultScene("Untitled", true));
        manager.setLightBinScene(new SceneX(kLightBinSceneName));
        applyDefaultRenderSettings(manager);
    }
    if (opened != nullptr) *opened = usable;
    manager.scene()->clearSelection(false);
    if (SwatchLibraryService* swatches = swatchLibraryService())
        swatches->loadAllSwatchLibraries(1);
    warnOlderProject(manager, path == nullptr);
    return status;
}

void warnOlderProject(LumiSceneManager& manager, bool newFile) {
    SceneX* scene = manager.scene();
    if (scene == nullptr) return;
    setUndoDepth(scene, projectPrefs().numberUndos);
    if (newFile) {
        manager.textVariableFile.clear();
        manager.textVariableBatchNumber = 1;
        manager.textVariableRows.clear();
    }
    int major = 0, minor = 0, patch = 0;
    programVersion(major, minor, patch);
    // The conversion an older file needs is the timeline's: without a track manager there is
    // nothing converted to warn about.
    LumiTrackManager* tracks = manager.trackManager();
    const bool warn = tracks != nullptr && manager.fileVersion.major < major;
    if (!warn) return;
    tracks->recomputeTracks(nullptr);
    alertMessage(
        "This project was created with an older version of the software. Conversion may "
        "cause slight changes in position.");
}
