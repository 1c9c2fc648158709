#pragma once

#include <cstdint>

#include "platform/draw/canvas.h"
#include "toolkit/controls/vl_picture_button.h"

// The timeline's transport and switch buttons: a grey key with a black symbol, raised, or darker
// and sunk while pressed or latched on. The key is drawn from the button's picture number (the
// play button shows the stop square while it plays), so the pictures need no bitmap files.
class TransportButton : public vlPictureButton {
  public:
    TransportButton(const vlRect& bounds, vlWindow* parent, int32_t commandId)
        : vlPictureButton(bounds, parent, commandId, 0, 0, 0, 0, 0) {}
    std::string className() const override { return "TransportButton"; }
    void drawButton(vlDevice& device) override;
};

// Draws the key of a picture number (1029 .. 1200 and the zoom keys 1070, 1071 and 1505 as the
// timeline uses them) into the canvas at the rectangle; sunk for the pressed look. An unknown
// number draws the bare key.
void drawTransportKey(plat::Canvas& canvas, int left, int top, int width, int height,
                      int32_t picture, bool sunk);
