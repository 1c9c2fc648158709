#pragma once

class RasterImage;

// Makes and fills the raster images the scene's built-in pictures are drawn into; the renderer's
// image library builds raster images and the start-up unit registers it.
class RasterImageFactory {
  public:
    virtual ~RasterImageFactory() = default;

    // A float RGBA image of the size, or none.
    virtual RasterImage* createImage(int width, int height) = 0;
    virtual void deleteImage(RasterImage* image) = 0;
    // The pixel store's format field: 0 float RGBA, 1 8-bit RGBA, others other layouts.
    virtual int pixelFormat(RasterImage* image) = 0;
    // Stores four floats in 0-1 into a float or an 8-bit store: 0, or -1 outside the image.
    virtual int setPixelFloat(RasterImage* image, int x, int y, const float rgba[4]) = 0;
    virtual int setPixel8(RasterImage* image, int x, int y, const float rgba[4]) = 0;

  protected:
    RasterImageFactory() = default;
    RasterImageFactory(const RasterImageFactory&) = default;
    RasterImageFactory& operator=(const RasterImageFactory&) = default;
};

// The registered factory, or none (the built-in pictures are then not made). Main thread.
RasterImageFactory* rasterImageFactory();
void setRasterImageFactory(RasterImageFactory* factory);
