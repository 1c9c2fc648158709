/*
 * Loads and saves fragmentation, slicing-level and warp settings as keyword lines. On load, the
 * keyword table of each class sends a line to a small reader, often a template instantiated for
 * the member to fill; on save, writeCommands prints the same keywords, with enumerations by name.
 * A fragmentation nests its levels: its "begin" pushes a new ChopParams on the CommandIO stack,
 * and that level's "end" hands control back. Registration, writer and assignment operator list the
 * fields by hand, as does the warp comparison, so a new saved field has to be added to each list.
 */
#include "anim/sim_records.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "anim/settings_record.h"
#include "core/command_io.h"

namespace sim_records_detail {

// The shortest text that reads back as the same double: "%g" kept only six digits.
std::string exact(double value) {
    // The shortest form of a double needs at most 24 characters, so 64 are enough and the error
    // code can be ignored. to_chars writes no terminating zero, which is why the string ends at
    // r.ptr. For example, 0.1 gives "0.1" in any locale.
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

// Field readers shared by the three records: each reads one value into a member of class C.
template <typename C, double C::*M>
int readDoubleField(CommandIO* io, CommandEnabler* self) {
    // The cast relies on each handler being registered only in the table of the class it was
    // instantiated for. The value goes straight into the member, without a temporary.
    return io->readDouble(&(static_cast<C*>(self)->*M));
}

template <typename C, int32_t C::*M>
int readIntField(CommandIO* io, CommandEnabler* self) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    static_cast<C*>(self)->*M = value;
    return 0;
}

// A count held to [Lo, Hi], with a message when the file asked for more: slice counts multiply
// into the number of pieces over the levels.
template <typename C, int32_t C::*M, int32_t Lo, int32_t Hi>
int readCountField(CommandIO* io, CommandEnabler* self) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    // With limits of -100 and 100, a file value of 250 is stored as 100. Clamping is not a
    // failure, so the load goes on.
    const int32_t kept = std::clamp<int32_t>(value, Lo, Hi);
    if (kept != value)
        std::fprintf(stderr, "%s: %d slices is outside %d to %d; %d is used\n", self->className(),
                     value, Lo, Hi, kept);
    static_cast<C*>(self)->*M = kept;
    return 0;
}

template <typename C, bool C::*M>
int readFlagField(CommandIO* io, CommandEnabler* self) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    static_cast<C*>(self)->*M = value != 0;
    return 0;
}

// Seeds need the unsigned reader: values above 2147483647 are legal and do not fit the int used by
// the other whole-number readers.
template <typename C, uint32_t C::*M>
int readSeedField(CommandIO* io, CommandEnabler* self) {
    return io->readUnsignedLong(&(static_cast<C*>(self)->*M));
}

template <typename C, Vector3 C::*M>
int readVectorField(CommandIO* io, CommandEnabler* self) {
    double v[3];
    Vector3& target = static_cast<C*>(self)->*M;
    // The buffer starts with the present components and is copied back only after a successful
    // read, so a failure leaves the vector untouched.
    v[0] = target.x;
    v[1] = target.y;
    v[2] = target.z;
    if (io->readVector3(v) != 0) return -1;
    target = Vector3{v[0], v[1], v[2]};
    return 0;
}

// Set by matchName when the word is none of its names.
bool& unmatchedName() {
    // One flag per thread keeps loads on different threads apart. The flag is needed because the
    // map functions return only a number, and a fallback of 1 looks the same as a match with the
    // first name.
    thread_local bool unmatched = false;
    return unmatched;
}

// A name read as one word and mapped by `map`; the word is compared exactly.
template <typename C, int32_t C::*M, int (*Map)(const char*), int Max = 256>
int readNameField(CommandIO* io, CommandEnabler* self) {
    char word[Max];
    if (io->readToken(word, Max) != 0) return -1;
    // matchName only sets the flag, so it is cleared first; a miss left over from an earlier word,
    // such as one read by readFragStyle, would otherwise cause a warning about a good one.
    unmatchedName() = false;
    static_cast<C*>(self)->*M = Map(word);
    // An unknown word takes the record's fallback value, and the load says so.
    if (unmatchedName()) io->warnUnreadableValue(word);
    return 0;
}

// The keyword table belongs to the class and its handlers never change: the first object fills
// it, so that the many records a track's segments make do not intern the same keywords again.
template <typename C, void (C::*Register)()>
void registerOnce(C* self) {
    // Each combination of C and Register has its own static, so one class registering does not
    // stop another. The comma expression runs Register for its effect and yields true; other
    // threads wait until that first run is over.
    static const bool registered = ((self->*Register)(), true);
    (void)registered;
}

const char* pickName(int value, const char* const* names, int count, int first) {
    const int i = value - first;
    return i >= 0 && i < count ? names[i] : nullptr;
}

// The inverse of pickName: "Random", at index 2 of kOffsetStyles with first 1, gives 3. The count
// must equal the array length, because the array arrives as a bare pointer.
int matchName(const char* word, const char* const* names, int count, int first, int fallback) {
    for (int i = 0; i < count; ++i)
        if (std::strcmp(word, names[i]) == 0) return first + i;
    unmatchedName() = true;
    return fallback;
}

// Enumerations of the fragmentation records.
const char* const kFragStyles[] = {"Linear", "Radial", "Random"};
// The position in one of these arrays plus one is the number held in the record, so reordering the
// names changes what the numbers mean. A new name goes at the end, and the counts passed along
// with the array must be raised.
const char* const kOffsetStyles[] = {"None", "Constant", "Random", "Alternating"};
const char* const kDivisions[] = {"Normal", "Brick", "Recursive"};

int fragStyleFromName(const char* w) {
    return matchName(w, kFragStyles, 3, 1, 1);
}
int offsetStyleFromName(const char* w) {
    return matchName(w, kOffsetStyles, 4, 1, 1);
}
int divisionFromName(const char* w) {
    return matchName(w, kDivisions, 3, 1, 1);
}
int globLocFromName(const char* w) {
    return std::strcmp(w, "Global") == 0 ? 2 : 1;
}
int shellSolidFromName(const char* w) {
    return std::strcmp(w, "Shell") == 0 ? 1 : 2;
}

const char* offsetStyleName(int v) {
    const char* n = pickName(v, kOffsetStyles, 4, 1);
    return n != nullptr ? n : "None";
}

// Enumerations of the warp setting.
const char* const kWarpStyles[] = {"None",           "BendFromCenter", "BendOneSide",
                                   "FoldFromCenter", "FoldOneSide",    "TwistFromCenter",
                                   "TwistOneSide",   "Bulge",          "Hump",
                                   "Flatten",        "Taper",          "LinearWave",
                                   "RadialWave",     "Spherify",       "Spherify_800x600",
                                   "SpherifyCustom", "Adventure"};
const char* const kAxes[] = {"X", "Y", "Z"};
const char* const kWarpSpaces[] = {"Local", "Global"};
const char* const kWhatToWarp[] = {"Geo", "Pos", "PosRot", "PosRotScale"};

int axisFromName(const char* w) {
    return matchName(w, kAxes, 3, 1, 1);
}
int warpSpaceFromName(const char* w) {
    return matchName(w, kWarpSpaces, 2, 1, 1);
}
int whatToWarpFromName(const char* w) {
    return matchName(w, kWhatToWarp, 4, 1, 1);
}

// An unknown number gives the first name, so 9 with kAxes is written as "X". The list therefore
// needs at least one entry.
const char* nameOr(int value, const char* const* names, int count) {
    const char* n = pickName(value, names, count, 1);
    return n != nullptr ? n : names[0];
}

}  // namespace sim_records_detail

const char* warpStyleName(int style) {
    return sim_records_detail::nameOr(style, sim_records_detail::kWarpStyles, 17);
}

// Whole words are compared, so "Spherify" gives 14 and "Spherify_800x600" gives 15. An unknown
// name becomes 1, None, and not the 2 that a new WarpInstance starts with.
int warpStyleFromName(const char* name) {
    return sim_records_detail::matchName(name, sim_records_detail::kWarpStyles, 17, 1, 1);
}

// --- ChopParams ---

ChopParams::ChopParams() {
    sim_records_detail::registerOnce<ChopParams, &ChopParams::registerChopCommands>(this);
}

// The base is named because a hand-written copy constructor would otherwise default-construct it.
// Members first get their default values and are then overwritten by the assignment, which keeps
// the field list in one place.
ChopParams::ChopParams(const ChopParams& other) : CommandEnabler(other) {
    *this = other;
    sim_records_detail::registerOnce<ChopParams, &ChopParams::registerChopCommands>(this);
}

// The CommandEnabler part of the target is left alone. The class has no move operations, so a
// growing levels vector also copies through here, and a field missing from this list would
// silently fall back to its default.
ChopParams& ChopParams::operator=(const ChopParams& other) {
    if (this == &other) return *this;
    Enabled = other.Enabled;
    NumSlices = other.NumSlices;
    CenterOffset = other.CenterOffset;
    PositionOffsetStyle = other.PositionOffsetStyle;
    PositionOffset = other.PositionOffset;
    PositionOffset2 = other.PositionOffset2;
    PositionOffsetSeed = other.PositionOffsetSeed;
    RotationOffsetStyle = other.RotationOffsetStyle;
    RotationOffset = other.RotationOffset;
    RotationOffset2 = other.RotationOffset2;
    RotationOffsetSeed = other.RotationOffsetSeed;
    SliceSkip = other.SliceSkip;
    SliceSkipSeed = other.SliceSkipSeed;
    Direction = other.Direction;
    rotation = other.rotation;
    inverseRotation = other.inverseRotation;
    return *this;
}

// One table serves all objects of the class and is made on first use. Each class needs its own
// because keywords repeat with different meanings: "Direction" reads a vector here but a single
// number in WarpInstance.
NameTable& ChopParams::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

void ChopParams::registerChopCommands() {
    using C = ChopParams;
    registerCommand("Enabled", sim_records_detail::readFlagField<C, &C::Enabled>);
    registerCommand("NumSlices",
                    sim_records_detail::readCountField<C, &C::NumSlices, -kMaxSlices, kMaxSlices>);
    registerCommand("CenterOffset", sim_records_detail::readVectorField<C, &C::CenterOffset>);
    registerCommand("PositionOffsetStyle",
                    sim_records_detail::readNameField<C, &C::PositionOffsetStyle,
                                                      sim_records_detail::offsetStyleFromName>);
    registerCommand("PositionOffset", sim_records_detail::readDoubleField<C, &C::PositionOffset>);
    registerCommand("PositionOffset2", sim_records_detail::readDoubleField<C, &C::PositionOffset2>);
    registerCommand("PositionOffsetSeed",
                    sim_records_detail::readSeedField<C, &C::PositionOffsetSeed>);
    registerCommand("RotationOffsetStyle",
                    sim_records_detail::readNameField<C, &C::RotationOffsetStyle,
                                                      sim_records_detail::offsetStyleFromName>);
    registerCommand("RotationOffset", sim_records_detail::readDoubleField<C, &C::RotationOffset>);
    registerCommand("RotationOffset2", sim_records_detail::readDoubleField<C, &C::RotationOffset2>);
    registerCommand("RotationOffsetSeed",
                    sim_records_detail::readSeedField<C, &C::RotationOffsetSeed>);
    registerCommand("SliceSkip", sim_records_detail::readDoubleField<C, &C::SliceSkip>);
    registerCommand("SliceSkipSeed", sim_records_detail::readSeedField<C, &C::SliceSkipSeed>);
    registerCommand("Direction", sim_records_detail::readVectorField<C, &C::Direction>);
    // The shared reader compares the word with className(), so only "end ChopParams" closes a
    // level. Popping it hands the following lines back to the fragmentation that pushed it.
    registerCommand("end", readSettingsEnd);
}

int ChopParams::writeCommands(CommandIO* io) {
    io->printLine("Enabled %d\n", Enabled ? 1 : 0);
    io->printLine("NumSlices %d\n", NumSlices);
    // Each exact() result is a temporary that lives until the whole printLine call ends, so its
    // c_str() stays valid for the formatting. Storing that pointer in a variable first would leave
    // it dangling.
    io->printLine("CenterOffset %s %s %s\n", sim_records_detail::exact(CenterOffset.x).c_str(),
                  sim_records_detail::exact(CenterOffset.y).c_str(),
                  sim_records_detail::exact(CenterOffset.z).c_str());
    io->printLine("PositionOffsetStyle %s\n",
                  sim_records_detail::offsetStyleName(PositionOffsetStyle));
    io->printLine("PositionOffset %s\n", sim_records_detail::exact(PositionOffset).c_str());
    io->printLine("PositionOffset2 %s\n", sim_records_detail::exact(PositionOffset2).c_str());
    // Seeds are 32-bit values written as unsigned decimals.
    io->printLine("PositionOffsetSeed %u\n", PositionOffsetSeed);
    io->printLine("RotationOffsetStyle %s\n",
                  sim_records_detail::offsetStyleName(RotationOffsetStyle));
    io->printLine("RotationOffset %s\n", sim_records_detail::exact(RotationOffset).c_str());
    io->printLine("RotationOffset2 %s\n", sim_records_detail::exact(RotationOffset2).c_str());
    io->printLine("RotationOffsetSeed %u\n", RotationOffsetSeed);
    io->printLine("SliceSkip %s\n", sim_records_detail::exact(SliceSkip).c_str());
    io->printLine("SliceSkipSeed %u\n", SliceSkipSeed);
    io->printLine("Direction %s %s %s\n", sim_records_detail::exact(Direction.x).c_str(),
                  sim_records_detail::exact(Direction.y).c_str(),
                  sim_records_detail::exact(Direction.z).c_str());
    return 0;
}

// --- FragmentationParams ---

namespace sim_records_detail {

// The level i of a fresh setting: across X, then across Y, and a third level switched off.
ChopParams defaultLevel(int i) {
    // Level 0 keeps the class defaults: enabled, 3 slices and zero angles. The others differ by a
    // 90 degree angle, in z for level 1 and in y for level 2.
    ChopParams level;
    if (i == 1) level.Direction = Vector3{0.0, 0.0, 90.0};
    if (i == 2) {
        level.Direction = Vector3{0.0, 90.0, 0.0};
        level.Enabled = false;
    }
    return level;
}

const char* fragStyleName(int v) {
    return v == 2 ? "Radial" : v == 3 ? "Random" : "Linear";
}
const char* divisionName(int v) {
    return v == 2 ? "Brick" : v == 3 ? "Recursive" : "Normal";
}

// The Style line starts the levels afresh, as the writer puts it before them.
int readFragStyle(CommandIO* io, CommandEnabler* self) {
    auto* params = static_cast<FragmentationParams*>(self);
    char word[256];
    if (io->readToken(word, sizeof word) != 0) return -1;
    params->Style = fragStyleFromName(word);
    // The constructor has already put three default levels in place. If they stayed, three levels
    // from the file would become the fourth to sixth, and readEnd would cut exactly those.
    params->levels.clear();
    return 0;
}

}  // namespace sim_records_detail

FragmentationParams::FragmentationParams() {
    levels.reserve(kLevelCount);
    for (int i = 0; i < kLevelCount; ++i)
        levels.push_back(sim_records_detail::defaultLevel(i));
    sim_records_detail::registerOnce<FragmentationParams,
                                     &FragmentationParams::registerFragmentationCommands>(this);
}

// The list starts empty here and takes the other record's length, which need not be three because
// the member is public; writeCommands copes with that.
FragmentationParams::FragmentationParams(const FragmentationParams& other) : CommandEnabler(other) {
    *this = other;
    sim_records_detail::registerOnce<FragmentationParams,
                                     &FragmentationParams::registerFragmentationCommands>(this);
}

FragmentationParams& FragmentationParams::operator=(const FragmentationParams& other) {
    if (this == &other) return *this;
    Enabled = other.Enabled;
    Style = other.Style;
    GlobLoc = other.GlobLoc;
    ShellSolid = other.ShellSolid;
    SolidMtlIdx = other.SolidMtlIdx;
    DivisionType = other.DivisionType;
    TrackFrame = other.TrackFrame;
    SliceIncrease = other.SliceIncrease;
    CenterOffset = other.CenterOffset;
    localToWorld = other.localToWorld;
    worldToLocal = other.worldToLocal;
    levels = other.levels;
    return *this;
}

NameTable& FragmentationParams::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

void FragmentationParams::registerFragmentationCommands() {
    using C = FragmentationParams;
    registerCommand("Enabled", sim_records_detail::readFlagField<C, &C::Enabled>);
    registerCommand("Style", sim_records_detail::readFragStyle);
    registerCommand(
        "GlobLoc",
        sim_records_detail::readNameField<C, &C::GlobLoc, sim_records_detail::globLocFromName>);
    registerCommand("ShellSolid",
                    sim_records_detail::readNameField<C, &C::ShellSolid,
                                                      sim_records_detail::shellSolidFromName>);
    registerCommand("SolidMtlIdx", sim_records_detail::readIntField<C, &C::SolidMtlIdx>);
    registerCommand("DivisionType",
                    sim_records_detail::readNameField<C, &C::DivisionType,
                                                      sim_records_detail::divisionFromName>);
    registerCommand("TrackFrame", sim_records_detail::readDoubleField<C, &C::TrackFrame>);
    registerCommand(
        "SliceIncrease",
        sim_records_detail::readCountField<C, &C::SliceIncrease, -ChopParams::kMaxSlices,
                                           ChopParams::kMaxSlices>);
    registerCommand("CenterOffset", sim_records_detail::readVectorField<C, &C::CenterOffset>);
    registerCommand("begin", readBegin);
    // This record has its own closing reader because the number of levels must be settled before
    // the record is left.
    registerCommand("end", readEnd);
}

int FragmentationParams::readBegin(CommandIO* io, CommandEnabler* self) {
    auto* params = static_cast<FragmentationParams*>(self);
    char token[256];
    if (io->readToken(token, sizeof token) != 0) return -1;
    if (std::strcmp(token, "ChopParams") != 0)
        return io->failWith(CommandMessage::unknownClass, token);
    // The level being read stays the last one until its "end" pops it, so the vector does not
    // move it while it is on the stack.
    params->levels.emplace_back();
    // From here on the lines go to the new level's table. The level starts with the class
    // defaults, not those of defaultLevel, so a second level saved without a Direction line gets
    // zero angles instead of 90 in z.
    io->pushObject(&params->levels.back());
    return 0;
}

int FragmentationParams::readEnd(CommandIO* io, CommandEnabler* self) {
    auto* params = static_cast<FragmentationParams*>(self);
    char token[64];
    if (io->readToken(token, sizeof token) != 0) return -1;
    if (std::strcmp(token, "FragmentationParams") != 0) return -1;
    // The fragmentation always works on exactly three levels: a short list is completed with
    // the default levels, a long one cut.
    if (params->levels.size() > static_cast<size_t>(kLevelCount))
        params->levels.resize(kLevelCount);
    // The present size is the index of the level to add: after a single level from the file,
    // defaultLevel(1) and then the disabled defaultLevel(2) follow.
    while (params->levels.size() < static_cast<size_t>(kLevelCount))
        params->levels.push_back(
            sim_records_detail::defaultLevel(static_cast<int>(params->levels.size())));
    io->popObject();
    return 0;
}

int FragmentationParams::writeCommands(CommandIO* io) {
    io->printLine("Enabled %d\n", Enabled ? 1 : 0);
    io->printLine("Style %s\n", sim_records_detail::fragStyleName(Style));
    io->printLine("GlobLoc %s\n", GlobLoc == 2 ? "Global" : "Local");
    io->printLine("ShellSolid %s\n", ShellSolid == 2 ? "Solid" : "Shell");
    io->printLine("SolidMtlIdx %d\n", SolidMtlIdx);
    io->printLine("DivisionType %s\n", sim_records_detail::divisionName(DivisionType));
    io->printLine("TrackFrame %s\n", sim_records_detail::exact(TrackFrame).c_str());
    io->printLine("SliceIncrease %d\n", SliceIncrease);
    io->printLine("CenterOffset %s %s %s\n", sim_records_detail::exact(CenterOffset.x).c_str(),
                  sim_records_detail::exact(CenterOffset.y).c_str(),
                  sim_records_detail::exact(CenterOffset.z).c_str());
    int result = 0;
    // Three blocks are written whatever the length of the list: a missing level is replaced by a
    // default one made on the spot, and a fourth is ignored. A failing level does not stop the
    // rest, but the result becomes -1.
    for (int i = 0; i < kLevelCount; ++i) {
        if (i < static_cast<int>(levels.size())) {
            if (levels[static_cast<size_t>(i)].writeObject(io) != 0) result = -1;
        } else {
            ChopParams level = sim_records_detail::defaultLevel(i);
            if (level.writeObject(io) != 0) result = -1;
        }
    }
    return result;
}

// A level with zero or negative slices does not count as cutting, and SliceIncrease is not
// considered. A new record gives false only because Enabled starts false; switching it on gives
// true, since level 0 is enabled with 3 slices.
bool FragmentationParams::hasActiveLevel() const {
    if (!Enabled) return false;
    for (const ChopParams& level : levels)
        if (level.Enabled && level.NumSlices >= 1) return true;
    return false;
}

// --- WarpInstance ---

namespace sim_records_detail {

int readWarpTargetFrame(CommandIO* io, CommandEnabler* self) {
    auto* warp = static_cast<WarpInstance*>(self);
    if (io->readDouble(&warp->targetFrame) != 0) return -1;
    // Either target line alone marks the warp as having a target; the other value then stays as it
    // was, which in a new object is frame 0 or the identity.
    warp->hasTarget = true;
    return 0;
}

int readWarpTargetMatrix(CommandIO* io, CommandEnabler* self) {
    auto* warp = static_cast<WarpInstance*>(self);
    Matrix4 m = warp->targetMatrix;
    if (io->readMatrix(m.m) != 0) return -1;
    warp->targetMatrix = m;
    // A singular matrix has no inverse: warping through a partly reduced one would throw the
    // objects anywhere.
    Matrix4 inverse = m;
    // invert() works in place and reports failure with a non-zero result, so the copy has to be
    // replaced then. Only the inverse falls back to the identity; targetMatrix keeps the values
    // read and is saved with them.
    if (inverse.invert() != 0) {
        std::fprintf(stderr, "WarpTargetMatrix cannot be inverted; the identity is used\n");
        inverse = Matrix4::identity();
    }
    warp->inverseTargetMatrix = inverse;
    warp->hasTarget = true;
    return 0;
}

}  // namespace sim_records_detail

WarpInstance::WarpInstance() {
    sim_records_detail::registerOnce<WarpInstance, &WarpInstance::registerWarpCommands>(this);
}

// Both bases are named, since WarpSetting would otherwise be default-constructed in the copy.
WarpInstance::WarpInstance(const WarpInstance& other) : CommandEnabler(other), WarpSetting(other) {
    *this = other;
    sim_records_detail::registerOnce<WarpInstance, &WarpInstance::registerWarpCommands>(this);
}

// clone() and reset() both depend on this list: a field left out would have its default value in a
// clone and keep its old value through a reset. The two base parts are not assigned.
WarpInstance& WarpInstance::operator=(const WarpInstance& other) {
    if (this == &other) return *this;
    hasTarget = other.hasTarget;
    targetFrame = other.targetFrame;
    targetMatrix = other.targetMatrix;
    inverseTargetMatrix = other.inverseTargetMatrix;
    Style = other.Style;
    Axis = other.Axis;
    Amount = other.Amount;
    Limits = other.Limits;
    Smoothing = other.Smoothing;
    WaveLength = other.WaveLength;
    Propagation = other.Propagation;
    Center = other.Center;
    Direction = other.Direction;
    Rotation = other.Rotation;
    OverrideWarpUnitValues = other.OverrideWarpUnitValues;
    GlobLoc = other.GlobLoc;
    WhatToWarp = other.WhatToWarp;
    UseRippleControls = other.UseRippleControls;
    NumWaves = other.NumWaves;
    FadeWaves = other.FadeWaves;
    SpherifyCustomWidth = other.SpherifyCustomWidth;
    SpherifyCustomHeight = other.SpherifyCustomHeight;
    for (int i = 0; i < 4; ++i)
        extents[i] = other.extents[i];
    return *this;
}

NameTable& WarpInstance::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

void WarpInstance::registerWarpCommands() {
    using C = WarpInstance;
    registerCommand("WarpTargetFrame", sim_records_detail::readWarpTargetFrame);
    registerCommand("WarpTargetMatrix", sim_records_detail::readWarpTargetMatrix);
    registerCommand("Style",
                    sim_records_detail::readNameField<C, &C::Style, warpStyleFromName, 64>);
    registerCommand(
        "Axis", sim_records_detail::readNameField<C, &C::Axis, sim_records_detail::axisFromName>);
    registerCommand("Amount", sim_records_detail::readDoubleField<C, &C::Amount>);
    registerCommand("Limits", sim_records_detail::readDoubleField<C, &C::Limits>);
    registerCommand("Smoothing", sim_records_detail::readDoubleField<C, &C::Smoothing>);
    registerCommand("WaveLength", sim_records_detail::readDoubleField<C, &C::WaveLength>);
    registerCommand("Propagation", sim_records_detail::readDoubleField<C, &C::Propagation>);
    registerCommand("Center", sim_records_detail::readVectorField<C, &C::Center>);
    registerCommand("Direction", sim_records_detail::readDoubleField<C, &C::Direction>);
    registerCommand("Rotation", sim_records_detail::readDoubleField<C, &C::Rotation>);
    registerCommand("OverrideWarpUnitValues",
                    sim_records_detail::readFlagField<C, &C::OverrideWarpUnitValues>);
    registerCommand(
        "GlobLoc",
        sim_records_detail::readNameField<C, &C::GlobLoc, sim_records_detail::warpSpaceFromName>);
    registerCommand("WhatToWarp",
                    sim_records_detail::readNameField<C, &C::WhatToWarp,
                                                      sim_records_detail::whatToWarpFromName>);
    registerCommand("UseRippleControls",
                    sim_records_detail::readFlagField<C, &C::UseRippleControls>);
    registerCommand("NumWaves", sim_records_detail::readIntField<C, &C::NumWaves>);
    registerCommand("FadeWaves", sim_records_detail::readIntField<C, &C::FadeWaves>);
    registerCommand("SpherifyCustomWidth",
                    sim_records_detail::readDoubleField<C, &C::SpherifyCustomWidth>);
    registerCommand("SpherifyCustomHeight",
                    sim_records_detail::readDoubleField<C, &C::SpherifyCustomHeight>);
    registerCommand("end", readSettingsEnd);
}

int WarpInstance::writeCommands(CommandIO* io) {
    // hasTarget has no keyword of its own: leaving out both lines saves it as false, and reading
    // either one sets it. The matrix takes five lines, the keyword and four rows; its inverse is
    // computed again on load.
    if (hasTarget) {
        io->printLine("WarpTargetFrame %s\n", sim_records_detail::exact(targetFrame).c_str());
        io->printLine("WarpTargetMatrix\n");
        for (int r = 0; r < 4; ++r)
            io->printLine("\t %s %s %s %s\n", sim_records_detail::exact(targetMatrix(r, 0)).c_str(),
                          sim_records_detail::exact(targetMatrix(r, 1)).c_str(),
                          sim_records_detail::exact(targetMatrix(r, 2)).c_str(),
                          sim_records_detail::exact(targetMatrix(r, 3)).c_str());
    }
    io->printLine("Style \"%s\"\n", warpStyleName(Style));
    io->printLine("Axis \"%s\"\n", sim_records_detail::nameOr(Axis, sim_records_detail::kAxes, 3));
    io->printLine("Amount %s\n", sim_records_detail::exact(Amount).c_str());
    io->printLine("Limits %s\n", sim_records_detail::exact(Limits).c_str());
    io->printLine("Smoothing %s\n", sim_records_detail::exact(Smoothing).c_str());
    io->printLine("WaveLength %s\n", sim_records_detail::exact(WaveLength).c_str());
    io->printLine("Propagation %s\n", sim_records_detail::exact(Propagation).c_str());
    io->printLine("Center %s %s %s\n", sim_records_detail::exact(Center.x).c_str(),
                  sim_records_detail::exact(Center.y).c_str(),
                  sim_records_detail::exact(Center.z).c_str());
    io->printLine("Direction %s\n", sim_records_detail::exact(Direction).c_str());
    io->printLine("Rotation %s\n", sim_records_detail::exact(Rotation).c_str());
    io->printLine("OverrideWarpUnitValues %d\n", OverrideWarpUnitValues ? 1 : 0);
    io->printLine("GlobLoc \"%s\"\n",
                  sim_records_detail::nameOr(GlobLoc, sim_records_detail::kWarpSpaces, 2));
    io->printLine("WhatToWarp \"%s\"\n",
                  sim_records_detail::nameOr(WhatToWarp, sim_records_detail::kWhatToWarp, 4));
    io->printLine("UseRippleControls %d\n", UseRippleControls ? 1 : 0);
    io->printLine("NumWaves %d\n", NumWaves);
    io->printLine("FadeWaves %d\n", FadeWaves);
    io->printLine("SpherifyCustomWidth %s\n",
                  sim_records_detail::exact(SpherifyCustomWidth).c_str());
    io->printLine("SpherifyCustomHeight %s\n",
                  sim_records_detail::exact(SpherifyCustomHeight).c_str());
    return 0;
}

std::unique_ptr<WarpSetting> WarpInstance::clone() const {
    return std::make_unique<WarpInstance>(*this);
}

// The pointer cast gives null when the other setting is of a different class, so the two are
// unequal and no exception is thrown.
bool WarpInstance::equals(const WarpSetting& other) const {
    const auto* warp = dynamic_cast<const WarpInstance*>(&other);
    return warp != nullptr && *this == *warp;
}

bool WarpInstance::operator==(const WarpInstance& o) const {
    // A difference equal to the tolerance still counts as near. With a NaN the comparison is
    // false, so a warp with a NaN in its centre does not even equal itself.
    const auto near = [](double a, double b, double tolerance) {
        return std::fabs(a - b) <= tolerance;
    };
    // These fields must match exactly: an Amount of 25 differs from 25.0000005, while the same
    // difference in a Center component is within 1e-6 and passes. inverseTargetMatrix is not
    // compared.
    if (OverrideWarpUnitValues != o.OverrideWarpUnitValues || hasTarget != o.hasTarget ||
        targetFrame != o.targetFrame || !(targetMatrix == o.targetMatrix) || Style != o.Style ||
        Axis != o.Axis || Amount != o.Amount || Limits != o.Limits || Smoothing != o.Smoothing ||
        WaveLength != o.WaveLength || Propagation != o.Propagation)
        return false;
    if (!near(Center.x, o.Center.x, 1e-6) || !near(Center.y, o.Center.y, 1e-6) ||
        !near(Center.z, o.Center.z, 1e-6))
        return false;
    if (Direction != o.Direction || Rotation != o.Rotation || GlobLoc != o.GlobLoc ||
        WhatToWarp != o.WhatToWarp || UseRippleControls != o.UseRippleControls ||
        NumWaves != o.NumWaves || FadeWaves != o.FadeWaves ||
        SpherifyCustomWidth != o.SpherifyCustomWidth ||
        SpherifyCustomHeight != o.SpherifyCustomHeight)
        return false;
    // Extents take part although they are not saved, so warps with the same settings but
    // differently filled extents are unequal. Values 0.0005 apart still pass, values 0.002 apart
    // do not.
    for (int i = 0; i < 4; ++i)
        if (!near(extents[i], o.extents[i], 0.001)) return false;
    return true;
}

void WarpInstance::reset() {
    // Both flags are remembered because assigning a new object sets hasTarget to false and the
    // override to true. The target frame and matrices are not kept: after a reset they are 0 and
    // the identity, even where hasTarget stays true.
    const bool keepTarget = hasTarget;
    const bool keepOverride = OverrideWarpUnitValues;
    *this = WarpInstance();
    hasTarget = keepTarget;
    OverrideWarpUnitValues = keepOverride;
}

// The order of the ten values must be the same as in takeAnimatedValues. Points are added behind
// whatever the vector already holds. A new warp at t = 0.5 adds (0.5, 25, 0), then (0.5, 300, 0)
// and so on.
void WarpInstance::appendAnimatedValues(std::vector<Vector3>& points, double t) const {
    const double values[10] = {Amount,   Limits,   Smoothing, WaveLength, Propagation,
                               Center.x, Center.y, Center.z,  Direction,  Rotation};
    for (double v : values)
        points.push_back(Vector3{t, v, 0.0});
}

void WarpInstance::takeAnimatedValues(const std::vector<Vector3>& points) {
    // A list that is too short is ignored as a whole, so the warp does not end up with a mix of
    // old and new values.
    if (points.size() < 10) return;
    double* targets[10] = {&Amount,   &Limits,   &Smoothing, &WaveLength, &Propagation,
                           &Center.x, &Center.y, &Center.z,  &Direction,  &Rotation};
    // Reading starts at index 0 and uses only y; the time in x and points after the tenth are
    // ignored. The points of this warp must therefore be at the front of the vector.
    for (size_t i = 0; i < 10; ++i)
        *targets[i] = points[i].y;
}
