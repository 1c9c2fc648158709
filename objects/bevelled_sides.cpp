#include "objects/bevelled_sides.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/box2.h"
#include "core/vector3.h"
#include "geometry/packed_obj_db.h"
#include "objects/band_stitching.h"
#include "objects/extrusion_caps.h"
#include "objects/face_outline.h"
#include "objects/outline_offset.h"
#include "objects/outline_parameters.h"

namespace bevelled_sides_detail {

// Per-ring working arrays, kept between rings so that no ring allocates.
struct RingRows {
    DynArray<Vector2> points;
    DynArray<Vector2> offsetPoints;
    DynArray<double> u;
    DynArray<Vector3> normals;
    DynArray<Vector3> tangents;
};

// A closed outline with its first point repeated at the end, offset as the closed loop it is.
void offsetClosed(const DynArray<Vector2>& outline, double d, DynArray<Vector2>& scratch,
                  DynArray<Vector2>& out) {
    scratch = outline;
    scratch.setCount(outline.count() - 1);
    offsetOutline(scratch, d, out);
    out.append(out[0]);
}

inline Vector3 unit3(const Vector3& v) {
    const double length = v.length();
    return length != 0.0 ? v * (1.0 / length) : v;
}

struct Builder {
    const SideRequest& r;
    PackedObjDB& mesh;
    bool lathe = false;
    Vector2 centre0{0.0, 0.0};
    // A lathe's sector: how each contour is cut (holes round their outer contour's centre are
    // cut open and close its cut faces).
    DynArray<SectorPlanEntry> plan;

    int contour(const SideContour& c, const BevelCrossSection& section, double xScale, int index,
                bool hole);
};

int Builder::contour(const SideContour& c, const BevelCrossSection& section, double xScale,
                     int index, bool hole) {
    const int n = section.count();
    if (n == 0) return kSidesBuilt;
    const DynArray<Vector2>& s = section.points;
    const Vector2 gap = s[0] - s[n - 1];
    const bool closed = Vector2::dot(gap, gap) < 0.001;
    Vector2 centroid{0.0, 0.0};
    if (closed) {
        for (const Vector2& p : s)
            centroid = centroid + p;
        centroid = centroid * (1.0 / n);
    }
    const bool fast = r.mitreMethod != 1;
    double maxOffset = 0.0;
    if (!lathe) {
        for (const Vector2& p : s) {
            const double o = p.x * r.depth * xScale;
            if (std::fabs(o) > std::fabs(maxOffset)) maxOffset = o;
        }
    }
    DynArray<Vector2> scratch;
    DynArray<Vector2> maxOutline;
    if (fast && maxOffset != 0.0) offsetClosed(c.outline, maxOffset, scratch, maxOutline);

    const bool sector =
        lathe && std::fabs(r.buildAngleEnd - r.buildAngleStart) < 360.0 && c.outline.count() > 2;
    const int ringBase = mesh.vertexCount();
    RingRows ring;
    for (int j = 0; j < n; ++j) {
        const double offset = lathe ? 0.0 : s[j].x * r.depth * xScale;
        const double scale = lathe ? s[j].x / 100.0 : 1.0;
        const double z = lathe ? s[j].y : r.depth * 0.5 - s[j].y * r.depth;
        const double v = lathe ? 1.0 - section.vCoords[j] : section.vCoords[j];

        // Rings of a full contour read the contour's own rows; only a sector clips copies.
        const DynArray<Vector2>* points = &c.outline;
        const DynArray<Vector2>* offsetPoints = &c.outline;
        const DynArray<double>* u = &c.u;
        const DynArray<Vector3>* normals = &c.normals;
        const DynArray<Vector3>* tangents = &c.tangents;
        int clip = kSectorWhole;
        if (offset != 0.0) {
            if (!fast) {
                offsetClosed(c.outline, offset, scratch, ring.offsetPoints);
            } else {
                const double t = maxOffset != 0.0 ? offset / maxOffset : 0.0;
                ring.offsetPoints.setCount(c.outline.count());
                for (int i = 0; i < c.outline.count(); ++i)
                    ring.offsetPoints[i] = c.outline[i] * (1.0 - t) + maxOutline[i] * t;
            }
            offsetPoints = &ring.offsetPoints;
        }
        if (sector) {
            ring.points = c.outline;
            if (offsetPoints != &ring.offsetPoints) ring.offsetPoints = c.outline;
            ring.u = c.u;
            ring.normals = c.normals;
            ring.tangents = c.tangents;
            clip = clipContourToSector(plan, index, closed, r.buildAngleStart, r.buildAngleEnd,
                                       ring.points, ring.offsetPoints, ring.u, ring.normals,
                                       ring.tangents);
            if (clip == kSectorDropped) return kSidesBuilt;
            if (ring.points.isEmpty()) return kSidesRingEmpty;
            points = &ring.points;
            offsetPoints = &ring.offsetPoints;
            u = &ring.u;
            normals = &ring.normals;
            tangents = &ring.tangents;
        }
        const int m = points->count();
        // Cut faces take the flat end normals; only the ends on the centre take the hub.
        const SectorEnds ends = sector ? sectorEnds(clip) : SectorEnds{};
        const bool hubFront = closed && ends.centreFront;
        const bool hubBack = closed && ends.centreBack;

        double ratio = 0.0;
        if (!lathe && r.depth > 0.0 && c.length / r.depth > 0.0 && r.imageSize) {
            int w = 1;
            int h = 1;
            if (r.imageSize(section.materials[j > 0 ? j - 1 : 0], w, h) && w > 0 && h > 0)
                ratio = (c.length / r.depth) / (static_cast<double>(w) / h);
        }

        const Vector2 dir = sampleDirection(s, j);
        const double a = -xScale * dir.x;
        if (!lathe) {
            // A standard ring has no axis turn, hub, flat ends or walls against their normal, and
            // its image ratio moves the same coordinate at every point: tested once a ring.
            const bool stretchU = ratio != 0.0 && ratio != 1.0 && !(ratio > 1.0);
            const double vv = ratio > 1.0 ? (v - 0.5) / ratio + 0.5 : v;
            const float fz = static_cast<float>(z);
            const float fv = static_cast<float>(vv);
            for (int i = 0; i < m; ++i) {
                const Vector2& p = (*offsetPoints)[i];
                double uu = (*u)[i];
                if (stretchU) uu = (uu - 0.5) * ratio + 0.5;
                const Vector3 d = (*normals)[i] * a + Vector3{0.0, 0.0, dir.y};
                const Vector3 normal = unit3(Vector3::cross((*tangents)[i], d));
                mesh.addPackedVertex(static_cast<float>(p.x), static_cast<float>(p.y), fz,
                                     static_cast<float>(uu), fv, static_cast<float>(normal.x),
                                     static_cast<float>(normal.y), static_cast<float>(normal.z));
            }
        } else {
            for (int i = 0; i < m; ++i) {
                Vector2 p = (*offsetPoints)[i] * scale;
                double pz = z;
                if ((hubFront && i == 0) || (hubBack && i == m - 1)) {
                    p = (*offsetPoints)[i] * (centroid.x / 100.0);
                    pz = centroid.y;
                }
                double x = p.x + centre0.x;
                double y = p.y + centre0.y;
                rotateForBuildAxis(r.buildAxis, x, y, pz);
                // A lathe's ring grows away from the axis; where that moves a hole's wall against
                // its normal (into the solid), the wall tilts the other way along the axis.
                const Vector3& n2 = (*normals)[i];
                const bool against = hole && n2.x * (*points)[i].x + n2.y * (*points)[i].y < 0.0;
                const Vector3 d = n2 * (against ? -a : a) + Vector3{0.0, 0.0, dir.y};
                Vector3 normal = unit3(Vector3::cross((*tangents)[i], d));
                if ((ends.flatFront && i <= 1) || (ends.flatBack && i >= m - 2))
                    normal = (*normals)[i];
                rotateForBuildAxis(r.buildAxis, normal.x, normal.y, normal.z);
                if (r.buildAxis == 1)
                    normal.x = -normal.x;
                else if (r.buildAxis == 2)
                    normal.y = -normal.y;
                else
                    normal.z = -normal.z;
                mesh.addPackedVertex(static_cast<float>(x), static_cast<float>(y),
                                     static_cast<float>(pz), static_cast<float>((*u)[i]),
                                     static_cast<float>(v), static_cast<float>(normal.x),
                                     static_cast<float>(normal.y), static_cast<float>(normal.z));
            }
        }
        if (j == 0) continue;
        const int count = mesh.vertexCount();
        int ringStart = count - m;
        if (j == n - 1 && closed && m > 0) {
            // A closed cross-section ends on its first ring when it comes back the same way.
            const PackedVertex& first = mesh.vertices()[ringBase];
            const PackedVertex& last = mesh.vertices()[ringStart];
            const Vector3 gapLast{last.x - first.x, last.y - first.y, last.z - first.z};
            if (Vector3::dot(gapLast, gapLast) < 0.001 && ringBase + m < count) {
                const PackedVertex& second = mesh.vertices()[ringBase + m];
                const PackedVertex& before = mesh.vertices()[count - 2 * m];
                const Vector3 d1 =
                    unit3({second.x - first.x, second.y - first.y, second.z - first.z});
                const Vector3 d2 = unit3({last.x - before.x, last.y - before.y, last.z - before.z});
                if (Vector3::dot(d1, d2) > 0.75) ringStart = ringBase;
            }
        }
        // A lathe's rings climb where the standard style's go back: its bands are stitched the
        // other way round so that both face out.
        if (lathe)
            stitchBevelBand(*points, section.materials[j - 1], ringStart, count - 2 * m, mesh);
        else
            stitchBevelBand(*points, section.materials[j - 1], count - 2 * m, ringStart, mesh);
    }
    return kSidesBuilt;
}

// Bands of a cross-section that can make polygons: between samples that differ, and the last
// band, which on a closed section may join the first ring.
int stitchedBands(const BevelCrossSection& section) {
    const DynArray<Vector2>& s = section.points;
    const int n = s.count();
    int bands = 0;
    for (int j = 1; j < n; ++j) {
        if (!(s[j].x == s[j - 1].x && s[j].y == s[j - 1].y) || j == n - 1) ++bands;
    }
    return bands;
}

}  // namespace bevelled_sides_detail

void contourRows(const DynArray<Vector2>& points, bool odd, SideContour& rows) {
    DynArray<Vector2> normals2;
    outlineVertexNormals(points, normals2);
    const int n = points.count();
    rows.outline = points;
    rows.normals.setCount(n + 1);
    rows.tangents.setCount(n + 1);
    for (int i = 0; i < n; ++i) {
        Vector3 nn{normals2[i].x, normals2[i].y, 0.0};
        Vector3 e{-normals2[i].y, normals2[i].x, 0.0};
        if (normals2[i].x * normals2[i].x + normals2[i].y * normals2[i].y < 0.00001) {
            nn = {0.0, 1.0, 0.0};
            e = {1.0, 0.0, 0.0};
        }
        rows.normals[i] = nn;
        rows.tangents[i] = e;
    }
    rows.outline.append(points[0]);
    rows.normals[n] = rows.normals[0];
    rows.tangents[n] = rows.tangents[0];
    outlineArcParameters(rows.outline, rows.u, false, &rows.length);
    const int m = rows.outline.count();
    if (odd) {
        for (double& u : rows.u)
            u = 1.0 - u;
    }
    if (m == 2) {
        rows.u[0] = 1.0;
        rows.u[1] = 0.0;
    } else if (m > 2) {
        rows.u[m - 1] = odd ? 0.0 : 1.0;
    }
}

// The sum of the unit directions into and out of sample j, normalised.
Vector2 sampleDirection(const DynArray<Vector2>& s, int j) {
    auto unitIfLong = [](const Vector2& v) { return v.length() > 0.001 ? v.normalized() : v; };
    Vector2 t{0.0, 0.0};
    if (j > 0) t = t + unitIfLong(s[j] - s[j - 1]);
    if (j + 1 < s.count()) t = t + unitIfLong(s[j + 1] - s[j]);
    const double length = t.length();
    return length != 0.0 ? t * (1.0 / length) : t;
}

int buildBevelledSides(const SideRequest& r, const PolyShape2& face,
                       const DynArray<BevelCrossSection>& perimeter,
                       const DynArray<BevelCrossSection>& hole, PackedObjDB& mesh) {
    namespace d = bevelled_sides_detail;
    if ((r.parts & 12) == 0 || r.extrusionStyle == 1) return kSidesBuilt;
    d::Builder builder{r, mesh, false, {0.0, 0.0}, {}};
    builder.lathe = r.extrusionStyle == 2;

    PolyShape2 work = face;
    if (builder.lathe) {
        Vector3 centre;
        work.scaleAboutCentre(centre, 100.0, true);
        builder.centre0 = {centre.x, centre.y};
    }
    if (r.meshingOn) work.cutToGrid(r.tile.x, r.tile.y, 0.0, 0.0, 1);
    DynArray<int> starts;
    DynArray<int> depths;
    work.findLoops(starts, depths, true);

    DynArray<Vector2> points;
    // The mesh grows once: a ring per sample of every contour, at most one quad per ring point of
    // each band. A band between two equal samples joins a ring to its own copy and makes nothing
    // (only a closed section's last band may join another ring): counting it would leave room
    // for nearly twice the polygons a bevel with sharp corners makes.
    int64_t vertices = 0;
    int64_t elements = 0;
    const bool sector = builder.lathe && std::fabs(r.buildAngleEnd - r.buildAngleStart) < 360.0;
    for (int pass = 0; pass < 2; ++pass) {
        const bool perimeterPass = pass == 0;
        if ((r.parts & (perimeterPass ? 4 : 8)) == 0) continue;
        const DynArray<BevelCrossSection>& sections =
            perimeterPass || builder.lathe ? perimeter : hole;
        for (int k = 0; k < starts.count(); ++k) {
            if ((depths[k] == 0) != perimeterPass) continue;
            loopPoints(work, starts[k], points);
            if (points.isEmpty()) break;
            const int64_t m = points.count() + 1;
            // A full ring's last point repeats its first: its closing band makes nothing. A
            // sector's clipped rings may differ in length.
            const int64_t band = sector ? m : m - 1;
            for (const BevelCrossSection& section : sections) {
                vertices += section.count() * m;
                elements += band * d::stitchedBands(section);
            }
        }
    }
    constexpr int64_t kMost = std::numeric_limits<int>::max();
    if (mesh.vertexCount() + vertices <= kMost && mesh.indexList().count() + 4 * elements <= kMost)
        mesh.reserve(static_cast<int>(mesh.vertexCount() + vertices),
                     static_cast<int>(mesh.indexList().count() + 4 * elements),
                     static_cast<int>(mesh.elementCount() + elements));

    if (sector) {
        DynArray<DynArray<Vector2>> outlines;
        for (int k = 0; k < starts.count(); ++k) {
            DynArray<Vector2>& outline = outlines[outlines.append(DynArray<Vector2>())];
            loopPoints(work, starts[k], outline);
            if (!outline.isEmpty()) outline.append(outline[0]);
        }
        if (!planSectorCuts(outlines, depths, r.buildAngleStart, r.buildAngleEnd, builder.plan))
            return kSidesSectorRefused;
    }

    SideContour rows;
    for (int pass = 0; pass < 2; ++pass) {
        const bool perimeterPass = pass == 0;
        if ((r.parts & (perimeterPass ? 4 : 8)) == 0) continue;
        const DynArray<BevelCrossSection>& sections =
            perimeterPass || builder.lathe ? perimeter : hole;
        const double xScale = perimeterPass ? r.perimXScale : r.holeXScale;
        for (int k = 0; k < starts.count(); ++k) {
            if ((depths[k] == 0) != perimeterPass) continue;
            loopPoints(work, starts[k], points);
            if (points.isEmpty()) break;
            contourRows(points, depths[k] % 2 == 1, rows);
            for (const BevelCrossSection& section : sections) {
                if (builder.contour(rows, section, xScale, k, depths[k] % 2 == 1) != kSidesBuilt)
                    return kSidesRingEmpty;
            }
        }
    }
    return kSidesBuilt;
}
