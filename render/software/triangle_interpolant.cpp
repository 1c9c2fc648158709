/*
 * Interpolates surface attributes over one triangle of a polygon's fan. prepare looks up the three
 * corners and stores each attribute as two edges and a base, and evaluate then blends them at the
 * weights u and v into a SurfaceSample. The feature bits given to prepare are kept and decide
 * which optional parts evaluate fills, so prepare must have succeeded first. evaluate changes
 * nothing in the interpolant, so one prepared triangle can serve many samples.
 */
#include "render/software/triangle_interpolant.h"

#include <algorithm>
#include <cmath>

#include "core/matrix4.h"
#include "geometry/packed_obj_db.h"
#include "render/software/fragment_rasterizer.h"

namespace {

// Edges P - R, Q - R and base R of three points.
void storeEdges(float out[3][3], const Vector3 p[3]) {
    // The differences are taken in double and narrowed afterwards, so small edges far from the
    // origin lose less precision.
    const Vector3 e1 = p[0] - p[2];
    const Vector3 e2 = p[1] - p[2];
    const double values[3][3] = {{e1.x, e1.y, e1.z}, {e2.x, e2.y, e2.z}, {p[2].x, p[2].y, p[2].z}};
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k)
            out[i][k] = static_cast<float>(values[i][k]);
    }
}

// Unit vectors along which u and v grow over the triangle of world corners p (dP/du and dP/dv);
// zero when the texture coordinates are degenerate there.
void surfaceTangents(const Vector3 p[3], const PackedVertex& a, const PackedVertex& b,
                     const PackedVertex& c, Vector3 out[2]) {
    out[0] = out[1] = Vector3{};
    const Vector3 e1 = p[1] - p[0];
    const Vector3 e2 = p[2] - p[0];
    const double du1 = static_cast<double>(b.u) - a.u;
    const double dv1 = static_cast<double>(b.v) - a.v;
    const double du2 = static_cast<double>(c.u) - a.u;
    const double dv2 = static_cast<double>(c.v) - a.v;
    // Solves e1 = du1 * U + dv1 * V and e2 = du2 * U + dv2 * V for U and V. With texture corners
    // (0,0), (2,0), (0,1) and edges (4,0,0), (0,3,0), det is 2, U is (2,0,0) and V is (0,3,0),
    // which become the unit x and y axes.
    const double det = du1 * dv2 - du2 * dv1;
    if (std::fabs(det) < 1e-12) return;
    const Vector3 alongU = (e1 * dv2 - e2 * dv1) * (1.0 / det);
    const Vector3 alongV = (e2 * du1 - e1 * du2) * (1.0 / det);
    if (alongU.length() > 0.0) out[0] = alongU.normalized();
    if (alongV.length() > 0.0) out[1] = alongV.normalized();
}

// Computes u * P + v * Q + (1 - u - v) * R from the edge form: u = v = 0.25 weighs the corners
// 0.25, 0.25 and 0.5. Nothing is clamped, so weights outside the triangle extrapolate.
Vector3 blend(const float a[3][3], float u, float v) {
    float r[3];
    for (int k = 0; k < 3; ++k)
        r[k] = u * a[0][k] + v * a[1][k] + a[2][k];
    return {r[0], r[1], r[2]};
}

// Unit length in single precision; a zero vector stays zero.
Vector3 unitF(const Vector3& v) {
    const auto x = static_cast<float>(v.x);
    const auto y = static_cast<float>(v.y);
    const auto z = static_cast<float>(v.z);
    const float len = std::sqrt(x * x + y * y + z * z);
    if (len == 0.0f) return {0.0, 0.0, 0.0};
    return {x / len, y / len, z / len};
}

Vector3 pointOf(const PackedVertex& p) {
    return {p.x, p.y, p.z};
}
Vector3 normalOf(const PackedVertex& p) {
    return {p.nx, p.ny, p.nz};
}

}  // namespace

// Checks the face, the fan index and the three vertex ids before writing a member, so a false
// return leaves the previous triangle in place.
bool TriangleInterpolant::prepare(const RasterObject& object, int face, int fan, int32_t wanted) {
    const PackedObjDB* mesh = object.mesh;
    const PackedElement* element = mesh != nullptr ? mesh->elementRecord(face) : nullptr;
    if (element == nullptr || fan < 0 || fan + 2 >= element->count || element->first < 0 ||
        element->first + element->count > mesh->indexList().count())
        return false;
    const int32_t* run = mesh->indexList().data() + element->first;
    const DynArray<PackedVertex>& vertices = mesh->vertices();
    // Each triangle of the fan shares corner 0: a quad gives corners 0, 1, 2 for fan 0 and 0, 2, 3
    // for fan 1, and fan 2 is rejected above.
    const int ids[3] = {run[0], run[fan + 1], run[fan + 2]};
    for (int id : ids) {
        if (id < 0 || id >= vertices.count()) return false;
    }
    features = wanted;
    backFacing = object.faceBack[static_cast<size_t>(face)];
    // Normals of a back face are negated, in object and in world space alike.
    const double sign = backFacing != 0 ? -1.0 : 1.0;

    Vector3 local[3];
    Vector3 world[3];
    for (int i = 0; i < 3; ++i) {
        local[i] = pointOf(vertices[ids[i]]);
        world[i] = Matrix4::transformPoint(object.world, local[i]);
    }
    storeEdges(position, world);
    storeEdges(objectPosition, local);

    Vector3 localNormals[3];
    Vector3 worldNormals[3];
    if ((mesh->flags() & PackedObjDB::kHasNormals) != 0) {
        for (int i = 0; i < 3; ++i) {
            localNormals[i] = normalOf(vertices[ids[i]]) * sign;
            worldNormals[i] =
                Matrix4::transformPoint(object.normalMatrix, localNormals[i]).normalized();
        }
    } else {
        // The polygon's own normal, through its first three corners (the next three when the
        // first two coincide).
        const int p0 = element->count > 3 && run[0] == run[1] ? 1 : 0;
        Vector3 a = pointOf(vertices[run[p0]]);
        Vector3 b = pointOf(vertices[run[p0 + 1]]);
        Vector3 c = pointOf(vertices[run[p0 + 2]]);
        // The world normal below is computed afresh from the transformed corners, not by
        // transforming this one.
        const Vector3 localFace = Vector3::cross(b - a, c - a).normalized() * sign;
        a = Matrix4::transformPoint(object.world, a);
        b = Matrix4::transformPoint(object.world, b);
        c = Matrix4::transformPoint(object.world, c);
        const Vector3 worldFace = Vector3::cross(b - a, c - a).normalized() * sign;
        for (int i = 0; i < 3; ++i) {
            localNormals[i] = localFace;
            worldNormals[i] = worldFace;
        }
    }
    // Normals blend as values, not as edges of a triangle: keep the same layout.
    storeEdges(normal, worldNormals);
    // With a flat normal the two edges are zero and a blend returns the base at any u and v.
    storeEdges(objectNormal, localNormals);

    const bool hasUV = (mesh->flags() & PackedObjDB::kHasTexCoords) != 0;
    if ((wanted & kTexCoords) != 0 && hasUV) {
        Vector3 uvs[3];
        for (int i = 0; i < 3; ++i)
            uvs[i] = {vertices[ids[i]].u, vertices[ids[i]].v, 0.0};
        storeEdges(uv, uvs);
    }
    if ((wanted & kTangents) != 0) {
        // The directions in which u and v grow over the triangle, for the bump maps; none where
        // the texture coordinates do not span the triangle.
        Vector3 t[2];
        if (hasUV) surfaceTangents(world, vertices[ids[0]], vertices[ids[1]], vertices[ids[2]], t);
        // The same direction at each corner makes the stored edges zero, so the tangent is
        // constant over the triangle.
        const Vector3 ta[3] = {t[0], t[0], t[0]};
        const Vector3 tb[3] = {t[1], t[1], t[1]};
        storeEdges(tangentA, ta);
        storeEdges(tangentB, tb);
    }
    const DynArray<double>& values = mesh->vertexValues();
    // Values are used only when there is exactly one per vertex, since they are indexed by vertex
    // id.
    if (values.count() == vertices.count() && values.count() > 0) {
        // Corner values 10, 20 and 30 are stored as -20, -10 and 30; at u = v = 0.25 evaluate
        // returns 22.5.
        scalar[0] = values[ids[0]] - values[ids[2]];
        scalar[1] = values[ids[1]] - values[ids[2]];
        scalar[2] = values[ids[2]];
        hasScalar = 1;
    } else {
        hasScalar = 0;
        scalar[0] = -1.0;
        scalar[1] = scalar[2] = 0.0;
    }
    return true;
}

void TriangleInterpolant::evaluate(SurfaceSample& sample, double u, double v,
                                   const double cornerU[4], const double cornerV[4]) const {
    const auto fu = static_cast<float>(u);
    const auto fv = static_cast<float>(v);
    sample.status = 0;
    sample.statusFlag = 0;
    sample.backFacing = backFacing;
    // Without either bit the sample's object-space fields are not written and keep what they held.
    if ((features & (kFootprint | kObjectSpace)) != 0) {
        sample.objectPosition = blend(objectPosition, fu, fv);
        sample.objectNormal = unitF(blend(objectNormal, fu, fv));
    }
    sample.position = blend(position, fu, fv);
    // A blend of unit normals is shorter than 1 where the corners differ, so it is scaled back to
    // unit length.
    sample.normal = unitF(blend(normal, fu, fv));
    if ((features & kTangents) != 0) {
        // No rescaling is needed: the tangents are constant and were stored as unit or zero
        // vectors.
        sample.tangentA = blend(tangentA, fu, fv);
        sample.tangentB = blend(tangentB, fu, fv);
    }
    sample.spare[0] = sample.spare[1] = 0.0;
    if ((features & kTexCoords) == 0) {
        sample.uMin = sample.vMin = sample.uMax = sample.vMax = 0.0;
    } else {
        // Texture coordinates come from the sample's corners, not from u and v, so the first
        // corner must be filled in even when no footprint is wanted.
        const Vector3 first =
            blend(uv, static_cast<float>(cornerU[0]), static_cast<float>(cornerV[0]));
        sample.uMin = sample.uMax = first.x;
        sample.vMin = sample.vMax = first.y;
        // The range grows to the box around the four corners; without a footprint, minimum and
        // maximum stay equal.
        if ((features & kFootprint) != 0) {
            for (int c = 1; c < 4; ++c) {
                const Vector3 t =
                    blend(uv, static_cast<float>(cornerU[c]), static_cast<float>(cornerV[c]));
                sample.uMin = std::min(sample.uMin, t.x);
                sample.uMax = std::max(sample.uMax, t.x);
                sample.vMin = std::min(sample.vMin, t.y);
                sample.vMax = std::max(sample.vMax, t.y);
            }
        }
    }
    if ((features & kFootprint) != 0) {
        for (int c = 0; c < 4; ++c) {
            const auto cu = static_cast<float>(cornerU[c]);
            const auto cv = static_cast<float>(cornerV[c]);
            sample.cornerPositions[c] = blend(position, cu, cv);
            sample.cornerNormals[c] = unitF(blend(normal, cu, cv));
        }
    }
    // A mesh without vertex values reports -1 here, whatever u and v are.
    if (hasScalar == 0) {
        sample.scalar = -1.0;
    } else {
        const auto a = static_cast<float>(scalar[0]);
        const auto b = static_cast<float>(scalar[1]);
        const auto c = static_cast<float>(scalar[2]);
        sample.scalar = static_cast<double>(fu * a + fv * b + c);
    }
}
