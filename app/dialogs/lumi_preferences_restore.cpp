/*
 * Puts shipped files back in the user's folders and, when asked, sets the preferences to their
 * factory values. restore() drives it: after the question it has the files set up, resets the
 * preferences if that box was ticked, and refreshes the panels last, so that they run against what
 * the earlier steps left. A preference can live in several places, the stored prefs_, a global or
 * renderer setting, and a control of this dialog, and the reset writes them side by side. Problems
 * with the files end in one notice and do not stop the later steps.
 */
#include "app/dialogs/lumi_preferences_dialog.h"

#include <string>
#include <utility>
#include <vector>

#include "core/alert_message.h"
#include "core/folders.h"
#include "core/global_settings.h"
#include "core/system_utils.h"
#include "materials/colour_blend.h"
#include "materials/material_settings.h"
#include "objects/profile_i.h"
#include "objects/profile_l.h"
#include "objects/profile_t.h"
#include "project/lumi_scene_manager.h"
#include "project/panel_registry.h"
#include "project/project_prefs.h"
#include "project/project_windows.h"
#include "project/swatch_library_service.h"
#include "project/user_bevel_libraries.h"
#include "project/version_signature.h"
#include "render/gl/glsl_program.h"
#include "render/output/scene_renderer.h"
#include "scene/object.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_tooltip.h"

// The lower section of "User Preferences": the restore of the shipped files and the reset of the
// user preferences, with the refresh of what shows them.

namespace lumi_preferences_restore_detail {

// The shipped background colour: each channel 0xE600 of 0xFFFF.
constexpr float kFactoryBackground = 58880.0f / 65535.0f;
constexpr int kFactoryAntiAliasPreset = 6;
constexpr float kFactoryShadowOffset = 10.0f;
// Problems of a restore listed by name in the notice; the rest are counted.
constexpr size_t kListedProblems = 5;
// The Material Swatches panel, which the panel numbers leave unnamed.
constexpr int kMaterialSwatchesPanel = 8;

}  // namespace lumi_preferences_restore_detail

using namespace lumi_preferences_restore_detail;

void LumiPrefsDialog::restore() {
    // Any result other than 1 leaves files and preferences untouched.
    if (alertDialog(this, kRestoreQuestion, "OK", "Cancel", nullptr, 0, "") != 1) return;
    // Read once, so that the files and the reset below go by the same answer.
    const bool prefsToo = checkbox(kRestorePrefsId)->isChecked();
    restoreFactoryFiles(checkbox(kRestoreSwatchesId)->isChecked(),
                        checkbox(kRestoreWorkspacesId)->isChecked(), false,
                        checkbox(kRestoreGradientsId)->isChecked(), prefsToo);
    if (prefsToo) resetUserPrefs();
    refreshAfterRestore();
}

void LumiPrefsDialog::restoreFactoryFiles(bool swatches, bool workspaces, bool unused,
                                          bool gradients, bool prefs) {
    BusyCursor cursor(true, 0, 0);
    const std::vector<std::string> problems =
        setUpUserFolders(kProductName, swatches, workspaces, unused, gradients, prefs);
    // The busy cursor object lives until the function ends, so the arrow is put back by hand
    // before the notice waits for the user.
    restoreArrowCursor();
    if (!problems.empty()) alertMessage(restoreProblemsText(problems).c_str(), this);
}

// Runs in full whichever boxes were ticked. A panel, window set or library service that does not
// exist is passed over.
void LumiPrefsDialog::refreshAfterRestore() {
    BusyCursor cursor(true, 0, 0);
    const auto refresh = [](int number, int flag) {
        if (ProjectPanel* panel = projectPanel(number)) panel->run(PanelStep::refresh, flag);
    };
    // The preset menus of the two animation panels.
    cursor.step(1);
    refresh(kTimelinePanel, 1);
    cursor.step(1);
    refresh(kAnimationControlsPanel, 1);
    // The edge styles come from "Custom Edges" again.
    cursor.step(1);
    // The rescan goes before the panel's refresh, which would otherwise run against the old
    // styles.
    userBevelLibraries().rescanUserEdgeStyles();
    refresh(kObjectControlsPanel, 1);
    cursor.step(1);
    if (ProjectWindows* windows = projectWindows()) {
        for (int kind = 0; kind < 3; ++kind)
            windows->loadWorkspaces(kind);
    }
    cursor.step(1);
    if (SwatchLibraryService* libraries = swatchLibraryService())
        libraries->loadAllSwatchLibraries(1);
    // The swatch panels wait until the libraries are loaded again.
    for (const int number :
         {kMaterialSwatchesPanel, static_cast<int>(kObjectStyleSwatchesPanel),
          static_cast<int>(kLightStylePanel), static_cast<int>(kLightingStylePanel)})
        refresh(number, 0);
    if (ProjectWindows* windows = projectWindows()) windows->refreshPanelViews();
    restoreArrowCursor();
}

// Works without a scene manager or a scene: the steps that need one are skipped and the rest still
// run. The factory values come from default-constructed settings objects and from literals written
// here.
void LumiPrefsDialog::resetUserPrefs() {
    LumiSceneManager* manager = sceneManager();
    SceneX* scene = manager != nullptr ? manager->scene() : nullptr;
    // Resetting the preferences is no save of the scene: closing still asks.
    if (scene != nullptr) dropUndoLevels(scene);
    if (manager != nullptr) {
        // A reference, so the loop changes the renderer's own settings: the first three elements
        // become 58880 / 65535, about 0.898.
        RenderView& view = manager->sceneRenderer().settings().view;
        for (int i = 0; i < 3; ++i)
            view.backgroundColor[i] = kFactoryBackground;
    }
    const ProjectPrefs shipped;
    prefs_.setShadowQuality(shipped.shadowQuality);
    menu(kShadowMapId)->selectId(shipped.shadowQuality);
    GLSLSettings& gl = glslSettings();
    // Through the reference this overwrites the shared settings as a whole. The shadow offset has
    // to be set afterwards, or the assignment would replace it.
    gl = GLSLSettings{};
    gl.shadowOffset = kFactoryShadowOffset;
    slider(kShadowOffsetId)->setCurrentValue(gl.shadowOffset);
    // The boxes follow the flags just reset, so a changed default in GLSLSettings shows here
    // without an edit.
    for (const auto& [id, on] : {std::pair{kDraftShadersId, gl.draftShaders},
                                 std::pair{kDraftShadowsId, gl.draftShaderShadows},
                                 std::pair{kFinalShadersId, gl.finalShaders},
                                 std::pair{kFinalShadowsId, gl.finalShaderShadows}}) {
        if (on)
            checkbox(id)->check();
        else
            checkbox(id)->uncheck();
    }
    prefs_.setMaxBounces(2);
    prefs_.setMaxShadowBounces(2);
    slider(kBouncesId)->setCurrentValue(2);
    slider(kShadowBouncesId)->setCurrentValue(2);
    ReflectivityBlendingStyle = kBlendAdd;
    menu(kReflectivityId)->selectId(kBlendAdd);
    prefs_.duplicationOffset = shipped.duplicationOffset;
    // The three texts are literals, not made from shipped.duplicationOffset: a new default there
    // needs new texts here. The same goes for the hard shading angle's "40" below.
    field(kOffsetXId)->setText("50");
    field(kOffsetYId)->setText("-50");
    field(kOffsetZId)->setText("0");
    prefs_.setGroundPlane(true, 0);
    field(kGroundId)->setInt(0);
    prefs_.setNumberUndos(shipped.numberUndos);
    field(kUndosId)->setInt(shipped.numberUndos);
    // Stored value, global and box are separate; setting one does not set the others here, so a
    // new preference of this kind needs all three lines.
    prefs_.realtimeSliders = 1;
    gRealtimeSliders = true;
    checkbox(kRealtimeId)->check();
    prefs_.retainTexturesBetweenRenders = 1;
    prefs_.doIAlertAboutTweaks = 1;
    prefs_.timelineSync = 1;
    if (manager != nullptr) manager->sceneRenderer().setAntiAliasPreset(kFactoryAntiAliasPreset);
    prefs_.hardShadingAngle = shipped.hardShadingAngle;
    setHardShadingAngleDefault(shipped.hardShadingAngle);
    field(kHardShadingId)->setText("40");
    prefs_.setShaderTextureWidth(256);
    prefs_.setShaderTextureHeight(256);
    field(kTextureWidthId)->setInt(256);
    field(kTextureHeightId)->setInt(256);
    // Fresh ClipDistances give both the camera and the two fields their values, so the fields show
    // what the camera got.
    setMainCameraClipping(ClipDistances{});
    field(kNearId)->setDouble(ClipDistances{}.nearDistance);
    field(kFarId)->setDouble(ClipDistances{}.farDistance);
    prefs_.saveMode = 0;
    gAsciiSaveMode = false;
    menu(kSaveModeId)->selectIndex(0);
    menu(kSaveModeId)->setTitle("Binary", true, false);
    if (scene != nullptr) {
        for (int i = 0; i < scene->profileCount(); ++i) {
            // The first class that fits wins. Any other member, or a null one, falls through all
            // three casts, since dynamic_cast then gives null.
            SceneMember* profile = scene->profile(i);
            if (auto* artwork = dynamic_cast<ProfileI*>(profile))
                artwork->updateAutoHandles();
            else if (auto* library = dynamic_cast<ProfileL*>(profile))
                library->updateAutoHandles();
            else if (auto* character = dynamic_cast<ProfileT*>(profile))
                character->updateAutoHandles();
        }
    }
    prefs_.showToolTips = 1;
    setTooltipsEnabled(true);
    checkbox(kTooltipsId)->check();
}

// Builds the notice with one problem to a line. Seven problems give the first five and "(and 2
// more)"; exactly five give no count line. An empty list would still give the heading, so the
// caller checks for that first.
std::string restoreProblemsText(const std::vector<std::string>& problems) {
    std::string text = "\rSome files could not be restored to factory settings.\r";
    for (size_t i = 0; i < problems.size() && i < kListedProblems; ++i)
        text += "\r" + problems[i];
    if (problems.size() > kListedProblems)
        text += "\r(and " + std::to_string(problems.size() - kListedProblems) + " more)";
    return text;
}
