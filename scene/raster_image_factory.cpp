/*
 * Keeps one image factory pointer for the process, read and set through the same reference; the
 * factory is not owned here.
 */
#include "scene/raster_image_factory.h"

namespace raster_image_factory_detail {

RasterImageFactory*& registered() {
    static RasterImageFactory* factory = nullptr;
    return factory;
}

}  // namespace raster_image_factory_detail

RasterImageFactory* rasterImageFactory() {
    return raster_image_factory_detail::registered();
}

void setRasterImageFactory(RasterImageFactory* factory) {
    raster_image_factory_detail::registered() = factory;
}
