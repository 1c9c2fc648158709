/*
 * Forwards each creation call to the static ObjectP function of the same name. Only the null
 * object needs translating.
 */
#include "objects/object_p_factory.h"

#include "objects/object_p.h"

Object* ObjectPFactory::createNullObject(Scene* scene, const char* name, bool textBlockNull) {
    // The flag becomes the integer kind: true gives 1, false 0.
    return ObjectP::createNullObject(scene, name, textBlockNull ? 1 : 0);
}

Object* ObjectPFactory::createPlane(Scene* scene, const char* name, double width, double height,
                                    int meshType) {
    return ObjectP::createPlane(scene, name, width, height, meshType);
}

Object* ObjectPFactory::createSphere(Scene* scene, const char* name, double radius) {
    return ObjectP::createSphere(scene, name, radius);
}
