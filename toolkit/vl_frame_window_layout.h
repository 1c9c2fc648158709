#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/vl_point.h"
#include "core/vl_rect.h"
#include "toolkit/vl_frame_panel.h"
#include "toolkit/vl_frame_tree.h"

class vlFrame;
class vlFrameCanvas;

// What a frame window asks of the application's frame manager: the workspace lists, applying and
// saving them, and the panel table.
class vlWorkspaceManager {
  public:
    virtual ~vlWorkspaceManager() = default;
    virtual int systemCount() const = 0;
    virtual vlFrameTree* systemWorkspace(int i) = 0;
    virtual int userCount() const = 0;
    virtual vlFrameTree* userWorkspace(int i) = 0;
    // Button slots 0 to 7; null for an empty button.
    virtual vlFrameTree* buttonWorkspace(int slot) = 0;
    virtual void setButtonWorkspace(int slot, std::unique_ptr<vlFrameTree> tree) = 0;
    virtual void applyWorkspace(vlFrameTree* tree) = 0;
    // kind 1 the user workspaces, 2 the button workspaces.
    virtual void saveWorkspaces(int kind) = 0;
    virtual void saveCurrentLayout(const std::string& name, bool system) = 0;
    // Deletes after its own question.
    virtual void deleteUserWorkspace(int i) = 0;
    // The OK/Cancel editing mode: OK frees the scene copy taken when it began; both end it.
    virtual void endEditingMode(bool cancelled) { (void)cancelled; }
    // The scene's undo history: its position and its number of redo steps.
    virtual int undoPosition() const { return 0; }
    virtual int redoCount() const { return 0; }
    // A command of the top bar's File (1000) to Help (6000) menus with the item's value.
    virtual void applicationCommand(int menu, int value) {
        (void)menu;
        (void)value;
    }
};

// The answer of a text prompt: Cancel and an empty answer are told apart.
enum class vlPromptResult { accepted, empty, cancelled };

// The questions a frame window asks the user.
class vlWorkspacePrompts {
  public:
    virtual ~vlWorkspacePrompts() = default;
    virtual vlPromptResult askText(const std::string& title, const std::string& prompt,
                                   std::string& answer) = 0;
    virtual bool askYesNo(const std::string& question) = 0;
};

// One item of the workspace menu; a submenu holds its items.
struct vlWorkspaceMenuItem {
    std::string text;
    int id = 0;
    std::vector<vlWorkspaceMenuItem> submenu;
};

// The layout side of a frame window: its bars and holder, the current layout tree, docking at the
// outer edges, the panel commands and the workspace menu and buttons. The window class draws it
// and feeds it sizes and commands.
class vlFrameWindowLayout : public vlFrameHost {
  public:
    static constexpr int32_t frameMargin = 4;
    static constexpr int kButtonCount = 8;
    static constexpr int32_t kTabStripHeight = 16;
    static constexpr char kUnassigned[] = "- unassigned -";

    // With an initial tree the layout starts as its copy, whose frames are built when a
    // workspace is applied (useTree); without one, as one empty frame.
    vlFrameWindowLayout(bool showTopBar, int32_t clientWidth, int32_t clientHeight,
                        vlWorkspaceManager* manager, vlWorkspacePrompts* prompts,
                        vlFrameTree* initialTree = nullptr);
    ~vlFrameWindowLayout() override;

    // Heights of this window's bars: each window keeps its own.
    int32_t topBarHeight() const { return topBarHeight_; }
    int32_t bottomBarHeight() const { return bottomBarHeight_; }
    // The holder in the window, and the layout area inside it (holder coordinates).
    const vlRect& holderRect() const { return holder_; }
    vlRect layoutRect() const;
    // Bottom-bar places: the caption, the menu and workspace button i.
    vlRect captionRect() const;
    vlRect menuRect() const;
    vlRect buttonRect(int i) const;

    // A new client size. A holder too small for the layout (a minimised window) leaves the
    // layout as it is, so that it comes back whole.
    void onSize(int32_t clientWidth, int32_t clientHeight);

    vlFrameTree* currentTree() { return tree_.get(); }
    void buildDefaultTree();
    // Shows a stored workspace scaled into the holder; a stored tree that breaks the layout
    // rules shows the default layout of the source's panels instead.
    void useTree(vlFrameTree& stored, vlPanelSource* panels, int panelCount);

    // The holder's drawing (its 4-pixel border and the dock strip), in holder coordinates.
    void drawHolder(vlFrameCanvas& canvas) const;
    // The bars of the window, in its client coordinates; the retired frames go first unless a
    // frame's handler is still running.
    void drawBars(vlFrameCanvas& canvas, bool deleteRetired = true);

    bool isNearOuterEdge(const vlPoint& p) const override;
    void trackDockSide(const vlPoint& p);
    int dockSide() const { return dockSide_; }
    void dropPanelOnEdge(vlFrame* frame, int tabIndex, const vlPoint& p) override;
    void removePanel(vlFramePanel* panel);
    void reinsertPanel(vlFramePanel* panel, const double fractions[4]);

    // The workspace menu and the labels of the workspace buttons.
    void buildWorkspaceMenu();
    const std::vector<vlWorkspaceMenuItem>& menuItems() const { return menu_; }
    const std::string& buttonLabel(int i) const { return labels_[static_cast<size_t>(i)]; }
    // Asks for a workspace name until one is given: false on Cancel.
    bool askWorkspaceName(std::string& name);
    void onWorkspaceMenu(int value, bool control, bool alt, bool shift);
    void onWorkspaceButton(int index, int value, bool alt, bool shift);
    // A command event of the window: whether it was handled.
    bool onCommand(int id, int value, bool control, bool shift, bool alt);
    // Set when the user cancelled the editing mode.
    bool cancelled = false;
    // Whether viewports 1 and 2 swap cameras when a workspace of one view arrangement is applied
    // over a 3D panel of another.
    static bool swapsCameras(int panelView, int workspaceView);

    // vlFrameHost
    vlRect layoutArea() const override;
    void parkPanel(vlFramePanel* panel) override;
    vlFrameTree* layoutTree() override { return tree_.get(); }
    void beginRailDrag(int32_t x, int32_t y, std::vector<vlFrameTreeNode*>& nodes) override;
    void railDragLimits(int32_t x, int32_t y, std::vector<vlFrameTreeNode*>& nodes) override;
    void dragOverLayout(const vlPoint& p) override;
    void tidyLayout() override;
    void relayoutChangedFrames() override;
    void refreshChangedFrames() override;

    int redrawRequests = 0;
    int holderRedraws = 0;

  private:
    void assignButton(int index);

    int32_t topBarHeight_;
    int32_t bottomBarHeight_ = 20;
    int32_t clientWidth_ = 0;
    int32_t clientHeight_ = 0;
    vlRect holder_;
    std::unique_ptr<vlFrameTree> tree_;
    int dockSide_ = 0;
    vlWorkspaceManager* manager_;
    vlWorkspacePrompts* prompts_;
    std::vector<vlWorkspaceMenuItem> menu_;
    std::vector<std::string> labels_;
};
