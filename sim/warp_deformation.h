#pragma once

#include <vector>

#include "core/matrix4.h"
#include "core/vector3.h"
#include "objects/warp_deformer.h"

class PackedObjDB;
class WarpInstance;
class WarpUnit;

// Deforms the target's vertex positions by one warp. Local warping samples the source's
// undeformed positions and composes every warp's per-vertex matrix in elementMatrices (one per
// vertex, shared by all warps applied to one mesh; an empty or wrongly sized list is filled
// with identities first); global warping samples and moves the target's current positions. The
// reference and object matrices place the warp frame; pivot is the object's origin plus
// translation, used when the warp moves whole objects. Style None or Amount 0 changes nothing.
// A length the style divides by (the bend's half length, a bulge's half extent, limits, the
// spherify radius) that is 0 leaves the vertices it would have moved unchanged. Returns 0.
int applyWarps(const WarpUnit& unit, const WarpInstance& warp, PackedObjDB& target,
               const PackedObjDB& source, std::vector<Matrix4>& elementMatrices,
               const Matrix4& referenceMatrix, const Matrix4& objectMatrix, const Vector3& pivot);

// The process-wide default unit that the objects' warped-geometry ports deform with.
const WarpUnit& defaultWarpUnit();

// The objects' ports deform through applyWarps with the default unit; the warp lists' items are
// warp instances (other settings change nothing).
class WarpDeformation : public WarpDeformer {
  public:
    void applyWarp(const WarpSetting& setting, PackedObjDB& mesh, const PackedObjDB& source,
                   std::vector<Matrix4>& elements, const Matrix4& matrix, const Matrix4& world,
                   const Matrix4& local, const Vector3& pivot) const override;
};
