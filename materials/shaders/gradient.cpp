/*
 * Evaluates colour and opacity along a gradient from two independent lists of stops, and reads,
 * writes and edits those lists. Every lookup goes through colorAt, which folds the parameter into
 * range, finds the two neighbouring stops and blends them; opacity is stored as a grey colour and
 * read back from its red channel. colorAt compares against the first and last stop, so both lists
 * must be in order of position, which the end of a gradient block and addStop take care of. Code
 * that changes a position directly has to call sortStops afterwards. The editing methods act on
 * the selected flags kept in the stops themselves.
 */
#include "materials/shaders/gradient.h"

#include <cmath>
#include <cstring>

#include "core/command_io.h"
#include "core/vector3.h"

namespace gradient_detail {

// The index is the code held in Gradient::type, and the string is what files contain, so both
// order and spelling are fixed by existing files. The same holds for the interpolation names
// below.
const char* const kTypeNames[6] = {"Linear", "Radial", "MirrorWrap",
                                   "Circle", "Square", "Triangle"};
const char* const kInterpNames[4] = {"RGB", "HSV", "Special RGB", "Color Wheel"};

// A number from a file as a 16-bit channel: truncated toward zero, then kept to 16 bits.
uint16_t channelOf(double v) {
    // Both limits are applied before the cast because converting a double outside the int range is
    // undefined; the negated test also catches NaN. The mask then wraps and does not saturate:
    // 70000 becomes 4464 and -1 becomes 65535.
    if (!(v > -2147483648.0)) v = -2147483648.0;
    if (v > 2147483647.0) v = 2147483647.0;
    return static_cast<uint16_t>(static_cast<uint32_t>(static_cast<int32_t>(v)) & 0xFFFFu);
}

double clamp01(double v) {
    return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}

// Fills v step by step, so after a failure it may be partly set. The callers drop it then, and an
// incomplete triple leaves the stop's colour unchanged.
int readThree(CommandIO* io, double* v) {
    for (int k = 0; k < 3; ++k) {
        if (io->readDouble(&v[k]) != 0) return -1;
    }
    return 0;
}

// The cast holds because this handler is registered only in ColorStop's own table. The same goes
// for the other stop readers below.
int readRGB(CommandIO* io, CommandEnabler* object) {
    double v[3];
    if (readThree(io, v) != 0) return -1;
    static_cast<ColorStop*>(object)->setRGB(channelOf(v[0]), channelOf(v[1]), channelOf(v[2]));
    return 0;
}

int readHSV(CommandIO* io, CommandEnabler* object) {
    double v[3];
    if (readThree(io, v) != 0) return -1;
    static_cast<ColorStop*>(object)->setHSV(channelOf(v[0]), channelOf(v[1]), channelOf(v[2]));
    return 0;
}

// Positions and midpoints outside 0..1 would extrapolate the mix beyond the two colours.
int readPosition(CommandIO* io, CommandEnabler* object) {
    double v = 0.0;
    if (io->readDouble(&v) != 0) return -1;
    static_cast<ColorStop*>(object)->position = clamp01(v);
    return 0;
}

// The midpoint is a fraction of the way from this stop to the next one, not a position on the
// whole gradient.
int readMidPoint(CommandIO* io, CommandEnabler* object) {
    double v = 0.0;
    if (io->readDouble(&v) != 0) return -1;
    static_cast<ColorStop*>(object)->midPoint = clamp01(v);
    return 0;
}

int readStopEnd(CommandIO* io, CommandEnabler*) {
    char name[64];
    if (io->readToken(name, static_cast<int>(sizeof name)) != 0) return -1;
    // Either word closes the stop, whichever list it belongs to. Another word is an error and
    // leaves the stop open.
    if (std::strcmp(name, "ColorStop") != 0 && std::strcmp(name, "OpacityStop") != 0) return -1;
    io->popObject();
    return 0;
}

// Computes the form that the colour's own model does not hold, so that RGB and HSV are both filled
// in before the stop is read. The update functions are const, which is why a const reference is
// enough.
void fillForms(const vlColor& c) {
    if (c.model() == vlColor::kModelRGB) {
        c.updateHSV();
    } else {
        c.updateRGB();
    }
}

}  // namespace gradient_detail

// Keyword handlers of the gradient block (a friend, for the sort after reading).
struct GradientReading {
    static int readType(CommandIO* io, CommandEnabler* object) {
        char word[255];
        if (io->readToken(word, static_cast<int>(sizeof word)) != 0) return -1;
        // An unknown word leaves the type as it was and still counts as a successful read, unlike
        // readInterp, which falls back to Special RGB.
        for (int k = 0; k < 6; ++k) {
            if (std::strcmp(word, gradient_detail::kTypeNames[k]) == 0) {
                static_cast<Gradient*>(object)->type = k;
            }
        }
        return 0;
    }
    static int readInterp(CommandIO* io, CommandEnabler* object) {
        char word[255];
        if (io->readToken(word, static_cast<int>(sizeof word)) != 0) return -1;
        // Starting from the fallback means that an unrecognised word also replaces an
        // interpolation set earlier.
        int32_t interp = Gradient::interpSpecialRGB;
        for (int k = 0; k < 4; ++k) {
            if (std::strcmp(word, gradient_detail::kInterpNames[k]) == 0) interp = k;
        }
        static_cast<Gradient*>(object)->interpType = interp;
        return 0;
    }
    static int readSmoothness(CommandIO* io, CommandEnabler* object) {
        return io->readDouble(&static_cast<Gradient*>(object)->interpSmoothness);
    }
    static int readBegin(CommandIO* io, CommandEnabler* object) {
        char name[64];
        if (io->readToken(name, static_cast<int>(sizeof name)) != 0) return -1;
        auto* g = static_cast<Gradient*>(object);
        std::vector<ColorStop>* list = nullptr;
        if (std::strcmp(name, "ColorStop") == 0) {
            list = &g->colorStops;
        } else if (std::strcmp(name, "OpacityStop") == 0) {
            list = &g->opacityStops;
        } else {
            return io->failWith(CommandMessage::unknownClass, name);
        }
        // Only one stop is open at a time, so a later append cannot move the pushed one.
        list->emplace_back(list == &g->opacityStops);
        // The reader now holds a pointer into the vector, so the list must not grow or be sorted
        // until the stop's own end has popped it.
        io->pushObject(&list->back());
        return 0;
    }
    static int readEnd(CommandIO* io, CommandEnabler* object) {
        char name[64];
        if (io->readToken(name, static_cast<int>(sizeof name)) != 0) return -1;
        // A wrong name returns before sorting and popping, so the gradient stays the open object.
        if (std::strcmp(name, "Gradient") != 0) return -1;
        // Lookups search the lists in order: files from elsewhere may hold them unsorted.
        auto* g = static_cast<Gradient*>(object);
        g->sortStops(false);
        g->sortStops(true);
        io->popObject();
        return 0;
    }
};

// A null result for a code out of range makes writeCommands leave the line out instead of writing
// a word that means something else.
const char* gradientTypeName(int type) {
    return type >= 0 && type < 6 ? gradient_detail::kTypeNames[type] : nullptr;
}

const char* gradientInterpName(int interp) {
    return interp >= 0 && interp < 4 ? gradient_detail::kInterpNames[interp] : nullptr;
}

// --- ColorStop ---

ColorStop::ColorStop(bool opacityStop) : opacity_(opacityStop) {
    // The command table belongs to the class, so registering once is enough; the static
    // initialiser runs for the first stop constructed and is skipped for later ones. A new keyword
    // has to be added inside this lambda.
    static const bool registered = [this] {
        registerCommand("Color", gradient_detail::readRGB);
        registerCommand("RGBColor", gradient_detail::readRGB);
        registerCommand("HSVColor", gradient_detail::readHSV);
        registerCommand("Position", gradient_detail::readPosition);
        registerCommand("MidPoint", gradient_detail::readMidPoint);
        registerCommand("end", gradient_detail::readStopEnd);
        return true;
    }();
    (void)registered;
    // Runs for each stop, not just the first, because the default colour also needs both of its
    // forms.
    gradient_detail::fillForms(color_);
}

// The copies need no registration: their source was built by the constructor above, directly or
// through other copies, so the table is already filled.
ColorStop::ColorStop(const ColorStop& other) = default;
ColorStop& ColorStop::operator=(const ColorStop& other) = default;

NameTable& ColorStop::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

// The incoming colour may have only one form up to date, so the other is recomputed after the
// copy. Code that changes color_ has to do the same.
void ColorStop::setColor(const vlColor& c) {
    color_ = c;
    gradient_detail::fillForms(color_);
}

void ColorStop::setRGB(uint16_t r, uint16_t g, uint16_t b) {
    color_.setRGB(r, g, b);
    gradient_detail::fillForms(color_);
}

void ColorStop::setHSV(uint16_t h, uint16_t s, uint16_t v) {
    color_.setHSV(h, s, v);
    gradient_detail::fillForms(color_);
}

// The colour is written in the model it was set in, so saving and loading does not send it through
// a conversion. %f keeps six decimals, which turns a position of 0.1234567 into 0.123457. The
// selected flag is not written.
int ColorStop::writeCommands(CommandIO* io) {
    int r = 0;
    if (color_.model() == vlColor::kModelHSV) {
        r = io->printLine("HSVColor %d %d %d\n", color_.rawHue(), color_.rawSaturation(),
                          color_.rawValue());
    } else {
        r = io->printLine("RGBColor %d %d %d\n", color_.red(), color_.green(), color_.blue());
    }
    if (r != 0) return -1;
    if (io->printLine("Position %f\n", position) != 0) return -1;
    return io->printLine("MidPoint %f\n", midPoint);
}

// --- Gradient ---

Gradient::Gradient() {
    static const bool registered = [this] {
        registerCommand("Type", GradientReading::readType);
        registerCommand("InterpType", GradientReading::readInterp);
        registerCommand("InterpSmoothness", GradientReading::readSmoothness);
        registerCommand("begin", GradientReading::readBegin);
        registerCommand("end", GradientReading::readEnd);
        return true;
    }();
    (void)registered;
}

// The base is copied explicitly, then assign copies the gradient's own fields.
Gradient::Gradient(const Gradient& other) : CommandEnabler(other) {
    assign(other);
}

// Only the gradient's fields are taken over; the CommandEnabler part of the target stays as it
// was.
Gradient& Gradient::operator=(const Gradient& other) {
    assign(other);
    return *this;
}

NameTable& Gradient::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

int Gradient::writeCommands(CommandIO* io) {
    if (const char* name = gradientTypeName(type)) {
        if (io->printLine("Type \"%s\"\n", name) != 0) return -1;
    }
    if (const char* name = gradientInterpName(interpType)) {
        if (io->printLine("InterpType \"%s\"\n", name) != 0) return -1;
    }
    if (io->printLine("InterpSmoothness %f\n", interpSmoothness) != 0) return -1;
    for (ColorStop& stop : colorStops) {
        // The list a stop sits in decides its kind, so the flag is set again from the list before
        // the stop writes itself.
        stop.setOpacityStop(false);
        if (stop.writeObject(io) != 0) return -1;
    }
    for (ColorStop& stop : opacityStops) {
        stop.setOpacityStop(true);
        if (stop.writeObject(io) != 0) return -1;
    }
    return 0;
}

// Stops are copied whole, so the selection moves along with them.
void Gradient::assign(const Gradient& other) {
    if (this == &other) return;
    type = other.type;
    interpType = other.interpType;
    interpSmoothness = other.interpSmoothness;
    colorStops = other.colorStops;
    opacityStops = other.opacityStops;
}

// Leaves both lists empty, which colorAt answers with white; as the opacity list reads white as 1,
// a cleared gradient is opaque white in the modes that do not cut off outside 0..1.
void Gradient::clear() {
    clearStops();
    type = linear;
    interpType = interpSpecialRGB;
    interpSmoothness = 1.0;
}

void Gradient::clearStops() {
    colorStops.clear();
    opacityStops.clear();
}

namespace gradient_detail {

ColorStop makeStop(bool opacity, double position, uint16_t r, uint16_t g, uint16_t b) {
    ColorStop s(opacity);
    s.position = position;
    s.setRGB(r, g, b);
    return s;
}

// Opacity is stored as equal channels so that the red one can be read back. The product is
// truncated: 1.0 gives 65535 and 0.5 gives 32767. The argument has to lie within 0..1, as nothing
// limits it before the cast.
ColorStop opacityStop(double position, double opacity) {
    const auto c = static_cast<uint16_t>(opacity * 65535.0);
    return makeStop(true, position, c, c, c);
}

}  // namespace gradient_detail

// One stop per list is enough: positions before and after it take its colour.
void Gradient::setWhiteDefault() {
    using namespace gradient_detail;
    clear();
    colorStops.push_back(makeStop(false, 0.0, 0xFFFF, 0xFFFF, 0xFFFF));
    opacityStops.push_back(opacityStop(0.0, 1.0));
}

// A white core between pale blue flanks. Opacity climbs from 0 to full at 0.3, holds until 0.7 and
// falls back to 0 at 1, while the colour before 0.25 and after 0.75 stays that of the outermost
// stop.
void Gradient::setBandDefault() {
    using namespace gradient_detail;
    clear();
    colorStops.push_back(makeStop(false, 0.25, 0x8080, 0x8080, 0xFFFF));
    colorStops.push_back(makeStop(false, 0.45, 0xFFFF, 0xFFFF, 0xFFFF));
    colorStops.push_back(makeStop(false, 0.55, 0xFFFF, 0xFFFF, 0xFFFF));
    colorStops.push_back(makeStop(false, 0.75, 0x8080, 0x8080, 0xFFFF));
    opacityStops.push_back(opacityStop(0.0, 0.0));
    opacityStops.push_back(opacityStop(0.3, 1.0));
    opacityStops.push_back(opacityStop(0.7, 1.0));
    opacityStops.push_back(opacityStop(1.0, 0.0));
}

// Up to 0.8 the first opacity stop applies and everything is transparent; it is fully opaque only
// from 0.875 to 0.925 and fades out again at 1. The single colour stop makes the whole band white.
void Gradient::setRingDefault() {
    using namespace gradient_detail;
    clear();
    colorStops.push_back(makeStop(false, 0.9, 0xFFFF, 0xFFFF, 0xFFFF));
    opacityStops.push_back(opacityStop(0.8, 0.0));
    opacityStops.push_back(opacityStop(0.875, 1.0));
    opacityStops.push_back(opacityStop(0.925, 1.0));
    opacityStops.push_back(opacityStop(1.0, 0.0));
}

namespace gradient_detail {

// Brings u into 0..1 by whole steps (the loops of adding or subtracting 1, without looping).
double wrapInto01(double u) {
    // -0.3 gets 1 added and becomes 0.7; 2.3 loses ceil(1.3) = 2 and becomes 0.3. Whole numbers
    // from 1 up end at 1, not 0, so the far end of the gradient keeps its last colour.
    if (u < 0.0) u += std::ceil(-u);
    if (u > 1.0) u -= std::ceil(u - 1.0);
    return u;
}

// A 16-bit channel from an interpolated value: truncated, kept inside 0..65535.
uint16_t channelFrom(double v) {
    // The negated comparison sends NaN to 0 as well, and both limits are tested before the cast,
    // which would be undefined for values outside the 16-bit range.
    if (!(v > 0.0)) return 0;
    if (v >= 65535.0) return 0xFFFF;
    return static_cast<uint16_t>(v);
}

}  // namespace gradient_detail

vlColor Gradient::colorAt(const std::vector<ColorStop>& stops, double t, bool forceRGB,
                          double offset, int mode, int* outIndex) const {
    using namespace gradient_detail;
    // The work runs in four steps: fold t according to mode, answer positions at or beyond the
    // outer stops, find the enclosing pair, then blend the pair through its midpoint. The reported
    // index is a stop number inside the gradient, -2 before it, count + 2 after it and -1 when
    // there are no stops.
    const int count = static_cast<int>(stops.size());
    int report = 0;
    const int kind = forceRGB ? interpRGB : interpType;
    double u = t;
    switch (mode) {
        case edgeRepeat:
            // 2.25 becomes 0.25 and -0.25 becomes 0.75. A positive whole number would become 0 and
            // show the first colour, so it is moved to 0.9999 to show the end of the period
            // instead.
            u = t - offset;
            if (u > 0.0) {
                u -= std::trunc(u);
                if (u == 0.0) u = 0.9999;
            } else if (u < 0.0) {
                u = u - std::trunc(u) + 1.0;
            }
            break;
        case edgeMirror: {
            // Each odd period runs backwards: 1.25 has k = 1 and f = 0.25, flipped to 0.75.
            // Negative values follow the same pattern, where -0.25 gives 0.25, -1.25 gives 0.75
            // without a flip, and -2.25 gives 0.75 flipped to 0.25.
            u = t - offset;
            const double k = std::trunc(u);
            double f = 0.0;
            if (u >= 0.0) {
                f = u - k;
            } else if (u >= -1.0) {
                f = -u;
            } else {
                f = u - k + 1.0;
            }
            const bool odd = std::fmod(k, 2.0) != 0.0;
            if ((odd && k >= 0.0) || (!odd && k < 0.0)) f = 1.0 - f;
            u = f;
            break;
        }
        case edgeClamp: {
            // Clamping happens before the offset is taken off. With t = 1.2 and offset 0.25 the
            // lookup is at 0.75, yet report still says that t was past the end.
            double c = t;
            if (t < 0.0) {
                c = 0.0;
                report = -2;
            } else if (t > 1.0) {
                c = 1.0;
                report = count + 2;
            }
            u = wrapInto01(c - offset);
            break;
        }
        case edgeNone:
            // Outside 0..1 the answer is black even when the list is empty. For the opacity list
            // black means 0, so the gradient is fully transparent there.
            if (t < 0.0 || t > 1.0) {
                if (outIndex != nullptr) *outIndex = t < 0.0 ? -2 : count + 2;
                return vlColor(0, 0, 0, vlColor::kModelRGB);
            }
            u = wrapInto01(t - offset);
            break;
        default:
            // An unknown mode uses t as it is and ignores the offset.
            break;
    }
    // Must come before the first and last stop are accessed below.
    if (count == 0) {
        if (outIndex != nullptr) *outIndex = -1;
        return vlColor(0xFFFF, 0xFFFF, 0xFFFF, vlColor::kModelRGB);
    }
    // A nonzero report, set only by edgeClamp, takes precedence over the index found by the
    // search.
    auto done = [&](const vlColor& c, int index) {
        if (outIndex != nullptr) *outIndex = report != 0 ? report : index;
        return c;
    };
    if (u <= stops[0].position) {
        return done(stops[0].color(), u == stops[0].position ? 0 : -2);
    }
    if (u >= stops[count - 1].position) {
        return done(stops[count - 1].color(),
                    u == stops[count - 1].position ? count - 1 : count + 2);
    }
    // Exact hits are settled first, so among stops at the same position the first one gives the
    // colour. The interval search below can then use strict comparisons, which keeps the divisor
    // b.position - a.position from being 0.
    int i = 0;
    for (; i < count; ++i) {
        if (u == stops[i].position) return done(stops[i].color(), i);
    }
    for (i = 0; i + 1 < count; ++i) {
        if (stops[i].position < u && u < stops[i + 1].position) break;
    }
    // Reached when no interval encloses u, for example when u is NaN and all comparisons fail; the
    // last stop's colour is the answer.
    if (i + 1 >= count) return done(stops[count - 1].color(), count + 2);
    const ColorStop& a = stops[i];
    const ColorStop& b = stops[i + 1];
    const double f = (u - a.position) / (b.position - a.position);
    const double s = interpSmoothness;
    // Smoothness blends between a straight ramp at 0 and an S-curve at 1. For f = 0.25 the curve
    // gives 0.15625, so a smoothness of 0.5 yields 0.203125.
    const double g = s * (3.0 * f * f - 2.0 * f * f * f) + (1.0 - s) * f;
    const double m = a.midPoint;
    // The reciprocals scale the two halves around the midpoint. The special cases avoid dividing
    // by zero when the midpoint sits on one of the stops and one half has no length.
    const double ia = m == 0.0 ? 0.0 : 1.0 / m;
    const double ib = m == 1.0 ? 1.0 : 1.0 / (1.0 - m);
    // HSV and Color Wheel share one path. Hue is blended as a plain number, straight from one
    // value to the other, without going round through the wrap.
    const bool hsv = kind == interpHSV || kind == interpColorWheel;
    double ca[3];
    double cb[3];
    if (hsv) {
        ca[0] = a.color().hue(), ca[1] = a.color().saturation(), ca[2] = a.color().value();
        cb[0] = b.color().hue(), cb[1] = b.color().saturation(), cb[2] = b.color().value();
    } else {
        ca[0] = a.color().rgbRed(), ca[1] = a.color().rgbGreen(), ca[2] = a.color().rgbBlue();
        cb[0] = b.color().rgbRed(), cb[1] = b.color().rgbGreen(), cb[2] = b.color().rgbBlue();
    }
    double mid[3];
    for (int k = 0; k < 3; ++k)
        mid[k] = (ca[k] + cb[k]) * 0.5;
    if (kind == interpSpecialRGB) {
        // The mean's brightness is replaced by the mean brightness of the two stops.
        vlColor mean(static_cast<uint16_t>(mid[0]), static_cast<uint16_t>(mid[1]),
                     static_cast<uint16_t>(mid[2]), vlColor::kModelRGB);
        // Pure red and pure green average to a dark yellow; lifting its value to that of the stops
        // gives a bright yellow halfway.
        const auto v = static_cast<uint16_t>(
            (static_cast<double>(a.color().value()) + b.color().value()) * 0.5);
        mean.setHSV(mean.hue(), mean.saturation(), v);
        mid[0] = mean.rgbRed();
        mid[1] = mean.rgbGreen();
        mid[2] = mean.rgbBlue();
    }
    double out[3];
    for (int k = 0; k < 3; ++k) {
        // The blend goes from the first stop to mid and from mid to the second stop, meeting at g
        // = m. With m = 0.25, g = 0.125 is halfway to mid and g = 0.625 is halfway from mid to the
        // second stop.
        out[k] = g <= m ? ca[k] + (mid[k] - ca[k]) * (g * ia)
                        : mid[k] + (cb[k] - mid[k]) * ((g - m) * ib);
    }
    const int index = u < a.midPoint ? i : (count <= 2 ? 2 : i + 1);
    // The three numbers are hue, saturation and value after an HSV blend, so the model has to be
    // passed along with them.
    const vlColor result(channelFrom(out[0]), channelFrom(out[1]), channelFrom(out[2]),
                         hsv ? vlColor::kModelHSV : vlColor::kModelRGB);
    return done(result, index);
}

// The opacity lookup forces RGB because its channels are grey levels; blending them by the
// gradient's own interpolation could change what the red channel says.
void Gradient::colorAndOpacityAt(double t, vlColor& color, double& opacity, double offset,
                                 int mode) const {
    color = colorAt(colorStops, t, false, offset, mode);
    opacity = colorAt(opacityStops, t, true, offset, mode).rgbRed() / 65535.0;
}

// out needs room for four floats. The colour is not multiplied by the opacity. The two indices
// refer to different lists and either pointer may be null.
void Gradient::sampleRGBA(double t, float* out, double offset, int mode, int* colorIndex,
                          int* opacityIndex) const {
    const vlColor c = colorAt(colorStops, t, false, offset, mode, colorIndex);
    const vlColor o = colorAt(opacityStops, t, true, offset, mode, opacityIndex);
    out[0] = static_cast<float>(c.rgbRed() / 65535.0);
    out[1] = static_cast<float>(c.rgbGreen() / 65535.0);
    out[2] = static_cast<float>(c.rgbBlue() / 65535.0);
    out[3] = static_cast<float>(o.rgbRed() / 65535.0);
}

void Gradient::sampleOpacity(double t, float& out, double offset, int mode, int* index) const {
    out =
        static_cast<float>(colorAt(opacityStops, t, true, offset, mode, index).rgbRed() / 65535.0);
}

// An empty list counts as opaque, in line with the white that colorAt returns for it. The black
// that edgeNone gives outside 0..1 is not considered here.
bool Gradient::hasTransparency() const {
    for (const ColorStop& s : opacityStops) {
        const vlColor& c = s.color();
        if (c.rgbRed() != 0xFFFF || c.rgbGreen() != 0xFFFF || c.rgbBlue() != 0xFFFF) return true;
    }
    return false;
}

// --- editing ---

ColorStop* Gradient::addStop(bool opacity, const ColorStop& stop) {
    // Sorting may move the new stop, so it is looked up again by colour and position. If an equal
    // stop was already there, the pointer may refer to that one. The pointer lasts only until the
    // list next changes.
    std::vector<ColorStop>& list = stops(opacity);
    list.push_back(stop);
    list.back().setOpacityStop(opacity);
    sortStops(opacity);
    const int i = findStop(opacity, stop);
    return i < 0 ? nullptr : &list[static_cast<size_t>(i)];
}

void Gradient::removeStop(bool opacity, int index) {
    std::vector<ColorStop>& list = stops(opacity);
    // An index out of range is ignored, so the -1 of findStop or firstSelected can be passed on
    // directly. The last remaining stop can be removed too.
    if (index < 0 || index >= static_cast<int>(list.size())) return;
    list.erase(list.begin() + index);
}

// Positions are compared exactly, and the midpoint and selection play no part. The first match
// wins.
int Gradient::findStop(bool opacity, const ColorStop& stop) const {
    const std::vector<ColorStop>& list = stops(opacity);
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].color().equals(stop.color()) && list[i].position == stop.position) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void Gradient::sortStops(bool opacity) {
    std::vector<ColorStop>& list = stops(opacity);
    // Exchange sort: a stop moves only past strictly greater positions, so ties keep their
    // order.
    for (size_t i = 0; i < list.size(); ++i) {
        // After pass i, entry i holds the smallest position among the entries from i onward. The
        // cost grows with the square of the count: 4 stops take 6 comparisons.
        for (size_t j = i + 1; j < list.size(); ++j) {
            if (list[i].position > list[j].position) std::swap(list[i], list[j]);
        }
    }
}

// Colour and opacity stops share one selection, so both lists are cleared even when the caller is
// about to select in only one.
void Gradient::clearSelection() {
    for (ColorStop& s : colorStops)
        s.selected = false;
    for (ColorStop& s : opacityStops)
        s.selected = false;
}

void Gradient::selectStop(bool opacity, int index, bool additive) {
    // Clearing comes before the range check, so a call with index -1 and additive false simply
    // deselects everything.
    if (!additive) clearSelection();
    std::vector<ColorStop>& list = stops(opacity);
    if (index >= 0 && index < static_cast<int>(list.size())) {
        list[static_cast<size_t>(index)].selected = true;
    }
}

// Selects all equal stops, not just the first, so duplicates lying on top of each other are picked
// up together.
void Gradient::selectMatching(bool opacity, const ColorStop& stop, bool additive) {
    if (!additive) clearSelection();
    for (ColorStop& s : stops(opacity)) {
        if (s.color().equals(stop.color()) && s.position == stop.position) s.selected = true;
    }
}

int Gradient::firstSelected(bool opacity) const {
    const std::vector<ColorStop>& list = stops(opacity);
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].selected) return static_cast<int>(i);
    }
    return -1;
}

bool Gradient::isSelected(bool opacity, int index) const {
    const std::vector<ColorStop>& list = stops(opacity);
    return index >= 0 && index < static_cast<int>(list.size()) &&
           list[static_cast<size_t>(index)].selected;
}

std::vector<int> Gradient::selectedIndices(bool opacity) const {
    std::vector<int> out;
    const std::vector<ColorStop>& list = stops(opacity);
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].selected) out.push_back(static_cast<int>(i));
    }
    return out;
}

std::vector<double> Gradient::selectedPositions(bool opacity) const {
    std::vector<double> out;
    for (const ColorStop& s : stops(opacity)) {
        if (s.selected) out.push_back(s.position);
    }
    return out;
}

// The copies still have selected set, so a caller that inserts them has to clear it, as
// duplicateSelected does.
std::vector<ColorStop> Gradient::selectedStops(bool opacity) const {
    std::vector<ColorStop> out;
    for (const ColorStop& s : stops(opacity)) {
        if (s.selected) out.push_back(s);
    }
    return out;
}

void Gradient::duplicateSelected(bool opacity) {
    // The loop runs over a separate list of copies because addStop grows and reorders the
    // original. The originals stay selected and the duplicates, at the same positions, do not, so
    // a following colour change affects only the originals.
    for (ColorStop copy : selectedStops(opacity)) {
        copy.selected = false;
        addStop(opacity, copy);
    }
}

// Goes through setColor so that both colour forms are refreshed; position and midpoint are kept.
void Gradient::setSelectedColor(bool opacity, const vlColor& color) {
    for (ColorStop& s : stops(opacity)) {
        if (s.selected) s.setColor(color);
    }
}

namespace gradient_detail {

// The sum is formed as int, so it can leave the 16-bit range without wrapping: 65530 + 10 gives
// 65535, and 5 - 10 gives 0.
uint16_t clampedAdd(uint16_t c, int delta) {
    const int v = c + delta;
    return static_cast<uint16_t>(v < 0 ? 0 : (v > 65535 ? 65535 : v));
}

void adjustColor(vlColor& c, int channel, int delta) {
    // All six components are read before anything is set, since setting one form changes the
    // other. Channels 1 to 3 are red, green and blue, 4 to 6 hue, saturation and value, and 7
    // moves red, green and blue together.
    uint16_t r = c.rgbRed(), g = c.rgbGreen(), b = c.rgbBlue();
    uint16_t h = c.hue(), s = c.saturation(), v = c.value();
    switch (channel) {
        case 1:
            c.setRGB(clampedAdd(r, delta), g, b);
            break;
        case 2:
            c.setRGB(r, clampedAdd(g, delta), b);
            break;
        case 3:
            c.setRGB(r, g, clampedAdd(b, delta));
            break;
        case 4: {
            // Hue wraps where the other channels stop at their limits: 65000 + 1000 comes out as
            // 208 and 1000 - 2000 as 64792. The turn is added or removed only once, so a much
            // larger step ends at the final limits.
            int nh = h + delta;
            if (nh < 0) nh += 65792;
            if (nh > 65535) nh -= 65792;
            nh = nh < 0 ? 0 : (nh > 65535 ? 65535 : nh);
            c.setHSV(static_cast<uint16_t>(nh), s, v);
            break;
        }
        case 5:
            c.setHSV(h, clampedAdd(s, delta), v);
            break;
        case 6:
            c.setHSV(h, s, clampedAdd(v, delta));
            break;
        case 7:
            c.setRGB(clampedAdd(r, delta), clampedAdd(g, delta), clampedAdd(b, delta));
            break;
        default:
            break;
    }
}

}  // namespace gradient_detail

void Gradient::adjustSelected(bool opacity, int channel, double delta, vlColor* extraColor) {
    // Moving all three channels at once is meant for the grey of opacity stops. For colour stops
    // the call ends here, and extraColor stays unchanged as well.
    if (channel == 7 && !opacity) return;
    // Limits delta before the cast, which is undefined for values beyond int. A million is far
    // more than a channel's full range, so saturating channels lose nothing. The fraction is
    // dropped: 0.9 changes nothing.
    const double clampedDelta = delta < -1e6 ? -1e6 : (delta > 1e6 ? 1e6 : delta);
    const int d = static_cast<int>(clampedDelta);
    for (ColorStop& s : stops(opacity)) {
        if (!s.selected) continue;
        // Works on a copy and hands it back through setColor, which brings both colour forms up to
        // date.
        vlColor c = s.color();
        gradient_detail::adjustColor(c, channel, d);
        s.setColor(c);
    }
    // The extra colour is adjusted whether or not a stop is selected.
    if (extraColor != nullptr) gradient_detail::adjustColor(*extraColor, channel, d);
}

// Returns degrees measured from the negative y direction toward positive x: (0, -1) gives 0, (1,
// 0) gives 90, (0, 1) gives 180 and (-1, 0) gives 270. A zero vector has nx and ny at 0 and ends
// up at 270.
double Gradient::directionAngle(double dx, double dy) {
    const double len = std::sqrt(dx * dx + dy * dy);
    const double nx = len > 0.0 ? dx / len : 0.0;
    const double ny = len > 0.0 ? dy / len : 0.0;
    const double q = -ny;
    // The early returns give exact values for the axis directions and also catch a q that rounding
    // has pushed slightly past 1 or -1, where acos has no result.
    if (std::fabs(1.0 - q) <= 1e-8) return 0.0;
    if (std::fabs(-1.0 - q) < 1e-8) return 180.0;
    if (std::fabs(q) < 1e-8) return nx > 0.0 ? 90.0 : 270.0;
    double a = std::acos(q) * 57.2957786667;
    // acos covers only 0..180, so directions with negative x are mirrored: (-1, -1) first gives 45
    // and then 315.
    if (nx < 0.0) a = 360.0 - a;
    return a;
}
