// The layer list on screen: drawing its rows, icons and strip, and the mouse and keys over them
// (clicks, icon presses and sweeps, row drags with their drop marks, renaming in place).

#include <algorithm>
#include <cmath>

#include "anim/anim_track.h"
#include "app/anim_panels/layer_list.h"
#include "exchange/lumi_object_manager.h"
#include "platform/draw/canvas.h"
#include "render/output/batch_queue.h"
#include "scene/dag_node.h"
#include "scene/object.h"
#include "scene/scene_x.h"
#include "timeline/timeline_rows.h"
#include "timeline/track_manager.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_picture.h"
#include "toolkit/vl_resource_bitmaps.h"

namespace {

// 16-bit channels of the palette, as 8-bit colours.
constexpr plat::Rgb kPaintIndentGrey{0x7E, 0x7E, 0x7E};
constexpr plat::Rgb kPaintNameGrey{0xEE, 0xEE, 0xEE};
// Rows that are only partly selected, including a track head marked that way.
constexpr plat::Rgb kPaintPartial{0xC0, 0xA7, 0xA7};
// Selected rows that are locked or whose visibility icon is off; paintRow lets this win over the
// other selection colours.
constexpr plat::Rgb kPaintLockedSelected{0x9D, 0x9D, 0x9D};
// Rows that are not selected themselves but stand under a selected node.
constexpr plat::Rgb kPaintAncestorSelected{0x78, 0x6A, 0xD6};
// The current object's row, and a selected row of the render queue.
constexpr plat::Rgb kPaintCurrent{0x99, 0x20, 0x1F};
constexpr plat::Rgb kPaintSelected{0x55, 0x95, 0x6E};
constexpr plat::Rgb kPaintDropInto{0x7F, 0x4C, 0x4C};
// The bar three pixels high along the edge of a row where a drop beside it would land.
constexpr plat::Rgb kPaintDropMark{0xFF, 0xE8, 0x00};
constexpr plat::Rgb kPaintEdgeLight{0xFF, 0xFF, 0xFF};
constexpr plat::Rgb kPaintBlack{0, 0, 0};
constexpr plat::Rgb kPaintWhite{0xFF, 0xFF, 0xFF};
// The holder's grey below the rows: the frame's light grey at nine tenths.
constexpr plat::Rgb kPaintListBack{0x7E, 0x7E, 0x7E};
constexpr plat::Rgb kPaintStripGrey{0xBF, 0xBF, 0xBF};
constexpr plat::Rgb kPaintIconBack{0xDC, 0xDC, 0xDC};
constexpr plat::Rgb kPaintIconFrame{0x80, 0x80, 0x80};
// Ink for an icon that is off or disabled; kPaintIconDark is its counterpart for one that is on.
constexpr plat::Rgb kPaintIconPale{0xB4, 0xB4, 0xB4};
constexpr plat::Rgb kPaintIconDark{0x20, 0x20, 0x20};
constexpr plat::Rgb kPaintRenderedCheck{0x10, 0xC0, 0x10};
constexpr plat::Rgb kPaintRenderError{0xD0, 0x10, 0x10};

// Built on the first call and kept, so the reference stays valid for later callers.
const plat::FontChoice& rowFont() {
    static const plat::FontChoice font{"Arial", 11, false, false};
    return font;
}

// Starts at the parent, so the row's own selection does not count. A row whose primary member is
// null or no DAGNode gives false.
bool isAncestorSelected(const LumiLayer& row) {
    auto* n = dynamic_cast<DAGNode*>(row.primaryMember());
    for (DAGNode* p = n != nullptr ? n->parent() : nullptr; p != nullptr; p = p->parent()) {
        if (p->isSelected()) return true;
    }
    return false;
}

// Draws one icon cell of a row, from a picture resource if there is one with pixels and otherwise
// from plain shapes. Only the left and right edges come from the icon's place; the vertical extent
// comes from top, the row's position in the list.
void paintIcon(plat::Canvas& c, const LumiLayer& row, int sub, int top) {
    const LumiLayer::Icon& icon = row.icon(sub);
    if (!icon.present || !icon.shown) return;
    const int l = icon.place.left();
    const int r = icon.place.right();
    const int t = top;
    const int b = top + LumiLayer::kRowHeight;
    const int cx = (l + r) / 2;
    const int cy = (t + b) / 2;
    // The row's own icons are the program's pictures: released, pressed (or the tri-state's
    // three states); a disabled track solo button (a warp track's) shows the empty frame.
    const int s = icon.state;
    // Stays 0 for the kinds without a case, such as status, output and text batch, which are
    // therefore drawn with shapes further down.
    int pictureId = 0;
    switch (sub) {
        case LumiLayer::kTwirlSub:
            pictureId = s != 0 ? 20495 : 20496;
            break;
        case LumiLayer::kVisibilitySub:
            pictureId = s != 0 ? 1175 : 1174;
            break;
        case LumiLayer::kLockSub:
            pictureId = s != 0 ? 1181 : 1180;
            break;
        case LumiLayer::kTrackSoloSub:
            // The disabled test comes first, so a disabled button shows its empty frame whatever
            // state it holds.
            pictureId = !icon.enabled ? 1201 : (s == 1 ? 1178 : s == 2 ? 1179 : 1177);
            break;
        case LumiLayer::kDrawingVisibilitySub:
            pictureId = s != 0 ? 20491 : 20490;
            break;
        case LumiLayer::kEditorSoloSub:
            pictureId = s == 1 ? 20493 : s == 2 ? 20494 : 20492;
            break;
        case LumiLayer::kSelectChildrenSub:
            // This icon has no on and off look; its two pictures tell enabled from disabled.
            pictureId = icon.enabled ? 20805 : 20806;
            break;
        case LumiLayer::kLinkSub:
            pictureId = s != 0 ? 20830 : 20829;
            break;
        default:
            break;
    }
    if (pictureId != 0) {
        // A picture without pixels does not end the function: the code goes on to the hand-drawn
        // shapes, so the icon still shows.
        if (const vlPicture* picture = pictureForResource(pictureId); picture->hasPixels()) {
            vlDevice device(&c);
            device.drawPicture(*picture, l, t);
            return;
        }
    }
    // The open/close triangle is drawn straight on the indent grey, without the cell and frame the
    // other icons get. A state other than 0 points down for an open row, 0 points right for a
    // closed one.
    if (sub == LumiLayer::kTwirlSub) {
        c.fillRect(l, t, r, b, kPaintIndentGrey);
        if (icon.state != 0) {
            const int xy[] = {cx - 4, cy - 2, cx + 4, cy - 2, cx, cy + 3};
            c.fillPolygon(xy, 3, kPaintWhite);
        } else {
            const int xy[] = {cx - 2, cy - 4, cx + 3, cy, cx - 2, cy + 4};
            c.fillPolygon(xy, 3, kPaintWhite);
        }
        return;
    }
    c.fillRect(l, t, r, b, kPaintIconBack);
    c.frameRect(l, t, r, b, kPaintIconFrame);
    // Disabled wins over state: an icon that is on but disabled is still drawn pale.
    const plat::Rgb ink =
        !icon.enabled ? kPaintIconPale : (icon.state != 0 ? kPaintIconDark : kPaintIconPale);
    switch (sub) {
        case LumiLayer::kVisibilitySub:
        case LumiLayer::kDrawingVisibilitySub: {
            // An eye.
            const int xy[] = {cx - 7, cy, cx, cy - 4, cx + 7, cy, cx, cy + 4};
            c.framePolygon(xy, 4, ink);
            c.fillRect(cx - 2, cy - 2, cx + 2, cy + 2, ink);
            // The short line at the lower left is what sets this eye apart from the ordinary
            // visibility icon.
            if (sub == LumiLayer::kDrawingVisibilitySub)
                c.fillRect(l + 3, b - 5, l + 9, b - 4, ink);
            break;
        }
        case LumiLayer::kLockSub:
            c.fillRect(cx - 5, cy - 1, cx + 5, cy + 6, ink);
            c.frameRect(cx - 3, cy - 6, cx + 3, cy, ink);
            break;
        case LumiLayer::kTrackSoloSub:
        case LumiLayer::kEditorSoloSub:
            // Three looks for three states: a solid square for 1, a hatched one for 2 and an empty
            // pale frame otherwise.
            if (icon.state == 1) {
                c.fillRect(cx - 5, cy - 5, cx + 5, cy + 5, kPaintIconDark);
            } else if (icon.state == 2) {
                c.hatchedFrame(cx - 5, cy - 5, cx + 5, cy + 5, kPaintIconDark, kPaintIconBack);
            } else {
                c.frameRect(cx - 5, cy - 5, cx + 5, cy + 5, kPaintIconPale);
            }
            break;
        case LumiLayer::kSelectChildrenSub: {
            const int xy[] = {cx - 4, cy - 4, cx + 4, cy - 4, cx, cy + 2};
            c.fillPolygon(xy, 3, ink);
            c.fillRect(cx - 6, cy + 4, cx + 6, cy + 6, ink);
            break;
        }
        case LumiLayer::kLinkSub:
            // Two links of a chain. When on, the left one ends at cx + 1 and the right one begins
            // at cx - 1, so they overlap by two pixels; when off the offsets swap and leave a gap
            // of two.
            c.frameRect(cx - 7, cy - 3, cx + (icon.state != 0 ? 1 : -1), cy + 3, ink);
            c.frameRect(cx + (icon.state != 0 ? -1 : 1), cy - 3, cx + 7, cy + 3, ink);
            break;
        case LumiLayer::kStatusSub: {
            // Queued a letter Q, waiting a black dash; the others are drawn below.
            static const char* const kMarks[] = {"Q", "-"};
            const RenderItemUnit* item = row.renderItem();
            // A missing item or a status outside 1 to 5 is drawn like status 0.
            const int status = item != nullptr && item->renderStatus >= 1 && item->renderStatus <= 5
                                   ? item->renderStatus
                                   : 0;
            switch (status) {
                case kRenderedOK:
                    // A green check: a short stroke down to the corner, a long one up to the
                    // right.
                    c.setPen(kPaintRenderedCheck, 2);
                    c.moveTo(l + 1, cy);
                    c.lineTo(l + 4, cy + 4);
                    c.lineTo(l + 11, cy - 5);
                    break;
                case kRenderedError:
                    // A red exclamation mark: a bar and its dot.
                    c.fillRect(cx - 1, cy - 6, cx + 1, cy + 2, kPaintRenderError);
                    c.fillRect(cx - 1, cy + 4, cx + 1, cy + 6, kPaintRenderError);
                    break;
                case kRenderedPartial: {
                    // A half-filled circle: its outline, the left half solid.
                    c.setPen(kPaintIconDark, 1);
                    c.circle(cx, cy, 4);
                    // Covers just the left half of the circle: the polygon runs from the top
                    // centre round the left side to the bottom centre.
                    const int xy[] = {cx,     cy - 4, cx - 2, cy - 4, cx - 4, cy - 2,
                                      cx - 4, cy + 2, cx - 2, cy + 4, cx,     cy + 4};
                    c.fillPolygon(xy, 6, kPaintIconDark);
                    break;
                }
                case kRenderRendering: {
                    // A white arrow pointing right, edged dark so that it shows on the light cell.
                    const int xy[] = {l + 1, cy - 2, l + 5,  cy - 2, l + 5,  cy - 5, l + 10,
                                      cy,    l + 5,  cy + 5, l + 5,  cy + 2, l + 1,  cy + 2};
                    c.fillPolygon(xy, 7, kPaintWhite);
                    c.framePolygon(xy, 7, kPaintIconDark);
                    break;
                }
                default:
                    // status indexes kMarks, which has two entries, so only 0 and 1 may arrive
                    // here. A status from 2 to 5 needs a case of its own above, or the index runs
                    // past the end.
                    c.drawText(kMarks[status], rowFont(), kPaintIconDark, l + 2, t + 4, r, b, 0);
                    break;
            }
            break;
        }
        case LumiLayer::kOutputSub: {
            // A black gear: a square body turned into an octagon of teeth, a hole in its middle.
            const int xy[] = {cx - 2, cy - 6, cx + 2, cy - 6, cx + 6, cy - 2, cx + 6, cy + 2,
                              cx + 2, cy + 6, cx - 2, cy + 6, cx - 6, cy + 2, cx - 6, cy - 2};
            // The octagon is drawn first, then two crossing bars that stick out one pixel past it
            // as teeth, and last the hole in the cell's background colour, which has to come on
            // top.
            c.fillPolygon(xy, 8, kPaintIconDark);
            c.fillRect(cx - 7, cy - 1, cx + 7, cy + 1, kPaintIconDark);
            c.fillRect(cx - 1, cy - 7, cx + 1, cy + 7, kPaintIconDark);
            c.fillRect(cx - 2, cy - 2, cx + 2, cy + 2, kPaintIconBack);
            break;
        }
        case LumiLayer::kTextBatchSub:
            // Three lines of text, each one pixel high and three apart: their tops lie at cy - 4,
            // cy - 1 and cy + 2.
            for (int k = 0; k < 3; ++k)
                c.fillRect(cx - 5, cy - 4 + 3 * k, cx + 5, cy - 3 + 3 * k, kPaintIconDark);
            break;
        default:
            c.frameRect(cx - 4, cy - 4, cx + 4, cy + 4, ink);
            break;
    }
}

}  // namespace

// Paints one row from back to front: the indent grey, the name field in the colour of its state,
// the bevel, the drop mark, the name and last the icons. The order matters, since each step covers
// part of the one before.
void LumiLayerList::paintRow(plat::Canvas& c, const LumiLayer& row, int top) {
    const int w = row.bounds().width();
    const int h = LumiLayer::kRowHeight;
    const int left = row.nameLeft();
    const int right = w - LumiLayer::kIconWidth * row.rightIconCount();
    // A row whose item is null has nothing to show; queue rows are exempt from this test.
    if (row.kind() != LumiLayer::RenderQueue && row.item() == nullptr) return;
    const LumiLayer::Icon& vis = row.icon(LumiLayer::kVisibilitySub);
    // When the visibility icon is shown, the grey begins after the left icons, counted at 20
    // pixels each: with two of them it starts at x = 40. It runs 20 pixels past the start of the
    // name field, which then covers that part.
    if (vis.present && vis.shown)
        c.fillRect(20 * row.leftIconCount(), top, left + 20, top + h, kPaintIndentGrey);
    else
        c.fillRect(0, top, w, top + h, kPaintIndentGrey);

    bool selected = false;
    bool ancestor = false;
    bool partial = false;
    if (row.kind() == LumiLayer::RenderQueue) {
        // Queue rows carry their selection in the row's own field; the other kinds ask isSelected.
        selected = row.selected;
    } else if (row.kind() == LumiLayer::ObjectList) {
        selected = row.isSelected();
        // A row that is selected itself never also counts as standing under a selected node, so
        // its own colour is used.
        ancestor = !selected && isAncestorSelected(row);
    } else {
        selected = row.isSelected();
    }
    if (!selected && row.kind() == LumiLayer::ObjectList && row.trackHead) {
        // A head whose track is active shows partly selected.
        partial = row.partlySelected;
    }
    plat::Rgb fill = kPaintNameGrey;
    bool whiteText = false;
    // The drop colour comes before any selection colour, so the row that would receive the drop
    // stands out even when it is selected.
    if (row.dropMarkShown && row.dropInto) {
        fill = kPaintDropInto;
        whiteText = true;
    } else if (!selected && !ancestor) {
        fill = partial || row.partlySelected ? kPaintPartial : kPaintNameGrey;
    } else {
        whiteText = true;
        // Tested before the ancestor and current colours, so a locked or hidden row looks grey
        // even if it is the current object. A row without a visibility icon can't count as hidden
        // here.
        if (row.isLocked() || (vis.present && vis.state == 0))
            fill = kPaintLockedSelected;
        else if (ancestor)
            fill = kPaintAncestorSelected;
        else if (row.kind() == LumiLayer::RenderQueue ||
                 (row.primaryMember() != nullptr && row.primaryMember() == currentObject()))
            fill = kPaintCurrent;
        else
            fill = kPaintSelected;
    }
    c.fillRect(left, top, right, top + h, fill);
    // White along the top and right edge, then black along the left and bottom one, make the name
    // field look raised. The black comes second and so takes the corners they share.
    c.setPen(kPaintEdgeLight, 1);
    c.moveTo(left, top);
    c.lineTo(right - 1, top);
    c.lineTo(right - 1, top + h);
    c.setPen(kPaintBlack, 1);
    c.moveTo(left, top);
    c.lineTo(left, top + h - 1);
    c.lineTo(right, top + h - 1);
    // Only a drop beside the row gets a bar, at the top edge for above and at the bottom edge for
    // below. A drop into the row is already shown by the fill.
    if (row.dropMarkShown && !row.dropInto) {
        if (row.dropAbove)
            c.fillRect(left, top, right, top + 3, kPaintDropMark);
        else
            c.fillRect(left, top + h - 3, right, top + h, kPaintDropMark);
    }
    // The bar added here stands for the caret. It is always at the end, because onKeyDown only
    // adds and removes characters there.
    const std::string text = row.editingName() ? row.editText() + "|" : row.label();
    // The white field covers the selection colour while a name is being typed, which is why the
    // text is then drawn black even in a row that otherwise has white text.
    if (row.editingName()) c.fillRect(left + 1, top + 1, right - 1, top + h - 1, kPaintWhite);
    c.drawText(text, rowFont(), whiteText && !row.editingName() ? kPaintWhite : kPaintBlack,
               left + 5, top + 4, right, top + h - 1, 0);
    // Goes through each icon id; paintIcon itself skips those the row lacks or hides.
    for (int sub = 0; sub < LumiLayer::idsPerRow; ++sub)
        paintIcon(c, row, sub, top);
}

// Draws the rows clipped to the row area, then the scroll bar and the button strip outside that
// clip.
void LumiLayerList::paint(plat::Canvas& c) {
    const int w = width();
    const int h = height();
    const vlRect area = rowArea();
    c.fillRect(0, 0, w, h, kPaintListBack);
    const auto clip = c.saveClip();
    // The clip is given with the canvas origin added, unlike the fills, which use the list's own
    // coordinates.
    c.clipTo(c.originX(), c.originY(), c.originX() + area.right(), c.originY() + area.bottom());
    std::vector<LumiLayer*> all;
    forEachRow(all);
    for (LumiLayer* r : all) {
        if (!r->isShown()) continue;
        const vlRect& b = r->bounds();
        // Rows scrolled wholly out of the area are skipped. One that is cut by an edge is still
        // painted and the clip trims it.
        if (b.bottom() <= 0 || b.top() >= area.bottom()) continue;
        paintRow(c, *r, b.top());
    }
    c.restoreClip(clip);
    if (hasScrollBar()) {
        c.fillRect(w - kScrollBarWidth, 0, w, area.bottom(), kPaintIconBack);
        // With nothing to scroll there is no thumb, and the test also keeps the divisor below
        // above zero.
        if (scrollMax_ > 0) {
            const int track = std::max(area.bottom() - 20, 1);
            // The thumb's place and height are shares of the whole length, scrollMax_ +
            // scrollPage_. With both at 100, a track of 200 and a position of 50, it starts at 200
            // * 50 / 200 = 50 and is 100 high. Ten pixels is the least height, so a long list
            // still has a visible thumb.
            const int thumbTop = track * scrollPosition_ / (scrollMax_ + scrollPage_);
            const int thumbH = std::max(track * scrollPage_ / (scrollMax_ + scrollPage_), 10);
            c.fillRect(w - kScrollBarWidth + 2, thumbTop + 2, w - 2, thumbTop + thumbH,
                       kPaintIconFrame);
        }
    }
    if (hasButtonStrip()) {
        // The strip stops short of the scroll bar's width at the right, whether or not a bar is
        // shown.
        c.fillRect(0, h - kStripHeight, w - kScrollBarWidth, h, kPaintStripGrey);
        c.setPen(kPaintEdgeLight, 1);
        c.moveTo(0, h - kStripHeight);
        c.lineTo(w - kScrollBarWidth, h - kStripHeight);
        for (const StripButton& b : strip_) {
            const vlRect& p = b.place;
            c.fillRect(p.left() + 1, p.top() + 2, p.right() - 1, p.bottom() - 1, kPaintIconBack);
            c.frameRect(p.left() + 1, p.top() + 2, p.right() - 1, p.bottom() - 1, kPaintIconFrame);
            c.drawText(b.glyph, rowFont(), kPaintIconDark, p.left() + 4, p.top() + 5, p.right() - 1,
                       p.bottom() - 1, 0);
        }
    }
}

// The list is painted into an offscreen device and copied over in one go, so rows never appear
// half drawn. Without an offscreen canvas nothing is painted or copied.
bool LumiLayerList::draw(vlEvent&) {
    vlPaintDevice device(this);
    vlOffscreenDevice off(this);
    if (off.dc() != nullptr) {
        paint(*off.dc());
        off.copyTo(&device);
    }
    return false;
}

// --- the mouse ---

void LumiLayerList::clearDropMarks() {
    // Goes over the rows as they are now instead of using a remembered pointer, so it also works
    // after a drop has rebuilt the list.
    std::vector<LumiLayer*> all;
    forEachRow(all);
    for (LumiLayer* r : all)
        r->dropMarkShown = r->dropAbove = r->dropInto = false;
}

// Sorts a press by what lies under it: strip button, empty area, icon, indent, track or plain row.
// press_ then tells onMouseMove and onMouseUp what to do: a set row may still become a click or a
// drag, a sweepRow makes the movement sweep along the icons, and with neither the press is
// finished, apart from the open/close button.
bool LumiLayerList::onMouseDown(vlEvent& event) {
    press_ = Press();
    // The queue's Delete key belongs to the list once it is clicked, not to the main window.
    if (mode_ == RenderQueue) takeFocus(this);
    const int x = event.point.x();
    const int y = event.point.y();
    for (const StripButton& b : strip_) {
        if (b.place.containsPoint(event.point)) {
            command(b.id, 0, event.shift, event.control, event.alt);
            return true;
        }
    }
    LumiLayer* row = rowAtPoint(x, y);
    if (row == nullptr) {
        // Only the empty area below the rows clears the selection; a press between the strip
        // buttons does nothing.
        if (y < rowArea().bottom()) command(kHolderId, kClearSelection);
        return true;
    }
    // A name still being edited is committed before the press does anything else.
    commitRenames();
    press_.row = row;
    press_.start = event.point;
    press_.shift = event.shift;
    press_.control = event.control;
    press_.alt = event.alt;
    // Says whether the press already dealt with the selection. onMouseUp sends the row's command
    // only while this is still false.
    row->pressHandled = false;
    const int lx = x - row->bounds().left();
    const int ly = y - row->bounds().top();
    const int sub = row->iconAt(lx, ly);
    if (sub >= 0 && sub != LumiLayer::kTwirlSub) {
        press_.sweep = true;
        press_.sweepSub = sub;
        if (!row->icon(sub).enabled) return true;
        // Icons report at the press: the begin notice, then the toggle.
        const int id = row->commandId() + sub;
        // The icons left over from this list hold a setting, so the begin notice goes out before
        // the change. The ones named here act without it.
        if (sub != LumiLayer::kSelectChildrenSub && sub != LumiLayer::kLinkSub &&
            sub != LumiLayer::kStatusSub && sub != LumiLayer::kOutputSub &&
            sub != LumiLayer::kTextBatchSub)
            command(id, vlControl::kChangeBegins);
        command(id, 0, event.shift, event.control, event.alt);
        // With no row remembered, the release neither selects the row nor drops it.
        press_.row = nullptr;
        // Relies on the icon ids from visibility to editor solo being consecutive: only those can
        // be swept over further rows. The top of the held row is kept because onMouseMove counts
        // rows from there.
        if (sub >= LumiLayer::kVisibilitySub && sub <= LumiLayer::kEditorSoloSub) {
            press_.sweepRow = row;
            press_.sweepTop = row->bounds().top();
        }
        return true;
    }
    if (sub == LumiLayer::kTwirlSub) {
        // The open/close button acts on its release.
        press_.row = nullptr;
        // All that onMouseUp needs to know that the button was pressed here; no row is kept, so
        // moving the mouse can't start a drag.
        press_.sweepSub = sub;
        return true;
    }
    if (lx < row->nameLeft()) {
        command(row->commandId(), kClearSelection);
        press_.row = nullptr;
        return true;
    }
    if (row->kind() == LumiLayer::TrackLayers) {
        pressTrackLayer(*row, event.shift, event.alt);
        return true;
    }
    // A row that is already selected keeps the selection as it is for now, so that pressing one of
    // several selected rows can drag them together. If no drag follows, onMouseUp sends the
    // selection command instead.
    if (row->isSelected()) return true;
    // An unselected row is selected at once, so a drag that starts right away already carries it.
    // pressHandled then stops the release from sending the command a second time.
    command(row->commandId(), 0, event.shift, event.control, event.alt);
    row->pressHandled = true;
    return true;
}

// Selects a track at the press, on the timeline and in the scene together. If the track is already
// active and selected it returns with pressHandled still false, which leaves the click to
// onMouseUp and lets a drag take the current selection along.
void LumiLayerList::pressTrackLayer(LumiLayer& row, bool shift, bool alt) {
    SceneMember* node = row.primaryMember();
    auto* object = dynamic_cast<Object*>(node);
    LumiTrackControl* timelineRow = manager_ != nullptr && object != nullptr
                                        ? manager_->trackRowOfObject(object, nullptr)
                                        : nullptr;
    // A timeline row is looked up only for a non-null object, so node can be used without a test
    // of its own once timelineRow is set.
    const bool already = timelineRow != nullptr && timelineRow->track() != nullptr &&
                         timelineRow->track()->isActive() && node->isSelected();
    if (already) return;
    if (timelineRow != nullptr) {
        // The track's row is selected on the timeline, its bars cleared, its node selected.
        manager_->selectTrackRows(timelineRow, 1, shift, true);
        manager_->selectRowSegments(-1, false);
        if (SceneX* s = scene()) {
            // Shift adds the node to the scene's selection; without it the node is selected
            // through select instead.
            if (shift)
                s->addToSelection(node, true, true, true);
            else
                s->select(node, true);
        }
        if (alt) manager_->selectObjectsOfSelectedRows(nullptr);
        if (LumiObjectManager* objects = objectManager()) objects->selectionChanged(false);
    }
    // The owner is told even when the object has no row on the timeline.
    notifyOwner(0);
    row.pressHandled = true;
}

// Serves three cases in turn: an icon held for a sweep, no row held, where only the tooltip
// follows the pointer, and a held row that may turn into a drag.
bool LumiLayerList::onMouseMove(vlEvent& event) {
    if (LumiLayer* held = press_.sweepRow) {
        // Whole rows above (negative) or below the held icon, reported each time they change.
        const int dy = event.point.y() - press_.sweepTop;
        // Going up, the count is rounded away from zero, so the first pixel above the held row
        // already means the row before it. With rows 20 high, dy = 45 gives 2, dy = -5 gives -(24
        // / 20) = -1 and dy = -21 gives -(40 / 20) = -2.
        const int rows = dy >= 0 ? dy / LumiLayer::kRowHeight
                                 : -((-dy + LumiLayer::kRowHeight - 1) / LumiLayer::kRowHeight);
        if (rows != press_.sweepRows) {
            press_.sweepRows = rows;
            // Coming back to the held row itself is remembered but sends no command.
            if (rows != 0) command(held->commandId() + press_.sweepSub, rows);
        }
        return true;
    }
    LumiLayer* row = press_.row;
    if (row == nullptr) {
        showIconTooltipAt(event.point.x(), event.point.y());
        return true;
    }
    const int dx = std::abs(event.point.x() - press_.start.x());
    const int dy = std::abs(event.point.y() - press_.start.y());
    // Small movements during a click must not start a drag. Once the distance is reached in either
    // direction the drag stays on, even if the pointer returns to its start.
    if (!press_.dragging && (dx >= kDragDistance || dy >= kDragDistance)) {
        // While setMode() gives true, track heads can't be dragged; the press remains an ordinary
        // click.
        if (row->trackHead && manager_ != nullptr && manager_->setMode()) return true;
        press_.dragging = true;
        row->pressHandled = true;
    }
    if (!press_.dragging) return true;
    LumiLayer* over = rowAtPoint(event.point.x(), event.point.y());
    // The marks belong to the row that was left, so they go before the next row gets its own;
    // otherwise two rows would show a drop place.
    if (press_.over != nullptr && press_.over != over) {
        press_.over->dropMarkShown = press_.over->dropAbove = press_.over->dropInto = false;
    }
    press_.over = over;
    if (over != nullptr && over != row) {
        // The result is not needed here, as dragOverRow leaves its answer in the marks. The
        // dragged row itself is never asked and so gets no mark.
        dragOverRow(*row, *over, event.point.x() - over->bounds().left(),
                    event.point.y() - over->bounds().top());
    }
    markForRedraw();
    return true;
}

// Title and body stay empty when no icon lies under the pointer, which takes an earlier tooltip
// away.
void LumiLayerList::showIconTooltipAt(int x, int y) {
    std::string title, body;
    if (LumiLayer* row = rowAtPoint(x, y)) {
        const int sub = row->iconAt(x - row->bounds().left(), y - row->bounds().top());
        if (sub >= 0) {
            title = row->icon(sub).tooltip;
            body = row->icon(sub).tooltipBody;
        }
    }
    // Called for each mouse move without a held row, so the tooltip is set only when its text
    // really changes.
    if (title == tipTitle_ && body == tipBody_) return;
    tipTitle_ = title;
    tipBody_ = body;
    // The body first: the title then builds the tooltip of both.
    setTooltipText(body.c_str(), false);
    setTooltip(title.c_str(), false);
}

// Ends a press as one of three things: the release of an open/close button, a click, or a drop.
bool LumiLayerList::onMouseUp(vlEvent& event) {
    LumiLayer* row = press_.row;
    // The press is copied and cleared before anything is sent, so a command run from here finds no
    // press still under way.
    const Press press = press_;
    press_ = Press();
    if (row == nullptr) {
        if (press.sweepSub == LumiLayer::kTwirlSub) {
            if (LumiLayer* r = rowAtPoint(event.point.x(), event.point.y())) {
                // The release has to be on an open/close button as well; let go anywhere else, the
                // press has no effect.
                if (r->iconAt(event.point.x() - r->bounds().left(),
                              event.point.y() - r->bounds().top()) == LumiLayer::kTwirlSub)
                    command(r->commandId() + LumiLayer::kTwirlSub, 0);
            }
        }
        return true;
    }
    if (!press.dragging) {
        // Sent when the press left the selection alone, as with a row that was already selected.
        // The modifier keys are those held at the press, not at the release. A locked row is not
        // selected this way.
        if (!row->pressHandled && !row->isLocked())
            command(row->commandId(), 0, press.shift, press.control, press.alt);
        row->pressHandled = false;
        if (manager_ != nullptr && mode_ != RenderQueue) manager_->syncSelectionToTimeline();
        markForRedraw();
        return true;
    }
    row->pressHandled = false;
    LumiLayer* over = rowAtPoint(event.point.x(), event.point.y());
    if (over == nullptr) {
        clearDropMarks();
        // Below the last row but above the strip the drop goes to the holder instead of a row.
        // Released outside that range it is dropped without effect.
        if (event.point.y() < rowArea().bottom() && event.point.y() >= 0)
            command(kHolderId, kDroppedBelowRows);
        markForRedraw();
        return true;
    }
    // Let go over the row it started from, the drag changes nothing.
    if (over == row) {
        clearDropMarks();
        markForRedraw();
        return true;
    }
    // A drop into a selected row is void.
    if (over->dropMarkShown && over->dropInto && over->isSelected()) over->dropMarkShown = false;
    if (over->dropMarkShown) {
        // Only the shown mark is taken off before the command. dropAbove and dropInto must stay
        // set until it has run, because runDrop reads them from the target; clearDropMarks resets
        // them afterwards.
        over->dropMarkShown = false;
        // Control counts whether it was held at the press or at the release; in dropRows it asks
        // for the rows to be put in a group.
        command(over->commandId(), over->dropInto ? LumiLayerList::kDropInto : kDropBeside,
                event.shift, event.control || press.control, event.alt);
    }
    clearDropMarks();
    markForRedraw();
    return true;
}

// Starts renaming a row in place, or for a queue row opens its output settings. Over the icons and
// indent it gives false, leaving the double click to others.
bool LumiLayerList::onDoubleClick(vlEvent& event) {
    LumiLayer* row = rowAtPoint(event.point.x(), event.point.y());
    if (row == nullptr) return true;
    const int lx = event.point.x() - row->bounds().left();
    if (lx < row->nameLeft()) return false;
    if (row->trackHead && manager_ != nullptr && manager_->setMode()) return true;
    if (row->kind() == LumiLayer::RenderQueue) {
        command(row->commandId(), kEditOutput);
        return true;
    }
    // Ends an edit in another row first, so that at most one name is being edited when onKeyDown
    // looks for it.
    commitRenames();
    row->beginNameEdit();
    // The typed characters reach onKeyDown only while the list has the focus.
    takeFocus(this);
    markForRedraw();
    return true;
}

// While a name is being edited the keys go to that name and to nothing else, so Space and Delete
// don't act on the row. Otherwise they act on the first selected row that is shown. False means
// the key was used here, true that it is left to others.
bool LumiLayerList::onKeyDown(vlEvent& event) {
    std::vector<LumiLayer*> all;
    forEachRow(all);
    auto editing =
        std::find_if(all.begin(), all.end(), [](LumiLayer* r) { return r->editingName(); });
    const uint32_t key = event.key;
    if (editing != all.end()) {
        LumiLayer* row = *editing;
        std::string text = row->editText();
        if (key == 27) {
            row->cancelNameEdit();
        } else if (key == 13) {
            commitRenames();
        } else if (key == 8) {
            // Back one whole character.
            while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
                text.pop_back();
            if (!text.empty()) text.pop_back();
            row->setEditText(text);
        } else if (key >= 32 && (key < 1000 || event.typed)) {
            // Turns the character code into UTF-8 by hand, in one, two or three bytes. 0xE9 gives
            // C3 A9, and 0x20AC gives E2 82 AC. Codes from 0x10000 on add nothing.
            if (key < 0x80) {
                text += static_cast<char>(key);
            } else if (key < 0x800) {
                text += static_cast<char>(0xC0 | (key >> 6));
                text += static_cast<char>(0x80 | (key & 0x3F));
            } else if (key < 0x10000) {
                text += static_cast<char>(0xE0 | (key >> 12));
                text += static_cast<char>(0x80 | ((key >> 6) & 0x3F));
                text += static_cast<char>(0x80 | (key & 0x3F));
            }
            row->setEditText(text);
        }
        markForRedraw();
        return false;
    }
    LumiLayer* focus = firstSelectedShownRow();
    if (focus == nullptr) return true;
    // Space opens or closes the row through the same command as its open/close button.
    if (key == 32) {
        command(focus->commandId() + LumiLayer::kTwirlSub, 0);
        return false;
    }
    if (key == 1038 || key == 1040) {
        command(focus->commandId(), key == 1038 ? kPreviousRow : kNextRow, event.shift);
        return false;
    }
    // Deleting from the keyboard works only in the render queue; in the other lists the key is
    // passed on.
    if ((key == 1046 || key == 8) && mode_ == RenderQueue) {
        command(focus->commandId(), kDeleteQueueItems);
        return false;
    }
    return true;
}

bool LumiLayerList::onMouseWheel(double dx, float dy) {
    // Without a scroll bar of its own (the timeline's layer column) the wheel goes on to the
    // window the list stands in, as an unhandled wheel does, which scrolls the list with it.
    if (!hasScrollBar()) return parent() != nullptr && parent()->onMouseWheel(dx, dy);
    // The cast cuts off the fraction of dy, so 2.7 moves the list by 2.
    setScrollPosition(scrollPosition_ + static_cast<int>(dy));
    return true;
}

// Leaving the list with the mouse ends a rename and keeps the typed name, before the base class
// handles the event.
bool LumiLayerList::onMouseLeave(const vlPoint& point) {
    commitRenames();
    return vlControl::onMouseLeave(point);
}
