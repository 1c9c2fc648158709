#pragma once

#include <cstdint>
#include <string>

#include "core/vl_point.h"
#include "toolkit/vl_gl_window.h"

class LumiProfilePanel;
class MaterialX;
class vlDragCtl;

// What the Material Splits viewer needs of a dragged material swatch and of the Material Docks
// panel (panel 7). The swatch bins and the docks register theirs from start-up; without one a
// swatch drag finds no dock and is not handled, while a dock's own drag still works.
class MaterialDockService {
  public:
    static constexpr int kDockCount = 6;
    // The command id of dock 0; docks carry ids 10807 to 10812.
    static constexpr int32_t kFirstDockId = 10807;

    virtual ~MaterialDockService() = default;
    // The material a swatch drag carries: a swatch from a bin is first copied into the current
    // scene under a unique name unless Alt was held at the press. None when it carries none.
    virtual MaterialX* draggedMaterial(vlDragCtl& /*drag*/) { return nullptr; }
    // Whether the dock holds that material / holds none.
    virtual bool dockHolds(int /*dock*/, const MaterialX* /*material*/) { return false; }
    virtual bool dockEmpty(int /*dock*/) { return false; }
    // Puts the material into the dock and shows it; emptying gives the dock back its nothing.
    virtual void showDockMaterial(int /*dock*/, MaterialX* /*material*/) {}
    virtual void emptyDock(int /*dock*/) {}

  protected:
    MaterialDockService() = default;
    MaterialDockService(const MaterialDockService&) = default;
    MaterialDockService& operator=(const MaterialDockService&) = default;
};
// The registered service, or the safe answers above. Main thread.
MaterialDockService& materialDockService();
// The registered service itself, or none.
MaterialDockService* registeredMaterialDockService();
void setMaterialDockService(MaterialDockService* service);

// Drag kinds a material drag carries.
inline constexpr int32_t kMaterialSwatchDrag = 1;
inline constexpr int32_t kMaterialDockDrag = 2;

// The OpenGL window under the Material Splits toolbar: shows the edited style's profiles through
// "profile_cam" and hands the mouse to the toolbar's editor or manipulator; takes materials
// dragged from the swatch bins and the docks onto intervals and faces.
class LumiProfileViewer : public vlGLWindow {
  public:
    LumiProfileViewer(vlWindow* parent, const vlRect& bounds, LumiProfilePanel* panel);
    ~LumiProfileViewer() override;
    std::string className() const override { return "LumiProfileViewer"; }

    // Marks the window for redraw (drawn at idle) unless it has no window of its own, which
    // draws at once.
    void redraw();
    bool draw(vlEvent& event) override;
    // One drawing: 0, -1 when nothing was drawn; a drawing asked for while another viewer draws
    // is kept for the next idle.
    int drawProfile();
    // Held by the viewer that draws: one drawing at a time across every viewer.
    class DrawingScope {
      public:
        DrawingScope();
        ~DrawingScope();
        DrawingScope(const DrawingScope&) = delete;
        DrawingScope& operator=(const DrawingScope&) = delete;
    };
    void onIdle() override;

    bool onMouseDown(vlEvent& event) override;
    bool onMouseMove(vlEvent& event) override;
    bool onMouseUp(vlEvent& event) override;
    bool onDoubleClick(vlEvent& event) override;

    bool dragEnter(vlDragCtl* drag, vlEvent& event) override;
    bool dragLeave(vlDragCtl* drag, vlEvent& event) override;
    bool dragOver(vlDragCtl* drag, vlEvent& event, bool* showOutline) override;
    bool drop(vlDragCtl* drag, vlEvent& event) override;

    bool buttonDown() const { return buttonDown_; }
    bool dragActive() const { return dragActive_; }
    int dragDock() const { return dragDock_; }
    int usedDock() const { return usedDock_; }
    bool switchedByKeys() const { return switchedByKeys_; }
    bool drawPending() const { return drawPending_; }
    int drawCount() const { return drawCount_; }

  private:
    vlPoint localPoint(const vlEvent& event) const;
    bool validDock() const { return dragActive_ && dragDock_ >= 0 && dragDock_ < 6; }
    // What every finished edit does: the fragments rebuilt, the camera view recorded.
    void afterEdit();
    void syncHoveredPart(bool clearHighlight);

    LumiProfilePanel* panel_ = nullptr;
    bool buttonDown_ = false;
    vlPoint pressPoint_;
    bool dragActive_ = false;
    int dragDock_ = -1;
    bool switchedByKeys_ = false;
    int savedTool_ = 0;
    int usedDock_ = -1;
    bool dockHeldAlready_ = false;
    MaterialX* dragMaterial_ = nullptr;
    bool drawPending_ = false;
    int drawCount_ = 0;
};
