#pragma once

#include <span>

class VelloranApp;

// What a command does, beyond its handler: the few kinds of action the rows below share.
enum class CommandAction {
    file,         // the application's File handler
    recentScene,  // one of the recent scenes, or "Clear Recent Scenes"
    undo,
    redo,
    cut,  // the edit target's cut (the focused window, else the frame window)
    copy,
    paste,          // Shift held: paste on a new layer
    pasteNewLayer,  // always the frame window's
    duplicate,
    sendToPanel,   // a command event (command, value, kind 22) to the panel of the number
    importImages,  // value: 1 for a folder
    exportModel,
    convertToLathe,
    showPanel,  // a Panel-menu position
    window,     // the application's Window handler
    nothing,    // an id of no item: consumed without effect
};

// One row of the program's command table: every menu item and shortcut command, with the ids it
// covers. Rows are sorted by id and do not overlap.
struct AppCommand {
    int first = 0;
    int last = 0;
    const char* item = "";
    CommandAction action = CommandAction::nothing;
    int panel = -1;
    int command = 0;
    int value = 0;
    // The timeline stops playing before the command runs.
    bool stopsPlayback = true;
};

// The whole table.
std::span<const AppCommand> appCommands();
// The row that covers the id, or none (the frame's default handling then takes it).
const AppCommand* findAppCommand(int id);
// Carries out the row's action for the id.
void runAppCommand(VelloranApp& app, const AppCommand& row, int id);
