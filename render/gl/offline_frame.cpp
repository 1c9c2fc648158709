/*
 * Lays out and draws a red frame with two text banners over the current viewport, and separately
 * draws a sketched polyline. drawOfflineFrame() takes the viewport size, gets the rectangles from
 * offlineFrame() and draws them in pixel coordinates. The banner comes from a texture that
 * bindBanner() fills from offlineBannerPixels() when it has none for the current context family.
 * That texture sits in one static slot tagged with the family's generation, which bindBanner() and
 * releaseBannerTexture() both check before trusting the name.
 */
#include "render/gl/offline_frame.h"

#include "render/gl/editor_marks.h"
#include "render/gl/gl_calls.h"
#include "render/gl/gl_context_family.h"
#include "render/gl/label_font.h"
#include "scene/render_view.h"

namespace {

// Thickness of a bar in window pixels. The 16-pixel banner is centred in it, leaving 5.5 pixels
// above and below.
constexpr double kBar = 27.0;

struct BannerTexture {
    GLuint name = 0;
    int generation = -1;
};

BannerTexture& banner() {
    static BannerTexture texture;
    return texture;
}

void bindBanner() {
    BannerTexture& b = banner();
    // A texture name means something only in the generation that made it. A stale one is dropped
    // without a delete call, since the same number may belong to another texture by now.
    if (b.generation != glFamilyGeneration()) {
        b.name = 0;  // died with the family that made it
        b.generation = glFamilyGeneration();
    }
    if (b.name == 0) {
        const std::vector<uint8_t> pixels = offlineBannerPixels();
        b.name = genTexture();
        glBindTexture(GL_TEXTURE_2D, b.name);
        // Only level 0 is uploaded, and GL's default minifying filter expects mipmaps, so without
        // a plain filter here the texture would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kOfflineBannerWidth, kOfflineBannerHeight, 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    glBindTexture(GL_TEXTURE_2D, b.name);
}

void fill(const WindowRect& r) {
    glBegin(GL_QUADS);
    glVertex2d(r.x0, r.y0);
    glVertex2d(r.x1, r.y0);
    glVertex2d(r.x1, r.y1);
    glVertex2d(r.x0, r.y1);
    glEnd();
}

}  // namespace

std::vector<uint8_t> offlineBannerPixels() {
    std::vector<uint8_t> pixels(static_cast<size_t>(kOfflineBannerWidth) * kOfflineBannerHeight * 4,
                                0);
    // The zero fill gives black; setting each fourth byte from offset 3 makes it opaque, so
    // blending does not let the red bar show through.
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255;
    const std::vector<uint8_t> font = labelFontBitmap();
    const char text[] = "<<OFFLINE>>";
    constexpr int kAdvance = 11;  // ten texels of glyph and one of space
    // The last glyph needs no space after it: 11 characters take 11 * 11 - 1 = 120 texels, and the
    // pen starts at (128 - 120) / 2 = 4.
    const int textWidth = static_cast<int>(sizeof text - 1) * kAdvance - 1;
    int pen = (kOfflineBannerWidth - textWidth) / 2;
    for (const char* c = text; *c != '\0'; ++c, pen += kAdvance) {
        const int code = static_cast<unsigned char>(*c);
        for (int y = 0; y < 14; ++y) {
            for (int x = 0; x < 10; ++x) {
                // The font is a grid of 16 x 16 cells indexed by character code, each glyph
                // starting one texel in from its cell's corner. For '<' (60) that is cell row 3,
                // column 12, so the glyph starts at y 49, x 193.
                const size_t from = static_cast<size_t>((code / 16) * 16 + 1 + y) * kLabelFontSize +
                                    static_cast<size_t>((code % 16) * 16 + 1 + x);
                if (font[from] == 0) continue;
                const size_t to = (static_cast<size_t>(1 + y) * kOfflineBannerWidth +
                                   static_cast<size_t>(pen + x)) *
                                  4;
                pixels[to] = pixels[to + 1] = pixels[to + 2] = 255;
            }
        }
    }
    return pixels;
}

OfflineFrame offlineFrame(const RenderView& view, int width, int height) {
    OfflineFrame f;
    const double w = width;
    const double h = height;
    const double bottom = view.letterboxY + 1.0;
    const double top = h - view.letterboxY;
    f.bars[0] = {0.0, bottom, w, bottom + kBar};
    f.bars[1] = {0.0, top - kBar, w, top};
    // The side bars stop where the bottom and top bars begin, so no corner is blended twice and
    // shows darker red. With a height of 480 and no letterbox the bottom bar covers 1 to 28, the
    // top one 453 to 480 and the sides 28 to 453.
    f.bars[2] = {0.0, bottom + kBar, kBar, top - kBar};
    f.bars[3] = {w - kBar, bottom + kBar, w, top - kBar};
    for (int i = 0; i < 2; ++i) {
        const WindowRect& bar = f.bars[i];
        const double cx = w / 2.0;
        const double cy = (bar.y0 + bar.y1) / 2.0;
        f.banners[i] = {cx - kOfflineBannerWidth / 2.0, cy - kOfflineBannerHeight / 2.0,
                        cx + kOfflineBannerWidth / 2.0, cy + kOfflineBannerHeight / 2.0};
    }
    return f;
}

void drawOfflineFrame(const RenderView& view, bool offline) {
    if (!offline) return;
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT);
    // The matrix mode is not among the attribute groups pushed above, so it is saved and put back
    // by hand.
    GLint saved = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &saved);
    GLint v[4];
    glGetIntegerv(GL_VIEWPORT, v);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit is one pixel, counted from the viewport's own corner, so its x and y offsets play
    // no part.
    glOrtho(0.0, v[2], 0.0, v[3], -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const OfflineFrame f = offlineFrame(view, v[2], v[3]);
    glColor4f(1.0f, 0.0f, 0.0f, 0.1f);
    for (const WindowRect& bar : f.bars)
        fill(bar);
    // White leaves the banner's texels unchanged when the texture is modulated by the current
    // colour.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    bindBanner();
    for (const WindowRect& r : f.banners) {
        // Rows of the banner run from the top.
        glBegin(GL_QUADS);
        glTexCoord2d(0.0, 1.0);
        glVertex2d(r.x0, r.y0);
        glTexCoord2d(1.0, 1.0);
        glVertex2d(r.x1, r.y0);
        glTexCoord2d(1.0, 0.0);
        glVertex2d(r.x1, r.y1);
        glTexCoord2d(0.0, 0.0);
        glVertex2d(r.x0, r.y1);
        glEnd();
    }
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    // Each pop must run under the matrix mode its push used; the caller's mode goes back only
    // after both.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(static_cast<GLenum>(saved));
    glPopAttrib();
}

void drawSketchLine(const RenderView& view) {
    const int n = view.sketchPoints.count();
    if (n == 0) return;
    const double s = view.worldPerPixel;
    const double m = kPointMarkerSize;
    glColor4fv(view.drawingColor(DrawingColor::openEnd));
    const Vector2& p = view.sketchPoints[0];
    glBegin(GL_QUADS);
    // The square reaches m pixels out from the point plus one more to the right and below, 2m + 1
    // on a side. Scaling by worldPerPixel turns those pixel counts into the coordinates of the
    // points.
    glVertex3d(p.x - m * s, p.y - m * s - s, 0.0);
    glVertex3d(p.x + s + m * s, p.y - m * s - s, 0.0);
    glVertex3d(p.x + s + m * s, p.y + m * s, 0.0);
    glVertex3d(p.x - m * s, p.y + m * s, 0.0);
    glEnd();
    // The strip keeps the marker's colour. With a single point it draws nothing and only the
    // square shows.
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < n; ++i)
        glVertex3d(view.sketchPoints[i].x, view.sketchPoints[i].y, 0.0);
    glEnd();
}

void releaseBannerTexture() {
    BannerTexture& b = banner();
    // A name from an older generation is not deleted, as it could hit an unrelated texture of the
    // new family. Resetting the slot makes the next bindBanner() build the texture again.
    if (b.generation == glFamilyGeneration()) deleteTexture(b.name);
    b = BannerTexture();
}
