/*
 * Turns the objects of a scene into depth-ordered fragment lists per sample and resolves those
 * into coverage trees per pixel. setup fixes the sample grid and the tiles, and gatherObject then
 * sends each drawn polygon as a fan of triangles through addTriangle, projectPiece and bin, which
 * copies it into the tiles it may touch. A tile is scanned when tile() first asks for it:
 * scanTriangle makes fragments and insert links them. resolvePixel then reads the lists, so it
 * needs a built tile. Tiles read the camera and the object records of their owner while building,
 * so those must stay in place until then.
 */
#include "render/software/fragment_rasterizer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "geometry/packed_obj_db.h"
#include "materials/material_stack.h"
#include "materials/material_x.h"
#include "objects/display_geometry.h"
#include "objects/edge_table.h"
#include "objects/object_ports.h"
#include "scene/camera.h"
#include "scene/object.h"
#include "scene/scene.h"

namespace {

// Floor of a sample coordinate as an int, safe for coordinates far outside the picture (a
// triangle near the eye projects to huge values).
int floorToInt(double v) {
    constexpr double kLimit = 1.0e9;
    // The comparisons are written negated so that NaN, which fails every comparison, ends here as
    // the low limit instead of reaching the cast.
    if (!(v > -kLimit)) return -1000000000;
    if (!(v < kLimit)) return 1000000000;
    return static_cast<int>(std::floor(v));
}

double evalPlane(const float p[3], double x, double y) {
    return static_cast<double>(p[0]) * x + static_cast<double>(p[1]) * y +
           static_cast<double>(p[2]);
}

// Gives both directions of an edge one key: (7, 3) and (3, 7) both become 3 in the high half and 7
// in the low half.
uint64_t unorderedPair(int32_t a, int32_t b) {
    const auto lo = static_cast<uint32_t>(std::min(a, b));
    const auto hi = static_cast<uint32_t>(std::max(a, b));
    return (static_cast<uint64_t>(lo) << 32) | hi;
}

// What the line styles draw along: the edges bounding the front-facing surface as the camera
// sees it (in the welded vertices) and the outline of each element tag's polygons.
void collectLineEdges(RasterObject& record, const std::vector<Vector3>& cam) {
    // Needs record.mesh and record.projected to be filled already. It leaves the welded vertex
    // numbers, the bounding edges and the tag outlines in the record, where collectCapsules later
    // finds them.
    const PackedObjDB& mesh = *record.mesh;
    const int vertexCount = mesh.vertexCount();
    DynArray<Vector3f> seen;
    seen.setCount(vertexCount);
    for (int i = 0; i < vertexCount; ++i) {
        // Sample coordinates, so that facing is the picture's own (a vertex behind the eye has
        // none, and its triangles count as facing away).
        seen[i] = Vector3f{record.projected[static_cast<size_t>(i) * 2],
                           record.projected[static_cast<size_t>(i) * 2 + 1],
                           static_cast<float>(cam[static_cast<size_t>(i)].z)};
    }
    EdgeTable table(EdgeTable::kDefaultBuckets);
    table.buildSilhouette(mesh, seen);
    const DynArray<int>& remap = table.remap();
    // The bounding edges are stored in welded numbers, so the map from mesh vertex to welded
    // vertex is kept for isBoundingEdge to look them up.
    record.welded.assign(remap.begin(), remap.end());
    DynArray<MeshEdge> edges;
    table.collectEdges(edges);
    for (const MeshEdge& e : edges)
        record.boundingEdges.insert(unorderedPair(e.from, e.to));

    std::map<int32_t, DynArray<int>> byTag;
    for (int e = 0; e < mesh.elementCount(); ++e) {
        const PackedElement* element = mesh.elementRecord(e);
        if (element == nullptr || element->kind != 0 || element->tag < 0 ||
            element->tag > DisplayGeometry::kMaxOutlineTag)
            continue;
        byTag[element->tag].append(e);
    }
    for (const auto& [tag, elements] : byTag) {
        DynArray<MeshEdge> outline;
        DisplayGeometry::outlineOfElements(mesh, elements, outline);
        // Unlike the bounding edges, these pairs are used later as plain mesh vertex numbers, to
        // index the projected positions.
        std::vector<std::pair<int32_t, int32_t>>& out = record.tagOutlines[tag];
        for (const MeshEdge& e : outline)
            out.emplace_back(e.from, e.to);
    }
}

}  // namespace

// Takes mesh vertex numbers and maps them to welded ones first, so two polygons that hold separate
// copies of a corner still agree on the edge. Numbers outside the map give false.
bool RasterObject::isBoundingEdge(int a, int b) const {
    const int n = static_cast<int>(welded.size());
    if (boundingEdges.empty() || a < 0 || b < 0 || a >= n || b >= n) return false;
    return boundingEdges.count(
               unorderedPair(welded[static_cast<size_t>(a)], welded[static_cast<size_t>(b)])) != 0;
}

// Copies the values out of the camera, so a later change to it does not disturb a frame already
// set up.
RasterCamera RasterCamera::of(Camera& camera) {
    RasterCamera c;
    c.world = camera.worldMatrix();
    c.perspective = camera.projection() == CameraProjection::perspective;
    c.lens = camera.lens();
    c.aperture = camera.aperture();
    c.aspect = camera.aspect();
    c.orthoWidth = camera.orthoWidth();
    c.scaleVertically = camera.scaleVertically() != 0;
    c.clipNear = camera.clipNear();
    c.clipFar = camera.clipFar();
    return c;
}

// --- setup ---

void FragmentRasterizer::setup(Scene& scene, const RasterSettings& settings,
                               const RasterCamera& camera, bool depthOnly,
                               const std::vector<int>* subset) {
    // Tiles go before the objects they refer to, so nothing of an earlier frame is left when this
    // one is gathered.
    release();
    objects_.clear();
    binnedCount_ = 0;
    camera_ = camera;
    worldToCamera_ = Matrix4::inverseOf(camera.world);
    pixelAspect_ = settings.pixelAspect;
    finalQuality_ = settings.finalQuality;
    keepHidden_ = settings.keepHiddenSurfaces;
    // The upper limit of 5 is relied on by resolvePixel and resolveHeads, whose arrays hold 5 * 5
    // = 25 samples.
    level_ = std::clamp(settings.antiAliasLevel, 1, 5);
    const int n = level_;
    sampleWidth_ = std::max(0, n * settings.width);
    sampleHeight_ = std::max(0, n * settings.height);
    // An empty picture gets no tiles, and returning here keeps the divisions below from meeting a
    // zero height.
    if (sampleWidth_ == 0 || sampleHeight_ == 0) return;

    const double a = static_cast<double>(sampleWidth_) / sampleHeight_;
    const double ca = camera.aspect > 0.0 ? camera.aspect : 1.0;
    const double pa = pixelAspect_;
    // The scales turn camera-plane units into samples. The two perspective branches differ in
    // which axis takes the pixel aspect, so with an aspect of 1 they agree: 1280 samples over an
    // aperture of 0.8 give 1600 on both axes.
    if (camera.perspective) {
        const double ap = camera.aperture;
        if (!settings.fitCameraToView || ca > a) {
            scaleX_ = sampleWidth_ / ap;
            scaleY_ = sampleWidth_ * pa / ap;
        } else {
            scaleX_ = sampleWidth_ / (ap * pa);
            scaleY_ = sampleWidth_ / ap;
        }
    } else {
        const double w = camera.orthoWidth;
        if (!settings.fitCameraToView || a >= ca) {
            scaleX_ = sampleWidth_ / w;
            scaleY_ = camera.scaleVertically ? sampleHeight_ * pa / (w / ca) : scaleX_ * pa;
        } else {
            // The picture is narrower than the camera's view, so the view's height is fitted
            // instead. With width 10, camera aspect 2 and 400 by 400 samples, the height is 5 and
            // scaleY_ is 80. scaleX_ is then 80 too, which shows only 5 units across, or 40 when
            // the axes scale separately.
            const double w2 = w / ca;
            scaleY_ = sampleHeight_ / w2;
            scaleX_ = camera.scaleVertically ? sampleWidth_ / w : scaleY_;
        }
    }

    // Tile sizes are whole multiples of the samples per pixel, so one pixel's samples never fall
    // into two tiles.
    const int tileW = kTilePixelsX * n;
    const int tileH = kTilePixelsY * n;
    // Division rounded up: 130 samples in tiles of 64 would give 129 / 64 + 1 = 3 columns.
    tileColumns_ = (sampleWidth_ - 1) / tileW + 1;
    tileRows_ = (sampleHeight_ - 1) / tileH + 1;
    tiles_.reserve(static_cast<size_t>(tileColumns_) * static_cast<size_t>(tileRows_));
    // Tiles are stored column by column, so the tile at (col, row) has index col * tileRows_ +
    // row. bin computes the same index and has to change along with this loop.
    for (int col = 0; col < tileColumns_; ++col) {
        for (int row = 0; row < tileRows_; ++row) {
            auto tile = std::make_unique<RasterTile>();
            tile->sampleBounds[0] = col * tileW;
            tile->sampleBounds[1] = row * tileH;
            // Bounds are inclusive on both ends, and the last column and row are cut to the
            // picture.
            tile->sampleBounds[2] = std::min(sampleWidth_ - 1, (col + 1) * tileW - 1);
            tile->sampleBounds[3] = std::min(sampleHeight_ - 1, (row + 1) * tileH - 1);
            for (int k = 0; k < 4; ++k)
                tile->pixelBounds[k] = tile->sampleBounds[k] / n;
            tile->level = n;
            // A plain pointer back to this rasterizer, which must therefore outlive its tiles and
            // stay at its address.
            tile->owner = this;
            tiles_.push_back(std::move(tile));
        }
    }

    objects_.reserve(subset != nullptr ? subset->size()
                                       : static_cast<size_t>(std::max(0, scene.objectCount())));
    // Every world matrix at once, top down: each object's own walk up its parents would make a
    // deep hierarchy cost the square of its depth.
    DAGNode::updateWorldMatrices(scene);
    if (subset != nullptr) {
        for (int index : *subset)
            gatherObject(scene, index, depthOnly);
    } else {
        for (int i = 0; i < scene.objectCount(); ++i)
            gatherObject(scene, i, depthOnly);
    }
    // tile() and releaseTile() count through this list, not through the full grid, so callers
    // never visit an empty tile.
    for (int i = 0; i < static_cast<int>(tiles_.size()); ++i) {
        if (!tiles_[static_cast<size_t>(i)]->triangles.empty()) nonEmptyTiles_.push_back(i);
    }
    // Assigning a new vector gives the memory back, which clear() would not do.
    cameraPoints_ = std::vector<Vector3>();
}

// Maps a camera-space point to sample coordinates, with the view axis landing in the middle of the
// picture. It fails only at depth 0. A point behind the eye gets a mirrored position, so callers
// clip or test the depth first.
bool FragmentRasterizer::project(const Vector3& p, double& sx, double& sy) const {
    double x = p.x;
    double y = p.y;
    if (camera_.perspective) {
        const double depth = -p.z;
        if (depth == 0.0) return false;
        x *= camera_.lens / depth;
        y *= camera_.lens / depth;
    }
    sx = x * scaleX_ + sampleWidth_ * 0.5;
    sy = y * scaleY_ + sampleHeight_ * 0.5;
    return true;
}

// Collects one object: finds the material stack of each polygon, transforms the vertices once, and
// sends the triangles on for binning. The record joins objects_ only at the end, so an object that
// returns early leaves no trace in the list.
void FragmentRasterizer::gatherObject(Scene& scene, int sceneIndex, bool depthOnly) {
    Object* object = scene.object(sceneIndex);
    if (object == nullptr || isNullObject(object) || !object->isRenderableInFrame() ||
        object->opacity() == 0.0)
        return;
    // With both marks faceInfo would turn down every polygon, one mark rejecting those that face
    // the camera and the other the rest.
    if (!depthOnly && object->hasFlag(ObjectFlags::warpMediaA) &&
        object->hasFlag(ObjectFlags::warpMediaB))
        return;
    if (!object->isDrawn()) return;
    const int quality = finalQuality_ ? kQualityRender : kQualityPreview;
    // The one-shot mark (set by the frame for objects of Absolute materials once a light has its
    // shadow map) has the display geometry made afresh.
    if (object->displayRebuildRequested()) {
        // The mark is cleared before the request, so the forced rebuild happens once per mark.
        object->requestDisplayRebuild(false);
        Object::DisplayGeometrySettings request;
        request.flags = Object::DisplayGeometrySettings::kForce;
        object->displayGeometry(quality, &request);
    }
    RasterObject record;
    record.object = object;
    record.sceneIndex = sceneIndex;
    record.world = object->cachedWorldMatrix();
    // Normals are carried by the inverse transpose so that they stay perpendicular to the surface
    // under uneven scaling. Transposing moves the inverse's translation into elements 3, 7 and 11,
    // which are cleared since a direction has no position.
    Matrix4 normalMatrix = Matrix4::transposeOf(Matrix4::inverseOf(record.world));
    normalMatrix.m[12] = normalMatrix.m[13] = normalMatrix.m[14] = 0.0;
    normalMatrix.m[3] = normalMatrix.m[7] = normalMatrix.m[11] = 0.0;
    record.normalMatrix = normalMatrix;
    record.opacity = object->opacity();
    if (object->hasFlag(ObjectFlags::isFragment) && record.opacity < 1.0)
        record.fadedFragmentParent = dynamic_cast<Object*>(object->parent());

    const Matrix4 toCamera = Matrix4::multiply(record.world, worldToCamera_);
    // The index the record will have after the push at the end. Triangles are binned with it
    // beforehand, so nothing else may be added to objects_ in between.
    const int objectIndex = static_cast<int>(objects_.size());
    const bool backSet = object->hasFlag(ObjectFlags::backMaterial);
    // Per stack: bit 0 opaque, bit 1 Matte, then the line bits of TileTriangle; and the half
    // line width.
    struct StackKind {
        uint8_t bits = 0;
        float halfWidth = 0.0f;
    };
    // Pointers to the values are kept in PartLookup. That works because an unordered_map leaves
    // its elements in place when it grows; a vector here would leave them dangling.
    std::unordered_map<const MaterialStack*, StackKind> stackKinds;
    const auto kindOf = [&](const MaterialStack* stack) -> const StackKind& {
        auto found = stackKinds.find(stack);
        if (found != stackKinds.end()) return found->second;
        StackKind kind;
        const bool seeThrough = stack != nullptr && stack->visibleMaterialHas(0, nullptr);
        // Full object opacity and a stack that is not see-through are both needed. A polygon
        // without a stack counts as opaque when the object does.
        if (record.opacity >= 1.0 && !seeThrough) kind.bits |= 1;
        if (stack != nullptr && stack->usesMaterialStyle(kStyleMatte)) kind.bits |= 2;
        if (stack != nullptr) {
            const bool wire = stack->usesMaterialStyle(kStyleWireframe);
            const bool hidden = stack->usesMaterialStyle(kStyleHiddenLine);
            const auto* wireMaterial =
                dynamic_cast<const MaterialX*>(stack->findMaterialWithStyle(kStyleWireframe));
            const auto* hiddenMaterial =
                dynamic_cast<const MaterialX*>(stack->findMaterialWithStyle(kStyleHiddenLine));
            // The line width comes from the wireframe material if there is one, then from the
            // hidden-line material, then from the first material of the stack.
            const MaterialX* line = wireMaterial != nullptr ? wireMaterial : hiddenMaterial;
            if (line == nullptr) line = dynamic_cast<const MaterialX*>(stack->firstMaterial());
            if (wire) kind.bits |= TileTriangle::kWire;
            if (hidden) kind.bits |= TileTriangle::kHidden;
            if (hidden && hiddenMaterial != nullptr && hiddenMaterial->useHiddenFillMaterial())
                kind.bits |= TileTriangle::kHiddenFill;
            // Widths are given in pixels and needed in samples: a line of width 1 at level 4 has a
            // half width of 2 samples.
            kind.halfWidth =
                static_cast<float>(level_ * 0.5 * (line != nullptr ? line->lineWidth() : 1.0));
        }
        return stackKinds.emplace(stack, kind).first->second;
    };
    // A polygon's stack follows from its part indices and the side asked for alone, and asking
    // the object checks its ports each time: ask once per such key, not once per polygon.
    struct PartLookup {
        const MaterialStack* stack = nullptr;
        const StackKind* kind = nullptr;
    };
    std::unordered_map<uint64_t, PartLookup> byPart;
    // One array for all objects of the frame: a frame of many small objects allocates it once.
    std::vector<Vector3>& cam = cameraPoints_;
    PackedObjDB* mesh = nullptr;
    uint64_t meshStamp = 0;
    int vertexCount = 0;
    const int32_t* indexData = nullptr;
    int indexCount = 0;
    // A polygon's run of indices, its side and its stack's key; false for a polygon not drawn.
    struct FaceInfo {
        const PackedElement* element = nullptr;
        const int32_t* run = nullptr;
        bool back = false;
        bool askFront = true;
        uint64_t key = 0;
    };
    // Both walks over the mesh, the one that collects keys and the one that draws, go through this
    // test, so they agree on which polygons exist and which side they show.
    const auto faceInfo = [&](int face, FaceInfo& info) -> bool {
        const PackedElement* element = mesh->elementRecord(face);
        // Accepts only kind 0 with three or more corners whose run lies inside the index list.
        // Together with the check of each index below, this lets later code read run and cam
        // without testing again.
        if (element == nullptr || element->kind != 0 || element->count < 3 || element->first < 0 ||
            element->first + element->count > indexCount)
            return false;
        const int32_t* run = indexData + element->first;
        bool badIndex = false;
        for (int k = 0; k < element->count; ++k)
            badIndex |= run[k] < 0 || run[k] >= vertexCount;
        if (badIndex) return false;
        int p0 = 0;
        // A run such as 5, 5, 6, 7 would give a zero normal from its first three corners, so the
        // normal is taken from the second corner on.
        if (element->count > 3 && run[0] == run[1]) p0 = 1;
        const Vector3& a = cam[static_cast<size_t>(run[p0])];
        const Vector3& b = cam[static_cast<size_t>(run[p0 + 1])];
        const Vector3& c = cam[static_cast<size_t>(run[p0 + 2])];
        const Vector3 normal = Vector3::cross(b - a, c - a);
        // In perspective the eye is the origin, so the normal is compared with the direction to a
        // corner. In an orthographic view all sight lines run along -z and the sign of normal.z is
        // enough.
        const double facing = camera_.perspective ? -Vector3::dot(normal, a) : normal.z;
        if (object->hasFlag(ObjectFlags::warpMediaB) && !(facing > 0.0)) return false;
        if (object->hasFlag(ObjectFlags::warpMediaA) && facing > 0.0) return false;
        info.element = element;
        info.run = run;
        // A polygon seen exactly edge on has facing 0 and counts as a back face.
        info.back = !(facing > 0.0);
        info.askFront = !(backSet && info.back);
        // Bit 0 holds the side, bits 1 to 16 the second material and bits 17 to 32 the first.
        // Material 2 with second material 1 on the front gives 262144 + 2 + 1 = 262147. No key
        // reaches bit 33, so the all-ones value used below can stand for no key yet.
        info.key = (static_cast<uint64_t>(static_cast<uint16_t>(element->material)) << 17) |
                   (static_cast<uint64_t>(static_cast<uint16_t>(element->secondMaterial)) << 1) |
                   (info.askFront ? 1u : 0u);
        return true;
    };
    // Asking the object for a polygon's stack may build its mesh again, into new storage: the
    // stacks are asked first, and the polygons read from the mesh taken after the last ask.
    for (int attempt = 0;; ++attempt) {
        uint64_t stamp = 0;
        PackedObjDB* current = object->geometryAt(quality, &stamp);
        if (current == nullptr || current->vertexCount() == 0 || current->elementCount() == 0)
            return;
        // The mesh counts as unchanged only when pointer, stamp and vertex count all agree. The
        // camera-space points are then kept instead of being transformed again.
        const bool same =
            current == mesh && stamp == meshStamp && current->vertexCount() == vertexCount;
        mesh = current;
        meshStamp = stamp;
        vertexCount = mesh->vertexCount();
        indexData = mesh->indexList().data();
        indexCount = mesh->indexList().count();
        if (!same) {
            cam.resize(static_cast<size_t>(vertexCount));
            for (int i = 0; i < vertexCount; ++i)
                cam[static_cast<size_t>(i)] = Matrix4::transformPoint(toCamera, mesh->vertex(i));
        }
        // The first polygon of each key not asked yet; asked after the walk, none during it.
        std::vector<std::pair<uint64_t, std::pair<int, bool>>> unknown;
        std::unordered_set<uint64_t> listed;
        const int count = mesh->elementCount();
        uint64_t seenKey = ~uint64_t{0};
        for (int face = 0; face < count; ++face) {
            FaceInfo info;
            // Neighbouring polygons often share their key, so comparing with the previous one
            // saves most of the map lookups.
            if (!faceInfo(face, info) || info.key == seenKey) continue;
            seenKey = info.key;
            if (byPart.count(info.key) == 0 && listed.insert(info.key).second)
                unknown.push_back({info.key, {face, info.askFront}});
        }
        // A mesh that keeps changing is drawn with the stacks known so far.
        if (unknown.empty() || attempt == 4) break;
        for (const auto& [key, ask] : unknown) {
            PartMaterialStack* part =
                object->materialStackOfElement(ask.first, ask.second, quality);
            const auto* stack = dynamic_cast<const MaterialStack*>(part);
            // A mesh built again while asking may number its polygons otherwise: asked again
            // on it, unless it keeps changing.
            uint64_t after = 0;
            // The answer is thrown away here along with the rest of the list, because its face
            // number may now mean another polygon. The outer loop then takes the new mesh and
            // lists the keys still missing. From the third attempt on, answers are kept
            // regardless, so the loop comes to an end.
            if (attempt < 2 && (object->geometryAt(quality, &after) != mesh || after != meshStamp))
                break;
            byPart.emplace(key, PartLookup{stack, &kindOf(stack)});
        }
    }
    mesh->selectTexCoordSet(0);
    record.mesh = mesh;

    const int elementCount = mesh->elementCount();
    // Indexed by face number for the whole mesh. A face that is not drawn keeps a null stack.
    record.faceStacks.assign(static_cast<size_t>(elementCount), nullptr);
    record.faceBack.assign(static_cast<size_t>(elementCount), 0);
    uint64_t lastKey = ~uint64_t{0};
    PartLookup last;
    bool anyLines = false;
    bool any = false;
    for (int face = 0; face < elementCount; ++face) {
        FaceInfo info;
        if (!faceInfo(face, info)) continue;
        if (info.key != lastKey) {
            const auto known = byPart.find(info.key);
            // Its stack never became known within the allowed attempts, so the polygon is left
            // out.
            if (known == byPart.end()) continue;
            lastKey = info.key;
            last = known->second;
        }
        const PackedElement* element = info.element;
        const int32_t* run = info.run;
        const bool back = info.back;
        const MaterialStack* stack = last.stack;
        const StackKind& stackKind = *last.kind;
        const uint8_t kindBits = stackKind.bits;
        if (depthOnly && (kindBits & 2) != 0) continue;
        record.faceStacks[static_cast<size_t>(face)] = stack;
        record.faceBack[static_cast<size_t>(face)] = back ? 1 : 0;
        uint8_t flags = 0;
        // Without the opaque mark insert drops nothing behind this surface, which is how the
        // request to keep hidden surfaces is met.
        if ((kindBits & 1) != 0 && !keepHidden_) flags |= TileTriangle::kOpaque;
        if (!back) flags |= TileTriangle::kFrontFacing;
        const uint8_t lineBits =
            kindBits & (TileTriangle::kWire | TileTriangle::kHidden | TileTriangle::kHiddenFill);
        flags |= lineBits;
        anyLines |= lineBits != 0;
        // Splits the polygon into a fan around its first corner: five corners give (0, 1, 2), (0,
        // 2, 3) and (0, 3, 4). The position in the fan is stored with the triangle.
        for (int k = 0; k + 2 < element->count; ++k) {
            const Vector3 tri[3] = {cam[static_cast<size_t>(run[0])],
                                    cam[static_cast<size_t>(run[k + 1])],
                                    cam[static_cast<size_t>(run[k + 2])]};
            // A triangle wholly in front of the near plane is dropped early. One that crosses the
            // plane is cut in addTriangle.
            if (-tri[0].z < camera_.clipNear && -tri[1].z < camera_.clipNear &&
                -tri[2].z < camera_.clipNear)
                continue;
            addTriangle(tri, objectIndex, face, k, flags, stackKind.halfWidth, depthOnly);
            // Set even if addTriangle finds nothing to bin. The record may then be kept without
            // triangles, but no binned triangle can be left without its record.
            any = true;
        }
    }
    if (!any) return;
    if (anyLines) {
        // Only line styles need vertex positions in the picture. NaN marks a vertex that has none,
        // and collectCapsules leaves out lines that touch one.
        record.projected.assign(static_cast<size_t>(vertexCount) * 2,
                                std::numeric_limits<float>::quiet_NaN());
        for (int i = 0; i < vertexCount; ++i) {
            const Vector3& p = cam[static_cast<size_t>(i)];
            double sx = 0.0;
            double sy = 0.0;
            // project would mirror a point behind the eye, so such points are turned away before
            // it is called.
            if ((camera_.perspective && !(-p.z > 0.0)) || !project(p, sx, sy)) continue;
            record.projected[static_cast<size_t>(i) * 2] = static_cast<float>(sx);
            record.projected[static_cast<size_t>(i) * 2 + 1] = static_cast<float>(sy);
        }
        // Has to follow the loop above, since facing and outlines are worked out from the
        // projected positions.
        collectLineEdges(record, cam);
    }
    objects_.push_back(std::move(record));
}

// Works out the triangle's depth plane and weight planes over the sample grid, cuts it at the near
// plane and bins the one or two pieces that may hold a sample centre. The planes come from the
// uncut triangle and hold for both pieces, because cutting does not leave the plane.
void FragmentRasterizer::addTriangle(const Vector3 v[3], int objectIndex, int face, int fan,
                                     uint8_t flags, float halfWidth, bool depthOnly) {
    // The triangle's plane in camera space: n . p = k.
    const Vector3 e1 = v[0] - v[2];
    const Vector3 e2 = v[1] - v[2];
    const Vector3 n = Vector3::cross(e1, e2);
    const double nn = Vector3::dot(n, n);
    // A triangle without area has a zero normal, and NaN or infinite corners also end here, before
    // anything is divided by nn.
    if (!(nn > 0.0) || !std::isfinite(nn)) return;
    const double k = Vector3::dot(n, v[2]);
    const double cx = sampleWidth_ * 0.5;
    const double cy = sampleHeight_ * 0.5;

    TileTriangle triangle;
    triangle.faceIndex = face;
    // The index is stored in a byte, so polygons with very long fans share the value 255 from
    // there on.
    triangle.fanIndex = static_cast<uint8_t>(std::min(fan, 255));
    triangle.flags = flags;
    triangle.objectIndex = objectIndex;
    triangle.halfWidth = halfWidth;

    // Camera-space point of a sample: perspective p = d (X, Y, -1) with X = (sx - cx) / (lens
    // scaleX); orthographic p = ((sx - cx) / scaleX, (sy - cy) / scaleY, z).
    double depthPlane[3];
    if (camera_.perspective) {
        // k divided by the normal's length is the plane's distance from the eye, so the limit
        // means the same for small and large triangles. Such a plane is seen edge on and would
        // divide by almost zero.
        if (std::fabs(k) < 1e-12 * std::sqrt(nn)) return;  // the plane passes through the eye
        const double fx = 1.0 / (camera_.lens * scaleX_);
        const double fy = 1.0 / (camera_.lens * scaleY_);
        // 1 / d = (nx X + ny Y - nz) / k.
        depthPlane[0] = n.x * fx / k;
        // The plane holds 1 / depth because that, unlike depth, is linear across the picture. A
        // triangle facing the camera at depth 4 has zero x and y terms and a constant of 0.25,
        // which scanTriangle turns back into 4.
        depthPlane[1] = n.y * fy / k;
        depthPlane[2] = (-n.x * cx * fx - n.y * cy * fy - n.z) / k;
    } else {
        if (n.z == 0.0) return;  // seen edge on
        // depth = -z = (nx x + ny y - k) / nz.
        depthPlane[0] = n.x / (scaleX_ * n.z);
        depthPlane[1] = n.y / (scaleY_ * n.z);
        depthPlane[2] = (-n.x * cx / scaleX_ - n.y * cy / scaleY_ - k) / n.z;
    }
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(depthPlane[i])) return;
        triangle.depthPlane[i] = static_cast<float>(depthPlane[i]);
    }

    // Clip against the near plane: edges V2->V0, V0->V1, V1->V2.
    const double near = camera_.clipNear;
    // Cutting a triangle with one plane leaves at most four corners.
    Vector3 clipped[4];
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        const Vector3& from = v[(i + 2) % 3];
        const Vector3& to = v[i];
        const bool fromIn = -from.z >= near;
        const bool toIn = -to.z >= near;
        if (fromIn != toIn) {
            // Exactly one end is inside, so the divisor is not zero. With the near plane at 1,
            // from.z = -3 and to.z = 0, t is -2 / -3, about 0.67, and the new corner has z = -1.
            const double t = (near + from.z) / (from.z - to.z);
            clipped[count++] = from + (to - from) * t;
        }
        if (toIn) clipped[count++] = to;
    }
    if (count < 3) return;
    // Most triangles of a detailed mesh in a small picture hold no sample centre: they are left
    // out before their weights are worked out.
    ProjectedTriangle pieces[2];
    int pieceCount = 0;
    const Vector3 first[3] = {clipped[0], clipped[1], clipped[2]};
    if (projectPiece(first, pieces[pieceCount])) ++pieceCount;
    // One corner was cut off, so the remaining quadrilateral is split along the diagonal from
    // corner 0 to corner 2.
    if (count == 4) {
        const Vector3 second[3] = {clipped[0], clipped[2], clipped[3]};
        if (projectPiece(second, pieces[pieceCount])) ++pieceCount;
    }
    if (pieceCount == 0) return;

    // Left unfilled in a depth-only pass, yet still binned, because a tile's arrays must stay the
    // same length.
    InterpolationPlanes planes;
    if (!depthOnly) {
        // Barycentric weights as affine functions of the camera-space point: u = gu . (p - R).
        const Vector3 gu = Vector3::cross(e2, n) * (1.0 / nn);
        // By these gradients u is 1 at v[0] and v is 1 at v[1], each being 0 at the other two
        // corners. The weight of v[2] is therefore 1 - u - v.
        const Vector3 gv = Vector3::cross(n, e1) * (1.0 / nn);
        const Vector3* g[2] = {&gu, &gv};
        float* out[2] = {planes.u, planes.v};
        for (int w = 0; w < 2; ++w) {
            const Vector3& q = *g[w];
            const double h = -Vector3::dot(q, v[2]);
            double c[3];
            if (camera_.perspective) {
                // u / d = q . (X, Y, -1) + h / d.
                const double fx = 1.0 / (camera_.lens * scaleX_);
                const double fy = 1.0 / (camera_.lens * scaleY_);
                c[0] = q.x * fx + h * depthPlane[0];
                c[1] = q.y * fy + h * depthPlane[1];
                // In perspective the planes hold u / d and v / d, again because these are linear
                // across the picture. resolveHeads divides by the depth plane's 1 / d to get the
                // weights back.
                c[2] = -q.x * cx * fx - q.y * cy * fy - q.z + h * depthPlane[2];
            } else {
                // u = q.x x + q.y y + q.z z + h with z = -depth.
                c[0] = q.x / scaleX_ - q.z * depthPlane[0];
                c[1] = q.y / scaleY_ - q.z * depthPlane[1];
                c[2] = -q.x * cx / scaleX_ - q.y * cy / scaleY_ - q.z * depthPlane[2] + h;
            }
            for (int i = 0; i < 3; ++i) {
                // A value that is not finite drops the whole triangle, before any piece of it has
                // been binned.
                if (!std::isfinite(c[i])) return;
                out[w][i] = static_cast<float>(c[i]);
            }
        }
    }

    for (int i = 0; i < pieceCount; ++i)
        bin(pieces[i], triangle, planes);
}

// Projects a piece and answers whether it may cover a sample centre. A false answer has to be
// certain, as the piece is then lost; a true one may turn out to cover nothing when scanned.
bool FragmentRasterizer::projectPiece(const Vector3 points[3], ProjectedTriangle& projected) const {
    double minX = std::numeric_limits<double>::infinity();
    double maxX = -minX;
    double minY = minX;
    double maxY = -minX;
    for (int i = 0; i < 3; ++i) {
        double sx = 0.0;
        double sy = 0.0;
        if (!project(points[i], sx, sy)) return false;
        projected.x[i] = static_cast<float>(sx);
        projected.y[i] = static_cast<float>(sy);
        // Tested after narrowing to float, since a double that is finite can still overflow there.
        if (!std::isfinite(projected.x[i]) || !std::isfinite(projected.y[i])) return false;
        minX = std::min(minX, static_cast<double>(projected.x[i]));
        maxX = std::max(maxX, static_cast<double>(projected.x[i]));
        minY = std::min(minY, static_cast<double>(projected.y[i]));
        maxY = std::max(maxY, static_cast<double>(projected.y[i]));
    }
    if (floorToInt(minX) > sampleWidth_ - 1 || floorToInt(maxX) < 0 ||
        floorToInt(minY) > sampleHeight_ - 1 || floorToInt(maxY) < 0)
        return false;
    // The rows a tile scans are exactly those with a centre in (minY, maxY]; a row's span is
    // worked out from the edges in floats, so the columns get a margin for their rounding.
    if (floorToInt(minY + 0.5) > floorToInt(maxY - 0.5)) return false;
    const double margin = 1.0 / 64.0 + 1.0e-6 * std::max(std::fabs(minX), std::fabs(maxX));
    // The columns are tested like the rows, but with the span widened on both sides. At coordinate
    // 1000 the margin is about 0.0166 of a sample.
    return floorToInt(minX - margin + 0.5) <= floorToInt(maxX + margin - 0.5);
}

// Copies the piece into each tile its bounding box overlaps. A slanted triangle can so reach a
// tile it never covers, where scanning finds no samples.
void FragmentRasterizer::bin(const ProjectedTriangle& projected, const TileTriangle& triangle,
                             const InterpolationPlanes& planes) {
    const double minX = std::min({projected.x[0], projected.x[1], projected.x[2]});
    const double maxX = std::max({projected.x[0], projected.x[1], projected.x[2]});
    const double minY = std::min({projected.y[0], projected.y[1], projected.y[2]});
    const double maxY = std::max({projected.y[0], projected.y[1], projected.y[2]});
    const int x0 = std::max(0, floorToInt(minX));
    const int x1 = std::min(sampleWidth_ - 1, floorToInt(maxX));
    const int y0 = std::max(0, floorToInt(minY));
    const int y1 = std::min(sampleHeight_ - 1, floorToInt(maxY));
    if (x0 > x1 || y0 > y1) return;
    const int tileW = kTilePixelsX * level_;
    const int tileH = kTilePixelsY * level_;
    for (int col = x0 / tileW; col <= x1 / tileW; ++col) {
        for (int row = y0 / tileH; row <= y1 / tileH; ++row) {
            RasterTile& tile = *tiles_[static_cast<size_t>(col * tileRows_ + row)];
            // The three arrays run in parallel, and the shared position becomes the fragment's id.
            // Pushing to one without the others would pair fragments with the wrong planes.
            tile.projected.push_back(projected);
            tile.planes.push_back(planes);
            tile.triangles.push_back(triangle);
            // Counts copies, so a piece lying in four tiles adds 4.
            ++binnedCount_;
        }
    }
}

// Takes a position among the non-empty tiles and scans the tile on the first request. A released
// tile gives null, as does a position out of range.
RasterTile* FragmentRasterizer::tile(int i) {
    if (i < 0 || i >= tileCount()) return nullptr;
    RasterTile* t = tiles_[static_cast<size_t>(nonEmptyTiles_[static_cast<size_t>(i)])].get();
    if (t == nullptr) return nullptr;
    if (!t->built_) t->build();
    return t;
}

// Frees one tile with its lists. The numbering of the others stays as it was, because only the
// slot is emptied.
void FragmentRasterizer::releaseTile(int i) {
    if (i < 0 || i >= tileCount()) return;
    tiles_[static_cast<size_t>(nonEmptyTiles_[static_cast<size_t>(i)])].reset();
}

void FragmentRasterizer::release() {
    tiles_.clear();
    nonEmptyTiles_.clear();
}

// --- tiles ---

namespace {

// The list heads of the last tile a thread released: tiles are built one after another on each
// thread, and reusing the block saves clearing fresh pages for every tile.
std::vector<SampleFragment*>& spareHeads() {
    // One list per thread, so tiles built on different threads exchange their blocks without a
    // lock.
    thread_local std::vector<SampleFragment*> spare;
    return spare;
}

}  // namespace

RasterTile::~RasterTile() {
    std::vector<SampleFragment*>& spare = spareHeads();
    // The larger of the two blocks is kept, so the spare grows to the biggest tile the thread has
    // released.
    if (heads_.capacity() > spare.capacity()) heads_.swap(spare);
}

void RasterTile::build() {
    const int w = sampleBounds[2] - sampleBounds[0] + 1;
    const int h = sampleBounds[3] - sampleBounds[1] + 1;
    heads_.swap(spareHeads());
    // The reused block still holds pointers into a released tile, so each entry is cleared here
    // before it is read.
    heads_.assign(static_cast<size_t>(w) * static_cast<size_t>(h), nullptr);
    rowMin_.assign(static_cast<size_t>(h), 1e20f);
    rowMax_.assign(static_cast<size_t>(h), -1e20f);
    for (int i = 0; i < static_cast<int>(triangles.size()); ++i)
        scanTriangle(i);
    built_ = true;
}

// Finds the span of columns on each row from the triangle's edges, then makes a fragment for each
// sample centre in it.
void RasterTile::scanTriangle(int index) {
    const ProjectedTriangle& p = projected[static_cast<size_t>(index)];
    const TileTriangle& triangle = triangles[static_cast<size_t>(index)];
    const int x0 = sampleBounds[0];
    const int y0 = sampleBounds[1];
    const int x1 = sampleBounds[2];
    const int y1 = sampleBounds[3];
    const double ymin = std::min({p.y[0], p.y[1], p.y[2]});
    const double ymax = std::max({p.y[0], p.y[1], p.y[2]});
    // A sample row r is inside when its centre lies in (ymin, ymax]; floor, not truncation, so
    // that rows left of or below the picture never count.
    const int rs = std::max(y0, floorToInt(ymin + 0.5));
    // With y from 2.2 to 4.7 the rows run from floor(2.7) = 2 to floor(4.2) = 4, whose centres are
    // 2.5, 3.5 and 4.5. Leaving out the lower limit keeps a centre on a shared horizontal edge
    // from being drawn by both neighbours.
    const int re = std::min(y1, floorToInt(ymax - 0.5));
    if (rs > re) return;
    for (int r = rs; r <= re; ++r) {
        rowMin_[static_cast<size_t>(r - y0)] = 1e20f;
        rowMax_[static_cast<size_t>(r - y0)] = -1e20f;
    }
    for (int e = 0; e < 3; ++e) {
        double xa = p.x[e];
        double ya = p.y[e];
        double xb = p.x[(e + 1) % 3];
        double yb = p.y[(e + 1) % 3];
        // A level edge adds no span of its own, as the ends of the other two edges bound it, and
        // its slope would divide by zero.
        if (ya == yb) continue;
        // Edges are walked upwards whichever way the polygon runs. Two triangles sharing an edge
        // then compute the same x for it and meet without gap or overlap.
        if (ya > yb) {
            std::swap(xa, xb);
            std::swap(ya, yb);
        }
        const double slope = (xb - xa) / (yb - ya);
        const double intercept = xa - slope * ya;
        const int from = std::max(rs, floorToInt(ya + 0.5));
        const int to = std::min(re, floorToInt(yb - 0.5));
        for (int r = from; r <= to; ++r) {
            const auto x = static_cast<float>((r + 0.5) * slope + intercept);
            float& lo = rowMin_[static_cast<size_t>(r - y0)];
            float& hi = rowMax_[static_cast<size_t>(r - y0)];
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
    }
    const bool perspective = owner->camera_.perspective;
    const int w = x1 - x0 + 1;
    const bool wire = (triangle.flags & TileTriangle::kWire) != 0;
    const bool hidden = (triangle.flags & TileTriangle::kHidden) != 0;
    const bool hiddenFill = (triangle.flags & TileTriangle::kHiddenFill) != 0;
    const bool lines = wire || hidden || hiddenFill;
    if (lines) collectCapsules(triangle);
    const uint8_t opaque = (triangle.flags & TileTriangle::kOpaque) != 0 ? 1 : 0;
    const uint8_t exclusive = (triangle.flags & TileTriangle::kExclusive) != 0 ? 1 : 0;
    // Fragments carry the object's position in the scene, not in objects_. insert compares this
    // number when it removes later fragments of one object.
    const int32_t objectIndex =
        owner->objects_.empty()
            ? triangle.objectIndex
            : owner->objects_[static_cast<size_t>(triangle.objectIndex)].sceneIndex;
    for (int r = rs; r <= re; ++r) {
        const double lo = rowMin_[static_cast<size_t>(r - y0)];
        const double hi = rowMax_[static_cast<size_t>(r - y0)];
        if (lo > hi) continue;
        // The same half-open rule as for rows: a centre exactly on the left end is left out and
        // one exactly on the right end is kept.
        const int cs = std::max(x0, floorToInt(lo + 0.5));
        const int ce = std::min(x1, floorToInt(hi - 0.5));
        const double cy = r + 0.5;
        for (int sx = cs; sx <= ce; ++sx) {
            const double value = evalPlane(triangle.depthPlane, sx + 0.5, cy);
            double depth = value;
            if (perspective) {
                // The plane's value is 1 / depth here, so zero means infinitely far and has no
                // depth to store.
                if (value == 0.0) continue;
                depth = 1.0 / value;
            }
            int32_t id = index;
            uint8_t fragmentOpaque = opaque;
            uint8_t fragmentExclusive = exclusive;
            if (lines) {
                bool onLine = false;
                for (const EdgeCapsule& capsule : capsules_) {
                    if (capsule.contains(sx + 0.5, cy)) {
                        onLine = true;
                        break;
                    }
                }
                if (!onLine) {
                    // A wireframe face is empty between its lines.
                    if (!hidden && !hiddenFill) continue;
                    // Negative ids mark samples between the lines: -1 for a plain hidden-line
                    // surface, and -2 - index when the fill has a material. Triangle 5 gives -7,
                    // and -2 - (-7) gives 5 again.
                    id = hiddenFill ? -2 - index : -1;
                    // The area between the lines hides what lies behind it even if the material
                    // itself is not opaque, since that is what makes a hidden line hidden.
                    fragmentOpaque = 1;
                    fragmentExclusive = 0;
                }
            }
            SampleFragment*& head = heads_[static_cast<size_t>(r - y0) * static_cast<size_t>(w) +
                                           static_cast<size_t>(sx - x0)];
            const auto d = static_cast<float>(depth);
            // Most fragments of a dense opaque mesh land behind an opaque head and would be
            // dropped at once: test that before taking one from the pool.
            if (head != nullptr && head->opaque && !head->exclusive && !fragmentExclusive &&
                !(d < head->depth))
                continue;
            SampleFragment* f = fragments_.take();
            f->id = id;
            f->depth = d;
            f->opaque = fragmentOpaque;
            f->exclusive = fragmentExclusive;
            f->objectIndex = objectIndex;
            f->next = nullptr;
            insert(head, f);
        }
    }
}

// Sets up a line of half width w with round ends. The normal is the axis turned a quarter
// counter-clockwise, so it depends on the order of the two points. Points that coincide give no
// direction and are refused.
bool EdgeCapsule::set(double ax, double ay, double bx, double by, double w) {
    const double dx = bx - ax;
    const double dy = by - ay;
    const double len = std::sqrt(dx * dx + dy * dy);
    if (!(len > 0.0) || !std::isfinite(len)) return false;
    axis[0] = dx / len;
    axis[1] = dy / len;
    normal[0] = -axis[1];
    normal[1] = axis[0];
    origin[0] = ax;
    origin[1] = ay;
    length = len;
    halfWidth = w;
    return true;
}

// Splits the offset into s along the line and t across it. The surrounding rectangle is tested
// first, and only the parts beyond the ends need the circle.
bool EdgeCapsule::contains(double x, double y) const {
    const double px = x - origin[0];
    const double py = y - origin[1];
    const double s = px * axis[0] + py * axis[1];
    const double t = px * normal[0] + py * normal[1];
    const double w = halfWidth;
    if (!(-w < s && s < length + w && -w < t && t < w)) return false;
    if (s >= 0.0 && s <= length) return true;
    const double room = w * w - t * t;
    // The circle test at either end without a square root. With w = 2, a point at s = -1, t = 1 is
    // inside because 1 < 4 - 1, while s = -1.9, t = 1.5 is outside because 3.61 > 1.75.
    return s * s < room || (s - length) * (s - length) < room;
}

// Fills capsules_ with the lines that may run over this triangle's polygon. The list belongs to
// the tile and is replaced for each triangle, so it must be used before the next one is scanned.
void RasterTile::collectCapsules(const TileTriangle& triangle) {
    capsules_.clear();
    const RasterObject& object = owner->objects_[static_cast<size_t>(triangle.objectIndex)];
    const PackedObjDB* mesh = object.mesh;
    const PackedElement* element = mesh->elementRecord(triangle.faceIndex);
    if (element == nullptr || object.projected.empty()) return;
    const int32_t* run = mesh->indexList().data() + element->first;
    const int count = element->count;
    const double w = triangle.halfWidth;
    const std::vector<float>& at = object.projected;
    const auto vertices = static_cast<int64_t>(at.size() / 2);
    const auto addCapsule = [&](int a, int b, const double* keepBox) {
        if (a < 0 || b < 0 || a >= vertices || b >= vertices) return;
        const double ax = at[static_cast<size_t>(a) * 2];
        const double ay = at[static_cast<size_t>(a) * 2 + 1];
        const double bx = at[static_cast<size_t>(b) * 2];
        const double by = at[static_cast<size_t>(b) * 2 + 1];
        // One coordinate per end is enough, since x and y of a vertex are set together or both
        // left NaN.
        if (std::isnan(ax) || std::isnan(bx)) return;
        EdgeCapsule capsule;
        if (!capsule.set(ax, ay, bx, by, w)) return;
        if (object.isBoundingEdge(a, b)) {
            // Along the rim of what is seen only the polygon's side is scanned: the whole line
            // goes there. Polygons facing the camera run counter-clockwise, so that side is the
            // capsule's normal.
            capsule.origin[0] += w * capsule.normal[0];
            capsule.origin[1] += w * capsule.normal[1];
        }
        if (keepBox != nullptr) {
            // A line can reach twice its half width from its edge: once for its own width and once
            // more when it was moved inwards above.
            const double x0 = std::min(ax, bx) - 2.0 * w;
            const double x1 = std::max(ax, bx) + 2.0 * w;
            const double y0 = std::min(ay, by) - 2.0 * w;
            const double y1 = std::max(ay, by) + 2.0 * w;
            if (x1 < keepBox[0] || x0 > keepBox[2] || y1 < keepBox[1] || y0 > keepBox[3]) return;
        }
        capsules_.push_back(capsule);
    };
    const auto contour =
        element->tag >= 0 ? object.tagOutlines.find(element->tag) : object.tagOutlines.end();
    if (contour != object.tagOutlines.end()) {
        // The outline of the tag's polygons; lines that cannot reach this polygon are left out.
        double box[4] = {
            std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
            -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
        for (int i = 0; i < count; ++i) {
            const double x = at[static_cast<size_t>(run[i]) * 2];
            const double y = at[static_cast<size_t>(run[i]) * 2 + 1];
            // Corners without a position are left out of the box. If none has one the box stays
            // inverted and no line passes the test against it.
            if (std::isnan(x)) continue;
            box[0] = std::min(box[0], x);
            box[1] = std::min(box[1], y);
            box[2] = std::max(box[2], x);
            box[3] = std::max(box[3], y);
        }
        for (const auto& [from, to] : contour->second)
            addCapsule(from, to, box);
        // A tagged polygon gets the outline of its group in place of its own edges, so the seams
        // between polygons of one tag are not drawn.
        return;
    }
    // Goes from the previous corner to the current one, so the first step is the closing edge. A
    // repeated corner gives a zero length, which set refuses.
    for (int i = 0; i < count; ++i)
        addCapsule(run[(i + count - 1) % count], run[i], nullptr);
}

namespace {

// Drops the fragments after `from` that belong to its object.
void removeLaterOfObject(SampleFragment* from) {
    // The fragments are only unlinked; their memory stays with the tile's pool. prev moves on only
    // past fragments that are kept, so several in a row can be dropped.
    SampleFragment* prev = from;
    for (SampleFragment* f = from->next; f != nullptr; f = f->next) {
        if (f->objectIndex == from->objectIndex) {
            prev->next = f->next;
        } else {
            prev = f;
        }
    }
}

}  // namespace

// Keeps the list ordered from near to far and, as far as the exclusive mark allows, ends it at the
// first opaque fragment. With a clear fragment at 2 and an opaque one at 5, a clear one at 3 goes
// between them, an opaque one at 3 replaces the one at 5, and one at 6 is dropped.
void RasterTile::insert(SampleFragment*& head, SampleFragment* f) const {
    const RasterCamera& camera = owner->camera_;
    // The exact depth limits apply per sample. A far limit of 0 or less switches off both tests
    // here, and the near plane is then kept by the clipping in addTriangle alone.
    if (camera.clipFar > 0.0 && (f->depth < camera.clipNear || f->depth > camera.clipFar)) return;
    if (head == nullptr) {
        head = f;
        return;
    }
    if (f->depth < head->depth) {
        if (!f->opaque) {
            f->next = head;
            head = f;
        } else if (!f->exclusive) {
            // The new fragment hides the whole list, which is dropped by not linking it: next is
            // still null from scanTriangle.
            head = f;
        } else {
            f->next = head;
            head = f;
            // An exclusive fragment leaves other objects behind it visible and removes only the
            // later surfaces of its own object.
            removeLaterOfObject(f);
        }
        return;
    }
    if (head->opaque && !head->exclusive && !f->exclusive) return;
    SampleFragment* prev = nullptr;
    for (SampleFragment* cur = head; cur != nullptr; prev = cur, cur = cur->next) {
        if (cur->depth > f->depth) {
            // prev is never null here: the head lies at or before the new fragment.
            if (!f->opaque) {
                f->next = cur;
                prev->next = f;
            } else if (!f->exclusive) {
                // Cuts off everything farther away, again by leaving next null.
                prev->next = f;
            } else {
                f->next = cur;
                prev->next = f;
                removeLaterOfObject(f);
            }
            return;
        }
        // The new fragment lies at or behind an opaque one and cannot be seen, unless it is
        // exclusive. Equal depths reach this line too, so of two coinciding opaque surfaces the
        // first one scanned stays.
        if (cur->opaque && !f->exclusive) return;
    }
    prev->next = f;
    if (f->exclusive) removeLaterOfObject(f);
}

// Takes coordinates of the whole picture, not of the tile. Null can mean a sample outside, a tile
// not built yet or a sample that nothing covers.
const SampleFragment* RasterTile::sampleList(int sx, int sy) const {
    if (!built_ || sx < sampleBounds[0] || sx > sampleBounds[2] || sy < sampleBounds[1] ||
        sy > sampleBounds[3])
        return nullptr;
    const int w = sampleBounds[2] - sampleBounds[0] + 1;
    return heads_[static_cast<size_t>(sy - sampleBounds[1]) * static_cast<size_t>(w) +
                  static_cast<size_t>(sx - sampleBounds[0])];
}

// Gathers the lists of a pixel's samples and returns the index of the tree's root in nodes, or -1
// when nothing covers the pixel. nodes is cleared each time, so indices from an earlier call no
// longer hold.
int RasterTile::resolvePixel(int x, int y, std::vector<CoverageNode>& nodes, double* nearestDepth) {
    nodes.clear();
    if (nearestDepth != nullptr) *nearestDepth = -1.0;
    if (!built_ || x < pixelBounds[0] || x > pixelBounds[2] || y < pixelBounds[1] ||
        y > pixelBounds[3])
        return -1;
    const int n = level;
    const int w = sampleBounds[2] - sampleBounds[0] + 1;
    SampleFragment* heads[25];
    double nearest = -1.0;
    bool anyFragment = false;
    for (int row = 0; row < n; ++row) {
        for (int col = 0; col < n; ++col) {
            const int sx = n * x + col;
            const int sy = n * y + row;
            SampleFragment* head =
                heads_[static_cast<size_t>(sy - sampleBounds[1]) * static_cast<size_t>(w) +
                       static_cast<size_t>(sx - sampleBounds[0])];
            heads[row * n + col] = head;
            int length = 0;
            for (SampleFragment* f = head; f != nullptr; f = f->next) {
                anyFragment = true;
                if (nearest < 0.0 || f->depth < nearest) nearest = f->depth;
                // Overlong lists are cut for good in the tile itself, which bounds how deep
                // resolveHeads can recurse behind a surface.
                if (++length == FragmentRasterizer::kMaxListLength) {
                    f->next = nullptr;
                    break;
                }
            }
        }
    }
    if (!anyFragment) return -1;
    if (nearestDepth != nullptr) *nearestDepth = nearest;
    return resolveHeads(heads, x, y, nodes);
}

// Builds one node for the surface at the first covered sample. Samples headed by other ids go into
// the beside tree, and what follows this surface at its own samples goes into the behind tree. At
// level 2 with heads A, A, B and none, A gets coverage 0.5 and B, beside it, 0.25. Each call
// passes on fewer fragments than it was given, so the recursion ends.
int RasterTile::resolveHeads(SampleFragment* const* heads, int x, int y,
                             std::vector<CoverageNode>& nodes) {
    const int n = level;
    const int n2 = n * n;
    int first = -1;
    for (int s = 0; s < n2 && first < 0; ++s) {
        if (heads[s] != nullptr) first = s;
    }
    if (first < 0) return -1;
    CoverageNode node;
    node.id = heads[first]->id;
    SampleFragment* beside[25] = {};
    SampleFragment* behind[25] = {};
    bool anyBeside = false;
    bool anyBehind = false;
    int covered = 0;
    double sumCol = 0.0;
    double sumRow = 0.0;
    for (int s = 0; s < n2; ++s) {
        SampleFragment* head = heads[s];
        if (head == nullptr) continue;
        if (head->id == node.id) {
            ++covered;
            sumCol += s % n;
            sumRow += s / n;
            behind[s] = head->next;
            anyBehind |= head->next != nullptr;
        } else {
            beside[s] = head;
            anyBeside = true;
        }
    }
    // A fraction of the whole pixel at every depth of the tree, not of the parent's share.
    node.coverage = static_cast<double>(covered) / n2;
    // Negative ids, the areas between lines, have no interpolation planes and keep the node's
    // initial weights.
    if (node.id >= 0 && node.id < static_cast<int>(planes.size())) {
        const InterpolationPlanes& p = planes[static_cast<size_t>(node.id)];
        const float* depthPlane = triangles[static_cast<size_t>(node.id)].depthPlane;
        const bool perspective = owner->camera_.perspective;
        const auto weights = [&](double px, double py, double& u, double& v) {
            u = evalPlane(p.u, px, py);
            v = evalPlane(p.v, px, py);
            if (perspective) {
                double d = evalPlane(depthPlane, px, py);
                if (d == 0.0) d = 1.0;
                u /= d;
                v /= d;
            }
        };
        const double x0 = static_cast<double>(n) * x;
        const double y0 = static_cast<double>(n) * y;
        // Weights are taken at the mean position of the covered samples, which stays inside the
        // triangle where the pixel's centre might not. At level 2 with the two samples of the
        // first row covered, that is 1.0 across and 0.5 up from the pixel's corner.
        weights(sumCol / covered + x0 + 0.5, sumRow / covered + y0 + 0.5, node.u, node.v);
        const double cornerX[4] = {x0, x0, x0 + n, x0 + n};
        const double cornerY[4] = {y0, y0 + n, y0 + n, y0};
        // The corners may lie outside the triangle, so these weights can fall below 0 or exceed 1.
        for (int c = 0; c < 4; ++c)
            weights(cornerX[c], cornerY[c], node.cornerU[c], node.cornerV[c]);
    }
    // The node is kept in a local while the children are added, because nodes may move its storage
    // as it grows. Children are pushed before their parent, so the root is the last entry.
    if (anyBeside) node.beside = resolveHeads(beside, x, y, nodes);
    if (anyBehind) node.behind = resolveHeads(behind, x, y, nodes);
    nodes.push_back(node);
    return static_cast<int>(nodes.size()) - 1;
}
