/*
 * Lays out ASCII labels as textured quads from an atlas of 16 x 16 character cells and draws them
 * in world or window space. glyphTexture builds the atlas and, from the same bitmap, the width
 * table that measuring and layout read. Both draw functions call it before computing quads, so
 * even the first label gets its real advances. The texture is rebuilt when the context family's
 * generation changes, while the width table is shared by the whole process.
 */
#include "render/gl/view_labels.h"

#include <algorithm>

#include "render/gl/gl_calls.h"
#include "render/gl/gl_context_family.h"
#include "render/gl/label_font.h"
#include "scene/node_transform.h"
#include "scene/render_view.h"

namespace {

// Returns a reference to the whole array, not a pointer, so std::begin in setGlyphWidths works on
// it.
int (&widths())[256] {
    static int table[256] = {};
    return table;
}

}  // namespace

int glyphWidth(unsigned char code) {
    return widths()[code];
}

void setGlyphWidths(const int (&table)[256]) {
    std::copy(std::begin(table), std::end(table), std::begin(widths()));
}

double labelTextWidth(const RenderView& view, std::string_view text, bool inWorldUnits) {
    double width = 0.0;
    int drawn = 0;
    for (char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (code > 127) continue;
        // The gap goes before each drawn character but the first: widths 7 and 9 give 7 + 2 + 9 =
        // 18. Skipped bytes add neither width nor gap.
        if (drawn++ > 0) width += 2.0;
        width += glyphWidth(code);
    }
    return inWorldUnits ? width * view.worldPerPixel : width;
}

void labelContrastColor(float out[4], const float background[3]) {
    // The weights add up to about 1, so a grey of 0.6 has luminance 0.6 and gets the dark colour.
    const float l =
        0.37333334f * background[0] + 0.32f * background[1] + 0.30666667f * background[2];
    const float v = l >= 0.5f ? 0.15f : 1.0f;
    out[0] = out[1] = out[2] = v;
    out[3] = 1.0f;
}

namespace {

// A texture name means something only within the family generation that made it, so the two are
// kept and reset together.
struct GlyphTexture {
    GLuint name = 0;
    int generation = -1;
};

GlyphTexture& fontTexture() {
    static GlyphTexture texture;
    return texture;
}

// Label texts are ASCII: codes past 127 are neither measured nor drawn.
bool drawable(unsigned char code) {
    return code <= 127;
}

// Sets the state for glyph quads and restores none of it; drawLabelScreen wraps the call in an
// attribute push. Unit 0 is selected first because glyphTexture binds on whichever unit is active.
void beginGlyphs(const float* rgba) {
    glActiveTexture(GL_TEXTURE0);
    glyphTexture();
    // The glyphs' alpha tints the label colour, whatever mode the last picture left.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_ALPHA_TEST);
    glDepthMask(GL_FALSE);
    if (rgba != nullptr)
        glColor4fv(rgba);
    else
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // In fixed-function GL an enabled 3D or rectangle target takes precedence over the 2D one and
    // would replace the glyphs.
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_3D);
    glDisable(GL_TEXTURE_RECTANGLE);
    glEnable(GL_TEXTURE_2D);
    // Replaces the nearest-mipmap filter set when the texture was built; magnification stays
    // nearest.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
}

void emitQuads(const std::vector<LabelQuad>& quads) {
    glBegin(GL_QUADS);
    for (const LabelQuad& q : quads) {
        const double s[4] = {q.s0, q.s1, q.s1, q.s0};
        const double t[4] = {q.t0, q.t0, q.t1, q.t1};
        for (int i = 0; i < 4; ++i) {
            glTexCoord2d(s[i], t[i]);
            glVertex3d(q.corner[i].x, q.corner[i].y, q.corner[i].z);
        }
    }
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

}  // namespace

void releaseGlyphTexture() {
    GlyphTexture& font = fontTexture();
    // Only a name of the present generation is deleted, since an old number may by now belong to
    // another texture. The record is reset either way, so the next glyphTexture call builds again.
    if (font.generation == glFamilyGeneration()) deleteTexture(font.name);
    font = GlyphTexture();
}

unsigned glyphTexture() {
    GlyphTexture& font = fontTexture();
    if (font.generation != glFamilyGeneration()) {
        font.name = 0;  // died with the family that made it
        font.generation = glFamilyGeneration();
    }
    if (font.name != 0) {
        glBindTexture(GL_TEXTURE_2D, font.name);
        return font.name;
    }
    const std::vector<uint8_t> bitmap = labelFontBitmap();
    int table[256] = {};
    std::vector<float> texels(bitmap.size() * 4);
    for (int y = 0; y < kLabelFontSize; ++y) {
        for (int x = 0; x < kLabelFontSize; ++x) {
            const size_t i = static_cast<size_t>(y) * kLabelFontSize + static_cast<size_t>(x);
            // Colour is plain white and coverage sits in alpha alone, so modulation leaves the
            // label colour unchanged.
            texels[i * 4] = texels[i * 4 + 1] = texels[i * 4 + 2] = 1.0f;
            texels[i * 4 + 3] = bitmap[i] / 255.0f;
            if (bitmap[i] > 64) {
                // The cell number is the character code: x = 85, y = 70 lies in column 5 of row 4,
                // so code 69, and raises its width to at least 85 % 16 = 5. The width is thus the
                // rightmost column, counted from 0, with coverage above 64.
                int& w = table[(y / 16) * 16 + x / 16];
                w = std::max(w, x % 16);
            }
        }
    }
    // Set after the scan, because a cell without ink keeps width 0 and a space would advance by
    // the gap alone.
    table[32] = 4;
    setGlyphWidths(table);
    font.name = genTexture();
    glBindTexture(GL_TEXTURE_2D, font.name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kLabelFontSize, kLabelFontSize, 0, GL_RGBA, GL_FLOAT,
                 texels.data());
    // Must follow the upload of level 0. The minifying filters used here read mipmaps, and without
    // them the texture would be incomplete.
    glGenerateMipmap(GL_TEXTURE_2D);
    return font.name;
}

std::vector<LabelQuad> label3DQuads(const RenderView& view, std::string_view text, double x,
                                    double y, double z, bool vertical, const Matrix4* orientation,
                                    double scale) {
    const double p = view.worldPerPixel;
    Matrix4 turn = Matrix4::identity();
    // Keeps only the rotation for the glyph corners, so a scale in the matrix spreads the anchors
    // without enlarging the glyphs.
    if (orientation != nullptr)
        turn =
            NodeTransform::fromMatrix(*orientation, 0.0, 0.0, 0.0, "trs", "xyz").rotationMatrix();
    std::vector<LabelQuad> quads;
    Vector3 anchor{x, y, z};
    for (char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (!drawable(code)) continue;
        const int w = glyphWidth(code);
        // Centres a stacked glyph in its 16-pixel cell: a width of 6 gives 8 - 3 = 5 pixels.
        const double offset = vertical ? (8.0 - w / 2.0) * p : 0.0;
        // The anchor advances in label space and is transformed anew for each glyph, so the text
        // runs along the matrix's own axes.
        const Vector3 at =
            orientation != nullptr ? Matrix4::transformPoint(*orientation, anchor) : anchor;
        const double local[4][2] = {
            {offset, 0.0}, {offset + 13 * p, 0.0}, {offset + 13 * p, 16 * p}, {offset, 16 * p}};
        LabelQuad q;
        for (int i = 0; i < 4; ++i) {
            const Vector3 v = Matrix4::transformPoint(
                turn, Vector3{local[i][0] * scale, local[i][1] * scale, 0.0});
            q.corner[i] = Vector3{at.x + v.x, at.y + v.y, at.z + v.z};
        }
        q.s0 = (code % 16) / 16.0;
        // Takes 13 of the cell's 16 columns, matching the quad's 13-pixel width so the glyph is
        // not stretched.
        q.s1 = q.s0 + 13.0 / 256.0;
        // Atlas rows run downward, so the top edge has the smaller t: code 65 is in row 4, giving
        // t1 = 0.25 and t0 = 0.3125.
        q.t1 = (code / 16) / 16.0;
        q.t0 = q.t1 + 1.0 / 16.0;
        quads.push_back(q);
        if (vertical)
            anchor.y -= 12.8 * p * scale;
        else
            anchor.x += (w + 2) * p * scale;
    }
    return quads;
}

std::vector<LabelQuad> labelScreenQuads(const int (&viewport)[4], std::string_view text, double x,
                                        double y, bool vertical) {
    std::vector<LabelQuad> quads;
    double penX = viewport[0] + x;
    // GL's window y runs upward and the pen marks the glyph's bottom edge. With viewport y 0,
    // height 600 and y = 10 the pen is at 574, which puts the glyph's top at 590, 10 pixels below
    // the upper edge.
    double penY = viewport[1] + viewport[3] - 16.0 - y;
    for (char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (!drawable(code)) continue;
        const int w = glyphWidth(code);
        const double left = penX + (vertical ? 8.0 - w / 2.0 : 0.0);
        LabelQuad q;
        q.corner[0] = Vector3{left, penY, 0.0};
        q.corner[1] = Vector3{left + 16.0, penY, 0.0};
        q.corner[2] = Vector3{left + 16.0, penY + 16.0, 0.0};
        q.corner[3] = Vector3{left, penY + 16.0, 0.0};
        q.s0 = (code % 16) / 16.0;
        q.s1 = q.s0 + 1.0 / 16.0;
        q.t1 = (code / 16) / 16.0;
        q.t0 = q.t1 + 1.0 / 16.0;
        quads.push_back(q);
        if (vertical)
            penY -= 12.8;
        else
            penX += w + 2;
    }
    return quads;
}

void drawLabel3D(const RenderView& view, std::string_view text, double x, double y, double z,
                 bool vertical, const Matrix4* orientation, const float* rgba, double scale) {
    beginGlyphs(rgba);
    emitQuads(label3DQuads(view, text, x, y, z, vertical, orientation, scale));
}

void drawLabelScreen(const RenderView& view, std::string_view text, double x, double y,
                     bool vertical, const float* rgba) {
    (void)view;
    glyphTexture();
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT |
                 GL_TEXTURE_BIT);
    // The matrix mode is not in the attribute groups pushed above, so it is saved by hand and set
    // back after both matrix stacks are popped.
    GLint saved = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &saved);
    GLint v[4];
    glGetIntegerv(GL_VIEWPORT, v);
    const int viewport[4] = {v[0], v[1], v[2], v[3]};
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit is one pixel and the viewport's origin is kept, matching labelScreenQuads, which
    // adds that origin to its pen.
    glOrtho(v[0], v[0] + v[2], v[1], v[1] + v[3], -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    beginGlyphs(rgba);
    emitQuads(labelScreenQuads(viewport, text, x, y, vertical));
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(static_cast<GLenum>(saved));
    glPopAttrib();
}
