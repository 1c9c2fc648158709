#include "objects/primitive_mesh.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "core/vector3.h"

// Left to the owning object's port after buildPrimitiveMesh, as they need the object itself:
//  - the material mapping (Object::projectTextureCoordinates), passed in through
//    PrimitiveImageSize::applyMaterialMapping so that it runs before the normals are recomputed;
//  - handing the mesh to the object's geometry helper, when it has one;
//  - clearing change-mask bit 4 (Object::clearDirtyBits(4)) and the held request's forceRebuild;
//  - the port's compute result, which is true whatever this returns.

void PrimitiveImageSize::applyMaterialMapping(PackedObjDB& /*mesh*/) const {}

namespace primitive_mesh_detail {

// Angles use single-precision values of the two constants, held as doubles; the
// cylinder's image fit alone uses 2 pi exactly.
constexpr double kTwoPi = 6.2831854;
constexpr double kPi = 3.1415927;
constexpr double kTwoPiExact = 6.283185307179586;

struct Counts {
    int q = 0;  // 4 * (2n / 4)
    int S = 0;  // segments around an axis
    int R = 0;  // rows along a cylinder or cone
    int L = 0;  // latitude steps of a sphere
    int M = 0;  // steps around a torus ring
    int T = 0;  // steps around the torus tube
};

Counts countsFor(int n) {
    Counts c;
    c.q = 4 * (2 * n / 4);
    c.S = c.q + 4;
    c.R = c.q + 1;
    c.L = 2 * (n / 2) + 2;
    c.M = 4 * (6 * n / 4) + 4;
    c.T = c.S;
    return c;
}

int64_t grid(int64_t columns, int64_t rows) {
    return (columns + 1) * (rows + 1);
}

// a / b, or 0 for b == 0 (a cap of zero radius maps every vertex to the image
// centre).
double ratioOr0(double a, double b) {
    return b != 0.0 ? a / b : 0.0;
}

class Builder {
  public:
    Builder(PackedObjDB& mesh, const PrimitiveSettings& request, const PrimitiveImageSize* image)
        : mesh_(mesh),
          image_(image),
          flipV_(request.flipV),
          W(request.primVal1),
          H(request.primVal2),
          D(request.primVal3) {}

    int vertex(double x, double y, double z, double u, double v, const Vector3& n) {
        return mesh_.addPackedVertex(static_cast<float>(x), static_cast<float>(y),
                                     static_cast<float>(z), static_cast<float>(u),
                                     static_cast<float>(v), static_cast<float>(n.x),
                                     static_cast<float>(n.y), static_cast<float>(n.z));
    }
    double flip(double v) const { return flipV_ ? 1.0 - v : v; }
    int first() const { return mesh_.vertexCount(); }
    // Room for a part of that many vertices and quads beyond what the mesh holds, so that its
    // arrays grow once rather than step by step, each step copying and clearing them afresh.
    void reserveQuads(int64_t vertices, int64_t quads) {
        const int64_t v = mesh_.vertexCount() + vertices;
        const int64_t i = mesh_.indexList().count() + 4 * quads;
        const int64_t e = mesh_.elementCount() + quads;
        if (v <= kMaxPrimitiveVertices && i <= 4 * int64_t{kMaxPrimitiveVertices} &&
            e <= kMaxPrimitiveVertices)
            mesh_.reserve(static_cast<int>(v), static_cast<int>(i), static_cast<int>(e));
    }

    void polygon(std::initializer_list<int> corners, int material, int second) {
        int idx[4];
        int k = 0;
        for (int c : corners)
            idx[k++] = c;
        mesh_.appendPolygon(k, idx, material, second, -1);
    }

    // Keeps the image's proportions on a part of surface ratio a: the coordinates
    // of every vertex from first on are squeezed about the centre along the
    // longer image side.
    void imageFit(int part, int firstVertex, double a) {
        if (image_ == nullptr) return;
        int w = 0;
        int h = 0;
        if (!image_->imageSizeForPart(part, w, h) || w <= 0 || h <= 0) return;
        const double r = a / (static_cast<double>(w) / static_cast<double>(h));
        if (!std::isfinite(r)) return;  // a part of no height: no proportion to keep
        auto& vs = mesh_.vertices();
        for (int i = firstVertex; i < vs.count(); ++i) {
            PackedVertex& pv = vs[i];
            if (r >= 1.0)
                pv.v = static_cast<float>((pv.v - 0.5) / r + 0.5);
            else
                pv.u = static_cast<float>((pv.u - 0.5) * r + 0.5);
        }
    }

    PackedObjDB& mesh_;
    const PrimitiveImageSize* image_;
    bool flipV_;
    double W, H, D;
};

// Index of grid vertex (i, j) in a grid of `columns` columns that starts at
// first.
int at(int first, int columns, int i, int j) {
    return first + j * (columns + 1) + i;
}

double edgeInset(double w) {
    if (std::fabs(w) < 0.003) return 0.003;
    if (std::fabs(1.0 - w) < 0.003) return 0.997;
    return w;
}

void buildPlane(Builder& b, const PrimitiveSettings& r, int cx, int cy, bool floor) {
    const int first = b.first();
    const int meshType = r.meshType;
    const int second = meshType == 0 ? 0 : 1;
    for (int j = 0; j <= cy; ++j) {
        for (int i = 0; i <= cx; ++i) {
            const double s = static_cast<double>(i) / cx;
            const double t = static_cast<double>(j) / cy;
            const double x = b.W * s - b.W / 2;
            const double e = b.H * t - b.H / 2;
            const double u = edgeInset(s);
            if (floor)
                b.vertex(x, 0, e, u, edgeInset(1.0 - b.flip(t)), {0, 1, 0});
            else
                b.vertex(x, e, 0, u, edgeInset(b.flip(t)), {0, 0, -1});
            if (i == 0 || j == 0) continue;
            const int p0 = at(first, cx, i, j);
            const int p1 = at(first, cx, i, j - 1);
            const int p2 = at(first, cx, i - 1, j - 1);
            const int p3 = at(first, cx, i - 1, j);
            int pattern = meshType;
            if (meshType == 5) pattern = 2;
            if (meshType == 6) pattern = (i + j) % 2 == 0 ? 1 : 2;
            switch (pattern) {
                case 0:
                case 3:
                    b.polygon({p0, p1, p2, p3}, 0, second);
                    break;
                case 1:
                    b.polygon({p0, p1, p2}, 0, second);
                    b.polygon({p0, p2, p3}, 0, second);
                    break;
                case 2:
                    b.polygon({p0, p1, p3}, 0, second);
                    b.polygon({p1, p2, p3}, 0, second);
                    break;
                default:  // 4 and unknown patterns: vertices only
                    break;
            }
        }
    }
    b.imageFit(0, first, b.W / b.H);
}

// One face of the cube: position from (s, t), constant normal.
struct CubeFace {
    int part;
    bool on;
    double ratio;
    Vector3 normal;
    Vector3 (*position)(const Builder&, double s, double t);
};

void buildCube(Builder& b, const PrimitiveSettings& r, int n) {
    const double W = b.W, H = b.H, D = b.D;
    const CubeFace faces[6] = {
        {0,
         r.faceOn1,
         W / H,
         {0, 0, 1},
         [](const Builder& k, double s, double t) {
             return Vector3{k.W * s - k.W / 2, k.H * t - k.H / 2, k.D / 2};
         }},
        {1,
         r.faceOn4,
         W / H,
         {0, 0, -1},
         [](const Builder& k, double s, double t) {
             return Vector3{k.W / 2 - k.W * s, k.H * t - k.H / 2, -k.D / 2};
         }},
        {2,
         r.faceOn2,
         W / D,
         {0, 1, 0},
         [](const Builder& k, double s, double t) {
             return Vector3{k.W * s - k.W / 2, k.H / 2, k.D / 2 - k.D * t};
         }},
        {3,
         r.faceOn5,
         W / D,
         {0, -1, 0},
         [](const Builder& k, double s, double t) {
             return Vector3{k.W * s - k.W / 2, -k.H / 2, k.D * t - k.D / 2};
         }},
        {5,
         r.faceOn6,
         D / H,
         {1, 0, 0},
         [](const Builder& k, double s, double t) {
             return Vector3{k.W / 2, k.H * t - k.H / 2, k.D / 2 - k.D * s};
         }},
        {4,
         r.faceOn3,
         D / H,
         {-1, 0, 0},
         [](const Builder& k, double s, double t) {
             return Vector3{-k.W / 2, k.H * t - k.H / 2, k.D * s - k.D / 2};
         }},
    };
    for (const CubeFace& f : faces) {
        if (!f.on) continue;
        const int first = b.first();
        for (int j = 0; j <= n; ++j) {
            for (int i = 0; i <= n; ++i) {
                const double s = static_cast<double>(i) / n;
                const double t = static_cast<double>(j) / n;
                const Vector3 p = f.position(b, s, t);
                b.vertex(p.x, p.y, p.z, s, b.flip(t), f.normal);
                if (i == 0 || j == 0) continue;
                b.polygon({at(first, n, i, j), at(first, n, i - 1, j), at(first, n, i - 1, j - 1),
                           at(first, n, i, j - 1)},
                          f.part, f.part);
            }
        }
        b.imageFit(f.part, first, f.ratio);
    }
}

void buildSphere(Builder& b, const Counts& c) {
    b.reserveQuads(grid(c.S, c.L), int64_t{c.S} * c.L);
    const int first = b.first();
    for (int j = 0; j <= c.L; ++j) {
        const double t = static_cast<double>(j) / c.L;
        const double theta = kPi * t;
        double y = -b.H * std::cos(theta);
        double sinTheta = std::sin(theta);
        // The single-precision pi overshoots a little: put the last row exactly on
        // the pole, so that every vertex of a pole row has the same position.
        if (j == c.L) {
            y = b.H;
            sinTheta = 0.0;
        }
        const double rx = b.W * sinTheta;
        const double rz = b.D * sinTheta;
        const double v = b.flip(t);
        for (int i = 0; i <= c.S; ++i) {
            double u = static_cast<double>(i) / c.S;
            double phi = kTwoPi * i / c.S;
            if (i == c.S) {  // the seam column lies exactly on the first
                u = 1.0;
                phi = 0.0;
            }
            const Vector3 p{-rx * std::sin(phi), y, -rz * std::cos(phi)};
            b.vertex(p.x, p.y, p.z, u, v, p.normalized());
            if (i == 0 || j == 0) continue;
            b.polygon({at(first, c.S, i - 1, j - 1), at(first, c.S, i, j - 1), at(first, c.S, i, j),
                       at(first, c.S, i - 1, j)},
                      0, 1);
        }
    }
    b.imageFit(0, first, 2.0);
}

// A cap disc at height y: centre, then S + 1 ring vertices; top caps wind
// (centre, k-1, k).
void buildCap(Builder& b, int S, double y, bool top, int part) {
    const int first = b.first();
    const Vector3 n{0, top ? 1.0 : -1.0, 0};
    b.vertex(0, y, 0, 0.5, b.flip(0.5), n);
    for (int k = 0; k <= S; ++k) {
        const double phi = kTwoPi * k / S;
        const double x = -b.W * std::sin(phi);
        const double z = -b.D * std::cos(phi);
        const double u = ratioOr0(x, 2 * b.W) + 0.5;
        const double tz = ratioOr0(z, 2 * b.D) + 0.5;
        b.vertex(x, y, z, u, b.flip(top ? 1.0 - tz : tz), n);
        if (k == 0) continue;
        if (top)
            b.polygon({first, first + k, first + 1 + k}, part, part);
        else
            b.polygon({first, first + 1 + k, first + k}, part, part);
    }
    b.imageFit(part, first, 1.0);
}

void buildCylinder(Builder& b, const PrimitiveSettings& r, const Counts& c) {
    if (r.faceOn1) {
        const int first = b.first();
        for (int j = 0; j <= c.R; ++j) {
            const double t = static_cast<double>(j) / c.R;
            const double y = b.H * t - b.H / 2;
            const double v = b.flip(t);
            for (int i = 0; i <= c.S; ++i) {
                const double phi = kTwoPi * i / c.S;
                const double x = -b.W * std::sin(phi);
                const double z = -b.D * std::cos(phi);
                b.vertex(x, y, z, static_cast<double>(i) / c.S, v, Vector3{x, 0, z}.normalized());
                if (i == 0 || j == 0) continue;
                b.polygon({at(first, c.S, i - 1, j - 1), at(first, c.S, i, j - 1),
                           at(first, c.S, i, j), at(first, c.S, i - 1, j)},
                          0, 0);
            }
        }
        b.imageFit(0, first, kTwoPiExact * b.W / b.H);
    }
    if (r.faceOn2) buildCap(b, c.S, b.H / 2, true, 1);
    if (r.faceOn3) buildCap(b, c.S, -b.H / 2, false, 2);
}

void buildCone(Builder& b, const PrimitiveSettings& r, const Counts& c) {
    const double k = b.W != 0.0 ? b.H / b.W : 1.0;
    if (r.faceOn1) {
        const int first = b.first();
        for (int j = 0; j <= c.R; ++j) {
            const double t = static_cast<double>(j) / c.R;
            const double rx = b.W - t * b.W;
            const double rz = b.D - t * b.D;
            const double y = b.H * t - b.H / 2;
            const double v = b.flip(t);
            for (int i = 0; i <= c.S; ++i) {
                const double phi = kTwoPi * i / c.S;
                const double sinPhi = std::sin(phi);
                const double cosPhi = std::cos(phi);
                const double x = -rx * sinPhi;
                const double z = -rz * cosPhi;
                // The apex has no surface normal of its own: a short vector along the
                // slope keeps the direction around the ring without dominating a
                // smoothed average.
                const Vector3 n = rx > 0.0 ? Vector3{k * x, rx, k * z}.normalized()
                                           : Vector3{-0.01 * k * sinPhi, 0.01, -0.01 * k * cosPhi};
                b.vertex(x, y, z, static_cast<double>(i) / c.S, v, n);
                if (i == 0 || j == 0) continue;
                b.polygon({at(first, c.S, i - 1, j - 1), at(first, c.S, i, j - 1),
                           at(first, c.S, i, j), at(first, c.S, i - 1, j)},
                          0, 0);
            }
        }
        b.imageFit(0, first, kTwoPi * b.W / b.H);
    }
    if (r.faceOn2) buildCap(b, c.S, -b.H / 2, false, 2);
}

void buildTorus(Builder& b, const Counts& c) {
    const int first = b.first();
    for (int a = 0; a <= c.M; ++a) {
        const double t = static_cast<double>(a) / c.M;
        const double alpha = kTwoPi * t;
        const double sinA = std::sin(alpha);
        const double cosA = std::cos(alpha);
        const Vector3 ring{-b.W * sinA, 0, -b.H * cosA};
        for (int k = 0; k <= c.T; ++k) {
            const double beta = kTwoPi * k / c.T;
            const Vector3 dir{-std::sin(beta) * sinA, -std::cos(beta), -std::sin(beta) * cosA};
            const Vector3 p = ring + dir * b.D;
            b.vertex(p.x, p.y, p.z, t, b.flip(static_cast<double>(k) / c.T), dir.normalized());
            if (a == 0 || k == 0) continue;
            b.polygon({at(first, c.T, k - 1, a), at(first, c.T, k, a), at(first, c.T, k, a - 1),
                       at(first, c.T, k - 1, a - 1)},
                      0, 0);
        }
    }
    b.imageFit(0, first, (b.W + b.H) / (2 * b.D));
}

// One pyramid side: a grid from the base edge A..B up to the apex, with a
// constant normal.
struct PyramidSide {
    int part;
    bool on;
    double ax, az, bx, bz;  // base edge, (x, z)
    Vector3 normal;         // not normalised yet
    bool mirrorU;           // u = 1 - s
    bool reversed;          // polygon winding ((i, j-1), (i-1, j-1), (i-1, j), (i, j))
};

void polygonOfCell(Builder& b, int first, int n, int i, int j, bool reversed, int part) {
    const int a = at(first, n, i, j);
    const int l = at(first, n, i - 1, j);
    const int dl = at(first, n, i - 1, j - 1);
    const int d = at(first, n, i, j - 1);
    if (reversed)
        b.polygon({d, dl, l, a}, part, part);
    else
        b.polygon({a, l, dl, d}, part, part);
}

void buildPyramidSide(Builder& b, const PyramidSide& side, int n) {
    if (!side.on) return;
    const int first = b.first();
    const Vector3 normal = side.normal.normalized();
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            const double s = static_cast<double>(i) / n;
            const double t = static_cast<double>(j) / n;
            const double x = side.ax + s * (side.bx - side.ax);
            const double z = side.az + s * (side.bz - side.az);
            b.vertex((1 - t) * x, b.H * t - b.H / 2, (1 - t) * z, side.mirrorU ? 1 - s : s,
                     b.flip(t), normal);
            if (i == 0 || j == 0) continue;
            polygonOfCell(b, first, n, i, j, side.reversed, side.part);
        }
    }
    b.imageFit(side.part, first, b.W / b.H);
}

// A flat base grid; position(s, t) gives the vertex.
template <typename Position>
void buildPyramidBase(Builder& b, int part, int n, Position position) {
    const int first = b.first();
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            const double s = static_cast<double>(i) / n;
            const double t = static_cast<double>(j) / n;
            const Vector3 p = position(s, t);
            b.vertex(p.x, p.y, p.z, s, b.flip(t), {0, -1, 0});
            if (i == 0 || j == 0) continue;
            polygonOfCell(b, first, n, i, j, false, part);
        }
    }
    b.imageFit(part, first, 1.0);
}

void buildPyramid3(Builder& b, const PrimitiveSettings& r, int n) {
    const double W = b.W, H = b.H, D = b.D;
    const double g = std::sqrt(0.75 * (W / 2) * (W / 2));
    // Base corners F (front), B1 and B2 (back), as (x, z).
    const double fx = 0, fz = D / 2, b1x = g, b1z = -D / 4, b2x = -g, b2z = -D / 4;
    buildPyramidSide(b, {0, r.faceOn1, fx, fz, b1x, b1z, {W / 2, H, D / 2}, false, false}, n);
    buildPyramidSide(b, {1, r.faceOn2, fx, fz, b2x, b2z, {-W / 2, H, D / 2}, true, true}, n);
    buildPyramidSide(b, {2, r.faceOn3, b1x, b1z, b2x, b2z, {0, D / 4, -H}, false, false}, n);
    if (r.faceOn4) {
        buildPyramidBase(b, 3, n, [&](double s, double t) {
            return Vector3{(1 - t) * (2 * s - 1) * g, -H / 2, -D / 4 + t * 3 * D / 4};
        });
    }
}

void buildPyramid4(Builder& b, const PrimitiveSettings& r, int n) {
    const double W = b.W, H = b.H, D = b.D;
    buildPyramidSide(b, {0, r.faceOn1, -W / 2, D / 2, W / 2, D / 2, {0, D / 4, H}, false, false},
                     n);
    buildPyramidSide(b, {1, r.faceOn2, W / 2, -D / 2, -W / 2, -D / 2, {0, D / 4, -H}, false, false},
                     n);
    buildPyramidSide(b, {2, r.faceOn3, W / 2, -D / 2, W / 2, D / 2, {H, W / 4, 0}, true, true}, n);
    buildPyramidSide(b, {3, r.faceOn4, -W / 2, -D / 2, -W / 2, D / 2, {-H, W / 4, 0}, false, false},
                     n);
    if (r.faceOn5) {
        buildPyramidBase(b, 4, n, [&](double s, double t) {
            return Vector3{W * s - W / 2, -H / 2, D * t - D / 2};
        });
    }
}

// Vertices the request would build at most (every switch on), in 64 bits; -1
// when a value the type reads is negative or not finite.
int64_t plannedVertices(const PrimitiveSettings& r, int n, int cx, int cy, const Counts& c) {
    const int type = r.primitiveType;
    if (type == kPrimitiveDisk || type == kPrimitiveNull || type == kPrimitiveGroupNull) return 0;
    auto bad = [](double v) { return !std::isfinite(v) || v < 0.0; };
    const bool usesDepth = type != kPrimitivePlane && type != kPrimitiveFloor;
    if (bad(r.primVal1) || bad(r.primVal2) || (usesDepth && bad(r.primVal3))) return -1;
    switch (type) {
        case kPrimitivePlane:
        case kPrimitiveFloor:
            return grid(cx, cy);
        case kPrimitiveCube:
        case kPrimitiveSlab:
            return 6 * grid(n, n);
        case kPrimitiveCylinder:
            return grid(c.S, c.R) + 2 * (int64_t{c.S} + 2);
        case kPrimitiveCone:
            return grid(c.S, c.R) + int64_t{c.S} + 2;
        case kPrimitiveTorus:
            return grid(c.T, c.M);
        case kPrimitivePyramid3:
            return 4 * grid(n, n);
        case kPrimitivePyramid4:
            return 5 * grid(n, n);
        default:
            return grid(c.S, c.L);
    }
}

}  // namespace primitive_mesh_detail

int buildPrimitiveMesh(const PrimitiveSettings& request, PackedObjDB& mesh,
                       const PrimitiveImageSize* imageSize) {
    using namespace primitive_mesh_detail;
    mesh.clear();
    mesh.setFlags(PackedObjDB::kHasTexCoords | PackedObjDB::kHasNormals);

    // A resolution from a damaged file may be 0, negative or huge.
    int n = request.resolution;
    if (n < 1) n = 1;
    if (n > kMaxPrimitiveResolution) n = kMaxPrimitiveResolution;
    const Counts c = countsFor(n);
    const int cx = request.subdivisionsX > 0 ? request.subdivisionsX : n;
    const int cy = request.subdivisionsY > 0 ? request.subdivisionsY : n;

    const int64_t planned = plannedVertices(request, n, cx, cy, c);
    if (planned < 0 || planned > kMaxPrimitiveVertices) return -1;

    Builder b(mesh, request, imageSize);
    switch (request.primitiveType) {
        case kPrimitivePlane:
            buildPlane(b, request, cx, cy, false);
            break;
        case kPrimitiveFloor:
            buildPlane(b, request, cx, cy, true);
            break;
        case kPrimitiveCube:
        case kPrimitiveSlab:
            buildCube(b, request, n);
            break;
        case kPrimitiveCylinder:
            buildCylinder(b, request, c);
            break;
        case kPrimitiveCone:
            buildCone(b, request, c);
            break;
        case kPrimitiveTorus:
            buildTorus(b, c);
            break;
        case kPrimitivePyramid3:
            buildPyramid3(b, request, n);
            break;
        case kPrimitivePyramid4:
            buildPyramid4(b, request, n);
            break;
        case kPrimitiveDisk:
        case kPrimitiveNull:
        case kPrimitiveGroupNull:
            break;
        default:
            buildSphere(b, c);
            break;
    }

    if (imageSize != nullptr) imageSize->applyMaterialMapping(mesh);
    // NaN fails the test too and keeps the built normals.
    if (request.shadingAngle >= 0.0) mesh.computeNormals(request.shadingAngle, false);
    return 0;
}
