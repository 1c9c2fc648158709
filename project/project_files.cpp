#include "project/project_files.h"

#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <unordered_set>
#include <vector>

#include "core/a_file_io.h"
#include "core/alert_message.h"
#include "core/folders.h"
#include "core/gathered_notices.h"
#include "core/global_settings.h"
#include "core/read_budget.h"
#include "materials/material_settings.h"
#include "project/camera_view_service.h"
#include "project/held_keys_source.h"
#include "project/lumi_scene_manager.h"
#include "project/missing_picture_locator.h"
#include "project/panel_registry.h"
#include "project/project_blocks.h"
#include "project/project_prefs.h"
#include "project/project_undo.h"
#include "project/project_windows.h"
#include "project/scene_object_commands.h"
#include "project/swatch_library_service.h"
#include "project/user_bevel_libraries.h"
#include "render/gl/gl_resources.h"
#include "render/gl/glsl_program.h"
#include "render/gl/material_textures.h"
#include "render/gl/render_settings.h"
#include "render/images/image_cache.h"
#include "render/output/scene_renderer.h"
#include "scene/camera_x.h"
#include "scene/default_scene.h"
#include "scene/object.h"
#include "scene/scene_utils.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "text/text_manager.h"
#include "timeline/track_manager.h"

namespace project_files_detail {

constexpr char kStartupProject[] = "Velloran Lumenbright Startup";
constexpr char kMainCameraName[] = "dflt_cam";
// Added to the preference file's name for the copy of a damaged one.
constexpr char kDamagedSuffix[] = " (damaged)";

// Whether the file opens for reading (closed again at once); when it does not, why.
bool canOpen(const char* path, std::string* why = nullptr) {
    AFileIO probe(nullptr, false);
    if (probe.openRead(path) == 0) return true;
    if (why != nullptr) *why = probe.failureReason();
    return false;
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

// A project's scene is named after its file (at most 255 characters).
void nameSceneAfterFile(SceneX& scene, const std::string& path) {
    std::string name = fileNameOf(path);
    if (name.size() > 255) name.resize(255);
    scene.setName(name.c_str());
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

// Writes the manager to path as a safe save, after prepare: 0, or -1 with why (empty when not
// known). A writer that throws (memory ran out, a stream gave up) fails the save as a failed write
// does: the unfinished file is dropped, the old one stays, and the program goes on with the work.
int writeManagerFile(LumiSceneManager& manager, const char* path, std::string& why,
                     const std::function<void()>& prepare) {
    try {
        prepare();
        AFileIO io(&manager, false);
        int result = io.openWrite(path);
        // A writer that reported a failure leaves the old file too: only closeWrite replaces it.
        if (result == 0) result = manager.writeCommands(&io);
        if (result == 0) result = io.closeWrite();
        if (result != 0) why = io.failureReason();
        return result == 0 ? 0 : -1;
    } catch (const std::bad_alloc&) {
        why = "not enough memory";
    } catch (const std::exception&) {
        why = "the writing stopped on an error";
    }
    return -1;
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

void runProjectPanel(int number, PanelStep step, int argument) {
    if (ProjectPanel* panel = projectPanel(number)) panel->run(step, argument);
}

// The main window's rectangle and the document window's state as they are now, taken into the
// manager before it writes them. Only a program with a timeline places windows from files.
void captureWindowRects(LumiSceneManager& manager) {
    ProjectWindows* windows = projectWindows();
    if (windows == nullptr || manager.trackManager() == nullptr) return;
    WindowRect rect;
    if (windows->mainWindowRect(rect)) {
        manager.windowRectLoaded = true;
        const int values[4] = {rect.x, rect.y, rect.width, rect.height};
        for (int i = 0; i < 4; ++i) {
            if (values[i] > -10000) manager.outerWindowRect[i] = values[i];
        }
    }
    bool maximized = false;
    if (windows->hasDocumentWindow() && windows->documentWindowMaximized(maximized))
        manager.innerWindowMaximized = maximized ? 1 : 0;
}

// Panels and the swatch bins let go of what they show of the project that closes.
void releaseProjectViews(LumiSceneManager& manager) {
    ProjectWindows* windows = projectWindows();
    // The bins name members of the running manager's scenes only.
    SwatchLibraryService* swatches = sceneManager() == &manager ? swatchLibraryService() : nullptr;
    auto release = [swatches](SwatchBin bin) {
        if (swatches != nullptr) swatches->releaseSwatches(bin);
    };
    // The Material Editor lets go of its record while the bin still holds it: releasing the bin
    // deletes the records.
    runProjectPanel(kMaterialEditorPanel, PanelStep::dropEdited, 0);
    release(SwatchBin::materials);
    if (windows != nullptr) windows->closeSwatchEditors();
    release(SwatchBin::objectStyles);
    runProjectPanel(kObjectStyleSwatchesPanel, PanelStep::rebuildBins, 0);
    release(SwatchBin::lights);
    runProjectPanel(kLightEditorPanel, PanelStep::reset, 0);
    if (windows != nullptr) windows->closeSwatchEditors();
    release(SwatchBin::lightingStyles);
    runProjectPanel(kLightingStylePanel, PanelStep::update, 0);
}

// The selection owners (text groups and the like) go through the object manager, which then
// holds nothing of the scene.
void deleteSelectionOwners(LumiSceneManager& manager, SceneObjectCommands& objects) {
    SceneX* scene = manager.scene();
    std::vector<Object*> owners;
    for (int i = 0; i < scene->objectCount(); ++i) {
        Object* object = scene->object(i);
        if (object != nullptr && object->hasFlag(ObjectFlags::selectionOwner))
            owners.push_back(object);
    }
    if (!owners.empty()) {
        for (Object* object : owners)
            scene->addToSelection(object, false, false, false);
        objects.deleteSelectedObjects(false, false, true);
    }
    scene->clearSelection(false);
}

// The preferences dialog's edits on OK: the setters that reach the renderer and the scene, the
// process-wide copies, then every other field as edited.
void applyPreferences(const ProjectPrefs& edited) {
    ProjectPrefs& prefs = projectPrefs();
    prefs = edited;
    prefs.setShadowQuality(edited.shadowQuality);
    prefs.setGroundPlane(edited.groundPlane != 0, edited.groundPlaneValue);
    prefs.setNumberUndos(edited.numberUndos);
    gAsciiSaveMode = edited.saveMode != 0;
    gRealtimeSliders = edited.realtimeSliders != 0;
}

// The panels redrawn after a project was activated, in this order.
constexpr int kRefreshedPanels[] = {kPreviewPanel,        kOutputPanel,
                                    kMaterialEditorPanel, kLightStylePanel,
                                    kLightingStylePanel,  kObjectStyleSwatchesPanel,
                                    kObjectDrawingPanel,  kObjectListPanel};

// Reads the manager's commands from io until its "end" line or the end of the file. A project
// stops at the first command that fails; the preferences (readOn) are read on past it, so that
// one damaged line costs only that setting. notAFile is set when the first command (or an empty
// file) shows the file is none of ours; for a project that ends the read. Notices of the commands
// go through alertMessage (gathered by the caller). 0 or -3 on success, else the failing result.
int readManagerCommands(LumiSceneManager& manager, AFileIO& io, bool readOn, bool& notAFile) {
    const int depth = io.stackDepth();
    io.pushObject(&manager);
    int result = 0;
    int failure = 0;
    bool readAny = false;
    auto reading = std::make_unique<ProjectFileRead>();
    // Reading ends where the manager's own "end" line pops it.
    while (io.stackDepth() > depth && io.hasMore()) {
        commandErrorText[0] = 0;
        result = io.processNext();
        const bool first = !readAny;
        readAny = readAny || !io.currentKeyword().empty() || commandErrorText[0] != 0 ||
                  (result != 0 && result != -3);
        // A file whose first keyword fails or is not the manager's (skipped with a warning) is
        // no project: reading on would only warn about every line.
        if (first && readAny && (result != 0 || commandErrorText[0] != 0) && !readOn) {
            if (result == 0 || result == -3) result = -1;
            notAFile = true;
            break;
        }
        if (commandErrorText[0] != 0) alertMessage(commandErrorText);
        if (result == -3 || !readAny) break;
        if (result != 0) {
            if (!readOn) break;
            failure = result;
            result = 0;
        }
    }
    while (io.stackDepth() > depth)
        io.popObject();
    reading.reset();
    if (!readAny) {
        // Nothing but blanks: no project either.
        result = -1;
        notAFile = true;
    }
    return result == 0 && failure != 0 ? failure : result;
}

// A project whose main camera was renamed, or that was written without one, gets it back rather
// than being set aside: a copy of its first camera that the user sees (else of its first camera,
// the one the render queue looks through), or a new one when it has no camera at all, first in the
// camera list. The text that says so, or empty
// when the main camera is there.
std::string restoreMainCamera(SceneX& scene) {
    if (scene.findCamera(kMainCameraName) != nullptr) return std::string();
    // The user's first camera; the first internal one (as the render queue's tool puts first)
    // when the user has none.
    CameraX* first = nullptr;
    for (int i = scene.cameraCount() - 1; i >= 0; --i) {
        auto* camera = dynamic_cast<CameraX*>(scene.camera(i));
        if (camera != nullptr &&
            (first == nullptr || camera->name()[0] != '|' || first->name()[0] == '|'))
            first = camera;
    }
    SceneMember* made = nullptr;
    std::string text;
    if (first != nullptr) {
        text = std::string("The project has no main camera \"") + kMainCameraName +
               "\": the main view looks through a copy of its camera \"" + first->name() + "\".";
        made = CameraX::cloneNamed(&scene, kMainCameraName, *first);
    } else {
        text = std::string("The project has no camera: the main view looks through a new one.");
        made = addMainCamera(&scene);
    }
    scene.removeMember(made, kMemberCamera);
    scene.insertMember(made, kMemberCamera, -1);
    return text;
}

// What becomes of the manager's scenes before a project is read into new ones: kept (read into),
// closed as a project ends, or dropped without a word to the panels, which never showed them
// (the startup project's scenes while the current project is set aside; the bins let go of
// their records).
enum class ReadInto { kept, closed, dropped };

// loadProject, and when refusal is given, a file past the read budget is refused there: its
// budget message, nothing told (the caller tells), nothing fixed up; the scenes hold what was
// read before the reader stopped.
int readProjectFile(LumiSceneManager& manager, const char* path, ReadInto scenes,
                    bool noNewSwatchReport, bool repairMaps, std::string* refusal) {
    AFileIO io(&manager, false);
    if (io.openRead(path) != 0) return -1;
    if (scenes == ReadInto::closed) closeProject(manager, false);
    if (scenes == ReadInto::dropped) {
        // The renderer names the background map in the dropped scene's name table.
        manager.sceneRenderer().settings().view.backgroundMedia = NameHandle();
        // The bins hold what the startup project placed; the project set aside keeps its own.
        if (sceneManager() == &manager) {
            if (SwatchLibraryService* swatches = swatchLibraryService())
                swatches->releaseSwatches();
        }
        manager.takeScenes();
    }
    if (scenes != ReadInto::kept) {
        manager.setScene(new SceneX());
        manager.setLightBinScene(new SceneX(kLightBinSceneName));
    }
    if (manager.scene() == nullptr) manager.setScene(new SceneX());
    // What the read meets is told in one notice at its end.
    GatheredNotices notices(path);
    bool notAProject = false;
    const int result = readManagerCommands(manager, io, false, notAProject);
    if (refusal != nullptr && io.readBudget().exceeded()) {
        notices.discard();
        *refusal = io.readBudget().message();
        return result;
    }
    if (result == 0 || result == -3) {
        // A project fresh from its file has the cameras the file gave; the standard ones are
        // made below. A file without a whole scene is cut short, not a project to keep.
        if (scenes != ReadInto::kept && manager.scene()->blockRead())
            notices.add(restoreMainCamera(*manager.scene()).c_str());
        manager.fixUpProjectScene();
        manager.scene()->purgeUnused(1, true);
        // Pictures that moved are looked for where the locator knows to look (and the user
        // asked), so that a project opened on another machine finds its maps.
        if (repairMaps) {
            const MissingPictureLocator::ReadingProject reading(missingPictureLocator(), path);
            relinkSceneImages(manager.scene(), manager.imageCache(), nullptr, true, false, false);
        }
    }
    if (notAProject) {
        // The file is no project: what reading it met would only list its bytes.
        notices.discard();
        showNotAProject();
    } else {
        notices.tell();
    }
    // With a project set aside, the caller reports once that project closed.
    if ((result == 0 || result == -3) && (manager.projectIsOlder || !noNewSwatchReport) &&
        scenes != ReadInto::dropped) {
        if (SwatchLibraryService* swatches = swatchLibraryService()) swatches->reportNewSwatches();
    }
    return result;
}

// The current project set aside while another is read in its place: its scenes as they are
// (history, selection and all) and what reading a project, and the startup project and the
// preferences before it, changes outside them: the manager's settings, the render settings, the
// preferences and the process-wide switches they set, and what the block owners keep (camera
// views, forces, window layout, workspaces and the panels' records). Put back whole when the
// read refuses the file; otherwise closed as a project ends, once the new one is read.
class SetAsideProject {
  public:
    explicit SetAsideProject(LumiSceneManager& manager)
        : manager_(manager),
          scenes_(manager.takeScenes()),
          settings_(manager),
          render_(manager.sceneRenderer().settings()),
          prefs_(projectPrefs()),
          glsl_(glslSettings()),
          renderShadows_(RenderShadows),
          rayTraceShadows_(RayTraceShadows),
          shadowsHaveTransparency_(ShadowsHaveTransparency),
          numShadowRays_(NumShadowRays),
          reflectivityBlendingStyle_(ReflectivityBlendingStyle),
          asciiSaveMode_(gAsciiSaveMode),
          realtimeSliders_(gRealtimeSliders),
          records_(keepProjectRecords()) {
        if (LumiTrackManager* tracks = manager.trackManager())
            simulationOn_ = tracks->simulationOn();
        if (LumiTextManager* texts = manager.textManager()) {
            texts->dialogPosition(&textDialog_[0], &textDialog_[1]);
            texts->dialogSize(&textDialog_[2], &textDialog_[3]);
            lastFontUsed_ = texts->lastFontUsed();
        }
    }
    SetAsideProject(const SetAsideProject&) = delete;
    SetAsideProject& operator=(const SetAsideProject&) = delete;

    // The scenes read meanwhile go once the owners put back what they kept: the records the
    // reads placed in the swatch bins name members of those scenes.
    void putBack() {
        for (const std::unique_ptr<KeptProjectRecords>& records : records_)
            records->putBack();
        manager_.sceneRenderer().settings().view.backgroundMedia = NameHandle();
        manager_.takeScenes();
        manager_.putScenes(std::move(scenes_));
        static_cast<LumiProjectSettings&>(manager_) = settings_;
        manager_.sceneRenderer().settings() = render_;
        ProjectPrefs& prefs = projectPrefs();
        prefs = prefs_;
        // The setters keep the process-wide copies.
        prefs.setMaxBounces(prefs_.maxBounces);
        prefs.setMaxShadowBounces(prefs_.maxShadowBounces);
        prefs.setShaderTextureWidth(prefs_.shaderTextureWidth);
        prefs.setShaderTextureHeight(prefs_.shaderTextureHeight);
        glslSettings() = glsl_;
        RenderShadows = renderShadows_;
        RayTraceShadows = rayTraceShadows_;
        ShadowsHaveTransparency = shadowsHaveTransparency_;
        NumShadowRays = numShadowRays_;
        ReflectivityBlendingStyle = reflectivityBlendingStyle_;
        gAsciiSaveMode = asciiSaveMode_;
        gRealtimeSliders = realtimeSliders_;
        if (LumiTrackManager* tracks = manager_.trackManager())
            tracks->setSimulationOn(simulationOn_);
        if (LumiTextManager* texts = manager_.textManager()) {
            texts->setDialogPosition(textDialog_[0], textDialog_[1]);
            texts->setDialogSize(textDialog_[2], textDialog_[3]);
            texts->setLastFontUsed(lastFontUsed_.c_str());
        }
    }
    // The read scenes wait while the kept ones are closed (panels, swatch bins, undo history),
    // then come in with the render settings the read gave them.
    void close() {
        for (const std::unique_ptr<KeptProjectRecords>& records : records_)
            records->beforeClose();
        LumiSceneManager::Scenes read = manager_.takeScenes();
        const RenderSettings readSettings = manager_.sceneRenderer().settings();
        manager_.putScenes(std::move(scenes_));
        // The kept render settings name the kept background map, whose name goes with its scene.
        render_.view.backgroundMedia = NameHandle();
        closeProject(manager_, false);
        manager_.putScenes(std::move(read));
        manager_.sceneRenderer().settings() = readSettings;
        for (const std::unique_ptr<KeptProjectRecords>& records : records_)
            records->afterClose();
    }

  private:
    LumiSceneManager& manager_;
    LumiSceneManager::Scenes scenes_;
    LumiProjectSettings settings_;
    RenderSettings render_;
    ProjectPrefs prefs_;
    GLSLSettings glsl_;
    bool renderShadows_;
    bool rayTraceShadows_;
    bool shadowsHaveTransparency_;
    int numShadowRays_;
    int reflectivityBlendingStyle_;
    bool asciiSaveMode_;
    bool realtimeSliders_;
    bool simulationOn_ = true;
    int textDialog_[4] = {0, 0, 0, 0};
    std::string lastFontUsed_;
    std::vector<std::unique_ptr<KeptProjectRecords>> records_;
};

// The profiles of the scene that are marked now.
std::vector<SceneMember*> markedProfiles(SceneX& scene) {
    std::vector<SceneMember*> marked;
    DynArray<SceneMember*>& profiles = scene.memberList(SceneX::kProfileList);
    for (int i = 0; i < profiles.count(); ++i)
        if (profiles[i]->isMarked() != 0) marked.push_back(profiles[i]);
    return marked;
}

// What a save writes of the scene. The swatch bins bring their materials and object styles,
// with the bevels those name, into every project they open; their hold keeps them in the scene
// but is no use of the project's, so they are written only where the project uses them.
void markProjectForWrite(SceneX& scene, bool prefs) {
    SwatchLibraryService* swatches = swatchLibraryService();
    const std::vector<SceneMember*> binOnly = swatches != nullptr && !prefs
                                                  ? swatches->membersOnlyInBins(&scene)
                                                  : std::vector<SceneMember*>();
    std::vector<int> holds;
    for (SceneMember* member : binOnly) {
        holds.push_back(member->alwaysMark());
        member->setAlwaysMark(0);
    }
    // A save keeps every profile of the scene but those only the bins' members name.
    std::vector<SceneMember*> binProfiles;
    if (!binOnly.empty()) {
        scene.clearMarks();
        for (SceneMember* member : binOnly)
            member->markWithDependencies();
        binProfiles = markedProfiles(scene);
        scene.clearMarks();
        scene.markInternalMembers();
        scene.markAll(scene.memberList(SceneX::kObjectList));
        scene.markAll(scene.memberList(SceneX::kAnimTrackList));
        const std::vector<SceneMember*> used = markedProfiles(scene);
        const std::unordered_set<SceneMember*> kept(used.begin(), used.end());
        std::erase_if(binProfiles,
                      [&kept](SceneMember* profile) { return kept.contains(profile); });
    }
    scene.markForWrite(prefs ? 0 : 1, true);
    for (SceneMember* profile : binProfiles)
        profile->setMarked(0);
    for (size_t i = 0; i < binOnly.size(); ++i)
        binOnly[i]->setAlwaysMark(holds[i]);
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
    return readProjectFile(manager, path, freshScenes ? ReadInto::closed : ReadInto::kept,
                           noNewSwatchReport, repairMaps, nullptr);
}

int loadPrefsFile(LumiSceneManager& manager, const char* path, bool* keptDamaged) {
    if (keptDamaged != nullptr) *keptDamaged = false;
    GatheredNotices notices(path);
    notices.tellLines();
    bool nothingRead = false;
    int result = 0;
    {
        AFileIO io(&manager, false);
        if (io.openRead(path) != 0) return -1;
        if (manager.scene() == nullptr) manager.setScene(new SceneX());
        result = readManagerCommands(manager, io, true, nothingRead);
    }
    if (nothingRead) notices.add("It holds no settings.");
    if (notices.empty()) return result;
    // The damaged file is kept beside the one the next save writes.
    const std::string kept = std::string(path) + kDamagedSuffix;
    std::string ending = "Settings it did not give start from their defaults.";
    const bool copied = copyFile(path, kept.c_str());
    if (copied) ending += " The damaged file is kept as\r" + kept;
    notices.tell(ending);
    if (keptDamaged != nullptr) *keptDamaged = copied;
    // Told and read on: the program goes on with what the file gave and the defaults.
    return 0;
}

int writeProjectFile(LumiSceneManager& manager, const char* path, bool keepHistory) {
    SceneX* scene = manager.scene();
    std::string why;
    const int result = writeManagerFile(manager, path, why, [&manager, scene] {
        captureWindowRects(manager);
        if (scene != nullptr) {
            scene->purgeUnused(1, true);
            markProjectForWrite(*scene, manager.writingPrefs);
        }
    });
    if (result != 0) {
        // The history stays: it is what tells the close question that the scene is not saved.
        showUnableToWrite(path, why);
        return -1;
    }
    if (!keepHistory && scene != nullptr) clearUndoHistory(scene);
    if (!keepHistory && !manager.writingPrefs) {
        const std::string name = fileNameOf(path);
        if (name != kStartupProject && name != prefsItemName()) {
            projectPrefs().addRecentScene(path);
            savePrefs(manager);
        }
    }
    return 0;
}

int writePrefsFile(LumiSceneManager& manager, const char* path) {
    SceneX* scene = manager.scene();
    const bool ascii = gAsciiSaveMode;
    manager.writingPrefs = true;
    if (scene != nullptr) scene->setMarksAndSaved(0);
    gAsciiSaveMode = false;
    // The project's history stays: the preferences saved (a favourite font, the recent list
    // cleared) are no save of the scene, and the close question must still ask.
    std::string why;
    const int result = writeManagerFile(manager, path, why, [] {});
    gAsciiSaveMode = ascii;
    manager.writingPrefs = false;
    if (scene != nullptr) scene->setMarksAndSaved(1);
    return result;
}

void savePrefs(LumiSceneManager& manager) {
    const std::string path = prefsFilePath();
    captureWindowRects(manager);
    if (writePrefsFile(manager, path.c_str()) != 0) {
        std::string text = "\rUnable to open '" + prefsItemName() +
                           "' file for writing.\r\rSettings may not be saved properly.";
        alertMessage(text.c_str());
    }
    // The bevels the user drew are kept with the preferences; their writer tells of a failure.
    userBevelLibraries().writeUserBevelSettings();
}

int saveProjectAs(LumiSceneManager& manager, const std::string& chosenPath, bool keepHistory) {
    SceneX* scene = manager.scene();
    const std::string path = projectSaveName(chosenPath);
    if (scene == nullptr) return writeProjectFile(manager, path.c_str(), keepHistory);
    scene->purgeUnused(1, true);
    // The scene takes the name of the file it is saved in, as opening that file would give it:
    // the next save writes what the file read again would. A failed save keeps the old name.
    const std::string before = scene->name();
    nameSceneAfterFile(*scene, path);
    const int result = writeProjectFile(manager, path.c_str(), keepHistory);
    if (result != 0) scene->setName(before.c_str());
    return result;
}

void closeProject(LumiSceneManager& manager, bool clearImageCache) {
    if (clearImageCache && manager.imageCache() != nullptr) manager.imageCache()->clearAll();
    SceneX* scene = manager.scene();
    if (scene == nullptr) return;
    clearUndoHistory(scene);
    // The object manager works on the program's scene only.
    SceneObjectCommands* objects = sceneManager() == &manager ? sceneObjectCommands() : nullptr;
    if (objects != nullptr)
        objects->deselectAll();
    else
        scene->clearSelection(false);
    RenderView& view = manager.sceneRenderer().settings().view;
    view.useBackgroundMedia = 0;
    if (SceneMember* map = manager.backgroundImageMap()) map->setAlwaysMark(0);
    view.backgroundMedia = NameHandle();
    releaseProjectViews(manager);
    if (CameraViewService* views = cameraViewService()) views->resetCurrentView();
    if (objects != nullptr) {
        objects->deselectAll();
        deleteSelectionOwners(manager, *objects);
        objects->rebuildSelectionList();
    }
    runProjectPanel(kObjectListPanel, PanelStep::clearContents, 0);
    runProjectPanel(kObjectDrawingPanel, PanelStep::clearContents, 0);
    runProjectPanel(kTimelinePanel, PanelStep::reset, 0);
    if (undoRefreshHooks().hasTrackManager()) undoRefreshHooks().refreshKeepingSelection(1);
    manager.deleteScenes();
    manager.animatedCameraStateValid = false;
}

int newProject(LumiSceneManager& manager, const char* path, bool clearImageCache, bool skipDefaults,
               bool* opened, bool refreshViews, bool keepWorkspace) {
    if (opened != nullptr) *opened = false;
    // A project to open is read before the current one closes: set aside meanwhile, the current
    // project stays as it was when the reader refuses the file past its read budget.
    std::unique_ptr<SetAsideProject> aside;
    if (path != nullptr && manager.scene() != nullptr)
        aside = std::make_unique<SetAsideProject>(manager);
    ProjectWindows* windows = projectWindows();
    manager.renderFilePath.clear();
    manager.motionPathQuestionAsked = false;
    manager.resetFileVersion();
    if (aside == nullptr) {
        closeProject(manager, clearImageCache);
    } else if (clearImageCache && manager.imageCache() != nullptr) {
        // Emptied before the read, as a close would, so that the new project's pictures are
        // loaded once; the owners are told, and a project kept loads its own again when drawn.
        manager.imageCache()->clearAll();
    }
    projectPrefs().recentProjects.clear();
    projectPrefs().favouriteFonts.clear();
    if (windows != nullptr) windows->clearWorkspaces();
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
        bool prefsDamaged = false;
        if (canOpen(prefs.c_str())) {
            if (path == nullptr) {
                closeProject(manager, clearImageCache);
                manager.setScene(buildDefaultScene("Untitled", true));
                manager.setLightBinScene(new SceneX(kLightBinSceneName));
            }
            status = loadPrefsFile(manager, prefs.c_str(), &prefsDamaged);
            if (status == -3) status = 0;
            if (path == nullptr && manager.trackManager() != nullptr)
                manager.trackManager()->updateAnimation(0.0, false, 0, true);
            if (windows != nullptr) {
                for (int kind = 0; kind < 3; ++kind)
                    windows->loadWorkspaces(kind);
            }
        } else {
            status = -1;
        }
        manager.loadingPrefs = false;
        if (manager.scene() != nullptr) manager.scene()->setName("Untitled");
        // A damaged file, once kept, is written again at once with the settings now in force,
        // so that the next read (the start-up dialog's choice, the next start) is a sound one.
        if (startupLoaded || prefsDamaged) savePrefs(manager);
    }
    bool failed = false;
    if (path != nullptr) {
        std::string why;
        std::string refusal;
        if (!canOpen(path, &why)) {
            std::string text = "\rUnable to open:\r";
            text += path;
            if (!why.empty()) text += "\r\r" + why;
            alertMessage(text.c_str());
            failed = true;
        } else {
            // The startup project's scenes were never shown: a project set aside keeps the
            // panels and the swatch bins until the new one is read.
            const int result = readProjectFile(
                manager, path, aside != nullptr ? ReadInto::dropped : ReadInto::closed, false, true,
                &refusal);
            failed = result != 0 && result != -3;
            if (refusal.empty()) {
                if (!failed && manager.scene() != nullptr)
                    nameSceneAfterFile(*manager.scene(), path);
                projectPrefs().addRecentScene(path);
            }
        }
        if (!refusal.empty()) {
            std::string text = "\rUnable to open:\r";
            text += path;
            text += "\r\r" + refusal;
            // Back before the notice: the panels draw while it shows.
            if (aside != nullptr) {
                aside->putBack();
                alertMessage((text + " The current project stays open.").c_str());
                return kProjectKept;
            }
            alertMessage(text.c_str());
        }
        if (aside != nullptr) {
            aside->close();
            if (!failed) {
                if (SwatchLibraryService* swatches = swatchLibraryService())
                    swatches->reportNewSwatches();
            }
        }
        if (failed) status = -1;
    }
    bool usable = path != nullptr && !failed;
    if (manager.scene() == nullptr || manager.scene()->findCamera(kMainCameraName) == nullptr ||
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
    warnOlderProject(manager, path == nullptr, refreshViews, keepWorkspace);
    const std::string name = manager.scene() != nullptr ? manager.scene()->name() : "";
    if (windows != nullptr) windows->renameDocumentWindows("", name);
    if (path == nullptr) {
        if (CameraViewService* views = cameraViewService()) views->setCameraView(5);
    }
    // Characters laid out for the project before are no longer this one's.
    if (LumiTextManager* texts = manager.textManager())
        texts->invalidateTextBlocks(manager.scene());
    if (windows != nullptr && !keepWorkspace) windows->refreshPanelViews();
    if (windows != nullptr && path != nullptr && windows->hasDocumentWindow())
        windows->fitFrameWindow();
    return status;
}

void warnOlderProject(LumiSceneManager& manager, bool newFile, bool refreshViews,
                      bool keepWorkspace) {
    SceneX* scene = manager.scene();
    if (scene == nullptr) return;
    setUndoDepth(scene, projectPrefs().numberUndos);
    if (newFile) {
        manager.textVariableFile.clear();
        manager.textVariableBatchNumber = 1;
        manager.textVariableRows.clear();
    }
    if (SceneMember* map = manager.backgroundImageMap()) map->setAlwaysMark(1);
    ProjectWindows* windows = projectWindows();
    if (windows != nullptr) {
        if (manager.windowRectLoaded) {
            windows->moveMainWindow(
                WindowRect{manager.outerWindowRect[0], manager.outerWindowRect[1],
                           manager.outerWindowRect[2], manager.outerWindowRect[3]});
        }
        if (windows->hasDocumentWindow() && manager.innerWindowMaximized == 1)
            windows->showDocumentWindowMaximized();
    }
    // Textures and frame buffers made for the project before are not this one's.
    manager.sceneRenderer().releaseMultiPassRenderer();
    releaseGLResources();
    LumiTrackManager* tracks = manager.trackManager();
    // Every project is organised in sets from its first set-up on.
    if (tracks != nullptr) {
        tracks->setSetMode(true);
        tracks->setModePostLoad();
    }
    // The object manager works on the program's scene only.
    SceneObjectCommands* objects = sceneManager() == &manager ? sceneObjectCommands() : nullptr;
    if (objects != nullptr) objects->linkTextBlocks(false);
    if (undoRefreshHooks().hasTrackManager()) undoRefreshHooks().refreshKeepingSelection(0);
    if (refreshViews) {
        if (CameraViewService* views = cameraViewService()) views->restoreCurrentView();
    }
    if (objects != nullptr) objects->resetSelectionCache();
    if (refreshViews && windows != nullptr) {
        if (!keepWorkspace) windows->restoreCurrentLayout();
        windows->resetPanels(newFile);
    }
    if (tracks != nullptr) tracks->rebuildTimeline();
    int major = 0, minor = 0, patch = 0;
    programVersion(major, minor, patch);
    // The conversion an older file needs is the timeline's: without a track manager there is
    // nothing converted to warn about.
    const bool warn = tracks != nullptr && manager.fileVersion.major < major;
    if (warn) tracks->rebuildAllTrackCaches(nullptr);
    if (windows != nullptr && windows->hasDocumentWindow()) windows->focusDocumentWindow();
    if (refreshViews) {
        for (int number : kRefreshedPanels)
            runProjectPanel(number, PanelStep::update, 0);
    }
    if (warn) {
        alertMessage(
            "This project was created with an older version of the software. Conversion may "
            "cause slight changes in position.");
    }
}

bool openProjectDialog(LumiSceneManager& manager) {
    manager.offscreenChecked = false;
    ProjectWindows* windows = projectWindows();
    std::string path;
    // Projects of both kinds, Stridemaker projects, our projects, all files; kind 4.
    if (windows == nullptr ||
        !windows->chooseFileToOpen("Select Stridemaker Scene file", {22, 20, 19, 34}, 4, path))
        return false;
    if (manager.scene() != nullptr) savePrefs(manager);
    // A project that could not be read leaves the default project: that is no success.
    bool opened = false;
    return newProject(manager, path.c_str(), true, false, &opened) == 0 && opened;
}

void showPreferencesDialog() {
    if (ProjectWindows* windows = projectWindows()) {
        ProjectPrefs edited = projectPrefs();
        if (windows->editPreferences(370, 713, edited)) applyPreferences(edited);
    }
    runProjectPanel(kPreviewPanel, PanelStep::update, 1);
}

void checkOffscreenWindows(LumiSceneManager& manager) {
    ProjectWindows* windows = projectWindows();
    if (windows == nullptr) return;
    int screenWidth = 0;
    int screenHeight = 0;
    if (!windows->screenSize(screenWidth, screenHeight)) return;
    const bool hasDocument = windows->hasDocumentWindow();
    bool offscreen = false;
    ProjectPrefs& prefs = projectPrefs();
    if (!manager.offscreenChecked && prefs.alertUsersOfOffscreenWindows != 0 && hasDocument) {
        manager.offscreenChecked = true;
        WindowRect rect;
        if (windows->documentWindowRect(rect)) {
            const int right = rect.x + rect.width;
            const int bottom = rect.y + rect.height;
            offscreen = rect.x >= -9999 && rect.x <= 9999 &&
                        (rect.x > screenWidth - 25 || right < 25 || rect.y > screenHeight - 25 ||
                         rect.y < -20 || bottom < 25);
        }
    }
    // Control alone resets the windows without asking.
    const HeldKeys keys = heldKeysSource().heldKeys();
    const bool skipQuestion = keys.control && !keys.shift && !keys.alt;
    if (!hasDocument || !(offscreen || skipQuestion)) return;
    if (!skipQuestion) {
        const int answer = windows->askQuestion(
            "Offscreen Windows",
            "\rOne or more windows may be offscreen.\r\rWould you like to Continue, Reset the "
            "Window Sizes, or Stop Showing This Alert?",
            "Continue", "Reset", "Stop Asking");
        if (answer == 3) {
            prefs.alertUsersOfOffscreenWindows = 0;
            alertMessage(
                "\rYou can always reset the windows by holding down the Control key while a "
                "project is loading.");
        }
        if (answer != 2) return;
    }
    manager.windowRectLoaded = true;
    manager.outerWindowRect[0] = 20;
    manager.outerWindowRect[1] = 20;
    if (screenWidth - 40 > -10000) manager.outerWindowRect[2] = screenWidth - 40;
    if (screenHeight - 40 > -10000) manager.outerWindowRect[3] = screenHeight - 40;
    windows->placeDocumentWindow(WindowRect{10, 50, 950, 560});
    if (LumiTextManager* texts = manager.textManager()) {
        texts->setDialogPosition(50, 100);
        texts->setDialogSize(960, 500);
    }
    manager.fragDialogPos[0] = 50;
    manager.fragDialogPos[1] = 100;
}
