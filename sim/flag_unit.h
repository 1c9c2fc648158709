#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/command_enabler.h"
#include "core/vector3.h"
#include "scene/node_transform.h"

// The settings of one cloth flag and its pole, saved as a nested block of the flag object. The
// cloth reads them while it is built and while it runs.
class FlagUnit : public CommandEnabler {
  public:
    // Limits that values read from a file are held to: a damaged file must not ask for a huge
    // grid, allocation or run of steps.
    static constexpr int32_t kMaxGridSize = 1024;
    static constexpr int32_t kMaxAccuracySteps = 1000;
    static constexpr int32_t kMaxPreRollFrames = 100000;
    static constexpr double kMaxSloMo = 100.0;
    static constexpr size_t kMaxTextLength = 255;

    // Width and height are truncated towards zero to whole numbers.
    FlagUnit(const char* name, double width, double height, double scale);
    FlagUnit(const FlagUnit& other);
    FlagUnit& operator=(const FlagUnit& other) = delete;
    ~FlagUnit() override = default;

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "FlagUnit"; }

    // Copies every saved setting, the working values, the names and the gust curve; the
    // per-frame records stay as they are.
    void assign(const FlagUnit& other);
    void setFlagNudge(double x, double y, double z) { FlagNudge = Vector3{x, y, z}; }
    // Left, Right and Left_Right edges (and unknown values) hang the cloth from a vertical pole.
    bool lockEdgeIsVertical() const;
    // A cap read by name (a negative style) takes the menu id of its file in the end's list (3 +
    // the index) or, when no file has it, None (1) with its name kept.
    void matchCapNames(const std::vector<std::string>& topCaps,
                       const std::vector<std::string>& bottomCaps);
    void clearRecords();
    // The gust to add to the wind speed at an integer simulation frame.
    double windVariationAt(int frame);

    // Saved settings.
    std::string Name;
    double Width;
    double Height;
    double ScaleX;
    double ScaleY;
    int32_t Nu = 21;
    int32_t Nv = 21;
    int32_t MeshType = 1;
    double Mass = 1.0;
    double EdgeMassPercent = 90.0;
    double Stretch = 1.0;
    double Bend = 1.0;
    double Shear = 1.0;
    double AirFriction = 5.0;
    int32_t LockEdge = 2;    // 1 None .. 9 Center
    int32_t LockPoints = 4;  // 1 None .. 6 Two_Centers
    double PreRollTime = 4.0;
    int32_t PreRollFrames = 120;
    int32_t AccuracySteps = 12;
    int32_t SelfCollision = 1;  // 1 None, 2 Fast, 3 Accurate
    int32_t MotionBlurPasses = 8;
    double SloMo = 1.0;
    double WindVariation = 0.0;
    uint32_t WindVariationSeed = 0;
    std::vector<int32_t> variationFrames;  // gust curve keys; not saved
    std::vector<double> variationValues;
    bool UseLocalForces = false;
    Vector3 FlagNudge;
    Vector3 PolePivot;
    std::string FlagpoleName;
    int32_t FlagpoleNameIndex = -1;
    bool ShowFlagpole = true;
    int32_t FlagpoleType = 2;  // 1 None, 2 Cylinder, 3 Cube, 4 Plane
    double FlagpoleLength;
    double FlagpoleRadius;
    bool ShowFlagpoleCap = true;
    int32_t FlagpoleTopCapStyle = 2;  // 1 None, 2 Ball, 3+ library cap, -1 library cap by name
    std::string topCapName;
    double FlagpoleTopCapScale = 1.0;
    int32_t FlagpoleBottomCapStyle = 1;
    std::string bottomCapName;
    double FlagpoleBottomCapScale = 1.0;
    uint32_t SpeedGeneratorSeed = 0;
    int32_t SpeedGeneratorType = 0;
    bool LoopOn = false;
    int32_t LoopAnchor = 30;
    int32_t LoopRepeat = 60;
    int32_t LoopBlend = 10;
    double Flatten = 0.0;

    // Working values: copied with the unit, never saved.
    Vector3 localWindDirection;
    double localWindSpeed = 11.0;
    Vector3 localGravity{0.0, -9.8, 0.0};
    double frameRate = 30.0;
    double timeStep = 1.0 / 30.0;
    double timeDivisor = 1.0;
    NodeTransform placement;
    double recordedExtra = 0.0;
    bool useRecords = true;            // the cloth uses the per-frame records when there are any
    bool useRecordedPlacement = true;  // set by the flag object: 0 with UseLocalForces on
    bool thirdSwitch = false;
    int32_t runCounter = 0;
    // The scene's last frame and frame rate, which the gust curve is made for.
    int32_t sceneFrameEnd = 300;
    double sceneFramesPerSecond = 30.0;

    // Per-frame records the flag object fills before a simulation pass; neither saved nor
    // copied.
    std::vector<double> windSpeedRecords;
    std::vector<Vector3> windDirectionRecords;
    std::vector<Vector3> gravityRecords;
    std::vector<NodeTransform> placementRecords;
    std::vector<Vector3> nudgeRecords;
    std::vector<double> extraRecords;

  private:
    void registerFlagCommands();
};

// Appends the keys of a random piecewise-linear gust curve to the two lists. With alternate the
// gusts go up and down in turn; the comparing closing rule ends a gust that reached its peak on
// the peak value.
void generateGustCurve(uint32_t seed, int lastFrame, double fps, double base, double amplitude,
                       double riseRate, double fallRate, double holdMin, double holdMax,
                       double gustMin, double gustMax, std::vector<int32_t>& keyFrames,
                       std::vector<double>& keyValues, bool alternate, bool comparingClose);

// Names of the enumerated settings and back; an unknown name gives the reader's fallback.
int lockEdgeFromName(const char* name);
int lockPointsFromName(const char* name);
int flagpoleTypeFromName(const char* name);
int capStyleFromName(const char* name);
int selfCollisionFromName(const char* name);
