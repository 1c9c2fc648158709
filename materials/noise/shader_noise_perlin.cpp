/*
 * Computes a colour from two texture coordinates by way of octave-summed gradient noise, and
 * reads, writes and presets the parameters that steer it. Keyword readers fill params_, and
 * rebuild derives noise_ and the gamma curve from it, so a changed parameter shows up in sampling
 * only after a rebuild. evaluate stretches the point, sums the octaves, bends the sum through the
 * tone curve and then either mixes the two colours or lets marble place stripes. The words and
 * keywords written by writeCommands have to stay in step with those the readers accept.
 */
#include "materials/noise/shader_noise_perlin.h"

#include <cmath>
#include <cstring>

#include "core/command_io.h"
#include "core/math_constants.h"
#include "materials/noise/noise_shading.h"

using namespace noise_shading;

namespace {

// A code other than 2 or 3 is written as Cloud, so a Type of 7 comes back from a file as 1.
const char* typeWord(int32_t type) {
    switch (type) {
        case 2:
            return "Marble";
        case 3:
            return "Lava";
        default:
            return "Cloud";
    }
}

// The comparison is exact, including case: "marble" matches neither word and falls through to 1,
// as does a word that is not known at all.
int32_t typeFromWord(const char* word) {
    if (std::strcmp(word, "Marble") == 0) {
        return 2;
    }
    if (std::strcmp(word, "Lava") == 0) {
        return 3;
    }
    return 1;
}

// The readers of the cloudy noise's own keywords; a failed read leaves the value alone.
int readType(CommandIO* io, int32_t* value) {
    char word[255];
    if (io->readToken(word, static_cast<int>(sizeof word)) != 0) {
        return -1;
    }
    *value = typeFromWord(word);
    return 0;
}

// The value is stored as a double with its fraction, which is only cut off in rebuild. Nothing is
// written to *value until the read has succeeded.
int readComplexity(CommandIO* io, double* value) {
    double v = 0.0;
    if (io->readDouble(&v) != 0) {
        return -1;
    }
    // Octaves beyond the slider would only stall sampling; below one octave the noise is flat,
    // which is harmless and kept.
    *value = clampToRange(v, 0.0, kMaxComplexity);
    // The warning fires only when clamping changed the number, and it is given the number as read,
    // not the one stored.
    if (*value != v) io->warnBroughtIntoRange(v);
    return 0;
}

// Persistence also sets the frequency step, since lacunarity is its reciprocal: 0.5 doubles the
// point from octave to octave and 0.25 quadruples it.
int readPersistence(CommandIO* io, double* value) {
    double v = 0.0;
    if (io->readDouble(&v) != 0) {
        return -1;
    }
    // 0 makes the octave step infinite, large values overflow the octave weights.
    *value = clampToRange(v, kMinPersistence, kMaxPersistence);
    if (*value != v) io->warnBroughtIntoRange(v);
    return 0;
}

}  // namespace

// The numbers of this type are compared exactly, without a tolerance, and Narrow and NumStripes
// count even when Type is not marble.
bool PerlinParams::sameAs(const PerlinParams& o) const {
    return NoiseParams::sameAs(o) && Type == o.Type && Complexity == o.Complexity &&
           Persistence == o.Persistence && Narrow == o.Narrow && NumStripes == o.NumStripes;
}

// Defaults come first so that parameters and generator are valid before keywords are attached.
// Each field or number instantiation binds one member of PerlinParams at compile time, so a new
// parameter needs a line here, one in writeCommands and one in sameAs.
ShaderNoisePerlin::ShaderNoisePerlin() {
    setDefaults();
    registerNoiseCommands();
    registerCommand("Type", field<&PerlinParams::Type, readType>);
    registerCommand("Complexity", field<&PerlinParams::Complexity, readComplexity>);
    registerCommand("Persistence", field<&PerlinParams::Persistence, readPersistence>);
    registerCommand("Narrow", number<&PerlinParams::Narrow>);
    registerCommand("NumStripes", number<&PerlinParams::NumStripes>);
    // The result is dropped; the call makes the static preset list exist from the first
    // constructed shader on. It builds parameter records, not shaders, so it cannot recurse into
    // this constructor.
    presets();
}

// One table serves all instances of the class. As a function-local static it is created on first
// use, which is already during the first constructor.
NameTable& ShaderNoisePerlin::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

// The generator is built from literals here, not through rebuild. Mode 1, 5 octaves and
// persistence 0.5 repeat the initialisers of PerlinParams; if one side changes alone, a fresh
// shader samples with values its parameters do not show until the next rebuild.
void ShaderNoisePerlin::setDefaults() {
    kind_ = kNoisePerlin;
    resetParams();
    noise_ = PerlinNoise(1, 5, 5.0f, 1.0f, 0.5f, 50);
}

// Size goes in as the frequency, so a larger Size gives finer noise. The cast cuts Complexity
// toward zero: 4.9 yields 4 octaves and 0.9 yields none, for which fbm2 returns 0.
void ShaderNoisePerlin::rebuild() {
    // Clamped again here so that no path can hand the generator an octave count that overflows.
    const double complexity = clampToRange(params_.Complexity, -1.0, kMaxComplexity);
    noise_ =
        PerlinNoise(params_.Type, static_cast<int>(complexity), static_cast<float>(params_.Size),
                    1.0f, static_cast<float>(params_.Persistence), static_cast<int>(params_.Seed));
    rebuildGammaCurve();
}

// The base part goes first and ends the write if it fails. After that the results are or-ed
// together, so later lines are still attempted after an error and one failure is enough for -1. %g
// keeps six significant digits.
int ShaderNoisePerlin::writeCommands(CommandIO* io) {
    if (Shader::writeCommands(io) != 0) {
        return -1;
    }
    const PerlinParams& p = params_;
    int r = io->printLine("Type \"%s\"\n", typeWord(p.Type));
    r |= p.writeColors(io);
    r |= io->printLine("Size %g\n", p.Size);
    r |= io->printLine("Complexity %g\n", p.Complexity);
    r |= io->printLine("Persistence %g\n", p.Persistence);
    r |= io->printLine("Stretch %g\n", p.Stretch);
    r |= io->printLine("Narrow %g\n", p.Narrow);
    r |= io->printLine("NumStripes %g\n", p.NumStripes);
    r |= p.writeToneCurve(io);
    r |= p.writeSeed(io);
    return r != 0 ? -1 : 0;
}

// The sine bends the stripes by up to Narrow / 4, and t shifts its phase. With Narrow 1,
// NumStripes 5 and x0 = 0.25, t = 0.5 gives m = 0.25 + 1.25 = 1.5, which is plain Color1, while t
// = 0.25 gives m = -0.25 + 1.25 = 1, the centre of a Color2 stripe.
void ShaderNoisePerlin::marble(double x0, double t, float out[4]) const {
    const PerlinParams& p = params_;
    const double narrow = p.Narrow;
    // Whole stripes per unit; kept in double so that no count from a file overflows an int.
    const double stripes = std::trunc(p.NumStripes);
    const double m = narrow / 4.0 * std::sin(2.0 * kPi * (x0 + 2.0 * t - 1.0)) + stripes * x0;
    // trunc rounds toward zero, so for negative m the remainder f is negative or zero and, with a
    // positive h, the first branch below is taken.
    const double i = std::trunc(m);
    const double f = m - i;
    const double h = narrow / 2.0;
    // Every integer level of m carries a stripe of Color2 fading to Color1 over h on each side.
    double q;
    if (f < h) {
        q = f / h;
    } else if ((i + 1.0) - m < h) {
        // This is the rising side of the next stripe, with q between -1 and 0. For h = 0.5, m =
        // 1.8 gives q = -0.4 and m = 2.2 gives 0.4 in the branch above; the cosine makes both
        // weights about 0.81.
        q = (m - (i + 1.0)) / h;
    } else {
        for (int k = 0; k < 4; ++k) {
            out[k] = p.color1Pre[k];
        }
        return;
    }
    // With Narrow 0 a negative f is divided by zero and q becomes minus infinity, whose cosine is
    // not a number. Such points, and those with a tiny h, get Color1 instead.
    if (q > -100.0) {
        mix(p.color1Pre, p.color2Pre, std::fabs(std::cos(q * kPi / 2.0)), out);
    } else {
        for (int k = 0; k < 4; ++k) {
            out[k] = p.color1Pre[k];
        }
    }
}

float* ShaderNoisePerlin::evaluate(float* out, bool grey, double x0, double y0, double, double,
                                   double, bool, int32_t, int32_t) const {
    const PerlinParams& p = params_;
    float point[2];
    // point is a local copy because fbm2 scales it in place. marble later receives the unstretched
    // x0, so Stretch bends its stripes only through the noise.
    stretch(p.Stretch, x0, y0, point[0], point[1]);
    const float n = noise_.fbm2(point);
    // Maps a sum of -1..1 to 0..1. A sum of 0, as with no octaves, lands on 0.5 before the tone
    // curve.
    double t = (n + 1.0f) * 0.5f;
    t = toneCurve(t);
    float colour[4];
    if (p.Type == 2) {
        marble(x0, t, colour);
    } else {
        mix(p.color1Pre, p.color2Pre, t, colour);
    }
    return finish(colour, grey, out);
}

// The list is built once, on the first call, and lives until the program ends, so references to
// its records stay valid.
const std::vector<PerlinParams>& ShaderNoisePerlin::presets() {
    struct Row {
        const char* name;
        int32_t type;
        double size, complexity, stretch, gamma, black, white, narrow, stripes;
        uint32_t seed;
    };
    static const std::vector<PerlinParams> list = [] {
        constexpr int32_t cloud = 1;
        constexpr int32_t marble = 2;
        constexpr int32_t lava = 3;
        // Columns follow the member order of Row: "Torn" has size 4.1, narrow 0.64, 10 stripes and
        // seed 50. Some rows, such as "Scratches" with 0.77 and 0.63, hold a black point above the
        // white point, so a check that orders the two would change them.
        static const Row rows[] = {
            {"Anxiety", cloud, 19, 5, 6.7, 0, 0.49, 0.51, 1, 5, 52},
            {"Camo", cloud, 6.8, 1, 1, 0, 0.52, 0.53, 1, 5, 57},
            {"Cloud Cover", cloud, 5, 5, 1, 0, 0, 1, 1, 5, 50},
            {"Clouds", cloud, 5, 5, 1, 0, 0.49, 0.76, 1, 5, 50},
            {"Clouds-Sparse", cloud, 5, 5, 1, 0, 0.58, 0.76, 1, 5, 72},
            {"Dense Brushing", cloud, 16.8, 6, 21.1, 0.23, 0, 1, 1, 5, 50},
            {"Drips", lava, 25.7, 1, 13.3, 0, 0.67, 0.71, 1, 5, 47},
            {"Erosion", cloud, 5, 5, 1, 0, 0.49, 0.51, 1, 5, 50},
            {"Flames", marble, 14.5, 1, 0, 0.7, 0, 1, 0, 3, 49},
            {"Fluffy", lava, 5, 5, 1, 0, 0, 1, 1, 5, 50},
            {"Grainy", cloud, 92.5, 1, 1, 0, 0.37, 0.71, 1, 5, 48},
            {"Marble Veins", lava, 6.3, 2, -4.4, 0.56, 0.33, 0.63, 1, 5, 62},
            {"Random Dots", lava, 16.8, 1, 0, 0, 0.67, 0.71, 1, 5, 50},
            {"Scratches", cloud, 68.1, 4, -22.2, 0.39, 0.77, 0.63, 1, 5, 54},
            {"Sparse Speckles", cloud, 53.4, 5, 1.1, -0.32, 1, 0.75, 1, 5, 50},
            {"Speckles", cloud, 118.9, 5, 1.1, 0.03, 1, 0.61, 1, 5, 50},
            {"Streaks-Smooth", cloud, 5.7, 5, 100, 0.18, 0, 1, 1, 5, 50},
            {"Streaks-Sparse", cloud, 16.8, 6, 21.1, 0.69, 0.31, 0.38, 1, 5, 38},
            {"Torn", marble, 4.1, 5, 1, 0, 0.52, 0.85, 0.64, 10, 50},
            {"Torn Frosting", marble, 5, 5, 1, 0, 0, 1, 1, 5, 50},
        };
        std::vector<PerlinParams> out;
        for (const Row& r : rows) {
            PerlinParams p;
            p.name = r.name;
            p.Type = r.type;
            p.Size = r.size;
            p.Complexity = r.complexity;
            p.Stretch = r.stretch;
            // Persistence and PointSmooth have no column because they are the same for all rows.
            p.Persistence = 0.5;
            p.Gamma = r.gamma;
            p.BlackPoint = r.black;
            p.WhitePoint = r.white;
            p.PointSmooth = 0.0;
            p.Narrow = r.narrow;
            p.NumStripes = r.stripes;
            p.Seed = r.seed;
            const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
            const float flame1[4] = {0.05098f, 0.0f, 0.72549f, 1.0f};
            const float flame2[4] = {0.0f, 0.901961f, 0.976471f, 1.0f};
            // The coloured row is recognised by its name, so renaming it would turn it black and
            // white.
            const bool flames = std::strcmp(r.name, "Flames") == 0;
            p.setColor1(flames ? flame1 : black);
            p.setColor2(flames ? flame2 : white);
            out.push_back(p);
        }
        return out;
    }();
    return list;
}
