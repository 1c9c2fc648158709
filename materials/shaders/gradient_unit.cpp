/*
 * Reads, writes and copies a gradient fill's settings, and turns a point in the plane into a
 * colour. Constructing the first unit registers one reader per command word; each reader parses
 * its arguments from the CommandIO and stores them in the unit it is handed. Settings with a fixed
 * set of choices are held as codes from 1 but stored in text as words, translated through shared
 * name tables. The colour ramp is a separate Gradient owned by the unit, which receives its own
 * commands once a nested "begin" pushes it. For sampling, positionAt reduces a point to one ramp
 * position according to the gradient's type, and samplePoint looks that position up.
 */
#include "materials/shaders/gradient_unit.h"

#include <cmath>
#include <cstring>
#include <string>

#include "core/command_io.h"

namespace gradient_unit_detail {

// A word's code is its index plus 1, so reordering entries changes what codes already held in
// memory mean. The table lengths are repeated by hand at registration and in writeCommands and
// must change along with the tables.
const char* const kTargetTypes[8] = {"None",   "Alpha",       "Brightness", "BrightnessAlpha",
                                     "Circle", "CircleAlpha", "Square",     "SquareAlpha"};
const char* const kProcessing[5] = {"None", "Invert", "EdgesOnly", "InnerGlow", "OuterGlow"};
// Same order as Gradient::Edge, so the codes 1 to 4 agree with edgeRepeat to edgeNone.
const char* const kEdges[4] = {"Repeat", "Mirror", "Clamp", "None"};
const char* const kTransfer[8] = {"Normal", "Screen",     "Multiply",   "Overlay",
                                  "Add",    "MagicGlue1", "MagicGlue2", "MagicGlue3"};

// Codes run from 1; an unknown code writes as fallback.
const char* nameOf(const char* const* names, int count, int code, int fallback) {
    // The fallback is not range-checked and must itself lie in 1..count. With 8 target types and
    // fallback 2, code 9 writes "Alpha".
    return names[(code >= 1 && code <= count ? code : fallback) - 1];
}

// Exact, case-sensitive match: "Circle" in kTargetTypes sits at index 4 and gives 5. An unknown
// word yields the fallback instead of an error, so reading carries on.
int codeOf(const char* const* names, int count, const char* word, int fallback) {
    for (int k = 0; k < count; ++k) {
        if (std::strcmp(word, names[k]) == 0) return k + 1;
    }
    return fallback;
}

// Unchecked cast; it holds because these readers are registered only by GradientUnit's
// constructor.
GradientUnit* self(CommandEnabler* object) {
    return static_cast<GradientUnit*>(object);
}

int readName(CommandIO* io, CommandEnabler* object) {
    char word[256];
    if (io->readToken(word, static_cast<int>(sizeof word)) != 0) return -1;
    self(object)->name = word;
    return 0;
}

// The field, table, count and fallback are template arguments, so each instantiation is a plain
// function with the signature registerCommand takes. A failed read leaves the field as it was.
template <int32_t GradientUnit::*Field, const char* const* Names, int Count, int Fallback>
int readNamed(CommandIO* io, CommandEnabler* object) {
    char word[64];
    if (io->readToken(word, static_cast<int>(sizeof word)) != 0) return -1;
    self(object)->*Field = codeOf(Names, Count, word, Fallback);
    return 0;
}

template <double GradientUnit::*Field>
int readValue(CommandIO* io, CommandEnabler* object) {
    return io->readDouble(&(self(object)->*Field));
}

// Cutoffs were once kept as 0..255.
template <double GradientUnit::*Field>
int readCutoff(CommandIO* io, CommandEnabler* object) {
    double v = 0.0;
    if (io->readDouble(&v) != 0) return -1;
    // Only values above 1 are rescaled: 127.5 becomes 0.5, while 1.0 stays 1.0.
    self(object)->*Field = v > 1.0 ? v / 255.0 : v;
    return 0;
}

template <double (GradientUnit::*Field)[2]>
int readPair(CommandIO* io, CommandEnabler* object) {
    double v[2] = {(self(object)->*Field)[0], (self(object)->*Field)[1]};
    // Both numbers are read before either is stored, so a failure on the second leaves the old
    // pair whole.
    if (io->readDouble(&v[0]) != 0 || io->readDouble(&v[1]) != 0) return -1;
    (self(object)->*Field)[0] = v[0];
    (self(object)->*Field)[1] = v[1];
    return 0;
}

template <bool GradientUnit::*Field>
int readFlag(CommandIO* io, CommandEnabler* object) {
    int v = 0;
    if (io->readOnOff(&v) != 0) return -1;
    self(object)->*Field = v != 0;
    return 0;
}

int readOversampling(CommandIO* io, CommandEnabler* object) {
    int v = 0;
    if (io->readOnOff(&v) != 0) return -1;
    self(object)->oversampling = v;
    return 0;
}

int readBegin(CommandIO* io, CommandEnabler* object) {
    char word[64];
    if (io->readToken(word, static_cast<int>(sizeof word)) != 0) return -1;
    if (std::strcmp(word, "Gradient") != 0) return io->failWith(CommandMessage::unknownClass, word);
    Gradient& g = self(object)->gradient();
    // Drops the stops the unit already holds, such as the constructor's defaults, before the
    // nested commands arrive. Type, interpolation and smoothness survive until a command replaces
    // them.
    g.clearStops();
    // The stack gets a plain pointer; the unit keeps ownership and must outlive the nested read.
    io->pushObject(&g);
    return 0;
}

int readEnd(CommandIO* io, CommandEnabler*) {
    char word[64];
    if (io->readToken(word, static_cast<int>(sizeof word)) != 0) return -1;
    if (std::strcmp(word, "GradientUnit") != 0) return -1;
    // Popped only once the closing word has matched, so a wrong word leaves the object stack
    // untouched.
    io->popObject();
    return 0;
}

}  // namespace gradient_unit_detail

GradientUnit::GradientUnit() : gradient_(std::make_unique<Gradient>()) {
    using namespace gradient_unit_detail;
    // A function-local static runs its initializer once, so only the first unit registers the
    // commands. The captured pointer is used during that call and not kept.
    static const bool registered = [this] {
        registerCommand("Name", readName);
        // The last two arguments are the table length and the fallback code. The fallbacks here
        // match those in writeCommands: 2 for the target type, 1 for the others.
        registerCommand("TargetType", readNamed<&GradientUnit::targetType, kTargetTypes, 8, 2>);
        registerCommand("TargetProcessing",
                        readNamed<&GradientUnit::targetProcessing, kProcessing, 5, 1>);
        registerCommand("OuterEdges", readNamed<&GradientUnit::outerEdges, kEdges, 4, 1>);
        registerCommand("TransferMode", readNamed<&GradientUnit::transferMode, kTransfer, 8, 1>);
        registerCommand("TargetBrightCutoff", readCutoff<&GradientUnit::targetBrightCutoff>);
        registerCommand("TargetDarkCutoff", readCutoff<&GradientUnit::targetDarkCutoff>);
        registerCommand("TargetThickness", readValue<&GradientUnit::targetThickness>);
        registerCommand("TargetFeather", readValue<&GradientUnit::targetFeather>);
        registerCommand("TargetSizeH", readValue<&GradientUnit::targetSizeH>);
        registerCommand("TargetSizeV", readValue<&GradientUnit::targetSizeV>);
        registerCommand("TargetShear", readValue<&GradientUnit::targetShear>);
        registerCommand("Size", readValue<&GradientUnit::size>);
        registerCommand("Rotation", readValue<&GradientUnit::rotation>);
        registerCommand("Angle", readValue<&GradientUnit::angle>);
        registerCommand("Stretch", readValue<&GradientUnit::stretch>);
        registerCommand("ScaleRepeats", readValue<&GradientUnit::scaleRepeats>);
        registerCommand("AsymDirection", readValue<&GradientUnit::asymDirection>);
        registerCommand("AsymAmount", readValue<&GradientUnit::asymAmount>);
        registerCommand("Shift", readValue<&GradientUnit::shift>);
        registerCommand("Boost", readValue<&GradientUnit::boost>);
        registerCommand("TargetPosition", readPair<&GradientUnit::targetPosition>);
        registerCommand("StartPosition", readPair<&GradientUnit::startPosition>);
        registerCommand("TargetShowTarget", readFlag<&GradientUnit::targetShowTarget>);
        registerCommand("Flip", readFlag<&GradientUnit::flip>);
        registerCommand("CompositeOnOriginal", readFlag<&GradientUnit::compositeOnOriginal>);
        registerCommand("Oversampling", readOversampling);
        registerCommand("begin", readBegin);
        registerCommand("end", readEnd);
        return true;
    }();
    (void)registered;
    gradient_->setBandDefault();
}

GradientUnit::GradientUnit(const char* unitName) : GradientUnit() {
    name = unitName != nullptr ? unitName : "";
}

// The name is copied here because assign leaves it out. A new Gradient is allocated so that the
// two units never share one.
GradientUnit::GradientUnit(const GradientUnit& other)
    : CommandEnabler(other), name(other.name), gradient_(std::make_unique<Gradient>()) {
    assign(other);
}

NameTable& GradientUnit::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

// Copies every setting except the name. The ramp is copied into the Gradient already owned, so
// pointers to it stay valid. A new setting needs a line here, in writeCommands and in the
// registration list.
void GradientUnit::assign(const GradientUnit& o) {
    if (this == &o) return;
    targetType = o.targetType;
    targetProcessing = o.targetProcessing;
    targetBrightCutoff = o.targetBrightCutoff;
    targetDarkCutoff = o.targetDarkCutoff;
    targetThickness = o.targetThickness;
    targetFeather = o.targetFeather;
    targetSizeH = o.targetSizeH;
    targetSizeV = o.targetSizeV;
    targetShear = o.targetShear;
    targetPosition[0] = o.targetPosition[0];
    targetPosition[1] = o.targetPosition[1];
    targetShowTarget = o.targetShowTarget;
    startPosition[0] = o.startPosition[0];
    startPosition[1] = o.startPosition[1];
    size = o.size;
    rotation = o.rotation;
    angle = o.angle;
    stretch = o.stretch;
    outerEdges = o.outerEdges;
    scaleRepeats = o.scaleRepeats;
    asymDirection = o.asymDirection;
    asymAmount = o.asymAmount;
    gradient_->assign(*o.gradient_);
    flip = o.flip;
    shift = o.shift;
    oversampling = o.oversampling;
    boost = o.boost;
    transferMode = o.transferMode;
    compositeOnOriginal = o.compositeOnOriginal;
}

// A failed line does not stop the later ones; results are OR-ed together and any nonzero one
// becomes -1. %f keeps six decimals, so a third is stored as 0.333333.
int GradientUnit::writeCommands(CommandIO* io) {
    using namespace gradient_unit_detail;
    int r = io->printLine("Name %s\n", CommandIO::quoted(name).c_str());
    r |= gradient_->writeObject(io);
    r |= io->printLine("TargetType \"%s\"\n", nameOf(kTargetTypes, 8, targetType, 2));
    r |= io->printLine("TargetProcessing \"%s\"\n", nameOf(kProcessing, 5, targetProcessing, 1));
    r |= io->printLine("TargetBrightCutoff %f\n", targetBrightCutoff);
    r |= io->printLine("TargetDarkCutoff %f\n", targetDarkCutoff);
    r |= io->printLine("TargetThickness %f\n", targetThickness);
    r |= io->printLine("TargetFeather %f\n", targetFeather);
    r |= io->printLine("TargetSizeH %f\n", targetSizeH);
    r |= io->printLine("TargetSizeV %f\n", targetSizeV);
    r |= io->printLine("TargetShear %f\n", targetShear);
    r |= io->printLine("TargetPosition %f %f\n", targetPosition[0], targetPosition[1]);
    r |= io->printLine("TargetShowTarget %d\n", targetShowTarget ? 1 : 0);
    r |= io->printLine("StartPosition %f %f\n", startPosition[0], startPosition[1]);
    r |= io->printLine("Size %f\n", size);
    r |= io->printLine("Rotation %f\n", rotation);
    r |= io->printLine("Angle %f\n", angle);
    r |= io->printLine("Stretch %f\n", stretch);
    r |= io->printLine("OuterEdges \"%s\"\n", nameOf(kEdges, 4, outerEdges, 1));
    r |= io->printLine("ScaleRepeats %f\n", scaleRepeats);
    r |= io->printLine("AsymDirection %f\n", asymDirection);
    r |= io->printLine("AsymAmount %f\n", asymAmount);
    r |= io->printLine("Flip %d\n", flip ? 1 : 0);
    r |= io->printLine("Shift %f\n", shift);
    r |= io->printLine("Oversampling %d\n", oversampling);
    r |= io->printLine("Boost %f\n", boost);
    r |= io->printLine("TransferMode \"%s\"\n", nameOf(kTransfer, 8, transferMode, 1));
    r |= io->printLine("CompositeOnOriginal %d\n", compositeOnOriginal ? 1 : 0);
    return r != 0 ? -1 : 0;
}

// Takes x and y as given, applying none of the unit's size, rotation or position settings. An
// unknown type is treated as linear.
double GradientUnit::positionAt(double x, double y) const {
    switch (gradient_->type) {
        case Gradient::linear:
            // The ramp runs against x: x = 0.25 gives 0.75.
            return 1.0 - x;
        case Gradient::radial:
            return Gradient::directionAngle(x, y) / 360.0;
        case Gradient::mirrorWrap: {
            double a = Gradient::directionAngle(x, y);
            // Folds the second half turn onto the first, so 270 degrees becomes 90 and gives about
            // 0.5. The factor 1.999 instead of 2 keeps 180 degrees at 0.9995, just short of the
            // ramp's end.
            if (a > 180.0) a = std::fabs(a - 360.0);
            return std::fabs(1.999 * a / 360.0);
        }
        case Gradient::circle:
            return std::sqrt(x * x + y * y);
        case Gradient::square:
            // Lines of equal position are squares around the origin: (0.3, -0.8) gives 0.8.
            return std::fmax(std::fabs(x), std::fabs(y));
        case Gradient::triangle:
            // The largest of three directional distances, 120 degrees apart, makes lines of equal
            // position equilateral triangles; 1.7320508 is the square root of 3. Position 0.5 has
            // its flat side at y = -0.5 and its opposite corner at (0, 1).
            return 0.5 * std::fmax(-2.0 * y, std::fmax(y - 1.7320508 * x, y + 1.7320508 * x));
        default:
            return 1.0 - x;
    }
}

// out must have room for four floats: red, green, blue and alpha.
void GradientUnit::samplePoint(double x, double y, float* out) const {
    gradient_->sampleRGBA(positionAt(x, y), out, 0.0, Gradient::edgeRepeat);
}
