#include "materials/noise/shader_noise_worley.h"

#include <cstring>

#include "core/command_io.h"
#include "materials/noise/noise_shading.h"

using namespace noise_shading;

namespace {

const char* const kTypeWords[] = {"Soft", "Hard", "Rings", "Flat"};
const char* const kMethodWords[] = {"Euclidean", "Manhattan", "Chebyshev", "Minkovsky"};

// The word of a code 1..4; codes outside write as the first word, which reads back as 1.
const char* word(const char* const (&words)[4], int32_t code) {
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

}  // namespace

void CellularParams::setColor1(const float rgba[4]) {
    for (int k = 0; k < 4; ++k) {
        Color1[k] = rgba[k];
    }
    premultiply(Color1, color1Pre);
}

void CellularParams::setColor2(const float rgba[4]) {
    for (int k = 0; k < 4; ++k) {
        Color2[k] = rgba[k];
    }
    premultiply(Color2, color2Pre);
}

// The keyword handlers: each reads its value, stores it and rebuilds; a failed read keeps the
// field and fails the command.
struct ShaderNoiseWorley::Keywords {
    static ShaderNoiseWorley& self(CommandEnabler* object) {
        return *static_cast<ShaderNoiseWorley*>(object);
    }

    template <int32_t CellularParams::*Field, const char* const (&Words)[4]>
    static int choice(CommandIO* io, CommandEnabler* object) {
        char text[255];
        if (io->readToken(text, static_cast<int>(sizeof text)) != 0) {
            return -1;
        }
        self(object).params_.*Field = code(Words, text);
        self(object).rebuild();
        return 0;
    }

    template <int N>
    static int color(CommandIO* io, CommandEnabler* object) {
        float c[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        if (io->readColor(c, 4) != 0) {
            return -1;
        }
        CellularParams& p = self(object).params_;
        if (N == 1) {
            p.setColor1(c);
        } else {
            p.setColor2(c);
        }
        self(object).rebuild();
        return 0;
    }

    template <double CellularParams::*Field>
    static int number(CommandIO* io, CommandEnabler* object) {
        double v = 0.0;
        if (io->readDouble(&v) != 0) {
            return -1;
        }
        self(object).params_.*Field = v;
        self(object).rebuild();
        return 0;
    }

    // An integer within the editor's range: more octaves or supersamples than the sliders allow
    // would only stall sampling.
    template <int32_t CellularParams::*Field, int32_t Max>
    static int count(CommandIO* io, CommandEnabler* object) {
        int v = 0;
        if (io->readOnOff(&v) != 0) {
            return -1;
        }
        self(object).params_.*Field = clampInt(v, 1, Max);
        self(object).rebuild();
        return 0;
    }

    static int gamma(CommandIO* io, CommandEnabler* object) {
        double v = 0.0;
        if (readGamma(io, &v) != 0) {
            return -1;
        }
        self(object).params_.Gamma = v;
        self(object).rebuild();
        return 0;
    }

    static int pointSmooth(CommandIO* io, CommandEnabler* object) {
        double v = 0.0;
        if (readPointSmooth(io, &v) != 0) {
            return -1;
        }
        self(object).params_.PointSmooth = v;
        self(object).rebuild();
        return 0;
    }

    static int seed(CommandIO* io, CommandEnabler* object) {
        uint32_t v = 0;
        if (io->readUnsignedLong(&v) != 0) {
            return -1;
        }
        self(object).params_.Seed = v;
        self(object).rebuild();
        return 0;
    }
};

ShaderNoiseWorley::ShaderNoiseWorley() {
    for (int k = 0; k < 4; ++k) {
        params_.Color1[k] = 0.0f;
        params_.Color2[k] = 0.0f;
        params_.color1Pre[k] = 0.0f;
        params_.color2Pre[k] = 0.0f;
    }
    setDefaults();
    registerShaderCommands();
    registerCommand("Type", Keywords::choice<&CellularParams::Type, kTypeWords>);
    registerCommand("Method", Keywords::choice<&CellularParams::Method, kMethodWords>);
    registerCommand("Color1", Keywords::color<1>);
    registerCommand("Color2", Keywords::color<2>);
    registerCommand("Size", Keywords::number<&CellularParams::Size>);
    registerCommand("Stretch", Keywords::number<&CellularParams::Stretch>);
    registerCommand("Gamma", Keywords::gamma);
    registerCommand("BlackPoint", Keywords::number<&CellularParams::BlackPoint>);
    registerCommand("WhitePoint", Keywords::number<&CellularParams::WhitePoint>);
    registerCommand("PointSmooth", Keywords::pointSmooth);
    registerCommand("Seed", Keywords::seed);
    registerCommand("RingComplexity",
                    Keywords::count<&CellularParams::RingComplexity, kMaxRingComplexity>);
    registerCommand("Exponent", Keywords::number<&CellularParams::Exponent>);
    registerCommand("FlatQuality", Keywords::count<&CellularParams::FlatQuality, kMaxFlatQuality>);
    presets();
}

ShaderNoiseWorley::ShaderNoiseWorley(const ShaderNoiseWorley& other)
    : Shader(other), noise_(other.noise_), gammaCurve_(other.gammaCurve_), params_(other.params_) {}

NameTable& ShaderNoiseWorley::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

void ShaderNoiseWorley::setDefaults() {
    kind_ = kNoiseWorley;
    params_ = CellularParams();
    params_.setColor1(params_.Color1);
    params_.setColor2(params_.Color2);
    noise_ = CellularNoise(1, 1, 0.2f, 50, 5.0f, 5.0f, 1);
}

void ShaderNoiseWorley::setParams(const CellularParams& params) {
    params_ = params;
    params_.setColor1(params.Color1);
    params_.setColor2(params.Color2);
    rebuild();
}

void ShaderNoiseWorley::rebuild() {
    const CellularParams& p = params_;
    // Bounded again here so that no path hands the noise a count that stalls sampling.
    noise_ =
        CellularNoise(p.Type, p.Method, static_cast<float>(1.0 / p.Size), static_cast<int>(p.Seed),
                      static_cast<float>(clampInt(p.RingComplexity, -1, kMaxRingComplexity)),
                      static_cast<float>(p.Exponent), clampInt(p.FlatQuality, -1, kMaxFlatQuality));
    if (p.Gamma != 0.0) {
        gammaCurve_.build(p.Gamma);
    }
}

int ShaderNoiseWorley::writeCommands(CommandIO* io) {
    if (Shader::writeCommands(io) != 0) {
        return -1;
    }
    const CellularParams& p = params_;
    const auto f = [](float v) { return static_cast<double>(v); };
    int r = io->printLine("Type \"%s\"\n", word(kTypeWords, p.Type));
    r |= io->printLine("Method \"%s\"\n", word(kMethodWords, p.Method));
    r |= io->printLine("Color1 %g %g %g %g\n", f(p.Color1[0]), f(p.Color1[1]), f(p.Color1[2]),
                       f(p.Color1[3]));
    r |= io->printLine("Color2 %g %g %g %g\n", f(p.Color2[0]), f(p.Color2[1]), f(p.Color2[2]),
                       f(p.Color2[3]));
    r |= io->printLine("Size %g\n", p.Size);
    r |= io->printLine("Stretch %g\n", p.Stretch);
    r |= io->printLine("BlackPoint %g\n", p.BlackPoint);
    r |= io->printLine("WhitePoint %g\n", p.WhitePoint);
    r |= io->printLine("PointSmooth %g\n", p.PointSmooth);
    r |= io->printLine("Gamma %g\n", p.Gamma);
    r |= io->printLine("RingComplexity %d\n", p.RingComplexity);
    r |= io->printLine("Exponent %g\n", p.Exponent);
    r |= io->printLine("FlatQuality %d\n", p.FlatQuality);
    r |= io->printLine("Seed %lu\n", static_cast<unsigned long>(p.Seed));
    return r != 0 ? -1 : 0;
}

void ShaderNoiseWorley::assign(const Shader& other) {
    Shader::assign(other);
    if (const auto* o = dynamic_cast<const ShaderNoiseWorley*>(&other)) {
        if (o != this) {
            params_ = o->params_;
        }
        rebuild();
    }
}

bool ShaderNoiseWorley::equals(const Shader& other) const {
    if (!sameTransform(other)) {
        return false;
    }
    const auto* o = dynamic_cast<const ShaderNoiseWorley*>(&other);
    if (o == nullptr) {
        return false;
    }
    const CellularParams& a = params_;
    const CellularParams& b = o->params_;
    return a.Type == b.Type && a.Method == b.Method && colorsNearlyEqual(a.Color1, b.Color1) &&
           colorsNearlyEqual(a.Color2, b.Color2) && a.Size == b.Size && a.Stretch == b.Stretch &&
           a.Gamma == b.Gamma && a.BlackPoint == b.BlackPoint && a.WhitePoint == b.WhitePoint &&
           a.PointSmooth == b.PointSmooth && a.Exponent == b.Exponent && a.Seed == b.Seed &&
           a.RingComplexity == b.RingComplexity && a.FlatQuality == b.FlatQuality;
}

bool ShaderNoiseWorley::hasAlpha() const {
    return params_.Color1[3] < 1.0f || params_.Color2[3] < 1.0f;
}

float* ShaderNoiseWorley::evaluate(float* out, bool grey, double x0, double y0, double, double,
                                   double, bool, int32_t, int32_t) const {
    const CellularParams& p = params_;
    float x;
    float y;
    stretch(p.Stretch, x0, y0, x, y);
    double point[3] = {x, y, 0.0};
    const float t = noise_.value(point);
    const ToneCurveSettings tone{p.BlackPoint, p.WhitePoint, p.PointSmooth, p.Gamma};
    float colour[4];
    mix(p.color1Pre, p.color2Pre, applyToneCurve(t, tone, gammaCurve_), colour);
    return finish(colour, grey, out);
}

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
