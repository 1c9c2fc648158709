#pragma once

#include "core/dyn_array.h"
#include "geometry/packed_obj_db.h"
#include "objects/edge_table.h"
#include "objects/lazy_mesh.h"

// What an object's display-geometry port hands to the drawing and the renderers: a prepared copy
// of the mesh, the outline edges of each element tag, the silhouette edges, and the mesh to draw.
class DisplayGeometry {
  public:
    // Largest tag that gets an outline list; the lists are indexed by tag, so a wild tag must not
    // size them.
    static constexpr int kMaxOutlineTag = 1 << 20;

    DisplayGeometry() = default;
    DisplayGeometry(const DisplayGeometry&) = delete;
    DisplayGeometry& operator=(const DisplayGeometry&) = delete;

    // The boundary edges of the elements carrying tag t; none outside the lists.
    const DynArray<MeshEdge>* tagOutline(int t) const;
    int tagOutlineCount() const { return tagOutlines.count(); }

    // One outline list per tag of the own mesh's elements (tag -1 gets none).
    void buildTagOutlines();
    // The edges of the listed elements that no other listed element runs the other way: the
    // boundary of the group, in the order the edges were met.
    static void outlineOfElements(const PackedObjDB& source, const DynArray<int>& elements,
                                  DynArray<MeshEdge>& out);
    // Outline lists emptied, silhouette cleared, own mesh cleared, nothing to draw.
    void release();

    // The prepared copy, made on the first request that prepares one: most requests draw the
    // source mesh itself, and an object has three of these.
    LazyMesh mesh;
    DynArray<DynArray<MeshEdge>> tagOutlines;
    EdgeTable silhouette{0};
    // The mesh consumers draw: the own mesh, or the source mesh itself for a request without
    // flags. Consumers read through it, never through mesh.
    PackedObjDB* activeMesh = nullptr;
};
