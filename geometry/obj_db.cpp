/*
 * Holds a polygon mesh as three attribute arrays plus element records that index into them. The
 * index lists of a record live in a block pool owned by the same object, so records and pool have
 * to be filled, copied and emptied together. Attributes and elements are appended and then
 * addressed by the index the append returned. Indices are not checked when an element is added; a
 * bad one shows up only on reading, where the lookup yields a default vector.
 */
#include "geometry/obj_db.h"

#include <algorithm>

namespace obj_db {

Vector3 at(const DynArray<Vector3>& array, int i) {
    if (i < 0 || i >= array.count()) return {};
    return array[i];
}

double squaredLength(const Vector3& v) {
    return Vector3::dot(v, v);
}

}  // namespace obj_db

ObjDB::ObjDB() {
    pool_.setBlockSize(kFreshBlockSize);
}

ObjDB::ObjDB(const ObjDB& other)
    : GeometryInterface(other),
      positions_(other.positions_),
      normals_(other.normals_),
      texCoords_(other.texCoords_) {
    const int n = other.elements_.count();
    if (n > 0) elements_ = DynArray<ElementRecord>(n, n);
    for (const ElementRecord& from : other.elements_) {
        ElementRecord to;
        to.kind = from.kind;
        to.material = from.material;
        to.count = from.count;
        // The lists are allocated anew from this object's pool; copying the pointers would tie the
        // records to the lifetime of the other object's pool.
        to.positions = pool_.allocate(from.positions, from.count);
        if (from.texCoords != nullptr) to.texCoords = pool_.allocate(from.texCoords, from.count);
        if (from.normals != nullptr) to.normals = pool_.allocate(from.normals, from.count);
        elements_.append(to);
    }
}

void ObjDB::assign(const ObjDB& other) {
    // Without this test, clear() would empty the source before it is read.
    if (&other == this) return;
    clear();
    positions_.assign(other.positions_);
    texCoords_.assign(other.texCoords_);
    normals_.assign(other.normals_);
    const int n = other.elements_.count();
    if (n > 0) elements_ = DynArray<ElementRecord>(std::max(n, elements_.capacity()), n);
    for (const ElementRecord& e : other.elements_) {
        // A list the source lacks is passed with count 0, which differs from the count of a
        // non-empty element, so addElement leaves it null here too.
        addElement(e.kind, e.material, e.count, e.positions, e.texCoords ? e.count : 0, e.texCoords,
                   e.normals ? e.count : 0, e.normals, e.tag);
    }
}

void ObjDB::clear() {
    // Fresh arrays of the same capacity: the storage stays as large while the steps go back to
    // their starting values.
    positions_ = DynArray<Vector3>(positions_.capacity(), kAttributeStep);
    normals_ = DynArray<Vector3>(normals_.capacity(), kAttributeStep);
    texCoords_ = DynArray<Vector3>(texCoords_.capacity(), kAttributeStep);
    elements_ = DynArray<ElementRecord>(elements_.capacity(), kElementStep);
    // The records pointing into the pool were dropped just above; list pointers handed out earlier
    // by elementLists must not be used after this.
    pool_.clear();
    pool_.setBlockSize(IndexBlockPool::kDefaultBlockSize);
}

int ObjDB::addVertex(const Vector3& position) {
    return positions_.append(position);
}

int ObjDB::addNormal(const Vector3& normal) {
    return normals_.append(normal);
}

int ObjDB::addTexCoord(const Vector3& texCoord) {
    return texCoords_.append(texCoord);
}

int ObjDB::addElement(int kind, int material, int count, const int* positions, int texCoordCount,
                      const int* texCoords, int normalCount, const int* normals, int tag) {
    // An element with no corners is accepted even with a null position list; a refused one adds
    // nothing.
    if (count < 0 || (count > 0 && positions == nullptr)) return -1;
    ElementRecord e;
    e.kind = kind;
    e.material = material;
    e.tag = tag;
    e.count = count;
    e.positions = pool_.allocate(positions, count);
    // An optional list is kept only when it has one entry per corner: with count 4, a
    // texCoordCount of 3 stores no texture coordinates and reports no error.
    if (texCoordCount == count) e.texCoords = pool_.allocate(texCoords, count);
    if (normalCount == count) e.normals = pool_.allocate(normals, count);
    return elements_.append(e);
}

Vector3 ObjDB::vertex(int i) const {
    return obj_db::at(positions_, i);
}

Vector3 ObjDB::texCoord(int i) const {
    return obj_db::at(texCoords_, i);
}

Vector3 ObjDB::normal(int i) const {
    return obj_db::at(normals_, i);
}

void ObjDB::element(int i, int& kind, int& material, int& count, int* positions, int& texCoordCount,
                    int* texCoords, int& normalCount, int* normals, int* tag) const {
    if (i < 0 || i >= elements_.count()) {
        GeometryInterface::element(i, kind, material, count, positions, texCoordCount, texCoords,
                                   normalCount, normals, tag);
        return;
    }
    const ElementRecord& e = elements_[i];
    kind = e.kind;
    material = e.material;
    if (tag != nullptr) *tag = e.tag;
    // Callers' buffers are taken to hold at most kElementBufferSize entries, so a larger element
    // reports zero counts and copies nothing, though kind, material and tag are already set.
    // elementLists has no such limit.
    if (e.count > kElementBufferSize) {
        count = texCoordCount = normalCount = 0;
        return;
    }
    count = e.count;
    texCoordCount = e.texCoords ? e.count : 0;
    normalCount = e.normals ? e.count : 0;
    if (positions != nullptr && e.positions != nullptr)
        std::copy(e.positions, e.positions + e.count, positions);
    if (texCoords != nullptr && e.texCoords != nullptr)
        std::copy(e.texCoords, e.texCoords + e.count, texCoords);
    if (normals != nullptr && e.normals != nullptr)
        std::copy(e.normals, e.normals + e.count, normals);
}

void ObjDB::elementLists(int i, int& kind, int& material, int& count, const int*& positions,
                         int& texCoordCount, const int*& texCoords, int& normalCount,
                         const int*& normals, int* tag) const {
    if (i < 0 || i >= elements_.count()) {
        GeometryInterface::elementLists(i, kind, material, count, positions, texCoordCount,
                                        texCoords, normalCount, normals, tag);
        return;
    }
    const ElementRecord& e = elements_[i];
    kind = e.kind;
    material = e.material;
    if (tag != nullptr) *tag = e.tag;
    count = e.count;
    texCoordCount = e.texCoords ? e.count : 0;
    normalCount = e.normals ? e.count : 0;
    // These point straight into the pool without copying; the optional ones are null when their
    // count is 0.
    positions = e.positions;
    texCoords = e.texCoords;
    normals = e.normals;
}

ObjDB::ElementRecord* ObjDB::elementRecord(int i) {
    if (i < 0 || i >= elements_.count()) return nullptr;
    return &elements_[i];
}

Box3 ObjDB::elementBounds(int i) const {
    Box3 box;
    if (i < 0 || i >= elements_.count()) return box;
    const ElementRecord& e = elements_[i];
    // A corner with a bad position index still counts, widening the box to the default vector.
    for (int k = 0; k < e.count; ++k)
        box.include(vertex(e.positions[k]));
    return box;
}

bool ObjDB::isElementDegenerate(int i, double tolerance) const {
    if (i < 0 || i >= elements_.count()) return true;
    const ElementRecord& e = elements_[i];
    for (int k = 0; k < e.count; ++k) {
        const Vector3 p = vertex(e.positions[k]);
        // Adding e.count before subtracting keeps the index from going negative: for k = 0 and
        // four corners it gives 3.
        const Vector3 q = vertex(e.positions[(k + e.count - 1) % e.count]);
        const Vector3 r = vertex(e.positions[(k + 1) % e.count]);
        // The cross product's length is twice the area of the corner's triangle, and tolerance is
        // compared with its square: legs of 0.1 at a right angle give 0.01, squared 0.0001. One
        // corner above tolerance is enough to pass the element.
        if (obj_db::squaredLength(Vector3::cross(p - q, p - r)) > tolerance) return false;
    }
    return true;
}

int ObjDB::setElementTexCoords(ElementRecord* record, int count, const int* list) {
    if (record == nullptr) return -1;
    // A count that doesn't match removes the present list and still returns 0. The new list comes
    // from this object's pool, so the record must be one of its own.
    record->texCoords = count == record->count ? pool_.allocate(list, count) : nullptr;
    return 0;
}
