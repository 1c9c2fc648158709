#pragma once

#include <functional>
#include <memory>

#include "core/command_enabler.h"
#include "core/vector3.h"

class FlagUnit;
class LumiTrackManager;
class SceneX;
class vlFlag;

// Turns flag settings into a running cloth (built, pinned, saved flat and at rest, placed) and
// remembers the flag built last, which the scene evaluation and the viewport read. It owns
// neither the settings nor the cloth: the flag object does.
class LumiFlagUnitManager : public CommandEnabler {
  public:
    LumiFlagUnitManager() = default;
    ~LumiFlagUnitManager() override = default;
    LumiFlagUnitManager(const LumiFlagUnitManager&) = delete;
    LumiFlagUnitManager& operator=(const LumiFlagUnitManager&) = delete;

    // The manager is never saved.
    int writeCommands(CommandIO*) override { return 0; }
    NameTable& commandTable() override;
    const char* className() const override { return "LumiFlagUnitManager"; }

    void setCurrent(FlagUnit* unit, vlFlag* cloth) {
        currentUnit_ = unit;
        currentCloth_ = cloth;
    }
    FlagUnit* currentUnit() const { return currentUnit_; }
    vlFlag* currentCloth() const { return currentCloth_; }

    // Builds the cloth of the unit (none: the current unit), pins it, saves its flat and rest
    // states and places it; it becomes the current cloth and belongs to the caller. None when
    // there is no unit.
    std::unique_ptr<vlFlag> buildFlag(FlagUnit* unit);

  private:
    FlagUnit* currentUnit_ = nullptr;
    vlFlag* currentCloth_ = nullptr;
};

// Readies a fresh default scene for flags: a camera when it has none, no objects, the flag and
// pole materials, no lights. A scene the user has filled is left alone: 0 when prepared, -1 when
// it was not fresh.
int prepareSceneForFlags(SceneX& scene, bool freshDefaultScene);

// Pins the particles that LockEdge (1 None .. 9 Center) and LockPoints (1 None .. 6 Two_Centers)
// name, on the cloth's own grid.
void pinFlag(vlFlag& cloth, int lockEdge, int lockPoints);

// The flag panel's pole suggestion for a size choice 1 to 6; other choices leave length and
// radius, LockEdge None leaves everything.
void suggestPole(int sizeChoice, int lockEdge, double width, double height, double& length,
                 double& radius, Vector3& pivot);

// The cloth and settings of a named flag object of the main scene, or none.
struct FlagOfObject {
    vlFlag* cloth = nullptr;
    const FlagUnit* unit = nullptr;
};
using FlagLookup = std::function<FlagOfObject(const char* objectName)>;

// The frame from start to start + range (the scene's visible end at most) at which the named
// flag's cloth comes closest to its state at the reference frame, its distance (divided by
// ScaleX) in bestOut; -1 when the reference is after the start or the flag cannot be found.
// The scene's frame is set back afterwards, whatever happened.
int findLoopFrame(LumiTrackManager& tracks, const FlagLookup& lookup, const char* objectName,
                  int referenceFrame, int startFrame, int range, bool bothWays, double* bestOut);
