/*
 * Arranges a set of scene views and their top strips inside one control and lets the user drag the
 * bars between them. The layout number and the two split fractions are the shared state:
 * layoutCells turns them into rectangles, layoutViews applies those to the views, and draw paints
 * the bars into the gaps left over. Mouse handlers change the fractions and lay out again at once,
 * whereas the plain setters leave the layout to the caller. Views have to be added before a layout
 * that needs them is chosen. Drawing settings flow one way, from the scene renderer into each
 * view.
 */
#include "app/views/lumi_multi_scene_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>

#include "app/views/lumi_scene_view.h"
#include "app/views/lumi_scene_view_top_menu.h"
#include "app/views/view_manipulator.h"
#include "core/system_utils.h"
#include "core/vl_color.h"
#include "materials/images/image_map.h"
#include "project/lumi_scene_manager.h"
#include "render/output/scene_renderer.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_event.h"

namespace {

constexpr int kB = LumiMultiSceneView::kSplitterHalf;
// The bar is 7 pixels thick: 3 on each side of the split line and the line itself.
constexpr int kBar = 2 * kB + 1;
// The frame grey of the toolkit, 0.237 in 16-bit channels.
constexpr uint16_t kFrameGrey = 15531;

// A control smaller than a bar leaves the second part empty, never negative.
vlRect cell(int x, int y, int w, int h) {
    return vlRect(x, y, x + std::max(0, w), y + std::max(0, h));
}

// The first part's extent along a split: at least 0, and leaving room for the bar.
int firstExtent(int extent, double fraction) {
    // The bar is centred on the split, so half of it comes off the first part: 800 pixels at 0.5
    // give 397, the bar covers 397 to 403 and the second part starts at 404. At fraction 1.0 the
    // limit is 793, which leaves the second part empty.
    const int f = static_cast<int>(extent * fraction - kB);
    // The lower limit is applied last because the upper one turns negative in a control thinner
    // than a bar: an extent of 5 gives -2, which becomes 0.
    return std::max(0, std::min(f, extent - 2 * kB - 1));
}

}  // namespace

LumiMultiSceneView::LumiMultiSceneView(const vlRect& bounds, vlWindow* parent, int32_t commandId)
    : vlControl(bounds, parent, "LumiMultiSceneView", commandId) {
    setBackgroundColor(vlColor(kFrameGrey, kFrameGrey, kFrameGrey, vlColor::kModelRGB), false);
    create();
}

LumiMultiSceneView::~LumiMultiSceneView() = default;

// The order of the calls decides the places: the first view added takes the first cell. Nothing is
// laid out here, so the view gets its place with the next layout. The list holds plain pointers,
// and a view must stay alive as long as it is in use here.
void LumiMultiSceneView::addView(LumiSceneView* view, bool withTopMenu) {
    if (view == nullptr) return;
    if (withTopMenu) {
        // The width of 100 is provisional; layoutViews gives the strip the width of its cell.
        // Sharing the view's parent lets both be placed in the same coordinates.
        auto* menu = new LumiSceneViewTopMenu(vlRect(0, 0, 100, kStripHeight), view->parent(),
                                              view->cameraName().c_str(), view);
        topMenus_.push_back(menu);
        view->setTopMenu(menu);
    }
    views_.push_back(view);
}

void LumiMultiSceneView::setLayout(int layout, bool relayoutNow) {
    const int count = static_cast<int>(views_.size());
    // Tests against the views present now: with three views, a request for layout 4 changes
    // nothing and the earlier layout stays.
    const bool possible = layout == kSingle ||
                          ((layout == kStacked || layout == kSideBySide) && count >= 2) ||
                          (layout == kFour && count >= 4) || (layout == kInset && count >= 1);
    if (!possible) return;
    layout_ = layout;
    if (relayoutNow) relayout();
}

void LumiMultiSceneView::setHorizSplit(double fraction) {
    // A drag past the edge of the control can give a fraction such as -0.1 or 1.2, and this is
    // where it is cut back.
    horizSplit_ = std::clamp(fraction, 0.0, 1.0);
}

void LumiMultiSceneView::setVertSplit(double fraction) {
    vertSplit_ = std::clamp(fraction, 0.0, 1.0);
}

// Sets the present bounds once more, because setBounds ends in layoutViews; the views are then
// redrawn even if their places did not change.
void LumiMultiSceneView::relayout() {
    vlRect r;
    bounds(&r);
    setBounds(r);
    redrawViews();
}

void LumiMultiSceneView::redrawViews() {
    markForRedraw();
    for (LumiSceneView* view : views_)
        view->requestRedraw();
}

std::vector<vlRect> LumiMultiSceneView::layoutCells(int layout, int W, int H, double horizSplit,
                                                    double vertSplit, int viewCount) {
    std::vector<vlRect> cells;
    switch (layout) {
        case kSingle:
        case kInset:
            // The inset layout yields a cell for the first view alone; layoutViews places the
            // second one from the view's own inset fractions.
            if (viewCount >= 1) cells.push_back(cell(0, 0, W, H));
            break;
        case kStacked:
            if (viewCount >= 2) {
                const int f = firstExtent(H, vertSplit);
                cells.push_back(cell(0, 0, W, f));
                cells.push_back(cell(0, f + kBar, W, H - (f + kBar)));
            }
            break;
        case kSideBySide:
            if (viewCount >= 2) {
                const int f = firstExtent(W, horizSplit);
                cells.push_back(cell(0, 0, f, H));
                cells.push_back(cell(f + kBar, 0, W - (f + kBar), H));
            }
            break;
        case kFour:
            if (viewCount >= 4) {
                // With 800 x 600 and both splits at 0.5, fx is 397 and fy is 297. The cells run
                // from 0 to 397 and 404 to 800 across, and from 0 to 297 and 304 to 600 down, in
                // the order top left, top right, bottom left, bottom right.
                const int fx = firstExtent(W, horizSplit);
                const int fy = firstExtent(H, vertSplit);
                cells.push_back(cell(0, 0, fx, fy));
                cells.push_back(cell(fx + kBar, 0, W - fx - kBar, fy));
                cells.push_back(cell(0, fy + kBar, fx, H - fy - kBar));
                cells.push_back(cell(fx + kBar, fy + kBar, W - fx - kBar, H - fy - kBar));
            }
            break;
        default:
            break;
    }
    return cells;
}

// The result is not limited to 0 to 1; the split setters see to that.
double LumiMultiSceneView::dragFraction(int pointer, int grabOffset, int extent) {
    // A collapsed control still answers with a fraction, never a division by zero.
    const double fraction = static_cast<double>(pointer - grabOffset) / std::max(1, extent);
    // In 800 pixels, pointer 407 with a grab offset of 2 gives 405 / 800 = 0.50625, which snaps to
    // 0.5, while pointer 500 gives 0.6225 and stays.
    return std::fabs(fraction - 0.5) <= 0.01 ? 0.5 : fraction;
}

void LumiMultiSceneView::clientSize(int* width, int* height) const {
    vlRect r;
    clientRect(&r);
    *width = r.width();
    *height = r.height();
}

void LumiMultiSceneView::setBounds(const vlRect& rect) {
    // The base class goes first, since layoutViews reads the client size that follows from the new
    // bounds.
    vlControl::setBounds(rect);
    layoutViews();
}

// Gives each view its cell, or its inset place in layout 5, and hides the rest. It reads the
// layout and the fractions afresh, so it must run after any change to them.
void LumiMultiSceneView::layoutViews() {
    int W = 0;
    int H = 0;
    clientSize(&W, &H);
    const int count = static_cast<int>(views_.size());
    const std::vector<vlRect> cells = layoutCells(layout_, W, H, horizSplit_, vertSplit_, count);
    for (int i = 0; i < count; ++i) {
        LumiSceneView* view = views_[static_cast<size_t>(i)];
        LumiSceneViewTopMenu* strip = view->topMenu();
        // The inset view has no cell of its own, so it has to be singled out before the test that
        // hides views without one.
        const bool inset = layout_ == kInset && i == 1;
        if (i >= static_cast<int>(cells.size()) && !inset) {
            view->hide();
            if (strip != nullptr) strip->hide();
            continue;
        }
        if (inset) {
            view->setInsetContainer(vlRect(0, 0, W, H));
            // The inset's edges are fractions of the client area, so it grows and shrinks with the
            // control: a left edge of 0.75 in 800 pixels lies at 600.
            view->setBounds(vlRect(static_cast<int>(W * view->insetLeft()),
                                   static_cast<int>(H * view->insetTop()),
                                   static_cast<int>(W * view->insetRight()),
                                   static_cast<int>(H * view->insetBottom())));
            view->show();
            if (strip != nullptr) strip->hide();
            continue;
        }
        const vlRect& c = cells[static_cast<size_t>(i)];
        view->setProfileFlag(layout_ != kStacked);
        if (strip != nullptr) {
            // The name is fetched again at each layout, so a strip made under an earlier camera
            // catches up here.
            strip->setCameraName(view->cameraName().c_str());
            strip->setBounds(vlRect(c.left(), c.top(), c.right(), c.top() + kStripHeight));
            strip->show();
        }
        // Layout 5 fills the whole area under its strip; the others start below it.
        const int top = layout_ == kInset ? c.top() : c.top() + kStripHeight;
        // In a cell lower than the strip the top is held at the cell's bottom: a cell from 0 to 20
        // gives a view from 20 to 20, empty but not inverted. The strip's height is set aside even
        // for a view that has no strip.
        view->setBounds(vlRect(c.left(), std::min(top, c.bottom()), c.right(), c.bottom()));
        view->show();
    }
}

void LumiMultiSceneView::syncViewsFromRenderer() {
    LumiSceneManager* manager = sceneManager();
    if (manager == nullptr) return;
    const RenderView& source = manager->sceneRenderer().renderView();
    // The scene's background picture is shown in every view while the renderer shows it; once
    // the renderer lets go of it the views let go of theirs. (Each view's own picture is what the
    // renderer refers to afterwards, so the choice is made once, before the views take it.)
    auto* map = dynamic_cast<ImageMap*>(manager->backgroundImageMap());
    // A missing map, or one that is not an ImageMap, leaves this false. Otherwise the names decide
    // whether the renderer is showing the scene's own picture.
    const bool showScenePicture =
        map != nullptr && std::strcmp(source.backgroundMedia.name(), map->name()) == 0;
    const bool noPicture = std::strcmp(source.backgroundMedia.name(), "") == 0;
    const bool show = source.useBackgroundMedia != 0;
    // What the views take from the renderer: a view whose settings changed is drawn anew.
    const auto taken = [](const RenderView& v) {
        // The picture's name is copied into a string so that the comparison looks at its text and
        // not at a pointer.
        return std::make_tuple(v.glRenderMode, v.backgroundColor[0], v.backgroundColor[1],
                               v.backgroundColor[2], v.backgroundColor[3], v.useBackgroundMedia,
                               v.showFloor, v.floorHeight, v.renderAlphaCheckers,
                               v.renderActionSafe, v.renderTitleSafe, v.renderLowerThird,
                               v.renderUpperThird, v.render12FieldGrid, v.render4x3Inside16x9,
                               std::string(v.backgroundMedia.name()));
    };
    for (LumiSceneView* view : views_) {
        RenderView& target = view->renderView();
        // Has to be taken before the first assignment below, or no change would ever be noticed.
        const auto before = taken(target);
        target.glRenderMode = source.glRenderMode;
        std::copy(std::begin(source.backgroundColor), std::end(source.backgroundColor),
                  std::begin(target.backgroundColor));
        target.useBackgroundMedia = source.useBackgroundMedia;
        target.showFloor = source.showFloor;
        target.floorHeight = source.floorHeight;
        target.renderAlphaCheckers = source.renderAlphaCheckers;
        target.renderActionSafe = source.renderActionSafe;
        target.renderTitleSafe = source.renderTitleSafe;
        target.renderLowerThird = source.renderLowerThird;
        target.renderUpperThird = source.renderUpperThird;
        target.render12FieldGrid = source.render12FieldGrid;
        target.render4x3Inside16x9 = source.render4x3Inside16x9;
        // If the renderer names some other picture, neither branch runs and the view keeps the one
        // it has.
        if (showScenePicture) {
            view->setBackgroundImage(map->imageFileName(), map->thumbnail(), show);
        } else if (noPicture && view->backgroundImagePath() != nullptr) {
            view->setBackgroundImage(nullptr, nullptr, show);
        }
        if (taken(target) != before) view->requestRedraw();
    }
}

void LumiMultiSceneView::setViewMembersAll(const DynArray<NameHandle>& members, bool refresh) {
    for (LumiSceneView* view : views_)
        view->setViewMembers(members, refresh);
}

void LumiMultiSceneView::rebuildAll() {
    for (LumiSceneView* view : views_)
        view->rebuildViewLists();
}

// The views are switched even when there is no scene manager to remember the choice.
// setObjectAxisModeAll by itself leaves the manager's switch alone.
void LumiMultiSceneView::setObjectAxesDrag(bool on) {
    setObjectAxisModeAll(on ? 1 : 0);
    if (LumiSceneManager* manager = sceneManager()) manager->objectAxisMode = on;
}

void LumiMultiSceneView::setObjectAxisModeAll(int mode) {
    for (LumiSceneView* view : views_)
        view->manipulator()->setObjectAxisMode(mode);
}

bool LumiMultiSceneView::nearVertical(int x) const {
    int W = 0;
    int H = 0;
    clientSize(&W, &H);
    // The reach is 4 pixels, one more than the bar on either side: with the split at 400, x from
    // 396 to 404 counts as near.
    return std::abs(static_cast<int>(W * horizSplit_) - x) <= kB + 1;
}

bool LumiMultiSceneView::nearHorizontal(int y) const {
    int W = 0;
    int H = 0;
    clientSize(&W, &H);
    return std::abs(static_cast<int>(H * vertSplit_) - y) <= kB + 1;
}

bool LumiMultiSceneView::onMouseDown(vlEvent& event) {
    vlControl::onMouseDown(event);
    const int x = event.point.x();
    const int y = event.point.y();
    const bool nearV = nearVertical(x);
    const bool nearH = nearHorizontal(y);
    dragState_ = kNoDrag;
    // Where the bars cross in layout 4 one press takes both; this test must precede the single
    // ones, which would also match there.
    if (layout_ == kFour && nearV && nearH) {
        dragState_ = kBothBars;
    } else if (nearH) {
        dragState_ = kHorizontalBar;
    } else if (nearV) {
        dragState_ = kVerticalBar;
    }
    int W = 0;
    int H = 0;
    clientSize(&W, &H);
    // Remembers how far from the split the press landed, so the bar does not jump to the pointer:
    // a press at 402 on a split at 400 keeps 2, and the move handler subtracts it again.
    grabOffsetX_ = static_cast<int>(x - W * horizSplit_);
    grabOffsetY_ = static_cast<int>(y - H * vertSplit_);
    pressPoint_ = event.point;
    // Treats the press as a first move. The drag state and both offsets must be set by now,
    // because the handler reads them.
    onMouseMove(event);
    return false;
}

int LumiMultiSceneView::splitterCursor(int layout, bool nearVertical, bool nearHorizontal) {
    // Comes first because at the crossing the next test would match as well.
    if (layout == kFour && nearVertical && nearHorizontal) return 362;
    if (nearVertical) return 363;
    if (nearHorizontal) return 364;
    return -1;
}

bool LumiMultiSceneView::onMouseMove(vlEvent& event) {
    vlControl::onMouseMove(event);
    setCursorById(
        splitterCursor(layout_, nearVertical(event.point.x()), nearHorizontal(event.point.y())));
    // The cursor follows the pointer with or without a drag; only a drag goes on to move the
    // splits.
    if (dragState_ == kNoDrag) return false;
    int W = 0;
    int H = 0;
    clientSize(&W, &H);
    if (dragState_ == kVerticalBar || dragState_ == kBothBars) {
        setHorizSplit(dragFraction(event.point.x(), grabOffsetX_, W));
    }
    if (dragState_ == kHorizontalBar || dragState_ == kBothBars) {
        setVertSplit(dragFraction(event.point.y(), grabOffsetY_, H));
    }
    // The setters do not lay out, so it is done here on each move to make the views follow the
    // bar.
    layoutViews();
    markForRedraw();
    return false;
}

bool LumiMultiSceneView::onMouseUp(vlEvent& event) {
    vlControl::onMouseUp(event);
    dragState_ = kNoDrag;
    return false;
}

// Centres both splits in any layout, including one that shows a single bar or none.
bool LumiMultiSceneView::onDoubleClick(vlEvent& event) {
    horizSplit_ = 0.5;
    vertSplit_ = 0.5;
    layoutViews();
    markForRedraw();
    // Ends a drag that a press of the double click may have started; otherwise the next move would
    // shift the bar again.
    onMouseUp(event);
    return true;
}

bool LumiMultiSceneView::onCommand(vlEvent& event) {
    if (event.id == 1 && layout_ == kInset && !views_.empty()) {
        // A tool chosen on the shelf hands the canvas the keyboard: its keys choose the next one
        // without a click in it first.
        takeFocus(views_[0]);
        views_[0]->onMouseEnter(vlPoint(0, 0));
    }
    // A command from one view redraws them all, so that the other viewports follow what changed.
    // An id that matches no view redraws none.
    for (LumiSceneView* view : views_) {
        if (view->commandId() == event.id) {
            for (LumiSceneView* other : views_)
                other->requestRedraw();
            break;
        }
    }
    // Ids other than 1 go up to the parent whether or not they matched a view.
    if (event.id != 1) notifyParent(0, kEventOther);
    return false;
}

// Paints just the bars, at the places layoutCells leaves free; layouts 1 and 5 have none.
bool LumiMultiSceneView::draw(vlEvent&) {
    if (handle() == nullptr) return false;
    int W = 0;
    int H = 0;
    clientSize(&W, &H);
    vlDevice device(this, true);
    const vlBrush grey(vlColor(kFrameGrey, kFrameGrey, kFrameGrey, vlColor::kModelRGB));
    const vlBrush edge(vlColor(5));
    const int sx = static_cast<int>(W * horizSplit_);
    const int sy = static_cast<int>(H * vertSplit_);
    if (layout_ == kStacked || layout_ == kFour) {
        // With the split at 300 the grey covers 297 to 303 and the edge lines lie at 299 and 301,
        // with one grey pixel between them.
        device.fillRect(vlRect(0, sy - kB, W, sy + kB + 1), grey);
        device.fillRect(vlRect(0, sy - 1, W, sy), edge);
        device.fillRect(vlRect(0, sy + 1, W, sy + 2), edge);
    }
    if (layout_ == kSideBySide || layout_ == kFour) {
        // Painted after the horizontal bar, so in layout 4 its grey covers the other bar's edge
        // lines at the crossing.
        device.fillRect(vlRect(sx - kB, 0, sx + kB + 1, H), grey);
        device.fillRect(vlRect(sx - 1, 0, sx, H), edge);
        device.fillRect(vlRect(sx + 1, 0, sx + 2, H), edge);
    }
    return false;
}
