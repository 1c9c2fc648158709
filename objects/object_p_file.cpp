/*
 * Turns an object into keyword lines and back, and moves meshes between the custom store, other
 * objects and OBJ files. Writing puts out the base-class lines, the fields, the front material
 * stacks and, for custom geometry, the mesh block. Reading goes through static readers tied to
 * keywords by registerCommands; they fetch their arguments before changing the object and return
 * -1 when one cannot be read. Nested blocks are pushed on the stream at "begin"; "end ObjectP"
 * then rebinds the front materials and pushes the final requests to the ports. Both directions
 * share one type-name table.
 */
#include "objects/object_p.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/command_io.h"
#include "geometry/obj_model_reader.h"
#include "geometry/obj_model_writer.h"
#include "objects/geometry_cmd.h"
#include "objects/object_file_keywords.h"
#include "objects/object_ports.h"
#include "scene/scene.h"
#include "scene/scene_member.h"

namespace object_p_file_detail {

// Type names by value; "CUSTOM" stands for 0 and any value outside the table.
constexpr const char* kTypeNames[] = {"CUSTOM",   "SPHERE",   "PLANE", "FLOOR",     "CUBE",
                                      "SLAB",     "CYLINDER", "CONE",  "TORUS",     "PYRAMID3",
                                      "PYRAMID4", "DISK",     "NULL",  "GROUP_NULL"};
// Counted from the table, so the range checks follow when a name is appended. A name's position is
// its type value: inserting one in the middle would change the meaning of the later types.
constexpr int kTypeCount = static_cast<int>(sizeof kTypeNames / sizeof kTypeNames[0]);

const char* typeName(int32_t type) {
    // Type 6 gives CYLINDER; 14 or -3 fails the range check and gives CUSTOM instead of reading
    // outside the table.
    return type >= 1 && type < kTypeCount ? kTypeNames[type] : kTypeNames[0];
}

// -1 for a word that names no type.
int typeOfName(const char* name) {
    // The comparison is exact, case included, so "sphere" gives -1. CUSTOM is a listed name and
    // gives 0, which keeps it apart from an unknown word.
    for (int i = 0; i < kTypeCount; ++i)
        if (std::strcmp(kTypeNames[i], name) == 0) return i;
    return -1;
}

// The cast from void* is unchecked, so this suits only ports whose output is a PackedObjDB. A
// missing port gives null, which callers have to test for.
PackedObjDB* portMesh(OutputPort* port) {
    return port != nullptr ? static_cast<PackedObjDB*>(port->outputPointer()) : nullptr;
}

// Appends every vertex and element of source behind what mesh holds, polylines and point sets
// included, indices shifted past mesh's vertices.
void appendWholeMesh(PackedObjDB& mesh, const PackedObjDB& source) {
    // Taken before the first vertex is added, because the count grows in the loop below. With 10
    // vertices already in mesh, corner 2 of a source element becomes 12.
    const int base = mesh.vertexCount();
    for (const PackedVertex& v : source.vertices()) {
        mesh.addPackedVertex(v.x, v.y, v.z, v.u, v.v, v.nx, v.ny, v.nz);
        mesh.includeInBounds({v.x, v.y, v.z});
    }
    DynArray<int> indices;
    for (int i = 0; i < source.elementCount(); ++i) {
        int kind = 0;
        int material = 0;
        int tag = 0;
        indices.setCount(0);
        source.elementVertexIndices(i, kind, material, indices, &tag);
        for (int k = 0; k < indices.count(); ++k)
            indices[k] += base;
        // Material number and tag pass through unchanged; only the vertex indices are shifted. An
        // element without corners passes null, as there is no first entry to point at.
        mesh.appendElement(kind, material, indices.count(),
                           indices.count() > 0 ? &indices[0] : nullptr, tag);
    }
    // The flags become the union of both meshes. If either one had texture coordinates, the result
    // counts as having them, and addSphericalTexCoords then leaves it alone.
    mesh.setFlags(mesh.flags() | source.flags());
}

}  // namespace object_p_file_detail

// --- imported and custom geometry ---

int ObjectP::syncCustomDynamic() {
    // Slot 2 is the Custom dynamic port. If it or the custom port does not exist, nothing is
    // copied and the result is still 0.
    const PackedObjDB* imported = object_p_file_detail::portMesh(dynPorts_[2].get());
    if (imported != nullptr && customPort_) customPort_->mesh().assign(*imported);
    return 0;
}

void ObjectP::addSphericalTexCoords() {
    if (!customPort_) return;
    PackedObjDB& mesh = customPort_->mesh();
    if ((mesh.flags() & PackedObjDB::kHasTexCoords) != 0) return;
    for (int i = 0; i < mesh.vertexCount(); ++i) {
        const PackedVertex& vertex = mesh.vertices()[i];
        // Only the direction from the object's origin counts, so the mapping does not depend on
        // the size of the mesh.
        const Vector3f p = Vector3f{vertex.x, vertex.y, vertex.z}.normalized();
        const double h = std::sqrt(double{p.x} * p.x + double{p.z} * p.z);
        // h is the distance from the Y axis and k the cosine of the angle from +Z around it. On
        // the axis h is 0 and the angle has no meaning; k = 0 avoids the division and gives u =
        // 0.25.
        const double k = h != 0.0 ? p.z / h : 0.0;
        // Seam towards -Z: u runs 0 to 0.5 on the x <= 0 side and 0.5 to 1 on the other.
        const double a = std::acos(k) / 3.1415927 * 0.5;
        // For p = (1, 0, 0), k is 0, a is 0.25 and so u is 0.75 and v 0.5; for (-1, 0, 0) u is
        // 0.25. Both sides meet at u = 0.5 towards +Z, where a is 0.
        const double u = p.x > 0.0f ? 0.5 + a : 0.5 - a;
        const double v = 0.5 + 0.5 * p.y;
        mesh.setTexCoord(i, static_cast<float>(u), static_cast<float>(v));
    }
    mesh.setFlags(mesh.flags() | PackedObjDB::kHasTexCoords);
    customPort_->stamp();
}

void ObjectP::copyGeometryFrom(const ObjectP& other) {
    if (&other == this) return;
    auto& source = const_cast<ObjectP&>(other);
    // Ports are matched slot by slot, and a slot that is missing on either side is skipped,
    // leaving this object's mesh there as it was.
    for (int q = 0; q < 2; ++q)
        if (primitivePorts_[q] && source.primitivePorts_[q])
            primitivePorts_[q]->mesh().assign(source.primitivePorts_[q]->mesh());
    if (customPort_ && source.customPort_) customPort_->mesh().assign(source.customPort_->mesh());
    for (int q = 0; q < 3; ++q) {
        PackedObjDB* to = object_p_file_detail::portMesh(dynPorts_[q].get());
        const PackedObjDB* from = object_p_file_detail::portMesh(source.dynPorts_[q].get());
        if (to != nullptr && from != nullptr) to->assign(*from);
    }
    // All bits are cleared first so that the other object's mask replaces this one's instead of
    // being merged with it.
    clearChangeBits(~0u);
    addDirtyBits(other.changeMask() | ObjectChange::boundsStale);
    // A reader lives only between "begin GeometryCmd" and "end ObjectP"; none is on a stream now.
    pendingGeometryReader_.reset();
    advanceChangeCounter();
    // Only the unset state (-1) is taken over. If the other object has an angle of 30 and this one
    // 45, this one keeps 45; if the other has -1, this one becomes -1 too.
    setHardShadingAngle(other.hardShadingAngle() == -1.0 ? -1.0 : hardShadingAngle(), true);
    rewirePorts();
    pushPortSettings();
}

int ObjectP::readOBJ(const char* path) {
    if (path == nullptr || !customPort_) return -1;
    // The packed store resolves corners against the positions staged in the same build, so the
    // file goes into a store of its own and is then appended whole.
    PackedObjDB fileMesh;
    // A failed read returns here, before the custom mesh, the file name or the port's stamp has
    // been touched.
    if (readOBJModel(&fileMesh, nullptr, path, nullptr) != 0) return -1;
    fileMesh.packStaged();
    object_p_file_detail::appendWholeMesh(customPort_->mesh(), fileMesh);
    filename_.assign(path, false);
    customPort_->stamp();
    return 0;
}

int ObjectP::writeOBJ(const char* path) {
    // Custom geometry is taken from the Custom slot, a primitive from the Preview slot, so a
    // primitive is exported at preview quality. Without a port, an empty mesh is written.
    const int port = primitiveType_ == kPrimitiveCustom ? 2 : 0;
    const PackedObjDB* mesh = object_p_file_detail::portMesh(dynPorts_[port].get());
    PackedObjDB empty;
    return writeObjectOBJ(mesh != nullptr ? mesh : &empty, nullptr, path, nullptr);
}

void ObjectP::swapUnmappedTexCoords(DynArray<float>* saved, bool save) {
    if (!customPort_) return;
    PackedObjDB& mesh = customPort_->mesh();
    const int n = mesh.vertexCount();
    // The list must hold one pair per vertex, 8 floats for 4 vertices. If it does not fit, for
    // example because readOBJ has appended vertices since, the call changes neither the mesh nor
    // saved.
    if (unmappedTexCoords_.count() == 0 || unmappedTexCoords_.count() != 2 * n) return;
    if (saved != nullptr && save) {
        // The current coordinates have to be saved before the loop below overwrites them.
        // unmappedTexCoords_ itself is never written here, so the pair of calls can be repeated.
        saved->setCount(0);
        for (int i = 0; i < n; ++i) {
            saved->append(mesh.vertices()[i].u);
            saved->append(mesh.vertices()[i].v);
        }
    }
    // A saved list of the wrong length is not used; the unmapped coordinates are then written
    // again.
    const bool fromSaved = saved != nullptr && !save && saved->count() == 2 * n;
    const DynArray<float>& from = fromSaved ? *saved : unmappedTexCoords_;
    for (int i = 0; i < n; ++i)
        mesh.setTexCoord(i, from[2 * i], from[2 * i + 1]);
}

double ObjectP::smoothnessFromFlatness(double flatness, bool render) {
    // The leading :: selects the free function. Without it the name would find this member, which
    // would call itself without end.
    return ::smoothnessFromFlatness(flatness, render);
}

// --- writer ---

int ObjectP::writeCommands(CommandIO* io) {
    const int result = Object::writeCommands(io);
    // A failure in the base class is passed on at once, before any ObjectP line is written.
    if (result != 0) return result;
    std::string line = "filename ";
    CommandIO::appendQuoted(line, filename_.c_str());
    line += '\n';
    io->writeText(line);
    // Reading takes a name it does not list ("Unknown" included) as the own format, so a type
    // without a name is saved as that one: the saved lines read back to the same bytes.
    char typeName[16];
    fileTypeName(typeName, sizeof typeName);
    if (fileTypeCode(typeName) == 0) std::snprintf(typeName, sizeof typeName, "VLO");
    line = "fileType ";
    CommandIO::appendQuoted(line, typeName);
    line += '\n';
    io->writeText(line);
    line = "origName ";
    CommandIO::appendQuoted(line, origName_);
    line += '\n';
    io->writeText(line);
    io->printLine("selected %d\n", isSelected() ? 1 : 0);
    io->printLine("primitiveType %s\n", object_p_file_detail::typeName(primitiveType_));
    // Written for group nulls only, and only for the two values that have a word readNullType
    // understands.
    if (primitiveType_ == kPrimitiveGroupNull && (nullType_ == 0 || nullType_ == 1))
        io->printLine("nullType %s\n", nullType_ == 0 ? "3D" : "TEXTBLOCK");
    io->printLine("primVal1 %f\n", primVal1_);
    io->printLine("primVal2 %f\n", primVal2_);
    io->printLine("primVal3 %f\n", primVal3_);
    const bool faces[6] = {faceOn1_, faceOn2_, faceOn3_, faceOn4_, faceOn5_, faceOn6_};
    for (int k = 0; k < 6; ++k)
        io->printLine("faceOn%d %d\n", k + 1, faces[k] ? 1 : 0);
    io->printLine("smoothnessPreview %f\n", smoothnessPreview());
    io->printLine("smoothnessRender %f\n", smoothnessRender());
    // The list index is written with each stack, so an empty slot can be skipped without moving
    // the later stacks to other parts.
    for (int i = 0; i < frontMaterials_.count(); ++i)
        if (PartMaterialStack* stack = frontMaterials_.at(i)) stack->writeIndexedObject(io, i);
    if (primitiveType_ == kPrimitiveCustom && customPort_) {
        // The file keeps the coordinates as loaded; the mesh in memory is the same afterwards.
        DynArray<float> saved;
        // The two calls must enclose the writing of the block: the first puts the loaded
        // coordinates into the mesh, the second takes the current ones back from saved. If the
        // unmapped list does not fit the mesh, both do nothing and the mesh is written as it
        // stands.
        swapUnmappedTexCoords(&saved, true);
        GeometryCmd block(&customPort_->mesh());
        block.writeObject(io);
        swapUnmappedTexCoords(&saved, false);
    }
    // The single writes above are not checked one by one; a failure in them is reported here.
    return io->writeFailed() ? -1 : 0;
}

// --- keywords ---

void ObjectP::registerCommands() {
    Object::registerCommands();
    registerCommand("begin", readBegin);
    registerCommand("end", readEnd);
    registerCommand("selected", readSelected);
    registerCommand("material", readMaterial);
    registerCommand("backMaterial", readBackMaterial);
    registerCommand("filename", readFilename);
    registerCommand("fileType", readFileType);
    registerCommand("origName", readOrigName);
    registerCommand("hardShadingAngle", readHardShadingAngle);
    registerCommand("hasFragments", readHasFragments);
    registerCommand("isFragment", readIsFragment);
    registerCommand("animateFragments", readAnimateFragments);
    registerIgnoredMapKeywords(*this);
    registerCommand("primitiveType", readPrimitiveType);
    registerCommand("nullType", readNullType);
    // The template argument picks the field. The template bodies stand further down in this source
    // file and are instantiated by these registrations, so moving the registrations to another
    // source file would leave the readers undefined at link time.
    registerCommand("primVal1", readPrimVal<1>);
    registerCommand("primVal2", readPrimVal<2>);
    registerCommand("primVal3", readPrimVal<3>);
    registerCommand("faceOn1", readFaceOn<1>);
    registerCommand("faceOn2", readFaceOn<2>);
    registerCommand("faceOn3", readFaceOn<3>);
    registerCommand("faceOn4", readFaceOn<4>);
    registerCommand("faceOn5", readFaceOn<5>);
    registerCommand("faceOn6", readFaceOn<6>);
    // These two take flatness values and convert them to smoothness. The writer above puts out the
    // smoothness keywords instead, so a file saved again carries the converted values.
    registerCommand("flatPreview", readFlatPreview);
    registerCommand("flatRender", readFlatRender);
    registerCommand("smoothnessPreview", readSmoothnessPreview);
    registerCommand("smoothnessRender", readSmoothnessRender);
    registerCommand("meshType", readMeshType);
}

void ObjectP::bindFrontMaterials() {
    for (int i = 0; i < frontMaterials_.count(); ++i) {
        PartMaterialStack* stack = frontMaterials_.at(i);
        if (stack == nullptr) continue;
        // Copying a stack onto itself resolves every item's name again in the scene.
        const std::unique_ptr<PartMaterialStack> names = stack->clone();
        stack->copyFrom(scene(), *names, 0);
    }
}

int ObjectP::readBegin(CommandIO* io, CommandEnabler* self) {
    auto* object = static_cast<ObjectP*>(self);
    char name[64];
    if (io->readToken(name, sizeof name) != 0) return -1;
    if (std::strcmp(name, "GeometryCmd") == 0) {
        if (!object->customPort_) return -1;
        // The object owns the reader while the stream gets a bare pointer, so the reader has to
        // live until its block has been read. It fills the custom mesh directly, and readEnd
        // releases it.
        object->pendingGeometryReader_ =
            std::make_unique<GeometryCmd>(&object->customPort_->mesh());
        io->pushObject(object->pendingGeometryReader_.get());
        return 0;
    }
    if (std::strcmp(name, "MaterialStack") != 0)
        return io->failWith(CommandMessage::unknownClass, name);
    int index = -1;
    if (io->readOnOff(&index) != 0) return -1;
    // Stacks exist for parts 0 to 5 only; a larger index from a damaged file would grow the list
    // without bound.
    if (index < 0 || index > kMaxPartIndex) return -1;
    MaterialSet& list = object->frontMaterials_;
    // Gaps are filled with new stacks, so that parts may come in any order. Index 3 on an empty
    // list appends slots 0 to 3, and slot 3 is then replaced below.
    while (list.count() <= index)
        list.append(newMaterialStack());
    std::unique_ptr<PartMaterialStack> fresh = newMaterialStack();
    // The block is read into a new stack, so no items of the old one remain; the mapping owner is
    // the one thing carried over.
    if (const PartMaterialStack* old = list.at(index)) fresh->setMappingOwner(old->mappingOwner());
    list.set(index, std::move(fresh));
    // The pointer comes from the list because fresh is empty after the move.
    io->pushObject(list.at(index));
    return 0;
}

int ObjectP::readEnd(CommandIO* io, CommandEnabler* self) {
    auto* object = static_cast<ObjectP*>(self);
    char name[64];
    if (io->readToken(name, sizeof name) != 0) return -1;
    // A block closed under another name is an error, and the object then stays on the stream.
    if (std::strcmp(name, "ObjectP") != 0) return -1;
    object->pendingGeometryReader_.reset();
    io->popObject();
    // The mesh was filled in place, not by the port's compute, so the port is stamped here, before
    // the final settings are pushed.
    if (object->customPort_) object->customPort_->stamp();
    object->bindFrontMaterials();
    object->pushPortSettings();
    return 0;
}

int ObjectP::readSelected(CommandIO* io, CommandEnabler* self) {
    auto* object = static_cast<ObjectP*>(self);
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    // Only a nonzero value acts: 0 does not deselect the object, and an object without a scene
    // ignores the line.
    if (value != 0 && object->scene() != nullptr)
        object->scene()->addToSelection(object, true, true, true);
    return 0;
}

int ObjectP::readMaterialOfSide(CommandIO* io, CommandEnabler* self, bool front) {
    auto* object = static_cast<ObjectP*>(self);
    int part = 0;
    if (io->readOnOff(&part) != 0) return -1;
    char name[256];
    if (io->readToken(name, sizeof name) != 0) return -1;
    // Parts run 0 to 5; another number from a damaged file names no stack.
    if (part < 0 || part > kMaxPartIndex) return 0;
    sanitizeMemberName(name);
    // The name is set even if the scene has no such material; a stack built from the material
    // follows only when it is found. The name is sanitized first, so both steps use the same
    // spelling.
    object->setPartMaterial(part, name, front);
    if (object->scene() == nullptr) return 0;
    if (const SceneMember* material = object->scene()->findMaterial(name)) {
        const std::unique_ptr<PartMaterialStack> stack = makeSingleMaterialStack(material);
        object->setMaterialStack(part, stack.get(), front);
    }
    return 0;
}

int ObjectP::readMaterial(CommandIO* io, CommandEnabler* self) {
    return readMaterialOfSide(io, self, true);
}

int ObjectP::readBackMaterial(CommandIO* io, CommandEnabler* self) {
    return readMaterialOfSide(io, self, false);
}

int ObjectP::readFilename(CommandIO* io, CommandEnabler* self) {
    // Read whole, so that a path too long to keep is marked cut rather than silently shortened.
    std::string path;
    if (io->readTokenText(path) != 0) return -1;
    static_cast<ObjectP*>(self)->filename_.assign(path.c_str(), true);
    return 0;
}

int ObjectP::readFileType(CommandIO* io, CommandEnabler* self) {
    char name[260];
    if (io->readToken(name, sizeof name) != 0) return -1;
    static_cast<ObjectP*>(self)->setFileTypeName(name);
    return 0;
}

int ObjectP::readOrigName(CommandIO* io, CommandEnabler* self) {
    char name[256];
    if (io->readToken(name, sizeof name) != 0) return -1;
    static_cast<ObjectP*>(self)->setOrigName(name);
    return 0;
}

int ObjectP::readHardShadingAngle(CommandIO* io, CommandEnabler* self) {
    auto* object = static_cast<ObjectP*>(self);
    double angle = 0.0;
    if (io->readDouble(&angle) != 0) return -1;
    // With false no recomputation is asked for here; the new angle goes out with the settings
    // pushed next.
    object->setHardShadingAngle(angle, false);
    object->pushPortSettings();
    return 0;
}

int ObjectP::readPrimitiveType(CommandIO* io, CommandEnabler* self) {
    auto* object = static_cast<ObjectP*>(self);
    char name[256];
    if (io->readToken(name, sizeof name) != 0) return -1;
    const int type = object_p_file_detail::typeOfName(name);
    if (type == kPrimitiveSphere || type == kPrimitivePlane || type == kPrimitiveFloor ||
        type == kPrimitiveCube) {
        // For these four the field is set directly and the ports are rewired before the request is
        // pushed; the other primitives go through setPrimitiveType. CUSTOM and unknown words take
        // neither branch, so the current type stays.
        object->primitiveType_ = type;
        object->rewirePorts();
        object->pushPortSettings();
    } else if (type > kPrimitiveCustom) {
        object->setPrimitiveType(type);
    }
    // Values read before the type follow its rule too (a sphere's three sizes are its radius),
    // as they would read after it: otherwise the saved file reads back as another object.
    object->syncPrimVals();
    object->pushPortSettings();
    return 0;
}

int ObjectP::readNullType(CommandIO* io, CommandEnabler* self) {
    auto* object = static_cast<ObjectP*>(self);
    char name[256];
    if (io->readToken(name, sizeof name) != 0) return -1;
    // Any other word leaves the null type as it was and is not an error.
    if (std::strcmp(name, "3D") == 0)
        object->nullType_ = 0;
    else if (std::strcmp(name, "TEXTBLOCK") == 0)
        object->nullType_ = 1;
    object->pushPortSettings();
    return 0;
}

template <int N>
int ObjectP::readPrimVal(CommandIO* io, CommandEnabler* self) {
    auto* object = static_cast<ObjectP*>(self);
    double value = 0.0;
    if (io->readDouble(&value) != 0) return -1;
    // A reference to the field chosen by N, so the assignment below writes into the object itself.
    // syncPrimVals runs only on a real change, while the settings are pushed either way.
    double& field = N == 1 ? object->primVal1_ : N == 2 ? object->primVal2_ : object->primVal3_;
    if (value != field) {
        field = value;
        object->syncPrimVals();
    }
    object->pushPortSettings();
    return 0;
}

template <int N>
int ObjectP::readFaceOn(CommandIO* io, CommandEnabler* self) {
    auto* object = static_cast<ObjectP*>(self);
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    bool* faces[6] = {&object->faceOn1_, &object->faceOn2_, &object->faceOn3_,
                      &object->faceOn4_, &object->faceOn5_, &object->faceOn6_};
    *faces[N - 1] = value != 0;
    object->pushPortSettings();
    return 0;
}

int ObjectP::readFlatPreview(CommandIO* io, CommandEnabler* self) {
    auto* object = static_cast<ObjectP*>(self);
    double value = 0.0;
    if (io->readDouble(&value) != 0) return -1;
    // The flag picks the conversion: false here, true in readFlatRender. The same flatness may
    // therefore give different smoothness values for the two qualities.
    object->setSmoothnessPreview(smoothnessFromFlatness(value, false));
    object->pushPortSettings();
    return 0;
}

int ObjectP::readFlatRender(CommandIO* io, CommandEnabler* self) {
    auto* object = static_cast<ObjectP*>(self);
    double value = 0.0;
    if (io->readDouble(&value) != 0) return -1;
    object->setSmoothnessRender(smoothnessFromFlatness(value, true));
    object->pushPortSettings();
    return 0;
}

int ObjectP::readSmoothnessPreview(CommandIO* io, CommandEnabler* self) {
    auto* object = static_cast<ObjectP*>(self);
    double value = 0.0;
    if (io->readDouble(&value) != 0) return -1;
    // Stored as read, without the conversion that readFlatPreview applies. Both keywords set the
    // same value, so the later line in a file wins.
    object->setSmoothnessPreview(value);
    object->pushPortSettings();
    return 0;
}

int ObjectP::readSmoothnessRender(CommandIO* io, CommandEnabler* self) {
    auto* object = static_cast<ObjectP*>(self);
    double value = 0.0;
    if (io->readDouble(&value) != 0) return -1;
    object->setSmoothnessRender(value);
    object->pushPortSettings();
    return 0;
}

int ObjectP::readMeshType(CommandIO* io, CommandEnabler* self) {
    auto* object = static_cast<ObjectP*>(self);
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    // The field is set directly, and the push that follows hands the new mesh type on to the
    // ports.
    object->meshType_ = value;
    object->pushPortSettings();
    return 0;
}
