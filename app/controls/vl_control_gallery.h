#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/vl_rect.h"
#include "platform/draw/canvas.h"

class vlControl;
class vlWindow;

// Every control of the toolkit drawn in its four looks: the controls gallery and the golden
// pictures the tests compare against are both drawn from this one table.
enum class vlControlLook { kNormal = 0, kHot = 1, kPressed = 2, kDisabled = 3 };
inline constexpr int kControlLookCount = 4;
const char* controlLookName(vlControlLook look);

struct vlGalleryEntry {
    // Names the golden pictures: <name>-<look>.png.
    const char* name;
    int width;
    int height;
    // Builds the control at the rectangle in the parent, set up to show something typical.
    std::function<std::unique_ptr<vlControl>(vlWindow* parent, const vlRect& bounds)> make;
    // Where the pointer goes for the hot and pressed looks, in the control; the centre when
    // negative (a part of the control with a pressed face of its own, such as an arrow).
    int pointerX = -1;
    int pointerY = -1;
};

// The table, in the order the gallery shows it.
const std::vector<vlGalleryEntry>& controlGalleryEntries();

// The control of an entry drawn in a look, with a 4-pixel margin of window grey around it.
bool drawControlLook(const vlGalleryEntry& entry, vlControlLook look, plat::Surface* out);

// The whole gallery: a row per control, its name and its four looks.
bool drawControlGallery(plat::Surface* out);

// Two pictures agree when they have the same size and at most `maxOffPixels` of their pixels
// differ by more than `channelTolerance` in some channel (font rendering moves a few edge
// pixels between machines). The count of pixels off through offPixels.
bool picturesAgree(const plat::Surface& a, const plat::Surface& b, int channelTolerance,
                   double maxOffShare, int* offPixels);
