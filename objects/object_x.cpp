#include "objects/object_x.h"

#include <cmath>
#include <cstring>
#include <string>

#include "objects/object_file_keywords.h"
#include "objects/object_x_style.h"
#include "objects/profile.h"
#include "scene/scene.h"

namespace object_x_detail {

template <typename T>
T* resolveAs(const NameHandle& name) {
    if (name.isEmpty()) return nullptr;
    return dynamic_cast<T*>(static_cast<SceneMember*>(name.target()));
}

}  // namespace object_x_detail

// --- construction ---

ObjectX::ObjectX(Scene* scene, const char* name) : Object(scene, name) {
    buildPorts();
    finishConstruction();
}

ObjectX::ObjectX(Scene* scene, const char* newName, const ObjectX& source)
    : Object(scene, newName, source) {
    buildPorts();
    face_ = source.face_;
    style_ = source.style_;
    copyMeshingFrom(source);
    finishConstruction();
}

ObjectX::ObjectX(Scene* scene, const ObjectX& source, MergeMode mode)
    : Object(scene, source, mode) {
    buildPorts();
    const bool sameScene = scene == source.scene();
    if (sameScene) {
        face_ = source.face_;
        style_ = source.style_;
    } else if (mode != 5) {
        // In another scene the names stand for the members of that name there.
        if (!source.face_.isEmpty()) face_ = internName(source.face_.name());
        if (!source.style_.isEmpty()) style_ = internName(source.style_.name());
    }
    copyMeshingFrom(source);
    finishConstruction();
}

ObjectX::~ObjectX() = default;

void ObjectX::finishConstruction() {
    setSubkind(2);
    registerCommands();
    clearChangeBits(~0u);
    addDirtyBits(0x7);
    rewirePorts();
    pushPortSettings();
}

void ObjectX::buildPorts() {
    static const char* const kPrefix[3] = {"Preview2D", "Preview", "Render"};
    auto named = [](int q, const char* kind) { return std::string(kPrefix[q]) + kind; };
    for (int q = 0; q < 3; ++q)
        facePorts_[q] = std::make_unique<FacePort>(named(q, "Face").c_str(), this);
    for (int q = 0; q < 3; ++q)
        frontBackPorts_[q] =
            std::make_unique<FrontBackGeometryPort>(named(q, "FrontBackGeometry").c_str(), this);
    for (int q = 0; q < 3; ++q)
        geometryPorts_[q] = std::make_unique<GeometryPort>(named(q, "Geometry").c_str(), this);
    for (int q = 0; q < 3; ++q)
        dynPorts_[q] =
            std::make_unique<Object::ObjectDynPort>(named(q, "DynGeometry").c_str(), this);
    for (int q = 0; q < 3; ++q)
        interpPorts_[q] =
            std::make_unique<ElementInterpPort>(named(q, "ElementInterp").c_str(), this);
}

void ObjectX::copyMeshingFrom(const ObjectX& source) {
    legacyFaceFlag_ = source.legacyFaceFlag_;
    meshingOn_ = source.meshingOn_;
    draftTile_ = source.draftTile_;
    bestTile_ = source.bestTile_;
    draftEdge_ = source.draftEdge_;
    bestEdge_ = source.bestEdge_;
}

ObjectX* ObjectX::cloneNamed(Scene* scene, const char* name, const ObjectX& source) {
    return new ObjectX(scene, name, source);
}

ObjectX* ObjectX::copyFrom(Scene* scene, const ObjectX& source, MergeMode mode) {
    return new ObjectX(scene, source, mode);
}

NameHandle ObjectX::internName(const char* name) const {
    if (name == nullptr || scene() == nullptr || scene()->nameTable() == nullptr)
        return NameHandle();
    return NameHandle(scene()->nameTable(), name);
}

// --- face and style ---

int ObjectX::setFace(const char* name) {
    face_ = internName(name != nullptr ? name : "");
    if (Profile* profile = faceProfile()) {
        if (InputProfile2* outline = profile->outline()) outline->normalizeCurves();
    }
    rewirePorts();
    return 0;
}

int ObjectX::setStyle(const char* name) {
    NameHandle wanted = internName(name != nullptr ? name : "");
    if (object_x_detail::resolveAs<ObjectXStyle>(wanted) != style() || style_.isEmpty()) {
        style_ = wanted;
        invalidateFaces();
    }
    if (style() == nullptr) style_ = internName("defaultObjXStyle");
    rewirePorts();
    pushPortSettings();
    return 0;
}

Profile* ObjectX::faceProfile() const {
    return object_x_detail::resolveAs<Profile>(face_);
}

ObjectXStyle* ObjectX::style() const {
    return object_x_detail::resolveAs<ObjectXStyle>(style_);
}

bool ObjectX::isLathe() const {
    const ObjectXStyle* s = style();
    return s != nullptr && s->isLathe();
}

bool ObjectX::isNoodle() const {
    const ObjectXStyle* s = style();
    return s != nullptr && s->isNoodle();
}

Profile* ObjectX::outlineProfile() const {
    if (isLathe()) return style()->perimProfile();
    return faceProfile();
}

int ObjectX::invalidateFaces() {
    for (auto& port : facePorts_) {
        port->markDirty();
        port->releaseOutput();
    }
    return 0;
}

// --- meshing values ---

double ObjectX::mendSmoothness(double value) {
    if (std::isnan(value)) return 0.0;
    return value > kMaxSmoothness ? kMaxSmoothness : value;
}

double ObjectX::mendMeshingSize(double value, double fallback) {
    if (!std::isfinite(value)) return fallback;
    return value < kMinMeshingSize ? kMinMeshingSize : value;
}

void ObjectX::setMeshingOn(bool on) {
    meshingOn_ = on;
    pushPortSettings();
}

void ObjectX::setDraftTileResolution(double x, double y) {
    draftTile_ = {mendMeshingSize(x, 25.0), mendMeshingSize(y, 25.0)};
    pushPortSettings();
}

void ObjectX::setBestTileResolution(double x, double y) {
    bestTile_ = {mendMeshingSize(x, 15.0), mendMeshingSize(y, 15.0)};
    pushPortSettings();
}

void ObjectX::setDraftEdgeMeshing(double value) {
    draftEdge_ = mendMeshingSize(value, 10.0);
    pushPortSettings();
}

void ObjectX::setBestEdgeMeshing(double value) {
    bestEdge_ = mendMeshingSize(value, 5.0);
    pushPortSettings();
}

void ObjectX::forceMeshingForWarps() {
    if (meshingOn_ || warpInstances().isEmpty()) return;
    // Warps bend the mesh, so flat faces need vertices to bend at. The lowered values stay with
    // the object (and its file) after the warps go, as the meshing controls then show them.
    meshingOn_ = true;
    draftTile_ = {std::fmin(draftTile_.x, 10.0), std::fmin(draftTile_.y, 10.0)};
    bestTile_ = {std::fmin(bestTile_.x, 5.0), std::fmin(bestTile_.y, 5.0)};
    draftEdge_ = std::fmin(draftEdge_, 5.0);
    bestEdge_ = std::fmin(bestEdge_, 2.0);
}

ObjectX::Meshing ObjectX::meshing() const {
    return {meshingOn_, draftTile_, bestTile_, draftEdge_, bestEdge_};
}

void ObjectX::setSmoothness(double v) {
    Object::setSmoothness(mendSmoothness(v));
}

void ObjectX::setSmoothnessPreview(double v) {
    Object::setSmoothnessPreview(mendSmoothness(v));
}

void ObjectX::setSmoothnessRender(double v) {
    Object::setSmoothnessRender(mendSmoothness(v));
}

PackedObjDB* ObjectX::setHardShadingAngle(double angle, bool /*recomputeNow*/) {
    setHardShadingAngleField(angle);
    pushPortSettings();
    return nullptr;
}

double ObjectX::smoothnessFromFlatness(double flatness, bool render) {
    // A flatness of 0 (or below the float range) stands for an endless smoothness.
    return mendSmoothness(::smoothnessFromFlatness(flatness, render));
}

// --- members and materials ---

void ObjectX::markWithDependencies() {
    setMarked(1);
    if (Profile* profile = faceProfile()) profile->markWithDependencies();
    if (ObjectXStyle* s = style()) s->markWithDependencies();
}

void ObjectX::collectMaterialNames(DynArray<NameHandle>& list, bool front) {
    list.setCount(0);
    if (const ObjectXStyle* s = style()) list = s->collectMaterialNames(front);
}

bool ObjectX::hasSameMaterials(int mode, Object* other) {
    auto* x = dynamic_cast<ObjectX*>(other);
    if (x == nullptr) return false;
    if (mode == 0) return face_ == x->face_;
    if (mode != 1) return false;
    ObjectXStyle* mine = style();
    ObjectXStyle* theirs = x->style();
    if (mine != nullptr && mine == theirs) return true;
    return mine != nullptr && theirs != nullptr && mine->compareAspect(kAspectMaterials, *theirs);
}

void ObjectX::resetMaterials() {
    if (ObjectXStyle* s = style()) s->resetPartMaterials();
}

void ObjectX::setMaterialByName(int part, const char* name, bool front) {
    if (ObjectXStyle* s = style()) s->setPartMaterial(part, name, front);
    addDirtyBits(kChangeForceRebuild);
    rewirePorts();
    pushPortSettings();
}

MaterialSet& ObjectX::displayMaterialSet(bool front) {
    ObjectXStyle* s = style();
    return s != nullptr ? s->drawStacks(front) : noMaterials_;
}

MaterialSet& ObjectX::materialSet(bool front) {
    ObjectXStyle* s = style();
    return s != nullptr ? s->mainStacks(front) : noMaterials_;
}

int ObjectX::elementPart(int element, bool forceFront, int quality) {
    const PackedObjDB* mesh = dynGeometry(quality, nullptr);
    const PackedElement* record = mesh != nullptr ? mesh->elementRecord(element) : nullptr;
    if (record == nullptr) return 0;
    if (hasFlag(ObjectFlags::backMaterial) && !forceFront) return record->secondMaterial;
    return record->material;
}

PartMaterialStack* ObjectX::materialStackOfElement(int element, bool front, int quality) {
    MaterialSet& list = materialSet(true);
    if (list.isEmpty()) return nullptr;
    const int index = elementPart(element, front, quality);
    return index >= 0 && index < list.count() ? list.at(index) : nullptr;
}

Vector3 ObjectX::elementNormal(int element, int quality) {
    const PackedObjDB* mesh = dynGeometry(quality, nullptr);
    const PackedElement* record = mesh != nullptr ? mesh->elementRecord(element) : nullptr;
    if (record == nullptr || record->count == 0) return {0.0, 0.0, 1.0};
    return mesh->normal(mesh->indexList()[record->first]);
}

void ObjectX::selectOutline() {
    if (Profile* profile = faceProfile()) profile->selectShapes(nullptr, false);
}

// --- geometry access ---

PackedObjDB* ObjectX::dynGeometry(int quality, uint64_t* stampOut) {
    Object::ObjectDynPort& port = dynPort(quality);
    auto* mesh = static_cast<PackedObjDB*>(port.getOutput());
    if (stampOut != nullptr) *stampOut = port.timestamp();
    return mesh;
}

void* ObjectX::gradients(int quality) {
    OutputPort* port = findPort((std::string(qualityPortPrefix(quality)) + "Gradients").c_str());
    return port != nullptr ? port->getOutput() : nullptr;
}

bool ObjectX::needsRebuild(int quality) {
    return !dynPort(quality).isUpToDate();
}

int ObjectX::availableQuality(int quality) {
    if (dynPort(quality).isUpToDate()) return quality;
    if (quality != kQualityRender && dynPort(kQualityRender).isUpToDate()) return kQualityRender;
    return kQualityPreview;
}

void ObjectX::boundsAtQuality(Box3& out, int quality) {
    out = Box3();
    OutputPort* port = findPort((std::string(qualityPortPrefix(quality)) + "Bounds").c_str());
    const auto* box = port != nullptr ? static_cast<const Box3*>(port->getOutput()) : nullptr;
    if (box != nullptr) {
        out = *box;
        return;
    }
    const Vector3 t = localTransform().translate();
    out.include(t);
}
