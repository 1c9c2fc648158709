#pragma once

#include <memory>

class Gradient;
class vlPicture;

// Paints a gradient into a new picture the way the gradient shader lays it out: a horizontal
// ramp (type 0), a sweep about the centre (1), a mirrored sweep (2), circles (3), squares (4) or
// triangles (5), turned by angle degrees and stretched by scale. Every pixel is the mean of
// samples x samples evaluations; partly transparent pixels are laid over a grey checkerboard when
// asked; frame blackens the outermost ring; opaque writes 255 into every alpha byte;
// transparentOutside evaluates with nothing beyond the ends instead of clamping.
std::unique_ptr<vlPicture> renderGradientPreview(const Gradient& gradient, int width, int height,
                                                 int type, double angle, double scale,
                                                 bool checkerboard, bool frame, bool opaque,
                                                 bool transparentOutside, int samples);
