/*
 * Creates, copies and edits scene objects whose shape is either a primitive, given by a type and
 * three values, or a custom mesh. Setters store a field and call pushPortSettings, and a change of
 * type also calls rewirePorts; meshes are then fetched from the output ports through dynGeometry.
 * Every construction path ends in finishConstruction, which needs the ports and builds them if a
 * copying constructor has not. Materials are kept per part in four parallel lists, front and back,
 * for material and for drawing. Change bits are cleared and set again after a copy, so that they
 * describe the new object.
 */
#include "objects/object_p.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "core/name_table.h"
#include "objects/geometry_cmd.h"
#include "scene/scene.h"
#include "scene/text_character_interface.h"

namespace object_p_detail {

// Element materials are 16-bit, so no mesh can name a part beyond this one.
constexpr int kMaxAddressablePart = std::numeric_limits<int16_t>::max();

// One pairing of a stored file type code with its name. fileTypeName and fileTypeCode search the
// table by content, so the order of its rows carries no meaning.
struct FileTypeName {
    int32_t code;
    const char* name;
};
constexpr FileTypeName kFileTypes[] = {{0, "VLO"}, {1, "FACT"}, {2, "C4D"}, {3, "OBJ"},
                                       {4, "DXF"}, {5, "LWO"},  {6, "3DS"}, {7, "FBX"}};

// A stack whose first item names "defaultMtl", interned in the scene's name
// table.
std::unique_ptr<PartMaterialStack> defaultMaterialStack(Scene* scene) {
    std::unique_ptr<PartMaterialStack> stack = newMaterialStack();
    NameTable* table = scene != nullptr ? scene->nameTable() : nullptr;
    // Without a name table the first item gets an empty handle, so the stack still has an item 0.
    stack->setMaterialAt(0,
                         table != nullptr ? NameHandle(table, kDefaultMaterialName) : NameHandle());
    return stack;
}

}  // namespace object_p_detail

// --- construction ---

ObjectP::ObjectP(Scene* scene, const char* name) : Object(scene, name) {
    setOrigName(name);
    setHardShadingAngleField(-1.0);
    // Runs before finishConstruction so that the stacks are in place when the settings are first
    // pushed.
    addDefaultStacks();
    finishConstruction("trs");
}

// Copies everything including the primitive meshes. The ports are built in here, because
// copyMeshes writes into them; finishConstruction then finds them and leaves the change bits
// alone.
ObjectP::ObjectP(Scene* scene, const char* newName, const ObjectP& other)
    : Object(scene, newName, other) {
    copyFields(other);
    clearChangeBits(~0u);
    // Carries over what was still pending in the source and sets the three lowest bits in any
    // case.
    addDirtyBits(other.changeMask() | 0x1 | 0x2 | 0x4);
    if (other.scene() == scene) {
        frontMaterials_ = other.frontMaterials_;
        backMaterials_ = other.backMaterials_;
        frontDraw_ = other.frontDraw_;
        backDraw_ = other.backDraw_;
    } else {
        // The material names go into this scene's table: handles into the source's would outlive
        // it when that scene goes first.
        rebuildLists(other, 5, 5);
    }
    buildPorts();
    copyMeshes(other, true);
    finishConstruction("tsr");
}

// Unlike the named copy, this one rebuilds all four lists with the given mode, even within one
// scene, and copies only the custom mesh. The primitive meshes are left for the ports to produce.
ObjectP::ObjectP(Scene* scene, const ObjectP& other, MergeMode mode) : Object(scene, other, mode) {
    copyFields(other);
    clearChangeBits(~0u);
    addDirtyBits(0x7);
    rebuildLists(other, mode, mode);
    buildPorts();
    copyMeshes(other, false);
    finishConstruction("trs");
}

ObjectP::~ObjectP() {
    // The element-interpolation ports read the others, so they go first.
    shadingRecord_ = nullptr;
    interpPorts_[0].reset();
    interpPorts_[1].reset();
    for (auto& port : dynPorts_)
        port.reset();
    // The remaining groups go in the reverse order of buildPorts, so the dyn ports are gone before
    // the custom and primitive ports.
    customPort_.reset();
    primitivePorts_[0].reset();
    primitivePorts_[1].reset();
}

// The common end of all constructors. The transform order passed in replaces whatever the base
// class constructor or copy left in the local transform.
void ObjectP::finishConstruction(const char* transformOrder) {
    setSubkind(1);
    // The first primitive port shows whether buildPorts has run. Building again would throw away
    // meshes that a copying constructor has just placed in the ports.
    if (primitivePorts_[0] == nullptr) {
        clearChangeBits(~0u);
        addDirtyBits(0x7);
        buildPorts();
    }
    registerCommands();
    localTransform().setTransformOrder(transformOrder);
    // Needs the ports to exist, and therefore comes after the block above.
    rewirePorts();
    pushPortSettings();
}

// Slot 0 is preview and slot 1 render throughout, and slot 2 of the dyn ports is the custom mesh.
// dynGeometryPort, heldDynMesh and copyMeshes rely on these positions.
void ObjectP::buildPorts() {
    primitivePorts_[0] = std::make_unique<PrimitivePort>("PreviewPrimitive", this);
    primitivePorts_[1] = std::make_unique<PrimitivePort>("RenderPrimitive", this);
    customPort_ = std::make_unique<CustomGeometryPort>("CustomGeometry", this);
    dynPorts_[0] = std::make_unique<Object::ObjectDynPort>("PreviewPrimitiveDyn", this);
    dynPorts_[1] = std::make_unique<Object::ObjectDynPort>("RenderPrimitiveDyn", this);
    dynPorts_[2] = std::make_unique<Object::ObjectDynPort>("CustomGeometryDyn", this);
    interpPorts_[0] = std::make_unique<ElementInterpPort>("PreviewElementInterp", this);
    interpPorts_[1] = std::make_unique<ElementInterpPort>("RenderElementInterp", this);
}

// Only the front lists get a default entry; the back lists start empty.
void ObjectP::addDefaultStacks() {
    frontMaterials_.append(object_p_detail::defaultMaterialStack(scene()));
    frontDraw_.append(object_p_detail::defaultMaterialStack(scene()));
}

// Copies the plain fields for the two copying constructors. It touches neither ports nor material
// lists, so it can run before the ports are built.
void ObjectP::copyFields(const ObjectP& other) {
    filename_ = other.filename_;
    fileType_ = other.fileType_;
    origName_ = other.origName_;
    primitiveType_ = other.primitiveType_;
    primVal1_ = other.primVal1_;
    primVal2_ = other.primVal2_;
    primVal3_ = other.primVal3_;
    meshType_ = other.meshType_;
    nullType_ = other.nullType_;
    faceOn1_ = other.faceOn1_;
    faceOn2_ = other.faceOn2_;
    faceOn3_ = other.faceOn3_;
    faceOn4_ = other.faceOn4_;
    faceOn5_ = other.faceOn5_;
    faceOn6_ = other.faceOn6_;
    // The subdivisions start at 0 in a newly constructed copy, whereas assignCommon takes them
    // over from the source.
    subdivisionsX_ = 0;
    subdivisionsY_ = 0;
    flipV_ = other.flipV_;
}

// Both objects must already have their ports. The custom mesh is always copied, at its own port
// and at the third dyn port; the preview and render pairs follow only on request.
void ObjectP::copyMeshes(const ObjectP& other, bool primitivesToo) {
    auto meshOf = [](OutputPort& port) { return static_cast<PackedObjDB*>(port.outputPointer()); };
    customPort_->mesh().assign(other.customPort_->mesh());
    meshOf(*dynPorts_[2])->assign(*meshOf(*other.dynPorts_[2]));
    if (!primitivesToo) return;
    for (int q = 0; q < 2; ++q) {
        primitivePorts_[q]->mesh().assign(other.primitivePorts_[q]->mesh());
        meshOf(*dynPorts_[q])->assign(*meshOf(*other.dynPorts_[q]));
    }
}

// Replaces all four lists with new stacks whose names are taken into this object's scene. The
// source must be another object, because each list is emptied before its counterpart is read.
void ObjectP::rebuildLists(const ObjectP& other, MergeMode materialMode, MergeMode drawMode) {
    MaterialSet* mine[4] = {&frontMaterials_, &backMaterials_, &frontDraw_, &backDraw_};
    const MaterialSet* theirs[4] = {&other.frontMaterials_, &other.backMaterials_,
                                    &other.frontDraw_, &other.backDraw_};
    for (int k = 0; k < 4; ++k) {
        mine[k]->clear();
        for (int i = 0; i < theirs[k]->count(); ++i) {
            std::unique_ptr<PartMaterialStack> stack = newMaterialStack();
            const PartMaterialStack* source = theirs[k]->at(i);
            // An empty slot in the source still yields a stack here, so later parts keep their
            // numbers: with slot 1 of 3 empty, part 2 remains part 2.
            if (source != nullptr)
                stack->copyFrom(scene(), *source, k < 2 ? materialMode : drawMode);
            mine[k]->append(std::move(stack));
        }
    }
}

ObjectP* ObjectP::cloneNamed(Scene* scene, const char* name, const ObjectP& other) {
    return new ObjectP(scene, name, other);
}

ObjectP* ObjectP::copyFrom(Scene* scene, const ObjectP& other, MergeMode mode) {
    return new ObjectP(scene, other, mode);
}

// Wraps an existing mesh as an object. It starts from a normal construction and then undoes the
// parts that do not suit a fragment.
ObjectP* ObjectP::fromPackedGeometry(Scene* scene, const char* name, const PackedObjDB& mesh) {
    auto* object = new ObjectP(scene, name);
    // A fragment's mesh carries its own material indices: no default stacks.
    object->frontMaterials_.clear();
    object->frontDraw_.clear();
    object->setHardShadingAngleField(hardShadingAngleDefault());
    object->localTransform().setTransformOrder("tsr");
    object->customPort_->mesh().assign(mesh);
    // The dyn port gets its own copy of the mesh, so heldDynMesh, which reads this slot for the
    // custom type, finds it without the port having run.
    static_cast<PackedObjDB*>(object->dynPorts_[2]->outputPointer())->assign(mesh);
    // Resets the bits after the changes above, so the new object starts out with just the three
    // lowest set.
    object->clearChangeBits(~0u);
    object->addDirtyBits(0x7);
    object->rewirePorts();
    object->pushPortSettings();
    return object;
}

// Shared body of assignFrom and mergeFrom. A merge passes mode 1 for the material lists and leaves
// the primitive meshes uncopied; the draw lists are rebuilt with mode 0 either way.
void ObjectP::assignCommon(const ObjectP& other, bool merge) {
    // Self-assignment must stop here: rebuildLists clears its target lists first and would then
    // find nothing left to copy.
    if (&other == this) return;
    Object::assignObject(other);
    filename_ = other.filename_;
    fileType_ = other.fileType_;
    origName_ = other.origName_;
    // Follows the base class assignment, so any change bits set by it are replaced as well.
    clearChangeBits(~0u);
    addDirtyBits(other.changeMask() | 0x1 | 0x2 | 0x4);
    rebuildLists(other, merge ? 1 : 0, 0);
    primitiveType_ = other.primitiveType_;
    primVal1_ = other.primVal1_;
    primVal2_ = other.primVal2_;
    primVal3_ = other.primVal3_;
    subdivisionsX_ = other.subdivisionsX_;
    subdivisionsY_ = other.subdivisionsY_;
    meshType_ = other.meshType_;
    nullType_ = other.nullType_;
    faceOn1_ = other.faceOn1_;
    faceOn2_ = other.faceOn2_;
    faceOn3_ = other.faceOn3_;
    faceOn4_ = other.faceOn4_;
    faceOn5_ = other.faceOn5_;
    faceOn6_ = other.faceOn6_;
    copyMeshes(other, !merge);
    // The reader belongs to a block being read into this object; it is released,
    // not run.
    pendingGeometryReader_.reset();
    // The type may have changed with the assignment, so the ports are wired anew before the
    // settings go to them.
    rewirePorts();
    pushPortSettings();
}

ObjectP& ObjectP::assignFrom(const ObjectP& other) {
    assignCommon(other, false);
    return *this;
}

ObjectP& ObjectP::mergeFrom(const ObjectP& other) {
    assignCommon(other, true);
    // Only a merge moves the change counter; a plain assignment leaves it as it is.
    advanceChangeCounter();
    return *this;
}

ObjectP* ObjectP::createSphere(Scene* scene, const char* name, double radius) {
    auto* object = new ObjectP(scene, name);
    // The type has to be set before the values, because syncPrimVals decides by type. With radius
    // 5, setPrimVal1 already makes all three values 5, and the next two calls return early.
    object->setPrimitiveType(kPrimitiveSphere);
    object->setPrimVal1(radius);
    object->setPrimVal2(radius);
    object->setPrimVal3(radius);
    object->rewirePorts();
    object->pushPortSettings();
    return object;
}

namespace object_p_detail {

// Shared start of the factories below. The type goes in first so that each value is coupled by the
// right rule; callers still set their own extra fields and then rewire and push.
ObjectP* makePrimitive(Scene* scene, const char* name, int32_t type, double v1, double v2,
                       double v3) {
    auto* object = new ObjectP(scene, name);
    object->setPrimitiveType(type);
    object->setPrimVal1(v1);
    object->setPrimVal2(v2);
    object->setPrimVal3(v3);
    return object;
}

}  // namespace object_p_detail

// For radius 2 and height 10 the stored values are 2, 10 and 2: the radius is repeated as the
// third value, as syncPrimVals requires for this type.
ObjectP* ObjectP::createCylinder(Scene* scene, const char* name, double radius, double height) {
    ObjectP* object =
        object_p_detail::makePrimitive(scene, name, kPrimitiveCylinder, radius, height, radius);
    object->rewirePorts();
    object->pushPortSettings();
    return object;
}

ObjectP* ObjectP::createCube(Scene* scene, const char* name, double width, double height,
                             double depth) {
    ObjectP* object =
        object_p_detail::makePrimitive(scene, name, kPrimitiveCube, width, height, depth);
    object->rewirePorts();
    object->pushPortSettings();
    return object;
}

// The width is passed again as the third value. syncPrimVals does not couple the values of a
// plane, so nothing would fill it in otherwise.
ObjectP* ObjectP::createPlane(Scene* scene, const char* name, double width, double height,
                              int meshType) {
    ObjectP* object =
        object_p_detail::makePrimitive(scene, name, kPrimitivePlane, width, height, width);
    // Written directly to the field; the pushPortSettings call below passes it on.
    object->meshType_ = meshType;
    object->rewirePorts();
    object->pushPortSettings();
    return object;
}

ObjectP* ObjectP::createFloor(Scene* scene, const char* name, double width, double depth,
                              int meshType) {
    // The depth takes the second slot, where the plane keeps its height.
    ObjectP* object =
        object_p_detail::makePrimitive(scene, name, kPrimitiveFloor, width, depth, width);
    object->meshType_ = meshType;
    object->rewirePorts();
    object->pushPortSettings();
    return object;
}

ObjectP* ObjectP::createCone(Scene* scene, const char* name, double radius, double height) {
    ObjectP* object =
        object_p_detail::makePrimitive(scene, name, kPrimitiveCone, radius, height, radius);
    object->rewirePorts();
    object->pushPortSettings();
    return object;
}

// Makes an object without geometry; dynGeometry returns null for both types used here. Kind 1
// selects the group type and is also stored in nullType_, and the two together are what
// isPrimitiveKind12or13Flagged reports.
ObjectP* ObjectP::createNullObject(Scene* scene, const char* name, int kind) {
    ObjectP* object = object_p_detail::makePrimitive(
        scene, name, kind == 1 ? kPrimitiveGroupNull : kPrimitiveNull, 0.0, 0.0, 0.0);
    object->nullType_ = kind;
    object->rewirePorts();
    object->pushPortSettings();
    return object;
}

// --- inherited operations ---

NameTable& ObjectP::commandTable() {
    // One table serves all objects of this class; it is created on the first call.
    static NameTable table(kCommandTableBuckets);
    return table;
}

// Renames the object and, when it is a flagged null with children, also the text block found
// through its first child.
void ObjectP::setName(const char* name) {
    Object::setName(name);
    if (!isPrimitiveKind12or13Flagged() || childCount(false) == 0 || name == nullptr) return;
    // The text block of the first character takes the group's name with " Block"; the name part
    // is cut so that the whole stays within the member-name limit.
    SceneMember* block = nullptr;
    if (isTextCharacterMember(child(0), &block) && block != nullptr && scene() != nullptr) {
        char buffer[SceneMember::kMaxName + 1];
        constexpr int kSuffix = 6;  // " Block"
        size_t n = std::strlen(name);
        // Cuts by bytes and then steps back over UTF-8 continuation bytes. If the cut falls
        // between the two bytes C3 A9, name[n] is A9, so n moves back to C3 and the whole
        // character is dropped.
        if (n > static_cast<size_t>(SceneMember::kMaxName - kSuffix)) {
            n = static_cast<size_t>(SceneMember::kMaxName - kSuffix);
            while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80)
                --n;
        }
        std::memcpy(buffer, name, n);
        // Copies one byte more than the suffix to take the terminator along; with the longest
        // allowed name this fills the buffer exactly.
        std::memcpy(buffer + n, " Block", kSuffix + 1);
        scene()->makeUniqueNameInPlace(buffer);
        block->setName(buffer);
    }
}

void ObjectP::markWithDependencies() {
    setMarked(1);
    for (MaterialSet* list : {&frontMaterials_, &backMaterials_, &frontDraw_, &backDraw_}) {
        for (int i = 0; i < list->count(); ++i) {
            // The draw lists are visited too, since they are kept apart from the material lists
            // and can name other materials.
            if (PartMaterialStack* stack = list->at(i)) stack->markMaterials();
        }
    }
}

// Takes the box from the bounds port for the quality; any quality other than render uses the
// preview port.
void ObjectP::localBounds(Box3& out, int quality) {
    OutputPort* port = findPort(quality == kQualityRender ? "RenderBounds" : "PreviewBounds");
    const auto* box = port != nullptr ? static_cast<const Box3*>(port->getOutput()) : nullptr;
    if (box != nullptr) {
        out = *box;
        return;
    }
    // Without a port or an output the bounds shrink to a single point at the object's local
    // translation, so the caller still gets a defined box.
    const Vector3 t = localTransform().translate();
    out = Box3::fromCorners(t, t);
}

void ObjectP::objectBounds(Box3& out, int quality) {
    localBounds(out, quality);
}

void* ObjectP::gradients(int quality) {
    OutputPort* port = findPort(quality != 0 ? "RenderGradients" : "PreviewGradients");
    return port != nullptr ? port->getOutput() : nullptr;
}

// Stores the angle and, on request, recomputes the normals of the preview mesh with it at once.
// The result is null for the two null types, which have no mesh.
PackedObjDB* ObjectP::setHardShadingAngle(double angle, bool recomputeNow) {
    setHardShadingAngleField(angle);
    if (recomputeNow) {
        if (PackedObjDB* mesh = dynGeometry(0, nullptr)) mesh->computeNormals(angle, false);
    }
    pushPortSettings();
    addDirtyBits(0x1);
    // Asked for again after the push and not kept from above, because the port may answer
    // differently once its settings have changed.
    return dynGeometry(0, nullptr);
}

void ObjectP::setTime(double /*frame*/, bool /*simulationOn*/) {
    // The object part keeps no per-frame state of its own yet; the requests
    // follow the frame.
    pushPortSettings();
}

// Tells whether every part that this type has is switched on. A cylinder looks at the first three
// switches only, so a fourth switch that is off makes no difference; types not listed have no
// parts to switch off.
bool ObjectP::hasAllParts() const {
    switch (primitiveType_) {
        case kPrimitiveCube:
        case kPrimitiveSlab:
            return faceOn1_ && faceOn2_ && faceOn3_ && faceOn4_ && faceOn5_ && faceOn6_;
        case kPrimitiveCylinder:
            return faceOn1_ && faceOn2_ && faceOn3_;
        case kPrimitiveCone:
            return faceOn1_ && faceOn2_;
        case kPrimitivePyramid3:
            return faceOn1_ && faceOn2_ && faceOn3_ && faceOn4_;
        case kPrimitivePyramid4:
            return faceOn1_ && faceOn2_ && faceOn3_ && faceOn4_ && faceOn5_;
        default:
            return true;
    }
}

// Prefers the requested quality, then the other one if that is up to date. When render is stale
// but preview is current, the answer is preview. When both are stale it is preview too, and the
// caller then has to expect a computation.
int ObjectP::availableQuality(int quality) {
    if (!needsRecompute(quality)) return quality;
    const int other = quality != kQualityRender ? kQualityRender : kQualityPreview;
    if (!needsRecompute(other)) return other;
    return kQualityPreview;
}

// A custom object has one mesh for all qualities, so the quality matters only for primitives.
OutputPort* ObjectP::dynGeometryPort(int quality) {
    if (primitiveType_ == kPrimitiveCustom) return dynPorts_[2].get();
    return dynPorts_[quality != 0 ? 1 : 0].get();
}

PackedObjDB* ObjectP::dynGeometry(int quality, uint64_t* stampOut) {
    if (primitiveType_ == kPrimitiveNull || primitiveType_ == kPrimitiveGroupNull) return nullptr;
    OutputPort* port = dynGeometryPort(geometryQuality(quality));
    auto* mesh = static_cast<PackedObjDB*>(port->getOutput());
    // Read after getOutput so that the stamp belongs to the mesh being returned. For the null
    // types the function has already returned and the caller's variable is untouched.
    if (stampOut != nullptr) *stampOut = port->timestamp();
    return mesh;
}

PackedObjDB* ObjectP::dynGeometryMesh(int quality) {
    return dynGeometry(quality, nullptr);
}

// Gives the mesh the port holds now, going through outputPointer and not getOutput, which lets
// const callers such as elementMaterial use it. The slot choice mirrors dynGeometryPort.
const PackedObjDB* ObjectP::heldDynMesh(int quality) const {
    const int q = geometryQuality(quality);
    const OutputPort* port =
        primitiveType_ == kPrimitiveCustom ? dynPorts_[2].get() : dynPorts_[q != 0 ? 1 : 0].get();
    return static_cast<const PackedObjDB*>(const_cast<OutputPort*>(port)->outputPointer());
}

void ObjectP::collectMaterialNames(DynArray<NameHandle>& list, bool front) {
    // The list is emptied first, so a caller gets the names of this side only and cannot gather
    // both sides in one list.
    list.setCount(0);
    MaterialSet& set = materialStackSet(front);
    for (int i = 0; i < set.count(); ++i) {
        if (const PartMaterialStack* stack = set.at(i)) stack->collectMaterialNames(list);
    }
}

std::unique_ptr<DynArray<NameHandle>> ObjectP::materialNames(bool front) {
    auto list = std::make_unique<DynArray<NameHandle>>();
    collectMaterialNames(*list, front);
    return list;
}

// Only mode 1 is answered, and only against an object of subkind 1, the value finishConstruction
// sets. Both the front and the back stacks must match.
bool ObjectP::sharesSetting(int mode, Object* other) {
    if (other == nullptr || other->subkind() != 1 || mode != 1) return false;
    return sameMaterialStacks(materialSet(true), other->materialSet(true)) &&
           sameMaterialStacks(materialSet(false), other->materialSet(false));
}

void ObjectP::resetPartMaterials() {
    for (int i = 0; i < frontMaterials_.count(); ++i)
        setPartMaterial(i, kDefaultMaterialName, true);
    for (int i = 0; i < backMaterials_.count(); ++i)
        setPartMaterial(i, kDefaultMaterialName, false);
}

// Puts a material on one part and keeps the draw list in line with it. An unknown name or a part
// out of range changes no list, but the refresh at the end still runs.
void ObjectP::setPartMaterial(int part, const char* materialName, bool front) {
    SceneMember* material = scene() != nullptr && materialName != nullptr
                                ? scene()->findMaterial(materialName)
                                : nullptr;
    // Parts past what an element can name would only grow the lists without end.
    if (material != nullptr && part >= 0 && part <= object_p_detail::kMaxAddressablePart) {
        PartMaterialStack* stack = materialStack(part, front);
        if (stack == nullptr) {
            // The temporary stack is destroyed at the end of this statement, so the stack now in
            // the list is looked up again for the draw list below.
            setMaterialStack(part, makeSingleMaterialStack(material).get(), front);
            stack = existingMaterialStack(part, front);
        } else {
            // Only the first item is replaced; further items of an existing stack stay.
            stack->setMaterialAt(0, material->nameHandle());
        }
        if (stack != nullptr) setDrawMaterialStack(part, stack, front);
    }
    addDirtyBits(0x4);
    rewirePorts();
    pushPortSettings();
    // Recomputes the normals of the preview mesh with the unchanged angle. Fragments are left out
    // and keep the normals their mesh has.
    if (!hasFlag(ObjectFlags::isFragment)) setHardShadingAngle(hardShadingAngle(), true);
}

PartMaterialStack* ObjectP::materialStackForElement(int element, bool front, int quality) {
    if (frontMaterials_.isEmpty()) return nullptr;
    return frontMaterials_.at(elementMaterial(element, front, quality));
}

// Returns the part number stored with the element, or -1 when there is no mesh or record. The
// second material counts only for the back side of an object that has the backMaterial flag.
int ObjectP::elementMaterial(int element, bool front, int quality) const {
    const PackedObjDB* mesh = heldDynMesh(quality);
    if (mesh == nullptr || element < 0 || element >= mesh->elementCount()) return -1;
    const PackedElement* record = mesh->elementRecord(element);
    if (record == nullptr) return -1;
    return hasFlag(ObjectFlags::backMaterial) && !front ? record->secondMaterial : record->material;
}

// Returns the normal of the element's first corner, not one computed from its plane. Each failed
// check, from a missing mesh to a bad vertex index, gives the +Z direction, so the result is
// usable as a direction.
Vector3 ObjectP::elementNormal(int element, int quality) {
    const PackedObjDB* mesh = heldDynMesh(quality);
    if (mesh == nullptr || element < 0 || element >= mesh->elementCount()) return {0.0, 0.0, 1.0};
    const PackedElement* record = mesh->elementRecord(element);
    const DynArray<int32_t>& indices = mesh->indexList();
    if (record == nullptr || record->count == 0 || record->first < 0 ||
        record->first >= indices.count())
        return {0.0, 0.0, 1.0};
    const int vertex = indices[record->first];
    if (vertex < 0 || vertex >= mesh->vertexCount()) return {0.0, 0.0, 1.0};
    return mesh->normal(vertex);
}

// A custom mesh is given, not computed from settings, so it never counts as stale.
bool ObjectP::needsRecompute(int quality) {
    if (primitiveType_ == kPrimitiveCustom) return false;
    return !dynGeometryPort(geometryQuality(quality))->isUpToDate();
}

int ObjectP::updateGeometry(int quality) {
    // Called for its effect of bringing the port up to date; the mesh itself is not needed here,
    // and the return value is 0 in every case.
    dynGeometryPort(geometryQuality(quality))->getOutput();
    return 0;
}

bool ObjectP::isPrimitiveKind12or13() const {
    return primitiveType_ == kPrimitiveNull || primitiveType_ == kPrimitiveGroupNull;
}

bool ObjectP::isPrimitiveKind12or13Flagged() const {
    return isPrimitiveKind12or13() && nullType_ == 1;
}

// --- fields ---

void ObjectP::setPrimitiveType(int32_t type) {
    primitiveType_ = type;
    // Needed because the type decides which port supplies the mesh. The three values are not
    // coupled here; that happens when one of them next changes.
    rewirePorts();
    pushPortSettings();
}

// Stores the value, couples the others to it and pushes. An equal value returns at once, which
// saves a push with unchanged settings.
void ObjectP::setPrimVal1(double value) {
    if (value == primVal1_) return;
    primVal1_ = value;
    syncPrimVals();
    pushPortSettings();
}

void ObjectP::setPrimVal2(double value) {
    if (value == primVal2_) return;
    primVal2_ = value;
    syncPrimVals();
    pushPortSettings();
}

void ObjectP::setPrimVal3(double value) {
    if (value == primVal3_) return;
    primVal3_ = value;
    // For types that tie the third value to the first, this puts it back: on a sphere with first
    // value 5, setting the third to 8 leaves 5.
    syncPrimVals();
    pushPortSettings();
}

// Keeps the values consistent with the type, with the first value leading: a sphere copies it to
// the other two, round and pyramid types to the third. The fields are written directly, as going
// through the setters would call back into this function.
void ObjectP::syncPrimVals() {
    switch (primitiveType_) {
        case kPrimitiveSphere:
            primVal2_ = primVal1_;
            primVal3_ = primVal1_;
            break;
        case kPrimitiveCylinder:
        case kPrimitiveCone:
        case kPrimitivePyramid3:
        case kPrimitivePyramid4:
            primVal3_ = primVal1_;
            break;
        default:
            // The remaining types have three independent values, and the setter that called pushes
            // the settings itself.
            return;
    }
    pushPortSettings();
}

void ObjectP::setMeshType(int32_t type) {
    meshType_ = type;
    pushPortSettings();
}

void ObjectP::setNullType(int32_t type) {
    nullType_ = type;
    pushPortSettings();
}

// Parts are counted from 0 while the fields are counted from 1. A part without a switch counts as
// on.
bool ObjectP::faceOn(int part) const {
    switch (part) {
        case 0:
            return faceOn1_;
        case 1:
            return faceOn2_;
        case 2:
            return faceOn3_;
        case 3:
            return faceOn4_;
        case 4:
            return faceOn5_;
        case 5:
            return faceOn6_;
        default:
            return true;
    }
}

void ObjectP::setFaceOn(int part, bool on) {
    bool* switches[6] = {&faceOn1_, &faceOn2_, &faceOn3_, &faceOn4_, &faceOn5_, &faceOn6_};
    // A part outside 0 to 5 has no switch and is ignored.
    if (part >= 0 && part < 6) *switches[part] = on;
    pushPortSettings();
}

void ObjectP::setSubdivisions(int32_t x, int32_t y) {
    subdivisionsX_ = x;
    subdivisionsY_ = y;
    pushPortSettings();
}

void ObjectP::setFlipV(bool on) {
    flipV_ = on;
    pushPortSettings();
}

void ObjectP::setFilename(const char* path) {
    // Null is stored as an empty path. The counter advances even when the path is the same as
    // before.
    filename_.assignNormalized(path != nullptr ? path : "");
    advanceChangeCounter();
}

void ObjectP::advanceChangeCounter() {
    // Wraps to 1, never back to the "unchanged" -1.
    if (changeCounter_ < 0 || changeCounter_ == std::numeric_limits<int32_t>::max())
        changeCounter_ = 1;
    else
        ++changeCounter_;
}

// Writes the name for the stored code, or "Unknown" when the table lacks it. The copy is cut to
// the buffer and terminated, so size 4 turns "FACT" into "FAC".
void ObjectP::fileTypeName(char* buffer, int size) const {
    if (buffer == nullptr || size <= 0) return;
    const char* name = "Unknown";
    for (const auto& entry : object_p_detail::kFileTypes) {
        if (entry.code == fileType_) name = entry.name;
    }
    std::snprintf(buffer, static_cast<size_t>(size), "%s", name);
}

// The match is exact, including case. Null and unknown names give 0, which is also the code of
// "VLO", so the result alone does not tell these apart.
int32_t ObjectP::fileTypeCode(const char* name) {
    if (name == nullptr) return 0;
    for (const auto& entry : object_p_detail::kFileTypes) {
        if (std::strcmp(entry.name, name) == 0) return entry.code;
    }
    return 0;
}

void ObjectP::setOrigName(const char* name) {
    if (name == nullptr) name = "";
    size_t n = std::strlen(name);
    // At most kOrigNameCapacity - 1 bytes are kept; a null name is treated as empty.
    if (n > kOrigNameCapacity - 1) {
        n = kOrigNameCapacity - 1;
        // Back off continuation bytes so no UTF-8 character is cut in half.
        while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80)
            --n;
    }
    origName_.assign(name, n);
}
