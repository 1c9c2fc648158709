#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/vl_color.h"
#include "core/vl_point.h"
#include "core/vl_rect.h"
#include "platform/window/message.h"

class vlDevice;
class vlDragCtl;
class vlEvent;
class vlPicture;

// Base of every window of the program: dialogs, document windows, panels, views and controls.
// A window has a platform window of its own, or none (windowless): it then draws into and is
// placed through the nearest ancestor that has one, its host. The platform window keeps the
// object in its context slot, which is how messages find their window object.
//
// A window does not own its children; the class that made a child deletes it. Deleting a window
// detaches its children (their parent becomes null) and takes it out of its parent's list.
class vlWindow {
  public:
    vlWindow(const vlRect& bounds, vlWindow* parent, const char* name, bool visibleOnCreate,
             bool popup, bool mdiChild, bool windowless, bool flagA, bool flagB, bool resizable);
    vlWindow(const vlWindow&) = delete;
    vlWindow& operator=(const vlWindow&) = delete;
    virtual ~vlWindow();

    virtual void setWindowless(bool on) { windowless_ = on; }
    virtual void setTooltip(const char* title, bool force);
    virtual const char* tooltipText() const { return tooltipText_.c_str(); }
    virtual void setTooltipText(const char* body, bool force);
    virtual const char* tooltipBody() const { return tooltipBody_.c_str(); }
    virtual bool highlightsOnHover() const { return false; }
    virtual plat::Window drawingHandle() const;
    virtual void setHandle(plat::Window handle) { handle_ = handle; }
    virtual void place(const vlRect& rect, vlWindow* parent);
    virtual std::string className() const { return "vlWindow"; }
    virtual void clientRect(vlRect* out) const;
    virtual void bounds(vlRect* out) const { *out = bounds_; }
    virtual void setBounds(const vlRect& rect);
    virtual void storeBounds(const vlRect& rect) { bounds_ = rect; }
    virtual void screenPosition(int32_t* x, int32_t* y) const;
    // Where the window stands as moveTo takes it: for a window of its own on the screen, the
    // corner of the window manager's frame, which lies above and left of its pixels.
    virtual void framePlace(int32_t* x, int32_t* y) const;
    virtual void outerSize(int32_t* w, int32_t* h) const;
    virtual void invalidate();
    virtual void requestRedraw() { needsRedraw_ = true; }
    virtual void refresh() { needsRedraw_ = true; }
    virtual void moveTo(int32_t x, int32_t y);
    virtual void setSize(int32_t w, int32_t h);
    virtual void centerOnScreen();
    virtual void placeAlternative() {}
    virtual void placeLow();
    virtual void keepOnScreen(int32_t x, int32_t y);
    // The program's bitmap resource of that id becomes the background picture; 0 leaves none.
    virtual void setBackgroundPictureId(int32_t id);
    virtual void setBackgroundPicture(vlPicture* picture);
    virtual void sendCommand(int32_t id, int32_t value, int32_t kind);
    virtual const char* name() const { return name_.c_str(); }
    virtual void setName(const char* text);
    virtual void focus() {}
    virtual void dismiss() {}
    virtual void show();
    virtual void hide();
    virtual void forwardToApplication(int32_t) {}
    virtual bool onCommand(vlEvent&) { return true; }
    virtual vlWindow* parent() const { return parentWindow_; }
    virtual vlWindow* setParent(vlWindow* window, bool flag);
    virtual int32_t commandId() const { return windowId_; }
    virtual int32_t windowId() const { return windowId_; }
    virtual void minimumSize(vlPoint* out) const { out->set(0, 0); }
    virtual void maximumSize(vlPoint* out) const { out->set(0, 0); }
    virtual vlWindow* childAt(int32_t x, int32_t y);
    virtual vlWindow* hostWindow();
    // Drop-target side of a drag (the source is the dragged control).
    virtual bool dragEnter(vlDragCtl*, vlEvent&) { return false; }
    virtual bool dragLeave(vlDragCtl*, vlEvent&) { return false; }
    virtual bool dragOver(vlDragCtl*, vlEvent&, bool* /*showOutline*/) { return false; }
    virtual bool drop(vlDragCtl*, vlEvent&) { return false; }
    virtual void windowRect(vlRect* out) const;
    virtual void mapRectTo(vlRect* rect, vlWindow* other);
    virtual void mapPointTo(vlPoint* point, vlWindow* other);
    virtual void offsetTo(vlPoint* out, vlWindow* other);
    virtual void forEachChild(void (*function)(vlWindow*, void*), void* arg);
    virtual bool isHidden() const;
    virtual bool reservedHandlerA() { return true; }
    virtual bool reservedHandlerB() { return true; }
    virtual bool onCreate(vlEvent& event);
    virtual bool draw(vlEvent& event);
    virtual bool drawInto(vlEvent& event);
    virtual bool onDestroy(vlEvent&) { return true; }
    virtual bool onSize(vlEvent&) { return true; }
    virtual bool reservedQuery(int32_t, int32_t) { return true; }
    virtual bool onDoubleClick(vlEvent&) { return true; }
    virtual bool onMouseDown(vlEvent& event);
    virtual void onSetFocus() {}
    virtual void onKillFocus() {}
    virtual void onStateChange(bool) {}
    virtual void resetCaches() {}
    virtual bool onMouseUp(vlEvent&) { return true; }
    virtual bool onMouseMove(vlEvent& event);
    virtual bool onMouseEnter(const vlPoint& point);
    virtual bool onMouseLeave(const vlPoint& point);
    virtual bool onMouseWheel(double dx, float dy);
    virtual bool onKeyDown(vlEvent& event);
    virtual bool onKeyUp(vlEvent& event);
    // The window manager's close button on a top-level window: true when the window took care of
    // it (a dialog ends its run as Cancel); false lets the window be destroyed.
    virtual bool onCloseRequest() { return false; }
    virtual bool handlesEditCommands() { return false; }
    virtual bool hasSelection() { return false; }
    virtual bool canPaste() { return false; }
    virtual bool cut() { return false; }
    virtual bool copy() { return false; }
    virtual bool paste(int32_t, int32_t) { return false; }
    virtual bool duplicate() { return false; }
    virtual bool onOtherMessage(vlEvent&) { return true; }
    // Makes the platform window. 0; -1 when it could not be made (nothing changes then) or when
    // the window already has one ("Double create!" is shown and the first stays in use).
    virtual int create();
    virtual void makeResizable();
    virtual void makePopup();
    virtual void setWindowId(int32_t id) { windowId_ = id; }
    virtual void setScrollOffset(int32_t x, int32_t y);
    virtual void scrollOffset(int32_t* x, int32_t* y) const;
    virtual void setBackgroundColor(const vlColor& color, bool all);
    virtual const vlColor* backgroundColor() const { return backgroundColor_.get(); }
    virtual void onIdle() {}
    virtual void onTick(int32_t) {}
    virtual plat::Window setParentHandle(plat::Window parent);
    virtual void setUserValues(int32_t a, int32_t b);
    virtual int32_t userValueA() const { return userValueA_; }
    virtual int32_t userValueB() const { return userValueB_; }
    virtual void registerClasses();
    virtual void unregisterClasses();
    virtual uint32_t style() const;
    virtual std::string windowClassName() const { return "__vlWindowClassName"; }
    virtual std::string mdiClassName() const { return "__vlMDIWindowClassName"; }
    virtual void captureMouse();
    virtual void releaseMouse();
    virtual void resetFields();

    // ---- non-virtual ----
    plat::Window handle() const { return handle_; }
    void addChild(vlWindow* window);
    void removeChild(vlWindow* window);
    bool hasChildren() const { return !children_.empty(); }
    const std::vector<vlWindow*>& children() const { return children_; }
    void takeFocus(vlWindow* window);
    void boundsInHost(vlRect* out, bool withOrigin);
    // Fills the background; true when an ancestor's picture was drawn.
    bool drawBackground(vlDevice& device);
    void redrawTree(bool force);
    void markForRedraw(int32_t = 0, int32_t = 0) { needsRedraw_ = true; }
    void setNeedsRedraw(bool on) { needsRedraw_ = on; }
    bool needsRedraw() const { return needsRedraw_; }
    void clearRedrawTree();
    void markTreeForRedraw();
    void relayout(bool all);
    void setDrawFirst(bool on) { drawFirst_ = on; }
    bool drawFirst() const { return drawFirst_; }
    void attachHandle(plat::Window handle, int32_t x, int32_t y);
    int32_t originX() const { return originX_; }
    int32_t originY() const { return originY_; }
    bool isWindowless() const { return windowless_; }
    bool isCreated() const { return created_; }
    bool isPopup() const { return popup_; }
    bool isMdiChild() const { return mdiChild_; }
    bool isTooltipKind() const { return tooltipKind_; }
    void setTooltipKind(bool on) { tooltipKind_ = on; }
    bool autoRepeat() const { return autoRepeat_; }
    void setAutoRepeat(bool on) { autoRepeat_ = on; }
    bool mouseCaptured() const { return mouseCaptured_; }
    bool visibleOnCreate() const { return visibleOnCreate_; }
    void setCenterOnCreate(bool on) { centerOnCreate_ = on; }
    int32_t backgroundPictureId() const { return backgroundPictureId_; }
    vlPicture* backgroundPicture() const { return backgroundPicture_; }
    // The platform window of the tooltip (null for none), made when first asked for: most
    // tooltips are never shown, and a window each would slow the making of every panel.
    plat::Window tooltipHandle();
    // The tooltip window if it has been made, without making it.
    plat::Window madeTooltipHandle() const { return tooltipHandle_; }

    // Windows whose handles have been made and are now alive (tests and the loops).
    static vlWindow* fromHandle(plat::Window handle);

  protected:
    // The window a top-level popup without parent belongs to (dialogs of the toolkit).
    void setOwnerHandle(plat::Window owner) { ownerHandle_ = owner; }
    plat::Window ownerHandle_ = nullptr;
    // A top-level popup the desktop treats as a dialog of its owner (set before create()).
    void setDialogKind(bool dialog) { dialogKind_ = dialog; }
    bool dialogKind_ = false;
    // The text last composed for the tooltip; see vl_tooltip.cpp.
    std::string tooltipText_;
    std::string tooltipBody_;
    plat::Window tooltipHandle_ = nullptr;
    bool tooltipWanted_ = false;  // a tooltip text is set; its window is made when first needed

  private:
    void detachFromTree();

    plat::Window handle_ = nullptr;
    vlWindow* parentWindow_ = nullptr;
    int32_t originX_ = 0;
    int32_t originY_ = 0;
    std::string name_;
    vlRect bounds_;
    bool centerOnCreate_ = true;
    bool mouseCaptured_ = false;
    int32_t windowId_ = 0;
    int32_t backgroundPictureId_ = 0;
    vlPicture* backgroundPicture_ = nullptr;
    int32_t userValueA_ = 0;
    int32_t userValueB_ = 0;
    int32_t scrollX_ = 0;
    int32_t scrollY_ = 0;
    bool mdiChild_ = false;
    bool popup_ = false;
    bool tooltipKind_ = false;
    bool hidden_ = false;
    bool windowless_ = false;
    bool visibleOnCreate_ = true;
    bool autoRepeat_ = false;
    bool resizable_ = false;
    std::unique_ptr<vlColor> backgroundColor_;
    std::vector<vlWindow*> children_;
    bool created_ = false;
    bool needsRedraw_ = true;
    bool drawFirst_ = false;
    bool flagA_ = false;
    bool flagB_ = false;
};

// The toolkit window last activated (null when none).
vlWindow* activeWindow();
void setActiveWindow(vlWindow* window);
// The window with the keyboard focus, and its host.
vlWindow* focusedWindow();
vlWindow* focusedHostWindow();
vlWindow* hostWindowOf(vlWindow* window);
// Asks childAt again and again until it answers null or the same window; the deepest window at
// the point (x, y in the host's client coordinates), or the window itself.
vlWindow* deepestChildAt(vlWindow* window, int32_t x, int32_t y);
// A second pair of windows kept next to the active one.
void setActiveWindowPair(vlWindow* a, vlWindow* b);
void activeWindowPair(vlWindow** a, vlWindow** b);
int screenWidth();
int screenHeight();
// Width of text in the standard interface font (the smaller one when small).
int textWidthInUIFont(vlWindow* window, const char* text, bool small);
// Grey 140 of windows without a colour of their own.
vlColor defaultWindowColor();
