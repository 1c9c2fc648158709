// The ports of a profile: its outline, the outline flattened per quality and the bounds of the
// flattened contours.
#include "objects/profile.h"

#include <memory>

#include "geometry/outline_flattener.h"

namespace profile_ports_detail {

// Contours of more than two points enclosing less than minArea are marked for removal.
void markSmallContours(const ProfileGeometry& geometry, double minArea, DynArray<uint8_t>& drop) {
    DynArray<Vector2> points(geometry.numPoints(), 20);
    for (int i = 0; i < geometry.numPoints(); ++i)
        points.append(*geometry.point(i));
    drop.setCount(0);
    for (int i = 0; i < geometry.numContours(); ++i) {
        const ContourRecord* c = geometry.contour(i);
        const bool small =
            c->pointIndices.count() > 2 && polygonArea(c->pointIndices, points) < minArea;
        drop.append(small ? 1 : 0);
    }
}

}  // namespace profile_ports_detail

bool Profile::FlattenedProfileSettings::differs(const Settings& other) const {
    const auto* o = dynamic_cast<const FlattenedProfileSettings*>(&other);
    if (o == nullptr) return true;
    // Exact comparisons on purpose: any change of a request must recompute, and NaN never equals.
    return !(tolerance == o->tolerance) || !(shadingAngle == o->shadingAngle) ||
           applyPointModification != o->applyPointModification || applyMirror != o->applyMirror ||
           orientUpward != o->orientUpward || !(minContourArea == o->minContourArea) ||
           fixedSteps != o->fixedSteps || stepCount != o->stepCount ||
           keepJointPoints != o->keepJointPoints || addBoundsPoints != o->addBoundsPoints;
}

std::unique_ptr<Settings> Profile::FlattenedProfileSettings::clone() const {
    return std::make_unique<FlattenedProfileSettings>(*this);
}

void Profile::ProfilePort::setOutline(const InputProfile2& source) {
    if (&source != &outline) outline.assign(source);
    stamp();
}

bool Profile::FlattenedProfilePort::compute(Settings* settings) {
    const FlattenedProfileSettings defaults;
    const auto* request = dynamic_cast<const FlattenedProfileSettings*>(settings);
    if (request == nullptr) request = &defaults;

    givenAway_ = false;
    const auto* source = static_cast<const InputProfile2*>(profileInput.pull());
    if (source == nullptr) return false;
    // The profile's own outline is never changed here.
    InputProfile2 work(*source);
    if (request->orientUpward) work.orientShapesUpward();

    geometry.clear();
    const int flattenedResult =
        request->fixedSteps
            ? work.flattenFixed(request->applyPointModification, request->applyMirror,
                                request->stepCount, request->shadingAngle, request->keepJointPoints,
                                &geometry)
            : work.flatten(request->applyPointModification, request->applyMirror,
                           request->tolerance, request->shadingAngle, &geometry);

    if (request->addBoundsPoints) {
        // The stored outline's anchors, so the frame does not move with orientation or corners.
        Box2 b;
        outlineAnchorBounds(*source, true, b);
        if (b.xMin <= b.xMax && b.yMin <= b.yMax) {
            if (b.xMax - b.xMin == 0.0 || b.yMax - b.yMin == 0.0) {
                geometry.addPoint({b.xMin - 2.0, b.yMin - 2.0});
                geometry.addPoint({b.xMax + 2.0, b.yMax + 2.0});
            } else {
                geometry.addPoint({b.xMin, b.yMin});
                geometry.addPoint({b.xMax, b.yMax});
            }
        }
    }

    if (request->minContourArea != 0.0 && !request->fixedSteps) {
        DynArray<uint8_t> drop(0, 20);
        profile_ports_detail::markSmallContours(geometry, request->minContourArea, drop);
        geometry.removeContours(drop);
    }
    for (int i = 0; i < geometry.numContours(); ++i)
        geometry.computeContourLength(i);
    // A curve that could not be flattened leaves a partial outline: not a result to hand out.
    return flattenedResult == 0;
}

void* Profile::FlattenedProfilePort::outputPointer() {
    if (givenAway_) compute(settings());
    return &geometry;
}

void Profile::FlattenedProfilePort::giveAway() {
    // The store keeps its storage through clear and assignment: a fresh one takes its place.
    std::destroy_at(&geometry);
    std::construct_at(&geometry);
    givenAway_ = true;
}

bool Profile::BoundsPort::compute(Settings*) {
    bounds = ProfileBounds{};
    const auto* geometry = static_cast<const ProfileGeometry*>(flattenedInput.pull());
    if (geometry == nullptr) return false;
    for (int i = 0; i < geometry->numContours(); ++i) {
        const Box2 b = geometry->contourBounds(i);
        if (b.xMin < bounds.minX) bounds.minX = b.xMin;
        if (b.xMax > bounds.maxX) bounds.maxX = b.xMax;
        if (b.yMin < bounds.minY) bounds.minY = b.yMin;
        if (b.yMax > bounds.maxY) bounds.maxY = b.yMax;
    }
    return true;
}
