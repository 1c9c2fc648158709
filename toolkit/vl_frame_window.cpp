/*
 * Puts a split-frame layout on screen: the layout object decides the geometry, each of its frames
 * gets a child window inside one holder window, and panels are reparented into the window of the
 * frame that shows them. Mouse events, commands and sizes go from the windows into the layout,
 * which answers through the Host callbacks that create, place, redraw or retire windows. A map
 * from frame to control links the two sides. Controls of removed frames wait in a list until a
 * paint outside the frame mouse handlers, or the window's end, destroys them.
 */
#include "toolkit/vl_frame_window.h"

#include "platform/cursor.h"
#include "platform/window/native_window.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_frame.h"
#include "toolkit/vl_frame_canvas.h"
#include "toolkit/vl_frame_tree.h"
#include "toolkit/vl_picture.h"
#include "toolkit/vl_resource_bitmaps.h"

namespace vl_frame_window_detail {

// 0.237 of full scale in 16-bit channels.
constexpr int32_t kGrey16 = 15531;

class DeviceTarget : public vlPictureTarget {
  public:
    // The area is read once here, so a target serves one drawing and does not follow a later
    // resize. The device is only referenced and must outlive the target.
    explicit DeviceTarget(vlDevice& device) : device_(device) { device.windowRect(&area_); }
    int clientWidth() const override { return area_.width(); }
    int clientHeight() const override { return area_.height(); }
    void drawTile(const vlPicture& picture, int x, int y) override {
        device_.drawPicture(picture, x, y);
    }

  private:
    vlDevice& device_;
    vlRect area_;
};

// Frame handlers running now: a paint inside one (an alert's loop) must not delete frames.
int gFrameHandlers = 0;

// The destructor lowers the count on every way out of a handler, early returns included. Copying
// is deleted because a copy would lower the count without having raised it.
struct HandlerScope {
    HandlerScope() { ++gFrameHandlers; }
    ~HandlerScope() { --gFrameHandlers; }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;
};

// A panel need not be a window: the cast then gives null, as it does for a null panel, and callers
// test for it.
vlWindow* asWindow(vlFramePanel* panel) {
    return dynamic_cast<vlWindow*>(panel);
}

}  // namespace vl_frame_window_detail

using namespace vl_frame_window_detail;

// ---- vlDeviceFrameCanvas ----

vlDeviceFrameCanvas::vlDeviceFrameCanvas(vlDevice& device) : device_(device) {}

void vlDeviceFrameCanvas::fillRect(const vlRect& r, uint8_t red, uint8_t green, uint8_t blue) {
    // Multiplying by 257 spreads 8 bits over the full 16-bit range: 0 stays 0, 128 becomes 32896
    // and 255 becomes exactly 65535, which a shift by 8 would miss.
    vlBrush brush(red * 257, green * 257, blue * 257);
    device_.fillRect(r, brush);
}

void vlDeviceFrameCanvas::drawPicture(int resourceId, int32_t x, int32_t y, int32_t length) {
    const vlPicture* picture = pictureForResource(resourceId);
    if (picture == nullptr) return;
    DeviceTarget target(device_);
    picture->draw(target, x, y, length);
}

void vlDeviceFrameCanvas::drawText(const std::string& text, const vlRect& r) {
    vlFont font(0);
    font.select(&device_);
    device_.setTextBrush(plat::Rgb{0, 0, 0});
    device_.drawTextInRect(text.c_str(), r, 0, true);
}

void vlDeviceFrameCanvas::horizontalLine(int32_t x0, int32_t x1, int32_t y) {
    device_.moveTo(x0, y);
    device_.lineTo(x1, y);
}

// ---- vlFrameHolderWindow ----

vlFrameHolderWindow::vlFrameHolderWindow(const vlRect& bounds, vlWindow* parent)
    : vlPanel(bounds, parent, "Frame Holder", -1000) {
    setBackgroundColor(vlColor(kGrey16, kGrey16, kGrey16, vlColor::kModelRGB), false);
}

// Panels still waiting here belong to the application: they leave before the window goes.
vlFrameHolderWindow::~vlFrameHolderWindow() {
    // The loop walks a copy, so detaching a child cannot disturb the iteration.
    const std::vector<vlWindow*> list = children();
    for (vlWindow* child : list) {
        if (dynamic_cast<vlFramePanel*>(child) != nullptr) child->setParent(nullptr, false);
    }
}

bool vlFrameHolderWindow::draw(vlEvent&) {
    vlPaintDevice paint(this);
    auto* window = dynamic_cast<vlFrameWindow*>(parent());
    if (window == nullptr) return false;
    vlDeviceFrameCanvas canvas(paint);
    window->layout().drawHolder(canvas);
    return false;
}

// ---- vlFrameControl ----

vlFrameControl::vlFrameControl(vlFrame* frame, vlWindow* holder)
    : vlControl(frame->bounds(), holder, "Frame", 0), frame_(frame) {
    setBackgroundColor(vlColor(kGrey16, kGrey16, kGrey16, vlColor::kModelRGB), false);
    create();
}

bool vlFrameControl::draw(vlEvent&) {
    // Drawn straight into the window's pixels: they reach the screen only when the paint ends.
    vlPaintDevice paint(this);
    drawBackground(paint);
    if (frame_ != nullptr) {
        vlDeviceFrameCanvas canvas(paint);
        frame_->draw(canvas);
    }
    return false;
}

bool vlFrameControl::onMouseDown(vlEvent& event) {
    HandlerScope scope;
    if (frame_ == nullptr) return true;
    // Drags of tabs and borders go on outside the frame.
    captureMouse();
    // This call may remove the very frame it runs on. The control outlives that, because frameGone
    // moves it to the waiting list, and nothing after this line touches frame_.
    frame_->onMouseDown(event.point, event.control);
    return false;
}

// Maps the current cursor position from the screen into the holder and takes off the frame's
// corner: holder point (130, 45) with a frame at (100, 20) gives (30, 25). It dereferences frame_,
// so the caller must have checked it.
vlPoint vlFrameControl::pointerInFrame() const {
    int x = 0, y = 0;
    plat::cursorPosition(&x, &y);
    if (vlWindow* holder = parent(); holder != nullptr && holder->handle() != nullptr)
        plat::mapPoint(nullptr, holder->handle(), &x, &y);
    const vlRect& b = frame_->bounds();
    return vlPoint(x - b.left(), y - b.top());
}

bool vlFrameControl::onMouseMove(vlEvent& event) {
    HandlerScope scope;
    if (frame_ == nullptr) return true;
    // A border drag changes the frame's bounds under the pointer, so a point measured from the
    // window's earlier corner would be off. The position is worked out afresh from the bounds as
    // they are now.
    frame_->onMouseMove(frame_->borderDragging ? pointerInFrame() : event.point);
    return false;
}

bool vlFrameControl::onMouseUp(vlEvent& event) {
    HandlerScope scope;
    // The capture is released before the null test, so that it ends even when the frame went away
    // between press and release.
    releaseMouse();
    if (frame_ == nullptr) return true;
    frame_->onMouseUp(event.point);
    return false;
}

// ---- vlFrameWindow ----

// The layout with windows for its frames and panels.
class vlFrameWindow::Host : public vlFrameWindowLayout {
  public:
    // While the base constructor runs, virtual calls do not reach the overrides below. Frames made
    // in that time get their windows later, from refreshFrames.
    Host(vlFrameWindow& owner, bool showTopBar, int32_t w, int32_t h, vlWorkspaceManager* manager,
         vlWorkspacePrompts* prompts, vlFrameTree* initialTree)
        : vlFrameWindowLayout(showTopBar, w, h, manager, prompts, initialTree), owner_(owner) {}

    void frameMade(vlFrame* frame) override {
        vlFrameHolderWindow* holder = owner_.holder_.get();
        // A frame that already has a control is skipped, so calling this again for the same frame
        // is harmless.
        if (holder == nullptr || owner_.frames_.count(frame) != 0) return;
        owner_.frames_[frame] = std::make_unique<vlFrameControl>(frame, holder);
    }
    void framePlaced(vlFrame* frame) override {
        vlFrameControl* window = owner_.windowOf(frame);
        if (window == nullptr) return;
        window->place(frame->bounds(), owner_.holder_.get());
        // Show and hide are called only when the window's state differs from the frame's flag.
        if (frame->visible && window->isHidden()) window->show();
        if (!frame->visible && !window->isHidden()) window->hide();
        window->requestRedraw();
    }
    void frameRedraw(vlFrame* frame) override {
        if (vlFrameControl* window = owner_.windowOf(frame)) window->requestRedraw();
    }
    void panelJoined(vlFrame* frame, vlFramePanel* panel) override {
        vlFrameControl* window = owner_.windowOf(frame);
        vlWindow* panelWindow = asWindow(panel);
        if (window != nullptr && panelWindow != nullptr && panelWindow->parent() != window)
            panelWindow->setParent(window, false);
    }
    void frameGone(vlFrame* frame) override {
        auto it = owner_.frames_.find(frame);
        if (it == owner_.frames_.end()) return;
        // The control drops its frame pointer first; from then on its mouse handlers and draw take
        // their null branches.
        it->second->forgetFrame();
        it->second->hide();
        // The control may be running its own mouse handler right now, so it is kept alive here
        // instead of being destroyed.
        owner_.gone_.push_back(std::move(it->second));
        // The moved-from entry must go as well: frameMade would take a later frame at the same
        // address for one that has a window.
        owner_.frames_.erase(it);
    }
    // The panel's window moves to the holder so that it does not remain the child of a frame
    // window about to be retired.
    void parkPanel(vlFramePanel* panel) override {
        vlFrameWindowLayout::parkPanel(panel);
        vlWindow* panelWindow = asWindow(panel);
        vlFrameHolderWindow* holder = owner_.holder_.get();
        if (panelWindow != nullptr && holder != nullptr && panelWindow->parent() != holder)
            panelWindow->setParent(holder, false);
    }
    void setCursor(int id) override { plat::setCurrentCursor(id == 0 ? plat::kArrowCursor : id); }
    void focusFrameWindow() override { owner_.takeFocus(nullptr); }
    void dragOverLayout(const vlPoint& p) override {
        vlFrameWindowLayout::dragOverLayout(p);
        redrawHolderWhenAsked();
    }
    void dropPanelOnEdge(vlFrame* frame, int tabIndex, const vlPoint& p) override {
        vlFrameWindowLayout::dropPanelOnEdge(frame, tabIndex, p);
        owner_.redrawAll();
    }
    void tidyLayout() override {
        vlFrameWindowLayout::tidyLayout();
        owner_.redrawAll();
    }
    void refreshChangedFrames() override {
        vlFrameWindowLayout::refreshChangedFrames();
        owner_.markForRedraw();
    }

  private:
    // Compares the layout's request counter with the last value seen, so several requests in one
    // drag step cost one repaint: seen 3 and now 5 gives a single request, and 5 is remembered.
    void redrawHolderWhenAsked() {
        if (holderRedraws != seenHolderRedraws_ && owner_.holder_) owner_.holder_->requestRedraw();
        seenHolderRedraws_ = holderRedraws;
    }

    vlFrameWindow& owner_;
    int seenHolderRedraws_ = 0;
};

vlFrameWindow::vlFrameWindow(const vlRect& bounds, vlWindow* parent, const char* name,
                             bool showTopBar, bool popup, vlWorkspaceManager* manager,
                             vlWorkspacePrompts* prompts, vlFrameTree* initialTree)
    : vlWindow(bounds, parent, name, false, popup, parent != nullptr, false, false, false, true) {
    setBackgroundColor(vlColor(kGrey16, kGrey16, kGrey16, vlColor::kModelRGB), false);
    create();
    vlRect client;
    clientRect(&client);
    // The layout must exist before the holder, whose rectangle it supplies.
    host_ = std::make_unique<Host>(*this, showTopBar, client.width(), client.height(), manager,
                                   prompts, initialTree);
    holder_ = std::make_unique<vlFrameHolderWindow>(host_->holderRect(), this);
    holder_->show();
    // The default layout's frame was made before there was a holder to put its window in.
    refreshFrames();
    // Size events that came before both host and holder existed were turned away by onSize, so the
    // first real sizing is run by hand.
    vlEvent empty;
    onSize(empty);
}

// The layout goes first: its frames hand their panels to the holder and their windows go.
vlFrameWindow::~vlFrameWindow() {
    topBarButtons_.clear();
    topBarMenus_.clear();
    host_.reset();
    frames_.clear();
    gone_.clear();
    // The holder goes last, since the controls in both lists were created as its children.
    holder_.reset();
}

vlFrameWindowLayout& vlFrameWindow::layout() {
    return *host_;
}

const vlFrameWindowLayout& vlFrameWindow::layout() const {
    return *host_;
}

vlFrameTree* vlFrameWindow::currentTree() {
    return host_->currentTree();
}

vlRect vlFrameWindow::rootFrameRect() const {
    return host_->layoutArea();
}

// Gives null for a frame without a control and for a null frame, so tree walks may pass an inner
// node's empty frame.
vlFrameControl* vlFrameWindow::windowOf(const vlFrame* frame) const {
    auto it = frames_.find(frame);
    return it != frames_.end() ? it->second.get() : nullptr;
}

// The pointers are borrowed, in the tree's preorder. Do not keep them across a paint, which may
// destroy the controls of removed frames.
std::vector<vlFrameControl*> vlFrameWindow::frameWindows() {
    std::vector<vlFrameControl*> out;
    vlFrameTree* tree = currentTree();
    if (tree == nullptr) return out;
    vlFrameTree::visitPreorder(tree->root(), [&](vlFrameTreeNode& node) {
        if (vlFrameControl* w = windowOf(node.frame.get())) out.push_back(w);
        return true;
    });
    return out;
}

void vlFrameWindow::refreshFrames() {
    vlFrameTree* tree = currentTree();
    if (tree == nullptr) return;
    vlFrameTree::visitPreorder(tree->root(), [&](vlFrameTreeNode& node) {
        if (vlFrame* frame = node.frame.get()) {
            // The control has to come first: panelJoined looks it up and does nothing when it is
            // missing.
            host_->frameMade(frame);
            for (int i = 0; i < frame->panelCount(); ++i)
                host_->panelJoined(frame, frame->panelAt(i));
            frame->setFrameBounds(frame->bounds());
            frame->requestRedraw();
        }
        return true;
    });
    tree->layoutFrames();
    redrawAll();
}

bool vlFrameWindow::holdsPanel(const vlFramePanel* panel, bool* isSelected) {
    vlFrameTree* tree = currentTree();
    // Without a tree the answer is false and isSelected is left untouched.
    return tree != nullptr && tree->findPanel(panel, isSelected);
}

void vlFrameWindow::selectPanel(vlFramePanel* panel) {
    if (vlFrameTree* tree = currentTree()) tree->selectPanel(panel);
}

void vlFrameWindow::removePanel(vlFramePanel* panel) {
    host_->removePanel(panel);
    redrawAll();
}

void vlFrameWindow::reinsertPanel(vlPanel* panel) {
    if (panel == nullptr) return;
    const double fractions[4] = {panel->layoutValue(0), panel->layoutValue(1),
                                 panel->layoutValue(2), panel->layoutValue(3)};
    host_->reinsertPanel(panel, fractions);
    redrawAll();
}

void vlFrameWindow::useTree(vlFrameTree& stored, vlPanelSource* panels, int panelCount) {
    host_->useTree(stored, panels, panelCount);
    redrawAll();
}

// Window, holder and frame controls each paint themselves, so each is asked. The holder test
// covers calls made before it exists.
void vlFrameWindow::redrawAll() {
    markForRedraw();
    if (holder_) holder_->requestRedraw();
    if (vlFrameTree* tree = currentTree()) tree->redrawFrames(true);
}

void vlFrameWindow::deleteGoneWindows() {
    gone_.clear();
}

bool vlFrameWindow::onCommand(vlEvent& event) {
    if (event.value == vlControl::kChangeBegins) return false;
    const bool handled =
        host_->onCommand(event.id, event.value, event.control, event.shift, event.alt);
    // The workspace buttons answer false yet may have changed their labels.
    if (handled || (event.id >= 500 && event.id < 500 + vlFrameWindowLayout::kButtonCount))
        barsChanged();
    if (handled) redrawAll();
    return handled;
}

void vlFrameWindow::runThenRedraw(const TopBarBuilder& builder) {
    if (builder) builder(*this, 5, 2, pictureForResource(22022), topBarButtons_, topBarMenus_);
    markForRedraw();
}

vlControl* vlFrameWindow::firstTopBarMenu() const {
    return topBarMenus_.empty() ? nullptr : topBarMenus_.front().get();
}

bool vlFrameWindow::draw(vlEvent&) {
    vlPaintDevice paint(this);
    vlDeviceFrameCanvas canvas(paint);
    drawBackground(paint);
    // Read once and used for both steps below, so frames and their windows are deleted under the
    // same condition. If a mouse handler opens an alert whose loop paints this window, the count
    // is 1 and both deletions wait for a later paint.
    const bool quiet = gFrameHandlers == 0;
    host_->drawBars(canvas, quiet);
    // The top bar's tile went over its controls' places: they paint again.
    if (host_->topBarHeight() > 0) {
        for (const TopBarControls* list : {&topBarButtons_, &topBarMenus_})
            for (const auto& control : *list)
                if (control) control->refresh();
    }
    // The frames the bars' pass just deleted left their windows behind.
    if (quiet) deleteGoneWindows();
    return false;
}

bool vlFrameWindow::onSize(vlEvent&) {
    if (!host_ || !holder_) return true;
    vlRect client;
    clientRect(&client);
    vlRect b;
    bounds(&b);
    // Keeps the corner but takes the client size: a window at (40, 30) with an 800 by 600 client
    // area is stored as (40, 30, 840, 630).
    storeBounds(vlRect(b.left(), b.top(), b.left() + client.width(), b.top() + client.height()));
    // The layout is resized before the holder is placed, because holderRect comes from the layout.
    host_->onSize(client.width(), client.height());
    holder_->place(host_->holderRect(), this);
    barsChanged();
    redrawAll();
    return true;
}
