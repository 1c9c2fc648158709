/*
 * Implements the toolkit's base window, which either has a platform window of its own or is
 * "windowless" and draws inside its host's. Construction sets the fields and joins the parent's
 * child list; create() must follow before a window that is not windowless has a handle. Most
 * geometry, visibility and hit-testing methods therefore have two branches, one asking the
 * platform and one working from bounds_ and the parent chain. Redraw requests are collected in
 * needsRedraw_ and carried out by redrawTree. The tree holds plain pointers and does not own its
 * children, so the destructor unhooks the window wherever this code keeps a pointer to it.
 */
#include "toolkit/vl_window.h"

#include <algorithm>
#include <cstring>

#include "core/alert_message.h"
#include "platform/cursor.h"
#include "platform/draw/canvas.h"
#include "platform/window/native_window.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_loop.h"
#include "toolkit/vl_picture.h"
#include "toolkit/vl_tooltip.h"

namespace {

// Plain pointers without ownership; the destructor of vlWindow clears each one that points to the
// dying window.
vlWindow* gActiveWindow = nullptr;
vlWindow* gPairA = nullptr;
vlWindow* gPairB = nullptr;

}  // namespace

void setActiveWindowPair(vlWindow* a, vlWindow* b) {
    gPairA = a;
    gPairB = b;
}

void activeWindowPair(vlWindow** a, vlWindow** b) {
    if (a) *a = gPairA;
    if (b) *b = gPairB;
}

// x and y are passed on unchanged at each level because childAt() takes them in the host's
// coordinates.
vlWindow* deepestChildAt(vlWindow* window, int32_t x, int32_t y) {
    vlWindow* w = window;
    // Each step goes one level down; the depth of the tree bounds the walk.
    for (int guard = 0; w && guard < 1000; ++guard) {
        vlWindow* next = w->childAt(x, y);
        if (!next || next == w) return w;
        w = next;
    }
    return w;
}

vlWindow* activeWindow() {
    return gActiveWindow;
}

void setActiveWindow(vlWindow* window) {
    gActiveWindow = window;
}

vlColor defaultWindowColor() {
    // Multiplying by 257 spreads 0..255 over the 16-bit range, 255 becoming 65535; 140 becomes
    // 35980, and create() gets 140 back by shifting right 8 bits.
    return vlColor(140 * 257, 140 * 257, 140 * 257, vlColor::kModelRGB);
}

vlWindow::vlWindow(const vlRect& bounds, vlWindow* parent, const char* name, bool visibleOnCreate,
                   bool popup, bool mdiChild, bool windowless, bool flagA, bool flagB,
                   bool resizable) {
    // Must come first: it sets defaults for fields that the lines below fill from the arguments.
    // The qualified name keeps the call from being a virtual one.
    vlWindow::resetFields();
    visibleOnCreate_ = visibleOnCreate;
    popup_ = popup;
    mdiChild_ = mdiChild;
    flagA_ = flagA;
    flagB_ = flagB;
    resizable_ = resizable;
    parentWindow_ = parent;
    // A window under a windowless host is windowless too, whatever the caller asked for, as there
    // is no platform window to put it in.
    windowless_ = windowless || (parent && parent->hostWindow()->isWindowless());
    if (name) name_ = name;
    bounds_ = bounds;
    centerOnCreate_ = true;
    autoRepeat_ = false;
    if (parent) parent->addChild(this);
}

// Runs after the derived parts are gone. The picture is owned and deleted; the other steps remove
// pointers to this window held by the tooltips, the tree, the globals, the loop and the devices.
vlWindow::~vlWindow() {
    delete backgroundPicture_;
    backgroundPicture_ = nullptr;
    destroyTooltipHandle(this);
    detachFromTree();
    if (gActiveWindow == this) gActiveWindow = nullptr;
    if (gPairA == this) gPairA = nullptr;
    if (gPairB == this) gPairB = nullptr;
    forgetLoopWindow(this);
    vlDevice::forgetWindow(this);
    if (handle_ && plat::isWindow(handle_)) {
        // The link back is cut before the platform window is destroyed, so messages sent during
        // its destruction cannot find this object through fromHandle(). A handle held by a
        // windowless window is not destroyed.
        plat::setWindowContext(handle_, nullptr);
        if (!windowless_) plat::destroyWindow(handle_);
    }
    handle_ = nullptr;
}

// Children are let go, not deleted, and stay without a parent until setParent() or place() gives
// them one.
void vlWindow::detachFromTree() {
    if (parentWindow_) parentWindow_->removeChild(this);
    parentWindow_ = nullptr;
    // Children outlive this window when their owner deletes them later: they must not keep a
    // pointer to it.
    for (vlWindow* child : children_)
        child->parentWindow_ = nullptr;
    children_.clear();
}

void vlWindow::resetFields() {
    handle_ = nullptr;
    parentWindow_ = nullptr;
    originX_ = originY_ = 0;
    name_.clear();
    bounds_ = vlRect();
    tooltipText_.clear();
    tooltipBody_.clear();
    centerOnCreate_ = true;
    mouseCaptured_ = false;
    windowId_ = 0;
    backgroundPictureId_ = 0;
    backgroundPicture_ = nullptr;
    userValueA_ = userValueB_ = 0;
    scrollX_ = scrollY_ = 0;
    mdiChild_ = popup_ = tooltipKind_ = hidden_ = windowless_ = false;
    visibleOnCreate_ = true;
    autoRepeat_ = resizable_ = false;
    // No colour of its own: the drawing code and create() then fall back to defaultWindowColor().
    backgroundColor_.reset();
    tooltipHandle_ = nullptr;
    tooltipWanted_ = false;
    created_ = false;
    needsRedraw_ = true;
    drawFirst_ = false;
}

vlWindow* vlWindow::fromHandle(plat::Window handle) {
    return static_cast<vlWindow*>(plat::windowContext(handle));
}

// Gives the handle to draw on: its own, or the host's for a windowless window. The host == this
// test ends the recursion for a windowless window without a parent.
plat::Window vlWindow::drawingHandle() const {
    if (!windowless_) return handle_;
    vlWindow* host = const_cast<vlWindow*>(this)->hostWindow();
    if (host == this) return handle_;
    return host->drawingHandle();
}

// Changes the parent pointer alone; the child lists of the old and new parent stay as they are,
// unlike in setParent().
void vlWindow::place(const vlRect& rect, vlWindow* parent) {
    parentWindow_ = parent;
    bounds_ = rect;
    if (handle_ && !windowless_)
        plat::moveWindow(handle_, rect.left(), rect.top(), rect.width(), rect.height());
}

void vlWindow::clientRect(vlRect* out) const {
    if (handle_ && !windowless_) {
        int w = 0, h = 0;
        plat::windowBounds(handle_, nullptr, nullptr, &w, &h);
        out->set(0, 0, w, h);
        return;
    }
    out->set(0, 0, bounds_.width(), bounds_.height());
}

void vlWindow::setBounds(const vlRect& rect) {
    bounds_ = rect;
    // Without a parent only bounds_ changes and the platform window stays where it is; moveTo()
    // and place() move it regardless.
    if (handle_ && !windowless_ && parentWindow_)
        plat::moveWindow(handle_, rect.left(), rect.top(), rect.width(), rect.height());
}

void vlWindow::screenPosition(int32_t* x, int32_t* y) const {
    vlRect r;
    windowRect(&r);
    *x = r.left();
    *y = r.top();
}

void vlWindow::framePlace(int32_t* x, int32_t* y) const {
    if (handle_ && !windowless_) {
        int px = 0, py = 0;
        plat::windowBounds(handle_, &px, &py, nullptr, nullptr);
        *x = px;
        *y = py;
        return;
    }
    *x = bounds_.left();
    *y = bounds_.top();
}

void vlWindow::outerSize(int32_t* w, int32_t* h) const {
    vlRect r;
    windowRect(&r);
    *w = r.width();
    *h = r.height();
}

// Yields screen coordinates. For a windowless window that is its place in the host plus the host's
// place on the screen.
void vlWindow::windowRect(vlRect* out) const {
    if (handle_ && !windowless_) {
        int x = 0, y = 0, w = 0, h = 0;
        plat::windowBounds(handle_, nullptr, nullptr, &w, &h);
        plat::screenPosition(handle_, &x, &y);
        out->set(x, y, x + w, y + h);
        return;
    }
    // A windowless window lies at its place in the host.
    vlWindow* self = const_cast<vlWindow*>(this);
    vlWindow* host = self->hostWindow();
    vlRect r;
    self->boundsInHost(&r, false);
    int hx = 0, hy = 0;
    if (host != this && host->handle()) plat::screenPosition(host->handle(), &hx, &hy);
    r.offset(hx, hy);
    *out = r;
}

void vlWindow::invalidate() {
    // A windowless window has no area of its own to the platform, so its host's window is
    // invalidated.
    if (!handle_ && !windowless_) return;
    plat::Window h = drawingHandle();
    if (h) plat::invalidateWindow(h);
}

void vlWindow::moveTo(int32_t x, int32_t y) {
    bounds_.setLeft(x);
    bounds_.setTop(y);
    if (handle_ && !windowless_) {
        // The size is read from the platform and handed back, so the move leaves it alone.
        int w = 0, h = 0;
        plat::windowBounds(handle_, nullptr, nullptr, &w, &h);
        plat::moveWindow(handle_, x, y, w, h);
    }
}

void vlWindow::setSize(int32_t w, int32_t h) {
    // Our windows have no frame of their own (the window manager draws it): the client area is
    // the window.
    if (!handle_ || windowless_) return;
    int x = 0, y = 0;
    // The place is read and handed back so that only the size changes; bounds_ is not written
    // here.
    plat::windowBounds(handle_, &x, &y, nullptr, nullptr);
    plat::moveWindow(handle_, x, y, w, h);
}

void vlWindow::centerOnScreen() {
    if (!handle_ || windowless_) return;
    int w = 0, h = 0;
    plat::windowBounds(handle_, nullptr, nullptr, &w, &h);
    // The place is worked out from the size in bounds_, while the platform window keeps its
    // present size.
    plat::moveWindow(handle_, (plat::screenWidth() - bounds_.width()) / 2,
                     (plat::screenHeight() - bounds_.height()) / 2, w, h);
}

void vlWindow::placeLow() {
    if (!handle_ || windowless_) return;
    int w = 0, h = 0;
    plat::windowBounds(handle_, nullptr, nullptr, &w, &h);
    const int sh = plat::screenHeight();
    // Leaves a sixth of the free height below the window: on a screen 1080 high a window 480 high
    // has 600 free, so 100 stay below it and its top lies at 500.
    plat::moveWindow(handle_, (plat::screenWidth() - bounds_.width()) / 2,
                     sh - (sh - bounds_.height()) / 6 - bounds_.height(), w, h);
}

// Moves the host, not this window, though the height checked is this window's own. Only the lower
// edge is limited: with 1080 rows and a height of 300, y = 900 becomes 780.
void vlWindow::keepOnScreen(int32_t x, int32_t y) {
    vlWindow* host = hostWindow();
    if (!host || !host->handle()) return;
    const int sh = plat::screenHeight();
    if (y + bounds_.height() > sh) y = sh - bounds_.height();
    int w = 0, h = 0;
    plat::windowBounds(host->handle(), nullptr, nullptr, &w, &h);
    plat::moveWindow(host->handle(), x, y, w, h);
}

void vlWindow::setBackgroundPictureId(int32_t id) {
    backgroundPictureId_ = id;
    delete backgroundPicture_;
    backgroundPicture_ = nullptr;
    // The window owns the picture it makes here; id 0 means none.
    if (id != 0) backgroundPicture_ = new vlPicture(id);
}

void vlWindow::setBackgroundPicture(vlPicture* picture) {
    // Takes ownership of the picture. Handing in the one already held must not delete it, hence
    // the comparison.
    if (picture != backgroundPicture_) delete backgroundPicture_;
    backgroundPicture_ = picture;
    backgroundPictureId_ = 0;
}

void vlWindow::setName(const char* text) {
    name_ = text ? text : "";
    requestRedraw();
}

// A window that is not windowless and has no handle yet is left unchanged; its first visibility
// comes from visibleOnCreate_.
void vlWindow::show() {
    if (handle_ && !windowless_) {
        plat::showWindow(handle_, true);
        plat::invalidateWindow(handle_);
        return;
    }
    if (windowless_) hidden_ = false;
}

void vlWindow::hide() {
    if (handle_ && !windowless_) {
        plat::showWindow(handle_, false);
        plat::invalidateWindow(handle_);
        return;
    }
    if (windowless_) hidden_ = true;
}

// Keeps the parent pointer, both child lists and the platform's parent in step, and returns the
// former parent. The second argument has no effect.
vlWindow* vlWindow::setParent(vlWindow* window, bool) {
    vlWindow* old = parentWindow_;
    if (old) old->removeChild(this);
    parentWindow_ = window;
    if (window) window->addChild(this);
    if (handle_ && !windowless_) setParentHandle(window ? window->drawingHandle() : nullptr);
    return old;
}

plat::Window vlWindow::setParentHandle(plat::Window parent) {
    if (!handle_) return nullptr;
    return plat::setParentWindow(handle_, parent);
}

// Takes host coordinates. With a platform window the platform does the search, after the point is
// mapped into this window; a hit on the window itself counts as no child.
vlWindow* vlWindow::childAt(int32_t x, int32_t y) {
    if (!windowless_) {
        plat::Window start = drawingHandle();
        if (!start) return nullptr;
        vlWindow* host = hostWindow();
        int px = x, py = y;
        plat::mapPoint(host ? host->drawingHandle() : start, start, &px, &py);
        plat::Window found = plat::childWindowAt(start, px, py);
        if (!found || found == start) return nullptr;
        return fromHandle(found);
    }
    if (isHidden() || children_.empty()) return nullptr;
    for (vlWindow* child : children_) {
        // Descendants are asked first, so the innermost window wins. Among siblings the one added
        // first wins.
        if (child->hasChildren()) {
            if (vlWindow* inner = child->childAt(x, y)) return inner;
        }
        if (child->isHidden()) continue;
        vlRect r;
        child->boundsInHost(&r, false);
        // Right and lower edges are exclusive: of two children spanning 0..100 and 100..200, x =
        // 100 belongs to the second alone.
        if (x >= r.left() && x < r.right() && y >= r.top() && y < r.bottom()) return child;
    }
    return nullptr;
}

// A windowless window passes the question up to its parent. Otherwise the climb goes to the
// topmost window but stops below one that draws on the MDI client window, so a document window is
// its own host.
vlWindow* vlWindow::hostWindow() {
    if (windowless_) return parentWindow_ ? parentWindow_->hostWindow() : this;
    vlWindow* w = this;
    const plat::Window client = mdiClientWindow();
    while (w->parentWindow_ && !(client && w->parentWindow_->drawingHandle() == client))
        w = w->parentWindow_;
    return w;
}

vlWindow* hostWindowOf(vlWindow* window) {
    return window ? window->hostWindow() : nullptr;
}

void vlWindow::mapRectTo(vlRect* rect, vlWindow* other) {
    vlPoint d;
    offsetTo(&d, other);
    rect->offset(d.x(), d.y());
}

void vlWindow::mapPointTo(vlPoint* point, vlWindow* other) {
    vlPoint d;
    offsetTo(&d, other);
    point->offset(d.x(), d.y());
}

// Works through screen coordinates: with this window at (300, 200) and the other at (100, 50) the
// offset is (200, 150), and mapPointTo() turns (10, 10) into (210, 160).
void vlWindow::offsetTo(vlPoint* out, vlWindow* other) {
    // Our window rectangles are client areas (decorations belong to the window manager), so the
    // offset needs no allowance for a caption.
    vlRect mine, theirs;
    windowRect(&mine);
    if (other) other->windowRect(&theirs);
    out->set(mine.left() - theirs.left(), mine.top() - theirs.top());
}

void vlWindow::forEachChild(void (*function)(vlWindow*, void*), void* arg) {
    // Iterates over a copy so that the function may add or remove children. It must not delete a
    // child that is still to come in the copy.
    const std::vector<vlWindow*> list = children_;
    for (vlWindow* child : list)
        function(child, arg);
}

bool vlWindow::isHidden() const {
    if (windowless_) return hidden_;
    // A window not created yet counts as hidden, which keeps redrawTree() from drawing it or its
    // children.
    if (!handle_) return true;
    return !plat::isWindowVisible(handle_);
}

bool vlWindow::onCreate(vlEvent& event) {
    event.setResult(0);
    return false;
}

namespace {

void drawPictureAt(vlDevice& device, const vlPicture* picture, int x, int y) {
    if (picture) device.drawPicture(*picture, x, y);
}

}  // namespace

bool vlWindow::draw(vlEvent&) {
    vlPaintDevice device(this);
    if (backgroundPicture_) {
        vlRect r;
        clientRect(&r);
        vlBrush brush(backgroundColor_ ? *backgroundColor_ : defaultWindowColor());
        device.fillRect(r, brush);
        // The minus signs move the picture left and up as the scroll offset grows.
        drawPictureAt(device, backgroundPicture_, -scrollX_, -scrollY_);
    } else {
        drawBackground(device);
    }
    return false;
}

bool vlWindow::drawInto(vlEvent& event) {
    // The canvas to draw on arrives as a pointer in wParam, so the sender must put one there.
    vlDevice device(reinterpret_cast<plat::Canvas*>(event.wParam));
    if (backgroundPicture_) {
        // Unlike draw(), this does not fall back to the default colour behind a picture: without a
        // colour, what the canvas already holds stays around it.
        if (backgroundColor_) {
            vlRect r;
            clientRect(&r);
            vlBrush brush(*backgroundColor_);
            device.fillRect(r, brush);
        }
        drawPictureAt(device, backgroundPicture_, -scrollX_, -scrollY_);
    } else {
        drawBackground(device);
    }
    return false;
}

// Returns true when an ancestor's picture was painted and false when the window painted its own
// ground.
bool vlWindow::drawBackground(vlDevice& device) {
    vlWindow* host = hostWindow();
    if (host != this) {
        // The nearest ancestor below the host with a picture shows through. It is shifted so that
        // the parts seen in different children join up: with the ancestor at (20, 30) and this
        // window at (50, 70) it is drawn at (-30, -40).
        for (vlWindow* a = parentWindow_; a && a != host; a = a->parentWindow_) {
            if (!a->backgroundPicture_) continue;
            vlRect ar, mine;
            a->boundsInHost(&ar, false);
            boundsInHost(&mine, false);
            drawPictureAt(device, a->backgroundPicture_, ar.left() - mine.left(),
                          ar.top() - mine.top());
            return true;
        }
    }
    vlRect r;
    clientRect(&r);
    vlBrush brush(backgroundColor_ ? *backgroundColor_ : defaultWindowColor());
    device.fillRect(r, brush);
    // draw() and drawInto() call this only without a picture, so this branch serves direct
    // callers. At scroll 0 the picture stands on the lower edge: 300 rows in a window 200 high
    // start at -100.
    if (backgroundPicture_)
        drawPictureAt(device, backgroundPicture_, scrollX_,
                      scrollY_ + r.height() - backgroundPicture_->height());
    return false;
}

bool vlWindow::onMouseDown(vlEvent&) {
    takeFocus(this);
    return true;
}

bool vlWindow::onMouseMove(vlEvent&) {
    plat::setCurrentCursor(plat::kArrowCursor);
    return true;
}

bool vlWindow::onMouseEnter(const vlPoint&) {
    plat::setCurrentCursor(plat::kArrowCursor);
    return true;
}

bool vlWindow::onMouseLeave(const vlPoint&) {
    plat::setCurrentCursor(plat::kArrowCursor);
    return true;
}

bool vlWindow::onMouseWheel(double dx, float dy) {
    // Wheel and key events climb the parent chain until an override handles them; at the top the
    // answer is false.
    return parentWindow_ ? parentWindow_->onMouseWheel(dx, dy) : false;
}

bool vlWindow::onKeyDown(vlEvent& event) {
    return parentWindow_ ? parentWindow_->onKeyDown(event) : false;
}

bool vlWindow::onKeyUp(vlEvent& event) {
    return parentWindow_ ? parentWindow_->onKeyUp(event) : false;
}

// Gives the basic style bits; create() then adjusts them for tooltips, popups and document
// windows.
uint32_t vlWindow::style() const {
    uint32_t s = 0;
    if (mdiChild_ || popup_)
        s = plat::ws::kCaption;
    else
        s = plat::ws::kChild;
    if (visibleOnCreate_) s |= plat::ws::kVisible;
    return s;
}

void vlWindow::registerClasses() {
    plat::registerWindowClass(windowClassName().c_str(), vlWindowProc, true);
    plat::registerWindowClass(mdiClassName().c_str(), vlMDIWindowProc, true);
}

void vlWindow::unregisterClasses() {
    plat::unregisterWindowClass(windowClassName().c_str());
    plat::unregisterWindowClass(mdiClassName().c_str());
}

// Returns 0 on success and -1 when a platform window already exists or cannot be made. created_ is
// set only on success.
int vlWindow::create() {
    if (handle_ && plat::isWindow(handle_)) {
        // A second platform window would leave the first without an owner: the first stays.
        alertMessage("Double create!", nullptr);
        return -1;
    }
    if (windowless_) {
        // No platform window is made here; hidden_ takes over the part its visibility would play.
        hidden_ = !visibleOnCreate_;
        created_ = true;
        return 0;
    }
    registerClasses();
    plat::CreateParams p;
    p.title = name_;
    p.style = style();
    if (resizable_) p.style |= plat::ws::kResizable;
    p.id = commandId();
    p.x = bounds_.left();
    p.y = bounds_.top();
    p.width = bounds_.width();
    p.height = bounds_.height();
    p.createParam = this;
    const vlColor* ground = backgroundColor();
    const vlColor fallback = defaultWindowColor();
    if (ground == nullptr) ground = &fallback;
    // Packs the high byte of each 16-bit component as 0xRRGGBB; the default grey gives 0x8C8C8C.
    p.background = static_cast<uint32_t>((ground->rgbRed() >> 8) << 16 |
                                         (ground->rgbGreen() >> 8) << 8 | (ground->rgbBlue() >> 8));
    // The string must outlive the createWindow() call, since className only points into it.
    const std::string cls = (mdiChild_ && !popup_) ? mdiClassName() : windowClassName();
    p.className = cls.c_str();
    const plat::Window client = mdiClientWindow();
    // Tested before popup_, because vlToolTipWindow is constructed as a popup as well and would
    // otherwise get the popup style.
    if (tooltipKind_) {
        p.style = plat::ws::kTooltip | (visibleOnCreate_ ? plat::ws::kVisible : 0);
        p.parent = parentWindow_ ? parentWindow_->drawingHandle() : client;
    } else if (popup_) {
        p.style &= ~plat::ws::kChild;
        p.style |= plat::ws::kPopup;
        if (dialogKind_) p.style |= plat::ws::kDialog;
        // A popup belongs to its parent's host window; without a parent the owner handle is used
        // if set, else the client window.
        p.parent = parentWindow_ ? parentWindow_->hostWindow()->drawingHandle()
                                 : (ownerHandle_ ? ownerHandle_ : client);
    } else if (mdiChild_) {
        // Document windows sit in the client window when the application has one.
        p.parent = client;
        if (client)
            p.style = (p.style & ~plat::ws::kCaption) | plat::ws::kChild;
        else
            p.style |= plat::ws::kPopup;
        if (!visibleOnCreate_ || !client) {
            p.x = (plat::screenWidth() - p.width) / 2;
            p.y = (plat::screenHeight() - p.height) / 2;
        }
    } else {
        p.parent = parentWindow_ ? parentWindow_->drawingHandle() : client;
        // A window without a platform parent cannot be a child window.
        if (!p.parent) p.style &= ~plat::ws::kChild;
    }
    plat::Window h = plat::createWindow(p);
    if (!h) {
        unregisterClasses();
        return -1;
    }
    // From here on the object and its platform window know each other, so fromHandle() finds this
    // window.
    handle_ = h;
    plat::setWindowContext(h, this);
    const bool topLevel = !(plat::windowStyle(h) & plat::ws::kChild);
    if (centerOnCreate_ && topLevel &&
        ((!parentWindow_ && !client) || (popup_ && plat::parentWindow(h)))) {
        // Centred across, with a third of the free height above: a window 480 high on a screen of
        // 1080 starts at 200.
        plat::moveWindow(h, (plat::screenWidth() - p.width) / 2,
                         (plat::screenHeight() - p.height) * 2 / 6, p.width, p.height);
    }
    created_ = true;
    return 0;
}

// Adds one bit to the style, whereas makePopup() replaces the whole style.
void vlWindow::makeResizable() {
    if (handle_) plat::setWindowStyle(handle_, plat::windowStyle(handle_) | plat::ws::kResizable);
}

void vlWindow::makePopup() {
    if (handle_) plat::setWindowStyle(handle_, plat::ws::kPopup);
}

void vlWindow::setScrollOffset(int32_t x, int32_t y) {
    scrollX_ = x;
    scrollY_ = y;
    requestRedraw();
}

void vlWindow::scrollOffset(int32_t* x, int32_t* y) const {
    *x = scrollX_;
    *y = scrollY_;
}

void vlWindow::setBackgroundColor(const vlColor& color, bool all) {
    // Keeps its own RGB copy, so the caller's colour may go. With all set the whole subtree gets
    // the colour; no redraw is requested here.
    backgroundColor_ = std::make_unique<vlColor>(color.rgbRed(), color.rgbGreen(), color.rgbBlue(),
                                                 vlColor::kModelRGB);
    if (!all) return;
    for (vlWindow* child : children_)
        child->setBackgroundColor(color, true);
}

void vlWindow::setUserValues(int32_t a, int32_t b) {
    userValueA_ = a;
    userValueB_ = b;
}

void vlWindow::captureMouse() {
    // Capture belongs to platform windows, so a windowless window cannot take or release it.
    if (windowless_) return;
    mouseCaptured_ = true;
    plat::setCapture(handle_);
}

void vlWindow::releaseMouse() {
    if (windowless_) return;
    mouseCaptured_ = false;
    plat::releaseCapture();
}

void vlWindow::addChild(vlWindow* window) {
    if (!window) return;
    // A window is listed once however often it is added. The order of adding is the order of hit
    // testing and redrawing. The child's parent pointer is the caller's business.
    if (std::find(children_.begin(), children_.end(), window) == children_.end())
        children_.push_back(window);
}

void vlWindow::removeChild(vlWindow* window) {
    auto it = std::find(children_.begin(), children_.end(), window);
    if (it != children_.end()) children_.erase(it);
}

// The old window hears of the loss before the platform focus moves, and the new one afterwards.
// For a windowless target the platform focus goes to its host, so focusedWindow() then reports the
// host.
void vlWindow::takeFocus(vlWindow* window) {
    vlWindow* target = window ? window : this;
    vlWindow* current = focusedWindow();
    if (current && current != target) current->onKillFocus();
    plat::setFocus(target->drawingHandle());
    target->onSetFocus();
}

void vlWindow::boundsInHost(vlRect* out, bool withOrigin) {
    if (!windowless_ && handle_) {
        vlRect r;
        clientRect(&r);
        vlWindow* host = hostWindow();
        int x = 0, y = 0;
        // Mapping the window's own (0, 0) gives its place in the host, with all levels between
        // included.
        plat::mapPoint(handle_, host->drawingHandle(), &x, &y);
        r.offset(x, y);
        *out = r;
        return;
    }
    vlRect r = bounds_;
    vlWindow* host = hostWindow();
    // Adds up the ancestors' places but leaves out the host's, since host coordinates start at its
    // own corner: 5 inside a parent at 20 inside a grandparent at 100 gives 125.
    for (vlWindow* a = parentWindow_; a && a != host; a = a->parentWindow_) {
        vlRect ab;
        a->bounds(&ab);
        r.offset(ab.left(), ab.top());
    }
    if (withOrigin && host) r.offset(host->originX(), host->originY());
    *out = r;
}

// Redraws what is marked, or everything not hidden when force is set. Children come before their
// parent, except that a windowless window with drawFirst_ draws ahead of them.
void vlWindow::redrawTree(bool force) {
    if (drawFirst_ && (force || needsRedraw_) && windowless_ && !isHidden()) {
        vlEvent event(this, 0, 0, 0);
        draw(event);
    }
    if (!isHidden()) {
        const bool passOn = force || needsRedraw_;
        // A marked window forces its children too. The copy keeps the loop valid if drawing
        // changes the child list.
        const std::vector<vlWindow*> list = children_;
        for (vlWindow* child : list)
            child->redrawTree(passOn);
    }
    if (!force && !needsRedraw_) return;
    if (!drawFirst_ && !isHidden()) {
        if (windowless_) {
            vlEvent event(this, 0, 0, 0);
            draw(event);
        } else if (handle_) {
            // Invalidating alone would wait for a later paint message; updateWindow() is there to
            // have it painted now.
            plat::invalidateWindow(handle_);
            plat::updateWindow(handle_);
        }
    }
    // Cleared for hidden windows too.
    needsRedraw_ = false;
    if (!windowless_ && handle_) vlDevice::endHostPass(this);
}

// Clears the marks of the descendants only; the window's own mark stays.
void vlWindow::clearRedrawTree() {
    for (vlWindow* child : children_) {
        child->needsRedraw_ = false;
        child->clearRedrawTree();
    }
}

void vlWindow::markTreeForRedraw() {
    requestRedraw();
    for (vlWindow* child : children_)
        child->markTreeForRedraw();
}

void vlWindow::relayout(bool all) {
    vlRect r;
    bounds(&r);
    // Hands the window its own bounds again, so that a platform window moved by other means
    // returns to what bounds_ says.
    setBounds(r);
    if (!all) return;
    for (vlWindow* child : children_)
        child->relayout(true);
}

// Takes over an existing handle without setting its context. The origin is what boundsInHost()
// adds, when asked to, for windowless windows inside this host.
void vlWindow::attachHandle(plat::Window handle, int32_t x, int32_t y) {
    handle_ = handle;
    originX_ = x;
    originY_ = y;
}

vlWindow* focusedWindow() {
    return vlWindow::fromHandle(plat::focusWindow());
}

vlWindow* focusedHostWindow() {
    vlWindow* w = focusedWindow();
    return w ? w->hostWindow() : nullptr;
}

int screenWidth() {
    return plat::screenWidth();
}

int screenHeight() {
    return plat::screenHeight();
}

int textWidthInUIFont(vlWindow* window, const char* text, bool small) {
    // Measured on a scratch canvas: the window may have no pixels yet (a panel measures its
    // tab's name as it is made, before it has a size), and the font measures the same anywhere.
    (void)window;
    plat::Surface scratch(1, 1);
    plat::Canvas canvas(&scratch);
    vlDevice device(&canvas);
    vlFont font(small ? 0 : 2);
    font.select(&device);
    return device.textWidth(text);
}
