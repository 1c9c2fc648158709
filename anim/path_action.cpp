/*
 * Computes the rotation and translation that an action gives an element in a pose or in a
 * transition between two poses, and reads and writes the action's settings as keyword lines. The
 * keyword handlers fill the public fields; evaluate sorts the type into a Kind, draws that kind's
 * random numbers, works out angles and a translation, and writes them through one of several
 * exits. Two kinds of state outlive a call: the shared random generator, which is reseeded per
 * element, and the caller's blend capture fields, which hold the rotations fixed at the first
 * evaluation inside the end zone. commonCenter has to be set before an evaluation that applies it.
 */
#include "anim/path_action.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "anim/anim_vis.h"
#include "anim/settings_record.h"
#include "core/command_io.h"
#include "core/matrix4.h"
#include "core/random_uniform.h"
#include "scene/node_transform.h"

namespace path_action_detail {

struct Named {
    int32_t id;
    const char* name;
};

// The first entry doubles as the fallback of nameOf and idOf, so None must stay first here and
// Front must stay first in kFaces.
constexpr Named kTypes[] = {
    {kActionNone, "None"},
    {kActionPitch, "Pitch"},
    {kActionSpin, "Spin"},
    {kActionTwirl, "Twirl"},
    {kActionFreeTumble, "FreeTumble"},
    {kActionFollow2D, "Follow2D"},
    {kActionFollow3D, "Follow3D"},
    {kActionFollow3DTwirl, "Follow3DTwirl"},
    {kActionFaceCamera, "FaceCamera"},
    {kActionPathWander, "PathWander"},
    {kActionPathFreeWander, "PathFreeWander"},
    {kActionPathFreeWanderTumble, "PathFreeWanderTumble"},
    {kActionPathFreeWanderTumble2, "PathFreeWanderTumble2"},
    {kActionPoseNone, "PoseNone"},
    {kActionPoseTitleRollUp, "PoseTitleRollUp"},
    {kActionPoseTitleRollDown, "PoseTitleRollDown"},
    {kActionPoseTitleCrawlRight, "PoseTitleCrawlRight"},
    {kActionPoseTitleCrawlLeft, "PoseTitleCrawlLeft"},
    {kActionPosePitch, "PosePitch"},
    {kActionPoseSpin, "PoseSpin"},
    {kActionPoseTwirl, "PoseTwirl"},
    {kActionPoseFreeTumble, "PoseFreeTumble"},
    {kActionPoseWander, "PoseWander"},
    {kActionPoseFreeWander, "PoseFreeWander"},
    {kActionPoseFreeWanderTumble, "PoseFreeWanderTumble"},
    {kActionPoseFreeWanderTumble2, "PoseFreeWanderTumble2"},
};

constexpr Named kFaces[] = {
    {kFaceFront, "Front"},   {kFaceBack, "Back"}, {kFaceTop, "Top"},
    {kFaceBottom, "Bottom"}, {kFaceLeft, "Left"}, {kFaceRight, "Right"},
};

template <size_t N>
const char* nameOf(const Named (&table)[N], int32_t id) {
    for (const Named& entry : table)
        if (entry.id == id) return entry.name;
    return table[0].name;
}

template <size_t N>
int32_t idOf(const Named (&table)[N], const char* name) {
    // The match is exact and case-sensitive. A null or unknown name gives the first entry's id
    // rather than an error.
    if (name != nullptr)
        for (const Named& entry : table)
            if (std::strcmp(entry.name, name) == 0) return entry.id;
    return table[0].id;
}

uint32_t systemTicks() {
    using namespace std::chrono;
    // Only the low 32 bits of the milliseconds are kept, so the value wraps after about 49.7 days.
    // It serves as a seed and not as a time.
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

AnimPathAction::TickSource& tickSource() {
    // One source for the whole program, returned by reference so that setTickSource can replace
    // it.
    static AnimPathAction::TickSource source = systemTicks;
    return source;
}

// The kinds of action the evaluation tells apart.
enum class Kind {
    none,
    other,  // PoseNone and unknown ids: no angle changes
    turn,
    tumble,
    follow,
    faceCamera,
    title,
    wander,
    freeWander,
    freeWanderTumble,
    freeWanderTumble2,
};

// What evaluate needs to know about a type, so that its path and pose variants share one case. The
// defaults describe an unknown id, which changes no angles.
struct Classified {
    Kind kind = Kind::other;
    int axis = 0;        // turn and title axis
    double sign = 1.0;   // title direction
    bool path = false;   // the Path variant of the wander family
    bool twirl = false;  // Follow3DTwirl
};

// Whether an evaluation is for a pose does not come from the type: evaluate decides that from its
// inputs. The path flag only selects the envelope and offset of the wander kinds.
Classified classify(int32_t type) {
    Classified c;
    switch (type) {
        case kActionNone:
            c.kind = Kind::none;
            break;
        case kActionPitch:
        case kActionPosePitch:
            c.kind = Kind::turn;
            break;
        case kActionSpin:
        case kActionPoseSpin:
            c.kind = Kind::turn;
            c.axis = 1;
            break;
        case kActionTwirl:
        case kActionPoseTwirl:
            c.kind = Kind::turn;
            c.axis = 2;
            break;
        case kActionFreeTumble:
        case kActionPoseFreeTumble:
            c.kind = Kind::tumble;
            break;
        case kActionFollow3DTwirl:
            c.twirl = true;
            c.kind = Kind::follow;
            break;
        case kActionFollow2D:
        case kActionFollow3D:
            c.kind = Kind::follow;
            break;
        case kActionFaceCamera:
            c.kind = Kind::faceCamera;
            break;
        case kActionPoseTitleRollUp:
            c.kind = Kind::title;
            c.axis = 1;
            break;
        case kActionPoseTitleRollDown:
            c.kind = Kind::title;
            c.axis = 1;
            c.sign = -1.0;
            break;
        case kActionPoseTitleCrawlRight:
            c.kind = Kind::title;
            break;
        case kActionPoseTitleCrawlLeft:
            c.kind = Kind::title;
            c.sign = -1.0;
            break;
        case kActionPathWander:
            c.path = true;
            c.kind = Kind::wander;
            break;
        case kActionPoseWander:
            c.kind = Kind::wander;
            break;
        case kActionPathFreeWander:
            c.path = true;
            c.kind = Kind::freeWander;
            break;
        case kActionPoseFreeWander:
            c.kind = Kind::freeWander;
            break;
        case kActionPathFreeWanderTumble:
            c.path = true;
            c.kind = Kind::freeWanderTumble;
            break;
        case kActionPoseFreeWanderTumble:
            c.kind = Kind::freeWanderTumble;
            break;
        case kActionPathFreeWanderTumble2:
            c.path = true;
            c.kind = Kind::freeWanderTumble2;
            break;
        case kActionPoseFreeWanderTumble2:
            c.kind = Kind::freeWanderTumble2;
            break;
        default:
            break;
    }
    return c;
}

// Must list every kind that has a case in the drawing switch of evaluate; a kind missing here
// would never draw its numbers.
bool isRandom(Kind kind) {
    return kind == Kind::tumble || kind == Kind::wander || kind == Kind::freeWander ||
           kind == Kind::freeWanderTumble || kind == Kind::freeWanderTumble2;
}

bool isWanderFamily(Kind kind) {
    return kind == Kind::wander || kind == Kind::freeWander || kind == Kind::freeWanderTumble ||
           kind == Kind::freeWanderTumble2;
}

double signedNumber() {
    // Spreads a draw from 0..1 over -1..1: 0.25 becomes -0.5.
    return 2.0 * (static_cast<double>(randomUniform(0)) - 0.5);
}

double plainNumber() {
    return static_cast<double>(randomUniform(0));
}

Vector3 wrapped(const Vector3& v) {
    return {wrapDegrees(v.x), wrapDegrees(v.y), wrapDegrees(v.z)};
}

// Moves each angle of moved by a whole turn toward the matching angle of fixed when they are more
// than half a turn apart.
void bringWithinHalfTurn(Vector3& moved, const Vector3& fixed) {
    // One step is enough because callers pass at least one wrapped angle set and the other is
    // wrapped too: 350 against a fixed 10 becomes -10, so a blend crosses 20 degrees instead of
    // 340.
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(moved[i] - fixed[i]) > 180.0)
            moved[i] += fixed[i] >= moved[i] ? 360.0 : -360.0;
    }
}

Vector3 lerp(const Vector3& a, const Vector3& b, double u) {
    return a * (1.0 - u) + b * u;
}

// --- keyword handlers ---

AnimPathAction* action(CommandEnabler* self) {
    // The cast holds because AnimPathAction registers these handlers for itself.
    return static_cast<AnimPathAction*>(self);
}

int readActionVersion(CommandIO* io, CommandEnabler* /*self*/) {
    return readSettingsVersionPrefixed(io, "\r");
}

int readBlendingRange(CommandIO* io, CommandEnabler* self) {
    // Stored as read; evaluate limits it to 0..0.49 when it is used.
    return io->readDouble(&action(self)->blendingRange);
}

int readActionType(CommandIO* io, CommandEnabler* self) {
    char name[256];
    if (io->readToken(name, sizeof name) != 0) return -1;
    // An unknown type name does not fail the read, it gives None.
    action(self)->actionType = pathActionTypeOfName(name);
    return 0;
}

// "on"/"off", or an integer that may have been written signed or unsigned: anything from -2^31
// up to 2^32 - 1 keeps its 32 bits.
int readSeed(CommandIO* io, CommandEnabler* self) {
    std::string token;
    if (io->readTokenText(token) != 0) return -1;
    if (token == "on") {
        // A stored 1 is a request: assign replaces it with the current ticks.
        action(self)->randomSeed = 1;
        return 0;
    }
    if (token == "off") {
        action(self)->randomSeed = 0;
        return 0;
    }
    // strtoll reports overflow only through errno and does not clear it on success, so an old
    // error would otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(token.c_str(), &end, 10);
    if (end == token.c_str() || errno != 0 || v < INT32_MIN ||
        v > static_cast<long long>(UINT32_MAX))
        return -1;
    // Both spellings of the same bits meet here: 4294967295 and -1 are each stored as -1.
    action(self)->randomSeed = static_cast<int32_t>(static_cast<uint32_t>(v));
    return 0;
}

int readSingle(CommandIO* io, double* field) {
    // Read into a local first, so a failed read leaves the field as it was.
    double v = 0.0;
    if (io->readDouble(&v) != 0) return -1;
    // Beyond the float range the stored value would be infinite and could not be read back.
    if (!std::isfinite(static_cast<float>(v))) return -1;
    *field = static_cast<double>(static_cast<float>(v));
    return 0;
}

int readStartTime(CommandIO* io, CommandEnabler* self) {
    return readSingle(io, &action(self)->startTime);
}

int readEndTime(CommandIO* io, CommandEnabler* self) {
    return readSingle(io, &action(self)->endTime);
}

// amount2 .. amount4 also fill the upper bounds amount5 .. amount7, which come later in a file
// that has them: a file without them gets a fixed wander offset.
template <int Index>
int readAmount(CommandIO* io, CommandEnabler* self) {
    double* amounts = action(self)->amount;
    if (readSingle(io, &amounts[Index]) != 0) return -1;
    // amount2 at index 1 also sets amount5 at index 4. An amount5 read earlier would be
    // overwritten, which is why the lower bounds have to come first.
    if (Index >= 1 && Index <= 3) amounts[Index + 3] = amounts[Index];
    return 0;
}

int readUseCommonCenter(CommandIO* io, CommandEnabler* self) {
    int v = 0;
    if (io->readOnOff(&v) != 0) return -1;
    action(self)->useCommonCenter = v != 0;
    return 0;
}

int readFaceValue(CommandIO* io, CommandEnabler* self) {
    char name[256];
    if (io->readToken(name, sizeof name) != 0) return -1;
    action(self)->faceValue = pathActionFaceOfName(name);
    return 0;
}

}  // namespace path_action_detail

const char* pathActionTypeName(int32_t type) {
    return path_action_detail::nameOf(path_action_detail::kTypes, type);
}

int32_t pathActionTypeOfName(const char* name) {
    return path_action_detail::idOf(path_action_detail::kTypes, name);
}

const char* pathActionFaceName(int32_t face) {
    return path_action_detail::nameOf(path_action_detail::kFaces, face);
}

int32_t pathActionFaceOfName(const char* name) {
    return path_action_detail::idOf(path_action_detail::kFaces, name);
}

// Returns an angle in [0, 360), and 0 for input that is not finite as a float. For example, 725
// loses two turns and gives 5, while -30 has a floor of -1 and gives 330.
float wrapDegrees(double angle) {
    if (!std::isfinite(angle)) return 0.0f;
    const float a = static_cast<float>(angle);
    if (!std::isfinite(a)) return 0.0f;
    if (a >= 0.0f && a < 360.0f) return a;
    // Whole turns off in double, where the difference of a float and a multiple of 360 is exact
    // for every angle that stepping by 360 could handle; one rounding to float, as the last step
    // would do, then the boundary cases that rounding can produce.
    const double turns = std::floor(static_cast<double>(a) / 360.0);
    float r = static_cast<float>(static_cast<double>(a) - 360.0 * turns);
    if (r < 0.0f) r = static_cast<float>(static_cast<double>(r) + 360.0);
    // A tiny negative angle gets here: -1e-9 plus 360 rounds to exactly 360 as a float, which
    // would break the half-open range, and becomes 0.
    if (r >= 360.0f) r = static_cast<float>(static_cast<double>(r) - 360.0);
    if (!(r >= 0.0f && r < 360.0f)) r = 0.0f;
    return r;
}

AnimPathAction::AnimPathAction() {
    registerCommands();
}

AnimPathAction::AnimPathAction(const AnimPathAction& other) : CommandEnabler(other) {
    // commonCenter belongs to the owning segment's evaluation and is not copied.
    registerCommands();
    blendingRange = other.blendingRange;
    actionType = other.actionType;
    // The seed is copied as it stands, including 0 and 1, which assign treats specially.
    randomSeed = other.randomSeed;
    startTime = other.startTime;
    endTime = other.endTime;
    std::copy(std::begin(other.amount), std::end(other.amount), amount);
    useCommonCenter = other.useCommonCenter;
    faceValue = other.faceValue;
}

// The times are percentages of the progress, so 0 and 100 make the window cover all of it.
// commonCenter is left alone.
void AnimPathAction::reset() {
    blendingRange = 0.25;
    actionType = kActionNone;
    randomSeed = 0;
    startTime = 0.0;
    endTime = 100.0;
    std::fill(std::begin(amount), std::end(amount), 0.0);
    useCommonCenter = false;
    faceValue = kFaceFront;
}

AnimPathAction& AnimPathAction::assign(const AnimPathAction& other) {
    if (this == &other) return *this;
    actionType = other.actionType;
    blendingRange = other.blendingRange;
    startTime = other.startTime;
    endTime = other.endTime;
    std::copy(std::begin(other.amount), std::end(other.amount), amount);
    useCommonCenter = other.useCommonCenter;
    faceValue = other.faceValue;
    // A source seed of 0 means that this action keeps its own: 7 assigned from 0 stays 7. The test
    // for 1 below looks at the result, so an own seed of 1 is renewed even when the source has 0.
    if (other.randomSeed != 0) randomSeed = other.randomSeed;
    // A seed of 1 asks for a fresh one; ticks above 2^31 keep their 32 bits.
    if (randomSeed == 1) randomSeed = static_cast<int32_t>(path_action_detail::tickSource()());
    return *this;
}

void AnimPathAction::setTickSource(TickSource source) {
    // Null restores the system clock. The change affects every action, not just one.
    path_action_detail::tickSource() = source != nullptr ? source : path_action_detail::systemTicks;
}

int AnimPathAction::writeCommands(CommandIO* io) {
    io->printLine("actionType \"%s\"\n", pathActionTypeName(actionType));
    io->printLine("blendingRange %f\n", blendingRange);
    io->printLine("randomSeed %" PRId32 "\n", randomSeed);
    io->printLine("startTime %f\n", startTime);
    io->printLine("endTime %f\n", endTime);
    // The ascending order matters on reading: amount2 to amount4 overwrite amount5 to amount7,
    // whose own lines must follow to restore them.
    for (int i = 0; i < 7; ++i)
        io->printLine("amount%d %f\n", i + 1, amount[i]);
    io->printLine("useCommonCenter %d\n", useCommonCenter ? 1 : 0);
    io->printLine("faceValue \"%s\"\n", pathActionFaceName(faceValue));
    return 0;
}

NameTable& AnimPathAction::actionTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

void AnimPathAction::registerCommands() {
    using namespace path_action_detail;
    registerCommand("animVersion", readActionVersion);
    registerCommand("blendingRange", readBlendingRange);
    registerCommand("actionType", readActionType);
    registerCommand("randomSeed", readSeed);
    registerCommand("startTime", readStartTime);
    registerCommand("endTime", readEndTime);
    // The template index is one less than the number in the keyword.
    registerCommand("amount1", readAmount<0>);
    registerCommand("amount2", readAmount<1>);
    registerCommand("amount3", readAmount<2>);
    registerCommand("amount4", readAmount<3>);
    registerCommand("amount5", readAmount<4>);
    registerCommand("amount6", readAmount<5>);
    registerCommand("amount7", readAmount<6>);
    registerCommand("useCommonCenter", readUseCommonCenter);
    registerCommand("faceValue", readFaceValue);
    registerCommand("end", readSettingsEnd);
}

// Maps the progress to the fraction of the window passed: a window of 20 to 70 turns 0.45 into
// 0.5. An empty or inverted window never reaches the division, because a progress above the start
// is then also at or past the end.
double AnimPathAction::windowTime(double progress) const {
    const double s = startTime * 0.01;
    const double e = endTime * 0.01;
    if (progress <= s) return 0.0;
    if (progress >= e) return 1.0;
    return (progress - s) / (e - s);
}

// A bell curve over the window, about 0.997 at w = 0.5 and about 0.002 at w = 0 and w = 1. A path
// wander therefore swings out and comes back almost, but not exactly, to its path.
double AnimPathAction::pathWanderEnvelope(double w) {
    static const double kPeak = 2.5 / std::sqrt(6.2831854);
    return kPeak * std::exp(-25.0 * (w - 0.5) * (w - 0.5));
}

int32_t AnimPathAction::elementSeed(int32_t seed, int elementIndex) {
    // Summed in 64 bits so that a large seed wraps instead of overflowing. Seed 5 with element 2
    // gives 8, and seed -1 with element 0 gives 0, which evaluate has to handle separately.
    const int64_t sum = static_cast<int64_t>(seed) + elementIndex + 1;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(sum)));
}

Vector3 AnimPathAction::followRotation(const NodeTransform& frameOwner,
                                       const NodeTransform& followFrame, const Vector3& pathSide,
                                       const Vector3& pathForward, double w, double twirl) const {
    const Matrix4 frame = followFrame.matrix();
    Vector3 x = Matrix4::transformPoint(frame, Vector3::cross(pathSide, pathForward));
    Vector3 y = Matrix4::transformPoint(frame, pathSide);
    Vector3 z = Matrix4::transformPoint(frame, pathForward);
    // The cases below overwrite the axes while still needing the old ones, so they read from these
    // copies.
    const Vector3 ox = x, oy = y, oz = z;
    // Each case is a pure rotation of the axes. A new one must keep the handedness too, since a
    // mirrored matrix has no Euler angles that reproduce it.
    switch (faceValue) {
        case kFaceBack:
            x = -ox;
            z = -oz;
            break;
        case kFaceTop:
            x = -ox;
            y = oz;
            z = oy;
            break;
        case kFaceBottom:
            y = -oz;
            z = oy;
            break;
        case kFaceLeft:
            x = -oz;
            z = ox;
            break;
        case kFaceRight:
            x = oz;
            z = -ox;
            break;
        default:
            break;
    }
    // Only the upper 3x3 part is replaced; the other entries stay those of frameOwner. Components
    // under 1e-5 become 0 so that rounding noise does not reach the Euler extraction.
    Matrix4 m = frameOwner.matrix();
    const Vector3 rows[3] = {x, y, z};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.m[r * 4 + c] = std::fabs(rows[r][c]) < 1e-5 ? 0.0 : rows[r][c];
    Vector3 angles;
    m.toEuler("xyz", angles.x, angles.y, angles.z);
    // The twirl is added to the extracted z angle and so may pass 360: w = 0.5 with a twirl of 900
    // adds 450.
    angles.z += w * twirl;
    return angles;
}

void AnimPathAction::applyV4(NodeTransform& result, const PathActionInputs& in) const {
    evaluate(result, in, false);
}

void AnimPathAction::apply(NodeTransform& result, const PathActionInputs& in) const {
    // The older evaluation measures progress inside the window, so p and w are equal there and the
    // end zone is part of the window. The copy is shallow: its pointers still update the caller's
    // capture fields.
    PathActionInputs legacy = in;
    legacy.progress = in.windowTime;
    evaluate(result, legacy, true);
}

void AnimPathAction::evaluate(NodeTransform& result, const PathActionInputs& in,
                              bool legacy) const {
    using namespace path_action_detail;
    // A missing blendStartRotation is what marks a pose. The end blend below can therefore
    // dereference it without a test, as only transitions get that far.
    const bool pose = in.blendStartRotation == nullptr;
    const double p = in.progress;
    const double w = in.windowTime;
    // Capped below half the window; a negative range from a file counts as none.
    const double b = std::max(0.0, std::min(blendingRange, 0.49));
    const double invB = b > 0.0 ? 1.0 / b : 0.0;

    result = *in.baseTransform;
    const double s = startTime * 0.01;
    const double e = endTime * 0.01;
    if (actionType == kActionNone && in.blendCaptured != nullptr && !legacy) *in.blendCaptured = 1;
    // An empty window acts like no action: a transition keeps the base transform and a pose gives
    // the identity.
    if (e <= s || actionType == kActionNone) {
        if (pose) result = NodeTransform();
        return;
    }
    const Vector3 r0 = in.fromTransform->rotate();
    const Vector3 r1 = in.toTransform != nullptr ? in.toTransform->rotate() : Vector3{};
    if (p <= 0.0) {
        if (pose)
            result = NodeTransform();
        else
            result.setRotate(r0.x, r0.y, r0.z);
        return;
    }
    // The rotation must be R0 before the switch, because following, aiming and the common-centre
    // turn all work from result. The translation is still that of the base transform.
    result.setRotate(r0.x, r0.y, r0.z);
    const Vector3 d = r1 - r0;
    const Vector3 interpolated = r0 + d * p;
    const Classified c = classify(actionType);
    const double a1 = amount[0];

    // Every evaluation restarts the shared sequence from the element's seed.
    Vector3 g, k, m, q;
    // Older files' wander is a fixed offset and draws nothing.
    if (isRandom(c.kind) && !(legacy && c.kind == Kind::wander)) {
        // The element index shifts the seed, so neighbouring elements start different sequences
        // from one setting.
        const int32_t seed = elementSeed(randomSeed, in.elementIndex);
        if (seed != 0) {
            randomUniform(seed);
        } else {
            // A seed of 0 would continue whatever sequence ran before; restart at seed 0 instead,
            // so that the element draws the same numbers on every evaluation.
            resetRandomUniform();
            randomUniform(0);
        }
        // The order of the draws is part of the result: swapping g, m and q would change how an
        // existing seed plays. Braces evaluate left to right, so x, y and z take successive
        // numbers.
        switch (c.kind) {
            case Kind::tumble:
                g = {plainNumber(), plainNumber(), plainNumber()};
                break;
            case Kind::wander:
                k = {plainNumber(), plainNumber(), plainNumber()};
                break;
            case Kind::freeWander:
                q = {signedNumber(), signedNumber(), signedNumber()};
                break;
            case Kind::freeWanderTumble:
                g = {plainNumber(), plainNumber(), plainNumber()};
                q = {signedNumber(), signedNumber(), signedNumber()};
                break;
            case Kind::freeWanderTumble2:
                g = {plainNumber(), plainNumber(), plainNumber()};
                m = {plainNumber(), plainNumber(), plainNumber()};
                q = {signedNumber(), signedNumber(), signedNumber()};
                break;
            default:
                break;
        }
    }
    // Each rate lies between -a1 and a1: a1 = 90 and a draw of 0.75 give 45.
    const Vector3 rates{a1 * (2.0 * g.x - 1.0), a1 * (2.0 * g.y - 1.0), a1 * (2.0 * g.z - 1.0)};

    double envelope = 0.0;
    Vector3 offset;
    // The path variants swing around the base translation and return, while the pose variants move
    // steadily away as w grows.
    if (isWanderFamily(c.kind)) {
        if (c.path) {
            envelope = pathWanderEnvelope(w);
            offset = result.translate();
        } else {
            envelope = w;
        }
    }
    // Turns by a multiple of 360, such as 720 but not 450, end at the orientation they would have
    // without the turn, so they skip the end blend. An amount of 0 counts as well.
    const double turns = std::fabs(a1);
    const bool wholeTurns =
        c.kind == Kind::turn && turns == std::floor(turns) && std::fmod(turns, 360.0) == 0.0;

    Vector3 angles;
    Vector3 translation;
    bool hasTranslation = false;
    bool rotational = false;
    bool startBlendDone = false;
    const bool ucc = useCommonCenter;
    switch (c.kind) {
        case Kind::turn:
            rotational = true;
            if (pose || ucc) {
                // With a common centre only the turn itself is kept here; commonCentreStep later
                // applies it on top of result, which already holds R0.
                angles[c.axis] = a1 * w;
                if (ucc && in.commonCenterPending != nullptr) *in.commonCenterPending = 1;
            } else if (legacy) {
                // Older segments add the turn to the Euler angles.
                Vector3 turn;
                turn[c.axis] = a1;
                // With R0 at 0, R1 at 30 and a turn of 360, p = 0.5 gives 195.
                angles = r0 + (d + turn) * p;
            } else {
                // Turned in the element's own axes, from its orientation between the poses.
                NodeTransform between = *in.fromTransform;
                between.setRotate(interpolated.x, interpolated.y, interpolated.z);
                Vector3 turn;
                turn[c.axis] = a1 * w;
                // The left factor acts first in this matrix order, so the turn happens in the
                // element's own axes before the interpolated orientation is applied.
                const Matrix4 product = Matrix4::multiply(
                    Matrix4::fromEuler(turn.x, turn.y, turn.z, "xyz"), between.matrix());
                angles = NodeTransform::fromMatrix(product, 0.0, 0.0, 0.0, "trs", "xyz").rotate();
            }
            break;
        case Kind::tumble:
            rotational = true;
            angles = pose || ucc ? rates * w : interpolated + rates * w;
            break;
        case Kind::follow:
        case Kind::faceCamera:
            rotational = true;
            // Over the first b of the window a transition eases from R0 to the given start
            // rotation: b = 0.25 and w = 0.1 give a weight of 0.4. The result is written directly,
            // and startBlendDone keeps the unused angles from replacing it.
            if (!pose && w < b) {
                const Vector3 start =
                    in.followStartRotation != nullptr ? *in.followStartRotation : Vector3{};
                const Vector3 blended = lerp(wrapped(r0), start, w * invB);
                result.setRotate(blended.x, blended.y, blended.z);
                startBlendDone = true;
            } else if (c.kind == Kind::follow) {
                if (in.followFrame != nullptr)
                    angles = followRotation(result, *in.followFrame, in.pathSide, in.pathForward, w,
                                            c.twirl ? a1 : 0.0);
            } else if (in.camera != nullptr) {
                angles = in.camera->aimAt(result, true, true).rotate();
            }
            break;
        case Kind::title:
            angles = pose || ucc || legacy ? Vector3{} : interpolated;
            // The title moves linearly along one axis: an amount of 10 crawling left is at x = -5
            // when w = 0.5.
            translation[c.axis] = c.sign * a1 * w;
            hasTranslation = true;
            break;
        case Kind::wander: {
            // The axes run opposite to the amounts: amount4 and amount7 bound x, amount3 and
            // amount6 bound y, amount2 and amount5 bound z. Bounds of 2 and 6 with a draw of 0.25
            // give 3.
            const Vector3 drift{amount[3] + (amount[6] - amount[3]) * k.x,
                                amount[2] + (amount[5] - amount[2]) * k.y,
                                amount[1] + (amount[4] - amount[1]) * k.z};
            angles = pose || ucc || legacy ? Vector3{} : interpolated;
            translation = offset + drift * envelope;
            hasTranslation = true;
            break;
        }
        case Kind::freeWander:
            angles = pose || ucc || legacy ? Vector3{} : interpolated;
            // amount2 is the largest distance per axis, reached only when both the draw and the
            // envelope are at their extremes.
            translation = offset + q * (amount[1] * envelope);
            hasTranslation = true;
            break;
        case Kind::freeWanderTumble:
            rotational = true;
            angles = pose ? rates * w : interpolated + rates * w;
            translation = offset + q * (amount[1] * envelope);
            hasTranslation = true;
            break;
        case Kind::freeWanderTumble2: {
            rotational = true;
            angles = pose ? rates * w : interpolated + rates * w;
            Vector3 wobble;
            // The wobble is 0 at w = 0.5 and again at w = 1, so it starts and ends without a jump.
            // At w = 0.75 it peaks at half of a1 times the draw.
            if (!pose && w > 0.5) wobble = m * (0.5 * a1 * std::sin(6.2831854 * (w - 0.5)));
            const Vector3 turn = rates * envelope + wobble;
            const Matrix4 rotation = Matrix4::fromEuler(turn.x, turn.y, turn.z, "xyz");
            translation = offset + Matrix4::transformPoint(rotation, q * (amount[1] * envelope));
            hasTranslation = true;
            break;
        }
        case Kind::none:
        case Kind::other:
            // No angle changes: a pose gives the identity, a transition keeps R0.
            if (!pose) angles = r0;
            break;
    }
    if ((c.kind == Kind::freeWanderTumble || c.kind == Kind::freeWanderTumble2) && !pose &&
        !legacy && in.blendCaptured != nullptr && *in.blendCaptured != 0 && p >= 1.0 - b)
        angles = *in.blendStartRotation;

    // The turn by the angles about the common centre, and in a transition the blend of the last
    // part of the segment onto the next pose.
    const auto commonCentreStep = [&]() {
        // When the pivot is taken from the element, the centre is expressed relative to its placed
        // origin: a centre at 10, an origin of 2 and a translation of 3 give 5.
        Vector3 pivot = commonCenter;
        if (in.pivotFromElement && in.elementTransform != nullptr)
            pivot =
                commonCenter - (in.elementTransform->origin() + in.elementTransform->translate());
        // Moves the pivot to the origin, turns, and moves it back. The product goes to the right
        // of the result's own matrix, so the turn acts on the already placed element.
        const Matrix4 about = Matrix4::multiply(
            Matrix4::multiply(Matrix4::translationMatrix(-pivot.x, -pivot.y, -pivot.z),
                              Matrix4::fromEuler(angles.x, angles.y, angles.z, "xyz")),
            Matrix4::translationMatrix(pivot.x, pivot.y, pivot.z));
        result.setMatrix(Matrix4::multiply(result.matrix(), about));
        if (pose || p < 1.0 - b) return;
        // The first evaluation in the zone stores its rotation, and later ones blend from that
        // fixed value. In this step blendEndRotation holds the rotation the blend starts from; the
        // end blend further down keeps its target there.
        Vector3 captured = result.rotate();
        if (in.blendCaptured != nullptr && *in.blendCaptured == 0) {
            *in.blendCaptured = 1;
            if (in.blendEndRotation != nullptr) *in.blendEndRotation = captured;
        } else if (in.blendEndRotation != nullptr) {
            captured = *in.blendEndRotation;
        }
        // Older segments blend only past the zone's start, with u not limited to 1.
        if (legacy && !(p > 1.0 - b)) return;
        // With b = 0.25, p = 0.85 gives u = 0.4. At the end of the segment, or without a zone, u
        // stays 1 and the next pose is taken whole.
        double u = 1.0;
        if (legacy)
            u = b > 0.0 ? (p - (1.0 - b)) * invB : 1.0;
        else if (p < 1.0 && b > 0.0)
            u = (p - (1.0 - b)) * invB;
        Vector3 start = wrapped(captured);
        const Vector3 end = wrapped(r1);
        bringWithinHalfTurn(start, end);
        if (rotational || legacy) {
            const Vector3 blended = lerp(start, end, u);
            result.setRotate(blended.x, blended.y, blended.z);
        }
        // Turning about a distant pivot also moves the element, so the translation and origin have
        // to be blended too, or it would jump to the next pose. Without a next pose the targets
        // are zero.
        const Vector3 toTranslate =
            in.toTransform != nullptr ? in.toTransform->translate() : Vector3{};
        const Vector3 toOrigin = in.toTransform != nullptr ? in.toTransform->origin() : Vector3{};
        const Vector3 moved = lerp(result.translate(), toTranslate, u);
        const Vector3 origin = lerp(result.origin(), toOrigin, u);
        result.setTranslate(moved.x, moved.y, moved.z);
        result.setOrigin(origin.x, origin.y, origin.z);
    };
    // Both the setting and the request are needed. With the setting alone, the exits below leave
    // out the angles and the translation, and the turn is not applied.
    const bool centre = ucc && in.applyCommonCenter;

    if (pose) {
        // A pose result is relative: it starts from the identity and not from the base transform.
        result = NodeTransform();
        if (!ucc) {
            result.setRotate(angles.x, angles.y, angles.z);
            if (hasTranslation) result.setTranslate(translation.x, translation.y, translation.z);
        }
        if (centre) commonCentreStep();
        return;
    }
    if (startBlendDone) {
        if (centre) commonCentreStep();
        return;
    }
    // The common-centre case leaves here even inside the end zone, because commonCentreStep does
    // its own blend.
    if (p < 1.0 - b || ucc) {
        if (!ucc) {
            result.setRotate(angles.x, angles.y, angles.z);
            if (hasTranslation) result.setTranslate(translation.x, translation.y, translation.z);
        }
        if (centre) commonCentreStep();
        return;
    }
    // The end blend: from the angles of the first evaluation in the zone to the next pose.
    Vector3 start = wrapped(angles);
    // The target moves and the start stays: from 350 to 10 the target becomes 370, so the blend
    // goes 20 degrees forward.
    Vector3 end = wrapped(r1);
    bringWithinHalfTurn(end, start);
    // Later evaluations reuse the first capture, so the blend does not chase moving angles.
    // Nothing here clears the flag, so the caller must do so before the zone is played afresh. A
    // null blendCaptured counts as captured, and blendStartRotation must then already hold a
    // rotation.
    if (in.blendCaptured != nullptr && *in.blendCaptured == 0) {
        *in.blendCaptured = 1;
        *in.blendStartRotation = start;
        if (in.blendEndRotation != nullptr) *in.blendEndRotation = end;
    } else {
        start = *in.blendStartRotation;
        if (in.blendEndRotation != nullptr) end = *in.blendEndRotation;
    }
    if (legacy) {
        // A linear blend of the live angles, the end term weighted by the time as well.
        Vector3 live = wrapped(angles);
        bringWithinHalfTurn(live, start);
        // With b = 0.25 and p = 0.85, f is 0.6 and the end term weighs 0.4 * 0.85 = 0.34. The
        // weights add up to 1 only at the edges of the zone, and at p = 1 the end rotation remains
        // alone.
        const double f = (1.0 - p) * invB;
        const Vector3 blended = live * f + end * ((1.0 - f) * p);
        result.setRotate(blended.x, blended.y, blended.z);
    } else if (rotational && !wholeTurns) {
        const double u = 1.0 - (1.0 - p) * invB;
        // Smoothstep has zero slope at both ends, so the rotation eases in and out of the blend: b
        // = 0.25 and p = 0.9 give u = 0.6 and h = 0.648.
        const double h = 3.0 * u * u - 2.0 * u * u * u;
        const Vector3 blended = start + (end - start) * h;
        result.setRotate(blended.x, blended.y, blended.z);
    } else {
        // Whole turns and kinds without a rotation of their own use the live angles; blending a
        // whole turn from its captured start would stop the spin inside the zone.
        result.setRotate(angles.x, angles.y, angles.z);
    }
    // The translation is not blended in the end zone, it follows its own envelope to the end.
    if (hasTranslation) result.setTranslate(translation.x, translation.y, translation.z);
}
