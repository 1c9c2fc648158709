#pragma once

#include <cstdint>

#include "core/command_enabler.h"

class CommandIO;

// The order in which a transition launches its elements, stored as 32-bit ids and saved by name.
enum class LaunchType : int32_t {
    Birth = 10111,
    RevBirth = 10112,
    Random = 10113,
    Selection = 10114,
    RevSelection = 10115,
    TopBottom = 10116,
    BottomTop = 10117,
    LeftRight = 10118,
    RightLeft = 10119,
    FrontBack = 10120,
    BackFront = 10121,
    InOut = 10122,
    OutIn = 10123,
};

// An id outside the table is written as "Birth"; an unknown name reads as Birth.
const char* launchTypeName(int32_t id);
int32_t launchTypeFromName(const char* name);

// How a transition launches its elements: their order and how their motions are spread over the
// transition (overlap, gaps, clumps, easing, blending, rotation minimisation). Saved as a nested
// block of the transition.
class AnimSequenceParams : public CommandEnabler {
  public:
    AnimSequenceParams();
    AnimSequenceParams(const AnimSequenceParams&) = default;
    AnimSequenceParams& operator=(const AnimSequenceParams&) = default;
    ~AnimSequenceParams() override = default;

    // A launch seed of 1 or less asks for a fresh one: it is replaced by the tick count (and then
    // saved with the record). Returns the seed in use.
    int32_t ensureLaunchSeed();

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "AnimSequenceParams"; }

    bool minimizeRotations = true;
    double blendingRange = 0.25;  // used capped at 0.49
    int32_t launchType = static_cast<int32_t>(LaunchType::Birth);
    int32_t launchSeed = 0;  // 0 or 1: none chosen yet
    double overlap = 0;      // percent
    bool fragOverlapCheck = false;
    double fragOverlap = 0;  // percent
    double startGaps = 0;    // percent
    double endGaps = 0;      // percent
    double clumps = 0;       // mean number launched together, active above 1
    double startEase = 0;    // percent
    double endEase = 0;      // percent
    double easeAmount = 50;  // percent

  private:
    void registerCommands();
};
