#pragma once

#include <functional>
#include <string>

#include "core/dyn_array.h"
#include "core/matrix4.h"
#include "core/vector3.h"

class MaterialX;
class Object;
class PackedObjDB;
struct Material3DS;

// One mesh an export writes: an object's mesh at the export quality, once per object or, for an
// extruded object whose face is a frame-switched profile, once per profile frame. Writers take
// passes rather than objects so that they also run on meshes outside any scene.
struct ExportPass {
    Object* object = nullptr;  // null outside a scene
    const PackedObjDB* mesh = nullptr;
    std::string name;   // the object's name
    int frame = -1;     // the profile frame counted from 0 in a frame pass; -1 otherwise
    int passCount = 1;  // passes of this object
    bool bake = false;  // positions and normals go through the world matrices
    Matrix4 world = Matrix4::identity();
    Matrix4 normalMatrix = Matrix4::identity();  // inverse transpose, translation removed
    Vector3 pivot{};                             // the object's pivot in world space

    // Sets bake and both matrices from a world matrix.
    void setWorld(const Matrix4& matrix);
    // The vertex's position and normal as written: baked or as stored. A baked normal is made
    // unit length when it has a length.
    Vector3 position(int i) const;
    Vector3 normal(int i) const;
};

// Faces (polygon elements) per part: parts 0 to 5 at 0-5, elements without a part (any other
// part number below 0) at 6. Parts 6 and above are counted nowhere: they are never written.
struct PartFaceCounts {
    int faces[7] = {};
    bool anyPart() const;
};
PartFaceCounts countFacesByPart(const PackedObjDB& mesh);
// The part an element's material names: 0-5, -1 for none, 6 for parts never written.
int elementPart(const PackedObjDB& mesh, int element);

// Runs visit over the passes of the listed objects in order: the object's mesh at the quality
// (one with no elements, or none, is left out), with its world matrices when bake is set. The
// profile frame of frame-switched profiles is stepped through for such objects and set back
// after each of them. visit returns false to stop.
void forEachExportPass(const DynArray<Object*>& list, int quality, bool bake,
                       const std::function<bool(const ExportPass&)>& visit);

// The first material of each part 0-5 of the object ("" for none or no object).
void partMaterialNames(Object* object, std::string names[6]);
// The object's scene material of each of those names: null where a part names none, or names no
// material of the program's own kind.
void partMaterials(Object* object, const std::string names[6], MaterialX* materials[6]);
// A material's colour, shininess and transparency as the 3DS and FACT files keep them, under the
// material's name.
Material3DS material3DSRecord(MaterialX& material);
