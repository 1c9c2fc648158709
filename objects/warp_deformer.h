#pragma once

#include <vector>

#include "core/matrix4.h"
#include "core/vector3.h"

class PackedObjDB;
class WarpSetting;

// Deforms the objects' warped-geometry meshes by the warps of their lists; the simulation library
// builds it and the start-up unit registers it.
class WarpDeformer {
  public:
    virtual ~WarpDeformer() = default;

    // The warp deforms mesh from source with the request's matrix, the world and local matrices
    // and the pivot; elementMatrices is the per-vertex scratch list shared by the warps of one
    // mesh, empty before the first.
    virtual void applyWarp(const WarpSetting& warp, PackedObjDB& mesh, const PackedObjDB& source,
                           std::vector<Matrix4>& elementMatrices, const Matrix4& matrix,
                           const Matrix4& world, const Matrix4& local,
                           const Vector3& pivot) const = 0;

  protected:
    WarpDeformer() = default;
    WarpDeformer(const WarpDeformer&) = default;
    WarpDeformer& operator=(const WarpDeformer&) = default;
};

// The registered deformer, or none (warps then change nothing and the normals stay). Main thread.
const WarpDeformer* warpDeformer();
void setWarpDeformer(const WarpDeformer* deformer);
