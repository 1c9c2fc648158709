#pragma once

#include <cstdint>
#include <memory>

#include "core/dyn_array.h"
#include "geometry/ray_triangle.h"

// An element's own triangle list. Only the ray tracer fills it and nearly every element of a
// mesh never has one, so the list's storage exists only once something is put in it: an empty
// list is one null pointer. Copies are deep, as the list's own copies are.
class ElementTriangles {
  public:
    ElementTriangles() = default;
    ElementTriangles(const ElementTriangles& other)
        : list_(other.list_ ? std::make_unique<DynArray<RayTriangle>>(*other.list_) : nullptr) {}
    ElementTriangles(ElementTriangles&&) noexcept = default;
    ElementTriangles& operator=(const ElementTriangles& other) {
        if (this == &other) return *this;
        if (!other.list_) {
            if (list_) list_->setCount(0);
        } else if (list_) {
            list_->assign(*other.list_);
        } else {
            list_ = std::make_unique<DynArray<RayTriangle>>(*other.list_);
        }
        return *this;
    }
    ElementTriangles& operator=(ElementTriangles&&) noexcept = default;
    ~ElementTriangles() = default;

    int count() const { return list_ ? list_->count() : 0; }
    int capacity() const { return list_ ? list_->capacity() : 0; }
    bool isEmpty() const { return count() == 0; }
    // Count 0 keeps whatever storage there is.
    void setCount(int n) {
        if (n == 0 && !list_) return;
        list().setCount(n);
    }
    void append(const RayTriangle& t) { list().append(t); }
    RayTriangle& operator[](int i) { return (*list_)[i]; }
    const RayTriangle& operator[](int i) const { return (*list_)[i]; }
    RayTriangle* begin() { return list_ ? list_->begin() : nullptr; }
    RayTriangle* end() { return list_ ? list_->end() : nullptr; }
    const RayTriangle* begin() const { return list_ ? list_->begin() : nullptr; }
    const RayTriangle* end() const { return list_ ? list_->end() : nullptr; }

  private:
    DynArray<RayTriangle>& list() {
        if (!list_) list_ = std::make_unique<DynArray<RayTriangle>>();
        return *list_;
    }

    std::unique_ptr<DynArray<RayTriangle>> list_;
};

// One element of the packed mesh: a run of `count` packed-vertex indices starting at `first` in
// the mesh's shared index list. The slicing flags sit beside the one-byte kind so that a record
// is 24 bytes: a Render mesh holds hundreds of them per letter.
struct PackedElement {
    uint8_t kind = 0xFF;           // 0 polygon, 1 polyline, 2 point set
    uint8_t cap : 1 = 0;           // 1 for a cap polygon made by slicing
    uint8_t severalLoops : 1 = 0;  // 1 when such a cap was joined from more than one loop
    uint16_t count = 0xFFFF;
    int32_t first = -1;
    int16_t material = -1;        // object part or material index, -1 none; read sign-extended
    int16_t secondMaterial = -1;  // a second part index; equal to material unless given apart
    int32_t tag = -1;
    ElementTriangles triangles;  // filled by the ray tracer only
};
static_assert(sizeof(PackedElement) == 24);
