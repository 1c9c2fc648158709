/*
 * Keeps the registered swatch service in a function's static pointer, so it starts as null and is
 * ready whenever start-up code registers.
 */
#include "project/swatch_library_service.h"

namespace swatch_library_service_detail {

SwatchLibraryService*& registered() {
    static SwatchLibraryService* service = nullptr;
    return service;
}

}  // namespace swatch_library_service_detail

SwatchLibraryService* swatchLibraryService() {
    return swatch_library_service_detail::registered();
}

void setSwatchLibraryService(SwatchLibraryService* service) {
    swatch_library_service_detail::registered() = service;
}
