/*
 * Turns a cloth reading into coloured points and spring lines and draws them in the current
 * context. drawClothParticles gets a reading from the installed reader, clothMarks turns it into
 * plain data without any GL call, and the marks are then sent to GL. Without a reader, or when it
 * declines the object, no GL state is touched.
 */
#include "render/gl/view_cloth.h"

#include <cstring>

#include "render/gl/gl_calls.h"
#include "scene/render_view.h"

namespace view_cloth_detail {

ViewCloth*& installed() {
    static ViewCloth* cloth = nullptr;
    return cloth;
}

}  // namespace view_cloth_detail

ViewCloth* viewCloth() {
    return view_cloth_detail::installed();
}

void setViewCloth(ViewCloth* cloth) {
    view_cloth_detail::installed() = cloth;
}

ClothMarks clothMarks(const RenderView& view, const ClothReading& cloth) {
    ClothMarks marks;
    const size_t n = cloth.positions.size();
    marks.points.resize(n);
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const float* free = view.drawingColor(DrawingColor::particle);
    for (size_t i = 0; i < n; ++i) {
        ClothPoint& p = marks.points[i];
        p.at = cloth.positions[i];
        // A pinned list shorter than the positions leaves the remaining particles unpinned, and
        // release overrides every pin.
        const bool held = i < cloth.pinned.size() && cloth.pinned[i] != 0 && !cloth.released;
        std::memcpy(p.rgba, held ? blue : free, sizeof p.rgba);
    }
    std::memcpy(marks.springRgba, view.drawingColor(DrawingColor::primarySelection),
                sizeof marks.springRgba);
    marks.springLines.reserve(cloth.springEnds.size());
    for (size_t s = 0; s + 1 < cloth.springEnds.size(); s += 2) {
        const int32_t a = cloth.springEnds[s];
        const int32_t b = cloth.springEnds[s + 1];
        // Both ends are checked before either is pushed, so springLines holds whole pairs, as
        // GL_LINES needs.
        if (a < 0 || b < 0 || static_cast<size_t>(a) >= n || static_cast<size_t>(b) >= n) continue;
        marks.springLines.push_back(cloth.positions[static_cast<size_t>(a)]);
        marks.springLines.push_back(cloth.positions[static_cast<size_t>(b)]);
    }
    return marks;
}

void drawClothParticles(const RenderView& view, Object& object) {
    const ViewCloth* reader = viewCloth();
    ClothReading cloth;
    if (reader == nullptr || !reader->readCloth(object, cloth)) return;
    const ClothMarks marks = clothMarks(view, cloth);
    // These groups cover the colour, point size and line width set below; changing other state
    // here would need its own bit.
    glPushAttrib(GL_CURRENT_BIT | GL_POINT_BIT | GL_LINE_BIT);
    glPointSize(5.0f);
    glBegin(GL_POINTS);
    for (const ClothPoint& p : marks.points) {
        glColor4fv(p.rgba);
        glVertex3d(p.at.x, p.at.y, p.at.z);
    }
    glEnd();
    glLineWidth(1.0f);
    glColor4fv(marks.springRgba);
    glBegin(GL_LINES);
    for (const Vector3& v : marks.springLines)
        glVertex3d(v.x, v.y, v.z);
    glEnd();
    glPopAttrib();
}
