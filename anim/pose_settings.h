#pragma once

#include <cstdint>

#include "core/command_enabler.h"

class CommandIO;

// The layouts a pose can distribute its elements on, stored as 32-bit ids and saved by name.
// Ids between the named ones have no name and no layout.
enum class DistributeType : int32_t {
    None = 10205,
    HorizontalLine = 10206,
    VerticalLine = 10207,
    CircleX = 10212,
    CircleY = 10213,
    CircleZ = 10214,
    FilledCircleX = 10216,
    FilledCircleY = 10217,
    FilledCircleZ = 10218,
    SquareX = 10220,
    SquareY = 10221,
    SquareZ = 10222,
    FilledSquareX = 10224,
    FilledSquareY = 10225,
    FilledSquareZ = 10226,
    SphereVolume = 10228,
    SphereShell = 10229,
    PushOut = 10230,
    SpreadOnGround = 10231,
    SpreadOnWall = 10232,
    Cylinder = 10234,
    DepthLine = 10235,
};

// Axis of the cylinder layout.
enum class DistributeMenu1 : int32_t { XAxis = 10242, YAxis = 10243 };

// Face of the elements laid on the ground or a wall; a constrained face only turns about the axis
// that keeps it on the plane.
enum class DistributeMenu2 : int32_t {
    Top = 10244,
    TopConstrained = 10245,
    Bottom = 10246,
    BottomConstrained = 10247,
    Front = 10248,
    FrontConstrained = 10249,
    Back = 10250,
    BackConstrained = 10251,
    Left = 10252,
    LeftConstrained = 10253,
    Right = 10254,
    RightConstrained = 10255,
};

// Name conversions. Writing: an id without a name gives the fixed default ("None", "XAxis"; a
// face outside the twelve gives null, which the writer turns into "Front"). Reading: exact
// comparison; an unknown name gives the fixed default ("Circle" and "Square" are accepted as the Z
// layouts), except for the face, which reports false and leaves the value alone.
const char* distributeTypeName(int32_t id);
int32_t distributeTypeFromName(const char* name);
const char* distributeMenu1Name(int32_t id);
int32_t distributeMenu1FromName(const char* name);
const char* distributeMenu2Name(int32_t id);  // null for an unlisted value
bool distributeMenu2FromName(const char* name, int32_t* id);

// The milliseconds tick count that replaces a seed asking for a fresh one. The system's steady
// clock unless a source is registered (a test registers a fixed count to know the seed).
class AnimTickSource {
  public:
    virtual ~AnimTickSource() = default;
    virtual int64_t tickMillis() const = 0;

  protected:
    AnimTickSource() = default;
    AnimTickSource(const AnimTickSource&) = default;
    AnimTickSource& operator=(const AnimTickSource&) = default;
};

void setAnimTickSource(const AnimTickSource* source);
const AnimTickSource* animTickSource();
// The current tick count as a 32-bit seed (wrapping like the system's 32-bit millisecond counter).
int32_t animTickSeed();

// How a pose lays out its elements: centring, spreading, shuffling, a distribution layout, a
// random scatter, a move, and local and global scale and rotation. Saved as a nested block of the
// pose.
class AnimPoseSettings : public CommandEnabler {
  public:
    static constexpr double kEndAngleNotSet = -10000.0;

    AnimPoseSettings();
    AnimPoseSettings(const AnimPoseSettings&) = default;
    AnimPoseSettings& operator=(const AnimPoseSettings&) = default;
    ~AnimPoseSettings() override = default;

    // Every field to its default.
    void reset();
    // Copies every field, except that a seed 0 in other becomes the tick count (a copy of an
    // unseeded setting gets a seed of its own) and the layout is taken only when other's is above
    // 0.
    void assign(const AnimPoseSettings& other);

    // The end angle as reading leaves it: the stored one, or, while it is not set, a full turn
    // from the start angle. The writer saves this, so a saved record reads back as it was written.
    double settledEndAngle() const;

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "AnimPoseSettings"; }

    bool moveToCenter = false;
    double spread = 0;  // percent
    bool spreadXYZ[3] = {true, false, false};
    int32_t shuffleSeed = 0;
    int32_t shuffleType = 0;  // 0 none, n > 0 within blocks of n, negative all
    int32_t distributeSeed = 0;
    int32_t distributeType = static_cast<int32_t>(DistributeType::None);
    double distributeSize = 50;
    double distributeParam1 = 50;
    double distributeParam2 = 0;
    double distributeParam2b = kEndAngleNotSet;
    int32_t distributeMenu1 = static_cast<int32_t>(DistributeMenu1::XAxis);
    int32_t distributeMenu2 = static_cast<int32_t>(DistributeMenu2::Front);
    bool distributeCheck1 = true;
    int32_t randomizeSeed = 0;
    double randomizeDistance = 0;
    bool randomizeXYZ[3] = {true, true, true};
    bool moveXYZ = false;  // saved only
    double moveDistance = 0;
    double moveDirection[3] = {0, 0, 0};  // saved only
    double moveDirectionVector[3] = {0, 0, -1};
    double localScale[3] = {100, 100, 100};   // percent
    double globalScale[3] = {100, 100, 100};  // percent
    double globalCenterRotation[3] = {0, 0, 0};
    double localCenterRotation[3] = {0, 0, 0};

  private:
    void registerCommands();
};
