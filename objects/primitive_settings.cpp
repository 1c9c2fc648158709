/*
 * Compares two primitive mesh requests field by field and copies a request to the heap, so both
 * can be done through the Settings base.
 */
#include "objects/primitive_settings.h"

bool PrimitiveSettings::differs(const Settings& other) const {
    // The cast is unchecked: other must really be a PrimitiveSettings, or the reads below are
    // undefined.
    const auto& o = static_cast<const PrimitiveSettings&>(other);
    if (forceRebuild || o.forceRebuild) return true;
    return primitiveType != o.primitiveType || primVal1 != o.primVal1 || primVal2 != o.primVal2 ||
           primVal3 != o.primVal3 || resolution != o.resolution ||
           subdivisionsX != o.subdivisionsX || subdivisionsY != o.subdivisionsY ||
           flipV != o.flipV || meshType != o.meshType || faceOn1 != o.faceOn1 ||
           faceOn2 != o.faceOn2 || faceOn3 != o.faceOn3 || faceOn4 != o.faceOn4 ||
           faceOn5 != o.faceOn5 || faceOn6 != o.faceOn6 || shadingAngle != o.shadingAngle;
}

std::unique_ptr<Settings> PrimitiveSettings::clone() const {
    return std::make_unique<PrimitiveSettings>(*this);
}
