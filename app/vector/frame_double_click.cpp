#include "app/vector/frame_double_click.h"

#include "geometry/curve_point2.h"
#include "objects/profile.h"

bool transformFrameNumerically(LumiSceneViewVector& view, NumericTransform& numeric) {
    SelectionFrame& frame = view.frame();
    if (!frame.shown) return false;
    const NumericTransformResult result =
        numeric.ask(view.hit().kind, {frame.pivot.x, frame.pivot.y}, frame.angle);
    if (!result.accepted) return false;

    view.checkpointBeforeEdit();
    const Matrix4& m = result.matrix;
    const double turn = -result.values.rotation;
    const int tool = view.vectorTool(), subTool = view.vectorSubTool();
    if (vector_tools::isObjectSelectTool(tool, subTool)) {
        for (Profile* profile : view.selectedProfiles()) {
            InputProfile2* outline = profile->outline();
            if (outline == nullptr) continue;
            outline->transform(m, false, false);
            outline->rotAngle += turn;
        }
    } else {
        const bool curveLevel = vector_tools::isCurveSelectTool(tool, subTool);
        for (CurvePoint2* point : view.selectedPoints())
            point->setPosition(Matrix4::transformPoint2(m, point->position()));
        for (CompositeCurve2* shape : view.selectedShapes()) {
            if (shape->shapeType == ShapePreset::CUSTOM) {
                if (curveLevel) shape->rotAngle += turn;
                continue;
            }
            const Vector2 centre = Matrix4::transformPoint2(m, {shape->shapeX, shape->shapeY});
            shape->shapeX = centre.x;
            shape->shapeY = centre.y;
            shape->shapeWidth *= result.values.sx;
            shape->shapeHeight *= result.values.sy;
            if (curveLevel) shape->rotAngle += turn;
            shape->rebuildShape();
        }
    }
    frame.matrix = Matrix4::multiply(frame.matrix, m);
    frame.pivot = Matrix4::transformPoint(m, frame.pivot);
    view.notifySelectedProfilesChanged();
    view.rebuildChangedFragments();
    view.drawEditing(false);
    return true;
}
