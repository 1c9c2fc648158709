/*
 * Derives a warp's starting region from the size of the geometry it acts on. The track entry point
 * first brings stale member geometry up to date, then measures the node's hierarchy in the frame
 * the warp works in, and hands that box to the box entry point. There, style and axis select which
 * extents count, and the results overwrite the warp's own fields in place.
 */
#include "sim/warp_fit.h"

#include <vector>

#include "anim/anim_track.h"
#include "anim/sim_records.h"
#include "core/box3.h"
#include "scene/object.h"

void fitWarpToBox(WarpInstance& warp, const Box3& box) {
    // An empty box (nothing to bend yet) has no extent rather than a negative one.
    auto extent = [](double lo, double hi) { return hi > lo ? hi - lo : 0.0; };
    const double ex = extent(box.xMin, box.xMax);
    const double ey = extent(box.yMin, box.yMax);
    const double ez = extent(box.zMin, box.zMax);
    // The first of two equal extents is kept.
    auto larger = [](double a, double b) { return b > a ? b : a; };
    const int axis = warp.Axis;
    double length = 0.0;
    double height = 0.0;
    // Any axis other than 1 or 2 takes the last choice. With a box of 200 by 100 by 50, style 9 on
    // axis 1 gives length 100, and style 13 on axis 1 gives the larger of 100 and 50.
    switch (warp.Style) {
        case 6:
        case 7:
        case 8:
        case 10:
        case 11:
            length = axis == 1 ? ex : (axis == 2 ? ey : ez);
            break;
        case 9:
            length = axis == 1 ? ey : (axis == 2 ? ex : larger(ex, ey));
            break;
        case 12:
            length = axis == 1 ? ex : (axis == 2 ? ey : larger(ex, ey));
            break;
        case 13:
            length = axis == 1 ? larger(ey, ez) : (axis == 2 ? larger(ex, ez) : larger(ex, ey));
            break;
        case 14:
        case 16:
            length = axis == 1 ? ey : ex;
            height = axis == 1 ? ex : (axis == 2 ? ey : ez);
            break;
        default:  // bend, fold, Spherify_800x600, Adventure
            length = axis == 1 ? ey : ex;
            break;
    }
    const bool spherify = warp.Style == 14 || warp.Style == 16;
    // Style 17 still gets limits from its length below; other styles outside the spherify pair
    // keep their Amount.
    if (warp.Style == 17) warp.Amount = 25.0;
    if (spherify) {
        warp.Limits = 50.0;
        warp.Amount = 100.0;
        warp.SpherifyCustomWidth = length;
        warp.SpherifyCustomHeight = height;
    } else {
        // A length of 300 gives limits of 150, and an empty box gives 0.
        warp.Limits = length / 2.0;
    }
    warp.Smoothing = 0.0;
    warp.Center = Vector3{};
    warp.Direction = 0.0;
    warp.Rotation = 0.0;
}

int fitWarpToTrack(WarpInstance& warp, AnimTrack& track, int quality) {
    // Members with pending changes are rebuilt first so that their boxes are current.
    std::vector<Object*> members;
    track.collectMembers(members, -1.0, false);
    for (Object* member : members)
        if (member != nullptr && member->needsRebuild(quality)) member->rebuild(quality);
    auto* node = dynamic_cast<Object*>(track.node());
    // The warp is still untouched here, though members may already have been rebuilt.
    if (node == nullptr) return -1;
    Box3 box;
    if (warp.GlobLoc == 1) {
        const Matrix4 own = warp.hasTarget ? warp.inverseTargetMatrix : Matrix4::identity();
        node->hierarchyBoundsAt(box, quality, false, &own);
    } else {
        node->hierarchyBounds(box, quality, false);
    }
    fitWarpToBox(warp, box);
    return 0;
}
