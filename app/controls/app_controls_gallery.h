#pragma once

#include <string>
#include <vector>

#include "app/controls/vl_control_gallery.h"
#include "platform/draw/canvas.h"

// The application's own controls as a user meets them, in one picture: the tool shelves of the
// three panels in each of their modes and tools, a bin of material swatches with their balls
// rendered, each kind of Material Editor channel row and the text editor on a sample text.
struct AppGallerySection {
    const char* title;
    // Each drawn in its normal look, one under the other, with a caption of its own.
    std::vector<vlGalleryEntry> entries;
    std::vector<std::string> captions;
    // Entries side by side in this many columns.
    int columns = 1;
};

const std::vector<AppGallerySection>& appControlsGallerySections();

// The whole picture; false when some control could not be drawn.
bool drawAppControlsGallery(plat::Surface* out);
