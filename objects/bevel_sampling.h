#pragma once

#include <cstdint>

#include "core/dyn_array.h"
#include "core/vector2.h"
#include "objects/profile_property.h"

class ProfileGeometry;

// The samples of one bevel shape along which the side builder places its rings: positions
// (standard style: fractions of the 0..100 bevel box; lathe: profile units), the texture v of
// each ring (1 at the first sample, 0 at the last) and the material of the band that starts at
// each sample.
struct BevelCrossSection {
    DynArray<Vector2> points{0, 10};
    DynArray<double> vCoords{0, 10};
    DynArray<int32_t> materials{0, 10};

    int count() const { return points.count(); }
    void clear() {
        points.setCount(0);
        vCoords.setCount(0);
        materials.setCount(0);
    }
    void append(const Vector2& p, double v, int32_t material) {
        points.append(p);
        vCoords.append(v);
        materials.append(material);
    }
};

// What sampling needs of the mesh request.
struct BevelSamplingRequest {
    double depth = 0.0;
    double xScale = 1.0;
    bool meshingOn = false;
    double edgeMeshing = 10.0;  // longest segment, object units, when meshingOn
    bool isLathe = false;
};

// A mesh request can ask for arbitrarily small segments; a segment is never cut into more pieces
// than this, and a cross-section never grows past kMaxBevelSamples samples by subdivision.
inline constexpr int kMaxSegmentPieces = 256;
inline constexpr int kMaxBevelSamples = 8192;

// Samples shape `shape` of the flattened bevel (contours oriented upward) into out, which is
// emptied first. entry holds the shape's material intervals, or none. 0 on success; -1 without
// geometry, for a shape index outside the contours, for a shape with fewer than two points, or
// for samples beyond the last interval (out keeps what was made before).
int sampleBevelCrossSection(const ProfileGeometry* geometry, int shape,
                            const ProfileProperty::Entry* entry,
                            const BevelSamplingRequest& request, BevelCrossSection& out);
