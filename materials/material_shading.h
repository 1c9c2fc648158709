#pragma once

struct Ray;

// Hue, saturation and value of a colour's R, G, B (each 0 to 1; hue in [0, 1)); hue and
// saturation are 0 for a grey.
struct HsvColour {
    double hue = 0.0;
    double saturation = 0.0;
    double value = 0.0;
};
HsvColour rgbToHsv(const float rgba[4]);

// The darker tone of a colour in the Cartoon style: R, G, B scaled by a factor that depends on
// the colour's value and saturation; alpha kept.
void cartoonShadowColor(const float colour[4], float out[4]);
// The three-tone ramp of a Cartoon material that the OpenGL drawing uses as a lookup texture: n
// RGB triples, dark up to 0.4 of the ramp, the colour up to 0.75, the light tone above.
void cartoonRamp(const float colour[4], int n, float* rgbOut);
// All four components times the factor; out may be the colour itself.
void scaleRGBA(const float colour[4], double factor, float out[4]);

// Shades the hit of a cast ray: the material stack of the hit element, item 0, sampled at a
// record filled from the hit. An object without a stack (or an empty one) leaves the result
// untouched; callers clear it first. Appends a faded hit object (or a fragment's parent) to the
// ray's exclusion list.
void shadeSurfacePoint(Ray& ray, float result[4]);
