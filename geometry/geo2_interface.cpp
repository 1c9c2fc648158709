/*
 * Gives a contour store its behaviour for operations it does not override: additions are dropped,
 * counts are zero, and the getters still return something a caller can dereference. A consumer
 * that loops up to the counts therefore sees an empty store.
 */
#include "geometry/geo2_interface.h"

int Geo2Interface::clear() {
    return 0;
}

int Geo2Interface::addPoint(const Vector2&) {
    return -1;
}

int Geo2Interface::addNormal(const Vector2&) {
    return -1;
}

int Geo2Interface::addTexCoord(const Vector2&) {
    return -1;
}

int Geo2Interface::addContour(int, int, int, const int32_t*, int, const int32_t*, int,
                              const int32_t*) {
    return -1;
}

int Geo2Interface::numPoints() const {
    return 0;
}

int Geo2Interface::numTexCoords() const {
    return 0;
}

int Geo2Interface::numNormals() const {
    return 0;
}

int Geo2Interface::numContours() const {
    return 0;
}

const Vector2* Geo2Interface::zeroVector() {
    // The static is built on first use and lives until the program ends, so the pointer does not
    // depend on the lifetime of any store.
    static const Vector2 zero;
    return &zero;
}

const Vector2* Geo2Interface::point(int) const {
    return zeroVector();
}

const Vector2* Geo2Interface::texCoord(int) const {
    return zeroVector();
}

const Vector2* Geo2Interface::normal(int) const {
    return zeroVector();
}

const ContourRecord* Geo2Interface::getContour(int, int& type, int& shapeNumber,
                                               DynArray<int32_t>* pointIndices,
                                               DynArray<int32_t>* normalIndices,
                                               DynArray<int32_t>* texCoordIndices) const {
    type = -1;
    shapeNumber = -1;
    // Emptying the arrays matters for callers that reuse them, since indices of the previous
    // contour would otherwise remain.
    for (DynArray<int32_t>* list : {pointIndices, normalIndices, texCoordIndices}) {
        if (list) list->setCount(0);
    }
    return nullptr;
}
