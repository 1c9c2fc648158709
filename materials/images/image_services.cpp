#include "materials/images/image_services.h"

#include <atomic>

namespace image_services_detail {

// Set on the main thread between frames, read by render threads.
std::atomic<double> gSceneTime{0.0};

}  // namespace image_services_detail

ImageServices& imageServices() {
    static ImageServices services;
    return services;
}

double sceneTimeSeconds() {
    return image_services_detail::gSceneTime.load(std::memory_order_relaxed);
}

void setSceneTimeSeconds(double seconds) {
    image_services_detail::gSceneTime.store(seconds, std::memory_order_relaxed);
}
