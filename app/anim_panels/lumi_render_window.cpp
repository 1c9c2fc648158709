/*
 * Shows a rendered image in its own framed window, where it can be scrolled, dragged by the title
 * bar, closed and saved. The window owns the rendering and keeps it unflattened for saving, while
 * drawing uses a separate copy flattened over the background colour. The image's size governs the
 * rest: a resize shrinks the window to it and then places the scroll bars, and drawing reads its
 * offset from those bars. A click on the close box only posts a message. The close request itself
 * stops rendering and leaves the deletion to the output panel host.
 */
#include "app/anim_panels/lumi_render_window.h"

#include <algorithm>
#include <cstring>

#include "app/anim_panels/output_panel_host.h"
#include "core/alert_message.h"
#include "core/file_path.h"
#include "platform/draw/canvas.h"
#include "platform/window/document_frame.h"
#include "platform/window/message.h"
#include "platform/window/native_window.h"
#include "project/lumi_scene_manager.h"
#include "render/images/image_conversions.h"
#include "render/images/raster_image.h"
#include "render/output/render_saving.h"
#include "render/output/scene_renderer.h"
#include "scene/progress.h"
#include "toolkit/controls/vl_scrollbar.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_file_dialogs.h"
#include "toolkit/vl_picture.h"

namespace lumi_render_window_detail {

// The display copy as the screen takes it: 8-bit RGBA rows, top first.
std::unique_ptr<vlPicture> screenPicture(const RasterImage* image) {
    // A null result means there is nothing to paint, whether the image is missing, empty or cannot
    // be converted, so callers have to test for it.
    if (image == nullptr || image->width() <= 0 || image->height() <= 0) return nullptr;
    BytePicture frame;
    if (toFrame(*image, false, frame) != 0) return nullptr;
    auto picture = std::make_unique<vlPicture>(frame.width, frame.height);
    if (!picture->hasPixels()) return nullptr;
    // The picture was made with the frame's own width and height. The copy relies on both buffers
    // having the same row layout and length, so a change to either pixel format has to be made in
    // both.
    std::memcpy(picture->pixels(), frame.bytes.data(), frame.bytes.size());
    return picture;
}

}  // namespace lumi_render_window_detail

using namespace lumi_render_window_detail;

// One index shared by every render window for the life of the program. It comes back by reference
// so that savePicture can both read it and store the new choice.
int& renderWindowFilterIndex() {
    static int index = 0;
    return index;
}

// The order matters: the window is created first because the bars take it as their parent, and the
// image's size is read before the image is moved into setImage. The closing onSize call then fits
// the window and places the bars. backgroundColor must point to four floats, and setImage needs
// them already copied when it flattens the image.
LumiRenderWindow::LumiRenderWindow(const vlRect& bounds, const char* title,
                                   std::unique_ptr<RasterImage> image,
                                   const float backgroundColor[4])
    : vlWindow(bounds, nullptr, title, false, false, true, false, false, false, true) {
    std::memcpy(backgroundColor_, backgroundColor, sizeof backgroundColor_);
    create();
    const int w = image != nullptr ? std::max(image->width(), 0) : 0;
    const int h = image != nullptr ? std::max(image->height(), 0) : 0;
    horizontalBar_ = std::make_unique<vlScrollbar>(vlRect(0, 0, 10, kBarThickness), this,
                                                   kHorizontalBarId, false, 0, w, 0);
    verticalBar_ = std::make_unique<vlScrollbar>(vlRect(0, 0, kBarThickness, 10), this,
                                                 kVerticalBarId, true, 0, h, 0);
    setImage(std::move(image), true);
    vlEvent size;
    onSize(size);
}

LumiRenderWindow::~LumiRenderWindow() = default;

void LumiRenderWindow::minimumSize(vlPoint* out) const {
    out->set(20, 20);
}

// Leaves room for a scroll bar beside and below the picture. Without an image, only the bar
// thickness and the frame remain.
void LumiRenderWindow::maximumSize(vlPoint* out) const {
    const int w = image_ != nullptr ? std::max(image_->width(), 0) : 0;
    const int h = image_ != nullptr ? std::max(image_->height(), 0) : 0;
    out->set(plat::DocumentFrame::outerWidth(w + kBarThickness),
             plat::DocumentFrame::outerHeight(h + kBarThickness));
}

vlRect LumiRenderWindow::contentRect() const {
    vlRect client;
    clientRect(&client);
    const plat::DocumentFrame::Box box =
        plat::DocumentFrame::content(client.width(), client.height());
    return vlRect(box.left, box.top, box.right, box.bottom);
}

// Takes ownership of the image, and a null image empties the window. The old display copies go
// first, so a picture of the previous image can never be drawn for the new one. With
// makeDisplayCopy false, the image can still be saved and measured, but draw paints only the
// background and the frame.
void LumiRenderWindow::setImage(std::unique_ptr<RasterImage> image, bool makeDisplayCopy) {
    displayImage_.reset();
    shown_.reset();
    image_ = std::move(image);
    if (makeDisplayCopy && image_ != nullptr && image_->width() > 0 && image_->height() > 0) {
        // The rendering holds straight colours.
        displayImage_ = image_->flattenOverColor(backgroundColor_, true);
        shown_ = screenPicture(displayImage_.get());
    }
    requestRedraw();
}

// Zero while the bar does not exist yet, so the offset can be asked for at any point during
// construction.
int LumiRenderWindow::scrollX() const {
    return horizontalBar_ != nullptr ? horizontalBar_->position() : 0;
}

int LumiRenderWindow::scrollY() const {
    return verticalBar_ != nullptr ? verticalBar_->position() : 0;
}

void LumiRenderWindow::placeBars() {
    if (horizontalBar_ == nullptr || verticalBar_ == nullptr) return;
    const vlRect content = contentRect();
    const int w = image_ != nullptr ? std::max(image_->width(), 0) : 0;
    const int h = image_ != nullptr ? std::max(image_->height(), 0) : 0;
    const int cw = content.width();
    const int ch = content.height();
    // A bar whose direction fits the picture goes just outside the content, under the frame.
    const int vx = cw >= w ? cw : cw - kBarThickness;
    const int hy = ch >= h ? ch : ch - kBarThickness;
    const int x0 = content.left();
    const int y0 = content.top();
    // The bar's length is held at zero or more, since a content area thinner than a bar would
    // otherwise give a rectangle turned inside out.
    verticalBar_->setBounds(vlRect(x0 + vx, y0, x0 + vx + kBarThickness, y0 + std::max(hy, 0)));
    horizontalBar_->setBounds(vlRect(x0, y0 + hy, x0 + std::max(vx, 0), y0 + hy + kBarThickness));
    horizontalBar_->setPageStep(cw);
    verticalBar_->setPageStep(ch);
    // The range is the part of the picture that does not fit: 400 pixels of picture in 300 of
    // content scroll from 0 to 100, and a picture that fits leaves a range of 0 to 0.
    horizontalBar_->setRange(0, std::max(w - cw, 0));
    verticalBar_->setRange(0, std::max(h - ch, 0));
}

bool LumiRenderWindow::onSize(vlEvent&) {
    // The vertical bar is the last one made, so testing it alone also covers the horizontal bar
    // when a size event arrives during construction.
    if (verticalBar_ == nullptr) return true;
    const vlRect content = contentRect();
    const int w = image_ != nullptr ? std::max(image_->width(), 0) : 0;
    const int h = image_ != nullptr ? std::max(image_->height(), 0) : 0;
    // Each direction shrinks by itself: a 400 by 300 picture in a 500 by 200 content area gives
    // 400 by 200.
    if (w > 0 && h > 0 && (content.width() > w || content.height() > h)) {
        // Never larger than the picture: the window shrinks back to it and its frame.
        setSize(plat::DocumentFrame::outerWidth(std::min(content.width(), w)),
                plat::DocumentFrame::outerHeight(std::min(content.height(), h)));
    }
    placeBars();
    requestRedraw();
    return true;
}

// Everything is painted offscreen and copied to the window in one step at the end, so a half-drawn
// state does not show.
bool LumiRenderWindow::draw(vlEvent&) {
    vlPaintDevice paint(this);
    vlOffscreenDevice off(this);
    plat::Canvas* c = off.dc();
    if (c == nullptr) return true;
    drawBackground(off);
    vlRect client;
    clientRect(&client);
    const vlRect content = contentRect();
    if (shown_ != nullptr) {
        // A scroll position past the picture's edge is pulled back by the overshoot.
        int x = scrollX();
        int y = scrollY();
        // With 400 pixels of picture and 300 visible beside the bar, a position of 120 becomes
        // 100. The outer limit of 0 keeps a picture smaller than the view at the left edge instead
        // of giving a negative offset.
        x = std::max(0,
                     std::min(x, shown_->width() - std::max(content.width() - kBarThickness, 0)));
        y = std::max(0,
                     std::min(y, shown_->height() - std::max(content.height() - kBarThickness, 0)));
        // The clip stops a scrolled picture from painting over the frame. It must be restored
        // before the frame is drawn, as the frame lies outside the content area.
        const auto clip = c->saveClip();
        c->clipTo(c->originX() + content.left(), c->originY() + content.top(),
                  c->originX() + content.right(), c->originY() + content.bottom());
        off.drawPicture(*shown_, content.left() - x, content.top() - y);
        c->restoreClip(clip);
    }
    const bool active = plat::focusWindow() == drawingHandle();
    plat::DocumentFrame::draw(*c, client.width(), client.height(), name(), active, closePressed_);
    off.copyTo(&paint);
    return true;
}

bool LumiRenderWindow::closeBoxAt(int x, int y) const {
    vlRect client;
    clientRect(&client);
    return plat::DocumentFrame::partAt(client.width(), client.height(), x, y) ==
           plat::DocumentFrame::Part::closeBox;
}

bool LumiRenderWindow::onMouseDown(vlEvent& event) {
    // The press a release comes back as: taken for the user's, it started the drag again, and the
    // window went on following the pointer with the button up.
    const bool echo = releaseEchoDue_ && event.point.equals(releasedAt_);
    // The mark lasts for one press only. A press at another point clears it too and is then
    // handled as usual.
    releaseEchoDue_ = false;
    if (echo) return true;
    vlRect client;
    clientRect(&client);
    using Part = plat::DocumentFrame::Part;
    const Part part = plat::DocumentFrame::partAt(client.width(), client.height(), event.point.x(),
                                                  event.point.y());
    // A click anywhere brings the window forward, as its frame promises.
    plat::raiseWindow(drawingHandle());
    if (part == Part::closeBox) {
        closePressed_ = true;
        captureMouse();
        requestRedraw();
    } else if (part == Part::titleBar) {
        dragging_ = true;
        int sx = event.point.x();
        int sy = event.point.y();
        plat::mapPoint(drawingHandle(), nullptr, &sx, &sy);
        // Kept in screen coordinates, because window coordinates shift under the pointer as the
        // window moves.
        dragStart_ = vlPoint(sx, sy);
        captureMouse();
    }
    return true;
}

bool LumiRenderWindow::onMouseMove(vlEvent& event) {
    if (!dragging_) return true;
    int sx = event.point.x();
    int sy = event.point.y();
    plat::mapPoint(drawingHandle(), nullptr, &sx, &sy);
    // Moved in its parent's coordinates by what the pointer moved on the screen.
    int x = 0;
    int y = 0;
    plat::windowBounds(drawingHandle(), &x, &y, nullptr, nullptr);
    moveTo(x + sx - dragStart_.x(), y + sy - dragStart_.y());
    // The start moves along with the pointer, so each event adds only the newest step. From a
    // start of (500, 300), a pointer at (512, 295) takes a window at (40, 60) to (52, 55).
    dragStart_ = vlPoint(sx, sy);
    return true;
}

bool LumiRenderWindow::onMouseUp(vlEvent& event) {
    releaseEchoDue_ = true;
    releasedAt_ = event.point;
    if (dragging_) {
        dragging_ = false;
        releaseMouse();
    }
    if (!closePressed_) {
        requestRedraw();
        return true;
    }
    // Cleared before the redraw so that the box is painted released. Letting go anywhere else on
    // the window cancels the close.
    closePressed_ = false;
    releaseMouse();
    requestRedraw();
    vlRect client;
    clientRect(&client);
    // Released over the close box: closed as the Window menu closes it, through the loop, so
    // that this window is not deleted inside its own mouse handler.
    if (plat::DocumentFrame::partAt(client.width(), client.height(), event.point.x(),
                                    event.point.y()) == plat::DocumentFrame::Part::closeBox)
        plat::postMessage(drawingHandle(), plat::msg::kClose, 0, 0);
    return true;
}

bool LumiRenderWindow::onCommand(vlEvent& event) {
    // Nothing needs to be stored here, as draw reads the positions from the bars themselves.
    if (event.id == kHorizontalBarId || event.id == kVerticalBarId) requestRedraw();
    return false;
}

bool LumiRenderWindow::onMouseWheel(double dx, float dy) {
    if (horizontalBar_ == nullptr || verticalBar_ == nullptr) return false;
    // The cast cuts toward zero, so a delta of 2.7 moves the bar by 2 and one of -2.7 by -2.
    horizontalBar_->setPosition(horizontalBar_->position() + static_cast<int>(dx));
    verticalBar_->setPosition(verticalBar_->position() + static_cast<int>(dy));
    requestRedraw();
    return true;
}

bool LumiRenderWindow::onCloseRequest() {
    // Any render under way stops, also one that does not draw into this window.
    setProgressAbort(true, kClosedAbortCode);
    // Nothing of this object may be touched once closeWindow has returned. Without a host the
    // answer is false and the window stays.
    OutputPanelHost* host = outputPanelHost();
    // A listed window is deleted here; this object is then gone.
    return host != nullptr && host->closeWindow(this);
}

void LumiRenderWindow::placeInDocumentArea() {
    if (image_ == nullptr) return;
    vlRect area;
    OutputPanelHost* host = outputPanelHost();
    int w = plat::DocumentFrame::outerWidth(image_->width()) + 50;
    int h = plat::DocumentFrame::outerHeight(image_->height()) + 50;
    if (host != nullptr && host->documentArea(area)) {
        vlRect r;
        windowRect(&r);
        // A picture that would reach past the area ends one pixel short of its edge: 800 wide at
        // left 300 with the area's right at 1000 gives a width of 699. The lower limit of 20 below
        // catches a window that starts near or beyond that edge.
        if (r.left() + image_->width() > area.right()) w = area.right() - r.left() - 1;
        if (r.top() + image_->height() > area.bottom()) h = area.bottom() - r.top() - 1;
    }
    setSize(std::max(w, 20), std::max(h, 20));
}

// Writes the kept rendering, not the flattened screen copy. Returns -1 without an image or when
// the path is too long, otherwise the saver's own result, where 0 means written.
int LumiRenderWindow::savePictureAs(const std::string& path, int fileType) {
    if (image_ == nullptr) return -1;
    FilePath file;
    file.assignNormalized(path.c_str());
    // A path cut to the fixed length would write some other file.
    if (file.isTruncated()) {
        alertMessage("\rThe file name is too long to save the picture there.");
        return -1;
    }
    // Formats without alpha take the project's background colour of now.
    float background[4] = {backgroundColor_[0], backgroundColor_[1], backgroundColor_[2],
                           backgroundColor_[3]};
    // Without a scene manager, the colour given to the constructor stays in use.
    if (LumiSceneManager* manager = sceneManager())
        std::memcpy(background, manager->sceneRenderer().renderView().backgroundColor,
                    sizeof background);
    const int result = saveRenderedImage(file, fileType, *image_, background);
    if (result == 0) {
        const std::string written = file.c_str();
        const size_t slash = written.rfind('/');
        // Only a successful save renames the window, to the last part of the path:
        // "/out/frame.png" becomes "frame.png".
        const std::string title = slash == std::string::npos ? written : written.substr(slash + 1);
        if (OutputPanelHost* host = outputPanelHost())
            host->retitleWindow(this, title);
        else
            setName(title.c_str());
    }
    return result;
}

// Asks for a file and passes it to savePictureAs. A cancelled dialog returns 0, just as a
// completed save does, so callers cannot tell the two apart. -1 also covers an empty image or an
// empty list of types.
int LumiRenderWindow::savePicture(int typeCount, const int* fileTypes) {
    if (image_ == nullptr || image_->width() <= 0 || image_->height() <= 0) return -1;
    if (typeCount <= 0 || fileTypes == nullptr) return -1;
    const std::string proposed = proposedRenderFileName(name());
    vlFileChoice chosen;
    int type = fileTypes[0];
    int filter = renderWindowFilterIndex();
    // The remembered index may come from a longer list of types: 4 with only three types on offer
    // falls back to 0.
    if (filter < 0 || filter >= typeCount) filter = 0;
    if (!chosen.chooseSaveFile(typeCount, fileTypes, "Save Rendering to File", proposed.c_str(),
                               &type, &filter))
        return 0;
    // Only a chosen file moves the type offered first next time.
    renderWindowFilterIndex() = filter;
    return savePictureAs(chosen.copySlashPath(), type);
}
