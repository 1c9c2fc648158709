#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/vl_rect.h"
#include "toolkit/vl_control.h"
#include "toolkit/vl_frame_canvas.h"
#include "toolkit/vl_frame_window_layout.h"
#include "toolkit/vl_panel.h"

class vlDevice;
class vlFrame;
class vlFrameWindow;
class vlPicture;

// Draws the frames' pictures, fills, tab titles and lines through a toolkit device.
class vlDeviceFrameCanvas : public vlFrameCanvas {
  public:
    explicit vlDeviceFrameCanvas(vlDevice& device);
    void fillRect(const vlRect& r, uint8_t red, uint8_t green, uint8_t blue) override;
    void drawPicture(int resourceId, int32_t x, int32_t y, int32_t length) override;
    void drawText(const std::string& text, const vlRect& r) override;
    void horizontalLine(int32_t x0, int32_t x1, int32_t y) override;

  private:
    vlDevice& device_;
};

// The window between a frame window's bars that holds the frames and the panels waiting out of
// any frame. It paints only its 4-pixel border and the dock strip.
class vlFrameHolderWindow : public vlPanel {
  public:
    vlFrameHolderWindow(const vlRect& bounds, vlWindow* parent);
    ~vlFrameHolderWindow() override;
    std::string className() const override { return "vlFrameHolderWindow"; }
    bool draw(vlEvent& event) override;
};

// The window of one frame of the layout: it draws the frame and hands it the mouse. The frame
// itself lives in the layout tree; when it goes, the window waits for the frame window's next
// paint to be deleted, so that no handler runs on a deleted window.
class vlFrameControl : public vlControl {
  public:
    vlFrameControl(vlFrame* frame, vlWindow* holder);
    ~vlFrameControl() override = default;
    std::string className() const override { return "vlFrame"; }
    vlFrame* frame() const { return frame_; }
    void forgetFrame() { frame_ = nullptr; }

    bool draw(vlEvent& event) override;
    bool onMouseDown(vlEvent& event) override;
    bool onMouseMove(vlEvent& event) override;
    bool onMouseUp(vlEvent& event) override;
    bool onDoubleClick(vlEvent& event) override { return onMouseDown(event); }

  private:
    // The pointer in the frame's coordinates as the frame lies now, from the pointer's screen
    // position: a border drag moves this window, and a move queued before that was measured from
    // where the window was.
    vlPoint pointerInFrame() const;

    vlFrame* frame_;
};

// The document window that shows the docked panels: an optional top bar, the frame holder with
// the frames of the current layout, and the bottom bar. The layout, the workspace commands and
// the geometry are vlFrameWindowLayout's; this class gives them windows.
class vlFrameWindow : public vlWindow {
  public:
    // The layout starts as a copy of the initial tree when one is given (see vlFrameWindowLayout).
    vlFrameWindow(const vlRect& bounds, vlWindow* parent, const char* name, bool showTopBar,
                  bool popup, vlWorkspaceManager* manager = nullptr,
                  vlWorkspacePrompts* prompts = nullptr, vlFrameTree* initialTree = nullptr);
    ~vlFrameWindow() override;
    std::string className() const override { return "vlFrameWindow"; }

    vlFrameWindowLayout& layout();
    const vlFrameWindowLayout& layout() const;
    vlFrameHolderWindow* holder() const { return holder_.get(); }
    vlFrameTree* currentTree();
    vlRect rootFrameRect() const;
    // The window of a live frame; null for none.
    vlFrameControl* windowOf(const vlFrame* frame) const;
    // Every frame window of the layout, in the tree's order.
    std::vector<vlFrameControl*> frameWindows();

    bool holdsPanel(const vlFramePanel* panel, bool* isSelected);
    void selectPanel(vlFramePanel* panel);
    void removePanel(vlFramePanel* panel);
    void reinsertPanel(vlPanel* panel);
    // Shows a stored workspace scaled into the holder, with the source's panels.
    void useTree(vlFrameTree& stored, vlPanelSource* panels, int panelCount);
    void refreshFrames();

    // The controls the application puts in the top bar; the window owns them.
    using TopBarControls = std::vector<std::unique_ptr<vlControl>>;
    // Builds the top bar: the window, the first control's left edge, the controls' inset from
    // the bar's top, the bar's tile and the two lists, which the builder empties and fills with
    // controls made as children of the window.
    using TopBarBuilder =
        std::function<void(vlFrameWindow& window, int32_t horizontalStart, int32_t verticalInset,
                           const vlPicture* topBarPicture, TopBarControls& topBarButtons,
                           TopBarControls& topBarMenus)>;
    // Calls the builder, then has the window redrawn.
    void runThenRedraw(const TopBarBuilder& builder);
    // The first of the top bar's menus; null without one.
    vlControl* firstTopBarMenu() const;
    bool isReady() const { return true; }

    bool onCommand(vlEvent& event) override;
    bool draw(vlEvent& event) override;
    bool onSize(vlEvent& event) override;
    bool onMouseDown(vlEvent& event) override { return onMouseMove(event); }
    bool onMouseMove(vlEvent&) override { return false; }
    bool onMouseUp(vlEvent&) override {
        markForRedraw();
        return false;
    }

  protected:
    // After a size change or a handled command: the bars' controls of a derived window follow
    // the layout's places, menu and button labels.
    virtual void barsChanged() {}

  private:
    class Host;
    friend class Host;
    void redrawAll();
    void deleteGoneWindows();

    std::unique_ptr<Host> host_;
    std::unique_ptr<vlFrameHolderWindow> holder_;
    std::map<const vlFrame*, std::unique_ptr<vlFrameControl>> frames_;
    std::vector<std::unique_ptr<vlFrameControl>> gone_;
    TopBarControls topBarButtons_;
    TopBarControls topBarMenus_;
};
