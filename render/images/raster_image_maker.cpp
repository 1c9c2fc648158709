/*
 * Hands RasterImage objects through a factory interface as raw pointers that the caller owns until
 * deleteImage. Pixels go in through the setter that matches the image's format, and a null image
 * or the wrong format gives -1.
 */
#include "render/images/raster_image_maker.h"

#include <new>

#include "render/images/raster_image.h"

RasterImage* RasterImageMaker::createImage(int width, int height) {
    if (width < 0 || height < 0) return nullptr;
    // The constructor raises std::bad_alloc when the store cannot be had; callers get null
    // instead.
    try {
        return new RasterImage(width, height, RasterImage::kFloat);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void RasterImageMaker::deleteImage(RasterImage* image) {
    delete image;
}

int RasterImageMaker::pixelFormat(RasterImage* image) {
    return image != nullptr ? image->format() : -1;
}

// Each setter writes only into a store of its own format.
int RasterImageMaker::setPixelFloat(RasterImage* image, int x, int y, const float rgba[4]) {
    if (image == nullptr || image->format() != RasterImage::kFloat) return -1;
    return image->setPixel(x, y, rgba);
}

int RasterImageMaker::setPixel8(RasterImage* image, int x, int y, const float rgba[4]) {
    if (image == nullptr || image->format() != RasterImage::kByte) return -1;
    return image->setPixel(x, y, rgba);
}
