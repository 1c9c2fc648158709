/*
 * Converts a pose's settings to and from lines of a command word followed by its values. The
 * constructor registers a handler for each word, and a handler casts the object it is given and
 * stores into its field, while writeCommands prints the fields under the same words. Layouts and
 * faces travel as names, looked up in two tables that serve both directions. The closing "end"
 * command settles the end angle, so it has to follow the other values. Seeds of 0 are replaced in
 * assign from a process-wide tick source, or from the steady clock when none is registered.
 */
#include "anim/pose_settings.h"

#include "anim/anim_vis.h"
#include "anim/settings_record.h"

#include <cinttypes>
#include <cmath>
#include <cstring>

#include "core/alert_message.h"
#include "core/command_io.h"
#include "platform/clock.h"

namespace pose_settings_detail {

// These spellings are the saved format. Changing one makes records that hold the old word load as
// None, because distributeTypeFromName falls back to that for unknown words.
constexpr NamedRecordId kDistributeTypes[] = {
    {10205, "None"},           {10206, "HorizontalLine"}, {10207, "VerticalLine"},
    {10212, "CircleX"},        {10213, "CircleY"},        {10214, "CircleZ"},
    {10216, "FilledCircleX"},  {10217, "FilledCircleY"},  {10218, "FilledCircleZ"},
    {10220, "SquareX"},        {10221, "SquareY"},        {10222, "SquareZ"},
    {10224, "FilledSquareX"},  {10225, "FilledSquareY"},  {10226, "FilledSquareZ"},
    {10228, "SphereVolume"},   {10229, "SphereShell"},    {10230, "PushOut"},
    {10231, "SpreadOnGround"}, {10232, "SpreadOnWall"},   {10234, "Cylinder"},
    {10235, "DepthLine"},
};

constexpr NamedRecordId kFaces[] = {
    {10244, "Top"},   {10245, "TopConstrained"},   {10246, "Bottom"}, {10247, "BottomConstrained"},
    {10248, "Front"}, {10249, "FrontConstrained"}, {10250, "Back"},   {10251, "BackConstrained"},
    {10252, "Left"},  {10253, "LeftConstrained"},  {10254, "Right"},  {10255, "RightConstrained"},
};

// Returns a reference to the pointer so that the setter can assign through it. Nothing here
// deletes the source, so whoever registers one must keep it alive until it is replaced or cleared.
const AnimTickSource*& registeredTickSource() {
    static const AnimTickSource* source = nullptr;
    return source;
}

// The cast is unchecked: a handler must only be run on an AnimPoseSettings, which is why these
// handlers belong in that class's own table.
AnimPoseSettings* poseSelf(CommandEnabler* object) {
    return static_cast<AnimPoseSettings*>(object);
}

// The buffer must hold CommandIO::kTokenMax characters. Any non-zero result of the read becomes
// -1, the failure value of the handlers.
int poseReadWord(CommandIO* io, char* word) {
    return io->readToken(word, CommandIO::kTokenMax) == 0 ? 0 : -1;
}

// Three numbers into three flags; the flags read before a failure keep their new value.
int poseReadFlags3(CommandIO* io, bool* flags) {
    for (int k = 0; k < 3; ++k) {
        double value = 0;
        if (io->readDouble(&value) != 0) return -1;
        // Any number other than 0 counts as true, so 0.5 and -1 set the flag just as the writer's
        // 1 does.
        flags[k] = value != 0;
    }
    return 0;
}

int poseReadVector(CommandIO* io, double* out) {
    return io->readVector3(out);
}

// Runs when the record closes, because the start angle may be read after the end angle or not at
// all. From then on the end angle is a fixed number, and a later change of distributeParam2 no
// longer moves it. If the common end handling fails, the angle stays unsettled.
int poseReadEnd(CommandIO* io, CommandEnabler* object) {
    if (readSettingsEnd(io, object) != 0) return -1;
    AnimPoseSettings* s = poseSelf(object);
    s->distributeParam2b = s->settledEndAngle();
    return 0;
}

const char* poseFlagWord(bool flag) {
    return flag ? "true" : "false";
}

}  // namespace pose_settings_detail

const char* distributeTypeName(int32_t id) {
    using namespace pose_settings_detail;
    const char* name = recordIdName(kDistributeTypes, id);
    return name != nullptr ? name : "None";
}

int32_t distributeTypeFromName(const char* name) {
    using namespace pose_settings_detail;
    if (const NamedRecordId* entry = recordIdNamed(kDistributeTypes, name)) return entry->id;
    // The two short words are accepted on reading only. They stay out of the table, so such a
    // record is saved again as "CircleZ" or "SquareZ".
    if (std::strcmp(name, "Circle") == 0) return static_cast<int32_t>(DistributeType::CircleZ);
    if (std::strcmp(name, "Square") == 0) return static_cast<int32_t>(DistributeType::SquareZ);
    return static_cast<int32_t>(DistributeType::None);
}

const char* distributeMenu1Name(int32_t id) {
    return id == static_cast<int32_t>(DistributeMenu1::YAxis) ? "YAxis" : "XAxis";
}

int32_t distributeMenu1FromName(const char* name) {
    return std::strcmp(name, "YAxis") == 0 ? static_cast<int32_t>(DistributeMenu1::YAxis)
                                           : static_cast<int32_t>(DistributeMenu1::XAxis);
}

const char* distributeMenu2Name(int32_t id) {
    using namespace pose_settings_detail;
    return recordIdName(kFaces, id);
}

bool distributeMenu2FromName(const char* name, int32_t* id) {
    using namespace pose_settings_detail;
    const NamedRecordId* entry = recordIdNamed(kFaces, name);
    // The output is written only on a match, which lets the distributeMenu2 handler ignore the
    // result and keep the earlier face.
    if (entry == nullptr) return false;
    *id = entry->id;
    return true;
}

// Passing null goes back to the steady clock. The pointer is kept as it is, without a copy of the
// source.
void setAnimTickSource(const AnimTickSource* source) {
    pose_settings_detail::registeredTickSource() = source;
}

const AnimTickSource* animTickSource() {
    return pose_settings_detail::registeredTickSource();
}

// Going through unsigned types makes the narrowing drop the high bits: a count of 4294967301 gives
// seed 5, and 4294967295 gives -1.
int32_t animTickSeed() {
    const AnimTickSource* source = animTickSource();
    const int64_t ticks = source != nullptr ? source->tickMillis() : plat::steadyMillis();
    // The system counter is 32 bits wide: keep its low bits, read as a signed seed.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(ticks)));
}

// The copy constructor is defaulted and skips this step. That is enough, since the table is shared
// and a copy can only start from an object that was built here.
AnimPoseSettings::AnimPoseSettings() {
    registerCommands();
}

// Seeds return to 0 and the end angle to its unset marker; unlike assign, this does not fetch tick
// counts.
void AnimPoseSettings::reset() {
    *this = AnimPoseSettings();
}

double AnimPoseSettings::settledEndAngle() const {
    // Without an end angle the layout makes a full turn from the start angle.
    if (distributeParam2b > kEndAngleNotSet) return distributeParam2b;
    // The turn runs towards and past zero: a start of 0 ends at 360, -90 ends at 270, and 90 ends
    // at -270. A stored angle of exactly -10000 or lower also counts as unset and leads here.
    return distributeParam2 <= 0 ? distributeParam2 + 360 : distributeParam2 - 360;
}

void AnimPoseSettings::assign(const AnimPoseSettings& other) {
    // Saved before the copy overwrites it. An incoming type of 0 or less then keeps the present
    // layout, whereas DistributeType::None is 10205 and does replace it.
    const int32_t keptType = distributeType;
    *this = other;
    if (other.distributeType <= 0) distributeType = keptType;
    // Tested after the copy, so it is the incoming seed that counts. Each seed asks for the tick
    // count separately, and a source with a fixed count gives all of them the same number.
    if (shuffleSeed == 0) shuffleSeed = animTickSeed();
    if (distributeSeed == 0) distributeSeed = animTickSeed();
    if (randomizeSeed == 0) randomizeSeed = animTickSeed();
}

int AnimPoseSettings::writeCommands(CommandIO* io) {
    using namespace pose_settings_detail;
    const char* face = distributeMenu2Name(distributeMenu2);
    // Results are combined with OR, so a failed line does not stop the later ones; one failure
    // anywhere makes the method return -1, with the other lines still attempted.
    int failed = 0;
    failed |= io->printLine("moveToCenter \"%s\"\n", poseFlagWord(moveToCenter));
    // %f keeps six decimals, so 0.12345678 is read back as 0.123457.
    failed |= io->printLine("spread %f\n", spread);
    failed |= io->printLine("spreadXYZ %d %d %d\n", spreadXYZ[0] ? 1 : 0, spreadXYZ[1] ? 1 : 0,
                            spreadXYZ[2] ? 1 : 0);
    failed |= io->printLine("shuffleSeed %" PRId32 "\n", shuffleSeed);
    failed |= io->printLine("shuffleType %" PRId32 "\n", shuffleType);
    failed |= io->printLine("distributeSeed %" PRId32 "\n", distributeSeed);
    // An id that has no name is saved as "None", so its number is lost on the next load.
    failed |= io->printLine("distributeType \"%s\"\n", distributeTypeName(distributeType));
    failed |= io->printLine("distributeSize %f\n", distributeSize);
    failed |= io->printLine("distributeParam1 %f\n", distributeParam1);
    failed |= io->printLine("distributeParam2 %f\n", distributeParam2);
    // Only the saved text gets the settled angle; the field itself may still hold the unset marker
    // and keep following distributeParam2.
    failed |= io->printLine("distributeParam2b %f\n", settledEndAngle());
    failed |= io->printLine("distributeMenu1 \"%s\"\n", distributeMenu1Name(distributeMenu1));
    failed |= io->printLine("distributeMenu2 \"%s\"\n", face != nullptr ? face : "Front");
    failed |= io->printLine("distributeCheck1 %d\n", distributeCheck1 ? 1 : 0);
    failed |= io->printLine("randomizeSeed %" PRId32 "\n", randomizeSeed);
    failed |= io->printLine("randomizeDistance %f\n", randomizeDistance);
    failed |= io->printLine("randomizeXYZ %d %d %d\n", randomizeXYZ[0] ? 1 : 0,
                            randomizeXYZ[1] ? 1 : 0, randomizeXYZ[2] ? 1 : 0);
    failed |= io->printLine("moveXYZ %d\n", moveXYZ ? 1 : 0);
    failed |= io->printLine("moveDistance %f\n", moveDistance);
    failed |= io->printLine("moveDirection %f %f %f\n", moveDirection[0], moveDirection[1],
                            moveDirection[2]);
    failed |= io->printLine("moveDirectionVector %f %f %f\n", moveDirectionVector[0],
                            moveDirectionVector[1], moveDirectionVector[2]);
    failed |= io->printLine("localScale %f %f %f\n", localScale[0], localScale[1], localScale[2]);
    failed |=
        io->printLine("globalScale %f %f %f\n", globalScale[0], globalScale[1], globalScale[2]);
    failed |= io->printLine("globalCenterRotation %f %f %f\n", globalCenterRotation[0],
                            globalCenterRotation[1], globalCenterRotation[2]);
    failed |= io->printLine("localCenterRotation %f %f %f\n", localCenterRotation[0],
                            localCenterRotation[1], localCenterRotation[2]);
    return failed != 0 ? -1 : 0;
}

// One table serves all objects of the class. This works because handlers receive the object as an
// argument and hold no state.
NameTable& AnimPoseSettings::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

// Each word must match the one printed by writeCommands, so a new field needs an entry in both. A
// word absent from a record leaves its field as it was, which for a fresh object is the default.
void AnimPoseSettings::registerCommands() {
    using namespace pose_settings_detail;
    registerCommand("animVersion", readSettingsVersion);
    registerCommand("moveToCenter", [](CommandIO* io, CommandEnabler* o) {
        char word[CommandIO::kTokenMax];
        if (poseReadWord(io, word) != 0) return -1;
        // Only the exact word "false" clears the flag: "False" and "0" both set it, unlike the
        // flags saved as numbers.
        poseSelf(o)->moveToCenter = std::strcmp(word, "false") != 0;
        return 0;
    });
    registerCommand("spread", [](CommandIO* io, CommandEnabler* o) {
        return io->readDouble(&poseSelf(o)->spread);
    });
    registerCommand("spreadXYZ", [](CommandIO* io, CommandEnabler* o) {
        return poseReadFlags3(io, poseSelf(o)->spreadXYZ);
    });
    registerCommand("shuffleSeed", [](CommandIO* io, CommandEnabler* o) {
        return readSettingsInt(io, &poseSelf(o)->shuffleSeed);
    });
    registerCommand("shuffleType", [](CommandIO* io, CommandEnabler* o) {
        return readSettingsInt(io, &poseSelf(o)->shuffleType);
    });
    registerCommand("distributeSeed", [](CommandIO* io, CommandEnabler* o) {
        return readSettingsInt(io, &poseSelf(o)->distributeSeed);
    });
    registerCommand("distributeType", [](CommandIO* io, CommandEnabler* o) {
        char word[CommandIO::kTokenMax];
        if (poseReadWord(io, word) != 0) return -1;
        // An unknown name selects None and still reports success, so it does not fail the load.
        poseSelf(o)->distributeType = distributeTypeFromName(word);
        return 0;
    });
    registerCommand("distributeSize", [](CommandIO* io, CommandEnabler* o) {
        return io->readDouble(&poseSelf(o)->distributeSize);
    });
    registerCommand("distributeParam1", [](CommandIO* io, CommandEnabler* o) {
        return io->readDouble(&poseSelf(o)->distributeParam1);
    });
    registerCommand("distributeParam2", [](CommandIO* io, CommandEnabler* o) {
        return io->readDouble(&poseSelf(o)->distributeParam2);
    });
    // Stored as read. A value of -10000 or lower, or a record without this line on a fresh object,
    // is turned into a full turn by poseReadEnd.
    registerCommand("distributeParam2b", [](CommandIO* io, CommandEnabler* o) {
        return io->readDouble(&poseSelf(o)->distributeParam2b);
    });
    registerCommand("distributeMenu1", [](CommandIO* io, CommandEnabler* o) {
        char word[CommandIO::kTokenMax];
        if (poseReadWord(io, word) != 0) return -1;
        poseSelf(o)->distributeMenu1 = distributeMenu1FromName(word);
        return 0;
    });
    registerCommand("distributeMenu2", [](CommandIO* io, CommandEnabler* o) {
        char word[CommandIO::kTokenMax];
        if (poseReadWord(io, word) != 0) return -1;
        // The result is dropped on purpose: an unknown face keeps the current one and the handler
        // still returns 0.
        distributeMenu2FromName(word, &poseSelf(o)->distributeMenu2);
        return 0;
    });
    registerCommand("distributeCheck1", [](CommandIO* io, CommandEnabler* o) {
        return readSettingsFlag(io, &poseSelf(o)->distributeCheck1);
    });
    registerCommand("randomizeSeed", [](CommandIO* io, CommandEnabler* o) {
        return readSettingsInt(io, &poseSelf(o)->randomizeSeed);
    });
    registerCommand("randomizeDistance", [](CommandIO* io, CommandEnabler* o) {
        return io->readDouble(&poseSelf(o)->randomizeDistance);
    });
    registerCommand("randomizeXYZ", [](CommandIO* io, CommandEnabler* o) {
        return poseReadFlags3(io, poseSelf(o)->randomizeXYZ);
    });
    registerCommand("moveXYZ", [](CommandIO* io, CommandEnabler* o) {
        return readSettingsFlag(io, &poseSelf(o)->moveXYZ);
    });
    registerCommand("moveDistance", [](CommandIO* io, CommandEnabler* o) {
        return io->readDouble(&poseSelf(o)->moveDistance);
    });
    registerCommand("moveDirection", [](CommandIO* io, CommandEnabler* o) {
        return poseReadVector(io, poseSelf(o)->moveDirection);
    });
    registerCommand("moveDirectionVector", [](CommandIO* io, CommandEnabler* o) {
        return poseReadVector(io, poseSelf(o)->moveDirectionVector);
    });
    // The two scales are registered in the opposite order to writeCommands, which does not matter
    // because handlers are tied to their words.
    registerCommand("globalScale", [](CommandIO* io, CommandEnabler* o) {
        return poseReadVector(io, poseSelf(o)->globalScale);
    });
    registerCommand("localScale", [](CommandIO* io, CommandEnabler* o) {
        return poseReadVector(io, poseSelf(o)->localScale);
    });
    registerCommand("globalCenterRotation", [](CommandIO* io, CommandEnabler* o) {
        return poseReadVector(io, poseSelf(o)->globalCenterRotation);
    });
    registerCommand("localCenterRotation", [](CommandIO* io, CommandEnabler* o) {
        return poseReadVector(io, poseSelf(o)->localCenterRotation);
    });
    // Uses poseReadEnd instead of the plain readSettingsEnd; with the plain one, a record without
    // an end angle would keep the unset marker after loading.
    registerCommand("end", poseReadEnd);
}
