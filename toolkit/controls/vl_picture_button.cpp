/*
 * Draws buttons from resource pictures and turns mouse input into reports to the parent. The plain
 * button picks a picture from its disabled, down, armed and pressed states, falling back to the
 * normal one; the three-state button does the same from a state number. The scroll button steps a
 * number in an edit field it points to. The dropper adds a mode in which it grabs the mouse and
 * feeds screen colours to its target until a release or Escape ends it. Pictures looked up by id
 * are shared and not deleted here, while those a button owns are freed by releaseOwnedPicture.
 */
#include "toolkit/controls/vl_picture_button.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "core/system_utils.h"
#include "platform/window/native_window.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_loop.h"
#include "toolkit/vl_picture.h"
#include "toolkit/vl_resource_bitmaps.h"

namespace {

// Treats a picture without pixels like a missing one, so callers need a single null test before
// they fall back.
vlPicture* usable(vlPicture* p) {
    return p && p->hasPixels() ? p : nullptr;
}

// Id 0 stands for an empty slot and is not looked up.
vlPicture* cached(int32_t id) {
    return id != 0 ? pictureForResource(id) : nullptr;
}

// Draws into the window's own pixels through an off-screen copy, or straight into the host's
// canvas for a windowless control.
template <typename Draw>
void paintThrough(vlWindow* window, Draw&& drawInto) {
    vlPaintDevice paint(window);
    if (window->isWindowless()) {
        drawInto(paint);
        return;
    }
    vlOffscreenDevice off(window);
    // The off-screen pixels start black: the window's own ground goes under the picture.
    window->drawBackground(off);
    drawInto(off);
    off.copyTo(&paint);
}

// Captures a one-by-one area of the screen. On failure *out is left untouched, so the caller must
// check the result.
bool readScreenPixel(int x, int y, plat::Rgb* out) {
    plat::Surface s(1, 1);
    if (!plat::captureScreen(x, y, 1, 1, &s) || s.empty()) return false;
    *out = s.pixel(0, 0);
    return true;
}

// Returns a reference to the static pointer, so the setter can assign through it and the getter
// reads the same variable.
const ScreenPixelReader*& registeredPixelReader() {
    static const ScreenPixelReader* reader = nullptr;
    return reader;
}

}  // namespace

// ---- vlPictureButton ----

vlPictureButton::vlPictureButton(const vlRect& bounds, vlWindow* parent, int32_t commandId,
                                 int32_t dragType, int32_t xOffset, int32_t yOffset,
                                 int32_t boxWidth, int32_t boxHeight)
    : vlDragCtl(bounds, parent, "", commandId, dragType),
      xOffset_(xOffset),
      yOffset_(yOffset),
      boxWidth_(boxWidth),
      boxHeight_(boxHeight) {
    // During this call the object is still only a vlPictureButton: overrides in derived classes
    // aren't reached and their fields aren't set up yet.
    create();
}

vlPictureButton::~vlPictureButton() {
    releaseOwnedPicture();
}

void vlPictureButton::resetFields() {
    vlDragCtl::resetFields();
    ownsNormalPicture_ = false;
    kind_ = 3;
    state_ = 0;
    reportsDoubleClick_ = false;
    ids_.fill(0);
    pictures_.fill(nullptr);
}

void vlPictureButton::setKind(int32_t kind) {
    kind_ = kind;
    refresh();
}

void vlPictureButton::setPictureId(int slot, int32_t id) {
    if (ids_[slot] == id) return;
    releasePicture(slot);
    if (slot == kNormal && ownsNormalPicture_) {
        // An owned picture has to be deleted before its slot is cleared below, or its last pointer
        // would be lost. Other slots hold shared pictures and are just forgotten.
        delete pictures_[kNormal];
        ownsNormalPicture_ = false;
    }
    ids_[slot] = id;
    pictures_[slot] = nullptr;
    refresh();
}

vlPicture* vlPictureButton::picture(int slot) const {
    // Looked up on first use and kept. A failed lookup leaves the slot null, so it is tried again
    // at the next call.
    if (pictures_[slot] == nullptr) pictures_[slot] = cached(ids_[slot]);
    return pictures_[slot];
}

void vlPictureButton::setDown() {
    state_ = 1;
    refresh();
}

void vlPictureButton::setUp() {
    state_ = 0;
    refresh();
}

void vlPictureButton::toggle() {
    if (isDown())
        setUp();
    else
        setDown();
}

void vlPictureButton::releaseOwnedPicture() {
    // The flag guards against deleting a shared picture, and clearing it makes a second call
    // harmless.
    if (!ownsNormalPicture_) return;
    delete pictures_[kNormal];
    pictures_[kNormal] = nullptr;
    ownsNormalPicture_ = false;
}

// Disabled wins over down, and down over hover and press. The down-hover and pressed pictures are
// optional and give way to the down and hover ones. The result is null only if the normal picture
// can't be used either, and then drawButton draws nothing.
vlPicture* vlPictureButton::chosenPicture() const {
    vlPicture* p = nullptr;
    if (isDisabled()) {
        p = picture(kDisabled);
    } else if (isDown()) {
        p = isArmed() && usable(picture(kDownHover)) ? picture(kDownHover) : picture(kDown);
    } else if (!isArmed()) {
        p = picture(kNormal);
    } else if (isShowingPressed()) {
        p = usable(picture(kPressed)) ? picture(kPressed) : picture(kHover);
    } else {
        p = picture(kHover);
    }
    if (!usable(p)) p = picture(kNormal);
    return usable(p);
}

void vlPictureButton::drawButton(vlDevice& device) {
    vlPicture* p = chosenPicture();
    if (!p) return;
    vlRect area;
    clientRect(&area);
    if (boxWidth_ > 0 || boxHeight_ > 0)
        area = vlRect(area.left(), area.top(), area.left() + std::max(0, boxWidth_),
                      area.top() + std::max(0, boxHeight_));
    // Centres the picture in the area, then shifts it by the offset: an area 40 wide, a picture 16
    // wide and an offset of 2 give x = 24 * 0.5 + 2 = 14. The cast drops a half pixel.
    const int x = static_cast<int>((area.width() - p->width()) * 0.5 + xOffset_);
    const int y = static_cast<int>((area.height() - p->height()) * 0.5 + yOffset_);
    device.drawPicture(*p, area.left() + x, area.top() + y);
}

bool vlPictureButton::draw(vlEvent&) {
    paintThrough(this, [&](vlDevice& d) { drawButton(d); });
    return true;
}

void vlPictureButton::notifyClick() {
    if (preNotifies()) notifyParent(kChangeBegins, kEventOther);
    notifyParent(kClick, kEventOther);
}

bool vlPictureButton::onMouseDown(vlEvent& event) {
    if (isDisabled()) return false;
    vlDragCtl::onMouseDown(event);
    // With extraFlag() set the click is reported on the press; onMouseUp tests the same flag, so
    // one press doesn't report twice.
    if (extraFlag()) notifyClick();
    onMouseMove(event);
    return false;
}

bool vlPictureButton::onMouseUp(vlEvent& event) {
    if (isDisabled()) return false;
    // Read before the base handler runs, so nothing that handler changes can affect whether this
    // release counts as a click.
    const bool over = isArmed();
    const bool was = suppressClick();
    // The click is sent below, after the base handler, so suppression is raised for that call
    // alone and then put back to its earlier value.
    setSuppressClick(true);
    vlDragCtl::onMouseUp(event);
    setSuppressClick(was);
    if (over && !extraFlag())
        notifyClick();
    else
        refresh();
    return false;
}

bool vlPictureButton::onDoubleClick(vlEvent& event) {
    // The second press ends as an ordinary release first, so any click it reports comes before the
    // double click.
    onMouseUp(event);
    if (reportsDoubleClick_) notifyParent(kDoubleClick, kEventOther);
    return false;
}

// ---- vlTriPictureButton ----

vlTriPictureButton::vlTriPictureButton(const vlRect& bounds, vlWindow* parent, int32_t commandId)
    : vlDragCtl(bounds, parent, "", commandId, 0) {
    create();
}

void vlTriPictureButton::setKind(int32_t kind) {
    kind_ = kind;
    refresh();
}

void vlTriPictureButton::setState(int32_t state) {
    state_ = state;
    refresh();
}

void vlTriPictureButton::cycleState() {
    // Runs 0, 1, 2 and back to 0; a state outside that range also returns to 0. The mouse handlers
    // below don't call this, they only report.
    state_ = state_ == 0 ? 1 : (state_ == 1 ? 2 : 0);
    refresh();
}

void vlTriPictureButton::setPictureId(int slot, int32_t id) {
    if (ids_[slot] == id) return;
    ids_[slot] = id;
    pictures_[slot] = nullptr;
    refresh();
}

vlPicture* vlTriPictureButton::picture(int slot) const {
    if (pictures_[slot] == nullptr) pictures_[slot] = cached(ids_[slot]);
    return pictures_[slot];
}

vlPicture* vlTriPictureButton::chosenPicture() const {
    // Slots don't match state numbers: state 1 shows slot 0, state 2 slot 1, any other state slot
    // 2, and disabled slot 3. Slot 2 is also the fallback.
    vlPicture* p = isDisabled()  ? picture(3)
                   : state_ == 1 ? picture(0)
                   : state_ == 2 ? picture(1)
                                 : picture(2);
    if (!usable(p)) p = picture(2);
    return usable(p);
}

bool vlTriPictureButton::draw(vlEvent&) {
    vlPaintDevice paint(this);
    if (vlPicture* p = chosenPicture()) paint.drawPicture(*p, 0, 0);
    return true;
}

bool vlTriPictureButton::onMouseDown(vlEvent& event) {
    if (isDisabled()) return false;
    vlDragCtl::onMouseDown(event);
    if (extraFlag()) {
        if (preNotifies()) notifyParent(kChangeBegins, kEventOther);
        notifyParent(kClick, kEventOther);
    }
    onMouseMove(event);
    return false;
}

bool vlTriPictureButton::onMouseUp(vlEvent& event) {
    const bool was = suppressClick();
    setSuppressClick(true);
    vlDragCtl::onMouseUp(event);
    setSuppressClick(was);
    if (!extraFlag()) {
        if (preNotifies()) notifyParent(kChangeBegins, kEventOther);
        notifyParent(kClick, kEventOther);
    }
    return false;
}

// ---- vlScrollButton ----

vlScrollButton::vlScrollButton(const vlRect& bounds, vlWindow* parent, int32_t commandId,
                               vlEditField* field, double upStep, double downStep,
                               double upStepShift, double downStepShift)
    : vlPictureButton(bounds, parent, commandId, 0, 0, 0, 0, 0),
      field_(field),
      upStep_(upStep),
      downStep_(downStep),
      upStepShift_(upStepShift),
      downStepShift_(downStepShift) {}

// A virtual call in a destructor stays in the class being destroyed, so this frees the two halves
// and the normal picture. The base destructor then calls its own version, which finds nothing left
// to free.
vlScrollButton::~vlScrollButton() {
    releaseOwnedPicture();
}

void vlScrollButton::setUpperPicture(int32_t id) {
    // Built for this button alone, not taken from the shared cache; assigning it frees the
    // previous one.
    upper_ = std::make_unique<vlPicture>(id);
    refresh();
}

void vlScrollButton::setLowerPicture(int32_t id) {
    lower_ = std::make_unique<vlPicture>(id);
    refresh();
}

void vlScrollButton::pressUpper() {
    // pressedHalf_ is 1 for the upper half, 2 for the lower and 0 for neither. This changes the
    // look only; the field is stepped in onMouseDown.
    pressedHalf_ = 1;
    refresh();
}

void vlScrollButton::pressLower() {
    pressedHalf_ = 2;
    refresh();
}

void vlScrollButton::releasePicture(int slot) {
    if (slot == 0) upper_.reset();
    if (slot == 1) lower_.reset();
}

void vlScrollButton::releaseOwnedPicture() {
    upper_.reset();
    lower_.reset();
    vlPictureButton::releaseOwnedPicture();
}

bool vlScrollButton::draw(vlEvent&) {
    vlPaintDevice paint(this);
    drawBackground(paint);
    vlPicture* p = isDisabled()        ? picture(kDisabled)
                   : pressedHalf_ == 1 ? upper_.get()
                   : pressedHalf_ == 2 ? lower_.get()
                                       : picture(kNormal);
    // A half without its own picture falls back to the normal one.
    if (!usable(p)) p = usable(picture(kNormal));
    if (p) {
        paint.drawPicture(*p, 0, 0);
        return true;
    }
    // No picture at all: a cross from corner to corner.
    vlRect r;
    clientRect(&r);
    const vlColor black(0, 0, 0, vlColor::kModelRGB);
    vlPen pen(2, &black);
    pen.select(&paint);
    paint.moveTo(r.left(), r.top());
    paint.lineTo(r.right(), r.bottom());
    paint.moveTo(r.right(), r.top());
    paint.lineTo(r.left(), r.bottom());
    pen.deselect();
    return true;
}

bool vlScrollButton::onMouseDown(vlEvent& event) {
    // The field isn't owned: it may be null, which makes presses do nothing, but otherwise it must
    // outlive the button.
    if (isDisabled() || !field_) return false;
    std::string text = field_->getText();
    if (!text.empty() && text.front() == '(') {
        // "(12.5)": the number in parentheses becomes the field's value first.
        if (text.back() == ')') text.pop_back();
        double v = 0;
        const char* start = text.c_str() + 1;
        char* end = nullptr;
        v = std::strtod(start, &end);
        // Text with no number after the parenthesis, such as "(abc)", counts as 0.
        field_->setDouble(end != start ? v : 0.0);
    } else if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.front())) ||
                                 text.front() == '-' || text.front() == '.')) {
        return false;
    }
    vlRect r;
    clientRect(&r);
    // The middle row belongs to the upper half: at height 20, y = 10 is upper and y = 11 is lower.
    pressedHalf_ = event.point.y() > r.height() / 2 ? 2 : 1;
    refresh();
    const bool upper = pressedHalf_ == 1;
    const double step =
        upper ? (event.shift ? upStepShift_ : upStep_) : (event.shift ? downStepShift_ : downStep_);
    // Both halves add their step, so a down step must be negative to lower the value: 12.5 with a
    // step of -0.5 becomes 12.
    field_->setDouble(field_->doubleValue() + step);
    if (vlWindow* p = parent()) {
        // Sent under the field's id, not the button's, so the parent handles a step as a change of
        // the field.
        p->sendCommand(field_->windowId(), kChangeBegins, kEventOther);
        p->sendCommand(field_->windowId(), 1, kEventOther);
        p->sendCommand(field_->windowId(), 0, kEventOther);
    }
    return false;
}

bool vlScrollButton::onMouseUp(vlEvent&) {
    if (isDisabled()) return false;
    pressedHalf_ = 0;
    refresh();
    return false;
}

// ---- vlDropper ----

void setScreenPixelReader(const ScreenPixelReader* reader) {
    // Only the pointer is kept, so the reader must stay alive while registered. Null brings back
    // the direct screen capture.
    registeredPixelReader() = reader;
}

const ScreenPixelReader* screenPixelReader() {
    return registeredPixelReader();
}

vlDropper::vlDropper(const vlRect& bounds, vlWindow* parent, int32_t commandId, Target target)
    : vlPictureButton(bounds, parent, commandId, 0, 0, 0, 0, 0), target_(std::move(target)) {
    if (handle()) plat::setWindowTitle(drawingHandle(), "Dropper");
    setPicture1(323);
    setPicture2(324);
    setPicture3(323);
    setPicture4(323);
    setPicture5(323);
    setPicture6(1507);
}

vlDropper::~vlDropper() {
    // Destroyed in the middle of a pick, the dropper must still give up the grab and the cursor.
    // The target keeps the last sampled colour and no click is reported.
    if (picking_) {
        releaseMouse();
        restoreArrowCursor();
    }
}

void vlDropper::pick() {
    state_ = 1;
    refresh();
    // Saved before any sampling, because samples overwrite the target's colour at once and Escape
    // has to bring the old one back.
    if (target_.current) before_ = target_.current();
    picking_ = true;
    sampling_ = false;
    setCursorById(kCursorId);
    // The grab brings every press, move and release to the dropper wherever the pointer is; the
    // focus brings it Escape.
    takeFocus(this);
    captureMouse();
}

void vlDropper::sample(const vlPoint& p) {
    int x = p.x(), y = p.y();
    if (handle()) {
        // Pixels are read at screen positions. A windowless dropper has no window to map from, so
        // its place in the host is added first: point (3, 4) in a dropper at (100, 50) becomes
        // (103, 54) in the host.
        plat::mapPoint(handle(), nullptr, &x, &y);
    } else if (vlWindow* host = hostWindow(); host && host->handle()) {
        vlRect mine;
        boundsInHost(&mine, false);
        x += mine.left();
        y += mine.top();
        plat::mapPoint(host->handle(), nullptr, &x, &y);
    }
    plat::Rgb c;
    const ScreenPixelReader* reader = screenPixelReader();
    // A failed read leaves the target with the colour it had.
    if (!(reader != nullptr ? reader->readPixel(x, y, &c) : readScreenPixel(x, y, &c))) return;
    // Times 257, so 255 becomes full 65535: a picked white shows 255 again, not 254.
    const vlColor color(static_cast<uint16_t>(c.r * 257), static_cast<uint16_t>(c.g * 257),
                        static_cast<uint16_t>(c.b * 257), vlColor::kModelRGB);
    if (target_.setColor) target_.setColor(color);
}

void vlDropper::endPick(bool cancelled) {
    // Cleared before the grab is released, so a mouse event handled from here on is no longer
    // taken as part of the pick.
    picking_ = false;
    sampling_ = false;
    releaseMouse();
    restoreArrowCursor();
    // Both callbacks are needed: without current, pick() saved no colour to restore.
    if (cancelled && target_.setColor && target_.current) target_.setColor(before_);
    // Mouse input queued during the pick belongs to it.
    if (handle()) {
        plat::Message m;
        while (plat::peekMessage(&m, true, plat::msg::kMouseFirst, plat::msg::kMouseLast)) {
        }
    }
    state_ = 0;
    refresh();
    if (!cancelled) notifyParent(kClick, kEventOther);
}

bool vlDropper::onMouseDown(vlEvent& event) {
    if (picking_) {
        // Sampling starts with a press inside the pick, so merely moving the pointer to the wanted
        // spot changes nothing.
        sampling_ = true;
        sample(event.point);
        return false;
    }
    return vlPictureButton::onMouseDown(event);
}

bool vlDropper::onMouseMove(vlEvent& event) {
    if (picking_) {
        if (sampling_) sample(event.point);
        return false;
    }
    return vlPictureButton::onMouseMove(event);
}

bool vlDropper::onMouseUp(vlEvent& event) {
    if (picking_) {
        // A release with no press since pick() began is ignored, so it can't end the pick before a
        // colour was taken.
        if (sampling_) {
            sample(event.point);
            endPick(false);
        }
        return false;
    }
    if (isDisabled()) return false;
    // Read first, as the base handler may change it. That handler also finishes its own click
    // report before the pick starts; endPick sends a further one when a colour has been chosen.
    const bool clicked = isArmed();
    vlPictureButton::onMouseUp(event);
    if (clicked) pick();
    return false;
}

bool vlDropper::onKeyDown(vlEvent& event) {
    if (picking_ && event.key == plat::key::kEscape) {
        endPick(true);
        return false;
    }
    return vlPictureButton::onKeyDown(event);
}
