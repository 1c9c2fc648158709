#pragma once

#include <memory>

#include "app/vector/lumi_scene_view_profile.h"
#include "app/vector/lumi_scene_view_vector.h"
#include "project/panel_registry.h"
#include "toolkit/vl_window.h"

// A plain window that holds both vector views until the Object Drawing panel exists: the drawing
// view fills it, looking through "|VectorCanvasCam", and the bevel profile view sits inside the
// drawing view as its inset. Both take their tools from the given tool shelf, so the views' tool
// keys choose tools on it. While no Object Drawing panel is registered the window stands in for
// it, so that the bevel view follows the selection as the object manager reports it.
class VectorViewsHost : public vlWindow, public ProjectPanel {
  public:
    static constexpr char kDrawingCamera[] = "|VectorCanvasCam";

    VectorViewsHost(const vlRect& bounds, VectorToolShelf* shelf);
    ~VectorViewsHost() override;
    VectorViewsHost(const VectorViewsHost&) = delete;
    VectorViewsHost& operator=(const VectorViewsHost&) = delete;

    std::string className() const override { return "VectorViewsHost"; }
    // Makes the window and, inside it, the two views. 0 on success.
    int createViews();
    LumiSceneViewVector* drawingView() const { return drawing_.get(); }
    LumiSceneViewProfile* profileView() const { return profile_.get(); }
    bool onSize(vlEvent& event) override;
    // Lays both views out in the window's client area.
    void layout();

    // The stand-in Object Drawing panel: a change of selection or style shows the bevels of the
    // new selection; other updates let the bevel view follow a change of edited object.
    void run(PanelStep step, int argument) override;

  private:
    VectorToolShelf* shelf_;
    std::unique_ptr<LumiSceneViewVector> drawing_;
    std::unique_ptr<LumiSceneViewProfile> profile_;
    bool registered_ = false;
};
