#pragma once

// The check every model-format fuzz target makes: whatever pieces a reader makes of the input
// are written, read back and written again; the second reading must give the same pieces as the
// first (names, element kinds and corner counts, vertex counts, positions within rounding).

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "exchange/models/export_pass.h"
#include "exchange/models/imported_piece.h"

namespace model_fuzz {

// Passes over the pieces with elements, as an export of them would see.
inline std::vector<ExportPass> passesOf(const std::vector<ImportedPiece>& pieces) {
    std::vector<ExportPass> passes;
    for (const ImportedPiece& piece : pieces) {
        if (piece.mesh.elementCount() == 0 || piece.mesh.vertexCount() == 0) continue;
        ExportPass pass;
        pass.mesh = &piece.mesh;
        pass.name = piece.name;
        passes.push_back(pass);
    }
    return passes;
}

inline void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "model fuzz: %s\n", what);
    std::abort();
}

inline bool near(double a, double b) {
    return std::fabs(a - b) <= 1e-4 * (1.0 + std::fabs(a) + std::fabs(b));
}

// The same pieces, up to the rounding of numbers written as text or as single floats.
inline void requireSamePieces(const std::vector<ImportedPiece>& a,
                              const std::vector<ImportedPiece>& b, bool names = true) {
    const auto pa = passesOf(a);
    const auto pb = passesOf(b);
    require(pa.size() == pb.size(), "piece count changed");
    for (size_t i = 0; i < pa.size(); ++i) {
        const PackedObjDB& ma = *pa[i].mesh;
        const PackedObjDB& mb = *pb[i].mesh;
        if (names) require(pa[i].name == pb[i].name, "piece name changed");
        require(ma.elementCount() == mb.elementCount(), "element count changed");
        require(ma.vertexCount() == mb.vertexCount(), "vertex count changed");
        for (int e = 0; e < ma.elementCount(); ++e) {
            require(ma.elementRecord(e)->kind == mb.elementRecord(e)->kind, "element kind changed");
            require(ma.elementRecord(e)->count == mb.elementRecord(e)->count,
                    "corner count changed");
        }
        for (int v = 0; v < ma.vertexCount(); ++v) {
            const Vector3 p = ma.vertex(v);
            const Vector3 q = mb.vertex(v);
            require(near(p.x, q.x) && near(p.y, q.y) && near(p.z, q.z), "position changed");
        }
    }
}

}  // namespace model_fuzz
