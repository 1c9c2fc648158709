/*
 * Makes a button's picture once, on first request, but runs any window factory on every makeWindow
 * call.
 */
#include "toolkit/vl_param.h"

const vlPicture* vlPictureButtonParam::image() {
    if (!image_) image_ = std::make_unique<vlPicture>(static_cast<int>(resourceId));
    return image_.get();
}

vlWindow* vlWindowParam::makeWindow(vlWindow* owner, int32_t a, int32_t b) {
    if (factory) window_ = factory(owner, a, b);
    return window_;
}
