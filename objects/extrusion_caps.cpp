#include "objects/extrusion_caps.h"

#include <cmath>

#include "core/box2.h"
#include "geometry/packed_obj_db.h"

namespace extrusion_caps_detail {

constexpr double kWeldDistance = 0.001;
constexpr int kMaxPolygon = 4096;
// Twice the smallest polygon area a cap keeps.
constexpr double kMinPolygonArea2 = 1e-10;

Box2 pointBounds(const PolyShape2& shape) {
    Box2 box;
    for (const Vector2& v : shape.vertices)
        box.include(v.x, v.y);
    return box;
}

double unitSpan(double value, double lo, double hi) {
    return hi - lo > 0.0 ? (value - lo) / (hi - lo) : 0.0;
}

struct TileGrid {
    double tx = 1.0;
    double ty = 1.0;
    int c0 = 0;
    int r0 = 0;
    int columns = 1;
    int rows = 1;
};

TileGrid tileGrid(const Box2& box, const Vector2& tile) {
    TileGrid g;
    g.tx = tile.x > 0.0 ? tile.x : 1.0;
    g.ty = tile.y > 0.0 ? tile.y : 1.0;
    if (!(box.xMin <= box.xMax && box.yMin <= box.yMax)) return g;
    g.c0 = static_cast<int>(box.xMin / g.tx - 0.5);
    const int c1 = static_cast<int>(box.xMax / g.tx + 0.5);
    g.r0 = static_cast<int>(box.yMin / g.ty - 0.5);
    const int r1 = static_cast<int>(box.yMax / g.ty + 0.5);
    g.columns = c1 - g.c0 + 1;
    g.rows = r1 - g.r0 + 1;
    return g;
}

int tagOf(const TileGrid& g, const PackedObjDB& mesh, const DynArray<int>& polygon) {
    double mx = 0.0;
    double my = 0.0;
    for (int index : polygon) {
        const PackedVertex& v = mesh.vertices()[index];
        mx += v.x;
        my += v.y;
    }
    mx /= polygon.count();
    my /= polygon.count();
    const int column = static_cast<int>((mx - g.c0 * g.tx) / g.tx);
    const int row = static_cast<int>((my - g.r0 * g.ty) / g.ty);
    return row * g.columns + column + 1;
}

// Spikes collapse, repeated positions go, and a closing repeat of the first point is dropped.
void cleanPolygon(DynArray<int>& ids, const PolyShape2& shape) {
    for (int i = 0; i + 2 < ids.count(); ++i) {
        if (ids[i] == ids[i + 2]) ids[i + 1] = ids[i];
    }
    DynArray<int> out;
    for (int id : ids) {
        if (!out.isEmpty()) {
            const Vector2& a = shape.vertices[*out.fromEnd(0)];
            const Vector2& b = shape.vertices[id];
            if (a.x == b.x && a.y == b.y) continue;
        }
        out.append(id);
    }
    if (out.count() > 1) {
        const Vector2& a = shape.vertices[out[0]];
        const Vector2& b = shape.vertices[*out.fromEnd(0)];
        if (a.x == b.x && a.y == b.y) out.setCount(out.count() - 1);
    }
    // A sliver left along a cut line covers nothing and would only double the edges it lies on.
    double area = 0.0;
    for (int i = 0; i < out.count(); ++i) {
        const Vector2& p = shape.vertices[out[i]];
        const Vector2& q = shape.vertices[out[(i + 1) % out.count()]];
        area += p.x * q.y - q.x * p.y;
    }
    if (!(std::fabs(area) > kMinPolygonArea2)) out.setCount(0);
    ids = out;
}

// The polygons of the shape's loops, as vertex lists: convex pieces while the triangulator gives
// them, then whatever loops remain whole.
void capPolygons(PolyShape2& shape, DynArray<DynArray<int>>& polygons) {
    polygons.setCount(0);
    if (shape.prec.isEmpty()) return;
    const int startSize = shape.prec.count();
    shape.buildVertexGrid();
    DynArray<int> ids;
    // Each round hands out at least one entry or ends; the bound only stops a corrupt list.
    for (int64_t rounds = 4 * int64_t{startSize} + 16; rounds > 0; --rounds) {
        int got = shape.extractConvexPolygon(ids, kMaxPolygon);
        if (got != 1 || ids.isEmpty()) {
            got = shape.extractLoop(ids, kMaxPolygon);
            if (got == 0) break;
        }
        if (!ids.isEmpty()) polygons.append(ids);
        if (shape.prec.count() > 3 * startSize) break;
    }
}

void scaleAboutOwnCentre(PolyShape2& shape, double extent) {
    const Box2 box = pointBounds(shape);
    if (!(box.xMin <= box.xMax)) return;
    const double larger = std::fmax(box.xMax - box.xMin, box.yMax - box.yMin);
    const double s = larger > 0.00001 ? extent / larger : 1.0;
    const Vector2 c{(box.xMin + box.xMax) * 0.5, (box.yMin + box.yMax) * 0.5};
    for (Vector2& v : shape.vertices)
        v = c + (v - c) * s;
}

// One cap: its vertices, then its polygons when built.
void addCap(const CapRequest& r, PolyShape2 shape, double z, bool back, bool build,
            PackedObjDB& mesh) {
    const bool lathe = r.extrusionStyle == 2;
    shape.removeCollinear(kWeldDistance);
    if (lathe && std::fabs(r.buildAngleEnd - r.buildAngleStart) < 360.0)
        shape.cutToSector(r.buildAngleStart, r.buildAngleEnd);
    const Box2 box = pointBounds(shape);
    const int first = mesh.vertexCount();
    const double nz = back ? -1.0 : 1.0;
    for (const Vector2& p : shape.vertices) {
        double u = unitSpan(p.x, box.xMin, box.xMax);
        const double v = unitSpan(p.y, box.yMin, box.yMax);
        if (back != lathe) u = 1.0 - u;
        double x = p.x;
        double y = p.y;
        double zz = z;
        double nx = 0.0;
        double ny = 0.0;
        double nzz = nz;
        if (lathe) {
            rotateForBuildAxis(r.buildAxis, x, y, zz);
            rotateForBuildAxis(r.buildAxis, nx, ny, nzz);
        }
        mesh.addPackedVertex(static_cast<float>(x), static_cast<float>(y), static_cast<float>(zz),
                             static_cast<float>(u), static_cast<float>(v), static_cast<float>(nx),
                             static_cast<float>(ny), static_cast<float>(nzz));
    }
    DynArray<DynArray<int>> polygons;
    capPolygons(shape, polygons);
    const TileGrid grid = tileGrid(box, r.tile);
    const int material = back ? r.backMtlIdx : r.frontMtlIdx;
    DynArray<int> indices;
    for (DynArray<int>& ids : polygons) {
        cleanPolygon(ids, shape);
        if (ids.count() < 3 || !build) continue;
        const int n = ids.count();
        indices.setCount(n);
        for (int i = 0; i < n; ++i)
            indices[i] = first + (back ? ids[n - 1 - i] : ids[i]);
        int tag = r.meshingOn ? tagOf(grid, mesh, indices) : 1;
        if (back) tag += grid.rows * grid.columns;
        mesh.appendPolygon(n, indices.data(), material, material, tag);
    }
}

}  // namespace extrusion_caps_detail

void rotateForBuildAxis(int axis, double& x, double& y, double& z) {
    const double ox = x;
    const double oy = y;
    const double oz = z;
    if (axis == 1) {  // a quarter turn about y
        x = oz;
        z = -ox;
    } else if (axis == 2) {  // a quarter turn back about x
        y = oz;
        z = -oy;
    }
}

Vector2 effectiveTileSize(const PolyShape2& face, const Vector2& tile) {
    const Box2 box = extrusion_caps_detail::pointBounds(face);
    const bool empty = !(box.xMin <= box.xMax && box.yMin <= box.yMax);
    const double width = empty ? 0.0 : box.xMax - box.xMin;
    const double height = empty ? 0.0 : box.yMax - box.yMin;
    auto fit = [](double asked, double extent) {
        const double coarsest = extent > 0.0 ? extent : 1.0;
        if (!(asked > 0.0) || !std::isfinite(asked)) return coarsest;
        const double finest = extent / kMaxTileLinesPerAxis;
        return asked < finest ? finest : asked;
    };
    return {fit(tile.x, width), fit(tile.y, height)};
}

void prepareCapFace(const PolyShape2& face, const CapRequest& request, PolyShape2& out) {
    out = face;
    out.mergeCloseVertices(extrusion_caps_detail::kWeldDistance, 0.0);
    if (request.meshingOn) {
        out.cutToGrid(request.tile.x, request.tile.y, 0.0, 0.0, 0);
        // The pieces of a cut loop come out in either turning sense.
        out.orientLoops();
    }
}

int buildCapMesh(const CapRequest& r, const PolyShape2& front, const PolyShape2& back,
                 PackedObjDB& mesh) {
    namespace d = extrusion_caps_detail;
    if (r.buildAngleStart == r.buildAngleEnd || (r.caps & 3) == 0 || r.extrusionStyle == 1)
        return 0;
    const bool lathe = r.extrusionStyle == 2;
    if (lathe && r.hasDepth) {
        // The lathe closes each of its shapes at both ends with the face, sized to the ring there.
        const int pairs = r.latheStarts.count() < r.latheEnds.count() ? r.latheStarts.count()
                                                                      : r.latheEnds.count();
        for (int k = 0; k < pairs; ++k) {
            PolyShape2 lower = front;
            PolyShape2 upper = back;
            d::scaleAboutOwnCentre(lower, 2.0 * r.latheStarts[k].x);
            d::scaleAboutOwnCentre(upper, 2.0 * r.latheEnds[k].x);
            d::addCap(r, lower, r.latheStarts[k].y, false, (r.caps & 2) != 0, mesh);
            d::addCap(r, upper, r.latheEnds[k].y, true, (r.caps & 1) != 0, mesh);
        }
        return 0;
    }
    d::addCap(r, front, r.depth * 0.5, false, (r.caps & 1) != 0, mesh);
    if (r.hasDepth) d::addCap(r, back, -r.depth * 0.5, true, (r.caps & 2) != 0, mesh);
    return 0;
}
