/*
 * Reads and writes the manager's lines of project and preferences files, and owns the main scene,
 * the light bin scene and the renderer. Reading runs through a keyword table:
 * registerManagerCommands ties a keyword to a small reader function, which stores into the
 * manager, the render settings, the preferences or a process-wide copy. writeCommands prints the
 * lines back, and writingPrefs chooses between the two kinds of file. Replacing or deleting a
 * scene first drops what points into it (swatch records, undo history, the background handle), and
 * fixUpProjectScene adds the members a loaded project may lack.
 */
#include "project/lumi_scene_manager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/alert_message.h"
#include "core/command_io.h"
#include "core/folders.h"
#include "core/global_settings.h"
#include "core/invariant_check.h"
#include "materials/images/image_file.h"
#include "materials/images/image_map.h"
#include "materials/material_settings.h"
#include "materials/material_x.h"
#include "project/held_keys_source.h"
#include "project/project_blocks.h"
#include "project/project_prefs.h"
#include "project/swatch_library_service.h"
#include "project/text_substitution.h"
#include "render/gl/glsl_program.h"
#include "render/gl/render_settings.h"
#include "render/gl/view_offline_state.h"
#include "render/images/image_cache.h"
#include "render/images/image_services_install.h"
#include "render/output/scene_renderer.h"
#include "scene/camera.h"
#include "scene/image_map_interface.h"
#include "scene/member_class_registry.h"
#include "scene/object.h"
#include "scene/scene_loader.h"
#include "scene/scene_utils.h"
#include "scene/scene_x.h"
#include "scene/standard_view.h"
#include "scene/undo_checkpoints.h"
#include "text/text_attr.h"
#include "text/text_manager.h"
#include "timeline/timeline_services.h"
#include "timeline/track_manager.h"

namespace lumi_scene_manager_detail {

// Not owned: whoever sets it must set it back to null or to another manager before the one it
// names is destroyed.
LumiSceneManager* gManager = nullptr;

// The cast is unchecked, so a reader may be registered for LumiSceneManager objects alone.
LumiSceneManager* self(CommandEnabler* object) {
    return static_cast<LumiSceneManager*>(object);
}

RenderSettings& settingsOf(CommandEnabler* object) {
    return self(object)->sceneRenderer().settings();
}

struct NamedValue {
    const char* name;
    int value;
};

// The value 2 has no name here: a mode of 2 would be written as the fallback "CAMERA" and come
// back as 0.
constexpr NamedValue kViewerModes[] = {{"CAMERA", 0}, {"OBJECT", 1}, {"LIGHT", 3}};
// The value 7 is likewise missing, so a tool of 7 would be written as "TUMBLE" and read back as 4.
constexpr NamedValue kViewerTools[] = {{"TUMBLE", 4}, {"ROLL", 5},     {"TRACK", 6},  {"DOLLY", 8},
                                       {"ZOOM", 9},   {"ZOOMOUT", 10}, {"SCALE", 11}, {"PICK", 12}};
constexpr NamedValue kBlendStyles[] = {
    {"Normal", 1}, {"Screen", 2},     {"Multiply", 3},   {"Overlay", 4},    {"SoftLight", 5},
    {"Add", 6},    {"MagicGlue1", 7}, {"MagicGlue2", 8}, {"MagicGlue3", 9},
};

template <size_t N>
const char* nameOf(const NamedValue (&table)[N], int value, const char* fallback) {
    // A linear search is enough for tables this short. The fallback keeps the writer from printing
    // a null name for a value outside the table.
    for (const NamedValue& row : table)
        if (row.value == value) return row.name;
    return fallback;
}

template <size_t N>
bool valueOf(const NamedValue (&table)[N], const char* name, int& value) {
    // The match is exact, case included. On a miss value keeps what it held, so a reader may pass
    // a live setting directly and a misspelt name leaves it unchanged.
    for (const NamedValue& row : table) {
        if (std::strcmp(row.name, name) == 0) {
            value = row.value;
            return true;
        }
    }
    return false;
}

// The eight internal cameras the fix-up creates: lens preset and standard view. "|CamLeft" and
// "|CamRight" share view 1, as a new scene places them (saved projects rely on the two agreeing).
struct InternalCamera {
    const char* name;
    int lensPreset;
    int view;
};
constexpr InternalCamera kInternalCameras[] = {
    {"|CamAlt1", 3, 4}, {"|CamAlt2", 3, 6},  {"|CamFront", 0, 0}, {"|CamBack", 0, 8},
    {"|CamLeft", 0, 1}, {"|CamRight", 0, 1}, {"|CamTop", 0, 3},   {"|CamBottom", 0, 9},
};

// --- readers ---

int readInt(CommandIO* io, int& value) {
    // Zero means that value now holds the number. The readers below test for that before they
    // store, so an unreadable line leaves the setting as it was.
    return io->readOnOff(&value);
}

// A switch or number of the preferences: unchanged when no number can be read.
template <int ProjectPrefs::*Field>
int readPref(CommandIO* io, CommandEnabler*) {
    // The field is a template argument, which makes each instance an ordinary function that the
    // command table can hold. It returns 0 even when nothing was stored, so a bad preference line
    // does not count as a failure.
    int v = 0;
    if (readInt(io, v) == 0) projectPrefs().*Field = v;
    return 0;
}

template <int ProjectPrefs::*Field>
int readPrefSwitch(CommandIO* io, CommandEnabler*) {
    int v = 0;
    // Brought to 0 or 1 before it is stored: a 5 in the file becomes 1, and is written back as 1.
    if (readInt(io, v) == 0) projectPrefs().*Field = v != 0 ? 1 : 0;
    return 0;
}

// Reads n numbers past and drops them. The result of readDouble is ignored, so a line with too few
// numbers still counts as read.
int discardNumbers(CommandIO* io, int n) {
    for (int i = 0; i < n; ++i) {
        double ignored = 0.0;
        io->readDouble(&ignored);
    }
    return 0;
}

// Serves keywords that are accepted but whose value is not kept. They stay registered so that a
// file holding them can still be read.
int readDiscardOne(CommandIO* io, CommandEnabler*) {
    return discardNumbers(io, 1);
}
int readDiscardTwo(CommandIO* io, CommandEnabler*) {
    return discardNumbers(io, 2);
}

// Render settings, and the process-wide copies some of them keep.
int readRenderKey(CommandIO* io, CommandEnabler* object) {
    RenderSettings& s = settingsOf(object);
    // One function serves the whole list of render keywords, so it has to ask which one it was
    // called for. The text is copied before the value is read, and the comparisons below use the
    // copy.
    const std::string keyword = io->currentKeyword();
    if (readRenderSetting(s, keyword.c_str(), io) < 0) return -1;
    // The copies are taken from the view after readRenderSetting has stored the value, so they
    // hold what the renderer will use, not the raw text of the file.
    const RenderView& v = s.view;
    if (keyword == "RenderShadows") RenderShadows = v.renderShadows != 0;
    if (keyword == "ShadowsHaveTransparency") ShadowsHaveTransparency = v.shadowsHaveTransparency;
    if (keyword == "RayTraceShadows") RayTraceShadows = v.rayTraceShadows != 0;
    if (keyword == "NumShadowRays") NumShadowRays = v.numShadowRays;
    if (keyword == "ShadowQuality") projectPrefs().shadowQuality = v.shadowMapSize;
    if (keyword == "GroundPlane") {
        projectPrefs().groundPlane = v.showFloor != 0 ? 1 : 0;
        // The preference is a whole number: a floor height of 2.7 stays 2.7 in the view and
        // becomes 2 here.
        projectPrefs().groundPlaneValue = static_cast<int>(v.floorHeight);
    }
    return 0;
}

int readViewerMode(CommandIO* io, CommandEnabler* object) {
    char text[256];
    if (io->readToken(text, sizeof text) != 0) return -1;
    // An unknown mode name is a failure, unlike an unreadable number in the preference readers;
    // viewerMode keeps its former value.
    return valueOf(kViewerModes, text, self(object)->viewerMode) ? 0 : -1;
}

int readViewerTool(CommandIO* io, CommandEnabler* object) {
    char text[256];
    if (io->readToken(text, sizeof text) != 0) return -1;
    return valueOf(kViewerTools, text, self(object)->viewerTool) ? 0 : -1;
}

int readObjectAxisMode(CommandIO* io, CommandEnabler* object) {
    int v = 0;
    if (readInt(io, v) == 0) self(object)->objectAxisMode = v != 0;
    return 0;
}

int readVersionKey(CommandIO* io, CommandEnabler* object) {
    char text[256];
    if (io->readToken(text, sizeof text) == 0) self(object)->readVersion(text);
    return 0;
}

// A number of the preferences that keeps a program-wide copy: set through its setter.
template <void (ProjectPrefs::*Setter)(int)>
int readPrefWithCopy(CommandIO* io, CommandEnabler*) {
    // Going through the setter matters: storing into the field alone would leave the program-wide
    // copy behind.
    int v = 0;
    if (readInt(io, v) == 0) (projectPrefs().*Setter)(v);
    return 0;
}

// A number the setter holds to its range (a hand-edited file): a value changed so is told.
template <void (ProjectPrefs::*Setter)(int), int ProjectPrefs::*Field>
int readHeldPref(CommandIO* io, CommandEnabler*) {
    int v = 0;
    if (readInt(io, v) != 0) return 0;
    (projectPrefs().*Setter)(v);
    // Compared after the setter has run: if the field differs from the number read, the setter
    // moved it into range. The warning gets the number from the file, not the corrected one.
    if (projectPrefs().*Field != v) io->warnBroughtIntoRange(v);
    return 0;
}

int readBlendingStyle(CommandIO* io, CommandEnabler*) {
    char text[255];
    if (io->readToken(text, sizeof text) != 0) return 0;
    int v = 1;
    // An unknown style name falls back to 1, "Normal", while a line without a token leaves the
    // current style alone.
    if (!valueOf(kBlendStyles, text, v)) v = 1;
    ReflectivityBlendingStyle = v;
    return 0;
}

int readHardShadingAngle(CommandIO* io, CommandEnabler*) {
    double v = 0.0;
    if (io->readDouble(&v) != 0) return 0;
    // Both are needed: writeCommands prints the preference, and the call passes the angle on as
    // the default outside the preferences.
    projectPrefs().hardShadingAngle = v;
    setHardShadingAngleDefault(v);
    return 0;
}

int readBackgroundMedia(CommandIO* io, CommandEnabler* object) {
    char text[256];
    // The name is read to get past it and then dropped, since the map is looked up under a fixed
    // name. writeCommands prints this line ahead of the scene block, so the map may not exist yet;
    // readBegin links again once the scene is loaded.
    io->readToken(text, sizeof text);
    self(object)->linkBackgroundMedia();
    return 0;
}

int readDefaultGroup(CommandIO* io, CommandEnabler*) {
    int v = 0;
    if (readInt(io, v) == 0) projectPrefs().defaultGroup = v;
    return 0;
}

int readDuplicationOffset(CommandIO* io, CommandEnabler*) {
    double v[3];
    // Taken as a whole: if readVector3 fails, none of the three components changes.
    if (io->readVector3(v) == 0) projectPrefs().duplicationOffset = {v[0], v[1], v[2]};
    return 0;
}

int readNumberUndos(CommandIO* io, CommandEnabler* object) {
    int v = 0;
    if (readInt(io, v) != 0) return 0;
    // A depth past the range (a hand-edited file) would keep a snapshot of the scene per level:
    // it is held to the range, and the reader tells so.
    const int levels = std::clamp(v, ProjectPrefs::kMinUndos, ProjectPrefs::kMaxUndos);
    if (levels != v) io->warnBroughtIntoRange(v);
    projectPrefs().numberUndos = levels;
    // Without a scene the preference alone is set. The scene is that of the manager being read
    // into, which need not be the one sceneManager() returns.
    if (SceneX* scene = self(object)->scene()) setUndoDepth(scene, levels);
    return 0;
}

int readGLSLShadowOffset(CommandIO* io, CommandEnabler*) {
    double v = 0.0;
    if (io->readDouble(&v) == 0) glslSettings().shadowOffset = static_cast<float>(v);
    return 0;
}

template <bool GLSLSettings::*Field>
int readGLSLSwitch(CommandIO* io, CommandEnabler*) {
    int v = 0;
    if (readInt(io, v) == 0) glslSettings().*Field = v != 0;
    return 0;
}

int readSaveMode(CommandIO* io, CommandEnabler*) {
    int v = 0;
    if (readInt(io, v) != 0) return 0;
    projectPrefs().saveMode = v;
    // The preference keeps the number as read, while the process-wide flag knows just zero and
    // non-zero.
    gAsciiSaveMode = v != 0;
    return 0;
}

int readRealtimeSliders(CommandIO* io, CommandEnabler*) {
    int v = 0;
    if (readInt(io, v) != 0) return 0;
    projectPrefs().realtimeSliders = v != 0 ? 1 : 0;
    gRealtimeSliders = v != 0;
    return 0;
}

int readSimulationOn(CommandIO* io, CommandEnabler* object) {
    int v = 0;
    if (readInt(io, v) != 0) return 0;
    // The state lives in the track manager, so without one the number is read and lost.
    if (LumiTrackManager* tracks = self(object)->trackManager()) tracks->setSimulationOn(v != 0);
    return 0;
}

int readAnimationWindowIsAdvanced(CommandIO* io, CommandEnabler* object) {
    int v = 0;
    if (readInt(io, v) == 0) self(object)->animationWindowIsAdvanced = v != 0;
    return 0;
}

int readMultiThreaded(CommandIO* io, CommandEnabler* object) {
    int v = 0;
    if (readInt(io, v) == 0) self(object)->multiThreadedRendering = v != 0;
    return 0;
}

int readBatchNumber(CommandIO* io, CommandEnabler* object) {
    int v = 0;
    if (readInt(io, v) == 0) self(object)->textVariableBatchNumber = v;
    return 0;
}

int readTextVariableFile(CommandIO* io, CommandEnabler* object) {
    std::string text;
    if (io->readTokenText(text) != 0) return 0;
    self(object)->textVariableFile = text;
    // The rows belong to the file named before, so they go. The TextVariableFileBatch lines that
    // follow then fill the list again, which is why the name must stand ahead of the rows in a
    // file.
    self(object)->textVariableRows.clear();
    return 0;
}

int readTextVariableBatch(CommandIO* io, CommandEnabler* object) {
    // The whole row, however long: a row cut short would change the text it renders.
    std::string text;
    if (io->readTokenText(text) != 0) return 0;
    // This fails the line before a row is added, so the list holds no row from a failed line.
    if (io->countRecords() != 0) return -1;
    TextRow row;
    // Undoes joinTabbedRow, which writeCommands uses. Rows are appended in file order, so a row
    // keeps its index over a save and a load.
    if (splitTabbedLine(text, row)) self(object)->textVariableRows.push_back(std::move(row));
    return 0;
}

// Window positions and sizes: each number taken when above -10000.
int readWindowPair(CommandIO* io, CommandEnabler* object, int first) {
    // The rectangle holds the position in elements 0 and 1 and the size in 2 and 3, so first must
    // be 0 or 2.
    LumiSceneManager* m = self(object);
    double v[2] = {0.0, 0.0};
    if (io->readVector2(v) == 0) {
        // The two numbers are judged apart: "-12000 50" leaves the first element as it was and
        // sets the second to 50.
        for (int i = 0; i < 2; ++i)
            if (v[i] > -10000.0) m->outerWindowRect[first + i] = static_cast<int>(v[i]);
    }
    m->windowRectLoaded = true;
    return 0;
}

int readOuterWindowPos(CommandIO* io, CommandEnabler* object) {
    return readWindowPair(io, object, 0);
}
int readOuterWindowSize(CommandIO* io, CommandEnabler* object) {
    return readWindowPair(io, object, 2);
}

int readInnerWindowState(CommandIO* io, CommandEnabler* object) {
    char text[255];
    io->readToken(text, sizeof text);
    // The keyword's presence is the message: writeCommands prints the line for a maximized window
    // alone, so the word after it is not compared.
    self(object)->innerWindowMaximized = 1;
    return 0;
}

int readFragDialogPos(CommandIO* io, CommandEnabler* object) {
    double v[2] = {0.0, 0.0};
    if (io->readVector2(v) == 0) {
        self(object)->fragDialogPos[0] = static_cast<int>(v[0]);
        self(object)->fragDialogPos[1] = static_cast<int>(v[1]);
    }
    return 0;
}

// The text dialog's placement goes to the text manager; without one the numbers are read past.
int readTextDialogPair(CommandIO* io, CommandEnabler* object, bool size) {
    double v[2] = {0.0, 0.0};
    // The numbers are read before the manager is looked for, because they have to be consumed
    // either way.
    if (io->readVector2(v) != 0) return 0;
    LumiTextManager* texts = self(object)->textManager();
    if (texts == nullptr) return 0;
    const int a = static_cast<int>(v[0]);
    const int b = static_cast<int>(v[1]);
    if (size)
        texts->setDialogSize(a, b);
    else
        texts->setDialogPosition(a, b);
    return 0;
}
int readTextDialogPos(CommandIO* io, CommandEnabler* object) {
    return readTextDialogPair(io, object, false);
}
int readTextDialogSize(CommandIO* io, CommandEnabler* object) {
    return readTextDialogPair(io, object, true);
}
int readTextDialogLastFont(CommandIO* io, CommandEnabler* object) {
    // The whole name: a cut one would name another font or none.
    std::string text;
    if (io->readTokenText(text) != 0) return 0;
    if (LumiTextManager* texts = self(object)->textManager()) texts->setLastFontUsed(text.c_str());
    return 0;
}

int readRecentProject(CommandIO* io, CommandEnabler*) {
    std::string text;
    if (io->readTokenText(text) != 0) return -1;
    // Lines arrive in the order in which writeCommands printed the list, first entry first.
    projectPrefs().appendRecentScene(text);
    return 0;
}

int readHighQualityTextures(CommandIO* io, CommandEnabler* object) {
    readRenderKey(io, object);
    projectPrefs().highQualityGLTextures = 1;
    return 0;
}

int readHideGLRenderWindows(CommandIO* io, CommandEnabler*) {
    discardNumbers(io, 1);
    projectPrefs().hideGLRenderWindows = 1;
    return 0;
}

int readBegin(CommandIO* io, CommandEnabler* object) {
    LumiSceneManager* m = self(object);
    char name[256];
    // A scene must already be in place, since a block is read into it; without one even a valid
    // class name fails.
    if (io->readToken(name, sizeof name) != 0 || m->scene() == nullptr) return -1;
    if (std::strcmp(name, "SceneX") == 0) {
        // A second scene block of a project (after the cameras were read) holds the light bin.
        SceneX* target = m->scene();
        // The first scene block of a project finds no cameras and goes to the main scene; a later
        // one finds them and goes to the light bin. The preferences have a scene block too and may
        // be read while the main scene has cameras, so loadingPrefs keeps that block in the main
        // scene.
        if (!m->loadingPrefs && m->scene()->cameraCount() > 0 && m->lightBinScene() != nullptr)
            target = m->lightBinScene();
        // A scene block that fails fails the file: reading on would lose what it held.
        if (loadScene(io, target) == nullptr) return -1;
        // The background map may have come with this block, so the renderer's handle is made now;
        // an earlier BackgroundMedia line could not find it.
        m->linkBackgroundMedia();
    } else if (isProjectRecordClass(name)) {
        // The reader gets the manager as well as the stream, and its result is passed on
        // unchanged, so a record block that fails is reported as such.
        return readProjectRecordBlock(*io, *m, name);
    } else {
        // Its lines would be read as the manager's own.
        return io->failWith(CommandMessage::unknownClass, name);
    }
    return 0;
}

int readEnd(CommandIO* io, CommandEnabler* object) {
    char name[64];
    if (io->readToken(name, sizeof name) != 0) return -1;
    // The name must be the manager's own class. A different one means the blocks are out of step,
    // and the object is left on the reader's stack.
    if (std::strcmp(name, self(object)->className()) != 0) return -1;
    // Hands reading back to whatever object was being read before this one.
    io->popObject();
    return 0;
}

// --- writers ---

int writeRender(const LumiSceneManager& m, CommandIO* io, const char* keyword) {
    // The same keyword may be written differently for the two files, so the mode goes along. A
    // negative result becomes -1, and any other counts as success.
    const RenderSettingsMode mode =
        m.writingPrefs ? RenderSettingsMode::preferences : RenderSettingsMode::project;
    return writeRenderSetting(m.sceneRenderer().settings(), keyword, io, mode) < 0 ? -1 : 0;
}

}  // namespace lumi_scene_manager_detail

using namespace lumi_scene_manager_detail;

LumiSceneManager* sceneManager() {
    return gManager;
}

// Takes no ownership and leaves the former manager untouched; null is allowed, and the callers in
// this file test for it.
void setSceneManager(LumiSceneManager* manager) {
    gManager = manager;
}

namespace lumi_scene_manager_detail {

// The application's scene manager's flag, as the views read it and as preset application sets
// it; not offline without a manager.
class ApplicationOffline : public ViewOfflineState, public SceneOfflineSwitch {
  public:
    bool offline() const override {
        // Asked anew at each call, so the answer follows setSceneManager and no pointer to an old
        // manager is kept.
        const LumiSceneManager* manager = sceneManager();
        return manager != nullptr && manager->offline();
    }
    void setOffline(bool on) override {
        if (LumiSceneManager* manager = sceneManager()) manager->setOffline(on);
    }
};

}  // namespace lumi_scene_manager_detail

void installSceneManagerOfflineState() {
    // Static because its address is handed out twice below and must stay valid after this function
    // returns. One object serves both interfaces, so what the switch sets is what the views read.
    static ApplicationOffline offline;
    setViewOfflineState(&offline);
    setSceneOfflineSwitch(&offline);
}

LumiSceneManager::LumiSceneManager() : sceneRenderer_(std::make_unique<LumiSceneRenderer>()) {
    resetFileVersion();
    // The view's setting and the process-wide flag must agree from the start; later readRenderKey
    // keeps them in step when a file is read.
    sceneRenderer_->settings().view.renderShadows = 1;
    RenderShadows = true;
    // A way out when threaded rendering misbehaves on a machine: start with Alt and Shift held.
    const HeldKeys keys = heldKeysSource().heldKeys();
    // The keys are looked at once, here. A MultiThreadedRendering line read later still overrides
    // the choice.
    if (keys.alt && keys.shift) multiThreadedRendering = false;
    registerManagerCommands();
}

LumiSceneManager::~LumiSceneManager() {
    // Done in the body, while the renderer is still alive: deleteScenes clears a handle in its
    // settings before the scene goes.
    deleteScenes();
}

ImageCache* LumiSceneManager::imageCache() const {
    // The leading :: is needed: without it the name would find this method again and call itself
    // without end.
    return ::imageCache();
}

NameTable& LumiSceneManager::commandTable() {
    // Shared by the managers of this class and built on first use, so it is ready even when a
    // constructor asks for it.
    static NameTable table(kCommandTableBuckets);
    return table;
}

void LumiSceneManager::registerManagerCommands() {
    // The list ends with a null pointer. Its keywords share readRenderKey, so a new render setting
    // in that list is picked up here without another line.
    for (const char* const* k = renderSettingKeywords(); *k != nullptr; ++k)
        registerCommand(*k, readRenderKey);
    registerCommand("Version", readVersionKey);
    registerCommand("ViewerMode", readViewerMode);
    registerCommand("ViewerTool", readViewerTool);
    registerCommand("ObjectAxisMode", readObjectAxisMode);
    registerCommand("MaxBounces", readPrefWithCopy<&ProjectPrefs::setMaxBounces>);
    registerCommand("MaxShadowBounces", readPrefWithCopy<&ProjectPrefs::setMaxShadowBounces>);
    registerCommand("ReflectivityBlendingStyle", readBlendingStyle);
    registerCommand("HardShadingAngle", readHardShadingAngle);
    registerCommand("BackgroundMedia", readBackgroundMedia);
    registerCommand("DefaultGroup", readDefaultGroup);
    registerCommand("DuplicationOffset", readDuplicationOffset);
    registerCommand(
        "ShaderTextureWidth",
        readHeldPref<&ProjectPrefs::setShaderTextureWidth, &ProjectPrefs::shaderTextureWidth>);
    registerCommand(
        "ShaderTextureHeight",
        readHeldPref<&ProjectPrefs::setShaderTextureHeight, &ProjectPrefs::shaderTextureHeight>);
    registerCommand("NumberUndos", readNumberUndos);
    registerCommand("AdvancedGLLighting", readPrefSwitch<&ProjectPrefs::advancedGLLighting>);
    registerCommand("ShowTexturesSetup", readPrefSwitch<&ProjectPrefs::showTexturesSetup>);
    registerCommand("GLSLShadowOffset", readGLSLShadowOffset);
    registerCommand("DraftGLShaders", readGLSLSwitch<&GLSLSettings::draftShaders>);
    registerCommand("DraftGLShaderShadows", readGLSLSwitch<&GLSLSettings::draftShaderShadows>);
    registerCommand("FinalGLShaders", readGLSLSwitch<&GLSLSettings::finalShaders>);
    registerCommand("FinalGLShaderShadows", readGLSLSwitch<&GLSLSettings::finalShaderShadows>);
    registerCommand("SaveMode", readSaveMode);
    registerCommand("RealtimeSliders", readRealtimeSliders);
    registerCommand("AlertUsersOfOffscreenWindows",
                    readPrefSwitch<&ProjectPrefs::alertUsersOfOffscreenWindows>);
    registerCommand("DoIAlertAboutTweaks", readPrefSwitch<&ProjectPrefs::doIAlertAboutTweaks>);
    registerCommand("TimelineSync", readPrefSwitch<&ProjectPrefs::timelineSync>);
    registerCommand("ShowToolTips", readPrefSwitch<&ProjectPrefs::showToolTips>);
    registerCommand("ShowNativeFonts", readPrefSwitch<&ProjectPrefs::showNativeFonts>);
    registerCommand("SimulationOn", readSimulationOn);
    registerCommand("AnimationWindowIsAdvanced", readAnimationWindowIsAdvanced);
    registerCommand("MultiThreadedRendering", readMultiThreaded);
    registerCommand("TextVariableBatchNumber", readBatchNumber);
    registerCommand("TextVariableFile", readTextVariableFile);
    registerCommand("TextVariableFileBatch", readTextVariableBatch);
    registerCommand("OuterWindowPos", readOuterWindowPos);
    registerCommand("OuterWindowSize", readOuterWindowSize);
    registerCommand("InnerWindowState", readInnerWindowState);
    registerCommand("TextDialogPos", readTextDialogPos);
    registerCommand("TextDialogSize", readTextDialogSize);
    registerCommand("TextDialogLastFontUsed", readTextDialogLastFont);
    registerCommand("GradientEditorPos", readPref<&ProjectPrefs::gradientEditorPos>);
    registerCommand("RecentProject", readRecentProject);
    registerCommand("ShowPaths", readDiscardOne);
    registerCommand("HighQualityGLTextures", readHighQualityTextures);
    registerCommand("HideGLRenderWindows", readHideGLRenderWindows);
    registerCommand("ShowTexturesECW", readPrefSwitch<&ProjectPrefs::showTexturesECW>);
    registerCommand("ShowTexturesComp", readPrefSwitch<&ProjectPrefs::showTexturesComp>);
    // Window layout keywords with two numbers to a line, both dropped. The count must match the
    // line, or the leftover number would be the next thing read.
    for (const char* k :
         {"OptionsWindowPos", "OptionsWindowSize", "AnimationWindowPos", "AnimationWindowSize"})
        registerCommand(k, readDiscardTwo);
    registerCommand("FragDialogPos", readFragDialogPos);
    for (const char* k : {"ShowObjectStyleNamesAndNotes", "ObjectStyleSwatchScroll",
                          "MaterialSwatchScroll", "LightingSwatchScroll",
                          "LightingStyleSwatchScroll", "BlurOption", "BlurRadius", "BlurContrast"})
        registerCommand(k, readDiscardOne);
    registerCommand("RetainTexturesBetweenRenders",
                    readPrefSwitch<&ProjectPrefs::retainTexturesBetweenRenders>);
    registerCommand("SaveRenderLogs", readPrefSwitch<&ProjectPrefs::saveRenderLogs>);
    registerCommand("begin", readBegin);
    registerCommand("end", readEnd);
}

void LumiSceneManager::resetFileVersion() {
    // Parses the running program's own signature, so that a manager that has read no file looks
    // like one holding a file of the current version.
    fileIsLegacy = parseSignature(buildSignature(), fileVersion);
    legacySignature.clear();
}

void LumiSceneManager::readVersion(const std::string& signature) {
    fileIsLegacy = parseSignature(signature, fileVersion);
    // The text is kept for a legacy file alone; otherwise it is emptied so that nothing from an
    // earlier file remains.
    legacySignature = fileIsLegacy ? signature : std::string();
    int major = 0, minor = 0, patch = 0;
    programVersion(major, minor, patch);
    // This is set here and not cleared, so a later file of the current version does not undo it.
    // With a program of major version 5, a file of 4 sets it and one of 5 does not.
    if (fileVersion.major < major) projectIsOlder = true;
    // The product must match as well, because version numbers of different products cannot be
    // compared. The user is told and reading goes on: the method returns no failure.
    if (fileVersion.major > major && fileVersion.product == kProductName) {
        if (loadingPrefs) {
            DynString name;
            versionedItemName(name, kProductName, "Prefs");
            std::string text = "\rPrefs file version error. The '";
            text += name.c_str();
            text += "' file was created with a newer version of the software.";
            alertMessage(text.c_str());
        } else {
            alertMessage(
                "\rFile version error. This file was created with a newer version of the "
                "software.");
        }
    }
}

int LumiSceneManager::writeCommands(CommandIO* io) {
    // writingPrefs must be set before the call. writeRender looks at it too, so it has to stay
    // unchanged until the end.
    const bool prefs = writingPrefs;
    const bool project = !prefs;
    ProjectPrefs& p = projectPrefs();
    int r = 0;
    // Remembers a failure without stopping: the lines after a failed one are still tried, and the
    // result is -1 if one or more went wrong.
    auto check = [&r](int result) {
        if (result != 0) r = -1;
    };
    auto render = [&](const char* keyword) { check(writeRender(*this, io, keyword)); };
    if (project) {
        const std::string signature = buildSignature();
        check(io->printLine("Version %s\n", CommandIO::quoted(signature).c_str()));
        // From here on the manager counts as holding a file of the current version, since that is
        // what is being written.
        fileIsLegacy = parseSignature(signature, fileVersion);
    }
    // A value without a name is written as the fallback, so the reader, which rejects unknown
    // names, can read the line back.
    check(io->printLine("ViewerMode \"%s\"\n", nameOf(kViewerModes, viewerMode, "CAMERA")));
    check(io->printLine("ViewerTool \"%s\"\n", nameOf(kViewerTools, viewerTool, "TUMBLE")));
    check(io->printLine("ObjectAxisMode \"%d\"\n", objectAxisMode ? 1 : 0));
    // Printed in this order, one line for each keyword, through the renderer's own writer; the
    // manager has no part in their format.
    for (const char* k : {"GLRenderMode",        "RenderSize",
                          "RenderResolution",    "RenderMethod",
                          "RenderWhat",          "RenderFields",
                          "PixelAspect",         "MotionBlurPasses",
                          "MotionBlurShutter",   "MotionBluroffset",
                          "RenderDPI",           "AntiAliasLevel",
                          "RenderAlphaCheckers", "RenderActionSafe",
                          "RenderTitleSafe",     "RenderLowerThird",
                          "RenderUpperThird",    "Render12FieldGrid",
                          "Render4x3Inside16x9", "UseAlphaMask",
                          "RenderShadows",       "ShadowsHaveTransparency",
                          "RayTraceShadows",     "NumShadowRays",
                          "AmbientOcclusion",    "NumAmbientRays",
                          "AmbientDistance",     "AmbientDarkness"})
        render(k);
    // The preferences carry every setting they read, so that a value the user gave survives
    // the rewrite when the program closes.
    check(io->printLine("MaxBounces %d\n", MaxBounces));
    check(io->printLine("MaxShadowBounces %d\n", MaxShadowBounces));
    if (project) {
        check(io->printLine("ReflectivityBlendingStyle %s\n",
                            nameOf(kBlendStyles, ReflectivityBlendingStyle, "Normal")));
    }
    render("DisplayPathType");
    check(io->printLine("HardShadingAngle \"%g\"\n", p.hardShadingAngle));
    render("BackgroundColor");
    // Printed when the map exists, and with its fixed name rather than the image path, which
    // belongs to the map in the scene block.
    if (project && backgroundImageMap() != nullptr)
        check(io->printLine("BackgroundMedia %s\n",
                            CommandIO::quoted(kSceneBackgroundMapName).c_str()));
    render("UseBackgroundMedia");
    render("BackgroundMediaOpacity");
    render("CompBackgroundMedia");
    check(io->printLine("DefaultGroup \"%d\"\n", p.defaultGroup));
    render("ShadowQuality");
    check(io->printLine("DuplicationOffset %lf %lf %lf\n", p.duplicationOffset.x,
                        p.duplicationOffset.y, p.duplicationOffset.z));
    render("GroundPlane");
    if (prefs) {
        check(io->printLine("ShaderTextureWidth %d\n", p.shaderTextureWidth));
        check(io->printLine("ShaderTextureHeight %d\n", p.shaderTextureHeight));
    }
    check(io->printLine("NumberUndos %d\n", p.numberUndos));
    check(io->printLine("AdvancedGLLighting %d\n", p.advancedGLLighting));
    check(io->printLine("ShowTexturesSetup %d\n", p.showTexturesSetup));
    const GLSLSettings& gl = glslSettings();
    check(io->printLine("GLSLShadowOffset %g\n", static_cast<double>(gl.shadowOffset)));
    check(io->printLine("DraftGLShaders %d\n", gl.draftShaders ? 1 : 0));
    check(io->printLine("DraftGLShaderShadows %d\n", gl.draftShaderShadows ? 1 : 0));
    check(io->printLine("FinalGLShaders %d\n", gl.finalShaders ? 1 : 0));
    check(io->printLine("FinalGLShaderShadows %d\n", gl.finalShaderShadows ? 1 : 0));
    check(io->printLine("SaveMode %d\n", p.saveMode));
    check(io->printLine("RealtimeSliders %d\n", p.realtimeSliders));
    check(io->printLine("AlertUsersOfOffscreenWindows %d\n", p.alertUsersOfOffscreenWindows));
    if (prefs) {
        check(io->printLine("DoIAlertAboutTweaks %d\n", p.doIAlertAboutTweaks));
        check(io->printLine("TimelineSync %d\n", p.timelineSync));
        check(io->printLine("ShowToolTips %d\n", p.showToolTips));
        check(io->printLine("ShowNativeFonts %d\n", p.showNativeFonts));
        check(io->printLine("ShowTexturesECW %d\n", p.showTexturesECW));
        check(io->printLine("ShowTexturesComp %d\n", p.showTexturesComp));
        check(io->printLine("HighQualityGLTextures %d\n", p.highQualityGLTextures));
        check(io->printLine("HideGLRenderWindows %d\n", p.hideGLRenderWindows));
        check(io->printLine("RetainTexturesBetweenRenders %d\n", p.retainTexturesBetweenRenders));
        check(io->printLine("SaveRenderLogs %d\n", p.saveRenderLogs));
    }
    // Without a track manager neither line is printed, so a reader keeps whatever state it has.
    if (trackManager_ != nullptr) {
        if (project)
            check(io->printLine("SimulationOn %d\n", trackManager_->simulationOn() ? 1 : 0));
        check(io->printLine("AnimationWindowIsAdvanced %d\n", animationWindowIsAdvanced ? 1 : 0));
    }
    if (project) {
        check(io->printLine("MultiThreadedRendering %d\n", multiThreadedRendering ? 1 : 0));
        check(io->printLine("TextVariableBatchNumber %d\n", textVariableBatchNumber));
        // Must come before the rows: reading this line empties the row list, and in the other
        // order a load would end with none.
        check(io->printLine("TextVariableFile %s\n", CommandIO::quoted(textVariableFile).c_str()));
        for (const TextRow& row : textVariableRows)
            check(io->printLine("TextVariableFileBatch %s\n",
                                CommandIO::quoted(joinTabbedRow(row)).c_str()));
    }
    // A width or height of 0 means that no layout is known. Position and size are then both left
    // out, so a zero-sized window is not restored.
    if (outerWindowRect[2] != 0 && outerWindowRect[3] != 0) {
        check(io->printLine("OuterWindowPos %d %d\n", outerWindowRect[0], outerWindowRect[1]));
        check(io->printLine("OuterWindowSize %d %d\n", outerWindowRect[2], outerWindowRect[3]));
    }
    if (innerWindowMaximized == 1) check(io->printLine("InnerWindowState MAXIMIZED\n"));
    if (textManager_ != nullptr) {
        int x = 0, y = 0, width = 0, height = 0;
        textManager_->dialogPosition(&x, &y);
        textManager_->dialogSize(&width, &height);
        // The same rule as for the outer window: an unset size drops position, size and font
        // together.
        if (width != 0 && height != 0) {
            check(io->printLine("TextDialogPos %d %d\n", x, y));
            check(io->printLine("TextDialogSize %d %d\n", width, height));
            check(io->printLine("TextDialogLastFontUsed %s\n",
                                CommandIO::quoted(textManager_->lastFontUsed()).c_str()));
        }
    }
    check(io->printLine("GradientEditorPos %d\n", p.gradientEditorPos));
    if (prefs) {
        for (const std::string& path : p.recentProjects)
            check(io->printLine("RecentProject %s\n", CommandIO::quoted(path).c_str()));
        for (int i = 0; i < p.favouriteFonts.count(); ++i)
            check(p.favouriteFonts.at(i).writeObject(io));
        // The preferences carry a scene block with nothing but the animation globals in it. It is
        // framed by hand because writeObject would write the whole scene, and readBegin takes it
        // in like another scene block.
        check(io->printLine("begin SceneX\n"));
        if (scene_ != nullptr && scene_->animGlobals() != nullptr)
            check(scene_->animGlobals()->writeObject(io));
        check(io->printLine("end SceneX\n"));
    } else if (scene_ != nullptr) {
        // Comes after the manager's own settings, so those are in place when the members are read
        // back.
        check(scene_->writeObject(io));
    }
    // The camera views belong to projects; the forces and the window layout to both files.
    for (const char* owned : {"LumiCameraView", "LumiForcesManager", "LumiFrameManager"}) {
        if (prefs && std::strcmp(owned, "LumiCameraView") == 0) continue;
        // An owner that is not registered is skipped, and its blocks are then missing from the
        // file without counting as an error.
        if (ProjectBlockOwner* owner = projectBlockOwner(owned))
            check(owner->writeBlocks(*io, *this));
    }
    return r;
}

void LumiSceneManager::loadTextSubstitutionFile() {
    // Replaces the whole list, including rows that came with the project, by those of the named
    // file.
    textVariableRows = readTextSubstitutionFile(textVariableFile);
}

const std::vector<std::string>& LumiSceneManager::textRowAt(int index) const {
    return textRow(textVariableRows, index, textVariableBatchNumber);
}

void LumiSceneManager::setScene(SceneX* scene) {
    // The swatch records and the background handle refer to members of the old scene, so they must
    // go while it still exists.
    if (scene_ != nullptr && scene_.get() != scene) {
        releaseSwatchRecords();
        // The renderer names the background map in the old scene's name table.
        sceneRenderer_->settings().view.backgroundMedia = NameHandle();
    }
    // The history is looked up by the scene, so it has to be cleared before reset deletes that
    // scene.
    if (scene_ != nullptr) clearUndoHistory(scene_.get());
    // The manager takes ownership: the caller must not delete the scene afterwards.
    scene_.reset(scene);
}

void LumiSceneManager::setLightBinScene(SceneX* scene) {
    // Swatch records may name light bin members as well. The undo history and the background
    // handle belong to the main scene and stay.
    if (lightBinScene_ != nullptr && lightBinScene_.get() != scene) releaseSwatchRecords();
    lightBinScene_.reset(scene);
}

void LumiSceneManager::releaseSwatchRecords() {
    // The bins' records name members of the running manager's scenes only.
    if (sceneManager() != this) return;
    if (SwatchLibraryService* swatches = swatchLibraryService()) swatches->releaseSwatches();
}

LumiSceneManager::Scenes LumiSceneManager::takeScenes() {
    // Ownership moves out and both members become null. Nothing is deleted, so swatch records,
    // undo history and the background handle are left alone; the caller has to give the scenes
    // back with putScenes or let them die with the returned value.
    Scenes taken;
    taken.scene = std::move(scene_);
    taken.lightBin = std::move(lightBinScene_);
    return taken;
}

void LumiSceneManager::putScenes(Scenes scenes) {
    // Both places must be empty. A scene still there would be deleted by the assignment below
    // without the clean-up that setScene does.
    FF_CHECK_EQ(scene_ == nullptr, true);
    FF_CHECK_EQ(lightBinScene_ == nullptr, true);
    scene_ = std::move(scenes.scene);
    lightBinScene_ = std::move(scenes.lightBin);
}

void LumiSceneManager::deleteScenes() {
    // Everything that points into the scenes is dropped first: swatch records, then the background
    // handle, then the undo history. The two resets come last. A second call finds both null and
    // does nothing.
    if (scene_ != nullptr || lightBinScene_ != nullptr) releaseSwatchRecords();
    if (scene_ != nullptr) sceneRenderer_->settings().view.backgroundMedia = NameHandle();
    if (scene_ != nullptr) clearUndoHistory(scene_.get());
    lightBinScene_.reset();
    scene_.reset();
}

Camera* LumiSceneManager::mainCamera() const {
    // The first camera of the list counts as the main one, so the order of the cameras matters.
    // Null when there is no scene or no camera yet.
    return scene_ != nullptr && scene_->cameraCount() > 0 ? scene_->camera(0) : nullptr;
}

SceneMember* LumiSceneManager::backgroundImageMap() const {
    // Looked up by name at each call and not cached, so a purge or a change of scene cannot leave
    // a stale pointer here.
    return scene_ != nullptr ? scene_->findImageMap(kSceneBackgroundMapName) : nullptr;
}

void LumiSceneManager::fixUpProjectScene() {
    // Each part is made if missing and otherwise kept, so a second call adds nothing and a loaded
    // project keeps its own members.
    if (scene_ == nullptr) scene_ = std::make_unique<SceneX>();
    if (lightBinScene_ == nullptr) lightBinScene_ = std::make_unique<SceneX>(kLightBinSceneName);
    const MemberClassRegistry& registry = MemberClassRegistry::instance();
    if (scene_->findMaterial("defaultMtl") == nullptr)
        registry.create("MaterialX", scene_.get(), "defaultMtl");
    if (scene_->findObjectStyle("defaultObjXStyle") == nullptr)
        registry.create("ObjectXStyle", scene_.get(), "defaultObjXStyle");
    // As after any scene load, the defaults outlive purges: text rebuilds need the style.
    markDefaultsAlwaysWritten(scene_.get());
    // The renderer refers to this map by a name handle alone, so the mark is what keeps a purge
    // from taking it for unused.
    if (SceneMember* map = backgroundImageMap()) map->setAlwaysMark(1);
    // The views' own maps of their background outlive the purge after an opening: the views take
    // them up again in place, where a map made anew would be written at the end of its list.
    for (int i = 0; i < scene_->cameraCount(); ++i) {
        const std::string name = std::string(scene_->camera(i)->name()) + kViewBackgroundMapSuffix;
        if (SceneMember* map = scene_->findImageMap(name.c_str())) map->setAlwaysMark(1);
    }
    for (const InternalCamera& c : kInternalCameras) {
        // A camera that came with the file keeps its own lens and view; the table's values go to
        // newly made ones.
        if (scene_->findCamera(c.name) != nullptr) continue;
        SceneMember* member = registry.create("CameraX", scene_.get(), c.name);
        auto* camera = dynamic_cast<Camera*>(member);
        // Covers both a null from the registry and a member that is not a camera; the remaining
        // cameras are still made.
        if (camera == nullptr) continue;
        setCameraLensPreset(camera, c.lensPreset);
        setCameraStandardView(camera, c.view, true, false, false, false);
    }
}

void LumiSceneManager::linkBackgroundMedia() {
    RenderView& view = sceneRenderer_->settings().view;
    SceneMember* map = backgroundImageMap();
    if (map == nullptr) {
        // Cleared rather than left, so that the renderer does not go on naming a map that is gone.
        view.backgroundMedia = NameHandle();
        return;
    }
    map->setAlwaysMark(1);
    // The handle is made from the scene's name table, so it is good for this scene only and has to
    // be made again after another is set.
    view.backgroundMedia = NameHandle(scene_->nameTable(), map->name());
}

const char* LumiSceneManager::backgroundImageFile() const {
    // The lookup returns a general scene member, so the cast gives null both for no map and for
    // one of another class. Callers must expect null.
    const auto* map = dynamic_cast<const ImageMap*>(backgroundImageMap());
    return map != nullptr ? map->imageFileName() : nullptr;
}

ImageThumbnail* LumiSceneManager::backgroundThumbnail() const {
    const auto* map = dynamic_cast<const ImageMap*>(backgroundImageMap());
    return map != nullptr ? map->thumbnail() : nullptr;
}

void LumiSceneManager::setBackgroundMedia(const char* path, const ImageThumbnail* thumbnail,
                                          bool keepStartTime) {
    if (scene_ == nullptr) return;
    auto* map = dynamic_cast<ImageMap*>(backgroundImageMap());
    // The old mark is taken off before the path is tested: with a null path the map stays in the
    // scene but no longer outlives a purge on the strength of that mark.
    if (map != nullptr) map->setAlwaysMark(0);
    RenderView& view = sceneRenderer_->settings().view;
    // Unlinked first, so that a null path simply ends here with no background set.
    view.backgroundMedia = NameHandle();
    if (path == nullptr) return;
    // An existing map is used again under the same name, which avoids a second map called
    // kSceneBackgroundMapName in the scene.
    if (map == nullptr) map = new ImageMap(scene_.get(), kSceneBackgroundMapName);
    map->setAlwaysMark(1);
    map->setImageFileName(path);
    if (thumbnail != nullptr) map->setThumbnail(thumbnail, true);
    // Skipped with keepStartTime, so that replacing the picture leaves the timing the map already
    // has.
    if (!keepStartTime) map->setStartTime(-1.0);
    // Outside its own length a moving background shows its first or last frame and does not start
    // over.
    map->setHoldFirstFrame(true);
    map->setHoldLastFrame(true);
    map->setLoop(false);
    view.backgroundMedia = NameHandle(scene_->nameTable(), map->name());
}

void LumiSceneManager::enterCameraAnimation(Camera& camera) {
    // The user's view is saved first because applying the animated state overwrites the camera. On
    // the first entry there is no animated state yet, so the camera stays where it is and just the
    // flag is set; the state itself is filled on leaving or by storeAnimatedCamera.
    userCameraState.fromCamera(camera);
    if (animatedCameraStateValid)
        animatedCameraState.applyToCamera(camera);
    else
        animatedCameraStateValid = true;
}

void LumiSceneManager::leaveCameraAnimation(Camera& camera) {
    // Without an earlier enterCameraAnimation there is no saved user view to go back to, so the
    // camera is left alone.
    if (!animatedCameraStateValid) return;
    // The mirror of entering: the animated view is saved before the user's view replaces it. The
    // flag stays set, so the next entry returns to this animated view.
    animatedCameraState.fromCamera(camera);
    userCameraState.applyToCamera(camera);
}

void LumiSceneManager::restorePendingCamera(Camera& camera) {
    // Works once for each time the flag is set: it is cleared before the swap, and further calls
    // do nothing. The swap is that of leaveCameraAnimation, with this flag as its condition
    // instead of animatedCameraStateValid.
    if (!pendingCameraRestore_) return;
    pendingCameraRestore_ = false;
    animatedCameraState.fromCamera(camera);
    userCameraState.applyToCamera(camera);
}

void LumiSceneManager::storeAnimatedCamera(Camera& camera) {
    // Overwrites the animated state without setting animatedCameraStateValid, so on its own it
    // does not make the next entry apply that state.
    animatedCameraState.fromCamera(camera);
}

void LumiSceneManager::applyAnimatedCamera(Camera& camera) {
    animatedCameraState.applyToCamera(camera);
}

void LumiSceneManager::storeCameraState(Camera& camera) {
    // Does more than save: from the second entry on it also moves the camera to the animated view.
    enterCameraAnimation(camera);
}

void LumiSceneManager::holdCameraState(Camera& camera) {
    storeAnimatedCamera(camera);
}

void LumiSceneManager::restoreCameraState(Camera& camera) {
    // Brings back the animated view, not the user's; leaveCameraAnimation is what returns the
    // user's view.
    applyAnimatedCamera(camera);
}

void LumiSceneManager::cacheSceneMedia() {
    if (scene_ == nullptr) return;
    // Purging comes before marking, so that the marks below describe the members that are left.
    // The loops then read those marks: an unmarked member is not in use and can give up its cached
    // images.
    scene_->purgeUnused(1, true);
    scene_->markForWrite(1, true);
    ImageCache* cache = imageCache();
    if (cache == nullptr) return;
    for (int i = 0; i < scene_->imageFileCount(); ++i) {
        auto* file = dynamic_cast<ImageFile*>(scene_->imageFile(i));
        // The file stays in the scene and loses just its cache entries, which are found by the
        // owner's address. hasCacheEntry spares the cache a search for files that have none.
        if (file != nullptr && file->isMarked() == 0 && file->hasCacheEntry())
            cache->removeByOwner(file);
    }
    for (int i = 0; i < scene_->materialCount(); ++i) {
        auto* material = dynamic_cast<MaterialX*>(scene_->material(i));
        // Materials can own cache entries of their own, apart from those of the image files, so
        // they need a pass of their own.
        if (material != nullptr && material->isMarked() == 0 && material->hasMapImages())
            cache->removeByOwner(material);
    }
}

void ProjectPrefs::setShadowQuality(int pixels) {
    // Held to the range before it is passed on, so the preference and the renderer's view get the
    // same number.
    shadowQuality = std::clamp(pixels, kMinShadowMapSize, kMaxShadowMapSize);
    // Without a manager the preference alone changes; nothing here passes it on when one is set
    // later.
    if (LumiSceneManager* manager = sceneManager())
        manager->sceneRenderer().settings().view.shadowMapSize = shadowQuality;
}

void ProjectPrefs::setGroundPlane(bool shown, int offset) {
    groundPlane = shown ? 1 : 0;
    groundPlaneValue = offset;
    if (LumiSceneManager* manager = sceneManager()) {
        RenderView& view = manager->sceneRenderer().settings().view;
        // The renderer is given the same two values, the whole-number offset widened to a double.
        // readRenderKey does the reverse when a file brings a GroundPlane line.
        view.showFloor = shown ? 1 : 0;
        view.floorHeight = static_cast<double>(offset);
    }
}

void ProjectPrefs::setNumberUndos(int levels) {
    numberUndos = std::clamp(levels, kMinUndos, kMaxUndos);
    // Lowering or raising the depth takes effect on the open scene at once. readNumberUndos
    // applies the same range but warns about a changed value and uses the manager being read into;
    // this setter uses the running one and says nothing.
    if (LumiSceneManager* manager = sceneManager())
        if (SceneX* scene = manager->scene()) setUndoDepth(scene, numberUndos);
}
