/*
 * Connects the project commands to the frame manager through two adapters, one for reading and
 * writing its project block and one for window questions. FrameManagerServices registers both on
 * construction and puts the earlier registrations back on destruction. Questions about panels,
 * layouts and the document window are answered from the manager, where a missing frame window
 * gives false or does nothing. The others are forwarded to rest_, which may be null. Neither the
 * manager nor rest_ is owned, so both must outlive the adapters.
 */
#include "app/shell/frame_manager_services.h"

#include "app/shell/lumi_frame_manager.h"
#include "core/command_io.h"
#include "platform/window/native_window.h"
#include "project/panel_registry.h"
#include "toolkit/vl_frame_window.h"

int FrameManagerBlocks::readBlock(CommandIO& io, LumiSceneManager&) {
    const int result = readRecordBlock(io, manager_);
    // Runs whatever the result, so the manager learns that the block is over even after a failed
    // read.
    manager_.endBlockRead();
    return result;
}

int FrameManagerBlocks::writeBlocks(CommandIO& io, const LumiSceneManager&) {
    // The layout must be synced before the object is written, or the file would get the last
    // recorded one.
    manager_.syncFrameLayout();
    return manager_.writeObject(&io);
}

std::unique_ptr<KeptProjectRecords> FrameManagerBlocks::keepRecords() {
    return manager_.keepRecords();
}

void FrameManagerWindows::closeSwatchEditors() {
    if (rest_ != nullptr) rest_->closeSwatchEditors();
}

void FrameManagerWindows::clearWorkspaces() {
    manager_.deleteAllWorkspaces();
}

void FrameManagerWindows::loadWorkspaces(int kind) {
    manager_.loadWorkspaces(kind);
}

// Uses the current layout again when there is one and falls back to the reset layout otherwise.
// Without a frame window there is nothing to lay out.
void FrameManagerWindows::restoreCurrentLayout() {
    if (manager_.frameWindow() == nullptr) return;
    if (manager_.currentLayout() != nullptr)
        manager_.useWorkspace(manager_.currentLayout());
    else
        manager_.resetLayout();
}

void FrameManagerWindows::resetPanels(bool newFile) {
    // An opened project's Material Editor record is taken up first: refreshed with nothing to
    // edit (the close let go of its swatch) the editor would make a new material in the project.
    if (!newFile) manager_.applyUIState(kMaterialEditorPanel);
    // A new file drops the panels' scene-dependent state; the records read with the file are
    // then taken up.
    manager_.refreshPanels(newFile);
    manager_.applyUIStates();
}

void FrameManagerWindows::refreshPanelViews() {
    manager_.refreshPanels(false);
}

void FrameManagerWindows::fitFrameWindow() {
    manager_.applyWindowLocation();
}

void FrameManagerWindows::syncFrameLayout() {
    manager_.syncFrameLayout();
}

bool FrameManagerWindows::hasDocumentWindow() const {
    return manager_.frameWindow() != nullptr;
}

// The place is in the coordinates of the window holding the frame, as frameWindowPlace gives it,
// so it can be handed back to placeDocumentWindow unchanged. On false, rect is left untouched.
bool FrameManagerWindows::documentWindowRect(WindowRect& rect) const {
    FrameLocation place;
    if (!manager_.frameWindowPlace(place)) return false;
    rect = WindowRect{place.left, place.top, place.width, place.height};
    return true;
}

// The return value says whether there is a window to ask about; the answer itself is in maximized.
bool FrameManagerWindows::documentWindowMaximized(bool& maximized) const {
    if (manager_.frameWindow() == nullptr) return false;
    // The frame window is placed by its location, never maximised.
    maximized = false;
    return true;
}

// Fills the parent's client area, or the whole screen without a parent, by moving and sizing the
// window. Unlike placeDocumentWindow it sets no recorded location itself.
void FrameManagerWindows::showDocumentWindowMaximized() {
    vlFrameWindow* window = manager_.frameWindow();
    if (window == nullptr) return;
    vlRect area;
    if (window->parent() != nullptr)
        window->parent()->clientRect(&area);
    else
        area = vlRect(0, 0, plat::screenWidth(), plat::screenHeight());
    // The origin is that of the holding window, which is why only the area's size is used.
    window->moveTo(0, 0);
    window->setSize(area.width(), area.height());
}

void FrameManagerWindows::placeDocumentWindow(const WindowRect& rect) {
    vlFrameWindow* window = manager_.frameWindow();
    if (window == nullptr) return;
    const FrameLocation location{rect.x, rect.y, rect.width, rect.height};
    // Recording comes first because applyWindowLocation moves the window to the recorded values,
    // not to an argument.
    manager_.captureWindowLocation(&location);
    manager_.applyWindowLocation();
}

void FrameManagerWindows::focusDocumentWindow() {
    if (vlFrameWindow* window = manager_.frameWindow()) window->takeFocus(nullptr);
}

// Leaves the whole job to rest_ when there is one; otherwise it changes the frame window's title,
// and only if that starts with the old name.
void FrameManagerWindows::renameDocumentWindows(const std::string& oldName,
                                                const std::string& newName) {
    if (rest_ != nullptr) {
        rest_->renameDocumentWindows(oldName, newName);
        return;
    }
    vlFrameWindow* window = manager_.frameWindow();
    if (window == nullptr) return;
    const std::string title = window->name();
    // Only the leading name is replaced: with "Logo" renamed to "Sign", the title "Logo 2" becomes
    // "Sign 2". An empty old name keeps nothing of the title, which becomes the new name alone.
    if (oldName.empty() || title.rfind(oldName, 0) == 0)
        window->setName(
            (newName + title.substr(oldName.empty() ? title.size() : oldName.size())).c_str());
}

bool FrameManagerWindows::mainWindowRect(WindowRect& rect) const {
    return rest_ != nullptr && rest_->mainWindowRect(rect);
}

void FrameManagerWindows::moveMainWindow(const WindowRect& rect) {
    if (rest_ != nullptr) rest_->moveMainWindow(rect);
}

bool FrameManagerWindows::screenSize(int& width, int& height) const {
    return rest_ != nullptr && rest_->screenSize(width, height);
}

// Without rest_ nobody can be asked, and -1 stands for no answer.
int FrameManagerWindows::askQuestion(const char* title, const char* text, const char* first,
                                     const char* second, const char* third) {
    return rest_ != nullptr ? rest_->askQuestion(title, text, first, second, third) : -1;
}

bool FrameManagerWindows::chooseFileToOpen(const char* title, const std::vector<int>& fileTypes,
                                           int kind, std::string& path) {
    return rest_ != nullptr && rest_->chooseFileToOpen(title, fileTypes, kind, path);
}

bool FrameManagerWindows::editPreferences(int width, int height, ProjectPrefs& prefs) {
    return rest_ != nullptr && rest_->editPreferences(width, height, prefs);
}

// The earlier registrations are read in the initializer list, before the body replaces them.
// Several such objects must go in the reverse order of their making: an older one destroyed first
// would take the newer one's registrations away, and the newer would later put back pointers to
// the destroyed one.
FrameManagerServices::FrameManagerServices(LumiFrameManager& manager, ProjectWindows* rest)
    : blocks_(manager),
      windows_(manager, rest),
      previousOwner_(projectBlockOwner("LumiFrameManager")),
      previousWindows_(projectWindows()) {
    registerProjectBlockOwner("LumiFrameManager", &blocks_);
    setProjectWindows(&windows_);
}

FrameManagerServices::~FrameManagerServices() {
    registerProjectBlockOwner("LumiFrameManager", previousOwner_);
    setProjectWindows(previousWindows_);
}
