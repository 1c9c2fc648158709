#pragma once

// Operations on one float RGBA colour (R, G, B, A) shared by the material channels, the stack
// items, the renderers and the image code: the nine blend modes with their file names,
// premultiplication, compositing and mixing. Straight colours hold R, G, B as they are;
// premultiplied colours hold R x A, G x A, B x A. Every operation works in place on its
// destination, keeps no state and allocates nothing, so render threads call them freely.

enum BlendMode : int {
    kBlendNormal = 1,
    kBlendScreen = 2,
    kBlendMultiply = 3,
    kBlendOverlay = 4,
    kBlendSoftLight = 5,
    kBlendAdd = 6,
    kBlendMagicGlue1 = 7,  // Screen, then Multiply
    kBlendMagicGlue2 = 8,  // Screen, Overlay, then Multiply
    kBlendMagicGlue3 = 9,  // Multiply, then Screen
};

// The name written to files; "Normal" for a mode outside 1-9.
const char* blendModeName(int mode);
// The mode of a name (exact, case-sensitive; "Soft Light" also gives 5); 1 for any other name.
int blendModeFromName(const char* name);

// Blends the source into the destination by the mode; `straight`: both colours are straight,
// otherwise both are premultiplied. Mode 1 and every unlisted value composite over.
void blendPixel(const float source[4], int mode, float destination[4], bool straight);
// The Normal blend: nothing when the source alpha is 0 or less. `divide` divides the result by
// its alpha (straight operands with 0 < alpha < 1).
void compositeOver(const float source[4], float destination[4], bool straight, bool divide);

// R, G, B times A when A < 1.
void premultiplyRGBA(float colour[4]);
// R, G, B divided by A when 0 < A < 1.
void unpremultiplyRGBA(float colour[4]);
// out = a x (1 - t) + b x t, all four components (out may be a or b).
void lerpRGBA(const float a[4], float out[4], const float b[4], double t);
// Premultiplied: front gains behind x (1 - front.A) in every component when front.A < 1.
void accumulateBehind(float front[4], const float behind[4]);
// Both straight: front composited over behind, divided by the result alpha.
void compositeUnderStraight(float front[4], const float behind[4]);
// Whether some premultiplied R, G or B differs by the tolerance or more.
bool colorsDiffer(const float a[4], const float b[4], float tolerance);
