#pragma once

#include <memory>

#include "core/vl_rect.h"

class vlControl;
class vlWindow;

// The channel rows as the control gallery shows them: each kind with a typical header and, but
// for the slider-and-menu kind, one layer, opened to the rectangle's height.
enum class GalleryChannelKind { color, specular, bump, sliderMenu, transparency, reflectivity };
std::unique_ptr<vlControl> makeGalleryChannelRow(GalleryChannelKind kind, vlWindow* parent,
                                                 const vlRect& bounds);
