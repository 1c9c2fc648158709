#pragma once

#include <cstdint>

#include "core/dyn_array.h"
#include "core/name_handle.h"

// The view record a frame or a viewport is drawn for. Holds what picking in a view reads; the
// renderers extend it.
struct RenderView {
    double outputWidth = 0.0;  // pixels
    double outputHeight = 0.0;
    double pixelAspect = 1.0;
    // Set for views that show objects without their world transform; also turns off the aspect
    // fit of a pick.
    uint8_t flatView = 0;
    // Set when the view shows the Preview2D geometry.
    uint8_t use2DGeometry = 0;
    // Set when the view shows only the listed objects instead of the whole scene.
    uint8_t useObjectList = 0;
    DynArray<NameHandle> objectList;
};
