#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/command_enabler.h"
#include "core/vl_point.h"
#include "core/vl_rect.h"
#include "toolkit/vl_frame_tree_node.h"

class vlFrame;
class vlFrameHost;
class vlFramePanel;
class vlFrameTree;
class vlPanelSource;

// Where a workspace block that has been read goes: the frame manager keeps the current layout and
// the system, user and button workspaces by the tree's type, and owns the tree from then on.
class vlWorkspaceStore {
  public:
    virtual ~vlWorkspaceStore() = default;
    virtual void adoptWorkspace(vlFrameTree* tree) = 0;
};

// Thrown after the "Bad Tree Top!" alert when a second root is asked for.
class vlBadTreeTop : public std::runtime_error {
  public:
    vlBadTreeTop() : std::runtime_error("Bad Tree Top!") {}
};

// A split-frame layout (a workspace): the tree of frames and its name, kind and the 3D Preview
// panel's view settings, saved as a vlFrameTree block.
class vlFrameTree : public CommandEnabler {
  public:
    enum TreeType { treeCurrent = 0, treeSystem = 1, treeUser = 2, treeButton = 3 };
    using Visitor = std::function<bool(vlFrameTreeNode&)>;

    vlFrameTree();
    // A copy of the source's layout mapped by the scales about the reference rectangle, with the
    // default name, type and 3D settings.
    vlFrameTree(vlFrameTree& source, double sx, double sy, const vlRect& reference);
    // A one-frame layout holding the node's panels on the rectangle.
    vlFrameTree(vlFrameTreeNode& leaf, const vlRect& rect);
    ~vlFrameTree() override;

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "vlFrameTree"; }

    // Whether a layout (read from a file, say) keeps the tree's rules: leaves and inner nodes well
    // formed, children tiling their parent on the rail, every rectangle of positive size. The
    // reason for a refusal goes to why.
    bool isValid(std::string* why = nullptr);

    // The layout a window shows for a stored workspace: a copy scaled onto area when the stored
    // tree keeps the rules, else the default layout of panelCount panels on area.
    static std::unique_ptr<vlFrameTree> copyForWindow(vlFrameTree& stored, const vlRect& area,
                                                      int panelCount);

    static bool visitPreorder(vlFrameTreeNode* node, const Visitor& visitor);
    static bool visitPostorder(vlFrameTreeNode* node, const Visitor& visitor);

    void layoutFrames();
    void layoutDirtyFrames();
    void redrawFrames(bool clearHover);
    void redrawDirtyFrames(bool clearHover);
    void updateHover(const vlPoint& p);
    void countSplits(int& vertical, int& horizontal);
    vlFrameTreeNode* nodeAtPoint(const vlPoint& p);
    bool findPanel(const vlFramePanel* panel, bool* isSelected);
    void selectPanel(vlFramePanel* panel);
    void retireWindow(std::unique_ptr<vlFrame> frame);
    void deleteRetiredWindows();

    // Layout edits.
    void splitNode(int side, vlFrameTreeNode* node, vlFramePanel* panel, double share);
    void insertPanel(vlFramePanel* panel, const vlRect& target, vlFrameHost* holder);
    void dropPanel(vlFrame* source, int tabIndex, const vlPoint& p);
    void removePanel(vlFramePanel* panel);
    void collapseEmptyFrame();
    void makeDefaultRoot(int panelCount, const vlRect& rect);

    // Rail drags: the dividers near a point, or every node with an edge on the line through it.
    void collectDividers(int32_t x, int32_t y, std::vector<vlFrameTreeNode*>& nodes);
    void collectRailEdges(int32_t x, int32_t y, std::vector<vlFrameTreeNode*>& nodes);

    vlFrameTreeNode* root() const { return rootNode.get(); }
    void setRoot(std::unique_ptr<vlFrameTreeNode> node) { rootNode = std::move(node); }
    // The frame manager that takes this tree when its block has been read.
    void setStore(vlWorkspaceStore* s) { store = s; }

    std::string name;
    int32_t treeType = treeCurrent;
    std::unique_ptr<vlFrameTreeNode> rootNode;
    int32_t threeDViewType = 0;
    double threeDHorizSplit = 0.5;
    double threeDVertSplit = 0.5;
    std::string threeDCameras[4];
    std::vector<std::unique_ptr<vlFrame>> retiredWindows;
    vlWorkspaceStore* store = nullptr;

  private:
    void registerTreeCommands();
    bool splitFrame(vlFrameTreeNode& node, vlFrame* source, int tabIndex, const vlPoint& p);
};
