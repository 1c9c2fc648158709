#pragma once

#include "core/box3.h"
#include "core/dyn_array.h"
#include "core/vector3.h"

class ObjectRayStructure;
class Object;
class PackedObjDB;
class Settings;

// The object operations that need the mesh store: the ray tracer's per-object data, picking along
// a segment, volume tests and the texture projection of a fresh mesh. Object's own members of
// those names forward here; the extruded-object library implements it and the start-up unit
// registers it.
class ObjectGeometryServices {
  public:
    virtual ~ObjectGeometryServices() = default;

    // Brings the ray matrices, the Render geometry's world copy and the element boxes up to date,
    // then replaces the object's ray structure (none without Render geometry or without a builder).
    virtual ObjectRayStructure* buildRayStructure(Object& object, const Settings* settings) = 0;
    virtual void buildElementBoxes(Object& object) = 0;
    virtual void dropRayStructure(Object& object) = 0;
    virtual bool hitAlongRay(Object& object, const Vector3 segment[2], int& elementOut,
                             double& tInOut, Vector3* hitPointOut, Vector3* texCoordOut,
                             Vector3* normalOut, bool segmentIsLocal, bool usePreview2D) = 0;
    virtual bool touchesVolume(Object& object, const Vector3 corners[8], bool cornersAreLocal) = 0;
    virtual void projectTextureCoordinates(Object& object, PackedObjDB& mesh) = 0;

  protected:
    ObjectGeometryServices() = default;
    ObjectGeometryServices(const ObjectGeometryServices&) = default;
    ObjectGeometryServices& operator=(const ObjectGeometryServices&) = default;

    // The ray data the object keeps and only its geometry service changes.
    static ObjectRayStructure*& rayStructureOf(Object& object);
    static DynArray<Box3>& elementBoxesOf(Object& object);
};

// The registered service, or none; every object operation above needs it, so the start-up unit
// requires it. Main thread.
ObjectGeometryServices* objectGeometryServices();
void setObjectGeometryServices(ObjectGeometryServices* services);
