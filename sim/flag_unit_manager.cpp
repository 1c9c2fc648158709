/*
 * Turns flag settings into a pinned, settled and placed cloth, and holds the helpers around it:
 * readying a scene, sizing a pole and searching for a loop frame. Building runs in a fixed order,
 * in which pins go on before settling and the flat state is saved before the rest state. The
 * manager shares only two raw pointers, the current unit and the current cloth, while the other
 * functions work purely on their arguments. The loop search drives the scene through the track
 * manager and compares cloth states frame by frame.
 */
#include "sim/flag_unit_manager.h"

#include <cmath>

#include "materials/material_x.h"
#include "scene/camera_x.h"
#include "scene/light.h"
#include "scene/object.h"
#include "scene/scene_x.h"
#include "sim/cloth_records.h"
#include "sim/flag_unit.h"
#include "sim/vl_flag.h"
#include "timeline/track_manager.h"

namespace flag_unit_manager_detail {

// trunc(n * f) in floating point.
int share(int n, double f) {
    // With n = 21, a quarter gives 5.25 and so index 5, three quarters 15.75 and so 15.
    return static_cast<int>(std::trunc(static_cast<double>(n) * f));
}

// The pins of one edge by LockPoints: along a column (vertical edge) or along a row.
void pinEdge(vlFlag& cloth, int lockPoints, bool vertical, int at) {
    // A vertical edge fixes the column and walks the rows, so its length is the row count; a
    // horizontal edge is the reverse.
    const int n = vertical ? cloth.rows : cloth.columns;
    auto pin = [&](int k) {
        if (vertical)
            cloth.lockPoint(at, k);
        else
            cloth.lockPoint(k, at);
    };
    switch (lockPoints) {
        case 2:  // Edge
            for (int k = 0; k < n; ++k)
                pin(k);
            break;
        case 3:  // Corners
            pin(0);
            pin(n - 1);
            break;
        case 4:  // Corners_One_Center
            pin(0);
            pin(n / 2);
            pin(n - 1);
            break;
        case 5:  // Corners_Two_Centers
            pin(0);
            // Integer division: 21 particles give inner pins at 7 and 14, beside the corners 0 and
            // 20.
            pin(n / 3);
            pin((2 * n) / 3);
            pin(n - 1);
            break;
        case 6:  // Two_Centers
            pin(share(n, 0.25));
            pin(share(n, 0.75));
            break;
        default:
            break;
    }
}

}  // namespace flag_unit_manager_detail

NameTable& LumiFlagUnitManager::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

std::unique_ptr<vlFlag> LumiFlagUnitManager::buildFlag(FlagUnit* unit) {
    FlagUnit* source = unit != nullptr ? unit : currentUnit_;
    if (source == nullptr) return nullptr;
    auto cloth = std::make_unique<vlFlag>(*source);
    // A non-owning pointer into the cloth handed to the caller: whoever destroys that cloth must
    // replace it through setCurrent first. currentUnit_ is not touched here, even when another
    // unit is passed in.
    currentCloth_ = cloth.get();
    pinFlag(*cloth, source->LockEdge, source->LockPoints);
    cloth->saveFlatState();
    cloth->settle(true);
    cloth->saveRestState();
    cloth->placeAll(source->placement.matrix(), source->FlagNudge * source->ScaleX, nullptr);
    return cloth;
}

void pinFlag(vlFlag& cloth, int lockEdge, int lockPoints) {
    namespace d = flag_unit_manager_detail;
    // The grid the cloth was really built with: the unit's counts may have changed since.
    const int right = cloth.columns - 1;
    const int bottom = cloth.rows - 1;
    switch (lockEdge) {
        case 2:
            d::pinEdge(cloth, lockPoints, true, 0);
            break;
        case 3:
            d::pinEdge(cloth, lockPoints, true, right);
            break;
        case 4:
            d::pinEdge(cloth, lockPoints, false, 0);
            break;
        case 5:
            d::pinEdge(cloth, lockPoints, false, bottom);
            break;
        case 6:
            d::pinEdge(cloth, lockPoints, true, 0);
            d::pinEdge(cloth, lockPoints, true, right);
            break;
        case 7:
            d::pinEdge(cloth, lockPoints, false, 0);
            d::pinEdge(cloth, lockPoints, false, bottom);
            break;
        // All four sides: the column and row passes meet at the corners, so a corner can be pinned
        // twice.
        case 8:
            d::pinEdge(cloth, lockPoints, true, 0);
            d::pinEdge(cloth, lockPoints, true, right);
            d::pinEdge(cloth, lockPoints, false, 0);
            d::pinEdge(cloth, lockPoints, false, bottom);
            break;
        // LockPoints plays no part here; a 21 by 21 grid is pinned at (10, 10).
        case 9:
            cloth.lockPoint(cloth.columns / 2, cloth.rows / 2);
            break;
        default:
            break;
    }
}

int prepareSceneForFlags(SceneX& scene, bool freshDefaultScene) {
    // Deleting objects and lights is only right for a scene nobody has worked on yet.
    if (!freshDefaultScene) return -1;
    if (scene.cameraCount() == 0) new CameraX(&scene, "dflt_cam");
    // Counting down means an object that leaves the list on deletion does not shift those still to
    // be visited.
    for (int i = scene.objectCount() - 1; i >= 0; --i)
        delete scene.object(i);
    for (const char* name : {"FlagMaterial", "FlagPoleMaterial"})
        if (scene.findMaterial(name) == nullptr) new MaterialX(&scene, name);
    for (int i = scene.lightCount() - 1; i >= 0; --i)
        delete scene.light(i);
    return 0;
}

void suggestPole(int sizeChoice, int lockEdge, double width, double height, double& length,
                 double& radius, Vector3& pivot) {
    if (lockEdge == 1) return;
    const bool vertical = lockEdge == 2 || lockEdge == 3 || lockEdge == 6;
    const double size = vertical ? height : width;
    static const double kFactors[] = {2.0, 3.0, 4.0, 5.0, 7.0, 1.1};
    // For size 10, choice 2 gives length 30 and radius 0.3. For other choices the pivot below uses
    // the length passed in, so the caller must have set it.
    if (sizeChoice >= 1 && sizeChoice <= 6) {
        length = size * kFactors[sizeChoice - 1];
        radius = length * 0.01;
    }
    // With size 10 and length 30 the height is 15 - 5 - 1 = 9. Center and unknown edges keep the
    // caller's pivot.
    if (vertical)
        pivot = Vector3{0.0, length * 0.5 - size * 0.5 - size * 0.1, 0.0};
    else if (lockEdge == 4 || lockEdge == 5 || lockEdge == 7 || lockEdge == 8)
        pivot = Vector3{0.0, 0.0, 0.0};
}

int findLoopFrame(LumiTrackManager& tracks, const FlagLookup& lookup, const char* objectName,
                  int referenceFrame, int startFrame, int range, bool /*bothWays*/,
                  double* bestOut) {
    // The second, "both ways" pass of old ran upwards to a bound below its start and so looked
    // at no new frame: one upward pass gives the same answer.
    if (referenceFrame > startFrame) return -1;
    const double remembered = tracks.sceneCurrentFrame();
    // Stays at 1e7 when no frame qualifies, and that value then reaches bestOut along with the
    // answer -1.
    double best = 1e7;
    int result = -1;
    auto finish = [&](int answer) {
        // The scene always goes back to the frame it was at.
        tracks.updateAnimation(remembered, true, 0, true);
        if (bestOut != nullptr) *bestOut = best;
        return answer;
    };
    tracks.updateAnimation(referenceFrame, true, 0, true);
    FlagOfObject flag = lookup ? lookup(objectName) : FlagOfObject{};
    if (flag.cloth == nullptr || flag.unit == nullptr) return finish(-1);
    CachedFrame reference;
    reference.particles = flag.cloth->particles;
    // The window moves too: reference and start 30 with range 10 scan frames 31 to 41.
    if (referenceFrame == startFrame) startFrame = referenceFrame + 1;
    const int visibleEnd = tracks.sceneVisibleFrameEnd();
    for (int t = startFrame; t <= startFrame + range; ++t) {
        if (t == referenceFrame || t > visibleEnd) continue;
        tracks.updateAnimation(t, true, 0, true);
        // Fetched again after each update, so the pointers used are never older than the evaluated
        // frame.
        flag = lookup(objectName);
        if (flag.cloth == nullptr || flag.unit == nullptr) return finish(-1);
        const double mean = flag.cloth->meanDistanceTo(reference);
        // A count mismatch answers -1, which must not pass for the best match.
        if (mean < 0.0) continue;
        const double d = mean / flag.unit->ScaleX;
        // Strictly less, so the earliest of equally close frames wins.
        if (d < best) {
            best = d;
            result = t;
        }
    }
    return finish(result);
}
