#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/vl_point.h"
#include "toolkit/vl_gl_window.h"

class Camera;
class LightAimDragger;

// Told when a drag in the viewer has turned (or may have turned) the edited light: the owner
// brings the 3D views and the light's swatch up to date.
class LightingViewerOwner {
  public:
    virtual ~LightingViewerOwner() = default;
    virtual void lightTurned() = 0;

  protected:
    LightingViewerOwner() = default;
    LightingViewerOwner(const LightingViewerOwner&) = default;
    LightingViewerOwner& operator=(const LightingViewerOwner&) = default;
};

// The small OpenGL view of the Light Editor: a shaded sphere lit by the scene's lights, seen
// through "lighting_cam" from the direction the main camera looks from, with an arrow per light.
// Dragging turns the edited light: across the whole width one full turn about the vertical axis,
// down the whole height 180 degrees of tilt (clamped to +-90).
class LumiLightingViewer : public vlGLWindow {
  public:
    static constexpr char kCameraName[] = "lighting_cam";

    LumiLightingViewer(const vlRect& bounds, vlWindow* parent, LightingViewerOwner* owner);
    ~LumiLightingViewer() override;
    LumiLightingViewer(const LumiLightingViewer&) = delete;
    LumiLightingViewer& operator=(const LumiLightingViewer&) = delete;

    std::string className() const override { return "LumiLightingViewer"; }
    // Flags the window for the idle repaint; a window without one of its own is never flagged.
    void requestRedraw() override;
    bool draw(vlEvent& event) override;
    void onIdle() override;
    bool onOtherMessage(vlEvent& event) override;
    bool onMouseDown(vlEvent& event) override;
    bool onMouseMove(vlEvent& event) override;
    bool onMouseUp(vlEvent& event) override;

    // A new manipulator for the current scene's "lighting_cam" over the client area (whose aspect
    // the camera takes); it aims no light until the panel gives it one.
    void resetManipulator();
    LightAimDragger* manipulator() const { return manipulator_.get(); }
    // Points the manipulator at the "lighting_cam" of the scene shown now (a project opened since
    // it was made has one of its own).
    void followCurrentScene();

    // One drawing of the preview: 0, or -1 when nothing was drawn. Only one lighting viewer draws
    // at a time in the process; a drawing asked for meanwhile is kept and made once the other
    // has finished, never dropped.
    int drawPreview();

    void setSelectionShown(bool on) { selectionShown_ = on; }
    bool selectionShown() const { return selectionShown_; }
    bool dragging() const { return dragging_; }
    bool drawPending() const { return drawPending_; }
    int drawCount() const { return drawCount_; }

    // Called inside every guarded drawing (tests reach the guard through it); none by default.
    static void setDrawObserver(std::function<void(LumiLightingViewer&)> observer);

  private:
    vlPoint localPoint(const vlEvent& event) const;
    void keepDrawing();

    LightingViewerOwner* owner_ = nullptr;
    std::unique_ptr<LightAimDragger> manipulator_;
    bool selectionShown_ = false;
    bool dragging_ = false;
    bool drawPending_ = false;
    bool drawPosted_ = false;
    int drawCount_ = 0;
};
