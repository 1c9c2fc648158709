/*
 * Wires an object's mesh ports into chains, gives the ports their requests, and answers shading
 * and scaling calls from the meshes they put out. rewirePorts() chooses the source by primitive
 * type: generated preview and render meshes, or one custom mesh that serves both qualities.
 * pushPortSettings() describes the wanted meshes, and the compute() methods build or remap them.
 * The force-rebuild change bit links the two: requests copy it, and a finished compute clears it.
 * prepareShading() has to run before shadeHit(), which reads the record left in shadingRecord_.
 */
#include "objects/object_p.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "objects/hit_corners.h"

namespace object_p_ports_detail {

// Ports whose GeometryInput depends on the primitive type. An entry that matches no port input is
// skipped silently by connectInput(), so a misspelt name shows up only as a missing link.
constexpr const char* kPreviewInputs[6] = {"PreviewBounds",      "PreviewDisplayGeometry",
                                           "PreviewWorldVertex", "PreviewWorldNormal",
                                           "PreviewGradients",   "PreviewElementInterp"};
constexpr const char* kRenderInputs[6] = {"RenderBounds",      "RenderDisplayGeometry",
                                          "RenderWorldVertex", "RenderWorldNormal",
                                          "RenderGradients",   "RenderElementInterp"};

// Links by name handle and source port name, not by port pointer.
void connectInput(ObjectP& object, const char* portName, const char* inputName,
                  const char* sourceName) {
    if (PortInput* input = namedInput(object.findPort(portName), inputName))
        input->connect(object.nameHandle(), sourceName);
}

using hit_corners::fillBase;
using hit_corners::singlePrecision;
using hit_corners::toVector;

// The first two entries must be edge vectors of the triangle for the cross product to be its
// normal. A degenerate triangle has length 0 and returns the zero vector unscaled, which avoids
// dividing by zero.
Vector3 unitFaceNormal(const Vector3 base[3]) {
    const Vector3 n = Vector3::cross(base[0], base[1]);
    const double length = n.length();
    return length > 0.0 ? n * (1.0 / length) : n;
}

// Fractions are cut off, not rounded: 0.4 gives 1 and, with a maximum of at least 4, 4.9 gives 4.
int resolutionOf(double smoothness) {
    // NaN and huge values would make the cast undefined; the mesh builder clamps
    // the same way.
    if (!(smoothness >= 1.0)) return 1;
    if (smoothness >= static_cast<double>(kMaxPrimitiveResolution)) return kMaxPrimitiveResolution;
    return static_cast<int>(smoothness);
}

}  // namespace object_p_ports_detail

// --- requests ---

bool ObjectP::CustomGeometrySettings::differs(const Settings& other) const {
    // The cast is unchecked, so the caller must pass settings of this same type.
    const auto& o = static_cast<const CustomGeometrySettings&>(other);
    // A forced request on either side differs even from one with an equal angle.
    if (forceRebuild || o.forceRebuild) return true;
    return shadingAngle != o.shadingAngle;
}

// The copy keeps forceRebuild, so a clone of a forced request still counts as different.
std::unique_ptr<Settings> ObjectP::CustomGeometrySettings::clone() const {
    return std::make_unique<CustomGeometrySettings>(*this);
}

// --- ports ---

ObjectP::PrimitivePort::PrimitivePort(const char* name, ObjectP* owner)
    : OutputPort(name, owner), object_(owner) {}

// Builds the mesh for one quality. Every path returns true, so an empty mesh, not the return
// value, is the sign that nothing could be built.
bool ObjectP::PrimitivePort::compute(Settings* settings) {
    ++computeCount_;
    auto* request = static_cast<PrimitiveSettings*>(settings);
    if (request == nullptr) {
        mesh_.get().clear();
        mesh_.get().setFlags(PackedObjDB::kHasTexCoords | PackedObjDB::kHasNormals);
        return true;
    }
    // A request that cannot give a sound mesh leaves it empty; the port still
    // answers.
    buildPrimitiveMesh(*request, mesh_.get(), this);
    // Cleared only after the build, which marks the forced rebuild as done.
    object_->clearChangeBits(ObjectP::kChangeForceRebuild);
    // The request is edited in place; left set, it would go on asking for a rebuild that has
    // already happened.
    request->forceRebuild = false;
    return true;
}

bool ObjectP::PrimitivePort::imageSizeForPart(int part, int& width, int& height) const {
    return object_->imageSizeForPart(part, width, height, false);
}

// Generated meshes go through the same projection that CustomGeometryPort::compute() uses, so a
// change there affects both kinds.
void ObjectP::PrimitivePort::applyMaterialMapping(PackedObjDB& mesh) const {
    object_->projectTextureCoordinates(mesh);
}

ObjectP::CustomGeometryPort::CustomGeometryPort(const char* name, ObjectP* owner)
    : OutputPort(name, owner), object_(owner) {}

// Reworks the stored mesh in place instead of building one. The order matters: original
// coordinates come back first, then the material projection is applied, then normals are redone if
// asked for.
bool ObjectP::CustomGeometryPort::compute(Settings* settings) {
    ++computeCount_;
    const auto* request = static_cast<const CustomGeometrySettings*>(settings);
    mesh_.setFlags(PackedObjDB::kHasTexCoords | PackedObjDB::kHasNormals);
    // Undo an earlier mapping, but only when the coordinates still belong to this
    // mesh.
    const DynArray<float>& unmapped = object_->unmappedTexCoords_;
    // Two floats are kept per vertex, so a mesh of 100 vertices matches only a copy of 200 values.
    // Any other count means the copy was taken from different geometry, and it is ignored.
    if (!unmapped.isEmpty() && unmapped.count() == 2 * mesh_.vertexCount()) {
        for (int i = 0; i < mesh_.vertexCount(); ++i)
            mesh_.setTexCoord(i, unmapped[2 * i], unmapped[2 * i + 1]);
    }
    // Starts from the restored coordinates; without that step a second run would project
    // coordinates that were already projected.
    object_->projectTextureCoordinates(mesh_);
    // A missing request, a negative angle or NaN leaves the mesh's present normals alone.
    if (request != nullptr && request->shadingAngle >= 0.0)
        mesh_.computeNormals(request->shadingAngle, false);
    object_->clearChangeBits(ObjectP::kChangeForceRebuild);
    return true;
}

// Finds the material stack for one side of an element, from the draw stacks or the material sets
// as draw says. Returns null when there is no object or no list with entries.
PartMaterialStack* ObjectP::ElementInterpResult::materialStackForHit(int element, bool front,
                                                                     bool draw) const {
    if (object == nullptr) return nullptr;
    MaterialSet* list = draw ? &object->drawStackList(front) : &object->materialStackSet(front);
    // A back side without materials of its own borrows the front list.
    if (!front && list->isEmpty())
        list = draw ? &object->drawStackList(true) : &object->materialStackSet(true);
    if (list->isEmpty()) return nullptr;
    // The index is still looked up for the side that was hit, even if the list is the borrowed
    // front one.
    return list->at(object->elementMaterial(element, front, draw ? 1 : 0));
}

// --- wiring and requests ---

void ObjectP::rewirePorts() {
    using namespace object_p_ports_detail;
    // With no first primitive port there is nothing to wire; pushPortSettings() has the same
    // guard.
    if (primitivePorts_[0] == nullptr) return;
    connectInput(*this, "PreviewPrimitiveDyn", "GeometryInput", "PreviewPrimitive");
    connectInput(*this, "RenderPrimitiveDyn", "GeometryInput", "RenderPrimitive");
    connectInput(*this, "CustomGeometryDyn", "GeometryInput", "CustomGeometry");
    // The three links above are the same for every type. From here the type decides: a custom
    // object feeds its single mesh to both the preview and the render ports.
    const bool custom = primitiveType_ == kPrimitiveCustom;
    for (const char* port : kPreviewInputs)
        connectInput(*this, port, "GeometryInput",
                     custom ? "CustomGeometryDyn" : "PreviewPrimitiveDyn");
    for (const char* port : kRenderInputs)
        connectInput(*this, port, "GeometryInput",
                     custom ? "CustomGeometryDyn" : "RenderPrimitiveDyn");
    // The interpolation ports need three more inputs, each from their own quality: "Preview"
    // yields PreviewElementInterp, fed by PreviewWorldVertex, PreviewWorldNormal and
    // PreviewGradients.
    for (const char* q : {"Preview", "Render"}) {
        const std::string p(q);
        const std::string interp = p + "ElementInterp";
        // The joined name is a temporary, so its c_str() pointer is good only until this call
        // returns.
        connectInput(*this, interp.c_str(), "WorldVerticesInput", (p + "WorldVertex").c_str());
        connectInput(*this, interp.c_str(), "WorldNormalsInput", (p + "WorldNormal").c_str());
        connectInput(*this, interp.c_str(), "GradientsInput", (p + "Gradients").c_str());
    }
}

// Hands the current object state to the ports. The animated matrix and warps go to all three dyn
// ports, while only the source ports of the active type get a geometry request.
void ObjectP::pushPortSettings() {
    using namespace object_p_ports_detail;
    if (primitivePorts_[0] == nullptr) return;
    Object::ObjectDynSettings dyn;
    dyn.keepOwnMesh = false;
    dyn.matrix = animationMatrix();
    dyn.warps = warpInstances();
    dynPorts_[0]->setSettings(&dyn);
    dynPorts_[1]->setSettings(&dyn);
    // The same settings object is reused, so this flag has to change after the preview and render
    // ports were served and before the custom one is.
    dyn.keepOwnMesh = true;
    dynPorts_[2]->setSettings(&dyn);

    if (primitiveType_ == kPrimitiveCustom) {
        PackedObjDB& stored = customPort_->mesh();
        const auto* dynMesh = static_cast<const PackedObjDB*>(dynPorts_[2]->outputPointer());
        CustomGeometrySettings request;
        // An empty output mesh also forces a rebuild, since an unchanged shading angle alone would
        // not show as a difference.
        request.forceRebuild = hasChangeBits(kChangeForceRebuild) || dynMesh->vertexCount() == 0;
        // Saves the original coordinates once, before compute() projects over them. They are
        // appended as pairs, so vertex 3 is at 6 and 7, the layout compute() reads back. While the
        // copy has entries it is not refreshed here.
        if (unmappedTexCoords_.isEmpty() && stored.vertexCount() > 0) {
            for (int i = 0; i < stored.vertexCount(); ++i) {
                const Vector3 uv = stored.texCoord(i);
                unmappedTexCoords_.append(static_cast<float>(uv.x));
                unmappedTexCoords_.append(static_cast<float>(uv.y));
            }
        }
        // differs() looks only at the flag and the angle, so a changed material mapping would go
        // unnoticed unless the rebuild is forced.
        if (materialsNeedMapping() && !unmappedTexCoords_.isEmpty()) request.forceRebuild = true;
        request.shadingAngle = hardShadingAngle();
        customPort_->setSettings(&request);
        return;
    }

    PrimitiveSettings request;
    request.primitiveType = primitiveType_;
    request.primVal1 = primVal1_;
    request.primVal2 = primVal2_;
    request.primVal3 = primVal3_;
    request.resolution = resolution(kQualityPreview);
    request.subdivisionsX = subdivisionsX_;
    request.subdivisionsY = subdivisionsY_;
    request.flipV = flipV_;
    request.meshType = meshType_;
    request.faceOn1 = faceOn1_;
    request.faceOn2 = faceOn2_;
    request.faceOn3 = faceOn3_;
    request.faceOn4 = faceOn4_;
    request.faceOn5 = faceOn5_;
    request.faceOn6 = faceOn6_;
    request.shadingAngle = hardShadingAngle();
    request.forceRebuild = hasChangeBits(kChangeForceRebuild);
    primitivePorts_[0]->setSettings(&request);
    // Only the resolution changes between the two requests, which keeps preview and render the
    // same shape at different detail.
    request.resolution = resolution(kQualityRender);
    primitivePorts_[1]->setSettings(&request);
}

// Quality 0, after geometryQuality() has mapped it, uses the preview smoothness; every other
// result uses the render one.
int ObjectP::resolution(int quality) const {
    return object_p_ports_detail::resolutionOf(geometryQuality(quality) == 0 ? smoothnessPreview()
                                                                             : smoothnessRender());
}

// --- world coordinates and shading ---

DynArray<Vector3f>* ObjectP::worldVertices(const Matrix4& matrix, int quality) {
    OutputPort* port =
        findPort(geometryQuality(quality) == 0 ? "PreviewWorldVertex" : "RenderWorldVertex");
    if (port == nullptr) return nullptr;
    Object::WorldCoordinateSettings request;
    request.worldMatrix = matrix;
    request.hardShadingAngle = hardShadingAngle();
    port->setSettings(&request);
    return static_cast<DynArray<Vector3f>*>(port->getOutput());
}

DynArray<Vector3f>* ObjectP::worldNormals(const Matrix4& matrix, int quality) {
    OutputPort* port =
        findPort(geometryQuality(quality) == 0 ? "PreviewWorldNormal" : "RenderWorldNormal");
    if (port == nullptr) return nullptr;
    Object::WorldCoordinateSettings request;
    request.worldMatrix = matrix;
    request.hardShadingAngle = hardShadingAngle();
    port->setSettings(&request);
    return static_cast<DynArray<Vector3f>*>(port->getOutput());
}

bool ObjectP::worldSettingsDiffer(const Object::WorldCoordinateSettings& a,
                                  const Object::WorldCoordinateSettings& b) {
    // NaN differs from everything, another NaN included, so such an angle is never treated as
    // unchanged.
    if (std::isnan(a.hardShadingAngle) || std::isnan(b.hardShadingAngle) ||
        a.hardShadingAngle != b.hardShadingAngle)
        return true;
    // There is no tolerance: any distance above zero counts as a change.
    return Matrix4::distance3x3(a.worldMatrix, b.worldMatrix) > 0.0;
}

// Pulls the shading record for one quality. The request goes to both world inputs, so positions
// and normals are made for the same matrix and angle.
void ObjectP::prepareShading(int quality) {
    Object::WorldCoordinateSettings request;
    request.worldMatrix = worldMatrix();
    request.hardShadingAngle = hardShadingAngle();
    ElementInterpPort& port = *interpPorts_[geometryQuality(quality) == 0 ? 0 : 1];
    if (PortInput* input = namedInput(&port, "WorldVerticesInput")) input->setSettings(&request);
    if (PortInput* input = namedInput(&port, "WorldNormalsInput")) input->setSettings(&request);
    // Only a pointer is kept, and a later call replaces it, so shadeHit() works with the quality
    // prepared last.
    shadingRecord_ = static_cast<const ElementInterpResult*>(port.getOutput());
}

// Fills data for one ray hit and returns 0, or -1 if the hit does not fit the prepared record.
// Some fields may already be written when -1 comes back, so the caller must then ignore data.
int ObjectP::shadeHit(RayHit& hit, HitShadingData& data) const {
    using namespace object_p_ports_detail;
    const ElementInterpResult* record = shadingRecord_;
    if (record == nullptr || record->geometry == nullptr) return -1;
    const PackedObjDB& mesh = *record->geometry;

    // The fan triangle (0, k + 1, k + 2) of the element; every index checked, as
    // hits may come from a mesh that changed since.
    const PackedElement* element = hit.element >= 0 && hit.element < mesh.elementCount()
                                       ? mesh.elementRecord(hit.element)
                                       : nullptr;
    const DynArray<int32_t>& indices = mesh.indexList();
    // With a count of 4, triangles 0 and 1 pass, while triangle 2 fails because 2 + 2 reaches the
    // count. If first is 8, triangle 1 reads indices 8, 10 and 11.
    if (element == nullptr || hit.triangle < 0 || hit.triangle + 2 >= element->count ||
        element->first < 0 || element->first + hit.triangle + 2 >= indices.count())
        return -1;
    int corner[3] = {indices[element->first], indices[element->first + hit.triangle + 1],
                     indices[element->first + hit.triangle + 2]};
    for (int c : corner) {
        if (c < 0 || c >= mesh.vertexCount()) return -1;
    }

    data.object = record->object;
    data.back = hit.back;
    const bool front = !hit.back;
    const MaterialSet* list = &const_cast<ObjectP*>(this)->drawStackList(front);
    // Same fallback to the front list as in materialStackForHit().
    if (!front && list->isEmpty()) list = &const_cast<ObjectP*>(this)->drawStackList(true);
    data.materialStack =
        list->isEmpty() ? nullptr : list->at(elementMaterial(hit.element, front, 1));
    data.requestFlags = hit.requestFlags;

    const DynArray<Vector3f>* world = record->worldVertices;
    if (world == nullptr) return -1;
    // The world array is a separate output and may be shorter than the mesh, so the corners are
    // checked against it too.
    for (int c : corner) {
        if (c >= world->count()) return -1;
    }

    fillBase(data.worldPosition, toVector((*world)[corner[0]]), toVector((*world)[corner[1]]),
             toVector((*world)[corner[2]]));
    // Rounded to single precision, which the world positions already have.
    fillBase(data.objectPosition, singlePrecision(mesh.vertex(corner[0])),
             singlePrecision(mesh.vertex(corner[1])), singlePrecision(mesh.vertex(corner[2])));

    const DynArray<Vector3f>* normals = record->worldNormals;
    // World and object normals are taken together or not at all: if the flag, the array or a
    // single corner is missing, both use the flat face normal.
    const bool hasNormals = (mesh.flags() & PackedObjDB::kHasNormals) != 0 && normals != nullptr &&
                            corner[0] < normals->count() && corner[1] < normals->count() &&
                            corner[2] < normals->count();
    if (hasNormals) {
        fillBase(data.worldNormal, toVector((*normals)[corner[0]]), toVector((*normals)[corner[1]]),
                 toVector((*normals)[corner[2]]));
        fillBase(data.objectNormal, mesh.normal(corner[0]), mesh.normal(corner[1]),
                 mesh.normal(corner[2]));
    } else {
        // Reads the positions filled above, so it cannot move ahead of them.
        const Vector3 worldFace = unitFaceNormal(data.worldPosition);
        const Vector3 objectFace = unitFaceNormal(data.objectPosition);
        for (int i = 0; i < 3; ++i) {
            data.worldNormal[i] = worldFace;
            data.objectNormal[i] = objectFace;
        }
    }
    // Turns both sets of normals over for a back hit, whether they came from the mesh or the face.
    if (hit.back) {
        for (int i = 0; i < 3; ++i) {
            data.worldNormal[i] = -data.worldNormal[i];
            data.objectNormal[i] = -data.objectNormal[i];
        }
    }

    hit_corners::fillSurfaceCoordinates(mesh, record->uGradients, record->vGradients, corner, data);
    return 0;
}

// Scales the finished dyn meshes in place, with centre given in object space. Their vertices are
// in world space, so each goes through the inverse matrix, is scaled, and goes back. Only
// positions are written and no request changes.
int ObjectP::scaleGeometryAbout(const Vector3& centre, double factor) {
    const Matrix4 world = worldMatrix();
    Matrix4 inverse = world;
    // A matrix without an inverse ends the call before any vertex has moved.
    if (inverse.invert() != 0) return -1;
    PackedObjDB* meshes[2] = {};
    if (primitiveType_ == kPrimitiveCustom) {
        // A custom object has one mesh; the second slot stays null and the loop skips it.
        meshes[0] = static_cast<PackedObjDB*>(dynPorts_[2]->outputPointer());
    } else {
        meshes[0] = static_cast<PackedObjDB*>(dynPorts_[0]->outputPointer());
        meshes[1] = static_cast<PackedObjDB*>(dynPorts_[1]->outputPointer());
    }
    for (PackedObjDB* mesh : meshes) {
        if (mesh == nullptr) continue;
        for (int i = 0; i < mesh->vertexCount(); ++i) {
            const Vector3 v = mesh->vertex(i);
            const float in[3] = {static_cast<float>(v.x), static_cast<float>(v.y),
                                 static_cast<float>(v.z)};
            float local[3];
            Matrix4::transformPointF(inverse, in, local);
            const Vector3 p{local[0], local[1], local[2]};
            // With centre 1 and factor 2, a coordinate of 3 becomes 1 + (3 - 1) * 2 = 5, while a
            // point at the centre stays put.
            const Vector3 q = centre + (p - centre) * factor;
            mesh->setVertexPosition(i, Matrix4::transformPoint(world, q));
        }
    }
    return 0;
}
