/*
 * Answers the libraries' questions by passing them to alerts, file dialogs, panels and the
 * application object. registerAppShellServices hands over one static object per service, so the
 * answers last as long as the program runs. These objects hold no data: they look up the
 * application, the frame window or a panel at the time of the call and give a harmless answer when
 * it is absent. The one piece of state kept here is the registered preferences editor.
 */
#include "app/shell/app_services.h"

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/anim_panels/timeline_panel.h"
#include "app/dialogs/lumi_fracture_dialog.h"
#include "app/dialogs/lumi_text_dialog.h"
#include "app/dialogs/lumi_text_file_viewer.h"
#include "app/panels/lumi_material_panel.h"
#include "app/panels/lumi_object_controls_panel.h"
#include "app/shell/app_parts.h"
#include "app/shell/lumi_frame_window.h"
#include "app/shell/velloran_app.h"
#include "app/vector/bevel_editor_host.h"
#include "app/vector/lumi_profile_panel.h"
#include "app/vector/lumi_scene_view_vector.h"
#include "core/file_types.h"
#include "exchange/illustrator_import_switches.h"
#include "exchange/lumi_object_manager.h"
#include "platform/window/native_window.h"
#include "project/missing_picture_locator.h"
#include "project/panel_registry.h"
#include "project/project_windows.h"
#include "scene/undo_checkpoints.h"
#include "scene/undo_services.h"
#include "timeline/animation_presets.h"
#include "timeline/timeline_services.h"
#include "timeline/track_manager.h"
#include "toolkit/controls/vl_file_option_dialogs.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_file_dialogs.h"
#include "toolkit/vl_loop.h"

namespace app_services_detail {

// Null until setPreferencesEditor is called; editPreferences then answers false and leaves the
// record as it was.
PreferencesEditor preferencesEditor = nullptr;

class AppProjectWindows : public ProjectWindows {
  public:
    // Without a frame window the answer is false and rect keeps its old values, so the caller must
    // test the result before using it.
    bool mainWindowRect(WindowRect& rect) const override {
        VelloranApp* app = theApp();
        if (app == nullptr || app->frameHandle() == nullptr) return false;
        plat::windowBounds(app->frameHandle(), &rect.x, &rect.y, &rect.width, &rect.height);
        return true;
    }
    void moveMainWindow(const WindowRect& rect) override {
        VelloranApp* app = theApp();
        if (app == nullptr || app->frameHandle() == nullptr) return;
        plat::moveWindow(app->frameHandle(), rect.x, rect.y, rect.width, rect.height);
    }
    // Without a display neither width nor height is written.
    bool screenSize(int& width, int& height) const override {
        if (!plat::hasDisplay()) return false;
        width = plat::screenWidth();
        height = plat::screenHeight();
        return true;
    }
    int askQuestion(const char* title, const char* text, const char* first, const char* second,
                    const char* third) override {
        const int answer = alertDialog(nullptr, text, first, second, third, 0, title);
        // Buttons count from 1. An answer outside 1 to 3, such as that of a closed alert, becomes
        // -1, so it cannot be mistaken for a button.
        return answer >= 1 && answer <= 3 ? answer : -1;
    }
    bool chooseFileToOpen(const char* title, const std::vector<int>& fileTypes, int /*kind*/,
                          std::string& path) override {
        vlFileChoice chosen;
        // The title serves as both the prompt and the window title. A cancelled dialog leaves path
        // untouched, while a choice with an empty path overwrites it and still counts as no
        // choice.
        if (!chosen.chooseOpenFile(static_cast<int>(fileTypes.size()), fileTypes.data(), title,
                                   title))
            return false;
        path = chosen.path();
        return !path.empty();
    }
    bool editPreferences(int width, int height, ProjectPrefs& prefs) override {
        return preferencesEditor != nullptr && preferencesEditor(width, height, prefs);
    }
    // The main window, its document windows and the Window menu take a project's name.
    void renameDocumentWindows(const std::string& oldName, const std::string& newName) override {
        if (VelloranApp* app = theApp()) app->renameWindows(oldName, newName);
    }
};

// The image import's chooser: "Image Files", then PNG, Targa, JPEG, JPEG 2000, BMP and TIFF.
constexpr int kImageTypes[] = {1, 10, 7, 8, 11, 9, 13};
constexpr char kImagePrompt[] = "Select an Image to Import";
constexpr char kImageTitle[] = "Import Image Object";
constexpr char kImageFolderPrompt[] = "Select a Folder of Images to Import";

// The object commands' way to the windows. Its yes, no and cancel questions share ask and so
// answer alike: the first button is 1, the second 2, the third 3, and anything else -1.
class AppObjectCommandServices : public ObjectCommandServices {
  public:
    int askYesNo(const char* text) override { return ask(text, "Yes", "No", nullptr); }
    int askYesNoCancel(const char* text) override { return ask(text, "Yes", "No", "Cancel"); }
    int askOkCancel(const char* text) override { return ask(text, "OK", "Cancel", nullptr); }
    bool shiftDown() override { return isShiftDown(); }
    // The 3D Text dialog of app/dialogs.
    void runTextDialog(TextDialogSession& session) override { runTextDialogSession(session); }
    bool giveOpenTextDialog(TextBlock& block, const std::string& startFont) override {
        return giveBlockToOpenTextDialog(block, startFont);
    }
    // "Fragmentation Options" of app/dialogs, talking to the Animation Controls panel and
    // listing the presets of the track manager's folder.
    bool editFragmentation(const char* title, FragmentationParams& params) override {
        FractureDialogLinks links;
        // Captures nothing and finds the panel again for every value sent, so no panel pointer is
        // held while the dialog runs. With no panel built, the value is dropped.
        links.sendToPanel = [](int32_t id, int32_t value) {
            if (vlWindow* panel = appFrameManager().panel(kAnimationControlsPanel))
                panel->sendCommand(id, value, 22);
        };
        links.listPresets = [] {
            VelloranApp* app = theApp();
            const LumiTrackManager* tracks = app != nullptr ? app->trackManager() : nullptr;
            // The track manager's own preset folder comes first; the general preset root stands in
            // while there is no application or no track manager.
            return listFragmentationPresets(tracks != nullptr ? tracks->presetRoot()
                                                              : animationPresetRoot());
        };
        return runFractureDialog(title, params, std::move(links));
    }
    // The object statistics report in the text viewer of app/dialogs.
    void showText(const char* title, const std::string& text) override {
        showTextInViewer(title, text);
    }
    // The timeline panel's playback, through the one interface it answers; the second switch is
    // whether it plays the work area.
    bool timelinePlaying(bool* secondSwitch) override {
        const LumiAnimTimelinePanel* panel = timelinePanel();
        const bool playing = panel != nullptr && panel->isPlaying();
        // The playing test comes first, so a missing panel is never dereferenced and a stopped
        // timeline reports false here too. Callers that don't need this answer pass null.
        if (secondSwitch != nullptr) *secondSwitch = playing && panel->isPlayingWorkArea();
        return playing;
    }
    void stopTimeline() override {
        // Goes through the playback service instead of the panel, and does nothing when no service
        // is registered.
        if (TimelinePlaybackService* playback = timelinePlaybackService()) playback->stopPlayback();
    }
    void sendTimelineCommand(int command, int value, int kind) override {
        // The command and its arguments pass through unchanged; without a timeline panel they are
        // dropped.
        if (vlWindow* panel = appFrameManager().panel(kTimelinePanel))
            panel->sendCommand(command, value, kind);
    }
    // The open file dialog, as File > Open asks; a folder through the folder browser.
    bool chooseImageSource(bool folder, std::string& path) override {
        vlFileChoice chosen;
        const bool ok = folder ? chosen.chooseFolder(kImageFolderPrompt, false)
                               : chosen.chooseOpenFile(static_cast<int>(std::size(kImageTypes)),
                                                       kImageTypes, kImagePrompt, kImageTitle);
        // path is overwritten in every case, so a cancel empties it. chooseIllustratorFile and
        // locateFile below leave it alone on a cancel.
        path = ok ? chosen.path() : std::string();
        return !path.empty();
    }
    // Null while there is no material editor panel, so callers need a fallback.
    const MaterialX* editorMaterial() override {
        const LumiMaterialPanel* editor = materialEditorPanel();
        return editor != nullptr ? editor->editorMaterial() : nullptr;
    }
    const ProfileProperty::Entry* splitEditorEntry(bool perimeter, int shape) override {
        return materialSplitsEditorEntry(perimeter, shape);
    }
    // The Illustrator open dialog with its preview and switches; a replacement shows them
    // disabled and keeps those the object was made with.
    bool chooseIllustratorFile(const char* /*prompt*/, bool replace,
                               IllustratorImportSwitches& switches, std::string& path) override {
        vlFileChoice chosen;
        // The leading :: picks the free function; the method's own name would otherwise hide it.
        // The switches go in by address, so the dialog works directly on the caller's record.
        if (!::chooseIllustratorFile(chosen, replace, true, &switches.byLayers,
                                     &switches.layerCycle, &switches.useColors,
                                     &switches.dismantleGroups, &switches.centre))
            return false;
        path = chosen.path();
        return !path.empty();
    }
    // The locate dialog over the file's type; Skip is a Cancel.
    bool locateFile(const char* prompt, int fileType, std::string& path) override {
        vlFileChoice chosen;
        bool skipAll = false;
        // The single type is passed as an array of one. The dialog needs somewhere to put its
        // "Skip All" answer, but this interface has no place for it, so it is dropped here and
        // skipping counts as false.
        if (!::locateFile(chosen, 1, &fileType, prompt, &skipAll)) return false;
        path = chosen.path();
        return !path.empty();
    }

  private:
    // Shared by the three questions above. A null label stands for a button the question does not
    // have.
    static int ask(const char* text, const char* first, const char* second, const char* third) {
        const int answer = alertDialog(nullptr, text, first, second, third, 0, "");
        return answer >= 1 && answer <= 3 ? answer : -1;
    }
};

// Picks the files for model import and export. The import leaves its settings untouched; the
// export records the chosen format in them.
class AppModelDialogs : public ModelDialogServices {
  public:
    bool chooseImportFile(const char* title, ModelImportSettings& /*settings*/,
                          std::string& path) override {
        static constexpr int kModels[] = {25, 28, 27, 26, 23, 24, 33, 34};
        vlFileChoice chosen;
        if (!chosen.chooseOpenFile(static_cast<int>(std::size(kModels)), kModels, title, title))
            return false;
        path = chosen.path();
        return !path.empty();
    }
    bool chooseExportFile(const char* title, ModelExportSettings& settings,
                          std::string& path) override {
        // The first six import types in the same order; the last two of that list can be read but
        // are not offered for saving.
        static constexpr int kModels[] = {25, 28, 27, 26, 23, 24};
        vlFileChoice chosen;
        int type = 0;
        int index = 0;
        if (!chosen.chooseSaveFile(static_cast<int>(std::size(kModels)), kModels, title, "", &type,
                                   &index))
            return false;
        // The setting takes the dialog's index, not its file type, so the order of kModels
        // matters: moving an entry could change what a stored number means. It is written before
        // the path is tested, so an accepted dialog with an empty path changes it as well, while a
        // cancel does not.
        settings.type = index;
        path = chosen.path();
        return !path.empty();
    }
};

// The track manager's questions come as an array of labels and are answered from 0, unlike the
// answers counted from 1 in the classes above.
class AppTimelineQuestions : public TimelineUserInterface {
  public:
    int askQuestion(const char* text, const char* const* buttons, int count) override {
        if (count < 1) return -1;
        const char* first = buttons[0];
        // Labels past count are not read, so the array needs only count entries. An alert has room
        // for three, and further labels are not shown.
        const char* second = count > 1 ? buttons[1] : nullptr;
        const char* third = count > 2 ? buttons[2] : nullptr;
        return questionAnswer(alertDialog(nullptr, text, first, second, third, 0, ""), count);
    }
    bool shiftDown() const override { return isShiftDown(); }
};

// The Object Drawing view's copy, paste and duplicate of whole objects: the frame window's.
class FrameWindowObjects : public VectorViewHost {
  public:
    bool copyObjects() override {
        LumiFrameWindow* frame = frameWindow();
        return frame != nullptr && frame->copy();
    }
    // The pasted objects are the level: the frame window's paste records the selection first.
    bool pasteObjects(int32_t offset, int32_t newLayer) override {
        LumiFrameWindow* frame = frameWindow();
        if (frame == nullptr) return false;
        // Opened only after the frame window is known to exist, so a paste that cannot happen
        // makes no level. It lives until the method returns and therefore spans the whole paste.
        UndoAction level(UndoAction::Level::content);
        return frame->paste(offset, newLayer);
    }
    bool duplicateObjects() override {
        LumiFrameWindow* frame = frameWindow();
        return frame != nullptr && frame->duplicate(1);
    }

  private:
    static LumiFrameWindow* frameWindow() {
        // The inert frame manager has no window, and a window of another type fails the cast. Both
        // come back as null, which the three callers turn into false.
        return dynamic_cast<LumiFrameWindow*>(appFrameManager().frameWindow());
    }
};

// The bevel editor's neighbours: the Object Controls list the edge styles again once a locked
// bevel was copied, and the panels that show the edited object follow an edit of its bevel.
class ProgramBevelEditorHost : public BevelEditorHost {
  public:
    void reloadEdgeStyles() override {
        // The cast covers both an absent panel and one of another type registered under this
        // number; nothing is reloaded then.
        if (auto* controls = dynamic_cast<LumiObjectPanel*>(projectPanel(kObjectControlsPanel)))
            controls->reloadEdgeStyles(false, false);
    }
    void bevelEdited() override {
        // Panels that are not registered are passed over, so an edit works with any of them
        // missing. The material splits panel is run separately because it takes a different
        // argument.
        for (const int number : {kPreviewPanel, kObjectDrawingPanel, kObjectListPanel}) {
            if (ProjectPanel* panel = projectPanel(number)) panel->run(PanelStep::update, 1);
        }
        if (ProjectPanel* splits = projectPanel(kMaterialSplitsPanel))
            splits->run(PanelStep::update, 0);
    }
};

// The locate dialog for a picture a material or style names but that is not where it was,
// over the picture types in the order the locator offers them; Skip and "Skip All" come back as
// the user left them.
LocateFileAnswer locateMissingPicture(const LocateFileRequest& request) {
    static constexpr int kPictureTypes[] = {
        kFileTypeImages, kFileTypeQuicktimeMovie, kFileTypePng, kFileTypeTarga,
        kFileTypeJpeg,   kFileTypeJpeg2000,       kFileTypeBmp, kFileTypeTiff};
    vlFileChoice chosen;
    LocateFileAnswer answer;
    // skipAll is written straight into the answer, so it reaches the caller even when no file is
    // taken.
    const bool taken = ::locateFile(chosen, static_cast<int>(std::size(kPictureTypes)),
                                    kPictureTypes, request.prompt.c_str(), &answer.skipAll);
    answer.path = taken ? chosen.path() : std::string();
    // Derived from the path, so a cancelled dialog and an accepted one without a path count alike.
    // The caller finds either a path or skipped set, never both.
    answer.skipped = answer.path.empty();
    return answer;
}

}  // namespace app_services_detail

using namespace app_services_detail;

// With three buttons, alert answer 2 becomes 1, and a closed alert becomes 2, the last button.
// With five, only answers 1 to 3 can come from a button, and a closed alert becomes 4, the last of
// the caller's list. A question without buttons gives -1.
int questionAnswer(int alertAnswer, int count) {
    if (count < 1) return -1;
    const int shown = count < 3 ? count : 3;
    if (alertAnswer >= 1 && alertAnswer <= shown) return alertAnswer - 1;
    return count - 1;
}

PreferencesEditor registeredPreferencesEditor() {
    return preferencesEditor;
}

// Replaces the earlier editor; null takes it away, and the preferences command then has no effect.
void setPreferencesEditor(PreferencesEditor editor) {
    preferencesEditor = editor;
}

// Made on the first call and the same object ever after; callers must not delete it.
ProjectWindows* appProjectWindows() {
    static AppProjectWindows windows;
    return &windows;
}

// The services are function statics because the libraries are given only their addresses. Calling
// this again registers the same objects once more and makes no new ones.
void registerAppShellServices() {
    MissingPictureLocator& pictures = missingPictureLocator();
    pictures.setDialog(locateMissingPicture);
    // Given as a function, not a value, so the path is read when the locator asks and follows a
    // change of project. Without an application it is empty.
    pictures.setProjectPath([] {
        const VelloranApp* app = theApp();
        return app != nullptr ? app->projectPath() : std::string();
    });
    setProjectWindows(appProjectWindows());
    static AppObjectCommandServices objects;
    setObjectCommandServices(&objects);
    static AppModelDialogs models;
    setModelDialogServices(&models);
    static AppTimelineQuestions timeline;
    setTimelineUserInterface(&timeline);
    static FrameWindowObjects drawingViewObjects;
    setVectorViewHost(&drawingViewObjects);
    static ProgramBevelEditorHost bevelEditor;
    setBevelEditorHost(&bevelEditor);
}
