#pragma once

#include <cstdint>
#include <optional>
#include <span>

class VelloranApp;

// The command ids of the menu bar, its accelerators and the frame window's keys.
namespace app_command {
inline constexpr int kFirstRecentScene = 201;
inline constexpr int kLastRecentScene = 299;
inline constexpr int kNewScene = 1001;
inline constexpr int kOpenScene = 1002;
inline constexpr int kClose = 1006;
inline constexpr int kSaveScene = 1007;
inline constexpr int kSaveSceneAs = 1008;
inline constexpr int kSavePicture = 1009;
inline constexpr int kCollectFiles = 1012;
inline constexpr int kRenderFrame = 1014;
inline constexpr int kPreferences = 1016;
inline constexpr int kUndo = 2001;
inline constexpr int kRedo = 2002;
inline constexpr int kCut = 2004;
inline constexpr int kCopy = 2005;
inline constexpr int kPaste = 2006;
inline constexpr int kPasteOnNewLayer = 2007;
inline constexpr int kDelete = 2009;
inline constexpr int kClearObjects = 2010;
inline constexpr int kClearScene = 2011;
inline constexpr int kClearBackground = 2012;
inline constexpr int kDuplicate = 2014;
inline constexpr int kSelectAll = 2015;
inline constexpr int kSelectInvisible = 2016;
inline constexpr int kDeselectAll = 2017;
inline constexpr int kMoveTo3DCenter = 2019;
inline constexpr int kResetObjectTransform = 3001;
inline constexpr int kCreate3DText = 3003;
inline constexpr int kCreateLathe = 3004;
inline constexpr int kCreateDefaultPrimitive = 3005;  // Control+P, no menu item
inline constexpr int kCreateNull = 3006;
inline constexpr int kImportImage = 3008;
inline constexpr int kImportImageFolder = 3009;
inline constexpr int kImportIllustrator = 3011;
inline constexpr int kImportModel = 3012;
inline constexpr int kExportModel = 3013;
inline constexpr int kConvertToLathe = 3015;
inline constexpr int kConvertTextToOutlines = 3016;
inline constexpr int kGroupSelected = 3017;     // Control+G, no menu item
inline constexpr int kUngroupSelected = 3018;   // Control+Shift+G, no menu item
inline constexpr int kObjectStatistics = 3019;  // Control+Shift+P, no menu item
inline constexpr int kClearSelection = 3020;    // Escape, no menu item
inline constexpr int kCreateFlag = 3021;
inline constexpr int kFirstPanelItem = 4001;
inline constexpr int kLastPanelItem = 4016;
inline constexpr int kAbout = 5001;
inline constexpr int kHelp = 5002;
inline constexpr int kFirstSphere = 7001;  // Sphere ... Pyramid (4)
inline constexpr int kLastPyramid = 7010;
}  // namespace app_command

// Whether the command's action takes one undo level, taken once where the command is run (never
// by the steps it calls): the scene's content (objects, text blocks, tracks, the selection)
// before it runs, or the first level one of its steps records.
enum class CommandUndo { none, content, firstRecorded };

// One row of the program's command table: every menu item, accelerator and command key, with the
// ids it covers. Rows are sorted by id and do not overlap.
struct AppCommand {
    int first = 0;
    int last = 0;
    const char* item = "";
    // What runs it: the handler, or else a command event (command, value, kind 22) to the panel
    // of the number; a negative value is added to the id (a run of items sending consecutive
    // values). Neither: an id of no item, consumed without effect.
    void (*run)(VelloranApp& app, int id) = nullptr;
    int panel = -1;
    int command = 0;
    int value = 0;
    // Whether it is offered: the menu item's enabled state and the condition of its undo level.
    // No answer: no rule now (the item keeps its state); no check: always offered.
    std::optional<bool> (*enabled)(VelloranApp& app) = nullptr;
    // A panel that is asked first (the focused edit window, the Material Editor); true when it
    // took the command, which then goes no further.
    bool (*focused)(VelloranApp& app, int id) = nullptr;
    CommandUndo undo = CommandUndo::none;
    // The timeline stops playing before the command runs.
    bool stopsPlayback = true;
};

// The whole table.
std::span<const AppCommand> appCommands();
// The row that covers the id, or none (the frame's default handling then takes it).
const AppCommand* findAppCommand(int id);
// Carries out the row for the id: the playback stop, the panel asked first, then (its check
// passed) the undo level and the handler.
void runAppCommand(VelloranApp& app, const AppCommand& row, int id);
// The row's enabled state now; true for a row without a rule.
bool appCommandEnabled(VelloranApp& app, const AppCommand& row);

// One key of the frame window that stands for a command: the key code (letters in upper case),
// Control, and Shift and Alt as required (-1: either). It runs the command of the id through the
// table, then sends (panel command, value) to the panel of the number when it names one.
struct AppKey {
    uint32_t key = 0;
    bool control = true;
    int shift = -1;
    int alt = -1;
    int command = 0;
    int panel = -1;
    int panelCommand = 0;
    int value = 0;
};

std::span<const AppKey> appKeys();
// The first row that matches the key and its modifiers, or none.
const AppKey* findAppKey(uint32_t key, bool control, bool shift, bool alt);
void runAppKey(VelloranApp& app, const AppKey& row);
