/*
 * Colours a texture coordinate by cellular noise and handles the parameters of that noise in files
 * and presets. The readers turn words and counts into params_, rebuild turns params_ into noise_
 * and the gamma curve, and evaluate samples the noise in the plane z = 0, applies the tone curve
 * and mixes the two colours. Type and Method are held as codes from 1 to 4 but stored in files as
 * words, so the order of the word lists is part of the file format.
 */
#include "materials/noise/shader_noise_worley.h"

#include <cstring>

#include "core/command_io.h"
#include "materials/noise/noise_shading.h"

using namespace noise_shading;

namespace {

// A word's index plus one is its code, which rebuild passes on to CellularNoise, so entries cannot
// be reordered. The spellings are what files contain; changing "Minkovsky" would make existing
// files read as code 1, Euclidean.
const char* const kTypeWords[] = {"Soft", "Hard", "Rings", "Flat"};
const char* const kMethodWords[] = {"Euclidean", "Manhattan", "Chebyshev", "Minkovsky"};

// The word of a code 1..4; codes outside write as the first word, which reads back as 1.
const char* word(const char* const (&words)[4], int32_t code) {
    // The test comes before the subtraction, so a code such as 0 or 5 does not index outside the
    // list.
    return code >= 1 && code <= 4 ? words[code - 1] : words[0];
}

// The code of a word; any other word is 1.
int32_t code(const char* const (&words)[4], const char* text) {
    for (int32_t k = 0; k < 4; ++k) {
        if (std::strcmp(text, words[k]) == 0) {
            return k + 1;
        }
    }
    return 1;
}

int32_t clampInt(int32_t v, int32_t lo, int32_t hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// "Type" and "Method": a word of the list; a failed read leaves the value alone.
template <const char* const (&Words)[4]>
int readChoice(CommandIO* io, int32_t* value) {
    // The word list is a template argument, so each instantiation is an ordinary function that
    // field can take as its reader.
    char text[255];
    if (io->readToken(text, static_cast<int>(sizeof text)) != 0) {
        return -1;
    }
    *value = code(Words, text);
    return 0;
}

// An integer within the editor's range: more octaves or supersamples than the sliders allow would
// only stall sampling.
template <int32_t Max>
int readCount(CommandIO* io, int32_t* value) {
    int v = 0;
    // The value is used as a count here, although the reader is named for a switch. An input of -3
    // becomes 1 and is reported; a number within 1..Max is stored silently.
    if (io->readOnOff(&v) != 0) {
        return -1;
    }
    *value = clampInt(v, 1, Max);
    if (*value != v) io->warnBroughtIntoRange(v);
    return 0;
}

}  // namespace

// Fields that the current Type does not use count too: two Soft records with different FlatQuality
// are not the same.
bool CellularParams::sameAs(const CellularParams& o) const {
    return NoiseParams::sameAs(o) && Type == o.Type && Method == o.Method &&
           Exponent == o.Exponent && RingComplexity == o.RingComplexity &&
           FlatQuality == o.FlatQuality;
}

// setDefaults runs first, so the object can already be sampled when the keywords are attached. The
// two choice keywords share one reader template and the two counts another, each count with its
// own upper limit.
ShaderNoiseWorley::ShaderNoiseWorley() {
    setDefaults();
    registerNoiseCommands();
    registerCommand("Type", field<&CellularParams::Type, readChoice<kTypeWords>>);
    registerCommand("Method", field<&CellularParams::Method, readChoice<kMethodWords>>);
    registerCommand("RingComplexity",
                    field<&CellularParams::RingComplexity, readCount<kMaxRingComplexity>>);
    registerCommand("Exponent", number<&CellularParams::Exponent>);
    registerCommand("FlatQuality", field<&CellularParams::FlatQuality, readCount<kMaxFlatQuality>>);
    // Called for its side effect of building the static list; the returned reference is not
    // needed.
    presets();
}

// Shared by all shaders of this class and created on first use, so it is ready when the
// constructor registers into it.
NameTable& ShaderNoiseWorley::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

// These literals bypass rebuild and have to match the member initialisers of CellularParams: type
// 1, method 1, ring complexity 5, exponent 5 and flat quality 1. The 0.2 is what rebuild would
// compute as 1 / Size for a Size of 5.
void ShaderNoiseWorley::setDefaults() {
    kind_ = kNoiseWorley;
    resetParams();
    noise_ = CellularNoise(1, 1, 0.2f, 50, 5.0f, 5.0f, 1);
}

// Size enters as its reciprocal, so a larger Size means larger cells: Size 20 gives a scale of
// 0.05. The counts are bounded only for the generator; params_ keeps the value it was given, and
// that is what writeCommands stores.
void ShaderNoiseWorley::rebuild() {
    const CellularParams& p = params_;
    // Bounded again here so that no path hands the noise a count that stalls sampling.
    noise_ =
        CellularNoise(p.Type, p.Method, static_cast<float>(1.0 / p.Size), static_cast<int>(p.Seed),
                      static_cast<float>(clampInt(p.RingComplexity, -1, kMaxRingComplexity)),
                      static_cast<float>(p.Exponent), clampInt(p.FlatQuality, -1, kMaxFlatQuality));
    rebuildGammaCurve();
}

// A failing base part stops the write at once, whereas a failure further down still lets the
// remaining lines be tried and only shows in the result.
int ShaderNoiseWorley::writeCommands(CommandIO* io) {
    if (Shader::writeCommands(io) != 0) {
        return -1;
    }
    const CellularParams& p = params_;
    int r = io->printLine("Type \"%s\"\n", word(kTypeWords, p.Type));
    // Method, RingComplexity, Exponent and FlatQuality are written whatever the Type, so switching
    // to another cell type after loading finds its old settings.
    r |= io->printLine("Method \"%s\"\n", word(kMethodWords, p.Method));
    r |= p.writeColors(io);
    r |= io->printLine("Size %g\n", p.Size);
    r |= io->printLine("Stretch %g\n", p.Stretch);
    r |= p.writeToneCurve(io);
    r |= io->printLine("RingComplexity %d\n", p.RingComplexity);
    r |= io->printLine("Exponent %g\n", p.Exponent);
    r |= io->printLine("FlatQuality %d\n", p.FlatQuality);
    r |= p.writeSeed(io);
    return r != 0 ? -1 : 0;
}

// Stretch acts on the two coordinates before the noise sees them. The second coordinate pair, the
// time and the context arguments are unnamed because the result does not depend on them.
float* ShaderNoiseWorley::evaluate(float* out, bool grey, double x0, double y0, double, double,
                                   double, bool, int32_t, int32_t) const {
    const CellularParams& p = params_;
    float x;
    float y;
    stretch(p.Stretch, x0, y0, x, y);
    double point[3] = {x, y, 0.0};
    const float t = noise_.value(point);
    float colour[4];
    mix(p.color1Pre, p.color2Pre, toneCurve(t), colour);
    return finish(colour, grey, out);
}

// Built on the first call and then shared; callers get a reference to records that are not changed
// afterwards.
const std::vector<CellularParams>& ShaderNoiseWorley::presets() {
    struct Row {
        const char* name;
        int32_t type, method;
        float color1[4], color2[4];
        double size, gamma, black, white;
        int32_t ringComplexity;
        double exponent;
        int32_t flatQuality;
        uint32_t seed;
    };
    static const std::vector<CellularParams> list = [] {
        // The rows are positional, in the member order of Row. "Trippy Circles" and "Trippy
        // Squares" differ only in method, 1 against 3. "Starry Night" uses method 4 with exponent
        // 2, which stands for 2 / 20 + 0.3 = 0.4.
        static const Row rows[] = {
            {"Cellular", 1, 1, {0, 0, 0, 1}, {1, 1, 1, 1}, 5, 0, 0, 1, 5, 5, 1, 50},
            {"Spots", 1, 1, {1, 1, 0, 1}, {0, 0, 0, 1}, 10, 0, 0, 0.3, 5, 5, 1, 50},
            {"Gravel",
             2,
             1,
             {0.07f, 0.07f, 0.07f, 1},
             {0.7f, 0.7f, 0.7f, 1},
             20,
             1,
             0,
             0.3,
             5,
             5,
             1,
             72},
            {"Tile", 2, 1, {0, 0, 0, 1}, {0.9f, 0.9f, 0.9f, 1}, 5, 1, 0, 0.08, 5, 5, 1, 56},
            {"Multi-Tile", 4, 1, {0, 0, 0, 1}, {1, 1, 1, 1}, 5, 0, 0, 1, 5, 5, 1, 50},
            {"Trippy Circles", 3, 1, {0, 0, 1, 1}, {1, 1, 0, 1}, 4, 0, 0, 1, 20, 5, 1, 50},
            {"Trippy Squares", 3, 3, {0, 0, 1, 1}, {1, 1, 0, 1}, 4, 0, 0, 1, 20, 5, 1, 50},
            {"Starry Night", 1, 4, {1, 1, 0.9f, 1}, {0, 0, 0, 1}, 10, -0.75, 0.5, 1, 20, 2, 1, 50},
        };
        std::vector<CellularParams> out;
        for (const Row& r : rows) {
            CellularParams p;
            p.name = r.name;
            p.Type = r.type;
            p.Method = r.method;
            p.setColor1(r.color1);
            p.setColor2(r.color2);
            p.Size = r.size;
            // Stretch and PointSmooth are equal for all presets and therefore set here rather than
            // kept as columns.
            p.Stretch = 1.0;
            p.Gamma = r.gamma;
            p.BlackPoint = r.black;
            p.WhitePoint = r.white;
            p.PointSmooth = 0.0;
            p.RingComplexity = r.ringComplexity;
            p.Exponent = r.exponent;
            p.FlatQuality = r.flatQuality;
            p.Seed = r.seed;
            out.push_back(p);
        }
        return out;
    }();
    return list;
}
