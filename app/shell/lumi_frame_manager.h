#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/panel_makers.h"
#include "core/command_enabler.h"
#include "core/vl_rect.h"
#include "toolkit/vl_frame_tree.h"
#include "toolkit/vl_frame_window_layout.h"

class KeptProjectRecords;
class vlFrameWindow;
class vlPanel;
class vlPanelChild;
class vlUIState;

// The panel frame window's place: left and top relative to the document area, and its size.
struct FrameLocation {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};

class LumiFrameManager;

// Makes the panel frame window: the rectangle, the set-up and modal flags, the manager that
// answers its workspace commands and the layout it starts from (may be null).
using FrameWindowMakerFn = std::function<std::unique_ptr<vlFrameWindow>(
    const vlRect& bounds, bool setUp, bool modal, LumiFrameManager& manager,
    vlFrameTree* initialLayout)>;

// What the frame manager takes from around it; every empty member has a default.
struct FrameManagerEnvironment {
    // The screen's size now (default: the platform's).
    std::function<void(int32_t& width, int32_t& height)> screenSize;
    // Default: a plain toolkit frame window titled "Untitled".
    FrameWindowMakerFn makeFrameWindow;
    // The questions of the workspace commands; none answers No and Cancel.
    vlWorkspacePrompts* prompts = nullptr;
};

// Owns the docked panels by number (0 to 16) and the one panel frame window that holds them,
// keeps where the window and each panel go, the layout on screen and the three workspace lists,
// and the panels' saved UI states. It reads and writes its own "LumiFrameManager" block in
// "Prefs" and project files, and the three workspace files.
class LumiFrameManager : public CommandEnabler,
                         public vlWorkspaceStore,
                         public vlWorkspaceManager,
                         public vlPanelSource {
  public:
    static constexpr int kPanelCount = 17;
    static constexpr int kButtonSlots = 8;
    enum WorkspaceKind { kSystem = 0, kUser = 1, kButton = 2 };

    using FrameWindowMaker = FrameWindowMakerFn;
    using Environment = FrameManagerEnvironment;

    // The UI-state records of the registered panels are made here; the makers are kept by
    // reference and must outlive the frame manager.
    LumiFrameManager();
    LumiFrameManager(const PanelMakers& makers, Environment env);
    ~LumiFrameManager() override;
    LumiFrameManager(const LumiFrameManager&) = delete;
    LumiFrameManager& operator=(const LumiFrameManager&) = delete;

    // --- the "LumiFrameManager" block ---
    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "LumiFrameManager"; }

    // --- panels and the frame window ---
    // Creates the frame window and every registered panel; a second call does nothing.
    void createPanels(bool setUp, bool modal);
    // The panel of that number, or null (reserved and unregistered numbers, anything outside
    // 0 to 16, and always before createPanels and after destroyPanels).
    vlPanelChild* panel(int number) const;
    // With includeExtra, the holder of a menu panel or else of an extra panel; without, the
    // holder of a menu panel that is in use. Null otherwise.
    vlPanel* holder(int number, bool includeExtra) const;
    bool isPanelShown(int number);
    // The Panel menu: the panel at a position (-1 outside) and the position of a panel (-1).
    static int menuPanelAt(int position);
    static int menuIndexOf(int number);
    // Panel menu item kFirstPanelCommand + i: the toggle of panel menuPanelAt(i).
    void showPanel(int number);
    // Puts the panel in front, never taking it away.
    void bringPanelToFront(int number);
    void saveUIStates();
    void applyUIStates();
    // The one panel's record applied to it, when both exist; nothing is told of the selection.
    void applyUIState(int number);
    void refreshPanels(bool resetStates);
    // Takes the panels and the frame window down; harmless when already done.
    void destroyPanels();
    void releaseWindowCaches();
    // With a location, takes it; with none, reads it from the frame window (when there is one).
    void captureWindowLocation(const FrameLocation* location);
    void applyWindowLocation();
    // Where the frame window stands now, relative to its parent's client area (the screen for a
    // window without one); false without a frame window.
    bool frameWindowPlace(FrameLocation& out) const;
    bool showFrameWindow();
    void hideFrameWindow();
    // Nothing: the Window menu lives in the main menu bar.
    void rebuildWindowMenu() {}
    vlFrameWindow* frameWindow() const { return frameWindow_.get(); }
    // The UI-state record of a panel number, or null.
    vlUIState* uiState(int number) const;

    // --- layouts and workspaces ---
    // Records the live state (window location, panel places, the layout on screen) before a
    // save, a collection or closing; without a frame window the recorded state stays as it is,
    // so it may be called at any time, also after destroyPanels. With a layout, that layout
    // becomes the current one afterwards.
    void syncFrameLayout(std::unique_ptr<vlFrameTree> layout = nullptr);
    // A copy of the layout (null: the live one) becomes the current layout.
    void adoptLayout(vlFrameTree* layout);
    void resetLayout();
    // Puts the layout on screen (not owned).
    void useWorkspace(vlFrameTree* layout);
    void useSystemWorkspace(int position);
    void useUserWorkspace(int position);
    bool findSystemWorkspace(const std::string& name, int* position = nullptr) const;
    bool findUserWorkspace(const std::string& name, int* position = nullptr) const;
    bool findButtonWorkspace(const std::string& name, int* position = nullptr) const;
    void saveNamedWorkspace(const std::string& name, bool system);
    // Writes the list of the kind to its file; false (after the message) when it cannot.
    bool saveWorkspace(int kind);
    // Replaces the list of the kind from its file.
    void loadWorkspaces(int kind);
    void deleteAllWorkspaces();
    void appendSystemWorkspace(std::unique_ptr<vlFrameTree> layout);
    void appendUserWorkspace(std::unique_ptr<vlFrameTree> layout);
    void appendButtonWorkspace(std::unique_ptr<vlFrameTree> layout);
    // The zoom toggle: the node's frame alone, then back to the layout before.
    void toggleZoomedFrame(vlFrameTreeNode* node);
    // The file of a workspace kind.
    std::string workspacePath(int kind) const;
    // Whether a layout may be shown with these panels: the tree's own rules, and every panel
    // number one of 0 to 16 that exists, at most once in the whole tree.
    bool layoutIsUsable(vlFrameTree& layout);

    vlFrameTree* currentLayout() const { return currentLayout_.get(); }
    vlFrameTree* savedLayout() const { return savedLayout_.get(); }
    const std::vector<std::unique_ptr<vlFrameTree>>& systemWorkspaces() const {
        return systemWorkspaces_;
    }
    const std::vector<std::unique_ptr<vlFrameTree>>& userWorkspaces() const {
        return userWorkspaces_;
    }
    vlFrameTree* buttonWorkspace(int slot) override;

    // vlWorkspaceStore: a layout whose block has been read files itself by its tree type.
    void adoptWorkspace(vlFrameTree* tree) override;
    // Ends a read of blocks: layouts left unfinished by damaged input are dropped.
    void endBlockRead();
    // What reading blocks and workspace files changes, as it is now: the window and panel
    // places, the current layout, the workspace lists and the panels' UI-state records; the
    // copy's putBack() puts them back.
    std::unique_ptr<KeptProjectRecords> keepRecords();

    // vlWorkspaceManager: the frame window's workspace menu and buttons.
    int systemCount() const override { return static_cast<int>(systemWorkspaces_.size()); }
    vlFrameTree* systemWorkspace(int i) override;
    int userCount() const override { return static_cast<int>(userWorkspaces_.size()); }
    vlFrameTree* userWorkspace(int i) override;
    void setButtonWorkspace(int slot, std::unique_ptr<vlFrameTree> tree) override;
    void applyWorkspace(vlFrameTree* tree) override { useWorkspace(tree); }
    void saveWorkspaces(int kind) override;
    void saveCurrentLayout(const std::string& name, bool system) override {
        saveNamedWorkspace(name, system);
    }
    void deleteUserWorkspace(int i) override;

    // vlPanelSource: the holder of a panel number, for the toolkit's layouts.
    vlFramePanel* panelWindow(int32_t number) override;

    // The screen size the location was recorded on, and the location.
    int32_t origScreenWidth = 0;
    int32_t origScreenHeight = 0;
    int32_t windowLeft = 25;
    int32_t windowTop = 25;
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
    // Where each panel goes back into the layout: left, top, right, bottom fractions.
    std::array<std::array<double, 4>, kPanelCount> panelLocations{};

  private:
    class KeptRecords;

    // The workspace menu and button labels made again from the lists, and shown when the frame
    // window has the workspace bar.
    void rebuildWorkspaceMenus();
    // The 3D Preview's split layout and viewport cameras (with withSplits its two fractions too)
    // into the layout; nothing without the panel.
    void readPreviewViews(vlFrameTree& layout, bool withSplits);
    void registerFrameManagerCommands();
    void screenSize(int32_t& width, int32_t& height) const;
    void setDefaultWindowLocation();
    void showLayout(vlFrameTree* layout);
    std::unique_ptr<vlFrameTree> copyOfLiveLayout();
    void releasePanels();
    void fillButtonSlots();

    static int readOrigScreenSize(CommandIO* io, CommandEnabler* self);
    static int readWindowLocation(CommandIO* io, CommandEnabler* self);
    static int readPanelLocation(CommandIO* io, CommandEnabler* self);
    static int readBegin(CommandIO* io, CommandEnabler* self);
    static int readEnd(CommandIO* io, CommandEnabler* self);

    const PanelMakers& makers_;
    Environment env_;
    std::array<std::unique_ptr<vlUIState>, kPanelCount> uiStates_;
    std::unique_ptr<vlFrameWindow> frameWindow_;
    // Indexed by panel number once the panels exist (17 entries each), empty otherwise.
    std::vector<std::unique_ptr<vlPanel>> holders_;
    std::vector<std::unique_ptr<vlPanel>> extraHolders_;
    std::vector<bool> inUse_;
    std::unique_ptr<vlFrameTree> savedLayout_;
    std::unique_ptr<vlFrameTree> currentLayout_;
    std::vector<std::unique_ptr<vlFrameTree>> systemWorkspaces_;
    std::vector<std::unique_ptr<vlFrameTree>> userWorkspaces_;
    std::array<std::unique_ptr<vlFrameTree>, kButtonSlots> buttonWorkspaces_;
    // Layouts whose blocks are being read: each files itself at its "end".
    std::vector<std::unique_ptr<vlFrameTree>> reading_;
    // The slot the next Button layout read takes.
    int buttonAppendSlot_ = 0;
};
