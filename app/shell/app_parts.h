#pragma once

#include <string>
#include <vector>

#include "platform/window/message.h"

class vlWindow;

// What the application object asks of the windows built beside it: the frame manager with its
// panels, the main menu bar. Each part is registered once it is
// built; until then the application's calls get the answers below, which show nothing and
// change nothing.

// The frame manager: the numbered panels and the frame window that holds them.
class AppFrameManager {
  public:
    virtual ~AppFrameManager() = default;

    // The panel of the number, none for a panel that is not built.
    virtual vlWindow* panel(int /*number*/) { return nullptr; }
    // The document window that holds the panels, none before the panels are built.
    virtual vlWindow* frameWindow() { return nullptr; }
    virtual void createPanels(bool /*hosted*/, bool /*modal*/) {}
    virtual void applyUIStates() {}
    // Shows and focuses the frame window.
    virtual void showFrameWindow() {}
    // Both are harmless when already done.
    virtual void hideFrameWindow() {}
    virtual void destroyPanels() {}
    virtual void syncFrameLayout() {}
    virtual void captureWindowLocation() {}
    virtual void rebuildWindowMenu() {}
    // The Panel menu: the panel number at a position (-1 for none), the position of a panel
    // (-1 for none), showing a panel and whether it shows.
    virtual int menuPanelAt(int /*position*/) { return -1; }
    virtual int menuIndexOf(int /*panel*/) { return -1; }
    virtual void showPanel(int /*panel*/) {}
    virtual bool isPanelShown(int /*panel*/) { return false; }
};

// The main frame window's menu bar and its shortcuts.
class AppMenuBar {
  public:
    virtual ~AppMenuBar() = default;

    // Puts the menu bar into the frame window (the menu bar's own window or drawing).
    virtual void attach(plat::Window /*frame*/) {}
    // The shortcuts the main loop translates, none without a menu bar.
    virtual const class vlAcceleratorTable* accelerators() { return nullptr; }
    // The height the menu bar takes at the top of the frame's client area.
    virtual int height() const { return 0; }
    virtual void enableItem(int /*id*/, bool /*enabled*/) {}
    virtual void checkItem(int /*id*/, bool /*checked*/) {}
    // The "Open Recent Scenes" submenu: one item per name (ids 201 up), then, when there are any,
    // a separator and "Clear Recent Scenes".
    virtual void setRecentScenes(const std::vector<std::string>& /*names*/) {}
    // The Window menu's document items after the frame window's (5004): ids 5005 up.
    virtual void setWindowItems(const std::vector<std::string>& /*titles*/) {}
    virtual void setItemText(int /*id*/, const std::string& /*text*/) {}
};

struct AppParts {
    AppFrameManager* frames = nullptr;
    AppMenuBar* menuBar = nullptr;
};

// The registered parts, each with the answers above where none is registered. Main thread.
AppFrameManager& appFrameManager();
AppMenuBar& appMenuBar();
// Registers the parts that are not null; the others keep what they had.
void setAppParts(const AppParts& parts);
// Registers (or, with none, removes) the frame manager.
void setAppFrameManager(AppFrameManager* frames);
void setAppMenuBar(AppMenuBar* menuBar);
// Forgets every registered part (tests).
void clearAppParts();
