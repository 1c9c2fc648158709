#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/matrix4.h"
#include "core/vector3.h"

class Camera;
class MaterialStack;
class Object;
class PackedObjDB;
class Scene;
class FragmentRasterizer;

// The projection the rasteriser looks through: a scene camera's, or a light's shadow camera.
// Camera space looks down -z; depth is -z.
struct RasterCamera {
    Matrix4 world = Matrix4::identity();  // camera to world
    bool perspective = true;
    double lens = 50.0;
    double aperture = 35.0;
    double aspect = 1.0;  // width / height of the camera's frame
    double orthoWidth = 400.0;
    bool scaleVertically = false;
    double clipNear = 0.1;
    double clipFar = 30000.0;

    // The camera's projection and placement as they are now.
    static RasterCamera of(Camera& camera);
};

// The picture the rasteriser fills.
struct RasterSettings {
    int width = 0;  // pixels
    int height = 0;
    double pixelAspect = 1.0;
    // Samples per pixel along each axis; clamped to 1..5.
    int antiAliasLevel = 1;
    // Fit the camera's frame inside the picture instead of matching the widths.
    bool fitCameraToView = false;
    // Gather the Render-quality meshes (else the Preview ones).
    bool finalQuality = true;
    // Every surface stays in the lists, none hides what lies behind it (the shadow pass looks
    // for the surface behind the first).
    bool keepHiddenSurfaces = false;
};

// One entry of a sample's list, nearest first.
struct SampleFragment {
    int32_t id = 0;  // index of the triangle in its tile; -1 for a fill
    float depth = 0.0f;
    uint8_t opaque = 0;
    uint8_t exclusive = 0;
    // Position of the object in the scene's object list; 32 bits, so scenes of any size keep
    // their objects apart.
    int32_t objectIndex = 0;
    SampleFragment* next = nullptr;
};

struct TileTriangle {
    static constexpr uint8_t kOpaque = 1;
    static constexpr uint8_t kFrontFacing = 2;
    static constexpr uint8_t kExclusive = 4;
    // Line styles of the triangle's stack: Wireframe draws only lines along the polygon's edges,
    // HiddenLine fills the rest with a fill that hides what lies behind (with its hidden-fill
    // material when it uses one).
    static constexpr uint8_t kWire = 8;
    static constexpr uint8_t kHidden = 16;
    static constexpr uint8_t kHiddenFill = 32;

    int32_t faceIndex = -1;
    uint8_t fanIndex = 0;
    uint8_t flags = 0;
    int32_t objectIndex = -1;  // index into FragmentRasterizer::objects()
    // Half the line width in samples, for the line styles.
    float halfWidth = 0.0f;
    // a x + b y + c over sample coordinates: 1 / depth (perspective) or depth (orthographic).
    float depthPlane[3] = {0.0f, 0.0f, 0.0f};
};

// Where a triangle's first and second vertex weights come from: value(x, y) = a x + b y + c,
// divided by the depth plane's value for a perspective camera.
struct InterpolationPlanes {
    float u[3] = {0.0f, 0.0f, 0.0f};
    float v[3] = {0.0f, 0.0f, 0.0f};
};

struct ProjectedTriangle {
    float x[3] = {0.0f, 0.0f, 0.0f};
    float y[3] = {0.0f, 0.0f, 0.0f};
};

// One node of a pixel's resolve: the samples that share a surface, where on the triangle they
// lie, what lies beside it in the pixel and what lies behind it. Children are positions in the
// node array the pixel was resolved into (-1 none).
struct CoverageNode {
    int32_t id = 0;
    double coverage = 0.0;
    double u = 0.0;
    double v = 0.0;
    // Weights at the pixel corners (x0, y0), (x0, y0 + n), (x0 + n, y0 + n), (x0 + n, y0).
    double cornerU[4] = {0.0, 0.0, 0.0, 0.0};
    double cornerV[4] = {0.0, 0.0, 0.0, 0.0};
    int32_t beside = -1;
    int32_t behind = -1;
};

// An object as the rasteriser gathered it: its mesh, its placement and the stack every polygon
// shows, all read once on the calling thread so that the tiles only read them.
struct RasterObject {
    Object* object = nullptr;
    int sceneIndex = -1;  // position in the scene's object list
    PackedObjDB* mesh = nullptr;
    Matrix4 world = Matrix4::identity();
    Matrix4 normalMatrix = Matrix4::identity();  // world, inverse transposed
    double opacity = 1.0;
    // For a fragment of a split object that is faded: its parent (read here, not by the workers).
    Object* fadedFragmentParent = nullptr;
    // Per polygon: the stack it shows (none for an object without stacks) and whether it faces
    // away from the camera.
    std::vector<const MaterialStack*> faceStacks;
    std::vector<uint8_t> faceBack;
    // Sample coordinates of every vertex (x, y pairs), kept for objects with line styles; a
    // vertex at or behind the eye has NaN.
    std::vector<float> projected;
    // Also for the line styles: the welded id of every vertex (vertices at one place share it)
    // and the edges bounding the surface as seen, as unordered pairs of welded ids: a line along
    // such an edge is moved to lie wholly on the polygon's side, where it is scanned.
    std::vector<int32_t> welded;
    std::unordered_set<uint64_t> boundingEdges;
    // Per element tag, the outline of the tag's polygons (from, to vertex indices): a polygon with
    // a tag draws that outline instead of its own edges, so the pieces a shape was cut into
    // show as the one shape.
    std::unordered_map<int32_t, std::vector<std::pair<int32_t, int32_t>>> tagOutlines;

    // Whether the edge between the two vertices bounds the surface as seen; false for an index
    // outside the mesh or an object without such edges.
    bool isBoundingEdge(int a, int b) const;
};

// A line along a polygon edge: a rectangle of half width w around the edge with round ends.
struct EdgeCapsule {
    double axis[2] = {1.0, 0.0};
    double normal[2] = {0.0, 1.0};
    double origin[2] = {0.0, 0.0};
    double length = 0.0;
    double halfWidth = 0.0;

    // From a to b; false for an edge of no length.
    bool set(double ax, double ay, double bx, double by, double w);
    bool contains(double x, double y) const;
};

// Items taken from blocks of a fixed size; all given back at once with the pool, so pointers stay
// put. Given-back blocks are kept for the next pool of the same thread (a frame builds its tiles
// one after another on each thread), up to a thousand thousand items.
template <class T>
class BlockPool {
  public:
    static constexpr int kBlockItems = 4096;
    static constexpr size_t kSpareBlocks = 256;

    BlockPool() = default;
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;
    ~BlockPool() { clear(); }

    T* take() {
        if (left_ == 0) {
            std::vector<std::unique_ptr<T[]>>& spare = spareBlocks();
            if (!spare.empty()) {
                blocks_.push_back(std::move(spare.back()));
                spare.pop_back();
            } else {
                blocks_.push_back(std::make_unique<T[]>(kBlockItems));
            }
            left_ = kBlockItems;
        }
        return &blocks_.back()[static_cast<size_t>(kBlockItems - left_--)];
    }
    // Items taken so far.
    int64_t inUse() const {
        return static_cast<int64_t>(blocks_.size()) * kBlockItems - static_cast<int64_t>(left_);
    }
    void clear() {
        std::vector<std::unique_ptr<T[]>>& spare = spareBlocks();
        for (std::unique_ptr<T[]>& block : blocks_) {
            if (spare.size() >= kSpareBlocks) break;
            spare.push_back(std::move(block));
        }
        blocks_.clear();
        left_ = 0;
    }

  private:
    static std::vector<std::unique_ptr<T[]>>& spareBlocks() {
        thread_local std::vector<std::unique_ptr<T[]>> spare;
        return spare;
    }

    std::vector<std::unique_ptr<T[]>> blocks_;
    int left_ = 0;
};

// A band of the picture, 512 x 16 pixels at most, with the triangles binned into it and, once
// built, one fragment list per sample.
class RasterTile {
  public:
    RasterTile() = default;
    RasterTile(const RasterTile&) = delete;
    RasterTile& operator=(const RasterTile&) = delete;
    // Hands the list heads to the next tile built on this thread.
    ~RasterTile();

    int sampleBounds[4] = {0, 0, 0, 0};  // x0, y0, x1, y1 inclusive
    int pixelBounds[4] = {0, 0, 0, 0};
    int level = 1;
    FragmentRasterizer* owner = nullptr;

    std::vector<ProjectedTriangle> projected;
    std::vector<InterpolationPlanes> planes;
    std::vector<TileTriangle> triangles;

    // The resolve of pixel (x, y) into nodes (emptied first); the root's position, or -1 when
    // no sample of the pixel holds a fragment. nearestDepth, when given, receives the smallest
    // depth of the pixel's fragments, or -1.
    int resolvePixel(int x, int y, std::vector<CoverageNode>& nodes, double* nearestDepth);
    // The list of sample (sx, sy) of a built tile; none outside the tile.
    const SampleFragment* sampleList(int sx, int sy) const;
    // Fragments made so far.
    int64_t fragmentCount() const { return fragments_.inUse(); }

  private:
    friend class FragmentRasterizer;
    void build();
    void scanTriangle(int index);
    void collectCapsules(const TileTriangle& triangle);
    void insert(SampleFragment*& head, SampleFragment* fragment) const;
    int resolveHeads(SampleFragment* const* heads, int x, int y, std::vector<CoverageNode>& nodes);

    std::vector<SampleFragment*> heads_;
    std::vector<float> rowMin_;
    std::vector<float> rowMax_;
    std::vector<EdgeCapsule> capsules_;
    BlockPool<SampleFragment> fragments_;
    bool built_ = false;
};

// Scan-converts the visible triangles of a scene into per-sample lists of depth-sorted
// fragments, n x n samples per pixel, in horizontal tiles that the frame builds and resolves in
// parallel. Gathering and binning run on the calling thread; a tile only reads what they made.
class FragmentRasterizer {
  public:
    static constexpr int kTilePixelsX = 512;
    static constexpr int kTilePixelsY = 16;
    // A sample's list is cut after this many fragments when its pixel is resolved.
    static constexpr int kMaxListLength = 257;

    FragmentRasterizer() = default;
    FragmentRasterizer(const FragmentRasterizer&) = delete;
    FragmentRasterizer& operator=(const FragmentRasterizer&) = delete;

    // Projects, creates the tiles and gathers every renderable object of the scene (or of the
    // subset, when one is given: positions in the scene's object list). With depthOnly no
    // interpolation planes are made and Matte polygons are left out.
    void setup(Scene& scene, const RasterSettings& settings, const RasterCamera& camera,
               bool depthOnly, const std::vector<int>* subset = nullptr);

    int tileCount() const { return static_cast<int>(nonEmptyTiles_.size()); }
    // Builds the i-th non-empty tile (once) and returns it. Tiles are independent: different
    // tiles may be built on different threads at once.
    RasterTile* tile(int i);
    void releaseTile(int i);
    void release();

    const std::vector<RasterObject>& objects() const { return objects_; }
    int sampleWidth() const { return sampleWidth_; }
    int sampleHeight() const { return sampleHeight_; }
    int level() const { return level_; }
    bool perspective() const { return camera_.perspective; }
    const RasterCamera& camera() const { return camera_; }
    int64_t binnedCount() const { return binnedCount_; }

    // Sample coordinates of a camera-space point; false for a point at depth 0 of a
    // perspective camera.
    bool project(const Vector3& p, double& sx, double& sy) const;

  private:
    friend class RasterTile;
    void gatherObject(Scene& scene, int sceneIndex, bool depthOnly);
    void addTriangle(const Vector3 camera[3], int objectIndex, int face, int fan, uint8_t flags,
                     float halfWidth, bool depthOnly);
    // Sample coordinates of a piece of a triangle; false when a corner has none or the piece
    // holds no sample centre of the picture (it would make no fragment).
    bool projectPiece(const Vector3 points[3], ProjectedTriangle& projected) const;
    void bin(const ProjectedTriangle& projected, const TileTriangle& triangle,
             const InterpolationPlanes& planes);

    RasterCamera camera_;
    Matrix4 worldToCamera_ = Matrix4::identity();
    double pixelAspect_ = 1.0;
    int level_ = 1;
    int sampleWidth_ = 0;
    int sampleHeight_ = 0;
    double scaleX_ = 1.0;
    double scaleY_ = 1.0;
    int tileColumns_ = 0;
    int tileRows_ = 0;
    bool finalQuality_ = true;
    bool keepHidden_ = false;
    std::vector<std::unique_ptr<RasterTile>> tiles_;  // column by column, bottom to top
    std::vector<int> nonEmptyTiles_;
    std::vector<RasterObject> objects_;
    std::vector<Vector3> cameraPoints_;  // camera-space vertices of the object being gathered
    int64_t binnedCount_ = 0;
};
