#pragma once

#include <cstdint>

#include "core/command_enabler.h"
#include "core/vector3.h"

class CommandIO;
class NodeTransform;

// The action ids, stored as 32-bit command ids and written by name.
enum PathActionType : int32_t {
    kActionNone = 10156,
    kActionPitch = 10157,
    kActionSpin = 10158,
    kActionTwirl = 10159,
    kActionFreeTumble = 10160,
    kActionFollow2D = 10161,
    kActionFollow3D = 10162,
    kActionFollow3DTwirl = 10163,
    kActionFaceCamera = 10164,
    kActionPathWander = 10178,
    kActionPathFreeWander = 10179,
    kActionPathFreeWanderTumble = 10180,
    kActionPathFreeWanderTumble2 = 10181,
    kActionPoseNone = 10282,
    kActionPoseTitleRollUp = 10283,
    kActionPoseTitleRollDown = 10284,
    kActionPoseTitleCrawlRight = 10285,
    kActionPoseTitleCrawlLeft = 10286,
    kActionPosePitch = 10287,
    kActionPoseSpin = 10288,
    kActionPoseTwirl = 10289,
    kActionPoseFreeTumble = 10290,
    kActionPoseWander = 10291,
    kActionPoseFreeWander = 10292,
    kActionPoseFreeWanderTumble = 10293,
    kActionPoseFreeWanderTumble2 = 10294,
};

// Which side of an element faces forward for the follow actions.
enum PathActionFace : int32_t {
    kFaceFront = 10172,
    kFaceBack = 10173,
    kFaceTop = 10174,
    kFaceBottom = 10175,
    kFaceLeft = 10176,
    kFaceRight = 10177,
};

// Name of an action id ("None" for an unknown id) and the id of a name (None for an unknown one).
const char* pathActionTypeName(int32_t type);
int32_t pathActionTypeOfName(const char* name);
// The same for the faces ("Front" / Front for anything unknown).
const char* pathActionFaceName(int32_t face);
int32_t pathActionFaceOfName(const char* name);

// An angle in degrees brought into [0, 360) by whole turns, at single precision. Angles that are
// not finite (or too large for a float) give 0.
float wrapDegrees(double angle);

// The elements' inputs to one evaluation of an action. Transforms are borrowed; a pose leaves the
// per-element state pointers null (a null blendStartRotation is what makes a pose evaluation).
struct PathActionInputs {
    double progress = 0.0;    // the element's progress through the segment, 0..1
    double windowTime = 0.0;  // the progress mapped into the action window, 0..1
    int elementIndex = 0;
    bool applyCommonCenter = false;
    bool pivotFromElement = false;
    const NodeTransform* elementTransform = nullptr;  // required with the common centre
    const NodeTransform* baseTransform = nullptr;     // required: the placement without the action
    const NodeTransform* fromTransform = nullptr;     // required: the start of the segment (R0)
    const NodeTransform* toTransform = nullptr;       // the end of the segment (R1), or none
    // The follow actions: the frame carrying the route vectors into the scene, and the route's
    // unit side and forward vectors at the element's progress.
    const NodeTransform* followFrame = nullptr;
    Vector3 pathSide;
    Vector3 pathForward;
    // FaceCamera: the transform of the scene's first camera (none: the action turns nothing).
    const NodeTransform* camera = nullptr;
    // The transition's per-element state.
    Vector3* blendStartRotation = nullptr;
    const Vector3* followStartRotation = nullptr;
    Vector3* blendEndRotation = nullptr;
    uint8_t* blendCaptured = nullptr;
    int* commonCenterPending = nullptr;
};

// The extra motion a segment adds to each of its elements inside a window of the segment: turns
// about the element's axes, tumbling, following the path, facing the camera, wandering off the
// path and back, and the title roll and crawl. Saved as a block inside its segment, which writes
// the block's begin/end lines.
class AnimPathAction : public CommandEnabler {
  public:
    AnimPathAction();
    AnimPathAction(const AnimPathAction& other);
    AnimPathAction& operator=(const AnimPathAction& other) { return assign(other); }

    // Every field back to its default; commonCenter stays.
    void reset();
    // The settings of other; its seed only when not 0, and a seed of 1 afterwards is replaced by
    // the tick count. commonCenter is not copied.
    AnimPathAction& assign(const AnimPathAction& other);

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override { return actionTable(); }
    const char* className() const override { return "AnimPathAction"; }

    // The current evaluation (segments of animVersion 4 and later): the transform to use for the
    // element, from its inputs. Draws from the shared generator for the random actions.
    void applyV4(NodeTransform& result, const PathActionInputs& in) const;
    // The evaluation of segments from files of animVersion 3 and before: the window time serves
    // as progress too (in.progress is not read), turns add to the Euler angles, the wander is a
    // fixed offset, the title and wander styles leave a transition's angles at zero, and every
    // action gets a linear end blend.
    void apply(NodeTransform& result, const PathActionInputs& in) const;
    // The Euler angles (degrees, "xyz") that align an element with the route: the rows built
    // from the route vectors replace the rotation rows of frameOwner's matrix; twirl × w is added
    // to z.
    Vector3 followRotation(const NodeTransform& frameOwner, const NodeTransform& followFrame,
                           const Vector3& pathSide, const Vector3& pathForward, double w,
                           double twirl) const;

    // The element's window time at progress p: 0 up to the start, 1 from the end on.
    double windowTime(double progress) const;
    // The envelope of the path wander actions at window time w: a bell peaking near 1 at 0.5.
    static double pathWanderEnvelope(double w);
    // The seed the random actions start the shared generator with: 64-bit sum, then the 32 bits.
    static int32_t elementSeed(int32_t randomSeed, int elementIndex);

    // The clock that fresh seeds come from (milliseconds); tests install their own. Null restores
    // the system clock.
    using TickSource = uint32_t (*)();
    static void setTickSource(TickSource source);

    double blendingRange = 0.25;
    int32_t actionType = kActionNone;
    int32_t randomSeed = 0;
    double startTime = 0.0;  // percent of the element's progress
    double endTime = 100.0;
    double amount[7] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};  // amount1 .. amount7
    Vector3 commonCenter;  // set by the owning segment before evaluation; never saved
    bool useCommonCenter = false;
    int32_t faceValue = kFaceFront;

  private:
    static NameTable& actionTable();
    void evaluate(NodeTransform& result, const PathActionInputs& in, bool legacy) const;
    void registerCommands();
};
