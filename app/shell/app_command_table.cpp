/*
 * Runs menu commands and keyboard shortcuts from two constant tables. kCommands has a row for each
 * id or range of ids, and kKeys maps key combinations to those ids, to panel events or to both. A
 * menu id or a key is looked up and its row given to runAppCommand, which may stop playback,
 * offers the command to a focused panel, opens an undo level and then calls the handler or sends
 * the panel event. updateMenus uses the same rows' checks to enable the menu items. The order of
 * rows matters in both tables.
 */
#include "app/shell/app_command_table.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/app_parts.h"
#include "app/shell/frame_panels.h"
#include "app/shell/lumi_frame_window.h"
#include "app/shell/main_menu.h"
#include "app/shell/velloran_app.h"
#include "core/alert_message.h"
#include "exchange/lumi_object_manager.h"
#include "platform/window/native_window.h"
#include "project/lumi_scene_manager.h"
#include "project/panel_registry.h"
#include "project/project_prefs.h"
#include "project/project_undo.h"
#include "scene/object.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "text/character_objects.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_loop.h"
#include "toolkit/vl_window.h"

namespace app_command_table_detail {

using namespace app_command;
using U = CommandUndo;

constexpr char kClearSceneQuestion[] = "Are you sure you want to delete everything in the scene?";

// The panels' command numbers that the rows send.
namespace panel_command {
constexpr int kSelect = 2;  // value: kSelectAllValue, kDeselectAllValue or kSelectInvisibleValue
constexpr int kCreate = 3;  // value: the creation code
constexpr int kClearObjects = 6;
constexpr int kResetTransform = 8;
constexpr int kDelete = 10;
constexpr int kMoveToCentre = 11;
constexpr int kConvertOutlines = 18;
constexpr int kClearBackground = 16;     // the 3D Preview's
// A command number has a meaning only together with its panel: 11 is kMoveToCentre for the Object
// Controls and kOutputRenderFrame for the Output panel, and 6 is shared in the same way. A row
// must therefore pair the number with the right panel.
constexpr int kOutputRenderFrame = 11;   // the Output panel's
constexpr int kPreviewShortcut = 6;      // the 3D Preview's Control+Alt keys
constexpr int kGroupLayers = 1000013;    // the Object List's
constexpr int kUngroupLayers = 1000014;  // the Object List's
constexpr int kSelectAllValue = 1001;
constexpr int kDeselectAllValue = 1002;
constexpr int kSelectInvisibleValue = 1003;
// Creation codes.
constexpr int kIllustrator = 1;
constexpr int kText = 3;
constexpr int kDefaultPrimitive = 4;
constexpr int kModel = 15;
constexpr int kLathe = 19;
constexpr int kNull = 20;
// Sphere ... Pyramid (4) send the codes 5 to 14: the id plus this.
constexpr int kPrimitiveFromId = 5 - kFirstSphere;
}  // namespace panel_command

// The window that takes Cut, Copy and Paste: the focused one when it handles edit commands.
vlWindow* focusedEditWindow() {
    vlWindow* focused = focusedWindow();
    return focused != nullptr && focused->handlesEditCommands() ? focused : nullptr;
}

// Null when there is no frame window or it is of another class, and the edit handlers below then
// do nothing.
LumiFrameWindow* frameEditWindow() {
    return dynamic_cast<LumiFrameWindow*>(appFrameManager().frameWindow());
}

// The Material Editor, when it is built.
vlWindow* materialEditor() {
    return appFrameManager().panel(kMaterialEditorPanel);
}

void sendMenuCommandToPanel(int number, int command, int value) {
    // A command for a panel that is not built is dropped without a message.
    if (vlWindow* panel = appFrameManager().panel(number)) panel->sendCommand(command, value, 22);
}

// A step may put back any member, the cameras included, whatever kind the level's first member
// is: the 3D views show the result at once.
void stepHistory(LumiSceneManager& scenes, bool redo) {
    const int code = redo ? redoProject(scenes) : undoProject(scenes);
    // A negative code ends the step here, without a refresh of the preview.
    if (code < 0) return;
    if (vlWindow* preview = appFrameManager().panel(kPreviewPanel)) preview->refresh();
}

// --- the checks ---

SceneX* currentSceneOf(VelloranApp& app) {
    return app.sceneManager() != nullptr ? app.sceneManager()->scene() : nullptr;
}

// Without an object manager the count is 0, so the items that need a selection are disabled rather
// than left as they were.
int selectedObjects() {
    LumiObjectManager* objects = objectManager();
    return objects != nullptr ? objects->selectedObjectCount() : 0;
}

std::optional<bool> documentFocused(VelloranApp&) {
    vlWindow* focused = vlWindow::fromHandle(plat::focusWindow());
    vlWindow* host = focused != nullptr ? focused->hostWindow() : nullptr;
    // True when no window is focused as well as when the focus lies in a host window other than
    // the frame. Only a focus inside the frame window itself turns the items off.
    return focused == nullptr || host != appFrameManager().frameWindow();
}

std::optional<bool> canUndo(VelloranApp& app) {
    // Both counts start at 0, so the item is off unless undoState reports a step.
    int position = 0, redo = 0;
    undoState(currentSceneOf(app), position, redo);
    return position > 0;
}

std::optional<bool> canRedo(VelloranApp& app) {
    int position = 0, redo = 0;
    undoState(currentSceneOf(app), position, redo);
    return redo > 0;
}

// The edit target: the focused window that handles edit commands, else the frame window; no
// rule without a frame window.
vlWindow* editTarget() {
    // Without a frame window there is nothing to judge by. The checks that call this then return
    // nullopt, which updateMenus takes as "leave the item alone" and appCommandEnabled as
    // "enabled"; false would disable the item.
    if (appFrameManager().frameWindow() == nullptr) return nullptr;
    vlWindow* target = focusedEditWindow();
    return target != nullptr ? target : appFrameManager().frameWindow();
}

std::optional<bool> targetHasSelection(VelloranApp&) {
    if (vlWindow* target = editTarget()) return target->hasSelection();
    return std::nullopt;
}

std::optional<bool> targetCanPaste(VelloranApp&) {
    if (vlWindow* target = editTarget()) return target->canPaste();
    return std::nullopt;
}

std::optional<bool> frameCanPaste(VelloranApp&) {
    // The frame is asked directly, not through editTarget, because Paste On New Layer goes to the
    // frame window whatever has the focus.
    if (vlWindow* frame = appFrameManager().frameWindow()) return frame->canPaste();
    return std::nullopt;
}

std::optional<bool> objectsSelected(VelloranApp&) {
    if (appFrameManager().frameWindow() == nullptr) return std::nullopt;
    return selectedObjects() > 0;
}

std::optional<bool> backgroundChosen(VelloranApp&) {
    // Both the frame and the preview window must exist before the question has an answer. The same
    // panel number is then looked up as a ProjectPanel, which is the interface that knows about
    // the background image.
    if (appFrameManager().frameWindow() == nullptr ||
        appFrameManager().panel(kPreviewPanel) == nullptr)
        return std::nullopt;
    const ProjectPanel* preview = projectPanel(kPreviewPanel);
    return preview != nullptr && preview->hasBackgroundImage();
}

std::optional<bool> currentIsExtruded(VelloranApp&) {
    if (appFrameManager().frameWindow() == nullptr) return std::nullopt;
    LumiObjectManager* objects = objectManager();
    Object* current = objects != nullptr ? objects->currentObject() : nullptr;
    // No current object gives false, not nullopt, so the item is disabled when nothing is current.
    return current != nullptr && current->subkind() == 2;
}

std::optional<bool> currentIsText(VelloranApp&) {
    if (appFrameManager().frameWindow() == nullptr) return std::nullopt;
    LumiObjectManager* objects = objectManager();
    Object* current = objects != nullptr ? objects->currentObject() : nullptr;
    return current != nullptr && textBlockOfObject(current) != nullptr;
}

// --- the panels asked first ---

// The focused edit window other than the frame, then the Material Editor: each may take the edit
// command for a selection of its own.
template <typename Take>
bool editPanelsFirst(Take take) {
    // The frame window is passed over here because the row's own handler serves it once this
    // function returns false. The Material Editor is asked in second place, and not again if it is
    // the focused window that has just declined. The first window whose take returns true ends the
    // command.
    vlWindow* frame = appFrameManager().frameWindow();
    if (vlWindow* w = focusedEditWindow(); w != nullptr && w != frame && take(*w)) return true;
    vlWindow* editor = materialEditor();
    return editor != nullptr && editor != focusedEditWindow() && take(*editor);
}

bool cutFirst(VelloranApp&, int) {
    return editPanelsFirst([](vlWindow& w) { return w.cut(); });
}
bool copyFirst(VelloranApp&, int) {
    return editPanelsFirst([](vlWindow& w) { return w.copy(); });
}
bool pasteFirst(VelloranApp&, int) {
    // Shift held: always the frame window's paste on a new layer.
    if (isShiftDown()) return false;
    return editPanelsFirst([](vlWindow& w) { return w.paste(0, 0); });
}
bool duplicateFirst(VelloranApp&, int) {
    return editPanelsFirst([](vlWindow& w) { return w.duplicate(); });
}
bool deleteFirst(VelloranApp&, int) {
    // Delete does not go through editPanelsFirst: only the Material Editor may claim it, and
    // otherwise the row's event deletes the selected objects.
    ProjectPanel* editor = projectPanel(kMaterialEditorPanel);
    return editor != nullptr && editor->takeDeleteKey();
}

// --- the handlers ---

void runFileCommand(VelloranApp& app, int id) {
    app.onFileCommand(id);
}
// Playback stops first, as for the File menu's other commands.
void runRenderFrame(VelloranApp& app, int) {
    // runAppCommand stops playback only for edit, object and primitive ids. Render Frame is a File
    // command outside those ranges, so it has to stop playback itself.
    app.stopPlayback();
    sendMenuCommandToPanel(kOutputPanel, panel_command::kOutputRenderFrame, 0);
}
void runRecentScene(VelloranApp& app, int id) {
    app.openRecent(id);
}
void runUndo(VelloranApp& app, int) {
    if (LumiSceneManager* scenes = app.sceneManager()) stepHistory(*scenes, false);
}
void runRedo(VelloranApp& app, int) {
    if (LumiSceneManager* scenes = app.sceneManager()) stepHistory(*scenes, true);
}
void runCut(VelloranApp&, int) {
    if (LumiFrameWindow* frame = frameEditWindow()) frame->cut();
}
void runCopy(VelloranApp&, int) {
    if (LumiFrameWindow* frame = frameEditWindow()) frame->copy();
}
void runPaste(VelloranApp& app, int) {
    // pasteFirst declines while Shift is held, so the command arrives here without a panel having
    // taken it. The whole row of Paste On New Layer is run, not just its handler, so that row's
    // own check and undo setting apply.
    if (isShiftDown()) {
        if (const AppCommand* onNewLayer = findAppCommand(kPasteOnNewLayer))
            runAppCommand(app, *onNewLayer, kPasteOnNewLayer);
        return;
    }
    if (LumiFrameWindow* frame = frameEditWindow()) frame->paste(0, 0);
}
void runPasteOnNewLayer(VelloranApp&, int) {
    // The second argument is what sets this apart from the plain paste: 1 asks for a new layer, 0
    // does not.
    if (LumiFrameWindow* frame = frameEditWindow()) frame->paste(0, 1);
}
void runDuplicate(VelloranApp&, int) {
    if (LumiFrameWindow* frame = frameEditWindow()) frame->duplicate(1);
}
// Asked first, then as File > New Scene (which offers to save the scene first).
void runClearScene(VelloranApp& app, int) {
    // Only 1, the answer of the first button, goes on; any other result leaves the scene as it is.
    if (alertDialog(nullptr, kClearSceneQuestion, "Yes", "No", nullptr, 0, "") != 1) return;
    app.onFileCommand(kNewScene);
}
void runImportImages(VelloranApp&, int id) {
    // Two rows share this handler, and the id tells whether a folder or an image is to be chosen.
    if (LumiObjectManager* objects = objectManager())
        objects->importImages(id == kImportImageFolder, false);
}
// A cloth flag of size 10 on a track of its own, as the start-up dialog's flag choice makes it
// (without its change of view).
void runCreateFlag(VelloranApp&, int) {
    if (LumiObjectManager* objects = objectManager())
        objects->createFlagObject(nullptr, true, false, 10.0);
}
void runExportModel(VelloranApp&, int) {
    if (LumiObjectManager* objects = objectManager();
        objects != nullptr && objects->exportModel() != 0)
        alertMessage(kExportFailed);
}
void runConvertToLathe(VelloranApp&, int) {
    if (LumiObjectManager* objects = objectManager()) objects->convertObjects();
}
void runObjectStatistics(VelloranApp&, int) {
    if (LumiObjectManager* objects = objectManager()) objects->dumpObjectStats();
}
void runClearSelection(VelloranApp& app, int) {
    // The scene's selection is emptied before the object manager is told, so that selectionChanged
    // runs on the cleared state. The preview is refreshed last, when both are done.
    if (SceneX* scene = currentSceneOf(app)) scene->clearSelection(true);
    if (LumiObjectManager* objects = objectManager()) objects->selectionChanged(false);
    if (vlWindow* preview = appFrameManager().panel(kPreviewPanel)) preview->refresh();
}
void runShowPanel(VelloranApp& app, int id) {
    app.onPanelCommand(id);
    // Showing a panel changes the check marks of the Panel menu, so all the menus are brought up
    // to date after it, not before.
    app.updateMenus(-1);
}
void runWindowCommand(VelloranApp& app, int id) {
    app.onWindowCommand(id);
}

// Rows of the commands that send an event to a panel.
constexpr AppCommand panelRow(int id, const char* item, int panel, int command, int value,
                              CommandUndo undo,
                              std::optional<bool> (*enabled)(VelloranApp&) = nullptr,
                              bool (*focused)(VelloranApp&, int) = nullptr) {
    // No handler is set in such a row, which is what leads runAppCommand on to its panel branch: a
    // row with a handler never sends its panel event. A negative value is not sent as it stands
    // but added to the id.
    AppCommand row;
    row.first = row.last = id;
    row.item = item;
    row.panel = panel;
    row.command = command;
    row.value = value;
    row.undo = undo;
    row.enabled = enabled;
    row.focused = focused;
    return row;
}

constexpr AppCommand handledRow(int first, int last, const char* item,
                                void (*run)(VelloranApp&, int), CommandUndo undo = U::none,
                                std::optional<bool> (*enabled)(VelloranApp&) = nullptr,
                                bool (*focused)(VelloranApp&, int) = nullptr,
                                bool stopsPlayback = true) {
    // One row may cover a range of ids, from first to last inclusive. The handler receives the id
    // that was chosen and can tell the members of the range apart by it.
    AppCommand row;
    row.first = first;
    row.last = last;
    row.item = item;
    row.run = run;
    row.undo = undo;
    row.enabled = enabled;
    row.focused = focused;
    row.stopsPlayback = stopsPlayback;
    return row;
}

constexpr AppCommand noItemRow(int first, int last = 0) {
    // The row has neither handler nor panel, so running it carries out nothing. It still makes the
    // id known: findAppCommand finds it and dispatchMenuCommand returns true. A last of 0 stands
    // for a single id.
    AppCommand row;
    row.first = first;
    row.last = last == 0 ? first : last;
    return row;
}

namespace pc = panel_command;

// Every command of the menu bar and of the shortcuts, by id.
constexpr AppCommand kCommands[] = {
    // The recent scenes of the File menu, and "Clear Recent Scenes" after them.
    handledRow(kFirstRecentScene, kLastRecentScene, "Open Recent Scene", runRecentScene),
    handledRow(kNewScene, kNewScene, "New Scene", runFileCommand),
    handledRow(kOpenScene, kOpenScene, "Open Scene...", runFileCommand),
    handledRow(1003, 1005, "", runFileCommand),
    handledRow(kClose, kClose, "Close", runFileCommand, U::none, documentFocused),
    handledRow(kSaveScene, kSaveScene, "Save Scene", runFileCommand),
    handledRow(kSaveSceneAs, kSaveSceneAs, "Save Scene As...", runFileCommand),
    handledRow(kSavePicture, kSavePicture, "Save Picture...", runFileCommand, U::none,
               documentFocused),
    handledRow(1010, 1010, "Revert to Saved", runFileCommand),
    handledRow(1011, 1011, "", runFileCommand),
    handledRow(kCollectFiles, kCollectFiles, "Collect Files...", runFileCommand),
    handledRow(1013, 1013, "", runFileCommand),
    handledRow(kRenderFrame, kRenderFrame, "Render Frame", runRenderFrame),
    handledRow(1015, 1015, "", runFileCommand),
    handledRow(kPreferences, kPreferences, "Preferences...", runFileCommand),
    handledRow(1017, 1017, "", runFileCommand),
    handledRow(1018, 1018, "Exit", runFileCommand),
    handledRow(kUndo, kUndo, "Undo", runUndo, U::none, canUndo),
    handledRow(kRedo, kRedo, "Redo", runRedo, U::none, canRedo),
    noItemRow(2003),
    handledRow(kCut, kCut, "Cut", runCut, U::firstRecorded, targetHasSelection, cutFirst),
    handledRow(kCopy, kCopy, "Copy", runCopy, U::none, targetHasSelection, copyFirst),
    handledRow(kPaste, kPaste, "Paste", runPaste, U::content, targetCanPaste, pasteFirst),
    handledRow(kPasteOnNewLayer, kPasteOnNewLayer, "Paste On New Layer", runPasteOnNewLayer,
               U::content, frameCanPaste),
    noItemRow(2008),
    panelRow(kDelete, "Delete", kObjectControlsPanel, pc::kDelete, 0, U::firstRecorded,
             objectsSelected, deleteFirst),
    // Asked first: the deletion takes the level once the user agreed.
    panelRow(kClearObjects, "Clear Objects", kObjectControlsPanel, pc::kClearObjects, 0,
             U::firstRecorded),
    // A new scene starts with an empty history.
    handledRow(kClearScene, kClearScene, "Clear Scene", runClearScene),
    panelRow(kClearBackground, "Clear Background", kPreviewPanel, pc::kClearBackground, 0, U::none,
             backgroundChosen),
    noItemRow(2013),
    // The frame window's duplicate takes the level when it makes a copy; a set is only copied.
    handledRow(kDuplicate, kDuplicate, "Duplicate", runDuplicate, U::firstRecorded, objectsSelected,
               duplicateFirst),
    panelRow(kSelectAll, "Select All", kObjectControlsPanel, pc::kSelect, pc::kSelectAllValue,
             U::none),
    panelRow(kSelectInvisible, "Select Invisible", kObjectControlsPanel, pc::kSelect,
             pc::kSelectInvisibleValue, U::none),
    panelRow(kDeselectAll, "Deselect All", kObjectControlsPanel, pc::kSelect, pc::kDeselectAllValue,
             U::none),
    noItemRow(2018),
    panelRow(kMoveTo3DCenter, "Move To 3D Center", kObjectControlsPanel, pc::kMoveToCentre, 0,
             U::content),
    panelRow(kResetObjectTransform, "Reset Object Transform", kObjectControlsPanel,
             pc::kResetTransform, 0, U::content, objectsSelected),
    noItemRow(3002),
    // The text window's OK takes the level; a cancelled window leaves none.
    panelRow(kCreate3DText, "Create 3D Text", kObjectControlsPanel, pc::kCreate, pc::kText,
             U::firstRecorded),
    panelRow(kCreateLathe, "Create 3D Lathe Object", kObjectControlsPanel, pc::kCreate, pc::kLathe,
             U::content),
    panelRow(kCreateDefaultPrimitive, "Create Primitive", kObjectControlsPanel, pc::kCreate,
             pc::kDefaultPrimitive, U::content),
    panelRow(kCreateNull, "Create 3D Null", kObjectControlsPanel, pc::kCreate, pc::kNull,
             U::content),
    noItemRow(3007),
    // The import takes the level once something was chosen; a cancelled chooser leaves none.
    handledRow(kImportImage, kImportImage, "Import Image Object", runImportImages,
               U::firstRecorded),
    handledRow(kImportImageFolder, kImportImageFolder, "Import Folder of Images", runImportImages,
               U::firstRecorded),
    noItemRow(3010),
    panelRow(kImportIllustrator, "Import Illustrator File", kObjectControlsPanel, pc::kCreate,
             pc::kIllustrator, U::firstRecorded),
    panelRow(kImportModel, "Import 3D Model", kObjectControlsPanel, pc::kCreate, pc::kModel,
             U::firstRecorded),
    handledRow(kExportModel, kExportModel, "Export 3D Model", runExportModel),
    noItemRow(3014),
    handledRow(kConvertToLathe, kConvertToLathe, "Convert To Lathe Object", runConvertToLathe,
               U::content, currentIsExtruded),
    panelRow(kConvertTextToOutlines, "Convert Text To Outlines", kObjectControlsPanel,
             pc::kConvertOutlines, 0, U::content, currentIsText),
    panelRow(kGroupSelected, "Group Selected", kObjectListPanel, pc::kGroupLayers, 0,
             U::firstRecorded),
    panelRow(kUngroupSelected, "Ungroup Selected", kObjectListPanel, pc::kUngroupLayers, 0,
             U::firstRecorded),
    handledRow(kObjectStatistics, kObjectStatistics, "Object Statistics", runObjectStatistics),
    handledRow(kClearSelection, kClearSelection, "Clear Selection", runClearSelection),
    handledRow(kCreateFlag, kCreateFlag, "Create Flag", runCreateFlag, U::content),
    // The Panel menu by position; the panels keep playing.
    handledRow(kFirstPanelItem, kLastPanelItem, "Panel", runShowPanel, U::none, nullptr, nullptr,
               false),
    // About and Help stop playback themselves, or not at all.
    handledRow(kAbout, kAbout, "About Facetforge", runWindowCommand, U::none, nullptr, nullptr,
               false),
    handledRow(kHelp, kHelp, "Help", runWindowCommand, U::none, nullptr, nullptr, false),
    handledRow(5003, 5099, "Window", runWindowCommand),
    [] {
        // One row serves all the primitives. Its value is negative, so runAppCommand adds the id
        // to it: kFirstSphere gives code 5 and kFirstSphere + 3 gives 8. The row stands at the end
        // because its ids are the highest, and the table must stay sorted by first for the search
        // in findAppCommand.
        AppCommand row = panelRow(kFirstSphere, "Primitive", kObjectControlsPanel, pc::kCreate,
                                  pc::kPrimitiveFromId, U::content);
        row.last = kLastPyramid;
        return row;
    }(),
};

// The frame window's keys that stand for commands.
constexpr AppKey keyRow(uint32_t code, int shift, int alt, int command, int panel = -1,
                        int panelCommand = 0) {
    // For shift and alt, 1 asks for the key to be held, 0 for it to be up, and -1 accepts both. A
    // command of 0 makes a row that only sends its panel event.
    AppKey row;
    row.key = code;
    row.shift = shift;
    row.alt = alt;
    row.command = command;
    row.panel = panel;
    row.panelCommand = panelCommand;
    return row;
}
constexpr AppKey plainKeyRow(uint32_t code, int alt, int command) {
    // A key pressed without Control. findAppKey compares control exactly, so the same key with
    // Control held does not match this row, while Shift is accepted either way.
    AppKey row = keyRow(code, -1, alt, command);
    row.control = false;
    return row;
}

constexpr int kEither = -1;
constexpr uint32_t kCommaKey = ',';
// A key code the toolkit delivers for a key of no character; Control+Alt with it is the 3D
// Preview's.
constexpr uint32_t kPreviewKey = 168;

// The first matching row wins, so the row that asks for a modifier must stand before the row of
// the same key that accepts either state. If the general 'A' row came first, Control+Shift+A would
// select everything instead of deselecting. Letters are stored as capitals, since findAppKey
// raises the typed letter before it compares.
constexpr AppKey kKeys[] = {
    // Delete and Backspace: the Material Editor first, then the selected objects. With Alt they
    // are the timeline's.
    plainKeyRow(kKeyDelete, 0, kDelete),
    plainKeyRow(plat::key::kBackspace, 0, kDelete),
    plainKeyRow(plat::key::kEscape, kEither, kClearSelection),
    keyRow(kCommaKey, kEither, kEither, kPreferences),
    keyRow('A', 1, kEither, kDeselectAll),
    keyRow('A', kEither, kEither, kSelectAll),
    keyRow('C', 1, kEither, kCollectFiles),
    keyRow('C', kEither, kEither, kCopy),
    keyRow('D', kEither, 1, kDuplicate, kPreviewPanel, panel_command::kPreviewShortcut),
    keyRow('D', kEither, kEither, kDuplicate),
    keyRow('E', kEither, kEither, kExportModel),
    keyRow('F', 1, kEither, kImportImageFolder),
    keyRow('F', kEither, kEither, kImportIllustrator),
    keyRow('G', 1, kEither, kUngroupSelected),
    keyRow('G', kEither, kEither, kGroupSelected),
    keyRow('I', 1, kEither, kImportImage),
    keyRow('I', kEither, kEither, kImportModel),
    keyRow('L', kEither, kEither, kCreateLathe),
    keyRow('N', kEither, kEither, kNewScene),
    keyRow('O', kEither, kEither, kOpenScene),
    keyRow('P', 1, kEither, kObjectStatistics),
    keyRow('P', kEither, kEither, kCreateDefaultPrimitive),
    keyRow('R', kEither, 1, 0, kPreviewPanel, panel_command::kPreviewShortcut),
    keyRow('R', kEither, kEither, kRenderFrame),
    keyRow('S', kEither, kEither, kSaveScene),
    keyRow('T', kEither, kEither, kCreate3DText),
    keyRow('V', 1, kEither, kPasteOnNewLayer),
    keyRow('V', kEither, kEither, kPaste),
    keyRow('X', kEither, kEither, kCut),
    keyRow('Y', kEither, kEither, kRedo),
    keyRow('Z', 1, kEither, kRedo),
    keyRow('Z', kEither, kEither, kUndo),
    keyRow(kPreviewKey, kEither, 1, 0, kPreviewPanel, panel_command::kPreviewShortcut),
};

bool modifierMatches(int wanted, bool held) {
    // With wanted 0 a held key fails, with 1 a released key fails, and kEither passes both.
    return wanted == kEither || (wanted != 0) == held;
}

uint32_t upperLetter(uint32_t key) {
    // Only a to z are changed, so 'd' finds the 'D' rows, while codes such as kPreviewKey and the
    // comma pass through as they are.
    return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key;
}

}  // namespace app_command_table_detail

using namespace app_command_table_detail;

std::span<const AppCommand> appCommands() {
    return kCommands;
}

const AppCommand* findAppCommand(int id) {
    // upper_bound stops at the first row that starts after the id, so the row before it is the
    // only one that can hold the id. For 1004 it stops just past the row 1003 to 1005, and the
    // step back lands on that row. This needs rows sorted by first and ranges that do not overlap;
    // a row added out of order could make other ids unfindable.
    auto row = std::upper_bound(std::begin(kCommands), std::end(kCommands), id,
                                [](int value, const AppCommand& c) { return value < c.first; });
    // The id lies before the first row, and there is no row to step back to.
    if (row == std::begin(kCommands)) return nullptr;
    --row;
    // An id in a gap between two rows gets as far as the row before the gap and is turned away by
    // that row's last.
    return id <= row->last ? &*row : nullptr;
}

bool appCommandEnabled(VelloranApp& app, const AppCommand& row) {
    if (row.enabled == nullptr) return true;
    // A check without an opinion counts as enabled here, just like a row without a check.
    return row.enabled(app).value_or(true);
}

void runAppCommand(VelloranApp& app, const AppCommand& row, int id) {
    // Outside these three ranges the row's stopsPlayback is not consulted, so a File or Window
    // command that needs playback stopped must see to it in its handler. Inside them the playback
    // stops before any panel is offered the command.
    const bool editOrObject = (id >= kUndo && id <= kMoveTo3DCenter) ||
                              (id >= kResetObjectTransform && id <= kCreateFlag) ||
                              (id >= kFirstSphere && id <= kLastPyramid);
    if (editOrObject && row.stopsPlayback) app.stopPlayback();
    // A panel that takes the command ends it here, and the row's handler or event does not run.
    // When the panel declines, the inner undo action goes out of scope at the closing brace,
    // before the row's own level is made, so the two never overlap.
    if (row.focused != nullptr) {
        // A panel's own edit (a shader block duplicated: copied, added, filled) is one level too.
        UndoAction own(UndoAction::Level::firstRecorded, currentSceneOf(app));
        if (row.focused(app, id)) return;
    }
    // The action's one undo level, once its check has passed.
    std::optional<UndoAction> level;
    // The level lives to the end of the function and so spans the handler or the panel event
    // below. A failed check only withholds the level: the command still runs, so a handler must
    // cope by itself with having nothing to act on.
    if (row.undo != CommandUndo::none && appCommandEnabled(app, row))
        level.emplace(row.undo == CommandUndo::content ? UndoAction::Level::content
                                                       : UndoAction::Level::firstRecorded,
                      currentSceneOf(app));
    // The handler takes precedence over the panel, and a row with neither does nothing.
    if (row.run != nullptr) {
        row.run(app, id);
    } else if (row.panel >= 0) {
        // A negative value is an offset from the id, which lets one row send a different code for
        // each id of its range. A row can therefore not send a negative constant.
        sendMenuCommandToPanel(row.panel, row.command, row.value < 0 ? id + row.value : row.value);
    }
}

std::span<const AppKey> appKeys() {
    return kKeys;
}

const AppKey* findAppKey(uint32_t code, bool control, bool shift, bool alt) {
    const uint32_t wanted = upperLetter(code);
    for (const AppKey& row : kKeys) {
        // Control must match exactly, Shift and Alt by the row's wish. With Control held, 'a' and
        // Shift reach the first 'A' row, kDeselectAll; without Shift that row is passed over and
        // the next one gives kSelectAll.
        if (row.key == wanted && row.control == control && modifierMatches(row.shift, shift) &&
            modifierMatches(row.alt, alt))
            return &row;
    }
    return nullptr;
}

void runAppKey(VelloranApp& app, const AppKey& row) {
    // A row may have a command, a panel event or both, and the command runs first. Control+Alt+D
    // duplicates and then informs the 3D Preview, while Control+Alt+R, whose command is 0, only
    // sends the event.
    if (row.command != 0) {
        if (const AppCommand* command = findAppCommand(row.command))
            runAppCommand(app, *command, row.command);
    }
    if (row.panel >= 0) sendMenuCommandToPanel(row.panel, row.panelCommand, row.value);
}

// Only the low 16 bits of the id count, read as signed: 67537 becomes 2001, and 40000 becomes
// -25536. The result tells whether the id has a row, not whether anything was done, so the ids
// without an item answer true as well.
bool VelloranApp::dispatchMenuCommand(int id) {
    // The id travels as a signed 16-bit number.
    id = static_cast<int16_t>(static_cast<uint16_t>(id & 0xFFFF));
    const AppCommand* row = findAppCommand(id);
    if (row == nullptr) return false;
    runAppCommand(*this, *row, id);
    return true;
}

void VelloranApp::onEditCommand(int id) {
    // Ids outside the Edit menu's range are ignored even when they have a row in the table. A new
    // edit command beyond 2019 needs this bound moved too.
    if (id < 2001 || id > 2019) return;
    if (const AppCommand* row = findAppCommand(id)) runAppCommand(*this, *row, id);
}

void VelloranApp::onObjectCommand(int id) {
    // The object commands lie in two ranges, the Object menu's and the primitives', with
    // kCreateFlag named on its own. Other ids are ignored here, whatever the table holds for them.
    if (!((id >= 3001 && id <= 3018) || id == kCreateFlag || (id >= 7001 && id <= 7010))) return;
    if (const AppCommand* row = findAppCommand(id)) runAppCommand(*this, *row, id);
}

void VelloranApp::onPanelCommand(int id) {
    // The item stands for a position in the Panel menu, not for a panel number: 4003 is position
    // 2, and the frame manager translates it. A negative answer means that no panel stands there.
    const int panel = appFrameManager().menuPanelAt(id - 4001);
    if (panel >= 0) appFrameManager().showPanel(panel);
}

bool VelloranApp::updateMenus(int id) {
    stopPlayback();
    AppMenuBar& bar = appMenuBar();
    AppFrameManager& frames = appFrameManager();
    // -1 asks for a full update, and only then is the recent list rebuilt. Any other id limits the
    // row checks and the panel marks to that one item.
    if (id == -1) {
        std::vector<std::string> names;
        for (const std::string& path : projectPrefs().recentProjects) {
            // The menu shows the file name alone, the part after the last slash, cut to 255
            // characters; a path without a slash is used whole. The order of the names follows the
            // stored list.
            const size_t slash = path.find_last_of('/');
            names.push_back(
                (slash == std::string::npos ? path : path.substr(slash + 1)).substr(0, 255));
        }
        bar.setRecentScenes(names);
    }
    // Each row's own check sets its item; a single id answers its own (true without a rule).
    bool answer = true;
    for (const AppCommand& row : appCommands()) {
        // A single id is compared with row.first only, so an id further inside a range matches no
        // row here and the answer stays true.
        if (row.enabled == nullptr || (id != -1 && id != row.first)) continue;
        const std::optional<bool> enabled = row.enabled(*this);
        // Without an opinion from the check, the item keeps its present state.
        if (!enabled.has_value()) continue;
        bar.enableItem(row.first, *enabled);
        if (row.first == id) answer = *enabled;
    }
    if (vlWindow* frame = frames.frameWindow()) {
        // The Window menu marks the focused document window, or the frame window.
        vlWindow* focused = vlWindow::fromHandle(plat::focusWindow());
        vlWindow* host = focused != nullptr ? focused->hostWindow() : nullptr;
        // With no focused window the frame's item is marked, so the menu does not end up without a
        // mark.
        bar.checkItem(kFirstDocumentCommand, host == frame || host == nullptr);
        // The documents follow the frame's item in the order of windows_: the first has
        // kFirstDocumentCommand + 1. Each item is set either way, which also clears the mark of
        // the window that had the focus before.
        for (size_t i = 0; i < windows_.size(); ++i)
            bar.checkItem(kFirstDocumentCommand + 1 + static_cast<int>(i), windows_[i] == host);
        for (int panel = 0; panel < kFramePanelCount; ++panel) {
            const int index = frames.menuIndexOf(panel);
            // A negative index means that the panel has no place in the menu. The index is also
            // what makes the item's id, so a single id is compared with that sum and not with the
            // panel's number.
            if (index < 0 || (id != -1 && index + kFirstPanelItem != id)) continue;
            bar.checkItem(kFirstPanelItem + index, frames.isPanelShown(panel));
        }
    }
    return answer;
}
