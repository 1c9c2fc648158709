/*
 * Declares a stateless implementation of PrimitiveFactory, so that callers holding the interface
 * get ObjectP objects back as plain Object pointers.
 */
#pragma once

#include "scene/primitive_factory.h"

// The scene's primitives as ObjectP builds them.
class ObjectPFactory : public PrimitiveFactory {
  public:
    Object* createNullObject(Scene* scene, const char* name, bool textBlockNull) override;
    Object* createPlane(Scene* scene, const char* name, double width, double height,
                        int meshType) override;
    Object* createSphere(Scene* scene, const char* name, double radius) override;
};
