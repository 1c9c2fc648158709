/*
 * Derives from an object's mesh what drawing and shading read: a box, world vertices and normals,
 * texture gradients, a display copy and a warped copy. Each port's compute pulls the mesh through
 * its own GeometryInput, stores the result in the port and returns false when no mesh arrives. The
 * settings classes describe a request, and their differs methods tell whether two requests would
 * need different results. The factory at registerObjectPorts makes five kinds of port at three
 * quality levels; the warp port is not among them. The warp deformer is shared program-wide and
 * has to be set before a warp can take effect.
 */
#include "objects/object_ports.h"
#include "objects/warp_deformer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "geometry/material_stack_owner.h"

namespace object_ports_detail {

// The tolerance applies to each component separately, so a drift of 0.0000005 in y alone still
// counts as the same vector.
bool vectorsDiffer(const Vector3& a, const Vector3& b) {
    constexpr double kTolerance = 1e-6;
    return std::abs(a.x - b.x) > kTolerance || std::abs(a.y - b.y) > kTolerance ||
           std::abs(a.z - b.z) > kTolerance;
}

// Entries outside the upper three rows and columns are ignored, so matrices that differ only there
// count as equal. Unlike vectorsDiffer, the comparison is exact.
bool upper3x3Differs(const Matrix4& a, const Matrix4& b) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            if (a(r, c) != b(r, c)) return true;
        }
    }
    return false;
}

Vector3f toFloat(const Vector3& v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

Vector3 toDouble(const Vector3f& v) {
    return {v.x, v.y, v.z};
}

void addTo(Vector3f& sum, const Vector3& v) {
    sum.x += static_cast<float>(v.x);
    sum.y += static_cast<float>(v.y);
    sum.z += static_cast<float>(v.z);
}

// The mesh a port's GeometryInput delivers; none when unconnected or when the source fails.
PackedObjDB* sourceMesh(PortInput& input) {
    // The cast is unchecked: a GeometryInput must be connected to a port whose output pointer
    // really is a PackedObjDB, as that of ObjectDynPort is.
    return static_cast<PackedObjDB*>(input.pull());
}

// The display preparation asks the object's display stacks about material styles.
class ObjectStackOwner : public MaterialStackOwner {
  public:
    // The object is borrowed, not owned; compute of the display port builds this adapter on the
    // stack for the length of one call.
    explicit ObjectStackOwner(Object* object) : object_(object) {}
    int materialStackCount() const override {
        return object_ != nullptr ? object_->displayMaterialSet(true).count() : 0;
    }
    bool usesMaterialStyle(int part, int style) const override {
        if (object_ == nullptr) return false;
        const PartMaterialStack* stack = object_->displayMaterialSet(true).at(part);
        return stack != nullptr && stack->usesMaterialStyle(style);
    }

  private:
    Object* object_;
};

// One kind of port at one quality level.
void createObjectPort(Object* object, int kind, int q) {
    // The numbers have meaning only together with the loops that count up to kPortKinds. Each port
    // is handed over as a unique_ptr, so the object owns it.
    switch (kind) {
        case 0:
            object->adoptPort(
                std::make_unique<Object::BoundsPort>(QualityPortName(q, "Bounds").c_str(), object));
            break;
        case 1:
            object->adoptPort(std::make_unique<Object::DisplayGeometryPort>(
                QualityPortName(q, "DisplayGeometry").c_str(), object));
            break;
        case 2:
            object->adoptPort(std::make_unique<Object::WorldVertexPort>(
                QualityPortName(q, "WorldVertex").c_str(), object));
            break;
        case 3:
            object->adoptPort(std::make_unique<Object::WorldNormalPort>(
                QualityPortName(q, "WorldNormal").c_str(), object));
            break;
        // Kind 4, and also whatever number has no case of its own.
        default:
            object->adoptPort(std::make_unique<Object::GradientsPort>(
                QualityPortName(q, "Gradients").c_str(), object));
            break;
    }
}

// Must match the cases of createObjectPort. Raising it without adding a case would make a second
// Gradients port under the same name.
constexpr int kPortKinds = 5;

void createObjectPorts(Object* object) {
    // Construction order: by kind, each kind at Preview2D, Preview and Render.
    static constexpr int kOrder[3] = {kQualityPreview2D, kQualityPreview, kQualityRender};
    for (int kind = 0; kind < kPortKinds; ++kind) {
        for (int q : kOrder)
            createObjectPort(object, kind, q);
    }
}

}  // namespace object_ports_detail

// A number that is neither preview level is spelled "Render", so the result is never null.
const char* qualityPortPrefix(int quality) {
    switch (quality) {
        case kQualityPreview:
            return "Preview";
        case kQualityPreview2D:
            return "Preview2D";
        default:
            return "Render";
    }
}

// The inputs are searched in order and the first match wins; null entries are skipped.
PortInput* namedInput(OutputPort* port, const char* inputName) {
    if (port == nullptr) return nullptr;
    for (PortInput* input : port->inputs()) {
        if (input != nullptr && input->name() == inputName) return input;
    }
    return nullptr;
}

QualityPortName::QualityPortName(int quality, const char* kind) {
    size_t n = 0;
    for (const char* part : {qualityPortPrefix(quality), kind != nullptr ? kind : ""}) {
        // Copies no more than the room that is left. Since n never passes kMaxPortName, the
        // unsigned subtraction cannot wrap. "Preview2D" takes 9 characters, so "DisplayGeometry"
        // gets up to kMaxPortName - 9.
        const size_t length =
            std::min(std::strlen(part), static_cast<size_t>(PortRecord::kMaxPortName) - n);
        std::memcpy(text_ + n, part, length);
        n += length;
    }
    // The array has one element more than kMaxPortName, so the terminator fits even after a cut
    // name.
    text_[n] = 0;
}

namespace object_ports_detail {

// Every object gets the fifteen ports of the extruded-object library.
class PortMaker : public ObjectPortFactory {
  public:
    void createPorts(Object& object) const override { createObjectPorts(&object); }
    void createPortsOfQuality(Object& object, int quality) const override {
        for (int kind = 0; kind < kPortKinds; ++kind)
            createObjectPort(&object, kind, quality);
    }
};

}  // namespace object_ports_detail

void registerObjectPorts() {
    // The factory is passed on by address, so it is static and lives until the program ends.
    // Calling again passes the same address.
    static const object_ports_detail::PortMaker maker;
    setObjectPortFactory(&maker);
}

// Returns a reference to the pointer itself, which lets setWarpDeformer write the slot that
// warpDeformer reads. It is null until set, and the deformer is not owned: whoever sets it must
// keep it alive while warp ports may compute.
const WarpDeformer*& registeredWarpDeformer() {
    static const WarpDeformer* deformer = nullptr;
    return deformer;
}

const WarpDeformer* warpDeformer() {
    return registeredWarpDeformer();
}

void setWarpDeformer(const WarpDeformer* deformer) {
    registeredWarpDeformer() = deformer;
}

// --- settings ---

bool Object::DisplayGeometrySettings::differs(const Settings& other) const {
    using namespace object_ports_detail;
    // Only this request's own force bit is looked at, not the other's. The display port clears it
    // while computing, so one force asks for one recompute.
    if ((flags & kForce) != 0) return true;
    // The cast is unchecked, so both requests must be of this class; the other differs methods
    // rely on the same rule.
    const auto& o = static_cast<const DisplayGeometrySettings&>(other);
    // Past this line both requests carry the same bits, so a field needs comparing only where a
    // set bit uses it. With flags 0x4 on both sides, for instance, a different light direction
    // changes nothing.
    if (flags != o.flags) return true;
    if ((flags & kCartoon) != 0) {
        if (vectorsDiffer(lightDirection, o.lightDirection)) return true;
        if (upper3x3Differs(normalMatrix, o.normalMatrix)) return true;
    }
    if ((flags & kRebuild) != 0 && !(rebuildVector == o.rebuildVector)) return true;
    if ((flags & kSortByDepth) != 0) {
        if (upper3x3Differs(normalMatrix, o.normalMatrix)) return true;
        if (!(viewPosition == o.viewPosition)) return true;
    }
    return false;
}

std::unique_ptr<Settings> Object::DisplayGeometrySettings::clone() const {
    return std::make_unique<DisplayGeometrySettings>(*this);
}

// Both values are compared exactly, so even a tiny move of the object makes a new request.
bool Object::WorldCoordinateSettings::differs(const Settings& other) const {
    const auto& o = static_cast<const WorldCoordinateSettings&>(other);
    return hardShadingAngle != o.hardShadingAngle || !(worldMatrix == o.worldMatrix);
}

std::unique_ptr<Settings> Object::WorldCoordinateSettings::clone() const {
    return std::make_unique<WorldCoordinateSettings>(*this);
}

bool Object::ObjectDynSettings::differs(const Settings& other) const {
    const auto& o = static_cast<const ObjectDynSettings&>(other);
    if (warps.count() != o.warps.count()) return true;
    // The matrix is used only while applying warps, so without them a changed matrix must not
    // force a recompute.
    if (warps.count() == 0) return false;
    if (!(matrix == o.matrix)) return true;
    // Warps are compared position by position, because they are applied in list order and a
    // reordered list can give another mesh.
    for (int i = 0; i < warps.count(); ++i) {
        const WarpSetting* a = warps.at(i);
        const WarpSetting* b = o.warps.at(i);
        // An empty slot matches only another empty slot at the same position.
        if (a == nullptr || b == nullptr) {
            if (a != b) return true;
            continue;
        }
        if (!a->equals(*b)) return true;
    }
    return false;
}

std::unique_ptr<Settings> Object::ObjectDynSettings::clone() const {
    return std::make_unique<ObjectDynSettings>(*this);
}

// --- bounds ---

Object::BoundsPort::BoundsPort(const char* name, Object* owner)
    : OutputPort(name, owner), object_(owner) {}

bool Object::BoundsPort::compute(Settings* /*settings*/) {
    // Comes before the pull, so the ray structure is dropped even when no mesh arrives and compute
    // fails.
    if (object_ != nullptr) object_->dropRayStructure();
    box_ = Box3{};
    const PackedObjDB* mesh = object_ports_detail::sourceMesh(geometryInput_);
    if (mesh == nullptr) return false;
    const int n = mesh->vertexCount();
    // With no vertex to include, the box would keep its default state, so it is set to zeros
    // explicitly and the port still succeeds.
    if (n < 1) {
        box_ = Box3{0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
        return true;
    }
    for (int i = n - 1; i >= 0; --i)
        box_.include(mesh->vertex(i));
    return true;
}

// --- world vertices and normals ---

Object::WorldVertexPort::WorldVertexPort(const char* name, Object* owner)
    : OutputPort(name, owner) {}

bool Object::WorldVertexPort::compute(Settings* settings) {
    const PackedObjDB* mesh = object_ports_detail::sourceMesh(geometryInput_);
    if (mesh == nullptr) return false;
    // Without a request the points stay in object space.
    const Matrix4 world = settings != nullptr
                              ? static_cast<WorldCoordinateSettings*>(settings)->worldMatrix
                              : Matrix4::identity();
    const int n = mesh->vertexCount();
    // Entry i belongs to source vertex i, so the mesh's vertex indices work on this array too.
    points_.setCount(n);
    for (int i = 0; i < n; ++i)
        points_[i] = object_ports_detail::toFloat(Matrix4::transformPoint(world, mesh->vertex(i)));
    return true;
}

Object::WorldNormalPort::WorldNormalPort(const char* name, Object* owner)
    : OutputPort(name, owner) {}

bool Object::WorldNormalPort::compute(Settings* settings) {
    const PackedObjDB* mesh = object_ports_detail::sourceMesh(geometryInput_);
    if (mesh == nullptr) return false;
    const Matrix4 world = settings != nullptr
                              ? static_cast<WorldCoordinateSettings*>(settings)->worldMatrix
                              : Matrix4::identity();
    // Normals go through the inverse transpose, so they stay normal under non-uniform scale.
    const Matrix4 inverse = Matrix4::inverseOf(world);
    // Sized by the mesh's normals, not its vertices: the array is to be read with normal indices.
    const int n = mesh->normalCount();
    normals_.setCount(n);
    for (int i = 0; i < n; ++i) {
        const Vector3 normal = mesh->normal(i);
        Vector3 out;
        for (int j = 0; j < 3; ++j) {
            // Reading row j of the inverse applies its transpose, and leaving out the fourth
            // column keeps translation away from directions. With a scale of 2 along x, inverse(0,
            // 0) is 0.5 and the normal (1, 1, 0) becomes (0.5, 1, 0).
            out[j] = inverse(j, 0) * normal.x + inverse(j, 1) * normal.y + inverse(j, 2) * normal.z;
        }
        normals_[i] = object_ports_detail::toFloat(out);
    }
    return true;
}

// --- texture gradients ---

Object::GradientsPort::GradientsPort(const char* name, Object* owner) : OutputPort(name, owner) {}

void Object::GradientsPort::releaseOutput() {
    uGradients_ = DynArray<Vector3f>();
    vGradients_ = DynArray<Vector3f>();
}

bool Object::GradientsPort::compute(Settings* /*settings*/) {
    using object_ports_detail::addTo;
    const PackedObjDB* mesh = object_ports_detail::sourceMesh(geometryInput_);
    if (mesh == nullptr) return false;
    const int n = mesh->texCoordCount();
    uGradients_.setCount(n);
    vGradients_.setCount(n);
    // The triangles below add to these entries, so each has to start at zero.
    for (int i = 0; i < n; ++i) {
        uGradients_[i] = Vector3f{};
        vGradients_[i] = Vector3f{};
    }
    // A mesh without texture coordinates is a success with empty arrays, not a failure.
    if (n == 0) return true;

    DynArray<int> indices(0, 64);
    DynArray<Vector3> positions(0, 64);
    for (int e = 0; e < mesh->elementCount(); ++e) {
        int kind = 0;
        int material = 0;
        indices.setCount(0);
        mesh->elementVertexIndices(e, kind, material, indices);
        positions.setCount(0);
        bool inside = true;
        // A corner's vertex index also serves as its texture coordinate index and as its slot in
        // the gradient arrays. One index outside 0 to n - 1 therefore rules out the whole element.
        for (int index : indices) {
            if (index < 0 || index >= n) inside = false;
            positions.append(mesh->vertex(index));
        }
        if (!inside || isDegeneratePolygon(positions, 1e-5)) continue;
        // There is at least one corner here: an element without indices counts as degenerate and
        // was skipped above.
        const int i0 = indices[0];
        // Splits the element into a fan around its first corner: corners 5, 6, 7, 8 give the
        // triangles 5 6 7 and 5 7 8. Corners 5 and 7 then collect two contributions, 6 and 8 one.
        for (int k = 0; k + 2 < indices.count(); ++k) {
            const int i1 = indices[k + 1];
            const int i2 = indices[k + 2];
            Vector3 du;
            Vector3 dv;
            // A polygon that passed the test above can still contain a fan triangle without area;
            // only that triangle is left out.
            if (triangleUVGradients(positions[0], positions[k + 1], positions[k + 2],
                                    mesh->texCoord(i0), mesh->texCoord(i1), mesh->texCoord(i2), du,
                                    dv) != 0) {
                continue;
            }
            // Gradients are added at full length, so a triangle across which the texture changes
            // faster has more say in the corner's direction.
            for (int corner : {i0, i1, i2}) {
                addTo(uGradients_[corner], du);
                addTo(vGradients_[corner], dv);
            }
        }
    }
    // Only the direction of each sum is kept, so the number of triangles around a vertex does not
    // show in the result.
    for (int i = 0; i < n; ++i) {
        uGradients_[i] = uGradients_[i].normalized();
        vGradients_[i] = vGradients_[i].normalized();
    }
    return true;
}

int triangleUVGradients(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& t0,
                        const Vector3& t1, const Vector3& t2, Vector3& duOut, Vector3& dvOut) {
    // A gradient g must satisfy e1.g = the change of u along e1, e2.g = the change along e2, and
    // n.g = 0. With e1, e2 and n as matrix rows, the inverse times those three values is g. For e1
    // = (2, 0, 0), e2 = (0, 1, 0) and u going from 0 to 1 along e1 and staying 0 along e2, g is
    // (0.5, 0, 0).
    const Vector3 e1 = p1 - p0;
    const Vector3 e2 = p2 - p0;
    const Vector3 n = Vector3::cross(e1, e2);
    const double n2 = Vector3::dot(n, n);
    // The length of n is twice the triangle's area. Writing the first test as a negation also
    // turns away NaN. The outputs are not touched on this path.
    if (!(n2 > 0.0) || std::sqrt(n2) < 1e-5) return -1;
    Matrix4 m = Matrix4::identity();
    const Vector3 rows[3] = {e1, e2, n};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            m(r, c) = rows[r][c];
    }
    if (m.invert() != 0) return -1;
    // The zero in third place says that the texture does not change along the normal, which keeps
    // the gradient in the triangle's plane.
    const Vector3 cu{t1.x - t0.x, t2.x - t0.x, 0.0};
    const Vector3 cv{t1.y - t0.y, t2.y - t0.y, 0.0};
    for (int r = 0; r < 3; ++r) {
        duOut[r] = m(r, 0) * cu.x + m(r, 1) * cu.y + m(r, 2) * cu.z;
        dvOut[r] = m(r, 0) * cv.x + m(r, 1) * cv.y + m(r, 2) * cv.z;
    }
    return 0;
}

// One corner above the tolerance is enough to pass. The measure depends on size: at tolerance 1e-5
// a unit square gives 1 and passes, while a square of side 0.05 gives 0.0025 squared, 0.00000625,
// and counts as degenerate. One or two points give zero cross products and so count as degenerate
// too.
bool isDegeneratePolygon(const DynArray<Vector3>& points, double tolerance) {
    const int n = points.count();
    for (int i = 0; i < n; ++i) {
        const Vector3& a = points[i];
        // The neighbours wrap around, so the first and last corners are tested like the others.
        const Vector3& p = points[i == 0 ? n - 1 : i - 1];
        const Vector3& b = points[i + 1 == n ? 0 : i + 1];
        const Vector3 c = Vector3::cross(a - b, a - p);
        if (Vector3::dot(c, c) > tolerance) return false;
    }
    return true;
}

// Works in place and leaves z alone: (1.25, -0.5) becomes (1, 0).
void clampToUnitSquare(Vector3& uv) {
    uv.x = uv.x < 0.0 ? 0.0 : (uv.x > 1.0 ? 1.0 : uv.x);
    uv.y = uv.y < 0.0 ? 0.0 : (uv.y > 1.0 ? 1.0 : uv.y);
}

// --- display geometry ---

Object::DisplayGeometryPort::DisplayGeometryPort(const char* name, Object* owner)
    : OutputPort(name, owner), object_(owner) {}

bool Object::DisplayGeometryPort::compute(Settings* settings) {
    using Request = DisplayGeometrySettings;
    PackedObjDB* source = object_ports_detail::sourceMesh(geometryInput_);
    // Returning before the release leaves the previous geometry in place when the source fails.
    if (source == nullptr) return false;
    geometry_.release();
    auto* request = static_cast<Request*>(settings);
    // The bit is cleared in the request itself and before flags is read. A request holding nothing
    // but the force bit thus becomes 0 and takes the short way below.
    if (request != nullptr) request->flags &= ~Request::kForce;
    const uint32_t flags = request != nullptr ? request->flags : 0;
    if (flags == 0) {
        // Nothing to prepare: the source mesh is drawn as it is.
        geometry_.activeMesh = source;
        return true;
    }
    const object_ports_detail::ObjectStackOwner owner(object_);
    // From here on the port prepares its own mesh. Rebuilding or copying has to come first, since
    // the cartoon and sorting steps work on what it leaves there.
    PackedObjDB& mesh = geometry_.mesh.get();
    if ((flags & Request::kRebuild) != 0) {
        mesh.buildDisplayMesh(*source, request->rebuildVector, Vector3{}, &owner, nullptr,
                              request->normalMatrix);
    } else {
        mesh.assign(*source);
    }
    if ((flags & Request::kTagOutlines) != 0) geometry_.buildTagOutlines();
    // Built from the source mesh, not from the prepared copy, so a rebuild does not affect it.
    if ((flags & Request::kSilhouette) != 0) {
        geometry_.silhouette.buildSilhouette(*source, request->eyePositions);
    }
    if ((flags & Request::kCartoon) != 0) {
        mesh.applyCartoonTexCoords(&owner, &request->lightDirection, request->normalMatrix);
    }
    // Both sorts set the element order of the same mesh, so just one runs, and depth takes
    // precedence over material.
    if ((flags & Request::kSortByDepth) != 0) {
        // The view position is in the space the normal matrix carries the object into.
        mesh.sortElementsByDistance(request->viewPosition, request->normalMatrix);
    } else {
        mesh.sortElementsByMaterial();
    }
    geometry_.activeMesh = &mesh;
    return true;
}

// --- warps ---

Object::ObjectDynPort::ObjectDynPort(const char* name, Object* owner)
    : OutputPort(name, owner), object_(owner) {}

bool Object::ObjectDynPort::compute(Settings* settings) {
    PackedObjDB* source = object_ports_detail::sourceMesh(geometryInput_);
    if (source == nullptr) return false;
    const auto* request = static_cast<const ObjectDynSettings*>(settings);
    const WarpDeformer* deformer = warpDeformer();
    // Only a request that says so lets the port go without a mesh of its own.
    const bool keepOwn = request == nullptr || request->keepOwnMesh;
    // Each condition must hold for the mesh to be warped. A null request counts as keeping an own
    // mesh, so it ends with a plain copy.
    const bool warped = object_ != nullptr && object_->isDrawn() && request != nullptr &&
                        !request->warps.isEmpty() && deformer != nullptr;
    if (!keepOwn && !warped) {
        // Nothing to change: hand out the source's mesh rather than a copy of a large mesh.
        mesh_.clear();
        // Not owned: output_ points into the source port until the next compute or releaseOutput.
        output_ = source;
        return true;
    }
    PackedObjDB& own = mesh_.get();
    output_ = &own;
    // This is the one place where the port writes to its source. It needs an explicit keepOwnMesh
    // and a previous result with vertices; otherwise an empty source is simply copied.
    if (request != nullptr && request->keepOwnMesh && source->vertexCount() == 0 &&
        own.vertexCount() > 0) {
        // The source came back empty: the last result restores it.
        source->assign(own);
    } else {
        own.assign(*source);
    }
    // Without warps the own mesh is finished here, and the copied normals stay as they are.
    if (!warped) return true;

    const Matrix4 world = object_->worldMatrix();
    NodeTransform& local = object_->localTransform();
    const Matrix4 localMatrix = local.matrix();
    const Vector3 pivot = local.translate() + local.origin();
    std::vector<Matrix4> elementMatrices;
    // Warps act one after another on the same mesh, so a later one starts from the positions left
    // by the earlier ones. The untouched source is passed along, and elementMatrices is shared by
    // the whole run.
    for (int i = 0; i < request->warps.count(); ++i) {
        const WarpSetting* warp = request->warps.at(i);
        if (warp == nullptr) continue;
        deformer->applyWarp(*warp, own, *source, elementMatrices, request->matrix, world,
                            localMatrix, pivot);
    }
    // Done once, after the last warp, because the copied normals belong to the positions before
    // warping.
    own.computeNormals(hardShadingAngleDefault(), false);
    return true;
}

ElementInterpInputs pullElementInterpInputs(PortInput& geometry, PortInput& worldVertices,
                                            PortInput& worldNormals, PortInput& gradients) {
    // The slot order here must match the array of inputs below and the casts further down, which
    // nothing checks.
    void* outputs[4] = {};
    PortInput* inputs[4] = {&geometry, &worldVertices, &worldNormals, &gradients};
    // A missing source does not stop the loop: the others are still pulled, and the caller gets
    // partial results with complete left false.
    for (int i = 0; i < 4; ++i) {
        OutputPort* source = inputs[i]->sourcePort();
        if (source == nullptr) continue;
        // The request has to be set before getOutput, so that the output answers this input's
        // request rather than one set earlier on the same source.
        if (inputs[i]->settings() != nullptr) source->setSettings(inputs[i]->settings());
        outputs[i] = source->getOutput();
    }
    ElementInterpInputs in;
    in.geometry = static_cast<PackedObjDB*>(outputs[0]);
    in.worldVertices = static_cast<DynArray<Vector3f>*>(outputs[1]);
    in.worldNormals = static_cast<DynArray<Vector3f>*>(outputs[2]);
    if (outputs[3] != nullptr) {
        // The output pointer leads to the u gradients alone, so the port itself is needed to reach
        // the v gradients. With a source of another class both pointers stay null.
        if (auto* port = dynamic_cast<Object::GradientsPort*>(gradients.sourcePort())) {
            in.uGradients = &port->uGradients();
            in.vGradients = &port->vGradients();
        }
    }
    in.complete = outputs[0] != nullptr && outputs[1] != nullptr && outputs[2] != nullptr &&
                  outputs[3] != nullptr;
    return in;
}
