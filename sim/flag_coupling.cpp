/*
 * Runs one flag's cloth from its settings: it builds the cloth, records forces and placements per
 * frame, steps it to a scene frame and converts the result into plane vertices. The usual order is
 * ensureCloth, recordAndPreRoll or placeWithoutTrack, setTime, then copyInto. preRollSteps and
 * preRolled tell what the present cloth has already run, and subFrame carries the fraction of a
 * step from setTime to the vertex blend.
 */
#include "sim/flag_coupling.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/packed_obj_db.h"
#include "sim/flag_unit_manager.h"
#include "sim/forces_manager.h"

namespace flag_coupling_detail {

bool sameBits(double a, double b) {
    // Bits, not values: 0.0 and -0.0 count as different, while a NaN equals its own copy, so
    // unchanged records compare equal whatever they hold.
    return std::memcmp(&a, &b, sizeof a) == 0;
}
bool sameBits(const Vector3& a, const Vector3& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
// Everything the cloth reads of a placement: its matrix and, for the steps between two frames,
// its components and orders.
bool sameBits(const NodeTransform& a, const NodeTransform& b) {
    const Matrix4 ma = a.matrix();
    const Matrix4 mb = b.matrix();
    return std::memcmp(ma.m, mb.m, sizeof ma.m) == 0 && sameBits(a.origin(), b.origin()) &&
           sameBits(a.translate(), b.translate()) && sameBits(a.rotate(), b.rotate()) &&
           sameBits(a.scale(), b.scale()) &&
           std::strcmp(a.transformOrder(), b.transformOrder()) == 0 &&
           std::strcmp(a.rotateOrder(), b.rotateOrder()) == 0;
}
template <class T>
bool sameBits(const std::vector<T>& a, const std::vector<T>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!sameBits(a[i], b[i])) return false;
    return true;
}

}  // namespace flag_coupling_detail

bool FlagCoupling::setTime(double frame, bool simulationOn) {
    if (cloth == nullptr) return false;
    // With 30 pre-roll frames and SloMo 0.5, frame 5 is step time 32.5 and leaves subFrame at 0.5.
    const double t = unit.PreRollFrames + unit.SloMo * frame;
    subFrame = t - std::trunc(t);
    if (simulationOn) {
        cloth->simulateTo(t, true);
        return true;
    }
    // With simulation off, a cloth that was never pre-rolled has nothing to go back to, and the
    // plane needs no refresh.
    if (preRollSteps == 0) return false;
    cloth->simulateTo(0.0, false);
    return true;
}

bool FlagCoupling::clothFits() const {
    // Both sides are measured with ScaleX, the one factor planePoint divides by: width 64 at
    // ScaleX 10 needs a cloth 640 wide. A NaN size fails the comparison and so never fits.
    return cloth != nullptr && std::fabs(cloth->width - unit.Width * unit.ScaleX) <= 0.001 &&
           std::fabs(cloth->height - unit.Height * unit.ScaleX) <= 0.001 &&
           cloth->columns == unit.Nu && cloth->rows == unit.Nv;
}

bool FlagCoupling::ensureCloth(bool settingsChanged, LumiFlagUnitManager& manager) {
    if (!settingsChanged && clothFits()) return false;
    cloth.reset();
    manager.setCurrent(&unit, nullptr);
    cloth = manager.buildFlag(&unit);
    manager.setCurrent(nullptr, nullptr);
    // The new cloth has run no steps. Clearing both fields keeps recordAndPreRoll from taking it
    // for one that already ran the same records.
    preRollSteps = 0;
    preRolled = false;
    return true;
}

void FlagCoupling::recordAndPreRoll(int frameStart, int frameEnd,
                                    const std::function<NodeTransform(int)>& transformAt,
                                    const LumiForcesManager& forces, bool simulationOn) {
    namespace d = flag_coupling_detail;
    if (cloth == nullptr) return;
    // The records the cloth last ran from.
    const std::vector<double> speeds = std::move(unit.windSpeedRecords);
    // The old records are moved aside for the comparison further down. clearRecords still follows,
    // as a moved-from vector is only promised to be valid, not empty.
    const std::vector<Vector3> directions = std::move(unit.windDirectionRecords);
    const std::vector<Vector3> gravities = std::move(unit.gravityRecords);
    const std::vector<NodeTransform> placements = std::move(unit.placementRecords);
    const std::vector<Vector3> nudges = std::move(unit.nudgeRecords);
    const std::vector<double> extras = std::move(unit.extraRecords);
    const bool recordedPlacement = unit.useRecordedPlacement;
    unit.clearRecords();
    const Vector3 direction = forces.windDirection();
    const Vector3 gravity = forces.gravityVector();
    Matrix4 start = Matrix4::identity();
    for (int f = frameStart; f < frameEnd; ++f) {
        NodeTransform placed = transformAt(f);
        if (f == frameStart) {
            // Without local forces the cloth lives in scene space and starts at the first frame's
            // placement; with them it starts at the identity matrix.
            unit.useRecordedPlacement = !unit.UseLocalForces;
            if (!unit.UseLocalForces) start = placed.matrix();
        }
        // Only the wind speed is asked for per frame; direction and gravity are read once and
        // repeated for the whole range.
        unit.windSpeedRecords.push_back(forces.windSpeedAt(f));
        unit.windDirectionRecords.push_back(direction);
        unit.gravityRecords.push_back(gravity);
        unit.placementRecords.push_back(placed);
        unit.nudgeRecords.push_back(unit.FlagNudge);
        unit.extraRecords.push_back(0.0);
    }
    const int steps = simulationOn ? unit.PreRollFrames : 0;
    // The same records bit for bit, from the same start: the cloth would run the steps it ran
    // and holds (a new member of the flag's track, a duplicate beside it, had every flag of the
    // track pre-rolled and stepped to the frame again).
    if (preRolled && steps > 0 && steps == preRollSteps && !placements.empty() &&
        recordedPlacement == unit.useRecordedPlacement &&
        d::sameBits(speeds, unit.windSpeedRecords) &&
        d::sameBits(directions, unit.windDirectionRecords) &&
        d::sameBits(gravities, unit.gravityRecords) &&
        d::sameBits(placements, unit.placementRecords) && d::sameBits(nudges, unit.nudgeRecords) &&
        d::sameBits(extras, unit.extraRecords))
        return;
    cloth->clearCache();
    // An empty frame range records nothing and has no first placement, so the cloth stays where it
    // is.
    if (frameStart < frameEnd) cloth->placeAll(start, unit.FlagNudge * unit.ScaleX, nullptr);
    preRollSteps = steps;
    preRolled = true;
    // A request for time s - 1 runs up to step s.
    if (preRollSteps > 0) cloth->simulateTo(preRollSteps - 1.0, true);
}

void FlagCoupling::placeWithoutTrack() {
    if (cloth == nullptr) return;
    // The cloth is put back to a start, so a later recordAndPreRoll must step it again even if its
    // records match.
    preRolled = false;
    cloth->clearCache();
    cloth->placeAll(unit.placement.matrix(), unit.FlagNudge * unit.ScaleX, nullptr);
}

int FlagCoupling::copyInto(PackedObjDB& mesh, const Matrix4& savedTransform) const {
    if (cloth == nullptr) return 0;
    const std::vector<vlParticle>& list = shownParticles();
    const Matrix4 inverse = Matrix4::inverseOf(savedTransform);
    const int n = std::min(static_cast<int>(list.size()), mesh.vertexCount());
    for (int i = 0; i < n; ++i)
        mesh.setVertexPosition(i, planePoint(list[static_cast<size_t>(i)], inverse));
    return n;
}

const std::vector<vlParticle>& FlagCoupling::shownParticles() const {
    return cloth->displayParticles.empty() ? cloth->particles : cloth->displayParticles;
}

Vector3 FlagCoupling::planePoint(const vlParticle& p, const Matrix4& inverseSaved) const {
    const double b = subFrame;
    // Previous 8 and current 10 at subFrame 0.25 give 10 * 0.25 + 8 * 0.75 = 8.5. A negative
    // subFrame, from a step time below 0, shows the previous position.
    Vector3 q = b <= 0.0   ? p.previousPosition
                : b >= 1.0 ? p.position
                           : p.position * b + p.previousPosition * (1.0 - b);
    // The saved transform is undone before the scale: dividing first would shrink the point but
    // not the matrix's translation.
    if (!unit.UseLocalForces) q = Matrix4::transformPoint(inverseSaved, q);
    return q * (1.0 / unit.ScaleX);
}
