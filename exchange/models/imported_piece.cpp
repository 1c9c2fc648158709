/*
 * Turns parsed model data into meshes and the meshes into scene objects. PieceMeshBuilder merges
 * face corners into vertices, one piece at a time: begin, then corner for the corners, then end,
 * which sets the mesh's flags. addImportedPieces takes finished pieces, names them through
 * uniqueMemberName and creates an object for each one that has geometry, placed either as the file
 * says or with its pivot in the middle. An ImportTarget carries the settings that stay the same
 * across a call.
 */
#include "exchange/models/imported_piece.h"

#include <cstring>
#include <utility>

#include "core/box3.h"
#include "core/name_table.h"
#include "objects/object_p.h"
#include "scene/dag_node.h"
#include "scene/node_transform.h"
#include "scene/scene.h"

// The heads are sized here, one per position, so the positions must be complete before the builder
// is made.
PieceMeshBuilder::PieceMeshBuilder(const std::vector<Vector3f>& positions,
                                   const std::vector<TexPair>& texCoords,
                                   const std::vector<Vector3f>& normals)
    : positions_(positions),
      texCoords_(texCoords),
      normals_(normals),
      head_(positions.size(), -1) {}

// Only the heads the last piece used are reset, so many small pieces over one large position array
// don't each pay for the whole array. touched_ has to be walked before it is cleared.
void PieceMeshBuilder::begin(PackedObjDB* mesh) {
    mesh_ = mesh;
    for (int p : touched_)
        head_[static_cast<size_t>(p)] = -1;
    touched_.clear();
    links_.clear();
    anyTex_ = false;
    anyNormal_ = false;
}

// Vertices that share a position form a linked list starting at its head. Corner (5, 2, 1) adds a
// link; (5, 3, 1) finds no match and adds a second, pointing back to the first; (5, 2, 1) again
// walks to the first link and returns its vertex. A negative t or n means none, while p must be a
// valid index.
int PieceMeshBuilder::corner(int p, int t, int n) {
    int& head = head_[static_cast<size_t>(p)];
    if (head < 0) touched_.push_back(p);
    for (int k = head; k >= 0; k = links_[static_cast<size_t>(k)].next) {
        const Link& link = links_[static_cast<size_t>(k)];
        if (link.t == t && link.n == n) return link.vertex;
    }
    const Vector3f& position = positions_[static_cast<size_t>(p)];
    const TexPair tex = t >= 0 ? texCoords_[static_cast<size_t>(t)] : TexPair{};
    const Vector3f normal = n >= 0 ? normals_[static_cast<size_t>(n)] : Vector3f{};
    // One corner with a coordinate is enough to flag the whole mesh; corners without one are
    // stored with the default value.
    anyTex_ = anyTex_ || t >= 0;
    anyNormal_ = anyNormal_ || n >= 0;
    const int vertex = mesh_->addPackedVertex(position.x, position.y, position.z, tex.u, tex.v,
                                              normal.x, normal.y, normal.z);
    mesh_->includeInBounds({position.x, position.y, position.z});
    links_.push_back({t, n, vertex, head});
    head = static_cast<int>(links_.size()) - 1;
    return vertex;
}

// Flags already on the mesh are kept and only added to.
void PieceMeshBuilder::end() {
    uint32_t flags = mesh_->flags();
    if (anyTex_) flags |= PackedObjDB::kHasTexCoords;
    if (anyNormal_) flags |= PackedObjDB::kHasNormals;
    mesh_->setFlags(flags);
}

ImportTarget::ImportTarget(const char* file, DAGNode* under, DynArray<Object*>& created,
                           int typeCode, bool pointAfterFinalDigit)
    : path(file),
      parent(under),
      list(&created),
      fileType(typeCode),
      hardShadingAngle(hardShadingAngleDefault()),
      pointAfterDigit(pointAfterFinalDigit) {}

std::string uniqueMemberName(DAGNode* parent, const std::string& name, bool pointAfterDigit) {
    Scene* scene = parent != nullptr ? parent->scene() : nullptr;
    if (scene == nullptr || scene->nameTable() == nullptr) return name;
    char buffer[NameEntry::kMaxName + 1];
    // The name is cut to the table's limit before the test, so that two long names differing only
    // past the limit are seen as the same.
    NameTable::cutName(name.c_str(), buffer);
    if (!scene->nameTable()->contains(buffer, true, false)) return buffer;
    std::string wanted = buffer;
    // Keeps whatever is added for uniqueness apart from the name's own number: "Cube1" becomes
    // "Cube1." first. A name already at full length has no room for the point and goes without.
    if (pointAfterDigit && !wanted.empty() && wanted.back() >= '0' && wanted.back() <= '9' &&
        wanted.size() < static_cast<size_t>(NameEntry::kMaxName)) {
        wanted += '.';
    }
    std::snprintf(buffer, sizeof buffer, "%s", wanted.c_str());
    scene->makeUniqueNameInPlace(buffer);
    return buffer;
}

int addImportedPieces(std::vector<ImportedPiece>& pieces, const ImportTarget& target) {
    if (target.parent == nullptr || target.parent->scene() == nullptr) return 0;
    Scene* scene = target.parent->scene();
    int created = 0;
    for (ImportedPiece& piece : pieces) {
        PackedObjDB& mesh = piece.mesh;
        if (mesh.elementCount() == 0 || mesh.vertexCount() == 0) continue;
        if (!piece.fileNormals) {
            // Needs the target's angle, so a caller with an angle per piece must set it before
            // this call.
            mesh.computeNormals(target.hardShadingAngle, false);
            mesh.setFlags(mesh.flags() | PackedObjDB::kHasNormals);
        }
        const std::string name =
            uniqueMemberName(target.parent, piece.name, target.pointAfterDigit);
        auto* object = new ObjectP(scene, name.c_str());
        // The object remembers the file's name even where the scene's name had to differ.
        object->setOrigName(piece.name.c_str());
        object->setFileType(target.fileType);
        object->setParentByName(target.parent->name());
        if (target.path != nullptr) object->setFilename(target.path);
        if (piece.fileNormals)
            object->setHardShadingAngle(-1.0, false);
        else
            object->setHardShadingAngle(target.hardShadingAngle, false);
        // The piece is spent here: its mesh moves into the object rather than being copied.
        object->customGeometryPort().mesh() = std::move(mesh);
        object->customGeometryPort().stamp();
        object->markGeometryChanged();
        // Looks the material up by name, so importers create materials and correct the names
        // before they call this function.
        if (!piece.materialName.empty())
            object->setMaterialByName(0, piece.materialName.c_str(), true);
        if (piece.placed) {
            // local = world * parent's inverse; the pivot moves without moving the object.
            NodeTransform& transform = object->localTransform();
            transform.setMatrix(
                Matrix4::multiply(piece.world, Matrix4::inverseOf(target.parent->worldMatrix())));
            const Matrix4 kept = transform.matrix();
            // The matrix is saved before the pivot is set and written back after it, because
            // setting the pivot may change it.
            transform.setOrigin(piece.pivot.x, piece.pivot.y, piece.pivot.z);
            transform.setMatrix(kept);
            if (target.list != nullptr) target.list->append(object);
            ++created;
            // A placed piece has its pivot from the file, so the centring below must not run for
            // it.
            continue;
        }
        // The pivot goes to the middle of the box; the matrix is given back so nothing moves.
        Box3 box;
        // The box comes from the object, so the mesh has to be in place by now.
        object->snapBounds(box, 1);
        NodeTransform& transform = object->localTransform();
        const Matrix4 before = transform.matrix();
        // A box from 2 to 6 along x puts the pivot at x = 4.
        transform.setOrigin((box.xMin + box.xMax) * 0.5, (box.yMin + box.yMax) * 0.5,
                            (box.zMin + box.zMax) * 0.5);
        transform.setMatrix(before);
        if (target.list != nullptr) target.list->append(object);
        ++created;
    }
    return created;
}
