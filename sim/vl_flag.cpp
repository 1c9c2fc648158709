/*
 * Turns a flag unit's settings into a grid cloth and drives it on top of the spring system's
 * stepping. buildFlagMesh lays out particles, springs and triangles. Before each step prepareStep
 * picks wind, gravity and placement, from the records or from the unit's present values, and moves
 * the pins or the whole cloth accordingly. simulateTo wraps the base's run with looping, which
 * blends two poses of the cloth, and with flattening, which fills displayParticles and leaves the
 * simulated particles alone.
 */
#include "sim/vl_flag.h"

#include <algorithm>
#include <cmath>

#include "sim/flag_unit.h"

namespace vl_flag_detail {

// The record at k, or the last one for later frames; the fallback when the list is empty.
template <typename T>
const T& recordAt(const std::vector<T>& list, size_t k, const T& fallback) {
    // The empty list is dealt with first because size() - 1 would wrap below. The result refers
    // into the list or to the fallback, so both must outlive its use.
    if (list.empty()) return fallback;
    return list[std::min(k, list.size() - 1)];
}

int roundHalfUp(double v) {
    // 2.4 gives 2 and 2.5 gives 3; the clamp keeps the cast within int.
    const double w = std::trunc(v + 0.5);
    return static_cast<int>(std::clamp(w, -2147483647.0, 2147483647.0));
}

}  // namespace vl_flag_detail

Vector3 windDirectionFromAngles(double angle, double elevation) {
    const Matrix4 m = Matrix4::multiply(Matrix4::fromEuler(elevation, 0.0, 0.0),
                                        Matrix4::fromEuler(0.0, -angle, 0.0));
    return Matrix4::transformPoint(m, Vector3{0.0, 0.0, -1.0});
}

vlFlag::vlFlag(FlagUnit& unit) : flagUnit(&unit) {
    gravity = Vector3{0.0, -9.8, 0.0};
    windDirection = Vector3{0.5, 0.1, 0.5}.normalized();
    windSpeed = 11.0;
    buildFlagMesh(*this, unit);
}

// Particles come first: a spring given rest length 0 measures it from their flat positions, and
// the triangles use the same grid indices.
void buildFlagMesh(vlFlag& flag, FlagUnit& unit) {
    flag.flagUnit = &unit;
    flag.timeStep = unit.timeStep;
    flag.iterations = std::max(1, unit.AccuracySteps);
    flag.meshType = unit.MeshType;
    // Sizes are held to the reader's limits here too, for units filled by code.
    const size_t nc = static_cast<size_t>(std::clamp(unit.Nu, 2, FlagUnit::kMaxGridSize));
    const size_t nr = static_cast<size_t>(std::clamp(unit.Nv, 2, FlagUnit::kMaxGridSize));
    flag.columns = static_cast<int32_t>(nc);
    flag.rows = static_cast<int32_t>(nr);
    flag.width = std::max(unit.ScaleX * unit.Width, 0.001);
    flag.height = std::max(unit.ScaleX * unit.Height, 0.001);
    flag.gravity = unit.localGravity;
    flag.windDirection = unit.localWindDirection.normalized();
    flag.windSpeed = unit.localWindSpeed;
    // Both grid sizes are at least 2, so neither division is by zero; 5 columns over a width of 8
    // give dx = 2.
    const double dx = flag.width / static_cast<double>(nc - 1);
    const double dy = flag.height / static_cast<double>(nr - 1);
    // Tolerances are percentages of the length the spring spans: with dx = 2, Stretch 5 allows 0.1
    // and Bend 5, over two cells, allows 0.2.
    const double hStretch = unit.Stretch * 0.01 * dx;
    const double hBend = unit.Bend * 0.01 * 2.0 * dx;
    const double vStretch = unit.Stretch * 0.01 * dy;
    const double vBend = unit.Bend * 0.01 * 2.0 * dy;
    const double shear = unit.Shear * 0.01 * std::sqrt(dx * dx + dy * dy);
    flag.damping = unit.AirFriction * 0.01;
    flag.collisionMode = unit.SelfCollision;
    flag.collisionThickness = std::max(dx, dy);
    flag.collisionThicknessSquared = flag.collisionThickness * flag.collisionThickness;

    auto& ps = flag.particles;
    ps.clear();
    ps.reserve(nr * nc);
    const double edgeMass = unit.Mass * unit.EdgeMassPercent * 0.01;
    double y = flag.height / 2.0;
    for (size_t j = 0; j < nr; ++j, y -= dy) {
        double x = -flag.width / 2.0;
        for (size_t i = 0; i < nc; ++i, x += dx) {
            const bool border = i == 0 || j == 0 || i == nc - 1 || j == nr - 1;
            ps.emplace_back(Vector3{x, y, 0.0}, border ? edgeMass : unit.Mass);
        }
    }
    auto at = [nc](size_t i, size_t j) { return static_cast<int32_t>(j * nc + i); };
    // True splits the cell from top left to bottom right, false along the other diagonal. Type 6
    // alternates like a chessboard. Type 4 compares the normals of the two halves under either
    // split and answers true when those of the first split agree no better than those of the
    // second.
    auto choice = [&](size_t i, size_t j) -> bool {
        switch (flag.meshType) {
            case 1:
            case 5:
                return true;
            case 6:
                return (i + j) % 2 == 0;
            case 4: {
                const Vector3& tl = ps[j * nc + i].position;
                const Vector3& tr = ps[j * nc + i + 1].position;
                const Vector3& bl = ps[(j + 1) * nc + i].position;
                const Vector3& br = ps[(j + 1) * nc + i + 1].position;
                const Vector3 g1 = Vector3::cross(tl - tr, br - tr).normalized();
                const Vector3 g2 = Vector3::cross(br - bl, tl - bl).normalized();
                const Vector3 g3 = Vector3::cross(bl - tl, tr - tl).normalized();
                const Vector3 g4 = Vector3::cross(tr - br, bl - br).normalized();
                return Vector3::dot(g1, g2) <= Vector3::dot(g3, g4);
            }
            default:
                return false;
        }
    };

    auto& sp = flag.springs;
    sp.clear();
    // The exact number of springs added below: a 3 by 3 grid has 6 + 3 + 6 + 3 + 8 = 26. The lower
    // size limit of 2 keeps nc - 2 and nr - 2 from wrapping.
    sp.reserve(nr * (nc - 1) + nr * (nc - 2) + (nr - 1) * nc + (nr - 2) * nc +
               2 * (nr - 1) * (nc - 1));
    // The order of this list is part of the result: runStep satisfies the springs one after
    // another, each seeing the moves of those before it.
    for (size_t j = nr; j-- > 0;)
        for (size_t i = 1; i < nc; ++i)
            sp.emplace_back(ps, at(i - 1, j), at(i, j), hStretch, 0.0);
    for (size_t j = 0; j < nr; ++j)
        for (size_t i = 2; i < nc; ++i)
            sp.emplace_back(ps, at(i - 2, j), at(i, j), hBend, 0.0);
    for (size_t j = 1; j < nr; ++j)
        for (size_t i = 0; i < nc; ++i)
            sp.emplace_back(ps, at(i, j - 1), at(i, j), vStretch, 0.0);
    for (size_t j = 2; j < nr; ++j)
        for (size_t i = 0; i < nc; ++i)
            sp.emplace_back(ps, at(i, j - 2), at(i, j), vBend, 0.0);
    for (size_t j = 0; j + 1 < nr; ++j)
        for (size_t i = 0; i + 1 < nc; ++i) {
            const int32_t tl = at(i, j), tr = tl + 1, bl = at(i, j + 1), br = bl + 1;
            // Both diagonals get a spring either way; the choice only decides which of them is
            // satisfied first.
            if (choice(i, j)) {
                sp.emplace_back(ps, tl, br, shear, 0.0);
                sp.emplace_back(ps, tr, bl, shear, 0.0);
            } else {
                sp.emplace_back(ps, tr, bl, shear, 0.0);
                sp.emplace_back(ps, tl, br, shear, 0.0);
            }
        }

    // Two per cell, even with SelfCollision 1, when they stay at their defaults; the stepping
    // reads triangles in mode 3 only.
    flag.triangles.assign(2 * (nr - 1) * (nc - 1), ClothTriangle{});
    if (unit.SelfCollision != 1) {
        size_t t = 0;
        for (size_t j = 0; j + 1 < nr; ++j)
            for (size_t i = 0; i + 1 < nc; ++i) {
                const int32_t tl = at(i, j), tr = tl + 1, bl = at(i, j + 1), br = bl + 1;
                const bool top = j == 0, bottom = j == nr - 2, left = i == 0, right = i == nc - 2;
                const uint32_t cTL = top && left, cTR = top && right, cBL = bottom && left,
                               cBR = bottom && right;
                // Bit k of the first mask marks the edge from vertex k to the next as a cloth
                // border, bit k of the second marks vertex k as a grid corner; pushOutOfTriangle
                // reads them so. The vertex order must match: in the top left cell of a larger
                // grid, (tl, tr, br) gets 1 and 1.
                if (choice(i, j)) {
                    flag.triangles[t++].set(tl, tr, br, top | (right << 1),
                                            cTL | (cTR << 1) | (cBR << 2));
                    flag.triangles[t++].set(br, bl, tl, bottom | (left << 1),
                                            cBR | (cBL << 1) | (cTL << 2));
                } else {
                    flag.triangles[t++].set(tr, tl, bl, top | (left << 1),
                                            cTR | (cTL << 1) | (cBL << 2));
                    flag.triangles[t++].set(bl, br, tr, bottom | (right << 1),
                                            cBL | (cBR << 1) | (cTR << 2));
                }
            }
    }
    // A step applies wind along the normals before it renews them, so a new cloth needs them now.
    flag.computeNormals();
}

void vlFlag::lockPoint(int column, int row) {
    if (column < 0 || row < 0 || column >= columns || row >= rows) return;
    particles[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column)]
        .locked = true;
}

void vlFlag::settle(bool flag) {
    if (!flag) return;
    for (vlParticle& p : particles) {
        // A step carries on the difference between position and previousPosition, so making them
        // equal removes all motion.
        p.stepStartPosition = p.position;
        p.previousPosition = p.position;
    }
}

void vlFlag::applyParticleForces(vlParticle* p, int step) {
    if (p == nullptr) {
        flagUnit->windVariationAt(0);
        return;
    }
    if (p->mass == 0.0) return;
    // The curve counts from the end of the pre-roll: step 25 with 20 pre-roll frames reads it at
    // 5.
    const double g = flagUnit->windVariationAt(step - flagUnit->PreRollFrames);
    // Wind face-on pushes fully and wind along the cloth not at all. The normal enters twice, so
    // the push is the same whichever side it points to. Velocity is set afresh, not added up, and
    // lighter particles get more of it; gravity is independent of mass.
    const double w = (g + windSpeed) * 10.0 * Vector3::dot(windDirection, p->normal);
    p->velocity = p->normal * (w * p->inverseMass);
    p->acceleration = gravity * 100.0;
}

void vlFlag::computeNormals() {
    const size_t nc = static_cast<size_t>(columns);
    const size_t nr = static_cast<size_t>(rows);
    if (particles.size() < nc * nr) return;
    for (size_t j = 0; j < nr; ++j)
        for (size_t i = 0; i < nc; ++i) {
            // On a border the particle itself stands in for the missing neighbour. In the flat
            // grid l - r points to -x and u - d to +y, so the normal points to -z.
            const Vector3& u = particles[(j > 0 ? j - 1 : 0) * nc + i].position;
            const Vector3& d = particles[std::min(j + 1, nr - 1) * nc + i].position;
            const Vector3& l = particles[j * nc + (i > 0 ? i - 1 : 0)].position;
            const Vector3& r = particles[j * nc + std::min(i + 1, nc - 1)].position;
            particles[j * nc + i].normal = Vector3::cross(l - r, u - d).normalized();
        }
}

// Particles within three rows and three columns of each other are left out, because grid
// neighbours normally lie within the collision thickness. With 10 columns, 0 and 33 are not
// paired, 0 and 4 are.
bool vlFlag::mayCollide(size_t i, size_t j) const {
    if (i == j) return false;
    const auto nc = static_cast<int64_t>(columns);
    const auto a = static_cast<int64_t>(i);
    const auto b = static_cast<int64_t>(j);
    return std::abs(a / nc - b / nc) >= 4 || std::abs(a % nc - b % nc) >= 4;
}

void vlFlag::prepareStep(double t, bool stepping) {
    namespace d = vl_flag_detail;
    FlagUnit& u = *flagUnit;
    const int p = u.PreRollFrames;
    const double whole = std::trunc(t);
    int64_t F = 0;
    double r = 0.0;
    if (whole < p) {
        F = static_cast<int64_t>(whole);
    } else {
        const double S = u.SloMo > 0.0 ? u.SloMo : 1.0;
        const double divisor = u.timeDivisor != 0.0 ? u.timeDivisor : 1.0;
        // Past the pre-roll, time is stretched: with p = 20, t = 25, SloMo 2 and divisor 1, f is
        // 22.5, so F = 22 and r = 0.5.
        const double f = p + (t - p) / (S * divisor);
        F = static_cast<int64_t>(std::trunc(f));
        double unused = 0.0;
        r = std::modf(std::fabs(f), &unused);
    }
    const bool records = !u.windSpeedRecords.empty() && u.useRecords;
    if (!records) {
        windSpeed = u.localWindSpeed;
        windDirection = u.localWindDirection.normalized();
        gravity = u.localGravity;
        movePins(u.placement.matrix(), u.FlagNudge);
        settle(t == 0.0);
        return;
    }
    // Record 0 serves the pre-roll and frame p, record n serves frame p + n, and the last one all
    // later frames.
    const size_t k = F <= p ? 0
                            : static_cast<size_t>(std::min<int64_t>(
                                  F - p, static_cast<int64_t>(u.windSpeedRecords.size()) - 1));
    windSpeed = u.windSpeedRecords[k];
    windDirection = d::recordAt(u.windDirectionRecords, k, u.localWindDirection);
    gravity = d::recordAt(u.gravityRecords, k, u.localGravity);
    Matrix4 m = u.placement.matrix();
    Vector3 offset = u.FlagNudge * u.ScaleX;
    if (u.useRecordedPlacement) {
        const NodeTransform& pk = d::recordAt(u.placementRecords, k, u.placement);
        offset = d::recordAt(u.nudgeRecords, k, u.FlagNudge) * u.ScaleX;
        // Slow motion falls between records: f = 22.5 with p = 20 mixes records 2 and 3 by halves.
        // Past the end recordAt gives the last record for both, so the placement stands still.
        if (F > p && r > 0.0) {
            const NodeTransform& pn = d::recordAt(u.placementRecords, k + 1, u.placement);
            const Vector3 on = d::recordAt(u.nudgeRecords, k + 1, u.FlagNudge) * u.ScaleX;
            m = pk.interpolate(pn, r, true).matrix();
            offset = offset + (on - offset) * r;
        } else {
            m = pk.matrix();
        }
    }
    // Up to frame p the cloth is laid in place once, at time 0, and its pins then stay put while
    // it hangs and settles.
    if (F <= p) {
        if (t == 0.0) {
            placeAll(m, offset, nullptr);
            settle(true);
        }
        return;
    }
    // In a step only the pins follow the placement and the springs drag the rest along; without
    // stepping the whole cloth is set down rigidly.
    if (stepping)
        movePins(m, offset);
    else
        placeAll(m, offset, nullptr);
    settle(t == 0.0);
}

int vlFlag::simulateTo(double t, bool incremental) {
    namespace d = vl_flag_detail;
    FlagUnit& u = *flagUnit;
    const double sigma = u.SloMo;
    const int p = u.PreRollFrames;
    // With SloMo 1, LoopAnchor 0 and LoopRepeat 99, a is 1, b is 101 and the loop is 100 frames
    // long. A negative LoopAnchor gives length 0, which turns looping off.
    const int a = d::roundHalfUp(sigma * (u.LoopAnchor + 1.0));
    const int b = d::roundHalfUp(sigma * (u.LoopRepeat + 2.0));
    const int loopLength = u.LoopAnchor >= 0 ? b - a : 0;
    // A blend as long as the loop, or reaching back before the first frame, would index steps
    // before the start and replay from rest every frame: keep it inside both.
    const int m = std::clamp(d::roundHalfUp(sigma * u.LoopBlend), 0,
                             std::max(0, std::min(loopLength - 1, a + p)));

    int e = lastCachedStep();
    const bool heldFrames = e >= 0;
    // Looping jumps back to the loop's start again and again, so the cache is filled up to there
    // first; a jump can then restore a frame instead of replaying from rest.
    if (u.LoopOn && incremental && p <= t) {
        while (e < a + p) {
            e = std::min(e + cacheInterval, a + p);
            baseRunTo(e, incremental);
            storeFrame(e);
        }
    }
    const double tl = std::trunc(t - p);
    if (incremental && u.LoopOn && loopLength > 0 && tl > b - m && tl >= a) {
        const int k = static_cast<int>(std::fmod(tl - a, loopLength));
        if (loopLength - m < k && k < loopLength) {
            baseRunTo(k + p + a, incremental);
            // The second run overwrites particles, so the late pose is copied out first.
            const std::vector<vlParticle> kept = particles;
            baseRunTo(k - loopLength + p + a, incremental);
            // s grows over the blend and h falls smoothly from 1 to 0. With a = 1, length 100, m =
            // 10 and p = 20, frame tl = 96 has k = 95: times 116 and 16 are mixed with s = 0.5 and
            // h = 0.5. Near the end the pose from before the loop's start dominates, so the
            // restart follows on from it. m is at least 2 here, as k lies strictly between
            // loopLength - m and loopLength.
            const double s = static_cast<double>(k - (loopLength - m)) / m;
            const double h = 2.0 * s * s * s - 3.0 * s * s + 1.0;
            for (size_t i = 0; i < particles.size(); ++i) {
                vlParticle& q = particles[i];
                const vlParticle& c = kept[i];
                q.position = c.position * h + q.position * (1.0 - h);
                q.stepStartPosition = c.stepStartPosition * h + q.stepStartPosition * (1.0 - h);
                q.previousPosition = c.previousPosition * h + q.previousPosition * (1.0 - h);
            }
        } else {
            baseRunTo(k + p + a, incremental);
        }
    } else {
        baseRunTo(t, incremental);
    }
    if (t == 0.0 && !heldFrames && lastCachedStep() < 0) storeFrame(0);
    // The blend's early poses start just after this time; a frame kept here spares a longer
    // replay.
    if (u.LoopOn && t == a + p - m) storeFrame(a + p - m);
    if (p <= t && u.Flatten > 0.0) {
        // placeAll moves the list it is given, so it works on a copy of the flat state.
        std::vector<vlParticle> flat = flatParticles;
        placeAll(lastMatrix, lastOffset, &flat);
        displayParticles.resize(flat.size());
        const double phi = u.Flatten / 100.0;
        for (size_t i = 0; i < flat.size() && i < particles.size(); ++i) {
            vlParticle& q = displayParticles[i];
            const Vector3 mix = flat[i].position * phi + particles[i].position * (1.0 - phi);
            q.position = mix;
            q.stepStartPosition = mix;
            q.previousPosition = mix;
        }
    } else {
        displayParticles.clear();
    }
    return 0;
}
