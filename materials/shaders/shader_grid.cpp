/*
 * Draws two families of lines over a fill colour, either as straight crossing lines or as rings
 * with spokes around a centre. File commands, presets and editor rows all end up in one settings
 * record, which is clamped to the editor's ranges on the way in. Evaluation turns the footprint
 * into line periods, asks what fraction of it each family covers, and blends horizontal over
 * vertical over fill by those fractions. The editor half works by row position, so the order in
 * which rows are built is a contract with the code that reads and writes them. The preset list and
 * the last editor position are shared by all grid shaders.
 */
#include "materials/shaders/shader_grid.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "core/command_io.h"
#include "core/math_constants.h"

namespace shader_grid_detail {

// The index is the style code minus one: readStyle adds the one and writeCommands takes it off.
// These words are stored in files, so changing one makes older files read as GridPaper.
const char* const kStyleNames[4] = {"GridPaper", "RadialCircles", "RadialSquares",
                                    "RadialTriangles"};

// A NaN ends up as the lower bound, for example 0.1 for a spacing.
double clampTo(double v, double lo, double hi) {
    if (!(v >= lo)) return lo;  // NaN too
    return v > hi ? hi : v;
}

// The cast is unchecked. It holds because the commands using it are registered by ShaderGrid's
// constructor.
GridSettings& settingsOf(CommandEnabler* object) {
    return static_cast<ShaderGrid*>(object)->settings();
}

// An unknown word selects grid paper without reporting an error, while a failed read leaves the
// style untouched.
int readStyle(CommandIO* io, CommandEnabler* object) {
    char word[255];
    if (io->readToken(word, static_cast<int>(sizeof word)) != 0) return -1;
    int32_t style = GridSettings::gridPaper;
    for (int k = 0; k < 4; ++k) {
        if (std::strcmp(word, kStyleNames[k]) == 0) style = k + 1;
    }
    settingsOf(object).style = style;
    return 0;
}

// The field is a template argument, so each command gets its own plain function and needs no extra
// data to know where to store.
template <bool GridSettings::*Field>
int readFlag(CommandIO* io, CommandEnabler* object) {
    int v = 0;
    if (io->readOnOff(&v) != 0) return -1;
    settingsOf(object).*Field = v != 0;
    return 0;
}

// Works on a copy, so a failed read cannot leave a half-changed colour in the settings.
template <float (GridSettings::*Field)[4]>
int readColor(CommandIO* io, CommandEnabler* object) {
    float c[4];
    std::memcpy(c, settingsOf(object).*Field, sizeof c);
    if (io->readColor(c, 4) != 0) return -1;
    std::memcpy(settingsOf(object).*Field, c, sizeof c);
    settingsOf(object).clampToEditorRanges();
    return 0;
}

// Clamping follows each value, so a file with "HLineSpacing 0" stores 0.1 and evaluate never
// divides by a zero spacing.
template <double GridSettings::*Field>
int readValue(CommandIO* io, CommandEnabler* object) {
    double v = 0.0;
    if (io->readDouble(&v) != 0) return -1;
    settingsOf(object).*Field = v;
    settingsOf(object).clampToEditorRanges();
    return 0;
}

// Each colour is a single grey level. Alphas, centres and scales are not parameters and stay at
// the GridSettings defaults.
GridSettings preset(const char* name, int style, bool hOn, float hc, double hWidth, double hSpacing,
                    double hShift, bool vOn, float vc, double vWidth, double vSpacing,
                    double vShift, double rotation, float fill) {
    GridSettings s;
    s.name = name;
    s.style = style;
    s.hVisible = hOn;
    s.hColor[0] = s.hColor[1] = s.hColor[2] = hc;
    s.hWidth = hWidth;
    s.hSpacing = hSpacing;
    s.hShift = hShift;
    s.vVisible = vOn;
    s.vColor[0] = s.vColor[1] = s.vColor[2] = vc;
    s.vWidth = vWidth;
    s.vSpacing = vSpacing;
    s.vShift = vShift;
    s.rotation = rotation;
    s.fillColor[0] = s.fillColor[1] = s.fillColor[2] = fill;
    return s;
}

// The order is that of the preset menu, where entry i has the code i + 1, so inserting an entry
// moves the codes of those after it.
std::vector<GridSettings> makePresets() {
    std::vector<GridSettings> list;
    GridSettings first;
    first.name = "Default";
    list.push_back(first);
    GridSettings pin = preset("Pin Stripes", 1, false, 1, 1, 10, 0, true, 1, 1, 10, 0, 0, 0.4f);
    list.push_back(pin);
    list.push_back(preset("Dashed Squares", 3, true, 0, 9, 10, 0, true, 0, 2, 20, 0, 45, 1));
    list.push_back(preset("Dots", 1, true, 1, 9, 10, 0, true, 1, 9, 10, 0, 0, 0));
    GridSettings target = preset("Target", 2, true, 0, 12, 24, 0, false, 0, 12, 24, 0, 0, 1);
    target.hColor[0] = 1.0f;
    target.vColor[0] = 1.0f;
    list.push_back(target);
    list.push_back(preset("Circles", 2, true, 0, 1.44, 11.5, -20, false, 0, 1.22, 18, 0, 0, 1));
    list.push_back(preset("Cross Hair", 3, true, 1, 6.9, 17.6, -35, true, 0, 1.22, 45, 0, 0, 1));
    list.push_back(preset("Sub Sight", 3, true, 0, 1.44, 17.6, 0, true, 0, 1.22, 90, 0, 0, 1));
    list.push_back(preset("Tetra Grid", 4, true, 0, 1.5, 18.1, 0, true, 0, 1.22, 60, 0, 0, 1));
    list.push_back(preset("Two By Four", 1, true, 0, 1, 10, 0, true, 0, 1, 20, 0, 0, 1));
    list.push_back(preset("Web", 2, true, 0, 1.44, 11.5, -20, true, 0, 1.22, 18, 0, 0, 1));
    return list;
}

// Straight-alpha over: front over back, in place in front.
void over(float* front, const float* back) {
    const double fa = front[3];
    // An opaque front hides the back completely and is left as it is.
    if (1.0 - fa > 0.0) {
        double a = (1.0 - fa) * back[3] + fa;
        for (int k = 0; k < 3; ++k) {
            double c = back[k] * static_cast<double>(back[3]) * (1.0 - fa) + front[k] * fa;
            // The sum is weighted by alpha and has to be divided back to straight colour. White at
            // alpha 0.5 over black at 0.5 gives alpha 0.75 and colour 0.5 / 0.75, about 0.67. At
            // alpha 1 the division changes nothing, and at 0 it must not happen.
            if (a > 0.0 && a < 1.0) c /= a;
            front[k] = static_cast<float>(c);
        }
        front[3] = static_cast<float>(a);
    }
}

// Rotates (x, y) counter-clockwise by the angle whose cosine and sine are given.
void rotate(double& x, double& y, double c, double s) {
    // Both results are formed before either is stored, because ry still needs the old x.
    const double rx = x * c - y * s;
    const double ry = x * s + y * c;
    x = rx;
    y = ry;
}

struct Box {
    double x0, y0, x1, y1;
};

// Takes four corners and returns the upright box around them. For a turned footprint the box is
// larger than the footprint itself, up to 1.41 times as wide for a square at 45 degrees, which
// softens the line edges a little.
Box boundsOf(const double* xs, const double* ys) {
    Box b{xs[0], ys[0], xs[0], ys[0]};
    for (int k = 1; k < 4; ++k) {
        b.x0 = std::fmin(b.x0, xs[k]);
        b.x1 = std::fmax(b.x1, xs[k]);
        b.y0 = std::fmin(b.y0, ys[k]);
        b.y1 = std::fmax(b.y1, ys[k]);
    }
    return b;
}

// Distance from the centre measured so that each ring is a line of constant value, with rings at
// the whole numbers.
double ringCoordinate(int style, double x, double y) {
    switch (style) {
        case GridSettings::radialCircles:
            return std::sqrt(x * x + y * y);
        case GridSettings::radialSquares:
            return std::fmax(std::fabs(x), std::fabs(y));
        default:
            // The largest of the distances along three directions 120 degrees apart, 1.7320508
            // being the square root of 3. The point (0, -1) gives 1, the middle of a side, while
            // (0, 1) gives 0.5, so the corner of that same ring lies at (0, 2).
            return 0.5 * std::fmax(-2.0 * y, std::fmax(y - 1.7320508 * x, y + 1.7320508 * x));
    }
}

// Coverage of the spokes (angle between them: spacing degrees) over the ring-unit box;
// unit turns ring units into tile units.
double spokeCoverage(const Box& b, double spacing, double unit, double h) {
    // The centre of the box decides which spoke it is measured against.
    const double cx = 0.5 * (b.x0 + b.x1);
    const double cy = 0.5 * (b.y0 + b.y1);
    // Counted from +y towards +x, 0 to 360.
    double angle = std::atan2(cx, cy) * (180.0 / kPi);
    // atan2 returns -180 to 180, and the spoke count below expects a non-negative angle.
    if (angle < 0.0) angle += 360.0;
    // Nearest spoke; exactly half way goes to the lower one.
    const double n = std::ceil(angle / spacing - 0.5);
    // Turning counter-clockwise by the spoke's own angle lays the spoke on the +y axis, so x
    // becomes the distance across it. With a spacing of 90, a centre at (1, 0.1) has an angle of
    // about 84, picks spoke 1 and turns to (-0.1, 1).
    const double turn = n * spacing * (kPi / 180.0);
    const double c = std::cos(turn);
    const double s = std::sin(turn);
    const double xs[4] = {b.x0, b.x1, b.x1, b.x0};
    const double ys[4] = {b.y0, b.y0, b.y1, b.y1};
    double lo = 0.0;
    double hi = 0.0;
    for (int k = 0; k < 4; ++k) {
        double x = xs[k];
        double y = ys[k];
        rotate(x, y, c, s);
        lo = k == 0 ? x : std::fmin(lo, x);
        hi = k == 0 ? x : std::fmax(hi, x);
    }
    // The distances go back to tile units because h is in tile units, which keeps a spoke equally
    // wide near the centre and far from it.
    double cover = ShaderGrid::coverage(lo * unit, hi * unit, h, true);
    // A box that straddles the spoke at angle 0 from its left is measured against it as well.
    if (b.x0 < 0.0 && b.x1 * unit >= -h && cy >= 0.0) {
        cover = std::fmax(cover, ShaderGrid::coverage(b.x0 * unit, b.x1 * unit, h, true));
    }
    return cover;
}

}  // namespace shader_grid_detail

// Scales and style are left alone here: evaluate has its own answer for a scale that is not
// positive and for a style outside 1 to 4.
void GridSettings::clampToEditorRanges() {
    using shader_grid_detail::clampTo;
    hWidth = clampTo(hWidth, 0.0, 100.0);
    vWidth = clampTo(vWidth, 0.0, 100.0);
    // The editor's one decimal: 0.1 is the smallest spacing that does not divide by zero.
    hSpacing = clampTo(hSpacing, 0.1, 100.0);
    vSpacing = clampTo(vSpacing, 0.1, 100.0);
    hCenter = clampTo(hCenter, -100.0, 100.0);
    vCenter = clampTo(vCenter, -100.0, 100.0);
    hShift = clampTo(hShift, -200.0, 200.0);
    vShift = clampTo(vShift, -200.0, 200.0);
    rotation = clampTo(rotation, -360.0, 360.0);
    // The array names decay to pointers, so the loop changes the members themselves, alpha
    // included.
    for (float* c : {hColor, vColor, fillColor}) {
        for (int k = 0; k < 4; ++k)
            c[k] = static_cast<float>(clampTo(c[k], 0.0, 1.0));
    }
}

ShaderGrid::ShaderGrid() {
    using namespace shader_grid_detail;
    kind_ = kGrid;
    // Runs once, with the first grid shader built. The names have to match the words printed by
    // writeCommands, or a saved grid will not read back.
    static const bool registered = [this] {
        registerShaderCommands();
        registerCommand("Style", readStyle);
        registerCommand("HVisible", readFlag<&GridSettings::hVisible>);
        registerCommand("VVisible", readFlag<&GridSettings::vVisible>);
        registerCommand("HColor", readColor<&GridSettings::hColor>);
        registerCommand("VColor", readColor<&GridSettings::vColor>);
        registerCommand("FillColor", readColor<&GridSettings::fillColor>);
        registerCommand("HWidth", readValue<&GridSettings::hWidth>);
        registerCommand("HLineSpacing", readValue<&GridSettings::hSpacing>);
        registerCommand("HCenter", readValue<&GridSettings::hCenter>);
        registerCommand("HShift", readValue<&GridSettings::hShift>);
        registerCommand("VWidth", readValue<&GridSettings::vWidth>);
        registerCommand("VLineSpacing", readValue<&GridSettings::vSpacing>);
        registerCommand("VCenter", readValue<&GridSettings::vCenter>);
        registerCommand("VShift", readValue<&GridSettings::vShift>);
        registerCommand("LineRotation", readValue<&GridSettings::rotation>);
        return true;
    }();
    (void)registered;
    // Builds the shared preset list along with the first shader. Later calls find it ready.
    presets();
}

ShaderGrid::ShaderGrid(const ShaderGrid& other) : Shader(other), settings_(other.settings_) {}

NameTable& ShaderGrid::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

const std::vector<GridSettings>& ShaderGrid::presets() {
    static const std::vector<GridSettings> list = shader_grid_detail::makePresets();
    return list;
}

int ShaderGrid::writeCommands(CommandIO* io) {
    if (Shader::writeCommands(io) != 0) return -1;
    const GridSettings& s = settings_;
    // A style outside 1 to 4 is written as GridPaper, which is also how evaluate draws it, and the
    // name index stays in range.
    const int style = s.style >= 1 && s.style <= 4 ? s.style : 1;
    auto d = [](float v) { return static_cast<double>(v); };
    // Results are gathered with |=, so a failed line does not stop the following ones but still
    // makes the whole call return -1. With %g a value keeps six significant digits, so a tiny
    // difference may be lost in a file.
    int r = io->printLine("Style \"%s\"\n", shader_grid_detail::kStyleNames[style - 1]);
    r |= io->printLine("HVisible %d\n", s.hVisible ? 1 : 0);
    r |= io->printLine("HColor %g %g %g %g\n", d(s.hColor[0]), d(s.hColor[1]), d(s.hColor[2]),
                       d(s.hColor[3]));
    r |= io->printLine("HWidth %g\n", s.hWidth);
    r |= io->printLine("HLineSpacing %g\n", s.hSpacing);
    r |= io->printLine("HCenter %g\n", s.hCenter);
    r |= io->printLine("HShift %g\n", s.hShift);
    r |= io->printLine("VVisible %d\n", s.vVisible ? 1 : 0);
    r |= io->printLine("VColor %g %g %g %g\n", d(s.vColor[0]), d(s.vColor[1]), d(s.vColor[2]),
                       d(s.vColor[3]));
    r |= io->printLine("VWidth %g\n", s.vWidth);
    r |= io->printLine("VLineSpacing %g\n", s.vSpacing);
    r |= io->printLine("VCenter %g\n", s.vCenter);
    r |= io->printLine("VShift %g\n", s.vShift);
    r |= io->printLine("FillColor %g %g %g %g\n", d(s.fillColor[0]), d(s.fillColor[1]),
                       d(s.fillColor[2]), d(s.fillColor[3]));
    r |= io->printLine("LineRotation %g\n", s.rotation);
    return r != 0 ? -1 : 0;
}

void ShaderGrid::assign(const Shader& other) {
    Shader::assign(other);
    if (const auto* g = dynamic_cast<const ShaderGrid*>(&other)) settings_ = g->settings_;
}

// The name is not compared, so two grids that look alike are equal whatever they are called.
// Numbers must match exactly, colours only within the tolerance of colorsNearlyEqual.
bool ShaderGrid::equals(const Shader& other) const {
    if (!sameTransform(other)) return false;
    const auto* g = dynamic_cast<const ShaderGrid*>(&other);
    if (g == nullptr) return false;
    const GridSettings& a = settings_;
    const GridSettings& b = g->settings_;
    return a.scaleX == b.scaleX && a.scaleY == b.scaleY && a.style == b.style &&
           a.hVisible == b.hVisible && colorsNearlyEqual(a.hColor, b.hColor) &&
           a.hWidth == b.hWidth && a.hSpacing == b.hSpacing && a.hCenter == b.hCenter &&
           a.hShift == b.hShift && a.vVisible == b.vVisible &&
           colorsNearlyEqual(a.vColor, b.vColor) && a.vWidth == b.vWidth &&
           a.vSpacing == b.vSpacing && a.vCenter == b.vCenter && a.vShift == b.vShift &&
           a.rotation == b.rotation && colorsNearlyEqual(a.fillColor, b.fillColor);
}

// Takes over everything but the name, which stays this shader's own, and clamps the result because
// the caller's record may be out of range.
void ShaderGrid::setKey(const GridSettings& settings) {
    const std::string name = settings_.name;
    settings_ = settings;
    settings_.name = name;
    settings_.clampToEditorRanges();
}

// Looks at all three alphas, including that of a line family that is switched off.
bool ShaderGrid::hasAlpha() const {
    return settings_.hColor[3] != 1.0f || settings_.vColor[3] != 1.0f ||
           settings_.fillColor[3] != 1.0f;
}

// Returns the fraction, 0 to 1, of the interval p0..p1 that lies on a line. Expects p0 <= p1.
// Lines are centred on the whole numbers and h is half a line's width in the same unit. For
// 3.05..3.15 with h 0.1 the ends become 0.05 and 0.15, the line reaches to 0.1, and the result is
// 0.5.
double ShaderGrid::coverage(double p0, double p1, double h, bool spokes) {
    const double i0 = std::trunc(p0);
    const double i1 = std::trunc(p1);
    double f0 = p0 - i0;
    // When the interval crosses a whole number, the upper end gets the 1 back so that it stays
    // above the lower: 2.95..3.05 becomes 0.95..1.05.
    double f1 = p1 - i1 + (i0 < i1 ? 1.0 : 0.0);
    // Grid lines and rings repeat, so both ends are moved by one period until the nearest line is
    // at 0: 0.95..1.05 becomes -0.05..0.05. A spoke is a single line already at 0 and must not be
    // moved.
    if (!spokes) {
        if (f0 < 0.0 && f1 < 0.0) {
            f0 += 1.0;
            f1 += 1.0;
        }
        if (f0 > 0.5 && f1 > 0.5) {
            f0 -= 1.0;
            f1 -= 1.0;
        }
        if (f0 > 0.5 && f1 < 0.5) f0 -= 1.0;
    }
    if (f0 >= h || f1 <= -h) return 0.0;
    if (f0 >= -h && f1 <= h) return 1.0;
    const double lo = std::fmax(f0, -h);
    const double hi = std::fmin(f1, h);
    // The two ends differ here. An interval of zero length is either off the line or wholly on it
    // and has returned above, so this cannot divide by zero.
    return (hi - lo) / (f1 - f0);
}

float* ShaderGrid::evaluate(float* out, bool grey, double x0, double y0, double x1, double y1,
                            double, bool, int32_t, int32_t) const {
    using namespace shader_grid_detail;
    const GridSettings& s = settings_;
    // Written as a negated comparison so that NaN is caught too. Such a scale cannot be divided
    // by, and the result is opaque black.
    if (!(s.scaleX > 0.0) || !(s.scaleY > 0.0)) {
        out[0] = out[1] = out[2] = 0.0f;
        out[3] = 1.0f;
        return out;
    }
    const double a = s.scaleX / s.scaleY;
    // Centre offsets are percentages of the tile measured from its middle: 0 gives 0.5 and 25
    // gives 0.75.
    const double cx = 0.5 + s.hCenter / 100.0;
    const double cy = 0.5 + s.vCenter / 100.0;
    double cH = 0.0;
    double cV = 0.0;
    if (s.style == GridSettings::gridPaper || s.style < 1 || s.style > 4) {
        // Vertical lines follow each other along x, hence vSpacing for u and hSpacing for v. A
        // spacing of 10 at a scale of 100 is a period of 0.1, ten lines across the tile.
        const double uPeriod = s.vSpacing / s.scaleX;
        const double vPeriod = s.hSpacing / s.scaleY;
        double u0 = (x0 - cx) / uPeriod;
        double u1 = (x1 - cx) / uPeriod;
        double v0 = (y0 - cy) / vPeriod;
        double v1 = (y1 - cy) / vPeriod;
        if (s.rotation != 0.0) {
            // Rotate in a space where both periods have their true relative lengths.
            const double k = s.vSpacing / s.hSpacing;
            const double t = s.rotation * (kPi / 180.0);
            const double c = std::cos(t);
            const double sn = std::sin(t);
            // One u step is worth k v steps: 2 for a vSpacing of 20 and an hSpacing of 10. Turning
            // without this factor would skew the grid, and dividing by k afterwards returns to
            // periods.
            double xs[4] = {u0 * k, u1 * k, u1 * k, u0 * k};
            double ys[4] = {v0, v0, v1, v1};
            for (int i = 0; i < 4; ++i) {
                rotate(xs[i], ys[i], c, sn);
                xs[i] /= k;
            }
            const Box b = boundsOf(xs, ys);
            u0 = b.x0, u1 = b.x1, v0 = b.y0, v1 = b.y1;
        }
        // Shifts are percentages of a period and come after the rotation, so lines move across
        // their own direction. 50 puts them half way between the old positions, and 100 gives the
        // same pattern again.
        u0 -= s.vShift / 100.0;
        u1 -= s.vShift / 100.0;
        v0 -= s.hShift / 100.0;
        v1 -= s.hShift / 100.0;
        if (s.hVisible) cH = coverage(v0, v1, 0.5 * s.hWidth / s.hSpacing, false);
        if (s.vVisible) cV = coverage(u0, u1, 0.5 * s.vWidth / s.vSpacing, false);
    } else {
        // One ring spacing in tile units. Dividing y by a as well gives it the step hSpacing /
        // scaleY: with scales 100 and 50 and a spacing of 10, unit is 0.1, a is 2 and the y step
        // 0.2.
        const double unit = s.hSpacing / s.scaleX;
        double xs[4] = {x0, x1, x1, x0};
        double ys[4] = {y0, y0, y1, y1};
        for (int i = 0; i < 4; ++i) {
            xs[i] = (xs[i] - cy) / unit;
            ys[i] = (ys[i] - cx) / unit / a;
        }
        if (s.rotation != 0.0 || s.vShift != 0.0) {
            // For the spokes the shift is a percentage of the angle between them: 50 at a spacing
            // of 60 adds 30 degrees. The turn applies to the whole figure, so squares and
            // triangles turn with their spokes.
            const double t = (s.rotation + (s.vShift / 100.0) * s.vSpacing) * (kPi / 180.0);
            const double c = std::cos(t);
            const double sn = std::sin(t);
            for (int i = 0; i < 4; ++i)
                rotate(xs[i], ys[i], c, sn);
        }
        const Box b = boundsOf(xs, ys);
        if (s.hVisible) {
            double r0 = 0.0;
            double r1 = 0.0;
            if (s.style == GridSettings::radialSquares) {
                const double ra = ringCoordinate(s.style, b.x0, b.y0);
                const double rb = ringCoordinate(s.style, b.x1, b.y1);
                r0 = std::fmin(ra, rb);
                r1 = std::fmax(ra, rb);
            } else {
                const double bx[4] = {b.x0, b.x1, b.x1, b.x0};
                const double by[4] = {b.y0, b.y0, b.y1, b.y1};
                for (int i = 0; i < 4; ++i) {
                    const double r = ringCoordinate(s.style, bx[i], by[i]);
                    r0 = i == 0 ? r : std::fmin(r0, r);
                    r1 = i == 0 ? r : std::fmax(r1, r);
                }
            }
            // A positive shift moves the rings outwards. The -20 of the "Circles" preset puts them
            // at 0.8, 1.8 and so on.
            r0 -= s.hShift / 100.0;
            r1 -= s.hShift / 100.0;
            cH = coverage(r0, r1, 0.5 * s.hWidth / s.hSpacing, false);
        }
        if (s.vVisible) cV = spokeCoverage(b, s.vSpacing, unit, 0.5 * s.vWidth / s.scaleX);
    }

    float line[4];
    double k = 0.0;
    if (s.hVisible && s.vVisible) {
        float back[4] = {s.vColor[0], s.vColor[1], s.vColor[2],
                         static_cast<float>(s.vColor[3] * cV)};
        line[0] = s.hColor[0], line[1] = s.hColor[1], line[2] = s.hColor[2];
        line[3] = static_cast<float>(s.hColor[3] * cH);
        over(line, back);
        // The families are treated as independent: two coverages of 0.5 leave a quarter of the
        // footprint free, so k is 0.75.
        k = cH + (1.0 - cH) * cV;
    } else if (s.hVisible || s.vVisible) {
        const float* c = s.hVisible ? s.hColor : s.vColor;
        const double cover = s.hVisible ? cH : cV;
        line[0] = c[0], line[1] = c[1], line[2] = c[2];
        line[3] = static_cast<float>(c[3] * cover);
        k = cover;
    } else {
        // With both families off the fill is the whole result, and k is 1 to show that nothing is
        // left to fill.
        for (int i = 0; i < 4; ++i)
            line[i] = s.fillColor[i];
        k = 1.0;
    }
    if ((s.hVisible || s.vVisible) && s.fillColor[3] > 0.0001f && k < 1.0) {
        const float fillAlpha = static_cast<float>(s.fillColor[3] * (1.0 - k));
        const float lineAlpha = line[3];
        const float back[4] = {s.fillColor[0], s.fillColor[1], s.fillColor[2], fillAlpha};
        over(line, back);
        // Lines and fill lie side by side in the footprint, so their alphas add up. With opaque
        // colours and k 0.25 this gives 0.25 + 0.75 = 1, where the alpha from over would be 0.8125
        // and the grid would look see-through along its line edges.
        line[3] = lineAlpha + fillAlpha;
    }
    for (int i = 0; i < 4; ++i)
        out[i] = line[i];
    if (grey) {
        const float g = hasAlpha() ? out[3] : shaderLuminance(out);
        out[0] = out[1] = out[2] = out[3] = g;
    }
    return out;
}

// --- editor ---

namespace shader_grid_detail {

// Where the grid editor was last closed.
int editorX = -10000;
int editorY = -10000;

// The list owns the row. The returned pointer stays good when the list grows, since only the
// unique_ptrs move.
template <class Row>
Row* addRow(ShaderParamRows& rows, const char* label, const char* hint) {
    auto row = std::make_unique<Row>();
    row->label = label;
    row->hint = hint;
    Row* raw = row.get();
    rows.push_back(std::move(row));
    return raw;
}

void addSlider(ShaderParamRows& rows, const char* label, double lo, double hi, int decimals,
               double knee, double value, const char* hint) {
    auto* r = addRow<LumiShaderParamSlider>(rows, label, hint);
    r->minimum = lo;
    r->maximum = hi;
    r->decimals = decimals;
    // A knee of 0 means the slider has none.
    r->kneeOn = knee != 0.0;
    r->knee = knee;
    r->value = value;
}

void addColor(ShaderParamRows& rows, const char* label, const float* c, const char* hint) {
    auto* r = addRow<LumiShaderParamColor>(rows, label, hint);
    r->swatchWidth = 70;
    for (int k = 0; k < 4; ++k)
        r->color[k] = c[k];
}

// The rows of one line family, starting with its check box.
void addFamily(ShaderParamRows& rows, bool h, const GridSettings& s) {
    // Adds seven rows in a fixed order: check box, colour, opacity, spacing, width, centre, shift.
    // readRows and writeRows find them by their distance from the check box.
    const char* check = h ? "Show Horizontal Lines" : "Show Vertical Lines";
    auto* box =
        addRow<LumiShaderParamCheckbox>(rows, check, h ? "Show or hide the horizontal lines." : "");
    box->checked = h ? s.hVisible : s.vVisible;
    const float* color = h ? s.hColor : s.vColor;
    addColor(rows, h ? "H Line Color" : "V Line Color", color,
             h ? "Select the horizontal line color." : "Select the vertical line color.");
    addSlider(rows, h ? "H Line Opacity" : "V Line Opacity", 0, 1, 2, 0, color[3],
              "Sets the opacity level for this color.");
    addSlider(rows, h ? "H Line Spacing" : "V Line Spacing", 0, 100, 1, 10,
              h ? s.hSpacing : s.vSpacing,
              h ? "Sets the spacing between the horizontal lines."
                : "Sets the spacing between the vertical lines.");
    addSlider(rows, h ? "H Line Width" : "V Line Width", 0, 100, 1, 5, h ? s.hWidth : s.vWidth,
              h ? "Sets the horizonal line width." : "Sets the vertical line width.");
    addSlider(
        rows, h ? "H Line Center" : "V Line Center", -100, 100, 0, 0, h ? s.hCenter : s.vCenter,
        h ? "Sets the horizonal line center offset." : "Sets the vertical line center offset.");
    addSlider(rows, h ? "H Phase Shift" : "V Phase Shift", -200, 200, 0, 0, h ? s.hShift : s.vShift,
              h ? "Sets the horizonal line phase shift." : "Sets the vertical line phase shift.");
}

// Returns null past the end of the list or for another kind of row, so callers can test the
// position and the type in one step.
template <class Row>
Row* rowAt(ShaderParamRows& rows, size_t i) {
    return i < rows.size() ? dynamic_cast<Row*>(rows[i].get()) : nullptr;
}

// Row values into a settings record; rows of the wrong kind are skipped.
void readRows(ShaderParamRows& rows, GridSettings& s) {
    // Positions follow buildParams: 2 is the layout, 4 to 10 the horizontal family, 12 to 18 the
    // vertical one, 20 and 21 the fill, 23 the rotation, with dividers between the groups. Adding
    // a row there means changing the numbers here and in writeRows.
    if (auto* m = rowAt<LumiShaderParamMenu>(rows, 2)) s.style = m->selected;
    for (int f = 0; f < 2; ++f) {
        const size_t base = f == 0 ? 4 : 12;
        bool& visible = f == 0 ? s.hVisible : s.vVisible;
        float* color = f == 0 ? s.hColor : s.vColor;
        if (auto* r = rowAt<LumiShaderParamCheckbox>(rows, base)) visible = r->checked;
        if (auto* r = rowAt<LumiShaderParamColor>(rows, base + 1)) {
            // Just red, green and blue come from the colour row. Alpha belongs to the opacity
            // slider that follows it.
            for (int k = 0; k < 3; ++k)
                color[k] = r->color[k];
        }
        if (auto* r = rowAt<LumiShaderParamSlider>(rows, base + 2)) {
            color[3] = static_cast<float>(r->value);
        }
        double* values[4] = {f == 0 ? &s.hSpacing : &s.vSpacing, f == 0 ? &s.hWidth : &s.vWidth,
                             f == 0 ? &s.hCenter : &s.vCenter, f == 0 ? &s.hShift : &s.vShift};
        for (size_t k = 0; k < 4; ++k) {
            if (auto* r = rowAt<LumiShaderParamSlider>(rows, base + 3 + k)) *values[k] = r->value;
        }
    }
    if (auto* r = rowAt<LumiShaderParamColor>(rows, 20)) {
        for (int k = 0; k < 3; ++k)
            s.fillColor[k] = r->color[k];
    }
    if (auto* r = rowAt<LumiShaderParamSlider>(rows, 21)) {
        s.fillColor[3] = static_cast<float>(r->value);
    }
    if (auto* r = rowAt<LumiShaderParamSlider>(rows, 23)) s.rotation = r->value;
}

// A preset's values into the rows.
void writeRows(ShaderParamRows& rows, const GridSettings& s) {
    if (auto* m = rowAt<LumiShaderParamMenu>(rows, 2)) m->selected = s.style;
    for (int f = 0; f < 2; ++f) {
        const size_t base = f == 0 ? 4 : 12;
        const float* color = f == 0 ? s.hColor : s.vColor;
        if (auto* r = rowAt<LumiShaderParamCheckbox>(rows, base)) {
            r->checked = f == 0 ? s.hVisible : s.vVisible;
        }
        if (auto* r = rowAt<LumiShaderParamColor>(rows, base + 1)) {
            // Alpha goes into the colour row as well as the slider, so that both show the same
            // opacity.
            for (int k = 0; k < 4; ++k)
                r->color[k] = color[k];
        }
        if (auto* r = rowAt<LumiShaderParamSlider>(rows, base + 2)) r->value = color[3];
        const double values[4] = {f == 0 ? s.hSpacing : s.vSpacing, f == 0 ? s.hWidth : s.vWidth,
                                  f == 0 ? s.hCenter : s.vCenter, f == 0 ? s.hShift : s.vShift};
        for (size_t k = 0; k < 4; ++k) {
            if (auto* r = rowAt<LumiShaderParamSlider>(rows, base + 3 + k)) r->value = values[k];
        }
    }
    if (auto* r = rowAt<LumiShaderParamColor>(rows, 20)) {
        for (int k = 0; k < 4; ++k)
            r->color[k] = s.fillColor[k];
    }
    if (auto* r = rowAt<LumiShaderParamSlider>(rows, 21)) r->value = s.fillColor[3];
    if (auto* r = rowAt<LumiShaderParamSlider>(rows, 23)) r->value = s.rotation;
}

}  // namespace shader_grid_detail

// Builds the editor's rows from the current settings. The order is fixed, since the other row
// functions address rows by index.
ShaderParamRows ShaderGrid::buildParams() const {
    using namespace shader_grid_detail;
    const GridSettings& s = settings_;
    ShaderParamRows rows;
    auto* presetMenu = addRow<LumiShaderParamMenu>(rows, "Presets", "");
    const std::vector<GridSettings>& list = presets();
    for (size_t i = 0; i < list.size(); ++i)
        presetMenu->items.push_back({list[i].name, static_cast<int>(i) + 1});
    // -1 means no preset is chosen. applyParams acts on a value from 1 upwards.
    presetMenu->selected = -1;
    // The menu takes the whole row and its button reads "Presets": no caption beside it.
    presetMenu->showCaption = false;
    presetMenu->presetMenu = true;
    addRow<LumiShaderParamDivider>(rows, "", "");
    auto* layout = addRow<LumiShaderParamMenu>(rows, "Line Layout", "Select the look of the grid.");
    layout->items = {
        {"Grid Paper", 1}, {"Radial Circles", 2}, {"Radial Squares", 3}, {"Radial Triangles", 4}};
    layout->selected = s.style;
    addRow<LumiShaderParamDivider>(rows, "", "");
    addFamily(rows, true, s);
    addRow<LumiShaderParamDivider>(rows, "", "");
    addFamily(rows, false, s);
    addRow<LumiShaderParamDivider>(rows, "", "");
    addColor(rows, "Fill Color", s.fillColor, "Select the fill color between the lines.");
    addSlider(rows, "Fill Opacity", 0, 1, 2, 0, s.fillColor[3],
              "Sets the opacity level for this color.");
    addRow<LumiShaderParamDivider>(rows, "", "");
    addSlider(rows, "Line Rotation", -360, 360, 1, 0, s.rotation, "Sets the line rotation.");
    return rows;
}

// Moves the rows' values into the settings. A chosen preset is first written into the rows, and
// the rows are then applied in the ordinary way.
void ShaderGrid::applyParams(ShaderParamRows& rows) {
    using namespace shader_grid_detail;
    auto* presetMenu = rowAt<LumiShaderParamMenu>(rows, 0);
    const int chosen = presetMenu != nullptr ? presetMenu->selected : -1;
    // Must be cleared before the nested call below, which would otherwise find the same preset
    // again and never end.
    if (presetMenu != nullptr) presetMenu->selected = -1;
    const std::vector<GridSettings>& list = presets();
    if (chosen >= 1 && chosen <= static_cast<int>(list.size())) {
        writeRows(rows, list[static_cast<size_t>(chosen) - 1]);
        for (auto& row : rows)
            row->needsRefresh = true;
        applyParams(rows);
        return;
    }
    // Starting from the current settings keeps what has no row, such as the name and the scales. A
    // preset therefore changes the look but not the name.
    GridSettings s = settings_;
    readRows(rows, s);
    // The spacing sliders go down to 0, which becomes 0.1 here.
    s.clampToEditorRanges();
    settings_ = s;
}

// The window position is one pair of variables for all grid shaders, not one per shader.
bool ShaderGrid::edit(vlWindow* owner, int commandId, bool, bool) {
    ShaderParamRows rows = buildParams();
    return runRowEditor("Grid Editor", rows, owner, commandId, shader_grid_detail::editorX,
                        shader_grid_detail::editorY);
}
