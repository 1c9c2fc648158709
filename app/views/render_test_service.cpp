/*
 * Holds the one registered service as a bare, unowned pointer, null until set.
 */
#include "app/views/render_test_service.h"

namespace {

RenderTestService* gRenderTestService = nullptr;

}  // namespace

RenderTestService* renderTestService() {
    return gRenderTestService;
}

void setRenderTestService(RenderTestService* service) {
    gRenderTestService = service;
}
