/*
 * Runs the modal dialog through the registered runner and turns the accepted values into a matrix.
 * The dialog's place is kept in file-wide variables shared by all NumericTransform objects, while
 * the last accepted values belong to each object. A request first settles what the hit part
 * offers, then shows the dialog, and builds the matrix only after acceptance.
 */
#include "app/vector/numeric_transform.h"

namespace numeric_transform_detail {

constexpr int32_t kNeverShown = -10000;

TransformDialogRunner* gRunner = nullptr;
int32_t gLeft = kNeverShown;
int32_t gTop = kNeverShown;

}  // namespace numeric_transform_detail

TransformDialogRunner* transformDialogRunner() {
    return numeric_transform_detail::gRunner;
}

void setTransformDialogRunner(TransformDialogRunner* runner) {
    numeric_transform_detail::gRunner = runner;
}

vlPoint transformDialogPosition() {
    return {numeric_transform_detail::gLeft, numeric_transform_detail::gTop};
}

void resetTransformDialogPosition() {
    numeric_transform_detail::gLeft = numeric_transform_detail::kNeverShown;
    numeric_transform_detail::gTop = numeric_transform_detail::kNeverShown;
}

NumericTransformResult NumericTransform::ask(int hitKind, Vector2 pivot, double frameRotation) {
    using namespace numeric_transform_detail;
    NumericTransformResult result;
    result.offer = transformOfferForHit(hitKind);
    if (!result.offer.any() || gRunner == nullptr) return result;

    vlRect bounds(gLeft, gTop, gLeft + kDialogWidth, gTop + kDialogHeight);
    // The runner edits a copy, so a cancel leaves remembered_ as it was, while the position is
    // stored either way.
    NodeTransform shown = remembered_;
    const bool accepted = gRunner->run("Transform", bounds, shown, result.offer);
    gLeft = bounds.left();
    gTop = bounds.top();
    if (!accepted) return result;

    remembered_ = shown;
    // Only offered parts are copied; the others keep their initial values.
    NumericTransformValues& v = result.values;
    if (result.offer.move) {
        const Vector3 t = shown.translate();
        v.tx = t.x;
        v.ty = t.y;
    }
    if (result.offer.rotate) v.rotation = shown.rotate().z;
    if (result.offer.scale) {
        const Vector3 s = shown.scale();
        v.sx = s.x;
        v.sy = s.y;
    }
    result.matrix = numericTransformMatrix(pivot, v, result.offer, frameRotation);
    result.accepted = true;
    return result;
}
