#pragma once

#include <cstdint>
#include <vector>

#include "core/dyn_array.h"
#include "core/matrix4.h"
#include "core/vector3.h"
#include "geometry/packed_obj_db.h"
#include "geometry/vector3f.h"
#include "objects/display_geometry.h"
#include "objects/lazy_mesh.h"
#include "scene/object.h"
#include "scene/object_services.h"
#include "scene/output_port.h"
#include "scene/port_input.h"
#include "scene/settings.h"

// The request of a display-geometry port: which preparations the copy of the mesh gets.
class Object::DisplayGeometrySettings : public Settings {
  public:
    static constexpr uint32_t kCartoon = 0x1;       // cartoon texture coordinates
    static constexpr uint32_t kRebuild = 0x2;       // rebuild element by element
    static constexpr uint32_t kTagOutlines = 0x4;   // outline edges per element tag
    static constexpr uint32_t kSilhouette = 0x8;    // silhouette edges from eye positions
    static constexpr uint32_t kSortByDepth = 0x10;  // elements back to front from viewPosition
    static constexpr uint32_t kForce = 0x40;        // recompute even when nothing changed

    // A request with the force bit differs from everything; the eye positions are not compared.
    bool differs(const Settings& other) const override;
    std::unique_ptr<Settings> clone() const override;

    uint32_t flags = 0;
    Vector3 lightDirection;
    Matrix4 normalMatrix = Matrix4::identity();
    Vector3 rebuildVector;
    Vector3 viewPosition;
    DynArray<Vector3f> eyePositions;
};

// The request of the world vertex and world normal ports.
class Object::WorldCoordinateSettings : public Settings {
  public:
    bool differs(const Settings& other) const override;
    std::unique_ptr<Settings> clone() const override;

    Matrix4 worldMatrix = Matrix4::identity();
    double hardShadingAngle = 0.0;
};

// The request of an ObjectDyn port: the frame's animation matrix and pending warps.
class Object::ObjectDynSettings : public Settings {
  public:
    // keepOwnMesh is not compared; with no warps on either side nothing differs.
    bool differs(const Settings& other) const override;
    std::unique_ptr<Settings> clone() const override;

    bool keepOwnMesh = false;
    Matrix4 matrix = Matrix4::identity();
    WarpList warps;
};

// The object's local box of the mesh its GeometryInput delivers.
class Object::BoundsPort : public OutputPort {
  public:
    BoundsPort(const char* name, Object* owner);
    // A new box drops the ray tree; a mesh without vertices gives the zero box.
    bool compute(Settings* settings) override;
    void* outputPointer() override { return &box_; }
    const Box3& box() const { return box_; }

  private:
    Object* object_;
    PortInput geometryInput_{"GeometryInput", this};
    Box3 box_;
};

// The mesh prepared for drawing (see DisplayGeometry).
class Object::DisplayGeometryPort : public OutputPort {
  public:
    DisplayGeometryPort(const char* name, Object* owner);
    bool compute(Settings* settings) override;
    void* outputPointer() override { return &geometry_; }
    void releaseOutput() override { geometry_.release(); }

  private:
    Object* object_;
    PortInput geometryInput_{"GeometryInput", this};
    DisplayGeometry geometry_;
};

// Every vertex position through the request's world matrix, as floats.
class Object::WorldVertexPort : public OutputPort {
  public:
    WorldVertexPort(const char* name, Object* owner);
    bool compute(Settings* settings) override;
    void* outputPointer() override { return &points_; }
    void releaseOutput() override { points_ = DynArray<Vector3f>(); }

  private:
    PortInput geometryInput_{"GeometryInput", this};
    DynArray<Vector3f> points_;
};

// Every vertex normal through the inverse transpose of the request's world matrix (not
// normalised).
class Object::WorldNormalPort : public OutputPort {
  public:
    WorldNormalPort(const char* name, Object* owner);
    bool compute(Settings* settings) override;
    void* outputPointer() override { return &normals_; }
    void releaseOutput() override { normals_ = DynArray<Vector3f>(); }

  private:
    PortInput geometryInput_{"GeometryInput", this};
    DynArray<Vector3f> normals_;
};

// Per vertex, the unit directions along which u and v grow on the surface.
class Object::GradientsPort : public OutputPort {
  public:
    GradientsPort(const char* name, Object* owner);
    bool compute(Settings* settings) override;
    // The u gradients; the v gradients follow through vGradients.
    void* outputPointer() override { return &uGradients_; }
    void releaseOutput() override;
    const DynArray<Vector3f>& uGradients() const { return uGradients_; }
    const DynArray<Vector3f>& vGradients() const { return vGradients_; }

  private:
    PortInput geometryInput_{"GeometryInput", this};
    DynArray<Vector3f> uGradients_;
    DynArray<Vector3f> vGradients_;
};

// The subclasses' built mesh with the frame's warps applied. Without warps, under a request that
// does not keep a mesh of its own, the output is the source's mesh itself, not a copy: a source
// that changes makes this port stale before its output is read again.
class Object::ObjectDynPort : public OutputPort {
  public:
    ObjectDynPort(const char* name, Object* owner);
    bool compute(Settings* settings) override;
    void* outputPointer() override { return output_ != nullptr ? output_ : &mesh_.get(); }
    void releaseOutput() override {
        mesh_.clear();
        output_ = nullptr;
    }
    PortInput& geometryInput() { return geometryInput_; }

  private:
    Object* object_;
    PortInput geometryInput_{"GeometryInput", this};
    LazyMesh mesh_;
    PackedObjDB* output_ = nullptr;  // the source's mesh when nothing changes it; null: mesh_
};

// Installs the port factory, so that every object created afterwards gets its fifteen ports.
// Start-up code and tests call it once, before objects are made.
void registerObjectPorts();

// The input of that name among the port's inputs, or none (also for no port).
PortInput* namedInput(OutputPort* port, const char* inputName);

// The names of the three quality levels as the port names spell them, by quality number.
const char* qualityPortPrefix(int quality);

// A port's name for a quality level: its prefix and the kind ("Render" + "Face"), built in place,
// since wiring asks for dozens of these names per object. Cut as port records cut names.
class QualityPortName {
  public:
    QualityPortName(int quality, const char* kind);
    const char* c_str() const { return text_; }

  private:
    char text_[PortRecord::kMaxPortName + 1];
};

// The directions in the plane of p0 p1 p2 along which u and v grow: 0, or -1 for a triangle
// without area.
int triangleUVGradients(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& t0,
                        const Vector3& t1, const Vector3& t2, Vector3& duOut, Vector3& dvOut);
// True when no corner turns by more than tolerance (squared cross-product length); true for an
// empty polygon.
bool isDegeneratePolygon(const DynArray<Vector3>& points, double tolerance);
// u and v (x and y) each clamped into [0, 1].
void clampToUnitSquare(Vector3& uv);

// What an element-interpolation port gathers from its four inputs (geometry, world vertices,
// world normals, gradients), each source pulled with its input's own request.
struct ElementInterpInputs {
    PackedObjDB* geometry = nullptr;
    DynArray<Vector3f>* worldVertices = nullptr;
    DynArray<Vector3f>* worldNormals = nullptr;
    const DynArray<Vector3f>* uGradients = nullptr;
    const DynArray<Vector3f>* vGradients = nullptr;
    bool complete = false;  // every input gave an output
};
ElementInterpInputs pullElementInterpInputs(PortInput& geometry, PortInput& worldVertices,
                                            PortInput& worldNormals, PortInput& gradients);

// What ray-hit shading of an Owner (an extruded or a primitive object) reads: every pointer
// borrowed from the ports.
template <typename Owner>
struct ElementInterpRecord {
    Owner* object = nullptr;
    PackedObjDB* geometry = nullptr;
    DynArray<Vector3f>* worldVertices = nullptr;
    DynArray<Vector3f>* worldNormals = nullptr;
    const DynArray<Vector3f>* uGradients = nullptr;
    const DynArray<Vector3f>* vGradients = nullptr;

    // The material of the element of geometry; 0 outside the mesh (front takes no part, so the
    // second material is never given).
    int elementMaterial(int element, bool /*front*/) const {
        const PackedElement* record =
            geometry != nullptr ? geometry->elementRecord(element) : nullptr;
        return record != nullptr ? record->material : 0;
    }
};

// The element-interpolation port of an Owner: gathers its four inputs into a Record (an
// ElementInterpRecord<Owner> or a class built on it); it succeeds when every input gave an output.
template <typename Owner, typename Record>
class ElementInterpPortOf : public OutputPort {
  public:
    ElementInterpPortOf(const char* name, Owner* owner) : OutputPort(name, owner), object_(owner) {}

    bool compute(Settings* /*settings*/) override {
        const ElementInterpInputs in = pullElementInterpInputs(geometryInput, worldVerticesInput,
                                                               worldNormalsInput, gradientsInput);
        result_ = Record{};
        result_.object = object_;
        result_.geometry = in.geometry;
        result_.worldVertices = in.worldVertices;
        result_.worldNormals = in.worldNormals;
        result_.uGradients = in.uGradients;
        result_.vGradients = in.vGradients;
        return in.complete;
    }
    void* outputPointer() override { return &result_; }
    const Record& result() const { return result_; }

    PortInput geometryInput{"GeometryInput", this};
    PortInput worldVerticesInput{"WorldVerticesInput", this};
    PortInput worldNormalsInput{"WorldNormalsInput", this};
    PortInput gradientsInput{"GradientsInput", this};

  private:
    Owner* object_;
    Record result_;
};
