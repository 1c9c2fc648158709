/*
 * Draws the flat overlays of a view with fixed-function OpenGL: floor grid, strokes, view border,
 * frame guides, letterbox bars and tool rectangles. The guide and floor builders only compute
 * OverlayLine lists and make no GL calls; the matching draw functions hand those lists to
 * drawLines. Border, guides, bars and tool rectangles are drawn inside a WindowSpace object, which
 * switches to pixel coordinates and puts the state back at the end of its scope. Floor and strokes
 * use the matrices the caller has loaded, so those must be in place first. The guides take their
 * frame from imageArea, while the bars read the letterbox offsets straight from the view.
 */
#include "render/gl/frame_overlays.h"

#include <cstring>

#include "render/gl/gl_calls.h"
#include "scene/render_view.h"

namespace {

// The weights add up to 1, so a grey background yields its own grey level: 0.1 counts as dark
// against the 0.13 threshold used below, 0.2 does not.
float luminance(const float c[4]) {
    return 0.37333334f * c[0] + 0.32f * c[1] + 0.30666667f * c[2];
}

void setColor(float out[4], float r, float g, float b, float a) {
    out[0] = r;
    out[1] = g;
    out[2] = b;
    out[3] = a;
}

// Sets only x and y of both ends; z and width keep the defaults of OverlayLine.
OverlayLine line(double x0, double y0, double x1, double y1, float grey, float alpha) {
    OverlayLine l;
    l.a[0] = static_cast<float>(x0);
    l.a[1] = static_cast<float>(y0);
    l.b[0] = static_cast<float>(x1);
    l.b[1] = static_cast<float>(y1);
    setColor(l.rgba, grey, grey, grey, alpha);
    return l;
}

// Four separate segments rather than a loop, because drawLines treats every OverlayLine on its
// own.
void rectangle(std::vector<OverlayLine>& out, double x0, double y0, double x1, double y1,
               float grey, float alpha) {
    out.push_back(line(x0, y0, x1, y0, grey, alpha));
    out.push_back(line(x1, y0, x1, y1, grey, alpha));
    out.push_back(line(x1, y1, x0, y1, grey, alpha));
    out.push_back(line(x0, y1, x0, y0, grey, alpha));
}

// Window space over the current viewport; undone by the destructor.
class WindowSpace {
  public:
    WindowSpace() {
        // These groups cover what the constructor and the drawing code in its scope change:
        // enables, colour, line width, blend function and depth mask. A new kind of state change
        // needs its bit added here, or it leaks to the caller.
        glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_COLOR_BUFFER_BIT |
                     GL_DEPTH_BUFFER_BIT);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        // One unit becomes one pixel and y grows upwards. Coordinates are those of the window, so
        // the left edge is viewport[0] and not necessarily 0; that is why left_ is kept.
        glOrtho(viewport[0], viewport[0] + viewport[2], viewport[1], viewport[1] + viewport[3],
                -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        left_ = viewport[0];
        width_ = viewport[2];
        height_ = viewport[3];
    }
    // Pops must match the constructor's pushes on each matrix stack. The matrix mode is not among
    // the saved attribute groups, so it is GL_MODELVIEW afterwards, whatever it was before.
    ~WindowSpace() {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glPopAttrib();
    }
    WindowSpace(const WindowSpace&) = delete;
    WindowSpace& operator=(const WindowSpace&) = delete;
    int left_ = 0;
    int width_ = 0;
    int height_ = 0;
};

// Works in whatever space is current. GL does not accept a width change between glBegin and glEnd,
// hence one pair per line. The width ends at 1, not at its previous value, so callers rely on
// their own attribute push to restore it.
void drawLines(const std::vector<OverlayLine>& lines) {
    for (const OverlayLine& l : lines) {
        glLineWidth(l.width);
        glColor4fv(l.rgba);
        glBegin(GL_LINES);
        glVertex3fv(l.a);
        glVertex3fv(l.b);
        glEnd();
    }
    glLineWidth(1.0f);
}

// glRectd is a complete primitive in the current colour at z = 0, so it must not be called between
// glBegin and glEnd.
void fillRect(double x0, double y0, double x1, double y1) {
    glRectd(x0, y0, x1, y1);
}

}  // namespace

// Fits the output's shape into the view. An output without height takes the view's own aspect,
// which makes the area the whole view; a view without height avoids the division by using aspect
// 1.
ImageArea imageArea(const RenderView& view) {
    ImageArea area;
    const double viewAspect = view.viewHeight > 0.0 ? view.viewWidth / view.viewHeight : 1.0;
    const double outputAspect = view.outputHeight > 0.0
                                    ? view.pixelAspect * view.outputWidth / view.outputHeight
                                    : viewAspect;
    // A view narrower than the output keeps its full width and loses height. An 800 x 800 view
    // with a 1920 x 1080 output and square pixels gives 800 x 450. The offset is not derived here
    // but read from the view, so the stored letterbox values must agree with these aspects.
    if (viewAspect < outputAspect) {
        area.width = view.viewWidth;
        area.height = view.viewWidth / outputAspect;
        area.y = view.letterboxY;
    } else {
        area.width = outputAspect * view.viewHeight;
        area.height = view.viewHeight;
        area.x = view.letterboxX;
    }
    return area;
}

void frameEdgeColor(const float background[4], float out[4]) {
    if (luminance(background) < 0.13f)
        setColor(out, 0.39f, 0.39f, 0.39f, 1.0f);
    else
        setColor(out, 0.0f, 0.0f, 0.0f, 1.0f);
}

void letterboxBarColor(const float background[4], float out[4]) {
    if (luminance(background) < 0.13f)
        setColor(out, 0.78f, 0.78f, 0.78f, 0.3f);
    else
        setColor(out, 0.0f, 0.0f, 0.0f, 0.3f);
}

// Returns an empty list when no guide is switched on, which drawFrameGuides uses to skip its GL
// work. List order is drawing order.
std::vector<OverlayLine> frameGuideLines(const RenderView& view) {
    std::vector<OverlayLine> out;
    const ImageArea a = imageArea(view);
    const double x0 = a.x;
    const double y0 = a.y;
    const double w = a.width;
    const double h = a.height;
    // Set by the guides that call for a centre cross, so that several of them together still add
    // it once. The 12 field grid leaves it alone, as its k = 6 lines already meet in the centre.
    bool cross = false;
    if (view.renderActionSafe != 0) {
        rectangle(out, x0 + 0.05 * w, y0 + 0.05 * h, x0 + 0.95 * w, y0 + 0.95 * h, 0.5f, 0.3f);
        cross = true;
    }
    if (view.renderTitleSafe != 0) {
        rectangle(out, x0 + 0.1 * w, y0 + 0.1 * h, x0 + 0.9 * w, y0 + 0.9 * h, 0.5f, 0.3f);
        cross = true;
    }
    if (view.renderLowerThird != 0) {
        out.push_back(line(x0, y0 + h / 3.0, x0 + w, y0 + h / 3.0, 0.5f, 0.3f));
        cross = true;
    }
    if (view.renderUpperThird != 0) {
        out.push_back(line(x0, y0 + 2.0 * h / 3.0, x0 + w, y0 + 2.0 * h / 3.0, 0.5f, 0.3f));
        cross = true;
    }
    if (view.render12FieldGrid != 0) {
        for (int k = 1; k <= 11; ++k) {
            float grey = 0.7f;
            float alpha = 0.1f;
            // Quarter lines (3 and 9) and the centre line (6) get a darker grey and a higher alpha
            // than the other divisions.
            if (k == 3 || k == 9) {
                grey = 0.6f;
                alpha = 0.3f;
            } else if (k == 6) {
                grey = 0.5f;
                alpha = 0.3f;
            }
            const double fx = x0 + w * k / 12.0;
            const double fy = y0 + h * k / 12.0;
            out.push_back(line(fx, y0, fx, y0 + h, grey, alpha));
            out.push_back(line(x0, fy, x0 + w, fy, grey, alpha));
        }
    }
    if (view.render4x3Inside16x9 != 0) {
        // Cutting an eighth off both sides leaves three quarters of the width, and 16:9 times 3/4
        // is 4:3. For a 1600 x 900 area at the origin the lines stand at 200 and 1400, and the 10%
        // inset of 120 puts the inner rectangle at 320 to 1280.
        const double left = x0 + w / 8.0;
        const double right = x0 + w - w / 8.0;
        out.push_back(line(left, y0, left, y0 + h, 0.5f, 0.3f));
        out.push_back(line(right, y0, right, y0 + h, 0.5f, 0.3f));
        const double inset = 0.1 * (right - left);
        rectangle(out, left + inset, y0 + 0.1 * h, right - inset, y0 + 0.9 * h, 0.5f, 0.3f);
        cross = true;
    }
    if (cross) {
        const double cx = x0 + w / 2.0;
        const double cy = y0 + h / 2.0;
        out.push_back(line(cx - w / 12.0, cy, cx + w / 12.0, cy, 0.7f, 0.1f));
        out.push_back(line(cx, cy - h / 12.0, cx, cy + h / 12.0, 0.7f, 0.1f));
    }
    return out;
}

std::vector<OverlayLine> floorGridLines(const RenderView& view) {
    std::vector<OverlayLine> out;
    const auto h = static_cast<float>(view.floorHalfSize);
    const auto s = static_cast<float>(view.floorSpacing);
    const auto y = static_cast<float>(view.floorHeight);
    const float* grid = view.drawingColor(DrawingColor::floorGrid);
    const auto add = [&](float ax, float az, float bx, float bz, const float* rgba, float width) {
        OverlayLine l;
        l.a[0] = ax;
        l.a[1] = y;
        l.a[2] = az;
        l.b[0] = bx;
        l.b[1] = y;
        l.b[2] = bz;
        std::memcpy(l.rgba, rgba, sizeof l.rgba);
        l.width = width;
        out.push_back(l);
    };
    // A zero spacing would keep t from advancing and the loop from ending. Lines start one step
    // from the centre, leaving the middle to the axes. With half size 10 and spacing 3 they lie at
    // 3, 6 and 9 on both sides but still reach out to 10.
    if (s > 0.0f) {
        for (float t = s; t <= h; t += s) {
            add(h, t, -h, t, grid, 1.0f);
            add(h, -t, -h, -t, grid, 1.0f);
            add(t, h, t, -h, grid, 1.0f);
            add(-t, h, -t, -h, grid, 1.0f);
        }
    }
    const float* axis = view.drawingColor(DrawingColor::floorAxis);
    // Added after the grid and outside the spacing test, so the two axes exist even when there are
    // no grid lines.
    add(h, 0.0f, -h, 0.0f, axis, 2.0f);
    add(0.0f, h, 0.0f, -h, axis, 2.0f);
    return out;
}

void drawFloor(const RenderView& view) {
    if (view.showHelpers == 0 || view.showFloor == 0) return;
    // Depth testing and the depth mask are neither changed nor saved, so the floor follows the
    // caller's depth settings.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    drawLines(floorGridLines(view));
    glPopAttrib();
}

void drawViewBorder(const RenderView& view) {
    WindowSpace space;
    glDisable(GL_BLEND);
    const int rings = view.wideBorder != 0 ? view.borderWidth : 1;
    // The right edge in window coordinates, not a width; it already includes the viewport's left
    // offset.
    const double w = space.left_ + space.width_;
    const double h = space.height_;
    for (int i = 0; i < rings; ++i) {
        if (i == 0 && view.isActiveView != 0)
            glColor4f(1.0f, 0.91f, 0.0f, 1.0f);
        else
            glColor4f(0.237f, 0.237f, 0.237f, 1.0f);
        // The half pixel puts lines on pixel centres. In a viewport 200 wide starting at 0, ring 0
        // runs from 0.5 to 199.5 and ring 1 from 1.5 to 198.5.
        const double l = space.left_ + i + 0.5;
        const double b = i + 0.5;
        const double r = w - 0.5 - i;
        const double t = h - 0.5 - i;
        glBegin(GL_LINE_LOOP);
        glVertex2d(l, b);
        glVertex2d(r, b);
        glVertex2d(r, t);
        glVertex2d(l, t);
        glEnd();
    }
    if (view.wideBorder != 0) {
        // Two pixels larger than the border and drawn after the rings, so the squares cover the
        // ring corners, including those of the active view's yellow ring.
        const double size = view.borderWidth + 2;
        glColor4f(0.5f, 0.5f, 0.5f, 1.0f);
        fillRect(space.left_, 0, space.left_ + size, size);
        fillRect(w - size, 0, w, size);
        fillRect(space.left_, h - size, space.left_ + size, h);
        fillRect(w - size, h - size, w, h);
    }
}

void drawFrameGuides(const RenderView& view) {
    const std::vector<OverlayLine> lines = frameGuideLines(view);
    if (lines.empty()) return;
    WindowSpace space;
    glDisable(GL_BLEND);
    drawLines(lines);
}

void drawToolRectangles(const RenderView& view) {
    // A negative position means there is no brush to show.
    const bool brush = view.brushX >= 0 && view.brushY >= 0;
    // A band needs a non-negative first corner and some extent in at least one direction, so a
    // press without a drag draws nothing.
    const bool band =
        view.bandRect[0] >= 0 && view.bandRect[1] >= 0 &&
        (view.bandRect[0] != view.bandRect[2] || view.bandRect[1] != view.bandRect[3]);
    if (!brush && !band) return;
    WindowSpace space;
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    const double vh = view.viewHeight;
    const auto outline = [](double x0, double y0, double x1, double y1) {
        glBegin(GL_LINE_STRIP);
        glVertex2d(x0, y0);
        glVertex2d(x1, y0);
        glVertex2d(x1, y1);
        glVertex2d(x0, y1);
        glVertex2d(x0, y0);
        glEnd();
    };
    if (brush) {
        glColor4f(0.75f, 0.75f, 0.75f, 0.25f);
        // Halves are whole pixels, so a brush 5 wide is outlined 4 wide. Subtracting from vh turns
        // y measured from the top into GL's upward y: in a view 400 high, a brush 10 high at y =
        // 50 spans 355 down to 345.
        const int hw = view.brushWidth / 2;
        const int hh = view.brushHeight / 2;
        outline(view.brushX - hw, vh - (view.brushY - hh), view.brushX + hw,
                vh - (view.brushY + hh));
    }
    if (band) {
        glColor4f(0.9f, 0.2f, 0.2f, 0.8f);
        outline(space.left_ + view.bandRect[0], vh - view.bandRect[1],
                space.left_ + view.bandRect[2], vh - view.bandRect[3]);
    }
}

void drawStroke(const RenderView& view) {
    if (view.showStroke == 0 || view.strokePoints.count() == 0) return;
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    // Without the depth test the stroke stays visible over geometry in front of it, and with the
    // mask off it leaves no depth values for later drawing.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glLineWidth(2.0f);
    glColor4fv(view.drawingColor(DrawingColor::stroke));
    // Per-point colours apply only when there is exactly one for each point, which also keeps the
    // index k within strokeColors. With 4 points and 3 colours the whole stroke takes the drawing
    // colour set above.
    const bool ownColors = view.strokeColors.count() == view.strokePoints.count();
    glBegin(GL_LINES);
    // Whole pairs only: an odd last point has no partner.
    for (int i = 0; i + 1 < view.strokePoints.count(); i += 2) {
        for (int k = i; k <= i + 1; ++k) {
            if (ownColors) glColor4fv(view.strokeColors[k].rgba);
            const Vector3& p = view.strokePoints[k];
            glVertex3d(p.x, p.y, p.z);
        }
    }
    glEnd();
    glPopAttrib();
}

void drawLetterboxMask(const RenderView& view) {
    if (view.letterboxX == 0 && view.letterboxY == 0) return;
    WindowSpace space;
    float edge[4];
    float bar[4];
    frameEdgeColor(view.backgroundColor, edge);
    letterboxBarColor(view.backgroundColor, bar);
    if (view.opaqueLetterbox != 0) setColor(bar, 0.0f, 0.0f, 0.0f, 1.0f);
    const double w = view.viewWidth;
    const double h = view.viewHeight;
    // Needed by the bars further down; the edge lines are drawn first with blending off.
    // WindowSpace restores the blend function as part of the colour buffer group.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    glColor4fv(edge);
    glBegin(GL_LINES);
    // The edge lines run along the inside of the bars, a pixel past the view's sides.
    if (view.letterboxY != 0) {
        const double lo = view.letterboxY + 0.5;
        const double hi = h - view.letterboxY - 0.5;
        glVertex2d(-1.0, lo);
        glVertex2d(w + 1.0, lo);
        glVertex2d(-1.0, hi);
        glVertex2d(w + 1.0, hi);
    } else {
        const double lo = view.letterboxX + 0.5;
        const double hi = w - view.letterboxX - 0.5;
        glVertex2d(lo, -1.0);
        glVertex2d(lo, h + 1.0);
        glVertex2d(hi, -1.0);
        glVertex2d(hi, h + 1.0);
    }
    glEnd();
    // Lets the bar's alpha of 0.3 show the picture through; the opaque variant has alpha 1 and
    // replaces it completely.
    glEnable(GL_BLEND);
    glColor4fv(bar);
    if (view.letterboxY != 0) {
        fillRect(0, 0, w, view.letterboxY);
        fillRect(0, h - view.letterboxY, w, h);
    } else {
        fillRect(0, 0, view.letterboxX, h);
        fillRect(w - view.letterboxX, 0, w, h);
    }
}
