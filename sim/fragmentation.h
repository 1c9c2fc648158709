#pragma once

#include <cstdint>
#include <vector>

#include "core/box3.h"
#include "core/vector3.h"
#include "geometry/packed_obj_db.h"

class FragmentationParams;

// What fragmentObject was asked for and what it produced.
struct FragmentationRequest {
    Vector3 centre;           // middle of box
    Box3 box;                 // the object's own box (Local) or that of all objects cut (Global)
    int32_t objectIndex = 1;  // the object's number in the command, mixed into every seed
};

// Cuts the mesh into pieces with the planes of up to three levels of the settings and appends
// them to out in the order they are made. Solid pieces are closed with caps of material
// SolidMtlIdx - 1 over every cut. The settings' level matrices are written. At most kMaxPieces
// pieces are made: past that the remaining meshes are left whole and the result is false (the
// caller shows kTooManyPiecesMessage); true otherwise.
bool fragmentObject(FragmentationParams& params, const PackedObjDB& mesh,
                    std::vector<PackedObjDB>& out, const FragmentationRequest& request);

inline constexpr int kMaxPieces = 20000;
inline constexpr char kTooManyPiecesMessage[] =
    "The fragmentation was stopped at 20000 pieces: use fewer slices.";
