/*
 * Keeps the geometry and the current tree of docked frames for one frame window, and carries out
 * its workspace commands. Sizes come in through onSize, which recomputes the holder and then
 * rescales the tree; commands come in through onCommand, which passes them to the workspace menu,
 * a workspace button or the manager. Edge docking is split over a drag: trackDockSide records the
 * side under the pointer, drawHolder highlights it, and dropPanelOnEdge uses it and sets it back
 * to 0. Nothing is painted on a change: methods raise redrawRequests or holderRedraws instead.
 */
#include "toolkit/vl_frame_window_layout.h"

#include <algorithm>
#include <cmath>

#include "core/alert_message.h"
#include "toolkit/vl_frame.h"
#include "toolkit/vl_frame_canvas.h"

namespace vl_frame_window_layout_detail {

constexpr char kNoRoomToDock[] = "\rThere is not enough room to split this frame here.";
// Must match no command in onWorkspaceMenu: 9999 lands in the 400 range as user workspace 9599,
// which the count check there ignores.
constexpr int kSeparatorId = 9999;

vlWorkspaceMenuItem item(std::string text, int id) {
    vlWorkspaceMenuItem it;
    it.text = std::move(text);
    it.id = id;
    return it;
}

}  // namespace vl_frame_window_layout_detail

using namespace vl_frame_window_layout_detail;

// holder_ is set before any tree is made because buildDefaultTree sizes its frame with layoutRect,
// which reads holder_. An initial tree without a root counts as none. The closing onSize fits a
// copied tree, still at its source's size, to this window.
vlFrameWindowLayout::vlFrameWindowLayout(bool showTopBar, int32_t clientWidth, int32_t clientHeight,
                                         vlWorkspaceManager* manager, vlWorkspacePrompts* prompts,
                                         vlFrameTree* initialTree)
    : topBarHeight_(showTopBar ? 25 : 0), manager_(manager), prompts_(prompts) {
    labels_.assign(kButtonCount, kUnassigned);
    clientWidth_ = clientWidth;
    clientHeight_ = clientHeight;
    holder_ = vlRect(0, topBarHeight_, clientWidth, clientHeight - bottomBarHeight_);
    vlFrameTreeNode* initialRoot = initialTree ? initialTree->root() : nullptr;
    if (initialRoot != nullptr)
        tree_ = std::make_unique<vlFrameTree>(*initialTree, 1.0, 1.0, initialRoot->frameRect);
    else
        buildDefaultTree();
    onSize(clientWidth, clientHeight);
}

// The tree goes first: its frames park their panels here on the way out.
vlFrameWindowLayout::~vlFrameWindowLayout() {
    // Left to member destruction, the tree would go only after menu_ and labels_, which are
    // declared later and so destroyed first.
    tree_.reset();
}

// In holder coordinates, so the top bar's height plays no part: a holder 800 wide and 555 high
// gives 4, 4 to 796, 551.
vlRect vlFrameWindowLayout::layoutRect() const {
    return vlRect(frameMargin, frameMargin, holder_.width() - frameMargin,
                  holder_.height() - frameMargin);
}

// Measured up from the client's bottom edge, so that it stays inside the 20-pixel bottom bar at
// any height: a client 600 high puts it at 584 to 599.
vlRect vlFrameWindowLayout::captionRect() const {
    return vlRect(5, clientHeight_ - 16, 5 + 60, clientHeight_ - 16 + 15);
}

vlRect vlFrameWindowLayout::menuRect() const {
    return vlRect(75, clientHeight_ - 17, 75 + 75, clientHeight_ - 17 + 15);
}

// Buttons are 100 wide at a pitch of 110, leaving gaps of 10: button 0 spans 170 to 270 and button
// 7 spans 940 to 1040. The index is not checked here.
vlRect vlFrameWindowLayout::buttonRect(int i) const {
    const int32_t x = 170 + 110 * i;
    return vlRect(x, clientHeight_ - 17, x + 100, clientHeight_ - 17 + 15);
}

// The holder is recomputed before layoutRect is asked. With a top bar, a client of 800 by 600
// gives a holder from y 25 to 580. The bars still follow the new size when the tree is left
// unscaled.
void vlFrameWindowLayout::onSize(int32_t clientWidth, int32_t clientHeight) {
    clientWidth_ = clientWidth;
    clientHeight_ = clientHeight;
    holder_ = vlRect(0, topBarHeight_, clientWidth, clientHeight - bottomBarHeight_);
    const vlRect l = layoutRect();
    vlFrameTreeNode* root = tree_ ? tree_->root() : nullptr;
    // Scaling into less room than the layout's minimum would squash frames to nothing and lose
    // their proportions: the layout waits unchanged for the window to grow again.
    if (root != nullptr && l.width() >= root->minimumExtent(1) &&
        l.height() >= root->minimumExtent(2)) {
        // The source rectangle is the root's present one, not the previous client size, so a
        // layout that sat out several small sizes scales straight from its last real extent.
        root->scaleInto(l, root->currentRect(), l, frameMargin);
    }
    ++redrawRequests;
}

void vlFrameWindowLayout::buildDefaultTree() {
    // The old tree goes before the new one exists, so layoutTree returns null while the old frames
    // are being destroyed.
    tree_.reset();
    tree_ = std::make_unique<vlFrameTree>();
    auto frame = std::make_unique<vlFrame>(layoutRect(), this);
    tree_->splitNode(0, new vlFrameTreeNode(std::move(frame)), nullptr, 0);
}

// The copy is finished before the current tree is destroyed, and the stored tree itself gets no
// frames of this window. buildFrame runs only once tree_ holds the copy, so a frame that asks its
// host for layoutTree gets the new tree.
void vlFrameWindowLayout::useTree(vlFrameTree& stored, vlPanelSource* panels, int panelCount) {
    std::unique_ptr<vlFrameTree> copy =
        vlFrameTree::copyForWindow(stored, layoutRect(), panelCount);
    // The old frames let their panels go before the new ones take them.
    tree_.reset();
    tree_ = std::move(copy);
    if (tree_->root() != nullptr) tree_->root()->buildFrame(this, panels);
    ++redrawRequests;
}

void vlFrameWindowLayout::drawHolder(vlFrameCanvas& canvas) const {
    const int32_t w = holder_.width(), h = holder_.height(), m = frameMargin;
    for (const vlRect& r :
         {vlRect(0, 0, w, m), vlRect(0, h - m, w, h), vlRect(0, 0, m, h), vlRect(w - m, 0, w, h)}) {
        canvas.fillRect(r, kFrameGrey, kFrameGrey, kFrameGrey);
    }
    // The strip covers the same 4 pixels as one of the grey borders, so it has to be painted after
    // them. Side 0 leaves only the grey.
    vlRect strip;
    switch (dockSide_) {
        case 2:
            strip = vlRect(0, 0, m, h);
            break;
        case 3:
            strip = vlRect(w - m, 0, w, h);
            break;
        case 4:
            strip = vlRect(0, 0, w, m);
            break;
        case 5:
            strip = vlRect(0, h - m, w, h);
            break;
        default:
            return;
    }
    canvas.fillRect(strip, kHighlightRed, kHighlightGreen, kHighlightBlue);
}

void vlFrameWindowLayout::drawBars(vlFrameCanvas& canvas, bool deleteRetired) {
    // Frames taken out during an event are deleted here, outside their own handlers.
    if (deleteRetired) tree_->deleteRetiredWindows();
    if (topBarHeight_ > 0) canvas.drawPicture(22022, 0, 0, clientWidth_);
    canvas.drawPicture(22020, 0, clientHeight_ - bottomBarHeight_, clientWidth_);
}

// The band is 7 pixels deep, 3 more than the border: in a holder 800 wide, x below 7 or from 793
// on is near the edge. Points outside the holder count as near too.
bool vlFrameWindowLayout::isNearOuterEdge(const vlPoint& p) const {
    const int32_t inset = frameMargin + 3;
    return !(p.x() >= inset && p.x() < holder_.width() - inset && p.y() >= inset &&
             p.y() < holder_.height() - inset);
}

void vlFrameWindowLayout::beginRailDrag(int32_t x, int32_t y,
                                        std::vector<vlFrameTreeNode*>& nodes) {
    if (tree_) tree_->collectRailEdges(x, y, nodes);
}

void vlFrameWindowLayout::railDragLimits(int32_t x, int32_t y,
                                         std::vector<vlFrameTreeNode*>& nodes) {
    if (tree_) tree_->collectDividers(x, y, nodes);
}

// Sides are 2 left, 3 right, 4 top, 5 bottom and 0 none. Left and right are tested first, so they
// win in the corners. In a holder 800 wide, x from 0 to 3 docks left and x from 796 docks right,
// matching the strips of drawHolder.
void vlFrameWindowLayout::trackDockSide(const vlPoint& p) {
    const int32_t w = holder_.width(), h = holder_.height();
    int side = 0;
    if (p.x() < 4)
        side = 2;
    else if (p.x() > w - 5)
        side = 3;
    else if (p.y() < 4)
        side = 4;
    else if (p.y() > h - 5)
        side = 5;
    // A redraw is asked for only when the side changes, since this runs for each move of a drag.
    if (side != dockSide_) {
        dockSide_ = side;
        ++holderRedraws;
    }
}

// Uses the side that trackDockSide left behind, not the point, to choose between a drop inside the
// tree, a refusal and a split of the whole layout. The point matters only when the side is 0.
void vlFrameWindowLayout::dropPanelOnEdge(vlFrame* frame, int tabIndex, const vlPoint& p) {
    if (dockSide_ == 0) {
        tree_->dropPanel(frame, tabIndex, p);
    } else if (((dockSide_ == 2 || dockSide_ == 3) && clientWidth_ <= 2 * vlFrame::minFrameWidth) ||
               ((dockSide_ == 4 || dockSide_ == 5) &&
                clientHeight_ <= 2 * vlFrame::minFrameHeight)) {
        alertMessage(kNoRoomToDock);
        dockSide_ = 0;
        ++redrawRequests;
    } else if (vlFrameTreeNode* root = tree_->root(); root != nullptr && frame != nullptr) {
        vlFramePanel* panel = frame->panelAt(tabIndex);
        const vlRect r = root->currentRect();
        // The new frame gets half the layout unless the panel's content needs less. A content
        // width of 192 plus two margins is 200; in a root 800 wide, fx becomes 0.25. A content
        // width of 400 or more there keeps 0.5.
        double fx = 0.5, fy = 0.5;
        if (panel != nullptr) {
            const int32_t cw = panel->contentWidth(), ch = panel->contentHeight();
            if (cw > 0) {
                const int32_t w = cw + 2 * frameMargin;
                if (w > 0 && 2 * w < r.width()) fx = double(w) / r.width();
            }
            if (ch > 0) {
                const int32_t h = ch + kTabStripHeight + frameMargin;
                if (h > 0 && 2 * h < r.height()) fy = double(h) / r.height();
            }
        }
        // The panel leaves its old frame before the split puts it in the new one; its content size
        // was read above, while it was still in place.
        panel = frame->removePanelAt(tabIndex);
        if (panel != nullptr) {
            // Translates a dock side into splitNode's numbering: 2, 3, 4, 5 become 3, 4, 1, 2.
            // Results of 3 and up are the left and right splits, which take the width fraction;
            // the others take the height fraction.
            static constexpr int kSideFor[] = {0, 0, 3, 4, 1, 2};
            const int side = kSideFor[dockSide_];
            tree_->splitNode(side, root, panel, side >= 3 ? fx : fy);
        }
        dockSide_ = 0;
        ++redrawRequests;
    }
    // Taking the panel out may have emptied its old frame, so the tree is tidied whichever way the
    // drop went.
    tree_->collapseEmptyFrame();
    ++redrawRequests;
}

void vlFrameWindowLayout::dragOverLayout(const vlPoint& p) {
    trackDockSide(p);
    tree_->updateHover(p);
}

void vlFrameWindowLayout::tidyLayout() {
    tree_->collapseEmptyFrame();
    tree_->redrawFrames(true);
}

void vlFrameWindowLayout::relayoutChangedFrames() {
    tree_->layoutDirtyFrames();
}

void vlFrameWindowLayout::refreshChangedFrames() {
    ++redrawRequests;
    tree_->redrawDirtyFrames(true);
}

void vlFrameWindowLayout::removePanel(vlFramePanel* panel) {
    tree_->removePanel(panel);
    ++redrawRequests;
    tree_->redrawFrames(true);
}

// The fractions are left, top, right and bottom within the root's present rectangle. With a left
// edge of 4 and a width of 800, 0.25 and 0.5 give x from 204 to 404; partial pixels are cut off.
void vlFrameWindowLayout::reinsertPanel(vlFramePanel* panel, const double f[4]) {
    const vlRect r = layoutArea();
    const double w = r.right() - r.left(), h = r.bottom() - r.top();
    const vlRect target(
        static_cast<int32_t>(r.left() + w * f[0]), static_cast<int32_t>(r.top() + h * f[1]),
        static_cast<int32_t>(r.left() + w * f[2]), static_cast<int32_t>(r.top() + h * f[3]));
    tree_->insertPanel(panel, target, this);
    ++redrawRequests;
    tree_->redrawFrames(true);
}

vlRect vlFrameWindowLayout::layoutArea() const {
    vlFrameTreeNode* root = tree_ ? tree_->root() : nullptr;
    return root != nullptr ? root->currentRect() : vlRect(0, 0, 1, 1);
}

// Parking only hides the panel; it is neither deleted nor moved to another owner here.
void vlFrameWindowLayout::parkPanel(vlFramePanel* panel) {
    if (panel != nullptr) panel->setShown(false);
}

// The ids are a contract with onWorkspaceMenu: 100 up deletes a user workspace, 201 to 208 assign
// a button, 300 up applies a system workspace and 400 up a user one, each plus the list index.
// Items that only open a submenu carry -1, which matches no branch. Indexes go stale when the
// lists change, so the menu is rebuilt after commands.
void vlFrameWindowLayout::buildWorkspaceMenu() {
    menu_.clear();
    menu_.push_back(item("Select", 1));
    menu_.push_back(item("---", kSeparatorId));
    menu_.push_back(item("Save User Workspace...", 3));
    menu_.push_back(item("---", kSeparatorId));
    vlWorkspaceMenuItem assign = item("Assign Current Workspace To", -1);
    for (int i = 0; i < kButtonCount; ++i)
        assign.submenu.push_back(item("Button " + std::to_string(i + 1), 201 + i));
    menu_.push_back(std::move(assign));
    vlWorkspaceMenuItem remove = item("Delete User Workspace", -1);
    const int users = manager_ != nullptr ? manager_->userCount() : 0;
    const int systems = manager_ != nullptr ? manager_->systemCount() : 0;
    for (int i = 0; i < users; ++i)
        remove.submenu.push_back(item(manager_->userWorkspace(i)->name, 100 + i));
    menu_.push_back(std::move(remove));
    if (systems > 0) {
        menu_.push_back(item("---", kSeparatorId));
        for (int i = 0; i < systems; ++i)
            menu_.push_back(item(manager_->systemWorkspace(i)->name, 300 + i));
    }
    if (users > 0) {
        menu_.push_back(item("---", kSeparatorId));
        for (int i = 0; i < users; ++i)
            menu_.push_back(item(manager_->userWorkspace(i)->name, 400 + i));
    }
    // Button labels are refreshed from the manager along with the menu; a slot whose tree has no
    // root reads as unassigned.
    for (int i = 0; i < kButtonCount; ++i) {
        vlFrameTree* slot = manager_ != nullptr ? manager_->buttonWorkspace(i) : nullptr;
        labels_[static_cast<size_t>(i)] =
            slot != nullptr && slot->root() ? slot->name : kUnassigned;
    }
}

bool vlFrameWindowLayout::askWorkspaceName(std::string& name) {
    if (prompts_ == nullptr) return false;
    for (;;) {
        // Each round starts from the caller's name, so a refused answer is dropped, and name
        // changes only on acceptance. The breaks below leave the switch, not the loop, and so ask
        // again.
        std::string answer = name;
        switch (prompts_->askText("Workspace Name", "Set workspace name:", answer)) {
            case vlPromptResult::cancelled:
                return false;
            case vlPromptResult::empty:
                alertMessage("\rPlease enter some text.");
                break;
            case vlPromptResult::accepted:
                if (answer.empty()) {
                    alertMessage("\rPlease enter some text.");
                    break;
                }
                name = answer;
                return true;
        }
    }
}

// Ranges are tested from the highest down, so each branch needs only its lower bound: 403 applies
// user workspace 3, 302 system workspace 2.
void vlFrameWindowLayout::onWorkspaceMenu(int v, bool control, bool alt, bool shift) {
    if (manager_ == nullptr) return;
    if (v >= 400) {
        if (v - 400 < manager_->userCount())
            manager_->applyWorkspace(manager_->userWorkspace(v - 400));
    } else if (v >= 300) {
        if (v - 300 < manager_->systemCount())
            manager_->applyWorkspace(manager_->systemWorkspace(v - 300));
    } else if (v >= 200) {
        // The value 1 makes onWorkspaceButton assign the button even when it already holds a
        // workspace; 201 is button 0, and 200 itself is ignored.
        if (v - 201 >= 0 && v - 201 < kButtonCount) onWorkspaceButton(v - 201, 1, false, false);
    } else if (v >= 100) {
        manager_->deleteUserWorkspace(v - 100);
        manager_->saveWorkspaces(1);
    } else if (v == 3 || v == 2) {
        const bool system = v == 2 || (control && alt);
        std::string name =
            (system ? "Sys Workspace " : "Workspace ") + std::to_string(manager_->userCount() + 1);
        for (;;) {
            // A cancel, or having no prompts, leaves before the rebuild at the end, as nothing has
            // changed. After a refused name the loop returns here with that name as the suggested
            // text.
            if (!askWorkspaceName(name)) return;
            bool taken = false;
            for (int i = 0; i < manager_->systemCount() && !taken; ++i)
                taken = manager_->systemWorkspace(i)->name == name;
            if (taken) {
                alertMessage("\rThat is the name of a System Workspace and cannot be used.");
                continue;
            }
            bool user = false;
            for (int i = 0; i < manager_->userCount() && !user; ++i)
                user = manager_->userWorkspace(i)->name == name;
            if (user && (prompts_ == nullptr ||
                         !prompts_->askYesNo("\rWould you like to overwrite '" + name + "'?"))) {
                continue;
            }
            break;
        }
        // Control with Shift also saves as a system workspace, but unlike Control with Alt it does
        // not change the suggested name.
        manager_->saveCurrentLayout(name, system || (shift && control));
    }
    buildWorkspaceMenu();
}

// Relies on onWorkspaceButton, its caller, having checked the manager and the index.
void vlFrameWindowLayout::assignButton(int index) {
    vlFrameTree* slot = manager_->buttonWorkspace(index);
    std::string name = slot != nullptr ? slot->name : "Workspace";
    if (!askWorkspaceName(name) || !tree_->root()) return;
    auto copy = std::make_unique<vlFrameTree>(*tree_, 1.0, 1.0, tree_->root()->currentRect());
    copy->treeType = vlFrameTree::treeButton;
    copy->name = name;
    // The plain pointer is taken before the move, because copy is null afterwards and the tree
    // still has to be applied.
    vlFrameTree* kept = copy.get();
    manager_->setButtonWorkspace(index, std::move(copy));
    labels_[static_cast<size_t>(index)] = name;
    manager_->applyWorkspace(kept);
    manager_->saveWorkspaces(2);
}

// Alt clears the button after a question and does nothing to an empty one. Otherwise a plain click
// applies a filled button, while Shift, the value 1 or an empty button stores the current layout
// in it.
void vlFrameWindowLayout::onWorkspaceButton(int index, int value, bool alt, bool shift) {
    if (manager_ == nullptr || index < 0 || index >= kButtonCount) return;
    vlFrameTree* slot = manager_->buttonWorkspace(index);
    if (alt) {
        if (slot != nullptr && prompts_ != nullptr &&
            prompts_->askYesNo("\rWould you like to clear this button?\r\rCurrently named: " +
                               labels_[static_cast<size_t>(index)])) {
            manager_->setButtonWorkspace(index, nullptr);
            labels_[static_cast<size_t>(index)] = kUnassigned;
            manager_->saveWorkspaces(2);
        }
    } else if (slot != nullptr && !shift && value != 1) {
        manager_->applyWorkspace(slot);
    } else {
        assignButton(index);
    }
    ++redrawRequests;
}

bool vlFrameWindowLayout::onCommand(int id, int value, bool control, bool shift, bool alt) {
    // A control's notice that a change begins.
    if (value == -12345 || manager_ == nullptr) return false;
    // Button commands are carried out and still reported as not handled, unlike the menu commands
    // below.
    if (id >= 500 && id < 500 + kButtonCount) {
        onWorkspaceButton(id - 500, value, alt, shift);
        return false;
    }
    switch (id) {
        case 12345:
            onWorkspaceMenu(value, control, alt, shift);
            return true;
        case 0:
            manager_->endEditingMode(false);
            return true;
        case 1:
            // The question comes up only when there are undo or redo steps to lose. Without
            // prompts nobody can confirm, so editing then goes on, and the command still counts as
            // handled.
            if ((manager_->undoPosition() > 0 || manager_->redoCount() > 0) &&
                (prompts_ == nullptr ||
                 !prompts_->askYesNo("\rAre you sure you want to cancel any changes\ryou've made "
                                     "and revert to your previous scene?"))) {
                return true;
            }
            // Set before the manager is called, so that code run by endEditingMode can already see
            // it.
            cancelled = true;
            manager_->endEditingMode(true);
            return true;
        case 1000:
        case 2000:
        case 3000:
        case 4000:
        case 5000:
        case 6000:
            manager_->applicationCommand(id, value);
            return true;
        default:
            return false;
    }
}

// Views 1 and 2 form one group, 3 and 4 the other, and only a change of group swaps: 1 with 3 is
// true, 1 with 2 is false. Any other view number belongs to neither group and gives false.
bool vlFrameWindowLayout::swapsCameras(int panelView, int workspaceView) {
    const bool panelSingle = panelView == 1 || panelView == 2;
    const bool panelMany = panelView == 3 || panelView == 4;
    const bool wsSingle = workspaceView == 1 || workspaceView == 2;
    const bool wsMany = workspaceView == 3 || workspaceView == 4;
    return (panelSingle && wsMany) || (panelMany && wsSingle);
}
