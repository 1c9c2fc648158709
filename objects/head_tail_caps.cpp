#include "objects/head_tail_caps.h"

#include <cmath>

#include "core/box2.h"
#include "core/math_constants.h"
#include "core/vector3.h"
#include "geometry/packed_obj_db.h"
#include "objects/band_stitching.h"
#include "objects/extrusion_caps.h"
#include "objects/face_outline.h"
#include "objects/outline_parameters.h"

namespace head_tail_caps_detail {

// Samples of a quarter round, shared by the Rounded and Domed caps.
constexpr int kRoundSteps = 20;

Vector3 unit3(const Vector3& v) {
    const double length = v.length();
    return length != 0.0 ? v * (1.0 / length) : v;
}

// A step between two rings, as a unit vector; a step too short to have a direction adds nothing.
Vector3 unitIfLong(const Vector3& v) {
    const double length = v.length();
    return length > 1e-9 ? v * (1.0 / length) : Vector3{0.0, 0.0, 0.0};
}

Vector2 boundsCentre(const DynArray<Vector2>& points) {
    Box2 box;
    for (const Vector2& p : points)
        box.include(p.x, p.y);
    if (!(box.xMin <= box.xMax)) return {0.0, 0.0};
    return {(box.xMin + box.xMax) * 0.5, (box.yMin + box.yMax) * 0.5};
}

double halfLargerExtent(const PolyShape2& face) {
    Box2 box;
    for (const Vector2& v : face.vertices)
        box.include(v.x, v.y);
    if (!(box.xMin <= box.xMax && box.yMin <= box.yMax)) return 0.0;
    return std::fmax(box.xMax - box.xMin, box.yMax - box.yMin) * 0.5;
}

}  // namespace head_tail_caps_detail

bool headTailCrossSection(int32_t type, double scale, double h, BevelCrossSection& out,
                          double& depthScale, double& slopeScale) {
    out.clear();
    const double s = scale / 100.0;
    const double clamped = std::fmin(s, 1.0);
    auto quarterRound = [&out](double size, double lift) {
        for (int i = 1; i <= head_tail_caps_detail::kRoundSteps; ++i) {
            const double t = (i - 1) / static_cast<double>(head_tail_caps_detail::kRoundSteps - 1);
            const double a = t * kPi / 2.0;
            out.append(
                {(std::sin(a) * 0.95 + 0.05) * size, (std::cos(a) * 0.99 + 0.01) * size + lift},
                t * size, 0);
        }
    };
    switch (type) {
        case 3:  // Beveled
            out.append({0.0, 1.0}, 0.0, 0);
            out.append({clamped, 1.0 - clamped}, clamped, 0);
            if (clamped < 1.0) {
                out.append({clamped, 1.0 - clamped}, clamped, 0);
                out.append({clamped, 0.0}, 1.0, 0);
            }
            depthScale = h;
            slopeScale = 1.0;
            return true;
        case 4:  // Pointed
        case 7:  // NotchedHead
            out.append({0.0, 1.0}, 0.0, 0);
            out.append({1.0, 0.0}, 1.0, 0);
            depthScale = h * s;
            slopeScale = s;
            return true;
        case 5:  // Rounded
            out.append({0.0, 1.0}, 0.0, 0);
            quarterRound(clamped, 1.0 - clamped);
            out.append({clamped, 1.0 - clamped}, clamped, 0);
            if (clamped < 1.0) {
                out.append({clamped, 1.0 - clamped}, clamped, 0);
                out.append({clamped, 0.0}, 1.0, 0);
            }
            depthScale = h;
            slopeScale = s;
            return true;
        case 6:  // Domed
            out.append({0.0, 1.0}, 0.0, 0);
            quarterRound(1.0, 0.0);
            // The tip ring lands exactly on the centre (not cos(pi/2), a hair off it), so the dome
            // closes.
            out.append({1.0, 0.0}, 1.0, 0);
            depthScale = h * s;
            slopeScale = s;
            return true;
        case 8:  // NotchedTail
            out.append({0.0, 1.0}, 0.0, 0);
            out.append({1.0, 1.0}, 0.5, 0);
            out.append({0.0, 0.0}, 1.0, 0);
            depthScale = h * s;
            slopeScale = s;
            return true;
        default:
            return false;
    }
}

bool buildHeadTailCap(const SideRequest& r, const PolyShape2& face, const HeadTailCap& cap,
                      PackedObjDB& mesh) {
    namespace d = head_tail_caps_detail;
    if ((r.parts & (cap.tail ? 1 : 2)) == 0) return true;
    BevelCrossSection section;
    double depthScale = 0.0;
    double slopeScale = 1.0;
    const double h = d::halfLargerExtent(face);
    if (!headTailCrossSection(cap.type, cap.scale, h, section, depthScale, slopeScale)) return true;
    const double sign = cap.tail ? 1.0 : -1.0;

    // The rings follow the sides' rings of the lathe: the face fitted into a 200-unit square,
    // split along the tile lines when meshing.
    PolyShape2 work = face;
    Vector3 centre0;
    work.scaleAboutCentre(centre0, 100.0, true);
    if (r.meshingOn) work.cutToGrid(r.tile.x, r.tile.y, 0.0, 0.0, 1);
    DynArray<int> starts;
    DynArray<int> depths;
    work.findLoops(starts, depths, true);

    const int n = section.count();
    const bool sector = std::fabs(r.buildAngleEnd - r.buildAngleStart) < 360.0;
    const double placement = cap.end.x / 100.0;
    // How each contour is cut to the sector, as the sides' rings are.
    DynArray<SectorPlanEntry> plan;
    if (sector) {
        DynArray<DynArray<Vector2>> outlines;
        for (int k = 0; k < starts.count(); ++k) {
            DynArray<Vector2>& outline = outlines[outlines.append(DynArray<Vector2>())];
            loopPoints(work, starts[k], outline);
            if (!outline.isEmpty()) outline.append(outline[0]);
        }
        // A hole the sector cannot close: the sides refuse the face too.
        if (!planSectorCuts(outlines, depths, r.buildAngleStart, r.buildAngleEnd, plan))
            return false;
    }

    SideContour rows;
    DynArray<Vector2> points;
    DynArray<Vector2> ringPoints;
    DynArray<Vector2> ringOffsets;
    DynArray<double> ringU;
    DynArray<Vector3> ringNormals;
    DynArray<Vector3> ringTangents;
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = 0; k < starts.count(); ++k) {
            if ((depths[k] == 0) != (pass == 0)) continue;
            loopPoints(work, starts[k], points);
            if (points.isEmpty()) break;
            contourRows(points, depths[k] % 2 == 1, rows);
            // The rings shrink toward the contour's centre, which a sector's cut faces run
            // through: the cut faces stay flat.
            const Vector2 c = d::boundsCentre(rows.outline);
            ringPoints = rows.outline;
            ringOffsets = rows.outline;
            ringU = rows.u;
            ringNormals = rows.normals;
            ringTangents = rows.tangents;
            int clip = kSectorWhole;
            if (sector && ringPoints.count() > 2) {
                clip =
                    clipContourToSector(plan, k, false, r.buildAngleStart, r.buildAngleEnd,
                                        ringPoints, ringOffsets, ringU, ringNormals, ringTangents);
                if (clip == kSectorDropped) continue;
                if (ringPoints.isEmpty()) return false;
            }
            const int m = ringPoints.count();
            // Cut faces take the flat end normals; those through the centre stay within the
            // cap's extent along the axis. Ends moved onto a hole's run shrink as the hole does.
            const SectorEnds ends = sector ? sectorEnds(clip) : SectorEnds{};
            // An end entry on the centre stays there; one moved onto a hole shrinks as the hole.
            // A hole that a boundary crosses shrinks about the outer contour's centre, as the
            // outer contour does, so that the crossings stay on the boundary.
            const bool crossedRun =
                sector && (clip == kSectorCrossedRunFront || clip == kSectorCrossedRunBack);
            const Vector2 ringCentre = crossedRun ? plan[k].centre : c;
            const auto aboutEnd = [&](bool centre) {
                if (!centre && clip == kSectorHoleEnds) return plan[plan[k].hole].ownCentre;
                return ringCentre;
            };
            const Vector2 frontCentre = sector ? aboutEnd(ends.centreFront) : c;
            const Vector2 backCentre = sector ? aboutEnd(ends.centreBack) : c;
            // A sector's cut faces are fanned from the ring points at the centre. Along the axis
            // they stay between the cap's first and last samples: a cross-section that comes
            // back toward its start (the notch) would otherwise fold its cut faces over
            // themselves.
            const double axisLo = std::fmin(section.points[0].x, section.points[n - 1].x);
            const double axisHi = std::fmax(section.points[0].x, section.points[n - 1].x);
            // Point i of the ring at sample j, before the centre is put back and the axis turns.
            auto place = [&](int i, int j) {
                const Vector2& sample = section.points[j];
                Vector2 p = ringPoints[i];
                const Vector2& about = i == 0 ? frontCentre : i == m - 1 ? backCentre : ringCentre;
                // Left untouched at full size, so the ring meets the sides' ring exactly.
                if (sample.y != 1.0) p = (p - about) * sample.y + about;
                p = p * placement;
                double along = sample.x;
                if (m > 2 && ((ends.centreFront && i == 0) || (ends.centreBack && i == m - 1)))
                    along = std::fmin(std::fmax(along, axisLo), axisHi);
                return Vector3{p.x, p.y, sign * cap.offset + sign * depthScale * along + cap.end.y};
            };
            for (int step = 0; step < n; ++step) {
                // The head runs from the sides' ring outward, the tail inward to it.
                const int j = cap.tail ? n - 1 - step : step;
                for (int i = 0; i < m; ++i) {
                    const Vector3 at = place(i, j);
                    double x = at.x + centre0.x;
                    double y = at.y + centre0.y;
                    double pz = at.z;
                    rotateForBuildAxis(r.buildAxis, x, y, pz);
                    const double u = cap.tail ? 1.0 - ringU[i] : ringU[i];
                    Vector3 normal;
                    if (m == 2) {
                        normal = {0.0, cap.tail ? 1.0 : -1.0, 0.0};
                    } else if ((ends.flatFront && i <= 1) || (ends.flatBack && i >= m - 2)) {
                        // The cut faces of the sector: flat, as the sides' are.
                        normal = ringNormals[i];
                    } else {
                        // Across the ring along the outline, and along the cap from the samples
                        // on either side (a repeated sample adds nothing, so the two rings there
                        // take the slope and the end face). Wound as the bands are, outward.
                        Vector3 along{0.0, 0.0, 0.0};
                        if (j > 0) along = along + d::unitIfLong(at - place(i, j - 1));
                        if (j + 1 < n) along = along + d::unitIfLong(place(i, j + 1) - at);
                        normal = Vector3::cross(ringTangents[i], along) * sign;
                        if (!(normal.length() > 1e-12)) normal = ringNormals[i];
                    }
                    normal = d::unit3(normal);
                    rotateForBuildAxis(r.buildAxis, normal.x, normal.y, normal.z);
                    mesh.addPackedVertex(static_cast<float>(x), static_cast<float>(y),
                                         static_cast<float>(pz), static_cast<float>(u),
                                         static_cast<float>(section.vCoords[j]),
                                         static_cast<float>(normal.x), static_cast<float>(normal.y),
                                         static_cast<float>(normal.z));
                }
                if (step == 0) continue;
                const int count = mesh.vertexCount();
                stitchBevelBand(ringPoints, cap.material, count - 2 * m, count - m, mesh);
            }
        }
    }
    return true;
}
