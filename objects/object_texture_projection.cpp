// Texture projection of a freshly built object mesh.

#include "objects/object_geometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/matrix4.h"
#include "geometry/packed_obj_db.h"
#include "scene/object.h"
#include "scene/object_services.h"
#include "scene/scene.h"

namespace object_texture_projection {

// Mapping-needs bits that wrap around the object and so may leave a seam.
constexpr int kNeedsUV = 0x1;
constexpr int kNeedsSpherical = 0x2;
constexpr int kNeedsPlanar = 0x4;
constexpr int kNeedsCylindrical = 0x8;
constexpr int kNeedsCubic = 0x10;
constexpr int kNeedsCamera = 0x20;

struct PartMapping {
    PartMaterialStack* stack = nullptr;
    bool relative = false;  // positions go through `toOwner` into the owner's space
    Matrix4 toOwner;
    // Read once for all the part's vertices: the stack's mapping needs, what a sample carries for
    // them, and the top item's apply values (loaded into `applied`).
    int needs = 0;
    bool wantsPosition = false;
    bool wantsNormal = false;
    bool wraps = false;  // a projection around the object: the seams are repaired
    bool maps = false;   // the stack has items
    bool keeps = false;  // and its top item maps each vertex to its own coordinates
    MappingSample applied;
};

// The part's per-vertex constants, from its stack as it stands once the projection sizes are set.
void prepare(PartMapping& part) {
    part.needs = part.stack->mappingNeeds();
    switch (part.needs & -part.needs) {
        case kNeedsSpherical:
        case kNeedsCylindrical:
            part.wantsPosition = true;
            part.wraps = true;
            break;
        case kNeedsCubic:
            part.wantsPosition = true;
            part.wantsNormal = true;
            part.wraps = true;
            break;
        case kNeedsPlanar:
        case kNeedsCamera:
            part.wantsPosition = true;
            break;
        case kNeedsUV:
        default:
            break;
    }
    part.maps = part.stack->itemCount() > 0;
    if (part.maps) part.stack->loadTopApply(part.applied);
    part.keeps = part.maps && part.stack->topKeepsMeshCoordinates();
}

// The vertex indices of one element, read from the store's index list; an element whose run
// leaves the list has none.
bool elementRun(const PackedObjDB& mesh, const PackedElement& e, int& first, int& count) {
    const int listCount = mesh.indexList().count();
    first = static_cast<int>(e.first);
    count = e.count;
    return first >= 0 && count >= 0 && first <= listCount - count;
}

bool validVertex(const PackedObjDB& mesh, int v) {
    return v >= 0 && v < mesh.vertices().count();
}

// First pass of the seam repair: a vertex whose u is exactly 0 takes the u of a neighbour that
// lies on another row of the projection.
void repairZeroU(PackedObjDB& mesh, int first, int count) {
    DynArray<PackedVertex>& vertices = mesh.vertices();
    const DynArray<int32_t>& indices = mesh.indexList();
    const auto vertexAt = [&](int k) -> PackedVertex* {
        const int v = indices[first + k];
        return validVertex(mesh, v) ? &vertices[v] : nullptr;
    };
    for (int k = 0; k < count; ++k) {
        PackedVertex* p = vertexAt(k);
        if (p == nullptr || p->u != 0.0f) continue;
        if (k < count - 1) {
            const PackedVertex* next = vertexAt(k + 1);
            if (next != nullptr && next->v != p->v && next->u != 0.0f) {
                p->u = next->u;
            } else {
                const PackedVertex* previous = vertexAt(k == 0 ? count - 1 : k - 1);
                if (previous != nullptr) p->u = previous->u;
            }
        } else {
            const PackedVertex* previous = count > 1 ? vertexAt(k - 1) : nullptr;
            if (previous != nullptr && previous->v != p->v && previous->u != 0.0f) {
                p->u = previous->u;
            } else {
                const PackedVertex* start = vertexAt(0);
                if (start != nullptr && start->u == 0.0f && count > 1) start = vertexAt(1);
                if (start != nullptr) p->u = start->u;
            }
        }
    }
}

// Second pass: an element whose coordinates run across the wrap (some below 0.15 and some at or
// above 0.85) has its low coordinates moved up by one, so it does not stretch over the texture.
void repairWrap(PackedObjDB& mesh, int first, int count) {
    DynArray<PackedVertex>& vertices = mesh.vertices();
    const DynArray<int32_t>& indices = mesh.indexList();
    bool lowU = false, highU = false, lowV = false, highV = false;
    for (int k = 0; k < count; ++k) {
        const int v = indices[first + k];
        if (!validVertex(mesh, v)) continue;
        const PackedVertex& p = vertices[v];
        lowU = lowU || p.u < 0.15f;
        highU = highU || p.u >= 0.85f;
        lowV = lowV || p.v < 0.15f;
        highV = highV || p.v >= 0.85f;
        if ((lowU && highU) || (lowV && highV)) break;
    }
    const bool wrapU = lowU && highU;
    const bool wrapV = lowV && highV;
    if (!wrapU && !wrapV) return;
    for (int k = 0; k < count; ++k) {
        const int v = indices[first + k];
        if (!validVertex(mesh, v)) continue;
        PackedVertex& p = vertices[v];
        if (wrapU && p.u < 0.5f) p.u += 1.0f;
        if (wrapV && p.v < 0.5f) p.v += 1.0f;
    }
}

}  // namespace object_texture_projection

void ObjectGeometry::projectTextureCoordinates(Object& object, PackedObjDB& mesh) {
    using namespace object_texture_projection;
    if (mesh.elementCount() == 0) return;

    const int partCount = object.materialSet(true).count();
    const int vertexCount = mesh.vertices().count();
    std::vector<PartMapping> parts(static_cast<size_t>(std::max(partCount, 0)));
    mesh.texCoordSets().setCount(0);

    for (int i = 0; i < partCount; ++i) {
        PartMapping& part = parts[static_cast<size_t>(i)];
        PartMaterialStack* stack = object.materialStack(i, true);
        Object* owner = &object;
        if (object.inheritsMapping()) {
            // Hop up while the part has no material of its own and the parent is an object.
            for (;;) {
                Object* up = owner->parent() != nullptr ? asObject(owner->parent()) : nullptr;
                if (up == nullptr || stack == nullptr || stack->hasOwnMaterial()) break;
                owner = up;
                stack = owner->materialStack(i, true);
                if (!owner->inheritsMapping()) break;
            }
        }
        if (owner != &object) {
            part.relative = true;
            part.toOwner =
                Matrix4::multiply(object.worldMatrix(), Matrix4::inverseOf(owner->worldMatrix()));
        }
        part.stack = stack;
        if (stack != nullptr) {
            stack->setMappingOwner(owner);
            object.setDrawMaterialStack(i, stack, true);
        }

        // A stack whose top item does not spread over the object is sized to the mesh while its
        // object is being worked on (its parent selected). A mapping style without a projection
        // size (UV, UVP, spherical, camera) measures nothing: the item keeps the size it has, which
        // a planar style chosen later uses again.
        DAGNode* parentNode = object.parent();
        if (!object.hasFlag(ObjectFlags::isFragment) && stack != nullptr &&
            stack->itemCount() > 0 && !stack->topApplySpread() && parentNode != nullptr &&
            object.scene() != nullptr && object.scene()->isSelected(parentNode)) {
            Box3 box;
            for (int v = 0; v < vertexCount; ++v) {
                const PackedVertex& p = mesh.vertices()[v];
                box.include(Vector3{p.x, p.y, p.z});
            }
            int width = 0, height = 0;
            mappingProjectionSize(stack->topMappingStyle(), box, width, height);
            const double size = std::max(width, height);
            if (size > 0.0) stack->setTopApplySize(size, size);
        }
    }

    for (PartMapping& part : parts) {
        if (part.stack != nullptr) prepare(part);
    }

    // Parts that map nothing or keep the coordinates as built, with no seam to repair, change
    // only coordinates that are not finite: where there are none the mesh stays as built and no
    // copy of its coordinates is kept (a text's letters with their default materials).
    bool leavesAsBuilt = true;
    for (const PartMapping& part : parts) {
        if (part.stack != nullptr && (part.wraps || (part.maps && !part.keeps)))
            leavesAsBuilt = false;
    }
    for (int v = 0; v < vertexCount && leavesAsBuilt; ++v) {
        const PackedVertex& p = mesh.vertices()[v];
        leavesAsBuilt = std::isfinite(p.u) && std::isfinite(p.v);
    }
    if (leavesAsBuilt) {
        mesh.dropUnchangedTexCoordSets();
        return;
    }

    // The coordinates as built, one list per part. Filled in place: a set kept from an earlier
    // build reuses its storage.
    DynArray<DynArray<PackedObjDB::TexPair>>& sets = mesh.texCoordSets();
    for (int i = 0; i < partCount; ++i) {
        DynArray<PackedObjDB::TexPair>& unprojected =
            sets[sets.append(DynArray<PackedObjDB::TexPair>())];
        unprojected.setCount(vertexCount);
        for (int v = 0; v < vertexCount; ++v) {
            const PackedVertex& p = mesh.vertices()[v];
            unprojected[v] = PackedObjDB::TexPair{p.u, p.v};
        }
    }

    std::vector<unsigned char> visited(static_cast<size_t>(vertexCount), 0);
    bool seamRepair = false;
    const int elementCount = mesh.elementCount();
    for (int e = 0; e < elementCount; ++e) {
        const PackedElement* element = mesh.elementRecord(e);
        int first = 0, count = 0;
        if (element == nullptr || !elementRun(mesh, *element, first, count)) continue;
        const int m = element->material;
        if (m < 0 || m >= partCount) continue;
        const PartMapping& part = parts[static_cast<size_t>(m)];
        if (part.stack == nullptr) continue;
        for (int k = 0; k < count; ++k) {
            const int v = mesh.indexList()[first + k];
            if (!validVertex(mesh, v) || visited[static_cast<size_t>(v)] != 0) continue;
            visited[static_cast<size_t>(v)] = 1;
            seamRepair = seamRepair || part.wraps;
            if (!part.maps) continue;
            PackedVertex& p = mesh.vertices()[v];
            if (part.keeps) {
                // As the mapping would give them: a float widened and narrowed again is itself.
                if (!std::isfinite(p.u)) p.u = 0.0f;
                if (!std::isfinite(p.v)) p.v = 0.0f;
                continue;
            }
            MappingSample sample = part.applied;
            sample.texCoord = Vector3{p.u, p.v, 0.0};
            sample.referenceTexCoord = sample.texCoord;
            if (part.wantsNormal) sample.normal = Vector3{p.nx, p.ny, p.nz};
            if (part.wantsPosition) {
                const Vector3 position{p.x, p.y, p.z};
                sample.position =
                    part.relative ? Matrix4::transformPoint(part.toOwner, position) : position;
            }
            part.stack->mapTopItem(sample, part.needs);
            p.u = static_cast<float>(sample.mappedU);
            p.v = static_cast<float>(sample.mappedV);
        }
    }

    if (seamRepair) {
        for (int e = 0; e < elementCount; ++e) {
            const PackedElement* element = mesh.elementRecord(e);
            int first = 0, count = 0;
            if (element == nullptr || element->material < 0 ||
                !elementRun(mesh, *element, first, count) || count == 0)
                continue;
            repairZeroU(mesh, first, count);
        }
        for (int e = 0; e < elementCount; ++e) {
            const PackedElement* element = mesh.elementRecord(e);
            int first = 0, count = 0;
            if (element == nullptr || element->material < 0 ||
                !elementRun(mesh, *element, first, count))
                continue;
            repairWrap(mesh, first, count);
        }
    }
    // Mappings that leave the coordinates as built (a text's letters with their default
    // materials) need no copy to go back to: eight bytes a vertex of every letter of a text.
    mesh.dropUnchangedTexCoordSets();
}
