/*
 * Keeps a window's layout as a binary tree of rectangles, each split in two by a rail or left
 * whole to carry a frame. Command handlers fill a tree from text, and writeCommands writes it back
 * with the same words. copyForWindow checks a stored tree, scales it to a window and lays it out,
 * or builds a default one. From then on layoutNode carries rectangles down from the root, and the
 * visitors reach the frames for redraws and hover. Frames taken out of use wait in a retired list
 * until they are deleted.
 */
#include "toolkit/vl_frame_tree.h"

#include <algorithm>
#include <string>

#include "core/command_io.h"
#include "toolkit/vl_frame.h"

namespace vl_frame_tree_detail {

// A word's position is the number kept in treeType, and likewise kViewTypes for threeDViewType, so
// reordering either table changes what the stored numbers mean.
constexpr const char* kTreeTypes[] = {"Current", "System", "User", "Button"};
constexpr const char* kViewTypes[] = {"Undefined", "One", "Two Vertical", "Two Horizontal", "Four"};

// The cast is unchecked: these handlers may only be registered for objects that are vlFrameTree.
vlFrameTree* treeOf(CommandEnabler* object) {
    return static_cast<vlFrameTree*>(object);
}

// An unknown word gives 0, the same as the first word of the table.
int wordIndex(const std::string& word, const char* const* words, int count) {
    for (int i = 0; i < count; ++i) {
        if (word == words[i]) return i;
    }
    return 0;
}

// A missing name is an error, whereas the tree and view type handlers below keep the old value and
// report success.
int readName(CommandIO* io, CommandEnabler* object) {
    return io->readTokenText(treeOf(object)->name) == 0 ? 0 : -1;
}

int readTreeType(CommandIO* io, CommandEnabler* object) {
    std::string word;
    if (io->readTokenText(word) == 0) treeOf(object)->treeType = wordIndex(word, kTreeTypes, 4);
    return 0;
}

int readViewType(CommandIO* io, CommandEnabler* object) {
    std::string word;
    if (io->readTokenText(word) == 0)
        treeOf(object)->threeDViewType = wordIndex(word, kViewTypes, 5);
    return 0;
}

int readHorizSplit(CommandIO* io, CommandEnabler* object) {
    return io->readDouble(&treeOf(object)->threeDHorizSplit);
}

int readVertSplit(CommandIO* io, CommandEnabler* object) {
    return io->readDouble(&treeOf(object)->threeDVertSplit);
}

// One instance per camera slot, as a handler's arguments leave no room for an index. N counts from
// 0, the command names from 1.
template <int N>
int readCamera(CommandIO* io, CommandEnabler* object) {
    std::string word;
    if (io->readTokenText(word) == 0) treeOf(object)->threeDCameras[N] = std::move(word);
    return 0;
}

// Makes an empty root and pushes it as the reader's current object. The tree keeps ownership; the
// reader gets a plain pointer.
int readTreeBegin(CommandIO* io, CommandEnabler* object) {
    std::string cls;
    if (io->readTokenText(cls) != 0) return -1;
    // A second root block replaces the first.
    treeOf(object)->rootNode = std::make_unique<vlFrameTreeNode>();
    io->pushObject(treeOf(object)->rootNode.get());
    return 0;
}

int readTreeEnd(CommandIO* io, CommandEnabler* object) {
    std::string cls;
    // A missing or different class name fails before anything is popped or handed to the store.
    if (io->readTokenText(cls) != 0 || cls != "vlFrameTree") return -1;
    io->popObject();
    vlFrameTree* tree = treeOf(object);
    if (tree->store != nullptr) tree->store->adoptWorkspace(tree);
    return 0;
}

// Checks a node and then its subtrees, stopping at the first broken rule with its reason in why.
// The root has depth 0, and the depth test also bounds the recursion.
bool checkNode(vlFrameTreeNode& node, int depth, std::string& why) {
    const vlRect r = node.currentRect();
    if (depth > vlFrameTreeNode::kMaxDepth) {
        why = "layout nested too deeply";
        return false;
    }
    if (r.width() <= 0 || r.height() <= 0) {
        why = "a frame rectangle without area";
        return false;
    }
    if (node.splitDirection == 0) {
        if (node.firstChild || node.secondChild) {
            why = "a frame with children";
            return false;
        }
        return true;
    }
    if (node.splitDirection != 1 && node.splitDirection != 2) {
        why = "an unknown split direction";
        return false;
    }
    if (!node.firstChild || !node.secondChild || node.frame || !node.panelNumbers.empty()) {
        why = "a split without two children, or with panels of its own";
        return false;
    }
    // The children must fill the parent exactly. A parent (0, 0, 400, 300) with direction 1 and
    // its rail at 150 needs (0, 0, 150, 300) and (150, 0, 400, 300); one pixel off is refused.
    vlRect first = r, second = r;
    const int32_t rail = node.railPosition();
    if (node.splitDirection == 1) {
        first.setRight(rail);
        second.setLeft(rail);
    } else {
        first.setBottom(rail);
        second.setTop(rail);
    }
    if (!node.firstChild->currentRect().equals(first) ||
        !node.secondChild->currentRect().equals(second)) {
        why = "children that do not meet on their parent's rail";
        return false;
    }
    return checkNode(*node.firstChild, depth + 1, why) &&
           checkNode(*node.secondChild, depth + 1, why);
}

// Derives the children's rectangles from the parent's rail, top down. The full pass rewrites every
// rectangle and places every frame; the dirty pass skips subtrees without a dirty frame and
// touches only rectangles that differ.
void layoutNode(vlFrameTreeNode& node, bool dirtyOnly) {
    if (dirtyOnly && !node.anyFrameDirty()) return;
    if (node.frame && !dirtyOnly) node.frame->setFrameBounds(node.frameRect);
    if (node.splitDirection != 1 && node.splitDirection != 2) return;
    vlRect first = node.frameRect, second = node.frameRect;
    const int32_t rail = node.railPosition();
    if (node.splitDirection == 1) {
        first.setRight(rail);
        second.setLeft(rail);
    } else {
        first.setBottom(rail);
        second.setTop(rail);
    }
    vlFrameTreeNode* children[2] = {node.firstChild.get(), node.secondChild.get()};
    const vlRect rects[2] = {first, second};
    for (int i = 0; i < 2; ++i) {
        vlFrameTreeNode* child = children[i];
        if (child == nullptr) continue;
        if (!dirtyOnly) {
            // Stored before the recursion, because the child places its frame and splits its own
            // children from this rectangle.
            child->frameRect = rects[i];
        } else if (child->anyFrameDirty() && !child->frameRect.equals(rects[i])) {
            child->setRect(rects[i]);
        }
        layoutNode(*child, dirtyOnly);
    }
}

}  // namespace vl_frame_tree_detail

using namespace vl_frame_tree_detail;

vlFrameTree::vlFrameTree() {
    registerTreeCommands();
}

vlFrameTree::vlFrameTree(vlFrameTree& source, double sx, double sy, const vlRect& reference) {
    registerTreeCommands();
    if (source.rootNode)
        rootNode = std::make_unique<vlFrameTreeNode>(*source.rootNode, sx, sy, reference);
}

// Builds a one-node tree from a leaf, taking the panels from its live frame if it has one and from
// its stored numbers otherwise.
vlFrameTree::vlFrameTree(vlFrameTreeNode& leaf, const vlRect& rect) {
    registerTreeCommands();
    rootNode = std::make_unique<vlFrameTreeNode>();
    rootNode->frameRect = rect;
    if (leaf.frame) {
        for (int i = 0; i < leaf.frame->panelCount(); ++i)
            rootNode->panelNumbers.push_back(leaf.frame->panelAt(i)->panelNumber());
        // The numbers were added in tab order, so the tab index also serves as an index into
        // panelNumbers.
        rootNode->selectedPanel = leaf.frame->selectedTab;
    } else {
        rootNode->panelNumbers = leaf.panelNumbers;
        rootNode->selectedPanel = leaf.selectedPanel;
    }
}

vlFrameTree::~vlFrameTree() {
    // Frames park their panels in the holder on the way out; the children go before the root.
    if (rootNode) rootNode->deleteChildren();
}

void vlFrameTree::registerTreeCommands() {
    // The command table is shared by the whole class, so a static initialiser fills it once, when
    // the first tree is made.
    static const bool registered = [this] {
        registerCommand("begin", readTreeBegin);
        registerCommand("end", readTreeEnd);
        registerCommand("Name", readName);
        registerCommand("TreeType", readTreeType);
        registerCommand("ThreeDPanelViewType", readViewType);
        registerCommand("ThreeDPanelHorizSplit", readHorizSplit);
        registerCommand("ThreeDPanelVertSplit", readVertSplit);
        registerCommand("ThreeDPanelCamera1", readCamera<0>);
        registerCommand("ThreeDPanelCamera2", readCamera<1>);
        registerCommand("ThreeDPanelCamera3", readCamera<2>);
        registerCommand("ThreeDPanelCamera4", readCamera<3>);
        return true;
    }();
    (void)registered;
}

NameTable& vlFrameTree::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

int vlFrameTree::writeCommands(CommandIO* io) {
    // Names are escaped: a double quote inside a workspace name must not end the text.
    io->printLine("Name %s\n", CommandIO::quoted(name).c_str());
    // A value outside the table is written as its first word, which also keeps the index within
    // bounds.
    const int type = treeType >= 0 && treeType <= 3 ? treeType : 0;
    io->printLine("TreeType \"%s\"\n", kTreeTypes[type]);
    const int view = threeDViewType >= 1 && threeDViewType <= 4 ? threeDViewType : 0;
    io->printLine("ThreeDPanelViewType \"%s\"\n", kViewTypes[view]);
    io->printLine("ThreeDPanelHorizSplit %g\n", threeDHorizSplit);
    io->printLine("ThreeDPanelVertSplit %g\n", threeDVertSplit);
    for (int i = 0; i < 4; ++i)
        io->printLine("ThreeDPanelCamera%d %s\n", i + 1,
                      CommandIO::quoted(threeDCameras[i]).c_str());
    if (rootNode && rootNode->writeObject(io) != 0) return -1;
    return io->writeFailed() ? -1 : 0;
}

// On success why is set to an empty text; a tree without a root fails with "no layout".
bool vlFrameTree::isValid(std::string* why) {
    std::string reason;
    const bool ok = rootNode ? checkNode(*rootNode, 0, reason) : (reason = "no layout", false);
    if (why != nullptr) *why = reason;
    return ok;
}

std::unique_ptr<vlFrameTree> vlFrameTree::copyForWindow(vlFrameTree& stored, const vlRect& area,
                                                        int panelCount) {
    if (stored.isValid()) {
        const vlRect r = stored.rootNode->currentRect();
        // isValid has refused rectangles without area, so neither divisor is zero. A layout stored
        // 800 wide and shown in 1000 gets sx 1.25.
        const double sx = double(area.width()) / r.width();
        const double sy = double(area.height()) / r.height();
        // The copy maps the stored rectangle's origin onto the area's.
        vlFrameTree moved;
        // The shift is made on an unscaled copy, so the stored layout stays as it was for later
        // windows.
        moved.rootNode = std::make_unique<vlFrameTreeNode>(*stored.rootNode, 1.0, 1.0, r);
        vlFrameTree::visitPreorder(moved.rootNode.get(), [&](vlFrameTreeNode& n) {
            n.frameRect.offset(area.left() - r.left(), area.top() - r.top());
            return true;
        });
        auto copy = std::make_unique<vlFrameTree>(moved, sx, sy, area);
        // Edges scaled one by one may miss the rails by a pixel: the children are put back on
        // their parents' rails.
        copy->layoutFrames();
        return copy;
    }
    // A stored layout that fails the check is replaced by a default one for the given number of
    // panels.
    auto fallback = std::make_unique<vlFrameTree>();
    fallback->makeDefaultRoot(panelCount, area);
    return fallback;
}

// Visits a node before its children. A visitor returning false ends the whole walk, and that false
// is passed up to the caller; an empty subtree counts as true.
bool vlFrameTree::visitPreorder(vlFrameTreeNode* node, const Visitor& visitor) {
    if (node == nullptr) return true;
    if (!visitor(*node)) return false;
    return visitPreorder(node->firstChild.get(), visitor) &&
           visitPreorder(node->secondChild.get(), visitor);
}

// Visits both subtrees before the node itself, with the same rule for stopping.
bool vlFrameTree::visitPostorder(vlFrameTreeNode* node, const Visitor& visitor) {
    if (node == nullptr) return true;
    if (!visitPostorder(node->firstChild.get(), visitor)) return false;
    if (!visitPostorder(node->secondChild.get(), visitor)) return false;
    return visitor(*node);
}

void vlFrameTree::layoutFrames() {
    if (rootNode) layoutNode(*rootNode, false);
}

void vlFrameTree::layoutDirtyFrames() {
    if (rootNode) layoutNode(*rootNode, true);
}

void vlFrameTree::redrawFrames(bool clearHover) {
    visitPreorder(rootNode.get(), [clearHover](vlFrameTreeNode& n) {
        if (n.frame) {
            if (clearHover) n.frame->clearHover();
            n.frame->requestRedraw();
        }
        return true;
    });
}

// Hover is cleared on every frame when asked, but only frames with needsLayout set are redrawn.
void vlFrameTree::redrawDirtyFrames(bool clearHover) {
    visitPreorder(rootNode.get(), [clearHover](vlFrameTreeNode& n) {
        if (n.frame) {
            if (clearHover) n.frame->clearHover();
            if (n.frame->needsLayout) n.frame->requestRedraw();
        }
        return true;
    });
}

void vlFrameTree::updateHover(const vlPoint& p) {
    visitPreorder(rootNode.get(), [&p](vlFrameTreeNode& n) {
        if (n.frame) n.frame->updateHover(p);
        return true;
    });
}

// Adds to the caller's counters without resetting them, so they must start at 0 for a plain count.
void vlFrameTree::countSplits(int& vertical, int& horizontal) {
    visitPreorder(rootNode.get(), [&](vlFrameTreeNode& n) {
        if (n.splitDirection == 1) ++vertical;
        if (n.splitDirection == 2) ++horizontal;
        return true;
    });
}

vlFrameTreeNode* vlFrameTree::nodeAtPoint(const vlPoint& p) {
    return rootNode ? rootNode->nodeAtPoint(p) : nullptr;
}

bool vlFrameTree::findPanel(const vlFramePanel* panel, bool* isSelected) {
    // Cleared first, so the answer is false even when there is no root to search.
    if (isSelected != nullptr) *isSelected = false;
    return rootNode && rootNode->holdsPanel(panel, isSelected);
}

void vlFrameTree::selectPanel(vlFramePanel* panel) {
    if (rootNode) rootNode->selectPanel(panel);
}

// Takes ownership and hides the frame but does not destroy it: pointers held by code that is still
// running stay valid until deleteRetiredWindows.
void vlFrameTree::retireWindow(std::unique_ptr<vlFrame> frame) {
    if (!frame) return;
    frame->visible = false;
    // The host learns of the change only through this call, so visible has to be false by then.
    if (frame->holder() != nullptr) frame->holder()->framePlaced(frame.get());
    retiredWindows.push_back(std::move(frame));
}

// Destroys the frames newest first. A frame parks its remaining panels in its holder as it goes,
// so the holders must still exist.
void vlFrameTree::deleteRetiredWindows() {
    while (!retiredWindows.empty())
        retiredWindows.pop_back();
}
