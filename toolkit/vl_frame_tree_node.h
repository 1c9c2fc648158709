#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "core/command_enabler.h"
#include "core/vl_point.h"
#include "core/vl_rect.h"

class vlFrame;
class vlFrameHost;
class vlFramePanel;
class vlPanelSource;

// One rail move of a frame resize: the rail at `from` goes to `to`.
struct vlRailMove {
    bool towardSmaller;
    int32_t from;
    int32_t to;
};
using vlRailQueue = std::deque<vlRailMove>;

// A node of a split-frame layout: a leaf holds one frame (live, or as panel numbers in a saved
// layout); an inner node cuts its rectangle in two along a rail, side by side (direction 1) or
// one above the other (direction 2).
class vlFrameTreeNode : public CommandEnabler {
  public:
    static constexpr int32_t frameMargin = 4;
    static constexpr int32_t minFrameWidth = 50;
    static constexpr int32_t minFrameHeight = 25;
    // Saved layouts nest no deeper than this: every walk of the tree recurses.
    static constexpr int kMaxDepth = 128;
    // Edge marks of a rail drag.
    static constexpr int32_t markTop = 0x1;
    static constexpr int32_t markBottom = 0x2;
    static constexpr int32_t markLeft = 0x4;
    static constexpr int32_t markRight = 0x8;
    static constexpr int32_t markRail = 0x100;

    vlFrameTreeNode();
    vlFrameTreeNode(int32_t direction, const vlRect& rect, int32_t amount,
                    std::unique_ptr<vlFrameTreeNode> first,
                    std::unique_ptr<vlFrameTreeNode> second);
    explicit vlFrameTreeNode(std::unique_ptr<vlFrame> liveFrame);
    // The copy of a layout mapped by the scales about the reference rectangle; no live frames.
    vlFrameTreeNode(vlFrameTreeNode& source, double sx, double sy, const vlRect& reference,
                    int depth = 0);
    ~vlFrameTreeNode() override;

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "vlFrameTreeNode"; }

    bool isLeaf() const { return splitDirection == 0; }
    // The node's rectangle, refreshed from its live frame first.
    const vlRect& currentRect();
    // Sets the rectangle and places a live frame in it.
    void setRect(const vlRect& r);
    int32_t railPosition() const;

    // Turns stored panel numbers into live frames in the holder, this node and below.
    void buildFrame(vlFrameHost* holder, vlPanelSource* panels);
    void deleteChildren();

    vlFrameTreeNode* nodeAtPoint(const vlPoint& p);
    bool holdsPanel(const vlFramePanel* panel, bool* isSelected = nullptr) const;
    void selectPanel(vlFramePanel* panel);
    void removePanel(vlFramePanel* panel);
    void findDropNode(const vlRect& dragged, int32_t minWidth, int32_t minHeight, vlRect& best,
                      int& zone, double& share, vlFrameTreeNode*& found);
    void unionOfFrames(vlRect& r) const;
    void markFramesDirty(bool dirty);
    bool anyFrameDirty() const;
    int countVerticalRails(int32_t x, bool before) const;
    int countHorizontalRails(int32_t y, bool before) const;
    vlFrameTreeNode* parentOf(const vlFrameTreeNode* node);
    vlFrameTreeNode* outermostSpanningAncestor(vlFrameTreeNode* root, int32_t x1, int32_t x2,
                                               int32_t y1, int32_t y2);
    void clampDragPoint(vlPoint& p) const;
    void moveMarkedEdges(const vlPoint& p);
    // Lays the subtree out in r; edges that lay on the old outer rectangle (within tolerance)
    // land on the new one.
    void scaleInto(vlRect r, vlRect oldOuter, vlRect newOuter, int32_t tolerance);

    // The smallest width (axis 1) or height (axis 2) the subtree can take with every column or
    // row at its minimum.
    int32_t minimumExtent(int32_t axis) const;

    // Moves this inner node's rail toward the point, pushing neighbouring rails to keep every
    // column or row at its minimum; the point gets the coordinate reached. False when the rails
    // did not settle, in which case the layout is as it was before the call.
    bool moveFrameRail(vlPoint& p, vlFrameTreeNode* root);
    void applyRailMove(vlRailQueue& queue, int32_t direction);

    // Squeezes the subtree away from a new frame on `side` that takes share 1 - g of layout.
    void compressInto(double g, int side, const vlRect& layout);
    // This node takes the survivor's place (its frame, or its split and children); the survivor
    // is left empty.
    void replaceBy(vlFrameTreeNode& survivor);
    // Grows the frames that border the freed area u into it.
    void fitToRect(const vlRect& u);

    std::unique_ptr<vlFrame> frame;
    int32_t splitDirection = 0;
    vlRect frameRect;
    int32_t splitAmount = 0;
    std::unique_ptr<vlFrameTreeNode> firstChild;
    std::unique_ptr<vlFrameTreeNode> secondChild;
    std::vector<int32_t> panelNumbers;
    int32_t selectedPanel = 0;
    int32_t edgeMarks = 0;
    // Nesting level below the root; set where the node is read or copied.
    int depth = 0;

  private:
    void registerNodeCommands();
    int countRails(int32_t direction, int32_t at, bool before) const;
};
