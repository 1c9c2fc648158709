#pragma once

#include "core/matrix4.h"
#include "core/vector3.h"

// The arithmetic that turns a surface sample into texture coordinates for one material stack item:
// the projection styles, tiling and the wrap into the unit square.
// MaterialStackItem::mapCoordinates runs it on the record below; the shading record and the
// object's vertex projection fill it.

// Tiling styles of a material stack item.
enum TilingStyle : int {
    kTilingNone = 1,
    kTilingRepeat = 2,
    kTilingMirror = 3,
    kTilingNoneClip = 4,
};

// One footprint of a surface sample as the mapping reads and writes it.
struct MappingRecord {
    // The surface point and normal in object coordinates (the projected styles).
    Vector3 objectPoint;
    Vector3 objectNormal;
    // The mesh's texture coordinates of the footprint: two corners (u, v, w).
    Vector3 meshA;
    Vector3 meshB;
    // The mapped footprint: corners (ua, va, wa) and (ub, vb, wb).
    double ua = 0.0, va = 0.0, wa = 0.0;
    double ub = 0.0, vb = 0.0, wb = 0.0;
    // Projection parameters copied from the item.
    bool spread = false;
    double width = 0.0;
    double height = 0.0;
    double sx = 1.0;  // 1 / width, or 1 when the width is 0
    double sy = 1.0;  // 1 / height, or 1 when the height is 0
    Vector3 centre;
    Matrix4 objectMatrix = Matrix4::identity();
};

// The names written for mapping and tiling styles and the styles read from names: an unknown
// mapping style writes "UV" and an unknown name reads as UVP; an unknown tiling style writes
// "Repeat" and an unknown name reads as Repeat. "…Local" mapping names read as the plain style.
const char* mappingStyleName(int style);
int mappingStyleFromName(const char* name);
const char* tilingStyleName(int style);
int tilingStyleFromName(const char* name);

// The fast angle of (x, y) in radians, in (-pi, pi].
double fastAtan2(double y, double x);
// asin(s) from a table of 1001 entries, linearly interpolated; the table is built once, safely
// for threads, before the first lookup returns.
double tableArcsine(double s);
// Texture coordinates of a unit direction on a sphere: (0, 1) straight up, (0, 0) straight down.
void sphericalMapping(double x, double y, double z, double& u, double& v);

// The wrap into [0, 1] of the tiled styles: a value below 0 moves up by whole steps until it is
// not below 0, one above 1 down until it is not above 1 (0 and 1 themselves stay). Done with one
// floor, so tiny periods and huge values cost the same; values that are not finite give 0.
double wrapUnit(double t);
// Clamp into [0, 1]; values that are not finite give 0.
double clampUnit(double t);
