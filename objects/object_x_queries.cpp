// What the 2D views, the profile editor and the grouping commands ask of an extruded object.

#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/profile_t.h"
#include "scene/scene_utils.h"

namespace object_x_queries_detail {

// The flattening distance a smoothness asks for; a smoothness that is not positive gives 10.
double toleranceFor(double smoothness) {
    return smoothness > 0.0 ? 10.0 / smoothness : 10.0;
}

// The input's source port evaluated with the request the input holds; none without a source.
ProfileGeometry* evaluateSource(PortInput& input) {
    OutputPort* source = input.sourcePort();
    if (source == nullptr) return nullptr;
    return static_cast<ProfileGeometry*>(source->evaluate(input.settings()));
}

}  // namespace object_x_queries_detail

bool ObjectX::isStandardExtrusion() const {
    const ObjectXStyle* s = style();
    return s != nullptr && s->extrusionStyle() == kExtrusionStandard;
}

Profile* ObjectX::bevelProfile() const {
    ObjectXStyle* s = style();
    if (s == nullptr) return nullptr;
    // A lathe turns the roles round: its cross-section is the style's perimeter profile, so the
    // bevel the editor shows is the face.
    return isLathe() ? faceProfile() : s->perimProfile();
}

double ObjectX::smoothnessOf(int quality) const {
    if (quality == kQualityPreview) return smoothnessPreview();
    if (quality == kQualityRender) return smoothnessRender();
    return smoothness();
}

ProfileGeometry* ObjectX::flattenedSide(PortInput& input, int quality, bool applyPointModification,
                                        bool applyMirror) {
    // Without a bevel on the style the input follows the object's own face, whose port holds
    // faces, not a flattened bevel: a bevel request there would never match the face's settings
    // and leave the mesh stale on every ask. There is no bevel to give.
    refreshStaleLinks();
    if (style_.isEmpty() || input.sourceMember() != style_) return nullptr;
    ObjectXStyle::FlattenedProfileSettings request;
    request.tolerance = object_x_queries_detail::toleranceFor(smoothnessOf(quality));
    request.cornerAngle = hardShadingAngle();
    request.applyPointModification = applyPointModification;
    request.applyMirror = applyMirror;
    request.orientUpward = true;
    input.setSettings(&request);
    return object_x_queries_detail::evaluateSource(input);
}

ProfileGeometry* ObjectX::flattenedPerimeter(int quality, bool applyPointModification,
                                             bool applyMirror) {
    return flattenedSide(geometryPort(quality).flattenedPerimeterProfileInput, quality,
                         applyPointModification, applyMirror);
}

ProfileGeometry* ObjectX::flattenedHole(int quality) {
    return flattenedSide(geometryPort(quality).flattenedHoleProfileInput, quality, false, false);
}

ProfileGeometry* ObjectX::flattenedFace(int quality) {
    return object_x_queries_detail::evaluateSource(facePort(quality).flattenedProfileInput);
}

ProfileGeometry* ObjectX::flattenedOutline(bool applyPointModification, bool applyMirror) {
    if (isLathe())
        return flattenedPerimeter(kQualityPreview2D, applyPointModification, applyMirror);
    return flattenedFace(kQualityPreview2D);
}

ProfileGeometry* ObjectX::flattenedBevel() {
    if (isLathe()) return flattenedFace(kQualityPreview);
    return flattenedPerimeter(kQualityPreview, true, false);
}

int ObjectX::groupNumber() const {
    const DAGNode* up = parent();
    return up != nullptr ? groupNumberFromName(up->name()) : 0;
}

void ObjectX::centreOriginOnBox(const Box3* box) {
    Profile* face = faceProfile();
    if (face == nullptr) return;
    NodeTransform& t = localTransform();
    const Matrix4 saved = t.matrix();
    if (dynamic_cast<ProfileT*>(face) == nullptr) {
        if (box == nullptr) return;
        t.setOrigin((box->xMin + box->xMax) * 0.5, (box->yMin + box->yMax) * 0.5,
                    (box->zMin + box->zMax) * 0.5);
    }
    // The object keeps its place: translation, rotation and scale are taken again from the
    // matrix about the new origin.
    t.setTransformOrder("trs");
    t.setMatrix(saved);
}

void ObjectX::selectFaceShapes(bool invert) {
    Profile* face = faceProfile();
    InputProfile2* outline = face != nullptr ? face->outline() : nullptr;
    if (outline == nullptr || outline->shapes.count() == 0) return;
    if (invert) {
        for (CompositeCurve2& shape : outline->shapes) {
            if (shape.selected) {
                shape.selected = 0;
            } else {
                shape.selected = 1;
                shape.selectAllPoints(nullptr, true);
            }
        }
        return;
    }
    for (const CompositeCurve2& shape : outline->shapes) {
        if (shape.selected) return;
    }
    if (!isLathe()) outline->shapes[0].selected = 1;
}
