/*
 * Keeps pens, brushes and fonts as handles that go into a device's slots and come out again. A
 * constructor builds the handle and registers it as live; select puts it in the slot of its kind
 * and remembers what was there; deselect, also run on destruction, puts that back if the handle is
 * still in place. Fonts and brushes also set the device's text font or text colour. Regions stand
 * apart and hold a copy of their points.
 */
#include "toolkit/vl_draw_object.h"

#include <unordered_set>

#include "toolkit/vl_device.h"

// Channels are taken as 16 bits wide and the high byte is kept: 0x80FF becomes 0x80.
plat::Rgb rgbOf(const vlColor& color) {
    return {static_cast<uint8_t>(color.rgbRed() >> 8), static_cast<uint8_t>(color.rgbGreen() >> 8),
            static_cast<uint8_t>(color.rgbBlue() >> 8)};
}

namespace {

// Objects alive now: one deleted out of order is never put back into a device.
std::unordered_set<const vlGdiObject*>& liveObjects() {
    static std::unordered_set<const vlGdiObject*> set;
    return set;
}

}  // namespace

// Looks up the address without reading through it, so a pointer to a deleted object may be asked
// about.
bool vlDrawingItem::isLiveObject(const vlGdiObject* object) {
    return liveObjects().count(object) != 0;
}

void vlDrawingItem::makeHandle() {
    // The old address must leave the set before the assignment below frees it.
    if (handle_) liveObjects().erase(handle_.get());
    handle_ = std::make_unique<vlGdiObject>();
    liveObjects().insert(handle_.get());
}

vlDrawingItem::~vlDrawingItem() {
    deselect();
    if (handle_) liveObjects().erase(handle_.get());
}

void vlDrawingItem::select(vlDevice* device) {
    if (!handle_ || !device) return;
    // Selecting into a second device first gives the first one its object back.
    if (device_ && device_ != device) deselect();
    const vlGdiObject* previous = device->selectObject(handle_.get());
    // Selecting the same item twice answers its own handle; keeping the older value lets deselect
    // still restore the real predecessor.
    if (previous != handle_.get()) previousObject_ = previous;
    device_ = device;
}

void vlDrawingItem::deselect() {
    // The device may have gone first, so device_ is not followed until it is known to be live.
    if (device_ && vlDevice::isLive(device_)) {
        const vlGdiObject* current = nullptr;
        switch (handle_ ? handle_->kind : vlGdiObject::kPen) {
            case vlGdiObject::kPen:
                current = device_->selectedPen();
                break;
            case vlGdiObject::kBrush:
                current = device_->selectedBrush();
                break;
            case vlGdiObject::kFont:
                current = device_->selectedFont();
                break;
        }
        // Only an object still in its slot is replaced; one selected over it stays.
        if (current == handle_.get() && previousObject_)
            device_->restoreObject(handle_->kind, previousObject_);
    }
    previousObject_ = nullptr;
    device_ = nullptr;
}

// Puts nothing back in the device, unlike deselect; with no handle left, later calls of select do
// nothing.
void vlDrawingItem::forget() {
    if (handle_) liveObjects().erase(handle_.get());
    handle_.reset();
    previousObject_ = nullptr;
    device_ = nullptr;
}

vlPen::vlPen(int width, const vlColor* color) {
    makeHandle();
    handle_->kind = vlGdiObject::kPen;
    handle_->width = width < 1 ? 1 : width;
    if (color) handle_->color = rgbOf(*color);
}

vlFont::vlFont(int style) {
    // Styles 0 and 1 are 11 high, 2 and 3 are 14, and odd ones are bold; anything else counts as
    // 0.
    if (style < 0 || style > 3) style = 0;
    const int height = style < 2 ? 11 : 14;
    const bool bold = (style & 1) != 0;
    make("Arial", height, bold, false);
    faceName_ = "Arial";
}

vlFont::vlFont(const char* face, int height, bool bold, bool italic) {
    make(face, height, bold, italic);
}

vlFont::vlFont(int, int, int height, const char* face) {
    make(face, height, false, false);
}

void vlFont::make(const char* face, int height, bool bold, bool italic) {
    height_ = height;
    bold_ = bold;
    makeHandle();
    handle_->kind = vlGdiObject::kFont;
    handle_->font.family = face ? face : "";
    // A negative height asks for a character height; the face's em is that many pixels.
    handle_->font.pixelHeight = height < 0 ? -height : (height == 0 ? 13 : height);
    handle_->font.bold = bold;
    handle_->font.italic = italic;
}

void vlFont::select(vlDevice* device) {
    vlDrawingItem::select(device);
    if (!device || !handle_) return;
    // The style constructor is the one that sets faceName_; without it the text font is cleared
    // and text takes the selected font.
    if (faceName_.empty()) {
        device->setTextFont(std::nullopt);
        return;
    }
    plat::FontChoice choice;
    choice.family = faceName_;
    choice.pixelHeight = height_;
    choice.bold = bold_;
    device->setTextFont(choice);
}

vlBrush::vlBrush(const vlColor& color)
    : red_(color.rgbRed() >> 8), green_(color.rgbGreen() >> 8), blue_(color.rgbBlue() >> 8) {
    makeHandle();
    handle_->kind = vlGdiObject::kBrush;
    handle_->color = rgb();
}

// Expects 16-bit channels: 65535 gives 255, while 255 gives 0.
vlBrush::vlBrush(int32_t red, int32_t green, int32_t blue)
    : red_((red >> 8) & 0xFF), green_((green >> 8) & 0xFF), blue_((blue >> 8) & 0xFF) {
    makeHandle();
    handle_->kind = vlGdiObject::kBrush;
    handle_->color = rgb();
}

void vlBrush::select(vlDevice* device) {
    vlDrawingItem::select(device);
    if (device && handle_) device->setTextBrush(rgb());
}

vlRegion::vlRegion(const vlPoint* points, int count) {
    if (!points || count < 1) return;
    count_ = count;
    // Point i lies at 2i and 2i + 1; the caller's array is not needed afterwards.
    points_ = std::make_unique<int[]>(static_cast<size_t>(count) * 2);
    for (int i = 0; i < count; ++i) {
        points_[2 * i] = points[i].x();
        points_[2 * i + 1] = points[i].y();
    }
}
