#pragma once

struct Box3;
class AnimTrack;
class WarpInstance;

// Fits the warp's region to a box of what it bends: limits (and for the spherify styles the
// window) from the box's extents by style and axis, smoothing, centre, direction and rotation
// back to 0. Style, axis, waves, space and mode are left as they are.
void fitWarpToBox(WarpInstance& warp, const Box3& box);

// The "Reset Pose" fit: the box of the track's node hierarchy, in the node's own frame (through
// the inverse target matrix when the warp has a target) for a local warp, in the world for a
// global one. -1 when the track has no object node, else 0.
int fitWarpToTrack(WarpInstance& warp, AnimTrack& track, int quality);
