#include "render/gl/motion_paths.h"

#include "render/gl/gl_calls.h"
#include "scene/render_view.h"

bool pathShowsDots(int type) {
    return type == 1 || type == 3 || type == 5;
}

bool pathShowsLines(int type) {
    return type == 2 || type == 3 || type == 5;
}

void drawMotionPath(const RenderView& view, const std::vector<Vector3>& positions,
                    bool highlighted) {
    const int type = view.displayPathType;
    if (positions.empty()) return;
    glPushAttrib(GL_CURRENT_BIT | GL_POINT_BIT);
    if (pathShowsDots(type)) {
        const float* c =
            view.drawingColor(highlighted ? DrawingColor::groupPathDot : DrawingColor::pathDot);
        glPointSize(2.0f);
        glColor3f(c[0], c[1], c[2]);
        glBegin(GL_POINTS);
        for (const Vector3& p : positions)
            glVertex3d(p.x, p.y, p.z);
        glEnd();
    }
    if (pathShowsLines(type)) {
        glColor4fv(
            view.drawingColor(highlighted ? DrawingColor::groupPathLine : DrawingColor::pathLine));
        glBegin(GL_LINE_STRIP);
        for (const Vector3& p : positions)
            glVertex3d(p.x, p.y, p.z);
        glEnd();
    }
    glPopAttrib();
}
