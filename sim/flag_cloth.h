#pragma once

#include "objects/flag_cluster.h"
#include "sim/flag_coupling.h"

class LumiFlagUnitManager;
class LumiForcesManager;
class LumiTrackManager;

// What the flags of the main scene simulate with: the flag-unit manager and the forces of the
// program, and the track manager whose scene they live in (none: flags have no animation track,
// so they are placed by their own settings and not pre-rolled).
struct FlagEnvironment {
    LumiFlagUnitManager* flagUnits = nullptr;
    LumiForcesManager* forces = nullptr;
    LumiTrackManager* tracks = nullptr;
};

// The process-wide environment; main thread only. Its managers exist from the first call.
FlagEnvironment& flagEnvironment();

// A flag object's settings and cloth: a FlagUnit and its vlFlag.
class SimFlagCloth : public FlagClothModel {
  public:
    SimFlagCloth() = default;
    // A flag that goes stops being the current one, which the views' wind line reads.
    ~SimFlagCloth() override;
    SimFlagCloth(const SimFlagCloth&) = delete;
    SimFlagCloth& operator=(const SimFlagCloth&) = delete;
    CommandEnabler& settings() override { return coupling.unit; }
    void assignSettings(const FlagClothModel& other) override;
    FlagLayout layout() const override;
    bool hasCloth() const override { return coupling.cloth != nullptr; }
    void dropCloth() override { coupling.cloth.reset(); }
    bool setTime(double frame, bool simulationOn) override {
        return coupling.setTime(frame, simulationOn);
    }
    double subFrame() const override { return coupling.subFrame; }
    void releaseCurrent() override;
    bool prepareCloth(bool rebuild) override;
    void recordAndPreRoll(Object& flagObject) override;
    bool preRollsOnTrack(Object& flagObject) const override;
    int copyInto(PackedObjDB& mesh, const Matrix4& savedTransform) const override {
        return coupling.copyInto(mesh, savedTransform);
    }
    void handToManager() override;
    // Only through the track manager of the flag's scene, which imports the file's objects; a
    // name that would leave the library folder is refused.
    Object* loadCap(FlagCluster& flag, bool top, const char* memberName) override;

    FlagCoupling coupling;
};

// The settings and cloth of a flag object, or none for any other object.
SimFlagCloth* simFlagClothOf(Object& object);

// Flag objects with their cloth, and the track manager's hooks for flags and warps: a flag is
// brought to the frame, answers that it is one, and a warped object deforms in the frame matrix;
// the views' wind line reads the gust of the current flag.
void installFlagObjects();
