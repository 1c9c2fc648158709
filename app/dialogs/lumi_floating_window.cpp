#include "app/dialogs/lumi_floating_window.h"

#include "platform/window/native_window.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_picture.h"

namespace {

// The notice's text, centred on a pale yellow card with a dark edge, for the whole window.
vlPicture* noticePicture(int width, int height, const char* text) {
    auto* picture = new vlPicture(width, height);
    if (!picture->hasPixels()) return picture;
    picture->fill(vlFloatColor{1.0f, 1.0f, 0.88f, 1.0f});
    vlDevice device(picture);
    const vlRect all(0, 0, width, height);
    device.frameRect(all, vlBrush(vlColor(0x4040, 0x4040, 0x4040, vlColor::kModelRGB)));
    device.setTextFont(plat::FontChoice{"Sans", 12, false, false});
    device.setTextBrush(plat::Rgb{0, 0, 0});
    // The anti-aliased text path centres horizontally only: the text box is placed mid-height.
    const int textHeight = 16;
    const int top = (height - textHeight) / 2;
    device.drawTextInRect(text, vlRect(2, top, width - 2, top + textHeight), 1, false);
    return picture;
}

}  // namespace

LumiFloatingWindow::LumiFloatingWindow(const vlRect& rect, const char* name, int32_t bitmapId)
    : vlWindow(rect, nullptr, name, false, true, false, false, false, false, false) {
    // Always on top, without caption or border, and never taking the focus from the program.
    setTooltipKind(true);
    create();
    setBackgroundPictureId(bitmapId);
    const int width = rect.width() + 6;
    const int height = rect.height() + 6;
    if (!backgroundPicture() || !backgroundPicture()->hasPixels())
        setBackgroundPicture(noticePicture(width, height, name));
    makePopup();
    setSize(width, height);
    takeFocus(nullptr);
    show();
    requestRedraw();
}

LumiFloatingWindow::~LumiFloatingWindow() = default;

void LumiFloatingWindow::showNow() {
    redrawTree(true);
    plat::flushWindow(handle());
}

bool LumiFloatingWindow::draw(vlEvent&) {
    vlPaintDevice device(this);
    drawBackground(device);
    return false;
}
