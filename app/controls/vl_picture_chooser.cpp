/*
 * Shows an image file as a thumbnail and lets the user replace it through a file dialog or by
 * dropping another chooser on it. A click goes from onMouseUp through selectImageFile to the
 * dialog, and loadPictureFile turns the chosen file into pixels of the thumbnail's size. Path and
 * picture are held apart, so either can be present without the other, and hasPath_ tells whether
 * path_ counts. An accepted click or drop ends in notifyChosen, after the state has changed, so
 * the parent can read the new path.
 */
#include "app/controls/vl_picture_chooser.h"

#include <cstring>

#include "core/alert_message.h"
#include "materials/images/image_services.h"
#include "materials/images/image_thumbnail.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_file_dialogs.h"
#include "toolkit/vl_picture.h"

std::unique_ptr<vlPicture> loadPictureFile(const std::string& path, int width, int height) {
    ImageMediaCache* cache = imageMediaCache();
    if (!cache || width < 1 || height < 1) return nullptr;
    ImageThumbnail thumb(width, height);
    if (!thumb.hasPixels() || !cache->makeThumbnail(path.c_str(), width, height, thumb))
        return nullptr;
    auto picture = std::make_unique<vlPicture>(width, height);
    if (!picture->hasPixels()) return nullptr;
    // Both pictures have the same size and four bytes per pixel: 100 by 50 copies 20000 bytes. The
    // cast comes first so that the product is computed in size_t and not in int.
    std::memcpy(picture->pixels(), thumb.pixels(), static_cast<size_t>(width) * height * 4);
    return picture;
}

std::string selectImageFile(const char* prompt, bool offerImages, const std::string& currentPath,
                            std::unique_ptr<vlPicture>* thumbnail) {
    if (!offerImages) return std::string();
    std::string chosen;
    if (!chooseImageFile(prompt, currentPath, chosen)) return currentPath;
    if (thumbnail && *thumbnail) {
        const int w = (*thumbnail)->width(), h = (*thumbnail)->height();
        // The old thumbnail gives way only once the new one has loaded; an unreadable file leaves
        // it in place, though its path is still returned.
        if (auto loaded = loadPictureFile(chosen, w, h)) *thumbnail = std::move(loaded);
    }
    return chosen;
}

bool chooseImageFile(const char* prompt, const std::string& currentPath, std::string& chosen) {
    std::string line = prompt ? prompt : "";
    if (!currentPath.empty()) line += vlFileChoice(currentPath).fileName();
    // Image files and movies (the movie layer is always there).
    const int types[] = {1, 3};
    vlFileChoice chooser;
    if (!chooser.chooseOpenFile(2, types, line.c_str(), "Select An Image")) return false;
    chosen = chooser.copySlashPath();
    return true;
}

vlPictureChooser::vlPictureChooser(const vlRect& bounds, vlWindow* parent, int32_t commandId,
                                   bool offerImages, const char* prompt)
    : vlDragCtl(bounds, parent, nullptr, commandId, kDragKind),
      offerImages_(offerImages),
      prompt_(prompt ? prompt : "") {
    create();
    placeholder_ = std::make_unique<vlPicture>(bounds.width() >= 35 ? 28100 : 28103);
    // Starting with a copy of the placeholder keeps picture_ non-null, so the chooser can be
    // selected and dragged before an image is loaded.
    picture_ = std::make_unique<vlPicture>(*placeholder_, -1, -1);
}

vlPictureChooser::~vlPictureChooser() = default;

void vlPictureChooser::setSelected(bool on) {
    if (on && !picture_) return;
    selected_ = on;
    refresh();
}

void vlPictureChooser::dropPath() {
    path_.clear();
    hasPath_ = false;
}

// The path is dropped before the argument is read, so `path` must not point at this chooser's own
// path_. A picture passed in wins over loading the file. A file that cannot be loaded leaves
// picture_ null but keeps the path, and draw falls back on the placeholder.
void vlPictureChooser::loadImage(const std::string* path, const vlPicture* picture) {
    dropPath();
    const bool emptyPath = path && path->empty();
    if (path && !emptyPath) {
        path_ = *path;
        hasPath_ = true;
    }
    if (emptyPath) {
        picture_.reset();
    } else if (picture) {
        picture_ = std::make_unique<vlPicture>(*picture, -1, -1);
    } else if (picture_ && !hasPath_) {
        // What is shown stays.
    } else if (!hasPath_) {
        picture_ = std::make_unique<vlPicture>(*placeholder_, -1, -1);
    } else if (path_[0] == '|') {
        vlRect r;
        clientRect(&r);
        picture_ = std::make_unique<vlPicture>(r.width() >= 35 ? 358 : 360);
    } else {
        vlRect r;
        clientRect(&r);
        picture_ = loadPictureFile(path_, r.width(), r.height());
    }
    refresh();
}

void vlPictureChooser::notifyChosen() {
    if (vlWindow* p = parent()) p->sendCommand(kChosenId, commandId(), kEventOther);
}

bool vlPictureChooser::onMouseUp(vlEvent& event) {
    const bool was = suppressClick();
    setSuppressClick(true);
    // The base class sees the release before the checks below, so it is told even when the chooser
    // is disabled or locked or the pointer has left it.
    vlDragCtl::onMouseUp(event);
    setSuppressClick(was);
    vlRect r;
    clientRect(&r);
    if (isDisabled() || !r.containsPoint(event.point) || locked_) return false;
    if (event.shift) {
        dropPath();
        notifyChosen();
        return false;
    }
    // Cancel answers the current path, which then goes through the same check and is set again;
    // the parent is notified in that case too. The answer is a copy, so dropping path_ does not
    // harm it.
    const std::string chosen = selectImageFile(prompt_.c_str(), offerImages_, path_, &picture_);
    dropPath();
    if (!chosen.empty()) {
        ImageMediaCache* cache = imageMediaCache();
        if (cache && cache->isLoadableImageFile(chosen.c_str())) {
            path_ = chosen;
            hasPath_ = true;
        } else {
            alertMessage(kUnreadableImageMessage, this);
        }
    }
    notifyChosen();
    return false;
}

bool vlPictureChooser::dragEnter(vlDragCtl* source, vlEvent&) {
    if (!source || source->dragType() != kDragKind) return false;
    refresh();
    return true;
}

bool vlPictureChooser::dragLeave(vlDragCtl*, vlEvent&) {
    refresh();
    return true;
}

bool vlPictureChooser::drop(vlDragCtl* source, vlEvent&) {
    auto* other = source && source->dragType() == kDragKind
                      ? dynamic_cast<vlPictureChooser*>(source)
                      : nullptr;
    if (!other || other == this) {
        refresh();
        return true;
    }
    // Dropping on itself was turned away above, which matters because loadImage clears its own
    // path before reading the one passed in.
    loadImage(other->path(), other->picture());
    other->refresh();
    notifyChosen();
    return true;
}

bool vlPictureChooser::draw(vlEvent&) {
    vlPaintDevice d(this);
    vlRect r;
    clientRect(&r);
    vlRect inner = r;
    inner.inset(1, 1);
    if (isDisabled()) {
        d.fillRect(inner, vlBrush(vlColor(8)));
    } else if (const vlPicture* shown = picture_ ? picture_.get() : placeholder_.get();
               shown && shown->hasPixels()) {
        d.drawPicture(*shown, 0, 0);
        if (selected_) {
            d.frameRect(inner, vlBrush(vlColor(25)));
            // The second frame lies one pixel further in, making the selection border two pixels
            // thick inside the outer frame.
            vlRect second = inner;
            second.inset(1, 1);
            d.frameRect(second, vlBrush(vlColor(25)));
        }
    } else {
        d.fillRect(inner, vlBrush(vlColor(29)));
    }
    d.frameRect(r, vlBrush(vlColor(6)));
    return true;
}
