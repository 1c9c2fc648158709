/*
 * Keeps one factory pointer for the process in a function-local static; setting another replaces
 * it without deleting the earlier one.
 */
#include "scene/primitive_factory.h"

namespace primitive_factory_detail {

PrimitiveFactory*& registered() {
    static PrimitiveFactory* factory = nullptr;
    return factory;
}

}  // namespace primitive_factory_detail

PrimitiveFactory* primitiveFactory() {
    return primitive_factory_detail::registered();
}

void setPrimitiveFactory(PrimitiveFactory* factory) {
    primitive_factory_detail::registered() = factory;
}
