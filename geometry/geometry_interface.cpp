/*
 * Gives a mesh store its behaviour for operations it does not override, so that it reads as an
 * empty mesh and ignores additions. The two element readers report zero counts but write to no
 * buffer, which makes the counts the only sign that nothing was delivered.
 */
#include "geometry/geometry_interface.h"

int GeometryInterface::addVertex(const Vector3&) {
    return -1;
}

int GeometryInterface::addNormal(const Vector3&) {
    return -1;
}

int GeometryInterface::addTexCoord(const Vector3&) {
    return -1;
}

int GeometryInterface::addElement(int, int, int, const int*, int, const int*, int, const int*,
                                  int) {
    return -1;
}

int GeometryInterface::vertexCount() const {
    return 0;
}

int GeometryInterface::texCoordCount() const {
    return 0;
}

int GeometryInterface::normalCount() const {
    return 0;
}

int GeometryInterface::elementCount() const {
    return 0;
}

Vector3 GeometryInterface::vertex(int) const {
    return {};
}

Vector3 GeometryInterface::texCoord(int) const {
    return {};
}

Vector3 GeometryInterface::normal(int) const {
    return {};
}

void GeometryInterface::element(int, int& kind, int& material, int& count, int*, int& texCoordCount,
                                int*, int& normalCount, int*, int*) const {
    kind = -1;
    material = -1;
    count = 0;
    texCoordCount = 0;
    normalCount = 0;
}

void GeometryInterface::elementLists(int, int& kind, int& material, int& count, const int*&,
                                     int& texCoordCount, const int*&, int& normalCount, const int*&,
                                     int*) const {
    // The list pointers are not assigned, so a caller has to null them beforehand to recognise
    // this case. ElementLists::read does so and then turns to element.
    kind = -1;
    material = -1;
    count = 0;
    texCoordCount = 0;
    normalCount = 0;
}
