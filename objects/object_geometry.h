#pragma once

#include "scene/object_geometry_services.h"

// The object operations that need the mesh store, over the objects' own ports.
class ObjectGeometry : public ObjectGeometryServices {
  public:
    ObjectRayStructure* buildRayStructure(Object& object, const Settings* settings) override;
    void buildElementBoxes(Object& object) override;
    void dropRayStructure(Object& object) override;
    bool hitAlongRay(Object& object, const Vector3 segment[2], int& elementOut, double& tInOut,
                     Vector3* hitPointOut, Vector3* texCoordOut, Vector3* normalOut,
                     bool segmentIsLocal, bool usePreview2D) override;
    bool touchesVolume(Object& object, const Vector3 corners[8], bool cornersAreLocal) override;
    // Defined with the mapping code.
    void projectTextureCoordinates(Object& object, PackedObjDB& mesh) override;
};

// Registers the one ObjectGeometry as the object geometry services.
void registerObjectGeometry();
