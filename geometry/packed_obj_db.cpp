/*
 * Stores a mesh as packed vertices, one shared index list and element records that each name a run
 * in that list. Building through the interface first stages positions, normals and texture pairs;
 * addElement then sends each corner through resolveCorner, which reuses or makes a packed vertex
 * and yields its index for the run. Direct building skips the staging and hands finished vertex
 * indices to pushElement. Vertices must therefore exist before the elements that name them, and an
 * element's run is appended in one piece. Readers go from the record to its run and from there to
 * the vertices, with flags_ telling whether texture coordinates and normals carry meaning.
 */
#include "geometry/packed_obj_db.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <functional>
#include <utility>

#include "geometry/mesh_normals.h"

namespace packed_obj_db {

float toFloat(double d) {
    return static_cast<float>(d);
}

// The narrowing to float has to be spelled out for each part, because braces do not accept a
// silent double-to-float conversion.
Vector3f toVector3f(const Vector3& v) {
    return {toFloat(v.x), toFloat(v.y), toFloat(v.z)};
}

Vector3 positionOf(const PackedVertex& v) {
    return {v.x, v.y, v.z};
}

// A deep copy that reuses the target's storage whenever the source fits in it, so that a mesh
// rebuilt at the same size is copied without a fresh allocation (and its page faults).
template <typename T>
void copyArray(DynArray<T>& to, const DynArray<T>& from) {
    // An empty source takes the assign path too, so the code below runs only with n from 1 up to
    // the target's capacity.
    const int n = from.count();
    if (&to == &from) return;
    if (n > to.capacity() || n == 0) {
        to.assign(from);
        return;
    }
    to.setCount(n);
    if constexpr (DynArray<T>::kPlain) {
        std::copy(from.data(), from.data() + n, to.data());
    } else {
        // Each element's own assignment runs here. For PackedElement that gives a deep copy of the
        // triangles, and one that refills a list the target slot already has.
        for (int i = 0; i < n; ++i)
            to[i] = from[i];
    }
}

// A count of 0 gives true without reading list, so callers may pass a null list for an empty
// element. With limit 10, index 9 passes, 10 fails, and -1 fails because it converts to
// 4294967295.
bool allBelow(const int* list, int count, int limit) {
    // One unsigned comparison an index: a negative one reads as past every limit.
    const auto most = static_cast<uint32_t>(limit < 0 ? 0 : limit);
    for (int k = 0; k < count; ++k) {
        if (static_cast<uint32_t>(list[k]) >= most) return false;
    }
    return true;
}

}  // namespace packed_obj_db

std::unique_ptr<PackedObjDB[]> PackedObjDB::allocateArray(int n) {
    if (n <= 0) return nullptr;
    return std::make_unique<PackedObjDB[]>(static_cast<size_t>(n));
}

// The target's own building scratch is left as it was, neither copied over nor emptied. A target
// that was being built through the interface needs clearBuildingScratch before its next build.
PackedObjDB& PackedObjDB::assign(const PackedObjDB& other) {
    if (&other == this) return *this;
    packed_obj_db::copyArray(vertices_, other.vertices_);
    packed_obj_db::copyArray(indices_, other.indices_);
    packed_obj_db::copyArray(elements_, other.elements_);
    bounds_ = other.bounds_;
    flags_ = other.flags_;
    texCoordSets_.assign(other.texCoordSets_);
    packed_obj_db::copyArray(worldVertices_, other.worldVertices_);
    packed_obj_db::copyArray(worldVertexReady_, other.worldVertexReady_);
    packed_obj_db::copyArray(vertexValues_, other.vertexValues_);
    packed_obj_db::copyArray(triangles_, other.triangles_);
    packed_obj_db::copyArray(weldMap_, other.weldMap_);
    return *this;
}

void PackedObjDB::clear() {
    vertices_.setCount(0);
    indices_.setCount(0);
    elements_.setCount(0);
    bounds_ = Box3{};
    worldVertices_.setCount(0);
    worldVertexReady_.setCount(0);
    triangles_.setCount(0);
    weldMap_.setCount(0);
    inPositions_.setCount(0);
    inNormals_.setCount(0);
    inTexCoords_.setCount(0);
    links_.setCount(0);
    extraLinks_.setCount(0);
}

// These five go together: links_ is indexed by input position, and each link holds indices into
// the normal and texture lists, so emptying only some of them would leave links that name the
// wrong input. Vertices already packed hold their own values and are unaffected.
void PackedObjDB::clearBuildingScratch() {
    inPositions_.setCount(0);
    inNormals_.setCount(0);
    inTexCoords_.setCount(0);
    links_.setCount(0);
    extraLinks_.setCount(0);
}

Vector3 PackedObjDB::elementNormal(int i) const {
    return MeshNormals::elementNormal(*this, i);
}

bool PackedObjDB::smoothNormals(double angle) {
    return MeshNormals::smoothNormals(*this, angle);
}

bool PackedObjDB::accumulateNormals(bool flip) {
    return MeshNormals::accumulateNormals(*this, flip);
}

int PackedObjDB::computeNormals(double angle, bool flip) {
    return MeshNormals::computeNormals(*this, angle, flip);
}

// Adds the position's link before the position itself, so that links_ is never the shorter of the
// two after this call. The result numbers the input position, not a packed vertex; the packed
// vertex comes only when a corner uses it.
int PackedObjDB::addVertex(const Vector3& position) {
    if (inPositions_.count() >= links_.count()) links_.append(CornerLink{});
    return inPositions_.append(packed_obj_db::toVector3f(position));
}

int PackedObjDB::addNormal(const Vector3& normal) {
    return inNormals_.append(packed_obj_db::toVector3f(normal));
}

int PackedObjDB::addTexCoord(const Vector3& texCoord) {
    return inTexCoords_.append(
        TexPair{packed_obj_db::toFloat(texCoord.x), packed_obj_db::toFloat(texCoord.y)});
}

int PackedObjDB::addElement(int kind, int material, int count, const int* positions,
                            int texCoordCount, const int* texCoords, int normalCount,
                            const int* normals, int tag) {
    // These limits are also what makes the casts to uint8_t and uint16_t further down lossless: a
    // count of 65535 is kept exactly, while 65536 would be stored as 0.
    if (kind < 0 || kind > kMaxElementKind || count < 0 || count > kMaxElementCount) return -1;
    if (count > 0 && positions == nullptr) return -1;
    // Checked up front so that a bad corner leaves no half-built element behind.
    if (!packed_obj_db::allBelow(positions, count, inPositions_.count())) return -1;
    // resolveCorner appends vertices and links but never indices, so the run stays contiguous from
    // first to first + count - 1.
    const int first = indices_.count();
    for (int k = 0; k < count; ++k) {
        // A short or missing list leaves the remaining corners without that attribute.
        const int t =
            texCoordCount != 0 && texCoords != nullptr && k < texCoordCount ? texCoords[k] : -1;
        // With count 4 and normalCount 3, corners 0 to 2 take their listed normal and corner 3
        // gets -1.
        const int n = normalCount != 0 && normals != nullptr && k < normalCount ? normals[k] : -1;
        indices_.append(resolveCorner(positions[k], t, n));
    }
    PackedElement e;
    e.kind = static_cast<uint8_t>(kind);
    e.count = static_cast<uint16_t>(count);
    e.first = first;
    e.material = static_cast<int16_t>(material);
    e.secondMaterial = e.material;
    e.tag = tag;
    return elements_.append(e);
}

// Each vertex record has room for u and v whether or not any were given, so the flag decides
// between the vertex count and 0.
int PackedObjDB::texCoordCount() const {
    return (flags_ & kHasTexCoords) != 0 ? vertices_.count() : 0;
}

int PackedObjDB::normalCount() const {
    return (flags_ & kHasNormals) != 0 ? vertices_.count() : 0;
}

Vector3 PackedObjDB::vertex(int i) const {
    if (i < 0 || i >= vertices_.count()) return {};
    return packed_obj_db::positionOf(vertices_[i]);
}

Vector3 PackedObjDB::texCoord(int i) const {
    if (i < 0 || i >= vertices_.count()) return {};
    return {vertices_[i].u, vertices_[i].v, 0.0};
}

Vector3 PackedObjDB::normal(int i) const {
    if (i < 0 || i >= vertices_.count()) return {};
    return {vertices_[i].nx, vertices_[i].ny, vertices_[i].nz};
}

// Elements above kElementBufferSize are turned away before any copying, so output arrays of that
// many entries are large enough. Each array pointer may be null on its own; the counts are still
// reported.
void PackedObjDB::element(int i, int& kind, int& material, int& count, int* positions,
                          int& texCoordCount, int* texCoords, int& normalCount, int* normals,
                          int* tag) const {
    if (i < 0 || i >= elements_.count()) {
        GeometryInterface::element(i, kind, material, count, positions, texCoordCount, texCoords,
                                   normalCount, normals, tag);
        return;
    }
    const PackedElement& e = elements_[i];
    kind = e.kind;
    material = e.material;
    if (tag != nullptr) *tag = e.tag;
    if (e.count > kElementBufferSize) {
        count = texCoordCount = normalCount = 0;
        return;
    }
    count = e.count;
    texCoordCount = (flags_ & kHasTexCoords) != 0 ? count : 0;
    normalCount = (flags_ & kHasNormals) != 0 ? count : 0;
    // One index selects position, texture coordinate and normal alike, so the same run answers for
    // all three. An attribute whose flag is off has count 0 and copies nothing.
    const int32_t* run = indices_.data() + e.first;
    if (positions != nullptr) std::copy(run, run + count, positions);
    if (texCoords != nullptr) std::copy(run, run + texCoordCount, texCoords);
    if (normals != nullptr) std::copy(run, run + normalCount, normals);
}

// Hands out pointers into indices_ instead of copying. They hold only until the index list grows,
// since growing may move it. The three counts are equal here whatever flags_ says, unlike in
// element().
void PackedObjDB::elementLists(int i, int& kind, int& material, int& count, const int*& positions,
                               int& texCoordCount, const int*& texCoords, int& normalCount,
                               const int*& normals, int* tag) const {
    if (i < 0 || i >= elements_.count()) {
        GeometryInterface::elementLists(i, kind, material, count, positions, texCoordCount,
                                        texCoords, normalCount, normals, tag);
        return;
    }
    const PackedElement& e = elements_[i];
    kind = e.kind;
    material = e.material;
    if (tag != nullptr) *tag = e.tag;
    if (e.count > kElementBufferSize) {
        count = texCoordCount = normalCount = 0;
        positions = texCoords = normals = nullptr;
        return;
    }
    count = texCoordCount = normalCount = e.count;
    positions = texCoords = normals = indices_.data() + e.first;
}

// Always appends, without looking for an equal vertex; sharing is the work of resolveCorner, which
// records the index returned here.
int PackedObjDB::packInput(int p, int t, int n) {
    PackedVertex v;
    if (p >= 0 && p < inPositions_.count()) {
        v.x = inPositions_[p].x;
        v.y = inPositions_[p].y;
        v.z = inPositions_[p].z;
    }
    if (n >= 0 && n < inNormals_.count()) {
        v.nx = inNormals_[n].x;
        v.ny = inNormals_[n].y;
        v.nz = inNormals_[n].z;
    }
    if (t >= 0 && t < inTexCoords_.count()) {
        v.u = inTexCoords_[t].u;
        v.v = inTexCoords_[t].v;
    }
    return vertices_.append(v);
}

// The first texture and normal combination of a position sits in links_[p]; later ones are chained
// through extraLinks_ by index, with -1 ending the chain. If position 5 comes with (0, 0), then
// (1, 0), then (0, 0) again, the first call packs a vertex into links_[5], the second packs
// another and hangs it on links_[5].next, and the third returns the first vertex.
int PackedObjDB::resolveCorner(int p, int t, int n) {
    // A corner without a position has nothing to pack; making up an index would break the rule
    // that every index names a vertex.
    if (p < 0 || p >= inPositions_.count()) return -1;
    while (links_.count() <= p)
        links_.append(CornerLink{});
    // One corner with the attribute turns it on for the whole mesh; corners without it then read
    // as zeros.
    if (t != -1) flags_ |= kHasTexCoords;
    if (n != -1) flags_ |= kHasNormals;

    if (links_[p].packed == -1) {
        const int made = packInput(p, t, n);
        links_[p] = CornerLink{t, n, made, -1};
        return made;
    }
    if (links_[p].matches(t, n)) return links_[p].packed;

    // Walk the chain of further combinations of this position.
    int last = -1;
    // last ends as the final link of the chain, or stays -1 when the position has no further
    // combinations yet. It decides below where the new link is attached.
    for (int k = links_[p].next; k >= 0 && k < extraLinks_.count(); k = extraLinks_[k].next) {
        if (extraLinks_[k].matches(t, n)) return extraLinks_[k].packed;
        last = k;
    }
    const int made = packInput(p, t, n);
    // The chain is joined by index after the append, because growing extraLinks_ may move its
    // links and leave an earlier reference dangling.
    const int added = extraLinks_.append(CornerLink{t, n, made, -1});
    if (last >= 0) {
        extraLinks_[last].next = added;
    } else {
        links_[p].next = added;
    }
    return made;
}

// Vertex i comes from link i and input position i, so input position numbers serve directly as
// vertex indices afterwards. Does nothing once the store has a vertex, which would shift that
// numbering.
void PackedObjDB::packStaged() {
    if (!vertices_.isEmpty() || inPositions_.isEmpty() || links_.isEmpty()) return;
    for (int i = 0; i < links_.count(); ++i) {
        const CornerLink link = links_[i];
        PackedVertex v;
        if (i < inPositions_.count()) {
            v.x = inPositions_[i].x;
            v.y = inPositions_[i].y;
            v.z = inPositions_[i].z;
        }
        // Index 0 is deliberately never taken here.
        if (link.texCoord >= 1 && link.texCoord < inTexCoords_.count()) {
            v.u = inTexCoords_[link.texCoord].u;
            v.v = inTexCoords_[link.texCoord].v;
        }
        if (link.normal >= 1 && link.normal < inNormals_.count()) {
            v.nx = inNormals_[link.normal].x;
            v.ny = inNormals_[link.normal].y;
            v.nz = inNormals_[link.normal].z;
        }
        vertices_.append(v);
    }
}

void PackedObjDB::reserve(int vertices, int indices, int elements) {
    // The vertices and indices are not zero-filled: each is written as it is appended (the
    // lists only grow by appending), and a letter's sides reserve tens of kilobytes of them.
    if (vertices > vertices_.capacity()) vertices_.reserveForOverwrite(vertices);
    if (indices > indices_.capacity()) indices_.reserveForOverwrite(indices);
    // Reserving less than the capacity can give storage up, which is how dropUnchangedTexCoordSets
    // frees its sets, so each request is made only when it grows the array. Elements take the
    // ordinary reserve because pushElement assigns over the triangle pointer already in a slot and
    // needs a constructed record there.
    if (elements > elements_.capacity()) elements_.reserve(elements);
}

// With no sets at all the loop is skipped and the result is true. The sets are dropped together or
// not at all: one that differs keeps every one.
bool PackedObjDB::dropUnchangedTexCoordSets() {
    const int n = vertices_.count();
    for (const DynArray<TexPair>& set : texCoordSets_) {
        if (set.count() != n) return false;
        for (int i = 0; i < n; ++i) {
            // Bits, not values: 0 and -0 select differently.
            if (std::bit_cast<uint32_t>(set[i].u) != std::bit_cast<uint32_t>(vertices_[i].u) ||
                std::bit_cast<uint32_t>(set[i].v) != std::bit_cast<uint32_t>(vertices_[i].v))
                return false;
        }
    }
    texCoordSets_.setCount(0);
    texCoordSets_.reserve(0);
    return true;
}

// The general path behind appendElement, and behind appendPolygon for empty or long runs and runs
// taken from the index list itself. All checks come before the first change, so a refused element
// leaves both lists as they were.
int PackedObjDB::pushElement(int kind, int material, int secondMaterial, int count,
                             const int* indices, int tag) {
    if (kind < 0 || kind > kMaxElementKind || count < 0 || count > kMaxElementCount) return -1;
    if (count > 0 && indices == nullptr) return -1;
    if (!packed_obj_db::allBelow(indices, count, vertices_.count())) return -1;
    const int first = indices_.count();
    // std::less orders pointers into unrelated arrays consistently, which the built-in comparison
    // does not promise.
    const std::less<const int32_t*> before;
    const bool inOwnList = indices_.data() != nullptr && !before(indices, indices_.data()) &&
                           before(indices, indices_.data() + indices_.capacity());
    if (inOwnList) {
        // Growing the list may move the run being copied: read it by its position, not its
        // address.
        const ptrdiff_t from = indices - indices_.data();
        // The offset is taken before this call and data() is read again after it. With 10 indices
        // stored, a run of 4 at offset 2 is copied from entries 2 to 5 into 10 to 13.
        indices_.setCount(first + count);
        std::memmove(indices_.data() + first, indices_.data() + from,
                     static_cast<size_t>(count) * sizeof(int32_t));
    } else if (count > 0) {
        indices_.setCount(first + count);
        std::copy(indices, indices + count, indices_.data() + first);
    }
    // Written in its slot, field by field: a record made and moved in cost more than the copy of
    // its indices. A slot past an earlier count may hold an old record; its triangles go.
    const int at = elements_.count();
    elements_.setCount(at + 1);
    PackedElement& e = elements_[at];
    e.triangles = ElementTriangles();
    // The slot is reused, not freshly made, so every field has to be written. A field added to
    // PackedElement must be set here and in appendPolygon, or it keeps the value of an old record.
    e.kind = static_cast<uint8_t>(kind);
    e.cap = 0;
    e.severalLoops = 0;
    e.count = static_cast<uint16_t>(count);
    e.first = first;
    e.material = static_cast<int16_t>(material);
    e.secondMaterial = static_cast<int16_t>(secondMaterial);
    e.tag = tag;
    return at;
}

int PackedObjDB::appendElement(int kind, int material, int count, const int* indices, int tag) {
    return pushElement(kind, material, material, count, indices, tag);
}

int PackedObjDB::appendElementRecord(const PackedElement& record) {
    // The sum is taken in 64 bits because a first near the top of the int range plus the count
    // would overflow 32.
    if (record.first < 0 || int64_t{record.first} + record.count > indices_.count()) return -1;
    return elements_.append(record);
}

const PackedElement* PackedObjDB::elementRecord(int i) const {
    if (i < 0 || i >= elements_.count()) return nullptr;
    return &elements_[i];
}

// The pointer leads into elements_ and should not be kept across the addition of elements, which
// may move the records.
PackedElement* PackedObjDB::elementRecord(int i) {
    if (i < 0 || i >= elements_.count()) return nullptr;
    return &elements_[i];
}

// For an index outside the elements, tag is left unwritten, so a caller that reads it must set it
// first. An element that is too long still reports its kind, material and tag.
void PackedObjDB::elementVertexIndices(int i, int& kind, int& material, DynArray<int>& indices,
                                       int* tag) const {
    if (i < 0 || i >= elements_.count()) {
        kind = -1;
        material = -1;
        return;
    }
    const PackedElement& e = elements_[i];
    kind = e.kind;
    material = e.material;
    if (tag != nullptr) *tag = e.tag;
    if (e.count > kElementBufferSize) return;
    for (int k = 0; k < e.count; ++k)
        indices.append(indices_[e.first + k]);
}

// Changes the vertex for every element that shares it. bounds_ and the world copy of the vertex
// are not updated.
void PackedObjDB::setVertexPosition(int i, const Vector3& position) {
    if (i < 0 || i >= vertices_.count()) return;
    vertices_[i].x = packed_obj_db::toFloat(position.x);
    vertices_[i].y = packed_obj_db::toFloat(position.y);
    vertices_[i].z = packed_obj_db::toFloat(position.z);
}

void PackedObjDB::setTexCoord(int i, float u, float v) {
    if (i < 0 || i >= vertices_.count()) return;
    vertices_[i].u = u;
    vertices_[i].v = v;
}

void PackedObjDB::selectTexCoordSet(int i) {
    if (i < 0 || i >= texCoordSets_.count()) return;
    const DynArray<TexPair>& set = texCoordSets_[i];
    // A set shorter than the vertex list changes only the leading vertices: with 3 pairs and 5
    // vertices, vertices 3 and 4 keep their coordinates.
    const int n = std::min(set.count(), vertices_.count());
    for (int j = 0; j < n; ++j) {
        vertices_[j].u = set[j].u;
        vertices_[j].v = set[j].v;
    }
}

// Reaches only corners packed later, since packInput has already copied the values into earlier
// vertices.
int PackedObjDB::setStagedTexCoord(int i, double u, double v) {
    if (i >= 0 && i < inTexCoords_.count())
        inTexCoords_[i] = TexPair{packed_obj_db::toFloat(u), packed_obj_db::toFloat(v)};
    return 0;
}

// worldVertexReady_ is not touched here.
void PackedObjDB::setWorldVertexPosition(int i, const Vector3& position) {
    if (i < 0 || i >= worldVertices_.count()) return;
    worldVertices_[i].x = packed_obj_db::toFloat(position.x);
    worldVertices_[i].y = packed_obj_db::toFloat(position.y);
    worldVertices_[i].z = packed_obj_db::toFloat(position.z);
}

void PackedObjDB::setWorldVertexNormal(int i, const Vector3& normal) {
    if (i < 0 || i >= worldVertices_.count()) return;
    worldVertices_[i].nx = packed_obj_db::toFloat(normal.x);
    worldVertices_[i].ny = packed_obj_db::toFloat(normal.y);
    worldVertices_[i].nz = packed_obj_db::toFloat(normal.z);
}

// Elements that never had a list stay without one, since setting a count of 0 allocates nothing;
// the others keep their storage for the next fill.
void PackedObjDB::clearElementTriangles() {
    for (PackedElement& e : elements_)
        e.triangles.setCount(0);
}

// Measured afresh from the vertices instead of read from bounds_, which direct building and
// setVertexPosition do not maintain.
Box3 PackedObjDB::vertexBox() const {
    Box3 box;
    const int n = vertexCount();
    for (int i = 0; i < n; ++i)
        box.include(vertex(i));
    return box;
}

// Extents of 5, 0.00005 and 0 have two thin axes and count as degenerate. A flat rectangle of 5 by
// 3 by 0 has one and does not, though isFlat is true for it.
bool PackedObjDB::isDegenerate() const {
    if (vertexCount() == 0) return true;
    const Box3 box = vertexBox();
    const auto thin = [](double lo, double hi) { return hi < lo || hi - lo < 0.0001; };
    const int thinAxes = (thin(box.xMin, box.xMax) ? 1 : 0) + (thin(box.yMin, box.yMax) ? 1 : 0) +
                         (thin(box.zMin, box.zMax) ? 1 : 0);
    return thinAxes >= 2;
}

bool PackedObjDB::isFlat() const {
    if (vertexCount() == 0) return true;
    const Box3 box = vertexBox();
    // Written as a negated comparison so that an inverted extent counts as flat as well as a zero
    // one. No tolerance applies: an extent of 0.00001 is not flat.
    return !(box.xMax > box.xMin) || !(box.yMax > box.yMin) || !(box.zMax > box.zMin);
}

// At each corner the edges to both neighbours are crossed, and the first squared length above
// tolerance settles the answer. A corner at the origin with neighbours (2, 0, 0) and (0, 3, 0)
// gives a cross product of length 6, hence 36 to compare; the measure grows with the fourth power
// of the size.
bool PackedObjDB::isElementDegenerate(int i, double tolerance) const {
    if (i < 0 || i >= elements_.count()) return true;
    const PackedElement& e = elements_[i];
    const int32_t* run = indices_.data() + e.first;
    const int n = e.count;
    for (int k = 0; k < n; ++k) {
        const Vector3 p = vertex(run[k]);
        // Adding n before the remainder keeps the index from going negative: with n = 4, corner 0
        // looks back to corner 3. With one or two vertices both neighbours are the same point, so
        // the cross product is zero and the element is degenerate.
        const Vector3 q = vertex(run[(k + n - 1) % n]);
        const Vector3 r = vertex(run[(k + 1) % n]);
        const Vector3 c = Vector3::cross(p - q, p - r);
        if (Vector3::dot(c, c) > tolerance) return false;
    }
    return true;
}

Plane PackedObjDB::planeOfPolygon(const PackedObjDB& db, const int* indices, int count) {
    Plane plane;
    if (indices == nullptr || count < 3) return plane;
    DynArray<Vector3> points(count, DynArray<Vector3>::kDefaultStep);
    // The points keep the order of the indices, because the winding decides which way the plane's
    // normal faces.
    for (int k = 0; k < count; ++k)
        points.append(db.vertex(indices[k]));
    planeOfPoints(plane, points);
    return plane;
}
