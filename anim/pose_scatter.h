#pragma once

#include <cstdint>

#include "core/matrix4.h"
#include "core/vector3.h"

// The scatter layouts of a pose's distribution pass, over plain element inputs: push the elements
// away from their common centre, lay them on the ground or a wall, or bend them round a cylinder.
// Each works on one member (its index in the pass, its placement box, its transform's parts) and
// the centre g of all members' placement boxes; the pose applies the result to the member's local
// transform. Draws go through the shared generator, seeded per member.

// A member's placement box.
struct ScatterBox {
    Vector3 min;
    Vector3 max;
    Vector3 centre() const { return (min + max) * 0.5; }
};

// The offset PushOut adds to the member's translate: size percent of its box centre's distance
// from g, plus a random extra push of up to param1 percent (seeded by the index and param2).
Vector3 pushOutOffset(int index, const ScatterBox& box, const Vector3& g, double size,
                      double param1, double param2);

// The member's rotation for SpreadOnGround (wall false) or SpreadOnWall (wall true): the turn that
// shows the chosen face (a face outside the twelve keeps current), then a random turn of up to
// param2 degrees about the axes that keep a constrained face on the plane (seeded by the index).
Vector3 spreadFaceRotation(int32_t face, bool wall, const Vector3& current, int index,
                           double param2);

// The change of the member's translate for SpreadOnGround or SpreadOnWall, with box the placement
// box after the face rotation: spread from g by size percent in the plane, scattered by up to
// param1 scene units (seeded by the index), then dropped so that its lowest point rests on y = 0
// (ground) or its rearmost point on z = 0 (wall).
Vector3 spreadOnPlaneOffset(int index, const ScatterBox& box, const Vector3& g, bool wall,
                            double size, double param1);

// The bend of one member round the cylinder: position is the member's translate plus origin, axis
// the cylinder axis id (10242 about X by height, otherwise about Y by horizontal position). The
// member's matrix becomes its matrix times bend; radius is kept for the pose centre. A size of 0
// bends nothing (bent false, radius 0).
struct CylinderBend {
    bool bent = false;
    Matrix4 bend = Matrix4::identity();
    double radius = 0;
};
CylinderBend wrapOnCylinder(const Vector3& position, const Vector3& g, double size, int32_t axis);
