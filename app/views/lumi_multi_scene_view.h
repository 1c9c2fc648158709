#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/controls/lumi_tool_shelf.h"
#include "core/dyn_array.h"
#include "core/name_handle.h"
#include "core/vl_point.h"
#include "core/vl_rect.h"
#include "toolkit/vl_control.h"

class LumiSceneView;
class LumiSceneViewTopMenu;

// The middle of the 3D Preview panel: holds the viewports, each with its top menu strip, and
// arranges them in one of five layouts separated by draggable splitter bars.
class LumiMultiSceneView : public vlControl, public ToolShelfMultiView {
  public:
    static constexpr int kSplitterHalf = 3;  // a bar is 2 * 3 + 1 pixels thick
    static constexpr int kStripHeight = 27;
    // Layouts: 1 one view, 2 two views one above the other, 3 side by side, 4 four views, 5 one
    // view with an inset view.
    enum Layout : int { kSingle = 1, kStacked = 2, kSideBySide = 3, kFour = 4, kInset = 5 };
    enum DragState : int { kNoDrag = 0, kVerticalBar = 1, kHorizontalBar = 2, kBothBars = 3 };

    LumiMultiSceneView(const vlRect& bounds, vlWindow* parent, int32_t commandId);
    ~LumiMultiSceneView() override;
    LumiMultiSceneView(const LumiMultiSceneView&) = delete;
    LumiMultiSceneView& operator=(const LumiMultiSceneView&) = delete;

    std::string className() const override { return "LumiMultiSceneView"; }
    // With withTopMenu a strip is made beside the view (in the view's parent) and handed to it.
    void addView(LumiSceneView* view, bool withTopMenu);
    // A layout the views cannot fill, or a number outside 1 to 5, is ignored.
    void setLayout(int layout, bool relayout);
    int layout() const { return layout_; }
    double horizSplit() const { return horizSplit_; }
    double vertSplit() const { return vertSplit_; }
    // Clamped to 0 to 1; no layout.
    void setHorizSplit(double fraction);
    void setVertSplit(double fraction);
    // Lays the views out again and has every view drawn anew.
    void relayout();
    // Has every view drawn anew (a view hidden now is drawn when it is shown).
    void redrawViews();
    // Copies the scene renderer's drawing mode, background colour and background switch into
    // every view; a view whose settings changed is drawn anew.
    void syncViewsFromRenderer();
    void setViewMembersAll(const DynArray<NameHandle>& members, bool refresh);
    void rebuildAll();
    void setObjectAxisModeAll(int mode);
    // The tool shelf's "Drag Using Object's Axes": every view's manipulator and the scene
    // manager's switch.
    void setObjectAxesDrag(bool on) override;
    const std::vector<LumiSceneView*>& views() const { return views_; }
    const std::vector<LumiSceneViewTopMenu*>& topMenus() const { return topMenus_; }
    int dragState() const { return dragState_; }

    // The cells (x, y, width, height as left, top, right, bottom) of the views a layout places
    // in a W x H client, in view order; empty when the layout needs more views than there are.
    static std::vector<vlRect> layoutCells(int layout, int width, int height, double horizSplit,
                                           double vertSplit, int viewCount);
    // A dragged splitter fraction: snapped to exactly 0.5 within 0.01 of it.
    static double dragFraction(int pointer, int grabOffset, int extent);
    // The cursor over the bars: four ways where they cross in layout 4, left-right over the
    // vertical bar, up-down over the horizontal one, else the arrow.
    static int splitterCursor(int layout, bool nearVertical, bool nearHorizontal);

    void setBounds(const vlRect& rect) override;
    bool onCommand(vlEvent& event) override;
    bool onMouseDown(vlEvent& event) override;
    bool onMouseMove(vlEvent& event) override;
    bool onMouseUp(vlEvent& event) override;
    bool onDoubleClick(vlEvent& event) override;
    bool draw(vlEvent& event) override;

  private:
    void layoutViews();
    void clientSize(int* width, int* height) const;
    bool nearVertical(int x) const;
    bool nearHorizontal(int y) const;

    std::vector<LumiSceneView*> views_;
    std::vector<LumiSceneViewTopMenu*> topMenus_;
    int layout_ = kSingle;
    double horizSplit_ = 0.5;
    double vertSplit_ = 0.5;
    int dragState_ = kNoDrag;
    int grabOffsetX_ = 0;
    int grabOffsetY_ = 0;
    vlPoint pressPoint_;
};
