#include "app/shell/app_command_table.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "app/shell/app_parts.h"
#include "app/shell/lumi_frame_window.h"
#include "app/shell/velloran_app.h"
#include "core/alert_message.h"
#include "exchange/lumi_object_manager.h"
#include "platform/window/native_window.h"
#include "project/lumi_scene_manager.h"
#include "project/project_prefs.h"
#include "project/project_undo.h"
#include "scene/object.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "text/character_objects.h"
#include "toolkit/vl_loop.h"
#include "toolkit/vl_window.h"

namespace app_command_table_detail {

using A = CommandAction;

// Every command of the menu bar and of the shortcuts, by id.
constexpr AppCommand kCommands[] = {
    // The recent scenes of the File menu, and "Clear Recent Scenes" after them.
    {201, 299, "Open Recent Scene", A::recentScene},
    {1001, 1001, "New Scene", A::file},
    {1002, 1002, "Open Scene...", A::file},
    {1003, 1005, "", A::file},
    {1006, 1006, "Close", A::file},
    {1007, 1007, "Save Scene", A::file},
    {1008, 1008, "Save Scene As...", A::file},
    {1009, 1009, "Save Picture...", A::file},
    {1010, 1010, "Revert to Saved", A::file},
    {1011, 1011, "", A::file},
    {1012, 1012, "Collect Files...", A::file},
    {1013, 1013, "", A::file},
    {1014, 1014, "Render Frame", A::file},
    {1015, 1015, "", A::file},
    {1016, 1016, "Preferences...", A::file},
    {1017, 1017, "", A::file},
    {1018, 1018, "Exit", A::file},
    {2001, 2001, "Undo", A::undo},
    {2002, 2002, "Redo", A::redo},
    {2003, 2003, "", A::nothing},
    {2004, 2004, "Cut", A::cut},
    {2005, 2005, "Copy", A::copy},
    {2006, 2006, "Paste", A::paste},
    {2007, 2007, "Paste On New Layer", A::pasteNewLayer},
    {2008, 2008, "", A::nothing},
    {2009, 2009, "Delete", A::sendToPanel, 4, 10, 0},
    {2010, 2010, "Clear Objects", A::sendToPanel, 4, 6, 0},
    {2011, 2011, "Clear Scene", A::sendToPanel, 4, 7, 0},
    {2012, 2012, "Clear Background", A::sendToPanel, 1, 16, 0},
    {2013, 2013, "", A::nothing},
    {2014, 2014, "Duplicate", A::duplicate},
    {2015, 2015, "Select All", A::sendToPanel, 4, 2, 1001},
    {2016, 2016, "Select Invisible", A::sendToPanel, 4, 2, 1003},
    {2017, 2017, "Deselect All", A::sendToPanel, 4, 2, 1002},
    {2018, 2018, "", A::nothing},
    {2019, 2019, "Move To 3D Center", A::sendToPanel, 4, 11, 0},
    {3001, 3001, "Reset Object Transform", A::sendToPanel, 4, 8, 0},
    {3002, 3002, "", A::nothing},
    {3003, 3003, "Create 3D Text", A::sendToPanel, 4, 3, 3},
    {3004, 3004, "Create 3D Lathe Object", A::sendToPanel, 4, 3, 19},
    // Control+P: the default primitive, no menu item.
    {3005, 3005, "Create Primitive", A::sendToPanel, 4, 3, 4},
    {3006, 3006, "Create 3D Null", A::sendToPanel, 4, 3, 20},
    {3007, 3007, "", A::nothing},
    {3008, 3008, "Import Image Object", A::importImages, -1, 0, 0},
    {3009, 3009, "Import Folder of Images", A::importImages, -1, 0, 1},
    {3010, 3010, "", A::nothing},
    {3011, 3011, "Import Illustrator File", A::sendToPanel, 4, 3, 1},
    {3012, 3012, "Import 3D Model", A::sendToPanel, 4, 3, 15},
    {3013, 3013, "Export 3D Model", A::exportModel},
    {3014, 3014, "", A::nothing},
    {3015, 3015, "Convert To Lathe Object", A::convertToLathe},
    {3016, 3016, "Convert Text To Outlines", A::sendToPanel, 4, 18, 0},
    // Control+G and Control+Shift+G: the Object List's Group and Ungroup Selected, no menu item.
    {3017, 3017, "Group Selected", A::sendToPanel, 15, 1000013, 0},
    {3018, 3018, "Ungroup Selected", A::sendToPanel, 15, 1000014, 0},
    // The Panel menu by position; the panels keep playing.
    {4001, 4016, "Panel", A::showPanel, -1, 0, 0, false},
    // About and Help stop playback themselves, or not at all.
    {5001, 5001, "About Facetforge", A::window, -1, 0, 0, false},
    {5002, 5002, "Help", A::window, -1, 0, 0, false},
    {5003, 5099, "Window", A::window},
    // Sphere ... Pyramid: the primitives 5 to 14 in menu order.
    {7001, 7010, "Primitive", A::sendToPanel, 4, 3, -6996},
};

// The window that takes Cut, Copy and Paste: the focused one when it handles edit commands.
vlWindow* focusedEditWindow() {
    vlWindow* focused = focusedWindow();
    return focused != nullptr && focused->handlesEditCommands() ? focused : nullptr;
}

LumiFrameWindow* frameEditWindow() {
    return dynamic_cast<LumiFrameWindow*>(appFrameManager().frameWindow());
}

void sendMenuCommandToPanel(int number, int command, int value) {
    if (vlWindow* panel = appFrameManager().panel(number)) panel->sendCommand(command, value, 22);
}

// A step may put back any member, the cameras included, whatever kind the level's first member
// is: the 3D views show the result at once.
void stepHistory(LumiSceneManager& scenes, bool redo) {
    const int code = redo ? redoProject(scenes) : undoProject(scenes);
    if (code < 0) return;
    if (vlWindow* preview = appFrameManager().panel(1)) preview->refresh();
}

}  // namespace app_command_table_detail

using namespace app_command_table_detail;

std::span<const AppCommand> appCommands() {
    return kCommands;
}

const AppCommand* findAppCommand(int id) {
    auto row = std::upper_bound(std::begin(kCommands), std::end(kCommands), id,
                                [](int value, const AppCommand& c) { return value < c.first; });
    if (row == std::begin(kCommands)) return nullptr;
    --row;
    return id <= row->last ? &*row : nullptr;
}

void runAppCommand(VelloranApp& app, const AppCommand& row, int id) {
    const bool editOrObject =
        (id >= 2001 && id <= 2019) || (id >= 3001 && id <= 3018) || (id >= 7001 && id <= 7010);
    if (editOrObject && row.stopsPlayback) app.stopPlayback();
    LumiSceneManager* scenes = app.sceneManager();
    switch (row.action) {
        case A::file:
            app.onFileCommand(id);
            break;
        case A::recentScene:
            app.openRecent(id);
            break;
        case A::undo:
            if (scenes != nullptr) stepHistory(*scenes, false);
            break;
        case A::redo:
            if (scenes != nullptr) stepHistory(*scenes, true);
            break;
        case A::cut:
            if (vlWindow* w = focusedEditWindow(); w != nullptr && w->cut()) break;
            if (LumiFrameWindow* frame = frameEditWindow()) frame->cut();
            break;
        case A::copy:
            if (vlWindow* w = focusedEditWindow(); w != nullptr && w->copy()) break;
            if (LumiFrameWindow* frame = frameEditWindow()) frame->copy();
            break;
        case A::paste:
            if (isShiftDown()) {
                if (const AppCommand* onNewLayer = findAppCommand(2007))
                    runAppCommand(app, *onNewLayer, 2007);
                break;
            }
            if (vlWindow* w = focusedEditWindow(); w != nullptr && w->paste(0, 0)) break;
            if (LumiFrameWindow* frame = frameEditWindow()) frame->paste(0, 0);
            break;
        case A::pasteNewLayer:
            if (LumiFrameWindow* frame = frameEditWindow()) frame->paste(0, 1);
            break;
        case A::duplicate:
            if (vlWindow* w = focusedEditWindow(); w != nullptr && w->duplicate()) break;
            if (LumiFrameWindow* frame = frameEditWindow()) frame->duplicate(1);
            break;
        case A::sendToPanel:
            // A negative value is added to the id (a run of items sending consecutive values).
            sendMenuCommandToPanel(row.panel, row.command,
                                   row.value < 0 ? id + row.value : row.value);
            break;
        case A::importImages:
            if (LumiObjectManager* objects = objectManager())
                objects->importImages(row.value != 0, false);
            break;
        case A::exportModel:
            if (LumiObjectManager* objects = objectManager();
                objects != nullptr && objects->exportModel() != 0)
                alertMessage(kExportFailed);
            break;
        case A::convertToLathe:
            if (LumiObjectManager* objects = objectManager()) objects->convertObjects();
            break;
        case A::showPanel:
            app.onPanelCommand(id);
            app.updateMenus(-1);
            break;
        case A::window:
            app.onWindowCommand(id);
            break;
        case A::nothing:
            break;
    }
}

bool VelloranApp::dispatchMenuCommand(int id) {
    // The id travels as a signed 16-bit number.
    id = static_cast<int16_t>(static_cast<uint16_t>(id & 0xFFFF));
    const AppCommand* row = findAppCommand(id);
    if (row == nullptr) return false;
    runAppCommand(*this, *row, id);
    return true;
}

void VelloranApp::onEditCommand(int id) {
    if (id < 2001 || id > 2019) return;
    if (const AppCommand* row = findAppCommand(id)) runAppCommand(*this, *row, id);
}

void VelloranApp::onObjectCommand(int id) {
    if (!((id >= 3001 && id <= 3018) || (id >= 7001 && id <= 7010))) return;
    if (const AppCommand* row = findAppCommand(id)) runAppCommand(*this, *row, id);
}

void VelloranApp::onPanelCommand(int id) {
    const int panel = appFrameManager().menuPanelAt(id - 4001);
    if (panel >= 0) appFrameManager().showPanel(panel);
}

bool VelloranApp::updateMenus(int id) {
    stopPlayback();
    AppMenuBar& bar = appMenuBar();
    AppFrameManager& frames = appFrameManager();
    // The state of each rule, set on the menu bar; a single id answers its own.
    bool answer = true;
    const auto rule = [&](int itemId, bool enabled) {
        bar.enableItem(itemId, enabled);
        if (itemId == id) answer = enabled;
    };
    if (id == -1) {
        std::vector<std::string> names;
        for (const std::string& path : projectPrefs().recentProjects) {
            const size_t slash = path.find_last_of('/');
            names.push_back(
                (slash == std::string::npos ? path : path.substr(slash + 1)).substr(0, 255));
        }
        bar.setRecentScenes(names);
    }
    // Close and Save Picture act on a document window other than the frame window.
    vlWindow* focused = vlWindow::fromHandle(plat::focusWindow());
    vlWindow* host = focused != nullptr ? focused->hostWindow() : nullptr;
    const bool documentFocused = focused == nullptr || host != frames.frameWindow();
    rule(1009, documentFocused);
    rule(1006, documentFocused);
    rule(1007, true);
    rule(1008, true);
    rule(3013, true);
    int position = 0;
    int redo = 0;
    SceneX* scene = sceneManager_ != nullptr ? sceneManager_->scene() : nullptr;
    if (scene != nullptr) undoState(scene, position, redo);
    rule(2001, position > 0);
    rule(2002, redo > 0);
    if (vlWindow* frame = frames.frameWindow()) {
        vlWindow* target = focusedEditWindow();
        if (target == nullptr) target = frame;
        rule(2004, target->hasSelection());
        rule(2005, target->hasSelection());
        rule(2006, target->canPaste());
        LumiObjectManager* objects = objectManager();
        const int selected = objects != nullptr ? objects->selectedObjectCount() : 0;
        rule(2009, selected > 0);
        rule(2014, selected > 0);
        rule(3001, selected > 0);
        Object* current = objects != nullptr ? objects->currentObject() : nullptr;
        rule(3015, current != nullptr && current->subkind() == 2);
        rule(3016, current != nullptr && textBlockOfObject(current) != nullptr);
        // The Window menu marks the focused document window, or the frame window.
        bar.checkItem(5004, host == frame || host == nullptr);
        for (size_t i = 0; i < windows_.size(); ++i)
            bar.checkItem(5005 + static_cast<int>(i), windows_[i] == host);
        for (int panel = 0; panel <= 16; ++panel) {
            const int index = frames.menuIndexOf(panel);
            if (index < 0 || (id != -1 && index + 4001 != id)) continue;
            bar.checkItem(4001 + index, frames.isPanelShown(panel));
        }
    }
    return answer;
}
