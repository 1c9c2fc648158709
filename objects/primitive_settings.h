#pragma once

#include <cstdint>
#include <memory>

#include "scene/settings.h"

// Primitive types as the object stores them (int32 in files and requests). 0 is
// custom geometry; DISK and the two nulls make no mesh.
enum PrimitiveType : int32_t {
    kPrimitiveCustom = 0,
    kPrimitiveSphere = 1,
    kPrimitivePlane = 2,
    kPrimitiveFloor = 3,
    kPrimitiveCube = 4,
    kPrimitiveSlab = 5,
    kPrimitiveCylinder = 6,
    kPrimitiveCone = 7,
    kPrimitiveTorus = 8,
    kPrimitivePyramid3 = 9,
    kPrimitivePyramid4 = 10,
    kPrimitiveDisk = 11,
    kPrimitiveNull = 12,
    kPrimitiveGroupNull = 13,
};

// The request of a primitive mesh port: everything the mesh builder reads. The
// owner fills it after every change of a field it carries; the port rebuilds
// its mesh when a new request differs.
class PrimitiveSettings : public Settings {
  public:
    PrimitiveSettings() = default;
    PrimitiveSettings(const PrimitiveSettings&) = default;
    PrimitiveSettings& operator=(const PrimitiveSettings&) = default;

    // True when either request forces a rebuild, else when any other field
    // differs (doubles compared exactly, so a NaN value always differs).
    bool differs(const Settings& other) const override;
    std::unique_ptr<Settings> clone() const override;

    int32_t primitiveType = kPrimitiveSphere;
    double primVal1 = 0.0;  // meaning per type: see buildPrimitiveMesh
    double primVal2 = 0.0;
    double primVal3 = 0.0;
    int32_t resolution = 1;  // at least 1 as the owner fills it
    int32_t subdivisionsX = 0;
    int32_t subdivisionsY = 0;
    bool flipV = false;
    int32_t meshType = 0;
    bool faceOn1 = true;
    bool faceOn2 = true;
    bool faceOn3 = true;
    bool faceOn4 = true;
    bool faceOn5 = true;
    bool faceOn6 = true;
    double shadingAngle = -1.0;  // degrees; negative keeps the built normals
    bool forceRebuild = false;
};
