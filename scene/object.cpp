#include "scene/object.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/command_io.h"
#include "core/invariant_check.h"
#include "scene/node_transform.h"
#include "scene/object_geometry_services.h"
#include "scene/output_port.h"
#include "scene/ray_tree_builder.h"
#include "scene/scene.h"

namespace object_detail {

double gHardShadingAngleDefault = 40.0;

Object* objectOf(CommandEnabler* self) {
    return static_cast<Object*>(self);
}

// The registered geometry services; a started program always has them.
ObjectGeometryServices& geometryServices() {
    ObjectGeometryServices* services = objectGeometryServices();
    FF_CHECK_NE(services, nullptr);
    return *services;
}

}  // namespace object_detail

double hardShadingAngleDefault() {
    return object_detail::gHardShadingAngleDefault;
}

void setHardShadingAngleDefault(double angle) {
    object_detail::gHardShadingAngleDefault = angle;
}

Object::Object(Scene* scene, const char* name, OwnPorts ports)
    : DAGNode(scene, kMemberObject, name) {
    initDefaults();
    DAGNode::setFlag(DAGNodeFlags::linkChildren, true);
    DAGNode::setFlag(DAGNodeFlags::openHierarchy, false);
    if (ports == OwnPorts::kWithTheObject) createOwnPorts();
}

Object::Object(Scene* scene, const char* newName, const Object& source, OwnPorts ports)
    : DAGNode(scene, kMemberObject, newName, source) {
    initDefaults();
    if (ports == OwnPorts::kWithTheObject) createOwnPorts();
    Object::assignObject(source);
}

Object::Object(Scene* scene, const Object& source, MergeMode mode, OwnPorts ports)
    : DAGNode(scene, kMemberObject, source, mode) {
    initDefaults();
    if (ports == OwnPorts::kWithTheObject) createOwnPorts();
    Object::assignObject(source);
    // A merge copy stands for the same member (an undo level's snapshot and what Undo and Redo
    // put back from it): its pieces keep their numbers, or a Redo saves other bytes.
    fragmentCount_ = source.fragmentCount_;
    fragmentIndex_ = source.fragmentIndex_;
}

Object::~Object() {
    if (scene() != nullptr && isSelected()) scene()->toggleSelect(this, false, false);
    // Reverse order of construction: later ports may read earlier ones as they go.
    while (!ownPorts_.empty())
        ownPorts_.pop_back();
    freeObjectRayStructure(rayStructure_);
    rayStructure_ = nullptr;
}

void Object::createOwnPorts() {
    if (const ObjectPortFactory* factory = objectPortFactory()) factory->createPorts(*this);
}

void Object::createOwnPortsOfQuality(int quality) {
    if (const ObjectPortFactory* factory = objectPortFactory())
        factory->createPortsOfQuality(*this, quality);
}

void Object::adoptPort(std::unique_ptr<OutputPort> port) {
    if (port != nullptr) ownPorts_.push_back(std::move(port));
}

void Object::initDefaults() {
    subkind_ = 0;
    fragmentCount_ = 0;
    fragmentIndex_ = 0;
    rayStructure_ = nullptr;
    worldIsIdentity_ = false;
    worldScaled_ = false;
    rayTransforms_.reset();
    elementBoxes_.setCount(0);
    warpInstances_.clear();
    animationMatrix_ = Matrix4::identity();
    materialSnapshot_.clear();
    inheritsMapping_ = false;
    displayRebuildRequested_ = false;
    hardShadingAngle_ = hardShadingAngleDefault();
    smoothness_ = 100.0;
    smoothnessPreview_ = 20.0;
    smoothnessRender_ = 50.0;
    planarMappingOn_ = false;
    planarScale_ = {1.0, 1.0, 1.0};
    planarOffset_ = {0.0, 0.0, 0.0};
    panelVector_ = {0.0, 0.0, 0.0};
    clusterPiece_ = false;
    objectFlags_ = ObjectFlags::initial;
    opacity_ = 1.0;
    elementGrouping_ = 0;
    changeMask_ = 0;
}

// --- ray tracing, picking and volume tests ---

void Object::updateRayTransforms() {
    const Matrix4 world = worldMatrix();
    const NodeTransform t = NodeTransform::fromMatrix(world, 0.0, 0.0, 0.0, "trs", "xyz");
    const Vector3 scale = t.scale();
    worldScaled_ = scale.x != 1.0 || scale.y != 1.0 || scale.z != 1.0;
    if (!rayTransforms_) rayTransforms_ = std::make_unique<RayTransforms>();
    RayTransforms& r = *rayTransforms_;
    r.world = world;
    r.worldRotation = t.rotationMatrix();
    worldIsIdentity_ = r.world.isIdentity();
    r.inverse = Matrix4::inverseOf(world);
    r.inverseRotation =
        NodeTransform::fromMatrix(r.inverse, 0.0, 0.0, 0.0, "trs", "xyz").rotationMatrix();
}

const Object::RayTransforms& Object::rayTransforms() const {
    static const RayTransforms identity;
    return rayTransforms_ ? *rayTransforms_ : identity;
}

ObjectRayStructure* Object::buildRayStructure(const Settings* settings) {
    return object_detail::geometryServices().buildRayStructure(*this, settings);
}

void Object::buildElementBoxes() {
    object_detail::geometryServices().buildElementBoxes(*this);
}

void Object::dropRayStructure() {
    object_detail::geometryServices().dropRayStructure(*this);
}

bool Object::hitAlongRay(const Vector3 segment[2], int& elementOut, double& tInOut,
                         Vector3* hitPointOut, Vector3* texCoordOut, Vector3* normalOut,
                         bool segmentIsLocal, bool usePreview2D) {
    return object_detail::geometryServices().hitAlongRay(*this, segment, elementOut, tInOut,
                                                         hitPointOut, texCoordOut, normalOut,
                                                         segmentIsLocal, usePreview2D);
}

bool Object::touchesVolume(const Vector3 corners[8], bool cornersAreLocal) {
    return object_detail::geometryServices().touchesVolume(*this, corners, cornersAreLocal);
}

void Object::projectTextureCoordinates(PackedObjDB& mesh) {
    object_detail::geometryServices().projectTextureCoordinates(*this, mesh);
}

// --- keywords ---

int Object::writeCommands(CommandIO* io) {
    const int result = DAGNode::writeCommands(io);
    if (result != 0) return result;
    if (hasFlag(ObjectFlags::hasFragments)) {
        io->printLine("has_fragments %d\n", 1);
        io->printLine("num_fragments %d\n", fragmentCount_);
    } else if (hasFlag(ObjectFlags::isFragment)) {
        io->printLine("is_fragment %d\n", 1);
        io->printLine("fragment_index %d\n", fragmentIndex_);
    }
    if (hardShadingAngle_ >= 0.0) {
        io->printLine("hardShadingAngle %lf\n", hardShadingAngle_);
    } else {
        io->printLine("hardShadingAngle -1.0\n");
    }
    return 0;
}

void Object::registerCommands() {
    DAGNode::registerCommands();
    registerCommand("has_fragments", readHasFragments);
    registerCommand("is_fragment", readIsFragment);
    registerCommand("animate_fragments", readAnimateFragments);
    registerCommand("num_fragments", readNumFragments);
    registerCommand("fragment_index", readFragmentIndex);
}

// A value that cannot be read leaves the object as it was and fails the line.
int Object::readHasFragments(CommandIO* io, CommandEnabler* self) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    object_detail::objectOf(self)->setFlag(ObjectFlags::hasFragments, value != 0);
    return 0;
}

int Object::readIsFragment(CommandIO* io, CommandEnabler* self) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    object_detail::objectOf(self)->setFlag(ObjectFlags::isFragment, value != 0);
    return 0;
}

int Object::readAnimateFragments(CommandIO* io, CommandEnabler* /*self*/) {
    int value = 0;
    return io->readOnOff(&value) != 0 ? -1 : 0;
}

// Counts and indices are never negative; a negative value from a file is refused.
int Object::readNumFragments(CommandIO* io, CommandEnabler* self) {
    int value = 0;
    if (io->readOnOff(&value) != 0 || value < 0) return -1;
    object_detail::objectOf(self)->fragmentCount_ = value;
    return 0;
}

int Object::readFragmentIndex(CommandIO* io, CommandEnabler* self) {
    int value = 0;
    if (io->readOnOff(&value) != 0 || value < 0) return -1;
    object_detail::objectOf(self)->fragmentIndex_ = value;
    return 0;
}

// --- settings ---

void Object::setFlag(uint32_t bits, bool on) {
    if (on) {
        objectFlags_ |= bits;
    } else {
        objectFlags_ &= ~bits;
    }
}

void Object::updateWorldSettings(int /*quality*/) {}

void Object::setSmoothingAngle(double /*angle*/, bool /*on*/) {}

void Object::assignObject(const Object& other) {
    DAGNode::assignFrom(other);
    if (other.rayTransforms_)
        rayTransforms_ = std::make_unique<RayTransforms>(*other.rayTransforms_);
    else
        rayTransforms_.reset();
    worldIsIdentity_ = other.worldIsIdentity_;
    worldScaled_ = other.worldScaled_;
    elementBoxes_ = other.elementBoxes_;
    hardShadingAngle_ = other.hardShadingAngle_;
    inheritsMapping_ = other.inheritsMapping_;
    smoothness_ = other.smoothness_;
    smoothnessPreview_ = other.smoothnessPreview_;
    smoothnessRender_ = other.smoothnessRender_;
    planarScale_ = other.planarScale_;
    planarOffset_ = other.planarOffset_;
    panelVector_ = other.panelVector_;
    clusterPiece_ = other.clusterPiece_;
    opacity_ = other.opacity_;
    objectFlags_ = other.objectFlags_;
    // The ray structure belongs to the other object's geometry.
    freeObjectRayStructure(rayStructure_);
    rayStructure_ = nullptr;
}

PackedObjDB* Object::setHardShadingAngle(double angle, bool recomputeNow) {
    hardShadingAngle_ = angle;
    PackedObjDB* preview = nullptr;
    if (recomputeNow) {
        preview = geometryAt(kQualityPreview, nullptr);
        const ObjectPortFactory* factory = objectPortFactory();
        if (preview != nullptr && factory != nullptr) factory->computeNormals(*preview, angle);
    }
    updateSettings();
    addDirtyBits(ObjectChange::geometrySettings);
    return preview;
}

void Object::reservedObjectHook1(int /*argument*/) {}

void Object::reservedObjectHook2(int /*a*/, int /*b*/) {}

bool Object::reservedObjectQuery() {
    return false;
}

double Object::planarX(double v) const {
    if (!planarMappingOn_) return v;
    const double scaled = std::abs(planarScale_.x) < 1e-5 ? v : v / planarScale_.x;
    return scaled - planarOffset_.x;
}

double Object::planarY(double v) const {
    if (!planarMappingOn_) return v;
    const double scaled = std::abs(planarScale_.y) < 1e-5 ? v : v / planarScale_.y;
    return scaled - planarOffset_.y;
}

int Object::mapPartIndexOfChild(Object* /*child*/, int part) {
    return part;
}

void Object::setMaterialOfChild(Object* /*child*/, int part, const char* name, bool front) {
    setMaterialByName(part, name, front);
}

Vector3 Object::elementNormal(int /*element*/, int /*quality*/) {
    return {0.0, 0.0, 1.0};
}

int Object::rebuild(int /*quality*/) {
    return 0;
}

int Object::updateBounds(int /*quality*/) {
    return 0;
}

int Object::effectiveQuality(int quality) {
    return quality;
}

DisplayGeometry* Object::displayGeometry(int quality, const Settings* settings) {
    const int q = effectiveQuality(quality);
    const char* portName = q == kQualityPreview     ? "PreviewDisplayGeometry"
                           : q == kQualityPreview2D ? "Preview2DDisplayGeometry"
                                                    : "RenderDisplayGeometry";
    OutputPort* port = findPort(portName);
    if (port == nullptr) return nullptr;
    if (settings != nullptr) port->setSettings(settings);
    return static_cast<DisplayGeometry*>(port->getOutput());
}

void Object::selectOutline() {}

void Object::setSmoothness(double v) {
    if (v == smoothness_) return;
    smoothness_ = v;
    updateSettings();
}

void Object::setSmoothnessPreview(double v) {
    if (v == smoothnessPreview_) return;
    smoothnessPreview_ = v;
    smoothness_ = v;
    updateSettings();
}

void Object::setSmoothnessRender(double v) {
    if (v == smoothnessRender_) return;
    smoothnessRender_ = v;
    updateSettings();
}

void Object::deselectOutline(bool /*on*/) {}

void Object::selectHook(bool /*notify*/) {}

void Object::commitWarpInstances() {
    if (!warpInstances_.isEmpty()) addDirtyBits(ObjectChange::warps);
    updateSettings();
    connectPorts();
}

bool Object::qualityMismatch(int quality, uint32_t mask) {
    const bool renderBuild = (mask & ObjectChange::renderBuild) != 0;
    if (quality == kQualityRender) return !renderBuild;
    if (quality == kQualityPreview || quality == kQualityPreview2D) return renderBuild;
    return false;
}

// --- kinds ---

Object* asObject(SceneMember* member) {
    return member != nullptr && member->typeId() == kMemberObject ? static_cast<Object*>(member)
                                                                  : nullptr;
}

bool isNullObject(const SceneMember* member) {
    if (member == nullptr || member->typeId() != kMemberObject) return false;
    const auto* object = static_cast<const Object*>(member);
    return object->subkind() == 1 && object->isPrimitiveKind12or13();
}

bool isTextBlockNull(const SceneMember* member) {
    if (!isNullObject(member)) return false;
    return static_cast<const Object*>(member)->isPrimitiveKind12or13Flagged();
}
