#pragma once

#include "scene/raster_image_factory.h"

// The scene's raster images as this library's RasterImage, written straight into the store.
class RasterImageMaker final : public RasterImageFactory {
  public:
    RasterImage* createImage(int width, int height) override;
    void deleteImage(RasterImage* image) override;
    int pixelFormat(RasterImage* image) override;
    int setPixelFloat(RasterImage* image, int x, int y, const float rgba[4]) override;
    int setPixel8(RasterImage* image, int x, int y, const float rgba[4]) override;
};
