#include "geometry/polygon_builder.h"

#include "geometry/sort_compare.h"

void PolygonBuilder::init(GeometryInterface* target, int kind) {
    target_ = target;
    kind_ = kind;
    clear();
}

void PolygonBuilder::clear() {
    material_ = -1;
    vertexIndices_.setCount(0);
    texCoordIndices_.setCount(0);
    normalIndices_.setCount(0);
}

int PolygonBuilder::emit() {
    if (target_ == nullptr) return -1;
    return target_->addElement(kind_, material_, vertexIndices_.count(), vertexIndices_.data(),
                               texCoordIndices_.count(), texCoordIndices_.data(),
                               normalIndices_.count(), normalIndices_.data(), -1);
}

int UnifiedVertex::compare(const Comparable& other) const {
    const auto& o = static_cast<const UnifiedVertex&>(other);
    if (positionIndex != o.positionIndex) return compareInt(positionIndex, o.positionIndex);
    if (texCoordIndex != o.texCoordIndex) return compareInt(texCoordIndex, o.texCoordIndex);
    return compareInt(normalIndex, o.normalIndex);
}

namespace polygon_builder {

// Where one converted element's corners sit in the running corner list.
struct ConvertedElement {
    int first = 0;
    int count = 0;
    int material = -1;
};

}  // namespace polygon_builder

void buildUnifiedVertices(const GeometryInterface& source, GeometryInterface& target) {
    using polygon_builder::ConvertedElement;
    constexpr int kBuffer = GeometryInterface::kElementBufferSize;
    DynArray<int> positions(kBuffer, 10);
    DynArray<int> texCoords(kBuffer, 10);
    DynArray<int> normals(kBuffer, 10);
    positions.setCount(kBuffer);
    texCoords.setCount(kBuffer);
    normals.setCount(kBuffer);

    // Every corner of every element the store hands out is kept, however long the element.
    DynArray<UnifiedVertex> corners(0, 4096);
    DynArray<ConvertedElement> converted(0, 1024);
    const int elementCount = source.elementCount();
    for (int e = 0; e < elementCount; ++e) {
        int kind = -1;
        int material = -1;
        int count = 0;
        int texCoordCount = 0;
        int normalCount = 0;
        source.element(e, kind, material, count, positions.data(), texCoordCount, texCoords.data(),
                       normalCount, normals.data(), nullptr);
        // A store hands out at most a buffer's worth; anything beyond it is not trusted.
        if (kind != GeometryInterface::kPolygon || count < 3 || count > kBuffer) continue;
        const bool hasTexCoords = texCoordCount == count;
        const bool hasNormals = normalCount == count;
        converted.append({corners.count(), count, material});
        for (int k = 0; k < count; ++k) {
            corners.append(UnifiedVertex(positions[k], hasTexCoords ? texCoords[k] : -1,
                                         hasNormals ? normals[k] : -1));
        }
    }

    // Pointers are taken only now that the corner list has stopped growing.
    DynArray<Comparable*> items(corners.count(), 10);
    for (UnifiedVertex& corner : corners)
        items.append(&corner);
    UniqueComparables unique;
    unique.build(items);

    // The target may already hold attributes, so each representative's three indices are the ones
    // the target hands back; into an empty target they are all the representative's own index.
    const Vector3 none{0, 0, 0};
    const int uniqueCount = unique.unique().count();
    DynArray<int> positionAt(uniqueCount, 10);
    DynArray<int> texCoordAt(uniqueCount, 10);
    DynArray<int> normalAt(uniqueCount, 10);
    for (const Comparable* c : unique.unique()) {
        const auto* v = static_cast<const UnifiedVertex*>(c);
        positionAt.append(target.addVertex(source.vertex(v->positionIndex)));
        texCoordAt.append(
            target.addTexCoord(v->texCoordIndex >= 0 ? source.texCoord(v->texCoordIndex) : none));
        normalAt.append(
            target.addNormal(v->normalIndex >= 0 ? source.normal(v->normalIndex) : none));
    }

    const DynArray<int>& mapping = unique.mapping();
    DynArray<int> positionList(0, 10);
    DynArray<int> texCoordList(0, 10);
    DynArray<int> normalList(0, 10);
    for (const ConvertedElement& c : converted) {
        positionList.setCount(0);
        texCoordList.setCount(0);
        normalList.setCount(0);
        for (int k = 0; k < c.count; ++k) {
            const int r = mapping[c.first + k];
            positionList.append(positionAt[r]);
            texCoordList.append(texCoordAt[r]);
            normalList.append(normalAt[r]);
        }
        target.addElement(GeometryInterface::kPolygon, c.material, c.count, positionList.data(),
                          c.count, texCoordList.data(), c.count, normalList.data(), -1);
    }
}
