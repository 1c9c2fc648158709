#pragma once

#include <memory>

class RasterImage;

// The cache's built-in pictures, drawn in code: float images, row 0 at the top as drawn.
// The picture shown for media that cannot be opened (200 x 200).
std::unique_ptr<RasterImage> missingMediaPicture();
// The placeholder of an IMAGE layer (256 x 256).
std::unique_ptr<RasterImage> imagePlaceholderPicture();
// The placeholder of a layer map, also its proxy picture (256 x 256).
std::unique_ptr<RasterImage> layerMapPlaceholderPicture();
// The picture the material preview shows on an image-mapped material (128 x 128): hues from left
// to right, fading to white towards the top, on a faint checkerboard.
std::unique_ptr<RasterImage> previewPicture();
