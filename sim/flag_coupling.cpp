#include "sim/flag_coupling.h"

#include <algorithm>
#include <cmath>

#include "geometry/packed_obj_db.h"
#include "sim/flag_unit_manager.h"
#include "sim/forces_manager.h"

bool FlagCoupling::setTime(double frame, bool simulationOn) {
    if (cloth == nullptr) return false;
    const double t = unit.PreRollFrames + unit.SloMo * frame;
    subFrame = t - std::trunc(t);
    if (simulationOn) {
        cloth->simulateTo(t, true);
        return true;
    }
    if (preRollSteps == 0) return false;
    cloth->simulateTo(0.0, false);
    return true;
}

bool FlagCoupling::clothFits() const {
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
    preRollSteps = 0;
    return true;
}

void FlagCoupling::recordAndPreRoll(int frameStart, int frameEnd,
                                    const std::function<NodeTransform(int)>& transformAt,
                                    const LumiForcesManager& forces, bool simulationOn) {
    if (cloth == nullptr) return;
    unit.clearRecords();
    cloth->clearCache();
    const Vector3 direction = forces.windDirection();
    const Vector3 gravity = forces.gravityVector();
    for (int f = frameStart; f < frameEnd; ++f) {
        NodeTransform placed = transformAt(f);
        if (f == frameStart) {
            unit.useRecordedPlacement = !unit.UseLocalForces;
            const Matrix4 m = unit.UseLocalForces ? Matrix4::identity() : placed.matrix();
            cloth->placeAll(m, unit.FlagNudge * unit.ScaleX, nullptr);
        }
        unit.windSpeedRecords.push_back(forces.windSpeedAt(f));
        unit.windDirectionRecords.push_back(direction);
        unit.gravityRecords.push_back(gravity);
        unit.placementRecords.push_back(placed);
        unit.nudgeRecords.push_back(unit.FlagNudge);
        unit.extraRecords.push_back(0.0);
    }
    preRollSteps = simulationOn ? unit.PreRollFrames : 0;
    // A request for time s - 1 runs up to step s.
    if (preRollSteps > 0) cloth->simulateTo(preRollSteps - 1.0, true);
}

void FlagCoupling::placeWithoutTrack() {
    if (cloth == nullptr) return;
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
    Vector3 q = b <= 0.0   ? p.previousPosition
                : b >= 1.0 ? p.position
                           : p.position * b + p.previousPosition * (1.0 - b);
    if (!unit.UseLocalForces) q = Matrix4::transformPoint(inverseSaved, q);
    return q * (1.0 / unit.ScaleX);
}
