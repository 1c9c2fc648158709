/*
 * Keeps the colours, comparison and file output that both noise shaders share. The colour setters
 * store the entered colour and derive its premultiplied copy, so the two stay in step. The writers
 * print keyword lines and combine the results of their calls.
 */
#include "materials/noise/noise_shader.h"

#include "scene/light_services.h"

using noise_shading::premultiply;

void NoiseParams::setColor1(const float rgba[4]) {
    for (int k = 0; k < 4; ++k) {
        Color1[k] = rgba[k];
    }
    premultiply(Color1, color1Pre);
}

void NoiseParams::setColor2(const float rgba[4]) {
    for (int k = 0; k < 4; ++k) {
        Color2[k] = rgba[k];
    }
    premultiply(Color2, color2Pre);
}

// The premultiplied copies are left out since they follow from the colours. The numbers are
// compared exactly, so a NaN makes even identical parameters unequal.
bool NoiseParams::sameAs(const NoiseParams& o) const {
    return colorsNearlyEqual(Color1, o.Color1) && colorsNearlyEqual(Color2, o.Color2) &&
           Size == o.Size && Stretch == o.Stretch && Gamma == o.Gamma &&
           BlackPoint == o.BlackPoint && WhitePoint == o.WhitePoint &&
           PointSmooth == o.PointSmooth && Seed == o.Seed;
}

int NoiseParams::writeColors(CommandIO* io) const {
    const auto f = [](float v) { return static_cast<double>(v); };
    int r = io->printLine("Color1 %g %g %g %g\n", f(Color1[0]), f(Color1[1]), f(Color1[2]),
                          f(Color1[3]));
    // A failed line does not stop the later ones; its bits stay in r.
    r |= io->printLine("Color2 %g %g %g %g\n", f(Color2[0]), f(Color2[1]), f(Color2[2]),
                       f(Color2[3]));
    return r;
}

int NoiseParams::writeToneCurve(CommandIO* io) const {
    int r = io->printLine("BlackPoint %g\n", BlackPoint);
    r |= io->printLine("WhitePoint %g\n", WhitePoint);
    r |= io->printLine("PointSmooth %g\n", PointSmooth);
    r |= io->printLine("Gamma %g\n", Gamma);
    return r;
}

int NoiseParams::writeSeed(CommandIO* io) const {
    return io->printLine("Seed %lu\n", static_cast<unsigned long>(Seed));
}
