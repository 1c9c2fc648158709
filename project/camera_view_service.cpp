/*
 * Holds the single camera manager pointer the program shares: null until set, and replaced without
 * deleting the old one.
 */
#include "project/camera_view_service.h"

namespace camera_view_service_detail {

CameraViewService*& registered() {
    static CameraViewService* service = nullptr;
    return service;
}

}  // namespace camera_view_service_detail

CameraViewService* cameraViewService() {
    return camera_view_service_detail::registered();
}

void setCameraViewService(CameraViewService* service) {
    camera_view_service_detail::registered() = service;
}
