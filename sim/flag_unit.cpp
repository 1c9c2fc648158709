/*
 * Holds a flag's settings and moves them between memory and a keyword text format, and computes
 * the gusts of its wind. registerFlagCommands ties each keyword to a small reader that checks the
 * value and stores it in one field, and writeCommands prints the fields back under the same
 * keywords. Choices such as the lock edge are kept as numbers from 1 and written as names. A
 * library cap stays at style -1 from its reading until the end keyword looks its name up. The gust
 * curve is made from a seed on first use and kept as key frames.
 */
#include "sim/flag_unit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "anim/pose_settings.h"
#include "core/command_io.h"
#include "core/random_uniform.h"
#include "sim/flag_cap_names.h"
#include "sim/vl_flag.h"

namespace flag_unit_detail {

// The order is the numbering: an entry's value is its index + 1, and lockEdgeIsVertical relies on
// these positions. A new name can only go at the end, and the counts passed with the table must
// follow.
const char* const kLockEdges[] = {"None",       "Left",       "Right", "Top",   "Bottom",
                                  "Left_Right", "Top_Bottom", "All",   "Center"};
const char* const kLockPoints[] = {
    "None", "Edge", "Corners", "Corners_One_Center", "Corners_Two_Centers", "Two_Centers"};
const char* const kPoleTypes[] = {"None", "Cylinder", "Cube", "Plane"};

int matchName(const char* word, const char* const* names, int count, int fallback) {
    // Names match with their case. "Top" is at index 3 of kLockEdges and gives 4; "top" gives the
    // fallback.
    for (int i = 0; i < count; ++i)
        if (std::strcmp(word, names[i]) == 0) return i + 1;
    return fallback;
}

const char* nameOf(int value, const char* const* names, int count, const char* fallback) {
    // The reverse of matchName. The fallbacks used for writing name the same choices as those for
    // reading, so an out-of-range value is saved as what an unknown name is read as.
    return value >= 1 && value <= count ? names[value - 1] : fallback;
}

// The shortest text that reads back as the same double; "%g" dropped digits past the sixth.
std::string exact(double value) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating zero, so the string is built from the end pointer. The
    // shortest form of a double fits easily in 64 characters.
    return std::string(buffer, r.ptr);
}

std::string exact3(const Vector3& v) {
    return exact(v.x) + " " + exact(v.y) + " " + exact(v.z);
}

const char* capText(int style, const std::string& name) {
    // The result may point into name, so it is valid only as long as that string is unchanged.
    if (style >= 3 || (style == -1 && !name.empty())) return name.c_str();
    // A cap whose file was missing when it was read runs as None but keeps its name, so that
    // saving does not lose it.
    if (style == 1 && !name.empty()) return name.c_str();
    // Style 2 ends here, and so does -1 without a name.
    return style == 1 ? "None" : "Ball";
}

FlagUnit* unit(CommandEnabler* self) {
    return static_cast<FlagUnit*>(self);
}

int readText(CommandIO* io, std::string& target) {
    // One more than the longest text, for the terminating zero. The target changes only when a
    // token was read.
    char word[FlagUnit::kMaxTextLength + 1];
    if (io->readToken(word, sizeof word) != 0) return -1;
    target = word;
    return 0;
}

// The field is a template argument, so each field gets a plain function of its own with the
// signature that registerCommand takes.
template <double FlagUnit::*M>
int readDouble(CommandIO* io, CommandEnabler* self) {
    return io->readDouble(&(unit(self)->*M));
}

template <double FlagUnit::*M>
int readScale(CommandIO* io, CommandEnabler* self) {
    double v = 0.0;
    if (io->readDouble(&v) != 0) return -1;
    // NaN is tested by itself because NaN < 0.01 is false. The floor keeps the scale above 0, as
    // FlagCoupling::planePoint divides by ScaleX.
    unit(self)->*M = std::isnan(v) || v < 0.01 ? 0.01 : v;
    return 0;
}

// An integer held to [lo, hi]: counts and sizes from a file are not trusted.
template <int32_t FlagUnit::*M, int32_t Lo, int32_t Hi>
int readInt(CommandIO* io, CommandEnabler* self) {
    int v = 0;
    if (io->readOnOff(&v) != 0) return -1;
    // A grid size of 1 is raised to 2, and a number above Hi becomes Hi. A failed read returns
    // earlier and leaves the field as it was.
    unit(self)->*M = std::clamp<int32_t>(v, Lo, Hi);
    return 0;
}

template <bool FlagUnit::*M>
int readFlag(CommandIO* io, CommandEnabler* self) {
    int v = 0;
    if (io->readOnOff(&v) != 0) return -1;
    unit(self)->*M = v != 0;
    return 0;
}

template <uint32_t FlagUnit::*M>
int readSeed(CommandIO* io, CommandEnabler* self) {
    return io->readUnsignedLong(&(unit(self)->*M));
}

template <Vector3 FlagUnit::*M>
int readVector(CommandIO* io, CommandEnabler* self) {
    double v[3];
    if (io->readVector3(v) != 0) return -1;
    unit(self)->*M = Vector3{v[0], v[1], v[2]};
    return 0;
}

template <int32_t FlagUnit::*M, int (*Map)(const char*), int Max>
int readNamed(CommandIO* io, CommandEnabler* self) {
    char word[Max + 1];
    if (io->readToken(word, sizeof word) != 0) return -1;
    // An unknown word is no error: Map turns it into its default and reading goes on.
    unit(self)->*M = Map(word);
    return 0;
}

int readName(CommandIO* io, CommandEnabler* self) {
    return readText(io, unit(self)->Name);
}
int readPoleName(CommandIO* io, CommandEnabler* self) {
    return readText(io, unit(self)->FlagpoleName);
}

int readMeshType(CommandIO* io, CommandEnabler* self) {
    int v = 0;
    if (io->readOnOff(&v) != 0) return -1;
    // Mesh type 4 is stored as 3, and is therefore written back as 3; other numbers pass
    // unchanged.
    unit(self)->MeshType = v == 4 ? 3 : v;
    return 0;
}

int readShearLR(CommandIO* io, CommandEnabler* self) {
    int v = 0;
    if (io->readOnOff(&v) != 0) return -1;
    // Sets the same field as the MeshType keyword, so the later of the two in a file wins.
    // writeCommands prints only MeshType.
    unit(self)->MeshType = v != 0 ? 1 : 2;
    return 0;
}

int readSloMo(CommandIO* io, CommandEnabler* self) {
    double v = 0.0;
    if (io->readDouble(&v) != 0) return -1;
    // Zero, negative and unreadable values run as 1; a huge factor would ask for endless steps.
    unit(self)->SloMo = std::isnan(v) || v <= 0.0 ? 1.0 : std::min(v, FlagUnit::kMaxSloMo);
    return 0;
}

template <int32_t FlagUnit::*Style, std::string FlagUnit::*CapName>
int readCap(CommandIO* io, CommandEnabler* self) {
    std::string word;
    if (readText(io, word) != 0) return -1;
    // Gives 1, 2 or -1. The -1 is a marker that lasts until readEnd has the names matched; no list
    // of caps is needed before then.
    unit(self)->*Style = capStyleFromName(word.c_str());
    // Only a cap from the libraries has a name; None and Ball are styles of their own.
    unit(self)->*CapName = unit(self)->*Style < 0 ? word : std::string();
    return 0;
}

int readEnd(CommandIO* io, CommandEnabler* self) {
    char token[64];
    if (io->readToken(token, sizeof token) != 0) return -1;
    // The word after "end" must be this object's class name. On a mismatch the object is not
    // popped and its caps stay unmatched.
    if (std::strcmp(token, self->className()) != 0) return -1;
    // Here the whole block has been read, so both cap names are known. The first flag to arrive
    // here may cause the library folders to be read.
    unit(self)->matchCapNames(flagCapNames(true), flagCapNames(false));
    io->popObject();
    return 0;
}

}  // namespace flag_unit_detail

int lockEdgeFromName(const char* name) {
    // The fallback 2 is Left.
    return flag_unit_detail::matchName(name, flag_unit_detail::kLockEdges, 9, 2);
}
int lockPointsFromName(const char* name) {
    // The fallback 4 is Corners_One_Center.
    return flag_unit_detail::matchName(name, flag_unit_detail::kLockPoints, 6, 4);
}
int flagpoleTypeFromName(const char* name) {
    return flag_unit_detail::matchName(name, flag_unit_detail::kPoleTypes, 4, 1);
}
int capStyleFromName(const char* name) {
    if (std::strcmp(name, "None") == 0) return 1;
    if (std::strcmp(name, "Ball") == 0) return 2;
    // Any other word counts as a library cap; whether such a cap exists is settled in
    // matchCapNames.
    return -1;
}
int selfCollisionFromName(const char* name) {
    if (std::strcmp(name, "Fast") == 0) return 2;
    if (std::strcmp(name, "Accurate") == 0) return 3;
    // "None" and unknown words both give 1. The values 2 and 3 must stay in step with the names in
    // writeCommands.
    return 1;
}

// The defaults follow from the whole-number height: 48 gives a nudge of 21.6, a pivot at 48, a
// pole 96 long and a radius of 0.96. Both scales start equal.
FlagUnit::FlagUnit(const char* name, double width, double height, double scale)
    : Width(std::trunc(width)),
      Height(std::trunc(height)),
      ScaleX(scale),
      ScaleY(scale),
      FlagNudge{0.0, 0.45 * std::trunc(height), 0.0},
      PolePivot{0.0, std::trunc(height), 0.0},
      FlagpoleLength(2.0 * std::trunc(height)),
      FlagpoleRadius(0.02 * std::trunc(height)),
      localWindDirection(windDirectionFromAngles(85.0, 5.0)) {
    registerFlagCommands();
    // A longer name is cut to the length readText can read back, and a null name becomes empty.
    Name = name != nullptr ? std::string(name).substr(0, kMaxTextLength) : std::string();
}

// The numbers given here last only until assign overwrites them. The per-frame records are not
// copied, so the new unit starts without any.
FlagUnit::FlagUnit(const FlagUnit& other)
    : CommandEnabler(other),
      Width(0),
      Height(0),
      ScaleX(1),
      ScaleY(1),
      FlagpoleLength(0),
      FlagpoleRadius(0) {
    assign(other);
}

void FlagUnit::assign(const FlagUnit& o) {
    // Copying onto itself would be wasted work, so it ends here.
    if (this == &o) return;
    // The per-frame records are the flag object's business: keep ours.
    auto windSpeeds = std::move(windSpeedRecords);
    auto windDirections = std::move(windDirectionRecords);
    auto gravities = std::move(gravityRecords);
    auto placements = std::move(placementRecords);
    auto nudges = std::move(nudgeRecords);
    auto extras = std::move(extraRecords);
    // Each field is listed by hand: one that is missing here silently keeps the target's old
    // value. A new setting has to be added here as well as to the reading and writing.
    Name = o.Name;
    Width = o.Width;
    Height = o.Height;
    ScaleX = o.ScaleX;
    ScaleY = o.ScaleY;
    Nu = o.Nu;
    Nv = o.Nv;
    MeshType = o.MeshType;
    Mass = o.Mass;
    EdgeMassPercent = o.EdgeMassPercent;
    Stretch = o.Stretch;
    Bend = o.Bend;
    Shear = o.Shear;
    AirFriction = o.AirFriction;
    LockEdge = o.LockEdge;
    LockPoints = o.LockPoints;
    PreRollTime = o.PreRollTime;
    PreRollFrames = o.PreRollFrames;
    AccuracySteps = o.AccuracySteps;
    SelfCollision = o.SelfCollision;
    MotionBlurPasses = o.MotionBlurPasses;
    SloMo = o.SloMo;
    WindVariation = o.WindVariation;
    WindVariationSeed = o.WindVariationSeed;
    // The curve goes along with the seed and strength it was made from, so the copy shows the same
    // gusts without building them again.
    variationFrames = o.variationFrames;
    variationValues = o.variationValues;
    UseLocalForces = o.UseLocalForces;
    FlagNudge = o.FlagNudge;
    PolePivot = o.PolePivot;
    FlagpoleName = o.FlagpoleName;
    FlagpoleNameIndex = o.FlagpoleNameIndex;
    ShowFlagpole = o.ShowFlagpole;
    FlagpoleType = o.FlagpoleType;
    FlagpoleLength = o.FlagpoleLength;
    FlagpoleRadius = o.FlagpoleRadius;
    ShowFlagpoleCap = o.ShowFlagpoleCap;
    FlagpoleTopCapStyle = o.FlagpoleTopCapStyle;
    topCapName = o.topCapName;
    FlagpoleTopCapScale = o.FlagpoleTopCapScale;
    FlagpoleBottomCapStyle = o.FlagpoleBottomCapStyle;
    bottomCapName = o.bottomCapName;
    FlagpoleBottomCapScale = o.FlagpoleBottomCapScale;
    SpeedGeneratorSeed = o.SpeedGeneratorSeed;
    SpeedGeneratorType = o.SpeedGeneratorType;
    LoopOn = o.LoopOn;
    LoopAnchor = o.LoopAnchor;
    LoopRepeat = o.LoopRepeat;
    LoopBlend = o.LoopBlend;
    Flatten = o.Flatten;
    localWindDirection = o.localWindDirection;
    localWindSpeed = o.localWindSpeed;
    localGravity = o.localGravity;
    frameRate = o.frameRate;
    timeStep = o.timeStep;
    timeDivisor = o.timeDivisor;
    placement = o.placement;
    recordedExtra = o.recordedExtra;
    useRecords = o.useRecords;
    useRecordedPlacement = o.useRecordedPlacement;
    thirdSwitch = o.thirdSwitch;
    runCounter = o.runCounter;
    sceneFrameEnd = o.sceneFrameEnd;
    sceneFramesPerSecond = o.sceneFramesPerSecond;
    windSpeedRecords = std::move(windSpeeds);
    windDirectionRecords = std::move(windDirections);
    gravityRecords = std::move(gravities);
    placementRecords = std::move(placements);
    nudgeRecords = std::move(nudges);
    extraRecords = std::move(extras);
}

NameTable& FlagUnit::commandTable() {
    // One table for the class, made at the first call and shared by its objects. That works
    // because the readers get the object as an argument.
    static NameTable table(kCommandTableBuckets);
    return table;
}

void FlagUnit::registerFlagCommands() {
    namespace d = flag_unit_detail;
    using U = FlagUnit;
    registerCommand("Name", d::readName);
    registerCommand("Width", d::readDouble<&U::Width>);
    registerCommand("Height", d::readDouble<&U::Height>);
    registerCommand("ScaleX", d::readScale<&U::ScaleX>);
    registerCommand("ScaleY", d::readScale<&U::ScaleY>);
    // Nu and Nv are the cloth's columns and rows; at least 2 each are needed for a single cell.
    registerCommand("Nu", d::readInt<&U::Nu, 2, kMaxGridSize>);
    registerCommand("Nv", d::readInt<&U::Nv, 2, kMaxGridSize>);
    registerCommand("MeshType", d::readMeshType);
    registerCommand("ShearLR", d::readShearLR);
    registerCommand("LockEdge", d::readNamed<&U::LockEdge, lockEdgeFromName, 255>);
    registerCommand("LockPoints", d::readNamed<&U::LockPoints, lockPointsFromName, 255>);
    registerCommand("Mass", d::readDouble<&U::Mass>);
    registerCommand("EdgeMassPercent", d::readDouble<&U::EdgeMassPercent>);
    registerCommand("Stretch", d::readDouble<&U::Stretch>);
    registerCommand("Bend", d::readDouble<&U::Bend>);
    registerCommand("Shear", d::readDouble<&U::Shear>);
    registerCommand("AirFriction", d::readDouble<&U::AirFriction>);
    registerCommand("AccuracySteps", d::readInt<&U::AccuracySteps, 0, kMaxAccuracySteps>);
    // The full int32 range as limits means that the number is stored as read.
    registerCommand("MotionBlurPasses", d::readInt<&U::MotionBlurPasses, INT32_MIN, INT32_MAX>);
    registerCommand("SloMo", d::readSloMo);
    registerCommand("WindVariation", d::readDouble<&U::WindVariation>);
    registerCommand("WindVariationSeed", d::readSeed<&U::WindVariationSeed>);
    registerCommand("UseLocalForces", d::readFlag<&U::UseLocalForces>);
    registerCommand("FlagpoleName", d::readPoleName);
    registerCommand("FlagpoleNameIndex", d::readInt<&U::FlagpoleNameIndex, INT32_MIN, INT32_MAX>);
    registerCommand("ShowFlagpole", d::readFlag<&U::ShowFlagpole>);
    registerCommand("FlagpoleType", d::readNamed<&U::FlagpoleType, flagpoleTypeFromName, 255>);
    registerCommand("FlagpoleLength", d::readDouble<&U::FlagpoleLength>);
    registerCommand("FlagpoleRadius", d::readDouble<&U::FlagpoleRadius>);
    registerCommand("ShowFlagpoleCap", d::readFlag<&U::ShowFlagpoleCap>);
    registerCommand("FlagpoleTopCapStyle", d::readCap<&U::FlagpoleTopCapStyle, &U::topCapName>);
    registerCommand("FlagpoleTopCapScale", d::readDouble<&U::FlagpoleTopCapScale>);
    registerCommand("FlagpoleBottomCapStyle",
                    d::readCap<&U::FlagpoleBottomCapStyle, &U::bottomCapName>);
    registerCommand("FlagpoleBottomCapScale", d::readDouble<&U::FlagpoleBottomCapScale>);
    registerCommand("SpeedGeneratorSeed", d::readSeed<&U::SpeedGeneratorSeed>);
    registerCommand("SpeedGeneratorType", d::readInt<&U::SpeedGeneratorType, INT32_MIN, INT32_MAX>);
    registerCommand("PreRollTime", d::readDouble<&U::PreRollTime>);
    // The upper limit bounds the work of a load, since recordAndPreRoll steps the cloth once per
    // pre-roll frame.
    registerCommand("PreRollFrames", d::readInt<&U::PreRollFrames, 0, kMaxPreRollFrames>);
    registerCommand("SelfCollision", d::readNamed<&U::SelfCollision, selfCollisionFromName, 63>);
    registerCommand("FlagNudge", d::readVector<&U::FlagNudge>);
    registerCommand("PolePivot", d::readVector<&U::PolePivot>);
    registerCommand("LoopOn", d::readFlag<&U::LoopOn>);
    registerCommand("LoopAnchor", d::readInt<&U::LoopAnchor, INT32_MIN, INT32_MAX>);
    registerCommand("LoopRepeat", d::readInt<&U::LoopRepeat, INT32_MIN, INT32_MAX>);
    registerCommand("LoopBlend", d::readInt<&U::LoopBlend, INT32_MIN, INT32_MAX>);
    registerCommand("Flatten", d::readDouble<&U::Flatten>);
    registerCommand("end", d::readEnd);
}

int FlagUnit::writeCommands(CommandIO* io) {
    namespace d = flag_unit_detail;
    // Names are quoted so that one with spaces is read back as a single token. The closing "end"
    // line is not printed here.
    io->printLine("Name %s\n", CommandIO::quoted(Name).c_str());
    io->printLine("Width %s\n", d::exact(Width).c_str());
    io->printLine("Height %s\n", d::exact(Height).c_str());
    io->printLine("ScaleX %s\n", d::exact(ScaleX).c_str());
    io->printLine("ScaleY %s\n", d::exact(ScaleY).c_str());
    io->printLine("Nu %d\n", Nu);
    io->printLine("Nv %d\n", Nv);
    io->printLine("MeshType %d\n", MeshType);
    io->printLine("LockEdge %s\n", d::nameOf(LockEdge, d::kLockEdges, 9, "Left"));
    io->printLine("LockPoints %s\n",
                  d::nameOf(LockPoints, d::kLockPoints, 6, "Corners_One_Center"));
    io->printLine("Mass %s\n", d::exact(Mass).c_str());
    io->printLine("EdgeMassPercent %s\n", d::exact(EdgeMassPercent).c_str());
    io->printLine("Stretch %s\n", d::exact(Stretch).c_str());
    io->printLine("Bend %s\n", d::exact(Bend).c_str());
    io->printLine("Shear %s\n", d::exact(Shear).c_str());
    io->printLine("AirFriction %s\n", d::exact(AirFriction).c_str());
    io->printLine("AccuracySteps %d\n", AccuracySteps);
    io->printLine("MotionBlurPasses %d\n", MotionBlurPasses);
    io->printLine("SloMo %s\n", d::exact(SloMo).c_str());
    io->printLine("WindVariation %s\n", d::exact(WindVariation).c_str());
    // Seeds are unsigned 32-bit numbers and need %u; with %d, those above 2147483647 would come
    // out negative.
    io->printLine("WindVariationSeed %u\n", WindVariationSeed);
    io->printLine("UseLocalForces %d\n", UseLocalForces ? 1 : 0);
    io->printLine("FlagpoleName %s\n", CommandIO::quoted(FlagpoleName).c_str());
    io->printLine("FlagpoleNameIndex %d\n", FlagpoleNameIndex);
    io->printLine("ShowFlagpole %d\n", ShowFlagpole ? 1 : 0);
    io->printLine("FlagpoleType %s\n", d::nameOf(FlagpoleType, d::kPoleTypes, 4, "None"));
    io->printLine("FlagpoleLength %s\n", d::exact(FlagpoleLength).c_str());
    io->printLine("FlagpoleRadius %s\n", d::exact(FlagpoleRadius).c_str());
    io->printLine("ShowFlagpoleCap %d\n", ShowFlagpoleCap ? 1 : 0);
    io->printLine("FlagpoleTopCapStyle %s\n",
                  CommandIO::quoted(d::capText(FlagpoleTopCapStyle, topCapName)).c_str());
    io->printLine("FlagpoleTopCapScale %s\n", d::exact(FlagpoleTopCapScale).c_str());
    io->printLine("FlagpoleBottomCapStyle %s\n",
                  CommandIO::quoted(d::capText(FlagpoleBottomCapStyle, bottomCapName)).c_str());
    io->printLine("FlagpoleBottomCapScale %s\n", d::exact(FlagpoleBottomCapScale).c_str());
    io->printLine("SpeedGeneratorSeed %u\n", SpeedGeneratorSeed);
    io->printLine("SpeedGeneratorType %d\n", SpeedGeneratorType);
    io->printLine("PreRollTime %s\n", d::exact(PreRollTime).c_str());
    io->printLine("PreRollFrames %d\n", PreRollFrames);
    io->printLine("SelfCollision %s\n",
                  SelfCollision == 2 ? "Fast" : (SelfCollision == 3 ? "Accurate" : "None"));
    io->printLine("FlagNudge %s\n", d::exact3(FlagNudge).c_str());
    io->printLine("PolePivot %s\n", d::exact3(PolePivot).c_str());
    io->printLine("LoopOn %d\n", LoopOn ? 1 : 0);
    io->printLine("LoopAnchor %d\n", LoopAnchor);
    io->printLine("LoopRepeat %d\n", LoopRepeat);
    io->printLine("LoopBlend %d\n", LoopBlend);
    io->printLine("Flatten %s\n", d::exact(Flatten).c_str());
    return 0;
}

void FlagUnit::matchCapNames(const std::vector<std::string>& topCaps,
                             const std::vector<std::string>& bottomCaps) {
    // Only the marker from readCap is looked up; None, Ball and caps already matched keep their
    // style. A name that is not found gives 1, and the name itself stays for capText to save.
    if (FlagpoleTopCapStyle < 0) FlagpoleTopCapStyle = capStyleOfName(topCaps, topCapName);
    if (FlagpoleBottomCapStyle < 0)
        FlagpoleBottomCapStyle = capStyleOfName(bottomCaps, bottomCapName);
}

bool FlagUnit::lockEdgeIsVertical() const {
    // True for Left, Right and Left_Right (2, 3 and 6), and through the default also for a number
    // outside the table, which is written as Left.
    switch (LockEdge) {
        case 1:
        case 4:
        case 5:
        case 7:
        case 8:
        case 9:
            return false;
        default:
            return true;
    }
}

void FlagUnit::clearRecords() {
    windSpeedRecords.clear();
    windDirectionRecords.clear();
    gravityRecords.clear();
    placementRecords.clear();
    nudgeRecords.clear();
    extraRecords.clear();
}

double FlagUnit::windVariationAt(int frame) {
    // A negative frame asks for the strength itself, not for a point on the curve.
    if (frame < 0) return WindVariation;
    if (WindVariation == 0.0) return 0.0;
    // Seed 0 means that none was chosen yet. The seed drawn below is stored in the setting, so
    // later calls use the same curve and saving the flag keeps it.
    const bool freshSeed = WindVariationSeed == 0;
    if (freshSeed) {
        RandomSequence clock;
        // The cast goes through int64_t because converting a negative or too large double straight
        // to an unsigned type is undefined.
        WindVariationSeed = static_cast<uint32_t>(
            static_cast<int64_t>(static_cast<double>(clock.next(animTickSeed())) * 1234567.0));
    }
    if (freshSeed || variationValues.empty()) {
        variationFrames.clear();
        variationValues.clear();
        // The base is 0 and the peak WindVariation, with a rise of 2 and a fall of 4 per second.
        // Holds have no length and gusts last 2 to 6 seconds, so one follows the other, in turn up
        // and down.
        generateGustCurve(WindVariationSeed, sceneFrameEnd, sceneFramesPerSecond, 0.0,
                          WindVariation, 2.0, 4.0, 0.0, 0.0, 2.0, 6.0, variationFrames,
                          variationValues, true, true);
    }
    const size_t n = variationValues.size();
    for (size_t i = 0; i < n; ++i) {
        // The keys are in ascending order, so the first match is the right one. An exact hit
        // returns before the division, which leaves the span below greater than 0.
        if (variationFrames[i] == frame) return variationValues[i];
        if (i + 1 < n && frame < variationFrames[i + 1]) {
            const double span = static_cast<double>(variationFrames[i + 1] - variationFrames[i]);
            // Between the keys (10, 0.0) and (20, 3.0), frame 15 gives 0.0 + 5 / 10 * 3.0 = 1.5.
            return variationValues[i] + static_cast<double>(frame - variationFrames[i]) / span *
                                            (variationValues[i + 1] - variationValues[i]);
        }
    }
    // Frames after the last key have no gust.
    return 0.0;
}

// Walks through the frames alternating holds, where the value stays, with gusts, where it moves
// away from the base, and writes only the keys that linear interpolation needs. Rates are in units
// per second and lengths in seconds; fps, which must be positive, turns both into frames. The same
// arguments give the same curve as long as the number and order of draws stay as they are.
void generateGustCurve(uint32_t seed, int lastFrame, double fps, double base, double amplitude,
                       double riseRate, double fallRate, double holdMin, double holdMax,
                       double gustMin, double gustMax, std::vector<int32_t>& keyFrames,
                       std::vector<double>& keyValues, bool alternate, bool comparingClose) {
    // A sequence of its own, so that curves made on other threads or elsewhere never interfere.
    RandomSequence random;
    // At 30 fps a rise rate of 2 is about 0.067 per frame and a fall rate of 4 about 0.133.
    const double rise = riseRate / fps;
    const double fall = fallRate / fps;
    const double holdSpan = holdMax - holdMin;
    const double gustSpan = gustMax - gustMin;
    // The sequence is started with the negated seed. Subtracting from 0u wraps around, so no seed
    // can overflow: 5 becomes -5.
    random.next(static_cast<int32_t>(0u - seed));
    auto draw = [&random] { return static_cast<double>(random.next(0)); };
    auto append = [&](int64_t f, double v) {
        keyFrames.push_back(static_cast<int32_t>(f));
        keyValues.push_back(v);
    };
    double cur = base;
    int64_t f = 0;
    bool up = false;
    // The first draw decides whether the curve opens with a gust or a hold.
    bool gust = draw() <= 0.5;
    // There is always a key at frame 0, even when lastFrame is negative and nothing else is made.
    append(0, base);
    if (lastFrame < 0) return;
    while (f <= lastFrame) {
        if (!gust) {
            // The draw is made even when the hold range is 0, since leaving it out would shift
            // every later draw and change the curve.
            const auto n = static_cast<int64_t>((draw() * holdSpan + holdMin) * fps);
            if (n > 0) {
                f += n;
                append(f, cur);
            }
            gust = true;
            // Moves on even after a hold of no length; together with the steps in the gust branch
            // this guarantees that the loop ends.
            f += 1;
            continue;
        }
        // up starts as false, so alternating gusts begin upwards. A draw is used here only when
        // they do not alternate.
        up = alternate ? !up : draw() >= 0.5;
        const auto n = static_cast<int64_t>((draw() * gustSpan + gustMin) * fps);
        const int64_t end = f + n;
        // A gust shorter than one frame is dropped without a key.
        if (n <= 0) {
            gust = false;
            f += 1;
            continue;
        }
        bool returned = false;
        for (int64_t g = f; g < end; ++g) {
            // How far the value can fall in the frames that are left. With 15 frames at 4 / 30
            // each that is 2.0, so a value 2.0 from the base has to turn back now to arrive at the
            // end.
            const double d = static_cast<double>(end - g) * fall;
            if (up ? cur - base >= d : base - cur >= d) {
                // This key is the peak. With cur set to the base, the key written at end completes
                // a straight fall, and no keys are needed between them.
                append(g, cur);
                cur = base;
                returned = true;
                break;
            }
            const double limit = up ? base + amplitude : base - amplitude;
            cur = up ? std::min(cur + rise, limit) : std::max(cur - rise, limit);
            // The exact comparison holds because min and max return the limit itself once it is
            // reached.
            if (cur == limit) {
                // An alternating gust stops at its limit without a key there, so the line climbs
                // evenly to the key at end. The next gust then sets out from that limit in the
                // other direction.
                if (alternate) break;
                // Without alternation the loop goes on and writes a key for each frame spent at
                // the limit, which keeps the plateau flat until the fall begins.
                append(g, cur);
            }
        }
        if (!returned && comparingClose && !keyValues.empty() && keyValues.back() == cur)
            append(end, base + amplitude);
        else
            append(end, cur);
        gust = false;
        // The next stretch starts one frame after the key just written, so frames never go
        // backwards, which the search in windVariationAt relies on.
        f = end + 1;
    }
}
