/*
 * Keeps two process-wide values behind free functions: the registered image cache, held as a plain
 * pointer that is never deleted here, and the current scene time.
 */
#include "materials/images/image_services.h"

#include <atomic>

namespace image_services_detail {

// Set on the main thread between frames, read by render threads.
std::atomic<double> gSceneTime{0.0};

// The pointer starts as null, so imageMediaCache() gives none until one is registered.
ImageMediaCache*& registeredCache() {
    static ImageMediaCache* cache = nullptr;
    return cache;
}

}  // namespace image_services_detail

ImageMediaCache* imageMediaCache() {
    return image_services_detail::registeredCache();
}

void setImageMediaCache(ImageMediaCache* cache) {
    image_services_detail::registeredCache() = cache;
}

double sceneTimeSeconds() {
    return image_services_detail::gSceneTime.load(std::memory_order_relaxed);
}

void setSceneTimeSeconds(double seconds) {
    image_services_detail::gSceneTime.store(seconds, std::memory_order_relaxed);
}
