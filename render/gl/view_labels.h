#pragma once

#include <string_view>
#include <vector>

#include "core/matrix4.h"
#include "core/vector3.h"

struct RenderView;

// The label font's advance widths in pixels, one per character code 0-255 (zero until the
// glyph texture is built; the space is 4 pixels wide then).
int glyphWidth(unsigned char code);
void setGlyphWidths(const int (&widths)[256]);

// Width of a label: the characters' widths plus 2 pixels between neighbours, times the view's
// worldPerPixel in world units. Labels are ASCII: bytes past code 127 (UTF-8 sequences of a
// name) are skipped, not looked up.
double labelTextWidth(const RenderView& view, std::string_view text, bool inWorldUnits);

// A label colour that reads on the background: dark grey on light (weighted luminance 0.5 or
// more), white on dark.
void labelContrastColor(float out[4], const float background[3]);

// Binds the label font texture on the active unit, building it (and the width table) on first
// use in each context family; returns its name.
unsigned glyphTexture();
// Deletes the label font texture; the master context must be current.
void releaseGlyphTexture();

// One textured glyph quad of a label: corners bottom left, bottom right, top right, top left.
struct LabelQuad {
    Vector3 corner[4];
    double s0 = 0.0, t0 = 0.0, s1 = 0.0, t1 = 0.0;  // t0 the bottom edge, t1 the top
};
// The quads of a label placed in world space: 13 x 16 pixels per glyph (worldPerPixel), the
// advance (width + 2) pixels across or 12.8 pixels down, both times `scale`. With an orientation,
// anchors follow the whole matrix and glyphs only its rotation.
std::vector<LabelQuad> label3DQuads(const RenderView& view, std::string_view text, double x,
                                    double y, double z, bool vertical, const Matrix4* orientation,
                                    double scale);
// The quads of a label in window pixels of a viewport (x0, y0, width, height), x from the left
// and y from the top.
std::vector<LabelQuad> labelScreenQuads(const int (&viewport)[4], std::string_view text, double x,
                                        double y, bool vertical);

// Draw into the current context; colour absent means opaque white. drawLabel3D leaves blending
// and depth state for the caller; drawLabelScreen restores what it changes.
void drawLabel3D(const RenderView& view, std::string_view text, double x, double y, double z,
                 bool vertical, const Matrix4* orientation, const float* rgba, double scale);
void drawLabelScreen(const RenderView& view, std::string_view text, double x, double y,
                     bool vertical, const float* rgba);
